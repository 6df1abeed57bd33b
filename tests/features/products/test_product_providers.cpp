// The product data road under the product screens: the paged list (its pages, keys, the
// Online search among loaded products, "All" and "NONE"), the one-product loads and writes
// with what they tell the edit and result notifiers and the list, and the stock-ledger grid's
// page, against the development server and the real catalogue.

#include "../../api/repository_fixture.h"
#include "features/products/product_providers.h"
#include "core/app_settings.h"
#include "localdb/stores/product_catalog.h"
#include "widgets/selector_list_view.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

Product stocked(qint64 id, const QString &name, const QString &barcode = {})
{
    Product p = createProductWith(id, name);
    p.value = 5;
    p.barcode = barcode;
    return p;
}

QList<qint64> idsOf(const QList<Product> &rows)
{
    QList<qint64> ids;
    for (const Product &p : rows)
        ids << p.id;
    return ids;
}

// Runs the page fetch to its end (its answer comes after the current event).
void fetch(ProductPagedNotifier &list, int page, int limit)
{
    QCoro::waitFor(list.fetchProductPage(page, limit));
}

// The provider's value once it is no longer loading (an empty result after 10 s).
ApiResult<Product> settled(ProviderContainer &scope, const ProductFuture &provider)
{
    (void)QTest::qWaitFor([&] { return !scope.read(provider).isLoading(); }, 10000);
    return scope.read(provider).value().value_or(ApiResult<Product>());
}

} // namespace

