#include "api/connection_health.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "models/connection_state.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
bool isSignedIn()
{
    const auto &slot = apiEnvironment().isSignedIn;
    return slot && slot();
}

void raiseOfflineFlag()
{
    connectionState().offlineFlag.setValue(true);
}
} // namespace

QCoro::Task<ApiResult<QJsonValue>> checkServerHealth()
{
    try {
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLRequest(u"health"_s, u"query health {\n  health\n}\n"_s, {});
        GraphQLResponse response = co_await task;
        if (response.exception) {
            raiseOfflineFlag();
            co_return ApiResultError<QJsonValue>(*response.exception);
        }
        co_return ApiResultData<QJsonValue>(response.data ? response.data->value(u"health"_s)
                                                          : QJsonValue(QJsonValue::Undefined));
    } catch (...) {
        co_return ApiResultFailure<QJsonValue>(detail::describeCurrentException());
    }
}

QCoro::Task<ApiResult<QJsonValue>> emptySuccess()
{
    co_return ApiResultData<QJsonValue>(QJsonValue(QString()));
}

QCoro::Task<ApiResult<QJsonValue>> healthCall()
{
    if (currentWorkMode() == WorkMode::Offline)
        return emptySuccess();
    return checkServerHealth();
}

QCoro::Task<bool> autoSignIn()
{
    const auto slot = apiEnvironment().autoSignIn;
    if (!slot)
        co_return false;
    QCoro::Task<bool> task = slot();
    const bool ok = co_await task;
    co_return ok;
}

QCoro::Task<ApiResult<QJsonValue>> refreshConnectionState()
{
    ConnectionState &state = connectionState();
    QCoro::Task<ApiResult<QJsonValue>> health = healthCall();
    ApiResult<QJsonValue> result = co_await health;
    const bool success = apiResultHasNoError(result);

    auto becomeReachable = [&state] {
        state.serverReachable.setValue(true);
        if (state.currentSyncState == SyncState::OFFLINE)
            state.currentSyncState = SyncState::ONLINE;
    };

    if (success && !state.serverReachable.value() && state.offlineFlag.value()) {
        if (isSignedIn()) {
            QCoro::Task<bool> signIn = autoSignIn();
            if (co_await signIn)
                becomeReachable();
        } else {
            becomeReachable();
        }
    } else if (success && !state.serverReachable.value()) {
        becomeReachable();
    } else if (!success && state.serverReachable.value()) {
        state.serverReachable.setValue(false);
        state.currentSyncState = SyncState::OFFLINE;
    }
    co_return result;
}

ReconnectWatch::ReconnectWatch(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_interval(interval)
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_ticking)
            tick();
    });
}

void ReconnectWatch::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    connect(&connectionState().offlineFlag, &ObservableBool::changed, this,
            &ReconnectWatch::startIfNeeded);
    startIfNeeded();
}

void ReconnectWatch::startIfNeeded()
{
    if (connectionState().offlineFlag.value() && currentWorkMode() != WorkMode::Offline
        && !m_timer.isActive())
        m_timer.start();
}

QCoro::Task<void> ReconnectWatch::tick()
{
    m_ticking = true;
    QCoro::Task<ApiResult<QJsonValue>> refresh = refreshConnectionState();
    const ApiResult<QJsonValue> result = co_await refresh;
    ConnectionState &state = connectionState();
    const bool reconnected = apiResultHasNoError(result) && state.serverReachable.value();
    if (reconnected) {
        m_timer.stop();
        state.offlineFlag.setValue(false);
        if (isSignedIn() && apiEnvironment().syncQueued) {
            QCoro::Task<void> sync = apiEnvironment().syncQueued();
            co_await sync;
        }
    }
    m_ticking = false;
    Q_EMIT tickFinished(reconnected);
}

ReconnectWatch &reconnectWatch()
{
    static ReconnectWatch watch;
    return watch;
}

} // namespace kv
