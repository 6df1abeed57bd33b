// A day's trade through the program as main starts it, and its books closed at the end: a
// receipt into the main cash box and a payment out of it, a cheque received and cashed into
// it, a transfer from it into the dollar box at the stored rate, an opening balance, an
// instalment plan whose first item is received before its down payment, sales on credit, part
// by card and part in cash, a customer's return, sales to a wholesale and a "Price Back"
// customer made on the desk (each line at that customer's price), then an outage in the Both
// mode during which the desk sells and takes cash on the sale (kept with it) while a receipt
// from the home tile is refused and kept on its form, and the server back. For every account
// the day touched, what the program shows (the accounts pane's balance of customers and cash
// boxes, the desk's balance chip, the turnover, the last printout's account status, the home
// header) must be what the server holds, and that the sum of the account's journal lines; one
// line per account, then the count of those that differ, which must be 0.

#include "api/api_environment.h"
#include "api/repository_rule.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/cheques/cheque_states.h"
#include "features/customers/customer_list_screen.h"
#include "features/finance/accounts/account_rows.h"
#include "features/finance/documents/doc_form.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/print/print_values.h"
#include "features/invoices/screens/invoice_customer_bar.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/money_forms.h"
#include "features/reports/account_turnover_report.h"
#include "features/routes.h"
#include "books_steps.h"
#include "desk_steps.h"
#include "journey.h"
#include "test_paths.h"
#include "selector_steps.h"
#include "models/connection_state.h"
#include "widgets/account_balance.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/error_message_dialog.h"
#include "widgets/currency_fields.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/icon_text_tile.h"
#include "widgets/paged_list.h"
#include "widgets/report_page.h"
#include "widgets/selector_list_view.h"
#include "widgets/text_entry_dialog.h"

#include <QComboBox>
#include <QCoroTask>
#include <QJsonArray>
#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

template<typename D> D *modal()
{
    return qobject_cast<D *>(QApplication::activeModalWidget());
}

template<typename P> P *shown(const Journey &j)
{
    for (P *p : j.window()->findChildren<P *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

TextEntryDialog *amountDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TextEntryDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// A new invoice of the kind from the home page's tile: the customer picked by typing, the
// tea scanned as often as given, stored with F3.
void sellAtTheDesk(Journey &j, TransType kind, const QString &typed, const QString &customer,
                   int scans)
{
    QVERIFY(j.click(u"destination_home"_s));
    QVERIFY(pressNewInvoiceTile(j, kind));
    InvoiceFormPage *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = shown<InvoiceFormPage>(j)), 10000);
    QTRY_COMPARE(desk(j).order().type, kind);
    QPushButton *bar = page->header()->customerBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    QVERIFY(pickCustomer(j, typed));
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, customer, 5000);
    QWidget *grid = page->itemGrid()->grid()->view();
    for (int i = 0; i < scans; ++i) {
        grid->setFocus();
        typeText(grid, u"00123"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.value(0).productQuantity.quantity,
                                  double(i + 1), 10000);
    }
    QTest::keyClick(grid, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 15000);
}

