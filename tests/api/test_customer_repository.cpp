// The customer repository against the development server and the real local store: where
// each call goes in every work mode, connection and sync state, what is mirrored, the
// refusals, and the push of the customers changed offline.

#include "repository_fixture.h"

#include "api/customer_repository.h"
#include "models/person_account.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Lets the data columns of roads() carry these enums in a QVariant. The macro has to stand outside
// any namespace, hence the qualified names.
Q_DECLARE_METATYPE(kv::WorkMode)
Q_DECLARE_METATYPE(kv::SyncState)

namespace {

// The refusal text in Persian, the language the tests compare in unless they switch it themselves.
const QString refusalFa = test::RepositoryFixture::refusalFa();

// A customer as it looks when nothing waits to be sent. Tests pass id 0 for a customer that is
// still to be created and a real id for a row put straight into the local store.
Customer localCopy(qint64 id, const QString &name)
{
    Customer c = createCustomer({.id = id, .name = name, .visitorRef = 0, .visitorName = {}});
    c.syncFlag = SyncFlag::NON;
    return c;
}

// Sorted, so lists from the server and from the device can be compared whatever their order. A
// failed result also gives an empty list, so callers check for failure or emptiness separately.
QList<qint64> idsOf(const ApiResult<QList<Customer>> &result)
{
    QList<qint64> ids;
    if (result.data()) {
        for (const Customer &c : *result.data())
            ids << c.id;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class TestCustomerRepository : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    // A reference into the fixture, so m_fixture has to stay declared above it: members are
    // initialised in the order of their declaration.
    test::PeerServer &m_peer = m_fixture.peer;
    CustomerRepository m_repo;
    // The repository's own local service, so a row added through it is the row the repository
    // reads, and what the repository stores can be checked directly.
    const CustomersLocalService &local() const { return m_repo.local(); }

    // A customer the server and the local copy both hold, for the removal of one row.
    Customer makeSharedCustomer(const QString &name)
    {
        // Goes straight to the remote source, past the repository, so the work mode set at the
        // time does not matter. The id is the server's. On failure the caller gets an empty
        // customer, which roads() catches by checking the id.
        const auto made = QCoro::waitFor(CustomerRemoteSource().create(localCopy(0, name)));
        if (!made.data())
            return {};
        Customer c = *made.data();
        // Marked as settled before it is stored, otherwise the copy could count as a change still
        // to be pushed.
        c.syncFlag = SyncFlag::NON;
        local().add(c);
        return c;
    }

    void setRoad(WorkMode mode, bool reachable, SyncState sync)
    {
        m_fixture.setRoad(mode, reachable, sync);
    }

    // Asks the server itself, whatever road is set, so a test in any mode can see what really
    // arrived there. The answer is capped at 100 rows.
    QList<qint64> serverIdsNamed(const QString &name)
    {
        CustomerListFilter filter;
        filter.contain = name;
        filter.take = 100;
        return idsOf(QCoro::waitFor(CustomerRemoteSource().list(filter)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }
    // Runs before each data row too, so every road starts from an empty local store.
    void init() { m_fixture.freshDatabase(); }

    // Closes the database of the finished row before init() makes the next one.
    void cleanup() { closeLocalDatabase(); }

    // Each row gives a mode, a connection and a sync state, and where reads, lists and writes must
    // then go: "server", "local" or "refused". The last column tells whether a server answer is
    // also written to the local store.
    void roads_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<SyncState>("sync");
        QTest::addColumn<QString>("reads"); // get, and the list with the last-visit flag
        QTest::addColumn<QString>("list"); // the list without the last-visit flag
        QTest::addColumn<QString>("writes"); // create, update, remove
        QTest::addColumn<bool>("mirrored");
        // Builds the row's name from its first three values, so a failure names the exact
        // combination.
        auto row = [](WorkMode mode, bool reachable, SyncState sync, const char *reads,
                      const char *list, const char *writes, bool mirrored) {
            QTest::addRow("%s, %s, %s", qPrintable(enumName(mode)),
                          reachable ? "reachable" : "unreachable", qPrintable(enumName(sync)))
                << mode << reachable << sync << QString::fromLatin1(reads)
                << QString::fromLatin1(list) << QString::fromLatin1(writes) << mirrored;
        };
        // Outside of a reachable Both mode the sync state makes no difference, so these five roads
        // are repeated for all three states. Without a connection, reads fall back to the local
        // store, while writes outside Offline mode are refused and not queued.
        for (const SyncState sync : {SyncState::OFFLINE, SyncState::ONLINE, SyncState::SYNCING}) {
            row(WorkMode::Offline, true, sync, "local", "local", "local", false);
            row(WorkMode::Offline, false, sync, "local", "local", "local", false);
            row(WorkMode::Both, false, sync, "local", "local", "refused", false);
            row(WorkMode::Online, false, sync, "local", "local", "refused", false);
            row(WorkMode::Online, true, sync, "server", "server", "server", false);
        }
        // With Both and a connection the plain list still comes from the device although a single
        // customer comes from the server. Mirroring happens in the ONLINE sync state alone. With
        // these three the table has 5 * 3 + 3 = 18 rows.
        row(WorkMode::Both, true, SyncState::ONLINE, "server", "local", "server", true);
        row(WorkMode::Both, true, SyncState::SYNCING, "server", "local", "server", false);
        row(WorkMode::Both, true, SyncState::OFFLINE, "server", "local", "server", false);
    }

    void roads()
    {
        QFETCH(WorkMode, mode);
        QFETCH(bool, reachable);
        QFETCH(SyncState, sync);
        QFETCH(QString, reads);
        QFETCH(QString, list);
        QFETCH(QString, writes);
        QFETCH(bool, mirrored);

        // Made before the reset below, so its own CustomerCreate request is not counted against
        // the road under test.
        const Customer victim = makeSharedCustomer(u"To be removed"_s);
        QVERIFY(victim.id > 0);
        // The local names differ from the server's names for the same ids, so the name in an
        // answer tells where it was read.
        local().add(localCopy(2, u"local 2"_s));
        local().add(localCopy(3, u"local 3"_s));
        m_peer.reset();
        setRoad(mode, reachable, sync);

        // get
        const auto got = QCoro::waitFor(m_repo.repoGetCustomer(2));
        QVERIFY(apiResultHasNoError(got));
        // The request count proves the road and the name proves the source. A call that asked the
        // server but answered from the device would pass one check and fail the other.
        QCOMPARE(m_peer.requestCount(u"Customer"_s), reads == u"server"_s ? 1 : 0);
        QCOMPARE(got.data()->name, reads == u"server"_s ? u"کاوە ئەحمەد"_s : u"local 2"_s);
        // When mirrored, the fetched customer overwrites the local one, otherwise the old local
        // name stays even though the caller got the server's.
        QCOMPARE(local().getbyid(2)->name, mirrored ? u"کاوە ئەحمەد"_s : u"local 2"_s);
        QCOMPARE(local().getbyid(2)->syncFlag, SyncFlag::NON); // a fetched copy waits for nothing

        // list, without and with the last-visit flag
        CustomerListFilter filter;
        filter.take = 100;
        // Written in ascending order because idsOf sorts. The id the server gave the removable
        // customer is the highest of the three.
        const QList<qint64> localIds {2, 3, victim.id};
        const auto listed = QCoro::waitFor(m_repo.repoListCustomers(filter));
        QVERIFY(apiResultHasNoError(listed));
        QCOMPARE(m_peer.requestCount(u"Customers"_s), list == u"server"_s ? 1 : 0);
        // Id 5 is not among the three rows stored here, so finding it shows that the list is the
        // server's.
        if (list == u"local"_s)
            QCOMPARE(idsOf(listed), localIds);
        else
            QVERIFY(idsOf(listed).contains(5));
        // Asking for the last visit moves the list onto the road of the single read, which matters
        // in Both mode.
        filter.lastVisit = true;
        const auto visited = QCoro::waitFor(m_repo.repoListCustomers(filter));
        QVERIFY(apiResultHasNoError(visited));
        // The count runs on from the first list. In Online mode it is 1 + 1 = 2, in Both mode with
        // a connection 0 + 1 = 1, and on the local roads 0.
        QCOMPARE(m_peer.requestCount(u"Customers"_s),
                 (list == u"server"_s ? 1 : 0) + (reads == u"server"_s ? 1 : 0));
        // A mirrored list stores all the customers it returned, and these cover the three local
        // rows, so the sizes agree. Otherwise the three rows of the setup are still alone.
        QCOMPARE(local().count(), mirrored ? idsOf(visited).size() : 3);

        // create
        const qint64 before = local().count();
        const auto created = QCoro::waitFor(m_repo.repoCreateCustomer(localCopy(0, u"Neu"_s)));
        QCOMPARE(m_peer.requestCount(u"CustomerCreate"_s), writes == u"server"_s ? 1 : 0);
        // A refusal is a Failure with a text and leaves the store as it was, so no half-made
        // customer stays behind.
        if (writes == u"refused"_s) {
            QCOMPARE(created.variant(), ApiResult<Customer>::Variant::Failure);
            QCOMPARE(created.errorText(), refusalFa);
            QCOMPARE(local().count(), before);
        } else if (writes == u"local"_s) {
            // A customer made on the device gets an id from the local range and the Added mark,
            // which is how the push finds it later.
            QVERIFY(isLocalId(created.data()->id));
            QCOMPARE(local().getbyid(created.data()->id)->syncFlag, SyncFlag::Added);
        } else {
            // The server gives the id. The new customer is found on the device only when the road
            // mirrors.
            QVERIFY(apiResultHasNoError(created));
            QVERIFY(!isLocalId(created.data()->id));
            QCOMPARE(local().getbyid(created.data()->id).has_value(), mirrored);
        }

        // update
        Customer edited = *local().getbyid(3);
        edited.name = u"Edited"_s;
        const auto updated = QCoro::waitFor(m_repo.repoUpdateCustomer(edited));
        QCOMPARE(m_peer.requestCount(u"CustomerUpdate"_s), writes == u"server"_s ? 1 : 0);
        const Customer three = *local().getbyid(3);
        if (writes == u"refused"_s) {
            QCOMPARE(updated.errorText(), refusalFa);
            QCOMPARE(three.name, u"local 3"_s);
        } else if (writes == u"local"_s) {
            // The local change is marked Updated, so it is pushed as an update and not as a new
            // customer.
            QCOMPARE(three.name, u"Edited"_s);
            QCOMPARE(three.syncFlag, SyncFlag::Updated);
        } else {
            // The server already has the change, so the mark stays NON either way. Without
            // mirroring the device keeps its old name.
            QCOMPARE(updated.data()->name, u"Edited"_s);
            QCOMPARE(three.name, mirrored ? u"Edited"_s : u"local 3"_s);
            QCOMPARE(three.syncFlag, SyncFlag::NON);
        }

        // remove
        const auto removed = QCoro::waitFor(m_repo.repoRemoveCustomer(victim));
        QCOMPARE(m_peer.requestCount(u"CustomerRemove"_s), writes == u"server"_s ? 1 : 0);
        const auto kept = local().getbyid(victim.id);
        if (writes == u"refused"_s) {
            QCOMPARE(removed.errorText(), refusalFa);
            // The refused removal must not leave a Deleted mark, or a later push would remove the
            // customer after all.
            QCOMPARE(kept->syncFlag, SyncFlag::NON);
        } else if (writes == u"local"_s) {
            QCOMPARE(kept->syncFlag, SyncFlag::Deleted); // kept until the server is told
        } else {
            QVERIFY(apiResultHasNoError(removed));
            // The local row goes only when the road mirrors. On the other server roads it stays,
            // although the server no longer has the customer.
            QCOMPARE(kept.has_value(), !mirrored);
        }
    }

    void refusalInKurdish()
    {
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Ku));
        setRoad(WorkMode::Online, false, SyncState::ONLINE);
        const auto refused = QCoro::waitFor(m_repo.repoCreateCustomer(localCopy(0, u"x"_s)));
        // Switched back before the comparison, because a failing QCOMPARE leaves the function at
        // once and would leave Kurdish set for the tests after it. It also shows that the text was
        // fixed when the call was refused.
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
        QCOMPARE(refused.errorText(), u"هێڵی ئینتەرنێت بپشکنە!"_s);
    }

    // A failed server list is an error the paged list shows, never an empty page.
    void serverErrorIsAnErrorState()
    {
        setRoad(WorkMode::Online, true, SyncState::ONLINE);
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"Customers"_s},
                                      {u"message"_s, u"boom"_s}}}});
        const auto listed = QCoro::waitFor(m_repo.repoListCustomers(CustomerListFilter()));
        // A server error is the Error variant, unlike the refusal without a connection, which is a
        // Failure.
        QCOMPARE(listed.variant(), ApiResult<QList<Customer>>::Variant::Error);
        // Having no list at all is what sets this apart from a successful answer with no rows.
        QVERIFY(!listed.data());
    }

    // The device's copy answers a page of 1 000 in parts with a turn of the event loop between
    // them, so a picker's keys are not held for the whole page; the rows are the page's own,
    // in its order, the last page's short end included.
    void localPageYieldsBetweenItsParts()
    {
        // The plain list is read from the device on this road, so the test measures the local read
        // even though the server is reachable.
        setRoad(WorkMode::Both, true, SyncState::ONLINE);
        QList<Customer> stored;
        for (int i = 1; i <= 2450; ++i)
            stored << localCopy(i, u"Customer %1"_s.arg(i));
        QVERIFY(local().save(stored).data());
        // Does not sort, unlike idsOf, because the order of the page is part of what is checked.
        const auto inOrder = [](const ApiResult<QList<Customer>> &result) {
            QList<qint64> ids;
            for (const Customer &c : result.data().value_or(QList<Customer>()))
                ids << c.id;
            return ids;
        };
        // Pages count from 1. The 2450 customers make two pages of 1000 and a last one of 450.
        for (const qint64 page : {1, 2, 3}) {
            CustomerListFilter filter;
            filter.take = 1000;
            filter.page = page;
            // The same page read directly and in one piece, as the measure for the one read in
            // parts.
            const QList<qint64> whole = inOrder(local().gets(filter));
            int turns = 0;
            QTimer ticks;
            // A timer with interval 0 fires whenever the event loop gets a turn. A read that never
            // gave way would finish before the loop ran, and the count would stay 0.
            ticks.setInterval(0);
            connect(&ticks, &QTimer::timeout, this, [&turns] { ++turns; });
            ticks.start();
            const QList<qint64> listed = inOrder(QCoro::waitFor(m_repo.repoListCustomers(filter)));
            ticks.stop();
            QCOMPARE(whole.size(), page < 3 ? 1000 : 450);
            QCOMPARE(listed, whole);
            QVERIFY2(turns > 0, "the page was read in one go");
        }
    }

    // The same filter gives the same customers from the server and from the local copy.
    void offlineListAppliesTheServersConditions()
    {
        CustomerListFilter all;
        all.take = 100;
        setRoad(WorkMode::Online, true, SyncState::ONLINE);
        // All the server's customers are copied to the device first, so any difference below comes
        // from the filter and not from the data.
        const auto everyone = QCoro::waitFor(m_repo.repoListCustomers(all));
        QVERIFY(local().save(*everyone.data()).data());
        QList<CustomerListFilter> filters;
        // Seven copies of the plain filter, each then given a single condition, so a mismatch
        // points to that condition.
        for (int i = 0; i < 7; ++i)
            filters << all;
        filters[0].contain = u"ab"_s;
        filters[1].states = {CustomerStateType::DEBTOR};
        filters[2].catRef = 0;
        filters[3].type = 2;
        filters[4].dateRange = DateRange(DateTime(2026, 1, 1), DateTime(2026, 7, 1));
        filters[5].updateDate = DateTime(2026, 11, 15);
        filters[6].intervalDays = 30;
        for (const CustomerListFilter &f : filters) {
            setRoad(WorkMode::Online, true, SyncState::ONLINE);
            const auto server = QCoro::waitFor(m_repo.repoListCustomers(f));
            setRoad(WorkMode::Offline, true, SyncState::ONLINE);
            const auto offline = QCoro::waitFor(m_repo.repoListCustomers(f));
            // Without this, a filter that matches no one, or two failed lists, would pass the
            // comparison as two empty lists.
            QVERIFY(!idsOf(server).isEmpty());
            QCOMPARE(idsOf(offline), idsOf(server));
        }
    }

    // Customers changed in Offline mode reach the server once, without their local ids.
    void offlineChangesArePushed()
    {
        // Customer 3 and the one to be removed are known to the server, so their offline changes
        // have something to act on there.
        local().add(localCopy(3, u"مریم رضایی"_s));
        const Customer victim = makeSharedCustomer(u"Pushed removal"_s);
        // Clears the count of the create made for the setup, as the test goes on to check that
        // none is sent while offline.
        m_peer.reset();
        setRoad(WorkMode::Offline, true, SyncState::ONLINE);
        const Customer sale
            = *QCoro::waitFor(m_repo.repoCreateCustomer(localCopy(0, u"Offline sale"_s))).data();
        // Created and removed again before any push. The server never knew it, so there is nothing
        // to tell it.
        const Customer dropped
            = *QCoro::waitFor(m_repo.repoCreateCustomer(localCopy(0, u"Never sent"_s))).data();
        Customer edited = *local().getbyid(3);
        edited.tel = u"0211111"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_repo.repoUpdateCustomer(edited))));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_repo.repoRemoveCustomer(victim))));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_repo.repoRemoveCustomer(dropped))));
        QVERIFY(!local().getbyid(dropped.id)); // still Added: gone at once
        QCOMPARE(m_peer.requestCount(u"CustomerCreate"_s), 0);

        // Back online. A record with a local id stays local while it waits to be pushed.
        setRoad(WorkMode::Both, true, SyncState::ONLINE);
        // Keeps the local id. The update therefore goes to the store even in Both mode, and the
        // mark stays Added, so the push creates the customer with the new number and does not
        // update an id the server has never seen.
        Customer renamed = sale;
        renamed.mobile = u"0750123"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_repo.repoUpdateCustomer(renamed))));
        QCOMPARE(m_peer.requestCount(u"CustomerUpdate"_s), 0);
        QCOMPARE(local().getbyid(sale.id)->syncFlag, SyncFlag::Added);

        // A first push that was cut off after the server made the customer.
        const QString key = pushKeyFor(localDatabase(), u"Customers"_s, sale.id);
        QVERIFY(QCoro::waitFor(CustomerRemoteSource().create(renamed, key)).data());

        const OfflinePushReport report = QCoro::waitFor(pushOfflineCustomers());
        QVERIFY2(report.ok(), qPrintable(report.failures.join(u"; "_s)));
        // One create, one update of customer 3 and one removal. The customer dropped while offline
        // adds nothing.
        QCOMPARE(report.sent, 3);
        const QList<qint64> onServer = serverIdsNamed(u"Offline sale"_s);
        QCOMPARE(onServer.size(), 1); // once, though sent twice
        // Maps the local id to the server's, so that whatever still refers to the old id can be
        // moved over.
        QCOMPARE(report.newIds.value(sale.id), onServer.first());
        // The row changes its id on the device: the old one is gone, and the data is found under
        // the new one with nothing left to send.
        QVERIFY(!local().getbyid(sale.id));
        QCOMPARE(local().getbyid(onServer.first())->mobile, u"0750123"_s);
        QCOMPARE(local().getbyid(onServer.first())->syncFlag, SyncFlag::NON);
        // Read from the server, as the local row would show the new number even if it had never
        // been sent.
        const auto three = QCoro::waitFor(CustomerRemoteSource().get(3));
        QCOMPARE(three.data()->tel, u"0211111"_s);
        QCOMPARE(local().getbyid(3)->syncFlag, SyncFlag::NON);
        QVERIFY(serverIdsNamed(u"Pushed removal"_s).isEmpty());
        QVERIFY(!local().getbyid(victim.id));
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);

        m_peer.reset();
        // A second push finds no marks and sends nothing, so repeating it does no harm to
        // customers already sent.
        const OfflinePushReport again = QCoro::waitFor(pushOfflineCustomers());
        QCOMPARE(again.sent, 0);
        QCOMPARE(m_peer.requestCount(u"CustomerCreate"_s), 0);
    }

    // A saved document's person account reaches the local customer behind it, in either of
    // its forms; another account reaches no one.
    void accountRefresh_data()
    {
        // An account in another currency carries the currency as one more digit at the end.
        // Without its last 2, 1103000122 is 110300012, the account of customer 12. In the same way
        // 1103000012 leaves 110300001, which is customer 1 and not 12.
        QTest::addColumn<qint64>("account");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<qint64>("reached"); // 0: no one
        QTest::newRow("customer 12's account") << qint64(110300012) << false << qint64(12);
        QTest::newRow("its account in currency 2") << qint64(1103000122) << false << qint64(12);
        QTest::newRow("customer 1's in currency 2") << qint64(1103000012) << false << qint64(1);
        QTest::newRow("another chart") << qint64(1104000012) << false << qint64(0);
        QTest::newRow("a cash box") << qint64(5) << false << qint64(0);
        // The number 77 says nothing about a customer. The table and id written on the account
        // lead to customer 12 instead.
        QTest::newRow("flagged, outside the ranges") << qint64(77) << true << qint64(12);
    }
    void accountRefresh()
    {
        QFETCH(qint64, account);
        QFETCH(bool, flagged);
        QFETCH(qint64, reached);
        Customer twelve = localCopy(12, u"Twelve"_s);
        // Marked as waiting to be sent, so the last check can tell whether the refresh wrongly
        // clears or changes the mark.
        twelve.syncFlag = SyncFlag::Added;
        local().add(twelve);
        local().add(localCopy(1, u"One"_s));
        // A notifier of the test's own, so what it holds afterwards can only come from this
        // refresh.
        CustomerResultNotifier published;
        Account person = createAccount(account, u"Person"_s);
        if (flagged) {
            person.refTable = TransType::Customer;
            person.refID = 12;
        }
        person.remain = -4200;
        refreshCustomerAccount(person, published, local());
        // Both customers are checked each time: one must have the new balance and the other still
        // 0, so a balance given to the wrong customer is caught.
        for (const qint64 id : {qint64(1), qint64(12)})
            QCOMPARE(local().getbyid(id)->account.remain, id == reached ? -4200.0 : 0.0);
        // The balance is taken from the account passed in, and the server is not asked for the
        // customer again.
        QCOMPARE(m_peer.requestCount(u"Customer"_s), 0);
        // When no customer is behind the account, nothing may be published either. The checks
        // below need the published customer, so the test ends here.
        if (!reached) {
            QVERIFY(!published.state().data());
            return;
        }
        QCOMPARE(published.state().actionType, ActionType::UPDATE);
        QCOMPARE(published.state().data()->id, reached);
        QCOMPARE(published.state().data()->account.remain, -4200.0);
        // A balance is not a change to send: the mark stays.
        QCOMPARE(local().getbyid(reached)->syncFlag, reached == 12 ? SyncFlag::Added : SyncFlag::NON);
    }

    // The server numbers a new customer's account as the client reads it back: the account
    // of the customer it was made for.
    void serverNumbersTheAccount()
    {
        setRoad(WorkMode::Both, true, SyncState::ONLINE);
        const auto made = QCoro::waitFor(m_repo.repoCreateCustomer(localCopy(0, u"Numbered"_s)));
        QVERIFY2(made.data(), qPrintable(made.errorText().value_or(QString())));
        const qint64 id = made.data()->id;
        // The number is checked in both directions: from the id to the account, and from the
        // account back to the id.
        QCOMPARE(made.data()->accountRef, personAccountId(id));
        QCOMPARE(made.data()->account.id, personAccountId(id));
        QCOMPARE(customerIdOfAccount(made.data()->accountRef), id);
        // Read again from the server, to show that the number is stored there and not just part of
        // the answer to the create.
        const auto read = QCoro::waitFor(CustomerRemoteSource().get(id));
        QCOMPARE(read.data()->accountRef, personAccountId(id));

        // The sample customers and those the server makes up for a larger shop.
        CustomerListFilter filter;
        filter.take = 1000;
        // Counted after the create above, so the new customer is included. The bound of 1000 has
        // to stay above the total, or the sizes below would be cut off.
        const qsizetype before = QCoro::waitFor(CustomerRemoteSource().list(filter)).data()->size();
        // The number to grow to is a total and not an addition: asking for before + 3 gives three
        // more customers.
        m_peer.control({{u"customers"_s, QJsonObject {{u"grow"_s, before + 3}}}});
        const auto all = QCoro::waitFor(CustomerRemoteSource().list(filter));
        QCOMPARE(all.data()->size(), before + 3);
        QJsonArray grown;
        for (const Customer &c : *all.data()) {
            QCOMPARE(customerIdOfAccount(c.accountRef), c.id);
            // The customers made up by the server get ids above the one just created, which is how
            // exactly these three are picked out.
            if (c.id > id)
                grown.append(c.id);
        }
        QCOMPARE(grown.size(), 3);
        // The server runs on for the tests that follow, so the extra customers are taken away
        // again.
        m_peer.control({{u"customers"_s, QJsonObject {{u"remove"_s, grown}}}});
    }

    // A row the server refuses stays marked, and the others still go.
    void refusedPushKeepsTheRow()
    {
        setRoad(WorkMode::Offline, true, SyncState::ONLINE);
        // An id the server does not have. Updating it offline works, as it concerns the local row
        // alone, and leaves the mark that makes the push try it.
        Customer ghost = localCopy(987654, u"Unknown to the server"_s);
        local().add(ghost);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_repo.repoUpdateCustomer(ghost))));
        const Customer made
            = *QCoro::waitFor(m_repo.repoCreateCustomer(localCopy(0, u"Goes anyway"_s))).data();
        setRoad(WorkMode::Both, true, SyncState::ONLINE);
        const OfflinePushReport report = QCoro::waitFor(pushOfflineCustomers());
        // One row sent and one failed: the refusal is reported and does not stop the run.
        QCOMPARE(report.sent, 1);
        QCOMPARE(report.failures.size(), 1);
        // Still marked, so the change is not lost and the row goes on waiting.
        QCOMPARE(local().getbyid(987654)->syncFlag, SyncFlag::Updated);
        QVERIFY(report.newIds.contains(made.id));
    }
};

// An event loop without windows is enough for the coroutines and the timer used here.
QTEST_GUILESS_MAIN(TestCustomerRepository)
#include "test_customer_repository.moc"
