/*
 * Wraps a SQLite connection, its prepared statements and a transaction guard, and throws
 * SqliteError when opening, running, binding or stepping fails. A statement is used in the order
 * bind, step, read columns, then reset before the next round; parameters count from 1 and columns
 * from 0. The guard rolls back unless commit succeeded. The file helpers at the end create a
 * private file and swap one file for another; the new file should be flushed with syncFileToDisk
 * before replaceFile, which flushes only the folder.
 */
#include "platform/sqlite/sqlite_database.h"

#include <QFile>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// The connection's message describes its latest call, so this must run before anything else uses
// the connection. Without a connection only the general text of the code is available.
[[noreturn]] void fail(sqlite3 *db, int rc, const QString &context)
{
    const QString detail
        = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteError(rc, context.isEmpty() ? detail : context + u": "_s + detail);
}

[[noreturn]] void failErrno(const QString &context)
{
    // Failures of system calls get one SQLite code, so callers have a single exception type to
    // catch.
    throw SqliteError(SQLITE_CANTOPEN,
                      context + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SqliteError::SqliteError(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

SqliteDatabase::SqliteDatabase(const QString &path, Mode mode)
    : m_path(path)
{
    // SQLite then serialises single calls on the connection. A sequence such as bind, step and
    // read is not one unit, so threads sharing a statement need their own lock.
    int flags = SQLITE_OPEN_FULLMUTEX;
    if (mode == Mode::ReadWriteCreate) {
        // Must come before the open: SQLite would create a missing file with its own, wider
        // default permissions.
        createOwnerOnlyFile(path);
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
    }
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. Its message has to be
        // read before the close, and the close is needed here because the destructor does not run
        // after a throwing constructor.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(rc, u"cannot open "_s + path + u": "_s + message);
    }
    // Errors now carry the detailed code, such as 2067 for a broken UNIQUE constraint instead of
    // the plain 19. Compare code & 0xff to test for the general kind.
    sqlite3_extended_result_codes(m_db, 1);
    // Waits up to 5 seconds for another connection's lock before giving SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteDatabase::~SqliteDatabase()
{
    // With statements still alive, this form of close puts off the real closing until the last one
    // is finalized.
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const QString &sql)
{
    char *error = nullptr;
    // The text may hold several statements; they run in order up to the first failure, and those
    // already done are not undone unless a transaction surrounds them.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message
            = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated the message, so it is freed before the throw, once copied.
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

SqliteStatement SqliteDatabase::prepare(const QString &sql)
{
    return SqliteStatement(*this, sql);
}

QString SqliteDatabase::queryText(const QString &sql)
{
    SqliteStatement statement(*this, sql);
    // A null string means either no row or a NULL value; an empty text comes back empty but not
    // null.
    return statement.step() ? statement.columnText(0) : QString();
}

qint64 SqliteDatabase::changes() const
{
    return sqlite3_changes64(m_db);
}

bool SqliteDatabase::inTransaction() const
{
    // Autocommit is off between BEGIN and the end of the transaction, including an end that SQLite
    // forces by rolling back after an error.
    return sqlite3_get_autocommit(m_db) == 0;
}

SqliteStatement::SqliteStatement(SqliteDatabase &db, const QString &sql)
    : m_db(db.handle())
{
    const QByteArray text = sql.toUtf8();
    // No tail pointer is passed, so only the first statement in the text is compiled. The flag
    // tells SQLite that the statement will be kept and reused.
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(m_db, rc, {});
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// The source is left with a null statement, which its destructor may finalize without effect.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_db(other.m_db)
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
    }
    return *this;
}

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail(m_db, rc, {});
}

void SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void SqliteStatement::bindDouble(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
}

// The length is in bytes, two for each UTF-16 unit: "abc" gives 6. A null view binds NULL, an
// empty one an empty text.
void SqliteStatement::bindText(int index, QStringView value)
{
    // UTF-16 in the machine's order; SQLite copies it.
    check(
        sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT));
}

// Unlike bindText, a null array binds an empty text, since constData never returns null; use
// bindNull for NULL.
void SqliteStatement::bindUtf8(int index, const QByteArray &value)
{
    check(sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, rc, {});
}

// Rows are discarded, but stepping goes on to the end so that the statement completes.
void SqliteStatement::run()
{
    while (step()) { }
}

// The result of the reset only repeats an error that step has already thrown. Binding again
// without a reset would be refused, and clearing keeps old values from slipping into the next
// round: unbound parameters are NULL.
void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    // The file keeps UTF-8: decoding it here is quicker than SQLite's own UTF-16 copy.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // Asked for after the text, because fetching the text may convert the value and so change its
    // length.
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

QByteArray SqliteStatement::columnUtf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    // Copies the bytes, as SQLite's pointer lasts only until the next step, reset or finalize.
    return text ? QByteArray(text, bytes) : QByteArray();
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase &db)
    : m_db(db)
{
    // Takes the write lock at once, so waiting for other writers happens here and not at the first
    // change in the middle of the work. It throws when a transaction is already open.
    m_db.exec(u"BEGIN IMMEDIATE"_s);
}

SqliteTransaction::~SqliteTransaction()
{
    // Exceptions are swallowed below because a destructor that throws would end the program.
    if (!m_done) {
        try {
            m_db.exec(u"ROLLBACK"_s);
        } catch (...) {
            // Rolled back already by SQLite after the error that brought us here.
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec(u"COMMIT"_s);
    // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
    m_done = true;
}

void createOwnerOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Without O_TRUNC an existing file keeps its content.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        failErrno(u"cannot create "_s + path);
    // The mode given to open counts only for a new file, so an existing one is narrowed here.
    const int rc = ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    if (rc != 0)
        failErrno(u"cannot restrict "_s + path);
}

void syncFileToDisk(const QString &path)
{
    // A read-only descriptor is enough: fsync flushes the file's data, whichever descriptor wrote
    // it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failErrno(u"cannot open "_s + path);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        failErrno(u"cannot flush "_s + path);
}

void replaceFile(const QString &from, const QString &to)
{
    // The rename is atomic, so readers see the old file or the new one. It fails across file
    // systems, so keep both paths on the same one.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failErrno(u"cannot rename "_s + from);
    // The new name must reach the disk too, or a power cut could forget the rename.
    const QByteArray folder = QFile::encodeName(to.left(qMax(0, to.lastIndexOf(u'/'))));
    // "data/a.db" gives the folder "data"; a bare "a.db" gives none, hence the current folder.
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_CLOEXEC);
    // The rename has already taken effect, so a folder that cannot be opened is not reported as an
    // error.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace kv
