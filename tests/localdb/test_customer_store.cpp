// The local customer store: the offline list with every condition of its filter, and the
// reads of changed rows.

#include "localdb/stores/customers_local_service.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

// Lets filters_data put whole filters into a test column and QFETCH take them out again. The macro
// specialises a Qt template, so it stands outside any namespace.
Q_DECLARE_METATYPE(kv::CustomerListFilter)

namespace {

Itemgroup entry(qint64 id, qint64 value)
{
    Itemgroup g;
    g.id = id;
    g.value = value;
    return g;
}

// Holds just the values in which the test rows differ; customerOf fills in the rest. The optional
// fields keep "no value" apart from 0, which matters for catRef: row 2 holds 0 and row 3 holds
// nothing.
struct Sample
{
    qint64 id;
    QString name;
    QString code;
    // A negative balance is a debt: -1500 counts as owing 1500.
    double remain;
    std::optional<Itemgroup> type;
    std::optional<Itemgroup> cat;
    std::optional<qint64> catRef;
    std::optional<qint64> placeRef;
    qint64 visitorRef;
    DateTime made;
    std::optional<DateTime> smsSent;
    SyncFlag flag = SyncFlag::NON;
};

Customer customerOf(const Sample &s)
{
    Customer c = createCustomer({.id = s.id, .name = s.name, .visitorRef = s.visitorRef,
                                 .visitorName = QString()});
    c.code = s.code;
    // Email and description contain "ab" in every customer, so a search that read either one would
    // list rows 3 and 5 as well and fail the search case.
    c.email = u"ab@example.org"_s; // never searched
    c.description = u"ab"_s;
    c.account.remain = s.remain;
    c.type = s.type;
    c.cat = s.cat;
    c.catRef = s.catRef;
    c.placeRef = s.placeRef;
    c.dateCreate = s.made;
    // Keeps creation and change apart by one day. Row 3, made on 5 May, is changed on 6 May, the
    // exact moment that the strict comparisons below use.
    c.updateDate = s.made.addDays(1);
    // The epoch stands for "never sent", which makes row 3 older than any interval.
    c.dateSendSms = s.smsSent.value_or(DateTime::fromUSecsSinceEpoch(0));
    c.syncFlag = s.flag;
    return c;
}

// Taken once, so that all SMS dates count back from the same moment.
const DateTime now = DateTime::currentDateTime();

// The order matters: tests take rows by first(), last() and at(). Changing a value here shifts the
// expected ids of several filter cases.
QList<Sample> samples()
{
    return {
        {1, u"Cab"_s, u"K1"_s, -1500, entry(501, 2), entry(511, 0), 511, 4, 7,
         DateTime(2026, 1, 10), now.addDays(-40)},
        {2, u"Dara"_s, u"XAB1"_s, 300, entry(502, 3), std::nullopt, 0, std::nullopt, 0,
         DateTime(2026, 3, 1), now.addDays(-2)},
        {3, u"Esra"_s, u"E3"_s, 0, std::nullopt, entry(512, 0), std::nullopt, 4, 7,
         DateTime(2026, 5, 5), std::nullopt},
        {4, u"Farhad ab"_s, u"F4"_s, -20, entry(503, 2), std::nullopt, 512, 9, 0,
         DateTime(2026, 7, 7), now.addDays(-1), SyncFlag::Deleted},
        {5, u"Gelawej"_s, u"G5"_s, -999.5, entry(501, 1), entry(511, 0), 511, 4, 7,
         DateTime(2026, 9, 9), now.addDays(-60), SyncFlag::Updated},
    };
}

} // namespace

class TestCustomerStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the database is closed before its folder
    // is removed.
    std::unique_ptr<LocalDatabase> m_db;

    // Builds a new service for each call, around the pointer m_db holds at that moment. It can be
    // used only between init and cleanup.
    CustomersLocalService store() { return CustomersLocalService(m_db.get()); }

    // An error gives {-1}, which no case expects, so a failed read cannot pass for an empty list.
    QList<qint64> ids(const CustomerListFilter &filter)
    {
        const auto result = store().gets(filter);
        if (!apiResultHasNoError(result))
            return {-1};
        QList<qint64> out;
        for (const Customer &c : *result.data())
            out << c.id;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // The old database has to be closed before its file is removed. Each test, and each data
        // row of a test, then starts with the five samples alone.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
        for (const Sample &s : samples())
            QVERIFY(apiResultHasNoError(store().add(customerOf(s))));
    }
    void cleanup() { m_db.reset(); }

    void filters_data()
    {
        QTest::addColumn<CustomerListFilter>("filter");
        QTest::addColumn<QList<qint64>>("expected");
        // A take of 100 is far above the number of samples, so paging cuts nothing off unless a
        // case sets its own take.
        auto f = [] {
            CustomerListFilter filter;
            filter.take = 100;
            return filter;
        };
        // Row 4 is marked Deleted: no filter lists it, though it matches several.
        QTest::newRow("no condition") << f() << QList<qint64> {1, 2, 3, 5};
        // c starts again from f() when a case tests another field; otherwise the next case
        // overwrites the same field. The search ignores case: "ab" finds "Cab" in a name and
        // "XAB1" in a code.
        CustomerListFilter c = f();
        c.contain = u"ab"_s;
        QTest::newRow("search: name and code, not email or description")
            << c << QList<qint64> {1, 2};
        // The text is a value, never part of the statement.
        c.contain = u"' OR 1=1 --"_s;
        QTest::newRow("a quote in the search finds nothing") << c << QList<qint64> {};
        // Taken as a wildcard, this would list every row; no sample has the sign in its name or
        // code.
        c.contain = u"%"_s;
        QTest::newRow("a pattern sign is a letter") << c << QList<qint64> {};
        c = f();
        // Row 1 owes 1500 and is listed; row 5 owes 999.5 and is not.
        c.deptorGreaterthan = 1000;
        QTest::newRow("debt above 1000") << c << QList<qint64> {1};
        c.deptorGreaterthan = 0;
        QTest::newRow("debt 0 tests nothing") << c << QList<qint64> {1, 2, 3, 5};
        c = f();
        c.placeRef = 4;
        QTest::newRow("place") << c << QList<qint64> {1, 3, 5};
        c = f();
        c.states = {CustomerStateType::DEBTOR};
        QTest::newRow("debtors") << c << QList<qint64> {1, 5};
        c.states = {CustomerStateType::UNTOLD};
        QTest::newRow("settled") << c << QList<qint64> {3};
        // Two states are not joined: debtors alone would give 1 and 5, yet the expected list is
        // empty.
        c.states = {CustomerStateType::DEBTOR, CustomerStateType::CREDITOR};
        QTest::newRow("two states select none") << c << QList<qint64> {};
        c.states = {CustomerStateType::LASTBUY};
        QTest::newRow("a state without a local test") << c << QList<qint64> {1, 2, 3, 5};
        c = f();
        // Compares the id of the embedded cat, while catRef below is a field of its own. Row 3
        // shows the difference: its cat is 512, but it has no catRef.
        c.categoryId = 511;
        QTest::newRow("group object") << c << QList<qint64> {1, 5};
        c = f();
        // Unlike the debt limit, 0 narrows the list here. Row 4 also has visitor 0 but is marked
        // Deleted.
        c.visitorRef = 0;
        QTest::newRow("visitor 0 is a test") << c << QList<qint64> {2};
        c = f();
        // 0 matches both a stored 0 (row 2) and a missing reference (row 3).
        c.catRef = 0;
        QTest::newRow("no group reference") << c << QList<qint64> {2, 3};
        c.catRef = 511;
        QTest::newRow("group reference") << c << QList<qint64> {1, 5};
        c = f();
        // Rows 1 and 5 were last sent an SMS 40 and 60 days ago, row 2 only 2 days ago.
        c.intervalDays = 30;
        QTest::newRow("SMS older than 30 days, or never") << c << QList<qint64> {1, 3, 5};
        c = f();
        // Compares the value of the type, not its id: row 2 has value 3 and row 5 has value 1.
        c.types = {1, 3};
        QTest::newRow("type values") << c << QList<qint64> {2, 5};
        c = f();
        // Row 1 has value 2 and row 3 has no type at all. The next case shows that a missing type
        // is not added for value 3.
        c.type = 2;
        QTest::newRow("type 2 takes customers without a type") << c << QList<qint64> {1, 3};
        c.type = 3;
        QTest::newRow("type 3") << c << QList<qint64> {2};
        c = f();
        c.dateRange = DateRange(DateTime(2026, 2, 1), DateTime(2026, 6, 1));
        QTest::newRow("created within the range") << c << QList<qint64> {2, 3};
        c = f();
        // Row 3 was changed at exactly this moment and stays out; row 5 was changed on 10
        // September.
        c.updateDate = DateTime(2026, 5, 6);
        QTest::newRow("changed after updateDate (strictly)") << c << QList<qint64> {5};
        c = f();
        c.take = 2;
        // Pages count from 1: of the rows 1, 2, 3, 5, the second page of two holds 3 and 5.
        c.page = 2;
        QTest::newRow("second page of two") << c << QList<qint64> {3, 5};
    }
    void filters()
    {
        QFETCH(CustomerListFilter, filter);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(filter), expected);
    }

    // Pages read one after the other give the rows of the whole list, in its order, also when
    // a customer is stored between two pages.
    void pagesInTurn_data()
    {
        QTest::addColumn<bool>("writeBetween");
        QTest::newRow("read in turn") << false;
        QTest::newRow("a customer stored between pages") << true;
    }
    void pagesInTurn()
    {
        QFETCH(bool, writeBetween);
        // Even ids copy "Cab" and odd ids copy "Dara", so the search for "a" finds all ten of
        // them: 4 + 10 = 14.
        for (qint64 id = 10; id < 20; ++id) {
            Sample s = samples().at(int(id % 2));
            s.id = id;
            QVERIFY(apiResultHasNoError(store().add(customerOf(s))));
        }
        CustomerListFilter filter;
        filter.contain = u"a"_s; // four samples (not the removed one) and every added customer
        filter.take = 100;
        const QList<qint64> whole = ids(filter);
        QCOMPARE(whole.size(), 14);
        filter.take = 3;
        QList<qint64> read;
        // Fourteen rows end on a short fifth page. With the added customer there are fifteen, so
        // five full pages are followed by an empty sixth. The limit of 10 stops the loop if no
        // page ever comes back short.
        for (int page = 1; page <= 10; ++page) {
            filter.page = page;
            const QList<qint64> got = ids(filter);
            read << got;
            if (page == 2 && writeBetween) {
                Sample s = samples().first();
                // Id 30 sorts behind every other row, so it has to turn up once, at the end,
                // without moving the pages still to be read.
                s.id = 30;
                QVERIFY(apiResultHasNoError(store().add(customerOf(s))));
            }
            if (got.size() < 3)
                break;
        }
        QList<qint64> expected = whole;
        if (writeBetween)
            expected << 30;
        QCOMPARE(read, expected);
    }

    void rowsWithoutAPositiveIdAreNeverListed()
    {
        Customer zero = customerOf(samples().first());
        zero.id = 0;
        // Written straight into the collection rather than through add(). The get(0) that follows
        // proves the row is stored, so its absence from the list comes from the listing.
        m_db->write([&] { store().collection().put(zero); });
        QVERIFY(store().get(0).data());
        CustomerListFilter all;
        QCOMPARE(ids(all), (QList<qint64> {1, 2, 3, 5}));
    }

    // A list read gives each row what reading that row alone gives, whether its neighbours
    // hold the same embedded records or other ones.
    void listedRowsKeepTheirOwnEmbeddedRecords()
    {
        // Row 6 repeats the embedded records of row 5, row 7 changes the city and drops the type,
        // and row 8 goes back to the first ones with another balance. A value carried over from a
        // neighbour would show in one of them.
        Customer same = customerOf(samples().last());
        same.id = 6;
        Customer moved = same;
        moved.id = 7;
        moved.address.city = u"Hewler"_s;
        moved.type.reset();
        Customer back = same;
        back.id = 8;
        back.account.remain = 42;
        for (const Customer &c : {same, moved, back})
            QVERIFY(apiResultHasNoError(store().add(c)));
        const QList<Customer> listed = *store().gets(CustomerListFilter()).data();
        QList<qint64> got;
        for (const Customer &c : listed) {
            got << c.id;
            QCOMPARE(c, *store().getbyid(c.id));
        }
        QCOMPARE(got, (QList<qint64> {1, 2, 3, 5, 6, 7, 8}));
        // Indexes follow the id list above: 4 is id 6, 5 is id 7 and 6 is id 8.
        QCOMPARE(listed[5].address.city, u"Hewler"_s);
        QVERIFY(!listed[5].type);
        QCOMPARE(listed[6].address.city, std::nullopt);
        QCOMPARE(listed[6].type->id, 501);
        QCOMPARE(listed[6].account.remain, 42.0);
        QCOMPARE(listed[4].account.remain, -999.5);
    }

    void changedRows()
    {
        // The latest change is that of row 5: made on 9 September, plus the day customerOf adds.
        QCOMPARE(store().getsLastUpdate(), DateTime(2026, 9, 10));
        // Row 4 is reported here although it is marked Deleted and the list leaves it out.
        const auto changed = store().getsUpdates(DateTime(2026, 5, 6));
        QList<qint64> got;
        for (const Customer &c : *changed.data())
            got << c.id;
        QCOMPARE(got, (QList<qint64> {4, 5})); // oldest change first, not the moment itself
        QCOMPARE(store().getsUpdates(DateTime(2026, 9, 10)).data()->size(), 0);
        QVERIFY(!store().getbyid(77));
        QCOMPARE(store().getbyid(3)->name, u"Esra"_s);
        store().clear();
        // An emptied store gives no date at all, rather than an early one.
        QVERIFY(!store().getsLastUpdate());
    }

    // A page from the server: a negative id removes the row of its positive one unless that
    // row waits to be sent, and a waiting row reads back with its own flag; id 0 is stored.
    void serverPage_data()
    {
        QTest::addColumn<SyncFlag>("flag");
        QTest::addColumn<bool>("removed");
        QTest::newRow("from the server") << SyncFlag::NON << true;
        QTest::newRow("Added") << SyncFlag::Added << false;
        QTest::newRow("Updated") << SyncFlag::Updated << false;
        QTest::newRow("Deleted") << SyncFlag::Deleted << false;
    }
    void serverPage()
    {
        QFETCH(SyncFlag, flag);
        QFETCH(bool, removed);
        Customer fifteen = createCustomer({.id = 15, .name = u"Fifteen"_s});
        fifteen.syncFlag = flag;
        QVERIFY(apiResultHasNoError(store().add(fifteen)));
        QCOMPARE(store().getbyid(15)->syncFlag, flag);
        const Customer zero = createCustomer({.id = 0, .name = u"Zero"_s});
        // One save carries both the removal of 15 and the new row 0. The record for -15 is given
        // no name, so the name check below also shows that a waiting row was not overwritten by
        // it.
        QVERIFY(apiResultHasNoError(store().save({createCustomer({.id = -15}), zero})));
        const std::optional<Customer> after = store().getbyid(15);
        QCOMPARE(!after.has_value(), removed);
        if (after) {
            QCOMPARE(after->syncFlag, flag);
            QCOMPARE(after->name, u"Fifteen"_s);
        }
        QVERIFY(store().getbyid(0));
        QCOMPARE(store().getbyid(0)->name, u"Zero"_s);
    }

    void missingRowOnRemoval()
    {
        // The failure still carries a customer with the requested id, so a caller has to go by
        // variant() and not by the presence of data.
        const auto removed = store().delByID(77);
        QCOMPARE(removed.variant(), ApiResult<Customer>::Variant::Failure);
        QCOMPARE(removed.errorText(), u""_s);
        QCOMPARE(removed.data()->id, 77);
        QCOMPARE(removed.data()->name, u""_s);
    }
};

QTEST_GUILESS_MAIN(TestCustomerStore)
#include "test_customer_store.moc"
