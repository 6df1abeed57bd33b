#pragma once

// A small RAII layer over the SQLite C API: one connection, prepared statements that take
// values only through bound parameters, and scoped transactions. Failures throw SqliteError;
// the callers above (the local stores) catch and turn them into results.

#include <QString>
#include <QStringView>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class SqliteError : public std::runtime_error
{
public:
    SqliteError(int code, const QString &message);
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

class SqliteStatement;

class SqliteDatabase
{
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    // Opens (and, in ReadWriteCreate mode, creates with owner-only permissions) the file.
    explicit SqliteDatabase(const QString &path, Mode mode = Mode::ReadWriteCreate);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Runs statements without parameters (schema creation, pragmas).
    void exec(const QString &sql);
    SqliteStatement prepare(const QString &sql);
    // The single value of a query without parameters, as text ("" when none).
    QString queryText(const QString &sql);

    qint64 changes() const;
    bool inTransaction() const;
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
};

class SqliteStatement
{
public:
    SqliteStatement(SqliteDatabase &db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1.
    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, QStringView value);
    // UTF-8 text as it stands (JSON made by Qt is UTF-8 already).
    void bindUtf8(int index, const QByteArray &value);

    // Steps once: true while a row is available, false when done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    // Ready for the next use: clears the bindings and rewinds.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnUtf8(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;

private:
    void check(int rc) const;
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
};

// BEGIN IMMEDIATE on construction; rolls back on destruction unless committed.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit();

private:
    SqliteDatabase &m_db;
    bool m_done = false;
};

// File helpers for database files and their copies; POSIX stays in this folder.
// Creates an empty file readable and writable by its owner only (keeps an existing one and
// narrows its permissions).
void createOwnerOnlyFile(const QString &path);
// Flushes a file's contents to the disk.
void syncFileToDisk(const QString &path);
// Renames atomically, replacing the target when it exists.
void replaceFile(const QString &from, const QString &to);

} // namespace kv
