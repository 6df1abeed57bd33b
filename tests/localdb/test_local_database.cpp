#include "localdb/collection.h"
#include "localdb/fnv_hash.h"
#include "localdb/local_store.h"
#include "platform/sqlite/sqlite_database.h"
#include "test_rows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <sqlite3.h>

using namespace kv;
using namespace Qt::StringLiterals;
using test::Note;
using test::Row;

namespace {

// Counts, by thread, the syncs of database files themselves (in WAL mode only a checkpoint
// syncs the file) and of their logs. Installed as the default file system while it lives.
class FileSyncWatch
{
public:
    FileSyncWatch()
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.zName = "kv-file-sync-watch";
        s_vfs.pNext = nullptr;
        s_vfs.xOpen = &open;
        s_interfaceThread = QThread::currentThread();
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~FileSyncWatch() { sqlite3_vfs_register(s_real, 1); }
    FileSyncWatch(const FileSyncWatch &) = delete;
    FileSyncWatch &operator=(const FileSyncWatch &) = delete;
    void reset()
    {
        s_onThisThread = 0;
        s_elsewhere = 0;
        s_logOnThisThread = 0;
        s_logElsewhere = 0;
    }
    int onThisThread() const { return s_onThisThread; }
    int elsewhere() const { return s_elsewhere; }
    int logOnThisThread() const { return s_logOnThisThread; }
    int logElsewhere() const { return s_logElsewhere; }

private:
    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags,
                    int *outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
        if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && file->pMethods) {
            s_realMethods = file->pMethods;
            s_methods = *file->pMethods;
            s_methods.xSync = &sync;
            file->pMethods = &s_methods;
        } else if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && file->pMethods) {
            s_realLogMethods = file->pMethods;
            s_logMethods = *file->pMethods;
            s_logMethods.xSync = &logSync;
            file->pMethods = &s_logMethods;
        }
        return rc;
    }
    static int sync(sqlite3_file *file, int flags)
    {
        ++(QThread::currentThread() == s_interfaceThread ? s_onThisThread : s_elsewhere);
        return s_realMethods->xSync(file, flags);
    }
    static int logSync(sqlite3_file *file, int flags)
    {
        ++(QThread::currentThread() == s_interfaceThread ? s_logOnThisThread : s_logElsewhere);
        return s_realLogMethods->xSync(file, flags);
    }
    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_vfs s_vfs {};
    static inline const sqlite3_io_methods *s_realMethods = nullptr;
    static inline sqlite3_io_methods s_methods {};
    static inline QThread *s_interfaceThread = nullptr;
    static inline std::atomic<int> s_onThisThread {0};
    static inline std::atomic<int> s_elsewhere {0};
    static inline const sqlite3_io_methods *s_realLogMethods = nullptr;
    static inline sqlite3_io_methods s_logMethods {};
    static inline std::atomic<int> s_logOnThisThread {0};
    static inline std::atomic<int> s_logElsewhere {0};
};

} // namespace

