/*
 * Keeps the registered channels and shows messages through a system tray icon. initialise() has to
 * come first, as it creates the icon; without one, show() only records the payload and, in debug
 * mode, logs. A click on a message comes back as actionReceived.
 */
#include "platform/notify/local_notifications.h"

#include "platform/log/logger.h"

#include <QApplication>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace kv {

LocalNotifications &LocalNotifications::instance()
{
    static LocalNotifications notifications;
    return notifications;
}

bool LocalNotifications::initialise(const QList<NotificationChannel> &channels, bool debug)
{
#ifdef QT_DEBUG
    m_debug = debug;
#else
    Q_UNUSED(debug);
    m_debug = false;
#endif
    m_channels = channels;
    // A tray icon needs a QApplication, not just a core one. The check on m_tray keeps a second
    // call from adding another icon and connection.
    if (!m_tray && qobject_cast<QApplication *>(QCoreApplication::instance())
        && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        connect(m_tray, &QSystemTrayIcon::messageClicked, this,
                [this] { Q_EMIT actionReceived(m_lastPayload); });
        m_tray->show();
    }
    m_initialised = true;
    if (m_debug)
        logInfo(u"notifications: %1 channel(s)"_s.arg(channels.size()));
    return true;
}

std::optional<QString> LocalNotifications::launchAction(bool) const
{
    return std::nullopt;
}

void LocalNotifications::show(const QString &channelKey, const QString &title, const QString &body,
                              const QString &payload)
{
    // The tray's click signal carries no data, so the payload of the latest call is kept for it.
    m_lastPayload = payload;
    if (m_debug)
        logInfo(u"notification on %1: %2"_s.arg(channelKey, title));
    if (m_tray)
        m_tray->showMessage(title, body);
}

} // namespace kv
