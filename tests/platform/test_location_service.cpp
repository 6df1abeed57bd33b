// The location service over an NMEA log in simulation mode: one fix, the position stream and
// its distance filter, cancelling it, and a log that is not there (the service off).

#include "../support/event_turns.h"
#include "../support/nmea_log.h"

#include "platform/location/location_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Degrees of latitude for a distance north, on Qt's sphere.
double north(double metres)
{
    return metres / 111195.08;
}


} // namespace

class TestLocationService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void oneFixFromTheLog()
    {
        const QString path = test::writeNmeaLog(m_dir, {{36.5, 45.25}, {36.6, 45.3}});
        LocationService service({.source = LocationService::SourceKind::NmeaSimulation,
                                 .nmeaPath = path});
        QVERIFY(service.isServiceEnabled());
        QCOMPARE(service.checkPermission(), LocationPermission::unableToDetermine);
        const PositionReading reading = QCoro::waitFor(service.currentPosition(
            {.accuracy = LocationAccuracy::best, .timeLimit = std::chrono::seconds(30)}));
        QVERIFY2(reading.position, qPrintable(reading.errorText));
        QCOMPARE(qRound(reading.position->latitude * 1e5), 3650000);
        QCOMPARE(qRound(reading.position->longitude * 1e5), 4525000);
        // A source that answered has shown the permission.
        QCOMPARE(service.checkPermission(), LocationPermission::whileInUse);
        QCOMPARE(QCoro::waitFor(service.requestPermission()), LocationPermission::whileInUse);
    }

    // The first position, then each one at least the filter from the last reported.
    void streamKeepsTheDistanceFilter()
    {
        const double lat = 36.0, lon = 45.0;
        const QString path = test::writeNmeaLog(
            m_dir, {{lat, lon}, {lat + north(10), lon}, {lat + north(60), lon},
                    {lat + north(70), lon}, {lat + north(130), lon}, {lat + north(135), lon}},
            u"walk.nmea"_s);
        LocationService service({.source = LocationService::SourceKind::NmeaSimulation,
                                 .nmeaPath = path});
        std::unique_ptr<PositionSubscription> stream(service.positionStream(
            {.accuracy = LocationAccuracy::high, .distanceFilter = 50, .timeLimit = {}}));
        QSignalSpy moves(stream.get(), &PositionSubscription::positionChanged);
        QSignalSpy failures(stream.get(), &PositionSubscription::failed);
        QTRY_COMPARE_WITH_TIMEOUT(moves.size(), 3, 10000);
        kv::test::letTurnsPass();
        QTest::qWait(600); // the rest of the log: nothing more passes the filter
        QCOMPARE(moves.size(), 3);
        QCOMPARE(failures.size(), 0);
        QList<int> metres;
        for (const QList<QVariant> &args : moves)
            metres << qRound((args.at(0).value<GeoPosition>().latitude - lat) * 111195.08);
        QCOMPARE(metres, (QList<int> {0, 60, 130}));
    }

    void cancelledStreamStaysQuiet()
    {
        QList<std::pair<double, double>> fixes;
        for (int i = 0; i < 10; ++i)
            fixes.append({36.0 + north(100 * i), 45.0});
        LocationService service({.source = LocationService::SourceKind::NmeaSimulation,
                                 .nmeaPath = test::writeNmeaLog(m_dir, fixes, u"long.nmea"_s)});
        std::unique_ptr<PositionSubscription> stream(service.positionStream({}));
        QSignalSpy moves(stream.get(), &PositionSubscription::positionChanged);
        QTRY_VERIFY_WITH_TIMEOUT(moves.size() >= 1, 10000);
        stream->cancel();
        QVERIFY(!stream->isActive());
        const qsizetype seen = moves.size();
        kv::test::letTurnsPass();
        QTest::qWait(800); // a while in which the cancelled stream may not move
        QCOMPARE(moves.size(), seen);
    }

    // No log to read: the service is off, a fix says so, and a stream fails once.
    void missingLogIsAServiceSwitchedOff()
    {
        LocationService service({.source = LocationService::SourceKind::NmeaSimulation,
                                 .nmeaPath = m_dir.filePath(u"none.nmea"_s)});
        QVERIFY(!service.isServiceEnabled());
        const PositionReading reading = QCoro::waitFor(service.currentPosition({}));
        QVERIFY(!reading.position);
        QCOMPARE(reading.error, PositionError::serviceDisabled);
        std::unique_ptr<PositionSubscription> stream(service.positionStream({}));
        QSignalSpy failures(stream.get(), &PositionSubscription::failed);
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.at(0).at(0).value<PositionError>(), PositionError::serviceDisabled);
        QCOMPARE(failures.at(0).at(1).toString(), u"the location service is not available"_s);
        QVERIFY(!stream->isActive());
        kv::test::letTurnsPass(); // the turns in which a second failure would come
        QCOMPARE(failures.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLocationService)
#include "test_location_service.moc"
