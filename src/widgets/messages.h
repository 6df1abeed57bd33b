#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace kv {

class ToastLifeBar;

// One message line at the bottom of a window: an icon, the text and an "OK" action that
// closes it. It closes by itself when its duration has passed since it was shown.
class SnackBar : public QFrame
{
    Q_OBJECT

public:
    SnackBar(const QIcon &icon, const QString &text, int durationMs, bool wrap, QWidget *window);

    QString text() const;
    int durationMs() const { return m_durationMs; }
    QAbstractButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void closeRequested();

private:
    QLabel *m_text = nullptr;
    QAbstractButton *m_action = nullptr;
    int m_durationMs;
};

// The snack-bar area of one window: shows one bar at a time; further bars wait in order
// unless they replace the shown one.
class Messenger : public QObject
{
    Q_OBJECT

public:
    enum class Placement { Queue, ReplaceCurrent };

    explicit Messenger(QWidget *window);

    // The messenger of the application window that holds the widget, made on first use.
    static Messenger *of(const QWidget *context);
    // The application-wide messenger that the root element installs; null before that.
    static Messenger *app();
    static void setApp(Messenger *messenger);

    QWidget *window() const { return m_window; }

    SnackBar *showSnackBar(const QIcon &icon, const QString &text, int durationMs,
                           bool wrap = false, Placement placement = Placement::Queue);
    // Hides the shown bar at once; the next waiting one follows.
    void hideCurrentSnackBar();
    // Hides the shown bar and drops the waiting ones (their texts are of another language).
    void clear();
    SnackBar *currentSnackBar() const { return m_current; }
    qsizetype queuedCount() const { return m_queue.size(); }

Q_SIGNALS:
    void currentChanged(kv::SnackBar *current);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void place();
    void reserve(int height);

    QWidget *m_window;
    QPointer<SnackBar> m_current;
    QList<QPointer<SnackBar>> m_queue;
    std::optional<QMargins> m_baseMargins;
};

// The short "Success" notice of wide layouts: top-right, slides in from the right, stays a
// fixed time with a bar showing what is left, and can be swiped away sideways.
class Toast : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kLifetimeMs = 3000;
    static constexpr int kSlideMs = 600;
    static constexpr int kWidth = 360;

    Toast(const QString &title, const QString &message, QWidget *window);

    QString title() const;
    QString message() const;
    int lifetimeMs() const { return kLifetimeMs; }
    // How far the toast still stands off its place, sliding in.
    int slideOffset() const { return m_slide; }

    void dismiss();

Q_SIGNALS:
    void geometryWanted();
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    ToastLifeBar *m_progress = nullptr;
    QVariantAnimation *m_slideIn = nullptr;
    QVariantAnimation *m_life = nullptr;
    int m_slide = 0;
    int m_drag = 0;
    std::optional<int> m_pressX;
};

// The toasts of one window, stacked in its top-right corner.
class ToastHost : public QObject
{
    Q_OBJECT

public:
    explicit ToastHost(QWidget *window);
    static ToastHost *of(QWidget *window);

    Toast *show(const QString &title, const QString &message);
    QList<Toast *> toasts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_window;
    QList<QPointer<Toast>> m_toasts;
};

// The confirmation line of a minute, on the application-wide messenger; nothing before the
// application has one.
void showLongSnackBar(const QString &message);

// The success message after an action: a toast on wide layouts (always its own 3 seconds),
// else a snack bar of the given duration that replaces the one shown.
void showResultToast(const QWidget *context, const QString &message, int durationMs = 4000);
// The outcome of a save or an upload: showResultToast with its snack bar held 4 seconds.
inline void showSaveOutcome(const QWidget *context, const QString &message)
{
    showResultToast(context, message, 4000);
}

// The marks of the shared dialogs and messages: check (0xE156), cancel (0xE139), error
// (0xF712, 0xEF9E) and check circle (0xF634); drawn in one colour when a valid one is given.
enum class MessageIcon { Check, Cancel, Error, CheckCircle };
QIcon messageIcon(MessageIcon role, const QColor &colour = {}, int size = 24);

} // namespace kv
