// The products pane against the development server: the view modes, the list page's sort,
// sale-in-app switch, roles and indicators, the grid's rows and columns, the table view with
// its pages, embedded keys and bulk tools, and the cards' figures.

#include "../../support/event_turns.h"
#include "../../support/app_messenger.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/list_variables.h"
#include "api/server_settings.h"
#include "features/command_menu.h"
#include "core/number_text.h"
#include "widgets/button_row.h"
#include "widgets/field_error.h"
#include "widgets/messages.h"
#include "widgets/sheet_exchange.h"
#include "widgets/text_entry_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/item_list_sheet.h"
#include "features/products/barcode_labels_page.h"
#include "features/products/category_picker.h"
#include "features/products/product_cards.h"
#include "features/products/product_grid_rows.h"
#include "features/products/product_list_page.h"
#include "features/products/product_providers.h"
#include "features/products/product_table_view.h"
#include "features/shared_providers.h"
#include "localdb/stores/product_catalog.h"
#include "models/market.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Builds the sample the row, card and result tests share. Its prices and stock differ from one
// another, so a value read from the wrong field shows up as a wrong number; id 5, for instance,
// gets code "C5" and barcode "625". The currency defaults to 0, which the conversion cases use for
// a product priced in the default currency.
Product product(qint64 id, double price, qint64 currency = 0)
{
    Product p = createProductWith(id, u"کالا %1"_s.arg(id));
    p.price = price;
    p.sellCurrencyRef = currency;
    // These two prices come back in rowBackToProduct as the first unit's salePrice2 and
    // salePrice3, 7 and 8, so changing them here means changing the figures expected there.
    p.priceBack = 7;
    p.priceWholesale = 8;
    // The stock of 4 is the multiplier behind the stock amounts in convertedCells: a price of 100
    // gives 400.
    p.value = 4;
    p.firstValue = 2;
    p.code = u"C%1"_s.arg(id);
    p.barcode = u"62%1"_s.arg(id);
    p.description = u"شرح"_s;
    p.property2 = u"info"_s;
    p.discount = 3;
    ProductUnit unit;
    unit.name = u"عدد"_s;
    unit.salePrice = price;
    // Both units start at the same sale price, so a test that edits the row's price can tell
    // whether the second unit was wrongly changed with the first.
    p.units = {unit, unit};
    return p;
}

// The dollar at 1 500 of the default currency.
void useDollarRate()
{
    // The table and the default currency are process-wide and init() does not put them back; it
    // clears just the market rates. A test that needs other currencies has to set them itself.
    setCurrencyTable({{1, u"ریال"_s, u"IRR"_s, u"﷼"_s}, {2, u"دلار"_s, u"USD"_s, u"$"_s}});
    setDefaultCurrencyById(1);
    Market rate;
    // The rate runs from currency 2 to currency 1, so an amount in dollars is multiplied: a price
    // of 2 becomes 2 × 1500 = 3000 in the default currency.
    rate.currencyFromRef = 2;
    rate.currencyToRef = 1;
    rate.currencyRatioM = 1500;
    setMarketRates({rate});
}

// Holds the right to read products and no other, which makes it both the restricted user of the
// role tests and the value assigned to withdraw a manager's rights in the middle of a test.
UserAccess seller()
{
    return test::accessOf({}, AppRoles::SELLER, {{TransType::Product, Act::Read}});
}
// Collects the four product rights the tests rely on, so that a refusal met by this user comes
// from the data or the server and not from a missing right. The role matters too: the purchase
// columns are chosen by role.
UserAccess manager()
{
    QList<std::pair<TransType, Act>> rights;
    for (Act a : {Act::Read, Act::Update, Act::FULL, Act::Create})
        rights.append({TransType::Product, a});
    return test::accessOf({}, AppRoles::MANAGER, rights);
}

using test::AppMessenger;

// The access is captured by value, so the rights stay fixed for the whole life of the fixture,
// whatever the caller does with its own object later.
FeatureServices servicesFor(const UserAccess &access)
{
    FeatureServices s;
    s.userAccess = [access] { return access; };
    return s;
}

// Rights read anew at each check, so that a test may change them meanwhile.
FeatureServices servicesFor(std::shared_ptr<UserAccess> access)
{
    // The lambda keeps the shared pointer and reads through it at each call. Assigning *access =
    // seller() in a test therefore takes effect at the next check, without rebuilding the fixture
    // or the table.
    FeatureServices s;
    s.userAccess = [access] { return *access; };
    return s;
}

// The product table of a manager whose right a test can withdraw while a row or a tool is at
// work, with the messages it shows.
struct WithdrawableTable
{
    // The order of these members is part of the design, since C++ initialises them in declaration
    // order: the fixture needs the access, the messenger needs the fixture's window, and the table
    // needs the fixture's context. Moving one above what it uses would read an object that is not
    // yet built.
    std::shared_ptr<UserAccess> access = std::make_shared<UserAccess>(manager());
    test::FeatureFixture fixture {servicesFor(access)};
    AppMessenger messages {fixture.window.get()};
    ProductTableView *table = fixture.show(new ProductTableView(fixture.context(), {}));

    // Asks for more than one row because the tests edit or check row 0 and then need another row,
    // either to move to, so that row 0 is left, or to check as well. A table that has finished
    // loading with a single row does not count as ready.
    bool loaded() const
    {
        return !table->screen()->isLoading() && table->grid()->model()->passingCount() > 1;
    }
};

} // namespace

// Runs every case against one server peer that is started once, while init() puts the database,
// the road and the process-wide settings back before each case. A case then builds its own
// fixture, page or table, waits for the first load, acts, and compares the screen with the
// server's rows or request counts. Loads finish in later turns of the event loop, so most checks
// after an action are QTRY waits, and a plain QCOMPARE right after a call states that the effect
// is immediate.
class TestProductList : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    // Offline, with a catalogue of products 1 … count named p1 … pN alone.
    QList<Product> storeProducts(const ProductCatalog &catalog, qint64 count)
    {
        // The road stays Offline after this returns; the next init() switches it back to Online. A
        // caller that needs the server in the same test has to set the road itself.
        m_server.setRoad(WorkMode::Offline, true);
        // Cleared first, so that the number of products equals count exactly and the callers can
        // wait for passingCount() to reach it.
        catalog.clear();
        QList<Product> stored;
        for (qint64 id = 1; id <= count; ++id)
            stored << createProductWith(id, u"p%1"_s.arg(id));
        // The products are returned in id order as well as saved, so the one with id n stands at
        // index n - 1 for the callers that write it again.
        catalog.save(stored);
        return stored;
    }

