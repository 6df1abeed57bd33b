// The raw floor of the local-database benchmarks: the SQLite C API on a file of its own with
// the same tables, indexes, triggers and pragmas as the store's, and a count of the fsyncs
// that every file of the process asks for.
#pragma once

#include "localdb/local_database.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/embedded_schemas.h"
#include "platform/sqlite/sqlite_database.h"

#include "median_ratios.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kv::bench {

using namespace Qt::StringLiterals;

// ---- Counting fsyncs: a VFS that forwards everything to the default one ----

inline std::atomic<long> &fsyncCount()
{
    // A static inside an inline function is one object for the whole program, so every source file
    // that includes this header adds to the same count. It is atomic because connections on
    // different threads may sync at once.
    static std::atomic<long> count {0};
    return count;
}

namespace countvfs {

// base must stay the first member: SQLite passes a sqlite3_file pointer and real() casts it back
// to File. SQLite allocates this block itself, while the file behind the real member is allocated
// by open() and freed by close().
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
};

inline sqlite3_vfs *&realVfs()
{
    // Null until installFsyncCounter() has run, which also uses it to tell that it has.
    static sqlite3_vfs *vfs = nullptr;
    return vfs;
}

inline sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

inline int close(sqlite3_file *f)
{
    // The inner file is freed whatever xClose returns. Without methods it was never opened, so
    // there is nothing to close.
    sqlite3_file *r = real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    return rc;
}
inline int read(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    // The inner method must get the inner file and not f, because it casts the pointer to its own
    // struct. The other forwarding functions follow the same pattern.
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
inline int write(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
inline int truncate(sqlite3_file *f, sqlite3_int64 n)
{
    return real(f)->pMethods->xTruncate(real(f), n);
}
inline int sync(sqlite3_file *f, int flags)
{
    // Counted before the call, so a sync that fails counts as well.
    ++fsyncCount();
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int fileSize(sqlite3_file *f, sqlite3_int64 *n)
{
    return real(f)->pMethods->xFileSize(real(f), n);
}
inline int lock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
inline int unlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
inline int checkReserved(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
inline int fileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int sectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
inline int deviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
inline int shmMap(sqlite3_file *f, int i, int size, int extend, void volatile **p)
{
    // WAL mode keeps its index in shared memory, so RawDb's journal mode depends on the shm calls
    // being forwarded.
    return real(f)->pMethods->xShmMap(real(f), i, size, extend, p);
}
inline int shmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void shmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
inline int shmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
inline int fetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
inline int unfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

inline const sqlite3_io_methods &methods()
{
    // 3 is the interface version that includes xFetch and xUnfetch; at version 1 SQLite would
    // ignore the shared-memory methods. The entries are positional. The inner files must offer
    // version 3 as well, since calls are passed on without a check. Every open file points at this
    // table, hence static.
    static const sqlite3_io_methods m {3,
                                       close,
                                       read,
                                       write,
                                       truncate,
                                       sync,
                                       fileSize,
                                       lock,
                                       unlock,
                                       checkReserved,
                                       fileControl,
                                       sectorSize,
                                       deviceCharacteristics,
                                       shmMap,
                                       shmLock,
                                       shmBarrier,
                                       shmUnmap,
                                       fetch,
                                       unfetch};
    return m;
}

inline int open(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    // Cleared first because SQLite calls xClose even after a failed open if pMethods is set. It is
    // filled in only once the inner file is open.
    file->base.pMethods = nullptr;
    // The inner VFS needs a zeroed block of its own szOsFile, whose size has nothing to do with
    // that of File.
    file->real = static_cast<sqlite3_file *>(sqlite3_malloc(realVfs()->szOsFile));
    std::memset(file->real, 0, size_t(realVfs()->szOsFile));
    const int rc = realVfs()->xOpen(realVfs(), name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        file->real = nullptr;
        return rc;
    }
    file->base.pMethods = &methods();
    return rc;
}

inline int deleteFile(sqlite3_vfs *, const char *name, int syncDir)
{
    // A non-zero syncDir asks for the directory to be synced after the delete, a sync that never
    // passes through xSync.
    if (syncDir)
        ++fsyncCount();
    return realVfs()->xDelete(realVfs(), name, syncDir);
}

} // namespace countvfs

// Makes the counting VFS the default one, for the store and the raw side alike.
inline void installFsyncCounter()
{
    // SQLite keeps the pointer it is given at registration, so the struct has to live as long as
    // the process.
    static sqlite3_vfs vfs;
    // A second run would find kvcount as the default and make it forward to itself without end.
    if (countvfs::realVfs())
        return;
    // Registers the built-in VFSs, so that the lookup of the default finds one.
    sqlite3_initialize();
    countvfs::realVfs() = sqlite3_vfs_find(nullptr);
    // The copy takes over the calls that are not counted, such as xAccess and xFullPathname; only
    // the name, the file size, xOpen and xDelete are replaced.
    vfs = *countvfs::realVfs();
    vfs.zName = "kvcount";
    vfs.szOsFile = int(sizeof(countvfs::File));
    vfs.xOpen = countvfs::open;
    vfs.xDelete = countvfs::deleteFile;
    // The 1 makes it the default for connections opened from now on. Files already open keep their
    // own methods and are not counted, so this must run before the first open.
    sqlite3_vfs_register(&vfs, 1);
}

// ---- The raw side ----

inline void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    // The length is in bytes, two for each UTF-16 unit: "abc" gives 6. SQLITE_TRANSIENT makes
    // SQLite take a copy, so the string may go away before the statement runs.
    sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}
inline void bindJson(sqlite3_stmt *s, int i, const QJsonObject &o)
{
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}
inline void bindJson(sqlite3_stmt *s, int i, const QJsonArray &a)
{
    const QByteArray text = QJsonDocument(a).toJson(QJsonDocument::Compact);
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}
inline void bindOptDate(sqlite3_stmt *s, int i, const std::optional<DateTime> &d)
{
    // Absent and invalid dates are both stored as absentLong, so an invalid one comes back from
    // optDate() as absent.
    sqlite3_bind_int64(s, i, d && d->isValid() ? d->toUSecsSinceEpoch() : absentLong);
}
inline QString text(sqlite3_stmt *s, int c)
{
    // The text is fetched before its length because the fetch may convert the value to UTF-8, and
    // sqlite3_column_bytes then measures that form. An SQL NULL becomes a null QString.
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, c)) : QString();
}
inline double real(sqlite3_stmt *s, int c)
{
    return sqlite3_column_type(s, c) == SQLITE_NULL ? std::nan("") : sqlite3_column_double(s, c);
}
inline qint64 integer(sqlite3_stmt *s, int c)
{
    return sqlite3_column_type(s, c) == SQLITE_NULL ? absentLong : sqlite3_column_int64(s, c);
}
inline std::optional<qint64> optInteger(sqlite3_stmt *s, int c)
{
    // integer() already maps NULL to absentLong, so both a NULL and a stored absentLong end as no
    // value.
    const qint64 v = integer(s, c);
    return v == absentLong ? std::nullopt : std::optional<qint64>(v);
}
inline std::optional<DateTime> optDate(sqlite3_stmt *s, int c)
{
    const qint64 v = integer(s, c);
    return v == absentLong ? std::nullopt
                           : std::optional<DateTime>(DateTime::fromUSecsSinceEpoch(v));
}
inline QJsonDocument json(sqlite3_stmt *s, int c)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
    if (!t)
        return {};
    // The bytes are borrowed from SQLite without a copy. That is enough because parsing ends
    // before the statement can step or reset.
    return QJsonDocument::fromJson(QByteArray::fromRawData(t, sqlite3_column_bytes(s, c)));
}

