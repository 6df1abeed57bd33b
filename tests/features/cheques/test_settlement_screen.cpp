// The settlement screen against the development server: whose documents and cheques join and by
// which line, the new document's sides, the id field, the lines panel's loads, the removal of a
// line with its document (the document first; a refusal or failure keeps both), the removal of
// all lines, the distribution's save, the party card, and the screen's layouts and listeners.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_pay_page.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/cheques/cheque_states.h"
#include "features/cheques/settlements/party_balance_card.h"
#include "features/cheques/settlements/settlement_commands.h"
#include "features/cheques/settlements/settlement_lines_panel.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/inout/inout_records.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/reports/account_report_cards.h"
#include "features/reports/account_turnover_report.h"
#include "features/screen_states.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/document_list_card.h"
#include "widgets/error_message_dialog.h"
#include "widgets/fit_label.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

template<typename V> V waited(QCoro::Task<V> task)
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

QWidget *shownNamed(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

bool errorShown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<ErrorMessageDialog *>(top) && top->isVisible())
            return true;
    return false;
}

void closeDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
            d->done(0);
}

Account party(qint64 customer, const QString &name = u"Cab Traders"_s)
{
    Account a = createAccount(110300000 + customer, name);
    a.codingRef = 1103;
    a.refID = customer;
    return a;
}

Trans lineOf(qint64 id, qint64 account, T type, double debtor, double creditor, qint64 idRef = 0,
             qint64 docRef = 0)
{
    return createTrans({.id = id,
                        .type = type,
                        .idRef = idRef,
                        .accountRef = account,
                        .creditor = creditor,
                        .debtor = debtor,
                        .docRef = docRef});
}

SettleItem itemOf(const Trans &line, qint64 headerRef, qint64 row = 1)
{
    return settleItemFromTrans(line, row, headerRef, 0);
}

UserAccess admin()
{
    return test::accessOf(u"fa"_s, AppRoles::ADMIN);
}

// The journal lines the server holds for a document of the kind.
QList<QJsonObject> serverLines(test::PeerServer &peer, int typeRef, qint64 idRef)
{
    QList<QJsonObject> out;
    const QJsonArray rows
        = peer.control({{u"rows"_s, u"accounting.lines"_s}}).value(u"rows"_s).toArray();
    for (const QJsonValue &row : rows) {
        const QJsonObject line = row.toObject();
        if (line.value(u"typeRef"_s).toInt() == typeRef
            && line.value(u"iDRef"_s).toInteger() == idRef)
            out.append(line);
    }
    return out;
}

// How many journal lines the server holds on the person's account (also written with the
// default currency's digit after it).
int serverLineCount(test::PeerServer &peer, qint64 accountRef)
{
    int n = 0;
    const QJsonArray rows
        = peer.control({{u"rows"_s, u"accounting.lines"_s}}).value(u"rows"_s).toArray();
    for (const QJsonValue &row : rows) {
        const qint64 ref = row.toObject().value(u"accountRef"_s).toInteger();
        n += ref == accountRef || ref == accountRef * 10 + 1 ? 1 : 0;
    }
    return n;
}

Trans transOf(const QJsonObject &line)
{
    Trans t = createTrans({.id = line.value(u"id"_s).toInteger(),
                           .type = transTypeFromIndex(line.value(u"typeRef"_s).toInt()),
                           .idRef = line.value(u"iDRef"_s).toInteger(),
                           .accountRef = line.value(u"accountRef"_s).toInteger(),
                           .creditor = line.value(u"creditor"_s).toDouble(),
                           .debtor = line.value(u"debtor"_s).toDouble(),
                           .docRef = line.value(u"docRef"_s).toInteger()});
    return t;
}

} // namespace

