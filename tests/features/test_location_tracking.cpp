// Location tracking over an NMEA log replayed by the real location service: the start point
// and the moves sent to the development server, or kept in the local store offline; the
// refusals of the device; the end of the stream on its error; one stream at a time; and the
// GPS dialogs of a visitor's sign-in.

#include "../support/event_turns.h"
#include "../api/repository_fixture.h"
#include "../support/nmea_log.h"

#include "api/server_settings.h"
#include "features/location_tracking.h"
#include "models/user.h"
#include "widgets/choice_dialog.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <numbers>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Degrees of latitude for a distance north, on the sphere of the location service's filter.
double north(double metres)
{
    // With 111195.08 metres to a degree, north(10) is about 0.00009 degrees. haversineDistance
    // works on a sphere of radius 6378137, where a degree is about 111319.49 metres, so 60 metres
    // laid out here measure about 60.07 there.
    return metres / 111195.08;
}

// The device's answers that a desktop cannot give (permission states, a failing check); fixes
// and streams come from the NMEA log.
class HeldLocation : public LocationService
{
public:
    using LocationService::LocationService;
    // What isServiceEnabled() reports, unless `throws` is set, which makes the check fail with an
    // exception instead.
    bool enabled = true;
    bool throws = false;
    // The state before any request. `answer` is what a request then yields, so the two can differ,
    // as in denied first and granted when asked.
    LocationPermission permission = LocationPermission::whileInUse;
    LocationPermission answer = LocationPermission::whileInUse;
    // Lets a test prove that the permission was asked for once, or not at all.
    int requests = 0;

    bool isServiceEnabled() const override
    {
        if (throws)
            throw std::runtime_error("the location bus went away");
        return enabled;
    }
    LocationPermission checkPermission() const override { return permission; }
    // Nothing is awaited, so the task is finished when the call returns. The answer also becomes
    // the current permission, so a later checkPermission() agrees with it.
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++requests;
        permission = answer;
        co_return answer;
    }
};

// Options that make the real service replay the log at `path`, so its own fix and stream code
// runs.
LocationService::Options nmea(const QString &path)
{
    return {.source = LocationService::SourceKind::NmeaSimulation, .nmeaPath = path};
}

// Sorts its own copy by id. The tests read the result as the order in which the points were made,
// and index into it.
QList<Tracking> byId(QList<Tracking> points)
{
    std::sort(points.begin(), points.end(),
              [](const Tracking &a, const Tracking &b) { return a.id < b.id; });
    return points;
}

// Reduces the points to their type numbers for comparing in one step: 1 is the start, 2 a move and
// 3 the disabled point.
QList<qint64> kindsOf(const QList<Tracking> &points)
{
    QList<qint64> kinds;
    for (const Tracking &p : points)
        kinds << p.typeRef;
    return kinds;
}

// The distances in whole metres, in the order given, so sort with byId() first.
QList<qint64> distancesOf(const QList<Tracking> &points)
{
    QList<qint64> distances;
    for (const Tracking &p : points)
        distances << p.distance;
    return distances;
}

} // namespace

