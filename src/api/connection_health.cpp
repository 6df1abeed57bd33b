/*
 * Asks the server for its health and turns the answer into the shared connection state. An
 * exception in the answer raises the offline flag; once attached, the watch hears that change and
 * starts checking. A tick arms the next one on a one-shot clock and then runs refreshConnection,
 * which signs a user in again after a cut before the server counts as reachable. The watch then
 * stops, waits longer or lets the armed tick try again. Address and work mode can change during an
 * await, so they are compared again afterwards.
 */
#include "api/connection_health.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "api/sign_in.h"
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
        // A failure that is thrown rather than carried in the response does not raise the offline
        // flag here.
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

QCoro::Task<AutoSignInOutcome> autoSignIn()
{
    // A copy, so the callable outlives the co_await even if the slot is replaced meanwhile.
    const auto slot = apiEnvironment().autoSignIn;
    if (!slot)
        co_return AutoSignInOutcome::NoSavedSecret;
    QCoro::Task<AutoSignInOutcome> task = slot();
    const AutoSignInOutcome outcome = co_await task;
    co_return outcome;
}

QCoro::Task<ConnectionRefresh> refreshConnection()
{
    ConnectionState &state = connectionState();
    const QString asked = serverAddress();
    QCoro::Task<ApiResult<QJsonValue>> health = healthCall();
    // Not awaited inside the initialiser: g++ 12 destroys such a temporary twice.
    ApiResult<QJsonValue> healthResult = co_await health;
    ConnectionRefresh refresh;
    refresh.health = healthResult;
    // The server was changed while the check ran (another address typed at sign-in): the
    // answer of the old one says nothing of the server now in use.
    if (serverAddress() != asked)
        co_return refresh;
    const bool success = apiResultHasNoError(refresh.health);

    auto becomeReachable = [&state] {
        state.serverReachable.setValue(true);
        if (state.currentSyncState == SyncState::OFFLINE)
            state.currentSyncState = SyncState::ONLINE;
    };

    // A good health answer is not enough after a cut: with a user signed in and a sign-in that
    // ends in Failed, serverReachable stays false and the watch tries again. With the offline flag
    // down, the next branch marks the server reachable without a sign-in.
    if (success && !state.serverReachable.value() && state.offlineFlag.value()) {
        if (isSignedIn()) {
            QCoro::Task<AutoSignInOutcome> signIn = autoSignIn();
            refresh.signIn = co_await signIn;
            if (*refresh.signIn == AutoSignInOutcome::SignedIn) {
                becomeReachable();
                // The re-sign-in ran while the server still counted as unreachable, so it read
                // the profile, the settings and the rights of the local copy.
                QCoro::Task<void> reload = reloadSessionFromServer();
                co_await reload;
            }
        } else {
            becomeReachable();
        }
    } else if (success && !state.serverReachable.value()) {
        becomeReachable();
    } else if (!success && state.serverReachable.value()) {
        state.serverReachable.setValue(false);
        state.currentSyncState = SyncState::OFFLINE;
    }
    co_return refresh;
}

QCoro::Task<ApiResult<QJsonValue>> refreshConnectionState()
{
    QCoro::Task<ConnectionRefresh> task = refreshConnection();
    ConnectionRefresh refresh = co_await task;
    co_return refresh.health;
}

TimerWatchClock::TimerWatchClock()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Runs a copy, because the callback may call schedule or cancel, and both replace m_fire
        // while it would still be executing.
        if (auto fire = m_fire)
            fire();
    });
}

void TimerWatchClock::schedule(std::chrono::milliseconds delay, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(delay);
}

void TimerWatchClock::cancel()
{
    m_timer.stop();
    m_fire = nullptr;
}

