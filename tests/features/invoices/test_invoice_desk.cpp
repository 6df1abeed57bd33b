// The invoice desk's screens under offscreen, driven by keys and clicks: the item grid (typed
// and stepped quantities, refused prices, removing and dragging lines, Enter to the product
// search, the stored layout, the profit column, the loss colour, one row rewritten), the
// keyboard scanner, the function keys with their visibility rule, the narrow cart page, and
// pictures of both pages under both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/sample_products.h"
#include "../../support/screen_look.h"
#include "api/catalogue_repositories.h"
#include "api/customer_repository.h"
#include "core/number_format.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/screens/barcode_entry.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/invoices/screens/info_page.h"
#include "features/invoices/screens/invoice_footer.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_customer_bar.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/invoice_history_panel.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/screens/line_card.h"
#include "features/invoices/screens/product_order_quantity.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "localdb/stores/product_catalog.h"
#include "models/invoice_math.h"
#include "models/market.h"
#include "models/model_context.h"
#include "widgets/account_balance.h"
#include "widgets/amount_field.h"
#include "widgets/choice_dialog.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/messages.h"
#include "widgets/percent_field.h"
#include "widgets/quantity_stepper.h"
#include "widgets/selector_list_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::Address)
Q_DECLARE_METATYPE(kv::UserAccess)

namespace {

Product productOf(qint64 id, double price, double cost, const QString &barcode = {})
{
    Product p;
    p.id = id;
    p.name = u"Product %1"_s.arg(id);
    p.price = price;
    p.lastPurchasePrice = cost;
    p.value = 50;
    p.barcode = barcode;
    return p;
}

template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

QWidget *openDialogNamed(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

UserAccess admin()
{
    return test::accessOf(u"ku"_s, AppRoles::ADMIN);
}

UserAccess seller()
{
    return test::accessOf(u"ku"_s, AppRoles::SELLER,
                          {{TransType::Sell, Act::Create}, {TransType::Sell, Act::Read}});
}

} // namespace

class TestInvoiceDesk : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    std::unique_ptr<test::FeatureFixture> m_f;
    int m_picks = 0;

    void makeFixture(UserAccess access, int width = 1280)
    {
        m_f.reset();
        FeatureServices services;
        services.userAccess = [access] { return access; };
        services.pickCustomer = [this](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            ++m_picks;
            co_return std::nullopt;
        };
        m_f = std::make_unique<test::FeatureFixture>(services, width);
        invoiceController(*m_f->scope).setRules({});
        setCurrentPage(*m_f->scope, u"entry"_s);
    }

    InvoiceController &controller() { return invoiceController(*m_f->scope); }

    InvoiceFormPage *widePage()
    {
        auto *page = m_f->show(new InvoiceFormPage(m_f->context()));
        (void)QTest::qWaitForWindowExposed(m_f->window.get());
        return page;
    }

    // A Sell invoice with a customer and lines of the given products.
    void openSale(QList<Product> products, TransType type = TransType::Sell)
    {
        Customer c;
        c.id = 7;
        c.name = u"Sara"_s;
        controller().setOrderAndRefresh(createOrder({.customer = c, .type = type}), true);
        for (const Product &p : products)
            waited(controller().addProduct(p, false, true));
    }

    QList<double> quantities()
    {
        QList<double> out;
        for (const OrderItem &i : controller().order().items)
            out << i.productQuantity.quantity;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::applyApplicationLook();
    }

    void init()
    {
        m_server.freshDatabase();
        m_picks = 0;
        test::useProfile(u"en"_s);
        makeFixture(admin());
    }

    void cleanup() { m_f.reset(); }

    // A balance in words (the Kurdish profile's): "Untold" when nothing remains, whatever the
    // two sides hold; else the creditor side when there is one, the debtor side otherwise;
    // compact unless asked not to.
    void accountBalanceTexts_data()
    {
        QTest::addColumn<double>("remain");
        QTest::addColumn<double>("creditor");
        QTest::addColumn<double>("debtor");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing remains") << 0.0 << 5.0 << 0.0 << true << u"بێحیساب"_s;
        QTest::newRow("creditor, compact") << 1.0 << 1500000.0 << 0.0 << true << u"١.٥M داواکار"_s;
        QTest::newRow("creditor, in full")
            << 1.0 << 1500000.0 << 0.0 << false << u"١,٥٠٠,٠٠٠ داواکار"_s;
        QTest::newRow("debtor, compact") << 1.0 << 0.0 << 2500.0 << true << u"٢.٥K قەرزدار"_s;
        QTest::newRow("small debtor") << 1.0 << 0.0 << 250.0 << true << u"٢٥٠ قەرزدار"_s;
    }
    void accountBalanceTexts()
    {
        QFETCH(double, remain);
        QFETCH(double, creditor);
        QFETCH(double, debtor);
        QFETCH(bool, compact);
        QFETCH(QString, text);
        Account account;
        account.remain = remain;
        account.creditor = creditor;
        account.debtor = debtor;
        QCOMPARE(formatAccountBalance(account, compact), text);
    }

    // ---- The item grid ----

    void typingZeroAsQuantityGivesOne()
    {
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QVERIFY(grid->editCell(0, u"value"_s));
        QTRY_VERIFY(grid->cellEditor());
        QTest::keyClicks(grid->cellEditor(), u"0"_s);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
        QTRY_COMPARE(quantities(), QList<double> {1});
        QTRY_COMPARE(gridCellNumber(grid->model()->displayedRow(0).value(u"value"_s)), 1.0);
    }

