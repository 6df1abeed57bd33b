/*
 * Runs LocalStore against a real LocalDatabase in a temporary directory, through two collections,
 * TestRows and QueuedRows. A test starts from a newly created database, writes rows with add, save
 * or update, and reads them back to check ids, flags and contents. The stores are made anew for
 * each call, so what one call sees of another has passed through the shared m_db. The collections
 * differ in one rule: QueuedRows protects rows flagged Added, Updated or Deleted from server
 * copies, while TestRows takes the server's copy.
 */
#include "localdb/local_store.h"
#include "test_rows.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;
using test::Row;

class TestLocalStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stores receive this as a raw pointer, and init and cleanup replace or drop it, so a store
    // must not be kept beyond the test that made it.
    std::unique_ptr<LocalDatabase> m_db;

    LocalStore<Row> store() { return LocalStore<Row>(u"TestRows"_s, m_db.get()); }
    LocalStore<Row> queued() { return LocalStore<Row>(u"QueuedRows"_s, m_db.get()); }
    // Keeps the order of the rows, so a comparison checks sorting as well as membership.
    static QList<qint64> ids(const QList<Row> &rows)
    {
        QList<qint64> out;
        for (const Row &r : rows)
            out << r.id;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each test and each data row, but m_dir lasts as long as the
        // test object. The file therefore has to be removed, or rows would carry over, and the
        // database must be closed before that.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(
            m_dir.path(),
            QList<CollectionInfo> {describe(test::rowSchema()), describe(test::queuedRowSchema())});
    }
    void cleanup() { m_db.reset(); }

    void pages()
    {
        QList<Row> rows;
        // Saved from 45 down to 1, so the ascending pages below cannot come from insertion order.
        for (int i = 45; i >= 1; --i)
            rows << Row {.id = i};
        QVERIFY(apiResultHasNoError(store().save(rows)));
        QCOMPARE(store().count(), 45);
        QList<qint64> first;
        for (int i = 1; i <= 20; ++i)
            first << i;
        QCOMPARE(ids(*store().gets(1, 20).data()), first);
        // Pages count from 1: page 3 of 20 skips 40 rows and holds the last five, page 4 still has
        // data, an empty list.
        QCOMPARE(ids(*store().gets(3, 20).data()), (QList<qint64> {41, 42, 43, 44, 45}));
        QVERIFY(store().gets(4, 20).data()->isEmpty());
        // A sorting query keeps its order across pages.
        QCOMPARE(ids(*store().gets(2, 2, Query().orderBy(u"id"_s, true)).data()),
                 (QList<qint64> {43, 42}));
    }

    void missingRows()
    {
        const auto got = store().get(77);
        QCOMPARE(got.variant(), ApiResult<Row>::Variant::Failure);
        QCOMPARE(got.errorText(), u""_s);
        QVERIFY(!got.data());
        const auto deleted = store().delByID(77);
        // A delete that finds nothing is a Failure like the read above, yet it carries data: a row
        // with the requested id.
        QCOMPARE(deleted.variant(), ApiResult<Row>::Variant::Failure);
        QCOMPARE(deleted.errorText(), u""_s);
        QCOMPARE(deleted.data(), Row {.id = 77});
        store().add(Row {.id = 5, .name = u"x"_s});
        QCOMPARE(store().delByID(5).data(), Row {.id = 5});
        QCOMPARE(store().delByID(5).variant(), ApiResult<Row>::Variant::Failure);
    }

    void updateFlags_data()
    {
        QTest::addColumn<SyncFlag>("before");
        QTest::addColumn<bool>("offlineMode");
        QTest::addColumn<SyncFlag>("after");
        QTest::newRow("Added stays Added") << SyncFlag::Added << true << SyncFlag::Added;
        QTest::newRow("NON becomes Updated") << SyncFlag::NON << true << SyncFlag::Updated;
        QTest::newRow("Deleted becomes Updated") << SyncFlag::Deleted << true << SyncFlag::Updated;
        QTest::newRow("Updated stays Updated") << SyncFlag::Updated << true << SyncFlag::Updated;
        QTest::newRow("a server answer keeps its flag") << SyncFlag::NON << false << SyncFlag::NON;
    }
    void updateFlags()
    {
        QFETCH(SyncFlag, before);
        QFETCH(bool, offlineMode);
        QFETCH(SyncFlag, after);
        // Row 3 does not exist yet, so update has to insert it, and the new flag is worked out
        // from the row passed in.
        const auto result
            = store().update(Row {.id = 3, .name = u"u"_s, .syncFlag = before}, offlineMode);
        QCOMPARE(result.data()->syncFlag, after);
        QCOMPARE(store().get(3).data()->syncFlag, after);
        QCOMPARE(store().get(3).data()->name, u"u"_s);
    }

    void softDelete()
    {
        // A row flagged Added is erased at once; one flagged NON stays stored and is only marked
        // Deleted.
        store().add(Row {.id = 1, .syncFlag = SyncFlag::Added});
        store().add(Row {.id = 2, .syncFlag = SyncFlag::NON});
        QVERIFY(apiResultHasNoError(store().delSafe(Row {.id = 1, .syncFlag = SyncFlag::Added})));
        QVERIFY(!store().get(1).data());
        const auto kept = store().delSafe(Row {.id = 2, .syncFlag = SyncFlag::NON});
        QCOMPARE(kept.data()->syncFlag, SyncFlag::Deleted);
        QCOMPARE(store().get(2).data()->syncFlag, SyncFlag::Deleted);
    }

    void saveMirrorsAndRemovesByNegativeIds()
    {
        store().add(Row {.id = 7});
        // A negative id in a save asks for a removal: -7 deletes row 7 and is not stored itself.
        store().save({Row {.id = 5}, Row {.id = -7}, Row {.id = 9}});
        QCOMPARE(ids(*store().gets(1, 10).data()), (QList<qint64> {5, 9}));
    }

    void localIdsStayApartFromServerIds()
    {
        const auto first = store().add(Row {.name = u"a"_s});
        const auto second = store().add(Row {.name = u"b"_s});
        QCOMPARE(first.data()->id, localIdBase + 1);
        QCOMPARE(second.data()->id, localIdBase + 2);
        QCOMPARE(store().add(Row {.id = 12}).data()->id, 12);
        // A removed id is never handed out again.
        store().delByID(localIdBase + 2);
        // The highest id left is localIdBase + 1, so a counter based on the stored rows would
        // wrongly give + 2 again.
        QCOMPARE(store().add(Row {}).data()->id, localIdBase + 3);
        QCOMPARE(queued().add(Row {}).data()->id, localIdBase + 1); // one counter per collection
    }

    void rowsWaitingToBeSentAreNotOverwritten_data()
    {
        QTest::addColumn<SyncFlag>("flag");
        QTest::newRow("Added") << SyncFlag::Added;
        QTest::newRow("Updated") << SyncFlag::Updated;
        QTest::newRow("Deleted") << SyncFlag::Deleted;
    }
    void rowsWaitingToBeSentAreNotOverwritten()
    {
        QFETCH(SyncFlag, flag);
        queued().add(Row {.id = 4, .name = u"local"_s, .syncFlag = flag});
        queued().add(Row {.id = 6, .name = u"local"_s, .syncFlag = flag});
        // Row 4 would be overwritten and row 6 removed; both are skipped, while the new row 8 from
        // the same save still gets in.
        queued().save({Row {.id = 4, .name = u"server"_s}, Row {.id = -6},
                       Row {.id = 8, .name = u"server"_s}});
        // Passing false marks a server answer, so update has to respect the waiting row just as
        // save does.
        queued().update(Row {.id = 4, .name = u"answer"_s}, false);
        QCOMPARE(queued().get(4).data()->name, u"local"_s);
        QCOMPARE(queued().get(4).data()->syncFlag, flag);
        QVERIFY(queued().get(6).data());
        QCOMPARE(queued().get(8).data()->name, u"server"_s);
        // A local edit still goes through, and collections the synchronisation does not send
        // take the server's copy.
        queued().update(Row {.id = 4, .name = u"edited"_s, .syncFlag = flag});
        QCOMPARE(queued().get(4).data()->name, u"edited"_s);
        store().add(Row {.id = 4, .name = u"local"_s, .syncFlag = flag});
        store().save({Row {.id = 4, .name = u"server"_s}});
        QCOMPARE(store().get(4).data()->name, u"server"_s);
    }

    void clearEmptiesTheCollection()
    {
        store().save({Row {.id = 1}, Row {.id = 2}});
        queued().save({Row {.id = 1}});
        QCOMPARE(store().clear().data(), u""_s);
        QCOMPARE(store().count(), 0);
        // Both collections hold a row 1, and clearing one leaves the other's alone.
        QCOMPARE(queued().count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "test_local_store.moc"
