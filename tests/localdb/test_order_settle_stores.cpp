// The local invoices, settlements and journal documents, and the two guarantees of the local
// database they rest on: a nested write that fails undoes only itself, and two live reads of
// the same query do not disturb each other.

#include "../support/sync_documents.h"
#include "localdb/collection.h"
#include "localdb/stores/orders_local_service.h"
#include "localdb/stores/settle_doc_stores.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Makes TransType known to Qt's meta-type system, which test data columns of that type go through.
// The macro has to stand at global scope.
Q_DECLARE_METATYPE(kv::TransType)

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// The first id a collection hands out in a new database. Collections count separately, so the
// first invoice, line, settlement and document all get this same number.
constexpr qint64 first = localIdBase + 1;

// An id of 0 leaves the choice to add, which then assigns the next local id.
Settle settle(qint64 id, TransType type, qint64 refID, SyncFlag flag = SyncFlag::NON)
{
    Settle s = createSettle({.id = id, .type = type, .refID = refID});
    s.syncFlag = flag;
    return s;
}

} // namespace

// Checks the local services together on one database. Adding an invoice through orders also writes
// its line and its settlement, so the tests act through one service and read the effects through
// the others. Some go below the services, to Collection or LocalDatabase, where the rule under
// test belongs to storage itself.
class TestOrderSettleStores : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir so that it is destroyed first: the database closes before its directory
    // is deleted.
    std::unique_ptr<LocalDatabase> m_db;

    OrdersLocalService orders() const { return OrdersLocalService(m_db.get()); }
    SettlesLocalService settles() const { return SettlesLocalService(m_db.get()); }
    DocsLocalService docs() const { return DocsLocalService(m_db.get()); }
    TranssLocalService lines() const { return TranssLocalService(m_db.get()); }

    // Returns the copy that add gave back, with its ids filled in, not the sample. A failure ends
    // the run through qFatal, because QVERIFY leaves a function with a plain return and cannot be
    // used in one that returns a value.
    Order addInvoice(SyncFlag flag = SyncFlag::Added)
    {
        Order o = test::sampleInvoice(1);
        o.syncFlag = flag;
        const ApiResult<Order> stored = orders().add(o);
        if (!stored.data())
            qFatal("add failed");
        return *stored.data();
    }

