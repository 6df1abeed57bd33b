#pragma once

#include "api/api_environment.h"
#include "models/api_result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace kv {

// The health query: "health" is a scalar, so it goes without a runner. Raises the offline
// flag on any exception in the answer.
QCoro::Task<ApiResult<QJsonValue>> checkServerHealth();
// The profile repository's health call: in Offline work mode an empty success without a
// request, otherwise checkServerHealth.
QCoro::Task<ApiResult<QJsonValue>> healthCall();
// An ApiResultData whose data is the empty text.
QCoro::Task<ApiResult<QJsonValue>> emptySuccess();

// Runs the health call and brings serverReachable and the sync state in line with it. When
// the server comes back after an offline period while a user is signed in, the user is signed
// in again first; serverReachable turns true only when that succeeds. A server that is
// reachable again puts an OFFLINE sync state back to ONLINE (a running sync keeps SYNCING).
// An answer that comes after the server address changed leaves the state as it is.
struct ConnectionRefresh
{
    ApiResult<QJsonValue> health;
    // Set when the refresh ran the automatic sign-in.
    std::optional<AutoSignInOutcome> signIn;
};
QCoro::Task<ConnectionRefresh> refreshConnection();
QCoro::Task<ApiResult<QJsonValue>> refreshConnectionState();

// The automatic sign-in through the slot that the sign-in fills; NoSavedSecret when none is
// set.
QCoro::Task<AutoSignInOutcome> autoSignIn();

// The watch's one-shot timer. The application's runs on a QTimer; tests drive a clock of
// their own.
class WatchClock
{
public:
    virtual ~WatchClock() = default;
    // Fires once after the delay; a later call replaces the pending one.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

class TimerWatchClock : public WatchClock
{
public:
    TimerWatchClock();
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel() override;

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// While the offline flag is up and the work mode is not Offline, refreshes the connection
// state: at once, then every interval, with one check in flight at a time. The first success
// lowers the offline flag, starts one synchronisation when a user is signed in, and stops the
// watch. A refused automatic sign-in doubles the wait (up to maxBackoff); a server that says
// the credentials are wrong, or no saved secret to sign in with, marks the server reachable,
// tells signInNeeded and stops the watch until the user signs in (resumeAfterSignIn).
class ReconnectWatch : public QObject
{
    Q_OBJECT

public:
    explicit ReconnectWatch(std::chrono::milliseconds interval = std::chrono::seconds(3),
                            WatchClock *clock = nullptr, QObject *parent = nullptr);
    ~ReconnectWatch() override;

    // Listens to the offline flag from now on (and starts when it is up already).
    void attach();
    bool isRunning() const { return m_running; }
    bool isWaitingForSignIn() const { return m_waitingForSignIn; }
    std::chrono::milliseconds interval() const { return m_interval; }
    // The wait before the next check.
    std::chrono::milliseconds currentDelay() const { return m_delay; }
    // Short: what was kept during a cut waits for the next check once the server answers again.
    static constexpr std::chrono::milliseconds maxBackoff = std::chrono::seconds(12);
    // Starts when the flag is up, the mode is not Offline, no watch runs and none waits for
    // the user to sign in.
    void startIfNeeded();
    // The user signed in: a watch stopped for the credentials may run again.
    void resumeAfterSignIn();

Q_SIGNALS:
    // After every check: whether the server counted as reachable again.
    void tickFinished(bool reconnected);
    // The watch stopped because only the user can sign in now.
    void signInNeeded();

private:
    void fire();
    QCoro::Task<void> check();
    void stop();

    std::chrono::milliseconds m_interval;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<WatchClock> m_ownClock;
    WatchClock *m_clock;
    bool m_running = false;
    bool m_inFlight = false;
    bool m_waitingForSignIn = false;
    bool m_attached = false;
};

// The process-wide watch; the root element calls reconnectWatch().attach() once.
ReconnectWatch &reconnectWatch();

} // namespace kv