// One server and one window serve the whole run, while init() and cleanup() give each test a new
// visitor, a fresh database and no running stream. A test sets its own device location, starts
// tracking, and then counts requests or reads the stored points back.
class TestLocationTracking : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window;
    QStringList m_shown; // the snack bars, in order
    // The server keeps its points between tests: each test tracks a visitor of its own.
    qint64 m_visitor = 100;

    // The points on the server, asked in Online mode (nothing mirrored).
    QList<Tracking> serverPoints()
    {
        // Nothing here sets the mode back, so a test that depends on another mode must finish that
        // part before it reads the server's points.
        m_server.setRoad(WorkMode::Online, true);
        TrackingListFilter filter;
        filter.accountRef = m_visitor;
        const ApiResult<QList<Tracking>> listed = QCoro::waitFor(TrackingRepository().list(filter));
        // A listing without data becomes an empty list, so a failed call shows up as a mismatch in
        // the caller's comparison.
        return byId(listed.data().value_or(QList<Tracking>()));
    }

    // Unlike serverPoints(), this passes no visitor filter, so it relies on the fresh database
    // that init() asks for.
    QList<Tracking> localPoints()
    {
        return byId(TrackingsLocalService().getTrackingsLocal(ListQueryArgs(100)).data().value_or(
            QList<Tracking>()));
    }

    // Four fixes in a line at 0, 10, 60 and 130 metres north of `latitude`. With the 50 metre
    // interval the fix at 10 is too near and is skipped; 60 counts from 0, and 130 counts from 60,
    // which is 70 more. The stream thus gives three moves.
    QString walkLog(double latitude, const QString &name)
    {
        const double lon = 45.0;
        return test::writeNmeaLog(m_dir,
                                  {{latitude, lon},
                                   {latitude + north(10), lon},
                                   {latitude + north(60), lon},
                                   {latitude + north(130), lon}},
                                  name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Stops the run here with the server's own error text, since the tracking tests cannot
        // work without it.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_window->show();
        // Must come before the connect below, which listens to whatever Messenger::app() returns
        // at that moment.
        Messenger::setApp(Messenger::of(m_window.get()));
        // The signal also comes with a null bar, which is skipped. A bar is noted when it becomes
        // the current one, so one still waiting in the queue is not yet in m_shown.
        connect(Messenger::app(), &Messenger::currentChanged, this, [this](SnackBar *bar) {
            if (bar)
                m_shown << bar->text();
        });
        // The distance between move points that the walk logs are laid out for; changing it
        // changes the expected counts and distances.
        serverSettings().visitorTrackingInterval = 50;
    }
    void init()
    {
        m_server.freshDatabase();
        m_shown.clear();
        Profile user = guestProfile();
        // Raised before use, so the first test tracks visitor 101. Each data row runs init() too
        // and so gets a number of its own.
        user.customerId = ++m_visitor;
        user.appRole = AppRoles::VISITOR;
        setCurrentUser(user);
    }
    // Qt Test calls this even after a failed check has left the test early, so the teardown
    // belongs here and not at the end of each test.
    void cleanup()
    {
        stopLocationTracking();
        // The tests register the address of a local object, so it must not stay registered for the
        // next test.
        setDeviceLocation(nullptr);
        // Hiding one bar can bring up the next in the queue, so this goes on until none is left.
        // Bars may last 60 seconds and would otherwise reach into the next test.
        while (Messenger::app()->currentSnackBar())
            Messenger::app()->hideCurrentSnackBar();
        closeLocalDatabase();
    }
    void cleanupTestCase()
    {
        // The messenger was taken from this window, so it is unregistered before the window is
        // destroyed.
        Messenger::setApp(nullptr);
        m_window.reset();
    }

    void haversine_data()
    {
        QTest::addColumn<double>("lat1");
        QTest::addColumn<double>("lon1");
        QTest::addColumn<double>("lat2");
        QTest::addColumn<double>("lon2");
        QTest::addColumn<double>("metres");
        // Half the circumference in metres, about 20037508.34. The rows derive from it: a degree
        // is a 180th, about 111319.49, and equator to pole is a half, about 10018754.17.
        const double half = 6378137.0 * std::numbers::pi;
        QTest::newRow("same place") << 35.56 << 45.43 << 35.56 << 45.43 << 0.0;
        QTest::newRow("a degree north on the equator") << 0.0 << 0.0 << 1.0 << 0.0 << half / 180;
        QTest::newRow("a degree east on the equator") << 0.0 << 10.0 << 0.0 << 11.0 << half / 180;
        QTest::newRow("equator to pole") << 0.0 << 45.0 << 90.0 << 45.0 << half / 2;
        // Opposite points, the farthest apart that two places can be, check the end of the
        // formula's range; "same place" checks the other end.
        QTest::newRow("half way round the equator") << 0.0 << -90.0 << 0.0 << 90.0 << half;
        QTest::newRow("pole to pole") << 90.0 << 0.0 << -90.0 << 0.0 << half;
    }
    void haversine()
    {
        QFETCH(double, lat1);
        QFETCH(double, lon1);
        QFETCH(double, lat2);
        QFETCH(double, lon2);
        QFETCH(double, metres);
        // Allows one centimetre for floating point error, and prints the measured distance on
        // failure.
        QVERIFY2(std::abs(haversineDistance(lat1, lon1, lat2, lon2) - metres) < 0.01,
                 qPrintable(QString::number(haversineDistance(lat1, lon1, lat2, lon2), 'f', 3)));
        // Swapping the two points must not change the distance or its sign.
        QVERIFY(std::abs(haversineDistance(lat2, lon2, lat1, lon1) - metres) < 0.01);
    }

    // A move point carries whole metres, cut toward zero.
    void movePointOfFortyNineAndAHalfMetres()
    {
        // Turns 49.9 metres into degrees on the sphere that haversineDistance uses, so `d` comes
        // back as about 49.9. Rounding would make that 50; the cut makes it 49.
        const double step = 49.9 / (6378137.0 * std::numbers::pi / 180);
        const double d = haversineDistance(36.0, 45.0, 36.0 + step, 45.0);
        QVERIFY(d > 49.8 && d < 50.0);
        const Tracking point = initTrackingPoint(2, m_visitor, 36.0 + step, 45.0, d);
        QCOMPARE(point.distance, qint64(49));
        QCOMPARE(point.kind(), SubscriptionPositionEnum::move);
        // A newly built point has no id yet and no sync mark; nothing in this test sends or stores
        // it.
        QCOMPARE(point.id, qint64(0));
        QCOMPARE(point.visitorRef, m_visitor);
        QCOMPARE(point.syncFlag, SyncFlag::NON);
    }

    void refusals_data()
    {
        using P = LocationPermission;
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<P>("permission");
        QTest::addColumn<P>("answer");
        // The refusal codes are 3 for the service off, 4 for denied and 5 for denied for good.
        QTest::addColumn<int>("code"); // 0: the fix
        QTest::addColumn<int>("requests");
        QTest::newRow("service off") << false << P::whileInUse << P::whileInUse << 3 << 0;
        QTest::newRow("denied, asked, denied") << true << P::denied << P::denied << 4 << 1;
        QTest::newRow("denied, asked, denied for good")
            << true << P::denied << P::deniedForever << 5 << 1;
        // The answer here would grant access, so a request made by mistake would change the
        // outcome as well as the count.
        QTest::newRow("denied for good: not asked")
            << true << P::deniedForever << P::whileInUse << 5 << 0;
        QTest::newRow("denied, asked, granted") << true << P::denied << P::whileInUse << 0 << 1;
        // The reverse case: asking by mistake would turn a granted permission into a denied one.
        QTest::newRow("granted") << true << P::always << P::denied << 0 << 0;
        // An undetermined permission is neither refused nor asked about; the fix is simply read.
        QTest::newRow("not yet known") << true << P::unableToDetermine << P::denied << 0 << 0;
    }
    void refusals()
    {
        QFETCH(bool, enabled);
        QFETCH(LocationPermission, permission);
        QFETCH(LocationPermission, answer);
        QFETCH(int, code);
        QFETCH(int, requests);
        // A single fix is enough, as only one position is read. The rows that expect a refusal
        // must get none, although the log holds one.
        HeldLocation location(nmea(test::writeNmeaLog(m_dir, {{36.25, 45.5}}, u"one.nmea"_s)));
        location.enabled = enabled;
        location.permission = permission;
        location.answer = answer;
        setDeviceLocation(&location);

        const CheckedPosition checked = QCoro::waitFor(getCheckedPosition());
        QCOMPARE(location.requests, requests);
        if (code == 0) {
            QVERIFY(!checked.refusal);
            // No refusal does not yet mean a position: reading the fix can fail too, and its error
            // is then printed.
            QVERIFY2(checked.position, qPrintable(checked.error));
            // Compared to four decimals, 36.25 giving 362500, which leaves room for rounding on
            // the way through the log.
            QCOMPARE(qRound(checked.position->latitude * 1e4), 362500);
            QVERIFY(m_shown.isEmpty());
            return;
        }
        QVERIFY(!checked.position);
        QCOMPARE(checked.refusal->code, code);
        const QString message = code == 3 ? u"Location services are disabled."_s
            : code == 4 ? u"Location permissions are denied"_s
                        : u"Location permissions are permanently denied, we cannot request "
                          u"permissions."_s;
        QCOMPARE(checked.refusal->message, message);
        // The refusal is shown to the user exactly once, in the same words that the caller
        // receives.
        QCOMPARE(m_shown, QStringList {message});
        QCOMPARE(Messenger::app()->currentSnackBar()->durationMs(), 60000);
    }

    // The start point, then a move for the stream's first fix and each 50 m after it; sent to
    // the server, nothing kept locally in Both mode.
    void trackToTheServer()
    {
        const double lat = 36.0;
        LocationService location(nmea(walkLog(lat, u"walk.nmea"_s)));
        setDeviceLocation(&location);
        // Returns when the start is done. The moves arrive later from the stream, which is why the
        // count below is polled.
        QCoro::waitFor(startLocationTracking(TrackingRepository()));
        QVERIFY(trackingSubscription());
        // Four requests: the start point, then moves for the fixes at 0, 60 and 130 metres.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"TrackingCreate"_s), 4, 10000);
        kv::test::letTurnsPass();
        QTest::qWait(300); // a while in which no fifth point may go
        QCOMPARE(m_server.peer.requestCount(u"TrackingCreate"_s), 4);

        const QList<Tracking> points = serverPoints();
        QCOMPARE(kindsOf(points), (QList<qint64> {1, 2, 2, 2}));
        // Measured on the larger sphere: 60 and 70 m of the log are a little more.
        QCOMPARE(distancesOf(points), (QList<qint64> {0, 0, 60, 70}));
        QCOMPARE(qRound(points.at(0).latitudes * 1e4), 360000);
        QCOMPARE(qRound(points.at(0).longitudes * 1e4), 450000);
        for (const Tracking &p : points)
            QCOMPARE(p.visitorRef, m_visitor);
        // Six decimals of a degree are about 11 centimetres, close enough to tell that the last
        // point is the fix at 130 metres.
        QCOMPARE(qRound(points.at(3).latitudes * 1e6), qRound((lat + north(130)) * 1e6));
        QVERIFY(localPoints().isEmpty());
        QCOMPARE(qRound(lastTrackedPosition()->latitude * 1e6), qRound((lat + north(130)) * 1e6));

        // Stopping drops the last position along with the stream, so a later start does not
        // measure from an old place.
        stopLocationTracking();
        QVERIFY(!trackingSubscription());
        QVERIFY(!lastTrackedPosition());
    }

    // Offline, each point goes to the local store, Added, with a local id.
    void offlineTrackIsKeptLocally()
    {
        m_server.setRoad(WorkMode::Offline, true);
        LocationService location(nmea(walkLog(36.0, u"offline.nmea"_s)));
        setDeviceLocation(&location);
        QCoro::waitFor(startLocationTracking(TrackingRepository()));
        // There is no request to count offline, so the local store itself is polled until the
        // start and the three moves are in it.
        QTRY_COMPARE_WITH_TIMEOUT(localPoints().size(), 4, 10000);
        const QList<Tracking> points = localPoints();
        QCOMPARE(kindsOf(points), (QList<qint64> {1, 2, 2, 2}));
        QCOMPARE(distancesOf(points), (QList<qint64> {0, 0, 60, 70}));
        for (const Tracking &p : points) {
            QCOMPARE(p.syncFlag, SyncFlag::Added);
            QVERIFY(isLocalId(p.id));
        }
        // Checked after all four points are stored, so it covers the whole walk: none of them was
        // also sent to the server.
        QCOMPARE(m_server.peer.requestCount(u"TrackingCreate"_s), 0);
    }

    // A first fix on the equator or south of it is no start: the stream's fix begins the
    // chain.
    void noStartAtOrBelowTheEquator_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::newRow("south") << -33.9;
        // The boundary itself: only a latitude above 0 makes a start point, so 0.0 is treated like
        // the south.
        QTest::newRow("equator") << 0.0;
    }
    void noStartAtOrBelowTheEquator()
    {
        QFETCH(double, latitude);
        // The log's one fix serves both the first position, which is passed over, and the stream,
        // which sends it as a move.
        LocationService location(nmea(test::writeNmeaLog(m_dir, {{latitude, 18.4}}, u"south.nmea"_s)));
        setDeviceLocation(&location);
        QCoro::waitFor(startLocationTracking(TrackingRepository()));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"TrackingCreate"_s), 1, 10000);
        kv::test::letTurnsPass();
        QTest::qWait(300); // a while in which no second point may go
        const QList<Tracking> points = serverPoints();
        QCOMPARE(kindsOf(points), QList<qint64> {2});
        // With no earlier point to measure from, the first move carries 0.
        QCOMPARE(distancesOf(points), QList<qint64> {0});
        // The stream's fix is remembered even at or below the equator, so that later moves have a
        // point to measure from.
        QVERIFY(lastTrackedPosition());
    }

    // With the service off: the disabled point, then the stream's error ends tracking.
    void streamErrorEndsTracking()
    {
        // No log is written under this name, so the service has nothing to read and reports itself
        // as off.
        LocationService location(nmea(m_dir.filePath(u"no-receiver.nmea"_s)));
        setDeviceLocation(&location);
        QCoro::waitFor(startLocationTracking(TrackingRepository()));
        QTRY_VERIFY(!trackingSubscription());
        // Polled apart from the end of the stream, so the test does not depend on which of the two
        // is seen first.
        QTRY_COMPARE(m_server.peer.requestCount(u"TrackingCreate"_s), 1);
        const QList<Tracking> points = serverPoints();
        QCOMPARE(kindsOf(points), QList<qint64> {3});
        // There is no fix to report, so the disabled point carries 0 for both coordinates.
        QCOMPARE(points.at(0).latitudes, 0.0);
        QCOMPARE(points.at(0).longitudes, 0.0);
        QVERIFY(!lastTrackedPosition());
        // The second bar waits behind the first.
        Messenger::app()->hideCurrentSnackBar();
        QCOMPARE(m_shown,
                 (QStringList {u"Location services are disabled."_s,
                               u"track canceled: the location service is not available"_s}));
    }

    // A second start while the first waits for its fix, and a third once it runs: one stream.
    void oneStreamAtATime()
    {
        LocationService location(nmea(walkLog(36.0, u"again.nmea"_s)));
        setDeviceLocation(&location);
        // A task runs at once up to its first wait, so the second call is made while the first is
        // still under way. Waiting for the first before making the second would not test the
        // overlap.
        QCoro::Task<void> first = startLocationTracking(TrackingRepository());
        QCoro::Task<void> second = startLocationTracking(TrackingRepository());
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        // A QPointer becomes null when its object is deleted, which lets the test see the old
        // subscription go.
        QPointer<PositionSubscription> running = trackingSubscription();
        QVERIFY(running);
        QCoro::waitFor(startLocationTracking(TrackingRepository()));
        // A start while tracking runs is not ignored: it puts a new subscription in place of the
        // old one.
        QVERIFY(trackingSubscription() && trackingSubscription() != running);
        QTRY_VERIFY(!running); // the replaced one is gone
        // Searches the whole application, since a stray stream would not show through
        // trackingSubscription(). Stopped ones may still await deletion, so only the active ones
        // are counted.
        const auto streams = qApp->findChildren<PositionSubscription *>();
        QCOMPARE(std::count_if(streams.begin(), streams.end(),
                               [](PositionSubscription *s) { return s->isActive(); }),
                 1);
    }

    void gpsDialogs_data()
    {
        using P = LocationPermission;
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<P>("permission");
        QTest::addColumn<P>("answer");
        QTest::addColumn<QString>("title"); // empty: no dialog, true
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("escape"); // close it without its button
        const QString permissionTitle = u"Location Permission Required"_s;
        const QString forGood = u"Location permissions are permanently denied. Please enable "
                                u"location permissions in settings to continue."_s;
        QTest::newRow("service off")
            << false << false << P::whileInUse << P::whileInUse << u"GPS Required"_s
            << u"Visitor tracking is enabled. Please turn on GPS to continue."_s << false;
        QTest::newRow("denied, asked, denied")
            << true << false << P::denied << P::denied << permissionTitle
            << u"Visitor tracking is enabled. Please allow location permission to continue."_s
            << true;
        // The request itself can end in a lasting denial, and the message must then be the one
        // that points to the settings.
        QTest::newRow("denied, asked, denied for good")
            << true << false << P::denied << P::deniedForever << permissionTitle << forGood
            << false;
        QTest::newRow("denied for good") << true << false << P::deniedForever << P::whileInUse
                                         << permissionTitle << forGood << false;
        // Service and permission are both fine here, so the dialog can only come from the
        // exception.
        QTest::newRow("the check fails")
            << true << true << P::whileInUse << P::whileInUse << u"GPS Error"_s
            << u"Error checking GPS status. Please ensure GPS is enabled and try again."_s
            << false;
        QTest::newRow("denied, asked, granted")
            << true << false << P::denied << P::whileInUse << QString() << QString() << false;
        QTest::newRow("granted")
            << true << false << P::always << P::denied << QString() << QString() << false;
    }
    void gpsDialogs()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, throws);
        QFETCH(LocationPermission, permission);
        QFETCH(LocationPermission, answer);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, escape);
        // No log is given, as this check needs only the held answers and no fix.
        HeldLocation location;
        location.enabled = enabled;
        location.throws = throws;
        location.permission = permission;
        location.answer = answer;
        setDeviceLocation(&location);

        // Not waited for yet: when a dialog opens, the task ends only after it is closed, and that
        // happens further down.
        QCoro::Task<bool> check = ensureGpsForTracking(m_window.get());
        if (title.isEmpty()) {
            QVERIFY(QCoro::waitFor(check));
            QVERIFY(!m_window->findChild<ChoiceDialog *>());
            return;
        }
        ChoiceDialog *dialog = nullptr;
        // The dialog may open in a later turn of the event loop, so each try searches again and
        // keeps what it finds.
        QTRY_VERIFY((dialog = m_window->findChild<ChoiceDialog *>()));
        QCOMPARE(dialog->title(), title);
        QCOMPARE(dialog->message(), message);
        QCOMPARE(dialog->button(ChoiceDialog::Yes)->text(), u"OK"_s);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
        // OK only acknowledges the message: the button and Escape both give false, and the user
        // has to try again after changing the setting.
        QVERIFY(!QCoro::waitFor(check));
        // The window is shared by all rows, so a dialog left behind would be found by the next
        // row's search.
        QTRY_VERIFY(!m_window->findChild<ChoiceDialog *>());
    }
};

// Creates the QApplication that the window, the dialogs and the search through qApp need.
QTEST_MAIN(TestLocationTracking)
#include "test_location_tracking.moc"
