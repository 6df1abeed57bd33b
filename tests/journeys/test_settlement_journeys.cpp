// The settlement screen with the program as main starts it: under both profiles, an expense
// of 250 for "Cab Traders" saved on the income and expense tab the home page's "Expense" tile
// opens, paid in cash on tab 0 from its settlement and that payment deleted again; a sale for
// "Cab Traders" saved at the desk, its settlement loaded into the home page's pane by the desk
// header's receive/pay button and opened on the rail's settlement pane by typing its id, 250
// received from the party on tab 0 (the server's settlement gains the line on the party's account),
// that line's document deleted from the lines panel (the document first, then the line); an invoice
// paid with F6 deleted with its receipt, first with the receipt's removal refused (the invoice
// stays, 0), then for real (1); and the narrow screen of a window 700 wide, a sale's settlement
// there as line cards. Pictures of each tab wide and of the narrow screen under both profiles.

#include "../support/screen_look.h"
#include "api/accounting_repositories.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/app_state.h"
#include "features/cheques/settlements/party_balance_card.h"
#include "features/cheques/settlements/settlement_lines_panel.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/customers/customer_picker.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/settlement_route_page.h"
#include "features/invoices/core/order_removal.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/navigation.h"
#include "features/reports/account_report_cards.h"
#include "features/reports/account_turnover_report.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/document_list_card.h"
#include "widgets/entity_picker_field.h"
#include "widgets/icon_text_tile.h"
#include "widgets/selector_list_view.h"
#include "widgets/text_entry_dialog.h"

#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

template<typename P> P *shown(const test::Journey &j)
{
    for (P *p : j.window()->findChildren<P *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

void sayYes()
{
    QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 10000);
    ChoiceDialog *dialog = openChoice();
    QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
    QTRY_VERIFY(!openChoice() || openChoice() != dialog);
}

QJsonObject serverRow(const test::Journey &j, const QString &path, qint64 id)
{
    for (const QJsonValue &row : j.serverRows(path))
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    return {};
}

int serverCount(const test::Journey &j, const QString &path, qint64 id)
{
    return serverRow(j, path, id).isEmpty() ? 0 : 1;
}

QDialog *shownDialog(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

int serverDocsOf(const test::Journey &j, TransType type)
{
    int n = 0;
    for (const QJsonValue &row : j.serverRows(u"accounting.docs"_s))
        n += row.toObject().value(u"refTable"_s).toInt() == enumIndex(type) ? 1 : 0;
    return n;
}

// The line of the settlement on the server whose journal line is on the account.
QJsonObject settlementLineOn(const test::Journey &j, qint64 settlementId, qint64 partyId)
{
    const QJsonArray items
        = serverRow(j, u"accounting.settlements"_s, settlementId).value(u"items"_s).toArray();
    for (const QJsonValue &item : items) {
        const qint64 lineId = item.toObject().value(u"transactionRef"_s).toInteger();
        const qint64 account
            = serverRow(j, u"accounting.lines"_s, lineId).value(u"accountRef"_s).toInteger();
        if (QString::number(account).left(9) == QString::number(partyId).left(9)
            && item.toObject().value(u"creditor"_s).toDouble() == 250)
            return item.toObject();
    }
    return {};
}

// The settlement the server keeps for a document (its refTable and refID).
QJsonObject serverSettlementOf(const test::Journey &j, TransType kind, qint64 refID)
{
    for (const QJsonValue &row : j.serverRows(u"accounting.settlements"_s))
        if (row.toObject().value(u"refTable"_s).toInt() == enumIndex(kind)
            && row.toObject().value(u"refID"_s).toInteger() == refID)
            return row.toObject();
    return {};
}

// Types into the field's bar and takes the suggestion that starts with the title.
void pickInField(EntityPickerField *field, const QString &typed, const QString &title)
{
    QLineEdit *bar = field->bar();
    bar->setFocus();
    typeText(bar, typed, 40);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QAbstractItemModel *model = field->panelList()->model();
            return field->isPanelOpen() && model->rowCount() > 0
                && model->index(0, 0).data().toString().startsWith(title);
        }(),
        10000);
    QTest::keyClick(bar, Qt::Key_Down);
    QTest::keyClick(field->panelList(), Qt::Key_Return);
}

