#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QSystemTrayIcon;

namespace kv {

struct NotificationChannel
{
    enum class Importance { Low, Default, High };
    enum class GroupAlert { All, Summary, Children };
    enum class Privacy { Private, Public, Secret };

    QString key;
    QString name;
    QString description;
    Importance importance = Importance::Default;
    bool playSound = true;
    QColor ledColor;
    QColor defaultColor;
    GroupAlert groupAlertBehavior = GroupAlert::All;
    bool onlyAlertOnce = false;
    Privacy defaultPrivacy = Privacy::Private;
};

// Local notifications of the desktop: registered channels, a message shown through the
// system tray where there is one, and the action a user took on a notification.
class LocalNotifications : public QObject
{
    Q_OBJECT

public:
    static LocalNotifications &instance();

    // Debug output stays off outside debug builds whatever the caller asks.
    bool initialise(const QList<NotificationChannel> &channels, bool debug);
    bool isInitialised() const { return m_initialised; }
    const QList<NotificationChannel> &channels() const { return m_channels; }
    bool debugOutput() const { return m_debug; }

    // The action that started the application, if one did; the desktop has none.
    std::optional<QString> launchAction(bool removeFromPending) const;

    void show(const QString &channelKey, const QString &title, const QString &body,
              const QString &payload = {});

Q_SIGNALS:
    void actionReceived(const QString &payload);

private:
    LocalNotifications() = default;
    bool m_initialised = false;
    bool m_debug = false;
    QList<NotificationChannel> m_channels;
    QSystemTrayIcon *m_tray = nullptr;
    QString m_lastPayload;
};

} // namespace kv
