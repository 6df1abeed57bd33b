#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include <QWidget>

namespace kv {

// Window management over the application's one top-level window: title, interception of
// the close request, closing, and one listener for the close request.
class WindowManager : public QObject
{
    Q_OBJECT

public:
    static WindowManager &instance();

    // Attaches the manager to the window; the window's own close still works while
    // interception is off.
    void initialise(QWidget *window);
    QWidget *window() const { return m_window; }

    void setTitle(const QString &title);
    QString title() const;

    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }

    // The one close listener; replacing it drops the previous one.
    void setCloseListener(QObject *owner, std::function<void()> onClose);
    void removeCloseListener(QObject *owner);
    bool hasCloseListener() const { return !m_listenerOwner.isNull(); }
    bool isCloseListener(const QObject *owner) const
    {
        return owner && m_listenerOwner.data() == owner;
    }

    // Closes the window for real, whatever the interception says.
    void close();

    // Whether work that the first frame does not show should wait for it: the window is
    // shown and has not been painted yet.
    bool awaitsFirstFrame() const;
    // Work that the first frame does not show (it loads libraries or asks other processes):
    // done once the window's first frame is painted, at once when no window awaits it.
    QCoro::Task<void> firstFrameShown();

Q_SIGNALS:
    void closeRequested();
    // Queued after the window's first paint, so that the frame is out first; also when the
    // window goes before it was painted, so that no one waits for ever.
    void firstFramePainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowManager() = default;
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    bool m_painted = false;
    bool m_closing = false;
    QPointer<QObject> m_listenerOwner;
    std::function<void()> m_onClose;
};

} // namespace kv
