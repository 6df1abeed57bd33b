// The providers of the cheque screens against the development server: what a fresh scope
// holds, what each load and write publishes to the kind's edit and result notifiers, and the
// list filter that the reports of a kind share.

#include "../../api/repository_fixture.h"

#include "api/error_decoding.h"
#include "features/cheques/cheque_providers.h"
#include "features/cheques/cheque_states.h"
#include "platform/state/provider_container.h"

#include <QDeadlineTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using S = LastactCheqeType;

// The entry's value once it is no longer loading, watched meanwhile so that it stays.
template<typename T>
ApiResult<T> settled(ProviderContainer &scope, const FutureProvider<ApiResult<T>> &provider)
{
    QObject watcher;
    scope.listen(provider, &watcher, [](const auto &, const auto &) {});
    (void)QTest::qWaitFor([&] { return !scope.read(provider).isLoading(); }, 10000);
    return scope.read(provider).value().value_or(ApiResult<T>());
}

ChequeRec cheque(const QString &serial, double amount)
{
    ChequeRec c = initChequeRec();
    c.serial = serial;
    c.customerRef = 4;
    c.customername = u"Cab Traders"_s;
    c.amount = amount;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(kv::WorkMode)

class TestChequeProviders : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init() { m_server.freshDatabase(); }

    void freshScope()
    {
        ProviderContainer scope;
        const ChequePay pay = scope.read(currentChequePayEdit);
        QCOMPARE(pay.serial, u"0"_s);
        QCOMPARE(pay.lastActRef, S::Payment3Pay);
        const ChequeRec rec = scope.read(currentChequeRecEdit);
        QCOMPARE(rec.serial, u"0"_s);
        QCOMPARE(rec.lastActRef, S::Rec7Rec);
        const ApiResult<ChequeRec> r = scope.read(currentChequeRecResult);
        QVERIFY(apiResultHasNoError(r));
        QCOMPARE(r.actionType, ActionType::NON);
        QCOMPARE(r.data()->lastActRef, S::Rec7Rec);
        QCOMPARE(scope.read(currentChequePayResult).actionType, ActionType::NON);
        QCOMPARE(scope.read(currentChequePayResult).data()->lastActRef, S::Payment3Pay);
        // One filter per kind, kept: what one report writes the next one reads.
        const std::shared_ptr<ChequeListFilter> paid = scope.read(chequePayListFilter);
        QCOMPARE(paid->take, 1000);
        QCOMPARE(paid->customerRef, 0);
        QVERIFY(paid->states.isEmpty());
        paid->customerRef = 4;
        QCOMPARE(scope.read(chequePayListFilter)->customerRef, 4);
        QCOMPARE(scope.read(chequeRecListFilter)->customerRef, 0);
    }

    // Create, load, update and new, each with its action; the edit notifier takes a cheque
    // only from a success.
    void familiesPublishTheirOutcome()
    {
        ProviderContainer scope;
        int told = 0;
        QObject counter;
        QObject::connect(scope.notifier(currentChequeRecResult), &NotifierBase::changed, &counter,
                         [&told] { ++told; });

        const ApiResult<ChequeRec> made = settled(scope, createChequeRec(cheque(u"A-1045"_s, 500)));
        QVERIFY2(apiResultHasNoError(made), qPrintable(errorMessageOf(made)));
        const qint64 id = made.data()->id;
        QVERIFY(id > 0);
        QCOMPARE(made.actionType, ActionType::ADD);
        QCOMPARE(scope.read(currentChequeRecResult).actionType, ActionType::ADD);
        QCOMPARE(scope.read(currentChequeRecEdit).id, id);
        QCOMPARE(told, 1);

        // A second look at the same entry while it is watched asks nothing again.
        QObject holder;
        scope.listen(chequeRecById(id), &holder, [](const auto &, const auto &) {});
        const ApiResult<ChequeRec> loaded = settled(scope, chequeRecById(id));
        QCOMPARE(loaded.actionType, ActionType::GET);
        QCOMPARE(loaded.data()->serial, u"A-1045"_s);
        QCOMPARE(settled(scope, chequeRecById(id)).data()->id, id);
        QCOMPARE(told, 2);

        ChequeRec changed = *loaded.data();
        changed.amount = 750;
        const ApiResult<ChequeRec> updated = settled(scope, updateChequeRec(changed));
        QCOMPARE(updated.actionType, ActionType::UPDATE);
        QCOMPARE(scope.read(currentChequeRecEdit).amount, 750.0);

        // A cheque the server does not know: the failure is told, the edited cheque stays.
        const ApiResult<ChequeRec> unknown = settled(scope, chequeRecById(987654));
        QVERIFY(!apiResultHasNoError(unknown) || !unknown.data());
        QCOMPARE(scope.read(currentChequeRecResult).actionType, ActionType::GET);
        QCOMPARE(scope.read(currentChequeRecEdit).amount, 750.0);

        // New: the cheque given, or a blank one.
        const ApiResult<ChequeRec> blank = settled(scope, newChequeRec(std::nullopt));
        QCOMPARE(blank.actionType, ActionType::NEW);
        QCOMPARE(scope.read(currentChequeRecEdit).id, 0);
        QCOMPARE(scope.read(currentChequeRecEdit).lastActRef, S::Rec7Rec);
        ChequeRec copy = changed;
        copy.id = 0;
        copy.amount = 0;
        settled(scope, newChequeRec(copy));
        QCOMPARE(scope.read(currentChequeRecEdit).serial, u"A-1045"_s);
        QCOMPARE(scope.read(currentChequeRecResult).actionType, ActionType::NEW);
    }

    // Without the server a create is refused in every mode, nothing is stored and the edited
    // cheque stays as it was.
    void createWithoutTheServer_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::newRow("online") << WorkMode::Online;
        QTest::newRow("both") << WorkMode::Both;
        QTest::newRow("offline") << WorkMode::Offline;
    }
    void createWithoutTheServer()
    {
        QFETCH(WorkMode, mode);
        const qsizetype held = test::serverRows(m_server.peer, u"cheques.pays"_s).size();
        m_server.setRoad(mode, false, SyncState::OFFLINE);
        ProviderContainer scope;
        const ChequePay before = scope.read(currentChequePayEdit);
        ChequePay c = initChequePay();
        c.customerRef = 4;
        c.accountRef = 12;
        c.amount = 900;
        const ApiResult<ChequePay> refused = settled(scope, createChequePay(c));
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(errorMessageOf(refused), m_server.refusalFa());
        QCOMPARE(scope.read(currentChequePayResult).actionType, ActionType::ADD);
        QCOMPARE(scope.read(currentChequePayEdit), before);
        m_server.setRoad(WorkMode::Both, true);
        QCOMPARE(test::serverRows(m_server.peer, u"cheques.pays"_s).size(), held);
    }
};

QTEST_MAIN(TestChequeProviders)
#include "test_cheque_providers.moc"
