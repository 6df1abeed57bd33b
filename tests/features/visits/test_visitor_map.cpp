// The tracking map against the development server's points and tiles: the day of the person
// the tracking filter names as one line, extended at the next tick, the pointer over the line,
// a tap on it, markers the user adds, the placeholder without tiles, and its look.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/server_settings.h"
#include "features/start_hooks.h"
#include "features/visits/visitor_map.h"
#include "widgets/filter_dialog.h"
#include "widgets/map_preview_card.h"
#include "widgets/text_entry_dialog.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Latitude first, then longitude, in the order of the day. Both grow from point to point, so the
// line never doubles back and a spot between two neighbours belongs to one segment.
const QList<std::pair<double, double>> kDay = {
    {36.1901, 44.0091}, {36.1932, 44.0155}, {36.1968, 44.0204}, {36.2011, 44.0262}, {36.2047, 44.0318}};

// Places the point today at 08:minute local time, so the minute must stay within 0 to 59. The
// minutes also give the points their order in time.
Tracking pointOf(qint64 visitor, int minute, double lat, double lng)
{
    Tracking t;
    t.date = DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(8, minute)));
    t.typeRef = 2;
    t.visitorRef = visitor;
    t.latitudes = lat;
    t.longitudes = lng;
    return t;
}

template<typename W> W *topLevel()
{
    W *found = nullptr;
    QTest::qWaitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((found = w->findChild<W *>()) && found->isVisible())
                return true;
        found = nullptr;
        return false;
    }, 5000);
    return found;
}

// Replaces only the access lookup, so the map tests run with the admin role; the other services
// stay as FeatureServices sets them up.
FeatureServices adminServices()
{
    FeatureServices s;
    s.userAccess = [] { return test::accessOf(QString(), AppRoles::ADMIN); };
    return s;
}

} // namespace