// A sale to a customer made on the desk with that price type: the tea scanned twice, each line
// at the tea's price of that type as the server's catalogue holds it, not its plain price.
qint64 sellAtTheCustomersPrice(Journey &j, const QString &name, const Tr &priceType,
                               qint64 typeNumber, const QString &priceKey)
{
    if (!j.click(u"destination_home"_s) || !pressNewInvoiceTile(j, TransType::Sell)
        || !QTest::qWaitFor([&] { return shown<InvoiceFormPage>(j) != nullptr; }, 10000))
        return 0;
    const qint64 id = books::newCustomerOnTheDesk(j, name, priceType.str());
    if (id <= 0 || desk(j).order().customer.priceType != std::optional<qint64>(typeNumber))
        return 0;
    QWidget *grid = shown<InvoiceFormPage>(j)->itemGrid()->grid()->view();
    for (int i = 0; i < 2; ++i) {
        grid->setFocus();
        typeText(grid, u"00123"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        if (!QTest::qWaitFor(
                [&] { return desk(j).order().items.value(0).productQuantity.quantity == i + 1; },
                10000))
            return 0;
    }
    const QJsonObject tea = books::serverProductRow(j, 1);
    const OrderItem line = desk(j).order().items.value(0);
    const double expected = tea[priceKey].toDouble();
    qInfo().noquote() << u"books price %1 %2 line=%3 %4=%5 price=%6"_s.arg(name).arg(typeNumber).arg(
        line.productQuantity.per).arg(priceKey).arg(expected).arg(tea[u"price"_s].toDouble());
    if (line.product.id != 1 || line.productQuantity.per != expected
        || expected == tea[u"price"_s].toDouble() || desk(j).order().items.size() != 1)
        return 0;
    QTest::keyClick(grid, Qt::Key_F3);
    if (!QTest::qWaitFor([&] { return desk(j).order().id > 0 && !desk(j).order().change; }, 15000))
        return 0;
    return id;
}

// The desk's money command ("Cash", "Card") answered with the amount; waits for the invoice
// to hold it.
void takeAtTheDesk(const Journey &j, const QString &command, double amount)
{
    InvoiceFormPage *page = shown<InvoiceFormPage>(j);
    QVERIFY(page);
    const double before = desk(j).order().recAmount;
    QPushButton *button = page->command(command);
    QVERIFY2(button && button->isVisible(), qPrintable(command));
    QTest::mouseClick(button, Qt::LeftButton);
    TextEntryDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = amountDialog()), 5000);
    dialog->field()->setFocus();
    dialog->field()->selectAll();
    QTest::keyClick(dialog->field(), Qt::Key_Backspace);
    typeText(dialog->field(), QString::number(amount));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!amountDialog());
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().recAmount, before + amount, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!desk(j).order().change, 15000);
}

bool chooseKind(TransType kind)
{
    QDialog *chooser = nullptr;
    if (!QTest::qWaitFor([&] {
            return (chooser = modal<QDialog>()) && chooser->objectName() == u"kindChooser"_s;
        }, 5000))
        return false;
    auto *strip = chooser->findChild<IconChoiceStrip *>();
    for (int i = 0; i < strip->entries().size(); ++i)
        if (strip->entries().at(i).label == docKindLabel(kind)) {
            QTest::mouseClick(strip->cells().at(i), Qt::LeftButton);
            return true;
        }
    return false;
}

// A receipt or payment from the home page's tile, between a customer and the main cash box,
// typed on the form's keypad; the form, not yet saved.
DocPage *typeMoneyDocument(Journey &j, const Tr &tile, TransType kind, const QString &customer,
                           double amount)
{
    const auto stop = [&j](const char *step) -> DocPage * {
        qWarning("the money document stopped at: %s", step);
        j.window()->grab().save(test::binaryDir() + u"/screenshots/books_stopped.png"_s);
        return nullptr;
    };
    if (!tapHomeTile(j, tile))
        return stop("the tile");
    // On a narrow window the tile asks for the kind and pushes the form; on a wide one it
    // opens the settlement pane on its kind, the form beside the customer's lines.
    DocPage *page = nullptr;
    const auto formOfKind = [&] {
        page = nullptr;
        for (DocPage *p : j.window()->findChildren<DocPage *>())
            if (p->isVisible() && p->state().loaded && p->doc().type == kind)
                page = p;
        return page != nullptr;
    };
    if (!QTest::qWaitFor([&] { return formOfKind() || modal<QDialog>(); }, 10000))
        return stop("the form");
    if (!page && (!chooseKind(kind) || !QTest::qWaitFor(formOfKind, 10000)))
        return stop("the kind");
    const bool receipt = kind == TransType::CashRecDoc;
    QTest::mouseClick(page->sideButton(receipt ? DocSide::From : DocSide::To), Qt::LeftButton);
    if (!pickCustomer(j, customer)
        || !QTest::qWaitFor(
            [&] {
                return !(receipt ? page->doc().AccountTo : page->doc().AccountFrom).name.isEmpty();
            },
            5000))
        return stop("the customer");
    // The narrow form's keypad, else the wide form's amount field.
    if (page->keypad()) {
        page->keypad()->setFocus();
        typeText(page->keypad(), QString::number(amount));
    } else {
        AmountLineEdit *entry = page->amountField()->entry();
        entry->setFocus();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Backspace);
        typeText(entry, QString::number(amount));
        QTest::keyClick(entry, Qt::Key_Return);
    }
    if (!QTest::qWaitFor([&] { return docAmount(page->doc()) == amount; }, 5000))
        return stop("the amount");
    return page;
}

