// The stores of cheques, income and expense documents, instalment plans, places, visits and
// tracking points on a real database file: what a row keeps, what a list shows, the marks.

#include "localdb/stores/field_stores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// The parse result is dereferenced without a check, so the text must be a date that fromIso
// accepts.
DateTime at(const char *iso)
{
    return *DateTime::fromIso(QString::fromLatin1(iso));
}

// Works for a result whose data() points to a range of rows with an id. It keeps the rows' order,
// so a comparison also checks sorting. The data is dereferenced unchecked, so the result must
// carry some.
QList<qint64> idsOf(const auto &result)
{
    QList<qint64> ids;
    for (const auto &r : *result.data())
        ids << r.id;
    return ids;
}

// Leaves the optional targets and dateLastAct unset, which the round trip relies on. Passing 0 as
// the id lets the store assign one.
ChequeRec received(qint64 id)
{
    ChequeRec c;
    c.id = id;
    c.serial = u"R-%1"_s.arg(id);
    c.exportDate = at("2026-05-01T08:30:00.123456");
    c.expireyDate = at("2026-06-01T00:00:00");
    c.amount = 1250.5;
    c.customerRef = 4;
    c.lastActRef = LastactCheqeType::SurrenderToBank13Rec;
    return c;
}

} // namespace

// The SyncFlag columns of updateMarks pass through Qt's meta-type system. The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(kv::SyncFlag)

