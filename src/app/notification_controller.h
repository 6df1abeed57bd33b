#pragma once

// What runs when the user acts on a local notification. The facility may call the handler on
// a worker thread; the named port is how such a call reaches the interface thread, where the
// notification page is opened.

#include "platform/notify/received_action.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>

namespace kv {

class Router;

inline constexpr char16_t notificationActionPortName[] = u"notification_action_port";

// Named ports: a receiver object and what it does with an action, run on the receiver's
// thread. Registering a name again replaces its port; a port ends with its receiver.
void registerActionPort(const QString &name, QObject *receiver,
                        std::function<void(ReceivedAction)> handler);
void removeActionPort(const QString &name);
// Hands the action to the port of that name; false when there is none.
bool sendToActionPort(const QString &name, const ReceivedAction &action);

class NotificationController
{
public:
    // A silent action waits its time and shows nothing; any other goes to the port
    // "notification_action_port" when one is registered, else opens the notification page.
    static QCoro::Task<void> onActionReceivedMethod(ReceivedAction action);
    // Pushes "/notification-page" with the action, first taking off the notification pages on
    // top of the stack (never the first page), so a second action replaces the first.
    // Nothing without a navigator.
    static QCoro::Task<void> openNotificationPage(ReceivedAction action);

    // The router of the run, which opens the page; null: none.
    static void setNavigator(Router *router);
    static Router *navigator();
    // How long a silent action waits (4 seconds).
    static void setSilentWait(std::chrono::milliseconds wait);
};

// The start-up wiring: the port on the interface-thread object `receiver`, the navigator, and
// the facility's action signal to the handler.
void installNotificationActions(QObject *receiver, Router *router);

} // namespace kv
