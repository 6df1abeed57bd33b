#pragma once

// The local database: one SQLite file in WAL mode with synchronous=FULL, one table per
// registered collection, and one connection per process that does every read and write. A
// thread of its own flushes the commits whose callers wait for that (DeferredFlush), and another
// copies the log into the file (checkpoints) on that same connection.

#include "localdb/query.h"
#include "localdb/schema.h"
#include "models/enums.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class SqliteDatabase;
class SqliteStatement;

inline constexpr char16_t localDatabaseName[] = u"riredidora";

// Ids the local stores give new rows start above this, so that they never meet the ids the
// server gives (which go to the server as 32-bit integers and stay far below it).
inline constexpr qint64 localIdBase = 2'000'000'000;

// Past this many pages in the write-ahead log (SQLite's own default), a commit starts a
// checkpoint, which copies the log into the file on a thread of its own.
inline constexpr int checkpointPages = 1000;

// The page cache of the connection: enough for the catalogue and the recent documents of a
// large shop, so that reads come from memory rather than from the file again.
inline constexpr int localPageCacheKiB = 64 * 1024;

// What opening sets: the size the file may grow to and the share of it past which the
// interface warns. The size is a guard against a runaway write, far above what a shop keeps:
// a million journal lines and a hundred thousand products take about 400 MiB.
struct LocalDatabaseOptions
{
    qint64 maxBytes = 2LL << 30;
    double warnShare = 0.8;
};

// How much of the allowed size the file uses.
struct StorageUse
{
    qint64 usedBytes = 0;
    qint64 maxBytes = 0;
    bool nearlyFull = false; // past the warning share
};

// The prepared statements of one SQL text. Each live use takes a statement of its own, so a
// read that is still stepping is never rewound by a nested use of the same text.
class StatementPool
{
public:
    StatementPool(SqliteDatabase &db, QString sql);
    ~StatementPool();
    const QString &sql() const { return m_sql; }
    std::unique_ptr<SqliteStatement> take();
    void give(std::unique_ptr<SqliteStatement> statement);

private:
    SqliteDatabase *m_db;
    QString m_sql;
    std::vector<std::unique_ptr<SqliteStatement>> m_free;
};

// The statements of one collection, their text made once when the collection is first used.
struct CollectionStatements
{
    QString selectFrom; // SELECT <every column> FROM <table>
    StatementPool *get = nullptr;
    StatementPool *put = nullptr;
    StatementPool *remove = nullptr;
    StatementPool *clear = nullptr;
    StatementPool *count = nullptr;
    StatementPool *syncFlag = nullptr;
    // Shared copies of embedded records (see CollectionSchema::sharedCopies).
    StatementPool *copyBody = nullptr;
    StatementPool *copyInsert = nullptr;
    StatementPool *copyUsesOf = nullptr;
    StatementPool *copyUseInsert = nullptr;
    StatementPool *copyUsesDrop = nullptr;
    StatementPool *copyDropUnused = nullptr;
    StatementPool *copiesClear = nullptr;
    StatementPool *copyUsesClear = nullptr;
    // Reads of every column, by the tail of their text (conditions, order, paging).
    QHash<QString, StatementPool *> shapes;
    // Bumped by every write to the collection: page cursors of an older generation are void.
    quint64 generation = 0;
};

class LocalDatabase
{
public:
    // Opens or creates "<folder>/riredidora.sqlite" with the collections given; tables and
    // properties missing from the file are added, so older rows read their new properties as
    // absent. Throws SqliteError when the file cannot be opened.
    LocalDatabase(const QString &folder, QList<CollectionInfo> collections,
                  LocalDatabaseOptions options = {});
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;

    static QString fileName();
    QString filePath() const;
    const QList<CollectionInfo> &collections() const { return m_collections; }
    // Throws std::runtime_error "Collection for type <name> not found".
    const CollectionInfo &collectionInfo(QStringView name) const;
    CollectionStatements &statementsOf(const CollectionInfo &collection);

    // Runs the work in one write transaction. A nested call runs in a savepoint of the outer
    // one: a throw inside it undoes its own writes and passes on. A throw out of the outermost
    // call rolls everything back.
    // Server answers written back inside a MirrorBatch (MirrorWrites around them) share a
    // transaction held open between calls, each in a savepoint of it; see MirrorBatch.
    void write(const std::function<void()> &work);
    // Commits the server answers held by a batch; nothing when none are held.
    void commitHeldWrites();
    bool inWrite() const { return m_writeDepth > 0; }
    // Empties every collection in one write transaction.
    void clearAll();
    // Rows of the collections the synchronisation sends that are flagged Added, Updated or
    // Deleted.
    qint64 rowsWaitingToBeSent();
    // Copies the whole database to a file: written under a temporary name, flushed and then
    // renamed, so the copy is whole or absent.
    void copyTo(const QString &path);
    // The next local id of a collection's counter (never reused). Inside a write it belongs to
    // that transaction, so a record and its id are one commit.
    qint64 nextLocalId(QStringView collection);

