// The place picker's list against the development server and the stored places: the search
// over what is loaded, the two added entries, paging offline and the three list operations;
// the places a server page brings in Both mode keep their order and description.

#include "../../api/repository_fixture.h"

#include "../../support/feature_fixture.h"
#include "api/field_repositories.h"
#include "features/customers/customer_form.h"
#include "features/selectors.h"
#include "features/visits/places.h"
#include "widgets/selector_list_view.h"

#include <QListView>
#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestPlaces : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

    int placeRequests() const { return m_server.peer.requestCount(u"Places"_s); }

    static QList<qint64> idsOf(const QList<Place> &places)
    {
        QList<qint64> ids;
        for (const Place &p : places)
            ids << p.id;
        return ids;
    }

    qint64 madePlace(const QString &name)
    {
        const ApiResult<Place> made =
            QCoro::waitFor(PlacesRepository().remote().create(initPlace(0, name)));
        return made.data() ? made.data()->id : 0;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    // The server keeps what a test function made; each starts from the two seeded places.
    void init()
    {
        m_server.freshDatabase();
        const PlacesRepository repo;
        const ApiResult<QList<Place>> all = QCoro::waitFor(repo.list(ListQueryArgs(100)));
        for (const Place &p : all.data().value_or(QList<Place>()))
            if (p.id != 91 && p.id != 92)
                QCoro::waitFor(repo.remote().remove(p.id));
        m_server.freshDatabase();
    }
    void cleanup() { closeLocalDatabase(); }

    void aServerPageKeepsOrderAndDescription()
    {
        const PlacesRepository repo;
        Place place;
        place.name = u"Old Bazaar"_s;
        place.parentID = 91;
        place.orderNumber = 7;
        place.description = u"by the citadel"_s;
        const ApiResult<Place> made = QCoro::waitFor(repo.remote().create(place));
        QVERIFY(apiResultHasNoError(made) && made.data());
        const qint64 id = made.data()->id;

        ListQueryArgs args(20);
        const ApiResult<QList<Place>> page = QCoro::waitFor(repo.list(args));
        QVERIFY(apiResultHasNoError(page));
        const ApiResult<Place> stored = repo.local().get(id);
        QVERIFY(stored.data());
        QCOMPARE(stored.data()->orderNumber, qint64(7));
        QCOMPARE(stored.data()->description, u"by the citadel"_s);
        QCOMPARE(repo.local().get(91).data()->orderNumber, qint64(1));
    }

    // Short searches stay with the loaded places; a third letter with no loaded match asks
    // the server with that text; "NONE" comes before "All".
    void searchOverLoadedPlaces()
    {
        ListQueryArgs args;
        PlaceSelectorNotifier places(&args);
        places.showAll = true;
        places.showNone = true;
        QCoro::waitFor(places.fetchPage(1, 20));
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {-1, 0, 92, 91}));
        QCOMPARE(places.state().items.at(0).name, u"هیچکدام"_s);
        QCOMPARE(places.state().items.at(1).name, u"همه"_s);
        QCOMPARE(placeRequests(), 1);

        struct Typed
        {
            QString text;
            QList<qint64> shown;
            int requests;
        };
        const QList<Typed> typed {
            {u"ab"_s, {}, 1},    // nothing loaded matches, too short to ask
            {u"ANK"_s, {92}, 1}, // a loaded match, letter case ignored
            {u"abc"_s, {}, 2},   // no loaded match: the server is asked
        };
        for (const Typed &t : typed) {
            args.contain = t.text;
            QCoro::waitFor(places.fetchPage(1, 20));
            QCOMPARE(idsOf(places.state().items), t.shown);
            QCOMPARE(placeRequests(), t.requests);
        }
        QCOMPARE(args.contain, u"abc"_s);
    }

    // Offline the places come from the store page by page, newest first as the server sends
    // them; a search then looks through what came.
    void offlinePages()
    {
        const qint64 bazaar = madePlace(u"Old Bazaar"_s);
        ListQueryArgs args;
        PlaceSelectorNotifier places(&args);
        QCoro::waitFor(places.fetchPage(1, 20)); // Both mode: the server page is stored
        QCOMPARE(places.loadedItems().size(), 3);

        m_server.setRoad(WorkMode::Both, false);
        places.restart();
        QCoro::waitFor(places.fetchPage(1, 2));
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {bazaar, 92}));
        QCOMPARE(places.state().nextPageKey, std::optional<int>(2));
        QCoro::waitFor(places.fetchPage(2, 2));
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {bazaar, 92, 91}));
        QCOMPARE(places.state().nextPageKey, std::nullopt);
        args.contain = u"bazaar"_s;
        QCoro::waitFor(places.fetchPage(1, 2));
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {bazaar}));
        QCOMPARE(placeRequests(), 1);
    }

    // The next page key follows the page as it came, not what the search left of it: a full
    // page that the search empties still leads to the next. The list here is a source whose
    // search also looks past the name (as a server's may), so its pages come back full.
    void aFullPageFilteredToNothing()
    {
        ListQueryArgs args;
        PlaceSelectorNotifier places(&args);
        QList<int> asked;
        PickerCalls<Place> calls;
        calls.list = [&asked](ListQueryArgs filter) -> QCoro::Task<ApiResult<QList<Place>>> {
            asked << filter.page;
            QList<Place> page;
            const int size = filter.page == 1 ? filter.take : 1;
            for (int i = 0; i < size; ++i)
                page << initPlace(filter.page * 100 + i, u"Citadel"_s);
            co_return ApiResultData<QList<Place>>(page);
        };
        places.setRepository(calls);
        args.contain = u"zzz"_s;
        QCoro::waitFor(places.fetchPage(1, 2));
        QVERIFY(places.state().items.isEmpty());
        QCOMPARE(places.loadedItems().size(), 2);
        QCOMPARE(places.state().nextPageKey, std::optional<int>(2));
        QCoro::waitFor(places.fetchPage(2, 2));
        QVERIFY(places.state().items.isEmpty());
        QCOMPARE(places.state().nextPageKey, std::nullopt);
        QCOMPARE(asked, (QList<int> {1, 2}));
    }

    // The customer form's City opens the place picker; the place tapped becomes the
    // customer's city and place, and closing the picker changes nothing.
    void pickerOfTheCustomerForm()
    {
        test::useProfile(u"fa"_s);
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 900);
        f.settings.writeBool(u"customertminiform"_s, false);
        auto *page = f.show(new CustomerPage(f.context(), 2, false));
        QTRY_VERIFY_WITH_TIMEOUT(page->tile(u"city"_s), 10000);
        const auto modalPicker = [] {
            return qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget());
        };
        const auto cityButton = [page] {
            return page->tile(u"city"_s)->findChild<QPushButton *>(u"customerTilePick_city"_s);
        };

        QTest::mouseClick(cityButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(modalPicker(), 10000);
        QTest::keyClick(modalPicker(), Qt::Key_Escape);
        QTRY_VERIFY(!modalPicker());
        QVERIFY(page->state().customer->placeRef != 92);

        QTest::mouseClick(cityButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(modalPicker(), 10000);
        SelectorPickerDialog *picker = modalPicker();
        QTRY_COMPARE_WITH_TIMEOUT(picker->view()->list()->model()->rowCount(), 2, 10000);
        QTest::keyClicks(picker->view()->searchField(), u"Ank"_s);
        QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 1);
        QTest::keyClick(picker->view()->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!modalPicker());
        QTRY_COMPARE(page->state().customer->placeRef, std::optional<qint64>(92));
        QCOMPARE(page->state().customer->address.city.value_or(QString()), u"Ankawa"_s);
        QCOMPARE(cityButton()->text(), u"Ankawa"_s);
    }

    // Add, edit and remove change the list only when the server agrees; the answer comes
    // back to the caller either way.
    void listOperations()
    {
        ListQueryArgs args;
        PlaceSelectorNotifier places(&args);
        QCoro::waitFor(places.fetchPage(1, 20));

        const ApiResult<Place> added = QCoro::waitFor(addPlaceToList(places, initPlace(0, u"Shaqlawa"_s)));
        QVERIFY(apiResultHasNoError(added) && added.data());
        const qint64 id = added.data()->id;
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {92, 91, id}));

        Place renamed = *added.data();
        renamed.name = u"Shaqlawa town"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(places.updateEntry(renamed))));
        QCOMPARE(places.state().items.last().name, u"Shaqlawa town"_s);

        Place missing = initPlace(4040, u"Nowhere"_s);
        const ApiResult<Place> refused = QCoro::waitFor(places.updateEntry(missing));
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {92, 91, id}));
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(places.removeEntry(missing))));
        QCOMPARE(places.state().items.size(), 3);

        QVERIFY(apiResultHasNoError(QCoro::waitFor(places.removeEntry(renamed))));
        QCOMPARE(idsOf(places.state().items), (QList<qint64> {92, 91}));
        QCOMPARE(idsOf(places.loadedItems()), (QList<qint64> {92, 91}));
    }
};

QTEST_MAIN(TestPlaces)
#include "test_places.moc"
