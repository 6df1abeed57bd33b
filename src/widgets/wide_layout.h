#pragma once

#include <QObject>

class QWidget;

namespace kv {

// Windows at least this wide (logical pixels) lay side pages beside the home page.
inline constexpr int kWideLayoutMinWidth = 1100;

constexpr bool isWideLayout(int logicalWidth)
{
    return logicalWidth >= kWideLayoutMinWidth;
}

// The window that stands for the whole screen of a widget: its own window, or for a dialog
// the window the dialog belongs to, so a dialog measures the application window, not itself.
QWidget *mediaWindow(const QWidget *widget);

// Wide when the application window that holds the widget is at least 1100 logical pixels
// wide; narrow without a widget.
bool isWideLayout(const QWidget *context);

// Watches the window that decides a field's layout: wide (text entries) or narrow (buttons
// that open the calculator sheet). Emits `changed` whenever the layout may have flipped.
class LayoutModeWatcher : public QObject
{
    Q_OBJECT
public:
    explicit LayoutModeWatcher(QWidget *field);
    bool isWide() const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_field;
    QWidget *m_window = nullptr;
};

} // namespace kv
