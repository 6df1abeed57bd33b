// Income and expense against the development server: the record read from the server's form
// and a blank one, creates refused without the server in every mode, the form's commands and
// remainder, the checks of Save that store nothing, the group lists of the two kinds, the cash
// action (only a confirmed amount books, from the cash box of the document's currency, the
// party's line joining the settlement), settlement results of other documents, the list's
// rows, columns, search, group and rights, and the documents behind journal lines.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "api/local_record_stores.h"
#include "api/order_repository.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_providers.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/inout/inout_list.h"
#include "features/finance/inout/inout_records.h"
#include "features/finance/trans_document_actions.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/screen_states.h"
#include "features/selectors.h"
#include "features/session_data.h"
#include "features/settlement_state.h"
#include "models/market.h"
#include "models/person_account.h"
#include "models/user.h"
#include "platform/router/router.h"
#include "widgets/amount_field.h"
#include "widgets/entity_picker_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;
using Rights = QList<std::pair<TransType, Act>>;

// Builds the screen fixture a test works in. The access is handed over as a callback that rebuilds
// it from role, rights and edition on each call; all three are captured by value because the
// callback outlives this function's parameters. The defaults give a seller in the "fa" edition on
// a 900 wide window, so a test names only what it varies.
std::unique_ptr<test::FeatureFixture> makeFixture(QList<std::pair<TransType, Act>> rights,
                                                  AppRoles role = AppRoles::SELLER,
                                                  int width = 900, QString edition = u"fa"_s)
{
    FeatureServices services;
    services.userAccess = [role, rights, edition] { return test::accessOf(edition, role, rights); };
    return std::make_unique<test::FeatureFixture>(services, width);
}

// Sixteen pairs: four acts on each of income, expense, cash receipt and cash payment. The two cash
// kinds are needed because the cash action books a document of its own beside the income or
// expense. Cheques, transfers and invoices are not in the list, so tests about those pass other
// rights or another role.
QList<std::pair<TransType, Act>> allRights()
{
    QList<std::pair<TransType, Act>> out;
    for (T kind : {T::Income, T::Outgo, T::CashRecDoc, T::CashPayDoc})
        for (Act act : {Act::Create, Act::Read, Act::Update, Act::Delete})
            out.append({kind, act});
    return out;
}

// Presses OK on each visible error dialog instead of destroying it, so whatever waits for the
// dialog's answer can go on. Hidden dialogs are passed over, which makes the call harmless when
// nothing is open.
void closeErrorDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ErrorMessageDialog *>(w); d && d->isVisible())
            d->okButton()->click();
}

