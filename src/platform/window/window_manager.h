#pragma once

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

Q_SIGNALS:
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowManager() = default;
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    bool m_closing = false;
    QPointer<QObject> m_listenerOwner;
    std::function<void()> m_onClose;
};

} // namespace kv