// The amount keyed in: into the field where it stands as one, else on its keypad.
void enterAmount(AmountField *field, const QString &keys)
{
    if (field->entry()->isVisible()) {
        field->entry()->setFocus();
        field->entry()->selectAll();
        QTest::keyClick(field->entry(), Qt::Key_Backspace);
        typeText(field->entry(), keys);
        QTest::keyClick(field->entry(), Qt::Key_Return);
        return;
    }
    QTest::mouseClick(field->sheetButton(), Qt::LeftButton);
    CalculatorSheet *sheet = nullptr;
    QTRY_VERIFY((sheet = qobject_cast<CalculatorSheet *>(QApplication::activeModalWidget())));
    sheet->keypad()->press(u"AC"_s);
    for (const QChar c : keys)
        sheet->keypad()->press(QString(c));
    sheet->confirm();
}

QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

void useLanguage(const test::Journey &j, const QString &code)
{
    // The pages are rebuilt at once; what they load after is waited for where it is read.
    QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
            || currentProfile().localeCode == code);
}

void pickCustomerByTyping(const test::Journey &j, const QString &typed)
{
    CustomerPicker *picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
    // The typed search asks the server itself when the first page is not in yet.
    (void)QTest::qWaitFor([&] { return picker->notifier()->entryCount() > 0; }, 15000);
    typeText(picker->searchField(), typed, 80);
    QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
}

// A Sell for "Cab Traders" from the home page's tile, the tea scanned, stored with F3.
Order saveSale(test::Journey &j)
{
    [&] {
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        InvoiceFormPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = shown<InvoiceFormPage>(j)), 10000);
        QPushButton *bar = page->header()->customerBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Space);
        pickCustomerByTyping(j, u"Cab"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, u"Cab Traders"_s, 5000);
        QWidget *grid = page->itemGrid()->grid()->view();
        grid->setFocus();
        typeText(grid, u"00123"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QTest::keyClick(grid, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 10000);
        QVERIFY(desk(j).order().docRef > 0);
    }();
    return desk(j).order();
}

SettlementPage *openSettlementPane(test::Journey &j)
{
    SettlementPage *page = nullptr;
    [&] {
        QVERIFY(j.click(u"destination_settlement"_s));
        QTRY_VERIFY_WITH_TIMEOUT((page = shown<SettlementPage>(j)), 10000);
    }();
    return page;
}

// The window without the toasts of the notices.
QPixmap windowShot(const test::Journey &j)
{
    for (Toast *t : ToastHost::of(j.window())->toasts())
        delete t;
    QApplication::processEvents();
    return j.window()->grab();
}

// The tab on screen, a document tab with its document loaded.
bool tabShown(const SettlementPage *page, int tab)
{
    QWidget *shown = page->tabPages()->currentWidget();
    if (page->tabPages()->currentIndex() != tab || !shown || !shown->isVisible())
        return false;
    const auto *doc = qobject_cast<DocPage *>(shown);
    return !doc || !doc->isBusy();
}

void shootTabs(test::Journey &j, const QString &name)
{
    SettlementPage *page = shown<SettlementPage>(j);
    QVERIFY(page);
    for (int tab = 0; tab < page->tabBar()->count(); ++tab) {
        page->tabBar()->setCurrentIndex(tab);
        QTRY_VERIFY(tabShown(page, tab));
        QVERIFY(windowShot(j).save(shotPath(name + u"_tab"_s + QString::number(tab))));
    }
    page->tabBar()->setCurrentIndex(0);
}

