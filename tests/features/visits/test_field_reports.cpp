// The tracking and visits reports against the development server and the real local
// database: the pages their lists ask for, what restarts them, what the cards show, what a
// visitor is shown, the visit type and state the visits report sends, and their look under
// both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/list_variables.h"
#include "features/visits/visit_data.h"
#include "features/visits/visit_lists.h"
#include "features/visits/visit_reports.h"
#include "features/command_menu.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_command_menu.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The remainder keeps the time valid for any count: minute 61 becomes 07:01, where QTime(7, 61)
// would be invalid. Points 60 apart therefore share a time.
Tracking pointOf(qint64 visitor, int minute, double lat = 36.19, double lng = 44.01)
{
    Tracking t;
    t.date = DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(7, minute % 60)));
    t.typeRef = 2;
    t.visitorRef = visitor;
    t.latitudes = lat;
    t.longitudes = lng;
    t.distance = 12;
    return t;
}

// The ISO text must parse, because the result is dereferenced unchecked. A type of 0 leaves
// typeRef at its default instead of storing a zero.
Visit visitOf(qint64 visitor, qint64 customer, const char *iso, qint64 type = 0)
{
    Visit v;
    v.date = *DateTime::fromIso(QString::fromLatin1(iso));
    v.visitorRef = visitor;
    v.customerRef = customer;
    if (type)
        v.typeRef = type;
    return v;
}

// Polls the top-level widgets for up to five seconds while events keep running, and gives nullptr
// if no visible dialog turns up, so callers check the result before using it. A dialog already
// rejected but not yet deleted is passed over because it is hidden.
DialogRoute *openDialog()
{
    DialogRoute *found = nullptr;
    (void)QTest::qWaitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((found = qobject_cast<DialogRoute *>(w)) && found->isVisible())
                return true;
        // The cast in the condition also stores a hidden dialog. Without this reset, a timeout
        // could hand that one back as if it were open.
        found = nullptr;
        return false;
    }, 5000);
    return found;
}

UserAccess roleAccess(AppRoles role)
{
    return test::accessOf(QString(), role);
}

// Starts from the guest profile, so fields not set here keep the guest's values. For a visitor,
// customerId is the number his points carry in visitorRef: customer 2 sees points made with
// pointOf(2, ...).
Profile personOf(AppRoles role, qint64 customerId)
{
    Profile p = guestProfile();
    p.username = u"someone"_s;
    p.appRole = role;
    p.customerId = customerId;
    p.name = u"Someone"_s;
    return p;
}

} // namespace