void saveAndClose(Journey &j, DocPage *page)
{
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->doc().id != 0, 10000);
    QTest::keyClick(j.window(), Qt::Key_Escape);
    QTRY_VERIFY(!j.pageAs<DocPage>());
}

void moneyDocument(Journey &j, const Tr &tile, TransType kind, const QString &customer,
                   double amount)
{
    DocPage *page = typeMoneyDocument(j, tile, kind, customer, amount);
    QVERIFY2(page, qPrintable(u"%1 of %2 not typed"_s.arg(tile.str()).arg(amount)));
    saveAndClose(j, page);
}

bool enterOnKeypad(QPushButton *button, const QString &keys)
{
    QTest::mouseClick(button, Qt::LeftButton);
    CalculatorSheet *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = modal<CalculatorSheet>()) != nullptr; }, 5000))
        return false;
    sheet->keypad()->press(u"AC"_s);
    for (const QChar c : keys)
        sheet->keypad()->press(QString(c));
    sheet->accept();
    return true;
}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// A transfer from the toman box into the dollar box at the stored rate, typed in toman.
void transferToDollars(Journey &j, double toman)
{
    QVERIFY(tapHomeTile(j, Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}));
    DocPage *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = j.pageAs<DocPage>()) && page->state().loaded, 10000);
    QTRY_COMPARE(page->doc().type, TransType::Transfer);
    QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
    QVERIFY(test::pickFromSelector(u"Main"_s));
    QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
    QVERIFY(test::pickFromSelector(u"Dollar"_s));
    QTRY_COMPARE(page->doc().accountToRef, Q_INT64_C(1101002));
    QTRY_VERIFY(page->rateField()->isVisible());
    QVERIFY(enterOnKeypad(page->fromLineField()->amountButton(), QString::number(toman, 'f', 0)));
    QTRY_COMPARE(docFromLineAmount(page->doc()), toman);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->doc().id != 0, 10000);
    QTest::keyClick(j.window(), Qt::Key_Escape);
    QTRY_VERIFY(!j.pageAs<DocPage>());
}

// A cheque received from the customer, saved, then cashed into the main cash box.
void chequeReceivedAndCashed(Journey &j, const QString &customer, double amount)
{
    QVERIFY(tapHomeTile(j, Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s}));
    ChequeRecPage *page = nullptr;
    QTRY_VERIFY((page = j.pageAs<ChequeRecPage>()) != nullptr);
    QTRY_VERIFY(page->saveButton() != nullptr);
    QTest::mouseClick(page->customerField(), Qt::LeftButton);
    QVERIFY(pickCustomer(j, customer));
    QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), QString::number(amount)));
    QTRY_COMPARE(page->amountField()->value(), amount);
    retype(page->field(u"serial"_s), u"B-2031"_s);
    retype(page->field(u"bankName"_s), u"Melli"_s);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->state().cheque && page->state().cheque->id > 0, 10000);
    QTRY_VERIFY(!page->isWriting());
    const int cashed = page->stateField()->findData(int(LastactCheqeType::Cashed8Rec));
    QVERIFY(cashed > 0);
    page->stateField()->setFocus();
    for (int i = 0; i < cashed; ++i)
        QTest::keyClick(page->stateField(), Qt::Key_Down);
    QTRY_VERIFY(page->cashboxLine() && page->cashboxLine()->isVisible());
    QTest::mouseClick(page->cashboxLine(), Qt::LeftButton);
    QVERIFY(test::pickFromSelector(u"Main cash box"_s));
    QTRY_COMPARE(page->state().cheque->cashboxRef.value_or(0), 1);
    const qint64 id = page->state().cheque->id;
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    const auto cashedOnServer = [&j, id] {
        for (const QJsonValue &c : j.serverRows(u"cheques.recs"_s))
            if (c[u"id"_s].toInteger() == id)
                return c[u"lastActRef"_s].toInt() == 8;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(cashedOnServer(), 10000);
    QTRY_VERIFY(!page->isWriting());
    QTest::keyClick(j.window(), Qt::Key_Escape);
    QTRY_VERIFY(!j.pageAs<ChequeRecPage>());
}