// The store's page cache, for a raw connection.
inline std::string cacheSizePragma()
{
    // A negative cache_size is in KiB and a positive one in pages: a localPageCacheKiB of 8192
    // gives -8192, which is 8 MiB.
    return "PRAGMA cache_size=-" + std::to_string(localPageCacheKiB);
}

// A raw connection to a file of its own, with the same pragmas as the store and the same
// schema objects (tables, indexes, triggers, search index) as the store's tables given.
class RawDb
{
public:
    RawDb(const QString &path, SqliteDatabase &store, const QStringList &tables)
    {
        // Tables left by an earlier run would make the CREATE statements below fail.
        QFile::remove(path);
        // Opened with the default VFS, so its syncs are counted only if installFsyncCounter() ran
        // before.
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        // With FULL, WAL mode syncs the log at every commit; NORMAL would leave the syncs to the
        // checkpoints.
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL");
        exec(cacheSizePragma().c_str());
        QStringList names;
        // Each table also asks for its search table: product gives 'product' and 'product_search'.
        // Names are quoted without escaping, so they must not contain a single quote.
        for (const QString &t : tables)
            names << u'\'' + t + u'\'' << u'\'' + t + u"_search'"_s;
        // A comparison yields 0 or 1 and 0 sorts first, so tables (0,0) come before indexes (0,1)
        // and triggers (1,0), each after what it is built on. Automatic indexes have no sql and
        // are left out, as SQLite makes them with their table.
        SqliteStatement schema = store.prepare(
            u"SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND (tbl_name IN ("_s
            + names.join(u',') + u")) ORDER BY type = 'trigger', type = 'index', rowid"_s);
        while (schema.step())
            exec(schema.columnText(0).toUtf8().constData());
    }
    ~RawDb()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones. The object owns both, so it must not be copied.
        for (auto &[sql, s] : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    void exec(const char *sql)
    {
        // Runs one or more statements and discards any rows. It returns only on success; an error
        // is printed with its SQL and ends the process.
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", error, sql);
            sqlite3_free(error);
            std::abort();
        }
    }
    // Prepared once per text, as any careful raw program would.
    sqlite3_stmt *prepare(const std::string &sql)
    {
        // A reset statement can be bound again but keeps its old bindings. Equal texts share one
        // statement, so preparing a text while its rows are still being read ends that read.
        // Callers must not finalize what they get.
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            sqlite3_reset(it->second);
            return it->second;
        }
        sqlite3_stmt *s = nullptr;
        // The flag tells SQLite that the statement will be kept for long. Only the first statement
        // of the text is compiled.
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(m_db), sql.c_str());
            std::abort();
        }
        m_statements.emplace(sql, s);
        return s;
    }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    std::map<std::string, sqlite3_stmt *> m_statements;
};

} // namespace kv::bench
