#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace kv {

// One entry of a button row or an icon choice strip.
struct MenuEntry
{
    QIcon icon;
    QString label;
    std::function<void()> onTap;
    std::function<void()> onSecond; // optional: the double-tap or second-button action
    int value = 0;
    bool selected = false;
    bool showLabel = false;
};

// A row of small icon-and-label buttons.
class ButtonRow : public QWidget
{
    Q_OBJECT
public:
    ButtonRow(QList<MenuEntry> entries, bool labelsOnWide, bool padded = false,
              bool endSpace = false, QWidget *parent = nullptr);
    const QList<MenuEntry> &entries() const { return m_entries; }
    // Whether the label of an entry shows in a window of the given width.
    bool labelShown(int entry, int windowWidth) const;
    QList<QLabel *> labels() const { return m_labels; }
    QList<QToolButton *> buttons() const { return m_buttons; }

protected:
    bool event(QEvent *event) override;

private:
    void refresh();

    QList<MenuEntry> m_entries;
    bool m_labelsOnWide;
    QList<QLabel *> m_labels;
    QList<QToolButton *> m_buttons;
};

} // namespace kv
