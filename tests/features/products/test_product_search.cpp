// The products pane beside the invoice over a catalogue large enough that its search is matched
// away from the typing: a product's full name, typed in Latin or in the profile's digits, shows
// that product first and Enter adds it; the search settles while stock changes keep reaching
// the rows in sight; products the catalogue takes after the pane read its rows are found too.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "core/language_profile.h"
#include "features/command_menu.h"
#include "features/products/product_providers.h"
#include "features/products/product_table_view.h"
#include "localdb/stores/product_catalog.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// More than the grid matches on the typing: named, coded and barcoded as a shop's generated
// catalogue is ("کالای 70", "G70", "77000070"), so that short words of a name are also in
// many codes and barcodes.
constexpr int catalogueSize = 25000;
static_assert(catalogueSize > GridModel::filterAwayFrom);

Product generated(int n)
{
    Product p = createProductWith(100 + n, u"کالای %1"_s.arg(n));
    p.code = u"G%1"_s.arg(n);
    p.barcode = u"77%1"_s.arg(n, 6, 10, QLatin1Char('0'));
    p.price = 10 + n % 500;
    p.value = 1000;
    p.active = true;
    return p;
}

FeatureServices seller()
{
    FeatureServices s;
    const UserAccess access = test::accessOf({}, AppRoles::SELLER, {{TransType::Product, Act::Read}});
    s.userAccess = [access] { return access; };
    return s;
}

// The pane beside the invoice, loaded with the whole catalogue; what Enter adds is kept.
struct Pane
{
    test::FeatureFixture fixture {seller()};
    QList<Product> added;
    ProductTableView *table = fixture.show(new ProductTableView(
        fixture.context(), {true, {}, [this](const Product &p) { added.append(p); }}));

    GridModel *model() const { return table->grid()->model(); }
    QLineEdit *search() const { return table->menu()->searchBar()->field(); }
    bool loaded(int rows = catalogueSize) const
    {
        return !table->screen()->isLoading() && model()->passingCount() == rows;
    }
    QString firstName() const
    {
        return model()->displayedCount() > 0 ? model()->displayedRow(0).value(u"name"_s).toString()
                                              : QString();
    }
    void type(const QString &text)
    {
        search()->setFocus();
        // Key by key, as a keyboard of the script sends them.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, search(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

} // namespace

class TestProductSearch : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init()
    {
        m_server.freshDatabase();
        // The desk reads the device's catalogue.
        m_server.setRoad(WorkMode::Offline, true);
        settingValues().productListView = int(ListViewMode::TABLE);
        const ProductCatalog catalog;
        catalog.clear();
        QList<Product> products;
        products.reserve(catalogueSize);
        for (int n = 0; n < catalogueSize; ++n)
            products.append(generated(n));
        catalog.save(products);
    }

    // What the cashier types, and the product that must come first. The pane shows names in
    // the profile's digits ("کالای ۷۰"); a Persian keyboard types those, a number pad Latin
    // ones. Several words are all looked for in the name, so "کالای 70" is not found first in
    // every barcode that holds "70" ("77000000" ...); one word also finds a code or barcode.
    void fullNameComesFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("product");
        QTest::newRow("name") << u"کالای 70"_s << u"کالای 70"_s;
        QTest::newRow("name in the profile's digits") << u"کالای ۷۰"_s << u"کالای 70"_s;
        QTest::newRow("name a barcode holds") << u"کالای 7"_s << u"کالای 7"_s;
        QTest::newRow("barcode") << u"77012345"_s << u"کالای 12345"_s;
        QTest::newRow("code in the profile's digits") << u"G۲۴۰۰۰"_s << u"کالای 24000"_s;
    }
    void fullNameComesFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QString, product);
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.loaded(), 30000);
        pane.type(typed);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.model()->filterPending(), 10000);
        QCOMPARE(pane.firstName(), product);
        // As the cashier sees it.
        const int name = pane.table->grid()->columnOf(u"name"_s);
        QCOMPARE(pane.model()->index(0, name).data().toString(),
                 toLocalDigits(currentProfile(), product));
        // Down to the first row, Enter: that product is on the invoice.
        QTest::keyClick(pane.search(), Qt::Key_Down);
        QTest::keyClick(pane.table->grid()->view(), Qt::Key_Return);
        QCOMPARE(pane.added.size(), 1);
        QCOMPARE(pane.added.first().name, product);
    }

    // Down and Enter pressed as soon as the name is typed, as a cashier does: the match goes on
    // away from the keys (it is not done on the interface thread for Down), and Enter adds the
    // first product of what was typed once it has come.
    void downAndEnterWaitForTheMatch()
    {
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.loaded(), 30000);
        pane.type(u"کالای 4321"_s);
        QTest::keyClick(pane.search(), Qt::Key_Down);
        QVERIFY(pane.model()->filterPending());
        QTest::keyClick(pane.table->grid()->view(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(pane.added.size(), 1, 10000);
        QCOMPARE(pane.added.first().name, u"کالای 4321"_s);
        QCOMPARE(pane.table->grid()->view()->currentIndex().row(), 0);
    }

    // Every sale moves a product's stock, and a product in sight takes it in its row: a search
    // typed while such changes keep coming still settles on what was typed.
    void settlesWhileStockChanges()
    {
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.loaded(), 30000);
        const QTableView *view = pane.table->grid()->view();
        QTRY_VERIFY(view->rowAt(0) == 0);
        Product sold = generated(0); // the first row in sight
        QTimer sales;
        sales.setInterval(0);
        QObject::connect(&sales, &QTimer::timeout, &sales, [&] {
            // As a sale moves stock: into the catalogue, then announced.
            sold.value -= 1;
            ProductCatalog().put(sold);
            pane.fixture.scope->notifier(productResultProvider)
                ->publish(ApiResultData<Product>(sold, ActionType::UPDATE));
        });
        sales.start();
        QTRY_VERIFY(gridCellNumber(pane.model()->displayedRow(0).value(u"value"_s)) < 1000);
        pane.type(u"کالای 1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.model()->filterPending(), 10000);
        QCOMPARE(pane.firstName(), u"کالای 1"_s);
        sales.stop();
    }

    // The desk opens while the catalogue still fills after sign-in: what the fill brings later
    // reaches the pane with its refresh, and a search finds it.
    void productsFilledLaterAreFound()
    {
        const ProductCatalog catalog;
        catalog.clear();
        QList<Product> early, late;
        for (int n = 0; n < catalogueSize; ++n)
            (n < catalogueSize - 3000 ? early : late).append(generated(n));
        catalog.save(early);
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.loaded(catalogueSize - 3000), 30000);
        catalog.save(late);
        pane.table->refreshValues();
        QTRY_COMPARE(pane.model()->passingCount(), catalogueSize);
        const QString name = late.last().name;
        pane.type(name);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.model()->filterPending(), 10000);
        QCOMPARE(pane.firstName(), name);
        // Once: put again, it is patched, not added a second time.
        catalog.save(late);
        pane.table->refreshValues();
        QCOMPARE(pane.model()->passingCount(), 1);
    }
};

} // namespace kv

QTEST_MAIN(kv::TestProductSearch)
#include "test_product_search.moc"
