#pragma once

#include "models/api_result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QTimer>
#include <chrono>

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
QCoro::Task<ApiResult<QJsonValue>> refreshConnectionState();

// The automatic sign-in through the slot that the sign-in fills; false when none is set.
QCoro::Task<bool> autoSignIn();

// While the offline flag is up and the work mode is not Offline, refreshes the connection
// state every 3 s, and keeps doing so until the server is reachable, the sign-in included.
// Then it lowers the offline flag, pushes the queued documents when a user is signed in, and
// stops.
class ReconnectWatch : public QObject
{
    Q_OBJECT

public:
    explicit ReconnectWatch(std::chrono::milliseconds interval = std::chrono::seconds(3),
                            QObject *parent = nullptr);

    // Listens to the offline flag from now on (and starts when it is up already).
    void attach();
    bool isRunning() const { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const { return m_interval; }
    // Starts the timer when the flag is up, the mode is not Offline and no timer runs.
    void startIfNeeded();

Q_SIGNALS:
    // After every run: whether the server counted as reachable again.
    void tickFinished(bool reconnected);

private:
    QCoro::Task<void> tick();

    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    bool m_ticking = false;
    bool m_attached = false;
};

// The process-wide watch; the root element calls reconnectWatch().attach() once.
ReconnectWatch &reconnectWatch();

} // namespace kv
