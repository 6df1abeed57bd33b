#pragma once

// A message that floats over the window for 8 seconds, with a close control; a new one
// takes the place of the one shown.

#include <QFrame>
#include <QPointer>

class QLabel;
class QTimer;
class QToolButton;

namespace kv {

class FloatingMessage : public QFrame
{
    Q_OBJECT

public:
    static constexpr int durationMs = 8000;

    FloatingMessage(const QString &text, QWidget *window);
    QString text() const;
    QToolButton *closeButton() const { return m_close; }
    // The one shown over a window, null when none.
    static FloatingMessage *shownOver(const QWidget *window);
    int remainingMs() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_text = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_life = nullptr;
};

// Dismisses the message shown over the context's window and shows the text there.
FloatingMessage *showFloatingMessage(QWidget *context, const QString &text);

} // namespace kv
