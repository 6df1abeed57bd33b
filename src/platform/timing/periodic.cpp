/*
 * Drives a repeating callback from a QTimer, with an optional first call made directly by the
 * starter.
 */
#include "platform/timing/periodic.h"

namespace kv {

TimerTicker::TimerTicker()
{
    // Connected once here, so a restart swaps m_tick without adding a second call per timeout.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_tick)
            m_tick();
    });
}

void TimerTicker::start(std::chrono::milliseconds period, std::function<void()> tick)
{
    m_tick = std::move(tick);
    m_timer.start(period);
}

void TimerTicker::stop()
{
    m_timer.stop();
}

bool TimerTicker::isActive() const
{
    return m_timer.isActive();
}

void runPeriodicWithFirstRun(PeriodicTicker &ticker, std::chrono::milliseconds period,
                             std::function<void(PeriodicTicker &)> callback, bool runAtOnce)
{
    // The tick keeps this pointer, so the ticker must outlive its ticks.
    PeriodicTicker *held = &ticker;
    ticker.start(period, [held, callback] { callback(*held); });
    if (runAtOnce)
        callback(ticker);
}

} // namespace kv
