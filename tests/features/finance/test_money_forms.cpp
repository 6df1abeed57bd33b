// The cash-box and bank-account forms against the development server: what a new and a loaded
// record show, the first balance and its side, saves that create once and then update, a
// failed save that keeps what was typed, removals with and without the server, results of
// other forms that close nothing, the bank picker a save opens, the rights checked when the
// act runs, and the preloaded cash boxes and bank accounts that documents take their money
// side from.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "api/local_record_stores.h"
#include "api/server_settings.h"
#include "core/language_profile.h"
#include "features/finance/bank/bank_account_form.h"
#include "features/finance/bank/bank_account_records.h"
#include "features/finance/cash/cash_box_form.h"
#include "features/finance/cash/cash_box_records.h"
#include "features/money_forms.h"
#include "features/session_data.h"
#include "models/account_doc.h"
#include "models/market.h"
#include "platform/router/router.h"
#include "widgets/account_state_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

test::FeatureFixture *makeFixture(QList<std::pair<TransType, Act>> rights = {},
                                  AppRoles role = AppRoles::ADMIN)
{
    FeatureServices services;
    services.userAccess = [role, rights] { return test::accessOf(u"fa"_s, role, rights); };
    return new test::FeatureFixture(services);
}

QString digits(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

// The notices shown in the window since the last clear, latest last.
QStringList notices(QWidget *window)
{
    QStringList out;
    for (Toast *t : ToastHost::of(window)->toasts())
        out.append(t->message());
    return out;
}

void clearNotices(QWidget *window)
{
    for (Toast *t : ToastHost::of(window)->toasts())
        delete t;
}

bool waitDialogOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"waitDialog"_s && w->isVisible())
            return true;
    return false;
}

ErrorMessageDialog *errorDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ErrorMessageDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void closeErrorDialogs()
{
    while (ErrorMessageDialog *d = errorDialog())
        d->okButton()->click();
}

// The first-balance control as a user sets it: the amount, then the side from its list.
void enterFirstBalance(AccountStateAmountField *field, double amount, AccountStateType side)
{
    field->setValues(amount, AccountStateType::UNTOLD);
    Q_EMIT field->stateList()->activated(int(side));
}