// An expense of 250 for Cab Traders saved on tab 3, where the home page's "Expense" tile
// opens the pane; "Settlement" loads its settlement with the party; 250 paid in cash on
// tab 0 joins it by the party's line and the expense shows it paid; that line's document
// deleted from the panel goes first, then the line, and the settlement is back to 0.
void payAnExpenseOnTheSettlementScreen(const QString &code)
{
    test::Journey j;
    QString error;
    QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
    useLanguage(j, code);

    QVERIFY(test::tapHomeTile(j, Tr {u"خهرج"_s, u"هزینه"_s, u"Expense"_s}));
    SettlementPage *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = shown<SettlementPage>(j)), 10000);
    QVERIFY(page->isWideScreen());
    QCOMPARE(page->tabBar()->count(), 4);
    QTRY_COMPARE(page->tabBar()->currentIndex(), 3);
    auto *form = qobject_cast<InOutForm *>(page->tabPages()->widget(3));
    QVERIFY(form && form->isVisible());
    QVERIFY(!form->document().type);
    QCOMPARE(form->shownCommands(), (QStringList {u"save"_s, u"cancel"_s}));

    // On the wide window the party and the group are searched in place, as on the form's page.
    QVERIFY(form->customerPicker() && form->groupPicker());
    QVERIFY(!form->customerField()->isVisible());
    pickInField(form->customerPicker(), u"Cab"_s, u"Cab Traders"_s);
    QTRY_COMPARE(form->document().customerRef, 4);
    pickInField(form->groupPicker(), u"Rent"_s, u"Rent"_s);
    QTRY_COMPARE(form->document().subRef, 7301);
    enterAmount(form->amountField(), u"250"_s);
    QTRY_COMPARE(form->document().amount, 250.0);
    QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form->document().id > 0 && !form->isWriting(), 10000);
    const qint64 expense = form->document().id;
    QTRY_VERIFY_WITH_TIMEOUT(!serverSettlementOf(j, TransType::Outgo, expense).isEmpty(), 10000);
    const qint64 settlementId
        = serverSettlementOf(j, TransType::Outgo, expense).value(u"id"_s).toInteger();
    QTRY_VERIFY(form->shownCommands().contains(u"cash"_s));

    // "Settlement": the expense's settlement with the party, still on tab 3.
    QTest::mouseClick(form->button(u"settlement"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page->idField()->text(),
                              toLocalDigits(currentProfile(), QString::number(settlementId)),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->partyCard()->partyName()->text(), u"Cab Traders"_s, 10000);
    QCOMPARE(page->tabBar()->currentIndex(), 3);
    QCOMPARE(form->document().id, expense);

    // 250 paid to the party in cash on tab 0.
    const int payments = serverDocsOf(j, TransType::CashPayDoc);
    QTest::mouseClick(page->newDocumentButton(), Qt::LeftButton);
    QTRY_COMPARE(page->tabBar()->currentIndex(), 0);
    auto *pay = qobject_cast<DocPage *>(page->tabPages()->widget(0));
    QVERIFY(pay);
    QTRY_VERIFY_WITH_TIMEOUT(pay->doc().accountToRef > 0, 10000);
    QCOMPARE(pay->doc().type, TransType::CashPayDoc);
    const qint64 partyId = pay->doc().accountToRef;
    QCOMPARE(QString::number(partyId).left(9), u"110300004"_s);
    QTRY_VERIFY(pay->amountField()->isVisible() && pay->amountField()->entry()->isEnabled()
                && !pay->isBusy());
    pay->amountField()->entry()->setFocus();
    pay->amountField()->entry()->selectAll();
    QTest::keyClick(pay->amountField()->entry(), Qt::Key_Backspace);
    typeText(pay->amountField()->entry(), u"250"_s);
    QTest::keyClick(pay->amountField()->entry(), Qt::Key_Return);
    QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashPayDoc), payments + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        serverRow(j, u"accounting.settlements"_s, settlementId).value(u"sumDebtor"_s).toDouble(),
        250.0, 10000);
    // The expense's own line on the party, and the payment's.
    const QJsonArray items
        = serverRow(j, u"accounting.settlements"_s, settlementId).value(u"items"_s).toArray();
    QCOMPARE(items.size(), 2);
    qint64 lineId = 0;
    for (const QJsonValue &item : items)
        if (item[u"debtor"_s].toDouble() == 250.0)
            lineId = item[u"transactionRef"_s].toInteger();
    // The party's own line (its account of the currency), not the cash box's.
    QCOMPARE(serverRow(j, u"accounting.lines"_s, lineId).value(u"accountRef"_s).toInteger(),
             Q_INT64_C(1103000041));
    QTRY_COMPARE_WITH_TIMEOUT(form->document().recPayAmount, 250.0, 10000);
    QCOMPARE(form->remainField()->value(), 0.0);
    QVERIFY(!form->shownCommands().contains(u"cash"_s));
    SettlementLinesPanel *panel = page->linesPanel();
    QTRY_COMPARE_WITH_TIMEOUT(panel->grid()->model()->displayedCount(), 2, 10000);
    page->selectTab(3);
    QTRY_VERIFY(tabShown(page, 3));
    QVERIFY(windowShot(j).save(shotPath(u"journey_settlement_expense_paid"_s)));
    // On both laptop windows the lines' amounts and the form's figures stand in sight.
    KV_VERIFY_LOOK_AT_LAPTOP_SIZES(j.window(), u"journey_settlement_expense_paid"_s);

    // Its document deleted from the panel: the payment goes, then the line.
    int paymentRow = -1;
    for (int r = 0; r < panel->grid()->model()->displayedCount(); ++r)
        if (panel->grid()->model()->displayedRow(r).value(u"transid"_s).toLongLong() == lineId)
            paymentRow = r;
    QVERIFY(paymentRow >= 0);
    QVERIFY(panel->grid()->triggerRowAction(GridRowAction::Delete, paymentRow));
    sayYes();
    QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashPayDoc), payments, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        serverRow(j, u"accounting.settlements"_s, settlementId).value(u"sumDebtor"_s).toDouble(),
        0.0, 10000);
    QCOMPARE(
        serverRow(j, u"accounting.settlements"_s, settlementId).value(u"items"_s).toArray().size(),
        1);
    QTRY_COMPARE_WITH_TIMEOUT(panel->grid()->model()->displayedCount(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(form->document().recPayAmount, 0.0, 10000);
    QVERIFY(form->shownCommands().contains(u"cash"_s));
}

// Set-up for the narrow screen: a receipt of 80 from Cab Traders on the server and a stored
// settlement holding its line on the party's account, made through the run's repositories.
qint64 storedSettlementOfAReceipt(const test::Journey &j)
{
    Cash cash;
    cash.date = DateTime::currentDateTime();
    cash.type = true;
    cash.amount = 80;
    cash.customerRef = 4;
    cash.cashboxRef = 1;
    cash.currencyRef = 1;
    const ApiResult<Cash> made = QCoro::waitFor(CashRemoteSource().create(cash));
    if (!made.data())
        return 0;
    Settle settle = createSettle({.type = TransType::Settlement});
    for (const QJsonValue &v : j.serverRows(u"accounting.lines"_s)) {
        const QJsonObject line = v.toObject();
        if (line.value(u"typeRef"_s).toInt() == enumIndex(TransType::CashRec)
            && line.value(u"iDRef"_s).toInteger() == made.data()->id
            && line.value(u"accountRef"_s).toInteger() == 110300004) {
            const Trans t = createTrans({.id = line.value(u"id"_s).toInteger(),
                                         .type = TransType::CashRec,
                                         .idRef = made.data()->id,
                                         .accountRef = 110300004,
                                         .creditor = line.value(u"creditor"_s).toDouble(),
                                         .debtor = line.value(u"debtor"_s).toDouble()});
            settle.items.append(settleItemFromTrans(t, 1, 0, 0));
        }
    }
    if (settle.items.isEmpty())
        return 0;
    const ApiResult<Settle> stored = QCoro::waitFor(
        j.window()->scope()->read(featureServicesProvider).settlements->create(settle));
    return stored.data() ? stored.data()->id : 0;
}

} // namespace

class TestSettlementJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A receipt of 250 made on the settlement screen joins the sale's settlement by the
    // party's line; deleting it from the panel removes the document, then the line.
    void aSaleSettledOnTheSettlementScreen()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        useLanguage(j, u"fa"_s);
        const Order sale = saveSale(j);

        // The desk header's receive/pay button loads the sale's settlement into the home
        // page's pane beside it; no page of the route is pushed.
        InvoiceFormPage *deskPage = shown<InvoiceFormPage>(j);
        QVERIFY(deskPage);
        QTest::mouseClick(deskPage->header()->settlementButton(), Qt::LeftButton);
        SettlementPage *handed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((handed = shown<SettlementPage>(j)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(handed->idField()->text(),
                                  toLocalDigits(currentProfile(), QString::number(sale.docRef)),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(handed->partyCard()->partyName()->text(), u"Cab Traders"_s,
                                  10000);
        QVERIFY(!shown<SettlementRoutePage>(j));
        QVERIFY(j.window()->scope()->read(navigationStackProvider)->state() == u"settlement"_s);

        SettlementPage *page = openSettlementPane(j);
        QVERIFY(page);
        QVERIFY(page->isWideScreen());
        QCOMPARE(page->tabBar()->count(), 4);
        page->idField()->setFocus();
        page->idField()->selectAll();
        typeText(page->idField(), QString::number(sale.docRef));
        QTest::keyClick(page->idField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(page->partyCard()->partyName()->text(), u"Cab Traders"_s, 10000);
        SettlementLinesPanel *panel = page->linesPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->grid()->model()->displayedCount() >= 1, 10000);
        const int rowsBefore = panel->grid()->model()->displayedCount();

        // A receipt for the party on tab 0: the new-document button, 250, Save.
        const int receipts = serverDocsOf(j, TransType::CashRecDoc);
        QTest::mouseClick(page->newDocumentButton(), Qt::LeftButton);
        DocPage *form = qobject_cast<DocPage *>(page->tabPages()->widget(0));
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->doc().accountFromRef > 0, 10000);
        const qint64 partyId = form->doc().accountFromRef;
        QCOMPARE(QString::number(partyId).left(9), u"110300004"_s);
        QTRY_VERIFY(form->amountField()->isVisible() && form->amountField()->entry()->isEnabled()
                    && !form->isBusy());
        form->amountField()->entry()->setFocus();
        form->amountField()->entry()->selectAll();
        QTest::keyClick(form->amountField()->entry(), Qt::Key_Backspace);
        typeText(form->amountField()->entry(), u"250"_s);
        QTest::keyClick(form->amountField()->entry(), Qt::Key_Return);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashRecDoc), receipts + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!settlementLineOn(j, sale.docRef, partyId).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->grid()->model()->displayedCount(), rowsBefore + 1, 10000);
        const double credited = serverRow(j, u"accounting.settlements"_s, sale.docRef)
                                    .value(u"sumCreditor"_s)
                                    .toDouble();
        QVERIFY(credited >= 250);
        shootTabs(j, u"journey_settlement_wide"_s);

        // Deleted from the panel: the document goes first, then the line.
        int row = -1;
        const qint64 lineId
            = settlementLineOn(j, sale.docRef, partyId).value(u"transactionRef"_s).toInteger();
        for (int n = 0; n < panel->grid()->model()->displayedCount(); ++n)
            if (panel->grid()->model()->displayedRow(n).value(u"transid"_s).toLongLong() == lineId)
                row = n;
        QVERIFY(row >= 0);
        QVERIFY(panel->grid()->triggerRowAction(GridRowAction::Delete, row));
        sayYes();
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashRecDoc), receipts, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settlementLineOn(j, sale.docRef, partyId).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverRow(j, u"accounting.settlements"_s, sale.docRef)
                                      .value(u"sumCreditor"_s)
                                      .toDouble(),
                                  credited - 250, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->grid()->model()->displayedCount(), rowsBefore, 10000);

        // Add lines opens the party's turnover to pick from; closed without a pick, nothing joins.
        const int updates = j.peer.requestCount(u"SettlementUpdate"_s);
        QTest::mouseClick(page->addLinesButton(), Qt::LeftButton);
        QDialog *picking = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(picking = shownDialog(u"settlementDocumentDialog"_s), 10000);
        auto *turnover = picking->findChild<AccountTurnoverReportPage *>();
        QVERIFY(turnover && turnover->pickMode() && turnover->pickButton());
        turnover->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(
            !turnover->cards()->isLoading() && !turnover->cards()->cards().isEmpty(), 10000);
        for (TransLineCard *card : turnover->cards()->cards())
            QCOMPARE(QString::number(card->line().accountRef).left(9), u"110300004"_s);
        picking->reject();
        QTRY_COMPARE_WITH_TIMEOUT(j.peer.requestCount(u"SettlementUpdate"_s), updates + 1, 10000);
        QCOMPARE(panel->grid()->model()->displayedCount(), rowsBefore);

        useLanguage(j, u"en"_s);
        QVERIFY(openSettlementPane(j));
        shootTabs(j, u"journey_settlement_wide"_s);
    }

    // The expense paid on the settlement screen, under both profiles.
    void anExpensePaidOnTheSettlementScreen()
    {
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            payAnExpenseOnTheSettlementScreen(code);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // An invoice paid with F6: with the receipt's removal refused the invoice stays (0); then
    // it goes with its receipt (1).
    void anInvoiceDeletedWithItsReceipt()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        useLanguage(j, u"en"_s);
        const Order sale = saveSale(j);
        const int receipts = serverDocsOf(j, TransType::CashRecDoc);
        QTest::keyClick(shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F6);
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashRecDoc), receipts + 1, 10000);
        QTRY_VERIFY(!desk(j).order().change);

        j.peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"DocRemove"_s},
                                      {u"message"_s, u"receipt kept"_s}}}});
        QCoro::Task<int> refused
            = confirmAndDeleteOrder(j.window(), j.window()->scope(), sale.id, false);
        sayYes();
        sayYes();
        QCOMPARE(QCoro::waitFor(std::move(refused)), 0);
        QCOMPARE(serverCount(j, u"orders"_s, sale.id), 1);
        QCOMPARE(serverDocsOf(j, TransType::CashRecDoc), receipts + 1);

        QCoro::Task<int> removed
            = confirmAndDeleteOrder(j.window(), j.window()->scope(), sale.id, false);
        sayYes();
        sayYes();
        QCOMPARE(QCoro::waitFor(std::move(removed)), 1);
        QCOMPARE(serverCount(j, u"orders"_s, sale.id), 0);
        QCOMPARE(serverDocsOf(j, TransType::CashRecDoc), receipts);
    }

    // A window 700 wide: the party card above the lines, no tabs, no delete button.
    void theNarrowScreen()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY(j.resizeWindow(700, 800));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        const qint64 stored = storedSettlementOfAReceipt(j);
        QVERIFY(stored > 0);
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            useLanguage(j, code);
            j.window()->router()->pushNamed(u"settlement"_s);
            SettlementPage *page = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((page = shown<SettlementPage>(j)), 10000);
            QVERIFY(!page->isWideScreen());
            QVERIFY(!page->tabBar());
            QVERIFY(page->lineList());
            QVERIFY(!page->deleteButton()->isVisible());
            QVERIFY(windowShot(j).save(shotPath(u"journey_settlement_narrow"_s)));
            QTest::keyClick(page, Qt::Key_Escape);
            QTRY_VERIFY(!shown<SettlementPage>(j));

            // A stored settlement: its line as a card.
            pushRoute(*j.window()->router(), routes::settlement, SettleTarget(stored));
            QTRY_VERIFY_WITH_TIMEOUT(
                (page = shown<SettlementPage>(j)) && page->lineCards()->rowCount() == 1, 10000);
            QVERIFY(qobject_cast<DocumentListCard *>(page->lineList()->itemDelegate()));
            QCOMPARE(page->lineCards()->lines().first().accountRef, Q_INT64_C(110300004));
            QVERIFY(windowShot(j).save(shotPath(u"journey_settlement_narrow_cards"_s)));
            QTest::keyClick(page, Qt::Key_Escape);
            QTRY_VERIFY(!shown<SettlementPage>(j));
        }
    }
};

QTEST_MAIN(TestSettlementJourneys)
#include "test_settlement_journeys.moc"
