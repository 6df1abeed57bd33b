#pragma once

// The local database: one SQLite file in WAL mode with synchronous=FULL, one table per
// registered collection, and one connection per process that does every read and write.

#include "localdb/query.h"
#include "localdb/schema.h"
#include "models/enums.h"

#include <QHash>
#include <memory>

namespace kv {

class SqliteDatabase;
class SqliteStatement;

inline constexpr char16_t localDatabaseName[] = u"riredidora";

// Ids the local stores give new rows start above this, so that they never meet the ids the
// server gives (which go to the server as 32-bit integers and stay far below it).
inline constexpr qint64 localIdBase = 2'000'000'000;

class LocalDatabase
{
public:
    // Opens or creates "<folder>/riredidora.sqlite" with the collections given; tables and
    // properties missing from the file are added, so older rows read their new properties as
    // absent. Throws SqliteError when the file cannot be opened.
    LocalDatabase(const QString &folder, QList<CollectionInfo> collections);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;

    static QString fileName();
    QString filePath() const;
    const QList<CollectionInfo> &collections() const { return m_collections; }
    // Throws std::runtime_error "Collection for type <name> not found".
    const CollectionInfo &collectionInfo(QStringView name) const;

    // Runs the work in one write transaction; a nested call joins the outer one. A throw rolls
    // everything back and passes on.
    void write(const std::function<void()> &work);
    // Empties every collection in one write transaction.
    void clearAll();
    // Rows of the collections the synchronisation sends that are flagged Added, Updated or
    // Deleted.
    qint64 rowsWaitingToBeSent();
    // Copies the whole database to a file: written under a temporary name, flushed and then
    // renamed, so the copy is whole or absent.
    void copyTo(const QString &path);
    // The next local id of a collection's counter (never reused).
    qint64 nextLocalId(QStringView collection);

    SqliteDatabase &connection() { return *m_db; }

    // A prepared statement kept for reuse, ready to bind; reset again when the lease ends so
    // no read stays open behind it (an open read blocks VACUUM and checkpoints).
    class StatementLease
    {
    public:
        explicit StatementLease(SqliteStatement &s)
            : m_s(&s)
        {
        }
        ~StatementLease();
        StatementLease(const StatementLease &) = delete;
        StatementLease &operator=(const StatementLease &) = delete;
        SqliteStatement *operator->() const { return m_s; }
        SqliteStatement &operator*() const { return *m_s; }

    private:
        SqliteStatement *m_s;
    };
    StatementLease statement(const QString &sql);

private:
    void createTables();
    std::unique_ptr<SqliteDatabase> m_db;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    QList<CollectionInfo> m_collections;
    QString m_folder;
    int m_writeDepth = 0;
};

// The instance registry: one open instance per database name per process. A second call
// returns the open instance; folder and collections are not compared.
LocalDatabase &openDatabaseInstance(const QString &folder, QList<CollectionInfo> collections);
// The open instance; throws std::runtime_error when none was opened.
LocalDatabase &localDatabase();
bool hasLocalDatabase();
// Closes and forgets the open instance (tests, and a clean shut-down).
void closeLocalDatabase();

// The folder of the running executable, where the database lies.
QString executableFolder();
// Every collection this build stores, in the order the opening hands them over.
QList<CollectionInfo> localCollectionSchemas();
// Start-up: opens the database beside the executable (or in the given folder) with every
// collection. Throws when it cannot be opened.
LocalDatabase &openLocalDatabase(const std::optional<QString> &folder = std::nullopt);

namespace detail {
void bindSlot(SqliteStatement &statement, int index, PropertyKind kind, const QJsonValue &value);
void bindVariant(SqliteStatement &statement, int index, const QVariant &value);
QJsonValue readSlot(const SqliteStatement &statement, int column, PropertyKind kind);
QString selectColumns(const CollectionInfo &info);
QString insertSql(const CollectionInfo &info);
} // namespace detail

} // namespace kv
