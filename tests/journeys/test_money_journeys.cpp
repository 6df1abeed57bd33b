// The shop's cash boxes and bank accounts with the program as main starts it: the admin adds a
// cash box with a first balance from the accounts pane's "Add", reads it back, opens it again
// from its row in the pane's accounts, renames it and deletes it; adds a bank account whose
// bank is found by typing in the bank picker, opens it from its row, renames and deletes it;
// with the server stopped a removal is refused, nothing is forgotten locally and only its own
// wait dialog closes; a seller is offered no chooser and no accounts and is refused both forms.

#include "api/accounting_repositories.h"
#include "api/local_record_stores.h"
#include "core/language_profile.h"
#include "features/access_refused_page.h"
#include "features/app_state.h"
#include "features/command_menu.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/finance/accounts/account_rows.h"
#include "features/finance/bank/bank_account_form.h"
#include "features/finance/cash/cash_box_form.h"
#include "features/money_forms.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "journey.h"
#include "models/market.h"
#include "test_paths.h"
#include "widgets/account_state_field.h"
#include "widgets/button_row.h"
#include "widgets/calculator_sheet.h"
#include "widgets/choice_dialog.h"
#include "widgets/currency_fields.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/item_list_sheet.h"
#include "widgets/selector_list_view.h"

#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// The window in Persian and in Kurdish into the screenshots folder, each once the rebuilt page
// is `loaded`; the run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<bool()> &loaded)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    const QString before = currentProfile().localeCode;
    for (Toast *t : ToastHost::of(j.window())->toasts())
        delete t;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 15000);
        QCoreApplication::sendPostedEvents();
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(j.window()->grab().save(dir + u'/' + name + u'_' + edition + u".png"_s));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(), 15000);
    QCoreApplication::sendPostedEvents();
}

// A dialog in Persian and in Kurdish: opened anew under each profile (its texts are read when it
// is built), grabbed once shown and closed; the run's profile after.
void grabDialogUnderBothProfiles(test::Journey &j, const QString &name,
                                 const std::function<QWidget *()> &open)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        QCoreApplication::sendPostedEvents();
        QPointer<QWidget> dialog = open();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCoreApplication::sendPostedEvents();
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(dialog->grab().save(dir + u'/' + name + u'_' + edition + u".png"_s));
        dialog->close();
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QCoreApplication::sendPostedEvents();
}

// The page of that kind on top with its form fields, as a rebuild leaves it.
template<typename P> std::function<bool()> formShown(const test::Journey &j)
{
    return [&j] {
        P *p = j.pageAs<P>();
        return p && p->nameField();
    };
}

void clearToasts(const test::Journey &j)
{
    for (Toast *t : ToastHost::of(j.window())->toasts())
        delete t;
}

QString latestToast(const test::Journey &j)
{
    const QList<Toast *> toasts = ToastHost::of(j.window())->toasts();
    return toasts.isEmpty() ? j.snackBarText() : toasts.last()->message();
}

template<typename D> D *modal()
{
    return qobject_cast<D *>(QApplication::activeModalWidget());
}

bool waitDialogOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"waitDialog"_s && w->isVisible())
            return true;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == u"waitDialog"_s && w->isVisible())
            return true;
    return false;
}

// The accounts pane in its cards.
CustomerListScreen *showCustomerList(test::Journey &j)
{
    if (!j.click(u"destination_account"_s))
        return nullptr;
    CustomerListScreen *list = nullptr;
    const auto shown = [&] {
        for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>())
            if (s->isVisible())
                list = s;
        return list != nullptr;
    };
    if (!QTest::qWaitFor(shown, 15000))
        return nullptr;
    if (CustomerGridScreen *grid = list->gridScreen(); grid && grid->isVisible()) {
        const int view = grid->commandNames().indexOf(u"View"_s);
        QTest::mouseClick(grid->menu()->commands()->buttons().at(view), Qt::LeftButton);
    }
    return list;
}

// The accounts pane's "Add".
bool pressAdd(test::Journey &j)
{
    CustomerListScreen *list = showCustomerList(j);
    if (!list)
        return false;
    auto *add = list->findChild<QPushButton *>(u"customerList_add"_s);
    if (!QTest::qWaitFor([add] { return add && add->isVisible(); }, 10000))
        return false;
    QTest::mouseClick(add, Qt::LeftButton);
    return true;
}