class TestLocalDatabase : public QObject
{
    Q_OBJECT

private:
    QList<CollectionInfo> collections() const
    {
        return {describe(test::rowSchema()), describe(test::queuedRowSchema())};
    }
    QVariant rawValue(LocalDatabase &db, const QString &column, qint64 id)
    {
        SqliteStatement s
            = db.connection().prepare(u"SELECT \""_s + column + u"\" FROM TestRows WHERE id = ?"_s);
        s.bindInt64(1, id);
        if (!s.step() || s.isNull(0))
            return {};
        return s.columnText(0);
    }

private Q_SLOTS:
    void fnvKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("key");
        QTest::newRow("abc") << u"abc"_s << qint64(-1983763625871892739LL);
        QTest::newRow("empty gives the offset basis") << QString() << qint64(0xcbf29ce484222325ULL);
        // Both bytes of each UTF-16 unit count, the high one first.
        QTest::newRow("above U+00FF") << u"\u0633\u06A9"_s << qint64(0x75fd7e6e0ab86ab3ULL);
        QTest::newRow("letter case makes another key") << u"ABC"_s << qint64(0x63cb5c2f14a35e5dULL);
    }
    void fnvKeys()
    {
        QFETCH(QString, text);
        QFETCH(qint64, key);
        QCOMPARE(fnv1a64(text), key);
    }

    void openingCreatesEveryCollectionInWalWithOwnerOnlyFile()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        for (const CollectionInfo &c : db.collections()) {
            SqliteStatement s = db.connection().prepare(
                u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"_s);
            s.bindText(1, c.name);
            QVERIFY(s.step());
            QCOMPARE(s.columnInt64(0), 1);
        }
        QCOMPARE(db.connection().queryText(u"PRAGMA journal_mode"_s), u"wal"_s);
        QCOMPARE(db.connection().queryText(u"PRAGMA synchronous"_s), u"2"_s); // FULL
        QCOMPARE(QFileInfo(db.filePath()).fileName(), u"riredidora.sqlite"_s);
        Collection<Row>(db, u"TestRows").put(Row {.id = 1});
        for (const QString &path : {db.filePath(), db.filePath() + u"-wal"_s}) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            const auto p = QFile::permissions(path);
            QVERIFY(p & QFileDevice::ReadOwner);
            QVERIFY(!(p
                      & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                         | QFileDevice::WriteOther)));
        }
    }

    void secondOpeningReusesTheInstance()
    {
        QTemporaryDir first, second;
        LocalDatabase &a = openDatabaseInstance(first.path(), collections());
        LocalDatabase &b = openDatabaseInstance(second.path(), {});
        QCOMPARE(&a, &b);
        QCOMPARE(&localDatabase(), &a);
        QVERIFY(!QFile::exists(QDir(second.path()).filePath(LocalDatabase::fileName())));
        closeLocalDatabase();
        QVERIFY(!hasLocalDatabase());
    }

    // Start-up's later opening: nothing on disk until the first use, which opens it; a close
    // before leaves nothing to open, and an opening that fails throws at that use.
    void laterOpeningHappensAtTheFirstUse()
    {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(LocalDatabase::fileName());
        openLocalDatabaseLater(dir.path());
        QVERIFY(!QFile::exists(file));
        QVERIFY(hasLocalDatabase());
        QVERIFY(QFile::exists(file));
        LocalDatabase &opened = localDatabase();
        openLocalDatabaseLater(dir.path()); // open already: stays as it is
        QCOMPARE(&localDatabase(), &opened);
        closeLocalDatabase();

        openLocalDatabaseLater(dir.path());
        closeLocalDatabase();
        QVERIFY(!hasLocalDatabase());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, localDatabase());

        QFile notAFolder(dir.filePath(u"file"_s));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        openLocalDatabaseLater(notAFolder.fileName());
        QVERIFY_THROWS_EXCEPTION(std::exception, localDatabase());
        QVERIFY(!hasLocalDatabase());
    }

    void missingCollectionFails()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        try {
            Collection<Row>(db, u"Products");
            QFAIL("no error");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), u"Collection for type Products not found"_s);
        }
        const auto result = LocalStore<Row>(u"Products"_s, &db).get(1);
        QCOMPARE(result.errorText(), u"Collection for type Products not found"_s);
    }

    void roundTrip_data()
    {
        QTest::addColumn<Row>("row");
        // A non-nullable date always holds one: an invalid one is stored absent and reads as the
        // epoch.
        const DateTime epoch = DateTime::fromUSecsSinceEpoch(0);
        QTest::newRow("defaults") << Row {.id = 1, .made = epoch};
        QTest::newRow("nullables set") << Row {.id = 2,
                                               .name = u"n"_s,
                                               .note = u"x"_s,
                                               .ref = 0,
                                               .rank = -5,
                                               .amount = 1.25,
                                               .active = true,
                                               .pin = false,
                                               .made = DateTime(2024, 2, 29, 23, 59, 58, 123, 456),
                                               .due = DateTime(1969, 12, 31, 23, 0, 0),
                                               .part = ItemgroupPart::ProductBrand,
                                               .syncFlag = SyncFlag::Deleted};
        QTest::newRow("empty texts stay empty, not null")
            << Row {.id = 3, .note = u""_s, .made = epoch, .tags = {u""_s, u"b"_s}};
        QTest::newRow("Persian text and an int64 edge")
            << Row {.id = 4,
                    .name = u"کالای \"یک\"'; DROP TABLE TestRows;--"_s,
                    .ref = 9007199254740993LL,
                    .made = epoch};
        QTest::newRow("embedded records") << Row {.id = 5,
                                                  .made = epoch,
                                                  .notes = {Note {1, u"a"_s, 0.5}, Note {}},
                                                  .main = Note {7, u"m"_s, std::nullopt},
                                                  .extra = Note {3, u"e"_s, std::nullopt}};
    }
    void roundTrip()
    {
        QFETCH(Row, row);
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        rows.put(row);
        const auto read = rows.get(row.id);
        QVERIFY(read);
        // The embedded record starts from a blank, which has no weight when none was stored.
        QCOMPARE(*read, row);
    }

    void absentSlotsTakeTheirDefaults()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        db.connection().exec(
            u"INSERT INTO TestRows (id, notes) VALUES (8, '[null, {\"text\":\"t\"}]')"_s);
        const Row r = *Collection<Row>(db, u"TestRows").get(8);
        QCOMPARE(r.name, u""_s);
        QVERIFY(!r.note && !r.ref && !r.pin && !r.due && !r.main && !r.extra);
        QCOMPARE(r.rank, absentLong); // a long without a default is taken as stored
        QVERIFY(std::isnan(r.amount));
        QCOMPARE(r.active, false);
        QCOMPARE(r.made.toUSecsSinceEpoch(), 0);
        QCOMPARE(r.made, DateTime::fromUSecsSinceEpoch(0)); // the epoch in local time
        QCOMPARE(r.part, ItemgroupPart::CustomersType);
        QCOMPARE(r.syncFlag, SyncFlag::NON);
        QVERIFY(r.tags.isEmpty());
        QCOMPARE(r.notes, (QList<Note> {Note {}, Note {0, u"t"_s, std::nullopt}}));
    }

    void storedForms()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        const DateTime made(2025, 3, 7, 14, 5, 9, 0, 1);
        rows.put(Row {.id = 1, .amount = std::nan(""), .made = made, .part = ItemgroupPart::Store});
        QCOMPARE(rawValue(db, u"ref"_s, 1).toString(), u"-9223372036854775808"_s);
        QCOMPARE(rawValue(db, u"due"_s, 1).toString(), u"-9223372036854775808"_s);
        QCOMPARE(rawValue(db, u"made"_s, 1).toLongLong(), made.toUSecsSinceEpoch());
        QCOMPARE(rawValue(db, u"part"_s, 1).toInt(), 5);
        QCOMPARE(rawValue(db, u"extra"_s, 1).toString(), u"null"_s);
        QCOMPARE(rawValue(db, u"stringify"_s, 1).toInt(), 1);
        QVERIFY(!rawValue(db, u"note"_s, 1).isValid());
        QVERIFY(std::isnan(rows.get(1)->amount));

        // Indexes outside the value maps read as the defaults; a JSON text that is no object
        // reads as none; one that is no JSON fails the read.
        db.connection().exec(
            u"UPDATE TestRows SET part = 15, syncFlag = 7, extra = '[]' WHERE id = 1"_s);
        const Row odd = *rows.get(1);
        QCOMPARE(odd.part, ItemgroupPart::CustomersType);
        QCOMPARE(odd.syncFlag, SyncFlag::NON);
        QVERIFY(!odd.extra);
        db.connection().exec(u"UPDATE TestRows SET extra = '{' WHERE id = 1"_s);
        const auto failed = LocalStore<Row>(u"TestRows"_s, &db).get(1);
        QVERIFY(!apiResultHasNoError(failed));
        QVERIFY(failed.errorText()->contains(u"JSON"_s));
    }

    void computedPropertiesAreWrittenNotRead()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        rows.put(Row {.id = 1, .amount = 4});
        QCOMPARE(rawValue(db, u"doubled"_s, 1).toDouble(), 8.0);
        QCOMPARE(rows.propertyValues(15), QVariantList {8.0});
        db.connection().exec(u"UPDATE TestRows SET doubled = 99 WHERE id = 1"_s);
        QCOMPARE(rows.get(1)->amount, 4.0);
    }

    void propertyReader()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        rows.put(Row {.id = 3, .name = u"c"_s});
        rows.put(Row {.id = 9, .name = u"d"_s, .ref = 4, .pin = true});
        QCOMPARE(rows.propertyValues(0), (QVariantList {qint64(3), qint64(9)}));
        QCOMPARE(rows.propertyValues(1), (QVariantList {u"c"_s, u"d"_s}));
        const QVariantList refs = rows.propertyValues(3);
        QVERIFY(refs[0].isNull());
        QCOMPARE(refs[1].toLongLong(), 4);
        QCOMPARE(rows.propertyValues(17), (QVariantList {true, true}));
        QCOMPARE(rows.propertyValues(1, Query().where(Condition::equal(u"pin"_s, true))),
                 QVariantList {u"d"_s});
        for (int index : {18, 99, -1}) {
            try {
                rows.propertyValues(index);
                QFAIL("no error");
            } catch (const ArgumentError &e) {
                QCOMPARE(e.message(), u"Unknown property: "_s + QString::number(index));
            }
        }
    }

    void queries()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        db.write([&] {
            for (int i = 1; i <= 6; ++i)
                rows.put(Row {.id = i,
                              .name = u"Name%1"_s.arg(7 - i),
                              .rank = i % 3,
                              .main = Note {i, {}, std::nullopt}});
        });
        auto ids = [&](const Query &q) {
            QList<qint64> out;
            for (const Row &r : rows.find(q))
                out << r.id;
            return out;
        };
        QCOMPARE(ids(Query().orderBy(u"name"_s)), (QList<qint64> {6, 5, 4, 3, 2, 1}));
        QCOMPARE(ids(Query().where(Condition::equal(u"rank"_s, 0))), (QList<qint64> {3, 6}));
        QCOMPARE(ids(Query().where(Condition::contains(u"name"_s, u"name4"_s))), QList<qint64> {3});
        QCOMPARE(ids(Query()
                         .where(Condition::greater(u"id"_s, 4))
                         .where(Condition::equal(u"main"_s, 6).inEmbedded(u"id"_s))),
                 QList<qint64> {6});
        QCOMPARE(ids(Query().where(Condition::oneOf(
                     {Condition::equal(u"id"_s, 1), Condition::anyOf(u"rank"_s, {2})}))),
                 (QList<qint64> {1, 2, 5}));
        // A text with SQL in it is a value, never SQL.
        QVERIFY(ids(Query().where(Condition::contains(u"name"_s, u"' OR 1=1 --"_s))).isEmpty());
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
                                 rows.find(Query().where(Condition::equal(u"name; DROP"_s, 1))));
        QCOMPARE(rows.count(Query().where(Condition::isNull(u"note"_s))), 6);

        // The first row in the query's order, or none; the read ends with it, so a write
        // right after it is not held up by an open read.
        QCOMPARE(rows.findFirst(Query().orderBy(u"name"_s))->id, 6);
        QCOMPARE(rows.findFirst(Query().where(Condition::equal(u"rank"_s, 1)))->name,
                 u"Name6"_s);
        QVERIFY(!rows.findFirst(Query().where(Condition::equal(u"rank"_s, 7))));
        rows.findFirst(Query().where(Condition::greater(u"id"_s, 0)));
        db.copyTo(dir.filePath(u"copy.sqlite"_s));
        QVERIFY(QFile::exists(dir.filePath(u"copy.sqlite"_s)));
    }

    void olderFileGainsNewProperties()
    {
        QTemporaryDir dir;
        static const CollectionSchema<Row> older = [] {
            auto s = test::rowSchema();
            s.fields = s.fields.mid(0, 1);
            return s;
        }();
        {
            LocalDatabase db(dir.path(), {describe(older)});
            Collection<Row>(db, u"TestRows").put(Row {.id = 1, .name = u"old"_s, .ref = 5});
        }
        LocalDatabase db(dir.path(), collections());
        const Row r = *Collection<Row>(db, u"TestRows").get(1);
        QCOMPARE(r.name, u"old"_s);
        QVERIFY(!r.ref);
        QCOMPARE(r.part, ItemgroupPart::CustomersType);
    }

    // A start with the file's own collections skips the table statements; any change to them
    // (here an index more) is set up at the next start.
    void changedCollectionsAreSetUpAtTheNextStart()
    {
        QTemporaryDir dir;
        static const CollectionSchema<Row> indexed = [] {
            auto s = test::rowSchema();
            s.indexes << u"rank"_s;
            return s;
        }();
        const QString indexName = u"TestRows_rank"_s;
        const auto indexExists = [&] {
            SqliteDatabase raw(QDir(dir.path()).filePath(LocalDatabase::fileName()));
            return raw.queryText(u"SELECT count(*) FROM sqlite_master WHERE name = '"_s + indexName
                                 + u"'"_s) == u"1"_s;
        };
        { LocalDatabase db(dir.path(), collections()); }
        { LocalDatabase db(dir.path(), collections()); }
        QVERIFY(!indexExists());
        {
            LocalDatabase db(dir.path(), {describe(indexed)});
            Collection<Row>(db, u"TestRows").put(Row {.id = 1, .name = u"kept"_s});
        }
        QVERIFY(indexExists());
        LocalDatabase db(dir.path(), collections());
        QCOMPARE(Collection<Row>(db, u"TestRows").get(1)->name, u"kept"_s);
    }

    void failedWriteChangesNothing()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        rows.put(Row {.id = 1});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.write([&] {
            rows.put(Row {.id = 2});
            db.write([&] { rows.remove(1); }); // joins the outer transaction
            throw std::runtime_error("stop");
        }));
        QCOMPARE(rows.count(), 1);
        QVERIFY(rows.get(1));
        QVERIFY(!db.connection().inTransaction());
    }

    // Server answers written back inside a batch share a transaction held open between calls:
    // another connection sees none of them until something else uses the file (which commits
    // them first and is then its own commit, at once), the batch reaches its size, or ends. A
    // refused answer undoes only its own rows.
    void mirrorBatchHoldsOnlyServerAnswers()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        const QString file = QDir(dir.path()).filePath(LocalDatabase::fileName());
        const auto committed = [&] {
            SqliteDatabase other(file, SqliteDatabase::Mode::ReadOnly);
            return other
                .queryText(u"SELECT count(*) || ':' || coalesce(group_concat(id), '') FROM "
                           u"(SELECT id FROM TestRows ORDER BY id)"_s)
                .section(u':', 1);
        };
        const auto answer = [&](qint64 id) {
            const MirrorWrites mirrored;
            db.write([&] { rows.put(Row {.id = id}); });
        };
        {
            const MirrorBatch batch;
            answer(1);
            answer(2);
            QCOMPARE(committed(), QString());
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, [&] {
                const MirrorWrites mirrored;
                db.write([&] {
                    rows.put(Row {.id = 3});
                    throw std::runtime_error("refused");
                });
            }());
            QCOMPARE(committed(), QString());
            // A change of our own, as one waiting to be sent: committed with what was held.
            db.write([&] { rows.put(Row {.id = 10}); });
            QCOMPARE(committed(), u"1,2,10"_s);
            answer(4);
            QCOMPARE(committed(), u"1,2,10"_s);
            // A read sees the held answer, and commits it.
            QVERIFY(rows.get(4));
            QCOMPARE(committed(), u"1,2,4,10"_s);
            answer(5);
            QCOMPARE(committed(), u"1,2,4,10"_s);
        }
        QCOMPARE(committed(), u"1,2,4,5,10"_s);
        QVERIFY(!db.connection().inTransaction());
        answer(6); // no batch: its own commit
        QCOMPARE(committed(), u"1,2,4,5,6,10"_s);

        const MirrorBatch batch;
        for (int i = 0; i < mirrorBatchRows; ++i)
            answer(100 + i);
        answer(1000);
        QCOMPARE(committed().count(u','), 6 + mirrorBatchRows - 1);
        QVERIFY(db.connection().inTransaction());
    }

    // The caches' copies of server rows commit without a flush of their own; every other
    // commit is flushed (a sale's among them), also one that holds a cache's write inside it,
    // and after a cache's write that failed.
    void onlyCacheCopiesCommitWithoutTheirFlush()
    {
        QTemporaryDir dir;
        LocalDatabase db(dir.path(), collections());
        Collection<Row> rows(db, u"TestRows");
        const auto flushing = [&] { return db.connection().queryText(u"PRAGMA synchronous"_s); };
        const QString full = u"2"_s, normal = u"1"_s;
        QString seen;
        const auto cached = [&](qint64 id) {
            const CacheWrites copies;
            db.write([&] {
                rows.put(Row {.id = id});
                seen = flushing();
            });
        };
        cached(1);
        QCOMPARE(seen, normal);
        db.write([&] {
            rows.put(Row {.id = 2});
            seen = flushing();
        });
        QCOMPARE(seen, full);
        db.write([&] {
            cached(3);
            seen = flushing();
        });
        QCOMPARE(seen, full);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, [&] {
            const CacheWrites copies;
            db.write([&] { throw std::runtime_error("refused"); });
        }());
        QCOMPARE(flushing(), full);
        QCOMPARE(rows.count(), 3);
    }

    // A log past its bound is copied into the file by a checkpoint off the writing thread (its
    // syncs held that thread 50 to 200 ms on a busy disk); writes that await the checkpoint
    // keep the log near its bound, and every row is in the file after it is closed.
    void checkpointsLeaveTheWritingThread()
    {
        QTemporaryDir dir;
        FileSyncWatch watch;
        const QString wal = QDir(dir.path()).filePath(LocalDatabase::fileName()) + u"-wal"_s;
        const QString name(2000, u'x');
        constexpr int batches = 60, perBatch = 50; // about 6 MB, three times the bound
        qint64 largestLog = 0;
        {
            LocalDatabase db(dir.path(), collections());
            Collection<Row> rows(db, u"TestRows");
            watch.reset();
            // Polled: waitForFinished() would run a checkpoint not yet started on this thread.
            const auto caughtUp = [&] { QTRY_VERIFY(db.checkpointDone().isFinished()); };
            for (int b = 0; b < batches; ++b) {
                caughtUp();
                db.write([&] {
                    for (int i = 0; i < perBatch; ++i)
                        rows.put(Row {.id = b * perBatch + i + 1, .name = name});
                });
                largestLog = qMax(largestLog, QFileInfo(wal).size());
            }
            caughtUp();
            QCOMPARE(watch.onThisThread(), 0);
            QVERIFY(watch.elsewhere() > 0);
            const qint64 pageSize = db.connection().queryText(u"PRAGMA page_size"_s).toLongLong();
            const qint64 batchBytes = qint64(perBatch) * name.size() * 2;
            QVERIFY2(largestLog < checkpointPages * pageSize + 2 * batchBytes,
                     qPrintable(QString::number(largestLog)));
        }
        QVERIFY(!QFile::exists(wal));
        SqliteDatabase file(QDir(dir.path()).filePath(LocalDatabase::fileName()),
                            SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(file.queryText(u"SELECT count(*) FROM TestRows"_s).toInt(), batches * perBatch);
    }

    // A cache's commits skip their flush, but the first commit after a complete checkpoint
    // starts the log over and syncs its new header (60 ms on a busy disk): that is done on the
    // checkpoint's thread, so the writing thread syncs nothing. A cursor left open across the
    // checkpoint keeps the log as it is, and the rows are all there after it.
    void cacheWritesLeaveTheLogHeaderToTheCheckpoint()
    {
        QTemporaryDir dir;
        FileSyncWatch watch;
        const QString name(2000, u'x');
        constexpr int batches = 30, perBatch = 50;
        {
            LocalDatabase db(dir.path(), collections());
            Collection<Row> rows(db, u"TestRows");
            const auto caughtUp = [&] { QTRY_VERIFY(db.checkpointDone().isFinished()); };
            const auto writeBatches = [&](int from, int to) {
                for (int b = from; b < to; ++b) {
                    caughtUp();
                    CacheWrites cache;
                    db.write([&] {
                        for (int i = 0; i < perBatch; ++i)
                            rows.put(Row {.id = b * perBatch + i + 1, .name = name});
                    });
                }
                caughtUp();
            };
            caughtUp();
            watch.reset();
            writeBatches(0, batches);
            QCOMPARE(watch.logOnThisThread(), 0);
            QVERIFY(watch.logElsewhere() > 0);

            // A statement stepped but not finished holds a read of the log.
            SqliteStatement open = db.connection().prepare(u"SELECT id FROM TestRows"_s);
            QVERIFY(open.step());
            writeBatches(batches, batches + 10);
            QVERIFY(open.step());
        }
        SqliteDatabase file(QDir(dir.path()).filePath(LocalDatabase::fileName()),
                            SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(file.queryText(u"SELECT count(*) FROM TestRows"_s).toInt(),
                 (batches + 10) * perBatch);
    }
};

QTEST_GUILESS_MAIN(TestLocalDatabase)
#include "test_local_database.moc"
