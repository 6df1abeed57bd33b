/*
 * Fetches the application information, keeps the company title and contact from it in one shared
 * object, and repeats the fetch when the connection comes back. Changes of the two connection
 * flags lead to checkAgainWhenReachable, which holds at most one check in the queue; the check
 * gets the server's or the built-in information from loadAppInfo and hands the two texts to
 * CompanyInfo, which signals only when one of them differs.
 */
#include "api/update_check.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

QCoro::Task<ApiResult<QJsonValue>> remoteAppInfo()
{
    try {
        QCoro::Task<GraphQLResponse> task = sendGraphQLRequest(
            u"appinfo"_s, u"query appinfo($type: String!) {\n  appinfo(type: $type)\n}\n"_s,
            {{u"type"_s, QString::fromUtf16(appInfoPlatformKey)}});
        const GraphQLResponse response = co_await task;
        // An exception carried in the response becomes an error result, one thrown on the way a
        // failure result.
        if (response.exception)
            co_return ApiResultError<QJsonValue>(*response.exception);
        co_return ApiResultData<QJsonValue>(response.data && response.data->contains(u"appinfo"_s)
                                                ? std::optional(response.data->value(u"appinfo"_s))
                                                : std::nullopt);
    } catch (...) {
        co_return ApiResultFailure<QJsonValue>(detail::describeCurrentException());
    }
}

QCoro::Task<ApiResult<QJsonValue>> defaultAppInfo()
{
    co_return ApiResultData<QJsonValue>(
        QJsonObject {{u"ver"_s, 0},
                     {u"downlink"_s, QStringLiteral(KV_DEFAULT_DOWNLOAD_LINK)},
                     {u"info"_s, QString()}});
}

QCoro::Task<ApiResult<QJsonValue>> loadAppInfo()
{
    // No coroutine itself: it picks one of two tasks and hands it on, so the connection is judged
    // at the moment of the call.
    if (!connectionState().serverReachable.value() || currentWorkMode() == WorkMode::Offline)
        return defaultAppInfo();
    return remoteAppInfo();
}

void CompanyInfo::set(const QString &title, const QString &contact)
{
    if (title == m_title && contact == m_contact)
        return;
    m_title = title;
    m_contact = contact;
    Q_EMIT changed();
}

CompanyInfo &companyInfo()
{
    static CompanyInfo info;
    return info;
}

QCoro::Task<void> checkAppVersion()
{
    QCoro::Task<ApiResult<QJsonValue>> task = loadAppInfo();
    const ApiResult<QJsonValue> result = co_await task;
    if (!apiResultHasNoError(result))
        co_return;
    if (!result.data() || !result.data()->isObject()) {
        logError(u"Application information: the answer is not a map"_s);
        co_return;
    }
    // A missing infojson reads as an empty object, and both texts then become empty.
    const QJsonObject info = result.data()->toObject().value(u"infojson"_s).toObject();
    companyInfo().set(info.value(u"company_titel"_s).toString(),
                      info.value(u"company_contact"_s).toString());
}

namespace {
// One check for the changes of one turn of the event loop: a reconnect marks the server
// reachable and then lowers the offline flag.
void checkAgainWhenReachable()
{
    static bool pending = false;
    if (pending || !connectionState().serverReachable.value()
        || currentWorkMode() == WorkMode::Offline)
        return;
    pending = true;
    // The zero timer fires after control is back in the event loop, so when both flags change in
    // one turn, the second change finds pending set and adds nothing.
    QTimer::singleShot(0, &companyInfo(), [] {
        // Cleared before the check starts, so a change that comes while it waits for the server
        // can queue another.
        pending = false;
        // Asked again because the flags may have changed since the timer was set.
        if (connectionState().serverReachable.value() && currentWorkMode() != WorkMode::Offline)
            checkAppVersion();
    });
}
} // namespace

void startAppInfoWatch()
{
    static bool started = false;
    // A repeated call must not connect the signals twice, yet it still runs the check below.
    if (!started) {
        started = true;
        QObject::connect(&connectionState().offlineFlag, &ObservableBool::changed, &companyInfo(),
                         &checkAgainWhenReachable);
        QObject::connect(&connectionState().serverReachable, &ObservableBool::changed,
                         &companyInfo(), [](bool reachable) {
                             if (reachable)
                                 checkAgainWhenReachable();
                         });
    }
    checkAppVersion();
}

} // namespace kv
