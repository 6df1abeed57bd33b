// The settlement being edited: its line operations (the effective amounts, rows, the identity of
// a line by its journal line), the loads that pick the edited header and its party, the writes
// with and without the server, saveSettlementIfStored and the route's free settlement.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "api/local_record_stores.h"
#include "features/finance/settlement_route_page.h"
#include "features/settlement_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

Trans line(qint64 id, double debtor, double creditor = 0, double debtorReserved = 0,
           qint64 docRef = 0, qint64 account = 0)
{
    Trans t = createTrans({.id = id, .accountRef = account, .creditor = creditor,
                           .debtor = debtor, .docRef = docRef});
    t.debtorReserved = debtorReserved;
    return t;
}

const SettleItem *itemOf(const Settle &s, qint64 transId)
{
    for (const SettleItem &i : s.items)
        if (i.trans.id == transId)
            return &i;
    return nullptr;
}

bool waitDialogOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"waitDialog"_s && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestSettlementState : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init() { m_server.freshDatabase(); }

    // The effective amounts of a new line; adding again keeps one line with the plain amounts.
    void addingLines()
    {
        SettlementNotifier n;
        n.addTransToSettlement({line(1, 0, 0, 250), line(2, 300, 0, 40)});
        QCOMPARE(n.state().items.size(), 2);
        QCOMPARE(itemOf(n.state(), 1)->debtor, 250.0);
        QCOMPARE(itemOf(n.state(), 2)->debtor, 300.0);
        n.addTransToSettlement({line(1, 0, 0, 250)});
        QCOMPARE(n.state().items.size(), 2);
        QCOMPARE(itemOf(n.state(), 1)->debtor, 0.0);
        QCOMPARE(itemOf(n.state(), 1)->row, 3);

        Settle two = createSettle({.id = 9});
        n.set(two);
        n.addTransToSettlement({line(1, 5), line(2, 6)});
        n.addTransToSettlement({line(3, 1), line(4, 1), line(5, 1)});
        for (qint64 id : {3, 4, 5}) {
            QCOMPARE(itemOf(n.state(), id)->row, id);
            QCOMPARE(itemOf(n.state(), id)->id, 0);
            QCOMPARE(itemOf(n.state(), id)->docRef, 9);
        }
    }

    // Unsaved lines all have id 0: the line changed is the one of its journal line.
    void updateFindsTheJournalLine()
    {
        SettlementNotifier n;
        n.addTransToSettlement({line(41, 100), line(42, 100)});
        SettleItem changed = *n.findSettleItemOfTrans(42);
        changed.debtor = 80;
        n.updateSettleItem(changed);
        QCOMPARE(n.state().items.size(), 2);
        QCOMPARE(itemOf(n.state(), 41)->debtor, 100.0);
        QCOMPARE(itemOf(n.state(), 42)->debtor, 80.0);
        int shown42 = 0;
        for (const SettleItem &i : n.state().items)
            shown42 += i.trans.id == 42;
        QCOMPARE(shown42, 1);
    }

    // The lines of an unsaved header take their document's id; a stored header's take 0.
    void itemsFromLines()
    {
        Settle fresh = createSettle();
        QList<SettleItem> made = settleItemsFromTrans(fresh, {line(7, 1, 0, 0, 70), line(8, 1, 0, 0, 80)});
        QCOMPARE(made.size(), 2);
        QCOMPARE(made.at(0).id, 70);
        QCOMPARE(made.at(1).id, 80);
        QCOMPARE(fresh.items.size(), 2);
        QVERIFY(settleItemsFromTrans(fresh, {line(7, 1)}).isEmpty());
        Settle stored = createSettle({.id = 12});
        QCOMPARE(settleItemsFromTrans(stored, {line(7, 1, 0, 0, 70)}).at(0).id, 0);
    }

    // Removing an unknown line still publishes; the identical state tells nobody.
    void publishing()
    {
        SettlementNotifier n;
        n.addTransToSettlement({line(1, 5)});
        QSignalSpy changed(&n, &NotifierBase::changed);
        n.removeSettleItem(99);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(n.state().items.size(), 1);
        n.set(n.state());
        QCOMPARE(changed.size(), 1);
        n.removeSettleItem(1);
        QVERIFY(n.state().items.isEmpty());
    }

    // The loads: an Instalment header without lines as it is; a Sell header without lines
    // takes its invoice's line (the first, or the one of its party); the party follows.
    void loadedHeaders()
    {
        ProviderContainer scope;
        test::useLocalStores(scope);
        SettlementCalls calls = settlementCalls(scope);
        calls.sourceLines = [](TransType, qint64) -> QCoro::Task<ApiResult<QList<Trans>>> {
            co_return ApiResultData<QList<Trans>>(
                QList<Trans> {line(1, 50, 0, 0, 0, 110300004), line(2, 60, 0, 0, 0, 110300005)});
        };
        calls.accountById = [](qint64 id) -> QCoro::Task<ApiResult<Account>> {
            co_return ApiResultData<Account>(createAccount(id, u"party"_s));
        };
        scope.overrideWithValue(settlementCallsProvider, calls);
        SettlementNotifier *current = scope.notifier(currentSettlementProvider);

        const auto applyOf = [&](Settle s) {
            QCoro::waitFor(applyLoadedSettlement(scope, ApiResultData<Settle>(s)));
            return current->state();
        };
        const Settle instalment = createSettle({.id = 3, .type = T::Instalment, .refID = 8});
        QCOMPARE(applyOf(instalment), instalment);
        QCOMPARE(scope.read(selectedPartyAccountProvider).id, 0);

        const Settle sell = createSettle({.id = 4, .type = T::Sell, .refID = 8});
        Settle got = applyOf(sell);
        QCOMPARE(got.accountFromRef, 110300004);
        QCOMPARE(got.items.size(), 1);
        QCOMPARE(got.items.first().trans.id, 1);
        QTRY_COMPARE(scope.read(selectedPartyAccountProvider).id, 110300004);

        got = applyOf(createSettle({.id = 5, .type = T::Sell, .refID = 8, .accountFromRef = 110300005}));
        QCOMPARE(got.items.size(), 1);
        QCOMPARE(got.items.first().trans.id, 2);
    }

    // A create while the server cannot be reached is kept Added and published ADD; removals
    // without the server drop an Added header and mark a server one Deleted, in Offline
    // mode too.
    void writesWithoutTheServer()
    {
        ProviderContainer scope;
        test::useLocalStores(scope);
        QSignalSpy published(scope.notifier(currentSettlementResultProvider), &NotifierBase::changed);
        m_server.setRoad(WorkMode::Both, false);
        const ApiResult<Settle> made
            = QCoro::waitFor(createSettlementAction(scope, createSettle({.type = T::Settlement})));
        QVERIFY(made.data());
        QCOMPARE(made.actionType, ActionType::ADD);
        QCOMPARE(published.size(), 1);
        QCOMPARE(scope.read(currentSettlementResultProvider).actionType, ActionType::ADD);
        const qint64 localId = made.data()->id;
        QCOMPARE(LocalSettleStore().get(localId).data()->syncFlag, SyncFlag::Added);
        QCOMPARE(scope.read(currentSettlementProvider).id, localId);
        QCOMPARE(m_server.peer.requestCount(u"SettlementCreate"_s), 0);

        // A server header mirrored here.
        Settle mirrored = createSettle({.id = 900, .type = T::Settlement});
        QVERIFY(LocalSettleStore().add(mirrored).data());
        for (const WorkMode mode : {WorkMode::Both, WorkMode::Offline}) {
            m_server.setRoad(mode, mode == WorkMode::Offline);
            const ApiResult<Settle> added = QCoro::waitFor(
                createSettlementAction(scope, createSettle({.type = T::Settlement})));
            QCoro::waitFor(removeSettlementAction(scope, added.data()->id));
            QVERIFY(!LocalSettleStore().get(added.data()->id).data());
            QCOMPARE(scope.read(currentSettlementResultProvider).actionType, ActionType::DEL);
        }
        m_server.setRoad(WorkMode::Both, false);
        QCoro::waitFor(removeSettlementAction(scope, 900));
        QCOMPARE(LocalSettleStore().get(900).data()->syncFlag, SyncFlag::Deleted);
        QCOMPARE(m_server.peer.requestCount(u"SettlementRemove"_s), 0);
        m_server.setRoad(WorkMode::Both, true);
    }

    // An unsaved header is not saved; the route without a value starts a free settlement and
    // clears the party.
    void unsavedAndFreeSettlement()
    {
        test::FeatureFixture f;
        f.scope->notifier(currentSettlementProvider)->set(createSettle({.type = T::Sell}));
        QVERIFY(!QCoro::waitFor(saveSettlementIfStored(f.window.get(), *f.scope)));
        QVERIFY(!waitDialogOpen());
        QCOMPARE(m_server.peer.requestCount(u"SettlementUpdate"_s), 0);

        f.scope->notifier(selectedPartyAccountProvider)->set(createAccount(110300004, u"Cab"_s));
        f.router->push(u"/settlement"_s);
        auto *page = f.show(new SettlementRoutePage(f.context(), Settle()));
        QTRY_VERIFY(page->outcome().has_value());
        QCOMPARE(f.scope->read(currentSettlementProvider).type, T::Settlement);
        QCOMPARE(f.scope->read(currentSettlementProvider).id, 0);
        QCOMPARE(f.scope->read(selectedPartyAccountProvider).id, 0);
    }
};

QTEST_MAIN(TestSettlementState)
#include "test_settlement_state.moc"