class TestSettlementScreen : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    std::unique_ptr<test::FeatureFixture> m_f;
    std::optional<Customer> m_pick;
    UserAccess m_access = admin();

    void makeFixture(int width = 1280)
    {
        m_f.reset();
        FeatureServices services;
        services.userAccess = [this] { return m_access; };
        services.pickCustomer
            = [this](QWidget *) -> QCoro::Task<std::optional<Customer>> { co_return m_pick; };
        m_f = std::make_unique<test::FeatureFixture>(services, width);
        m_f->window->show();
    }
    ProviderContainer &scope() { return *m_f->scope; }
    // In the window, which is up already.
    template<typename P> P *shown(P *page)
    {
        m_f->show(page);
        page->show();
        return page;
    }
    SettlementNotifier &settlement() { return *scope().notifier(currentSettlementProvider); }
    ScreenState *screen()
    {
        return watchScreenState(scope(), u"SettlementPageState"_s, m_f->window.get());
    }

    // A cash receipt of the customer through cash box 1, with its two lines on the server.
    Cash storedReceipt(qint64 customer, double amount)
    {
        Cash cash;
        cash.date = DateTime::currentDateTime();
        cash.type = true;
        cash.amount = amount;
        cash.customerRef = customer;
        cash.cashboxRef = 1;
        cash.currencyRef = 1;
        const ApiResult<Cash> made = waited(CashRemoteSource().create(cash));
        if (!made.data())
            qFatal("no cash receipt: %s", qPrintable(errorMessageOf(made)));
        return *made.data();
    }
    // The receipt's line on the person's account.
    Trans personLine(const Cash &cash)
    {
        for (const QJsonObject &line : serverLines(m_server.peer, 35, cash.id))
            if (line.value(u"accountRef"_s).toInteger() == 110300000 + cash.customerRef)
                return transOf(line);
        qFatal("no person line");
    }
    // A stored settlement holding the lines, made the edited one.
    Settle storedSettlement(T kind, qint64 refID, const QList<Trans> &lines)
    {
        Settle s = createSettle({.type = kind});
        s.refID = refID;
        for (const Trans &line : lines)
            s.items.append(itemOf(line, 0, s.items.size() + 1));
        const ApiResult<Settle> made
            = waited(scope().read(featureServicesProvider).settlements->create(s));
        if (!made.data())
            qFatal("no settlement: %s", qPrintable(errorMessageOf(made)));
        const ApiResult<Settle> loaded
            = waited(scope().read(featureServicesProvider).settlements->get(made.data()->id));
        settlement().set(*loaded.data());
        return *loaded.data();
    }
    QJsonObject serverSettlement(qint64 id)
    {
        const QJsonArray rows = m_server.peer.control({{u"rows"_s, u"accounting.settlements"_s}})
                                    .value(u"rows"_s)
                                    .toArray();
        for (const QJsonValue &row : rows)
            if (row.toObject().value(u"id"_s).toInteger() == id)
                return row.toObject();
        return {};
    }
    int count(const QString &collection, qint64 id)
    {
        return test::serverCount(m_server.peer, collection, u"id"_s, QJsonValue(id));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init()
    {
        m_server.freshDatabase();
        test::useProfile(u"fa"_s);
        m_access = admin();
        m_pick.reset();
        makeFixture();
    }
    void cleanup()
    {
        closeDialogs();
        m_f.reset();
    }

    // An account is the party's when the first nine characters agree.
    void partyAccounts_data()
    {
        QTest::addColumn<qint64>("partyId");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<bool>("belongs");
        QTest::newRow("same") << qint64(110300004) << qint64(110300004) << true;
        QTest::newRow("ten digits") << qint64(110300004) << qint64(1103000041) << true;
        QTest::newRow("other person") << qint64(110300004) << qint64(110300005) << false;
        QTest::newRow("cash box") << qint64(110300004) << qint64(1101001) << false;
        QTest::newRow("no party") << qint64(0) << qint64(110300004) << false;
        QTest::newRow("cheque's bank reference") << qint64(110300004) << qint64(12) << false;
    }
    void partyAccounts()
    {
        QFETCH(qint64, partyId);
        QFETCH(qint64, account);
        QFETCH(bool, belongs);
        QCOMPARE(belongsToParty(createAccount(partyId), account), belongs);
    }

    // The party's own line joins: a payment of 300 from box 1 to customer 4 files 1103000041,
    // a cheque by its person (never by its bank reference), for received cheques as well.
    void joiningLines()
    {
        Doc payment = initDoc();
        payment.type = T::CashPayDoc;
        payment.accountFromRef = 1101001;
        payment.accountToRef = 1103000041;
        payment.items = {lineOf(71, 1101001, T::CashPayDoc, 0, 300),
                         lineOf(72, 1103000041, T::CashPayDoc, 300, 0)};
        QCOMPARE(partyLineOfDoc(payment, party(4))->id, qint64(72));
        QVERIFY(!partyLineOfDoc(payment, party(5)));

        const QList<Trans> cheque = {lineOf(81, 110200012, T::ChequePay, 0, 90, 8),
                                     lineOf(82, 110300004, T::ChequePay, 90, 0, 8)};
        QCOMPARE(partyLineOfCheque(4, cheque, party(4))->id, qint64(82));
        QVERIFY(!partyLineOfCheque(5, cheque, party(4)));
        QVERIFY(!partyLineOfCheque(0, cheque, party(4)));
    }

    // Buy puts the party on the to side, Sell on the from side.
    void newDocumentSides_data()
    {
        QTest::addColumn<T>("settlementKind");
        QTest::addColumn<T>("kind");
        QTest::addColumn<bool>("toSide");
        QTest::addColumn<T>("made");
        QTest::newRow("Buy") << T::Buy << T::NON << true << T::CashPayDoc;
        QTest::newRow("Outgo") << T::Outgo << T::CashPayDoc << true << T::CashPayDoc;
        QTest::newRow("Sell") << T::Sell << T::NON << false << T::CashRecDoc;
        QTest::newRow("Settlement") << T::Settlement << T::CardRecDoc << false << T::CardRecDoc;
    }
    void newDocumentSides()
    {
        QFETCH(T, settlementKind);
        QFETCH(T, kind);
        QFETCH(bool, toSide);
        QFETCH(T, made);
        const Doc doc = newDocumentForParty(kind, settlementKind, party(4));
        QCOMPARE(doc.type, made);
        QCOMPARE(toSide ? doc.accountToRef : doc.accountFromRef, qint64(110300004));
        QCOMPARE(toSide ? doc.to.accountRef : doc.from.accountRef, qint64(110300004));
        QCOMPARE(toSide ? doc.accountFromRef : doc.accountToRef == 110300004, false);
    }

    void idField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::newRow("letters") << u"abc"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("number") << u"57"_s << qint64(57);
        QTest::newRow("Persian digits") << u"۵۷"_s << qint64(57);
        QTest::newRow("decimal") << u"5.7"_s << qint64(-1);
    }
    void idField()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        QCOMPARE(settlementIdOfText(text).value_or(-1), id);
    }

    // Which removals take the document with the line, and which lines stay.
    void lineRules_data()
    {
        QTest::addColumn<T>("kind");
        QTest::addColumn<bool>("ofHeader");
        QTest::addColumn<bool>("documentGoes");
        QTest::addColumn<bool>("stays");
        QTest::newRow("saved cash receipt") << T::CashRec << true << true << false;
        QTest::newRow("saved card document") << T::CardRecDoc << true << true << false;
        QTest::newRow("saved received cheque") << T::ChequeRec << true << false << false;
        QTest::newRow("new received cheque") << T::ChequeRec << false << true << false;
        QTest::newRow("saved invoice") << T::Sell << true << false << true;
        QTest::newRow("new invoice") << T::Sell << false << true << false;
    }
    void lineRules()
    {
        QFETCH(T, kind);
        QFETCH(bool, ofHeader);
        QFETCH(bool, documentGoes);
        QFETCH(bool, stays);
        const Settle header = createSettle({.id = 12});
        const SettleItem item = itemOf(lineOf(5, 110300004, kind, 10, 0), ofHeader ? 12 : 0);
        QCOMPARE(lineDocumentGoes(item, header), documentGoes);
        QCOMPARE(lineStays(item, header), stays);
    }

    // A grid row: its key, its cells, the hidden journal-line id; an unknown kind builds.
    void gridRows()
    {
        Trans t = lineOf(41, 110300004, T::CashRec, 0, 400, 9);
        t.creditorRemain = 150;
        t.description = u"rent"_s;
        SettleItem item = itemOf(t, 12, 2);
        item.id = 3;
        const GridRowData row = settleItemGridRow(item);
        QCOMPARE(row.value(u"key"_s).toString(), u"3-41-2"_s);
        Settle placed;
        placed.items = {item, item};
        placed.items[1].trans.id = 42;
        // Both lines on row 2: the grid shows them at places 1 and 2, the keys keep the rows.
        QCOMPARE(settleItemGridRows(placed).at(0).value(u"row"_s).toLongLong(), qint64(1));
        QCOMPARE(settleItemGridRows(placed).at(1).value(u"row"_s).toLongLong(), qint64(2));
        QCOMPARE(settleItemGridRows(placed).at(0).value(u"key"_s).toString(), u"3-41-2"_s);
        QCOMPARE(settleItemGridRows(placed).at(1).value(u"key"_s).toString(), u"3-42-2"_s);
        QCOMPARE(row.value(u"transid"_s).toLongLong(), qint64(41));
        QCOMPARE(row.value(u"creditor"_s).toDouble(), 400.0);
        QCOMPARE(row.value(u"creditorRemain"_s).toDouble(), 150.0);
        QCOMPARE(row.value(u"description"_s).toString(), u"rent"_s);
        QVERIFY(!row.value(u"type"_s).toString().isEmpty());
        item.trans.type = T::Max;
        QVERIFY(!settleItemGridRow(item).value(u"type"_s).isValid());
        QCOMPARE(settlementLineColumns().size(), 10);

        Settle s;
        s.items = {itemOf(lineOf(1, 1, T::Sell, 1, 0, 57), 0),
                   itemOf(lineOf(2, 1, T::Sell, 1, 0, 12), 0)};
        OrderItemsReportFilter filter;
        prepareOrderItemsFilter(filter, s);
        QCOMPARE(filter.factorIds, (QList<qint64> {57, 12}));
    }

    // The panel: no party, no query; a party's lines as rows with their documents' ids; a stored
    // settlement's own lines; one load for reloads asked during a load; a failed query shown and
    // asked again at the next reload.
    void panelLoads()
    {
        settlement().set(createSettle());
        scope().notifier(selectedPartyAccountProvider)->set(createAccount());
        const int asked = m_server.peer.requestCount(u"transactions"_s);
        auto *panel = shown(new SettlementLinesPanel(m_f->context(), screen(), true));
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(panel->grid()->model()->displayedCount(), 0);
        QCOMPARE(m_server.peer.requestCount(u"transactions"_s), asked);

        // Customer 1's lines, oldest first.
        const int walkIn = serverLineCount(m_server.peer, 110300001);
        QVERIFY(walkIn >= 5);
        scope().notifier(selectedPartyAccountProvider)->set(party(1, u"Walk-in customer"_s));
        QTRY_VERIFY(!panel->isLoading());
        QTRY_COMPARE(panel->grid()->model()->displayedCount(), walkIn);
        const Settle made = settlement().state();
        for (int n = 0; n < walkIn; ++n) {
            const GridRowData row = panel->grid()->model()->displayedRow(n);
            QCOMPARE(row.value(u"row"_s).toLongLong(), qint64(n + 1));
            QCOMPARE(row.value(u"id"_s).toLongLong(), made.items.at(n).trans.docRef);
        }

        const int loads = panel->loadsStarted();
        panel->reload();
        panel->reload();
        panel->reload();
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(panel->loadsStarted(), loads + 1);

        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"transactions"_s},
                                             {u"message"_s, u"lines refused"_s}}}});
        panel->reload();
        QTRY_VERIFY(!panel->isLoading());
        QVERIFY(panel->errorLabel()->isVisible());
        QVERIFY(panel->errorLabel()->text().contains(u"lines refused"_s));
        panel->reload();
        QTRY_VERIFY(!panel->isLoading());
        QVERIFY(!panel->errorLabel()->isVisible());
        QCOMPARE(panel->grid()->model()->displayedCount(), walkIn);

        // A stored settlement shows its own lines, whatever the party.
        Settle stored = createSettle({.id = 12});
        stored.items = {itemOf(lineOf(1, 110300004, T::CashRec, 0, 5), 12)};
        settlement().set(stored);
        panel->reload();
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(panel->grid()->model()->displayedCount(), 1);

        // Taking a line out alone leaves its row until the next reload.
        settlement().set(createSettle({.id = 0}));
        const int kaveh = serverLineCount(m_server.peer, 110300002);
        scope().notifier(selectedPartyAccountProvider)->set(party(2));
        QTRY_COMPARE(panel->grid()->model()->displayedCount(), kaveh);
        waited(panel->removeRowLine(panel->grid()->model()->displayedRow(0)));
        QCOMPARE(settlement().state().items.size(), kaveh - 1);
        QCOMPARE(panel->grid()->model()->displayedCount(), kaveh);
    }

    // A refused removal of a 400 receipt leaves the line and the stored settlement at 400; once
    // the server removes it, the document goes first, then the line, saved once.
    void removingALineDocument()
    {
        const Cash cash = storedReceipt(4, 400);
        const Trans line = personLine(cash);
        const Settle stored = storedSettlement(T::Settlement, 0, {line});
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 400.0);
        const SettleItem item = *settlement().findSettleItemOfTrans(line.id);

        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"CashRemove"_s},
                                             {u"message"_s, u"kept here"_s}}}});
        const int updates = m_server.peer.requestCount(u"SettlementUpdate"_s);
        QCoro::Task<LineRemoval> refused = deleteLineDocument(m_f->window.get(), *screen(), item);
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Yes)->click();
        const LineRemoval failed = waited(std::move(refused));
        QCOMPARE(failed.status, LineRemoval::Status::Failed);
        QVERIFY(failed.message.contains(u"kept here"_s));
        QVERIFY(!shownNamed(u"waitDialog"_s));
        QTRY_VERIFY(errorShown());
        closeDialogs();
        QVERIFY(settlement().findSettleItemOfTrans(line.id));
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates);
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 400.0);
        QCOMPARE(count(u"accounting.cashes"_s, cash.id), 1);

        QCoro::Task<LineRemoval> asked = deleteLineDocument(m_f->window.get(), *screen(), item);
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Yes)->click();
        QVERIFY(waited(std::move(asked)).ok());
        QCOMPARE(count(u"accounting.cashes"_s, cash.id), 0);
        QVERIFY(serverLines(m_server.peer, 35, cash.id).isEmpty());
        QVERIFY(!settlement().findSettleItemOfTrans(line.id));
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates + 1);
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 0.0);
        // The outcome reaches the journal-line results of the settlement screen.
        QCOMPARE(scope().notifier(transResultProvider)->state().sourceType(), SourceType::Settle);
        QCOMPARE(scope().notifier(transResultProvider)->state().actionType, ActionType::DEL);
    }

    // Without the delete right on the document's kind, the document and its line stay; a saved
    // invoice line does nothing, without a question; an unsaved header is never saved.
    void refusedAndQuietRemovals()
    {
        const Cash cash = storedReceipt(4, 120);
        const Trans line = personLine(cash);
        m_access = test::accessOf(u"fa"_s, AppRoles::SELLER, {{T::CashRec, Act::Read}});
        Settle working = createSettle();
        working.items = {itemOf(line, 0)};
        settlement().set(working);
        const LineRemoval refused = waited(
            removeSettleLine(m_f->window.get(), *screen(), settlement().state().items.first()));
        QCOMPARE(refused.status, LineRemoval::Status::Refused);
        QCOMPARE(count(u"accounting.cashes"_s, cash.id), 1);
        QCOMPARE(settlement().state().items.size(), 1);

        m_access = admin();
        const int updates = m_server.peer.requestCount(u"SettlementUpdate"_s);
        QVERIFY(waited(removeSettleLine(m_f->window.get(), *screen(),
                                        settlement().state().items.first()))
                    .ok());
        QCOMPARE(count(u"accounting.cashes"_s, cash.id), 0);
        QVERIFY(settlement().state().items.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates);

        Settle sale = createSettle({.id = 30, .type = T::Sell});
        sale.items = {itemOf(lineOf(9, 110300004, T::Sell, 50, 0, 77), 30)};
        settlement().set(sale);
        const LineRemoval kept
            = waited(deleteLineDocument(m_f->window.get(), *screen(), sale.items.first()));
        QCOMPARE(kept.status, LineRemoval::Status::Nothing);
        QVERIFY(!openChoice());
        QCOMPARE(settlement().state().items.size(), 1);
    }

    // All lines: each document first, then the settlement's own reference document when it is a
    // journal document (document 812, never the settlement's id); for an invoice's none.
    void removingAllLines()
    {
        Doc transfer = initDoc();
        transfer.type = T::Transfer;
        transfer.date = DateTime::currentDateTime();
        transfer.from = lineOf(0, 110300004, T::Transfer, 0, 70);
        transfer.to = lineOf(0, 1102001, T::Transfer, 70, 0);
        transfer.from.date = transfer.date;
        transfer.to.date = transfer.date;
        const ApiResult<Doc> made = waited(DocRemoteSource().create(transfer));
        QVERIFY2(made.data(), qPrintable(errorMessageOf(made)));
        const qint64 docId = made.data()->id;
        Trans line = made.data()->items.isEmpty() ? transfer.from : made.data()->items.first();
        const Settle stored = storedSettlement(T::Transfer, docId, {line});
        QVERIFY(stored.id != docId);
        const int removals = m_server.peer.requestCount(u"DocRemove"_s);
        QVERIFY(waited(deleteAllLines(m_f->window.get(), *screen())).ok());
        QCOMPARE(count(u"accounting.docs"_s, docId), 0);
        QCOMPARE(m_server.peer.requestCount(u"DocRemove"_s), removals + 1);
        QVERIFY(serverSettlement(stored.id).value(u"items"_s).toArray().isEmpty());

        // A sold invoice's settlement: its line goes, no document does.
        const Cash cash = storedReceipt(4, 25);
        const Settle sale = storedSettlement(T::Sell, 900, {personLine(cash)});
        const int before = m_server.peer.requestCount(u"DocRemove"_s);
        QVERIFY(waited(deleteAllLines(m_f->window.get(), *screen())).ok());
        QCOMPARE(m_server.peer.requestCount(u"DocRemove"_s), before);
        QCOMPARE(count(u"accounting.docs"_s, 900), 1);
        QCOMPARE(count(u"accounting.cashes"_s, cash.id), 0);
        QVERIFY(serverSettlement(sale.id).value(u"items"_s).toArray().isEmpty());
    }

    // A new paid cheque's line whose removal the server refuses: the server's message posted
    // with DEL, the cheque and the line kept.
    void refusedChequeRemoval()
    {
        ChequePay paid = initChequePay();
        paid.serial = u"46"_s;
        paid.customerRef = 4;
        paid.accountRef = 12;
        paid.amount = 70;
        paid = *waited(ChequePayRepository().create(paid)).data();
        Trans line;
        for (const QJsonObject &l : serverLines(m_server.peer, 36, paid.id))
            if (l.value(u"accountRef"_s).toInteger() == 110300004)
                line = transOf(l);
        QVERIFY(line.id > 0);
        // Added since the settlement was saved: its cheque goes with it.
        Settle stored = createSettle({.id = 12});
        stored.items = {itemOf(line, 0)};
        settlement().set(stored);
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"chequePayRemove"_s},
                                             {u"message"_s, u"cheque kept"_s}}}});
        const LineRemoval refused
            = waited(removeSettleLine(m_f->window.get(), *screen(), stored.items.first()));
        QCOMPARE(refused.status, LineRemoval::Status::Failed);
        const ApiResult<Trans> &posted = scope().notifier(transResultProvider)->state();
        QCOMPARE(posted.actionType, ActionType::DEL);
        QVERIFY(posted.errorText().value_or(QString()).contains(u"cheque kept"_s));
        QCOMPARE(settlement().state().items.size(), 1);
        QCOMPARE(count(u"cheques.pays"_s, paid.id), 1);
    }

    // The distribution is created as a Distribution at its first save and updated at its second.
    void distributionSaves()
    {
        settlement().set(createSettle());
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        const int creates = m_server.peer.requestCount(u"SettlementCreate"_s);
        const ApiResult<Settle> first = waited(saveDistribution(scope()));
        QVERIFY2(first.data(), qPrintable(errorMessageOf(first)));
        QCOMPARE(m_server.peer.requestCount(u"SettlementCreate"_s), creates + 1);
        QCOMPARE(first.data()->type, T::Distribution);
        QCOMPARE(serverSettlement(first.data()->id).value(u"creatorRef"_s).toInteger(), 110300004);
        QCOMPARE(settlement().state().id, first.data()->id);
        const int updates = m_server.peer.requestCount(u"SettlementUpdate"_s);
        QVERIFY(waited(saveDistribution(scope())).data());
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates + 1);
        QCOMPARE(m_server.peer.requestCount(u"SettlementCreate"_s), creates + 1);

        addPickedLines(scope(), {lineOf(5, 110300004, T::Sell, 10, 0, 70)});
        QCOMPARE(settlement().state().items.size(), 1);
    }

    // The party card: no subtitle for an empty name; reload without a party gives an empty
    // party and success; a failed reload its fail state, pressable again; a chosen customer
    // starts a new settlement whose panel shows that party's lines.
    void partyCard()
    {
        storedSettlement(T::Settlement, 0, {});
        scope().notifier(selectedPartyAccountProvider)->set(party(4, QString()));
        auto *page = new QWidget;
        auto *card = new PartyBalanceCard(m_f->context(), page);
        auto *panel = new SettlementLinesPanel(m_f->context(), screen(), false, page);
        shown(page);
        QVERIFY(!card->partyName()->isVisible());
        QVERIFY(card->debtorLabel()->text().startsWith(u"بدهکار : "_s));

        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"Account"_s},
                                             {u"message"_s, u"no account"_s}}}});
        waited(card->reloadBalance());
        QCOMPARE(card->reloadState(), PartyReloadState::Fail);
        QVERIFY(card->reloadButton()->isEnabled());
        waited(card->reloadBalance());
        QCOMPARE(card->reloadState(), PartyReloadState::Success);
        QCOMPARE(scope().read(selectedPartyAccountProvider).name, u"Cab Traders"_s);

        scope().notifier(selectedPartyAccountProvider)->set(createAccount());
        waited(card->reloadBalance());
        QCOMPARE(card->reloadState(), PartyReloadState::Success);
        QCOMPARE(scope().read(selectedPartyAccountProvider).id, qint64(0));

        Customer walkIn;
        walkIn.id = 1;
        walkIn.name = u"Walk-in customer"_s;
        m_pick = walkIn;
        waited(card->chooseParty());
        QCOMPARE(settlement().state().id, qint64(0));
        QCOMPARE(scope().read(selectedPartyAccountProvider).id, qint64(110300001));
        QVERIFY(card->partyName()->isVisible());
        QTRY_COMPARE(panel->grid()->model()->displayedCount(),
                     serverLineCount(m_server.peer, 110300001));
        m_pick.reset();
        waited(card->chooseParty());
        QCOMPARE(scope().read(selectedPartyAccountProvider).id, qint64(110300001));
    }

    // 700 pixels is narrow, 701 wide; the delete button only wide and stored.
    void layouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("deleteShown");
        QTest::newRow("700 stored") << 700 << true << false << false;
        QTest::newRow("701 unsaved") << 701 << false << true << false;
        QTest::newRow("701 stored") << 701 << true << true << true;
        QTest::newRow("1280 stored") << 1280 << true << true << true;
    }
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(bool, stored);
        QFETCH(bool, wide);
        QFETCH(bool, deleteShown);
        makeFixture(width);
        settlement().set(createSettle({.id = stored ? 57 : 0}));
        auto *page = shown(new SettlementPage(m_f->context()));
        QCOMPARE(page->isWideScreen(), wide);
        QCOMPARE(page->tabBar() != nullptr, wide);
        QCOMPARE(page->linesPanel() != nullptr, wide);
        QCOMPARE(page->lineList() != nullptr, !wide);
        QCOMPARE(page->deleteButton()->isVisible(), deleteShown);
        QCOMPARE(page->idField()->text(), stored ? u"۵۷"_s : u"۰"_s);
        if (wide) {
            QCOMPARE(page->tabBar()->count(), 4);
            QCOMPARE(page->tabBar()->tabText(3), u"هزینه و درآمد"_s);
            QCOMPARE(page->tabBar()->tabText(0), u"دریافت و پرداخت"_s);
            QCOMPARE(page->tabBar()->tabText(2), u"پرداخت چک"_s);
            // The income and expense tab searches in place on a wide window, as on its page.
            auto *form = qobject_cast<InOutForm *>(page->tabPages()->widget(3));
            QVERIFY(form);
            QCOMPARE(form->customerPicker() != nullptr, width >= 1100);
            QCOMPARE(form->groupPicker() != nullptr, width >= 1100);
        }
    }

    // The wide screen makes the first tab's page at once and the others on later turns, so
    // that the tile's tap does not make all four; a tab chosen before its turn is made then.
    void laterTabsFollowTheFirst()
    {
        makeFixture(1280);
        auto *page = shown(new SettlementPage(m_f->context()));
        QVERIFY(page->findChild<DocPage *>());
        QVERIFY(!page->findChild<ChequeRecPage *>());
        QVERIFY(!page->findChild<InOutForm *>());
        page->tabBar()->setCurrentIndex(2);
        auto *paid = page->findChild<ChequePayPage *>();
        QVERIFY(paid);
        QTRY_VERIFY(page->findChild<ChequeRecPage *>() && page->findChild<InOutForm *>());
        QCOMPARE(page->tabPages()->currentWidget(), paid);
        QVERIFY(paid->isVisible());
        QCOMPARE(page->tabPages()->count(), 4);
        QVERIFY(qobject_cast<InOutForm *>(page->tabPages()->widget(3)));
    }

    // Under an application style sheet a widget is styled again, with all it holds, each time
    // it is added to another: the pane's four forms, built apart and added level by level,
    // had widgets styled fifteen times over and held the interface for a quarter of a second
    // at the pane's first opening. Made under their holders, none is styled more than three
    // times (a field's own parts are made before the field is placed).
    void eachWidgetStyledAtMostThrice()
    {
        struct StyleCount : QObject
        {
            QHash<QObject *, int> times;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::StyleChange)
                    ++times[watched];
                return false;
            }
        } count;
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(u"QLabel { padding: 1px; }"_s);
        qApp->installEventFilter(&count);
        PageContext context = m_f->context();
        context.parent = m_f->window.get();
        auto *page = shown(new SettlementPage(context, context.parent));
        // The tabs a later turn makes are counted too.
        (void)page->tabPages();
        qApp->removeEventFilter(&count);
        int most = 0;
        QString which;
        for (QWidget *w : page->findChildren<QWidget *>())
            if (count.times.value(w) > most) {
                most = count.times.value(w);
                which = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
            }
        qApp->setStyleSheet(sheet);
        QVERIFY2(most <= 3, qPrintable(u"%1 styled %2 times"_s.arg(which).arg(most)));
    }

    // Narrow, the lines are cards: Delete on one takes its line out of the settlement.
    void narrowCards()
    {
        makeFixture(700);
        Settle working = createSettle();
        working.items = {itemOf(lineOf(1, 110300004, T::CashRec, 0, 5, 71), 0, 1),
                         itemOf(lineOf(2, 110300004, T::CashRec, 0, 6, 72), 0, 2)};
        settlement().set(working);
        auto *page = shown(new SettlementPage(m_f->context()));
        QVERIFY(qobject_cast<DocumentListCard *>(page->lineList()->itemDelegate()));
        QCOMPARE(page->lineCards()->rowCount(), 2);
        QCOMPARE(page->lineCards()->lines().at(1).id, qint64(2));
        page->lineList()->setCurrentIndex(page->lineCards()->index(0));
        page->lineList()->setFocus();
        QTest::keyClick(page->lineList(), Qt::Key_Delete);
        QTRY_COMPARE(settlement().state().items.size(), qsizetype(1));
        QCOMPARE(settlement().state().items.first().trans.id, qint64(2));
        QCOMPARE(page->lineCards()->rowCount(), 1);
    }

    // The home page's selection picks the tab of the kind on the wide screen; the delete
    // button asks, then removes every line with its document behind one wait dialog.
    void tabsAndDeleteAll()
    {
        const Cash cash = storedReceipt(4, 55);
        const Settle stored = storedSettlement(T::Settlement, 0, {personLine(cash)});
        auto *page = shown(new SettlementPage(m_f->context()));
        setCurrentPage(scope(), u"settlement"_s, T::ChequePay);
        QTRY_COMPARE(page->tabBar()->currentIndex(), 2);
        setCurrentPage(scope(), u"home"_s);
        setCurrentPage(scope(), u"settlement"_s, T::CashPayDoc);
        QTRY_COMPARE(page->tabBar()->currentIndex(), 0);
        setCurrentPage(scope(), u"home"_s);
        setCurrentPage(scope(), u"settlement"_s, T::ChequeRec);
        QTRY_COMPARE(page->tabBar()->currentIndex(), 1);
        // Income and expense share tab 3: an unsaved document turns to the kind chosen, a
        // saved one stays what it is.
        scope().notifier(inOutEditProvider)->set(initInOut(false));
        setCurrentPage(scope(), u"home"_s);
        setCurrentPage(scope(), u"settlement"_s, T::Income);
        QTRY_COMPARE(page->tabBar()->currentIndex(), 3);
        QVERIFY(scope().read(inOutEditProvider).type);
        InOut savedExpense = initInOut(false);
        savedExpense.id = 12;
        scope().notifier(inOutEditProvider)->set(savedExpense);
        setCurrentPage(scope(), u"home"_s);
        setCurrentPage(scope(), u"settlement"_s, T::Income);
        QCOMPARE(scope().read(inOutEditProvider).id, 12);
        QVERIFY(!scope().read(inOutEditProvider).type);
        setCurrentPage(scope(), u"home"_s);
        setCurrentPage(scope(), u"settlement"_s, T::ChequeRec);
        QTRY_COMPARE(page->tabBar()->currentIndex(), 1);

        QVERIFY(page->deleteButton()->isVisible());
        QCoro::Task<void> removal = page->deleteSettlement();
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Yes)->click();
        waited(std::move(removal));
        QVERIFY(!shownNamed(u"waitDialog"_s));
        QCOMPARE(count(u"accounting.cashes"_s, cash.id), 0);
        QVERIFY(serverSettlement(stored.id).value(u"items"_s).toArray().isEmpty());
        QTRY_COMPARE(page->linesPanel()->grid()->model()->displayedCount(), 0);
    }

    // "Add lines": the party's turnover from page 1 without kinds, the lines it returns join
    // and a stored settlement is saved with them; none returned, nothing changes.
    void addingLinesFromTheTurnover()
    {
        const Cash cash = storedReceipt(4, 35);
        const Settle stored = storedSettlement(T::Settlement, 0, {});
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        scope().read(accountTurnoverFilterProvider)->value.typerefs = {T::Sell};
        scope().read(accountTurnoverFilterProvider)->value.page = 3;
        auto *page = shown(new SettlementPage(m_f->context()));
        QList<Trans> picked = {personLine(cash)};
        page->setLinePicker(
            [&picked](QWidget *) -> QCoro::Task<QList<Trans>> { co_return picked; });
        waited(page->addLinesFromTurnover());
        const TransListFilter &turnover = scope().read(accountTurnoverFilterProvider)->value;
        QCOMPARE(turnover.page, 1);
        QCOMPARE(turnover.accountRef, qint64(110300004));
        QVERIFY(turnover.typerefs.isEmpty());
        QCOMPARE(settlement().state().items.size(), 1);
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 35.0);
        picked.clear();
        const int updates = m_server.peer.requestCount(u"SettlementUpdate"_s);
        waited(page->addLinesFromTurnover());
        QCOMPARE(settlement().state().items.size(), 1);
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates + 1);
    }

    // Without a picker of its own, "add lines" opens the party's turnover to pick from in a
    // dialog: the ticked line joins and is saved; a dialog closed without picking adds none.
    void pickingFromTheTurnoverDialog()
    {
        const Cash cash = storedReceipt(4, 45);
        const Trans line = personLine(cash);
        const Settle stored = storedSettlement(T::Settlement, 0, {});
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        auto *page = shown(new SettlementPage(m_f->context()));

        QCoro::Task<void> adding = page->addLinesFromTurnover();
        QWidget *dialog = shownNamed(u"settlementDocumentDialog"_s);
        QVERIFY(dialog);
        auto *turnover = dialog->findChild<AccountTurnoverReportPage *>();
        QVERIFY(turnover && turnover->pickMode());
        turnover->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(
            !turnover->cards()->isLoading() && !turnover->cards()->cards().isEmpty(), 10000);
        TransLineCard *mine = nullptr;
        for (TransLineCard *card : turnover->cards()->cards()) {
            QCOMPARE(card->line().accountRef, qint64(110300004));
            if (card->line().id == line.id)
                mine = card;
        }
        QVERIFY(mine);
        mine->tick()->setChecked(true);
        turnover->pickButton()->click();
        waited(std::move(adding));
        QVERIFY(!shownNamed(u"settlementDocumentDialog"_s));
        QCOMPARE(settlement().state().items.size(), 1);
        QCOMPARE(settlement().state().items.first().transactionRef, line.id);
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 45.0);

        QCoro::Task<void> again = page->addLinesFromTurnover();
        dialog = shownNamed(u"settlementDocumentDialog"_s);
        QVERIFY(dialog);
        static_cast<QDialog *>(dialog)->reject();
        waited(std::move(again));
        QCOMPARE(settlement().state().items.size(), 1);
    }

    // A card's edit in the picking dialog leaves the picking and opens the line's document in
    // the settlement's own tab.
    void openingFromTheTurnoverPicker()
    {
        Doc transfer = initDoc();
        transfer.type = T::Transfer;
        transfer.date = DateTime::currentDateTime();
        transfer.from = lineOf(0, 110300004, T::Transfer, 0, 70);
        transfer.to = lineOf(0, 1102001, T::Transfer, 70, 0);
        transfer.from.date = transfer.date;
        transfer.to.date = transfer.date;
        const ApiResult<Doc> made = waited(DocRemoteSource().create(transfer));
        QVERIFY2(made.data(), qPrintable(errorMessageOf(made)));
        const qint64 docId = made.data()->id;
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        auto *page = shown(new SettlementPage(m_f->context()));
        QCoro::Task<void> adding = page->addLinesFromTurnover();
        QWidget *dialog = shownNamed(u"settlementDocumentDialog"_s);
        QVERIFY(dialog);
        auto *turnover = dialog->findChild<AccountTurnoverReportPage *>();
        QVERIFY(turnover);
        turnover->toggleView();
        TransLineCard *mine = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(!turnover->cards()->isLoading() && [&] {
            for (TransLineCard *card : turnover->cards()->cards())
                if (card->line().docRef == docId)
                    mine = card;
            return mine != nullptr;
        }(), 10000);
        QVERIFY(mine->button(u"edit"_s));
        mine->button(u"edit"_s)->click();
        waited(std::move(adding));
        QVERIFY(!shownNamed(u"settlementDocumentDialog"_s));
        NavigationStackNotifier *stack = scope().read(navigationStackProvider);
        QTRY_COMPARE(stack->state(), u"settlement."_s);
        QCOMPARE(stack->type(), std::optional<T>(T::Transfer));
        QCOMPARE(scope().read(docFormProvidersProvider)->id, docId);
    }

    // A card's delete in the picking dialog: a line the settlement does not hold is left alone,
    // without a question; the settlement's own line goes with its document, saved.
    void deletingInTheTurnoverPicker()
    {
        const Cash held = storedReceipt(4, 60);
        const Trans heldLine = personLine(held);
        const Cash other = storedReceipt(4, 70);
        const Trans otherLine = personLine(other);
        const Settle stored = storedSettlement(T::Settlement, 0, {heldLine});
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 60.0);
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        auto *page = shown(new SettlementPage(m_f->context()));
        QCoro::Task<void> adding = page->addLinesFromTurnover();
        QWidget *dialog = shownNamed(u"settlementDocumentDialog"_s);
        QVERIFY(dialog);
        auto *turnover = dialog->findChild<AccountTurnoverReportPage *>();
        QVERIFY(turnover);
        turnover->toggleView();
        const auto cardOf = [turnover](qint64 lineId) -> TransLineCard * {
            for (TransLineCard *card : turnover->cards()->cards())
                if (card->line().id == lineId)
                    return card;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!turnover->cards()->isLoading() && cardOf(otherLine.id), 10000);
        QVERIFY(cardOf(otherLine.id)->button(u"delete"_s));
        cardOf(otherLine.id)->button(u"delete"_s)->click();
        test::letTurnsPass();
        QTest::qWait(200); // a while in which no question may open
        QVERIFY(!openChoice());
        QCOMPARE(count(u"accounting.cashes"_s, other.id), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!turnover->cards()->isLoading() && cardOf(heldLine.id), 10000);
        cardOf(heldLine.id)->button(u"delete"_s)->click();
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Yes)->click();
        QTRY_COMPARE_WITH_TIMEOUT(count(u"accounting.cashes"_s, held.id), 0, 10000);
        QTRY_VERIFY(settlement().state().items.isEmpty());
        QTRY_COMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 0.0);
        QCOMPARE(count(u"accounting.cashes"_s, other.id), 1);
        // The picker's lines load again without the removed one.
        QTRY_VERIFY_WITH_TIMEOUT(!turnover->cards()->isLoading() && cardOf(otherLine.id), 10000);
        QVERIFY(!cardOf(heldLine.id));
        static_cast<QDialog *>(dialog)->reject();
        waited(std::move(adding));
    }

    // Save on an unsaved settlement shows nothing and sends nothing; "abc" does nothing; "57"
    // loads that settlement without a toast.
    void saveAndLoadById()
    {
        const Settle stored = storedSettlement(T::Settlement, 0, {});
        settlement().set(createSettle());
        auto *page = shown(new SettlementPage(m_f->context()));
        const int updates = m_server.peer.requestCount(u"SettlementUpdate"_s);
        QCoro::Task<void> save = page->submitSettlement();
        QVERIFY(!shownNamed(u"waitDialog"_s));
        waited(std::move(save));
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates);

        const int loads = m_server.peer.requestCount(u"Settlement"_s);
        waited(page->loadSettlementById(u"abc"_s));
        QCOMPARE(m_server.peer.requestCount(u"Settlement"_s), loads);
        waited(page->loadSettlementById(QString::number(stored.id)));
        QCOMPARE(settlement().state().id, stored.id);
        QVERIFY(ToastHost::of(m_f->window.get())->toasts().isEmpty());
        QVERIFY(!shownNamed(u"waitDialog"_s));
    }

    // A receive/pay document of the party joins by its party line and the stored settlement is
    // saved; one of another party changes nothing; a paid and a received cheque of the party
    // join by their lines on its account.
    void savedDocumentsJoin()
    {
        const Settle stored = storedSettlement(T::Settlement, 0, {});
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        auto *page = shown(new SettlementPage(m_f->context()));
        const int updates = m_server.peer.requestCount(u"SettlementUpdate"_s);

        Doc other = initDoc();
        other.type = T::CashRecDoc;
        other.accountFromRef = 1103000051;
        other.accountToRef = 1101001;
        other.items = {lineOf(61, 1103000051, T::CashRecDoc, 0, 10),
                       lineOf(62, 1101001, T::CashRecDoc, 10, 0)};
        waited(page->documentSaved(ApiResultData<Doc>(other, ActionType::ADD)));
        QVERIFY(settlement().state().items.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates);

        const Cash cash = storedReceipt(4, 300);
        const Trans line = personLine(cash);
        Doc payment = initDoc();
        payment.type = T::CashRecDoc;
        payment.accountFromRef = line.accountRef;
        payment.accountToRef = 1101001;
        payment.items = {lineOf(line.id + 1000, 1101001, T::CashRecDoc, 300, 0), line};
        waited(page->documentSaved(ApiResultData<Doc>(payment, ActionType::ADD)));
        QCOMPARE(settlement().state().items.size(), 1);
        QCOMPARE(settlement().state().items.first().trans.id, line.id);
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), updates + 1);
        QCOMPARE(serverSettlement(stored.id).value(u"sumCreditor"_s).toDouble(), 300.0);
        // The save's notice: "ID" and the settlement's id.
        const QList<Toast *> toasts = ToastHost::of(m_f->window.get())->toasts();
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last()->message(),
                 u"شماره"_s + toLocalDigits(currentProfile(), QString::number(stored.id)));
        closeDialogs();

        ChequePay paid = initChequePay();
        paid.serial = u"44"_s;
        paid.customerRef = 4;
        paid.accountRef = 12;
        paid.amount = 90;
        paid = *waited(ChequePayRepository().create(paid)).data();
        waited(page->chequeSaved(T::ChequePay, ActionType::ADD, paid.id, paid.customerRef));
        const std::optional<SettleItem> joined = [&]() -> std::optional<SettleItem> {
            for (const SettleItem &i : settlement().state().items)
                if (i.trans.type == T::ChequePay)
                    return i;
            return std::nullopt;
        }();
        QVERIFY(joined);
        QCOMPARE(joined->trans.accountRef, qint64(110300004));
        QCOMPARE(joined->trans.idRef, paid.id);

        ChequeRec received = initChequeRec();
        received.serial = u"45"_s;
        received.customerRef = 4;
        received.amount = 60;
        const ApiResult<ChequeRec> rec = waited(ChequeRecRepository().create(received));
        QVERIFY2(rec.data(), qPrintable(errorMessageOf(rec)));
        waited(page->chequeSaved(T::ChequeRec, ActionType::ADD, rec.data()->id, 4));
        QCOMPARE(settlement().state().items.size(), 3);
        // Removed, the cheque's line leaves the settlement.
        waited(page->chequeSaved(T::ChequePay, ActionType::DEL, paid.id, 4));
        QCOMPARE(settlement().state().items.size(), 2);
        // Another party's cheque is not the party's.
        waited(page->chequeSaved(T::ChequeRec, ActionType::ADD, rec.data()->id, 5));
        QCOMPARE(settlement().state().items.size(), 2);
    }

    // The new-document button: ChequePay opens the paid-cheque form; without the create right
    // nothing opens and the refusal shows.
    void newDocumentForms()
    {
        scope().notifier(selectedPartyAccountProvider)->set(party(4));
        auto *page = shown(new SettlementPage(m_f->context()));
        QCoro::Task<void> opened = page->openNewDocument(T::ChequePay, true);
        QTRY_VERIFY(shownNamed(u"settlementDocumentDialog"_s));
        QVERIFY(shownNamed(u"settlementDocumentDialog"_s)->findChild<ChequePayPage *>());
        closeDialogs();
        waited(std::move(opened));

        m_access = test::accessOf(u"fa"_s, AppRoles::SELLER, {{T::CashRecDoc, Act::Read}});
        waited(page->openNewDocument(T::ChequePay, true));
        QVERIFY(!shownNamed(u"settlementDocumentDialog"_s));
        QTRY_VERIFY(errorShown());
        closeDialogs();
        waited(page->openNewDocument(T::NON, true));
        QVERIFY(!shownNamed(u"settlementDocumentDialog"_s));
    }
};

QTEST_MAIN(TestSettlementScreen)
#include "test_settlement_screen.moc"