    // The size the file takes against the guard. A write past the guard fails with "database
    // or disk is full" and changes nothing.
    StorageUse storageUse();
    // Called after a commit that leaves the file past the warning share.
    void setNearlyFullHandler(std::function<void(const StorageUse &)> handler);

    SqliteDatabase &connection() { return *m_db; }

    // Finishes once every commit made before the call is on the disk; the flush runs on the
    // database's own thread. Commits under a DeferredFlush are durable only then.
    QFuture<void> flushToDisk();
    // Finishes when no checkpoint of the log is under way. A checkpoint syncs the log and the
    // file (50 to 200 ms on a busy disk), so it never runs in a commit of the thread that
    // writes; it holds the connection, so a use of the database meanwhile waits for it. Writes
    // that can wait (a cache's pages) await this first: the checkpoint then catches up with
    // the log, which starts over instead of growing.
    QFuture<void> checkpointDone() const { return m_checkpoint; }

    // A prepared statement of the pool, ready to bind, for one use; rewound and handed back
    // when the lease ends, so no read stays open behind it (an open read blocks VACUUM and
    // checkpoints).
    class StatementLease
    {
    public:
        StatementLease(StatementPool &pool, std::unique_ptr<SqliteStatement> s);
        ~StatementLease();
        StatementLease(StatementLease &&other) noexcept;
        StatementLease(const StatementLease &) = delete;
        StatementLease &operator=(const StatementLease &) = delete;
        SqliteStatement *operator->() const { return m_s.get(); }
        SqliteStatement &operator*() const { return *m_s; }

    private:
        StatementPool *m_pool;
        std::unique_ptr<SqliteStatement> m_s;
    };
    StatementLease statement(const QString &sql);
    StatementLease statement(StatementPool &pool);
    // The pool of a SQL text, made on first use and kept while the database is open.
    StatementPool &pool(const QString &sql);

    // Remembered ends of pages, so that the next page reads on from there instead of
    // counting rows again. Keyed by collection and query shape; void after any write.
    struct PageCursor
    {
        quint64 generation = 0;
        qint64 page = 0;
        QVariantList lastValues;
    };
    std::optional<PageCursor> pageCursor(const QString &key) const;
    void keepPageCursor(const QString &key, PageCursor cursor);

    // Shared copies: the embedded records of a row that the schema keeps once per distinct
    // content are swapped for their key when written and back when read.
    void storeSharedCopies(const CollectionInfo &c, qint64 owner, QList<QJsonValue> &slots);
    void readSharedCopies(const CollectionInfo &c, QList<QJsonValue> &slots);
    void dropSharedCopies(const CollectionInfo &c, qint64 owner);
    void clearSharedCopies(const CollectionInfo &c);

private:
    void createTables();
    int schemaFingerprint() const;
    void createSearchIndex(const CollectionInfo &c);
    void afterCommit();
    void logGrew(int pages);
    void checkpointLog();
    void restartLog();
    void holdTransaction();
    void sweepCopies(CollectionStatements &st, const QSet<qint64> &keys);
    QSet<qint64> releaseCopyUses(CollectionStatements &st, qint64 owner);
    std::unique_ptr<SqliteDatabase> m_db;
    QHash<QString, std::shared_ptr<StatementPool>> m_pools;
    QList<CollectionInfo> m_collections;
    QHash<QString, qsizetype> m_collectionIndex;
    std::vector<std::unique_ptr<CollectionStatements>> m_statementsOf;
    QHash<QString, PageCursor> m_cursors;
    QHash<qint64, QJsonObject> m_copyCache;
    QString m_folder;
    LocalDatabaseOptions m_options;
    qint64 m_pageSize = 4096;
    std::function<void(const StorageUse &)> m_nearlyFull;
    int m_writeDepth = 0;
    // A transaction held open for the server answers of a batch.
    bool m_held = false;
    int m_heldWrites = 0;
    qint64 m_heldSinceMs = 0;
    // One thread for the flushes, one after the other.
    QThreadPool m_background;
    // The checkpoints' own thread, and the checkpoint under way.
    QThreadPool m_checkpoints;
    QFuture<void> m_checkpoint;
};