// Typed as a keyboard of that script would: one key event per character.
void typeChars(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void typeName(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

template<typename P> P *openPage(test::FeatureFixture &f, std::optional<qint64> id)
{
    // The form is a page over another one, as the accounts pane opens it.
    f.router->push(u"/doc"_s);
    auto *page = f.show(new P(f.context(), id));
    return page;
}

QJsonObject serverRow(const test::PeerServer &peer, const QString &path, qint64 id)
{
    for (const QJsonValue &v : test::serverRows(peer, path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

} // namespace

class TestMoneyForms : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        setCurrencyTable({{1, u"dinar"_s}, {2, u"dollar"_s}});
        setDefaultCurrencyById(1);
    }
    void init() { m_server.freshDatabase(); }
    void cleanup()
    {
        closeErrorDialogs();
        m_server.setRoad(WorkMode::Both, true);
    }

    void balanceShown_data()
    {
        QTest::addColumn<double>("creditor");
        QTest::addColumn<double>("debtor");
        QTest::addColumn<double>("creditorReserved");
        QTest::addColumn<double>("amount");
        QTest::addColumn<AccountStateType>("side");
        QTest::newRow("debtor 250") << 0.0 << 250.0 << 0.0 << 250.0 << AccountStateType::DEBTOR;
        QTest::newRow("creditor 300") << 300.0 << 0.0 << 0.0 << 300.0 << AccountStateType::CREDITOR;
        QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 0.0 << AccountStateType::UNTOLD;
        QTest::newRow("reserved only") << 0.0 << 0.0 << 40.0 << 40.0 << AccountStateType::UNTOLD;
    }
    void balanceShown()
    {
        QFETCH(double, creditor);
        QFETCH(double, debtor);
        QFETCH(double, creditorReserved);
        QFETCH(double, amount);
        QFETCH(AccountStateType, side);
        Trans first = createTrans();
        first.creditor = creditor;
        first.debtor = debtor;
        first.creditorReserved = creditorReserved;
        QCOMPARE(firstBalanceShown(first), (BalanceShown {amount, side}));
        Account account = createAccount(7);
        account.creditor = creditor;
        account.debtor = debtor;
        QCOMPARE(presentStateShown(account).side, side);
        QCOMPARE(presentStateShown(account).amount, std::max(creditor, debtor));
    }

    // A new box: id 0, today, the default currency, two UNTOLD zeros.
    void newBoxShowsItsDefaults()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, std::nullopt);
        QTRY_VERIFY(page->idField());
        QCOMPARE(page->idField()->text(), digits(0));
        QCOMPARE(page->dateField()->value()->date(), QDate::currentDate());
        QCOMPARE(page->currencyField()->currency().id, defaultCurrency().id);
        QCOMPARE(page->firstBalanceField()->state(), AccountStateType::UNTOLD);
        QCOMPARE(page->firstBalanceField()->amount(), 0.0);
        QCOMPARE(page->lastSituationField()->state(), AccountStateType::UNTOLD);
        QVERIFY(page->lastSituationField()->isReadOnly());
        // Nothing stored to delete: "Item" offers the turnover alone.
        page->openItemSheet();
        QTRY_VERIFY(page->itemSheet());
        QVERIFY(!page->itemSheet()->findChild<QWidget *>(u"itemDelete"_s));
        QVERIFY(page->itemSheet()->findChild<QWidget *>(u"itemTurnover"_s));
        page->itemSheet()->close();
    }

    // A box in a currency that is not loaded still opens, showing the currency's id.
    void boxOfAnUnloadedCurrency()
    {
        setCurrencyTable({{1, u"dinar"_s}});
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, 2);
        QTRY_VERIFY(page->nameField());
        QCOMPARE(page->state().box->currencyRef, 2);
        QVERIFY(page->currencyCaption()->isVisible());
        QCOMPARE(page->currencyCaption()->text(), u"#"_s + digits(2));
        setCurrencyTable({{1, u"dinar"_s}, {2, u"dollar"_s}});
    }

    // Create once, then the same form updates that id; an unchanged Save runs again; the
    // first balance, its side and the currency travel inside the box.
    void boxCreatedThenUpdated()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, std::nullopt);
        QTRY_VERIFY(page->nameField());
        typeName(page->nameField(), u"Drawer"_s);
        Q_EMIT page->currencyField()->changed(1, 1, Currency {2, u"dollar"_s});
        QCOMPARE(page->state().box->firstTransaction.currencyRef, 2);
        enterFirstBalance(page->firstBalanceField(), 300, AccountStateType::CREDITOR);
        QCOMPARE(page->state().box->firstTransaction.creditor, 300.0);
        QCOMPARE(page->state().box->firstTransaction.debtor, 0.0);
        // UNTOLD then stores 0 and 0; CREDITOR again for the save.
        enterFirstBalance(page->firstBalanceField(), 300, AccountStateType::UNTOLD);
        QCOMPARE(page->state().box->firstTransaction.creditor, 0.0);
        enterFirstBalance(page->firstBalanceField(), 300, AccountStateType::CREDITOR);

        clearNotices(f->window.get());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->state().box->id != 0);
        const qint64 id = page->state().box->id;
        QTRY_COMPARE(notices(f->window.get()), QStringList {u"شماره"_s + digits(id)});
        QCOMPARE(page->idField()->text(), digits(id));
        QVERIFY(!waitDialogOpen());
        const QJsonObject row = serverRow(m_server.peer, u"accounting.cashboxes"_s, id);
        QCOMPARE(row.value(u"currencyRef"_s).toInt(), 2);
        const qint64 line = row.value(u"firstLineRef"_s).toInteger();
        const QJsonObject first = serverRow(m_server.peer, u"accounting.lines"_s, line);
        QCOMPARE(first.value(u"creditor"_s).toDouble(), 300.0);
        QCOMPARE(first.value(u"debtor"_s).toDouble(), 0.0);
        // Mirrored locally under the server's id in Both mode.
        QVERIFY(CashBoxesLocalService().get(id).data().has_value());

        typeName(page->nameField(), u"Drawer 2"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(notices(f->window.get()).size(), 2);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(notices(f->window.get()).size(), 3);
        QCOMPARE(m_server.peer.requestCount(u"CashboxCreate"_s), 1);
        QCOMPARE(m_server.peer.requestCount(u"CashboxUpdate"_s), 2);
        QCOMPARE(serverRow(m_server.peer, u"accounting.cashboxes"_s, id).value(u"name"_s).toString(),
                 u"Drawer 2"_s);
    }

    // An empty name keeps Save from running; a refused save shows the error, no notice, and
    // keeps every value; the wait dialog does not stay.
    void badSavesSendNothingAndKeepValues()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, std::nullopt);
        QTRY_VERIFY(page->nameField());
        clearNotices(f->window.get());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(page->nameMessage()->isVisible());
        QVERIFY(!page->nameMessage()->text().isEmpty());

        typeName(page->nameField(), u"Drawer"_s);
        enterFirstBalance(page->firstBalanceField(), 250, AccountStateType::DEBTOR);
        m_server.setRoad(WorkMode::Both, false);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(errorDialog());
        QCOMPARE(errorDialog()->message(), m_server.refusalFa());
        QVERIFY(!waitDialogOpen());
        QVERIFY(notices(f->window.get()).isEmpty());
        QCOMPARE(page->nameField()->text(), u"Drawer"_s);
        QCOMPARE(page->firstBalanceField()->amount(), 250.0);
        QCOMPARE(page->state().box->id, 0);
        QCOMPARE(m_server.peer.requestCount(u"CashboxCreate"_s), 0);
        QVERIFY(CashBoxesLocalService().gets().data()->isEmpty());
    }

    // Typed into the first balance: a letter and a second decimal sign are refused where they
    // can be seen, the Persian decimal sign keys the point, and the amount is what was kept.
    void firstBalanceRefusesWhatIsNotANumber()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, std::nullopt);
        QTRY_VERIFY(page->firstBalanceField());
        AccountStateAmountField *first = page->firstBalanceField();
        Q_EMIT first->stateList()->activated(int(AccountStateType::DEBTOR));
        QTest::mouseClick(first->amountButton(), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<CalculatorSheet *>(QApplication::activePopupWidget()
                                                                 ? QApplication::activePopupWidget()
                                                                 : QApplication::activeModalWidget()))
                    != nullptr);
        CalculatorKeypad *keys = sheet->keypad();
        auto *refusal = keys->findChild<QLabel *>(u"calculatorRefusal"_s);
        typeChars(keys, u"12"_s);
        typeChars(keys, u"x"_s);
        QVERIFY(refusal->isVisible());
        QVERIFY(!keys->refusalText().isEmpty());
        typeChars(keys, u"٫"_s);
        QVERIFY(!refusal->isVisible());
        typeChars(keys, u"."_s);
        QVERIFY(refusal->isVisible());
        typeChars(keys, u"۵"_s);
        QCOMPARE(keys->displayText(), u"12.5"_s);
        sheet->accept();
        QTRY_COMPARE(page->state().box->firstTransaction.debtor, 12.5);
        QCOMPARE(page->state().box->firstTransaction.creditor, 0.0);
    }

    // A box the server does not have: the load's error with its retry, no form to save.
    void unknownBoxShowsTheLoadError()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, 987654);
        auto *view = page->findChild<AsyncValueViewBase *>();
        QTRY_VERIFY(view && view->isShowingError());
        QVERIFY(!view->errorText().isEmpty());
        QVERIFY(!page->saveButton());
    }

    // A loaded box shows its first balance and present state; a result published by another
    // form closes nothing and shows nothing here.
    void loadedBoxAndForeignResults()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, 1);
        QTRY_VERIFY(page->nameField());
        QCOMPARE(page->nameField()->text(), u"Main cash box"_s);
        const QString key = f->router->current().pageKey;
        page->openItemSheet();
        QTRY_VERIFY(page->itemSheet() && page->itemSheet()->isVisible());
        clearNotices(f->window.get());
        CashBox other = newCashBoxRecord(99);
        f->scope->notifier(cashBoxResultProvider)
            ->publish(ApiResultAction<CashBox>(other, ActionType::DEL));
        f->scope->notifier(cashBoxResultProvider)->publish(ApiResultData<CashBox>(other));
        test::letTurnsPass(); // the turns in which the sheet would close
        QVERIFY(page->itemSheet() && page->itemSheet()->isVisible());
        QCOMPARE(f->router->current().pageKey, key);
        QVERIFY(notices(f->window.get()).isEmpty());
        page->itemSheet()->close();
    }

    // A removal refused at once without the server: the error, no wait dialog left behind,
    // the sheet and the form open, nothing stored or forgotten locally. With the server: the
    // notice, the sheet and the form close, the server no longer holds it.
    void removalWithAndWithoutTheServer()
    {
        CashBox made = newCashBoxRecord();
        made.name = u"To remove"_s;
        const ApiResult<CashBox> stored = QCoro::waitFor(CashBoxRepository().create(made));
        QVERIFY(stored.data());
        const qint64 id = stored.data()->id;
        CashBoxesLocalService().delByID(id);
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<CashboxPage>(*f, id);
        QTRY_VERIFY(page->nameField());
        page->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return true; });
        const QString key = f->router->current().pageKey;
        const qsizetype depth = f->router->stack().size();

        m_server.setRoad(WorkMode::Both, false);
        page->openItemSheet();
        QTRY_VERIFY(page->itemSheet());
        clearNotices(f->window.get());
        page->remove();
        QTRY_VERIFY(errorDialog());
        QVERIFY(!waitDialogOpen());
        QVERIFY(page->itemSheet() && page->itemSheet()->isVisible());
        QCOMPARE(f->router->current().pageKey, key);
        QVERIFY(notices(f->window.get()).isEmpty());
        QVERIFY(!serverRow(m_server.peer, u"accounting.cashboxes"_s, id).isEmpty());
        // Nothing marked or dropped locally: the mirrored copy of the load stays as it was.
        const ApiResult<CashBox> local = CashBoxesLocalService().get(id);
        QVERIFY(!local.data() || local.data()->syncFlag == SyncFlag::NON);
        closeErrorDialogs();

        m_server.setRoad(WorkMode::Both, true);
        page->remove();
        QTRY_COMPARE(notices(f->window.get()), QStringList {u"حذف"_s + digits(id)});
        QTRY_COMPARE(f->router->stack().size(), depth - 1);
        QVERIFY(serverRow(m_server.peer, u"accounting.cashboxes"_s, id).isEmpty());
        QVERIFY(!waitDialogOpen());
    }

    // Save and Delete ask the rights when they run; Delete is not offered for a new box.
    void rightsCheckedWhenActing()
    {
        std::unique_ptr<test::FeatureFixture> f(
            makeFixture({{T::CashBox, Act::Read}}, AppRoles::SELLER));
        auto *page = openPage<CashboxPage>(*f, std::nullopt);
        QTRY_VERIFY(page->nameField());
        typeName(page->nameField(), u"Drawer"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(errorDialog());
        QCOMPARE(m_server.peer.requestCount(u"CashboxCreate"_s), 0);
        closeErrorDialogs();
        page->openItemSheet();
        QTRY_VERIFY(page->itemSheet());
        QVERIFY(!page->itemSheet()->findChild<QWidget *>(u"itemDelete"_s));
        page->itemSheet()->close();
    }

    // "Account Turnover": page 1 and the record's account; the bank account's empties the kinds.
    void turnoverFilter()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        FilterHolder<TransListFilter> *turnover = f->scope->read(accountTurnoverFilterProvider);
        turnover->value.page = 4;
        turnover->value.typerefs = {T::CashRecDoc};
        auto *box = openPage<CashboxPage>(*f, 1);
        QTRY_VERIFY(box->nameField());
        box->openItemSheet();
        QTRY_VERIFY(box->itemSheet());
        auto *tile = box->itemSheet()->findChild<QWidget *>(u"itemTurnover"_s);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(turnover->value.page, 1);
        QCOMPARE(turnover->value.accountRef, 1101001);
        QCOMPARE(turnover->value.typerefs, QList<TransType> {T::CashRecDoc});
        box->itemSheet()->close();

        auto *bank = openPage<BankAccountFormPage>(*f, 1);
        QTRY_VERIFY(bank->nameField());
        bank->openItemSheet();
        QTRY_VERIFY(bank->itemSheet());
        QTest::mouseClick(bank->itemSheet()->findChild<QWidget *>(u"itemTurnover"_s), Qt::LeftButton);
        QCOMPARE(turnover->value.accountRef, bank->state().account->account.id);
        QVERIFY(turnover->value.typerefs.isEmpty());
        bank->itemSheet()->close();
    }

    // Without a bank a Save opens the bank picker and sends nothing; the next one creates.
    void bankAccountNeedsItsBank()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage<BankAccountFormPage>(*f, std::nullopt);
        QTRY_VERIFY(page->nameField());
        QCOMPARE(page->bankButton()->text(), u"Select Bank"_s);
        int asked = 0;
        std::optional<Bank> answer;
        page->setBankPicker([&](QWidget *) -> QCoro::Task<std::optional<Bank>> {
            ++asked;
            co_return answer;
        });
        typeName(page->nameField(), u"Shop account"_s);
        enterFirstBalance(page->firstBalanceField(), 500, AccountStateType::CREDITOR);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(asked, 1);
        QCOMPARE(m_server.peer.requestCount(u"BankaccountCreate"_s), 0);
        answer = Bank {2, u"Melli"_s};
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(asked, 2);
        QCOMPARE(page->bankButton()->text(), u"Melli"_s);
        QCOMPARE(m_server.peer.requestCount(u"BankaccountCreate"_s), 0);
        clearNotices(f->window.get());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->state().account->id != 0);
        const qint64 id = page->state().account->id;
        QTRY_COMPARE(notices(f->window.get()), QStringList {u"شماره"_s + digits(id)});
        const QJsonObject row = serverRow(m_server.peer, u"accounting.bankaccounts"_s, id);
        QCOMPARE(row.value(u"bankRef"_s).toInt(), 2);
        QCOMPARE(page->firstBalanceField()->state(), AccountStateType::CREDITOR);
        QCOMPARE(page->firstBalanceField()->amount(), 500.0);
    }

    // The cash box of a currency: the first of it in the order the boxes were loaded (not the
    // lowest id), else the default box.
    void cashBoxOfACurrency_data()
    {
        QTest::addColumn<QList<qint64>>("loaded"); // box ids, in the server's order
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<qint64>("box");
        QTest::newRow("in id order") << QList<qint64> {3, 5, 7} << qint64(2) << qint64(5);
        QTest::newRow("the server's order") << QList<qint64> {7, 5, 3} << qint64(2) << qint64(7);
        QTest::newRow("no box of it") << QList<qint64> {7, 5, 3} << qint64(9) << qint64(3);
    }
    void cashBoxOfACurrency()
    {
        QFETCH(QList<qint64>, loaded);
        QFETCH(qint64, currency);
        QFETCH(qint64, box);
        const auto boxOf = [](qint64 id) {
            CashBox b = newCashBoxRecord(id);
            b.currencyRef = id == 3 ? 1 : 2;
            return b;
        };
        QList<CashBox> list;
        for (const qint64 id : loaded)
            list.append(boxOf(id));
        knownCashBoxes() = CashBoxCache::fromList(list);
        defaultCashBox() = boxOf(3);
        QCOMPARE(findCashboxById(currency).id, box);
        QList<qint64> kept;
        for (const CashBox &b : knownCashBoxes())
            kept.append(b.id);
        QCOMPARE(kept, loaded);
    }

    // A new receipt or payment (a home tile's) takes the configured default box when it holds
    // the document's currency, though another box of that currency comes first.
    void newDocumentTakesTheConfiguredBox_data()
    {
        QTest::addColumn<TransType>("kind");
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<qint64>("account"); // the money side's
        QTest::newRow("receipt") << T::CashRecDoc << qint64(1) << qint64(1101003);
        QTest::newRow("payment") << T::CashPayDoc << qint64(1) << qint64(1101003);
        QTest::newRow("another currency") << T::CashRecDoc << qint64(2) << qint64(1101002);
    }
    void newDocumentTakesTheConfiguredBox()
    {
        QFETCH(TransType, kind);
        QFETCH(qint64, currency);
        QFETCH(qint64, account);
        const auto boxOf = [](qint64 id, qint64 currencyRef) {
            CashBox b = newCashBoxRecord(id);
            b.currencyRef = currencyRef;
            b.account = createAccount(1101000 + id);
            b.account.currencyRef = currencyRef;
            return b;
        };
        knownCashBoxes() = CashBoxCache::fromList({boxOf(1, 1), boxOf(2, 2), boxOf(3, 1)});
        defaultCashBox() = boxOf(3, 1);
        const Doc doc = docWithPaymentAccount(initDoc({.type = kind}), currency);
        QCOMPARE(kind == T::CashPayDoc ? doc.accountFromRef : doc.accountToRef, account);
    }

    // The preload's default box follows CashBoxDefualtID (1 when the server has none); an id
    // no loaded box has keeps the box in force.
    void defaultCashBoxFromTheSetting_data()
    {
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("the setting's own default") << qint64(1) << qint64(1);
        QTest::newRow("box 2") << qint64(2) << qint64(2);
        QTest::newRow("no such box") << qint64(42) << qint64(77);
    }
    void defaultCashBoxFromTheSetting()
    {
        QFETCH(qint64, setting);
        QFETCH(qint64, expected);
        defaultCashBox() = newCashBoxRecord(77);
        serverSettings().cashBoxDefaultId = setting;
        QVERIFY(QCoro::waitFor(loadCashBoxes()));
        QCOMPARE(defaultCashBox().id, expected);
        QCOMPARE(knownCashBoxes().size(),
                 test::serverRows(m_server.peer, u"accounting.cashboxes"_s).size());
    }

    // The first loaded bank account is the default, and a card receipt's bank side is its
    // account; a load of no accounts leaves none (not the one of before).
    void defaultBankAccountGivesCardDocumentsTheirBank()
    {
        defaultBankAccount() = createBankAccount();
        QVERIFY(QCoro::waitFor(loadBankAccounts()));
        QVERIFY(bankAccountList().size() >= 2);
        const BankAccount first = bankAccountList().constFirst();
        QCOMPARE(defaultBankAccount().id, first.id);
        Doc card = initDoc();
        card.type = T::CardRecDoc;
        QCOMPARE(docWithPaymentAccount(card).accountToRef, first.account.id);
        QVERIFY(first.account.id != 0);
        // Loaded again where there are none (offline, on a device that holds none).
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Offline, false);
        QVERIFY(QCoro::waitFor(loadBankAccounts()));
        QVERIFY(bankAccountList().isEmpty());
        QCOMPARE(defaultBankAccount().id, 0);
        QCOMPARE(docWithPaymentAccount(card).accountToRef, 0);
    }
};

QTEST_MAIN(TestMoneyForms)
#include "test_money_forms.moc"
