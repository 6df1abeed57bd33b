#pragma once

// Steps at the invoice desk shared by the journeys that sell: typing as a person types, the
// desk's controller, the desk page on screen, the home page's tile of a new invoice, and the
// day's sale made by keyboard.

#include "features/customers/customer_picker.h"
#include "features/home/home_menu.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/invoices/screens/invoice_footer.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "journey.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kv::test {

// With a delay, a person's pace after each key (slower than a scanner's burst); nothing is
// waited for.
inline void typeText(QWidget *field, const QString &text, int delayMs = 0)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (delayMs)
            QTest::qWait(delayMs);
    }
}

inline InvoiceController &desk(const Journey &j)
{
    return invoiceController(*j.window()->scope());
}

inline InvoiceFormPage *shownDesk(const Journey &j)
{
    for (InvoiceFormPage *p : j.window()->findChildren<InvoiceFormPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

// The home menu's tile of that label, pressed from the home page; false when there is none.
inline bool tapHomeTile(Journey &j, const QString &label)
{
    if (!j.click(QStringLiteral("destination_home")))
        return false;
    HomeMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = j.page()->findChild<HomeMenu *>()) != nullptr; }, 5000))
        return false;
    for (qsizetype i = 0; i < menu->entries().size(); ++i)
        if (menu->entries()[i].label == label)
            return j.click(QStringLiteral("menuTile%1").arg(i));
    return false;
}

// The customer picker that is open, narrowed by typing until one customer is left, and that
// one taken with Enter; false when it does not come to that.
inline bool pickCustomer(Journey &j, const QString &search)
{
    CustomerPicker *picker = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(); },
            10000))
        return false;
    // The first page, before the search narrows it.
    (void)QTest::qWaitFor([&] { return picker->notifier()->entryCount() > 0; }, 15000);
    typeText(picker->searchField(), search);
    if (!QTest::qWaitFor([&] { return picker->list()->model()->rowCount() == 1; }, 10000))
        return false;
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    return QTest::qWaitFor([&] { return !j.window()->findChild<CustomerPicker *>(); }, 5000);
}

// The home page's tile of a new invoice of the kind, pressed; false when there is none.
inline bool pressNewInvoiceTile(const Journey &j, TransType kind)
{
    HomeMenu *menu = j.page()->findChild<HomeMenu *>();
    if (!menu)
        return false;
    for (int i = 0; i < menu->entries().size(); ++i) {
        const MenuTarget &t = menu->entries().at(i).target;
        if (t.kind == MenuTarget::Kind::NewInvoice && t.type == kind) {
            QWidget *tile = menu->tiles().value(i);
            if (!tile)
                return false;
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            return true;
        }
    }
    return false;
}

// From the home page: a new sale on the desk, the customer picked on its customer bar by typing
// `search`; the desk, or null when one of the steps does not come.
inline InvoiceFormPage *openSaleFor(Journey &j, const QString &search)
{
    if (!j.click(QStringLiteral("destination_home")))
        return nullptr;
    // The menu's tiles come a turn after the menu.
    if (!QTest::qWaitFor([&j] { return pressNewInvoiceTile(j, TransType::Sell); }, 5000))
        return nullptr;
    InvoiceFormPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = shownDesk(j)) != nullptr; }, 10000))
        return nullptr;
    QPushButton *bar = page->header()->customerBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    return pickCustomer(j, search) ? page : nullptr;
}

// A code scanned into the desk's grid, then F3: true once the one-line invoice is stored.
inline bool scanAndSave(const Journey &j, InvoiceFormPage *page, const QString &code)
{
    QWidget *grid = page->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, code);
    QTest::keyClick(grid, Qt::Key_Return);
    if (!QTest::qWaitFor([&j] { return desk(j).order().items.size() == 1; }, 10000))
        return false;
    QTest::keyClick(grid, Qt::Key_F3);
    return QTest::qWaitFor(
        [&j] { return desk(j).order().id != 0 && !desk(j).order().change; }, 10000);
}

// The sale as the cashier makes it: new Sell invoice, customer, a scan, a product by name,
// quantity 3 on the first line, 10 % discount.
inline void makeTheSale(Journey &j)
{
    using namespace Qt::StringLiterals;
    // The customers' pane once, as the day starts: the device's copy of the customers.
    QVERIFY(j.openCustomersPane());
    QVERIFY(j.click(u"destination_home"_s));
    QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
    InvoiceFormPage *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = shownDesk(j)), 10000);
    QCOMPARE(desk(j).order().type, TransType::Sell);
    QVERIFY(desk(j).order().items.isEmpty());

    // The customer bar by keyboard: the picker, typed, Enter.
    QPushButton *bar = page->header()->customerBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    CustomerPicker *picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picker->notifier()->entryCount() > 1, 40000);
    typeText(picker->searchField(), u"Cab"_s, 80);
    QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, u"Cab Traders"_s, 5000);

    // A keyboard scanner: its characters and its Enter in one burst, wherever the focus is
    // (waits between them could outlast the scanner's gap on a busy machine).
    QWidget *grid = page->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, u"00123"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
    QCOMPARE(desk(j).order().items.first().product.id, qint64(1));

    // The second product by name in the products pane, added with Enter.
    QWidget *products = page->productsPane();
    QVERIFY(products);
    QLineEdit *search = products->findChild<QWidget *>(u"searchAppBar"_s)->findChild<QLineEdit *>();
    search->setFocus();
    typeText(search, u"قهوه"_s, 80);
    QTest::keyClick(search, Qt::Key_Return);
    QTableView *table = products->findChild<QTableView *>();
    QVERIFY(table);
    // The one product of that name left in the pane.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, 10000);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(2), 10000);
    QCOMPARE(desk(j).order().items.last().product.id, qint64(2));

    // Quantity 3 on the first line, typed into its cell.
    DataGrid *items = page->itemGrid()->grid();
    QVERIFY(items->editCell(0, u"value"_s));
    QTRY_VERIFY(items->cellEditor());
    typeText(items->cellEditor(), u"3"_s, 80);
    QTest::keyClick(items->cellEditor(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.first().productQuantity.quantity, 3.0, 5000);

    // 10 % off in the footer.
    QLineEdit *percent = page->footer()->findChild<QLineEdit *>(u"discountpercent"_s);
    QVERIFY(percent);
    percent->setFocus();
    percent->selectAll();
    typeText(percent, u"10"_s, 80);
    QTest::keyClick(percent, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().discountPercent, 10.0, 5000);

    // The footer shows the arithmetic of the products' prices.
    const Order &o = desk(j).order();
    const double sum = 3 * o.items.at(0).productQuantity.per + o.items.at(1).productQuantity.per;
    QCOMPARE(o.items.at(0).productQuantity.per, 100.0);
    QCOMPARE(o.items.at(1).productQuantity.per, 250.0);
    QTRY_COMPARE(page->footer()->sumText(), deskAmountText(sum));
    QCOMPARE(o.discount, sum / 10);
    // The invoice tax of the settings comes after the discount.
    QCOMPARE(o.tax, (sum - sum / 10) * o.taxPercent / 100);
    QCOMPARE(page->footer()->realSumText(), deskAmountText(sum - sum / 10 + o.tax));
    QCOMPARE(page->footer()->remainText(), deskAmountText(sum - sum / 10 + o.tax));
}

} // namespace kv::test
