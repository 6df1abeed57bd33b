// The accounting repositories against the development server, and their offline roads over
// the local database.

#include "../support/peer_server.h"

#include "api/accounting_repositories.h"
#include "api/api_environment.h"
#include "api/local_record_stores.h"
#include "api/offline_sync.h"
#include "api/graphql_clients.h"
#include "api/graphql_runner.h"
#include "api/session_token.h"
#include "core/app_settings.h"
#include "localdb/local_database.h"
#include "models/connection_state.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// The tests build records with designated initialisers and leave the rest at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

Q_DECLARE_METATYPE(AccountListFilter)
Q_DECLARE_METATYPE(TransListFilter)
Q_DECLARE_METATYPE(kv::WorkMode)

namespace {

// The same message in three languages, parted by a bar. Tests split it and accept any one of them,
// so they do not depend on the language in use.
QString connectionTexts()
{
    return u"هێڵی ئینتەرنێت بپشکنە!|ارتباط اینترنت را چک کنید!|check Internet connection !"_s;
}

// The repositories as the program builds them, over the journal-document and settlement
// collections of the local database.
DocRepository documents()
{
    // Each call builds a new repository over a new store object. Tests still find what an earlier
    // call kept, because the records live in the shared local database.
    return DocRepository(std::make_shared<LocalDocStore>());
}
SettlementRepository settlements()
{
    return SettlementRepository(std::make_shared<LocalSettleStore>());
}

// A transfer of 5 from the till to the bank that the server accepts.
Doc transfer(const QString &subject)
{
    // The two lines balance: 5 creditor on the account given from, 5 debtor on the account given
    // to. The document's own account references repeat the accounts of its lines.
    Doc doc = initDoc({.type = TransType::Transfer});
    doc.subject = subject;
    doc.from = createTrans({.accountRef = 1101001, .codingRef = 1101, .creditor = 5});
    doc.to = createTrans({.accountRef = 1102001, .codingRef = 1102, .debtor = 5});
    doc.accountFromRef = 1101001;
    doc.accountToRef = 1102001;
    return doc;
}

Settle purchaseSettlement(qint64 refID)
{
    Settle s = createSettle({.type = TransType::Buy, .refID = refID});
    s.subject = u"paid"_s;
    return s;
}

} // namespace

// Runs the repositories against one peer server and one local database, both opened once for the
// whole class. Each test steers the road a call takes through the work mode, the reachable flag
// and the sync state, then compares results, local rows and the peer's request counts. The init
// slot brings these back to a known start before each test and each data row.
class TestAccountingRepositories : public QObject
{
    Q_OBJECT

    test::PeerServer m_peer;
    // Holds the database files and deletes them when the test object goes, which is after
    // cleanupTestCase has closed the database.
    QTemporaryDir m_dir;
    // Read through the function installed in initTestCase, so an assignment here also reaches
    // repositories that were built earlier.
    WorkMode m_mode = WorkMode::Both;

    // Sets all three conditions under which a list from the server is also mirrored: mode Both, a
    // reachable server and the ONLINE sync state.
    void goOnline()
    {
        m_mode = WorkMode::Both;
        connectionState().serverReachable.setValue(true);
        connectionState().currentSyncState = SyncState::ONLINE;
    }
    // Only the flag changes. The peer keeps running and counting, so a request sent in spite of
    // the flag would show in its counts.
    void loseServer() { connectionState().serverReachable.setValue(false); }

