// A visitor in the field and his manager, with the program as main starts it against the
// development server: the visitor checks in at a customer from the accounts pane while the
// server is away, the visit reaches the server once it is back, and his tracking report holds
// only his own points; with tracking on, his next sign-in sends his device's replayed walk
// through the program's own tracking; the manager follows the visitor's day, that walk
// included, on the tracking map from the home menu and finds the visit in the visits report.

#include "journey.h"
#include "../support/nmea_log.h"

#include "features/command_menu.h"
#include "features/customers/customer_form.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_picker.h"
#include "features/location_tracking.h"
#include "features/home/home_menu.h"
#include "features/shared_providers.h"
#include "features/visits/visit_form.h"
#include "features/visits/visit_lists.h"
#include "features/visits/visit_reports.h"
#include "features/visits/visitor_map.h"
#include "localdb/stores/field_stores.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/map_preview_card.h"
#include "widgets/selector_list_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

CustomerListScreen *shownList(const test::Journey &j)
{
    for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>()) {
        if (s->isVisible())
            return s;
    }
    return nullptr;
}

int serverVisitsWith(const test::Journey &j, const QString &description)
{
    int n = 0;
    for (const QJsonValue &v : j.serverRows(u"visits"_s))
        n += v[u"description"_s].toString() == description;
    return n;
}

void grab(test::Journey &j, const QString &name)
{
    QDir().mkpath(test::binaryDir() + u"/screenshots"_s);
    QCoreApplication::sendPostedEvents();
    QVERIFY(j.window()->grab().save(test::binaryDir() + u"/screenshots/"_s + name + u".png"_s));
}

} // namespace

class TestVisitJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visitorAndManager()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"visitor"_s, u"visitor-pass-26"_s, &error), qPrintable(error));

        // The accounts pane, in its cards; Enter on the first customer opens it.
        QVERIFY(j.click(u"destination_account"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownList(j), 15000);
        CustomerListScreen *list = shownList(j);
        if (list->gridScreen() && list->gridScreen()->isVisible()) {
            CustomerGridScreen *grid = list->gridScreen();
            QTest::mouseClick(grid->menu()->commands()->buttons().at(grid->commandNames().indexOf(u"View"_s)),
                              Qt::LeftButton);
        }
        QTRY_VERIFY((list = shownList(j)) && list->list()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(list->list()->model()->rowCount() > 0, 15000);
        list->list()->setFocus();
        list->list()->setCurrentIndex(list->list()->model()->index(0, 0));
        QTest::keyClick(list->list(), Qt::Key_Return);
        CustomerPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = j.pageAs<CustomerPage>()) && page->field(u"name"_s), 15000);
        const qint64 cabId = page->state().customer->id;

        // The full form shows the customer's visit: a new one of this visitor, as he has none.
        if (page->layoutShown() == CustomerFormLayout::mini)
            QTest::mouseClick(page->layoutToggle(), Qt::LeftButton);
        VisitForm *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = j.pageAs<CustomerPage>())
                                     && (form = page->findChild<VisitForm *>()) && form->isVisible()
                                     && form->visit().customerRef == cabId,
                                 15000);
        if (page->tabs())
            page->tabs()->setCurrentIndex(1);
        QCOMPARE(form->visit().visitorRef, qint64(2));
        QCOMPARE(form->visitorField()->text(), u"Visitor"_s);
        grab(j, u"journey_visit_form"_s);

        // A new visit has no type yet: the Status row picks one from the lookup list.
        QTest::mouseClick(form->statusButton(), Qt::LeftButton);
        SelectorPickerDialog *types = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((types = j.window()->findChild<SelectorPickerDialog *>()) && types->isVisible()
                                     && types->view()->findChild<QListView *>()
                                     && types->view()->findChild<QListView *>()->model()->rowCount() >= 2,
                                 15000);
        QListView *typeList = types->view()->findChild<QListView *>();
        int inPerson = -1;
        for (int r = 0; r < typeList->model()->rowCount(); ++r)
            if (typeList->model()->index(r, 0).data().toString().contains(u"In person"_s))
                inPerson = r;
        QVERIFY(inPerson >= 0);
        const QRect row = typeList->visualRect(typeList->model()->index(inPerson, 0));
        QTest::mouseClick(typeList->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE_WITH_TIMEOUT(form->visit().typeRef, std::optional<qint64>(121), 10000);

        // Saved while the server is away: kept here, and sent once the server is back.
        QVERIFY(j.loseServer());
        form->descriptionField()->setFocus();
        typeText(form->descriptionField(), u"Shutters down at noon"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        const auto keptHere = [] {
            for (const Visit &v : VisitsLocalService().page(1, 100).data().value_or(QList<Visit>()))
                if (v.description == u"Shutters down at noon"_s)
                    return v.syncFlag == SyncFlag::Added;
            return false;
        };
        if (!QTest::qWaitFor(keptHere, 15000)) {
            SnackBar *bar = Messenger::of(form)->currentSnackBar();
            qWarning("not kept: mode %d, snack \"%s\", form id %lld, save \"%s\" %d, wait %d", settingValues().workMode,
                     qPrintable(bar ? bar->text() : QString()), form->visit().id, qPrintable(form->saveButton()->text()), form->saveButton()->isVisible(), form->waitDialog() != nullptr);
        }
        QVERIFY(keptHere());
        QVERIFY(j.bringServerBack());
        QTRY_COMPARE_WITH_TIMEOUT(serverVisitsWith(j, u"Shutters down at noon"_s), 1, 90000);
        // A while in which it must not be sent twice.
        test::letTurnsPass();
        QTest::qWait(2000);
        QCOMPARE(serverVisitsWith(j, u"Shutters down at noon"_s), 1);

        // His tracking report, although the filter names another person and every day: only his
        // own points.
        FilterHolder<TrackingFilter> *tracking = j.app->scope->notifier(trackingFilterProvider);
        tracking->value.accountRef = 3;
        tracking->value.dateRange = DateRange();
        j.window()->router()->pushNamed(u"reportTracking"_s);
        TrackingReportPage *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = j.pageAs<TrackingReportPage>())
                                     && report->points()->recordCount() >= 5,
                                 15000);
        for (const Tracking &t : report->points()->records())
            QCOMPARE(t.visitorRef, qint64(2));
        grab(j, u"journey_tracking_report"_s);

        // Tracking switched on at the server, his next sign-in starts the program's own
        // tracking: his device replays a walk east of his seeded day, and every fix of it
        // reaches the server.
        j.peer.setSettingRow(u"visitorTracking"_s, u"true"_s);
        QTemporaryDir logs;
        const QList<std::pair<double, double>> walk {
            {36.2080, 44.0370}, {36.2090, 44.0380}, {36.2100, 44.0390}, {36.2110, 44.0400}};
        LocationService device({.source = LocationService::SourceKind::NmeaSimulation,
                                .nmeaPath = test::writeNmeaLog(logs, walk)});
        setDeviceLocation(&device);
        const auto resetDevice = qScopeGuard([] {
            stopLocationTracking();
            setDeviceLocation(nullptr);
        });
        QCOMPARE(j.peer.requestCount(u"TrackingCreate"_s), 0);
        QVERIFY2(j.restart(&error), qPrintable(error));
        QVERIFY(j.signInThroughPage(u"visitor"_s, u"visitor-pass-26"_s) && j.waitForPreload());
        // The start point, the stream's first fix and the three moves.
        QTRY_COMPARE_WITH_TIMEOUT(j.peer.requestCount(u"TrackingCreate"_s), 5, 20000);

        // The manager, on the same server.
        QVERIFY2(j.restart(&error), qPrintable(error));
        SignInPage *signIn = j.waitForSignInPage();
        QVERIFY(signIn);
        test::Journey::retype(signIn->userNameField(), u"admin"_s);
        test::Journey::retype(signIn->passwordField(), u"admin-pass-26"_s);
        QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
        // The last user's local data goes, backed up, on the question's Yes.
        ChoiceDialog *question = nullptr;
        if (QTest::qWaitFor([&] { return (question = j.window()->findChild<ChoiceDialog *>()); }, 10000))
            QTest::mouseClick(question->button(ChoiceDialog::Yes), Qt::LeftButton);
        QVERIFY(j.waitForHome(30000));
        QVERIFY(j.waitForPreload());
        mapTileSource().urlTemplate = j.peer.address() + u"/tiles/{z}/{x}/{y}.png"_s;

        // The home menu's Tracking tile, through the customer picker, opens the visitor's day.
        QVERIFY(j.click(u"destination_home"_s));
        HomeMenu *menu = nullptr;
        QTRY_VERIFY((menu = j.page()->findChild<HomeMenu *>()) && menu->isVisible());
        QWidget *tile = nullptr;
        for (int i = 0; i < menu->entries().size(); ++i)
            if (menu->entries()[i].target.kind == MenuTarget::Kind::Tracking)
                tile = menu->tiles()[i];
        QVERIFY(tile);
        QTRY_VERIFY(tile->isVisible());
        if (auto *button = qobject_cast<QAbstractButton *>(tile))
            button->click();
        else
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        CustomerPicker *picker = nullptr;
        const auto pickerShown = [&picker] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                picker = qobject_cast<CustomerPicker *>(w);
                if (!picker)
                    picker = w->findChild<CustomerPicker *>();
                if (picker && picker->isVisible())
                    return true;
            }
            picker = nullptr;
            return false;
        };
        if (!QTest::qWaitFor(pickerShown, 15000)) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                CustomerPicker *p = w->findChild<CustomerPicker *>();
                qWarning("top %s %s picker %d rows %d page %s", w->metaObject()->className(),
                         qPrintable(w->objectName()), p != nullptr,
                         p ? p->list()->model()->rowCount() : -1,
                         j.page() ? j.page()->metaObject()->className() : "none");
            }
        }
        QVERIFY(pickerShown());
        // The manager's local copy of the customers is still empty after the visitor's data
        // went: his first list is empty, and a search asks the server. The first page answered.
        QTRY_VERIFY_WITH_TIMEOUT(picker->notifier()->nextPageKey() != std::optional<int>(1), 15000);
        typeText(picker->searchField(), u"کاوە"_s);
        QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 30000);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        VisitorMapPage *map = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((map = j.pageAs<VisitorMapPage>()) && map->map()->lines().size() == 1
                                     && map->map()->lines().first().points.size() == 10,
                                 15000);
        // The seeded day and the walk his own tracking sent.
        const QList<GeoPoint> route = map->map()->lines().first().points;
        QCOMPARE(route.size(), 10);
        for (const auto &fix : walk) {
            QVERIFY(std::any_of(route.begin(), route.end(), [&](const GeoPoint &p) {
                return qAbs(p.latitude - fix.first) < 1e-6 && qAbs(p.longitude - fix.second) < 1e-6;
            }));
        }
        const TrackingFilter &filter = j.app->scope->notifier(trackingFilterProvider)->value;
        QCOMPARE(filter.accountRef, qint64(2));
        QTRY_VERIFY_WITH_TIMEOUT(map->map()->tilesLoaded() > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT((map->map()->repaint(), map->map()->tilesDrawn() > 0), 15000);
        QVERIFY(j.peer.requestCount(u"tiles"_s) > 0);
        grab(j, u"journey_tracking_map"_s);

        // The visits report lists the visit.
        j.window()->router()->pushNamed(u"reportVisit"_s);
        VisitReportPage *visits = nullptr;
        const auto listed = [&visits] {
            if (!visits)
                return false;
            for (const Visit &v : visits->visits()->records())
                if (v.description == u"Shutters down at noon"_s)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT((visits = j.pageAs<VisitReportPage>()) && listed(), 15000);
        grab(j, u"journey_visit_report"_s);
    }
};

QTEST_MAIN(TestVisitJourneys)
#include "test_visit_journeys.moc"