private Q_SLOTS:
    // The profile is set once for the whole class, and the Persian digits and messages expected
    // further down depend on it. A case that switches the profile, as screenshots() does, must
    // switch it back, because init() does not.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    // Puts back what the cases change outside their own objects: the road, the list's view mode
    // and sort, the price tax and the market rates. Without it a case would depend on the one
    // before, for example a tableful of dollar rates left by convertedCells or the Offline road
    // left by storeProducts.
    void init()
    {
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Online, true);
        settingValues().productListView = int(ListViewMode::TABLE);
        settingValues().productListSort = 0;
        serverSettings().priceTax = 0;
        setMarketRates({});
    }

    // ---- the grid's rows ----

    void purchaseColumnsByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("sees");
        QTest::newRow("ADMIN") << int(AppRoles::ADMIN) << true;
        QTest::newRow("MANAGER") << int(AppRoles::MANAGER) << true;
        QTest::newRow("SELLER") << int(AppRoles::SELLER) << false;
        QTest::newRow("VISITOR") << int(AppRoles::VISITOR) << false;
    }
    // Gathers the fields and the summed footers of the full grid for the role, then expects the
    // five purchase fields to be all there or all missing. One field showing through for a seller
    // fails the case.
    void purchaseColumnsByRole()
    {
        QFETCH(int, role);
        QFETCH(bool, sees);
        QStringList fields, sums;
        for (const GridColumn &c : productGridColumns(false, AppRoles(role))) {
            fields << c.field;
            if (c.footer == GridFooterKind::Sum)
                sums << c.field;
        }
        for (const QString &purchase : {u"lastPurchasePrice"_s, u"firstPurchasePrice"_s,
                                        u"stockpurchasePrice"_s, u"firstPurchasePricestock"_s,
                                        u"curPrice"_s})
            QCOMPARE(fields.contains(purchase), sees);
        // The footer total would give away purchase figures just as the column does, so it is
        // checked apart. The total of "stock" has to be there for every role, which shows that the
        // missing total is the role's doing and not a grid without footers.
        QCOMPARE(sums.contains(u"stockpurchasePrice"_s), sees);
        QVERIFY(sums.contains(u"stock"_s));
    }

    void compactShows_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("manager") << int(AppRoles::MANAGER)
                                 << QStringList {u"name"_s, u"value"_s, u"price"_s, u"curPrice"_s};
        QTest::newRow("seller") << int(AppRoles::SELLER)
                                << QStringList {u"name"_s, u"value"_s, u"price"_s};
    }
    // The first argument asks for the compact set used beside an invoice. The comparison covers
    // the order of the visible fields as well as their names, so moving a column in that set
    // changes the expected lists.
    void compactShows()
    {
        QFETCH(int, role);
        QFETCH(QStringList, shown);
        QStringList visible;
        for (const GridColumn &c : productGridColumns(true, AppRoles(role))) {
            if (!c.hidden)
                visible << c.field;
            // Checked for hidden columns too, so a column the user can bring back is no more
            // editable than the ones in sight.
            QVERIFY(!c.editable);
        }
        QCOMPARE(visible, shown);
    }

    void convertedCells_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("taxPrice");
        QTest::addColumn<double>("stock");
        // The stock amount is price × 4 pieces and leaves the tax out: 100 with 9 percent tax
        // gives a taxPrice of 109 but a stock of 400, not 436.
        QTest::newRow("tax 9 on 100") << 100.0 << qint64(0) << 9.0 << 109.0 << 400.0;
        // Two dollars become 2 × 1500 = 3000 in taxPrice, with no tax added, and 3000 × 4 = 12000
        // in stock.
        QTest::newRow("dollar converted") << 2.0 << qint64(2) << 0.0 << 3000.0 << 12000.0;
    }
    // Turns one product into a row and compares three cells. The price cell keeps the product's
    // own currency while the other two are in the default one, and that difference is what lets an
    // edited row go back to the product without converting its price.
    void convertedCells()
    {
        QFETCH(double, price);
        QFETCH(qint64, currency);
        QFETCH(double, tax);
        QFETCH(double, taxPrice);
        QFETCH(double, stock);
        useDollarRate();
        const GridRowData row = productToGridRow(product(5, price, currency), tax);
        QCOMPARE(row.value(u"price"_s).toDouble(), price); // the product's own
        QCOMPARE(row.value(u"taxPrice"_s).toDouble(), taxPrice);
        QCOMPARE(row.value(u"stock"_s).toDouble(), stock);
    }

    // A row back: what it does not show is kept; the first unit sells at the row's prices; a
    // dollar product edited keeps a dollar price.
    void rowBackToProduct()
    {
        // The rate is in force on purpose: if the way back used a converted amount, the price of 2
        // dollars would return as 3000 and the comparison below would fail.
        useDollarRate();
        const Product stored = product(5, 2, 2);
        GridRowData row = productToGridRow(stored, 0);
        // The edits are made in the row map itself, as a user's typing would leave it. The spaces
        // around the name have to be trimmed on the way back.
        row.insert(u"price"_s, 3.0);
        row.insert(u"name"_s, u"  تازه "_s);
        // No catalogue is passed, so the product has to be found in the list of loaded ones. That
        // product supplies the fields the row does not carry.
        const GridRowProduct back = gridRowToProduct(row, {stored}, nullptr, false);
        QVERIFY(back.product);
        Product expected = stored;
        expected.price = 3;
        expected.name = u"تازه"_s;
        // The first unit takes over all three of the row's prices: the edited 3, then priceBack 7
        // and priceWholesale 8 from the sample.
        expected.units[0].salePrice = 3;
        expected.units[0].salePrice2 = 7;
        expected.units[0].salePrice3 = 8;
        QCOMPARE(*back.product, expected);
        QCOMPARE(back.product->sellCurrencyRef, 2);
        QCOMPARE(back.product->discount, 3.0);
        QCOMPARE(back.product->property2, u"info"_s);
        // The second unit keeps its old price of 2, which shows that the row's price reaches the
        // first unit alone.
        QCOMPARE(back.product->units[1].salePrice, 2.0);
    }

    // A product's empty texts are cells its row leaves out: in every column, shown or not, the
    // grid shows and the sheet exports what a row holding the empty texts does, and the row
    // back gives the same product.
    void emptyTextsReadAsEmptyCells()
    {
        // Four texts are emptied so that the row has something to leave out. The result is
        // compared with a row that holds the same cells as empty strings, since a reader that
        // treats a missing cell differently from an empty one would show, export or save the two
        // differently.
        Product stored = product(5, 10);
        stored.code.clear();
        stored.barcode.clear();
        stored.property2.clear();
        stored.description.clear();
        const GridRowData row = productToGridRow(stored, 0);
        QVERIFY(!row.contains(u"description"_s));
        // Starts as a copy and adds just the fields that are missing, so the two rows differ in
        // nothing but absent cells against empty ones.
        GridRowData full = row;
        for (const QString &field : {u"code"_s, u"group"_s, u"barcode"_s, u"curExpireDate"_s,
                                     u"brand"_s, u"property2"_s, u"property3"_s, u"description"_s})
            if (!full.contains(field))
                full.insert(field, QString());
        // Gives everything a user could get from one row: the display text of each cell and the
        // rows of the exported sheet. A fresh grid is built for each call, so nothing carries over
        // from the first row to the second.
        const auto shown = [](const GridRowData &r) {
            DataGrid grid;
            grid.setColumns(productGridColumns(false, AppRoles::ADMIN));
            // Every column is brought into sight first, so that the columns hidden by default are
            // part of the comparison too.
            for (int c = 0; c < grid.model()->columnCount(); ++c)
                grid.hideColumn(c, false);
            grid.model()->setRows({r});
            QStringList cells;
            for (int c = 0; c < grid.model()->columnCount(); ++c)
                cells << grid.model()->index(0, c).data().toString();
            return std::pair(cells, gridSheet(grid).rows);
        };
        QCOMPARE(shown(row), shown(full));
        const GridRowProduct back = gridRowToProduct(row, {stored}, nullptr, false);
        QVERIFY(back.product);
        // Both rows have to give the same product, and the line before makes sure there is one:
        // dereferencing an empty result would end the run instead of failing the case.
        QCOMPARE(*back.product, *gridRowToProduct(full, {stored}, nullptr, false).product);
        QVERIFY(back.product->description.isEmpty() && back.product->code.isEmpty());
    }

    void rowRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("message");
        // A name of spaces counts as empty, because the name is trimmed before it is judged.
        QTest::newRow("empty name") << u"name"_s << QVariant(u"  "_s) << enterNameText();
        QTest::newRow("letters in price") << u"price"_s << QVariant(u"abc"_s) << QString();
        // The cell is made by the grid's own text reader, so the case holds what an editor would
        // leave after "1.5.2" was typed. An empty message in this table means that some message is
        // required but its wording is not fixed.
        QTest::newRow("1.5.2 in price") << u"price"_s << gridCellFromText(GridColumnType::Number, u"1.5.2"_s) << QString();
        // The only loaded product has id 5 and the catalogue is emptied below, so 99 is found in
        // neither place.
        QTest::newRow("unknown id") << u"id"_s << QVariant(99) << noItemsFoundText();
    }
    // Puts one bad cell into an otherwise good row. The refusal has two halves that must go
    // together, no product and a message, so that a caller can rely on having something to show
    // whenever there is nothing to save.
    void rowRefused()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, cell);
        QFETCH(QString, message);
        const Product stored = product(5, 10);
        GridRowData row = productToGridRow(stored, 0);
        row.insert(field, cell);
        ProductCatalog catalog;
        // The stores behind ProductCatalog objects are shared: other cases fill a local one and
        // the table reads it. Emptying it keeps products left by an earlier case from answering
        // for id 99.
        catalog.clear();
        const GridRowProduct back = gridRowToProduct(row, {stored}, &catalog, false);
        QVERIFY(!back.product);
        QVERIFY(!back.message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(back.message, message);
    }

    // ---- the cards ----

    void cardFigures_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("shown");
        QTest::newRow("-3") << -3.0 << u"۰"_s;
        QTest::newRow("0") << 0.0 << u"۰"_s;
        QTest::newRow("7.6") << 7.6 << u"۷"_s;
    }
    // The stock on a card is a whole number that is cut, not rounded, and does not go below zero:
    // 7.6 shows as 7 and -3 as 0.
    void cardFigures()
    {
        QFETCH(double, stock);
        QFETCH(QString, shown);
        QCOMPARE(formatStockCount(stock), shown);
    }
    void badgesAndStars()
    {
        const QString badge = discountBadgeText(12.5);
        // Checks the two ends of the badge and leaves the decimal mark between them open, so 12.5
        // has to start with the digits of 12 and end with 5 and the percent sign.
        QVERIFY2(badge.startsWith(u"۱۲"_s) && badge.endsWith(u"۵%"_s), qPrintable(badge));
        // No discount gives an empty text rather than a badge reading 0%.
        QCOMPARE(discountBadgeText(0), QString());
        Product p = product(1, 100);
        // The consumer price is worth showing when it tells the buyer something: equal to the sale
        // price of 100 it is hidden, at 120 it is shown.
        p.priceBack = 100;
        QVERIFY(!consumerPriceShown(p));
        p.priceBack = 120;
        QVERIFY(consumerPriceShown(p));
        // A rating of 3.5 fills four stars, so a half counts as a full one; no rating fills none.
        QCOMPARE(filledStars(3.5), 4);
        QCOMPARE(filledStars(0), 0);
    }

    // ---- the view modes, sort and the list page ----

    void viewModesCycle()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        // The router goes into the fixture before the tab is built, so the context the tab
        // receives already has it.
        fixture.router = std::make_unique<Router>(test::fixtureRoutes());
        auto *tab = fixture.show(new ProductsTab(fixture.context()));
        QCOMPARE(tab->mode(), ListViewMode::TABLE);
        QVERIFY(tab->table());
        tab->table()->triggerCommand(u"View"_s);
        // The command given before the loop leaves the table, and each pass first waits for the
        // mode expected and then gives the command that leads to the next. The command given in
        // the last pass, from TILE1, is the one that brings the table back. The page is asked of
        // the tab in every pass, so the test holds no pointer to a page the switch may have
        // replaced.
        for (ListViewMode next : {ListViewMode::ITEM, ListViewMode::TILE, ListViewMode::TILE2,
                                  ListViewMode::TILE1}) {
            QTRY_VERIFY(tab->listPage() && tab->listPage()->mode() == next);
            // The choice is read back from the stored settings and not from the tab, so the mode
            // is shown to be remembered and not just displayed.
            QCOMPARE(fixture.settings.readInt(u"productListView"_s, -1), qint64(next));
            tab->listPage()->triggerCommand(u"View"_s);
        }
        QTRY_VERIFY(tab->table());
        QCOMPARE(tab->mode(), ListViewMode::TABLE);
        QCOMPARE(fixture.settings.readInt(u"productListView"_s, -1), qint64(ListViewMode::TABLE));
    }

    // Each entry of the sort dialog stores its index and the next query sends its field,
    // always ascending.
    void sortChoices_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("Update") << u"Update"_s << 0 << u"updateDate"_s;
        QTest::newRow("ID") << u"ID"_s << 1 << u"id"_s;
        QTest::newRow("Name") << u"Name"_s << 2 << u"name"_s;
    }
    void sortChoices()
    {
        QFETCH(QString, entry);
        QFETCH(int, stored);
        QFETCH(QString, field);
        test::FeatureFixture fixture(servicesFor(manager()));
        settingValues().productListView = int(ListViewMode::ITEM);
        // Starts from an index other than the one to be chosen, 2 when the case expects 0 and 0
        // otherwise. A tap that did nothing would then leave the wrong index behind instead of
        // passing by luck.
        settingValues().productListSort = stored == 0 ? 2 : 0;
        ProductListPage *page = fixture.show(new ProductListPage(fixture.context(), {}));
        page->triggerCommand(u"Sort"_s);
        QTRY_VERIFY(ItemListSheet::current());
        // The tiles are found by object name, which is "sort_" followed by the entry, such as
        // "sort_Name". Renaming an entry in the dialog breaks this lookup.
        auto *tile = ItemListSheet::current()->findChild<IconTextTile *>(u"sort_"_s + entry);
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QTRY_VERIFY(!ItemListSheet::current() || !ItemListSheet::current()->isVisible());
        // The page reads the sheet's answer from the event loop after the sheet hides.
        QTRY_COMPARE(fixture.settings.readInt(u"productListSort"_s, -1), stored);
        // Builds the variables from the filter and the stored sort index as a query would, without
        // waiting for a request. An index outside the enum would fall back to updateDate.
        const JsonMap sent = productListVariables(
            fixture.scope->read(productFilterProvider)->value,
            enumFromIndex<SortFieldName>(settingValues().productListSort, SortFieldName::updateDate),
            true);
        QCOMPARE(sent.toObject().value(u"orderbyField"_s).toString(), field);
        QCOMPARE(sent.toObject().value(u"orderbyType"_s).toString(), u"ASC"_s);
    }

    void saleInAppSwitch()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductListPage page(fixture.context(), {});
        // A reference into the provider's value and not a copy, so the comparisons below see what
        // the page writes there.
        ProductListFilter &filter = fixture.scope->read(productFilterProvider)->value;
        page.toggleSaleInApp();
        QCOMPARE(filter.saleinapp, 1);
        QCOMPARE(productListVariables(filter, SortFieldName::id, true).toObject().value(u"saleinapp"_s).toInt(), 1);
        page.toggleSaleInApp();
        // Switching off gives 2, not 0. The filter has more than two states, so code that tests it
        // as a plain true or false would take "off" for "on".
        QCOMPARE(filter.saleinapp, 2);
    }

    // The switch is the page's state: the page built again (a language switch) shows it as
    // the filter has it.
    void saleInAppSurvivesARebuild()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        auto page = std::make_unique<ProductListPage>(fixture.context(), ProductListPage::Options {});
        page->toggleSaleInApp();
        // The new page is built while the old one still lives, and the old one goes afterwards.
        // This order shows that the old page's destruction does not clear the state the new page
        // has already picked up.
        auto rebuilt = std::make_unique<ProductListPage>(fixture.context(), ProductListPage::Options {});
        page.reset();
        QVERIFY(rebuilt->saleInAppOnly());
        // The names and the menu's entries run in parallel, so the index of the name is also the
        // index of the entry whose mark is checked.
        const qsizetype at = rebuilt->commandNames().indexOf(u"saleInApp"_s);
        QVERIFY(rebuilt->menu()->commands()->entries().at(at).selected);
        QCOMPARE(fixture.scope->read(productFilterProvider)->value.saleinapp, 1);
        QCOMPARE(rebuilt->state().statisticsFilter.types, QList<InfoType> {InfoType::Stock});
    }

    // Edit's unlock is the table's state: a rebuilt table (a language switch) still saves
    // rows; the table beside the invoice keeps its own, locked.
    void tableUnlockSurvivesARebuild()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        auto table = std::make_unique<ProductTableView>(fixture.context(), ProductTableOptions {});
        // A table starts locked, which is what makes the unlocked state of the rebuilt one
        // meaningful.
        QVERIFY(table->isLocked());
        table->triggerCommand(u"Edit"_s);
        QVERIFY(!table->isLocked());
        auto rebuilt = std::make_unique<ProductTableView>(fixture.context(), ProductTableOptions {});
        // As with the list page, the old table is destroyed after the new one has been built, so
        // the unlock has to outlive the object on which it was given.
        table.reset();
        QVERIFY(!rebuilt->isLocked());
        QVERIFY(rebuilt->grid()->isCellEditing());
        ProductTableOptions beside;
        // The embedded table is built in the same scope while the other table is unlocked. If the
        // two shared their state, this one would come up unlocked beside an invoice.
        beside.embedded = true;
        ProductTableView embedded(fixture.context(), beside);
        QVERIFY(embedded.isLocked());
    }

    // The managers' stock figures from the server: a tile each in the profile's digits, a tap
    // asks again; a failure says "Faild" and the list still loads.
    void stockStatistics_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("figures") << false;
        QTest::newRow("failure") << true;
    }
    void stockStatistics()
    {
        QFETCH(bool, fails);
        // The tile shows valueStr with its digits replaced, so "1,250" becomes ۱,۲۵۰ with the
        // comma kept as the server sent it.
        const QJsonArray figures {
            QJsonObject {{u"type"_s, int(InfoType::Stock)}, {u"value"_s, 1250}, {u"valueStr"_s, u"1,250"_s}, {u"count"_s, 3}},
            QJsonObject {{u"type"_s, int(InfoType::Stock)}, {u"value"_s, 40}, {u"valueStr"_s, u"40"_s}, {u"count"_s, 1}},
        };
        // The canned answer is good for two requests, which are the two this case makes: the
        // page's own on opening and the one after the tap. The failing variant carries no count
        // and is taken back with a reset at the end of its branch.
        const QJsonObject fault = fails
            ? QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"operation"_s, u"Statistics"_s},
                           {u"message"_s, u"no figures"_s}}
            : QJsonObject {{u"kind"_s, u"answer"_s}, {u"operation"_s, u"Statistics"_s}, {u"count"_s, 2},
                           {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Statistics"_s, figures}}}}}};
        // The fault has to be in place before the page is built, because the page asks for its
        // figures without being told to.
        m_server.peer.control({{u"fault"_s, fault}});
        // The count so far is kept and the checks use the difference, so requests made by earlier
        // cases do not matter.
        const int asked = m_server.peer.requestCount(u"Statistics"_s);
        test::FeatureFixture fixture(servicesFor(manager()));
        settingValues().productListView = int(ListViewMode::ITEM);
        ProductListPage *page = fixture.show(new ProductListPage(fixture.context(), {}));
        QVERIFY(page->statistics());
        if (fails) {
            QLabel *failed = nullptr;
            // The assignment inside the condition is intended: the lookup is repeated until the
            // label exists, and its last result is the pointer used below.
            QTRY_VERIFY_WITH_TIMEOUT(failed = page->statistics()->findChild<QLabel *>(u"statisticsFailed"_s), 10000);
            QCOMPARE(failed->text(), u"ناموفق"_s);
            QVERIFY(page->statisticsTiles().isEmpty());
            // The list must fill although the figures failed, so one request's error does not hold
            // back the other.
            QTRY_VERIFY_WITH_TIMEOUT(page->model()->recordCount() > 0, 10000);
            m_server.peer.control({{u"reset"_s, true}});
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->statisticsTiles().size(), 2, 10000);
        QCOMPARE(page->statisticsTiles().first()->valueLabel()->text(), u"۱,۲۵۰"_s);
        QCOMPARE(m_server.peer.requestCount(u"Statistics"_s), asked + 1);
        QTest::mouseClick(page->statisticsTiles().last(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"Statistics"_s), asked + 2, 10000);
        // The tiles are waited for once more after the second answer, so the test ends with the
        // figures shown again and not in the middle of the refresh.
        QTRY_COMPARE_WITH_TIMEOUT(page->statisticsTiles().size(), 2, 10000);
    }

    void categoryChoice_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<qint64>("groupId");
        QTest::addColumn<qint64>("categoryId");
        QTest::newRow("a group clears the category") << true << qint64(7) << qint64(0);
        QTest::newRow("a category clears the group") << false << qint64(0) << qint64(7);
    }
    // Starts with both a group and a category set, 3 and 4, so that the clearing is visible:
    // choosing group 7 must give 7 and 0, choosing category 7 must give 0 and 7. The two are
    // alternatives, and a leftover of the other kind would narrow the list without the user seeing
    // why.
    void categoryChoice()
    {
        QFETCH(bool, group);
        QFETCH(qint64, groupId);
        QFETCH(qint64, categoryId);
        ProductListFilter filter;
        filter.groupId = 3;
        filter.categoryId = 4;
        filter.page = 5;
        filter.typeFlag = 2;
        filter.contain = u"چای"_s;
        applyCategoryChoice(filter, {group, 7, u"نوشیدنی"_s});
        QCOMPARE(filter.groupId, groupId);
        QCOMPARE(filter.categoryId, categoryId);
        QCOMPARE(filter.groupName, u"نوشیدنی"_s);
        // The filter stood at page 5, which belongs to the old selection, so the new one starts
        // again at page 1.
        QCOMPARE(filter.page, 1);
        QCOMPARE(filter.typeFlag, 0);
        QCOMPARE(filter.contain, u"چای"_s); // the search stays
        QVERIFY(filter.refreshFromServer);
    }

    // Filters on the list and on the table open the group and category picker: a category
    // chosen filters the list (the list's entry takes its name), a picker closed after a group
    // was looked at leaves the filter as it was.
    void filtersPickACategory_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("choose");
        QTest::newRow("list, chosen") << false << true;
        QTest::newRow("list, closed") << false << false;
        QTest::newRow("table, chosen") << true << true;
    }
    void filtersPickACategory()
    {
        QFETCH(bool, table);
        QFETCH(bool, choose);
        test::FeatureFixture fixture(servicesFor(manager()));
        // The reference stays tied to the provider's value, so the later checks read the filter as
        // the page or table has left it.
        ProductListFilter &filter = fixture.scope->read(productFilterProvider)->value;
        filter.groupId = 0;
        filter.categoryId = 0;
        std::unique_ptr<ProductListPage> list;
        std::unique_ptr<ProductTableView> grid;
        if (table) {
            grid = std::make_unique<ProductTableView>(fixture.context(), ProductTableOptions {});
            // Waits for the table's first load before the filter is opened. Otherwise that load
            // could be taken for the reload the choice is supposed to cause.
            QSignalSpy first(grid->screen(), &GridScreenController::loaded);
            QVERIFY(first.wait(30000));
            grid->triggerCommand(u"Filters"_s);
        } else {
            list = std::make_unique<ProductListPage>(fixture.context(), ProductListPage::Options {});
            list->triggerCommand(u"Category"_s);
        }
        ProductCategoryPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<ProductCategoryPickerDialog *>(
                         QApplication::activeModalWidget())));
        QListView *groups = picker->groups()->list();
        QTRY_VERIFY_WITH_TIMEOUT(groups->model()->rowCount() >= 2, 10000);
        // Finds the row by the item's id, since the order in which the server lists groups and
        // categories is not fixed here. It gives -1 when the id is not in the list.
        const auto rowOf = [](QListView *view, qint64 id) {
            for (int r = 0; r < view->model()->rowCount(); ++r)
                if (view->model()->index(r, 0).data(SelectorTileModel::IdRole).toLongLong() == id)
                    return r;
            return -1;
        };
        // Looking at a group changes the picker's second list and nothing else. The closed case
        // depends on that: the group has been chosen inside the dialog, yet the filter must still
        // hold zeros.
        picker->chooseGroup(rowOf(groups, 1));
        QListView *categories = picker->categories()->list();
        QTRY_COMPARE(categories->model()->rowCount(), 2);
        if (!choose) {
            picker->reject();
            QTRY_VERIFY(!QApplication::activeModalWidget());
            test::letTurnsPass(); // the turns in which the filter would change
            QCOMPARE(filter.groupId, 0);
            QCOMPARE(filter.categoryId, 0);
            return;
        }
        // Filled for the table alone, and just before the click, so the signal it waits for
        // belongs to the reload with the new category. Set up after the click, it could miss a
        // quick load.
        std::optional<QSignalSpy> reloaded;
        if (grid)
            reloaded.emplace(grid->screen(), &GridScreenController::loaded);
        QTest::mouseClick(categories->viewport(), Qt::LeftButton, {},
                          categories->visualRect(categories->model()->index(rowOf(categories, 21), 0))
                              .center());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(filter.categoryId, 21);
        // The id of the group stays 0 while groupName takes the category's name: the name is the
        // label of whatever was chosen, group or category.
        QCOMPARE(filter.groupId, 0);
        QCOMPARE(filter.groupName, u"نوشیدنی سرد"_s);
        if (grid) {
            QVERIFY(reloaded->wait(30000));
            // Every row shown is of the category chosen.
            QVERIFY(!grid->loadedProducts().isEmpty());
            // Looks at the products themselves, so a table that reloaded without passing the
            // category on would be caught. The list is checked for being non-empty first, since an
            // empty one would pass this loop without testing anything.
            for (const Product &p : grid->loadedProducts())
                QCOMPARE(p.categoryId, 21);
        } else {
            const qsizetype at = list->commandNames().indexOf(u"Category"_s);
            QCOMPARE(list->menu()->commands()->entries().at(at).label, u"نوشیدنی سرد"_s);
        }
    }

    // A product written elsewhere refreshes the list; a new one not yet saved does not.
    void resultsRefreshTheList_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("NEW") << int(ActionType::NEW) << false;
        QTest::newRow("GET") << int(ActionType::GET) << false;
        QTest::newRow("ADD") << int(ActionType::ADD) << true;
        QTest::newRow("DEL") << int(ActionType::DEL) << true;
    }
    // Publishes a result as another page would and watches whether the list asks for a page. The
    // result is the sample product with id 1; the case turns on the action and not on the product.
    void resultsRefreshTheList()
    {
        QFETCH(int, action);
        QFETCH(bool, refreshes);
        test::FeatureFixture fixture(servicesFor(manager()));
        settingValues().productListView = int(ListViewMode::ITEM);
        ProductListPage *page = fixture.show(new ProductListPage(fixture.context(), {}));
        QTRY_VERIFY_WITH_TIMEOUT(page->model()->recordCount() > 0, 10000);
        // Created after the first records have arrived, so the opening request is not counted as a
        // refresh.
        QSignalSpy asked(page->model(), &PagedListModelBase::pageRequested);
        fixture.scope->notifier(productResultProvider)
            ->publish(ApiResultData<Product>(product(1, 1), ActionType(action)));
        if (refreshes) {
            QTRY_VERIFY(!asked.isEmpty());
        } else {
            // That nothing happens cannot be waited for with QTRY, so this branch lets the queued
            // turns run and then a little time pass before it looks.
            test::letTurnsPass();
            QTest::qWait(100); // a while in which a refresh would have asked
        }
        QCOMPARE(!asked.isEmpty(), refreshes);
    }

    void entriesByRole_data()
    {
        QTest::addColumn<bool>("isManager");
        QTest::newRow("seller") << false;
        QTest::newRow("manager") << true;
    }
    // Builds both the list page and the table for the same user, so the two places that offer
    // changes to products are held to the same rule.
    void entriesByRole()
    {
        QFETCH(bool, isManager);
        test::FeatureFixture fixture(servicesFor(isManager ? manager() : seller()));
        ProductListPage page(fixture.context(), {});
        QCOMPARE(page.commandNames().contains(u"saleInApp"_s), isManager);
        QCOMPARE(page.commandNames().contains(u"Add"_s), isManager);
        QCOMPARE(page.statistics() != nullptr, isManager);
        ProductTableView table(fixture.context(), {});
        QCOMPARE(table.commandNames().contains(u"Edit"_s), isManager);
        QCOMPARE(table.commandNames().contains(u"Tools"_s), isManager);
        // columnOf() gives a negative number for a column the grid does not have, so this also
        // checks that the purchase column is absent for a seller and not merely hidden.
        QCOMPARE(table.grid()->columnOf(u"lastPurchasePrice"_s) >= 0, isManager);
        QVERIFY(table.commandNames().contains(u"Excel"_s));
        // Print is missing for the manager too, because these services carry no printGrid
        // function. embeddedKeys supplies one and then finds the entry in the table.
        QVERIFY(!table.commandNames().contains(u"Print"_s));
    }

    // The edit button of a card or tile only for those who may change products: a press there
    // opens the product's form; without the right the same spot is the card's, which opens the
    // product's details.
    void editButtonByRight_data()
    {
        QTest::addColumn<bool>("isManager");
        QTest::addColumn<int>("mode");
        // The three modes run once for each role, six rows in all.
        for (ListViewMode mode : {ListViewMode::ITEM, ListViewMode::TILE, ListViewMode::TILE1}) {
            QTest::addRow("manager, %s", qPrintable(enumName(mode))) << true << int(mode);
            QTest::addRow("seller, %s", qPrintable(enumName(mode))) << false << int(mode);
        }
    }
    void editButtonByRight()
    {
        QFETCH(bool, isManager);
        QFETCH(int, mode);
        test::FeatureFixture fixture(servicesFor(isManager ? manager() : seller()));
        // Both targets exist as routes for both users, so a wrong turn ends on a named route and
        // shows in the comparison.
        fixture.router = std::make_unique<Router>(
            test::fixtureRoutes()
            + QList<RouteDef> {{u"productForm"_s, u"/productForm"_s},
                               {u"productDetail"_s, u"/productDetail"_s}});
        fixture.router->go(u"/"_s);
        settingValues().productListView = mode;
        ProductListPage *page = fixture.show(new ProductListPage(fixture.context(), {}));
        QTRY_VERIFY_WITH_TIMEOUT(page->model()->recordCount() > 0, 10000);
        // Kept before the click, so the route's product can be compared with the one that stood
        // first at that moment.
        const Product first = page->model()->record(0);
        const QRect item = page->list()->visualRect(page->model()->index(0));
        // The layout is asked as if editing were allowed, for the seller as well, to find the spot
        // where the button would be. visualRect then mirrors the rectangle inside the item for a
        // right-to-left list; without it the click in Persian would land on the other side.
        const QRect edit = QStyle::visualRect(
            page->list()->layoutDirection(), item,
            productItemLayout(item, ListViewMode(mode), true).edit);
        QVERIFY(!edit.isEmpty());
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, edit.center());
        QTRY_VERIFY(fixture.router->current().name != u"root"_s);
        QCOMPARE(fixture.router->current().name,
                 isManager ? u"productForm"_s : u"productDetail"_s);
        // Opening the right page is not enough: the route has to carry the product that was
        // clicked.
        QCOMPARE(fixture.router->current().extra.value<Product>().id, first.id);
    }

    // A search that finds nothing ends the list with its message; an empty catalogue is asked
    // again a few times and then shows the same end.
    void searchFindsNothing()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        settingValues().productListView = int(ListViewMode::ITEM);
        ProductListPage *page = fixture.show(new ProductListPage(fixture.context(), {}));
        QTRY_VERIFY_WITH_TIMEOUT(page->model()->recordCount() > 0, 10000);
        QLineEdit *search = page->menu()->searchBar()->field();
        search->setFocus();
        QTest::keyClicks(search, u"zzzqqqxx"_s);
        QTest::keyClick(search, Qt::Key_Return);
        // The list has ended when it holds no record but still has a last row, and that row is the
        // End row. Testing for no records alone would also be true while the list is waiting for
        // its answer.
        const auto endShown = [page] {
            const int last = page->model()->rowCount() - 1;
            return page->model()->recordCount() == 0 && last >= 0
                && page->model()->rowKind(last) == PagedListModelBase::RowKind::End;
        };
        QTRY_VERIFY_WITH_TIMEOUT(endShown(), 10000);
        QCOMPARE(page->model()->index(page->model()->rowCount() - 1).data().toString(),
                 noMoreItemsText());
    }
    void emptyCatalogueRetriesAFewTimes()
    {
        m_server.setRoad(WorkMode::Offline, true);
        test::FeatureFixture fixture(servicesFor(manager()));
        // The last option is the number of retries the case expects, 3. The page is not shown, so
        // the refresh below is what starts the asking.
        ProductListPage page(fixture.context(), {false, {}, 20, 3});
        page.model()->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(page.emptyRetriesMade(), 3, 5000);
        // The list ended with its message: no retry is left to go.
        QTRY_VERIFY(page.model()->rowCount() > 0);
        // Checked again once the list has rows, so a fourth try made in the meantime would be
        // seen.
        QCOMPARE(page.emptyRetriesMade(), 3);
        // Then the list ends with its message, no longer waiting.
        QTRY_VERIFY(page.model()->rowCount() > 0);
        const int last = page.model()->rowCount() - 1;
        QCOMPARE(page.model()->rowKind(last), PagedListModelBase::RowKind::End);
        QCOMPARE(page.model()->index(last).data().toString(), noMoreItemsText());
    }

    // ---- the table ----

    void tablePages_data()
    {
        // A page holds 1000 products, and a full page is the sign that there may be more. So 999
        // ends after one page, while exactly 1000 needs a second, empty one to find the end, and
        // 2500 ends with the half-full third.
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("999") << 999 << QList<int> {1};
        QTest::newRow("1000") << 1000 << QList<int> {1, 2};
        QTest::newRow("2500") << 2500 << QList<int> {1, 2, 3};
    }
    void tablePages()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, pages);
        // Reset first and grown afterwards in a separate request, so the growth starts from the
        // seed and not from what a previous case had added.
        m_server.peer.control({{u"catalogue"_s, QJsonObject {{u"reset"_s, true}}}});
        m_server.peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, count}}}});
        // The number is read back from the server, because the expected pages hold for exactly
        // this count. When the seed alone is larger than the case asks for, the case is skipped
        // and not judged by the wrong figures.
        const int stored = int(test::serverRows(m_server.peer, u"products"_s).size());
        QVERIFY(stored >= count);
        if (stored != count)
            QSKIP("the seed holds more products than the case");
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductTableView table(fixture.context(), {});
        QSignalSpy loaded(table.screen(), &GridScreenController::loaded);
        QVERIFY(loaded.wait(30000));
        // The list of requested pages is compared and not just its length, so a page asked twice
        // or out of order fails as well.
        QCOMPARE(table.screen()->requestedPages(), pages);
        QCOMPARE(table.grid()->model()->passingCount(), count);
    }

    // Read from the catalogue in parts, the pages end with every product once, in the order
    // of the sort asked (equal keys in catalogue order), the loaded records beside their rows.
    void tablePagesFromTheCatalogue_data()
    {
        QTest::addColumn<int>("sort");
        QTest::newRow("update date") << int(SortFieldName::updateDate);
        QTest::newRow("name") << int(SortFieldName::name);
        QTest::newRow("id") << int(SortFieldName::id);
    }
    void tablePagesFromTheCatalogue()
    {
        QFETCH(int, sort);
        m_server.setRoad(WorkMode::Offline, true);
        settingValues().productListSort = sort;
        const ProductCatalog catalog;
        catalog.clear();
        // In catalogue order from the highest id down; names and dates shared by pairs.
        constexpr int count = 2150;
        // Saved from id 2150 down to 1, so catalogue order is the reverse of id order. A table
        // that simply kept the stored order would fail the sort by id.
        QList<Product> stored;
        for (qint64 id = count; id >= 1; --id) {
            // Gives each key to exactly two products, 1075 ids apart, and scatters the keys. For
            // id 1 the key is 7919 % 1075 = 394, and id 1076 gets 394 as well. These pairs are
            // what put the order of equal keys to the test.
            const qint64 key = id * 7919 % (count / 2);
            // The key is padded to four digits, as in "p0394", so comparing the names as text
            // gives the same order as comparing the numbers.
            Product p = createProductWith(id, u"p%1"_s.arg(key, 4, 10, QChar(u'0')));
            // One step of the key is 1000 microseconds, so different keys are a full millisecond
            // apart and would remain distinct if the date were kept in milliseconds.
            p.updateDate = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'000 + key * 1000);
            p.value = 1;
            stored << p;
        }
        catalog.save(stored);
        QList<Product> expected = stored;
        // The sort must be stable, because equal keys are expected in the order they were saved:
        // of the pair with key 394, id 1076 comes before id 1. A plain std::sort could leave such
        // pairs either way round and make the expectation itself unreliable.
        std::stable_sort(expected.begin(), expected.end(), [sort](const Product &a, const Product &b) {
            switch (SortFieldName(sort)) {
            case SortFieldName::name:
                return a.name < b.name;
            case SortFieldName::id:
                return a.id < b.id;
            case SortFieldName::updateDate:
                break;
            }
            return a.updateDate < b.updateDate;
        });
        test::FeatureFixture fixture(servicesFor(manager()));
        // The fourth option, 0, leaves the periodic refresh out, so the table changes through its
        // load alone.
        ProductTableView table(fixture.context(), {false, {}, {}, 0, 5000});
        QSignalSpy loaded(table.screen(), &GridScreenController::loaded);
        QVERIFY(loaded.wait(30000));
        // 2150 products at 1000 a page make two full pages and one of 150, and that short page
        // ends the reading.
        QCOMPARE(table.screen()->requestedPages(), (QList<int> {1, 2, 3}));
        GridModel *model = table.grid()->model();
        QCOMPARE(model->displayedCount(), count);
        QCOMPARE(table.loadedProducts().size(), count);
        // Goes through every row, because a product lost or doubled where two pages meet would
        // leave most of the others looking right. The row and the loaded record at the same index
        // must name the same product, since the table relies on the two lists running side by
        // side.
        for (int r = 0; r < count; ++r) {
            const qint64 id = expected.at(r).id;
            QCOMPARE(qint64(gridCellNumber(model->displayedRow(r).value(u"id"_s))), id);
            QCOMPARE(table.loadedProducts().at(r).id, id);
        }
    }

    // The refresh brings the catalogue's changes into the table without reading the list
    // again: the loaded record at once, its row when in sight or as it comes into sight; a
    // catalogue cleared and filled again reads the list again.
    void refreshPatchesChangedProducts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("refilled");
        QTest::newRow("in sight") << 0 << false;
        QTest::newRow("further down") << 150 << false;
        QTest::newRow("catalogue filled again") << 150 << true;
    }
    void refreshPatchesChangedProducts()
    {
        QFETCH(int, row);
        QFETCH(bool, refilled);
        m_server.setRoad(WorkMode::Offline, true);
        const ProductCatalog catalog;
        catalog.clear();
        QList<Product> stored;
        // Each product has its own stock and price, none of them 777 or 4321, so the changed
        // values can have come from the refresh alone.
        for (qint64 id = 1; id <= 200; ++id) {
            Product p = createProductWith(id, u"p%1"_s.arg(id));
            p.value = double(id);
            p.price = 1000 + double(id);
            stored << p;
        }
        catalog.save(stored);
        test::FeatureFixture fixture(servicesFor(manager()));
        // Refreshed by hand below: no timer to wait for.
        ProductTableView *table
            = fixture.show(new ProductTableView(fixture.context(), {false, {}, {}, 0, 5000}));
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && table->grid()->model()->passingCount() == 200, 10000);
        GridModel *model = table->grid()->model();
        QTableView *view = table->grid()->view();
        // The view has to be laid out before rowAt() tells anything about which rows are in sight.
        QTRY_VERIFY(view->rowAt(0) == 0);
        // The row at the lower edge of the viewport is the last one in sight. The comparison that
        // follows confirms that the case's row, 0 or 150, really lies where its name says, so a
        // much taller window would fail here and not further down.
        const bool inSight = row <= view->rowAt(view->viewport()->height() - 1);
        QCOMPARE(inSight, row == 0);
        const qint64 id = qint64(gridCellNumber(model->displayedRow(row).value(u"id"_s)));
        // Reads the cell through the model each time it is called, so it can be polled by the QTRY
        // checks at the end.
        const auto cell = [&](const QString &field) {
            return gridCellNumber(model->displayedRow(row).value(field));
        };
        Product changed = *catalog.get(id).data();
        changed.value = 777;
        changed.price = 4321;
        if (refilled) {
            // The same products are saved again with the one change, so the table cannot tell what
            // is different and has to read the list anew. The ids start at 1, hence the index id -
            // 1.
            catalog.clear();
            stored[qsizetype(id - 1)] = changed;
            catalog.save(stored);
        } else {
            catalog.put(changed);
        }
        // Set up after the first load and before the refresh, so it counts loads started by the
        // refresh. The count is compared right after the call: one for the refilled catalogue,
        // none for a single changed product.
        QSignalSpy started(table->screen(), &GridScreenController::loadStarted);
        table->refreshValues();
        QCOMPARE(started.size(), refilled ? 1 : 0);
        // For the refilled catalogue this waits for the new load to end; in the other cases the
        // condition already holds.
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && model->passingCount() == 200, 10000);
        const QList<Product> products = table->loadedProducts();
        const auto loaded = std::find_if(products.cbegin(), products.cend(),
                                         [id](const Product &p) { return p.id == id; });
        QVERIFY(loaded != products.cend());
        // The loaded record has to be new before the row is scrolled to. What reads the loaded
        // products, such as the labels page, must not depend on what the user has scrolled past.
        QCOMPARE(loaded->value, 777.0);
        QCOMPARE(loaded->price, 4321.0);
        // A row out of sight may still hold its old cells at this point. Bringing it into the
        // viewport is what makes the table fill in the new ones.
        if (!inSight)
            view->scrollTo(model->index(row, 0));
        QTRY_COMPARE(cell(u"value"_s), 777.0);
        QCOMPARE(cell(u"price"_s), 4321.0);
    }

    // A fill puts more products between two refreshes than the catalogue keeps notes of: the
    // pane keeps its rows, patches the changed one and takes the new ones at its end.
    void refreshBeyondTheNotesKeepsTheRows()
    {
        const ProductCatalog catalog;
        const QList<Product> stored = storeProducts(catalog, 200);
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductTableView *table
            = fixture.show(new ProductTableView(fixture.context(), {false, {}, {}, 0, 5000}));
        GridModel *model = table->grid()->model();
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading() && model->passingCount() == 200,
                                 10000);
        QTRY_VERIFY(table->grid()->view()->rowAt(0) == 0);
        const qint64 first = qint64(gridCellNumber(model->displayedRow(0).value(u"id"_s)));
        // The first displayed product is changed before the flood of writes, so its change is
        // among the oldest and would be the first to drop out of any limited record of changes.
        Product changed = *catalog.get(first).data();
        changed.value = 777;
        catalog.put(changed);
        // Writes 70,000 times without changing a value. The index runs from 1 to 199, so the
        // product at index 0 is not written again and keeps the change made above.
        for (int n = 0; n < 70'000; ++n)
            catalog.put(stored.at(1 + n % 199));
        catalog.save({createProductWith(201, u"p201"_s), createProductWith(202, u"p202"_s)});
        // The two spies tell a patch from a reload: no load may start, and the model may not be
        // reset, which would cost the user the current row and the scroll position.
        QSignalSpy started(table->screen(), &GridScreenController::loadStarted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        table->refreshValues();
        // The 200 rows kept plus the two new ones.
        QTRY_COMPARE(model->passingCount(), 202);
        QTRY_COMPARE(gridCellNumber(model->displayedRow(0).value(u"value"_s)), 777.0);
        QCOMPARE(started.size(), 0);
        QCOMPARE(reset.size(), 0);
    }

    // A refresh that changes every loaded product is taken over several turns: each product
    // ends with its new value, and each row shows it once in sight, none left out.
    void refreshOfManyChangesTakesThemAll()
    {
        const ProductCatalog catalog;
        constexpr int count = 5000;
        const QList<Product> stored = storeProducts(catalog, count);
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductTableView *table
            = fixture.show(new ProductTableView(fixture.context(), {false, {}, {}, 0, 5000}));
        GridModel *model = table->grid()->model();
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading() && model->passingCount() == count,
                                 20000);
        // Each value is made from the id, 1000 + id, so every row can be checked by itself,
        // whatever order the table shows them in.
        for (Product p : std::as_const(stored)) {
            p.value = 1000 + double(p.id);
            catalog.put(p);
        }
        table->refreshValues();
        // True once all 5000 loaded records carry their new value. The size is compared first, so
        // a list that lost products on the way cannot pass with the rest.
        const auto allTaken = [&] {
            const QList<Product> &loaded = table->loadedProducts();
            return loaded.size() == count
                   && std::all_of(loaded.cbegin(), loaded.cend(), [](const Product &p) {
                          return p.value == 1000 + double(p.id);
                      });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allTaken(), 20000);
        QCOMPARE(model->passingCount(), count);
        QTableView *view = table->grid()->view();
        // Brings the row into sight if it is not there yet and then says whether it shows its new
        // value. It scrolls only for rows outside the viewport, so repeated polling does not move
        // the view each time. A bottom of -1 means there is no row at the lower edge, and no lower
        // limit applies.
        const auto shownAnew = [&](int r) {
            const int top = view->rowAt(0), bottom = view->rowAt(view->viewport()->height() - 1);
            if (r < top || (bottom >= 0 && r > bottom))
                view->scrollTo(model->index(r, 0), QAbstractItemView::PositionAtTop);
            const GridRowData row = model->displayedRow(r);
            return gridCellNumber(row.value(u"value"_s))
                == 1000 + gridCellNumber(row.value(u"id"_s));
        };
        // Every row gets its own wait, as rows are filled in when they come into sight. The row
        // number goes into the message, since the loop would otherwise not say which of the 5000
        // failed.
        for (int r = 0; r < count; ++r)
            QTRY_VERIFY2_WITH_TIMEOUT(shownAnew(r), qPrintable(QString::number(r)), 10000);
    }

    // Embedded: a read-only picker with nothing to print, export or label, whose Enter or double
    // click adds the current product and whose Arrow Up on the first row goes back to the
    // search field.
    void embeddedKeys_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double click") << true;
    }
    void embeddedKeys()
    {
        QFETCH(bool, doubleClick);
        FeatureServices services = servicesFor(manager());
        // As the program gives it, so that Print would be offered if the picker offered it.
        services.printGrid = [](DataGrid *, PageContext, QString, bool) -> QCoro::Task<void> {
            co_return;
        };
        test::FeatureFixture fixture(services);
        QList<Product> added;
        // The options make the table embedded and give it the function to call with the product
        // picked; here it collects what it is given.
        ProductTableView *table = fixture.show(new ProductTableView(
            fixture.context(), {true, {}, [&added](const Product &p) { added.append(p); }}));
        for (const QString &absent :
             {u"direction"_s, u"Print"_s, u"Excel"_s, u"Barcode"_s, u"Tools"_s, u"Edit"_s})
            QVERIFY2(!table->commandNames().contains(absent), qPrintable(absent));
        // The ordinary table with the same services does offer Print and Excel, so their absence
        // above is due to embedding and not to missing services or rights.
        ProductTableView home(fixture.context(), {});
        QVERIFY(home.commandNames().contains(u"Print"_s));
        QVERIFY(home.commandNames().contains(u"Excel"_s));
        QCOMPARE(table->gridKey(), u"productList"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && table->grid()->model()->passingCount() > 1, 10000);
        QVERIFY(!table->grid()->isCellEditing());
        QTableView *view = table->grid()->view();
        view->setFocus();
        // Uses the second row, so that a table which simply handed over its first product would be
        // found out.
        const QModelIndex second = table->grid()->model()->index(1, table->grid()->columnOf(u"name"_s));
        view->setCurrentIndex(second);
        if (doubleClick) {
            const QPoint at = view->visualRect(second).center();
            // A real double click begins with a single one, so both are sent. Exactly one product
            // must be added in the end, which means the first click alone adds nothing.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(view, Qt::Key_Return);
        }
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().id,
                 qint64(gridCellNumber(table->grid()->model()->displayedRow(1).value(u"id"_s))));
        // The grid stays read-only: the gesture edited nothing.
        QVERIFY(!table->grid()->cellEditor());
        // Back to the first row, since Arrow Up leaves the grid from there; on the second row it
        // would be an ordinary move.
        view->setCurrentIndex(table->grid()->model()->index(0, table->grid()->columnOf(u"name"_s)));
        QTest::keyClick(view, Qt::Key_Up);
        QTRY_VERIFY(table->menu()->searchBar()->field()->hasFocus());
    }

    // Over a catalogue matched away from the typing, Enter after the words asks for no second
    // match of them, so Down, which settles a match first, has none to make on the interface
    // thread and goes to the first row of what was typed.
    void enterAfterTypingMatchesOnce()
    {
        const ProductCatalog catalog;
        // "p2000" is p2000 and p20000.
        constexpr qint64 count = 20000;
        // Ties the size of the catalogue to the model's threshold. If the threshold were raised
        // above 20000, matching would no longer run away from the typing and the case would prove
        // nothing, so the build stops instead.
        static_assert(count >= GridModel::filterAwayFrom);
        storeProducts(catalog, count);
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductTableView *table = fixture.show(new ProductTableView(fixture.context(), {true}));
        GridModel *model = table->grid()->model();
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && model->passingCount() == count, 20000);
        QLineEdit *field = table->menu()->searchBar()->field();
        field->setFocus();
        QTest::keyClicks(field, u"p2000"_s);
        // Waits for the match of the last key typed. Both conditions are needed: the count could
        // be an older match's while a newer one is still pending.
        QTRY_VERIFY_WITH_TIMEOUT(!model->filterPending() && model->passingCount() == 2, 10000);
        QTest::keyClick(field, Qt::Key_Return);
        // Deliberately a plain QVERIFY: had Enter started another match, it would be pending at
        // this very moment, and a QTRY would wait it out and hide it.
        QVERIFY(!model->filterPending());
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(model->passingCount(), 2);
        QCOMPARE(table->grid()->view()->currentIndex().row(), 0);
        // Other words are matched again.
        QTest::keyClicks(field, u"0"_s);
        QTest::keyClick(field, Qt::Key_Return);
        // The field now reads "p20000", which fits one product, so here Enter must lead to a new
        // match and the count goes from 2 to 1.
        QTRY_VERIFY_WITH_TIMEOUT(!model->filterPending() && model->passingCount() == 1, 10000);
    }

    // Fitting the columns to their cells (Best Fit, or a window narrower than 700 after a
    // load) never takes the row column below the room of its buttons; a wide window that built
    // the table hidden (the pane not yet chosen) keeps the columns' own widths.
    void fittedColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hiddenAtLoad");
        QTest::addColumn<bool>("bestFit");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("wide, built hidden") << 1280 << true << false << false;
        QTest::newRow("wide, Best Fit") << 1280 << false << true << true;
        QTest::newRow("narrow window") << 600 << false << false << true;
    }
    void fittedColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, hiddenAtLoad);
        QFETCH(bool, bestFit);
        QFETCH(bool, fitted);
        test::FeatureFixture fixture(servicesFor(manager()), width);
        // Built and put into the layout by hand and not through fixture.show(), so that the case
        // decides whether the window is visible while the table loads.
        auto *table = new ProductTableView(fixture.context(), {});
        fixture.window->layout()->addWidget(table);
        if (!hiddenAtLoad)
            fixture.window->show();
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && table->grid()->model()->passingCount() > 0, 10000);
        // Lets whatever the end of the load has queued run while the window is still hidden.
        // Showing it earlier would spoil the hidden case.
        test::letTurnsPass();
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        if (bestFit)
            table->triggerCommand(u"Best Fit"_s);
        QApplication::processEvents();
        DataGrid *grid = table->grid();
        const int rowColumn = 0; // the row's check box and buttons
        QVERIFY(grid->column(rowColumn).rowActions.testFlag(GridRowAction::Edit));
        // Holds in all three cases: fitting may narrow a column of text, but the first column's
        // content is buttons, and its minWidth is the room they need.
        QVERIFY2(grid->view()->columnWidth(rowColumn) >= grid->column(rowColumn).minWidth,
                 qPrintable(QString::number(grid->view()->columnWidth(rowColumn))));
        // The code column's own width, as the grid's columns give it.
        double ownWidth = 0;
        for (const GridColumn &c : productGridColumns(false, AppRoles::MANAGER))
            if (c.field == u"code"_s)
                ownWidth = c.width;
        // A fitted column is recognised by a width other than the one in the column definitions.
        // The comparison runs both ways: the wide window built hidden must have exactly the
        // defined width, the other two must not.
        QCOMPARE(grid->view()->columnWidth(grid->columnOf(u"code"_s)) != int(ownWidth), fitted);
    }

    // A product updated elsewhere shows its stock in its row; one added reloads the rows.
    void tableFollowsResults()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductTableView table(fixture.context(), {});
        QTRY_VERIFY_WITH_TIMEOUT(!table.screen()->isLoading()
                                     && table.grid()->model()->passingCount() > 0, 10000);
        GridModel *model = table.grid()->model();
        // A sample product is given the id of the first row, since the table finds the row to
        // change by id. The other fields of the sample need not match what the server holds.
        Product changed = product(qint64(gridCellNumber(model->displayedRow(0).value(u"id"_s))), 1);
        changed.value = 4242;
        auto *results = fixture.scope->notifier(productResultProvider);
        results->publish(ApiResultData<Product>(changed, ActionType::UPDATE));
        // Compared without waiting: an update is written into the row during publish() itself.
        QCOMPARE(gridCellNumber(model->displayedRow(0).value(u"value"_s)), 4242.0);
        QSignalSpy started(table.screen(), &GridScreenController::loadStarted);
        results->publish(ApiResultData<Product>(changed, ActionType::ADD));
        // An added product has no row to patch and its place depends on the sort, so the table
        // starts one new load.
        QCOMPARE(started.size(), 1);
    }

    // A row edited and left stores its price on the server; a name emptied is refused.
    void rowSavedOnServer()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        ProductTableView *table = fixture.show(new ProductTableView(fixture.context(), {}));
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && table->grid()->model()->passingCount() > 0, 10000);
        QVERIFY(!table->grid()->isCellEditing());
        table->triggerCommand(u"Edit"_s);
        QVERIFY(table->grid()->isCellEditing());
        GridModel *model = table->grid()->model();
        const qint64 id = qint64(gridCellNumber(model->displayedRow(0).value(u"id"_s)));
        // The name is emptied directly in the model and the row saved by an explicit call, so this
        // case tests saving itself; badCellsRefused covers the same refusal through the editor.
        model->setCell(0, u"name"_s, u""_s, true);
        QCOMPARE(QCoro::waitFor(table->saveRow(0)), false);
        model->setCell(0, u"name"_s, u"نام تازه"_s, true);
        // Name and price are changed together, because the refused attempt left its empty name
        // behind as the thing to put right before the row can be saved.
        model->setCell(0, u"price"_s, 4321.0, true);
        QCOMPARE(QCoro::waitFor(table->saveRow(0)), true);
        // Reads the server's own rows, so an edit that stayed in the grid would not pass.
        for (const QJsonValue &row : test::serverRows(m_server.peer, u"products"_s))
            if (row[u"id"_s].toInteger() == id) {
                QCOMPARE(row[u"price"_s].toDouble(), 4321.0);
                QCOMPARE(row[u"name"_s].toString(), u"نام تازه"_s);
            }
    }

    // What the row would store is refused when the row is left: letters or "1.5.2" in the
    // price, an emptied name. The message is the profile's, nothing is sent, and the row shows
    // what is stored.
    void badCellsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("letters in price")
            << u"price"_s << u"abc"_s << u"قیمت فروش: عدد نیست"_s << false;
        QTest::newRow("1.5.2 in price")
            << u"price"_s << u"1.5.2"_s << u"قیمت فروش: عدد نیست"_s << false;
        QTest::newRow("name emptied")
            << u"name"_s << QString() << u"لطفا نام را تعیین کنید"_s << false;
        // The right is asked again when the row is saved.
        QTest::newRow("right withdrawn") << u"price"_s << u"500"_s << u"دسترسی ندارید"_s << true;
    }
    void badCellsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, withdrawn);
        WithdrawableTable t;
        QTRY_VERIFY_WITH_TIMEOUT(t.loaded(), 10000);
        ProductTableView *table = t.table;
        AppMessenger &messages = t.messages;
        table->triggerCommand(u"Edit"_s);
        // The right goes after the table has been unlocked, so editing is already possible and the
        // refusal must come from the check made when the row is saved.
        if (withdrawn)
            *t.access = seller();
        GridModel *model = table->grid()->model();
        const GridRowData before = model->displayedRow(0);
        const int updates = m_server.peer.requestCount(u"ProductUpdate"_s);
        QSignalSpy saved(table, &ProductTableView::rowSaved);
        QTableView *view = table->grid()->view();
        view->setFocus();
        QVERIFY(table->grid()->editCell(0, field));
        auto *editor = qobject_cast<QLineEdit *>(table->grid()->cellEditor());
        QVERIFY(editor);
        editor->selectAll();
        // Deletes the selected text with a key, because the case with nothing to type would
        // otherwise leave the old name in place.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Escape);
        // Moving to another row is what saves the edited one; the keys before it just finish the
        // cell. This is why the table needs a second row.
        view->setCurrentIndex(model->index(1, table->grid()->columnOf(u"name"_s)));
        QTRY_COMPARE(messages.text(), message);
        // The refused text is gone from the grid as well, so the row does not go on showing a
        // price the server does not have.
        QCOMPARE(model->displayedRow(0).value(field), before.value(field));
        test::letTurnsPass();
        QTest::qWait(100); // a while in which nothing may be saved
        QVERIFY(saved.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"ProductUpdate"_s), updates);
    }

    // Tools refused in the table itself: no row checked, or the right withdrawn while the
    // dialog was open. The message is the profile's, no request
    // goes out and no price changes.
    void bulkToolRefused_data()
    {
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row checked") << 0 << u"10"_s << false << u"هیچ ردیفی انتخاب نشده"_s;
        QTest::newRow("right withdrawn") << 2 << u"10"_s << true << u"دسترسی ندارید"_s;
    }
    void bulkToolRefused()
    {
        QFETCH(int, checked);
        QFETCH(QString, percent);
        QFETCH(bool, withdrawn);
        QFETCH(QString, message);
        WithdrawableTable t;
        QTRY_VERIFY_WITH_TIMEOUT(t.loaded(), 10000);
        ProductTableView *table = t.table;
        AppMessenger &messages = t.messages;
        // All product rows are kept and compared whole at the end, so a change to any field of any
        // product counts, not just a price of the checked ones.
        const QJsonArray pricesBefore = test::serverRows(m_server.peer, u"products"_s);
        const int asked = m_server.peer.requestCount(u"ProductUpdateTools"_s);
        // With 0 checked the loop does nothing, and the tool has to refuse for lack of rows.
        for (int r = 0; r < checked; ++r)
            table->grid()->model()->setChecked(r, true);
        QSignalSpy done(table, &ProductTableView::bulkToolDone);
        table->triggerCommand(u"Tools"_s);
        QTRY_VERIFY(ItemListSheet::current());
        auto *priceTool = ItemListSheet::current()->findChild<IconTextTile *>(u"toolPrice"_s);
        QVERIFY(priceTool);
        QTest::mouseClick(priceTool, Qt::LeftButton, {}, priceTool->rect().center());
        TwoNumberDialog *dialog = nullptr;
        // The dialog is looked up under the fixture's window and must be visible too; the
        // assignment inside the condition leaves it in the pointer for the steps below.
        QTRY_VERIFY((dialog = t.fixture.window->findChild<TwoNumberDialog *>()) && dialog->isVisible());
        dialog->firstField()->selectAll();
        dialog->firstField()->insert(percent); // as typed: key clicks know no Persian letters
        // The tool was offered and its dialog opened with the right in place. Taking it now shows
        // that the right is asked once more after the dialog is confirmed.
        if (withdrawn)
            *t.access = seller();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The signal comes once even for a refusal, with false as its argument, so whoever waits
        // for the tool's end is told in both cases.
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QTRY_COMPARE(messages.text(), message);
        QCOMPARE(m_server.peer.requestCount(u"ProductUpdateTools"_s), asked);
        QCOMPARE(test::serverRows(m_server.peer, u"products"_s), pricesBefore);
    }

    // The price tool's dialog takes only numbers: a text that is none keeps the dialog open
    // with the field marked and its reason under it, the text as typed; nothing is sent.
    void bulkToolDialogRefuses_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("round");
        QTest::addColumn<bool>("percentRefused");
        QTest::addColumn<bool>("roundRefused");
        QTest::newRow("percent with a comma as the decimal sign")
            << u"12,5"_s << u"10"_s << true << false;
        QTest::newRow("percent in letters") << u"ده"_s << u"10"_s << true << false;
        QTest::newRow("percent sign") << u"5%"_s << u"10"_s << true << false;
        QTest::newRow("round with two points") << u"10"_s << u"1.5.2"_s << false << true;
        // The comma is refused as a decimal sign, so "1,50" is not read as 1.5 or 150, and a round
        // below zero is refused as well. Both fields must be marked at once and not one after the
        // other.
        QTest::newRow("both") << u"1,50"_s << u"-5"_s << true << true;
    }
    void bulkToolDialogRefuses()
    {
        QFETCH(QString, percent);
        QFETCH(QString, round);
        QFETCH(bool, percentRefused);
        QFETCH(bool, roundRefused);
        WithdrawableTable t;
        QTRY_VERIFY_WITH_TIMEOUT(t.loaded(), 10000);
        ProductTableView *table = t.table;
        const QJsonArray pricesBefore = test::serverRows(m_server.peer, u"products"_s);
        const int asked = m_server.peer.requestCount(u"ProductUpdateTools"_s);
        // One row is checked, so that the typed numbers are the one thing left to refuse.
        table->grid()->model()->setChecked(0, true);
        QSignalSpy done(table, &ProductTableView::bulkToolDone);
        table->triggerCommand(u"Tools"_s);
        QTRY_VERIFY(ItemListSheet::current());
        auto *priceTool = ItemListSheet::current()->findChild<IconTextTile *>(u"toolPrice"_s);
        QVERIFY(priceTool);
        QTest::mouseClick(priceTool, Qt::LeftButton, {}, priceTool->rect().center());
        TwoNumberDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = t.fixture.window->findChild<TwoNumberDialog *>()) && dialog->isVisible());
        dialog->firstField()->selectAll();
        dialog->firstField()->insert(percent); // as typed: key clicks know no Persian letters
        dialog->secondField()->selectAll();
        dialog->secondField()->insert(round);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Checked at once: a dialog that accepted the text would have closed on the click.
        QVERIFY(dialog->isVisible());
        QCOMPARE(hasFieldError(dialog->firstField()), percentRefused);
        QCOMPARE(hasFieldError(dialog->secondField()), roundRefused);
        QCOMPARE(dialog->firstError()->isVisibleTo(dialog), percentRefused);
        QCOMPARE(dialog->secondError()->isVisibleTo(dialog), roundRefused);
        // The percent cases share one reason, so its exact text is compared. The round is refused
        // for different reasons, "1.5.2" is no number and "-5" is below zero, so there it is
        // enough that some reason is given.
        if (percentRefused)
            QCOMPARE(dialog->firstError()->text(), numberRefusalText(NumberRefusal::NotANumber));
        if (roundRefused)
            QVERIFY(!dialog->secondError()->text().isEmpty());
        QCOMPARE(dialog->firstField()->text(), percent);
        QCOMPARE(dialog->secondField()->text(), round);
        QVERIFY(done.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"ProductUpdateTools"_s), asked);
        QCOMPARE(test::serverRows(m_server.peer, u"products"_s), pricesBefore);

        // Put right, it goes: the marks go with the edit.
        dialog->firstField()->selectAll();
        // Typed with keys, because it is the user's edit that has to take the mark away; the mark
        // is checked before the button is pressed.
        QTest::keyClicks(dialog->firstField(), u"10"_s);
        dialog->secondField()->selectAll();
        QTest::keyClicks(dialog->secondField(), u"10"_s);
        QVERIFY(!hasFieldError(dialog->firstField()));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        // Exactly one request more than at the start, so the refused attempt sent nothing and the
        // corrected one went out once.
        QCOMPARE(m_server.peer.requestCount(u"ProductUpdateTools"_s), asked + 1);
    }

    // A server that answers "res": false has not applied the change, and the table says so.
    void bulkToolRefusedByTheServer()
    {
        WithdrawableTable t;
        QTRY_VERIFY_WITH_TIMEOUT(t.loaded(), 10000);
        ProductTableView *table = t.table;
        // The answer is well-formed and carries no error, so the refusal can be recognised by the
        // value of "res" alone.
        const QJsonObject declined {
            {u"data"_s, QJsonObject {{u"ProductUpdateTools"_s, QJsonObject {{u"res"_s, false}}}}}};
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"answer"_s},
                                                         {u"operation"_s, u"ProductUpdateTools"_s},
                                                         {u"body"_s, declined}}}});
        table->grid()->model()->setChecked(0, true);
        QSignalSpy done(table, &ProductTableView::bulkToolDone);
        const QList<qint64> checked = checkedProductIds(*table->grid()->model());
        // Sends the request without going through the dialog. The round is left empty, which is
        // allowed and counts as 0.
        QCOMPARE(QCoro::waitFor(table->sendBulkTool(priceChangeRequest(u"10"_s, QString(), checked))),
                 false);
        QCOMPARE(done.size(), 1);
        QTRY_COMPARE(t.messages.text(), bulkToolRefusedText());
    }

    void bulkRequests_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QList<qint64>>("items");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<double>("data");
        // Action 2 is the price change, whose second text becomes data; action 1 is the visitor's
        // amount, which has no second text and sends data as 0.
        QTest::newRow("price") << 2 << u"10"_s << u"100"_s << QList<qint64> {1, 2} << true << 100.0;
        QTest::newRow("price, round not a number") << 2 << u"10"_s << u"x"_s << QList<qint64> {1} << false << 0.0;
        QTest::newRow("price, round left empty") << 2 << u"10"_s << QString() << QList<qint64> {1} << true << 0.0;
        // A negative percent is allowed, and the round is read in Persian digits with the Persian
        // thousands mark, giving 1000. The comma in the next case is refused, as its meaning would
        // be open.
        QTest::newRow("price, a lower price") << 2 << u"-10"_s << u"۱٬۰۰۰"_s << QList<qint64> {1} << true << 1000.0;
        QTest::newRow("price, comma as the decimal sign") << 2 << u"12,5"_s << u"1"_s << QList<qint64> {1} << false << 0.0;
        QTest::newRow("price, no row") << 2 << u"10"_s << u"1"_s << QList<qint64> {} << false << 0.0;
        QTest::newRow("price, percent letters") << 2 << u"ab"_s << u"1"_s << QList<qint64> {1} << false << 0.0;
        QTest::newRow("visitor") << 1 << u"۵"_s << QString() << QList<qint64> {3} << true << 0.0;
        QTest::newRow("visitor, nothing typed") << 1 << QString() << QString() << QList<qint64> {3} << false << 0.0;
    }
    void bulkRequests()
    {
        QFETCH(int, action);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QList<qint64>, items);
        QFETCH(bool, sent);
        QFETCH(double, data);
        // Both builders return the same pair, a request or a message, so one set of checks serves
        // the two actions.
        const BulkToolRequest tool = action == 1 ? visitorAmountRequest(first, items)
                                                 : priceChangeRequest(first, second, items);
        QCOMPARE(bool(tool.request), sent);
        // A request and a message exclude each other: what is to be sent has no message, and what
        // is refused has one to show.
        QCOMPARE(tool.message.isEmpty(), sent);
        if (!sent)
            return;
        QCOMPARE(tool.request->action, action);
        QCOMPARE(tool.request->data, data);
        const JsonMap json = productBulkUpdateToJson(*tool.request);
        // The keys are compared as a list, so their order in the request is fixed along with their
        // names.
        QCOMPARE(json.keys(), (QStringList {u"action"_s, u"value"_s, u"data"_s, u"items"_s}));
        QCOMPARE(json.toObject().value(u"items"_s).toArray().size(), items.size());
    }

    void bulkAnswer_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("done");
        // An answer without "res" counts as done; it takes an explicit false to report a refusal.
        // Reading a missing value as false would turn such answers into failures.
        QTest::newRow("no res") << QJsonObject {} << true;
        QTest::newRow("res false") << QJsonObject {{u"res"_s, false}} << false;
        QTest::newRow("res true") << QJsonObject {{u"res"_s, true}} << true;
    }
    void bulkAnswer()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, done);
        QCOMPARE(readBulkUpdateResult(answer), done);
    }

    // On the server both checked products change; offline nothing is sent and it fails.
    void bulkPriceOnServer()
    {
        const QJsonArray before = test::serverRows(m_server.peer, u"products"_s);
        QVERIFY(before.size() >= 2);
        const qint64 a = before[0][u"id"_s].toInteger(), b = before[1][u"id"_s].toInteger();
        const double pa = before[0][u"price"_s].toDouble(), pb = before[1][u"price"_s].toDouble();
        // Action 2 with 10 percent and a round of 0, which leaves the result unrounded: a price of
        // 100 would become 110. QCOMPARE compares doubles with a small tolerance, so pa * 1.1 need
        // not match to the last bit.
        const ApiResult<bool> done = QCoro::waitFor(runProductBulkUpdate({2, 10, 0, {a, b}}));
        QVERIFY2(apiResultHasNoError(done), qPrintable(done.errorText().value_or(QString())));
        QCOMPARE(done.data().value_or(false), true);
        const QJsonArray after = test::serverRows(m_server.peer, u"products"_s);
        for (const QJsonValue &row : after) {
            if (row[u"id"_s].toInteger() == a)
                QCOMPARE(row[u"price"_s].toDouble(), pa * 1.1);
            if (row[u"id"_s].toInteger() == b)
                QCOMPARE(row[u"price"_s].toDouble(), pb * 1.1);
        }
        // Counted after the successful request, so the comparison at the end covers the offline
        // attempt and the empty one together.
        const int asked = m_server.peer.requestCount(u"ProductUpdateTools"_s);
        m_server.setRoad(WorkMode::Offline, true);
        const ApiResult<bool> offline = QCoro::waitFor(runProductBulkUpdate({2, 10, 0, {a}}));
        QCOMPARE(offline.errorText().value_or(QString()), test::RepositoryFixture::refusalFa());
        // Back to Online before the empty request, so that its error can come from the missing ids
        // and not from the road.
        m_server.setRoad(WorkMode::Online, true);
        const ApiResult<bool> empty = QCoro::waitFor(runProductBulkUpdate({2, 10, 0, {}}));
        QCOMPARE(empty.errorText().value_or(QString()), u"Data Required"_s);
        QCOMPARE(m_server.peer.requestCount(u"ProductUpdateTools"_s), asked);
    }

    // A table closed while its refresh and layout timers run: nothing calls into it after,
    // with short timers and with the program's 5 s ones, the clock taken past 10 s.
    void closedTableIsLeftAlone_data()
    {
        QTest::addColumn<int>("timerMs");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("10 ms timers") << 10 << 200;
        QTest::newRow("the program's 5 s") << 5000 << 10500;
    }
    void closedTableIsLeftAlone()
    {
        QFETCH(int, timerMs);
        QFETCH(int, waitMs);
        test::FeatureFixture fixture(servicesFor(manager()));
        // Both timers get the same interval, refresh first and layout second. The QPointer turns
        // null when the table is deleted, which is checked after the wait.
        QPointer<ProductTableView> table
            = new ProductTableView(fixture.context(), {false, {}, {}, timerMs, timerMs});
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading(), 10000);
        QVERIFY(table->screen()->refreshTimer().isActive());
        const QJsonObject savedBefore
            = fixture.settings.readJsonSetting(u"state.productListBerif"_s).value_or(QJsonObject());
        // A changed column width is what starts the layout timer. With the refresh timer already
        // running, both are now pending when the table goes.
        table->grid()->resizeColumn(2, 250);
        QVERIFY(table->screen()->layoutSaver()->timer().isActive());
        delete table.data();
        // The longer wait covers two rounds of the 5 s timers, so a call that came with the second
        // round would be met as well.
        QTest::qWait(waitMs); // past the table's own timers: the sanitizer reports any call into the deleted table
        QVERIFY(!table);
        // Nor did the pending layout save run.
        QCOMPARE(fixture.settings.readJsonSetting(u"state.productListBerif"_s)
                     .value_or(QJsonObject()),
                 savedBefore);
    }

    // "Barcode" hands the sheet a copy of the loaded products: what the sheet checks and
    // unchecks never reaches the table, which keeps its products and rows.
    void barcodeLeavesTheTable()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        fixture.router = std::make_unique<Router>(
            test::fixtureRoutes() + QList<RouteDef> {{u"barcode"_s, u"/barcode"_s}});
        fixture.router->go(u"/"_s);
        ProductTableView *table = fixture.show(new ProductTableView(fixture.context(), {}));
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && table->grid()->model()->passingCount() > 1, 10000);
        const QList<Product> before = table->loadedProducts();
        const int rows = table->grid()->model()->passingCount();
        table->triggerCommand(u"Barcode"_s);
        QCOMPARE(fixture.router->current().name, u"barcode"_s);
        // The products travel in the route's extra as a QList<Product>; reading them back as
        // another type would give an empty list and fail the next comparison.
        const QList<Product> handed = fixture.router->current().extra.value<QList<Product>>();
        QCOMPARE(handed, before);
        {
            // The inner scope ends the sheet before the table is compared, so changes made by its
            // destruction would be noticed too.
            BarcodeLabelsPage sheet(fixture.context(), handed);
            QTRY_VERIFY(sheet.picker());
            sheet.picker()->model()->setChecked(0, true);
            sheet.picker()->model()->setChecked(1, true);
            QTRY_COMPARE(sheet.state().labels.size(), 2);
            sheet.picker()->model()->setChecked(0, false);
            QTRY_COMPARE(sheet.state().labels.size(), 1);
        }
        QCOMPARE(table->loadedProducts(), before);
        QCOMPARE(table->grid()->model()->passingCount(), rows);
    }

    // A row's Edit in Online mode, where the device stores nothing: the row's product is the
    // loaded one; a row whose product is not there says so and opens nothing.
    void rowEditFindsTheProduct_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("loaded") << true;
        QTest::newRow("unknown id") << false;
    }
    void rowEditFindsTheProduct()
    {
        QFETCH(bool, known);
        test::FeatureFixture fixture(servicesFor(manager()));
        fixture.router = std::make_unique<Router>(
            test::fixtureRoutes() + QList<RouteDef> {{u"productForm"_s, u"/productForm"_s}});
        fixture.router->go(u"/"_s);
        AppMessenger messages(fixture.window.get());
        ProductTableView *table = fixture.show(new ProductTableView(fixture.context(), {}));
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading()
                                     && table->grid()->model()->passingCount() > 0, 10000);
        GridModel *model = table->grid()->model();
        qint64 id = qint64(gridCellNumber(model->displayedRow(0).value(u"id"_s)));
        if (!known) {
            // The id is changed in the row alone. The loaded products keep theirs, so the lookup
            // by id fails as it would for a row whose product has gone.
            id = 987001;
            model->setCell(0, u"id"_s, double(id), false);
        }
        // The action counts as triggered in both cases; whether the product was found shows in the
        // route and the message, not in the return value.
        QVERIFY(table->grid()->triggerRowAction(GridRowAction::Edit, 0));
        if (known) {
            QCOMPARE(fixture.router->current().name, u"productForm"_s);
            QCOMPARE(fixture.router->current().extra.value<Product>().id, id);
            return;
        }
        QCOMPARE(fixture.router->current().name, u"root"_s);
        QCOMPARE(messages.text(), u"موردی یافت نشد"_s);
    }

    // The stock-history button names the row's product to the report.
    void stockHistoryNamesProduct()
    {
        test::FeatureFixture fixture(servicesFor(manager()));
        fixture.router = std::make_unique<Router>(
            test::fixtureRoutes() + QList<RouteDef> {{u"reportCardex"_s, u"/reportCardex"_s}});
        ProductTableView table(fixture.context(), {});
        QTRY_VERIFY_WITH_TIMEOUT(!table.screen()->isLoading()
                                     && table.grid()->model()->passingCount() > 0, 10000);
        QVERIFY(table.grid()->triggerRowAction(GridRowAction::View, 0));
        const qint64 id = qint64(gridCellNumber(table.grid()->model()->displayedRow(0).value(u"id"_s)));
        // The report takes its product from the shared filter and not from the route, so the
        // filter must hold the row's id when the report opens.
        QCOMPARE(fixture.scope->read(cardexFilterProvider)->value.productRef, std::optional<qint64>(id));
        QCOMPARE(fixture.router->current().name, u"reportCardex"_s);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("mode");
        // Two profiles in five view modes make ten rows, the modes being the values 0 to 4 of
        // ListViewMode.
        for (const char *p : {"fa", "en"})
            for (int mode = 0; mode <= 4; ++mode)
                QTest::addRow("%s %d", p, mode) << QString::fromLatin1(p) << mode;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        QFETCH(int, mode);
        // The profile, the look and the mode are set before the fixture is built, so the widgets
        // are created with them and need no later change of language or direction.
        test::useProfile(profile);
        test::applyApplicationLook();
        settingValues().productListView = mode;
        test::FeatureFixture fixture(servicesFor(manager()));
        auto *tab = fixture.show(new ProductsTab(fixture.context()));
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        // Waits for content in whichever of the two the mode has built; a picture taken earlier
        // would show an empty or loading pane and could still pass the look check.
        if (tab->table())
            QTRY_VERIFY_WITH_TIMEOUT(!tab->table()->screen()->isLoading()
                                         && tab->table()->grid()->model()->passingCount() > 0,
                                     10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(tab->listPage()->model()->recordCount() > 0, 10000);
        test::letTurnsPass();
        const QString name = u"product_list_%1_%2"_s.arg(enumName(ListViewMode(mode)), profile);
        QVERIFY(fixture.window->grab().save(test::screenshotPath(name)));
        KV_VERIFY_LOOK(fixture.window.get());
        if (mode == int(ListViewMode::TABLE)) {
            // The compact grid of the picker beside an invoice.
            delete tab;
            // The option true selects the embedded form with its compact columns. It takes the
            // place of the tab in the same window, so both pictures have the same size.
            auto *embedded = fixture.show(new ProductTableView(fixture.context(), {true}));
            QTRY_VERIFY_WITH_TIMEOUT(!embedded->screen()->isLoading()
                                         && embedded->grid()->model()->passingCount() > 0,
                                     10000);
            test::letTurnsPass();
            QVERIFY(fixture.window->grab().save(
                test::screenshotPath(u"product_table_embedded_"_s + profile)));
            KV_VERIFY_LOOK(fixture.window.get());
        }
        // Puts back the profile that initTestCase() has set for the whole class.
        test::useProfile(u"fa"_s);
    }
};

} // namespace kv

QTEST_MAIN(kv::TestProductList)
#include "test_product_list.moc"