// The balance chip of the desk's customer bar once the customer is picked on a new sale.
QString deskChip(Journey &j, const QString &typed, const QString &customer)
{
    if (!j.click(u"destination_home"_s) || !pressNewInvoiceTile(j, TransType::Sell))
        return u"no desk"_s;
    InvoiceFormPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = shown<InvoiceFormPage>(j)) != nullptr; }, 10000))
        return u"no desk"_s;
    QPushButton *bar = page->header()->customerBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    if (!pickCustomer(j, typed)
        || !QTest::qWaitFor([&] { return desk(j).order().customer.name == customer; }, 5000))
        return u"not picked"_s;
    QPushButton *chip = page->header()->customerStrip()->balanceChip();
    (void)QTest::qWaitFor([&] { return chip->isVisible() && !chip->text().isEmpty(); }, 5000);
    return chip->text();
}

// The account's turnover report, opened for it: the balance its newest line leaves.
std::optional<double> turnoverBalance(Journey &j, qint64 account, const QString &name)
{
    presetTurnoverForAccount(*j.window()->scope(), account, name);
    pushRoute(*j.window()->router(), routes::reportTrans);
    AccountTurnoverReportPage *page = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            if (!(page = j.pageAs<AccountTurnoverReportPage>()) || page->frame()->isFetching()
                || page->gridRecords().isEmpty())
                return false;
            const qint64 ref = page->gridRecords().first().accountRef;
            return ref == account || ref == account * 10 + 1;
        },
        15000);
    std::optional<double> remain;
    if (loaded) {
        const QList<Trans> &lines = page->gridRecords();
        const Trans newest = *std::max_element(lines.cbegin(), lines.cend(),
                                               [](const Trans &a, const Trans &b) {
                                                   return a.date < b.date
                                                       || (a.date == b.date && a.id < b.id);
                                               });
        remain = newest.creditorRemain - newest.debtorRemain;
    }
    QTest::keyClick(j.window(), Qt::Key_Escape);
    (void)QTest::qWaitFor([&] { return !j.pageAs<AccountTurnoverReportPage>(); }, 5000);
    return remain;
}

// The server's record of a customer's account.
Account serverAccount(const Journey &j, qint64 account)
{
    Account a;
    for (const QJsonValue &c : j.serverRows(u"customers"_s))
        if (c[u"accountRef"_s].toInteger() == account) {
            a.id = account;
            a.remain = c[u"account"_s][u"remain"_s].toDouble();
            a.creditor = c[u"account"_s][u"creditor"_s].toDouble();
            a.debtor = c[u"account"_s][u"debtor"_s].toDouble();
        }
    return a;
}

// The one account a person's reference names: the customer's reference, also written with the
// default currency's digit after it.
bool sameAccount(qint64 lineRef, qint64 account)
{
    return lineRef == account || lineRef == account * 10 + 1;
}

struct Books
{
    double server = 0;
    double lines = 0;
    std::optional<double> client;
};

double serverRemain(const Journey &j, qint64 account)
{
    for (const QJsonValue &c : j.serverRows(u"customers"_s))
        if (c[u"accountRef"_s].toInteger() == account)
            return c[u"account"_s][u"remain"_s].toDouble();
    for (const QJsonValue &a : j.serverRows(u"accounting.accounts"_s))
        if (a[u"id"_s].toInteger() == account)
            return a[u"remain"_s].toDouble();
    return qQNaN();
}