// The accounts pane's cash boxes and bank accounts, through its "Accounts": the table's
// command when the pane shows its table, else the cards' button.
AccountRowsView *showAccountRows(test::Journey &j)
{
    if (!j.click(u"destination_account"_s))
        return nullptr;
    CustomerListScreen *list = nullptr;
    if (!QTest::qWaitFor([&] {
            for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>())
                if (s->isVisible())
                    list = s;
            return list != nullptr;
        }, 15000))
        return nullptr;
    if (CustomerGridScreen *grid = list->gridScreen(); grid && grid->isVisible()) {
        const int accounts = grid->commandNames().indexOf(u"Accounts"_s);
        if (accounts < 0)
            return nullptr;
        QTest::mouseClick(grid->menu()->commands()->buttons().at(accounts), Qt::LeftButton);
    } else if (!list->showsAccounts()) {
        QPushButton *accounts = list->button(u"accounts"_s);
        if (!QTest::qWaitFor([accounts] { return accounts && accounts->isVisible(); }, 10000))
            return nullptr;
        QTest::mouseClick(accounts, Qt::LeftButton);
    }
    AccountRowsView *rows = nullptr;
    if (!QTest::qWaitFor([&] {
            return (rows = qobject_cast<AccountRowsView *>(list->accountList())) && rows->isVisible();
        }, 5000))
        return nullptr;
    return rows;
}

// The row of the owner of that kind and id; -1 when the list has none.
int rowOf(AccountRowsView *rows, TransType kind, qint64 owner)
{
    auto *model = qobject_cast<AccountRowModel *>(rows->list()->model());
    for (int r = 0; model && r < model->rowCount(); ++r)
        if (model->accountAt(r).refTable == kind && model->accountAt(r).refID == owner)
            return r;
    return -1;
}

// A click on the owner's card, once the list shows it.
bool clickRowOf(AccountRowsView *rows, TransType kind, qint64 owner)
{
    if (!QTest::qWaitFor([&] { return rowOf(rows, kind, owner) >= 0; }, 10000))
        return false;
    QListView *list = rows->list();
    const QModelIndex index = list->model()->index(rowOf(rows, kind, owner), 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    return true;
}

// The chooser's tile by its label.
bool choose(const QString &label)
{
    QDialog *chooser = nullptr;
    if (!QTest::qWaitFor([&] { return (chooser = modal<QDialog>()) && chooser->objectName() == u"customerAddChooser"_s; }, 5000))
        return false;
    auto *strip = chooser->findChild<IconChoiceStrip *>();
    for (int i = 0; i < strip->entries().size(); ++i)
        if (strip->entries().at(i).label == label) {
            QTest::mouseClick(strip->cells().at(i), Qt::LeftButton);
            return true;
        }
    return false;
}

// The first balance as a user enters it: the side from the list, the amount on the keypad.
void enterFirstBalance(AccountStateAmountField *field, const QString &keys, AccountStateType side)
{
    QComboBox *sides = field->stateList();
    sides->setFocus();
    sides->setCurrentIndex(int(side));
    Q_EMIT sides->activated(int(side));
    QTest::mouseClick(field->amountButton(), Qt::LeftButton);
    CalculatorSheet *sheet = nullptr;
    QTRY_VERIFY((sheet = modal<CalculatorSheet>()) != nullptr);
    for (const QChar c : keys)
        sheet->keypad()->press(QString(c));
    sheet->accept();
}

} // namespace

class TestMoneyJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adminKeepsCashBoxesAndBankAccounts()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        if (currencyTable().size() < 2)
            setCurrencyTable({{1, u"دینار"_s}, {2, u"دلار"_s}});

        // The pane opens on its table; its "Accounts" lists the seeded boxes and accounts, and
        // the main cash box's row opens that box.
        AccountRowsView *rows = nullptr;
        QVERIFY((rows = showAccountRows(j)) != nullptr);
        QTRY_VERIFY(rowOf(rows, TransType::BankAccounts, 2) >= 0);
        QVERIFY(clickRowOf(rows, TransType::CashBox, 1));
        CashboxPage *box = nullptr;
        QTRY_VERIFY((box = j.pageAs<CashboxPage>()) && box->nameField());
        QCOMPARE(box->nameField()->text(), u"Main cash box"_s);
        popRouteIfPossible(j.window()->router());
        QTRY_VERIFY(!j.pageAs<CashboxPage>());

        // "Add" → "Cashbox": a box in currency 2 with 250 on the debtor side.
        QVERIFY(pressAdd(j));
        QVERIFY(choose(Tr {u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s}));
        QTRY_VERIFY((box = j.pageAs<CashboxPage>()) && box->nameField());
        grabUnderBothProfiles(j, u"journey_cashbox_new"_s, formShown<CashboxPage>(j));
        box = j.pageAs<CashboxPage>();
        retype(box->nameField(), u"Journey drawer"_s);
        CurrencyAmountField *currency = box->currencyField();
        if (currency->isButtonVariant())
            QTest::mouseClick(currency->currencyButtons().at(1), Qt::LeftButton);
        else
            Q_EMIT currency->currencyList()->activated(1);
        QCOMPARE(box->state().box->currencyRef, 2);
        enterFirstBalance(box->firstBalanceField(), u"250"_s, AccountStateType::DEBTOR);
        QCOMPARE(box->state().box->firstTransaction.debtor, 250.0);
        QTest::mouseClick(box->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(box->state().box->id != 0);
        const qint64 boxId = box->state().box->id;
        QTRY_COMPARE(latestToast(j), savedNoticeText(boxId));
        // Read back by id: the first balance in its currency.
        const ApiResult<CashBox> read = QCoro::waitFor(CashBoxRepository().get(boxId));
        QVERIFY(read.data());
        QCOMPARE(read.data()->firstTransaction.debtor, 250.0);
        QCOMPARE(read.data()->firstTransaction.currencyRef, 2);
        QCOMPARE(read.data()->currencyRef, 2);

        // The box's row in the accounts pane opens it; renamed, it is the same box.
        popRouteIfPossible(j.window()->router());
        QVERIFY((rows = showAccountRows(j)) != nullptr);
        QVERIFY(clickRowOf(rows, TransType::CashBox, boxId));
        QTRY_VERIFY((box = j.pageAs<CashboxPage>()) && box->nameField());
        QCOMPARE(box->state().box->id, boxId);
        QCOMPARE(box->nameField()->text(), u"Journey drawer"_s);
        QCOMPARE(box->firstBalanceField()->state(), AccountStateType::DEBTOR);
        grabUnderBothProfiles(j, u"journey_cashbox_loaded"_s, [&j, boxId] {
            CashboxPage *p = j.pageAs<CashboxPage>();
            return p && p->nameField() && p->state().box && p->state().box->id == boxId
                   && p->nameField()->text() == u"Journey drawer"_s;
        });
        box = j.pageAs<CashboxPage>();
        retype(box->nameField(), u"Journey drawer 2"_s);
        // A slow answer, so that the wait dialog can be looked at.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s}, {u"operation"_s, u"CashboxUpdate"_s}, {u"ms"_s, 1500}}}});
        QTest::mouseClick(box->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(waitDialogOpen());
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == u"waitDialog"_s && w->isVisible())
                QVERIFY(w->grab().save(test::binaryDir() + u"/screenshots/journey_cashbox_wait_fa.png"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!waitDialogOpen(), 10000);
        QTRY_COMPARE(latestToast(j), savedNoticeText(boxId));
        QCOMPARE(j.peer.requestCount(u"CashboxCreate"_s), 1);
        QCOMPARE(j.peer.requestCount(u"CashboxUpdate"_s), 1);

        // "Item" → "Delete" → "Yes": "Delete" and the id, the form closes, the server has none.
        grabDialogUnderBothProfiles(j, u"journey_cashbox_item"_s, [&j]() -> QWidget * {
            CashboxPage *p = j.pageAs<CashboxPage>();
            p->openItemSheet();
            return p->itemSheet();
        });
        box = j.pageAs<CashboxPage>();
        QTest::mouseClick(box->itemButton(), Qt::LeftButton);
        QTRY_VERIFY(box->itemSheet() && box->itemSheet()->isVisible());
        QTest::mouseClick(box->itemSheet()->findChild<QWidget *>(u"itemDelete"_s), Qt::LeftButton);
        ChoiceDialog *ask = nullptr;
        QTRY_VERIFY((ask = modal<ChoiceDialog>()) != nullptr);
        QTest::mouseClick(ask->button(1), Qt::LeftButton);
        QTRY_COMPARE(latestToast(j), deletedNoticeText(boxId));
        QTRY_VERIFY(!j.pageAs<CashboxPage>());
        for (const QJsonValue &row : j.serverRows(u"accounting.cashboxes"_s))
            QVERIFY(row[u"id"_s].toInteger() != boxId);
        // Back on the accounts pane, its row is gone.
        QVERIFY((rows = showAccountRows(j)) != nullptr);
        QTRY_VERIFY(rows->list()->model()->rowCount() > 0 && rowOf(rows, TransType::CashBox, boxId) < 0);
        grabUnderBothProfiles(j, u"journey_account_rows"_s, [&j] {
            for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>())
                if (s->isVisible() && s->showsAccounts())
                    if (auto *shown = qobject_cast<AccountRowsView *>(s->accountList()))
                        return shown->isVisible() && shown->list()->model()->rowCount() > 0;
            return false;
        });
        // The pages built again for each language still show the accounts.
        CustomerListScreen *rebuilt = nullptr;
        for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>())
            if (s->isVisible())
                rebuilt = s;
        QVERIFY(rebuilt && rebuilt->showsAccounts());

        // "Add" → "Bank Accounts": Save without a bank opens the picker; "mel" finds Melli.
        QVERIFY(pressAdd(j));
        QVERIFY(choose(Tr {u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s}));
        BankAccountFormPage *bank = nullptr;
        QTRY_VERIFY((bank = j.pageAs<BankAccountFormPage>()) && bank->nameField());
        grabUnderBothProfiles(j, u"journey_bank_account_new"_s, formShown<BankAccountFormPage>(j));
        grabDialogUnderBothProfiles(j, u"journey_bank_picker_all"_s, [&j]() -> QWidget * {
            j.pageAs<BankAccountFormPage>()->chooseBank();
            SelectorPickerDialog *p = nullptr;
            (void)QTest::qWaitFor([&p] { return (p = modal<SelectorPickerDialog>()) != nullptr; }, 5000);
            if (p)
                (void)QTest::qWaitFor([p] { return p->view()->list()->model()->rowCount() > 0; }, 5000);
            return p;
        });
        bank = j.pageAs<BankAccountFormPage>();
        retype(bank->nameField(), u"Journey account"_s);
        QTest::mouseClick(bank->saveButton(), Qt::LeftButton);
        SelectorPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = modal<SelectorPickerDialog>()) != nullptr);
        QCOMPARE(j.peer.requestCount(u"BankaccountCreate"_s), 0);
        picker->view()->searchField()->setFocus();
        typeText(picker->view()->searchField(), u"mel"_s);
        // Melli and Mellat.
        QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 2);
        QVERIFY(picker->grab().save(test::binaryDir() + u"/screenshots/journey_bank_picker_mel_fa.png"_s));
        QListView *banks = picker->view()->list();
        int melli = -1;
        for (int r = 0; r < banks->model()->rowCount(); ++r)
            if (banks->model()->index(r, 0).data().toString() == u"Melli"_s)
                melli = r;
        QVERIFY(melli >= 0);
        banks->setFocus();
        banks->setCurrentIndex(banks->model()->index(melli, 0));
        QTest::keyClick(banks, Qt::Key_Return);
        QTRY_VERIFY(!modal<SelectorPickerDialog>());
        QTRY_COMPARE(bank->bankButton()->text(), u"Melli"_s);
        QTest::mouseClick(bank->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(bank->state().account->id != 0);
        const qint64 accountId = bank->state().account->id;
        QTRY_COMPARE(latestToast(j), savedNoticeText(accountId));
        grabUnderBothProfiles(j, u"journey_bank_account_loaded"_s, [&j, accountId] {
            BankAccountFormPage *p = j.pageAs<BankAccountFormPage>();
            return p && p->nameField() && p->state().account && p->state().account->id == accountId;
        });

        // Its row opens it; renamed and saved, it is updated under the same id.
        popRouteIfPossible(j.window()->router());
        QVERIFY((rows = showAccountRows(j)) != nullptr);
        QVERIFY(clickRowOf(rows, TransType::BankAccounts, accountId));
        QTRY_VERIFY((bank = j.pageAs<BankAccountFormPage>()) && bank->nameField()
                    && bank->state().account && bank->state().account->id == accountId);
        QTRY_COMPARE(bank->nameField()->text(), u"Journey account"_s);
        retype(bank->nameField(), u"Journey account 2"_s);
        clearToasts(j);
        QTest::mouseClick(bank->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(latestToast(j), savedNoticeText(accountId));
        QCOMPARE(j.peer.requestCount(u"BankaccountCreate"_s), 1);
        QCOMPARE(j.peer.requestCount(u"BankaccountUpdate"_s), 1);
        QCOMPARE(bank->state().account->id, accountId);

        // "Item" → "Delete" → "Yes": the notice, the form closes, the server has none.
        QTest::mouseClick(bank->itemButton(), Qt::LeftButton);
        QTRY_VERIFY(bank->itemSheet() && bank->itemSheet()->isVisible());
        QTest::mouseClick(bank->itemSheet()->findChild<QWidget *>(u"itemDelete"_s), Qt::LeftButton);
        QTRY_VERIFY((ask = modal<ChoiceDialog>()) != nullptr);
        QTest::mouseClick(ask->button(1), Qt::LeftButton);
        QTRY_COMPARE(latestToast(j), deletedNoticeText(accountId));
        QTRY_VERIFY(!j.pageAs<BankAccountFormPage>());
        for (const QJsonValue &row : j.serverRows(u"accounting.bankaccounts"_s))
            QVERIFY(row[u"id"_s].toInteger() != accountId);

        // The server stopped: removing a seeded account (Sepah, 1) is refused, not reported
        // done, not forgotten here; the error closes nothing but its own wait dialog, the
        // sheet stays.
        QVERIFY((rows = showAccountRows(j)) != nullptr);
        QTRY_VERIFY(rowOf(rows, TransType::BankAccounts, accountId) < 0);
        QVERIFY(clickRowOf(rows, TransType::BankAccounts, 1));
        QTRY_VERIFY((bank = j.pageAs<BankAccountFormPage>()) && bank->nameField()
                    && bank->state().account && bank->state().account->id == 1);
        const bool storedBefore = BankAccountsLocalService().get(1).data().has_value();
        QVERIFY(j.loseServer());
        QTest::mouseClick(bank->itemButton(), Qt::LeftButton);
        QTRY_VERIFY(bank->itemSheet() && bank->itemSheet()->isVisible());
        QTest::mouseClick(bank->itemSheet()->findChild<QWidget *>(u"itemDelete"_s), Qt::LeftButton);
        QTRY_VERIFY((ask = modal<ChoiceDialog>()) != nullptr);
        QTest::mouseClick(ask->button(1), Qt::LeftButton);
        ErrorMessageDialog *refusal = nullptr;
        QTRY_VERIFY((refusal = j.window()->findChild<ErrorMessageDialog *>()) && refusal->isVisible());
        QVERIFY(!waitDialogOpen());
        QVERIFY(bank->itemSheet() && bank->itemSheet()->isVisible());
        QCOMPARE(j.pageAs<BankAccountFormPage>(), bank);
        QVERIFY(latestToast(j) != deletedNoticeText(1));
        QVERIFY(refusal->grab().save(test::binaryDir() + u"/screenshots/journey_bank_refused_fa.png"_s));
        const ApiResult<BankAccount> kept = BankAccountsLocalService().get(1);
        QCOMPARE(kept.data().has_value(), storedBefore);
        if (kept.data())
            QCOMPARE(kept.data()->syncFlag, SyncFlag::NON);
        refusal->okButton()->click();
        bank->itemSheet()->close();
    }

    void sellerIsRefusedTheForms()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
        if (CustomerListScreen *list = showCustomerList(j))
            QVERIFY(!list->button(u"accounts"_s));
        if (pressAdd(j)) {
            // A while in which no chooser must open.
            test::letTurnsPass();
            QTest::qWait(300);
            auto *open = modal<QDialog>();
            QVERIFY(!open || open->objectName() != u"customerAddChooser"_s);
            if (open)
                open->close();
        }
        popRouteIfPossible(j.window()->router());
        pushRoute(*j.window()->router(), routes::cashbox, std::nullopt);
        QTRY_VERIFY(j.pageAs<AccessRefusedPage>());
        popRouteIfPossible(j.window()->router());
        pushRoute(*j.window()->router(), routes::bankAccounts, qint64(1));
        QTRY_VERIFY(j.pageAs<AccessRefusedPage>());
    }
};

QTEST_MAIN(TestMoneyJourneys)
#include "test_money_journeys.moc"
