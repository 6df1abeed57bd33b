#pragma once

// Turns of the event loop, counted rather than timed: a zero-length timer set now fires after
// those set before it, so each turn lets in what the program handed to the next turn (a part
// of a page built later, a layout pass), and then the layouts that asked for.

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QTest>
#include <QTimer>

namespace kv::test {

inline void letTurnsPass(int turns = 3)
{
    for (int turn = 0; turn < turns; ++turn) {
        QObject marker;
        bool passed = false;
        QTimer::singleShot(0, &marker, [&passed] { passed = true; });
        (void)QTest::qWaitFor([&passed] { return passed; }, 10000);
    }
    QCoreApplication::sendPostedEvents();
}

// The clock a millisecond on, for what takes its key from the time of day: waited for, not
// slept through.
inline void letTheClockTick()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    (void)QTest::qWaitFor([now] { return QDateTime::currentMSecsSinceEpoch() > now; }, 10000);
}

} // namespace kv::test
