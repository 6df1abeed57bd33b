/*
 * Brings the user's action on a notification to the interface thread and opens the notification
 * page there. A payload from LocalNotifications becomes a ReceivedAction, goes through
 * onActionReceivedMethod to the named port, and from there, queued on the receiver's thread, to
 * openNotificationPage, which pushes the page on the router. The port table, the router and the
 * silent wait are shared by the whole process; installNotificationActions has to run first, as
 * without a router no page opens.
 */
#include "app/notification_controller.h"

#include "platform/notify/local_notifications.h"
#include "platform/router/router.h"

#include <QCoroTimer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QString notificationPagePath = u"/notification-page"_s;

struct ActionPort
{
    // Turns null when the receiver is destroyed. The entry then stays in the table, but
    // sendToActionPort treats it as no port.
    QPointer<QObject> receiver;
    std::function<void(ReceivedAction)> handler;
};

// Reached from worker threads too.
QMutex &portsLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, ActionPort> &ports()
{
    static QHash<QString, ActionPort> table;
    return table;
}

QPointer<Router> &navigatorHolder()
{
    static QPointer<Router> router;
    return router;
}

std::chrono::milliseconds &silentWait()
{
    static std::chrono::milliseconds wait {4000};
    return wait;
}

} // namespace

void registerActionPort(const QString &name, QObject *receiver,
                        std::function<void(ReceivedAction)> handler)
{
    const QMutexLocker locker(&portsLock());
    ports().insert(name, {receiver, std::move(handler)});
}

void removeActionPort(const QString &name)
{
    const QMutexLocker locker(&portsLock());
    ports().remove(name);
}

bool sendToActionPort(const QString &name, const ReceivedAction &action)
{
    // The lock covers the lookup and the posting, not the handler. That runs later from the
    // receiver's event loop, so it may register or remove ports itself without a deadlock.
    const QMutexLocker locker(&portsLock());
    const auto found = ports().constFind(name);
    if (found == ports().constEnd() || !found->receiver || !found->handler)
        return false;
    // Queued: the receiver's thread runs the handler, whichever thread sends.
    return QMetaObject::invokeMethod(
        found->receiver.data(), [handler = found->handler, action] { handler(action); },
        Qt::QueuedConnection);
}

QCoro::Task<void> NotificationController::onActionReceivedMethod(ReceivedAction action)
{
    if (action.actionType == NotificationActionType::SilentAction
        || action.actionType == NotificationActionType::SilentBackgroundAction) {
        co_await QCoro::sleepFor(silentWait());
        co_return;
    }
    // True means the action was queued, not that the page is open yet.
    if (sendToActionPort(QString::fromUtf16(notificationActionPortName), action))
        co_return;
    co_await openNotificationPage(std::move(action));
}

QCoro::Task<void> NotificationController::openNotificationPage(ReceivedAction action)
{
    Router *router = navigator();
    if (!router)
        co_return;
    if (router->thread() != QThread::currentThread()) {
        // The router is the interface thread's: the page opens there.
        QMetaObject::invokeMethod(
            router, [action] { [[maybe_unused]] QCoro::Task<void> open = openNotificationPage(action); },
            Qt::QueuedConnection);
        co_return;
    }
    // With the stack home, notification page, one pop leaves home and the push below makes it two
    // again. A notification page under some other page is left where it is.
    while (router->stack().size() > 1
           && router->current().matchedLocation == notificationPagePath) {
        // Without this exit, a pop that keeps refusing would loop for ever.
        if (!router->pop())
            break;
    }
    router->push(notificationPagePath, QVariant::fromValue(action));
}

void NotificationController::setNavigator(Router *router)
{
    // Held as a QPointer, so navigator() gives null once the router is destroyed.
    navigatorHolder() = router;
}

Router *NotificationController::navigator()
{
    return navigatorHolder().data();
}

void NotificationController::setSilentWait(std::chrono::milliseconds wait)
{
    silentWait() = wait;
}

void installNotificationActions(QObject *receiver, Router *router)
{
    NotificationController::setNavigator(router);
    registerActionPort(QString::fromUtf16(notificationActionPortName), receiver,
                       [](ReceivedAction action) {
                           [[maybe_unused]] QCoro::Task<void> open
                               = NotificationController::openNotificationPage(std::move(action));
                       });
    // The signal brings the payload alone, so the channel is filled in here. With the receiver as
    // context, the connection ends when it is destroyed.
    QObject::connect(&LocalNotifications::instance(), &LocalNotifications::actionReceived, receiver,
                     [](const QString &payload) {
                         ReceivedAction action;
                         action.channelKey = u"alerts"_s;
                         action.payload = payload;
                         [[maybe_unused]] QCoro::Task<void> handled
                             = NotificationController::onActionReceivedMethod(std::move(action));
                     });
}

} // namespace kv