class TestProductProviders : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;
    ProductCatalog m_catalog;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        m_fixture.freshDatabase();
        m_catalog.clear();
        settingValues().productListSort = 1; // id
        settingValues().showNegativeProduct = true;
    }

    // With both switches the first page begins "NONE", "All"; later pages carry neither; a
    // search keeps the entries only when they match.
    void pickerEntriesHeadTheFirstPage()
    {
        m_catalog.save({stocked(1, u"Tea"_s), stocked(2, u"Tea Green"_s), stocked(3, u"Cocoa"_s)});
        ProductPagedNotifier list;
        list.showAll = list.showNone = true;
        fetch(list, 1, 2);
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {-1, 0, 1, 2}));
        QCOMPARE(list.state().records.at(0).name, u"هیچکدام"_s); // "NONE"
        QCOMPARE(list.state().records.at(1).name, u"همه"_s); // "All"
        fetch(list, 2, 2);
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {-1, 0, 1, 2, 3}));
        QCOMPARE(idsOf(list.loadedProducts()), (QList<qint64> {1, 2, 3}));
        ProductListFilter f;
        f.contain = u"هم"_s; // "All" only
        QCOMPARE(idsOf(list.productPickerItems(f, list.loadedProducts(), true)), (QList<qint64> {0}));
        f.contain = u"GREEN"_s;
        QCOMPARE(idsOf(list.productPickerItems(f, list.loadedProducts(), true)), (QList<qint64> {2}));
    }

    // A full page gives the next key, a short or empty one none (the rows stay); the keys
    // fetched since page 1, and the last page alone once it came; a page already fetched is
    // shown again from what was loaded.
    void pagesAndKeys()
    {
        QList<Product> rows;
        for (qint64 id = 1; id <= 4; ++id)
            rows << stocked(id, u"p%1"_s.arg(id));
        m_catalog.save(rows);
        ProductPagedNotifier list;
        fetch(list, 1, 2);
        QCOMPARE(list.state().nextPageKey, std::optional<int>(2));
        QCOMPARE(list.state().previousPageKeys, (QList<int> {1}));
        fetch(list, 2, 2);
        QCOMPARE(list.state().nextPageKey, std::optional<int>(3));
        QCOMPARE(list.state().previousPageKeys, (QList<int> {1, 2}));
        m_catalog.save({stocked(5, u"late"_s)}); // lands on page 3
        fetch(list, 2, 2);
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {1, 2, 3, 4}));
        fetch(list, 3, 2);
        QCOMPARE(list.state().nextPageKey, std::nullopt);
        QCOMPARE(list.state().previousPageKeys, (QList<int> {3}));
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {1, 2, 3, 4, 5}));
        fetch(list, 4, 2);
        QCOMPARE(list.state().nextPageKey, std::nullopt);
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {1, 2, 3, 4, 5}));
        QVERIFY(list.state().error.isEmpty());
    }

    // Online: a first-page search of one or two characters looks only at what was fetched,
    // even when nothing matches; a submitted search (refreshFromServer) asks the server once and
    // is cleared; Both mode always asks the repository.
    void onlineSearchAmongLoaded()
    {
        m_fixture.setRoad(WorkMode::Online, true);
        FilterHolder<ProductListFilter> shared;
        ProductPagedNotifier list(&shared);
        fetch(list, 1, 1000);
        const QList<Product> loaded = list.loadedProducts();
        QVERIFY(!loaded.isEmpty());
        const int asked = m_fixture.peer.requestCount(u"Products"_s);

        shared.value.contain = loaded.first().name.left(2);
        fetch(list, 1, 1000);
        QCOMPARE(m_fixture.peer.requestCount(u"Products"_s), asked);
        QVERIFY(list.state().records.size() >= 1);
        for (const Product &p : list.state().records)
            QVERIFY(matchesProductSearch(shared.value, p));
        QCOMPARE(list.loadedProducts(), loaded);

        shared.value.contain = u"qz"_s; // matches nothing loaded: still not asked
        fetch(list, 1, 1000);
        QCOMPARE(m_fixture.peer.requestCount(u"Products"_s), asked);
        QVERIFY(list.state().records.isEmpty());

        shared.value.refreshFromServer = true;
        fetch(list, 1, 1000);
        QCOMPARE(m_fixture.peer.requestCount(u"Products"_s), asked + 1);
        QVERIFY(!shared.value.refreshFromServer);
        fetch(list, 1, 1000); // the same text again: among the loaded ones
        QCOMPARE(m_fixture.peer.requestCount(u"Products"_s), asked + 1);

        m_fixture.setRoad(WorkMode::Both, true);
        m_catalog.save({stocked(900, u"qz tea"_s)});
        fetch(list, 1, 1000);
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {900}));
    }

    // Digits typed in the profile's form search the Latin form and keep both.
    void searchTextKeepsBothDigitForms()
    {
        m_catalog.save({stocked(1, u"Box 12"_s)});
        FilterHolder<ProductListFilter> shared;
        shared.value.contain = u"۱۲"_s;
        ProductPagedNotifier list(&shared);
        fetch(list, 1, 1000);
        QCOMPARE(shared.value.contain, u"12"_s);
        QCOMPARE(shared.value.containNum, u"۱۲"_s);
        QCOMPARE(idsOf(list.state().records), (QList<qint64> {1}));
    }

    // A new product: exactly two units, the base one named "Quantity" in the profile's
    // language and an unnamed one; it becomes the edited product, published as NEW.
    void newProductHasTwoUnits_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("none") << std::optional<qint64>();
        QTest::newRow("0") << std::optional<qint64>(0);
    }
    void newProductHasTwoUnits()
    {
        QFETCH(std::optional<qint64>, id);
        ProviderContainer scope;
        const ApiResult<Product> made = settled(scope, productByIdOrNewProvider(id));
        QCOMPARE(made.data()->units.size(), 2);
        QCOMPARE(made.data()->units.at(0).name, u"عدد"_s);
        QCOMPARE(made.data()->units.at(1).name, QString());
        QCOMPARE(made.data()->units.at(1).ratio, 1.0);
        QCOMPARE(scope.read(productEditProvider), *made.data());
        QCOMPARE(scope.read(productResultProvider).actionType, ActionType::NEW);
    }

    // A loaded product with fewer than two units gains one before the form sees it; the
    // store's own copy is untouched; a barcode that matches nothing leaves the edited product.
    void loadsCompleteTheUnits()
    {
        Product one = stocked(7, u"Tea"_s, u"777"_s);
        one.units = {createProductUnit({.name = u"cup"_s})};
        Product three = stocked(8, u"Rice"_s);
        three.units = {createProductUnit({.name = u"a"_s}), createProductUnit({.name = u"b"_s, .ratio = 6}),
                       createProductUnit({.name = u"c"_s, .ratio = 12})};
        m_catalog.save({one, three, stocked(9, u"Salt"_s)});
        m_fixture.setRoad(WorkMode::Offline, true);
        ProviderContainer scope;
        QCOMPARE(settled(scope, productByIdProvider(7)).data()->units.size(), 2);
        QCOMPARE(scope.read(productEditProvider).units.size(), 2);
        QCOMPARE(m_catalog.findInCachedList(7)->units.size(), 1);
        QCOMPARE(settled(scope, productByIdProvider(8)).data()->units.size(), 3);
        QCOMPARE(settled(scope, productByIdProvider(9)).data()->units.size(), 1); // none: one

        QCOMPARE(settled(scope, productByBarcodeProvider(u"777"_s)).data()->id, 7);
        QCOMPARE(scope.read(productEditProvider).id, 7);
        const ApiResult<Product> none = settled(scope, productByBarcodeProvider(u"000"_s));
        QVERIFY(!apiResultHasNoError(none));
        QCOMPARE(scope.read(productEditProvider).id, 7);
        QVERIFY(!apiResultHasNoError(scope.read(productResultProvider)));
    }

    // Create, update and delete through the server: each tells the edit and result notifiers
    // (ADD, UPDATE, DEL) and the paged list; a refused write tells only the result notifier.
    void writesTellTheNotifiersAndTheList()
    {
        ProviderContainer scope;
        ProductPagedNotifier *list = scope.notifier(productPagedProvider);
        Product fresh = createProductWith(0, u"Honey"_s);
        fresh.units = {createProductUnit({.name = u"jar"_s})};
        const ApiResult<Product> made = settled(scope, createProductProvider(fresh));
        QVERIFY2(apiResultHasNoError(made), qPrintable(errorMessageOf(made)));
        const Product saved = *made.data();
        QVERIFY(saved.id > 0);
        QCOMPARE(saved.units.size(), 2);
        QCOMPARE(scope.read(productResultProvider).actionType, ActionType::ADD);
        QCOMPARE(scope.read(productEditProvider).id, saved.id);
        QCOMPARE(idsOf(list->state().records), (QList<qint64> {saved.id}));

        Product renamed = saved;
        renamed.name = u"Honey 2"_s;
        renamed.units.removeLast();
        const ApiResult<Product> updated = settled(scope, updateProductProvider(renamed));
        QCOMPARE(updated.actionType, ActionType::UPDATE);
        QCOMPARE(list->state().records.at(0).name, u"Honey 2"_s);
        QCOMPARE(scope.read(productResultProvider).actionType, ActionType::UPDATE);

        m_fixture.setRoad(WorkMode::Both, false);
        Product refused = renamed;
        refused.name = u"Honey 3"_s;
        const ApiResult<Product> failed = settled(scope, updateProductProvider(refused));
        QCOMPARE(failed.errorText(), test::RepositoryFixture::refusalFa());
        QCOMPARE(scope.read(productResultProvider).errorText(), test::RepositoryFixture::refusalFa());
        QCOMPARE(scope.read(productEditProvider).name, u"Honey 2"_s);
        QCOMPARE(list->state().records.at(0).name, u"Honey 2"_s);

        m_fixture.setRoad(WorkMode::Both, true);
        const ApiResult<Product> removed = settled(scope, deleteProductProvider(renamed));
        QVERIFY(apiResultHasNoError(removed));
        QCOMPARE(removed.actionType, ActionType::DEL);
        QCOMPARE(scope.read(productResultProvider).actionType, ActionType::DEL);
        QVERIFY(list->state().records.isEmpty());
    }

    void stockAdjustmentPublishesTheProduct()
    {
        m_catalog.save({stocked(4, u"Oil"_s)});
        ProviderContainer scope;
        const StockAdjustment sold {.product = createProductWith(4, {}), .amount = -2};
        const ApiResult<Product> adjusted = settled(scope, adjustProductStockProvider(sold));
        QCOMPARE(adjusted.data()->value, 3.0);
        QCOMPARE(scope.read(productResultProvider).actionType, ActionType::UPDATE);
        QCOMPARE(scope.read(productResultProvider).data()->value, 3.0);
    }

    // The grid holding 2500 rows asks for page 3 of 1000; no ledger offline: an empty, last page.
    void cardexGridAsksTheNextPage()
    {
        m_fixture.setRoad(WorkMode::Offline, true);
        CardexFilter filter;
        filter.take = 20;
        QList<GridRowData> loaded(2500);
        const ApiResult<CardexGridPage> page
            = QCoro::waitFor(fetchCardexGridPage(ProductRepository(), filter, loaded, true));
        QCOMPARE(filter.take, 1000);
        QCOMPARE(filter.page, 3);
        QVERIFY(page.data()->lastPage);
        QCOMPARE(loaded.size(), 2500);
    }

    // The shared picker list over the product list: "All" on top by default and above the
    // repository's answer to a typed search; Enter chooses the first entry, "All" (id 0).
    void pickerListOverProducts()
    {
        m_catalog.save({stocked(1, u"Tea"_s), stocked(2, u"Rice"_s), stocked(3, u"Green Tea"_s)});
        ProductPagedNotifier list;
        SelectorListView view(&list);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.list()->model()->rowCount(), 4);
        QCOMPARE(list.entryAt(0).id, 0);
        QCOMPARE(list.entryAt(0).name, u"همه"_s); // "All"
        QSignalSpy chosen(&view, &SelectorListView::chosen);
        view.searchField()->setFocus();
        QTest::keyClicks(view.searchField(), u"rice"_s);
        QTRY_COMPARE(view.list()->model()->rowCount(), 2);
        QCOMPARE(list.entryAt(1).id, 2);
        QTest::keyClick(view.searchField(), Qt::Key_Return);
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(list.state().records.at(chosen.at(0).at(0).toInt()).id, 0);
    }
};

QTEST_MAIN(TestProductProviders)
#include "test_product_providers.moc"