private Q_SLOTS:
    void init()
    {
        // Closes the old database first, since assigning m_dir on the next line deletes the
        // directory it lives in.
        m_db.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<LocalDatabase>(m_dir->path(), localCollectionSchemas());
    }

    void addStoresLineSettlementAndInvoice()
    {
        const Order stored = addInvoice();
        // transID names the line and docRef the settlement. All three numbers are equal only
        // because each collection starts its own count.
        QCOMPARE(stored.id, first);
        QCOMPARE(stored.transID, first);
        QCOMPARE(stored.docRef, first);
        QVERIFY(!stored.idempotencyKey.isEmpty());
        const Trans line = *lines().get(first).data();
        QCOMPARE(line.idRef, first);
        QCOMPARE(line.type, TransType::Sell);
        const Settle s = *settles().get(first).data();
        // Only the invoice carries the Added flag; the settlement written along with it is stored
        // as NON.
        QCOMPARE(s.syncFlag, SyncFlag::NON);
        QCOMPARE(s.refID, first);
        QCOMPARE(s.type, TransType::Sell);
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items[0].transactionRef, first);
        QCOMPARE(s.items[0].creditor, 500.0);
        const Order read = *orders().get(first).data();
        QCOMPARE(read.syncFlag, SyncFlag::Added);
        QCOMPARE(read.idempotencyKey, stored.idempotencyKey);
    }

    // The remainder of an invoice stored here is settled on the side of its kind: goods in (a
    // purchase, a customer's return) on the debtor side, every other kind on the creditor side.
    void remainderSide_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<double>("debtor");
        QTest::addColumn<double>("creditor");
        QTest::newRow("sale") << TransType::Sell << 0.0 << 200.0;
        QTest::newRow("pre-invoice") << TransType::PreSell << 0.0 << 200.0;
        QTest::newRow("return to a supplier") << TransType::RevertBuy << 0.0 << 200.0;
        QTest::newRow("purchase") << TransType::Buy << 200.0 << 0.0;
        QTest::newRow("customer's return") << TransType::RevertSell << 200.0 << 0.0;
    }
    void remainderSide()
    {
        QFETCH(TransType, type);
        QFETCH(double, debtor);
        QFETCH(double, creditor);
        Order o = test::sampleInvoice(2, {}, 400);
        o.type = type;
        // The expected 200 is this remainder, not the 400 passed to the sample.
        o.remainAmount = 200;
        const Order stored = *orders().add(o).data();
        const Settle s = *settles().get(stored.docRef).data();
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items[0].debtor, debtor);
        QCOMPARE(s.items[0].creditor, creditor);
        // With a single item, the settlement's sums have to equal that item's two sides: a
        // purchase gives 200 and 0, a sale 0 and 200.
        QCOMPARE(s.sumDebtor, debtor);
        QCOMPARE(s.sumCreditor, creditor);
    }

    // The three rows are one write: a failure on the way leaves none of them.
    void addStoresNothingWhenAPartFails()
    {
        // Dropping the table under the open database makes the settlement's part fail while lines
        // and invoices can still be written, so an empty count for both shows the rollback.
        m_db->connection().exec(u"DROP TABLE \"Settle\""_s);
        const ApiResult<Order> result = orders().add(test::sampleInvoice(1));
        QVERIFY(!result.data());
        QCOMPARE(lines().count(), 0);
        QCOMPARE(orders().count(), 0);
    }

    // A queued invoice whose lines carry an order of id 0 still reads back.
    void everyStoredInvoiceReadsBack()
    {
        Order o = test::sampleInvoice(1);
        Order nested = test::sampleInvoice(2);
        // Ends the nesting at one level: an invoice, its line, and an invoice inside that line
        // with no lines of its own.
        nested.items.clear();
        o.items[0].order = Nested<Order>(nested);
        o.syncFlag = SyncFlag::Added;
        QVERIFY(orders().add(o).data());
        const ApiResult<QList<Order>> page = orders().gets(1, 20);
        // The error text is printed on failure, so a row that cannot be read back tells why.
        QVERIFY2(page.data(), qPrintable(page.errorText().value_or(QString())));
        QCOMPARE(page.data()->size(), 1);
        QCOMPARE(orders().toSync().data()->size(), 1);
    }

    // A row is stored as the copy read before it, and not once anything of it changed, down to
    // an embedded line or an unset optional; a removed row is no row.
    void storedAsTellsAnEdit()
    {
        // Working on the collection bypasses the service: put stores the row exactly as given,
        // where update would adjust its flag.
        const Collection<Order> invoices = orders().collection();
        Order o = test::sampleInvoice(1);
        o.syncFlag = SyncFlag::Added;
        // As the synchronisation reads it.
        const Order read = *invoices.get(orders().add(o).data()->id);
        QCOMPARE(invoices.storedAs(read), std::optional<bool>(true));
        // Each edit touches one thing only: a text, a quantity inside an embedded line, a cent on
        // an amount, the flag. A comparison that left out any of them would still answer true
        // below.
        for (const auto &edit : std::initializer_list<std::function<void(Order &)>> {
                 [](Order &e) { e.description += u"!"_s; },
                 [](Order &e) { e.items[0].productQuantity.quantity = 3; },
                 [](Order &e) { e.sumPrice += 0.01; },
                 [](Order &e) { e.syncFlag = SyncFlag::Updated; }}) {
            Order edited = read;
            edit(edited);
            invoices.put(edited);
            QCOMPARE(invoices.storedAs(read), std::optional<bool>(false));
            QCOMPARE(invoices.storedAs(edited), std::optional<bool>(true));
            // Puts the first copy back, so the next edit again differs from the stored row in one
            // thing only.
            invoices.put(read);
        }
        // A removal has to change the generation, by whatever amount. storedAs then answers with
        // no value, which is neither true nor false, because there is no row to compare with.
        const quint64 before = invoices.generation();
        invoices.remove(read.id);
        QVERIFY(invoices.generation() != before);
        QCOMPARE(invoices.storedAs(read), std::nullopt);

        const Collection<Doc> documents = docs().collection();
        const Doc doc = *documents.get(docs().add(test::sampleCashDoc(2)).data()->id);
        QCOMPARE(documents.storedAs(doc), std::optional<bool>(true));
        // Unsetting the subject below proves something only if the sample has one to begin with.
        QVERIFY(doc.subject.has_value());
        Doc edited = doc;
        edited.subject = std::nullopt;
        documents.put(edited);
        QCOMPARE(documents.storedAs(doc), std::optional<bool>(false));
        QCOMPARE(documents.storedAs(edited), std::optional<bool>(true));
    }

    void updateKeepsAddedAndRewritesTheLine()
    {
        Order stored = addInvoice();
        stored.sumPrice = stored.realsum = 3000;
        // Both updates pass false, and the flag is still worked out: Added stays, because the
        // invoice is still new to the server, while the NON invoice further down becomes Updated.
        QCOMPARE(orders().update(stored, false).data()->syncFlag, SyncFlag::Added);
        // The existing line is rewritten under its old id: its debtor follows the new sum and the
        // count stays at 1.
        QCOMPARE(lines().get(first).data()->debtor, 3000.0);
        QCOMPARE(lines().count(), 1);

        Order server = addInvoice(SyncFlag::NON);
        QCOMPARE(orders().update(server, false).data()->syncFlag, SyncFlag::Updated);
        QCOMPARE(orders().get(server.id).data()->syncFlag, SyncFlag::Updated);
    }

    void removal_data()
    {
        // The flag travels as an int and is cast back in the test, so the column needs no
        // meta-type for SyncFlag.
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("orderKept");
        QTest::addColumn<bool>("settlementKept");
        QTest::newRow("Added invoice goes whole") << int(SyncFlag::Added) << false << false;
        QTest::newRow("Updated invoice kept, Deleted") << int(SyncFlag::Updated) << true << true;
    }
    void removal()
    {
        QFETCH(int, flag);
        QFETCH(bool, orderKept);
        QFETCH(bool, settlementKept);
        const Order stored = addInvoice(SyncFlag(flag));
        QVERIFY(apiResultHasNoError(orders().delSafe(stored)));
        QCOMPARE(orders().get(stored.id).data().has_value(), orderKept);
        // The line shares the invoice's fate: erased along with an Added invoice, kept with one
        // that is only marked Deleted. Its id is first in both cases, because each data row starts
        // with a new database.
        QCOMPARE(lines().get(first).data().has_value(), orderKept);
        QCOMPARE(settles().get(first).data().has_value(), settlementKept);
        // Only a kept invoice has a flag to look at; for an erased one data() is empty and must
        // not be dereferenced.
        if (orderKept)
            QCOMPARE(orders().get(stored.id).data()->syncFlag, SyncFlag::Deleted);
    }

    void removeWithoutSettlementKeepsIt()
    {
        const Order stored = addInvoice();
        // The false keeps the settlement, which delSafe would have erased along with an Added
        // invoice. Its id can still be looked up through the docRef of the returned copy.
        QVERIFY(apiResultHasNoError(orders().localRemoveOrder(stored, false)));
        QCOMPARE(orders().count(), 0);
        QCOMPARE(lines().count(), 0);
        QVERIFY(settles().get(stored.docRef).data());
    }

    void getByRefMatchesKindAndReference()
    {
        // Both settlements refer to 77 and differ only in kind. The Instalment one is stored first
        // and gets the id first, so a search by reference alone could return the wrong row; the
        // Sell one is first + 1.
        settles().add(settle(0, TransType::Instalment, 77));
        settles().add(settle(0, TransType::Sell, 77));
        const ApiResult<Settle> found = settles().getByRef(TransType::Sell, 77);
        QVERIFY(found.data());
        QCOMPARE(found.data()->id, first + 1);
        QVERIFY(!settles().getByRef(TransType::Buy, 77).data());
    }

    void relinkMovesTheInvoiceSettlement()
    {
        const Order stored = addInvoice();
        // The arguments are the current id, the new id, the new refID and the transaction
        // reference for the settlement's own lines. The row moves: it is written under 4711 and
        // removed from its old id, which lives on in idLocal so that findByLocalId can still lead
        // from the old id to the new one.
        const ApiResult<Settle> read = settles().relinkItem(stored.docRef, 4711, 900, first);
        QVERIFY(read.data());
        QVERIFY(!settles().get(stored.docRef).data());
        const Settle moved = *settles().get(4711).data();
        QCOMPARE(moved.refID, 900);
        QCOMPARE(moved.syncFlag, SyncFlag::Updated);
        QCOMPARE(moved.idLocal, stored.docRef);
        QVERIFY(moved.items.isEmpty());
        QCOMPARE(settles().findByLocalId(stored.docRef).data()->id, 4711);
    }

    void relinkRepointsItsOwnLines()
    {
        Settle s = settle(0, TransType::Sell, 5);
        // docRef has to be the settlement's own id before add has assigned it. That works because
        // the database is new and the id will be first.
        SettleItem own {.row = 2, .docRef = first, .debtor = 10, .transactionRef = 0};
        SettleItem other {.row = 3, .docRef = 99, .debtor = 20, .transactionRef = 8};
        s.items = {own, other};
        settles().add(s);
        // A new id of 0 means there is no server id, so the settlement moves to the next local id,
        // first + 1. The line that pointed at the old id follows it and takes 555 as its
        // transaction; the line pointing at 99 belongs elsewhere and keeps its docRef.
        QVERIFY(settles().relinkItem(first, 0, 6, 555).data());
        const Settle moved = *settles().get(first + 1).data();
        QCOMPARE(moved.syncFlag, SyncFlag::Added); // moved to no server id: new to the server
        QCOMPARE(moved.items.size(), 2);
        QCOMPARE(moved.items[0].docRef, first + 1);
        QCOMPARE(moved.items[0].transactionRef, 555);
        QCOMPARE(moved.items[1].docRef, 99);
        // Relinking an id that is not stored gives no data.
        QVERIFY(!settles().relinkItem(12345, 1, 1, 1).data());
    }

    // A server id that meets a queued local row must not overwrite it.
    void relinkNeverOverwritesAQueuedRow()
    {
        const Order stored = addInvoice();
        // The invoice's settlement already has the id first, so this one gets first + 1, the id
        // the relink then tries to move onto.
        const Settle queued
            = *settles().add(settle(0, TransType::CashRec, 3, SyncFlag::Added)).data();
        const ApiResult<Settle> refused
            = settles().relinkItem(stored.docRef, queued.id, 900, first);
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(settles().get(queued.id).data()->type, TransType::CashRec);
        // The refusal leaves the source untouched too: it is still under its old id and refers to
        // its invoice, not to 900.
        QCOMPARE(settles().get(stored.docRef).data()->refID, stored.id);
    }

    void docAddRenumbersItsLines()
    {
        Doc d = test::sampleCashDoc(1);
        // Emptied so that the key found after add must be one that add made.
        d.idempotencyKey.clear();
        // A reference of its own, set beforehand, which the renumbering has to leave at 5 while
        // the lines and both sides take the new id.
        d.creator.docRef = 5;
        const Doc stored = *docs().add(d).data();
        QCOMPARE(stored.id, first);
        QCOMPARE(stored.items[0].docRef, first);
        QCOMPARE(stored.items[1].docRef, first);
        QCOMPARE(stored.from.docRef, first);
        QCOMPARE(stored.to.docRef, first);
        QCOMPARE(stored.creator.docRef, 5);
        QVERIFY(!stored.idempotencyKey.isEmpty());
        QCOMPARE(docs().get(first).data()->idempotencyKey, stored.idempotencyKey);
        QCOMPARE(docs().toSync().data()->size(), 1);
        Doc kept = test::sampleCashDoc(2);
        kept.id = 17;
        // A document that brings its own id is not renumbered: its line keeps docRef 0 and does
        // not become 17.
        QCOMPARE(docs().add(kept).data()->items[0].docRef, 0);
    }

    void settlementRoundTrip()
    {
        Settle s = settle(0, TransType::Sell, 3);
        s.subject.reset();
        s.sumCreditor = 300;
        s.sumDebtor = 120;
        // The items add up to a creditor of 280, deliberately not the 300 set above, so the two
        // sources can be told apart in the stored remainder.
        s.items = {SettleItem {.id = 7, .row = 1, .debtor = 120, .creditor = 30},
                   SettleItem {.id = 0, .row = 2, .debtor = 0, .creditor = 250}};
        const qint64 id = settles().add(s).data()->id;
        const Settle read = *settles().get(id).data();
        QVERIFY(!read.subject);
        QCOMPARE(read.items.size(), 2);
        QCOMPARE(read.items[1].creditor, 250.0);
        const Collection<Settle> c(*m_db, u"Settle");
        const int remain = c.info().indexOf(u"remain");
        // remain comes from the settlement's own sums, 300 - 120 = 180; worked out from the items
        // it would be 280 - 120 = 160.
        QCOMPARE(c.propertyValues(remain).first().toDouble(), 180.0);
        QVERIFY_THROWS_EXCEPTION(ArgumentError, c.propertyValues(24));
    }

    // A nested write runs in a savepoint: its failure undoes its own rows only, and the
    // outer write still commits what it wrote itself.
    void nestedWriteFailureUndoesOnlyItself()
    {
        const Collection<Settle> c(*m_db, u"Settle");
        m_db->write([&] {
            c.put(settle(1, TransType::Sell, 1));
            try {
                m_db->write([&] {
                    // Written before the throw, so row 2 really has to be undone and is not merely
                    // missing.
                    c.put(settle(2, TransType::Sell, 2));
                    throw std::runtime_error("inner");
                });
            } catch (const std::runtime_error &) {
            }
        });
        QVERIFY(c.get(1));
        QVERIFY(!c.get(2));
    }

    // Each live use of a query text steps its own statement.
    void twoLiveReadsOfOneQuery()
    {
        for (int i = 0; i < 3; ++i)
            settles().add(settle(0, TransType::Sell, i));
        // Two reads open at once on the same text.
        auto one = m_db->statement(u"SELECT id FROM \"Settle\" ORDER BY id"_s);
        auto two = m_db->statement(u"SELECT id FROM \"Settle\" ORDER BY id"_s);
        // The steps are interleaved on purpose: each statement ends on its own second row, first +
        // 1. On a shared statement the fourth step would run past the three rows and find nothing.
        QVERIFY(one->step());
        QVERIFY(two->step());
        QVERIFY(two->step());
        QVERIFY(one->step());
        QCOMPARE(one->columnInt64(0), first + 1);
        QCOMPARE(two->columnInt64(0), first + 1);
    }
};

QTEST_GUILESS_MAIN(TestOrderSettleStores)
#include "test_order_settle_stores.moc"