    void priceOfElevenDigitsIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("per");
        QTest::newRow("ten digits taken") << u"1234567890"_s << 1234567890.0;
        QTest::newRow("eleven refused") << u"12345678901"_s << 20.0;
    }
    void priceOfElevenDigitsIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(double, per);
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QVERIFY(grid->editCell(0, u"fee"_s));
        QTRY_VERIFY(grid->cellEditor());
        // Typed by hand, slower than a scanner.
        QTest::keyClicks(grid->cellEditor(), typed, Qt::NoModifier, 70);
        QTest::qWait(80); // a person's pause before Return: the input's own pace, not a wait for the program
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
        QTRY_COMPARE(controller().order().items.first().productQuantity.per, per);
        QTRY_COMPARE(gridCellNumber(grid->model()->displayedRow(0).value(u"fee"_s)), per);
    }

    void plusMinusAndRemove()
    {
        openSale({productOf(1, 20, 10), productOf(2, 30, 10), productOf(3, 40, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QTableView *view = grid->view();
        const auto click = [&](int row, const QString &field) {
            const QRect r = view->visualRect(grid->model()->index(row, grid->columnOf(field)));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        click(0, u"down"_s); // at quantity 1: nothing
        QCOMPARE(quantities(), (QList<double> {1, 1, 1}));
        click(0, u"up"_s);
        QTRY_COMPARE(quantities(), (QList<double> {2, 1, 1}));
        click(0, u"down"_s);
        QTRY_COMPARE(quantities(), (QList<double> {1, 1, 1}));
        // The second line goes: rows 1 and 2 remain, in the grid and on the invoice.
        QVERIFY(grid->triggerRowAction(GridRowAction::Delete, 1));
        QTRY_COMPARE(grid->model()->displayedCount(), 2);
        QList<qint64> rows, gridRows;
        for (const OrderItem &i : controller().order().items)
            rows << i.row;
        for (int r = 0; r < 2; ++r)
            gridRows << qint64(gridCellNumber(grid->model()->displayedRow(r).value(u"row"_s)));
        QCOMPARE(rows, (QList<qint64> {1, 2}));
        QCOMPARE(gridRows, rows);
        QCOMPARE(controller().order().items.last().product.id, qint64(3));
    }

    void draggingTheThirdRowToTheTop()
    {
        openSale({productOf(1, 20, 10), productOf(2, 30, 10), productOf(3, 40, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QTableView *view = grid->view();
        const QRect from = view->visualRect(grid->model()->index(2, 0));
        const QRect to = view->visualRect(grid->model()->index(0, 0));
        // On the handle's edge, away from the remove button.
        const QPoint start(from.left() + 3, from.center().y());
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(view->viewport(), QPoint(to.left() + 3, to.center().y()));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                            QPoint(to.left() + 3, to.center().y()));
        QList<qint64> ids, rows;
        for (const OrderItem &i : controller().order().items)
            ids << i.product.id, rows << i.row;
        QCOMPARE(ids, (QList<qint64> {3, 1, 2}));
        QCOMPARE(rows, (QList<qint64> {1, 2, 3}));
        QTRY_COMPARE(grid->model()->displayedRow(0).value(u"product"_s).toString(), u"Product 3"_s);
        QCOMPARE(grid->model()->displayedCount(), 3);
    }

    void enterTwiceOnTheLastColumnGoesToTheSearch()
    {
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        InvoiceItemGrid *items = page->itemGrid();
        int searches = 0;
        items->onProductSearch = [&] { ++searches; };
        DataGrid *grid = items->grid();
        const QHeaderView *header = grid->view()->horizontalHeader();
        int last = -1;
        for (int v = header->count() - 1; v >= 0 && last < 0; --v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                last = header->logicalIndex(v);
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->model()->index(0, last));
        QTest::keyClick(grid->view(), Qt::Key_Return);
        QTest::keyClick(grid->view(), Qt::Key_Return);
        QTRY_COMPARE(searches, 1);
        // After an Enter on another column, one Enter on the last is not enough.
        grid->view()->setCurrentIndex(grid->model()->index(0, grid->columnOf(u"product"_s)));
        QTest::keyClick(grid->view(), Qt::Key_Return);
        grid->view()->setCurrentIndex(grid->model()->index(0, last));
        QTest::keyClick(grid->view(), Qt::Key_Return);
        test::letTurnsPass(); // the turns in which a second search would come
        QCOMPARE(searches, 1);
    }

    void layoutIsStoredOnceThreeSecondsAfterAResize_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<QString>("key");
        QTest::newRow("sale") << TransType::Sell << u"state.cartListdec"_s;
        QTest::newRow("purchase") << TransType::Buy << u"state.cartListinc"_s;
    }
    // The unit cell is a drop-down of the product's units: a unit chosen prices the line for
    // it; one whose quantity is not in stock is refused with the shortage, the unit kept.
    void unitChosenInTheGrid_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<qint64>("priceType"); // the customer's, 0 for none
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("per");
        QTest::addColumn<double>("buyPrice");
        const auto S = TransType::Sell;
        QTest::newRow("in stock") << S << qint64(0) << 2.0 << u"box"_s << 55.0 << 24.0;
        QTest::newRow("not in stock") << S << qint64(0) << 5.0 << u"piece"_s << 5.0 << 2.0;
        QTest::newRow("the customer's price type")
            << S << qint64(2) << 2.0 << u"box"_s << 50.0 << 24.0;
        // A purchase line of the box is priced at the box's cost.
        QTest::newRow("purchase") << TransType::Buy << qint64(0) << 5.0 << u"box"_s << 24.0 << 24.0;
    }
    void unitChosenInTheGrid()
    {
        QFETCH(TransType, type);
        QFETCH(qint64, priceType);
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(double, per);
        QFETCH(double, buyPrice);
        modelContext().allowNegativeProductSell = false;
        Product tea = productOf(1, 5, 2);
        tea.unitName = u"piece"_s;
        tea.priceBack = 4;
        ProductUnit piece;
        piece.id = 1;
        piece.name = u"piece"_s;
        piece.ratio = 1;
        piece.salePrice = 5;
        piece.salePrice2 = 4;
        ProductUnit box = piece;
        box.id = 2;
        box.name = u"box"_s;
        box.ratio = 12;
        box.salePrice = 55;
        box.salePrice2 = 50;
        tea.units = {piece, box};
        Customer c;
        c.id = 7;
        c.name = u"Sara"_s;
        if (priceType)
            c.priceType = priceType;
        controller().setOrderAndRefresh(createOrder({.customer = c, .type = type}), true);
        waited(controller().addProduct(tea, false, true));
        OrderItem line = controller().order().items.first();
        controller().setItemQuantity(line, quantity, 1);
        controller().commitLineQuantityChange(line);
        QTRY_COMPARE(quantities(), QList<double> {quantity});
        const QString before = controller().order().items.first().productQuantity.unitName;
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QVERIFY(grid->editCell(0, u"unitName"_s));
        QComboBox *choice = nullptr;
        QTRY_VERIFY((choice = qobject_cast<QComboBox *>(grid->cellEditor())));
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->currentText(), before);
        const int other = choice->currentIndex() == 0 ? 1 : 0;
        choice->setCurrentIndex(other);
        Q_EMIT choice->activated(other);
        QTRY_COMPARE(controller().order().items.first().productQuantity.unitName, unit);
        test::letTurnsPass(); // the turns in which the line would change again
        const ProductQuantity q = controller().order().items.first().productQuantity;
        QCOMPARE(q.per, per);
        QCOMPARE(q.quantity, quantity);
        QCOMPARE(q.sum, per * quantity);
        QCOMPARE(q.buyPrice, buyPrice);
        if (unit == before)
            QVERIFY(!controller().lastShortage().isEmpty());
        QTRY_COMPARE(grid->model()->displayedRow(0).value(u"unitName"_s).toString(), unit);
        modelContext().allowNegativeProductSell = true;
    }

    // A line whose unit is not among its product's units shows the first one in the unit cell;
    // passing through the cell (Enter after the quantity leads there) changes nothing, a
    // choice of that same unit prices the line for it.
    void unitCellLeftWithoutAChoice()
    {
        Product tea = productOf(1, 5, 2);
        tea.unitName = u"bag"_s;
        ProductUnit piece;
        piece.id = 1;
        piece.name = u"piece"_s;
        piece.ratio = 1;
        piece.salePrice = 7;
        tea.units = {piece};
        openSale({tea});
        QCOMPARE(controller().order().items.first().productQuantity.unitName, u"bag"_s);
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QVERIFY(grid->editCell(0, u"value"_s));
        QLineEdit *cell = nullptr;
        QTRY_VERIFY((cell = qobject_cast<QLineEdit *>(grid->cellEditor())));
        cell->setText(u"3"_s);
        QTest::keyClick(cell, Qt::Key_Return);
        QComboBox *choice = nullptr;
        QTRY_VERIFY((choice = qobject_cast<QComboBox *>(grid->cellEditor())));
        QCOMPARE(choice->currentText(), u"piece"_s);
        QTRY_COMPARE(quantities(), QList<double> {3});
        QVERIFY(grid->editCell(0, u"fee"_s));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(grid->cellEditor()));
        test::letTurnsPass(); // the turns in which the line would change again
        ProductQuantity q = controller().order().items.first().productQuantity;
        QCOMPARE(q.quantity, 3.0);
        QCOMPARE(q.unitName, u"bag"_s);
        QCOMPARE(q.per, 5.0);
        QCOMPARE(grid->model()->displayedRow(0).value(u"unitName"_s).toString(), u"bag"_s);
        QVERIFY(grid->editCell(0, u"unitName"_s));
        QTRY_VERIFY((choice = qobject_cast<QComboBox *>(grid->cellEditor())));
        Q_EMIT choice->activated(0);
        QTRY_COMPARE(controller().order().items.first().productQuantity.unitName, u"piece"_s);
        q = controller().order().items.first().productQuantity;
        QCOMPARE(q.per, 7.0);
        QCOMPARE(q.quantity, 3.0);
    }

    void layoutIsStoredOnceThreeSecondsAfterAResize()
    {
        QFETCH(TransType, type);
        QFETCH(QString, key);
        openSale({productOf(1, 20, 10)}, type);
        InvoiceFormPage *page = widePage();
        InvoiceItemGrid *items = page->itemGrid();
        const int product = items->grid()->columnOf(u"product"_s);
        QElapsedTimer sinceResize;
        sinceResize.start();
        items->grid()->resizeColumn(product, 260);
        items->grid()->resizeColumn(product, 270);
        QVERIFY(items->layoutTimer().isActive());
        QCOMPARE(items->layoutTimer().interval(), 3000);
        const auto storedWidth = [&] {
            const std::optional<QJsonObject> stored = m_f->settings.readJsonSetting(key);
            return stored ? stored->value(u"product"_s).toObject().value(u"width"_s).toDouble() : 0;
        };
        QVERIFY(storedWidth() != items->grid()->columnWidth(product));
        QCOMPARE(items->layoutSaves(), 0);
        // Nothing stored before the delay ran out: the save, awaited, came no sooner than 2.5 s
        // after the resize (a coarse timer may fire a little early, never this early).
        QTRY_COMPARE_WITH_TIMEOUT(items->layoutSaves(), 1, 20000);
        QVERIFY2(sinceResize.elapsed() >= 2500, qPrintable(QString::number(sinceResize.elapsed())));
        QCOMPARE(storedWidth(), items->grid()->columnWidth(product));
    }

    void profitColumnByRight()
    {
        // The layout of a user who sees profit: 22 columns, "stock" hidden, "description" shown.
        makeFixture(admin());
        openSale({productOf(1, 20, 10)});
        {
            InvoiceFormPage *page = widePage();
            QCOMPARE(page->itemGrid()->grid()->model()->columnCount(), 22);
            DataGrid *shown = page->itemGrid()->grid();
            shown->hideColumn(shown->columnOf(u"stock"_s), true);
            shown->hideColumn(shown->columnOf(u"description"_s), false);
            saveGridColumnState(
                *page->itemGrid()->grid(),
                {[this](const QString &k) { return m_f->settings.readJsonSetting(k); },
                 [this](const QString &k, const QJsonObject &v) {
                     m_f->settings.writeJsonSetting(k, v);
                 }},
                u"cartListdec"_s);
        }
        const std::optional<QJsonObject> layout
            = m_f->settings.readJsonSetting(u"state.cartListdec"_s);
        QVERIFY(layout && layout->contains(u"profit"_s));
        makeFixture(seller());
        m_f->settings.writeJsonSetting(u"state.cartListdec"_s, *layout);
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QCOMPARE(grid->model()->columnCount(), 21);
        QCOMPARE(grid->columnOf(u"profit"_s), -1);
        // The 22-column layout applies: what it hides and shows, by field.
        QVERIFY(grid->isHidden(grid->columnOf(u"stock"_s)));
        QVERIFY(!grid->isHidden(grid->columnOf(u"description"_s)));
        // Without the price right the seller types no price.
        QVERIFY(!grid->model()->isCellEditable(grid->columnOf(u"fee"_s)));
        QVERIFY(grid->model()->isCellEditable(grid->columnOf(u"value"_s)));
    }

    // One right decides every price editor: the grid's price and discounts, the footer's and
    // the cart page's invoice discount and tax, the card's price and discount and the quantity
    // editor's price. It is the administrator's (Create on Flags, granted only to ADMIN unless
    // the rights table gives it); receiving money in full gives none of it.
    void priceEditorsByRole_data()
    {
        QTest::addColumn<UserAccess>("access");
        QTest::addColumn<bool>("prices");
        using T = TransType;
        QTest::newRow("ADMIN") << test::accessOf(u"ku"_s, AppRoles::ADMIN) << true;
        QTest::newRow("MANAGER") << test::accessOf(u"ku"_s, AppRoles::MANAGER) << false;
        QTest::newRow("MANAGER granted Flags")
            << test::accessOf(u"ku"_s, AppRoles::MANAGER, {{T::Flags, Act::Create}}) << true;
        QTest::newRow("SELLER") << seller() << false;
        QTest::newRow("SELLER with full receipts") << test::accessOf(
            u"ku"_s, AppRoles::SELLER, {{T::Sell, Act::Create}, {T::CashRecDoc, Act::FULL}})
                                                   << false;
    }
    void priceEditorsByRole()
    {
        QFETCH(UserAccess, access);
        QFETCH(bool, prices);
        makeFixture(access);
        openSale({productOf(1, 20, 10)});
        {
            InvoiceFormPage *page = widePage();
            DataGrid *grid = page->itemGrid()->grid();
            for (const QString &field : {u"fee"_s, u"discount"_s, u"discountPercent"_s})
                QVERIFY2(grid->model()->isCellEditable(grid->columnOf(field)) == prices,
                         qPrintable(field));
            QVERIFY(grid->model()->isCellEditable(grid->columnOf(u"value"_s)));
            QCOMPARE(page->footer()->discount()->isReadOnly(), !prices);
            QCOMPARE(page->footer()->tax()->isReadOnly(), !prices);
        }
        makeFixture(access, 900);
        openSale({productOf(1, 20, 10)});
        auto *cart = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        QCOMPARE(cart->discount()->isReadOnly(), !prices);
        QCOMPARE(cart->tax()->isReadOnly(), !prices);
        QCOMPARE(cart->cards().size(), 1);
        QCOMPARE(cart->cards().first()->per()->isReadOnly(), !prices);
        QCOMPARE(cart->cards().first()->discount()->isReadOnly(), !prices);
        QVERIFY(!cart->cards().first()->quantity()->isReadOnly());
        ProductOrderQuantity editor(*m_f->scope, productOf(1, 20, 10));
        QVERIFY(!editor.rows().isEmpty());
        QCOMPARE(editor.rows().first()->per()->isReadOnly(), !prices);
    }

    void aSaleBelowCostShowsRed_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<bool>("red");
        QTest::newRow("goods out") << TransType::Sell << true;
        QTest::newRow("purchase") << TransType::Buy << false;
    }
    void aSaleBelowCostShowsRed()
    {
        QFETCH(TransType, type);
        QFETCH(bool, red);
        openSale({productOf(1, 90, 100)}, type);
        OrderItem line = controller().order().items.first();
        line.productQuantity.per = 90;
        line.productQuantity.buyPrice = 100;
        controller().commitLineQuantityChange(line);
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        const QVariant background
            = grid->model()->index(0, grid->columnOf(u"fee"_s)).data(Qt::BackgroundRole);
        QCOMPARE(background.isValid() && background.value<QColor>() == QColor(Qt::red), red);
    }

    void aQuantityChangeRewritesItsRowOnly()
    {
        QList<Product> products;
        for (int i = 1; i <= 500; ++i)
            products << productOf(i, 10, 5);
        openSale(products);
        InvoiceFormPage *page = widePage();
        GridModel *model = page->itemGrid()->grid()->model();
        QCOMPARE(model->displayedCount(), 500);
        QSet<int> rows;
        int resets = 0;
        connect(model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &a, const QModelIndex &b) {
                    for (int r = a.row(); r <= b.row(); ++r)
                        rows.insert(r);
                });
        connect(model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        OrderItem line = controller().order().items.at(249);
        controller().setItemQuantity(line, 4, 1);
        controller().commitLineQuantityChange(line);
        QTRY_COMPARE(controller().order().sumPrice, 500 * 10.0 + 30);
        QCOMPARE(rows, QSet<int> {249});
        QCOMPARE(resets, 0);
        QCOMPARE(gridCellNumber(model->displayedRow(249).value(u"value"_s)), 4.0);
        QCOMPARE(page->footer()->sumText(), deskAmountText(5030));
    }

    // ---- The keyboard scanner ----

    void keyboardScans_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("suffix"); // the scanner ends the code with Enter
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("focus"); // the field that has the focus when the scan comes
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("message");
        const QString cell = u"cell"_s;
        QTest::newRow("8 characters: added")
            << u"62600400"_s << false << u"entry"_s << cell << 2 << true << QString();
        QTest::newRow("8 characters and Enter: added")
            << u"62600400"_s << true << u"entry"_s << cell << 2 << true << QString();
        QTest::newRow("8 characters into the footer's discount")
            << u"62600400"_s << false << u"entry"_s << u"discountpercent"_s << 2 << true << QString();
        QTest::newRow("8 characters into the invoice number")
            << u"62600400"_s << false << u"entry"_s << u"invoiceNumber"_s << 2 << true << QString();
        QTest::newRow("3 characters and Enter: added")
            << u"123"_s << true << u"entry"_s << cell << 2 << true << QString();
        QTest::newRow("2 characters and Enter: added")
            << u"12"_s << true << u"entry"_s << cell << 2 << true << QString();
        QTest::newRow("4 characters without Enter: typed")
            << u"6260"_s << false << u"entry"_s << cell << 1 << false << QString();
        QTest::newRow("1 character and Enter: typed")
            << u"7"_s << true << u"entry"_s << cell << 1 << false << QString();
        QTest::newRow("another pane shown")
            << u"62600400"_s << false << u"history"_s << cell << 1 << true << QString();
        QTest::newRow("part of a code")
            << u"00123"_s << false << u"entry"_s << cell << 1 << true << u"barcodeNotFound 00123"_s;
        QTest::newRow("not found")
            << u"XYZ99"_s << true << u"entry"_s << cell << 1 << true << u"barcodeNotFound XYZ99"_s;
    }
    void keyboardScans()
    {
        QFETCH(QString, typed);
        QFETCH(bool, suffix);
        QFETCH(QString, pane);
        QFETCH(QString, focus);
        QFETCH(int, lines);
        QFETCH(bool, scanned);
        QFETCH(QString, message);
        m_server.setRoad(WorkMode::Both, true);
        ProductCatalog().save({productOf(40, 100, 60, u"62600400"_s), productOf(41, 50, 20, u"9900123"_s),
                               productOf(42, 30, 20, u"123"_s), productOf(43, 30, 20, u"12"_s)});
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QLineEdit *field = nullptr;
        if (focus == u"cell"_s) {
            // The quantity cell is open for typing when the scan arrives.
            QVERIFY(grid->editCell(0, u"value"_s));
            QTRY_VERIFY(grid->cellEditor());
            field = qobject_cast<QLineEdit *>(grid->cellEditor());
        } else {
            field = page->findChild<QLineEdit *>(focus);
            QVERIFY(field);
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
        }
        QVERIFY(field);
        const QString held = field->text();
        const QPointer<QLineEdit> still(field);
        setCurrentPage(*m_f->scope, pane);
        // In one burst, as a scanner sends it: a wait between the keys could, on a busy
        // machine, outlast the gap. A cell that keeps what was typed is left open to be read.
        QTest::keyClicks(field, typed);
        if (suffix && scanned)
            QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(page->scanner()->scans(), scanned ? 1 : 0);
        QTRY_COMPARE(controller().order().items.size(), qsizetype(lines));
        QCOMPARE(controller().order().items.first().productQuantity.quantity, 1.0);
        if (lines == 2)
            QCOMPARE(controller().order().items.last().product.barcode, typed);
        // The scan's characters went to the scan alone.
        if (scanned && still && focus != u"invoiceNumber"_s)
            QCOMPARE(still->text(), held);
        if (!message.isEmpty()) {
            Messenger *messenger = Messenger::of(page);
            QTRY_VERIFY(messenger->currentSnackBar());
            QCOMPARE(messenger->currentSnackBar()->text(), barcodeNotFoundText(typed));
            setCurrentTexts(AppLocalizations(AppLocalizations::Kind::En));
            QCOMPARE(barcodeNotFoundText(typed), message);
            setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
            QCOMPARE(barcodeNotFoundText(typed), u"بارکد یافت نشد: "_s + typed);
        }
        if (!scanned) {
            // Typed by hand: the field got the characters (a number cell in the profile's digits).
            QTRY_COMPARE(field->text(),
                         focus == u"cell"_s ? toLocalDigits(currentProfile(), typed) : typed);
            QTest::qWait(2 * KeyboardScanListener::defaultGapMs); // twice the scanner's gap, whose timer has then fired
            QCOMPARE(page->scanner()->scans(), 0);
        }
    }

    // A scan typed while the catalogue still fills from the local store, as after signing
    // in: the product the fill has not reached yet goes on the invoice.
    void aScanBetweenTheFillsStepsAddsItsLine()
    {
        m_server.setRoad(WorkMode::Both, true);
        QList<Product> stored;
        for (qint64 id = 101; id <= 100 + 2 * ProductRepository::fillStepRows + 1; ++id)
            stored << productOf(id, 30, 20, u"77%1"_s.arg(id, 6, 10, QChar(u'0')));
        QVERIFY(apiResultHasNoError(ProductsLocalService().save(stored)));
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        ProductCatalog().clear();
        // Its first step is in; the others wait for turns of the event loop.
        QCoro::Task<ApiResult<QString>> fill = ProductRepository().fillCatalogFromLocal();
        const qint64 reached = ProductCatalog().count();
        QVERIFY(reached > 0 && reached < stored.size());
        QWidget *grid = page->itemGrid()->grid()->view();
        grid->setFocus();
        QTest::keyClicks(grid, stored.constLast().barcode);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(page->scanner()->scans(), 1);
        QCOMPARE(ProductCatalog().count(), reached); // the scan came between two steps
        QTRY_COMPARE(controller().order().items.size(), qsizetype(2));
        QCOMPARE(controller().order().items.constLast().product.id, stored.constLast().id);
        QVERIFY(!Messenger::of(page)->currentSnackBar());
        QVERIFY(apiResultHasNoError(waited(std::move(fill))));
        QCOMPARE(ProductCatalog().count(), stored.size());
    }

    // Keys at a hand's pace are never a code, however many and however they end: a price
    // typed into its cell and ended with Enter is the price, not a barcode.
    void handTypingIsNeverAScan_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("paceMs");
        QTest::newRow("12 at 70 ms a key") << u"12"_s << 70;
        QTest::newRow("123 at 70 ms a key") << u"123"_s << 70;
        QTest::newRow("62 at 55 ms a key") << u"62"_s << 55;
        QTest::newRow("12 at 40 ms a key, quicker than a hand") << u"12"_s << 40;
        QTest::newRow("8 digits at 70 ms a key") << u"62600400"_s << 70;
    }
    void handTypingIsNeverAScan()
    {
        QFETCH(QString, typed);
        QFETCH(int, paceMs);
        m_server.setRoad(WorkMode::Both, true);
        // Products of those very codes: a scan would add them.
        ProductCatalog().save({productOf(40, 100, 60, u"62600400"_s), productOf(42, 30, 20, u"123"_s),
                               productOf(43, 30, 20, u"12"_s), productOf(44, 30, 20, u"62"_s)});
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        DataGrid *grid = page->itemGrid()->grid();
        QVERIFY(grid->editCell(0, u"fee"_s));
        QTRY_VERIFY(grid->cellEditor());
        QTest::keyClicks(grid->cellEditor(), typed, Qt::NoModifier, paceMs);
        QTest::qWait(paceMs); // the person's pace before Return: the input's own timing
        // The cell's editor as it is now (the grid may have opened it anew meanwhile).
        QTRY_VERIFY(grid->cellEditor());
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
        QTRY_COMPARE(controller().order().items.first().productQuantity.per, typed.toDouble());
        QCOMPARE(controller().order().items.size(), qsizetype(1));
        QCOMPARE(page->scanner()->scans(), 0);
    }

    // Each scan asks the catalogue again: a product whose stock changed since the last scan is
    // checked against its new stock.
    void eachScanReadsTheProductAnew()
    {
        m_server.setRoad(WorkMode::Both, true);
        modelContext().allowNegativeProductSell = false;
        Product tea = productOf(40, 100, 60, u"62600400"_s);
        ProductCatalog().save({tea});
        openSale({});
        InvoiceFormPage *page = widePage();
        QWidget *view = page->itemGrid()->grid()->view();
        view->setFocus();
        QTest::keyClicks(view, u"62600400"_s, Qt::NoModifier, 10);
        QTRY_COMPARE(controller().order().items.size(), qsizetype(1));
        QVERIFY(controller().lastShortage().isEmpty());
        // Sold elsewhere meanwhile: one left.
        tea.value = 1;
        ProductCatalog().save({tea});
        QTest::qWait(120); // time that must pass: longer than the scanner takes between two codes
        QTest::keyClicks(view, u"62600400"_s, Qt::NoModifier, 10);
        QTRY_COMPARE(page->scanner()->scans(), 2);
        QTRY_VERIFY(!controller().lastShortage().isEmpty());
        QCOMPARE(controller().order().items.first().productQuantity.quantity, 1.0);
        modelContext().allowNegativeProductSell = true;
    }

    // ---- Keys and commands ----

    void f2StartsANewInvoiceOrAsks()
    {
        openSale({});
        InvoiceFormPage *page = widePage();
        const qint64 before = controller().order().tempID;
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F2);
        QTRY_VERIFY(controller().order().tempID != before);
        QCOMPARE(controller().order().type, TransType::Sell);
        QVERIFY(!openChoice());
        // With lines it asks: Temp keeps the invoice among the open ones.
        waited(controller().addProduct(productOf(1, 20, 10)));
        const qint64 withLines = invoiceKey(controller().order());
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F2);
        QTRY_VERIFY(openChoice());
        ChoiceDialog *ask = openChoice();
        QStringList labels;
        for (QAbstractButton *b : ask->buttons())
            labels << b->text();
        test::useProfile(u"en"_s);
        QCOMPARE(ask->buttons().size(), 4);
        QVERIFY(ask->button(ChoiceDialog::Temp) && ask->button(ChoiceDialog::Cancel)
                && ask->button(ChoiceDialog::Yes) && ask->button(ChoiceDialog::No));
        ask->button(ChoiceDialog::Temp)->click();
        QTRY_VERIFY(invoiceKey(controller().order()) != withLines);
        QVERIFY(controller().holdsUnsaved(withLines));
        test::useProfile(u"en"_s);
    }

    // A new invoice of a type the type menu would not offer does not start by itself: F2 on
    // such an invoice (set aside with Temp) opens the menu, and the set-aside one keeps its type.
    void f2OnATypeNotOfferedOpensTheMenu()
    {
        makeFixture(seller());
        openSale({productOf(1, 20, 10)}, TransType::Buy);
        const qint64 aside = invoiceKey(controller().order());
        InvoiceFormPage *page = widePage();
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F2);
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Temp)->click();
        QWidget *menu = nullptr;
        QTRY_VERIFY((menu = openDialogNamed(u"documentTypeMenu"_s)));
        QCOMPARE(invoiceKey(controller().order()), aside);
        QVERIFY(!menu->findChild<QPushButton *>(u"type_"_s + transTypeName(TransType::Buy)));
        QTest::mouseClick(
            menu->findChild<QPushButton *>(u"type_"_s + transTypeName(TransType::Sell)),
            Qt::LeftButton);
        QTRY_VERIFY(invoiceKey(controller().order()) != aside);
        QCOMPARE(controller().order().type, TransType::Sell);
        QVERIFY(controller().order().items.isEmpty());
        QVERIFY(controller().holdsUnsaved(aside));
        waited(controller().loadOrderForEdit(aside));
        QCOMPARE(controller().order().type, TransType::Buy);
        QCOMPARE(controller().order().items.size(), qsizetype(1));
    }

    // The customer bar: on an invoice with a customer and lines it asks first; "Edit" changes
    // this invoice's customer, "Invoice New" starts a new one from a saved invoice only (of a
    // type the menu offers, else through the menu), and says "Save The Invoice." otherwise.
    void customerBarAsksBeforeAChange_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<TransType>("type");
        QTest::addColumn<int>("answer"); // ChoiceDialog's code; -9: no question expected
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("newInvoice");
        QTest::addColumn<int>("picks");
        QTest::addColumn<bool>("saveFirst");
        const auto S = TransType::Sell;
        QTest::newRow("no lines: the picker at once")
            << false << false << S << -9 << false << false << 1 << false;
        QTest::newRow("Edit: the picker, same invoice")
            << true << false << S << int(ChoiceDialog::No) << false << false << 1 << false;
        QTest::newRow("New with unsaved lines: save first")
            << true << false << S << int(ChoiceDialog::Yes) << false << false << 0 << true;
        QTest::newRow("New from a saved one")
            << true << true << S << int(ChoiceDialog::Yes) << false << true << 1 << false;
        QTest::newRow("New of a type not offered: the menu")
            << true << true << TransType::Buy << int(ChoiceDialog::Yes) << true << true << 1
            << false;
    }
    void customerBarAsksBeforeAChange()
    {
        QFETCH(bool, lines);
        QFETCH(bool, saved);
        QFETCH(TransType, type);
        QFETCH(int, answer);
        QFETCH(bool, menu);
        QFETCH(bool, newInvoice);
        QFETCH(int, picks);
        QFETCH(bool, saveFirst);
        // Shown the customer bar (full on pre-invoices), offered no purchase.
        makeFixture(test::accessOf(u"ku"_s, AppRoles::SELLER,
                                   {{TransType::Sell, Act::Create},
                                    {TransType::Sell, Act::Read},
                                    {TransType::PreSell, Act::FULL}}));
        openSale(lines ? QList<Product> {productOf(1, 20, 10)} : QList<Product> {}, type);
        if (saved) {
            Order stored = controller().order();
            stored.id = 5;
            stored.change = false;
            controller().setOrderAndRefresh(stored, true);
        }
        const qint64 open = invoiceKey(controller().order());
        InvoiceFormPage *page = widePage();
        QTest::mouseClick(page->header()->customerBar(), Qt::LeftButton);
        if (answer != -9) {
            QTRY_VERIFY(openChoice());
            QCOMPARE(m_picks, 0);
            QCOMPARE(openChoice()->button(ChoiceDialog::Yes)->text(),
                     (Tr {u"وەسڵ نوێ"_s, u"فاکتور جدید"_s, u"Invoice New"_s}.str()));
            openChoice()->button(ChoiceDialog::Code(answer))->click();
        }
        if (menu) {
            QWidget *types = nullptr;
            QTRY_VERIFY((types = openDialogNamed(u"documentTypeMenu"_s)));
            QCOMPARE(m_picks, 0);
            QTest::mouseClick(
                types->findChild<QPushButton *>(u"type_"_s + transTypeName(TransType::Sell)),
                Qt::LeftButton);
        }
        QTRY_COMPARE(m_picks, picks);
        test::letTurnsPass(); // the turns in which a second pick would come
        QCOMPARE(m_picks, picks);
        QCOMPARE(invoiceKey(controller().order()) != open, newInvoice);
        if (newInvoice) {
            QCOMPARE(controller().order().type, TransType::Sell);
            QVERIFY(controller().order().items.isEmpty());
        }
        if (saveFirst) {
            QTRY_VERIFY(Messenger::of(page)->currentSnackBar());
            QCOMPARE(
                Messenger::of(page)->currentSnackBar()->text(),
                (Tr {u"وەسڵەکەت پاشەکەوت بکە"_s, u"فاکتور را ذخیره کنید"_s, u"Save The Invoice."_s}
                     .str()));
        }
    }

    // Both customer bars: the customer's card, the name or "Select Customer", the balance in
    // words with its tap to the customer's turnover, and the new-customer button while there
    // is no customer.
    void customerBarShowsTheBalance_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qint64>("customerId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("balance"); // empty: no chip
        const QString select = u"انتخاب طرف حساب"_s;
        for (const bool wide : {true, false}) {
            const char *page = wide ? "wide" : "cart";
            QTest::addRow("%s, a customer who owes", page)
                << wide << qint64(7) << u"Sara"_s << u"Sara"_s << u"۸۰۰ بدهکار"_s;
            QTest::addRow("%s, a customer without a name", page)
                << wide << qint64(7) << QString() << select << u"۸۰۰ بدهکار"_s;
            QTest::addRow("%s, no customer", page)
                << wide << qint64(0) << QString() << select << QString();
        }
    }
    void customerBarShowsTheBalance()
    {
        QFETCH(bool, wide);
        QFETCH(qint64, customerId);
        QFETCH(QString, name);
        QFETCH(QString, bar);
        QFETCH(QString, balance);
        test::useProfile(u"fa"_s);
        const auto back = qScopeGuard([] { test::useProfile(u"en"_s); });
        makeFixture(test::accessOf(u"fa"_s, AppRoles::ADMIN), wide ? 1280 : 900);
        Customer c;
        c.id = customerId;
        c.name = name;
        c.accountRef = customerId ? 110300000 + customerId : 0;
        c.account.debtor = 800;
        c.account.remain = 800;
        controller().setOrderAndRefresh(createOrder({.customer = c, .type = TransType::Sell}),
                                        true);
        InvoiceCustomerBar *strip = nullptr;
        if (wide) {
            strip = widePage()->header()->customerStrip();
        } else {
            strip = m_f->show(new CompactInvoicePage(m_f->context()))->customerStrip();
            QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        }
        QTRY_COMPARE(strip->nameButton()->text(), bar);
        QCOMPARE(strip->balanceChip()->isVisible(), !balance.isEmpty());
        QCOMPARE(strip->cardButton()->isVisible(), customerId != 0);
        QCOMPARE(strip->addButton()->isVisible(), customerId == 0);
        if (balance.isEmpty())
            return;
        QCOMPARE(strip->balanceChip()->text(), balance);
        // The chip opens the customer's account turnover from its first page.
        QTest::mouseClick(strip->balanceChip(), Qt::LeftButton);
        QTRY_COMPARE(m_f->router->current().name, u"reportTrans"_s);
        const TransListFilter &filter
            = m_f->scope->read(accountTurnoverFilterProvider)->value;
        QCOMPARE(filter.accountRef, c.accountRef);
        QCOMPARE(filter.page, 1);
        // The card opens the customer's page with the customer.
        QTest::mouseClick(strip->cardButton(), Qt::LeftButton);
        QTRY_COMPARE(m_f->router->current().name, u"customerDetail"_s);
        QCOMPARE(m_f->router->current().extra.value<Customer>().id, customerId);
    }

    // The chip shows the customer's account as picked until the invoice is stored; the sale
    // stored on the server moves that account, and the chip follows.
    void customerBalanceFollowsTheStoredSale()
    {
        m_server.setRoad(WorkMode::Both, true);
        const ApiResult<Customer> cab = waited(CustomerRepository().repoGetCustomer(4));
        QVERIFY(cab.data());
        const Account before = cab.data()->account;
        QCOMPARE(before.debtor, 800.0);
        controller().setOrderAndRefresh(createOrder({.customer = *cab.data(), .type = TransType::Sell}),
                                        true);
        waited(controller().addProduct(productOf(1, 100, 60, u"00123"_s)));
        InvoiceFormPage *page = widePage();
        QPushButton *chip = page->header()->customerStrip()->balanceChip();
        QTRY_COMPARE(chip->text(), formatAccountBalance(before));
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(controller().order().id > 0 && !controller().order().change, 10000);
        Account after = before;
        after.debtor = before.debtor + controller().order().realsum;
        after.remain = -after.debtor;
        QVERIFY(controller().order().realsum > 0);
        QTRY_COMPARE(chip->text(), formatAccountBalance(after));
        // What the server holds, not a sum the desk made.
        QJsonObject onServer;
        for (const QJsonValue &row : test::serverRows(m_server.peer, u"customers"_s))
            if (row.toObject().value(u"id"_s).toInteger() == 4)
                onServer = row.toObject().value(u"account"_s).toObject();
        QCOMPARE(onServer.value(u"debtor"_s).toDouble(), after.debtor);
    }

    void f10ReloadsAStoredInvoiceAndHidesOnANewOne()
    {
        m_server.setRoad(WorkMode::Offline, false);
        openSale({productOf(1, 20, 10)});
        waited(storeOrder(*m_f->scope, controller().order()));
        const qint64 id = controller().order().id;
        QVERIFY(id != 0);
        InvoiceFormPage *page = widePage();
        QVERIFY(!page->shownCommands().contains(u"Cancel"_s));
        waited(controller().addProduct(productOf(2, 30, 10)));
        QTRY_VERIFY(page->shownCommands().contains(u"Cancel"_s));
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F10);
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Yes)->click();
        QTRY_COMPARE(controller().order().items.size(), qsizetype(1));
        QVERIFY(!controller().order().change);
        // A new invoice without a tempID: hidden, and the key does nothing.
        Order fresh = createOrder({.type = TransType::Sell});
        fresh.tempID = 0;
        controller().setOrderAndRefresh(fresh, true);
        QTRY_VERIFY(!page->shownCommands().contains(u"Cancel"_s));
        QVERIFY(!page->keys()->press(Qt::Key_F10));
    }

    void f3CompletesTheInvoiceFirst()
    {
        // No customer: the picker, and closed, nothing stored.
        controller().setOrderAndRefresh(createOrder({.type = TransType::Sell}), true);
        waited(controller().addProduct(productOf(1, 20, 10)));
        InvoiceFormPage *page = widePage();
        QSignalSpy results(m_f->scope->notifier(orderResultProvider), &NotifierBase::changed);
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_COMPARE(m_picks, 1);
        test::letTurnsPass();
        QTest::qWait(20); // a while in which nothing may be saved
        QCOMPARE(results.size(), 0);
        QCOMPARE(controller().order().id, qint64(0));
        // A NON invoice: the type menu first.
        Customer c;
        c.id = 7;
        c.name = u"Sara"_s;
        controller().setOrderAndRefresh(createOrder({.customer = c}), true);
        waited(controller().addProduct(productOf(1, 20, 10)));
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY(openDialogNamed(u"documentTypeMenu"_s));
        openDialogNamed(u"documentTypeMenu"_s)->close();
        test::letTurnsPass();
        QTest::qWait(20); // a while in which nothing may be saved
        QCOMPARE(results.size(), 0);
    }

    void f6ActsOnlyWhileItsButtonWouldShow()
    {
        int taken = 0;
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        page->keys()->takeCash = [&] { ++taken; };
        // Never stored: no cash.
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F6);
        QCOMPARE(taken, 0);
        // Stored, unchanged, something to receive.
        Order stored = controller().order();
        stored.id = 5;
        stored.change = false;
        controller().setOrderAndRefresh(stored, true);
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F6);
        QCOMPARE(taken, 1);
        // While another pane shows, no key acts.
        setCurrentPage(*m_f->scope, u"history"_s);
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F6);
        QCOMPARE(taken, 1);
    }

    // F7 and "Print" only on a stored invoice: the first template's paper (A5 unless set)
    // opens the print preview with the invoice.
    void f7PrintsAStoredInvoiceOnly()
    {
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        QVERIFY(!page->shownCommands().contains(u"Print"_s));
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F7);
        test::letTurnsPass(); // the turns in which a page would open
        QCOMPARE(m_f->router->current().name, u"root"_s);
        Order stored = controller().order();
        stored.id = 5;
        stored.change = false;
        controller().setOrderAndRefresh(stored, true);
        QTRY_VERIFY(page->shownCommands().contains(u"Print"_s));
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F7);
        QTRY_COMPARE(m_f->router->current().name, u"printViewer"_s);
        QVERIFY(m_f->router->current().extra.value<PrintRequest>().templatePaper);
    }

    // ---- The header and the history pane ----

    // F5 and the history button show the invoices opened in this run with the open one
    // selected and each one's state; a tap reopens one and closes the pane; Info shows the
    // info tab in the same pane.
    void historyPaneListsTheOpenInvoices()
    {
        openSale({productOf(1, 20, 10)});
        const qint64 first = invoiceKey(controller().order());
        InvoiceFormPage *page = widePage();
        // Set aside with its line, then a second invoice.
        controller().setOpenOrderAside();
        openSale({productOf(2, 30, 10)});
        const qint64 second = invoiceKey(controller().order());
        controller().setOpenOrderAside();
        QVERIFY(first != second);
        QCOMPARE(page->findChild<QSplitter *>(u"deskPanes"_s)->sizes().value(0), 0);

        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F5);
        InvoiceHistoryPanel *panel = page->historyPanel();
        QTRY_VERIFY(page->findChild<QSplitter *>(u"deskPanes"_s)->sizes().value(0) > 0);
        QCOMPARE(panel->tab(), 0);
        QListWidget *list = panel->list();
        QTRY_VERIFY(list->count() >= 2);
        const auto rowOf = [list](qint64 key) {
            for (int r = 0; r < list->count(); ++r)
                if (list->item(r)->data(Qt::UserRole).toLongLong() == key)
                    return r;
            return -1;
        };
        QVERIFY(rowOf(first) >= 0 && rowOf(second) >= 0);
        QVERIFY(list->item(rowOf(second))->isSelected());
        QVERIFY(!list->item(rowOf(first))->isSelected());
        QCOMPARE(list->item(rowOf(first))->data(Qt::UserRole + 1).toString(), u"changed"_s);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(rowOf(first))).center());
        QTRY_COMPARE(invoiceKey(controller().order()), first);
        QTRY_COMPARE(page->findChild<QSplitter *>(u"deskPanes"_s)->sizes().value(0), 0);

        QTest::mouseClick(page->header()->infoButton(), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QSplitter *>(u"deskPanes"_s)->sizes().value(0) > 0);
        QCOMPARE(panel->tab(), 1);
        QVERIFY(panel->infoTab()->isVisible());
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(page->findChild<QSplitter *>(u"deskPanes"_s)->sizes().value(0), 0);
        QTest::mouseClick(page->header()->historyButton(), Qt::LeftButton);
        QTRY_COMPARE(panel->tab(), 0);
        QVERIFY(list->isVisible());
    }

    // The closed pane (no width, still visible to Qt) does not follow each change of the
    // invoice; opened, its list and its info tab show the invoice as it is then.
    void closedPaneCatchesUpWhenOpened()
    {
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        InvoiceHistoryPanel *panel = page->historyPanel();
        QSplitter *panes = page->findChild<QSplitter *>(u"deskPanes"_s);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panes->sizes().value(0), 0);
        QListWidget *list = panel->list();
        OrderInfoTab *info = panel->infoTab();
        const int listed = list->count();
        const QString profit = info->profit()->text();

        controller().setOpenOrderAside();
        openSale({productOf(2, 30, 10), productOf(3, 50, 5)});
        test::letTurnsPass();
        QCOMPARE(list->count(), listed);
        QCOMPARE(info->profit()->text(), profit);

        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F5);
        QTRY_VERIFY(panes->sizes().value(0) > 0);
        QTRY_COMPARE(list->count(), listed + 1);
        QTest::mouseClick(page->header()->infoButton(), Qt::LeftButton);
        QTRY_VERIFY(info->isVisible());
        QTRY_VERIFY(info->profit()->text() != profit);
        QCOMPARE(info->profit()->text(), deskAmountText(orderProfitSum(controller().order())));
    }

    // The header's number: "abc" does nothing, an unknown number says so; the date is typed
    // only by a manager's role.
    void headerNumberAndDate()
    {
        m_server.setRoad(WorkMode::Offline, false);
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        InvoiceHeader *header = page->header();
        QCOMPARE(header->number()->text(), toLocalDigits(currentProfile(), u"0"_s));
        const qint64 open = invoiceKey(controller().order());
        header->number()->setText(u"abc"_s);
        QTest::keyClick(header->number(), Qt::Key_Return);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no invoice may load
        QCOMPARE(invoiceKey(controller().order()), open);
        QVERIFY(!Messenger::of(page)->currentSnackBar());
        header->number()->setText(u"987"_s);
        QTest::mouseClick(header->numberSearch(), Qt::LeftButton);
        QTRY_VERIFY(Messenger::of(page)->currentSnackBar());
        QCOMPARE(Messenger::of(page)->currentSnackBar()->text(), u"هیچ شتێک نەدۆزرایەوە!"_s);
        QCOMPARE(invoiceKey(controller().order()), open);
        QVERIFY(!header->dateField()->isReadOnly());
        const DateTime day = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        Q_EMIT header->dateField()->valueCommitted(day);
        QTRY_COMPARE(controller().order().date.date(), QDate(2026, 3, 1));

        makeFixture(seller());
        openSale({});
        page = widePage();
        QVERIFY(page->header()->dateField()->isReadOnly());
    }

    // The header on one row while it has room; narrower (beside an open side pane) the date,
    // the number and the history button take a second row, and the invoice's pane does not
    // scroll sideways.
    void headerTakesASecondRowWhenNarrow_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("ku") << u"en"_s;
        QTest::newRow("fa") << u"fa"_s;
    }
    void headerTakesASecondRowWhenNarrow()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        makeFixture(admin());
        openSale({productOf(1, 20, 10)});
        InvoiceFormPage *page = widePage();
        InvoiceHeader *header = page->header();
        QVERIFY(header->isOneRow());
        QCOMPARE(header->height(), 65);
        QTest::mouseClick(header->infoButton(), Qt::LeftButton);
        auto *panes = page->findChild<QSplitter *>(u"deskPanes"_s);
        QTRY_VERIFY(panes->sizes().value(0) > 0);
        const int total = panes->sizes().value(0) + panes->sizes().value(1);
        panes->setSizes({total - 560, 560});
        QTRY_VERIFY(!header->isOneRow());
        QCOMPARE(header->height(), 120);
        for (QWidget *item : header->findChildren<QWidget *>()) {
            if (!item->isVisibleTo(header))
                continue;
            const QRect at(item->mapTo(header, QPoint(0, 0)), item->size());
            QVERIFY2(header->rect().contains(at), qPrintable(item->objectName()));
        }
        QScrollArea *pane = nullptr;
        for (QWidget *w = page->footer(); w && !pane; w = w->parentWidget())
            pane = qobject_cast<QScrollArea *>(w);
        QVERIFY(pane);
        QTRY_COMPARE(pane->horizontalScrollBar()->maximum(), 0);
        // Room again: one row.
        panes->setSizes({0, total});
        QTRY_VERIFY(header->isOneRow());
        QCOMPARE(header->height(), 65);
        test::useProfile(u"en"_s);
    }

    // ---- The info tab ----

    // The price a purchase line gives its product: its own unit's, converted from the invoice
    // currency, none when nothing changes.
    void lineSalePrice_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("sellPrice");
        QTest::addColumn<double>("ratioM");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("boxPrice");
        QTest::addColumn<bool>("changes");
        QTest::newRow("base unit") << u"piece"_s << 7.0 << 1.0 << 7.0 << 55.0 << true;
        QTest::newRow("box prices the box") << u"box"_s << 60.0 << 1.0 << 5.0 << 60.0 << true;
        QTest::newRow("same price") << u"piece"_s << 5.0 << 1.0 << 5.0 << 55.0 << false;
        QTest::newRow("nothing entered") << u"piece"_s << 0.0 << 1.0 << 5.0 << 55.0 << false;
        QTest::newRow("from the invoice currency") << u"piece"_s << 2.0 << 1000.0 << 2000.0 << 55.0
                                                   << true;
    }
    void lineSalePrice()
    {
        QFETCH(QString, unit);
        QFETCH(double, sellPrice);
        QFETCH(double, ratioM);
        QFETCH(double, price);
        QFETCH(double, boxPrice);
        QFETCH(bool, changes);
        setCurrencyTable({{1, u"IQD"_s, u"IQD"_s, u"IQD"_s}, {2, u"USD"_s, u"USD"_s, u"$"_s}});
        setDefaultCurrencyById(1);
        Product tea = productOf(1, 5, 2);
        tea.unitName = u"piece"_s;
        ProductUnit box;
        box.name = u"box"_s;
        box.ratio = 12;
        box.salePrice = 55;
        tea.units = {box};
        Order buy = createOrder({.type = TransType::Buy});
        buy.currencyRef = ratioM == 1 ? 0 : 2;
        buy.currencyRatioM = ratioM;
        buy.currencyRatioD = 1;
        OrderItem line;
        line.product = tea;
        line.productQuantity.unitName = unit;
        line.productQuantity.unitRatio = unit == u"box"_s ? 12 : 1;
        line.productQuantity.sellPrice = sellPrice;
        const std::optional<Product> next = productWithLineSalePrice(tea, line, buy);
        QCOMPARE(bool(next), changes);
        if (next) {
            QCOMPARE(next->price, price);
            QCOMPARE(next->units.first().salePrice, boxPrice);
        }
        setCurrencyTable({});
    }

    // A saved purchase gives its lines' sale prices to the products on the server, after the
    // question; a line without one changes nothing. The info tab's texts go into the invoice.
    void infoTabOfAPurchase()
    {
        m_server.setRoad(WorkMode::Online, true);
        const QJsonObject before = test::serverProduct(m_server.peer, 1);
        QVERIFY(!before.isEmpty());
        const double oldPrice = before.value(u"price"_s).toDouble();
        openSale({productOf(1, oldPrice, 10), productOf(2, 250, 10)}, TransType::Buy);
        Order saved = controller().order();
        saved.id = 77;
        saved.change = false;
        saved.items[0].productQuantity.sellPrice = oldPrice + 30;
        saved.items[0].productQuantity.unitRatio = 1;
        saved.items[1].productQuantity.sellPrice = 0;
        controller().setOrderAndRefresh(saved, true);
        auto *tab = m_f->show(new OrderInfoTab(m_f->scope.get()));
        QVERIFY(tab->salePriceButton()->isVisibleTo(tab));
        QVERIFY(!tab->toSellButton()->isVisibleTo(tab));
        QTest::mouseClick(tab->salePriceButton(), Qt::LeftButton);
        ChoiceDialog *ask = nullptr;
        QTRY_VERIFY((ask = openChoice()));
        ask->button(ChoiceDialog::Yes)->click();
        QTRY_COMPARE_WITH_TIMEOUT(test::serverProduct(m_server.peer, 1).value(u"price"_s).toDouble(),
                                  oldPrice + 30, 10000);
        test::letTurnsPass();
        QTest::qWait(200); // a while in which no other price may be sent
        QCOMPARE(test::serverProduct(m_server.peer, 2).value(u"price"_s).toDouble(), 250.0);

        // A payment method typed and left: the invoice holds it, and has changes.
        tab->paymentMethod()->setFocus();
        tab->paymentMethod()->setText(u"cash on delivery"_s);
        QMetaObject::invokeMethod(tab->paymentMethod(), "editingFinished");
        QTRY_COMPARE(controller().order().info.paymentMethod.value_or(QString()),
                     u"cash on delivery"_s);
        QVERIFY(controller().order().change);
        QVERIFY(!tab->salePriceButton()->isVisibleTo(tab));
        // No position: "No items Found!", for 4 s by the bar's own timer, and then it goes.
        QTest::mouseClick(tab->locationButton(), Qt::LeftButton);
        QTRY_VERIFY(Messenger::of(tab)->currentSnackBar());
        QPointer<SnackBar> found = Messenger::of(tab)->currentSnackBar();
        QCOMPARE(found->text(), (Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s,
                                     u"No items Found!"_s}.str()));
        auto *timer = found->findChild<QTimer *>(u"snackBarDuration"_s);
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 4000);
        QTRY_VERIFY_WITH_TIMEOUT(!found || !found->isVisible(), 10000);
    }

    void locationText_data()
    {
        QTest::addColumn<Address>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << Address {} << QString();
        QTest::newRow("no province") << Address {.city = u"Erbil"_s} << QString();
        QTest::newRow("province and zip")
            << Address {.province = u"Tehran"_s, .zip = u"1234"_s} << u"Tehran,1234,"_s;
        QTest::newRow("all") << Address {.country = u"IQ"_s, .province = u"P"_s, .city = u"C"_s,
                                         .street = u"S"_s, .state = u"T"_s, .zip = u"Z"_s}
                             << u"P,C,S,T,Z,"_s;
    }
    void locationText()
    {
        QFETCH(Address, address);
        QFETCH(QString, text);
        QCOMPARE(orderLocationText(address), text);
    }

    // The Kurdish edition's currency field moves the invoice into the chosen currency; the
    // status is picked from the server's list of invoice statuses. No currency field in Persian.
    void infoTabCurrencyAndStatus()
    {
        m_server.setRoad(WorkMode::Online, true);
        setCurrencyTable({{1, u"IQD"_s, u"IQD"_s, u"IQD"_s}, {2, u"USD"_s, u"USD"_s, u"$"_s}});
        setDefaultCurrencyById(1);
        openSale({productOf(1, 1000, 500)});
        auto *tab = m_f->show(new OrderInfoTab(m_f->scope.get()));
        QVERIFY(tab->currencyField()->isVisibleTo(tab));
        // Rates stored both ways: the chosen currency takes its rate back into the default one.
        Market toDollar, toDinar;
        toDollar.id = 1;
        toDollar.currencyFromRef = 1;
        toDollar.currencyToRef = 2;
        toDollar.currencyRatioD = 1400;
        toDinar.id = 2;
        toDinar.currencyFromRef = 2;
        toDinar.currencyToRef = 1;
        toDinar.currencyRatioM = 1500;
        setMarketRates({toDollar, toDinar});
        QCOMPARE(tab->currencyField()->currencyButtons().size(), 2);
        QTest::mouseClick(tab->currencyField()->currencyButtons().at(1), Qt::LeftButton);
        QTRY_COMPARE(controller().order().currencyRef, 2);
        QCOMPARE(controller().order().currencyRatioM, 1500.0);
        QCOMPARE(controller().order().currencyRatioD, 1.0);
        setMarketRates({});
        QSignalSpy refreshed(m_f->scope->notifier(orderLineEventProvider), &NotifierBase::changed);
        Q_EMIT tab->currencyField()->changed(1000, 1, Currency {2, u"USD"_s, u"USD"_s, u"$"_s});
        QTRY_COMPARE(controller().order().currencyRef, 2);
        QVERIFY(controller().order().items.first().productQuantity.per != 1000.0);
        QVERIFY(!refreshed.isEmpty());

        QTest::mouseClick(tab->statusButton(), Qt::LeftButton);
        SelectorPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget())));
        QListView *rows = picker->view()->list();
        int delivered = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int r = 0; r < rows->model()->rowCount(); ++r)
                    if (rows->model()->index(r, 0).data().toString() == u"تحویل شده"_s)
                        delivered = r;
                return delivered >= 0;
            }(),
            10000);
        rows->setCurrentIndex(rows->model()->index(delivered, 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QTRY_COMPARE(controller().order().orderStatus.id, 5);
        QVERIFY(controller().order().change);
        QTRY_COMPARE(tab->statusButton()->text(), u"تحویل شده"_s);

        test::useProfile(u"fa"_s);
        auto *persian = m_f->show(new OrderInfoTab(m_f->scope.get()));
        QVERIFY(!persian->currencyField()->isVisibleTo(persian));
        setCurrencyTable({});
    }

    // A manager's info tab, made while the clerk types in a field of the window (the desk
    // builds its history pane so), leaves the focus in that field: none of its parts shows as
    // a window of its own while it is made.
    void infoTabLeavesTheFocusWhereItWas()
    {
        makeFixture(admin());
        openSale({productOf(1, 20, 10)});
        auto *field = m_f->show(new QLineEdit);
        QVERIFY(QTest::qWaitForWindowActive(m_f->window.get()));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        auto *tab = new OrderInfoTab(m_f->scope.get());
        m_f->window->layout()->addWidget(tab);
        auto *clear = tab->findChild<QPushButton *>(u"clearVisitor"_s);
        QVERIFY(clear && !clear->isWindow() && clear->isVisibleTo(tab));
        test::letTurnsPass();
        QVERIFY(field->hasFocus());
        QCOMPARE(QApplication::activeWindow(), m_f->window.get());
    }

    // The info tab in the wide page's side pane (a quarter of the page): every field stands
    // whole inside the pane, nothing to scroll sideways, under both profiles.
    void infoTabFitsItsQuarterPane_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("ku") << u"en"_s;
        QTest::newRow("fa") << u"fa"_s;
    }
    void infoTabFitsItsQuarterPane()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        makeFixture(admin());
        setCurrencyTable({{1, u"IQD"_s, u"IQD"_s, u"IQD"_s}, {2, u"USD"_s, u"USD"_s, u"$"_s}});
        setDefaultCurrencyById(1);
        openSale({productOf(1, 1250, 900)});
        InvoiceFormPage *page = widePage();
        QTest::mouseClick(page->header()->infoButton(), Qt::LeftButton);
        OrderInfoTab *tab = page->historyPanel()->infoTab();
        QTRY_VERIFY(tab->isVisible() && tab->width() > 0);
        QTRY_VERIFY(page->historyPanel()->width() >= page->width() / 4 - 20);
        QApplication::processEvents();
        auto *scroll = tab->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect pane = scroll->viewport()->rect();
        for (QWidget *field : {static_cast<QWidget *>(tab->dateField()),
                               static_cast<QWidget *>(tab->currencyField()),
                               static_cast<QWidget *>(tab->visitorButton()),
                               static_cast<QWidget *>(tab->visitorAmount()),
                               static_cast<QWidget *>(tab->statusButton()),
                               static_cast<QWidget *>(tab->settlementDateField()),
                               static_cast<QWidget *>(tab->paymentMethod()),
                               static_cast<QWidget *>(tab->copyButton())}) {
            if (!field->isVisibleTo(tab))
                continue;
            const QRect at(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
            QVERIFY2(at.left() >= pane.left() && at.right() <= pane.right(),
                     qPrintable(field->objectName() + u" at "_s + QString::number(at.left())
                                + u".."_s + QString::number(at.right()) + u" of "_s
                                + QString::number(pane.width())));
        }
        // Each date has one caption: the form's, or the field's own (the Gregorian field's).
        auto *form = qobject_cast<QFormLayout *>(scroll->widget()->layout());
        QVERIFY(form);
        for (MaskedDateField *date : {tab->dateField(), tab->settlementDateField()}) {
            auto *own = date->findChild<QLabel *>(u"dateLabel"_s);
            const bool ownShown = own && own->isVisibleTo(date) && !own->text().isEmpty();
            QVERIFY2(ownShown != (form->labelForField(date) != nullptr),
                     qPrintable(date->objectName()));
        }
        m_f->window->grab().save(
            test::screenshotPath(u"invoice_desk_info_%1"_s.arg(currentProfile().editionCode)));
        setCurrencyTable({});
        test::useProfile(u"en"_s);
    }

    // ---- The narrow page ----

    void cartPageCardsAndNumber()
    {
        makeFixture(admin(), 900);
        openSale({productOf(1, 20, 10), productOf(2, 30, 10)});
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        QCOMPARE(page->cards().size(), 2);
        // The customer bar names the customer; with lines it asks before the picker opens.
        QCOMPARE(page->customerBar()->text(), u"Sara"_s);
        QTest::mouseClick(page->customerBar(), Qt::LeftButton);
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::No)->click();
        QTRY_COMPARE(m_picks, 1);
        controller().setOrderAndRefresh(createOrder({.type = TransType::Sell}), true);
        const QString placeholder = Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Select"_s}.str() + u' '
            + Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str();
        QTRY_COMPARE(page->customerBar()->text(), placeholder);
        QTest::mouseClick(page->customerBar(), Qt::LeftButton);
        QTRY_COMPARE(m_picks, 2);
        QVERIFY(!openChoice());
        openSale({productOf(1, 20, 10), productOf(2, 30, 10)});
        QTRY_COMPARE(page->cards().size(), 2);
        // A card reporting 0 removes its line; one reporting 3 commits it.
        page->cards().at(0)->quantity()->setValue(3);
        Q_EMIT page->cards().at(0)->quantity()->valueCommitted(3);
        QTRY_COMPARE(quantities(), (QList<double> {3, 1}));
        QTRY_COMPARE(page->cards().size(), 2);
        Q_EMIT page->cards().at(1)->quantity()->valueCommitted(0);
        QTRY_COMPARE(controller().order().items.size(), qsizetype(1));
        QTRY_COMPARE(page->sumText(), deskAmountText(60));
        // A number that is not stored: "No items Found!".
        m_server.setRoad(WorkMode::Offline, false);
        waited(page->openInvoiceByNumber(u"987"_s));
        QTRY_VERIFY(Messenger::of(page)->currentSnackBar());
        QCOMPARE(Messenger::of(page)->currentSnackBar()->text(), u"هیچ شتێک نەدۆزرایەوە!"_s);
    }

    // The cart page's received field takes money as the cash and card buttons do: on a stored
    // invoice without unsaved changes, with something left, for a user who may make the
    // receipt.
    void receivedFieldOnlyWhereMoneyMayBeTaken_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("receiptRight");
        QTest::addColumn<bool>("editable");
        QTest::newRow("never stored") << qint64(0) << true << true << false;
        QTest::newRow("stored, unchanged") << qint64(5) << false << true << true;
        QTest::newRow("stored, unsaved changes") << qint64(5) << true << true << false;
        QTest::newRow("no right to the receipt") << qint64(5) << false << false << false;
    }
    void receivedFieldOnlyWhereMoneyMayBeTaken()
    {
        QFETCH(qint64, id);
        QFETCH(bool, change);
        QFETCH(bool, receiptRight);
        QFETCH(bool, editable);
        QList<std::pair<TransType, Act>> granted {{TransType::Sell, Act::Create}};
        if (receiptRight)
            granted.append({TransType::CashRecDoc, Act::Create});
        makeFixture(test::accessOf(u"ku"_s, AppRoles::SELLER, granted), 900);
        openSale({productOf(1, 20, 10)});
        Order o = controller().order();
        o.id = id;
        o.change = change;
        controller().setOrderAndRefresh(o, true);
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        QCOMPARE(!page->receivedField()->isReadOnly(), editable);
    }

    // The line cards of the narrow page: plus and minus and the free unit through the stock
    // check, the price right, a purchase's sale price, the trade panel, a read-only card.
    void lineCardsStepAndCheckTheStock()
    {
        modelContext().allowNegativeProductSell = false;
        makeFixture(admin(), 900);
        Product tea = productOf(1, 20, 10);
        tea.value = 2;
        openSale({tea});
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        InvoiceLineCard *card = page->cards().at(0);
        QVERIFY(card->freeUnitButton() && card->minusButton() && card->plusButton());
        QVERIFY(card->removeButton());
        QVERIFY(!card->salePrice());
        QVERIFY(!card->per()->isReadOnly());
        QTest::mouseClick(card->plusButton(), Qt::LeftButton);
        QTRY_COMPARE(quantities(), QList<double> {2});
        // The stock of 2 is taken: neither a third unit nor a free one.
        QTRY_COMPARE(page->cards().size(), 1);
        QTest::mouseClick(page->cards().at(0)->plusButton(), Qt::LeftButton);
        QVERIFY(!controller().lastShortage().isEmpty());
        QCOMPARE(quantities(), QList<double> {2});
        QCOMPARE(page->cards().at(0)->quantity()->value(), 2.0);
        QTest::mouseClick(page->cards().at(0)->freeUnitButton(), Qt::LeftButton);
        test::letTurnsPass();
        QTest::qWait(20); // a while in which no line may be added
        QCOMPARE(quantities(), QList<double> {2});
        // Stock enough: the free unit is a line of its own at 0, the first one untouched.
        modelContext().allowNegativeProductSell = true;
        QTest::mouseClick(page->cards().at(0)->freeUnitButton(), Qt::LeftButton);
        QTRY_COMPARE(quantities(), (QList<double> {2, 1}));
        QCOMPARE(controller().order().items.at(0).productQuantity.per, 20.0);
        QCOMPARE(controller().order().items.at(1).productQuantity.per, 0.0);
        QCOMPARE(controller().order().items.at(1).productQuantity.sum, 0.0);
        // Minus on a line of 1 takes it out.
        QTRY_COMPARE(page->cards().size(), 2);
        QTest::mouseClick(page->cards().at(1)->minusButton(), Qt::LeftButton);
        QTRY_COMPARE(quantities(), QList<double> {2});
        // The trade panel: the buy price as reference; a profit captioned so, in green.
        InvoiceLineCard trade(controller().order(), controller().order().items.at(0),
                              {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        QVERIFY(trade.tradePanel()->isVisibleTo(&trade));
        QCOMPARE(trade.findChild<QLabel *>(u"lineReference"_s)->text(), deskAmountText(10));
        QCOMPARE(trade.findChild<QLabel *>(u"lineProfit"_s)->text(), deskAmountText(20));
        QVERIFY(trade.findChild<QLabel *>(u"lineProfit"_s)->styleSheet().contains(u"#1B5E20"_s));
        // No earlier line for this customer: 0 in the profile's digits; each figure stands
        // under its caption.
        trade.show();
        QTRY_VERIFY_WITH_TIMEOUT(trade.lastPriceText() != u"..."_s, 5000);
        QCOMPARE(trade.findChild<QLabel *>(u"lineLastPrice"_s)->text(), deskAmountText(0));
        for (QLabel *l : trade.tradePanel()->findChildren<QLabel *>())
            QCOMPARE(l->alignment(), Qt::Alignment(Qt::AlignCenter));
    }

    void lineCardsRightsAndPurchases()
    {
        // A seller: "Per" and "Discount Percent" shown and fixed; the quantity still moves.
        makeFixture(seller(), 900);
        openSale({productOf(1, 20, 20)});
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        InvoiceLineCard *card = page->cards().at(0);
        QVERIFY(card->per()->isReadOnly());
        QVERIFY(card->discount()->isReadOnly());
        Q_EMIT card->per()->valueCommitted(5);
        test::letTurnsPass();
        QTest::qWait(20); // a while in which the line may not change
        QCOMPARE(controller().order().items.first().productQuantity.per, 20.0);
        QTest::mouseClick(card->plusButton(), Qt::LeftButton);
        QTRY_COMPARE(quantities(), QList<double> {2});
        // Profit 0: "loss", zero, red.
        InvoiceLineCard even(controller().order(), controller().order().items.at(0),
                             {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        QCOMPARE(even.findChild<QLabel *>(u"lineProfit"_s)->text(), deskAmountText(0));
        QVERIFY(even.findChild<QLabel *>(u"lineProfit"_s)->styleSheet().contains(u"#B71C1C"_s));
        QStringList captions;
        for (QLabel *l : even.tradePanel()->findChildren<QLabel *>())
            captions << l->text();
        QVERIFY2(captions.contains(Tr {u"زەرەر"_s, u"ضرر"_s, u"loss"_s}.str()),
                 qPrintable(captions.join(u'|')));
        QVERIFY(captions.contains(Tr {u"دوا فرۆش"_s, u"آخرین فروش"_s, u"Last Sell"_s}.str()));

        // A purchase: the sale price carried, neither the sum nor the profit moved.
        makeFixture(admin(), 900);
        openSale({productOf(2, 30, 12)}, TransType::Buy);
        page = m_f->show(new CompactInvoicePage(m_f->context()));
        card = page->cards().at(0);
        QVERIFY(card->salePrice());
        const ProductQuantity before = controller().order().items.first().productQuantity;
        Q_EMIT card->salePrice()->valueCommitted(45);
        QTRY_COMPARE(controller().order().items.first().productQuantity.sellPrice, 45.0);
        QCOMPARE(controller().order().items.first().productQuantity.sum, before.sum);
        QCOMPARE(controller().order().items.first().productQuantity.profit, before.profit);

        // Read-only, of a stored invoice two days old: no buttons, every field fixed, "..."
        // for as long as it lives.
        Order old = controller().order();
        old.id = 57;
        old.date = DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-2));
        InvoiceLineCard shown(old, old.items.first(), {.readOnly = true, .showTradeInfo = true},
                              nullptr, [](OrderItem) {});
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(!shown.removeButton() && !shown.plusButton() && !shown.minusButton());
        QVERIFY(!shown.freeUnitButton());
        QVERIFY(shown.quantity()->isReadOnly() && shown.per()->isReadOnly());
        QVERIFY(shown.salePrice()->isReadOnly());
        test::letTurnsPass(); // the turns after the first frame, when a card would ask
        QCOMPARE(shown.lastPriceText(), u"..."_s);

        // The unit's name beside its ratio; a line stored without the name shows the ratio
        // alone, with no dash before it.
        for (const QString &name : {u"بسته"_s, QString()}) {
            OrderItem line = old.items.first();
            line.productQuantity.unitName = name;
            line.productQuantity.unitRatio = 12;
            InvoiceLineCard unitCard(old, line, {.readOnly = true}, nullptr, [](OrderItem) {});
            auto *unit = unitCard.findChild<QLabel *>(u"lineUnit"_s);
            QVERIFY(unit);
            const QString ratio = toLocalDigits(currentProfile(), u"12"_s);
            QCOMPARE(unit->text(), name.isEmpty() ? ratio : name + u" - "_s + ratio);
        }
    }

    void lastPriceIsAskedOnceAfterTheFirstFrame()
    {
        openSale({productOf(1, 20, 10)});
        auto asked = std::make_shared<int>(0);
        controller().setLinesLookup(
            [asked](OrderItemsReportFilter) -> QCoro::Task<ApiResult<QList<OrderItem>>> {
                ++*asked;
                OrderItem earlier;
                earlier.productQuantity.per = 17;
                co_return ApiResultData<QList<OrderItem>>(QList<OrderItem> {earlier});
            });
        InvoiceLineCard card(controller().order(), controller().order().items.at(0),
                             {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        // Made but never shown: nothing asked.
        test::letTurnsPass(); // the turns in which a card would ask
        QCOMPARE(*asked, 0);
        QCOMPARE(card.lastPriceText(), u"..."_s);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTRY_COMPARE(card.lastPriceText(), deskAmountText(17));
        QCOMPARE(*asked, 1);
        // Shown again: still the one lookup.
        card.hide();
        card.show();
        test::letTurnsPass(); // the turns in which a second question would go
        QCOMPARE(*asked, 1);
        // Built again for the same line, as the narrow page does after every change and a
        // language switch: the figure from the first frame on, and not asked again.
        InvoiceLineCard again(controller().order(), controller().order().items.at(0),
                              {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        QCOMPARE(again.lastPriceText(), deskAmountText(17));
        QCOMPARE(again.findChild<QLabel *>(u"lineLastPrice"_s)->text(), deskAmountText(17));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        test::letTurnsPass(); // the turn after the first frame, when a card asks
        QCOMPARE(*asked, 1);
        // Another invoice set open: its cards ask anew.
        openSale({productOf(1, 20, 10)});
        InvoiceLineCard next(controller().order(), controller().order().items.at(0),
                             {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        QCOMPARE(next.lastPriceText(), u"..."_s);
        const int before = *asked; // the controller asks too when a product is added
        next.show();
        QTRY_COMPARE(*asked, before + 1);
        QTRY_COMPARE(next.lastPriceText(), deskAmountText(17));
        // A lookup that failed is not remembered: the next card for the line asks again.
        openSale({productOf(1, 20, 10)});
        auto failing = std::make_shared<int>(0);
        controller().setLinesLookup(
            [failing](OrderItemsReportFilter) -> QCoro::Task<ApiResult<QList<OrderItem>>> {
                ++*failing;
                co_return ApiResultFailure<QList<OrderItem>>(u"no link"_s);
            });
        InvoiceLineCard unanswered(controller().order(), controller().order().items.at(0),
                                   {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        unanswered.show();
        QTRY_COMPARE(*failing, 1);
        QTRY_COMPARE(unanswered.lastPriceText(), deskAmountText(0));
        InvoiceLineCard askedAgain(controller().order(), controller().order().items.at(0),
                                   {.showTradeInfo = true}, &controller(), [](OrderItem) {});
        QCOMPARE(askedAgain.lastPriceText(), u"..."_s);
        askedAgain.show();
        QTRY_COMPARE(*failing, 2);
    }

    void openingByNumberNeedsTheReadRight()
    {
        m_server.setRoad(WorkMode::Offline, false);
        openSale({productOf(1, 20, 10)}, TransType::Buy);
        waited(storeOrder(*m_f->scope, controller().order()));
        const qint64 id = controller().order().id;
        makeFixture(seller(), 900);
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        waited(page->openInvoiceByNumber(QString::number(id)));
        QVERIFY(controller().order().id != id);
        QTRY_VERIFY(Messenger::of(page)->currentSnackBar());
    }

    // ---- Pictures ----

    void pictures_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        QTest::newRow("wide ku") << u"en"_s << 1280;
        QTest::newRow("wide fa") << u"fa"_s << 1280;
        QTest::newRow("narrow ku") << u"en"_s << 900;
        QTest::newRow("narrow fa") << u"fa"_s << 900;
    }
    void pictures()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        test::useProfile(profile);
        makeFixture(admin(), width);
        openSale({productOf(1, 1250, 900), productOf(2, 300, 200)});
        controller().setOrderDiscount(0, 10);
        QWidget *page = width >= 1100 ? static_cast<QWidget *>(new InvoiceFormPage(m_f->context()))
                                      : new CompactInvoicePage(m_f->context());
        m_f->show(page);
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        QApplication::processEvents();
        const QString name = u"invoice_desk_%1_%2"_s.arg(width >= 1100 ? u"wide"_s : u"narrow"_s,
                                                         currentProfile().editionCode);
        m_f->window->grab().save(test::screenshotPath(name));
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        test::useProfile(u"en"_s);
    }
};

QTEST_MAIN(TestInvoiceDesk)
#include "test_invoice_desk.moc"
