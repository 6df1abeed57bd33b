// The money document form driven as a user does, against the development server: a new
// receipt saved once and then updated, read-only until "Edit", the guard asked only when a
// side changes (and only Yes confirms), refusals that send nothing and say why, a stored
// document of a kind the user may not create, the copy, a load another screen asks for, the
// Print hand-over and the quick cash form.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "core/language_profile.h"
#include "features/finance/cash/cash_doc_page.h"
#include "features/finance/documents/doc_form.h"
#include "features/money_forms.h"
#include "features/session_data.h"
#include "features/settlement_state.h"
#include "models/market.h"
#include "models/person_account.h"
#include "platform/router/router.h"
#include "widgets/amount_field.h"
#include "widgets/amount_line_edit.h"
#include "widgets/calculator_sheet.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/messages.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

std::unique_ptr<test::FeatureFixture> makeFixture(QList<std::pair<TransType, Act>> rights = {},
                                                  AppRoles role = AppRoles::ADMIN,
                                                  int width = 1280)
{
    FeatureServices services;
    services.userAccess = [role, rights] { return test::accessOf(u"fa"_s, role, rights); };
    services.documentReceipt = [](const Doc &doc) {
        PrintRequest request;
        request.pageSize = PrintPageSize::roll8cm;
        request.build = [id = doc.id](const PageFormat &) { return QByteArray::number(id); };
        return request;
    };
    return std::make_unique<test::FeatureFixture>(services, width);
}

QStringList notices(QWidget *window)
{
    QStringList out;
    for (Toast *t : ToastHost::of(window)->toasts())
        out.append(t->message());
    return out;
}

void closeErrorDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ErrorMessageDialog *>(w); d && d->isVisible())
            d->okButton()->click();
}

bool errorShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ErrorMessageDialog *>(w); d && d->isVisible())
            return true;
    return false;
}

