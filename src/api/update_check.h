#pragma once

#include "models/api_result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>

namespace kv {

// The platform key of the desktop edition in the "appinfo" query.
inline constexpr char16_t appInfoPlatformKey[] = u"kelvoran_windows";

// The application information of the platform as the server gives it: a map with "ver",
// "downlink", "info" and "infojson".
QCoro::Task<ApiResult<QJsonValue>> remoteAppInfo();
// {"ver": 0, "downlink": the built-in download address, "info": ""}.
QCoro::Task<ApiResult<QJsonValue>> defaultAppInfo();
// The default information when the server is not reachable or the work mode is Offline, else
// the server's.
QCoro::Task<ApiResult<QJsonValue>> loadAppInfo();

// The company title and contact that the update check takes from the server and the settings
// screen shows; both empty until then.
class CompanyInfo : public QObject
{
    Q_OBJECT

public:
    QString title() const { return m_title; }
    QString contact() const { return m_contact; }
    void set(const QString &title, const QString &contact);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QString m_contact;
};
CompanyInfo &companyInfo();

// Reads the application information and keeps its company title and contact. A failed call
// leaves them as they were; an answer that is not a map is logged and stores nothing.
QCoro::Task<void> checkAppVersion();

// Runs checkAppVersion now, and again at each change of the offline flag while the server is
// reachable and when the server comes back, unless the work mode is Offline; the changes of
// one turn of the event loop make one check. The shell calls it once the window is up.
void startAppInfoWatch();

} // namespace kv