// Reads the row from the server's own table, past the forms and their providers. An id that is not
// there gives an empty object, and the tests use isEmpty() on it to prove a removal.
QJsonObject serverRow(const test::PeerServer &peer, const QString &path, qint64 id)
{
    for (const QJsonValue &v : test::serverRows(peer, path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

// Finds a settlement by the kind of its document together with the document's id. The id alone
// would not do, since documents of different kinds may carry the same number. An empty object
// means the document has no settlement.
QJsonObject settlementOf(const test::PeerServer &peer, int refTable, qint64 refID)
{
    for (const QJsonValue &v : test::serverRows(peer, u"accounting.settlements"_s)) {
        const QJsonObject s = v.toObject();
        if (s.value(u"refTable"_s).toInt() == refTable && s.value(u"refID"_s).toInteger() == refID)
            return s;
    }
    return {};
}

// A new expense with party, group and amount filled in, so it passes the checks of Save as long as
// the amount is above 0. No id is set here; tests that need a document that looks stored set one
// by hand. Tests that need an income flip the type afterwards, and those that save it also change
// the group to 6101.
InOut expenseFor(qint64 customer, double amount, qint64 currency = 1)
{
    InOut d = initInOut(false);
    d.customerRef = customer;
    d.customerName = u"Cab Traders"_s;
    d.subRef = 7301;
    d.subName = u"Rent"_s;
    d.amount = amount;
    d.currencyRef = currency;
    return d;
}

// The same party that expenseFor() writes into its documents: id 4 and the same name.
Customer cabTraders()
{
    Customer c;
    c.id = 4;
    c.name = u"Cab Traders"_s;
    return c;
}

} // namespace

// One development server serves the whole run, while each test builds its own fixture and so its
// own scope, router and window. What tests share is the server's database, the currency table, the
// language profile and the current user, which is why init() and cleanup() put these back around
// the tests.
class TestInOut : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    // Counts how often a form asked for a party; m_groupPicks does the same for groups. They show
    // which question Save asked and that it asked no further one. init() sets both back to 0.
    int m_customerPicks = 0;
    int m_groupPicks = 0;

    // The document goes into the edit provider before the form is built, so the form starts on it.
    // The route is "/outgo" for an income too, since the tests that use this helper look at the
    // form and not at how it was reached.
    InOutForm *openForm(test::FeatureFixture &f, InOut document)
    {
        f.scope->notifier(inOutEditProvider)->set(document);
        f.router->push(u"/outgo"_s);
        auto *form = new InOutForm(f.scope.get(), f.router.get(), InOutForm::OwnPage);
        f.show(form);
        // Stands in for the real picker dialog, which would wait for a user. It counts the
        // question and answers as if the user had closed the dialog without a choice.
        form->setCustomerPicker([this](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            ++m_customerPicks;
            co_return std::nullopt;
        });
        form->setGroupPicker([this](QWidget *) -> QCoro::Task<std::optional<Coding>> {
            ++m_groupPicks;
            co_return std::nullopt;
        });
        return form;
    }

    // Saves an expense through the same action the form uses and returns its id, or 0 when the
    // save gave no data. The fixture made here is gone on return, so the scope of the calling test
    // never sees this save in its providers and has to load the document itself.
    qint64 storedExpense(double amount, qint64 currency = 1)
    {
        auto f = makeFixture(allRights());
        const ApiResult<InOut> saved
            = QCoro::waitFor(saveInOutAction(*f->scope, expenseFor(4, amount, currency)));
        return saved.data() ? saved.data()->id : 0;
    }

private Q_SLOTS:
    // Runs once. The server must be up before init() asks it for a fresh database. The user gets
    // id 7 because recordDefaults() expects that number as the visitor of a blank document.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        setCurrencyTable({initCurrency(1, u"dinar"_s)});
        setDefaultCurrencyById(1);
        Profile user = currentUser();
        user.id = 7;
        setCurrentUser(user);
    }
    // Runs before each test and also before each data row, so no row sees documents stored by the
    // one before it. The currency table is set again because cashFromTheCurrencysBox() replaces it
    // with one of three currencies.
    void init()
    {
        m_server.freshDatabase();
        setCurrencyTable({initCurrency(1, u"dinar"_s)});
        setDefaultCurrencyById(1);
        // The cash boxes are loaded only after the database is fresh and the currencies are set.
        // The cash action looks for the box of the document's currency, so a list kept from an
        // earlier test could name the wrong one.
        QVERIFY(QCoro::waitFor(loadCashBoxes()));
        m_customerPicks = 0;
        m_groupPicks = 0;
    }
    // Qt Test calls this after a failed test as well, so an error dialog left open or the "en"
    // profile set by the cash tests does not reach the next one.
    void cleanup()
    {
        closeErrorDialogs();
        test::useProfile(u"fa"_s);
    }

    // The server's shortest form reads with its defaults; a blank income has the user and
    // the default currency.
    void recordDefaults()
    {
        const QJsonObject json {{u"id"_s, 3},
                                {u"date"_s, u"2026-03-01T10:00:00.000"_s},
                                {u"subRef"_s, 6001},
                                {u"type"_s, true},
                                {u"amount"_s, 50},
                                {u"customerRef"_s, 7}};
        const std::optional<InOut> read = inOutFromJson(json);
        QVERIFY(read);
        QCOMPARE(read->amount, 50.0);
        // The form above leaves out the received amount, DocID, the currency and both ratios.
        // Amount and DocID read as 0, the currency as the default one, but the ratios as 1.
        QCOMPARE(read->recPayAmount, 0.0);
        QCOMPARE(read->DocID, 0);
        QCOMPARE(read->currencyRef, defaultCurrency().id);
        QCOMPARE(read->currencyRatioM, 1.0);
        QCOMPARE(read->currencyRatioD, 1.0);
        QVERIFY(read->description.isEmpty() && read->subName.isEmpty()
                && read->customerName.isEmpty());
        const InOut blank = initInOut(true);
        QVERIFY(blank.type);
        QCOMPARE(blank.id, 0);
        // The visitor is the current user, whose id initTestCase() set to 7.
        QCOMPARE(blank.visitorRef, 7);
        QCOMPARE(blank.currencyRef, defaultCurrency().id);
    }

    // Without the server a create is refused in every mode and nothing is kept.
    void createWithoutServer_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::newRow("Online") << WorkMode::Online;
        QTest::newRow("Both") << WorkMode::Both;
        QTest::newRow("Offline") << WorkMode::Offline;
    }
    void createWithoutServer()
    {
        QFETCH(WorkMode, mode);
        m_server.setRoad(mode, false);
        // The count is taken from the test server directly, although the road of the app to it has
        // just been closed. It is compared again at the end to show that no row arrived.
        const int before = int(test::serverRows(m_server.peer, u"inouts"_s).size());
        auto f = makeFixture(allRights());
        const ApiResult<InOut> result = QCoro::waitFor(saveInOutAction(*f->scope, expenseFor(4, 50)));
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(errorMessageOf(result), test::RepositoryFixture::refusalFa());
        // The refused document was never adopted: the edit provider still holds a blank one with
        // id 0.
        QCOMPARE(f->scope->read(inOutEditProvider).id, 0);
        // Asks the local store itself, so a create that quietly fell back to a local copy would be
        // found here. No data and an empty list both count as nothing kept.
        const ApiResult<QList<InOut>> local = InOutsLocalService().gets(InOutListFilter());
        QVERIFY(!local.data() || local.data()->isEmpty());
        m_server.setRoad(WorkMode::Both, true);
        QCOMPARE(test::serverRows(m_server.peer, u"inouts"_s).size(), before);
    }

    // What the command bar offers, and the remainder, by document and rights.
    void commands_data()
    {
        // The remainder is the amount less what was received: 100 - 60 = 40, and 100 - 120 = -20,
        // so an overpaid document shows a negative remainder and not 0. The command lists are
        // compared with their order.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("received");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<double>("remain");
        // The commands of a stored document with nothing left to pay. "cash" is missing here and
        // appears only in the row with 40 left, between "new" and "settlement".
        const QStringList stored {u"save"_s, u"new"_s, u"settlement"_s, u"delete"_s};
        QTest::newRow("new") << qint64(0) << 100.0 << 0.0 << true
                             << QStringList {u"save"_s, u"cancel"_s} << 100.0;
        QTest::newRow("stored, 40 left")
            << qint64(61) << 100.0 << 60.0 << true
            << QStringList {u"save"_s, u"new"_s, u"cash"_s, u"settlement"_s, u"delete"_s} << 40.0;
        QTest::newRow("paid in full") << qint64(61) << 100.0 << 100.0 << true << stored << 0.0;
        QTest::newRow("overpaid") << qint64(61) << 100.0 << 120.0 << true << stored << -20.0;
        // Without rights "save" and "new" stay, while "cash", "settlement" and "delete" go,
        // although 40 is still open. The remainder does not depend on rights.
        QTest::newRow("no rights") << qint64(61) << 100.0 << 60.0 << false
                                   << QStringList {u"save"_s, u"new"_s} << 40.0;
    }
    void commands()
    {
        QFETCH(qint64, id);
        QFETCH(double, amount);
        QFETCH(double, received);
        QFETCH(bool, rights);
        QFETCH(QStringList, shown);
        QFETCH(double, remain);
        auto f = makeFixture(rights ? allRights() : Rights {});
        InOut d = expenseFor(4, amount);
        d.id = id;
        d.recPayAmount = received;
        InOutForm *form = openForm(*f, d);
        QCOMPARE(form->shownCommands(), shown);
        // The action row keeps the forms' shared end padding.
        const auto *row = form->findChild<QHBoxLayout *>(u"actionRow"_s);
        QVERIFY(row);
        QCOMPARE(row->contentsMargins(), QMargins(0, 0, 40, 0));
        QCOMPARE(form->remainField()->value(), remain);
        QCOMPARE(form->receivedField()->value(), received);
    }

    // "outgo" opens a new expense; Save without a party asks for one, then for a group, then
    // refuses an amount of 0 or below; none of them reaches the store. A valid one is stored
    // and the form stays on it.
    void saveChecks()
    {
        auto f = makeFixture(allRights());
        f->router->push(u"/outgo"_s);
        // No id and a false kind make this the page of a new expense, so its commands are those of
        // an unsaved document.
        auto *page = f->show(new InOutPage(f->context(), std::nullopt, false));
        QCOMPARE(page->title(), u"هزینه"_s);
        InOutForm *form = page->form();
        QVERIFY(form);
        QCOMPARE(form->shownCommands(), (QStringList {u"save"_s, u"cancel"_s}));
        // Unlike the pickers of openForm(), these answer with a real choice, so the test can
        // follow what Save does with it.
        form->setCustomerPicker([this](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            ++m_customerPicks;
            co_return cabTraders();
        });
        form->setGroupPicker([this](QWidget *) -> QCoro::Task<std::optional<Coding>> {
            ++m_groupPicks;
            Coding rent;
            rent.id = 7301;
            rent.name = u"Rent"_s;
            co_return rent;
        });
        const int before = int(test::serverRows(m_server.peer, u"inouts"_s).size());
        // Each click deals with one missing field and stops. The first takes party 4 and does not
        // go on to the group, so m_groupPicks is still 0; the second finds the party in place and
        // takes group 7301. Neither goes on to store the document, which the row count further
        // down confirms.
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QTRY_COMPARE(m_customerPicks, 1);
        QCOMPARE(m_groupPicks, 0);
        QCOMPARE(form->document().customerRef, 4);
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QTRY_COMPARE(m_groupPicks, 1);
        QCOMPARE(form->document().subRef, 7301);
        // Party and group are now set, so the amount is the next thing Save checks. Both the
        // border value 0 and a negative amount are refused with the same message.
        for (const double amount : {0.0, -50.0}) {
            f->scope->notifier(inOutEditProvider)->set(inOutCopyWith(form->document(), {.amount = amount}));
            QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
            QTRY_COMPARE(form->messageLabel()->text(), u"مبلغی را مشخص نمایید"_s);
        }
        QCOMPARE(test::serverRows(m_server.peer, u"inouts"_s).size(), before);

        // Only the amount changes from the refused document, so the same click now stores it. The
        // save runs on after the click, and the id turning from 0 to the server's number is the
        // sign that it is done.
        f->scope->notifier(inOutEditProvider)->set(inOutCopyWith(form->document(), {.amount = 250.0}));
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(form->document().id != 0);
        const QJsonObject row = serverRow(m_server.peer, u"inouts"_s, form->document().id);
        QCOMPARE(row.value(u"amount"_s).toDouble(), 250.0);
        QCOMPARE(row.value(u"type"_s).toBool(), false);
        // The form moved on to the stored document: "cancel" gave way to the commands of a stored
        // one, with "cash" among them because the whole 250 is still open.
        QCOMPARE(form->shownCommands(),
                 (QStringList {u"save"_s, u"new"_s, u"cash"_s, u"settlement"_s, u"delete"_s}));
        // The server keeps the document's settlement.
        QCOMPARE(settlementOf(m_server.peer, int(T::Outgo), form->document().id).isEmpty(), false);
    }

    // An income lists groups of type 6, an expense type 7; a switch starts the list again.
    void groupTypes()
    {
        auto f = makeFixture(allRights());
        InOutForm *form = openForm(*f, initInOut(true));
        form->prepareGroupType();
        QCOMPARE(f->scope->read(codingFilterProvider)->value.type, 6);
        CodingPickerNotifier *picker = f->scope->notifier(codingPickerProvider);
        // Puts a half-read list into the picker by hand: one item, and page 2 to be read next.
        // Without it the list would look the same whether or not it had been started again.
        PickerPageState<Coding> held;
        held.items = {Coding()};
        held.nextPageKey = 2;
        picker->setState(held);
        // The kind has not changed, so the list must survive this call; starting again each time
        // would lose the pages already read. After the switch to an expense below, the same call
        // empties the items and sets the next page back to 1.
        form->prepareGroupType();
        QCOMPARE(picker->state().items.size(), 1);
        f->scope->notifier(inOutEditProvider)->set(initInOut(false));
        form->prepareGroupType();
        QCOMPARE(f->scope->read(codingFilterProvider)->value.type, 7);
        QVERIFY(picker->state().items.isEmpty());
        QCOMPARE(picker->state().nextPageKey, std::optional<int>(1));
    }

    // Kurdish edition: only a confirmed amount books a cash document (a payment for an
    // expense, a receipt for an income); the party's line joins the document's settlement and
    // the received amount reaches the full amount.
    void cashAction_data()
    {
        // "confirm" tells how the amount dialog ends: with the offered amount, or closed without
        // one.
        QTest::addColumn<bool>("income");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("expense, confirmed") << false << true;
        QTest::newRow("expense, closed") << false << false;
        QTest::newRow("income, confirmed") << true << true;
    }
    void cashAction()
    {
        QFETCH(bool, income);
        QFETCH(bool, confirm);
        InOut made = expenseFor(4, 40);
        made.type = income;
        // The group has to suit the kind: 6101 for the income, 7301 for the expense.
        made.subRef = income ? 6101 : 7301;
        qint64 id = 0;
        {
            // The document is made in a fixture of its own that ends with this block. Only the id
            // is carried over, so the form below works on what the server returns and not on what
            // the save left in a scope.
            auto maker = makeFixture(allRights());
            const ApiResult<InOut> saved = QCoro::waitFor(saveInOutAction(*maker->scope, made));
            QVERIFY(saved.data());
            id = saved.data()->id;
        }
        test::useProfile(u"en"_s);
        // The edition given here is what makes "cash" book a document; with the default "fa" the
        // same button opens the settlement, as cashOpensSettlement() shows. The language profile
        // is a separate setting and is switched on its own line above.
        auto f = makeFixture(allRights(), AppRoles::SELLER, 900, u"ku"_s);
        InOutForm *form = openForm(*f, QCoro::waitFor(InOutRepository().get(id)).data().value());
        double offered = 0;
        // Notes the amount the form offers before answering. Nothing has been received yet, so the
        // offer is the full remainder, 40 - 0 = 40.
        form->setAmountDialog([&](QWidget *, double start) -> QCoro::Task<std::optional<double>> {
            offered = start;
            co_return confirm ? std::optional<double>(start) : std::nullopt;
        });
        const int docsBefore = int(test::serverRows(m_server.peer, u"accounting.docs"_s).size());
        QTest::mouseClick(form->button(u"cash"_s), Qt::LeftButton);
        // Waiting for the offer proves that the click reached the dialog. Without this the closed
        // case below could pass simply because nothing had happened yet.
        QTRY_COMPARE(offered, 40.0);
        if (!confirm) {
            // A closed dialog leaves nothing to wait for, so the test lets pending work run and
            // then checks that neither the number of documents nor the received amount moved.
            // "cash" stays on offer because the 40 is still open.
            test::letTurnsPass();
            QTest::qWait(50); // a while in which nothing may be posted
            QCOMPARE(test::serverRows(m_server.peer, u"accounting.docs"_s).size(), docsBefore);
            QCOMPARE(form->document().recPayAmount, 0.0);
            QVERIFY(form->shownCommands().contains(u"cash"_s));
            return;
        }
        // Both conditions are needed: the received amount shows the result in the form, and
        // isWriting() tells that the form has finished its writes. The stored row is then polled
        // separately, since form and server are two places to check.
        QTRY_VERIFY(!form->isWriting() && form->document().recPayAmount == 40.0);
        QTRY_COMPARE(serverRow(m_server.peer, u"inouts"_s, id).value(u"recPayAmount"_s).toDouble(), 40.0);
        QVERIFY(!form->shownCommands().contains(u"cash"_s));
        const QJsonArray docs = test::serverRows(m_server.peer, u"accounting.docs"_s);
        // Exactly one document was added, which is also what lets the test take the last row as
        // the new one.
        QCOMPARE(docs.size(), docsBefore + 1);
        const QJsonObject doc = docs.last().toObject();
        const qint64 party = personAccountId(4, 1);
        QCOMPARE(doc.value(u"refTable"_s).toInt(), int(income ? T::CashRecDoc : T::CashPayDoc));
        // The money runs in opposite directions: an expense goes from cash box 1101001 to the
        // party's account, an income from the party's account to the box.
        QCOMPARE(doc.value(u"accountFromRef"_s).toInteger(), income ? party : Q_INT64_C(1101001));
        QCOMPARE(doc.value(u"accountToRef"_s).toInteger(), income ? Q_INT64_C(1101001) : party);
        const QJsonObject settle = settlementOf(m_server.peer, int(income ? T::Income : T::Outgo), id);
        const QJsonArray items = settle.value(u"items"_s).toArray();
        // The settlement holds one item, and its transactionRef leads to the line on the party's
        // account, not to the line on the cash box. The 40 stands under creditor for an income and
        // under debtor for an expense, in the settlement's sum as in the line.
        QCOMPARE(items.size(), 1);
        QCOMPARE(settle.value(income ? u"sumCreditor"_s : u"sumDebtor"_s).toDouble(), 40.0);
        const QJsonObject line = serverRow(m_server.peer, u"accounting.lines"_s,
                                           items.first().toObject().value(u"transactionRef"_s).toInteger());
        QCOMPARE(line.value(u"accountRef"_s).toInteger(), party);
        QCOMPARE(line.value(income ? u"creditor"_s : u"debtor"_s).toDouble(), 40.0);
    }

    // The cash box of the document's currency pays; without one nothing is booked.
    void cashFromTheCurrencysBox_data()
    {
        // A box of 0 is this test's own mark for a currency that has none, and selects the branch
        // in which nothing may be booked.
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<qint64>("box");
        QTest::newRow("currency 2 from box 2") << qint64(2) << Q_INT64_C(1101002);
        QTest::newRow("currency 3: no box") << qint64(3) << Q_INT64_C(0);
    }
    void cashFromTheCurrencysBox()
    {
        QFETCH(qint64, currency);
        QFETCH(qint64, box);
        // The default stays currency 1 in both rows. A cash action that took the default
        // currency's box would therefore pay from 1101001 and fail the row that expects 1101002.
        setCurrencyTable({initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s),
                          initCurrency(3, u"euro"_s)});
        setDefaultCurrencyById(1);
        InOut d = expenseFor(4, 50, currency);
        // The id is set by hand, not by a save; with a document of id 0 the form does not offer
        // "cash".
        d.id = 61;
        test::useProfile(u"en"_s);
        auto f = makeFixture(allRights(), AppRoles::SELLER, 900, u"ku"_s);
        InOutForm *form = openForm(*f, d);
        form->setAmountDialog([](QWidget *, double start) -> QCoro::Task<std::optional<double>> {
            co_return start;
        });
        const int docsBefore = int(test::serverRows(m_server.peer, u"accounting.docs"_s).size());
        // Calls the action directly and waits for its end instead of clicking. Once it returns,
        // everything it was going to book is booked, so the case without a box can be checked at
        // once, with no pause.
        QCoro::waitFor(form->receiveCash());
        const QJsonArray docs = test::serverRows(m_server.peer, u"accounting.docs"_s);
        if (box == 0) {
            // The refusal comes before anything is written: the count is unchanged and the form
            // says something to the user.
            QCOMPARE(docs.size(), docsBefore);
            QVERIFY(!form->messageLabel()->text().isEmpty());
            return;
        }
        QCOMPARE(docs.size(), docsBefore + 1);
        QCOMPARE(docs.last().toObject().value(u"accountFromRef"_s).toInteger(), box);
        // Looks at all lines of the new document, so a side booked in the default currency would
        // be found even if the other side were right.
        for (const QJsonValue &v : test::serverRows(m_server.peer, u"accounting.lines"_s)) {
            const QJsonObject l = v.toObject();
            if (l.value(u"docRef"_s).toInteger() == docs.last().toObject().value(u"id"_s).toInteger())
                QCOMPARE(l.value(u"currencyRef"_s).toInteger(), currency);
        }
    }

    // Outside the Kurdish edition "cash" opens the settlement, as "Settlement" does.
    void cashOpensSettlement()
    {
        // The fixture's default "fa" edition is the point here: the button is the same as in
        // cashAction(), but no amount is asked for.
        auto f = makeFixture(allRights());
        InOut d = expenseFor(4, 100);
        d.id = 61;
        InOutForm *form = openForm(*f, d);
        QTest::mouseClick(form->button(u"cash"_s), Qt::LeftButton);
        QTRY_COMPARE(f->router->current().name, u"settlement"_s);
    }

    // Wide: party and group are searched in place; "Settlement" loads the document's
    // settlement and shows the settlement pane on its income and expense tab.
    void wideLayout()
    {
        const qint64 id = storedExpense(70);
        // The width of 1280 is what brings the wide layout; the other form tests run at 900. The
        // document is put into the provider before the form is built, as openForm() does.
        auto f = makeFixture(allRights(), AppRoles::SELLER, 1280);
        f->scope->notifier(inOutEditProvider)->set(QCoro::waitFor(InOutRepository().get(id)).data().value());
        auto *form = new InOutForm(f->scope.get(), f->router.get(), InOutForm::Embedded, f->window.get());
        f->show(form);
        // On the wide layout the search fields take the place of the two fields that open a
        // picker; those still exist but are hidden.
        QVERIFY(form->customerPicker() && form->groupPicker());
        QVERIFY(form->customerField()->isHidden() && form->groupField()->isHidden());
        QVERIFY(form->titleLabel()->isVisible());
        QCOMPARE(form->customerPicker()->text(), u"Cab Traders"_s);
        // The form has already set the group type for an expense by itself; this test never calls
        // prepareGroupType().
        QCOMPARE(f->scope->read(codingFilterProvider)->value.type, 7);
        PickerEntry other;
        other.id = 3;
        other.name = u"Other"_s;
        // Sends the signal the search field gives when an entry is chosen, without typing or
        // waiting for results. Id and name must both reach the document, or the field would show
        // one party while another is stored.
        Q_EMIT form->customerPicker()->entityChosen(other);
        QCOMPARE(form->document().customerRef, 3);
        QCOMPARE(form->document().customerName, u"Other"_s);

        QTest::mouseClick(form->button(u"settlement"_s), Qt::LeftButton);
        NavigationStackNotifier *pane = f->scope->read(navigationStackProvider);
        QCOMPARE(pane->state(), u"settlement"_s);
        // Income and expense share one tab, and it goes by the income kind even for this expense.
        // The kind of the document itself is seen in the settlement loaded into the provider,
        // which is an expense.
        QCOMPARE(pane->type(), std::optional<T>(T::Income));
        QTRY_COMPARE(f->scope->read(currentSettlementProvider).refID, id);
        QCOMPARE(f->scope->read(currentSettlementProvider).type, T::Outgo);
        // The pane changed inside the wide window, so no page was pushed on the router.
        QCOMPARE(f->router->current().name, u"root"_s);
    }

    // Only a settlement of this document's kind and id sets the received amount.
    void settlementResults_data()
    {
        // The form starts with 10 received. Only the first row matches in kind, in id and in being
        // more than a load, and takes 70; each other row breaks one of these conditions and must
        // leave the 10.
        QTest::addColumn<T>("kind");
        QTest::addColumn<qint64>("refID");
        QTest::addColumn<ActionType>("action");
        QTest::addColumn<double>("received");
        QTest::newRow("this document") << T::Outgo << qint64(61) << ActionType::UPDATE << 70.0;
        QTest::newRow("another document") << T::Outgo << qint64(62) << ActionType::UPDATE << 10.0;
        QTest::newRow("another kind") << T::Sell << qint64(61) << ActionType::UPDATE << 10.0;
        QTest::newRow("a load") << T::Outgo << qint64(61) << ActionType::GET << 10.0;
    }
    void settlementResults()
    {
        QFETCH(T, kind);
        QFETCH(qint64, refID);
        QFETCH(ActionType, action);
        QFETCH(double, received);
        auto f = makeFixture(allRights());
        InOut d = expenseFor(4, 100);
        d.id = 61;
        d.recPayAmount = 10;
        InOutForm *form = openForm(*f, d);
        Settle settle;
        settle.id = 900;
        settle.type = kind;
        settle.refID = refID;
        // For an expense the received amount is taken from the debtor sum.
        settle.sumDebtor = 70;
        // The form takes the result while setResult() runs, so the document can be compared
        // straight away.
        f->scope->notifier(currentSettlementResultProvider)->setResult(ApiResultData<Settle>(settle, action));
        QCOMPARE(form->document().recPayAmount, received);
    }

    // A removal: on the form's own page the page leaves; as a tab nothing closes and a blank
    // document of the kind follows.
    void removal_data()
    {
        QTest::addColumn<bool>("ownPage");
        QTest::newRow("own page") << true;
        QTest::newRow("tab") << false;
    }
    void removal()
    {
        QFETCH(bool, ownPage);
        const qint64 id = storedExpense(80);
        auto f = makeFixture(allRights());
        // Two pages are pushed so that one remains below when the form's own page leaves. The
        // depth is taken after both, so the own page must end at one less and the tab at the same
        // depth.
        f->router->push(u"/outgo"_s);
        f->router->push(u"/outgo"_s);
        const int depth = int(f->router->stack().size());
        InOutForm *form = nullptr;
        if (ownPage) {
            // The page is given only the id and loads the document itself, hence the wait. The tab
            // in the other branch reads the edit provider, which has to be filled first.
            auto *page = f->show(new InOutPage(f->context(), id, false));
            QTRY_VERIFY(page->form() && page->form()->document().id == id);
            form = page->form();
        } else {
            f->scope->notifier(inOutEditProvider)->set(QCoro::waitFor(InOutRepository().get(id)).data().value());
            form = f->show(new InOutForm(f->scope.get(), f->router.get(), InOutForm::Embedded));
        }
        // Answers yes in place of the question to the user, which would otherwise hold the removal
        // up.
        form->setDeleteConfirmation([](QWidget *) -> QCoro::Task<bool> { co_return true; });
        QTest::mouseClick(form->button(u"delete"_s), Qt::LeftButton);
        QTRY_VERIFY(serverRow(m_server.peer, u"inouts"_s, id).isEmpty());
        QTRY_COMPARE(int(f->router->stack().size()), ownPage ? depth - 1 : depth);
        // The blank document that follows keeps the kind of the removed one, so the next entry is
        // an expense again.
        QCOMPARE(f->scope->read(inOutEditProvider).id, 0);
        QCOMPARE(f->scope->read(inOutEditProvider).type, false);
    }

    // Income under "Creditor", expense under "Debtor", "Rec & Pay" for both.
    void gridRows_data()
    {
        QTest::addColumn<bool>("income");
        QTest::newRow("income") << true;
        QTest::newRow("expense") << false;
    }
    void gridRows()
    {
        QFETCH(bool, income);
        InOut d = expenseFor(4, 90);
        d.type = income;
        d.id = 5;
        d.recPayAmount = 30;
        const GridRowData row = inOutGridRow(d);
        // The column of the other kind holds an invalid QVariant, not 0, so an income of 90 gives
        // 90 under creditor and nothing under debtor. The received 30 does not depend on the kind.
        QCOMPARE(row.value(u"creditor"_s), income ? QVariant(90.0) : QVariant());
        QCOMPARE(row.value(u"debtor"_s), income ? QVariant() : QVariant(90.0));
        QCOMPARE(row.value(u"recPayAmount"_s).toDouble(), 30.0);
        QCOMPARE(row.value(u"type"_s).toString(), inOutKindText(income));
    }

    // The currency column is there only when inOutColumns() is asked with true. The id and the
    // date are held at positions 1 and 2, right behind a leading column.
    void columns()
    {
        QStringList one, many;
        for (const GridColumn &c : inOutColumns(false))
            one.append(c.field);
        for (const GridColumn &c : inOutColumns(true))
            many.append(c.field);
        QVERIFY(!one.contains(u"currency"_s));
        QVERIFY(many.contains(u"currency"_s));
        QCOMPARE(one.first(), QString());
        QCOMPARE(one.mid(1, 2), (QStringList {u"id"_s, u"date"_s}));
    }

    // Edit and delete on the document's own kind, for income as for expense.
    void rowRights_data()
    {
        QTest::addColumn<bool>("income");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<int>("actions");
        // The actions are flags, compared as one number: edit and delete joined here, and 0 for a
        // row that offers neither. Rights on expenses must give an income row nothing, and the
        // right to update alone must not bring delete with it.
        const int both = int(GridRowAction::Edit | GridRowAction::Delete);
        QTest::newRow("income, income rights")
            << true << Rights {{T::Income, Act::Update}, {T::Income, Act::Delete}}
            << both;
        QTest::newRow("income, expense rights")
            << true << Rights {{T::Outgo, Act::Update}, {T::Outgo, Act::Delete}}
            << 0;
        QTest::newRow("expense, update only")
            << false << Rights {{T::Outgo, Act::Update}} << int(GridRowAction::Edit);
    }
    void rowRights()
    {
        QFETCH(bool, income);
        QFETCH(Rights, rights);
        QFETCH(int, actions);
        InOut d = expenseFor(4, 10);
        d.type = income;
        QCOMPARE(int(inOutRowActions(d, test::accessOf(u"fa"_s, AppRoles::SELLER, rights))), actions);
    }

    // Embedded: no menu or heading on the cards, no title on the grid; a search and a group
    // reach the next fetch from page 1.
    void listEmbeddedAndFilters()
    {
        // Both views live in one scope, the first as a page of its own and the second embedded, so
        // their differences come from the constructor's flag alone.
        auto f = makeFixture(allRights());
        auto *own = f->show(new InOutListView(f->context(), false));
        QVERIFY(own->cardMenu() && own->heading());
        QVERIFY(!own->grid()->title().isEmpty());
        auto *embedded = new InOutListView(f->context(), true);
        f->show(embedded);
        QVERIFY(!embedded->cardMenu() && !embedded->heading());
        QVERIFY(embedded->grid()->title().isEmpty());

        InOut marked = expenseFor(4, 33);
        marked.description = u"March water"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(saveInOutAction(*f->scope, marked))));
        // filter() gives access to the list's real filter, so the page can be moved to 4 by hand.
        // A search that forgot to go back to page 1 would be caught by this, as it could ask for a
        // page beyond the few matches.
        own->filter().page = 4;
        own->search(u"March water"_s);
        QCOMPARE(own->filter().contain, u"March water"_s);
        QCOMPARE(own->filter().page, 1);
        // The next fetch asks the server for that text from page 1.
        QTRY_COMPARE(own->grid()->loadedRows(), 1);
        QCOMPARE(own->state().loaded.first().description, u"March water"_s);
        QCOMPARE(own->grid()->requests().last().page, 1);
        // setGroup() is followed by applyFilter() before the filter is read. Clearing the group
        // with std::nullopt comes out as 0 in the filter, the value for no group.
        own->setGroup(7301, u"Rent"_s);
        own->applyFilter();
        QCOMPARE(own->filter().subref, 7301);
        own->setGroup(std::nullopt, QString());
        own->applyFilter();
        QCOMPARE(own->filter().subref, 0);
        own->filter().contain.clear();
    }

    // Each confirmed filter dialog asks the figures again in the page's scope, also for the
    // filter they were shown for, and the statistics line shows what came.
    void statisticsFollowTheFilterDialog()
    {
        auto f = makeFixture(allRights());
        auto *list = f->show(new InOutListView(f->context(), false));
        // The list asks for figures once on opening. That request and a short pause come first, so
        // the count kept as the starting point does not move by itself later.
        QTRY_VERIFY(m_server.peer.requestCount(u"Statistics"_s) > 0);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no second request may go
        const int asked = m_server.peer.requestCount(u"Statistics"_s);
        // The filter is the same in both rounds, but the prepared answer differs. The second value
        // can appear in the label only if the figures were really asked for again and not kept
        // from the first round.
        for (const QString &value : {u"1,000"_s, u"2,000"_s}) {
            const QJsonObject figure {{u"type"_s, int(InfoType::Income)}, {u"value"_s, 1000},
                                      {u"valueStr"_s, value}, {u"count"_s, 3}};
            // Must be in place before the dialog is confirmed, since that is when the request goes
            // out. It makes the server give this body as its answer to the statistics request.
            m_server.peer.control(
                {{u"fault"_s,
                  QJsonObject {{u"kind"_s, u"answer"_s}, {u"operation"_s, u"Statistics"_s},
                               {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Statistics"_s,
                                                                                  QJsonArray {figure}}}}}}}}});
            // The task is started and held, not waited for. The dialog stays open until someone
            // confirms it, so waiting here would never end; the test first finds the form, applies
            // it, and only then waits for the task.
            QCoro::Task<void> dialog = list->openFilterDialog();
            ReportView *form = nullptr;
            // The dialog may take some turns to appear, so the search is repeated until a visible
            // report form turns up among the top-level windows. The cast at the end gives both
            // returns the same type, which a lambda without a stated return type requires.
            QTRY_VERIFY((form = [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *v = w->findChild<ReportView *>(); v && v->isVisible())
                        return v;
                return static_cast<ReportView *>(nullptr);
            }()));
            form->apply();
            QCoro::waitFor(std::move(dialog));
            // The label shows the digits of the current language, so the expected value is
            // converted the same way before the search.
            QTRY_VERIFY2(list->statisticsLabel()->text().contains(toLocalDigits(currentProfile(), value)),
                         qPrintable(list->statisticsLabel()->text()));
        }
        // One request for each confirmed dialog: none left out for the unchanged filter, and none
        // sent twice.
        QCOMPARE(m_server.peer.requestCount(u"Statistics"_s), asked + 2);
    }

    // The grid's sums over the loaded rows: income under "Creditor", expense under "Debtor".
    void listSums()
    {
        auto f = makeFixture(allRights());
        storedExpense(250);
        InOut income = expenseFor(4, 40);
        income.type = true;
        income.subRef = 6101;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(saveInOutAction(*f->scope, income))));
        double credited = 0, debited = 0, paid = 0;
        const QJsonArray rows = test::serverRows(m_server.peer, u"inouts"_s);
        // The expected sums come from all rows on the server, including those the fresh database
        // starts with, and not only from the two saved here. The kind of each row picks which of
        // the two totals its amount is added to.
        for (const QJsonValue &v : rows) {
            const QJsonObject d = v.toObject();
            (d.value(u"type"_s).toBool() ? credited : debited) += d.value(u"amount"_s).toDouble();
            paid += d.value(u"recPayAmount"_s).toDouble();
        }
        auto *list = f->show(new InOutListView(f->context(), false));
        QVERIFY(list->showsTable());
        QTRY_COMPARE(list->grid()->loadedRows(), int(qMin<qsizetype>(rows.size(), 20)));
        QCOMPARE(list->state().loaded.size(), list->grid()->loadedRows());
        // The grid sums only the rows it has loaded, and the first page ends at 20. With more rows
        // the totals from the server would rightly differ from the grid's, so the test insists
        // that everything fits on one page.
        QVERIFY(rows.size() <= 20);
        DataGrid *grid = list->grid()->grid();
        QCOMPARE(grid->model()->sum(grid->columnOf(u"creditor"_s)), credited);
        QCOMPARE(grid->model()->sum(grid->columnOf(u"debtor"_s)), debited);
        QCOMPARE(grid->model()->sum(grid->columnOf(u"recPayAmount"_s)), paid);
        // Keeps the comparisons above from passing on sums of 0: the income of 40 and the expense
        // of 250 must be part of them.
        QVERIFY(credited >= 40 && debited >= 250);
    }

    // A failed page shows its error with a retry in the grid and an error row in the cards;
    // the retry loads the rows.
    void listFailureRetries()
    {
        // Set before the list is built, because the list fetches as soon as it is shown. Two
        // requests fail, enough for the grid's first page and for the cards; the retry after that
        // is answered normally.
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                        {u"operation"_s, u"inouts"_s},
                                                        {u"count"_s, 2},
                                                        {u"message"_s, u"list is down"_s}}}});
        auto f = makeFixture(allRights());
        auto *list = f->show(new InOutListView(f->context(), false));
        QTRY_COMPARE(list->grid()->errorPanel()->errorText(), u"list is down"_s);
        QCOMPARE(list->grid()->loadedRows(), 0);
        list->toggleView();
        QTRY_VERIFY(list->cardModel()->error().has_value());
        list->toggleView();
        // Sends the retry signal of the error panel in place of a click. The test has gone back to
        // the table first, and the rows and the cleared error are then looked for in the grid.
        Q_EMIT list->grid()->errorPanel()->retryRequested();
        QTRY_VERIFY(list->grid()->loadedRows() > 0);
        QVERIFY(list->grid()->errorPanel()->errorText().isEmpty());
    }

    // Lines whose documents open or go by kind: a cash line has nothing to open it in, an
    // invoice that cannot be loaded neither; a journal line's document goes by its docRef; a
    // removal without the right, or refused by the server, keeps the document and says why.
    void lineDocuments()
    {
        // The right to remove received cheques is left out on purpose: one of the cases below must
        // be refused for lack of it.
        auto f = makeFixture({{T::Transfer, Act::Delete}, {T::ChequePay, Act::Delete}});
        ScreenState state(u"settlementLines"_s);
        state.mount(f->scope.get());
        // Collects each result posted to the scope. Its size is checked after each step (1 and 2
        // for the opens, 3, 4 and 5 for the removals), so a result missing or posted twice is
        // noticed.
        QList<ApiResult<Trans>> posted;
        f->scope->listen(transResultProvider, f->window.get(),
                         [&](const ApiResult<Trans> &, const ApiResult<Trans> &next) { posted.append(next); });

        // The cash line has no screen of its own, and the invoice id 987654 is one that cannot be
        // loaded. Both end in the same message, and the result carries the caller's source, so a
        // listener can tell whose request it answers.
        for (const T kind : {T::CashRec, T::Sell}) {
            Trans line;
            line.type = kind;
            line.idRef = 987654;
            QCoro::waitFor(openTransDocument(*f->scope, line, SourceType::Settle));
            QCOMPARE(posted.size(), kind == T::CashRec ? 1 : 2);
            QCOMPARE(posted.last().actionType, ActionType::GET);
            QCOMPARE(posted.last().sourceType(), SourceType::Settle);
            QCOMPARE(posted.last().errorText().value_or(QString()), notImplementedText());
        }

        // The two references differ so that a mix-up shows: document 900 must go, not number 5. It
        // is checked to exist first, since otherwise its absence afterwards would prove nothing.
        Trans transfer;
        transfer.type = T::Transfer;
        transfer.idRef = 5;
        transfer.docRef = 900;
        QVERIFY(!serverRow(m_server.peer, u"accounting.docs"_s, 900).isEmpty());
        const ApiResult<Trans> removed = QCoro::waitFor(deleteTransDocument(state, transfer, SourceType::Settle));
        QVERIFY2(apiResultHasNoError(removed), qPrintable(errorMessageOf(removed)));
        QCOMPARE(removed.actionType, ActionType::DEL);
        QVERIFY(serverRow(m_server.peer, u"accounting.docs"_s, 900).isEmpty());
        QCOMPARE(posted.size(), 3);

        // Refused for the missing right. The refusal is returned to the caller and posted as well,
        // marked as a removal.
        Trans cheque;
        cheque.type = T::ChequeRec;
        cheque.idRef = 77;
        const ApiResult<Trans> refused = QCoro::waitFor(deleteTransDocument(state, cheque, SourceType::Settle));
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(refused.actionType, ActionType::DEL);
        QCOMPARE(posted.size(), 4);

        // Paid cheques may be removed by this user, so here the request does reach the server and
        // fails there. The server's own text must come through unchanged, both in the returned
        // result and in the posted one.
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                        {u"operation"_s, u"chequePayRemove"_s},
                                                        {u"message"_s, u"cheque is cashed"_s}}}});
        Trans paid;
        paid.type = T::ChequePay;
        paid.idRef = 78;
        const ApiResult<Trans> failed = QCoro::waitFor(deleteTransDocument(state, paid, SourceType::Settle));
        QCOMPARE(failed.actionType, ActionType::DEL);
        QCOMPARE(failed.errorText().value_or(QString()), u"cheque is cashed"_s);
        QCOMPARE(posted.size(), 5);
        QCOMPARE(posted.last().errorText().value_or(QString()), u"cheque is cashed"_s);
    }

    // An invoice line opens its invoice on the desk ("entry") and posts nothing.
    void invoiceLineOpensTheDesk()
    {
        // With the server out of reach the order is created in the local store, and the mode stays
        // Offline until the end so that opening the line has to find it there. The line carries
        // the order's id and the flag Added.
        m_server.setRoad(WorkMode::Offline, false);
        Customer customer;
        customer.id = 4;
        customer.name = u"Cab Traders"_s;
        const ApiResult<Order> stored
            = QCoro::waitFor(OrderRepository().create(createOrder({.customer = customer, .type = T::Sell})));
        QVERIFY2(stored.data(), qPrintable(stored.errorText().value_or(QString())));
        auto f = makeFixture(allRights());
        int posts = 0;
        f->scope->listen(transResultProvider, f->window.get(),
                         [&](const ApiResult<Trans> &, const ApiResult<Trans> &) { ++posts; });
        Trans line;
        line.type = T::Sell;
        line.idRef = stored.data()->id;
        line.syncFlag = SyncFlag::Added;
        QCoro::waitFor(openTransDocument(*f->scope, line, SourceType::NON));
        QCOMPARE(f->scope->read(navigationStackProvider)->state(), u"entry"_s);
        // A line that opens posts no result; in lineDocuments() the same call posted one because
        // there was nothing to open.
        QCOMPARE(posts, 0);
        m_server.setRoad(WorkMode::Both, true);
    }

    // The open command of a settlement line: a cheque line opens its own cheque, a journal
    // line its document in a sheet.
    void settlementLineOpens_data()
    {
        // An empty route marks the journal line, which opens in a sheet and leaves the router
        // alone.
        QTest::addColumn<T>("kind");
        QTest::addColumn<QString>("route");
        QTest::newRow("received cheque") << T::ChequeRec << u"chequeRec"_s;
        QTest::newRow("paid cheque") << T::ChequePay << u"chequePay"_s;
        QTest::newRow("transfer") << T::Transfer << QString();
    }
    void settlementLineOpens()
    {
        QFETCH(T, kind);
        QFETCH(QString, route);
        // allRights() has no entries for cheques or transfers, so the role is raised to ADMIN for
        // these lines.
        auto f = makeFixture(allRights(), AppRoles::ADMIN);
        f->window->show();
        Trans line;
        line.type = kind;
        // Each line carries both references, so the test can tell which was used: the cheque
        // routes must pass on 55, the journal sheet must show document 900.
        line.idRef = 55;
        line.docRef = 900;
        openSettlementLineDocument(f->context(), f->window.get(), line);
        if (!route.isEmpty()) {
            QCOMPARE(f->router->current().name, route);
            QCOMPARE(f->router->current().extra.toLongLong(), 55);
            return;
        }
        QDialog *sheet = nullptr;
        // The sheet is looked for by its object name and may come some turns after the call, hence
        // the repeated search.
        QTRY_VERIFY((sheet = f->window->findChild<QDialog *>(u"documentSheet"_s)) != nullptr);
        QVERIFY(sheet->findChild<DocPage *>());
        QCOMPARE(sheet->findChild<DocPage *>()->state().holder->id, 900);
        sheet->close();
    }

    // The line picker's open command: income and expense into the settlement's form, a cheque
    // by its own id on the narrow layout or in its tab on the wide one, refused without the
    // right to make cheques.
    void pickedLineOpens_data()
    {
        // Route and pane are two separate ways to open something. The narrow cheque pushes a page
        // and leaves the pane at "home"; the wide cheque and the expense change the pane and leave
        // the router at "root"; the refused one changes neither.
        QTest::addColumn<T>("kind");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("pane");
        QTest::newRow("expense") << T::Outgo << false << true << u"root"_s << u"settlement."_s;
        QTest::newRow("cheque, narrow") << T::ChequeRec << false << true << u"chequeRec"_s << u"home"_s;
        QTest::newRow("cheque, wide") << T::ChequePay << true << true << u"root"_s << u"settlement."_s;
        QTest::newRow("cheque, no right") << T::ChequeRec << false << false << u"root"_s << u"home"_s;
    }
    void pickedLineOpens()
    {
        QFETCH(T, kind);
        QFETCH(bool, wide);
        QFETCH(bool, right);
        QFETCH(QString, route);
        QFETCH(QString, pane);
        const qint64 id = storedExpense(30);
        // The only right given is to create documents of the line's kind. The expense is stored
        // before this in a fixture with full rights, so it exists in each row whatever this user
        // may do.
        auto f = makeFixture(right ? Rights {{kind, Act::Create}} : Rights {});
        f->window->show();
        Trans line;
        line.type = kind;
        // The expense must be a real one, because it is loaded into the edit provider and compared
        // below. For the cheques only the number passed to the route matters.
        line.idRef = kind == T::Outgo ? id : 55;
        openPickedTransDocument(f->context(), f->window.get(), line, wide);
        QCOMPARE(f->router->current().name, route);
        if (route == u"chequeRec"_s)
            QCOMPARE(f->router->current().extra.toLongLong(), 55);
        NavigationStackNotifier *stack = f->scope->read(navigationStackProvider);
        QTRY_COMPARE(stack->state(), pane);
        if (kind == T::Outgo) {
            QCOMPARE(stack->type(), std::optional<T>(T::Outgo));
            QTRY_COMPARE(f->scope->read(inOutEditProvider).id, id);
        }
        // The refusal is shown in a dialog that belongs to the window. It is closed here so that
        // it does not outlast the fixture's window.
        if (!right) {
            QTRY_VERIFY(f->window->findChild<ErrorMessageDialog *>());
            closeErrorDialogs();
        }
    }

    // A cheque line opens the settlement's cheque tab on the line's own cheque, loaded first,
    // from a journal line's open command and from the line picker on a wide window alike.
    void chequeLineLoadsItsCheque_data()
    {
        // The ids belong to cheques the server's fresh database already holds. The two kinds are
        // kept apart, and "picked" selects which of the two ways to open a line is used.
        QTest::addColumn<T>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("picked");
        QTest::newRow("received, opened") << T::ChequeRec << qint64(51) << false;
        QTest::newRow("paid, opened") << T::ChequePay << qint64(41) << false;
        QTest::newRow("received, picked") << T::ChequeRec << qint64(51) << true;
        QTest::newRow("paid, picked") << T::ChequePay << qint64(42) << true;
    }
    void chequeLineLoadsItsCheque()
    {
        QFETCH(T, kind);
        QFETCH(qint64, id);
        QFETCH(bool, picked);
        auto f = makeFixture({{kind, Act::Create}, {kind, Act::Read}});
        f->window->show();
        Trans line;
        line.type = kind;
        line.idRef = id;
        // The picker's command gives nothing to wait for, while the other one is a task and is
        // awaited. The checks below therefore poll in both cases.
        if (picked)
            openPickedTransDocument(f->context(), f->window.get(), line, true);
        else
            QCoro::waitFor(openTransDocument(*f->scope, line, SourceType::NON));
        // Received and paid cheques are edited through two different providers, so the one to read
        // depends on the line's kind.
        const auto shown = [&f, kind] {
            return kind == T::ChequeRec ? f->scope->notifier(currentChequeRecEdit)->state().id
                                        : f->scope->notifier(currentChequePayEdit)->state().id;
        };
        // Waits up to 10 seconds rather than the usual 5 of QTRY_COMPARE, since the cheque has to
        // be loaded from the server first.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), id, 10000);
        NavigationStackNotifier *stack = f->scope->read(navigationStackProvider);
        // The two ways end in differently named panes: "settlement." from the picker and
        // "settlement" from the open command. Both carry the cheque's own kind, which selects the
        // tab.
        QTRY_COMPARE(stack->state(), picked ? u"settlement."_s : u"settlement"_s);
        QCOMPARE(stack->type(), std::optional<T>(kind));
    }

    void cleanupTestCase() { closeErrorDialogs(); }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestInOut)
#include "test_inout.moc"
