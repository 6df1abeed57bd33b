#pragma once

// A repeating tick, and the one way the program starts one: runPeriodicWithFirstRun. The
// program's ticks run on a QTimer; tests drive a ticker of their own, so no test sleeps.

#include <QTimer>
#include <chrono>
#include <functional>

namespace kv {

class PeriodicTicker
{
public:
    virtual ~PeriodicTicker() = default;
    // Calls tick every period from now on; a later start replaces the earlier one.
    virtual void start(std::chrono::milliseconds period, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerTicker : public PeriodicTicker
{
public:
    TimerTicker();
    void start(std::chrono::milliseconds period, std::function<void()> tick) override;
    void stop() override;
    bool isActive() const override;
    const QTimer &timer() const { return m_timer; }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

// Starts the ticker calling back with it every period; with runAtOnce also calls back at once,
// before returning. The ticks keep their own rhythm from the start: the first comes one period
// after it, whether or not the first call has run.
void runPeriodicWithFirstRun(PeriodicTicker &ticker, std::chrono::milliseconds period,
                             std::function<void(PeriodicTicker &)> callback,
                             bool runAtOnce = false);

} // namespace kv