// The day's points are sent to the server once in initTestCase() and have to outlast init(), which
// runs before each test. Each test then opens its own page through openMap(), which loads the
// points of the filter's person by itself; the tests wait for the line or for pointsLoaded before
// they look at the map or touch it.
class TestVisitorMap : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

    // The tile source and the filter are filled before the page is built, so its first load
    // already uses them. An empty template is how a test asks for a map without tiles. The person
    // goes into both the filter and the customer handed to the page.
    VisitorMapPage *openMap(test::FeatureFixture &f, qint64 person, bool tiles = true)
    {
        mapTileSource().urlTemplate = tiles ? m_server.peer.address() + u"/tiles/{z}/{x}/{y}.png"_s : QString();
        f.scope->notifier(trackingFilterProvider)->value.page = 0;
        f.scope->notifier(trackingFilterProvider)->value.accountRef = person;
        Customer c;
        c.id = person;
        (void)f;
        auto *page = f.show(new VisitorMapPage(f.context(), c));
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        // The points go straight to the server through remote(), and waitFor() blocks until each
        // is stored. With i * 5 they lie at 08:00, 08:05 and so on to 08:20.
        const TrackingRepository repo;
        for (int i = 0; i < kDay.size(); ++i)
            QCoro::waitFor(repo.remote().create(pointOf(51, i * 5, kDay[i].first, kDay[i].second)));
        // Yesterday's point of the same person is not of the day.
        Tracking old = pointOf(51, 0, 30.0, 40.0);
        // The place is far from the others on purpose: if the day filter let this point in, the
        // count would be 6 and the centre would move by degrees.
        old.date = old.date.addDays(-1);
        QCoro::waitFor(repo.remote().create(old));
    }
    void init() { m_server.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    // Today's five points make one line through their positions, centred on them; no fixed
    // marker; a sixth point sent during the period shows at the next tick.
    void theDayAsOneLine()
    {
        // Set before the page opens, so its timer starts with one second and the sixth point can
        // show up within the test's patience.
        serverSettings().visitorTrackingPeriod = 1;
        test::FeatureFixture f(adminServices());
        VisitorMapPage *page = openMap(f, 51);
        QTRY_COMPARE(page->points().size(), 5);
        QCOMPARE(page->map()->lines().size(), 1);
        const MapLine &line = page->map()->lines().first();
        QCOMPARE(line.points.size(), 5);
        // Compares position by position, so the order along the line is checked as well as the set
        // of points.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(line.points[i], (GeoPoint {kDay[i].first, kDay[i].second}));
        QVERIFY(page->map()->markers().isEmpty());
        QCOMPARE(page->map()->zoom(), 14);
        // 36.1974 is halfway between the lowest and highest latitude: (36.1901 + 36.2047) / 2. The
        // tolerance of 0.001 is wide enough that the plain average, 36.19718, would pass too.
        QVERIFY(qAbs(page->map()->centre().latitude - 36.1974) < 0.001);
        // openMap() sets no date range, so the limit to one day is not the test's doing.
        QCOMPARE(f.scope->notifier(trackingFilterProvider)->value.dateRange.type, DateRangeType::day);
        QCOMPARE(page->timerState()->periodSeconds(), 1);

        // At 08:40 this point is later than the last one at 08:20, so it belongs at the end of the
        // line. The tests after this one ask for one line and not for a number of points, so they
        // pass with or without it.
        QCoro::waitFor(TrackingRepository().remote().create(pointOf(51, 40, 36.2080, 44.0370)));
        // The line is fetched anew on each try, since a tick may replace the map's lines; the
        // reference taken above is not used past this point.
        QTRY_COMPARE_WITH_TIMEOUT(page->map()->lines().first().points.size(), 6, 5000);
        QCOMPARE(page->map()->lines().first().points.last(), (GeoPoint {36.2080, 44.0370}));
        // The settings are shared by the whole process, so the short period would otherwise carry
        // over into the next tests.
        serverSettings().visitorTrackingPeriod = 15;
    }

    // Hovering highlights the line once; moving along it does not rebuild; leaving clears.
    void hoverAndTap()
    {
        test::FeatureFixture f(adminServices());
        VisitorMapPage *page = openMap(f, 51);
        QTRY_COMPARE(page->map()->lines().size(), 1);
        // Screen positions depend on the map's size, so they are worked out only once the window
        // is up.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        TileMapView *map = page->map();
        const QPointF a = map->toScreen(map->lines().first().points[1]);
        const QPointF b = map->toScreen(map->lines().first().points[2]);
        // The middle of the segment between the second and third point, rounded to a whole pixel
        // because mouse events take one.
        const QPoint onLine = ((a + b) / 2).toPoint();
        QTest::mouseMove(map, onLine);
        QTRY_COMPARE(map->highlightLines().size(), 1);
        QCOMPARE(page->hoverRebuilds(), 1);
        // Weights that add up to 1 keep the pointer on the same segment: 0.6 and 0.4 lie nearer to
        // a, 0.3 and 0.7 nearer to b. The highlight is already there, so the count must stay at 1.
        QTest::mouseMove(map, (a * 0.6 + b * 0.4).toPoint());
        QTest::mouseMove(map, (a * 0.3 + b * 0.7).toPoint());
        QCOMPARE(page->hoverRebuilds(), 1);
        QTest::mouseMove(map, QPoint(5, 5));
        QTRY_VERIFY(map->highlightLines().isEmpty());

        QTest::mouseClick(map, Qt::LeftButton, {}, onLine);
        QTRY_VERIFY(page->lineSheet());
        // Converted back from the rounded pixel that was clicked, not from the exact middle, since
        // the sheet prints six decimals and the rounding could show in them.
        const GeoPoint at = map->toGeo(QPointF(onLine));
        QCOMPARE(page->lineSheet()->findChild<QLabel *>(u"routeSheetTitle"_s)->text(), u"مسیر"_s);
        const QString where = page->lineSheet()->findChild<QLabel *>(u"routeSheetPoint"_s)->text();
        QCOMPARE(where, u"Tapped at point: ("_s + QString::number(at.latitude, 'f', 6) + u", "_s
                     + QString::number(at.longitude, 'f', 6) + u")"_s);
        QTest::mouseClick(page->lineSheet()->findChild<QPushButton *>(u"routeSheetClose"_s),
                          Qt::LeftButton);
        // The page reports no sheet once it is closed, so the pointer doubles as the open state.
        QTRY_VERIFY(!page->lineSheet());
    }

    // A tap on the map and a name make a marker; a dismissed dialog none.
    void markers()
    {
        test::FeatureFixture f(adminServices());
        VisitorMapPage *page = openMap(f, 51);
        QTRY_COMPARE(page->map()->lines().size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        TileMapView *map = page->map();
        // A corner away from the line, so the tap counts as one on the map and asks for a name
        // instead of opening the line's sheet.
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(20, 20));
        TextEntryDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TextEntryDialog *>(w); d && d->isVisible())
                    return d;
            return static_cast<TextEntryDialog *>(nullptr);
        }()));
        dialog->reject();
        test::letTurnsPass();
        QTest::qWait(100); // a while in which no marker may come
        QVERIFY(map->markers().isEmpty());

        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(20, 20));
        // The visibility test matters on this second search: the rejected dialog may still exist
        // as a hidden window and must not be taken for the new one.
        QTRY_VERIFY((dialog = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TextEntryDialog *>(w); d && d->isVisible())
                    return d;
            return static_cast<TextEntryDialog *>(nullptr);
        }()));
        QLineEdit *name = dialog->findChild<QLineEdit *>();
        QVERIFY(name);
        QTest::keyClicks(name, u"Shop door"_s);
        QPushButton *add = nullptr;
        // The button is found by its label, which ties this step to the "fa" profile set in
        // initTestCase().
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == u"اضافه"_s)
                add = b;
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(map->markers().size(), 1);
        QCOMPARE(map->markers().first().name, u"Shop door"_s);
        // The same pixel is converted again after the marker is made, so the comparison also needs
        // the map not to have moved or zoomed in between.
        const GeoPoint tapped = map->toGeo(QPointF(20, 20));
        QVERIFY(qAbs(map->markers().first().position.latitude - tapped.latitude) < 1e-9);
    }

    // A person with no point today: the start centre, no line; without tiles the placeholder.
    void nobodysDayAndThePlaceholder()
    {
        test::FeatureFixture f(adminServices());
        VisitorMapPage *page = openMap(f, 52, false);
        // The spy can be attached after the page is opened because the points arrive through the
        // event loop, which has not run since. With no line to wait for, this signal is the sign
        // that loading is over.
        QSignalSpy loaded(page, &VisitorMapPage::pointsLoaded);
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(page->map()->lines().isEmpty());
        QCOMPARE(page->map()->centre(), trackingMapStartCentre());
        QCOMPARE(page->map()->zoom(), 14);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // repaint() draws at once, so the drawing counters below can be read without waiting.
        page->map()->repaint();
        QVERIFY(page->map()->placeholdersDrawn() > 0);
        QCOMPARE(page->map()->tilesDrawn(), 0);
    }

    // Two profiles, each with and without tiles. Both values go into the file name, as in
    // tracking_map_tiles_fa, so no row overwrites the picture of another.
    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("tiles");
        QTest::newRow("persian, tiles") << u"fa"_s << true;
        QTest::newRow("persian, placeholder") << u"fa"_s << false;
        QTest::newRow("kurdish, tiles") << u"en"_s << true;
        QTest::newRow("kurdish, placeholder") << u"en"_s << false;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        QFETCH(bool, tiles);
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f(adminServices(), 1000);
        applyProfileLook(f.window.get());
        VisitorMapPage *page = openMap(f, 51, tiles);
        QTRY_COMPARE(page->map()->lines().size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Tiles arrive over the network after the page is shown. Waiting for four before the
        // repaint keeps the picture from being taken of a map that is still bare.
        if (tiles)
            QTRY_VERIFY(page->map()->tilesLoaded() >= 4);
        page->map()->repaint();
        if (tiles)
            QTRY_VERIFY(page->map()->tilesDrawn() > 0);
        else
            QVERIFY(page->map()->placeholdersDrawn() > 0);
        QVERIFY(f.window->grab().save(test::screenshotPath(
            u"tracking_map_"_s + (tiles ? u"tiles_"_s : u"placeholder_"_s) + profile)));
        KV_VERIFY_LOOK(page);
        // The profile is shared by the process, so the row puts back the one initTestCase() chose.
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestVisitorMap)
#include "test_visitor_map.moc"