class TestFieldStores : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first: the database closes before its folder is
    // removed.
    std::unique_ptr<LocalDatabase> m_db;

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so every case starts
    // with an empty database and ids can be reused freely.
    void init()
    {
        // The old database must let go of its file before the file is removed and a new one is
        // opened at the same path.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
    }
    void cleanupTestCase() { m_db.reset(); }

    // Absent targets stay absent; the state is stored by its position.
    void receivedChequeRoundTrip()
    {
        const ChequeRecsLocalService store(m_db.get());
        ChequeRec c = received(3);
        store.add(c);
        const ChequeRec read = *store.get(3).data();
        // Compares the whole record, so fields without a line of their own below are covered too.
        QCOMPARE(read, c);
        QCOMPARE(read.bankAccountRef, std::nullopt);
        QCOMPARE(read.cashboxRef, std::nullopt);
        QCOMPARE(read.dateLastAct, std::nullopt);
        QCOMPARE(read.exportDate, c.exportDate); // microseconds kept
        // Reads the stored value without mapping it back to the enum. It is 11, not the 13 in the
        // enumerator's name; a round trip alone would not notice if the stored position changed.
        QCOMPARE(store.collection().propertyValues(9).value(0).toLongLong(), 11);
        // An index that names no property throws instead of giving an empty list.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, store.collection().propertyValues(24));

        c.cashboxRef = 6;
        c.dateLastAct = at("2026-06-02T00:00:00");
        // Only single fields are compared after this, because an update may also change the sync
        // mark, as updateMarks shows for visits.
        store.update(c);
        QCOMPARE(store.get(3).data()->cashboxRef, std::optional<qint64>(6));
        QCOMPARE(store.get(3).data()->dateLastAct, c.dateLastAct);
    }

    void paidChequeAndDocumentRoundTrip()
    {
        const ChequePaysLocalService pays(m_db.get());
        ChequePay p;
        p.id = 8;
        p.serial = u"P-8"_s;
        p.exportDate = at("2026-01-01T00:00:00");
        p.expireyDate = at("2026-03-01T00:00:00");
        p.accountRef = 3;
        p.currentYear = false;
        p.lastActRef = LastactCheqeType::Relapse15Pay;
        p.dateLastAct = at("2026-02-01T00:00:00");
        pays.add(p);
        QCOMPARE(*pays.get(8).data(), p);
        QCOMPARE(pays.get(8).data()->currentYear, false);

        const InOutsLocalService docs(m_db.get());
        InOut d;
        d.id = 4;
        d.type = false;
        d.amount = 70;
        d.recPayAmount = 30;
        d.date = at("2026-02-01T10:00:00");
        docs.add(d);
        const InOut read = *docs.get(4).data();
        QCOMPARE(read.projectID, std::nullopt);
        QCOMPARE(read.type, false);
        QCOMPARE(read.recPayAmount, 30.0);
        // QString equality treats null and empty alike, so this accepts either for a name that was
        // never set.
        QCOMPARE(read.customerName, QString());
    }

    // One page in id order (the dates are the same) of what the filter selects: a field the
    // cheque list does not send, the search text, selects nothing; rows removed here are not
    // shown.
    void pagesLeaveOutRemovedRows()
    {
        const ChequeRecsLocalService store(m_db.get());
        for (qint64 id = 1; id <= 25; ++id)
            store.add(received(id));
        // Row 2 does not carry the Added mark, so it stays in the table marked Deleted and get
        // still finds it. Only the list hides it.
        store.delSafe(*store.get(2).data());
        ChequeRec added = received(0);
        added.syncFlag = SyncFlag::Added;
        // The id of 0 is replaced by one above localIdBase, so the assigned id has to be taken
        // from the returned record.
        const qint64 addedId = store.add(added).data()->id;
        QVERIFY(addedId > localIdBase);
        store.delSafe(*store.get(addedId).data());
        QVERIFY(!store.get(addedId).data()); // never on the server: gone at once
        QCOMPARE(store.get(2).data()->syncFlag, SyncFlag::Deleted);

        ChequeRecListFilter filter;
        filter.take = 20;
        filter.contain = u"nothing matches this"_s;
        const auto first = store.gets(filter);
        // Of 25 rows, 24 are visible. The first page holds 1 and 3 to 21, the second 22 to 25, and
        // the third is empty but still a success. The hidden row does not use up a place on its
        // page.
        QCOMPARE(first.data()->size(), 20);
        QVERIFY(!idsOf(first).contains(2));
        filter.page = 2;
        QCOMPARE(idsOf(store.gets(filter)), (QList<qint64> {22, 23, 24, 25}));
        filter.page = 3;
        QVERIFY(store.gets(filter).data()->isEmpty());

        // The first call removes row 5 and the second finds nothing. That second result is a
        // Failure with no error text, yet it still carries a record with the id asked for, so
        // callers must not take the presence of data as success.
        QVERIFY(apiResultHasNoError(store.delByID(5)));
        const auto again = store.delByID(5);
        QCOMPARE(again.variant(), ApiResult<ChequeRec>::Variant::Failure);
        QCOMPARE(again.errorText(), QString());
        QCOMPARE(again.data()->id, qint64(5));
    }

    // "before" is the mark on the record handed to update; "after" is the mark expected both in
    // the answer and in the stored row.
    void updateMarks_data()
    {
        QTest::addColumn<SyncFlag>("before");
        QTest::addColumn<SyncFlag>("after");
        QTest::newRow("NON") << SyncFlag::NON << SyncFlag::Updated;
        // A row the server has never seen must keep Added, or it would no longer be known as new.
        QTest::newRow("Added stays") << SyncFlag::Added << SyncFlag::Added;
        QTest::newRow("Deleted") << SyncFlag::Deleted << SyncFlag::Updated;
    }
    void updateMarks()
    {
        QFETCH(SyncFlag, before);
        QFETCH(SyncFlag, after);
        // Nothing with id 9 was added first, so update also writes a row that is not there yet,
        // and the mark can only come from the record passed in.
        const VisitsLocalService visits(m_db.get());
        Visit v;
        v.id = 9;
        v.syncFlag = before;
        QCOMPARE(visits.update(v).data()->syncFlag, after);
        QCOMPARE(visits.get(9).data()->syncFlag, after);

        // A server answer written back keeps its flag.
        const PlacesLocalService places(m_db.get());
        Place p;
        p.id = 9;
        p.syncFlag = before;
        // The second argument, false, turns the marking off.
        QCOMPARE(places.update(p, false).data()->syncFlag, before);
    }

    void visitRoundTripAndLatest()
    {
        const VisitsLocalService store(m_db.get());
        Visit first;
        first.id = 1;
        first.customerRef = 7;
        first.date = at("2026-03-01T09:00:00");
        // Zero is a real reference here and must not be read back as absent; the second visit
        // covers the absent case.
        first.typeRef = 0;
        MapPosition fix;
        fix.latitude = 36.19;
        fix.timestamp = at("2026-03-01T09:00:01");
        first.position = fix;
        // A copy of the first visit, so the position and type have to be reset explicitly to test
        // their absence.
        Visit later = first;
        later.id = 2;
        later.date = at("2026-03-05T09:00:00");
        later.position.reset();
        later.typeRef.reset();
        // Has the newest date of all but belongs to customer 8. If localVisitLast(7) ignored the
        // customer it would return 3 instead of 2.
        Visit other = first;
        other.id = 3;
        other.customerRef = 8;
        other.date = at("2026-03-09T09:00:00");
        for (const Visit &v : {first, later, other})
            store.add(v);

        const Visit read = *store.get(1).data();
        QCOMPARE(read.typeRef, std::optional<qint64>(0));
        QCOMPARE(read.position, first.position);
        QCOMPARE(read.position->floor, std::nullopt);
        QCOMPARE(read.dateNext, std::nullopt);
        QCOMPARE(store.get(2).data()->typeRef, std::nullopt);
        QCOMPARE(store.get(2).data()->position, std::nullopt);
        QCOMPARE(store.localVisitLast(7).data()->id, qint64(2));
        // A customer without visits gives a result with empty error text.
        QCOMPARE(store.localVisitLast(9).errorText(), QString());
    }

    void instalmentLookups()
    {
        const InstalmentsLocalService store(m_db.get());
        Instalment coded;
        coded.id = 5;
        coded.code = u"AB"_s;
        coded.info = {u"North"_s, u"3"_s};
        InstalmentItem item;
        item.id = 51;
        item.amount = 300;
        item.docRef = 12;
        coded.items = {item};
        store.add(coded);
        const Instalment read = *store.getByCode(u"AB"_s).data();
        QCOMPARE(read.info, coded.info);
        QCOMPARE(read.items.size(), 1);
        QCOMPARE(read.items.first().docRef, std::optional<qint64>(12));
        QCOMPARE(read.items.first().recDate, std::nullopt);
        // Codes are matched with their letter case: "ab" does not find "AB".
        QVERIFY(!store.getByCode(u"ab"_s).data());
        // The text overload takes two forms: "c" followed by a code, so "cAB" looks up "AB", or a
        // plain number, which is the id.
        QCOMPARE(store.get(u"cAB"_s).data()->id, qint64(5));
        QCOMPARE(store.get(u"5"_s).data()->id, qint64(5));
        QVERIFY(!store.delSafeById(99).data());
    }

    // The offline plan list: the states and the due range are read from the plans'
    // instalments, any of the states asked, the search text a value, never query text.
    void instalmentListConditions_data()
    {
        // The expected ids refer to the four plans that instalmentListConditions builds; change
        // the two together.
        QTest::addColumn<QList<qint64>>("states");
        QTest::addColumn<QString>("dueFrom");
        QTest::addColumn<QString>("dueTo");
        QTest::addColumn<QString>("contain");
        QTest::addColumn<QList<qint64>>("ids");
        const QString none;
        QTest::newRow("no condition")
            << QList<qint64> {} << none << none << none << QList<qint64> {1, 2, 3, 4};
        QTest::newRow("late") << QList<qint64> {1} << none << none << none << QList<qint64> {1};
        // Plan 4 has no instalments at all and still counts as unsettled, because it is not
        // completed. Plan 1 is both late and unsettled.
        QTest::newRow("unsettled")
            << QList<qint64> {2} << none << none << none << QList<qint64> {1, 2, 4};
        QTest::newRow("settled") << QList<qint64> {3} << none << none << none << QList<qint64> {3};
        QTest::newRow("late or settled")
            << QList<qint64> {1, 3} << none << none << none << QList<qint64> {1, 3};
        // Plan 1 matches through its 2099-03-10 instalment although that one is already received:
        // the due range does not look at payment.
        QTest::newRow("due later") << QList<qint64> {} << u"2099-01-01T00:00:00"_s
                                   << u"2099-12-31T23:59:59.999"_s << none << QList<qint64> {1, 2};
        QTest::newRow("due on the range's last instant")
            << QList<qint64> {} << u"2020-01-01T00:00:00"_s << u"2020-03-10T23:59:59.999"_s << none
            << QList<qint64> {1, 3};
        // An open end has no upper limit. Plan 1's last instalment, 2099-03-10, falls before the
        // start, so only plan 2 is left.
        QTest::newRow("due from only")
            << QList<qint64> {} << u"2099-04-01T00:00:00"_s << none << none << QList<qint64> {2};
        // Conditions of different kinds must all hold: plan 3 has an instalment in the range but
        // is completed.
        QTest::newRow("unsettled and due then")
            << QList<qint64> {2} << u"2020-01-01T00:00:00"_s << u"2020-12-31T00:00:00"_s << none
            << QList<qint64> {1};
        // As a wildcard the percent sign would match all four plans; as plain text it is found
        // only in plan 4's description.
        QTest::newRow("percent") << QList<qint64> {} << none << none << u"%"_s << QList<qint64> {4};
        QTest::newRow("quote") << QList<qint64> {} << none << none << u"o'c"_s << QList<qint64> {4};
    }
    void instalmentListConditions()
    {
        QFETCH(QList<qint64>, states);
        QFETCH(QString, dueFrom);
        QFETCH(QString, dueTo);
        QFETCH(QString, contain);
        QFETCH(QList<qint64>, ids);
        const InstalmentsLocalService store(m_db.get());
        const auto plan = [&](qint64 id, bool completed, QList<std::pair<const char *, bool>> due,
                              const QString &description = {}) {
            Instalment p;
            p.id = id;
            p.description = description;
            p.code = u"P%1"_s.arg(id);
            p.completed = completed;
            p.startDate = at("2019-12-01T10:00:00");
            for (const auto &[date, received] : due) {
                InstalmentItem item;
                // The size is read before the item is appended, so plan 1 gets items 11 and 12.
                // Ids stay distinct between plans while each has fewer than ten items.
                item.id = id * 10 + p.items.size() + 1;
                item.amount = 100;
                item.expireDate = at(date);
                item.recive = received;
                p.items << item;
            }
            store.add(p);
        };
        // The dates lie far in the past or future, so which instalments are late does not depend
        // on the day of the run.
        plan(1, false, {{"2020-03-10T14:00:00", false}, {"2099-03-10T00:00:00", true}});
        plan(2, false, {{"2099-05-10T00:00:00", false}});
        plan(3, true, {{"2020-02-10T00:00:00", true}});
        plan(4, false, {}, u"10% off at five o'clock"_s);

        InstalmentListFilter filter;
        filter.take = 100;
        filter.statusRefs = states;
        // An empty text leaves that bound unset. The temporary byte array lives until the end of
        // the statement, so the pointer given to at() stays valid.
        if (!dueFrom.isEmpty())
            filter.itemExpire.from = at(dueFrom.toLatin1().constData());
        if (!dueTo.isEmpty())
            filter.itemExpire.to = at(dueTo.toLatin1().constData());
        filter.contain = contain;
        QList<qint64> listed = idsOf(store.gets(filter));
        // Only membership is tested here, not the list's own order.
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, ids);
    }

    void placesFromTheServerAreStoredUnmarked()
    {
        const PlacesLocalService store(m_db.get());
        Place p;
        p.id = 4;
        p.name = u"Erbil"_s;
        p.syncFlag = SyncFlag::Added;
        QVERIFY(apiResultHasNoError(store.save({p})));
        // save drops the incoming Added mark, since rows that come from the server have nothing
        // waiting to be sent.
        QCOMPARE(store.get(4).data()->syncFlag, SyncFlag::NON);
        // An empty list succeeds and leaves the stored place alone; save does not replace the
        // whole table.
        QVERIFY(apiResultHasNoError(store.save({})));
        QCOMPARE(store.count(), 1);
    }

    void trackingPoints()
    {
        const TrackingsLocalService store(m_db.get());
        Tracking t;
        t.typeRef = 2;
        t.syncFlag = SyncFlag::Added;
        const Tracking saved = *store.saveTrackingLocal(t).data();
        QVERIFY(saved.id > localIdBase);
        const Tracking read = *store.getTrackingLocal(saved.id).data();
        QCOMPARE(read.description, QString());
        // A date that was never set reads back as the epoch, not as absent.
        QCOMPARE(read.date, DateTime::fromUSecsSinceEpoch(0));
        QCOMPARE(read.syncFlag, SyncFlag::Added);
        // Read past the record's defaults, a property with nothing stored gives an invalid
        // QVariant.
        QVERIFY(!store.collection().propertyValues(10).value(0).isValid());
        QCOMPARE(store.getTrackingLocal(123).errorText(), QString());
    }
};

// Runs without a GUI application. The .moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestFieldStores)
#include "test_field_stores.moc"
