// The catalogue repositories against the development server and the real local store: where
// lists and single records come from in each work mode, what is kept locally, the barcode
// scan, the exchange-rate operations and the refusals of changes without the server.

#include "repository_fixture.h"

#include "api/catalogue_repositories.h"
#include "api/product_group_picker.h"
#include "core/app_settings.h"
#include "models/user.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Keeps the order of the list, so comparisons check sorting as well as content. A result without
// data gives an empty list, just like a successful empty one; where the difference matters, the
// tests also check apiResultHasNoError.
template<typename R> QList<qint64> idsOf(const ApiResult<QList<R>> &result)
{
    QList<qint64> ids;
    if (result.data()) {
        for (const R &r : *result.data())
            ids << r.id;
    }
    return ids;
}

// The name is built from the id, so listed(45) is called "p45" and a text search has a predictable
// set of matches.
Product listed(qint64 id)
{
    Product p = createProductWith(id, u"p%1"_s.arg(id));
    p.value = 1;
    return p;
}

} // namespace

// The tests share one server, one local store and one product repository, and init renews their
// state before each test. A test that does not begin with setRoad relies on starting in Both mode
// with the server reachable, and the request counts it compares are expected to start from zero.
// Further setRoad calls within a test move the same data between modes, so the steps inside a test
// depend on their order.
class TestCatalogueRepositories : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    // Refers into m_fixture, so it stays declared after it.
    test::PeerServer &m_peer = m_fixture.peer;
    // Lives as long as the test class, and its in-memory catalogue with it; init has to clear that
    // separately from the database.
    ProductRepository m_products;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }
    void init()
    {
        m_fixture.freshDatabase();
        m_products.catalog().clear();
        // Sorting by id is what makes the ascending id lists expected below valid.
        settingValues().productListSort = 1; // id
        settingValues().showNegativeProduct = true;
    }

    // Both mode lists from the catalogue, filtered, sorted and paged; the server is not asked.
    void bothModeListsTheCatalogue()
    {
        // Saved from 45 down to 1, so an ascending result can only come from sorting. With 20 to a
        // page, page 3 skips 40 rows and holds the last five.
        QList<Product> rows;
        for (qint64 id = 45; id >= 1; --id)
            rows << listed(id);
        m_products.catalog().save(rows);
        ProductListFilter f;
        f.take = 20;
        f.page = 3;
        QCOMPARE(idsOf(QCoro::waitFor(m_products.repoListProducts(f))),
                 (QList<qint64> {41, 42, 43, 44, 45}));
        // Page 4 would start after 60 rows, beyond the 45 there are: a successful empty list, not
        // an error.
        f.page = 4;
        const auto past = QCoro::waitFor(m_products.repoListProducts(f));
        QVERIFY(apiResultHasNoError(past));
        QVERIFY(past.data()->isEmpty());
        // Paging applies to the filtered rows, so the page goes back to 1. "p4" is found in p4 and
        // p40 to p45 but not in p14 or p24, where another digit follows the p.
        f.page = 1;
        f.contain = u"p4"_s;
        QCOMPARE(idsOf(QCoro::waitFor(m_products.repoListProducts(f))),
                 (QList<qint64> {4, 40, 41, 42, 43, 44, 45}));
        QCOMPARE(m_peer.requestCount(u"Products"_s), 0);
    }

    // Online mode asks the server, with the page and page size the filter holds.
    void onlineListPassesPageAndTake()
    {
        m_fixture.setRoad(WorkMode::Online, true);
        // Sent before the query, so that the server has enough products for a second page. Page 2
        // with a take of 4 skips ids 1 to 4.
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, 30}}}});
        ProductListFilter f;
        f.page = 2;
        f.take = 4;
        QCOMPARE(idsOf(QCoro::waitFor(m_products.repoListProducts(f))),
                 (QList<qint64> {5, 6, 7, 8}));
        QCOMPARE(m_peer.requestCount(u"Products"_s), 1);
        QCOMPARE(m_products.catalog().count(), 0); // nothing written back
    }

    // Online: the server's barcode query gets the text; elsewhere the catalogue, exactly.
    // Either way the scan's follow-up works on a copy.
    void barcodeScan()
    {
        m_fixture.setRoad(WorkMode::Online, true);
        const auto online = QCoro::waitFor(m_products.findByBarcode(u" abc-9 "_s));
        QVERIFY(apiResultHasNoError(online));
        QCOMPARE(online.data()->id, 3);
        // Online, a barcode that matches nothing is an error and not a success without data. It
        // still reached the server, hence two requests.
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(m_products.findByBarcode(u"12"_s))));
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), 2);

        m_fixture.setRoad(WorkMode::Both, true);
        // One barcode ends with the other and both are equal as numbers, so only an exact text
        // comparison finds product 2 for "123".
        Product one = listed(1);
        one.barcode = u"00123"_s;
        Product two = listed(2);
        two.barcode = u"123"_s;
        m_products.catalog().save({one, two});
        const auto scanned = QCoro::waitFor(m_products.findByBarcode(u"123"_s));
        QCOMPARE(scanned.data()->id, 2);
        ProductEditNotifier edit;
        ProductResultNotifier published;
        // Publishing gives the edited product one unit. If that unit were added to the catalogue's
        // own entry, the second scan would start with it and end with two; the size of 1 and the
        // empty units in the catalogue show that it is not.
        publishLoadedProduct(scanned, edit, published);
        publishLoadedProduct(QCoro::waitFor(m_products.findByBarcode(u"123"_s)), edit, published);
        QCOMPARE(edit.state().units.size(), 1);
        QVERIFY(m_products.catalog().findInCachedList(2)->units.isEmpty());
    }

    // A product read in Both mode is kept in the catalogue and the store unmarked; offline it
    // comes from the catalogue.
    void productGetMirrors()
    {
        const auto got = QCoro::waitFor(m_products.repoGetProduct(1));
        QVERIFY(apiResultHasNoError(got));
        // NON means that a product read from the server carries no local change, in contrast to
        // the Updated mark set in stockAdjustmentStaysLocal.
        QCOMPARE(m_products.catalog().findInCachedList(1)->syncFlag, SyncFlag::NON);
        QCOMPARE(m_products.local().get(1).data()->name, got.data()->name);
        m_fixture.setRoad(WorkMode::Both, false);
        QCOMPARE(QCoro::waitFor(m_products.repoGetProduct(1)).data()->id, 1);
        // Product 77 was not read before the connection went away, so the catalogue has nothing to
        // give and the result has no data.
        QVERIFY(!QCoro::waitFor(m_products.repoGetProduct(77)).data());
    }

    // Changes need the server: no synchronisation sends products.
    void productChanges()
    {
        // A name of blanks counts as missing, and the creation is refused with a text of its own.
        Product fresh = createProductWith(0, u"  "_s);
        QCOMPARE(QCoro::waitFor(m_products.repoCreateProduct(fresh)).errorText(), u"Name Required"_s);
        fresh.name = u"Honey"_s;
        const auto made = QCoro::waitFor(m_products.repoCreateProduct(fresh));
        QVERIFY(apiResultHasNoError(made));
        // The new product was sent with id 0; its real id is known only from the reply, and the
        // later lookups and changes have to use that one.
        const qint64 id = made.data()->id;
        QCOMPARE(m_products.catalog().findInCachedList(id)->name, u"Honey"_s);
        QVERIFY(m_products.local().get(id).data());

        Product renamed = *made.data();
        renamed.name = u"Honey 2"_s;
        QCOMPARE(QCoro::waitFor(m_products.repoUpdateProduct(renamed)).data()->name, u"Honey 2"_s);
        QCOMPARE(m_products.local().get(id).data()->name, u"Honey 2"_s);

        // Two separate causes lead to the same refusal: no connection in Both mode, then Offline
        // mode with the server reachable.
        m_fixture.setRoad(WorkMode::Both, false);
        QCOMPARE(QCoro::waitFor(m_products.repoUpdateProduct(renamed)).errorText(),
                 test::RepositoryFixture::refusalFa());
        m_fixture.setRoad(WorkMode::Offline, true);
        QCOMPARE(QCoro::waitFor(m_products.repoRemoveProduct(renamed)).errorText(),
                 test::RepositoryFixture::refusalFa());
        // A refused removal must leave the local row in place, or the product would vanish here
        // while the server still has it.
        QVERIFY(m_products.local().get(id).data());

        m_fixture.setRoad(WorkMode::Both, true);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_products.repoRemoveProduct(renamed))));
        // Once the server accepts the removal, the product leaves both the catalogue and the
        // store; one left behind would show up again in a later read.
        QVERIFY(!m_products.catalog().findInCachedList(id));
        QVERIFY(!m_products.local().get(id).data());
    }

    void stockAdjustmentStaysLocal()
    {
        Product p = listed(5);
        p.value = 10;
        p.reservedValue = 4;
        m_products.catalog().save({p});
        m_products.local().save({p});
        // An adjustment of -3 takes value from 10 to 7, while reservedValue goes from 4 up to 7.
        // The stored row is marked Updated, so it can be told from one that matches the server.
        const auto adjusted = m_products.adjustLocalProductStock(p, true, -3);
        QCOMPARE(adjusted.data()->value, 7.0);
        QCOMPARE(adjusted.data()->reservedValue, 7.0);
        QCOMPARE(m_products.local().get(5).data()->value, 7.0);
        QCOMPARE(m_products.local().get(5).data()->syncFlag, SyncFlag::Updated);
        // Product 6 was saved neither in the catalogue nor in the store, so there is nothing to
        // adjust and the result has no data.
        QVERIFY(!m_products.adjustLocalProductStock(listed(6), false, 1).data());
    }

    // Group lists page as asked; a non-empty server list is kept locally, read back offline.
    void groupListsPageAndAreKept()
    {
        const ProductGroupRepository groups;
        ProductListFilter f;
        f.page = 2;
        f.take = 1;
        // Page 2 with a take of 1 is the second group alone. The store then holds one row: what is
        // kept is the page received, not the whole list.
        QCOMPARE(idsOf(QCoro::waitFor(groups.list(f))), (QList<qint64> {2}));
        QCOMPARE(groups.local().count(), 1);
        const CategoryItemRepository subs;
        f.page = 1;
        f.take = 1000;
        QCOMPARE(idsOf(QCoro::waitFor(subs.list(f))), (QList<qint64> {21, 11})); // by name
        // This colour is above 2147483647, the largest signed 32-bit number, so the check fails if
        // the store cuts it to that size.
        QCOMPARE(subs.local().get(11).data()->color, 4294198070);
        m_fixture.setRoad(WorkMode::Both, false);
        // The same two categories come from the store in another order than from the server, so
        // the expected order depends on the source.
        QCOMPARE(idsOf(QCoro::waitFor(subs.list(f))), (QList<qint64> {11, 21}));
        f.page = 9;
        const auto past = QCoro::waitFor(groups.list(f));
        QVERIFY(apiResultHasNoError(past) && past.data()->isEmpty());

        m_fixture.setRoad(WorkMode::Both, true);
        // The store still holds a group from the earlier page, yet the server's error is passed on
        // and not covered up by local rows. The fault names one operation, so other queries are
        // not meant to be hit.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"ProductGroups"_s}}}});
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(groups.list(f)))); // an error, not a list
    }

    // The group picker: "NONE" then "All" on the first page, a short search answered from the
    // loaded groups, a longer one that finds nothing there asked of the server.
    void groupPicker()
    {
        // The picker works on this filter through a pointer, reading the search text and writing
        // take and page into it, so the filter is declared first and outlives the picker.
        ProductListFilter filter;
        ProductGroupPickerNotifier picker(&filter);
        picker.showAll = picker.showNone = true;
        QCoro::waitFor(picker.fetchProductGroupPage(1));
        QCOMPARE(idsOf(ApiResultData<QList<ProductGroup>>(picker.state().items)),
                 (QList<qint64> {-1, 0, 1, 2}));
        QCOMPARE(filter.take, qint64(ProductGroupPickerNotifier::pageSize));
        // Two groups are fewer than a page holds, so there is no next page to offer.
        QVERIFY(!picker.state().nextPageKey);
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 1);

        // Two letters stay with the loaded groups: the request count remains 1, and with no match
        // the list is empty, without "NONE" and "All".
        filter.contain = u"zz"_s;
        QCoro::waitFor(picker.fetchProductGroupPage(1));
        QVERIFY(picker.state().items.isEmpty());
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 1);
        // Five letters that match nothing loaded lead to a second request.
        filter.contain = u"zzzzz"_s;
        QCoro::waitFor(picker.fetchProductGroupPage(1));
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 2);
        QCOMPARE(idsOf(ApiResultData<QList<ProductGroup>>(picker.state().items)),
                 (QList<qint64> {-1, 0})); // the pseudo entries pass any search
        // The search that went to the server must not leave the filter asking for a refresh, or
        // later fetches with it would be affected.
        QVERIFY(!filter.refreshFromServer);
    }

    // The category picker: a chosen group keeps its own categories and the added entries;
    // a group of 0 lists every group's.
    void categoryPicker()
    {
        ProductListFilter filter;
        CategoryItemPickerNotifier picker(&filter);
        picker.showAll = picker.showNone = true;
        filter.groupId = 5;
        // The page size of 50 passed here does not reach the filter; take ends up as the picker's
        // own pageSize.
        QCoro::waitFor(picker.fetchPage(1, 50));
        QCOMPARE(filter.take, qint64(CategoryItemPickerNotifier::pageSize));
        // Group 5 has no categories on the server, so only the two added entries remain.
        QCOMPARE(idsOf(ApiResultData<QList<CategoryItem>>(picker.state().items)),
                 (QList<qint64> {-1, 0}));
        filter.groupId = 0;
        QCoro::waitFor(picker.fetchPage(1, 50));
        QList<qint64> all = idsOf(ApiResultData<QList<CategoryItem>>(picker.state().items));
        // Only the places of the two added entries are fixed here. The whole list is sorted before
        // it is compared, so the order of the categories themselves does not matter to this test.
        QCOMPARE(all.mid(0, 2), (QList<qint64> {-1, 0}));
        std::sort(all.begin(), all.end());
        QCOMPARE(all, (QList<qint64> {-1, 0, 11, 21}));
        // Narrowed among the loaded ones: group 1 and a short search.
        filter.groupId = 1;
        filter.contain = u"گرم"_s;
        QCoro::waitFor(picker.fetchPage(1, 50));
        // With a search text the added entries are gone as well, as in the short search of the
        // group picker.
        QCOMPARE(idsOf(ApiResultData<QList<CategoryItem>>(picker.state().items)),
                 (QList<qint64> {11}));
    }

    // Where the pages end: a page shorter than 2000 is the last, a full one asks for the next;
    // a page asked again is answered from what is loaded, "NONE" and "All" still on top; a
    // failed page keeps what was shown.
    void groupPickerPageEnds_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("secondPage");
        QTest::addColumn<int>("secondPageSize");
        QTest::newRow("1999: one page") << 1999 << false << 0;
        // A full page cannot tell whether it is the last, so with exactly 2000 groups a second
        // request is needed, and only its empty answer ends the paging.
        QTest::newRow("2000: a full page, then an empty one") << 2000 << true << 0;
        QTest::newRow("2500: a full page, then 500") << 2500 << true << 500;
    }
    void groupPickerPageEnds()
    {
        QFETCH(int, groups);
        QFETCH(bool, secondPage);
        QFETCH(int, secondPageSize);
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"groups"_s, groups}}}});
        ProductListFilter filter;
        ProductGroupPickerNotifier picker(&filter);
        picker.showAll = picker.showNone = true;
        QCoro::waitFor(picker.fetchProductGroupPage(1));
        // The 2 stands for "NONE" and "All", which come on top of the page: 1999 groups give 2001
        // items, 2500 groups give 2002.
        QCOMPARE(picker.state().items.size(), qMin(groups, 2000) + 2);
        QCOMPARE(picker.state().nextPageKey, secondPage ? std::optional<int>(2) : std::nullopt);
        QCOMPARE(picker.state().requestedKeys, QList<int> {1});
        // The one-page row has no second page to ask for and ends here.
        if (!secondPage)
            return;

        QCoro::waitFor(picker.fetchProductGroupPage(2));
        QCOMPARE(filter.page, 2);
        // The second page is appended to the first and the two added entries are not repeated: for
        // 2500 groups, 2000 + 500 + 2 = 2502.
        QCOMPARE(picker.state().items.size(), 2000 + secondPageSize + 2);
        // loadedItems holds the server's groups alone, without the two added entries, so its size
        // is the plain number of groups.
        QCOMPARE(picker.loadedItems().size(), groups);
        QVERIFY(!picker.state().nextPageKey);
        QCOMPARE(picker.state().requestedKeys, (QList<int> {1, 2}));
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 2);

        // Key 2 is already among the requested keys, so no request is sent and nothing is
        // appended.
        QCoro::waitFor(picker.fetchProductGroupPage(2));
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 2);
        QCOMPARE(picker.state().items.size(), groups + 2);
        QCOMPARE(picker.state().items.first().id, qint64(-1));
        QCOMPARE(picker.state().items.at(1).id, qint64(0));

        // Set only now, because the earlier pages have to succeed. Page 3 has not been asked
        // before, so it does go to the server and meets the 502.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"status"_s},
                                      {u"status"_s, 502},
                                      {u"operation"_s, u"ProductGroups"_s}}}});
        QCoro::waitFor(picker.fetchProductGroupPage(3));
        QVERIFY(!picker.state().error.isEmpty());
        QCOMPARE(picker.state().items.size(), groups + 2);
    }

    // After the last page, a page asked before it is answered from what is loaded: every key
    // since page 1 is kept, so no page is appended twice.
    void groupPickerAsksNoPageTwice()
    {
        // 4500 groups make two full pages and a last one of 500. showAll and showNone are not
        // switched on, so the item count equals the group count.
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"groups"_s, 4500}}}});
        ProductListFilter filter;
        ProductGroupPickerNotifier picker(&filter);
        for (int page = 1; page <= 3; ++page)
            QCoro::waitFor(picker.fetchProductGroupPage(page));
        QVERIFY(!picker.state().nextPageKey);
        QCOMPARE(picker.state().requestedKeys, (QList<int> {1, 2, 3}));
        QCOMPARE(picker.state().items.size(), 4500);
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 3);

        // Page 2 is neither the first nor the latest key. If only the latest were remembered, it
        // would be fetched again and the list would grow to 6500.
        QCoro::waitFor(picker.fetchProductGroupPage(2));
        QCOMPARE(m_peer.requestCount(u"ProductGroups"_s), 3);
        QCOMPARE(picker.state().items.size(), 4500);
        // The size alone would not notice a group that appears twice in place of another; 4500
        // different ids rule that out.
        QSet<qint64> ids;
        for (const ProductGroup &g : picker.state().items)
            ids.insert(g.id);
        QCOMPARE(ids.size(), 4500);
        QCOMPARE(picker.loadedItems().size(), 4500);
    }

    // Follows one group through creation and removal: the server gives the id, the store keeps the
    // row under it, and the removal takes it out of the store again. The last step shows that
    // categories are refused offline in the same way.
    void groupWrites()
    {
        const ProductGroupRepository groups;
        ProductGroup g = initProductGroup(0, u"Dairy"_s);
        g.color = 4283215696;
        const auto made = QCoro::waitFor(groups.createProductGroup(g));
        QVERIFY(apiResultHasNoError(made));
        QCOMPARE(groups.local().get(made.data()->id).data()->color, 4283215696);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(groups.remove(*made.data()))));
        QVERIFY(!groups.local().get(made.data()->id).data());
        m_fixture.setRoad(WorkMode::Offline, true);
        // The temporary repository lives until the end of the full expression, and waitFor
        // finishes within it, so the operation does not outlast its repository.
        QCOMPARE(QCoro::waitFor(CategoryItemRepository().createCategory(initCategoryItem(0, u"x"_s)))
                     .errorText(),
                 test::RepositoryFixture::refusalFa());
    }

    // A lookup list of kind 13 holds brands only, on the server and locally.
    void lookupListsByKind()
    {
        const ItemGroupRepository entries;
        ListQueryArgs args(20);
        args.type = 13;
        const auto brands = QCoro::waitFor(entries.list(args));
        QCOMPARE(idsOf(brands), (QList<qint64> {2, 1})); // the list asks newest first
        QCOMPARE(entries.local().get(1).data()->syncFlag, SyncFlag::NON);
        m_fixture.setRoad(WorkMode::Offline, true);
        // From the store the brands come in ascending order, the reverse of the server's
        // newest-first list.
        QCOMPARE(idsOf(QCoro::waitFor(entries.list(args))), (QList<qint64> {1, 2}));
        // Kind 0 matches no stored entry; it does not mean every kind, unlike group 0 in the
        // category picker.
        args.type = 0;
        QCOMPARE(idsOf(QCoro::waitFor(entries.list(args))), (QList<qint64> {}));
        m_fixture.setRoad(WorkMode::Both, true);
        Itemgroup brand = initItemgroup(0, u"New"_s, ItemgroupPart::ProductBrand);
        const auto made = QCoro::waitFor(entries.create(brand));
        QVERIFY(apiResultHasNoError(made));
        // The part has to survive the way through the server into the store, since the lists are
        // told apart by it.
        QCOMPARE(entries.local().get(made.data()->id).data()->part, ItemgroupPart::ProductBrand);
    }

    void currenciesAndRates()
    {
        const CurrencyRepository currencies;
        QCOMPARE(idsOf(QCoro::waitFor(currencies.repoListCurrencies())), (QList<qint64> {1, 2}));
        QCOMPARE(currencies.local().get(2).data()->character, u"$"_s);

        const MarketRepository markets;
        // The three operations on rates report through this notifier, both the result and the kind
        // of action, and each one overwrites what the previous left there.
        MarketResultNotifier published;
        Market rate = initMarket(3, 1);
        rate.currencyFromRef = 1;
        rate.currencyToRef = 2;
        QCoro::waitFor(createMarket(markets, rate, &published));
        QCOMPARE(published.state().actionType, ActionType::ADD);
        QVERIFY(apiResultHasNoError(published.state()));
        // Copied out now, because the next operation replaces the published state.
        const qint64 id = published.state().data()->id;
        // Two is the server's own rate and the new one, although this test has not listed the
        // rates itself; the shared list and the store must agree.
        QCOMPARE(marketRates().size(), 2);
        QCOMPARE(markets.local().count(), 2);

        Market changed = *published.state().data();
        changed.currencyRatioM = 5;
        QCoro::waitFor(updateMarket(markets, changed, &published));
        QCOMPARE(published.state().data()->currencyRatioM, 5.0);
        QCoro::waitFor(removeMarket(markets, id, &published));
        QCOMPARE(published.state().actionType, ActionType::DEL);
        QCOMPARE(marketRates().size(), 1);

        m_fixture.setRoad(WorkMode::Offline, true);
        // A refused creation publishes its error and leaves the shared list at one rate.
        QCoro::waitFor(createMarket(markets, rate, &published));
        QCOMPARE(published.state().errorText(), test::RepositoryFixture::refusalFa());
        QCOMPARE(marketRates().size(), 1);
        // Offline the list comes from the store. That only rate 1 is left shows that the removal
        // reached the store too and that the refused rate was not saved there.
        QCOMPARE(idsOf(QCoro::waitFor(markets.repoListMarkets())), (QList<qint64> {1}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRepositories)
#include "test_catalogue_repositories.moc"