    // Every account and line the server holds, stored as it sent them.
    void storeWhatTheServerHas()
    {
        AccountListFilter every;
        // Well above the default page of 20, so that one page holds everything the tests compare
        // later.
        every.take = 1000;
        // waitFor runs an event loop until the coroutine has finished, which lets these tests read
        // asynchronous calls as plain ones.
        const auto accounts = QCoro::waitFor(AccountRepository().list(every));
        QVERIFY(accounts.data() && accounts.data()->size() > 10); // mirrored by the repository
        TransListFilter lines;
        lines.take = 1000;
        const auto all = QCoro::waitFor(TransRepository().list(lines));
        QVERIFY(all.data() && all.data()->size() >= 60);
        // Listing lines does not fill the local store as listing accounts does, so they are saved
        // by hand.
        QVERIFY(apiResultHasNoError(TransRepository().local().save(*all.data())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, since none can work without
        // the peer.
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        // Address and mode are handed over as functions, so they are asked for when needed and not
        // fixed at this point.
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        apiEnvironment().workMode = [this] { return m_mode; };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        openDatabaseInstance(m_dir.path(), localCollectionSchemas());
    }
    void cleanupTestCase()
    {
        closeLocalDatabase();
        goOnline();
    }
    void init()
    {
        // Tests compare request counts with exact numbers, so each one has to start counting from
        // zero.
        m_peer.reset();
        goOnline();
        // Several tests expect a local count of 0 or of just the rows they made, which rows left
        // by an earlier test would spoil.
        localDatabase().clearAll();
    }

    void variablesInTheDocumentedOrder()
    {
        // The texts are compared byte by byte, so the order of the keys counts, and so does
        // whether an unset field goes out as null or as 0. Kinds are sent as their numbers: Sell
        // as 3, CashRecDoc as 48 and Transfer as 45.
        TransListFilter lines;
        lines.accountRef = 5;
        lines.typerefs = {TransType::Sell, TransType::CashRecDoc};
        lines.codingRefNots = {1101};
        lines.orderbyType = u"ASC"_s;
        QCOMPARE(transListVariables(lines).toJson(),
                 QByteArray(R"({"page":1,"take":20,"orderbyField":"date","orderbyType":"ASC",)"
                            R"("accountRef":5,"ownerRef":0,"currencyRef":0,"codingRefNot":null,)"
                            R"("codingRefNots":[1101],"codingRef":null,"idRef":0,"contain":"",)"
                            R"("type":0,"typerefs":[3,48],"from":null,"to":null,"fromId":null,)"
                            R"("action":null})"));
        DocListFilter docs;
        docs.creatorRef = 9;
        docs.typerefs = {TransType::Transfer};
        docs.statusRefs = {1, 2};
        QCOMPARE(docListVariables(docs).toJson(),
                 QByteArray(R"({"page":1,"take":20,"orderbyField":"date","orderbyType":"DESC",)"
                            R"("creatorRef":9,"confirmerRef":null,"contain":"","typerefs":[45],)"
                            R"("statusRefs":[1,2],"from":null,"to":null,"fromId":null})"));
    }

    void accountsOfflineAsTheServerListedThem_data()
    {
        QTest::addColumn<AccountListFilter>("filter");
        // Builds a filter with room for 200 accounts and lets each case change only what it is
        // about.
        const auto with = [](auto change) {
            AccountListFilter f;
            f.take = 200;
            change(f);
            return f;
        };
        QTest::newRow("every kind") << with([](auto &) {});
        QTest::newRow("cash boxes and bank accounts") << with([](auto &f) {
            f.refTable = {TransType::CashBox, TransType::BankAccounts};
        });
        QTest::newRow("one customer") << with([](auto &f) { applyAccountFilterType(f, 1); });
        QTest::newRow("customers in currency 2") << with([](auto &f) {
            f.refTable = {TransType::Customer};
            f.currencyRef = 2;
        });
        // With one account to a page, page 2 holds just the second match. The local search must
        // therefore agree with the server on letter case, on order and on paging at once.
        QTest::newRow("search, second page") << with([](auto &f) {
            f.contain = u"ACCOUNT"_s;
            f.take = 1;
            f.page = 2;
        });
        // The two kinds are a set and not the ends of a range; accounts of kinds numbered between
        // them must stay out.
        QTest::newRow("buy and cash box, not between") << with([](auto &f) {
            f.refTable = {TransType::Buy, TransType::CashBox};
        });
    }
    void accountsOfflineAsTheServerListedThem()
    {
        QFETCH(AccountListFilter, filter);
        storeWhatTheServerHas();
        // The server call gets its own copy, so the offline calls below start from the filter
        // exactly as the data row gave it.
        AccountListFilter online = filter;
        const auto served = QCoro::waitFor(AccountRepository().list(online));
        // Two empty lists would compare equal and prove nothing, so each filter must match
        // something on the server.
        QVERIFY(served.data() && !served.data()->isEmpty());
        loseServer();
        const auto stored = QCoro::waitFor(AccountRepository().list(filter));
        QCOMPARE(*stored.data(), *served.data());
        // The second road to the local store: the server is reachable again, but Offline mode
        // alone must keep the answer local.
        m_mode = WorkMode::Offline;
        connectionState().serverReachable.setValue(true);
        QCOMPARE(*QCoro::waitFor(AccountRepository().list(filter)).data(), *served.data());
    }

    void linesOfflineAsTheServerListedThem_data()
    {
        QTest::addColumn<TransListFilter>("filter");
        const auto with = [](auto change) {
            TransListFilter f;
            change(f);
            return f;
        };
        QTest::newRow("newest first, first page") << with([](auto &) {});
        QTest::newRow("one account, oldest first") << with([](auto &f) {
            f.accountRef = 110300001;
            f.orderbyType = u"ASC"_s;
        });
        // The range ends at 23:59 so that lines made during its last day still count, and the
        // larger page keeps the default of 20 from cutting the result.
        QTest::newRow("kinds and a date range") << with([](auto &f) {
            f.typerefs = {TransType::Sell, TransType::CashRecDoc};
            f.dateRange = DateRange(DateTime(2025, 2, 1), DateTime(2025, 4, 15, 23, 59));
            f.take = 100;
        });
        QTest::newRow("one document's lines")
            << with([](auto &f) { setTransListFilterKind(f, TransType::Sell, 100); });
        // Page 3 of 5 covers matches 11 to 15. The codings must be left out before the pages are
        // counted, or the local page would begin at another line than the server's.
        QTest::newRow("codings left out, third page") << with([](auto &f) {
            f.codingRefNots = {1103, 1101};
            f.page = 3;
            f.take = 5;
        });
        // The three conditions must hold together; a line that meets only one or two of them is
        // not listed.
        QTest::newRow("one coding, owner and text") << with([](auto &f) {
            f.codingRef = 1103;
            f.ownerRef = 2;
            f.contain = u"line"_s;
        });
        QTest::newRow("currency") << with([](auto &f) { f.currencyRef = 2; });
    }
    void linesOfflineAsTheServerListedThem()
    {
        QFETCH(TransListFilter, filter);
        storeWhatTheServerHas();
        const auto served = QCoro::waitFor(TransRepository().list(filter));
        QVERIFY(served.data() && !served.data()->isEmpty());
        loseServer();
        const auto stored = QCoro::waitFor(TransRepository().list(filter));
        // Compares whole records in their order, so a field lost in storing or a different sorting
        // fails here as much as a missing line.
        QCOMPARE(*stored.data(), *served.data());
    }

    void balanceOfAStoredAccountMatchesItsLines()
    {
        storeWhatTheServerHas();
        TransListFilter f;
        f.accountRef = 1101001;
        // The default page of 20 could cut the list and make the expected sum too small.
        f.take = 1000;
        // The balance is debtor minus creditor over all lines: 10 debtor and 4 creditor would give
        // 6. The lines come from the server here, while the balance under test is worked out from
        // the local store.
        double expected = 0;
        const auto lines = QCoro::waitFor(TransRepository().list(f));
        for (const Trans &t : *lines.data())
            expected += t.debtor - t.creditor;
        // A sum of zero would also match a balance that found no lines at all.
        QVERIFY(expected != 0);
        QCOMPARE(*TransRepository().local().balance(1101001).data(), expected);
    }

    void aFailedListIsAnErrorNotAnEmptyList()
    {
        // The peer is told to answer with a GraphQL error. The result must then carry no list, so
        // that a caller cannot take the failure for an account without lines.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"boom"_s}}}});
        const auto lines = QCoro::waitFor(TransRepository().list(TransListFilter()));
        QVERIFY(!apiResultHasNoError(lines));
        QVERIFY(!lines.data());
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s}}}});
        AccountListFilter f;
        const auto accounts = QCoro::waitFor(AccountRepository().list(f));
        // The account list would be mirrored if it succeeded, so this call also shows that a
        // failed answer leaves the local store untouched.
        QVERIFY(accounts.exception());
        QCOMPARE(AccountRepository().local().count(), 0); // nothing mirrored
    }

    void nothingIsMirroredOutsideOnlineSync()
    {
        // The server can still be reached and serves the list; only the sync state keeps the
        // answer out of the local store.
        connectionState().currentSyncState = SyncState::OFFLINE;
        AccountListFilter f;
        QVERIFY(!QCoro::waitFor(AccountRepository().list(f)).data()->isEmpty());
        QCOMPARE(AccountRepository().local().count(), 0);
        goOnline();
        // The other condition by itself: the sync state is ONLINE again, but Online mode keeps no
        // local copy.
        m_mode = WorkMode::Online;
        QVERIFY(!QCoro::waitFor(AccountRepository().list(f)).data()->isEmpty());
        QCOMPARE(AccountRepository().local().count(), 0);
    }

    void documentsSendTwoLinesUnlessCustomer_data()
    {
        QTest::addColumn<TransType>("kind");
        QTest::addColumn<int>("sent");
        QTest::newRow("Customer: every line") << TransType::Customer << 3;
        QTest::newRow("CashRecDoc: from and to") << TransType::CashRecDoc << 2;
        QTest::newRow("Transfer: from and to") << TransType::Transfer << 2;
    }
    void documentsSendTwoLinesUnlessCustomer()
    {
        QFETCH(TransType, kind);
        QFETCH(int, sent);
        Doc doc = initDoc({.type = kind});
        doc.accountFromRef = 1101001;
        doc.accountToRef = 110300001;
        // The lines carry 10, 11 and 12 debtor, together the 33 that the from line holds as
        // creditor.
        for (int i = 0; i < 3; ++i) {
            Trans t = createTrans({.type = kind, .accountRef = 110300001, .codingRef = 1103,
                                   .debtor = 10.0 + i});
            doc.items << t;
        }
        doc.from = createTrans({.type = kind, .accountRef = 1101001, .codingRef = 1101,
                                .creditor = 33});
        // The to line is a copy of the first item. A Customer document sends its three items; the
        // other kinds send from and to, so two lines, whatever the items hold.
        doc.to = doc.items.first();
        const auto created = QCoro::waitFor(documents().create(doc));
        QVERIFY2(apiResultHasNoError(created), qPrintable(created.errorText().value_or(QString())));
        QCOMPARE(created.data()->items.size(), sent);
        // Reads the document again, so the number of lines is checked as the server keeps it and
        // not only as the create answered.
        const auto again = QCoro::waitFor(documents().get(created.data()->id));
        QCOMPARE(again.data()->items.size(), sent);
    }

    void documentWritesAreRefusedWithoutAConnection()
    {
        loseServer();
        // Offline mode is left out because documents are kept locally there, as
        // documentsAndSettlementsKeptLocally checks. In these two modes the create and the remove
        // must fail without sending anything.
        for (const WorkMode mode : {WorkMode::Both, WorkMode::Online}) {
            m_mode = mode;
            const auto refused = QCoro::waitFor(documents().create(initDoc()));
            QVERIFY(connectionTexts().split(u'|').contains(refused.errorText().value_or(QString())));
            QVERIFY(!QCoro::waitFor(documents().remove(5)).data());
        }
        QCOMPARE(m_peer.requestCount(u"DocCreate"_s), 0);
    }

    void codingsOfflineAndMirrored()
    {
        goOnline();
        const CodingRepository repo;
        const auto made = QCoro::waitFor(repo.create(Coding {.type = 7, .account = 73,
                                                             .name = u"Fuel"_s}));
        // Ids from localIdBase upward belong to records made here, so an id below it was given by
        // the server.
        QVERIFY(made.data()->id > 0 && made.data()->id < localIdBase);
        QCOMPARE(repo.local().get(made.data()->id).data()->name, u"Fuel"_s); // mirrored
        ListQueryArgs picker;
        picker.type = 7;
        const auto served = QCoro::waitFor(repo.list(picker));
        loseServer();
        QCOMPARE(*QCoro::waitFor(repo.list(picker)).data(), *served.data());

        // No synchronisation sends codings: without the server a change is refused, and
        // nothing is kept that would never reach it.
        for (const WorkMode mode : {WorkMode::Both, WorkMode::Offline}) {
            m_mode = mode;
            const auto refused = QCoro::waitFor(repo.create(Coding {.type = 7, .name = u"Tea"_s}));
            QVERIFY(connectionTexts().split(u'|').contains(refused.errorText().value_or(QString())));
            QVERIFY(!QCoro::waitFor(repo.remove(*made.data())).data());
        }
        // The count is unchanged after both rounds: the refused creates added no row and the
        // refused removals took none away.
        QCOMPARE(repo.local().count(), served.data()->size());
        // The coding was not marked for a later removal either, so the refusal left no trace on
        // it.
        QCOMPARE(repo.local().get(made.data()->id).data()->syncFlag, SyncFlag::NON);
        QCOMPARE(m_peer.requestCount(u"CodingCreate"_s), 1);
        // Removed on the server, it goes from the local copy too.
        goOnline();
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remove(*made.data()))));
        QVERIFY(!repo.local().get(made.data()->id).data());
    }

    void recordsMadeHereNeverReachTheServer()
    {
        const CodingRepository repo;
        // Puts the coding straight into the local store as one made here, while the server stays
        // reachable. The id alone must then keep the changes below local.
        Coding local = *repo.local().add(Coding {.name = u"Tea"_s, .syncFlag = SyncFlag::Added})
                            .data();
        local.name = u"Green tea"_s;
        const auto updated = QCoro::waitFor(repo.update(local));
        // The flag stays Added and does not turn into Updated, because the server has never seen
        // this record.
        QCOMPARE(updated.data()->syncFlag, SyncFlag::Added);
        QCOMPARE(repo.local().get(local.id).data()->name, u"Green tea"_s);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remove(local))));
        QVERIFY(!repo.local().get(local.id).data());
        QCOMPARE(m_peer.requestCount(u"CodingUpdate"_s) + m_peer.requestCount(u"CodingRemove"_s),
                 0);
    }

    void bankSendsItsOwnDescription()
    {
        const auto bank = QCoro::waitFor(BankRepository().create(initBank(0, u"Tejarat"_s)));
        QVERIFY(bank.data() && bank.data()->id > 0);
        // Asks the server directly for the description. The fallback of a question mark stands for
        // a missing or null value, so such an answer cannot pass for a text the server holds.
        const auto read = QCoro::waitFor(runGraphQLOperation(
            u"Bank"_s, u"query Bank($id: Int!) { Bank(id: $id) { id name description } }"_s,
            QJsonObject {{u"id"_s, bank.data()->id}},
            [](const QJsonObject &o) { return o.value(u"description"_s).toString(u"?"_s); }));
        QCOMPARE(*read.data(), u""_s);
    }

    // A bank renamed through the repository keeps the description the server holds for it.
    void bankUpdateKeepsTheServersDescription()
    {
        // Created with a plain mutation so that the server holds a description. The answer asks
        // only for id and name, so the bank built from it does not know that description, and the
        // update has to preserve it all the same.
        const auto made = QCoro::waitFor(runGraphQLOperation(
            u"BankCreate"_s,
            u"mutation BankCreate($name: String!, $description: String) { "
            u"BankCreate(newBankData: {name: $name, description: $description}) { id name } }"_s,
            QJsonObject {{u"name"_s, u"Saderat"_s}, {u"description"_s, u"Main branch"_s}},
            &bankFromJson));
        QVERIFY2(made.data(), qPrintable(made.errorText().value_or(QString())));
        Bank bank = *made.data();
        bank.name = u"Saderat Erbil"_s;
        const auto updated = QCoro::waitFor(BankRepository().update(bank));
        QVERIFY2(apiResultHasNoError(updated),
                 qPrintable(updated.errorText().value_or(QString())));
        QCOMPARE(updated.data()->name, u"Saderat Erbil"_s);
        const auto read = QCoro::waitFor(runGraphQLOperation(
            u"Bank"_s, u"query Bank($id: Int!) { Bank(id: $id) { id name description } }"_s,
            QJsonObject {{u"id"_s, bank.id}}, [](const QJsonObject &o) {
                // Name and description are joined with a bar, so one comparison shows that the
                // first changed and the second did not.
                return o.value(u"name"_s).toString() + u'|' + o.value(u"description"_s).toString();
            }));
        QCOMPARE(*read.data(), u"Saderat Erbil|Main branch"_s);
    }

    void moneyHoldersCreatedAndRemoved()
    {
        const CashBoxRepository boxes;
        CashBox box = createCashBox();
        box.name = u"Till 2"_s;
        box.currencyRef = 1;
        const auto made = QCoro::waitFor(boxes.create(box));
        QVERIFY2(apiResultHasNoError(made), qPrintable(made.errorText().value_or(QString())));
        QCOMPARE(made.data()->account.refTable, TransType::CashBox);
        QCOMPARE(boxes.local().get(made.data()->id).data()->name, u"Till 2"_s);

        const BankAccountRepository bankAccounts;
        const auto listed = QCoro::waitFor(bankAccounts.list());
        QCOMPARE(listed.data()->size(), 2);
        // Listing while online mirrored both bank accounts, which is what the offline list further
        // down reads.
        QCOMPARE(bankAccounts.local().count(), 2);

        loseServer();
        QVERIFY(!QCoro::waitFor(boxes.create(box)).data()); // refused: nothing would send it
        QVERIFY(!QCoro::waitFor(bankAccounts.remove(listed.data()->first())).data());
        QCOMPARE(QCoro::waitFor(bankAccounts.list()).data()->size(), 2);
        // Only the box made above was mirrored, since the boxes were not listed while the server
        // could be reached.
        QCOMPARE(QCoro::waitFor(boxes.list()).data()->size(), 1);
        QCOMPARE(QCoro::waitFor(boxes.get(made.data()->id)).data()->name, u"Till 2"_s);
    }

    void cashDocumentsAlwaysAskTheServer()
    {
        // Offline mode sends the other repositories to the local database, yet the cash source
        // goes to the peer all the same. The server is left reachable for that.
        m_mode = WorkMode::Offline;
        Cash cash;
        cash.amount = 12.5;
        cash.customerRef = 1;
        cash.cashboxRef = 1;
        cash.currencyRef = 1;
        cash.date = DateTime(2025, 5, 5, 10, 0);
        const auto made = QCoro::waitFor(CashRemoteSource().create(cash));
        QVERIFY2(apiResultHasNoError(made), qPrintable(made.errorText().value_or(QString())));
        QCOMPARE(made.data()->amount, 12.5);
        QCOMPARE(QCoro::waitFor(CashRemoteSource().get(made.data()->id)).data()->amount, 12.5);
    }

    void settlementsByReferenceMatchTheKind()
    {
        Settle s = createSettle({.type = TransType::Sell, .refID = 100});
        SettleItem item;
        item.transactionRef = 5001;
        item.debtor = 5;
        s.items << item;
        const auto made = QCoro::waitFor(settlements().create(s));
        QVERIFY2(apiResultHasNoError(made), qPrintable(made.errorText().value_or(QString())));
        const auto byRef
            = QCoro::waitFor(settlements().getByRef(TransType::Sell, 100));
        QCOMPARE(byRef.data()->id, made.data()->id);
        QCOMPARE(byRef.data()->items.size(), 1);
        // The reference number alone does not find a settlement: 100 exists for Sell, and the same
        // number under Buy gives nothing.
        QVERIFY(!QCoro::waitFor(settlements().getByRef(TransType::Buy, 100))
                     .data());
    }

    // Without the server, documents and settlements are kept in the local database for the
    // synchronisation, and in queue mode even with it; a create kept that way in queue mode
    // while connected starts the synchronisation. Nothing is sent.
    void documentsAndSettlementsKeptLocally_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("flips");
        // Queue mode makes no difference in Offline mode; the trigger changes only where the mode
        // is Both and the server is connected.
        QTest::newRow("Offline") << WorkMode::Offline << true << false << false;
        QTest::newRow("Offline, queue mode") << WorkMode::Offline << true << true << false;
        QTest::newRow("Both, queue mode") << WorkMode::Both << true << true << true;
    }
    void documentsAndSettlementsKeptLocally()
    {
        QFETCH(WorkMode, mode);
        QFETCH(bool, reachable);
        QFETCH(bool, queue);
        QFETCH(bool, flips);
        m_mode = mode;
        connectionState().serverReachable.setValue(reachable);
        settingValues().ordersQueue = queue;
        // A failed check returns from the test early. The guard still switches queue mode off
        // then, so that later tests do not run with it.
        const auto restore = qScopeGuard([] { settingValues().ordersQueue = false; });

        // The trigger is a toggle: its value means nothing by itself and only a change is a
        // signal, so the test compares it with the value before the create.
        const bool before = connectionState().syncTrigger.value();
        const auto doc = QCoro::waitFor(documents().create(transfer(u"kept"_s)));
        QVERIFY2(apiResultHasNoError(doc), qPrintable(doc.errorText().value_or(QString())));
        QCOMPARE(connectionState().syncTrigger.value(), flips ? !before : before);
        const Doc stored = *DocsLocalService().get(doc.data()->id).data();
        QVERIFY(isLocalId(stored.id));
        QCOMPARE(stored.syncFlag, SyncFlag::Added);
        // Both lines must point at the id given here, or the stored document would lose the link
        // to its own lines.
        QCOMPARE(stored.from.docRef, stored.id);
        QCOMPARE(stored.to.docRef, stored.id);
        QVERIFY(!stored.idempotencyKey.isEmpty());

        const bool afterDoc = connectionState().syncTrigger.value();
        const auto settle = QCoro::waitFor(settlements().create(purchaseSettlement(7)));
        QVERIFY(isLocalId(settle.data()->id));
        QCOMPARE(SettlesLocalService().get(settle.data()->id).data()->syncFlag, SyncFlag::Added);
        QCOMPARE(connectionState().syncTrigger.value(), flips ? !afterDoc : afterDoc);

        // Changed again before it was sent, it is still to be created.
        Doc edited = stored;
        edited.subject = u"kept and edited"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(documents().update(edited))));
        const Doc again = *DocsLocalService().get(stored.id).data();
        QCOMPARE(again.subject, edited.subject);
        // Marked Updated, it would be sent as a change to a document the server does not have.
        QCOMPARE(again.syncFlag, SyncFlag::Added);
        DocListFilter kinds;
        kinds.typerefs = {TransType::Transfer};
        // A size of one also shows that the edit replaced the stored row and did not add a second
        // one.
        if (mode == WorkMode::Offline)
            QCOMPARE(QCoro::waitFor(documents().list(kinds)).data()->size(), 1);

        for (const char *operation :
             {"DocCreate", "DocUpdate", "SettlementCreate", "SettlementUpdate"})
            QCOMPARE(m_peer.requestCount(QString::fromLatin1(operation)), 0);
    }

    // In queue mode a document and a settlement are kept here first, and the run that their
    // creates start finds them stored and sends each once.
    void queuedCreatesAreSentByTheRunTheyStart()
    {
        QObject context;
        // Set up before the first create, so that the trigger flipped by that create has a run to
        // start.
        rerunOfflineSync(&context);
        settingValues().ordersQueue = true;
        const auto restore = qScopeGuard([] { settingValues().ordersQueue = false; });
        const auto doc = QCoro::waitFor(documents().create(transfer(u"queued"_s)));
        // A local id in the answer shows that the create returned the kept copy and did not wait
        // for the server.
        QVERIFY(doc.data() && isLocalId(doc.data()->id));
        // The run works in the background, so the check is repeated, with events handled in
        // between, until no row is waiting or the time is up.
        QTRY_COMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        // The first run has to end before the settlement is made, so that the second create starts
        // a run of its own.
        QTRY_VERIFY(!offlineSyncRunning());
        Settle receipt = createSettle({.type = TransType::CashRec, .refID = 8891});
        SettleItem item;
        item.row = 1;
        item.debtor = 40;
        item.transactionRef = 1;
        receipt.items = {item};
        const auto settle = QCoro::waitFor(settlements().create(receipt));
        QVERIFY(settle.data() && isLocalId(settle.data()->id));
        QTRY_COMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        // One request each, although two runs took place: the second did not send the document
        // again.
        QCOMPARE(m_peer.requestCount(u"DocCreate"_s), 1);
        QCOMPARE(m_peer.requestCount(u"SettlementCreate"_s), 1);
        // Asks the server's source directly, so the answer cannot come from the local copy, and
        // the record found carries a server id.
        const auto byRef = QCoro::waitFor(SettlementRemoteSource().getByRef(TransType::CashRec, 8891));
        QVERIFY(byRef.data() && !isLocalId(byRef.data()->id));
    }

    // A removal without the server: what was made here goes at once; a server record is kept
    // Deleted, also when it was never kept here, and the synchronisation removes it on the
    // server. Offline lists no longer show it.
    void removalsWithoutTheServer_data()
    {
        QTest::addColumn<bool>("settlement");
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<int>("held"); // 0 made here, 1 a server record changed here, 2 not kept
        QTest::newRow("document made here") << false << WorkMode::Offline << 0;
        QTest::newRow("server document changed here") << false << WorkMode::Offline << 1;
        QTest::newRow("server document not kept") << false << WorkMode::Offline << 2;
        QTest::newRow("settlement made here") << true << WorkMode::Offline << 0;
        QTest::newRow("server settlement changed here") << true << WorkMode::Offline << 1;
        QTest::newRow("server settlement not kept") << true << WorkMode::Offline << 2;
        // Only settlements are tried in Both mode without the server. Documents are refused there,
        // as documentWritesAreRefusedWithoutAConnection shows.
        QTest::newRow("Both, unreachable: settlement made here") << true << WorkMode::Both << 0;
        QTest::newRow("Both, unreachable: server settlement not kept")
            << true << WorkMode::Both << 2;
    }
    void removalsWithoutTheServer()
    {
        QFETCH(bool, settlement);
        QFETCH(WorkMode, mode);
        QFETCH(int, held);
        const QString kind = settlement ? u"Settlement"_s : u"Doc"_s;
        // Uses the remote sources directly, so it asks the peer whatever work mode the test has
        // set.
        const auto onServer = [&](qint64 id) {
            return settlement ? QCoro::waitFor(SettlementRemoteSource().get(id)).data().has_value()
                              : QCoro::waitFor(DocRemoteSource().get(id)).data().has_value();
        };
        // An empty answer means there is no local row at all, which is different from a row marked
        // Deleted.
        const auto flagHere = [&](qint64 id) -> std::optional<SyncFlag> {
            if (settlement) {
                const auto row = SettlesLocalService().get(id).data();
                return row ? std::optional(row->syncFlag) : std::nullopt;
            }
            const auto row = DocsLocalService().get(id).data();
            return row ? std::optional(row->syncFlag) : std::nullopt;
        };
        qint64 id = 0;
        if (held != 0) {
            // Made on the server before the mode changes and past the repositories, so no local
            // copy exists yet. Case 2 goes on from exactly there.
            id = settlement
                ? QCoro::waitFor(SettlementRemoteSource().create(purchaseSettlement(7))).data()->id
                : QCoro::waitFor(DocRemoteSource().create(transfer(u"on the server"_s))).data()->id;
            QVERIFY(onServer(id));
        }
        m_mode = mode;
        // In Offline mode the server stays reachable, to show that the mode alone keeps the
        // removal local. In Both mode it is the lost connection that does so.
        connectionState().serverReachable.setValue(mode == WorkMode::Offline);
        if (held == 0) {
            // Created after the switch of mode, so the repository keeps the record here and gives
            // it a local id.
            id = settlement ? QCoro::waitFor(settlements().create(purchaseSettlement(7))).data()->id
                            : QCoro::waitFor(documents().create(transfer(u"here"_s))).data()->id;
            QVERIFY(isLocalId(id));
        } else if (held == 1) {
            if (settlement) {
                // Fetched from the peer, then changed through the repository. The changed record
                // keeps its server id and is stored as Updated, not as Added.
                Settle changed = *QCoro::waitFor(SettlementRemoteSource().get(id)).data();
                changed.subject = u"changed here"_s;
                QVERIFY(apiResultHasNoError(QCoro::waitFor(settlements().update(changed))));
            } else {
                Doc changed = *QCoro::waitFor(DocRemoteSource().get(id)).data();
                changed.subject = u"changed here"_s;
                QVERIFY(apiResultHasNoError(QCoro::waitFor(documents().update(changed))));
            }
            QCOMPARE(flagHere(id), SyncFlag::Updated);
        }
        // The counts begin again after the setup, so the Remove counts below belong to the removal
        // and the synchronisation alone.
        m_peer.reset();

        const auto removed = settlement ? apiResultHasNoError(QCoro::waitFor(settlements().remove(id)))
                                        : apiResultHasNoError(QCoro::waitFor(documents().remove(id)));
        QVERIFY(removed);
        QCOMPARE(m_peer.requestCount(kind + u"Remove"_s), 0);
        // The server never knew this record, so its row simply goes and there is nothing left to
        // synchronise.
        if (held == 0) {
            QCOMPARE(flagHere(id), std::nullopt);
            return;
        }
        // In case 2 there was no row before, so the removal itself has to store one for the
        // synchronisation to find.
        QCOMPARE(flagHere(id), SyncFlag::Deleted);
        if (!settlement) {
            const auto listed = QCoro::waitFor(documents().list(DocListFilter()));
            for (const Doc &d : *listed.data())
                QVERIFY(d.id != id);
        }

        // Back with the server, the synchronisation removes it there, and nothing waits.
        goOnline();
        // Queue mode is off and nothing has flipped the trigger, so the run is started by hand.
        QCoro::waitFor(OfflineSync().syncQueuedChanges());
        QCOMPARE(m_peer.requestCount(kind + u"Remove"_s), 1);
        QVERIFY(!onServer(id));
        QCOMPARE(flagHere(id), std::nullopt);
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
    }

    // Every remaining operation once, so that each text is one the server accepts.
    void everyOperationTheServerAccepts()
    {
        // An answer without an error but also without a value counts as a failure here.
        const auto ok = [](const auto &result) {
            return apiResultHasNoError(result) && result.data().has_value();
        };
        QVERIFY(ok(QCoro::waitFor(AccountRepository().get(1101001))));
        const CodingRepository codings;
        const auto rent = QCoro::waitFor(codings.get(7301));
        // Stops the test with the server's message before the value is read; reading an empty
        // optional would be undefined.
        QVERIFY2(rent.data(), qPrintable(rent.errorText().value_or(u"server error"_s)));
        Coding coding = *rent.data();
        coding.name = u"Rent of the shop"_s;
        QCOMPARE(QCoro::waitFor(codings.update(coding)).data()->name, coding.name);
        QVERIFY(ok(QCoro::waitFor(TransRepository().logs(TransListFilter()))));

        const DocRepository docs = documents();
        Doc doc = initDoc({.type = TransType::Transfer});
        doc.from = createTrans({.accountRef = 1101001, .codingRef = 1101, .creditor = 5});
        doc.to = createTrans({.accountRef = 1102001, .codingRef = 1102, .debtor = 5});
        doc.accountFromRef = 1101001;
        doc.accountToRef = 1102001;
        Doc made = *QCoro::waitFor(docs.create(doc)).data();
        made.subject = u"moved"_s;
        // The lines are taken from the answer, so the update sends the lines as the server
        // returned them and not the ones first built here. A missing line would give a default one
        // instead of an access out of range.
        made.from = made.items.value(0);
        made.to = made.items.value(1);
        QCOMPARE(QCoro::waitFor(docs.update(made)).data()->subject, made.subject);
        DocListFilter transfers;
        transfers.typerefs = {TransType::Transfer};
        QVERIFY(!QCoro::waitFor(docs.list(transfers)).data()->isEmpty());
        QVERIFY(ok(QCoro::waitFor(docs.remove(made.id))));

        const BankRepository banks;
        Bank bank = *QCoro::waitFor(banks.get(3)).data();
        bank.name = u"Mellat bank"_s;
        QVERIFY(ok(QCoro::waitFor(banks.update(bank))));
        QVERIFY(ok(QCoro::waitFor(banks.list(ListQueryArgs()))));
        QVERIFY(ok(QCoro::waitFor(banks.remove(bank))));

        const BankAccountRepository bankAccounts;
        BankAccount ba = createBankAccount();
        ba.bankRef = 1;
        ba.name = u"Deposit"_s;
        BankAccount madeBa = *QCoro::waitFor(bankAccounts.create(ba)).data();
        // Only the bank's reference was set, so the name in the answer was looked up from it.
        QCOMPARE(madeBa.bankName, u"Sepah"_s);
        madeBa.cardNumber = u"6037"_s;
        QVERIFY(ok(QCoro::waitFor(bankAccounts.update(madeBa))));
        QCOMPARE(QCoro::waitFor(bankAccounts.get(madeBa.id)).data()->cardNumber, u"6037"_s);
        QVERIFY(ok(QCoro::waitFor(bankAccounts.remove(madeBa))));

        const CashBoxRepository boxes;
        CashBox box = *QCoro::waitFor(boxes.get(2)).data();
        box.description = u"dollars"_s;
        QVERIFY(ok(QCoro::waitFor(boxes.update(box))));
        const auto listed = QCoro::waitFor(boxes.list());
        // Looks for the box by id and new description together, which shows that the list carries
        // the changed text and not only the single record.
        QVERIFY(std::any_of(listed.data()->begin(), listed.data()->end(), [](const CashBox &b) {
            return b.id == 2 && b.description == u"dollars"_s;
        }));
        QVERIFY(ok(QCoro::waitFor(boxes.remove(box))));

        Cash cash;
        cash.amount = 3;
        cash.date = DateTime(2025, 5, 5, 10, 0);
        Cash madeCash = *QCoro::waitFor(CashRemoteSource().create(cash)).data();
        // The change is made on the record the create returned, since the update needs the id the
        // server gave it.
        madeCash.amount = 4;
        QCOMPARE(QCoro::waitFor(CashRemoteSource().update(madeCash)).data()->amount, 4.0);
        QVERIFY(ok(QCoro::waitFor(CashRemoteSource().remove(madeCash.id))));

        const SettlementRepository settled = settlements();
        Settle s = *QCoro::waitFor(settled.create(createSettle({.type = TransType::Buy,
                                                                    .refID = 7}))).data();
        s.subject = u"paid"_s;
        QVERIFY(ok(QCoro::waitFor(settled.update(s))));
        QCOMPARE(QCoro::waitFor(settled.get(s.id)).data()->subject, s.subject);
        QVERIFY(ok(QCoro::waitFor(settled.remove(s.id))));
    }

private:
    static bool idsContain(const QList<Coding> &codings, qint64 id)
    {
        return std::any_of(codings.begin(), codings.end(),
                           [id](const Coding &c) { return c.id == id; });
    }
};

// Starts a core application without a window system. It provides the event loop that the waiting
// calls need.
QTEST_GUILESS_MAIN(TestAccountingRepositories)
#include "test_accounting_repositories.moc"