double linesRemain(const Journey &j, qint64 account)
{
    double sum = 0;
    for (const QJsonValue &l : j.serverRows(u"accounting.lines"_s))
        if (sameAccount(l[u"accountRef"_s].toInteger(), account))
            sum += l[u"creditor"_s].toDouble() - l[u"debtor"_s].toDouble();
    return sum;
}

// The accounts pane's cards, refreshed: each customer's balance as the card shows it.
QMap<QString, double> shownCustomerBalances(Journey &j)
{
    QMap<QString, double> out;
    if (!j.click(u"destination_account"_s))
        return out;
    CustomerListScreen *list = nullptr;
    (void)QTest::qWaitFor([&] { return (list = shown<CustomerListScreen>(j)) != nullptr; }, 15000);
    if (!list)
        return out;
    // The list read again: its cards replaced by the page it loads.
    const QAbstractItemModel *model = list->list()->model();
    int changes = 0;
    const auto count = [&changes] { ++changes; };
    const QList<QMetaObject::Connection> watches {
        QObject::connect(model, &QAbstractItemModel::modelReset, count),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, count),
        QObject::connect(model, &QAbstractItemModel::dataChanged, count)};
    QTest::mouseClick(list->refreshButton()->button(), Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return changes > 0 && model->rowCount() >= 5; }, 15000);
    for (const QMetaObject::Connection &w : watches)
        QObject::disconnect(w);
    for (int r = 0; r < model->rowCount(); ++r)
        out.insert(model->index(r, 0).data().toString(),
                   model->index(r, 0).data(CustomerCardModel::RemainRole).toDouble());
    return out;
}

// What the invoice's printout gives as the customer's account status now.
QString printedStatus(const Order &order)
{
    QCoro::waitFor(prepareInvoicePrint(order));
    return printInfoValue(InfoPrintNames::customerstatus, currentPrintOrder());
}

// The balance as the printout words it.
QString statusWords(double remain)
{
    Trans line;
    line.creditorRemain = remain > 0 ? remain : 0;
    line.debtorRemain = remain < 0 ? -remain : 0;
    return formatTransBalance(line);
}

const qint64 cab = 110300004;
const qint64 kaveh = 110300002;
const qint64 shirin = 110300005;
const qint64 mainBox = 1101001;
const qint64 dollarBox = 1101002;

} // namespace

class TestBooksJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDayClosesItsBooks()
    {
        Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(900, 760));
        // The Persian edition: its desk takes cards.
        switchLanguage(*j.window()->scope(), localeOf(u"fa"_s));
        Journey::settleRebuiltPages();
        QCOMPARE(currentProfile().editionCode, u"fa"_s);
        QVERIFY(j.click(u"destination_account"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown<CustomerListScreen>(j), 15000);
        const double boxBefore = serverRemain(j, mainBox);
        // The day opens on books that agree: every account the server keeps holds the sum of
        // its lines.
        QStringList opening;
        for (const QString &path : {u"customers"_s, u"accounting.accounts"_s})
            for (const QJsonValue &row : j.serverRows(path)) {
                const qint64 account
                    = row[path == u"customers"_s ? u"accountRef"_s : u"id"_s].toInteger();
                if (!qFuzzyCompare(1 + serverRemain(j, account), 1 + linesRemain(j, account)))
                    opening << QString::number(account);
            }
        QVERIFY2(opening.isEmpty(), qPrintable(opening.join(u", "_s)));

        // On a narrow window, as the day opens: a receipt from Cab Traders into the main cash
        // box, a payment out of it to Kaveh.
        QVERIFY(j.resizeWindow(900, 760));
        moneyDocument(j, Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}, TransType::CashRecDoc,
                      u"Cab"_s, 120);
        moneyDocument(j, Tr {u"پێدان"_s, u"پرداخت"_s, u"pay"_s}, TransType::CashPayDoc,
                      u"کاوە"_s, 50);
        // A cheque from Shirin Bakery, cashed into the same box.
        chequeReceivedAndCashed(j, u"Shirin"_s, 500);
        // 600 000 toman into the dollar box: 10 dollars at the stored rate.
        const double dollarsBefore = serverRemain(j, dollarBox);
        transferToDollars(j, 600000);
        if (QTest::currentTestFailed())
            return;
        // Kaveh's opening balance, typed on his page.
        QVERIFY(books::openingBalance(j, u"کاوە ئەحمەد"_s, u"150"_s));
        // Shirin Bakery's plan: 1 200 000 with 200 000 down, its first item received before
        // the down payment.
        const qint64 plan = books::instalmentPlan(j, u"Shirin"_s, u"Shirin Bakery"_s,
                                                  u"1200000"_s, u"200000"_s);
        QVERIFY(plan > 0);
        QVERIFY(j.resizeWindow(1400, 900));
        Journey::settleRebuiltPages();

        // On credit, part by card, part in cash.
        sellAtTheDesk(j, TransType::Sell, u"Cab"_s, u"Cab Traders"_s, 2);
        if (QTest::currentTestFailed())
            return;
        sellAtTheDesk(j, TransType::Sell, u"Shirin"_s, u"Shirin Bakery"_s, 3);
        takeAtTheDesk(j, u"Card"_s, 100);
        sellAtTheDesk(j, TransType::Sell, u"کاوە"_s, u"کاوە ئەحمەد"_s, 1);
        takeAtTheDesk(j, u"Cash"_s, 70);
        // Cab Traders brings one back.
        sellAtTheDesk(j, TransType::RevertSell, u"Cab"_s, u"Cab Traders"_s, 1);
        if (QTest::currentTestFailed())
            return;
        // A wholesale customer and a "Price Back" one, made on the desk, each at its price.
        const qint64 wholesale = sellAtTheCustomersPrice(
            j, u"Dara Wholesale"_s, Tr {u"نرخی فرۆشی سێیەم"_s, u"قیمت عمده"_s, u"Wholesale Price "_s},
            4, u"priceWholesale"_s);
        QVERIFY(wholesale > 0);
        const qint64 back = sellAtTheCustomersPrice(
            j, u"Rojin Back"_s, Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s}, 2,
            u"priceBack"_s);
        QVERIFY(back > 0);
        const auto accountOf = [&j](qint64 customer) {
            for (const QJsonValue &c : j.serverRows(u"customers"_s))
                if (c[u"id"_s].toInteger() == customer)
                    return c[u"accountRef"_s].toInteger();
            return qint64(0);
        };

        // The network goes: every request is cut off until the server is back. The desk sells
        // to Cab Traders meanwhile and takes part of it in cash, kept on the device.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"drop"_s}, {u"count"_s, -1}}}});
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 30000);
        QCOMPARE(currentWorkMode(), WorkMode::Both);
        sellAtTheDesk(j, TransType::Sell, u"Cab"_s, u"Cab Traders"_s, 1);
        takeAtTheDesk(j, u"Cash"_s, 30);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(Journey::documentsWaiting() > 0);
        // A receipt from Kaveh from the home tile meanwhile: a journal document needs the server
        // in this mode, so the save is refused in the connection's words, nothing is stored, and the
        // form keeps what was typed until the server is back.
        DocPage *held = typeMoneyDocument(j, Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s},
                                          TransType::CashRecDoc, u"کاوە"_s, 40);
        QVERIFY(held);
        QTest::mouseClick(held->saveButton(), Qt::LeftButton);
        ErrorMessageDialog *refusal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((refusal = j.window()->findChild<ErrorMessageDialog *>())
                                     && refusal->isVisible(),
                                 10000);
        QCOMPARE(refusal->message(), connectionRefusalText().str());
        refusal->reject();
        QTRY_VERIFY(!j.window()->findChild<ErrorMessageDialog *>()
                    || !j.window()->findChild<ErrorMessageDialog *>()->isVisible());
        QCOMPARE(held->doc().id, qint64(0));
        QCOMPARE(docAmount(held->doc()), 40.0);
        j.peer.control({{u"reset"_s, true}});
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value()
                                     && Journey::documentsWaiting() == 0,
                                 60000);
        const auto creditLines = [&j](qint64 account, double amount) {
            int n = 0;
            for (const QJsonValue &l : j.serverRows(u"accounting.lines"_s))
                n += sameAccount(l[u"accountRef"_s].toInteger(), account)
                    && l[u"creditor"_s].toDouble() == amount;
            return n;
        };
        // The refused receipt reached nothing; the desk's cash, kept with its sale, reached the
        // server with it.
        QCOMPARE(creditLines(kaveh, 40), 0);
        QCOMPARE(creditLines(cab, 30), 1);
        QVERIFY(held->isVisible());
        saveAndClose(j, held);
        if (QTest::currentTestFailed())
            return;

        // The last sale's printout, now that the server has it.
        const qint64 lastSale = [&j] {
            qint64 id = 0;
            for (const QJsonValue &o : j.serverRows(u"orders"_s))
                id = std::max(id, o[u"id"_s].toInteger());
            return id;
        }();
        Order printed = QCoro::waitFor(OrderRepository().get(lastSale)).data().value_or(Order());
        QCOMPARE(printed.customerRef, qint64(4));
        const QString status = printedStatus(printed);

        // The books.
        const QMap<QString, double> cards = shownCustomerBalances(j);
        const QMap<qint64, double> boxes = books::shownMoneyAccounts(j);
        struct Touched
        {
            qint64 account;
            QString typed;
            QString name;
        };
        const QList<Touched> customers {{cab, u"Cab"_s, u"Cab Traders"_s},
                                        {shirin, u"Shirin"_s, u"Shirin Bakery"_s},
                                        {kaveh, u"کاوە"_s, u"کاوە ئەحمەد"_s},
                                        {accountOf(wholesale), u"Dara"_s, u"Dara Wholesale"_s},
                                        {accountOf(back), u"Rojin"_s, u"Rojin Back"_s}};
        QList<Touched> touched = customers;
        touched << Touched {mainBox, {}, {}} << Touched {dollarBox, {}, {}};
        QSet<qint64> differ;
        for (const Touched &t : touched) {
            Books b;
            b.server = serverRemain(j, t.account);
            b.lines = linesRemain(j, t.account);
            if (!t.name.isEmpty() && cards.contains(t.name))
                b.client = cards.value(t.name);
            if (t.name.isEmpty() && boxes.contains(t.account))
                b.client = boxes.value(t.account);
            const bool same = b.client && qFuzzyCompare(1 + *b.client, 1 + b.server)
                && qFuzzyCompare(1 + b.server, 1 + b.lines);
            if (!same)
                differ.insert(t.account);
            qInfo().noquote() << u"books %1 client=%2 server=%3 lines=%4"_s.arg(t.account).arg(
                b.client ? QString::number(*b.client, 'f', 2) : u"none"_s,
                QString::number(b.server, 'f', 2), QString::number(b.lines, 'f', 2));
        }
        // The boxes hold what they held with the day's money in and out: the receipts, the
        // cheque, the desk's cash (the outage's too), the plan's item and down payment in; the
        // payment and the transfer out; 10 dollars into the dollar box.
        const double boxExpected
            = boxBefore - 120 + 50 - 500 + 600000 - 250000 - 200000 - 70 - 30 - 40;
        const double dollarsExpected = dollarsBefore - 10;
        for (const auto &[account, expected] :
             {std::pair {mainBox, boxExpected}, std::pair {dollarBox, dollarsExpected}}) {
            if (!qFuzzyCompare(1 + expected, 1 + serverRemain(j, account)))
                differ.insert(account);
            qInfo().noquote() << u"books %1 day expected=%2 server=%3"_s.arg(account).arg(
                QString::number(expected, 'f', 2), QString::number(serverRemain(j, account), 'f', 2));
        }
        // The desk's balance chip of each customer words the server's balance.
        for (const Touched &c : customers) {
            const QString shownChip = deskChip(j, c.typed, c.name);
            const QString heldChip = formatAccountBalance(serverAccount(j, c.account));
            if (shownChip != heldChip)
                differ.insert(c.account);
            qInfo().noquote() << u"books %1 chip client=\"%2\" server=\"%3\""_s.arg(c.account).arg(
                shownChip, heldChip);
        }
        // Each customer's turnover ends on the server's balance.
        for (const Touched &c : customers) {
            const std::optional<double> shownTurnover = turnoverBalance(j, c.account, c.name);
            const double heldRemain = serverRemain(j, c.account);
            if (!shownTurnover || !qFuzzyCompare(1 + *shownTurnover, 1 + heldRemain))
                differ.insert(c.account);
            qInfo().noquote() << u"books %1 turnover client=%2 server=%3"_s.arg(c.account).arg(
                shownTurnover ? QString::number(*shownTurnover, 'f', 2) : u"none"_s,
                QString::number(heldRemain, 'f', 2));
        }
        // The printout of the last sale words Cab Traders' balance as the server holds it.
        const bool printedSame = status == statusWords(serverRemain(j, cab));
        if (!printedSame)
            differ.insert(cab);
        qInfo().noquote() << u"books printout client=\"%1\" server=\"%2\""_s.arg(
            status, statusWords(serverRemain(j, cab)));
        // The plan: one item and the down payment received, each once.
        for (const QJsonValue &v : j.serverRows(u"instalments"_s))
            if (v[u"id"_s].toInteger() == plan) {
                int paid = 0;
                for (const QJsonValue &item : v[u"items"_s].toArray())
                    paid += item[u"recive"_s].toBool() ? 1 : 0;
                const double received = v[u"receivedAmount"_s].toDouble();
                qInfo().noquote() << u"books plan %1 items paid=%2 countPay=%3 received=%4"_s.arg(plan).arg(
                    paid).arg(v[u"countPay"_s].toInt()).arg(received, 0, 'f', 2);
                QCOMPARE(paid, 1);
                QCOMPARE(v[u"countPay"_s].toInt(), 1);
                QCOMPARE(received, 450000.0);
            }
        // The home header words the signed-in user's own account as the server holds it: the
        // visitor's user is Kaveh's, whose account the day moved.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(j.clickMore(MoreEntry::exit));
        SignInPage *signIn = j.waitForSignInPage();
        QVERIFY(signIn);
        Journey::retype(signIn->userNameField(), u"visitor"_s);
        Journey::retype(signIn->passwordField(), u"visitor-pass-26"_s);
        QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
        // Another user on this device: the program asks before it clears the admin's copy.
        ChoiceDialog *question = nullptr;
        const auto shownQuestion = [&j]() -> ChoiceDialog * {
            for (ChoiceDialog *d : j.window()->findChildren<ChoiceDialog *>())
                if (d->isVisible())
                    return d;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
                    return d;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT((question = shownQuestion()) != nullptr, 20000);
        qInfo().noquote() << u"books question \"%1\""_s.arg(question->message());
        QTest::mouseClick(question->button(ChoiceDialog::Yes), Qt::LeftButton);
        QVERIFY(j.waitForHome(30000));
        QVERIFY(j.waitForPreload());
        const QString header = books::homeHeaderBalance(j);
        const QString heldHeader = [&j] {
            Account own;
            for (const QJsonValue &u : j.serverRows(u"users"_s))
                if (u[u"username"_s].toString() == u"visitor"_s)
                    for (const QJsonValue &c : j.serverRows(u"customers"_s))
                        if (c[u"id"_s].toInteger() == u[u"customerId"_s].toInteger())
                            own = serverAccount(j, c[u"accountRef"_s].toInteger());
            return formatAccountBalance(own);
        }();
        if (header != heldHeader || qFuzzyIsNull(serverRemain(j, kaveh)))
            differ.insert(kaveh);
        qInfo().noquote() << u"books header client=\"%1\" server=\"%2\""_s.arg(header, heldHeader);
        // Kaveh's opening balance stands on his account once.
        QCOMPARE(creditLines(kaveh, 150), 1);
        qInfo().noquote()
            << u"books: %1 accounts, %2 differ"_s.arg(touched.size()).arg(differ.size());
        QCOMPARE(differ.size(), 0);
    }
};

QTEST_MAIN(TestBooksJourneys)
#include "test_books_journeys.moc"