// While a batch lives, the server answers the repositories write back (MirrorWrites) share
// commits: they join one write transaction held open between calls, committed after
// mirrorBatchRows of them or mirrorBatchMs, before any other use of the file, reads included
// (so every other write, what waits to be sent and the synchronisation's marks among them, is
// its own commit at once, as without a batch), and when the last batch ends. A crash loses at
// most the answers held, copies of what the server already has. For runs of many server calls
// (an import).
class MirrorBatch
{
public:
    MirrorBatch();
    ~MirrorBatch();
    MirrorBatch(const MirrorBatch &) = delete;
    MirrorBatch &operator=(const MirrorBatch &) = delete;
};
inline constexpr int mirrorBatchRows = 200;
inline constexpr qint64 mirrorBatchMs = 1000;

// Marks the writes made while it lives as server answers written back, which a batch may hold.
class MirrorWrites
{
public:
    MirrorWrites();
    ~MirrorWrites();
    MirrorWrites(const MirrorWrites &) = delete;
    MirrorWrites &operator=(const MirrorWrites &) = delete;
};

// Marks the writes made while it lives as the caches' copies of server rows, which a pass
// fetches again when the copy falls short of the server's: their commits are not flushed to
// the disk each (on a busy disk a flush held the interface thread for 50 to 200 ms a page). The
// next durable commit (a sale) or checkpoint flushes them with it; a power cut may lose them,
// never the file's consistency nor a durable commit.
class CacheWrites
{
public:
    CacheWrites();
    ~CacheWrites();
    CacheWrites(const CacheWrites &) = delete;
    CacheWrites &operator=(const CacheWrites &) = delete;
};

// Marks the writes made while it lives as ones whose caller waits for flushToDisk() (or
// flushLocalWrites()) before it tells anyone they are stored: their commits do not wait for
// the disk themselves (on a busy disk each flush held the interface thread for 50 to 150 ms).
// Only around calls that finish without waiting (no co_await inside), so that no other work
// of the thread runs under it.
class DeferredFlush
{
public:
    DeferredFlush();
    ~DeferredFlush();
    DeferredFlush(const DeferredFlush &) = delete;
    DeferredFlush &operator=(const DeferredFlush &) = delete;
};

// The open database's flushToDisk(); finished at once when none is open.
QFuture<void> flushLocalWrites();
// The open database's checkpointDone(); finished at once when none is open.
QFuture<void> localCheckpointDone();

// The instance registry: one open instance per database name per process. A second call
// returns the open instance; folder and collections are not compared.
LocalDatabase &openDatabaseInstance(const QString &folder, QList<CollectionInfo> collections,
                                    LocalDatabaseOptions options = {});
// The open instance (opening the one that waits for its first use); throws
// std::runtime_error when none was opened.
LocalDatabase &localDatabase();
bool hasLocalDatabase();
// Closes and forgets the open instance, or the one waiting to be opened (tests, and a clean
// shut-down).
void closeLocalDatabase();

// The folder of the running executable, where the database lies.
QString executableFolder();
// Every collection this build stores, in the order the opening hands them over.
QList<CollectionInfo> localCollectionSchemas();
// Start-up: opens the database beside the executable (or in the given folder) with every
// collection. Throws when it cannot be opened.
LocalDatabase &openLocalDatabase(const std::optional<QString> &folder = std::nullopt,
                                 LocalDatabaseOptions options = {});
// Start-up: the same opening, done at the first use of the database (localDatabase(),
// hasLocalDatabase()) or at openPendingLocalDatabase(), whichever comes first, so that the
// first frame does not wait for it. Nothing when the database is open already.
void openLocalDatabaseLater(const std::optional<QString> &folder = std::nullopt,
                            LocalDatabaseOptions options = {});
// Opens the database that waits for its first use; throws when it cannot be opened, nothing
// when none waits.
void openPendingLocalDatabase();

namespace detail {
void bindSlot(SqliteStatement &statement, int index, PropertyKind kind, const QJsonValue &value);
void bindVariant(SqliteStatement &statement, int index, const QVariant &value);
QJsonValue readSlot(const SqliteStatement &statement, int column, PropertyKind kind);
// The stored JSON text of an object, object-list or string-list slot, as readSlot gives it.
QJsonValue documentSlot(const QByteArray &text);
// readSlot for a row of a longer read: a stored text equal to the one of the row before
// (`text`, once `known`) gives that row's parse, `parsed`, without parsing it again.
QJsonValue readSlotAgain(const SqliteStatement &statement, int column, PropertyKind kind,
                         QByteArray &text, QJsonValue &parsed, bool &known);
QString selectColumns(const CollectionInfo &info);
QString insertSql(const CollectionInfo &info);
QString quoted(const QString &identifier);
// A value of a result column as a bound parameter would carry it (page cursors).
QVariant columnVariant(const SqliteStatement &statement, int column);
} // namespace detail

} // namespace kv