// m_ownClock is declared before m_clock, so it exists when m_clock is initialised. A clock passed
// in stays the caller's and must outlive the watch, whose destructor cancels it.
ReconnectWatch::ReconnectWatch(std::chrono::milliseconds interval, WatchClock *clock,
                               QObject *parent)
    : QObject(parent)
    , m_interval(interval)
    , m_delay(interval)
    , m_ownClock(clock ? nullptr : std::make_unique<TimerWatchClock>())
    , m_clock(clock ? clock : m_ownClock.get())
{
}

ReconnectWatch::~ReconnectWatch()
{
    m_clock->cancel();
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
    // Runs on each change of the flag, lowering included, which the first test turns away.
    if (!connectionState().offlineFlag.value() || currentWorkMode() == WorkMode::Offline
        || m_running || m_waitingForSignIn)
        return;
    m_running = true;
    m_delay = m_interval;
    fire();
}

void ReconnectWatch::resumeAfterSignIn()
{
    m_waitingForSignIn = false;
    startIfNeeded();
}

void ReconnectWatch::stop()
{
    // m_inFlight stays as it is: a check still waiting clears it itself, and a watch started again
    // meanwhile sends no second request beside it.
    m_running = false;
    m_clock->cancel();
}

void ReconnectWatch::fire()
{
    if (!m_running)
        return;
    // Armed before the check, so that check() can cancel it or replace it with a longer wait. The
    // task of check() is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    m_clock->schedule(m_delay, [this] { fire(); });
    if (!m_inFlight)
        check();
}

QCoro::Task<void> ReconnectWatch::check()
{
    if (currentWorkMode() == WorkMode::Offline) {
        stop();
        Q_EMIT tickFinished(false);
        co_return;
    }
    m_inFlight = true;
    QCoro::Task<ConnectionRefresh> refresh = refreshConnection();
    const ConnectionRefresh outcome = co_await refresh;
    // Cleared before the outcome is handled: if a listener below raises the offline flag again,
    // the new watch must be able to check at once.
    m_inFlight = false;
    ConnectionState &state = connectionState();
    if (currentWorkMode() == WorkMode::Offline) {
        // The user chose Offline while the check ran: its answer says nothing of the server,
        // and nothing may be sent now. Leaving Offline starts the watch again.
        stop();
        Q_EMIT tickFinished(false);
        co_return;
    }
    const bool reconnected = apiResultHasNoError(outcome.health) && state.serverReachable.value();
    if (reconnected) {
        // Stopping comes before the flag changes; while m_running is still true, startIfNeeded
        // would ignore a flag raised again by a listener.
        stop();
        state.offlineFlag.setValue(false);
        if (isSignedIn() && apiEnvironment().syncQueued)
            apiEnvironment().syncQueued();
    } else if (outcome.signIn == AutoSignInOutcome::WrongCredentials
               || outcome.signIn == AutoSignInOutcome::NoSavedSecret) {
        stop();
        // Set before signInNeeded goes out, so a listener that calls resumeAfterSignIn straight
        // away is not overruled afterwards.
        m_waitingForSignIn = true;
        // The server answered: it is reachable, and the sign-in the user now makes must go to
        // it rather than to the stored credential, which may hold the old password.
        state.serverReachable.setValue(true);
        if (state.currentSyncState == SyncState::OFFLINE)
            state.currentSyncState = SyncState::ONLINE;
        Q_EMIT signInNeeded();
        state.offlineFlag.setValue(false);
    } else if (outcome.signIn == AutoSignInOutcome::Failed) {
        // With the default interval of 3 s the waits grow to 6 s and 12 s and stay there until the
        // next start. The new schedule replaces the tick that fire() armed with the shorter delay.
        m_delay = std::min(m_delay * 2, std::chrono::milliseconds(maxBackoff));
        if (m_running)
            m_clock->schedule(m_delay, [this] { fire(); });
    }
    Q_EMIT tickFinished(reconnected);
}

ReconnectWatch &reconnectWatch()
{
    static ReconnectWatch watch;
    return watch;
}

} // namespace kv