// The server is started once for the whole class, while the local database is renewed before each
// test. Most tests seed a visitor number of their own (31, 33, 44), so exact counts are not
// disturbed by another test's records. Visitor 2 is seeded by two tests, which is why those
// compare with "at least".
class TestFieldReports : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

    // Creates the points straight on the server, one minute apart, then resets the peer so that a
    // test counts requests from after the seeding. A failed QVERIFY leaves only this helper; the
    // calling test goes on.
    void seedPoints(qint64 visitor, int count)
    {
        const TrackingRepository repo;
        for (int i = 0; i < count; ++i)
            QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remote().create(pointOf(visitor, i)))));
        m_server.peer.reset();
    }

    // The role given here reaches the widgets through userAccess and is separate from the profile
    // passed to setCurrentUser. A test for another role than ADMIN has to set both. The lambda
    // copies the role, so it stays valid after this call returns.
    FeatureServices servicesAs(AppRoles role)
    {
        FeatureServices s;
        s.userAccess = [role] { return roleAccess(role); };
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    // Puts the administrator back before each test, so the visitor set as current user in one test
    // does not carry over to the next.
    void init()
    {
        m_server.freshDatabase();
        setCurrentUser(personOf(AppRoles::ADMIN, 0));
    }
    void cleanup() { closeLocalDatabase(); }

    void trackingVariables()
    {
        TrackingFilter filter;
        filter.page = 2;
        filter.accountRef = 7;
        filter.contain = u"x"_s;
        JsonMap sent = trackingListVariables(filter);
        // The list comparison covers order as well as names, so moving a variable in the request
        // fails here too.
        QCOMPARE(sent.keys(), (QStringList {u"page"_s, u"take"_s, u"orderbyField"_s, u"orderbyType"_s,
                                            u"accountRef"_s, u"contain"_s, u"from"_s, u"to"_s}));
        QCOMPARE(sent.toObject().value(u"orderbyField"_s).toString(), u"date"_s);
        QCOMPARE(sent.toObject().value(u"orderbyType"_s).toString(), u"DESC"_s);
        filter.dateRange = DateRange();
        sent = trackingListVariables(filter);
        // A missing key would read as undefined, for which isNull() is false. This therefore also
        // proves that an empty range still sends both keys, with null values.
        QVERIFY(sent.toObject().value(u"from"_s).isNull());
        QVERIFY(sent.toObject().value(u"to"_s).isNull());
    }

    // 20 points ask page 2; an empty page 2 ends; a page already loaded is not asked again.
    void trackingPages()
    {
        seedPoints(31, 20);
        test::FeatureFixture f(servicesAs(AppRoles::ADMIN));
        f.scope->notifier(trackingFilterProvider)->value.accountRef = 31;
        TrackingPagedNotifier points(f.scope.get());
        points.fetchMore({});
        QTRY_COMPARE(points.recordCount(), 20);
        // The first page came back full, so the list can't yet know that it has everything: 20 of
        // 20 leaves key 2 standing until the next answer arrives.
        QCOMPARE(points.nextPageKey(), std::optional<int>(2));
        points.fetchMore({});
        // The request is counted before its answer has been handled, so the key needs a wait of
        // its own on the next line.
        QTRY_COMPARE(m_server.peer.requestCount(u"Trackings"_s), 2);
        QTRY_COMPARE(points.nextPageKey(), std::nullopt);
        QCOMPARE(points.recordCount(), 20);
        QVERIFY(!points.canFetchMore({}));
        // A view would ask canFetchMore first. Calling fetchMore directly shows that the notifier
        // itself refuses once the key is gone.
        points.fetchMore({});
        test::letTurnsPass();
        QTest::qWait(100); // a while in which no third page may be asked for
        QCOMPARE(m_server.peer.requestCount(u"Trackings"_s), 2);
    }

    // A search, a filter applied and a dialog closed without applying all start from page 1.
    void trackingReportRestarts()
    {
        seedPoints(33, 3);
        test::FeatureFixture f(servicesAs(AppRoles::ADMIN));
        f.scope->notifier(trackingFilterProvider)->value.accountRef = 33;
        auto *page = f.show(new TrackingReportPage(f.context()));
        QTRY_COMPARE(page->points()->recordCount(), 3);
        // Later counts are measured against this number, so the test doesn't depend on how many
        // requests the first load took.
        const int asked = m_server.peer.requestCount(u"Trackings"_s);
        page->search(u"nothing like it"_s);
        QTRY_COMPARE(m_server.peer.requestCount(u"Trackings"_s), asked + 1);
        QTRY_COMPARE(page->points()->recordCount(), 0);
        QCOMPARE(f.scope->notifier(trackingFilterProvider)->value.page, 1);
        page->search(QString());
        QTRY_COMPARE(page->points()->recordCount(), 3);

        page->openFilters();
        DialogRoute *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(page->filterView());
        QVERIFY(page->filterView()->fieldRoles().contains(u"visitor"_s));
        // Taken once the dialog is open, so the one extra request expected below can only come
        // from closing it.
        const int before = m_server.peer.requestCount(u"Trackings"_s);
        dialog->reject();
        QTRY_COMPARE(m_server.peer.requestCount(u"Trackings"_s), before + 1);
        QCOMPARE(f.scope->notifier(trackingFilterProvider)->value.page, 1);
        QTRY_COMPARE(page->points()->recordCount(), 3);

        // Applied with another visitor: the filter names him, from page 0, and the list follows.
        page->openFilters();
        dialog = openDialog();
        QVERIFY(dialog);
        // Visitor 32 has no points seeded here, so the list falling from 3 to 0 shows that the new
        // filter reached the request.
        page->filterView()->chooseVisitor(PickedRecord {32, u"Other"_s, std::nullopt});
        page->filterView()->apply();
        QTRY_COMPARE(f.scope->notifier(trackingFilterProvider)->value.accountRef, qint64(32));
        QTRY_COMPARE(page->points()->recordCount(), 0);
    }

    void trackingCardTexts()
    {
        Tracking t = pointOf(7, 0, 35.5, 45.25);
        t.id = 12;
        t.typeRef = 1;
        QCOMPARE(trackingCardTitle(t), u"start: 12"_s);
        QCOMPARE(trackingVisitorText(t), u"7."_s); // no visitor record
        t.visitorName = u"Visitor"_s;
        QCOMPARE(trackingVisitorText(t), u"7.Visitor"_s);
        // Longitude comes first and both numbers have six decimals: latitude 35.5 and longitude
        // 45.25 read "45.250000,35.500000".
        QCOMPARE(trackingPositionText(t), u"45.250000,35.500000"_s);
        // Type 1 has the word "start"; a type without a word, such as 9, shows its number instead.
        t.typeRef = 9;
        QCOMPARE(trackingCardTitle(t), u"9: 12"_s);
    }

    // A visitor's report shows his own points although the filter names another person, and
    // offers no visitor field.
    void visitorSeesOnlyHisOwnPoints()
    {
        seedPoints(2, 2);
        seedPoints(35, 2);
        setCurrentUser(personOf(AppRoles::VISITOR, 2));
        test::FeatureFixture f(servicesAs(AppRoles::VISITOR));
        f.scope->notifier(trackingFilterProvider)->value.accountRef = 35;
        auto *page = f.show(new TrackingReportPage(f.context()));
        QTRY_VERIFY(page->points()->recordCount() >= 2);
        test::letTurnsPass();
        QTest::qWait(100); // a while in which another's points may come
        for (const Tracking &t : page->points()->records())
            QCOMPARE(t.visitorRef, qint64(2));
        QVERIFY(!page->reportFilter().showVisitor);
        // Offline too, from the local store.
        TrackingsLocalService().add(pointOf(35, 40));
        // One point of another visitor and one of his own go into the store. The server list held
        // at least two, so a count of exactly 1 after the refresh means the list was rebuilt from
        // the store and filtered there.
        TrackingsLocalService().add(pointOf(2, 41));
        m_server.setRoad(WorkMode::Offline, true);
        page->refresh();
        QTRY_COMPARE(page->points()->recordCount(), 1);
        QCOMPARE(page->points()->record(0).visitorRef, qint64(2));
        // The fixture is shared by the tests, so the mode is put back for those that follow.
        m_server.setRoad(WorkMode::Both, true);
    }

    // Offline, a visitor chosen gives only his visits; a visit removed here never shows.
    void offlineVisitsFollowTheFilter()
    {
        const VisitsLocalService store;
        store.add(visitOf(5, 1, "2026-03-01T09:00:00"));
        store.add(visitOf(6, 1, "2026-03-02T09:00:00"));
        // Same visitor as the filter, so only its Deleted flag can keep it out. Of the three
        // stored visits, one falls to the visitor filter and one to the flag, leaving a count of
        // 1.
        Visit removed = visitOf(5, 2, "2026-03-03T09:00:00");
        removed.syncFlag = SyncFlag::Deleted;
        store.add(removed);
        m_server.setRoad(WorkMode::Offline, true);
        test::FeatureFixture f(servicesAs(AppRoles::ADMIN));
        f.scope->notifier(visitListFilterProvider)->value.visitorRef = 5;
        VisitsPagedNotifier visits(f.scope.get());
        visits.fetchMore({});
        QTRY_COMPARE(visits.nextPageKey(), std::nullopt);
        QCOMPARE(visits.recordCount(), 1);
        QCOMPARE(visits.record(0).visitorRef, qint64(5));
        QCOMPARE(m_server.peer.requestCount(u"Visits"_s), 0);
        m_server.setRoad(WorkMode::Both, true);
    }

    // A full page of 20 asks for the next; a short one ends.
    void visitPages()
    {
        const VisitRepository repo;
        // 22 visits make one full page of 20 and a short one of 2. The short page ends the list at
        // once, so two requests are enough.
        for (int i = 0; i < 22; ++i)
            QCoro::waitFor(repo.remote().create(visitOf(44, 1, "2026-06-01T09:00:00")));
        m_server.peer.reset();
        test::FeatureFixture f(servicesAs(AppRoles::ADMIN));
        f.scope->notifier(visitListFilterProvider)->value.visitorRef = 44;
        VisitsPagedNotifier visits(f.scope.get());
        visits.fetchMore({});
        QTRY_COMPARE(visits.recordCount(), 20);
        QCOMPARE(visits.nextPageKey(), std::optional<int>(2));
        visits.fetchMore({});
        QTRY_COMPARE(visits.recordCount(), 22);
        QCOMPARE(visits.nextPageKey(), std::nullopt);
        QCOMPARE(m_server.peer.requestCount(u"Visits"_s), 2);
    }

    // The Status tile writes the type at once; clearing it sends 0; the state bar sends its
    // state; a visit without a type reads ": " and its id.
    void visitTypeAndState()
    {
        test::FeatureFixture f(servicesAs(AppRoles::ADMIN));
        // A reference to the provider's own value, not a copy: the panel and the state bar write
        // into the same object, and the checks below read their changes through it.
        VisitListFilter &filter = f.scope->notifier(visitListFilterProvider)->value;
        VisitsReportPanel panel(f.scope.get());
        // Stands in for the picker dialog and answers at once with an id and a name. The id goes
        // to the filter, the name to the tile's text.
        panel.setTypePicker([](QWidget *) -> QCoro::Task<std::optional<std::pair<qint64, QString>>> {
            co_return std::pair {qint64(31), u"Phone"_s};
        });
        QTest::mouseClick(panel.tile(), Qt::LeftButton);
        QTRY_COMPARE(filter.typeRef, qint64(31));
        QVERIFY(panel.tile()->text().contains(u"Phone"_s));
        QCOMPARE(visitListVariables(filter).toObject().value(u"typeRef"_s).toInteger(), 31);
        QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
        QCOMPARE(filter.typeRef, qint64(0));
        QCOMPARE(visitListVariables(filter).toObject().value(u"typeRef"_s).toInteger(), 0);

        VisitFilterBar bar(&filter);
        for (const CustomerStateType state :
             {CustomerStateType::VISITING, CustomerStateType::VISITED, CustomerStateType::NON}) {
            bar.choose(state);
            QCOMPARE(visitListVariables(filter).toObject().value(u"state"_s).toInteger(),
                     qint64(enumIndex(state)));
        }
        Visit v;
        v.id = 12;
        QCOMPARE(visitCardTitle(v), u": 12"_s);
        v.typeName = u"Phone"_s;
        QCOMPARE(visitCardTitle(v), u"Phone: 12"_s);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        seedPoints(2, 4);
        QCoro::waitFor(VisitRepository().remote().create(visitOf(2, 2, "2026-12-01T09:00:00", 0)));
        // The profile is chosen before the look is applied and the pages are built, so that they
        // are created under it.
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f(servicesAs(AppRoles::ADMIN), 900);
        applyProfileLook(f.window.get());
        f.scope->notifier(trackingFilterProvider)->value.accountRef = 2;
        auto *tracking = f.show(new TrackingReportPage(f.context()));
        QTRY_VERIFY(tracking->points()->recordCount() >= 4);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.window->grab().save(test::screenshotPath(u"tracking_report_"_s + profile)));
        KV_VERIFY_LOOK(tracking);
        tracking->openFilters();
        DialogRoute *dialog = openDialog();
        QVERIFY(dialog);
        test::letTurnsPass();
        QVERIFY(dialog->grab().save(test::screenshotPath(u"tracking_filter_"_s + profile)));
        dialog->reject();
        // The tracking page goes before the visits page is shown in the same window, so the next
        // picture holds only the latter.
        delete tracking;

        auto *visits = f.show(new VisitReportPage(f.context()));
        QTRY_VERIFY(visits->visits()->recordCount() >= 1);
        test::letTurnsPass();
        QVERIFY(f.window->grab().save(test::screenshotPath(u"visit_report_"_s + profile)));
        KV_VERIFY_LOOK(visits);
        visits->openFilters();
        dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(visits->panel() && visits->stateBar());
        test::letTurnsPass();
        QVERIFY(dialog->grab().save(test::screenshotPath(u"visit_filter_"_s + profile)));
        dialog->reject();
        delete visits;
        // initTestCase sets this profile only once, so it is restored here after a row that used
        // another.
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestFieldReports)
#include "test_field_reports.moc"
