// The periodic start of the program's timers, on a ticker the test advances: with run-at-once
// a call at once and after each period, without it the first call one period after the start.

#include "platform/timing/periodic.h"

#include <QTest>

using namespace kv;
using namespace std::chrono_literals;

namespace {

// Ticks when the test moves its time on.
class ManualTicker : public PeriodicTicker
{
public:
    std::chrono::milliseconds now {0};

    void start(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        m_period = period;
        m_next = now + period;
        m_tick = std::move(tick);
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds end = now + by;
        while (m_active && m_next <= end) {
            now = m_next;
            m_next += m_period;
            m_tick();
        }
        now = end;
    }

private:
    std::chrono::milliseconds m_period {0};
    std::chrono::milliseconds m_next {0};
    std::function<void()> m_tick;
    bool m_active = false;
};

} // namespace

class TestPeriodic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callsAtOnceOrAfterAPeriod_data()
    {
        QTest::addColumn<bool>("runAtOnce");
        QTest::addColumn<QList<int>>("callsAt"); // the times of the calls, in ms
        QTest::newRow("run at once") << true << QList<int> {0, 3000, 6000, 9000};
        QTest::newRow("not at once") << false << QList<int> {3000, 6000, 9000};
    }
    void callsAtOnceOrAfterAPeriod()
    {
        QFETCH(bool, runAtOnce);
        QFETCH(QList<int>, callsAt);
        ManualTicker ticker;
        QList<int> calls;
        PeriodicTicker *given = nullptr;
        runPeriodicWithFirstRun(
            ticker, 3s,
            [&](PeriodicTicker &t) {
                given = &t;
                calls.append(int(ticker.now.count()));
            },
            runAtOnce);
        QVERIFY(ticker.isActive());
        ticker.advance(2999ms);
        ticker.advance(6001ms);
        QCOMPARE(calls, callsAt);
        QCOMPARE(given, &ticker);
        // The owner stops it through the ticker it was handed.
        given->stop();
        ticker.advance(10s);
        QCOMPARE(calls, callsAt);
    }

    // The program's ticker is a running QTimer of that period.
    void timerTicker()
    {
        TimerTicker ticker;
        runPeriodicWithFirstRun(ticker, 5s, [](PeriodicTicker &) {});
        QVERIFY(ticker.isActive());
        QCOMPARE(ticker.timer().interval(), 5000);
        ticker.stop();
        QVERIFY(!ticker.isActive());
    }
};

QTEST_MAIN(TestPeriodic)
#include "test_periodic.moc"