QString digits(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

Account cabTraders()
{
    Account a = createAccount(personAccountId(4), u"Cab Traders"_s);
    a.codingRef = 1103;
    a.currencyRef = 1;
    a.refID = 4;
    return a;
}

QJsonObject serverRow(const test::PeerServer &peer, const QString &path, qint64 id)
{
    for (const QJsonValue &v : test::serverRows(peer, path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

QList<QJsonObject> linesOf(const test::PeerServer &peer, qint64 docId)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : test::serverRows(peer, u"accounting.lines"_s))
        if (v.toObject().value(u"docRef"_s).toInteger() == docId)
            out.append(v.toObject());
    return out;
}

void typeAmount(AmountField *field, const QString &text, bool commit = true)
{
    field->entry()->setFocus();
    field->entry()->selectAll();
    QTest::keyClick(field->entry(), Qt::Key_Backspace);
    // One key event per character, as a keyboard of that script sends them.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field->entry(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    if (commit)
        QTest::keyClick(field->entry(), Qt::Key_Return);
}

} // namespace

class TestDocForm : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    DocPage *openDoc(test::FeatureFixture &f, qint64 id = 0, std::optional<Doc> doc = {})
    {
        f.router->push(u"/doc"_s);
        auto *page = f.show(new DocPage(f.context(), id, doc));
        // Every side answers from the test: the party is Cab Traders, the money side box 1.
        page->setSidePicker([this](DocSide, bool accounts) -> QCoro::Task<std::optional<Account>> {
            ++m_picks;
            if (m_closePicker)
                co_return std::nullopt;
            co_return accounts ? knownCashBoxes().value(1).account : cabTraders();
        });
        page->setEditConfirmation([this]() -> QCoro::Task<bool> {
            ++m_asked;
            co_return m_answer;
        });
        return page;
    }

    int m_picks = 0;
    int m_asked = 0;
    bool m_answer = true;
    bool m_closePicker = false;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        setCurrencyTable({initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s)});
        setDefaultCurrencyById(1);
    }
    void init()
    {
        m_server.freshDatabase();
        QVERIFY(QCoro::waitFor(loadCashBoxes()));
        QVERIFY(QCoro::waitFor(loadBankAccounts()));
        m_picks = 0;
        m_asked = 0;
        m_answer = true;
        m_closePicker = false;
    }
    void cleanup() { closeErrorDialogs(); }

    // A new receipt: editable with Save; the party picked, the box filled, 120 typed, saved
    // once (the server holds it), then read-only; Edit, a side changed after "Yes", 130 and
    // a second save update the same id.
    void receiptCreatedThenUpdated()
    {
        auto f = makeFixture();
        DocPage *page = openDoc(*f);
        QTRY_VERIFY(page->state().loaded);
        QCOMPARE(page->doc().type, T::CashRecDoc);
        QVERIFY(page->saveButton()->isVisible());
        QVERIFY(!page->addButton()->isVisible());
        QCOMPARE(page->numberLabel()->text(), u"جدید"_s);

        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QTRY_COMPARE(page->doc().accountFromRef, personAccountId(4));
        // The to side fills in by itself with the default cash box, without asking anyone.
        QCOMPARE(page->doc().AccountTo.name, u"Main cash box"_s);
        QCOMPARE(page->sideButton(DocSide::To)->text(), u"Main cash box"_s);
        QCOMPARE(m_asked, 0);
        typeAmount(page->amountField(), u"120"_s);
        QCOMPARE(docAmount(page->doc()), 120.0);

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->doc().id != 0);
        const qint64 id = page->doc().id;
        QTRY_VERIFY(notices(f->window.get()).contains(u"شماره"_s + digits(id)));
        QVERIFY(!page->state().editing);
        QVERIFY(page->editButton()->isVisible());
        QVERIFY(page->copyButton()->isVisible());
        QVERIFY(page->addButton()->isVisible());
        QVERIFY(!page->saveButton()->isVisible());
        const QJsonObject row = serverRow(m_server.peer, u"accounting.docs"_s, id);
        QCOMPARE(row.value(u"accountFromRef"_s).toInteger(), personAccountId(4) * 10 + 1);
        QCOMPARE(row.value(u"accountToRef"_s).toInteger(), Q_INT64_C(1101001));
        // Booked on their sides: the customer credited, the cash box debited.
        const QList<QJsonObject> lines = linesOf(m_server.peer, id);
        QCOMPARE(lines.size(), 2);
        for (const QJsonObject &line : lines) {
            const bool box = line.value(u"accountRef"_s).toInteger() == 1101001;
            QCOMPARE(line.value(u"creditor"_s).toDouble(), box ? 0.0 : 120.0);
            QCOMPARE(line.value(u"debtor"_s).toDouble(), box ? 120.0 : 0.0);
        }

        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        QVERIFY(page->state().editing);
        // A side changed on a stored document asks once; No keeps the document as it was.
        m_answer = false;
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        QTRY_COMPARE(m_asked, 1);
        QVERIFY(!page->state().editConfirmed);
        m_answer = true;
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        QTRY_COMPARE(m_asked, 2);
        QVERIFY(page->state().editConfirmed);
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        QTRY_COMPARE(m_picks, 4);
        QCOMPARE(m_asked, 2);
        typeAmount(page->amountField(), u"130"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(notices(f->window.get()).size(), 2);
        QCOMPARE(page->doc().id, id);
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 1);
        QCOMPARE(m_server.peer.requestCount(u"DocUpdate"_s), 1);
        for (const QJsonObject &line : linesOf(m_server.peer, id))
            QCOMPARE(line.value(u"creditor"_s).toDouble() + line.value(u"debtor"_s).toDouble(),
                     130.0);
        // The confirmation lasts until the save: changing a side again asks again.
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        QTRY_COMPARE(m_asked, 3);
        // A second save with nothing changed runs its own call.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"DocUpdate"_s), 2);

        // Print hands the preview the document's receipt.
        page->print();
        QCOMPARE(f->router->current().name, u"printViewer"_s);
        const PrintRequest request = f->router->current().extra.value<PrintRequest>();
        QCOMPARE(request.build(PageFormat {}), QByteArray::number(id));
    }

    // Bad input: a decimal sign in a whole amount is refused with a word; a missing
    // side opens that side's list, a closed list changes nothing; 0 says "Plase Enter Amount";
    // nothing reaches the server.
    void badInputSendsNothing()
    {
        auto f = makeFixture();
        DocPage *page = openDoc(*f);
        QTRY_VERIFY(page->state().loaded);
        typeAmount(page->amountField(), u"12٫5"_s, false);
        QVERIFY(page->amountField()->notice()->isVisible());
        QVERIFY(!page->amountField()->notice()->text().isEmpty());
        QVERIFY(docAmount(page->doc()) != 12.5);
        typeAmount(page->amountField(), u"0"_s);

        // No party: Save opens the from side's list; closed, nothing changes.
        m_closePicker = true;
        const Doc before = page->doc();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_picks, 1);
        QCOMPARE(page->doc(), before);
        m_closePicker = false;
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QTRY_COMPARE(page->doc().accountFromRef, personAccountId(4));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->messageLabel()->isVisible());
        QCOMPARE(page->messageLabel()->text(), u"مبلغی را مشخص نمایید"_s);
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 0);
    }

    // A stored cash payment opened by a user who may create only cash receipts stays a cash
    // payment and is not changed: Edit is refused with a word.
    void storedKindKept()
    {
        Doc payment = docWithPaymentAccount(initDoc({.type = T::CashPayDoc}));
        payment = docWithAmount(payment, 15);
        payment.AccountTo = cabTraders();
        payment.accountToRef = cabTraders().id;
        payment.to.accountRef = cabTraders().id;
        const ApiResult<Doc> stored = QCoro::waitFor(DocRemoteSource().create(payment));
        QVERIFY(stored.data());
        auto f = makeFixture({{T::CashRecDoc, Act::Create}, {T::CashPayDoc, Act::Read}},
                             AppRoles::CASHER);
        DocPage *page = openDoc(*f, stored.data()->id);
        QTRY_VERIFY(page->state().loaded);
        QCOMPARE(page->doc().type, T::CashPayDoc);
        QVERIFY(!page->state().editing);
        // Edit and copy are not offered, and refused when asked for all the same.
        QVERIFY(!page->editButton()->isVisible());
        QVERIFY(!page->copyButton()->isVisible());
        QVERIFY(page->addButton()->isVisible());
        page->startEditing();
        QVERIFY(!page->state().editing);
        QVERIFY(page->messageLabel()->isVisible());
        page->copyDocument();
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no copy may be made
        QCOMPARE(page->doc().id, stored.data()->id);
        // A new document of a kind the user may not make takes the first allowed one.
        auto g = makeFixture({{T::CashRecDoc, Act::Create}}, AppRoles::CASHER);
        DocPage *fresh = openDoc(*g, 0, docWithPaymentAccount(initDoc({.type = T::CashPayDoc})));
        QTRY_VERIFY(fresh->state().loaded);
        QCOMPARE(fresh->doc().type, T::CashRecDoc);
    }

    // The copy keeps its document's two sides, not another screen's party; a LOAD result
    // another screen publishes loads that document read-only.
    void copyAndLoad()
    {
        Doc transfer = initDoc({.type = T::Transfer});
        const Account box1 = knownCashBoxes().value(1).account;
        const Account bank = defaultBankAccount().account;
        transfer = docWithChosenAccount(transfer, DocSide::From, box1, false);
        transfer = docWithChosenAccount(transfer, DocSide::To, bank, false);
        transfer = docWithAmount(transfer, 40);
        const ApiResult<Doc> stored = QCoro::waitFor(DocRemoteSource().create(
            prepareDocSave(transfer, {}, {}, DateTime::currentDateTime()).doc));
        QVERIFY(stored.data());
        auto f = makeFixture();
        DocPage *page = openDoc(*f, stored.data()->id);
        QTRY_VERIFY(page->state().loaded);
        QCOMPARE(page->doc().accountFromRef, box1.id);
        QTest::mouseClick(page->copyButton(), Qt::LeftButton);
        QTRY_COMPARE(page->doc().id, 0);
        QVERIFY(page->state().editing);
        QCOMPARE(page->doc().type, T::Transfer);
        QCOMPARE(page->doc().accountFromRef, box1.id);
        QCOMPARE(page->doc().accountToRef, bank.id);
        QCOMPARE(docAmount(page->doc()), 0.0);

        page->state().holder->result().setResult(
            ApiResultData<Doc>(*stored.data(), ActionType::LOAD));
        QTRY_COMPARE(page->doc().id, stored.data()->id);
        QVERIFY(!page->state().editing);
    }

    // On the settlement screen the copy of a receipt is the settlement party's: the party on
    // its from side, the cash box of its currency on the other, whatever the copied one had.
    void copyOnTheSettlementTakesItsParty()
    {
        Doc receipt = initDoc({.type = T::CashRecDoc});
        receipt = docWithChosenAccount(receipt, DocSide::From, cabTraders(), false);
        receipt
            = docWithChosenAccount(receipt, DocSide::To, knownCashBoxes().value(1).account, false);
        receipt = docWithAmount(receipt, 15);
        const ApiResult<Doc> stored = QCoro::waitFor(DocRemoteSource().create(
            prepareDocSave(receipt, {}, {}, DateTime::currentDateTime()).doc));
        QVERIFY(stored.data());
        auto f = makeFixture();
        Account party = createAccount(personAccountId(1), u"Walk-in customer"_s);
        party.codingRef = 1103;
        f->scope->notifier(selectedPartyAccountProvider)->set(party);
        DocPage *page = openDoc(*f, stored.data()->id);
        page->state().onSettlement = true;
        QTRY_VERIFY(page->state().loaded);
        QTest::mouseClick(page->copyButton(), Qt::LeftButton);
        QTRY_COMPARE(page->doc().id, 0);
        QCOMPARE(page->doc().accountFromRef, party.id);
        QCOMPARE(page->doc().from.accountRef, party.id);
        QCOMPARE(page->doc().AccountFrom.name, u"Walk-in customer"_s);
        QCOMPARE(page->doc().accountToRef, findCashboxById(1).account.id);
    }

    // The party's side by kind: a payment's to side, a receipt's from side; a transfer, or no
    // party, keeps the document's sides.
    void partySideOfACopy_data()
    {
        // Each side: "party", "box" (the cash box of the document's currency) or "kept".
        QTest::addColumn<T>("kind");
        QTest::addColumn<bool>("withParty");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("payment") << T::CashPayDoc << true << u"box"_s << u"party"_s;
        QTest::newRow("receipt") << T::CashRecDoc << true << u"party"_s << u"box"_s;
        QTest::newRow("transfer") << T::Transfer << true << u"kept"_s << u"kept"_s;
        QTest::newRow("no party") << T::CashRecDoc << false << u"kept"_s << u"kept"_s;
    }
    void partySideOfACopy()
    {
        QFETCH(T, kind);
        QFETCH(bool, withParty);
        QFETCH(QString, from);
        QFETCH(QString, to);
        Doc d = initDoc({.type = kind});
        d.from = createTrans({.accountRef = 1101001, .currencyRef = 2});
        d.to = createTrans({.accountRef = 1102001, .currencyRef = 2});
        d.accountFromRef = 1101001;
        d.accountToRef = 1102001;
        const Account party
            = withParty ? createAccount(personAccountId(1), u"Walk-in"_s) : Account {};
        const auto expected = [&](const QString &code, qint64 kept) {
            return code == u"party"_s ? party.id
                : code == u"box"_s    ? findCashboxById(2).account.id
                                      : kept;
        };
        const Doc out = docForSettlementParty(d, party);
        QCOMPARE(out.accountFromRef, expected(from, 1101001));
        QCOMPARE(out.accountToRef, expected(to, 1102001));
        QCOMPARE(out.from.accountRef, expected(from, 1101001));
        QCOMPARE(out.to.accountRef, expected(to, 1102001));
    }

    // Opened to obtain a document, the form closes with the saved one.
    void returnsTheSavedDocument()
    {
        auto f = makeFixture();
        DocPage *page = openDoc(*f);
        QTRY_VERIFY(page->state().loaded);
        page->state().returnResult = true;
        QSignalSpy saved(page, &DocPage::saved);
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QTRY_COMPARE(page->doc().accountFromRef, personAccountId(4));
        typeAmount(page->amountField(), u"33"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(saved.first().first().value<Doc>().id != 0);
        QCOMPARE(f->router->current().name, u"root"_s);
    }

    // The narrow form keys its amount on a keypad of its own (none in the wide form): each
    // value keyed is the amount of both lines, a second decimal sign is refused with its
    // reason and changes nothing; "Item" is offered only once the document is stored, and a
    // stored document's keypad keys nothing.
    void narrowFormKeypadAndItem()
    {
        {
            auto wide = makeFixture();
            DocPage *page = openDoc(*wide);
            QTRY_VERIFY(page->state().loaded);
            QVERIFY(!page->keypad());
        }
        auto f = makeFixture({}, AppRoles::ADMIN, 600);
        DocPage *page = openDoc(*f);
        QTRY_VERIFY(page->state().loaded);
        CalculatorKeypad *keypad = page->keypad();
        QVERIFY(keypad);
        QTRY_VERIFY(keypad->isVisible());
        QVERIFY(keypad->height() >= 420);
        QVERIFY(!page->itemButton()->isVisible());
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QTRY_COMPARE(page->doc().accountFromRef, personAccountId(4));
        keypad->setFocus();
        QTest::keyClicks(keypad, u"12.5"_s);
        QCOMPARE(docAmount(page->doc()), 12.5);
        QCOMPARE(page->doc().from.creditor + page->doc().from.debtor, 12.5);
        QCOMPARE(page->doc().to.creditor + page->doc().to.debtor, 12.5);
        QTest::keyClicks(keypad, u"."_s);
        QVERIFY(!keypad->refusalText().isEmpty());
        QCOMPARE(docAmount(page->doc()), 12.5);
        QTest::keyClick(keypad, Qt::Key_Delete);
        QCOMPARE(docAmount(page->doc()), 0.0);
        QTest::keyClicks(keypad, u"120"_s);
        QCOMPARE(docAmount(page->doc()), 120.0);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->doc().id > 0);
        const qint64 id = page->doc().id;
        for (const QJsonObject &line : linesOf(m_server.peer, id))
            QCOMPARE(line.value(u"creditor"_s).toDouble() + line.value(u"debtor"_s).toDouble(),
                     120.0);
        QTRY_VERIFY(page->itemButton()->isVisible());
        QVERIFY(!keypad->isEnabled());
        QTest::keyClicks(keypad, u"9"_s);
        QCOMPARE(docAmount(page->doc()), 120.0);
        QCOMPARE(keypad->value(), 120.0);
    }

    // The quick cash form: "cashpay" shows "ID Cash pay" and id 0; no person opens the picker
    // and sends nothing; 0 and -5 are refused; a create from "cashrec" shows the new id and a
    // fresh receipt; the stored one by id shows "Cash pay" and updates that id.
    void quickCashForm()
    {
        auto f = makeFixture();
        f->router->push(u"/doc"_s);
        auto *pay = f->show(new CashDocPage(f->context(), std::nullopt, false));
        QTRY_VERIFY(pay->idField());
        QCOMPARE(pay->idCaption()->text(), u"شماره پرداخت نقد"_s);
        QCOMPARE(pay->idField()->text(), digits(0));
        int picks = 0;
        pay->setCustomerPicker([&picks](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            ++picks;
            Customer c;
            c.id = 4;
            c.name = u"Cab Traders"_s;
            co_return c;
        });
        QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(picks, 1);
        QCOMPARE(pay->personField()->label(), u"Cab Traders"_s);
        for (const double amount : {0.0, -5.0}) {
            Q_EMIT pay->amountField()->changed(amount, 1, 1, knownCashBoxes().value(1));
            QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
            QTRY_VERIFY(pay->messageLabel()->isVisible());
            QCOMPARE(pay->messageLabel()->text(), u"مبلغی را مشخص نمایید"_s);
        }
        QCOMPARE(m_server.peer.requestCount(u"CashCreate"_s), 0);
        // A box of another currency sets the currency and the ratios.
        Q_EMIT pay->amountField()->changed(25, 1300, 1, knownCashBoxes().value(2));
        QCOMPARE(pay->state().cash->currencyRef, 2);
        QCOMPARE(pay->state().cash->currencyRatioM, 1300.0);
        QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"CashCreate"_s), 1);
        const QJsonArray cashes = test::serverRows(m_server.peer, u"accounting.cashes"_s);
        QCOMPARE(cashes.size(), 1);
        const QJsonObject saved = cashes.first().toObject();
        QCOMPARE(saved.value(u"type"_s).toBool(), false);
        QCOMPARE(saved.value(u"customerRef"_s).toInt(), 4);
        QCOMPARE(saved.value(u"cashboxRef"_s).toInt(), 2);
        const qint64 id = saved.value(u"id"_s).toInteger();
        QTRY_VERIFY(notices(f->window.get()).contains(u"شماره"_s + digits(id)));
        // A fresh payment follows.
        QTRY_COMPARE(pay->state().cash->id, 0);
        QCOMPARE(pay->state().cash->customerRef, 0);

        f->router->push(u"/income"_s);
        auto *stored = f->show(new CashDocPage(f->context(), id, true));
        QTRY_VERIFY(stored->idField());
        QCOMPARE(stored->idCaption()->text(), u"شماره پرداخت نقد"_s);
        QCOMPARE(stored->idField()->text(), digits(id));
        QTest::mouseClick(stored->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"CashUpdate"_s), 1);
        QCOMPARE(stored->state().cash->id, id);

        // Without the server the error shows and the document stays, unsaved.
        f->router->push(u"/outgo"_s);
        auto *offline = f->show(new CashDocPage(f->context(), std::nullopt, true));
        QTRY_VERIFY(offline->idField());
        offline->setCustomerPicker([](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            Customer c;
            c.id = 4;
            c.name = u"Cab Traders"_s;
            co_return c;
        });
        QTest::mouseClick(offline->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(offline->state().cash->customerRef, 4);
        Q_EMIT offline->amountField()->changed(9, 1, 1, knownCashBoxes().value(1));
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s},
                                                         {u"status"_s, 503}}}});
        QTest::mouseClick(offline->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(errorShown());
        QCOMPARE(offline->state().cash->amount, 9.0);
        QCOMPARE(offline->state().cash->id, 0);
        m_server.peer.reset();
    }

    // On a window 400 wide the quick form's id and date stand side by side inside the card,
    // neither over the other, in both editions' date fields.
    void quickCashFormAt400_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("Persian") << u"fa"_s;
        QTest::newRow("Kurdish") << u"en"_s;
    }
    void quickCashFormAt400()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        test::applyApplicationLook();
        {
            auto f = makeFixture({}, AppRoles::ADMIN, 400);
            f->router->push(u"/doc"_s);
            auto *rec = f->show(new CashDocPage(f->context(), std::nullopt, true));
            QTRY_VERIFY(rec->idField() && rec->dateField()->isVisible());
            auto *scroll = rec->findChild<QScrollArea *>(u"cashFormScroll"_s);
            QVERIFY(scroll);
            QWidget *viewport = scroll->viewport();
            const auto shownAt = [viewport](QWidget *w) {
                return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size());
            };
            const QRect id = shownAt(rec->idField());
            const QRect date = shownAt(rec->dateField());
            QVERIFY2(!id.intersects(date),
                     qPrintable(u"id %1,%2 %3 wide; date %4,%5 %6 wide"_s.arg(id.x())
                                    .arg(id.y())
                                    .arg(id.width())
                                    .arg(date.x())
                                    .arg(date.y())
                                    .arg(date.width())));
            // Nothing of either is cut off at the window's edge.
            QVERIFY(viewport->rect().contains(date));
            QVERIFY(viewport->rect().contains(id));
            QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
            QVERIFY(!scroll->horizontalScrollBar()->isVisible());
            QVERIFY(f->window->grab().save(test::screenshotPath(u"quick_cash_400_"_s + profile)));
        }
        test::useProfile(u"fa"_s);
    }

    // The quick form's keypad: it starts from the document's amount, each value it shows is
    // the amount saved, and the amount field's own changes (another box) show on it.
    void quickCashKeypad()
    {
        const qsizetype cashesBefore
            = test::serverRows(m_server.peer, u"accounting.cashes"_s).size();
        auto f = makeFixture();
        f->router->push(u"/doc"_s);
        auto *rec = f->show(new CashDocPage(f->context(), std::nullopt, true));
        QTRY_VERIFY(rec->keypad());
        CalculatorKeypad *keypad = rec->keypad();
        QTRY_VERIFY(keypad->isVisible());
        QVERIFY(keypad->height() >= 420);
        QCOMPARE(keypad->value(), 0.0);
        rec->setCustomerPicker([](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            Customer c;
            c.id = 4;
            c.name = u"Cab Traders"_s;
            co_return c;
        });
        QTest::mouseClick(rec->personField(), Qt::LeftButton);
        QTRY_COMPARE(rec->state().cash->customerRef, 4);
        keypad->setFocus();
        QTest::keyClicks(keypad, u"75"_s);
        QCOMPARE(rec->state().cash->amount, 75.0);
        QCOMPARE(rec->amountField()->amountButton()->text(), digits(75));
        Q_EMIT rec->amountField()->changed(40, 1300, 1, knownCashBoxes().value(2));
        QCOMPARE(keypad->value(), 40.0);
        QTest::keyClick(keypad, Qt::Key_Backspace);
        QCOMPARE(rec->state().cash->amount, 4.0);
        QCOMPARE(rec->state().cash->cashboxRef, 2);
        QTest::mouseClick(rec->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(cashesBefore < test::serverRows(m_server.peer, u"accounting.cashes"_s).size());
        const QJsonArray cashes = test::serverRows(m_server.peer, u"accounting.cashes"_s);
        QCOMPARE(cashes.size(), cashesBefore + 1);
        QCOMPARE(cashes.last().toObject().value(u"amount"_s).toDouble(), 4.0);
        // A fresh receipt follows, its keypad at 0.
        QTRY_COMPARE(rec->state().cash->id, 0);
        // The form is drawn again for it a moment after its state.
        QTRY_COMPARE(rec->keypad() ? rec->keypad()->value() : -1.0, 0.0);
    }
};

QTEST_MAIN(TestDocForm)
#include "test_doc_form.moc"
