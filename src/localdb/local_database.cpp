/*
 * Keeps typed collections in one SQLite file: it builds the tables from the collection
 * descriptions, lends out pooled statements, and turns values into columns and back. Work that
 * must be atomic goes through write(), which opens a transaction, nests as a savepoint, or joins a
 * transaction held open for a batch of mirror writes. Thread-local counters set by small guard
 * objects choose between these. Commits gather in the write-ahead log, which background threads
 * sync and copy into the file. Records repeated across rows can be kept once in side tables, and
 * the functions at the end manage the one registered instance.
 */
#include "localdb/local_database.h"

#include "localdb/fnv_hash.h"
#include "platform/log/logger.h"
#include "platform/sqlite/sqlite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <chrono>
#include <cmath>
#include <utility>
#include <sqlite3.h>

namespace kv {

using namespace Qt::StringLiterals;

using detail::quoted;

namespace {

// The type text is part of the schema fingerprint, so a changed mapping makes the next start run
// the table statements again. Those only add missing columns: a column already in the file keeps
// the type it was made with.
QString sqlType(PropertyKind kind)
{
    switch (kind) {
    case PropertyKind::Long:
    case PropertyKind::Bool:
    case PropertyKind::Byte:
    case PropertyKind::DateTime:
        return u"INTEGER"_s;
    case PropertyKind::Double:
        return u"REAL"_s;
    case PropertyKind::String:
    case PropertyKind::Object:
    case PropertyKind::ObjectList:
    case PropertyKind::StringList:
    case PropertyKind::Json:
        return u"TEXT"_s;
    }
    return u"BLOB"_s;
}

// Collection's constructor throws the same wording when the name exists but belongs to another
// record type.
[[noreturn]] void collectionNotFound(QStringView name)
{
    throw std::runtime_error(
        (u"Collection for type "_s + name.toString() + u" not found"_s).toStdString());
}

} // namespace

namespace detail {

// A quote inside the name is doubled, so a"b becomes "a""b". The copy is there because replace()
// changes the string it is called on.
QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', u"\"\""_s) + u'"';
}

// Follows the type stored in the row, not the property's kind. findPage keeps these values as the
// last sort key and binds them again through bindVariant, so an integer must come back as an
// integer for the comparison to continue at the same place.
QVariant columnVariant(const SqliteStatement &s, int column)
{
    switch (s.columnType(column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue(s.columnInt64(column));
    case SQLITE_FLOAT:
        return QVariant::fromValue(s.columnDouble(column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant::fromValue(s.columnText(column));
    }
}

// Writes one serialized property into a statement, and readSlot is its counterpart. The index
// counts from 1 as SQLite's parameters do; put passes i + 2 because parameter 1 is the id, while
// storedAs passes i + 1 because its id comes last.
void bindSlot(SqliteStatement &s, int index, PropertyKind kind, const QJsonValue &v)
{
    if (isAbsentSlot(v)) {
        s.bindNull(index);
        return;
    }
    switch (kind) {
    case PropertyKind::Long:
    case PropertyKind::Byte:
    case PropertyKind::DateTime:
        // A value that is not a whole number, such as 1.5 or a text, is stored as absentLong.
        s.bindInt64(index, v.toInteger(absentLong));
        return;
    case PropertyKind::Bool:
        s.bindInt64(index, v.toBool() ? 1 : 0);
        return;
    case PropertyKind::Double:
        // SQLite keeps NaN as NULL, which reads back as NaN: the absent double.
        s.bindDouble(index, v.toDouble(std::nan("")));
        return;
    case PropertyKind::String:
    case PropertyKind::Json:
        s.bindText(index, v.toString());
        return;
    case PropertyKind::Object:
        if (v.isDouble()) { // the key of a shared copy
            s.bindInt64(index, v.toInteger());
            return;
        }
        // QJsonObject keeps its keys sorted and the compact form adds no spaces, so equal objects
        // give equal text. storedAs depends on this when it compares the column in the database.
        s.bindUtf8(index, QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        return;
    case PropertyKind::ObjectList:
    case PropertyKind::StringList:
        s.bindUtf8(index, QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        return;
    }
}

// Binds a query parameter by the type it carries, since no property kind is known here. A bool
// becomes 1 or 0, the same form bindSlot stores, so comparisons with Bool columns match.
void bindVariant(SqliteStatement &s, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        s.bindNull(index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        s.bindInt64(index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        s.bindInt64(index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        s.bindDouble(index, v.toDouble());
        return;
    default:
        // Types not listed above go in as text. A QDateTime would too, while DateTime properties
        // are stored as integers, so such a value has to be a number before it gets here.
        s.bindText(index, v.toString());
    }
}

// Columns count from 0, unlike the parameters of bindSlot. NULL reads as a Null value for any
// kind, which leaves it to the schema to decide what an absent property becomes.
QJsonValue readSlot(const SqliteStatement &s, int column, PropertyKind kind)
{
    if (s.isNull(column))
        return QJsonValue(QJsonValue::Null);
    switch (kind) {
    case PropertyKind::Long:
    case PropertyKind::Byte:
    case PropertyKind::DateTime:
        return QJsonValue(s.columnInt64(column));
    case PropertyKind::Bool:
        return QJsonValue(s.columnInt64(column) != 0);
    case PropertyKind::Double:
        return QJsonValue(s.columnDouble(column));
    case PropertyKind::String:
    case PropertyKind::Json:
        return QJsonValue(s.columnText(column));
    case PropertyKind::Object:
    case PropertyKind::ObjectList:
    case PropertyKind::StringList: {
        if (s.columnType(column) == SQLITE_INTEGER) // the key of a shared copy
            return QJsonValue(s.columnInt64(column));
        return documentSlot(s.columnUtf8(column));
    }
    }
    return QJsonValue(QJsonValue::Null);
}

// Does the work of readSlot for reads of many rows, with the last text and its parse kept by the
// caller for each column. Three rows with the same address in a row parse it once; the pattern A,
// B, A parses three times, as only the row before is remembered.
QJsonValue readSlotAgain(const SqliteStatement &s, int column, PropertyKind kind,
                         QByteArray &text, QJsonValue &parsed, bool &known)
{
    // The memo stays untouched here, so a NULL between two rows with equal texts does not cost a
    // second parse.
    if (s.columnType(column) != SQLITE_TEXT)
        return readSlot(s, column, kind);
    QByteArray now = s.columnUtf8(column);
    if (!known || now != text) {
        // Parse before the move below, which empties the local text.
        parsed = documentSlot(now);
        text = std::move(now);
        known = true;
    }
    return parsed;
}

// Empty or malformed text gives Null, so a damaged document reads like an absent one instead of
// failing the whole row.
QJsonValue documentSlot(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Null);
}

// The order is a contract: the id is column 0 and properties[i] is column i + 1. readRow,
// bindAndRun and insertSql count on it, so a column added here shifts all of them.
QString selectColumns(const CollectionInfo &info)
{
    QStringList columns {u"\"id\""_s};
    for (const PropertyInfo &p : info.properties)
        columns << quoted(p.name);
    return columns.join(u", "_s);
}

QString insertSql(const CollectionInfo &info)
{
    QStringList marks;
    // The loop runs one past the properties to make room for the id: three properties give four
    // marks.
    for (qsizetype i = 0; i <= info.properties.size(); ++i)
        marks << u"?"_s;
    return u"INSERT OR REPLACE INTO "_s + quoted(info.name) + u" ("_s + selectColumns(info)
        + u") VALUES ("_s + marks.join(u',') + u')';
}

} // namespace detail

// Nothing is prepared yet, so an error in the SQL shows at the first take(). The pool keeps a
// plain pointer to the connection, which has to outlive it.
StatementPool::StatementPool(SqliteDatabase &db, QString sql)
    : m_db(&db)
    , m_sql(std::move(sql))
{
}

StatementPool::~StatementPool() = default;

// Hands over ownership of a free statement or prepares a new one. When a loop over one query runs
// the same query inside its body, the second take() gets a statement of its own, so the outer read
// keeps its position.
std::unique_ptr<SqliteStatement> StatementPool::take()
{
    if (m_free.empty())
        return std::make_unique<SqliteStatement>(*m_db, m_sql);
    auto s = std::move(m_free.back());
    m_free.pop_back();
    return s;
}

// Expects a statement already reset, as the lease's destructor does it. The pool is never trimmed:
// it keeps as many statements as were in use at the same time.
void StatementPool::give(std::unique_ptr<SqliteStatement> statement)
{
    m_free.push_back(std::move(statement));
}

// Checks the descriptions first, before the file is touched, then opens and configures the
// connection and creates the tables last. Throws on a duplicate name, on a refused journal mode or
// on a failing table statement.
LocalDatabase::LocalDatabase(const QString &folder, QList<CollectionInfo> collections,
                             LocalDatabaseOptions options)
    : m_collections(std::move(collections))
    , m_folder(folder)
    , m_options(options)
{
    QSet<QString> names;
    for (qsizetype i = 0; i < m_collections.size(); ++i) {
        const CollectionInfo &c = m_collections[i];
        // Table names ignore letter case in SQLite, so "Orders" and "orders" would share one
        // table. Lookups through m_collectionIndex still need the exact spelling.
        if (names.contains(c.name.toLower()))
            throw std::runtime_error((u"Collection registered twice: "_s + c.name).toStdString());
        names.insert(c.name.toLower());
        m_collectionIndex.insert(c.name, i);
        // Starting with the id refuses a property named "ID" or "id", which would clash with the
        // key column.
        QSet<QString> columns {u"id"_s};
        for (const PropertyInfo &p : c.properties) {
            // SQLite compares column names without regard to letter case.
            if (columns.contains(p.name.toLower()))
                throw std::runtime_error(
                    (c.name + u": property named twice: "_s + p.name).toStdString());
            columns.insert(p.name.toLower());
        }
        // One empty place for each collection, at the same position as in m_collections;
        // statementsOf fills it at first use.
        m_statementsOf.push_back(nullptr);
    }
    m_db = std::make_unique<SqliteDatabase>(filePath());
    // WAL keeps readers off the writer's back; FULL makes a committed sale survive a power cut.
    const QString mode = m_db->queryText(u"PRAGMA journal_mode=WAL"_s);
    // SQLite does not fail when it cannot switch the journal but answers with the mode that stays
    // in force, so the answer has to be compared.
    if (mode.compare(u"wal"_s, Qt::CaseInsensitive) != 0)
        throw SqliteError(0, u"the database refused the WAL journal: "_s + mode);
    m_db->exec(u"PRAGMA synchronous=FULL"_s);
    m_db->exec(u"PRAGMA foreign_keys=OFF"_s);
    // A negative cache_size counts KiB; a positive one would count pages.
    m_db->exec(u"PRAGMA cache_size=-"_s + QString::number(localPageCacheKiB));
    // The guard, in pages of the file's page size.
    m_pageSize = qMax<qint64>(m_db->queryText(u"PRAGMA page_size"_s).toLongLong(), 512);
    // The limit is not stored in the file and must be set at each opening. With 4096-byte pages,
    // 1048576 bytes allow 256 pages; a write that needs more fails with a full-database error. The
    // lower bound of 1 matters because SQLite takes 0 as a question and sets nothing.
    m_db->queryText(u"PRAGMA max_page_count="_s
                    + QString::number(qMax<qint64>(m_options.maxBytes / m_pageSize, 1)));
    // One thread each, so flushes run one after another, and a long checkpoint on the other pool
    // does not hold up a flush somebody waits for.
    m_background.setMaxThreadCount(1);
    m_checkpoints.setMaxThreadCount(1);
    // Counts as finished, so the first call of logGrew is free to start a checkpoint.
    m_checkpoint = QtFuture::makeReadyFuture();
    // In place of the automatic checkpoint, which would run inside the commit.
    sqlite3_wal_hook(
        m_db->handle(),
        [](void *self, sqlite3 *, const char *, int pages) {
            // Runs on the committing thread as part of its commit, so it may only start work, not
            // do it. Setting SQLite's own automatic checkpoint later would replace this hook, as
            // both use the same place.
            static_cast<LocalDatabase *>(self)->logGrew(pages);
            return SQLITE_OK;
        },
        this);
    // Comes last because it commits through write(), which needs the page size, the hook and the
    // thread pools in place.
    createTables();
}

// The order matters. The held commit comes first because it may start another checkpoint; then the
// tasks that use this object and its connection are waited for. The collections' statement
// pointers go before the pools they point into, and the prepared statements before the connection
// they belong to.
LocalDatabase::~LocalDatabase()
{
    try {
        commitHeldWrites();
    } catch (const std::exception &e) {
        logError(u"The local copies of server answers could not be committed: %1"_s.arg(
            QString::fromUtf8(e.what())));
    }
    m_background.waitForDone();
    m_checkpoints.waitForDone();
    m_statementsOf.clear();
    m_pools.clear();
    m_db.reset();
}

QString LocalDatabase::fileName()
{
    return QString::fromUtf16(localDatabaseName) + u".sqlite"_s;
}

QString LocalDatabase::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

namespace {

QString searchTable(const CollectionInfo &c)
{
    return quoted(c.name + u"_search"_s);
}
QString copiesTable(const CollectionInfo &c)
{
    return quoted(u"kv_copies_"_s + c.name);
}
// One row for each pair of owning row and copy key. A copy may go once no pair names it.
QString copyUsesTable(const CollectionInfo &c)
{
    return quoted(u"kv_copy_uses_"_s + c.name);
}

} // namespace

// Bumped whenever the statements below change in a way the description of the collections
// does not show (a new trigger, another index form).
constexpr int tableLayoutVersion = 1;

// A number that changes with every collection, property, index, search text or shared copy
// and with the layout version, kept in the file's user_version: a start whose collections are
// those of the file's last start skips the table statements.
int LocalDatabase::schemaFingerprint() const
{
    // The result is odd and between 1 and 2147483647, since user_version is a signed 32-bit field.
    // The order of collections and properties counts as well as their names.
    QString text = QString::number(tableLayoutVersion);
    for (const CollectionInfo &c : m_collections) {
        text += u'\n' + c.name;
        for (const PropertyInfo &p : c.properties)
            text += u' ' + p.name + u':' + sqlType(p.kind);
        // The markers keep the lists apart: a property moved from the indexes to the search texts
        // changes the text even though the same names occur.
        text += u"|i:"_s + c.indexes.join(u',') + u"|s:"_s + c.searchable.join(u',');
        for (const SharedCopies &copies : c.sharedCopies)
            text += u"|c:"_s + copies.property + u'.' + copies.member;
    }
    // Positive and never 0, which is a file no start has set up.
    return int((quint64(fnv1a64(text)) & 0x7ffffffeULL) | 1ULL);
}

// Brings the file up to the described collections in one transaction. Statements here must be
// repeatable, as any change of the fingerprint runs them all again over existing tables. Columns
// and tables that are no longer described stay in the file.
void LocalDatabase::createTables()
{
    const int fingerprint = schemaFingerprint();
    if (m_db->queryText(u"PRAGMA user_version"_s).toInt() == fingerprint)
        return;
    write([this, fingerprint] {
        // Holds the last local id given out for each collection; nextLocalId reads and advances
        // it.
        m_db->exec(u"CREATE TABLE IF NOT EXISTS \"kv_sequence\" (\"collection\" TEXT PRIMARY KEY, "
                   "\"last\" INTEGER NOT NULL)"_s);
        for (const CollectionInfo &c : std::as_const(m_collections)) {
            QStringList columns {u"\"id\" INTEGER PRIMARY KEY"_s};
            for (const PropertyInfo &p : c.properties)
                columns << quoted(p.name) + u' ' + sqlType(p.kind);
            m_db->exec(u"CREATE TABLE IF NOT EXISTS "_s + quoted(c.name) + u" ("_s
                       + columns.join(u", "_s) + u')');
            // A table made by an older build lacks the newer properties: add them.
            QSet<QString> present;
            SqliteStatement info = m_db->prepare(u"SELECT name FROM pragma_table_info(?)"_s);
            info.bindText(1, c.name);
            while (info.step())
                present.insert(info.columnText(0).toLower());
            for (const PropertyInfo &p : c.properties) {
                // Rows already in the table read NULL in the added column, which bindSlot also
                // writes for an absent value.
                if (!present.contains(p.name.toLower()))
                    m_db->exec(u"ALTER TABLE "_s + quoted(c.name) + u" ADD COLUMN "_s
                               + quoted(p.name) + u' ' + sqlType(p.kind));
            }
            for (const QString &property : c.indexes) {
                // Positions of properties start at 1, so zero or less means there is no such
                // property. The throw undoes everything done in this write.
                if (c.indexOf(property) <= 0)
                    throw std::runtime_error(
                        (c.name + u": no property to index: "_s + property).toStdString());
                m_db->exec(u"CREATE INDEX IF NOT EXISTS "_s + quoted(c.name + u'_' + property)
                           + u" ON "_s + quoted(c.name) + u" ("_s + quoted(property) + u')');
            }
            // Only after the missing columns were added: the triggers and the first filling of the
            // index name them.
            if (!c.searchable.isEmpty())
                createSearchIndex(c);
            if (!c.sharedCopies.isEmpty()) {
                m_db->exec(u"CREATE TABLE IF NOT EXISTS "_s + copiesTable(c)
                           + u" (\"key\" INTEGER PRIMARY KEY, \"body\" TEXT NOT NULL)"_s);
                // The primary key finds the copies of one row, and the index below finds the rows
                // of one copy. The second lookup runs for every copy that is considered for
                // removal.
                m_db->exec(u"CREATE TABLE IF NOT EXISTS "_s + copyUsesTable(c)
                           + u" (\"owner\" INTEGER NOT NULL, \"key\" INTEGER NOT NULL, "
                             "PRIMARY KEY (\"owner\", \"key\")) WITHOUT ROWID"_s);
                m_db->exec(u"CREATE INDEX IF NOT EXISTS "_s
                           + quoted(u"kv_copy_uses_"_s + c.name + u"_key"_s) + u" ON "_s
                           + copyUsesTable(c) + u" (\"key\")"_s);
            }
        }
        m_db->exec(u"PRAGMA user_version = "_s + QString::number(fingerprint));
    });
}

// The trigram index over the searchable texts, written by the table's own triggers so that no
// write can leave it behind. The tokenizer folds letter case; any three letters in a row find
// a row.
void LocalDatabase::createSearchIndex(const CollectionInfo &c)
{
    // Only text properties are allowed. The check runs before the first statement, so a wrong
    // description creates nothing.
    for (const QString &property : c.searchable) {
        const int index = c.indexOf(property);
        if (index <= 0 || c.properties[index - 1].kind != PropertyKind::String)
            throw std::runtime_error(
                (c.name + u": no text property to search: "_s + property).toStdString());
    }
    SqliteStatement exists
        = m_db->prepare(u"SELECT count(*) FROM sqlite_master WHERE name = ? AND type = 'table'"_s);
    exists.bindText(1, c.name + u"_search"_s);
    // Remembered before the table is created, because the answer also decides whether existing
    // rows must be indexed at the end.
    const bool made = exists.step() && exists.columnInt64(0) > 0;
    QStringList columns, fresh;
    for (const QString &property : c.searchable) {
        columns << quoted(property);
        // Inside a trigger, new."name" is the value of the row being written; the list runs
        // parallel to the plain column names.
        fresh << u"new."_s + quoted(property);
    }
    const QString table = searchTable(c);
    const QString list = columns.join(u", "_s);
    if (!made)
        m_db->exec(u"CREATE VIRTUAL TABLE "_s + table + u" USING fts5("_s + list
                   + u", tokenize = 'trigram')"_s);
    // INSERT OR REPLACE removes the old row without its delete trigger: the insert trigger
    // removes the old entry itself.
    const QString add = u"DELETE FROM "_s + table + u" WHERE rowid = new.id; INSERT INTO "_s + table
        + u" (rowid, "_s + list + u") VALUES (new.id, "_s + fresh.join(u", "_s) + u"); "_s;
    m_db->exec(u"CREATE TRIGGER IF NOT EXISTS "_s + quoted(c.name + u"_search_insert"_s)
               + u" AFTER INSERT ON "_s + quoted(c.name) + u" BEGIN "_s + add + u"END"_s);
    // Removes the entry under the old id and then, through the shared part, the one under the new
    // id, so an update that changes the id leaves no entry behind.
    m_db->exec(u"CREATE TRIGGER IF NOT EXISTS "_s + quoted(c.name + u"_search_update"_s)
               + u" AFTER UPDATE ON "_s + quoted(c.name) + u" BEGIN DELETE FROM "_s + table
               + u" WHERE rowid = old.id; "_s + add + u"END"_s);
    m_db->exec(u"CREATE TRIGGER IF NOT EXISTS "_s + quoted(c.name + u"_search_delete"_s)
               + u" AFTER DELETE ON "_s + quoted(c.name) + u" BEGIN DELETE FROM "_s + table
               + u" WHERE rowid = old.id; END"_s);
    // A file made before the index: index the rows it holds.
    if (!made)
        m_db->exec(u"INSERT INTO "_s + table + u" (rowid, "_s + list + u") SELECT \"id\", "_s + list
                   + u" FROM "_s + quoted(c.name));
}

// The name must match in letter case. The reference points into m_collections, whose elements must
// stay where they are: Collection keeps the address, and statementsOf computes a position from it.
const CollectionInfo &LocalDatabase::collectionInfo(QStringView name) const
{
    const auto it = m_collectionIndex.constFind(name.toString());
    if (it == m_collectionIndex.cend())
        collectionNotFound(name);
    return m_collections[*it];
}

CollectionStatements &LocalDatabase::statementsOf(const CollectionInfo &c)
{
    // The position comes from the address, so c must be the element of m_collections itself and
    // not a copy of it. Loops over the list use std::as_const so that the QList does not detach
    // and move its elements.
    const qsizetype i = &c - m_collections.constData();
    Q_ASSERT(i >= 0 && i < m_collections.size());
    auto &slot = m_statementsOf[size_t(i)];
    if (slot)
        return *slot;
    // Only SQL texts and pools are set up here; SQLite prepares each statement when it is first
    // taken.
    slot = std::make_unique<CollectionStatements>();
    CollectionStatements &st = *slot;
    const QString table = quoted(c.name);
    st.selectFrom = u"SELECT "_s + detail::selectColumns(c) + u" FROM "_s + table;
    st.get = &pool(st.selectFrom + u" WHERE \"id\" = ?"_s);
    st.put = &pool(detail::insertSql(c));
    st.remove = &pool(u"DELETE FROM "_s + table + u" WHERE \"id\" = ?"_s);
    st.clear = &pool(u"DELETE FROM "_s + table);
    st.count = &pool(u"SELECT count(*) FROM "_s + table);
    // Stays null for collections without this property, which storedSyncFlag tests before using
    // it.
    if (c.indexOf(u"syncFlag") > 0)
        st.syncFlag = &pool(u"SELECT \"syncFlag\" FROM "_s + table + u" WHERE \"id\" = ?"_s);
    if (!c.sharedCopies.isEmpty()) {
        const QString copies = copiesTable(c);
        const QString uses = copyUsesTable(c);
        st.copyBody = &pool(u"SELECT \"body\" FROM "_s + copies + u" WHERE \"key\" = ?"_s);
        st.copyInsert = &pool(u"INSERT INTO "_s + copies + u" (\"key\", \"body\") VALUES (?, ?)"_s);
        st.copyUsesOf = &pool(u"SELECT \"key\" FROM "_s + uses + u" WHERE \"owner\" = ?"_s);
        st.copyUseInsert
            = &pool(u"INSERT OR IGNORE INTO "_s + uses + u" (\"owner\", \"key\") VALUES (?, ?)"_s);
        st.copyUsesDrop = &pool(u"DELETE FROM "_s + uses + u" WHERE \"owner\" = ?"_s);
        // Both ?1 are the same parameter, so the key is bound once. The condition makes the call
        // harmless for a copy that another row still uses.
        st.copyDropUnused = &pool(u"DELETE FROM "_s + copies
                                  + u" WHERE \"key\" = ?1 AND NOT EXISTS (SELECT 1 FROM "_s + uses
                                  + u" WHERE \"key\" = ?1)"_s);
        st.copiesClear = &pool(u"DELETE FROM "_s + copies);
        st.copyUsesClear = &pool(u"DELETE FROM "_s + uses);
    }
    return st;
}

// Holds a statement for the length of a scope. The lease owns it meanwhile and the pool knows
// nothing of it, so the pool has to live longer than the lease.
LocalDatabase::StatementLease::StatementLease(StatementPool &pool,
                                              std::unique_ptr<SqliteStatement> s)
    : m_pool(&pool)
    , m_s(std::move(s))
{
}

// The move empties the other lease, whose destructor then returns early, so the statement goes
// back to the pool once.
LocalDatabase::StatementLease::StatementLease(StatementLease &&other) noexcept
    : m_pool(other.m_pool)
    , m_s(std::move(other.m_s))
{
}

LocalDatabase::StatementLease::~StatementLease()
{
    if (!m_s)
        return;
    // The reset ends the statement's read. Without it an abandoned SELECT would stay open on the
    // connection, and the next user would continue in the middle of its rows.
    m_s->reset();
    m_pool->give(std::move(m_s));
}

// One pool for each SQL text, kept until the database closes. The shared_ptr keeps its address
// fixed while the hash grows, since CollectionStatements stores plain pointers. Values belong in
// bound parameters: written into the text, each new value would leave another pool behind.
StatementPool &LocalDatabase::pool(const QString &sql)
{
    auto it = m_pools.find(sql);
    if (it == m_pools.end())
        it = m_pools.insert(sql, std::make_shared<StatementPool>(*m_db, sql));
    return **it;
}

namespace {

// The batches open and the mirror writes under way on this thread, and the database that
// holds a transaction for them.
thread_local int t_mirrorBatches = 0;
// Counters and not flags, so that guards can nest: an inner one that ends does not switch off the
// outer one.
thread_local int t_mirrorWrites = 0;
thread_local LocalDatabase *t_holder = nullptr;
// write() treats this counter and the next alike: if either is above zero, a transaction of its
// own commits without waiting for the disk.
thread_local int t_cacheWrites = 0;
thread_local int t_deferredFlush = 0;

// A steady clock, so setting the system time neither stretches nor cuts the age of a held
// transaction.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LocalDatabase::StatementLease LocalDatabase::statement(StatementPool &pool)
{
    // Any use of the file but a server answer of a batch first commits what the batch holds,
    // so that it runs, reads included, exactly as without a batch.
    if (m_held && m_writeDepth == 0 && t_mirrorWrites == 0)
        commitHeldWrites();
    // Inside write() the depth is above zero and the statement simply joins that write.
    // commitHeldWrites calls this function as well, which is why it clears m_held before it runs
    // its COMMIT.
    return StatementLease(pool, pool.take());
}

LocalDatabase::StatementLease LocalDatabase::statement(const QString &sql)
{
    return statement(pool(sql));
}

// Opens no transaction yet; the first mirror write inside the batch does.
MirrorBatch::MirrorBatch()
{
    ++t_mirrorBatches;
}

MirrorBatch::~MirrorBatch()
{
    // Only the outermost batch commits: with two nested, the inner end takes the counter from 2 to
    // 1 and returns. Without a holder nothing was written or it is already committed.
    if (--t_mirrorBatches > 0 || !t_holder)
        return;
    try {
        t_holder->commitHeldWrites();
    } catch (const std::exception &e) {
        logError(u"The local copies of server answers could not be committed: %1"_s.arg(
            QString::fromUtf8(e.what())));
    }
}

// Marks the writes on this thread as copies of server answers. write() holds them in a shared
// transaction only if a MirrorBatch is open too; otherwise they commit one by one.
MirrorWrites::MirrorWrites()
{
    ++t_mirrorWrites;
}

MirrorWrites::~MirrorWrites()
{
    --t_mirrorWrites;
}

// Has an effect only on a write that opens its own transaction. Nested writes and those that join
// a held batch are committed by somebody else, with that commit's durability.
CacheWrites::CacheWrites()
{
    ++t_cacheWrites;
}

CacheWrites::~CacheWrites()
{
    --t_cacheWrites;
}

// For commits whose flush comes later; flushLocalWrites then brings the log to the disk for all of
// them at once.
DeferredFlush::DeferredFlush()
{
    ++t_deferredFlush;
}

DeferredFlush::~DeferredFlush()
{
    --t_deferredFlush;
}

// Asking hasLocalDatabase first may carry out an opening left for later. With no database the
// returned future is already finished, so callers can wait on it either way.
QFuture<void> flushLocalWrites()
{
    if (!hasLocalDatabase())
        return QtFuture::makeReadyFuture();
    return localDatabase().flushToDisk();
}

QFuture<void> localCheckpointDone()
{
    if (!hasLocalDatabase())
        return QtFuture::makeReadyFuture();
    return localDatabase().checkpointDone();
}

void LocalDatabase::holdTransaction()
{
    if (m_held)
        return;
    // A thread has one holder, and the end of the batch commits just that one. A second database
    // taking over without this commit would leave the first one's transaction open.
    if (t_holder && t_holder != this)
        t_holder->commitHeldWrites();
    statement(u"BEGIN IMMEDIATE"_s)->run();
    // Set after BEGIN has succeeded, so a failure leaves no trace of a transaction that does not
    // exist.
    m_held = true;
    m_heldWrites = 0;
    m_heldSinceMs = steadyMs();
    t_holder = this;
}

// Ends the held transaction if there is one, and is cheap to call otherwise. The commit runs at
// the connection's normal synchronous setting, since write() relaxes that only for transactions of
// its own.
void LocalDatabase::commitHeldWrites()
{
    if (!m_held)
        return;
    // Cleared before any statement runs: statement() would otherwise see a held transaction and
    // call back into this function.
    m_held = false;
    m_heldWrites = 0;
    if (t_holder == this)
        t_holder = nullptr;
    try {
        if (m_db->inTransaction())
            statement(u"COMMIT"_s)->run();
    } catch (...) {
        // The held rows are copies of the server's: given up rather than left open.
        try {
            if (m_db->inTransaction())
                statement(u"ROLLBACK"_s)->run();
        } catch (...) {
        }
        // A cursor kept during the batch carries a generation that the undone writes had already
        // raised. It would still look current although its rows are gone.
        m_cursors.clear();
        throw;
    }
    afterCommit();
}

// Runs on the background thread with its own copy of the path. A failure is logged inside the
// task, so the future finishes normally then too and tells only that the attempt is over.
QFuture<void> LocalDatabase::flushToDisk()
{
    // The commits are in the write-ahead log; flushing it makes them durable, as a commit
    // at synchronous=FULL does.
    return QtConcurrent::run(&m_background, [wal = filePath() + u"-wal"_s] {
        try {
            syncFileToDisk(wal);
        } catch (const std::exception &e) {
            logError(u"The local database could not be flushed to the disk: %1"_s.arg(
                QString::fromUtf8(e.what())));
        }
    });
}

void LocalDatabase::logGrew(int pages)
{
    // A growth skipped here is not lost: the log is still long at the next commit, which asks
    // again. It also keeps a commit made by the checkpoint task itself from queueing another one.
    if (pages < checkpointPages || !m_checkpoint.isFinished())
        return;
    m_checkpoint = QtConcurrent::run(&m_checkpoints, [this] { checkpointLog(); });
}

void LocalDatabase::checkpointLog()
{
    // On the one connection: a second one checkpointing while this one restarts the log meets
    // the log-reset race of SQLite before 3.51.3. The connection is held meanwhile, so the log
    // is synced first without it; the checkpoint's own sync of it then finds it done.
    try {
        // If this fails, the checkpoint goes on regardless and does its own sync, only with the
        // connection held for longer.
        syncFileToDisk(filePath() + u"-wal"_s);
    } catch (const std::exception &e) {
        logError(u"The local database could not be flushed to the disk: %1"_s.arg(
            QString::fromUtf8(e.what())));
    }
    // Passive: copies what no reader still needs and never makes the writer wait. Inside a
    // transaction of the interface thread it does nothing, and the next commit asks again.
    int logFrames = 0, copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logFrames, &copiedFrames);
    // Busy and locked are ordinary outcomes while the connection is in use, so they are not
    // logged.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        logError(u"The local database's log could not be copied into it: %1"_s.arg(
            QString::fromUtf8(sqlite3_errstr(rc))));
    // With 1200 frames in the log and 1200 copied, the log is fully in the file and can start
    // over. With 900 copied a reader still needs the rest, and the log goes on growing until a
    // later attempt.
    if (rc == SQLITE_OK && logFrames > 0 && copiedFrames == logFrames)
        restartLog();
}

void LocalDatabase::restartLog()
{
    // Once the whole log is in the file, the next commit starts the log over and syncs its new
    // header, a cache page's commit too, which skips its own flush: 60 ms of the interface
    // thread on a busy disk. A commit of a value unchanged does that here instead, unless
    // another thread has a transaction or a statement under way on the connection.
    sqlite3 *db = m_db->handle();
    sqlite3_mutex *mutex = sqlite3_db_mutex(db);
    // Held from the checks to the end, so no other thread can begin a statement in between. The
    // mutex is recursive, so the SQLite calls below may take it again on this thread.
    sqlite3_mutex_enter(mutex);
    const auto leave = qScopeGuard([mutex] { sqlite3_mutex_leave(mutex); });
    if (!sqlite3_get_autocommit(db))
        return;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        // Busy means stepped but neither finished nor reset, such as a find() still reading its
        // rows on another thread.
        if (sqlite3_stmt_busy(s))
            return;
    }
    // Reads one integer, or -1 on any failure. It uses SQLite directly, as the statement pools
    // belong to the other threads' work. Finalizing a null statement does nothing.
    const auto number = [db](const char *sql) {
        sqlite3_stmt *s = nullptr;
        int value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return value;
    };
    // Writing back the same number keeps the schema fingerprint, so the next start still skips the
    // table statements.
    const int version = number("PRAGMA user_version");
    const int synchronous = number("PRAGMA synchronous");
    // Giving up costs little: the next ordinary commit then starts the log over itself.
    if (version < 0 || synchronous < 0)
        return;
    // Nothing new to make durable: only the header's own sync is wanted.
    const QByteArray sql
        = "PRAGMA synchronous=NORMAL; PRAGMA user_version=" + QByteArray::number(version)
        + "; PRAGMA synchronous=" + QByteArray::number(synchronous) + ";";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        logError(u"The local database's log could not be started over: %1"_s.arg(
            QString::fromUtf8(error ? error : sqlite3_errmsg(db))));
        sqlite3_exec(db, ("PRAGMA synchronous=" + QByteArray::number(synchronous)).constData(),
                     nullptr, nullptr, nullptr);
    }
    sqlite3_free(error);
}

// Runs the work atomically: everything in it is stored, or an exception undoes it and is passed
// on. It takes one of three forms: a transaction of its own, a savepoint inside an outer write, or
// a savepoint inside the held transaction of a batch. In the last two the rows become permanent
// only with the outer commit.
void LocalDatabase::write(const std::function<void()> &work)
{
    // Only an outermost write chooses. A mirror write inside a batch joins or opens the held
    // transaction; any other first commits what is held, so that it is not tied to the batch's
    // fate.
    if (m_writeDepth == 0) {
        if (t_mirrorWrites > 0 && t_mirrorBatches > 0)
            holdTransaction();
        else
            commitHeldWrites();
    }
    const bool outer = m_writeDepth == 0 && !m_held;
    // A cache's page commits without its own flush; every other commit stays durable.
    struct Relaxed
    {
        LocalDatabase *db = nullptr;
        explicit Relaxed(LocalDatabase *on) : db(on)
        {
            // SQLite does not let this setting change inside a transaction, so it is set before
            // BEGIN, and the destructor restores it after COMMIT or ROLLBACK as the function is
            // left.
            if (db)
                db->statement(u"PRAGMA synchronous=NORMAL"_s)->run();
        }
        ~Relaxed()
        {
            try {
                if (db)
                    db->statement(u"PRAGMA synchronous=FULL"_s)->run();
            } catch (const std::exception &e) {
                logError(u"The local database stays without its flushes: %1"_s.arg(
                    QString::fromUtf8(e.what())));
            }
        }
    } relaxed(outer && (t_cacheWrites > 0 || t_deferredFlush > 0) ? this : nullptr);
    // IMMEDIATE takes the write lock now, so the work does not run half way and then fail to get
    // it. All savepoints can share one name, because ROLLBACK TO and RELEASE pick the innermost of
    // that name.
    statement(outer ? u"BEGIN IMMEDIATE"_s : u"SAVEPOINT kv_nested"_s)->run();
    // Raised only once the transaction is open; a failed BEGIN leaves the depth as it was.
    ++m_writeDepth;
    try {
        work();
    } catch (...) {
        --m_writeDepth;
        // After some errors (a full disk among them) SQLite has rolled back on its own.
        try {
            if (m_db->inTransaction()) {
                if (outer) {
                    statement(u"ROLLBACK"_s)->run();
                } else {
                    // Rolling back to a savepoint undoes its changes but leaves it on the stack;
                    // the RELEASE takes it off.
                    statement(u"ROLLBACK TO kv_nested"_s)->run();
                    statement(u"RELEASE kv_nested"_s)->run();
                }
            }
        } catch (...) {
        }
        if (m_held && !m_db->inTransaction()) {
            // The rollback took the held answers with it.
            m_held = false;
            if (t_holder == this)
                t_holder = nullptr;
        }
        if (outer || !m_held)
            m_cursors.clear();
        throw;
    }
    --m_writeDepth;
    statement(outer ? u"COMMIT"_s : u"RELEASE kv_nested"_s)->run();
    if (outer) {
        afterCommit();
    } else if (m_held && m_writeDepth == 0
               && (++m_heldWrites >= mirrorBatchRows
                   || steadyMs() - m_heldSinceMs >= mirrorBatchMs)) {
        // The limits bound what a crash can lose and how long the write lock is held. They are
        // looked at only after a write, which counts as one however many rows it touches. The
        // batch stays open, and its next mirror write begins a new transaction.
        commitHeldWrites();
    }
}

// Without a handler the two page counts are not read at all. The handler runs on the committing
// thread, and again after each later commit while the file stays nearly full, so telling the user
// once is up to the handler.
void LocalDatabase::afterCommit()
{
    if (!m_nearlyFull)
        return;
    const StorageUse use = storageUse();
    if (use.nearlyFull)
        m_nearlyFull(use);
}

StorageUse LocalDatabase::storageUse()
{
    auto pages = statement(u"PRAGMA page_count"_s);
    const qint64 count = pages->step() ? pages->columnInt64(0) : 0;
    auto freePages = statement(u"PRAGMA freelist_count"_s);
    const qint64 unused = freePages->step() ? freePages->columnInt64(0) : 0;
    StorageUse use;
    // Free pages do not count, since SQLite fills them before the file grows. With 1000 pages of
    // 4096 bytes, 200 of them free, 3276800 bytes are in use; for a limit of 4000000 and a share
    // of 0.8 the warning starts at 3200000.
    use.usedBytes = (count - unused) * m_pageSize;
    use.maxBytes = m_options.maxBytes;
    use.nearlyFull = double(use.usedBytes) >= m_options.warnShare * double(use.maxBytes);
    return use;
}

void LocalDatabase::setNearlyFullHandler(std::function<void(const StorageUse &)> handler)
{
    m_nearlyFull = std::move(handler);
}

// Empties all collections in one transaction. The id counters in kv_sequence stay, so local ids
// given out afterwards continue above the old ones.
void LocalDatabase::clearAll()
{
    write([this] {
        for (const CollectionInfo &c : std::as_const(m_collections)) {
            CollectionStatements &st = statementsOf(c);
            statement(*st.clear)->run();
            if (!c.sharedCopies.isEmpty())
                clearSharedCopies(c);
            // Makes the page cursors of this collection stale, as Collection's own writes do.
            ++st.generation;
        }
    });
}

// Counts across the collections that are both marked for sending and have the flag. Rows with the
// flags 0, 1, 3 and 3 count as three; NULL is not counted.
qint64 LocalDatabase::rowsWaitingToBeSent()
{
    qint64 total = 0;
    for (const CollectionInfo &c : std::as_const(m_collections)) {
        if (!c.sentBySync || c.indexOf(u"syncFlag") <= 0)
            continue;
        auto s = statement(u"SELECT count(*) FROM "_s + quoted(c.name)
                           + u" WHERE \"syncFlag\" IN (1, 2, 3)"_s);
        if (s->step())
            total += s->columnInt64(0);
    }
    return total;
}

void LocalDatabase::copyTo(const QString &path)
{
    // VACUUM cannot run inside a transaction. For the same reason this must not be called from
    // within write().
    commitHeldWrites();
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    // VACUUM INTO writes into an empty file; making it first keeps it owner-only.
    createOwnerOnlyFile(partial);
    try {
        auto s = statement(u"VACUUM INTO ?"_s);
        s->bindText(1, partial);
        s->run();
        // Synced before it takes the final name, so that after a power cut the name does not stand
        // for a half-written copy. Until the replacement, an earlier copy at the path stays as it
        // was.
        syncFileToDisk(partial);
        replaceFile(partial, path);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

qint64 LocalDatabase::nextLocalId(QStringView collection)
{
    const CollectionInfo &info = collectionInfo(collection);
    qint64 next = 0;
    // Reading and storing the counter in one write keeps two calls from getting the same number.
    // Called inside a larger write that fails, the counter goes back along with the rows.
    write([&] {
        // Above the last id given and above every local id in the table, so a counter lost with
        // a restored backup still never hands out a taken id.
        auto last = statement(u"SELECT \"last\" FROM \"kv_sequence\" WHERE \"collection\" = ?"_s);
        last->bindText(1, info.name);
        qint64 current = last->step() ? last->columnInt64(0) : localIdBase;
        auto top = statement(u"SELECT max(\"id\") FROM "_s + quoted(info.name));
        // max() over an empty table gives one row holding NULL, hence the second test. With the
        // last id at base + 5 and a row at base + 9, the next id is base + 10; with neither, it is
        // base + 1.
        if (top->step() && !top->isNull(0))
            current = qMax(current,
                           top->columnInt64(0) > localIdBase ? top->columnInt64(0) : localIdBase);
        next = current + 1;
        auto store = statement(u"INSERT OR REPLACE INTO \"kv_sequence\" VALUES (?, ?)"_s);
        store->bindText(1, info.name);
        store->bindInt64(2, next);
        store->run();
    });
    return next;
}

// Returns a copy and does not judge its age: findPage compares the generation and the page number
// before it uses the cursor.
std::optional<LocalDatabase::PageCursor> LocalDatabase::pageCursor(const QString &key) const
{
    const auto it = m_cursors.constFind(key);
    if (it == m_cursors.cend())
        return std::nullopt;
    return *it;
}

// Replacing the cursor of a known key does not clear the others, even at the limit. A forgotten
// cursor costs one read by offset, after which the list goes on as before.
void LocalDatabase::keepPageCursor(const QString &key, PageCursor cursor)
{
    // A few lists scroll at a time; forgetting them all now and then bounds the memory.
    if (m_cursors.size() >= 256 && !m_cursors.contains(key))
        m_cursors.clear();
    m_cursors.insert(key, std::move(cursor));
}

namespace {

// The key of a copy: its content's hash, so equal records meet at one key; 53 bits, so that
// it stays exact as a JSON number.
constexpr qint64 copyKeyLimit = qint64(1) << 53;
qint64 copyKeyOf(const QByteArray &body)
{
    // The remainder lies between 0 and 2^53 - 1, a range in which a double holds each whole number
    // exactly.
    return qint64(fnv1a64Bytes(body) % quint64(copyKeyLimit));
}

} // namespace

// Replaces the embedded records in the slots by keys and stores the records in the side table. It
// has to run in the same write as the row, before the slots are bound, as put does it.
void LocalDatabase::storeSharedCopies(const CollectionInfo &c, qint64 owner,
                                      QList<QJsonValue> &slots)
{
    CollectionStatements &st = statementsOf(c);
    // The old uses go first and unused copies are swept at the very end, so a record the row keeps
    // is not deleted and inserted again.
    QSet<qint64> before = releaseCopyUses(st, owner);
    QSet<qint64> now;
    // The key of a record's copy, stored when new.
    const auto share = [&](const QJsonObject &record) {
        // The bytes are both what is hashed and what is compared, so the form must not vary for
        // equal records: compact, with the keys sorted by QJsonObject.
        const QByteArray body = QJsonDocument(record).toJson(QJsonDocument::Compact);
        qint64 key = copyKeyOf(body);
        // Two contents with one hash: the later takes the next free key.
        for (;;) {
            auto find = statement(*st.copyBody);
            find->bindInt64(1, key);
            if (!find->step()) {
                auto insert = statement(*st.copyInsert);
                insert->bindInt64(1, key);
                insert->bindUtf8(2, body);
                insert->run();
                break;
            }
            if (find->columnUtf8(0) == body)
                break;
            // If key 7 holds a different record, 8 is tried next; after the highest key the search
            // goes on at 0. Comparing the bodies above is what makes an equal hash harmless.
            key = (key + 1) % copyKeyLimit;
        }
        // A record that occurs twice in one row is entered as one use.
        if (!now.contains(key)) {
            now.insert(key);
            auto use = statement(*st.copyUseInsert);
            use->bindInt64(1, owner);
            use->bindInt64(2, key);
            use->run();
        }
        return key;
    };
    for (const SharedCopies &shared : c.sharedCopies) {
        const int index = c.indexOf(shared.property) - 1;
        if (index < 0 || index >= slots.size())
            continue;
        if (shared.member.isEmpty()) {
            if (slots[index].isObject())
                slots[index] = QJsonValue(share(slots[index].toObject()));
            continue;
        }
        if (!slots[index].isArray())
            continue;
        QJsonArray elements = slots[index].toArray();
        for (qsizetype e = 0; e < elements.size(); ++e) {
            if (!elements[e].isObject())
                continue;
            // The array and its elements are values, so the changed element goes back into the
            // array and the array into the slot. With the member "g", [{"g":{"a":1}}] becomes
            // [{"g":k}], where k is the copy's key.
            QJsonObject element = elements[e].toObject();
            const QJsonValue record = element.value(shared.member);
            if (!record.isObject())
                continue;
            element.insert(shared.member, QJsonValue(share(record.toObject())));
            elements[e] = element;
        }
        slots[index] = elements;
    }
    // The new uses are already stored. With the keys 5 and 9 before and 9 and 12 now, only 5 is
    // looked at, and it goes only if no other row uses it.
    sweepCopies(st, before.subtract(now));
}

void LocalDatabase::sweepCopies(CollectionStatements &st, const QSet<qint64> &keys)
{
    for (qint64 key : keys) {
        auto drop = statement(*st.copyDropUnused);
        drop->bindInt64(1, key);
        drop->run();
        // The cache entry goes only when the row really went. It has to go then, because the free
        // key may later be given to a different record.
        if (m_db->changes() > 0)
            m_copyCache.remove(key);
    }
}

// The counterpart of storeSharedCopies, run on slots just read. Null slots are passed over, so
// propertyValues can pass a list in which a single slot is filled.
void LocalDatabase::readSharedCopies(const CollectionInfo &c, QList<QJsonValue> &slots)
{
    CollectionStatements &st = statementsOf(c);
    // The record of a key; an empty one when the copy is lost (it reads as absent).
    const auto copyOf = [&](qint64 key) -> const QJsonObject & {
        // The returned reference points into the cache and holds only until the next call, which
        // may insert or clear. Both callers copy the record before they ask again.
        auto cached = m_copyCache.constFind(key);
        if (cached == m_copyCache.cend()) {
            auto find = statement(*st.copyBody);
            find->bindInt64(1, key);
            QJsonObject record;
            if (find->step())
                record = QJsonDocument::fromJson(find->columnUtf8(0)).object();
            // Bounds the memory by starting afresh; the records are read again from the table when
            // needed.
            if (m_copyCache.size() >= 4096)
                m_copyCache.clear();
            cached = m_copyCache.insert(key, record);
        }
        return *cached;
    };
    for (const SharedCopies &shared : c.sharedCopies) {
        const int index = c.indexOf(shared.property) - 1;
        if (index < 0 || index >= slots.size())
            continue;
        if (shared.member.isEmpty()) {
            if (slots[index].isDouble()) {
                const QJsonObject &record = copyOf(slots[index].toInteger());
                slots[index] = record.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(record);
            }
            continue;
        }
        if (!slots[index].isArray())
            continue;
        QJsonArray elements = slots[index].toArray();
        bool changed = false;
        for (qsizetype e = 0; e < elements.size(); ++e) {
            if (!elements[e].isObject())
                continue;
            QJsonObject element = elements[e].toObject();
            const QJsonValue ref = element.value(shared.member);
            // A row written before copies were shared holds the record itself.
            if (!ref.isDouble())
                continue;
            const QJsonObject &record = copyOf(ref.toInteger());
            // The member is removed when its copy is lost, so the deserializer does not meet a
            // number where it expects a record.
            if (record.isEmpty())
                element.remove(shared.member);
            else
                element.insert(shared.member, record);
            elements[e] = element;
            changed = true;
        }
        if (changed)
            slots[index] = elements;
    }
}

// The copies a row used, its uses forgotten.
QSet<qint64> LocalDatabase::releaseCopyUses(CollectionStatements &st, qint64 owner)
{
    // The block returns the reading statement to its pool before the rows it read are deleted.
    QSet<qint64> keys;
    {
        auto uses = statement(*st.copyUsesOf);
        uses->bindInt64(1, owner);
        while (uses->step())
            keys.insert(uses->columnInt64(0));
    }
    auto drop = statement(*st.copyUsesDrop);
    drop->bindInt64(1, owner);
    drop->run();
    return keys;
}

// The row's own uses must be gone before the sweep, which keeps any copy that is still named by a
// use. For a row without copies both steps find nothing.
void LocalDatabase::dropSharedCopies(const CollectionInfo &c, qint64 owner)
{
    CollectionStatements &st = statementsOf(c);
    sweepCopies(st, releaseCopyUses(st, owner));
}

void LocalDatabase::clearSharedCopies(const CollectionInfo &c)
{
    CollectionStatements &st = statementsOf(c);
    statement(*st.copiesClear)->run();
    statement(*st.copyUsesClear)->run();
    // The cache is not divided by collection, so it is emptied as a whole; the other collections'
    // records are read again on demand.
    m_copyCache.clear();
}

namespace {

// A static inside the function exists from its first use, whatever order the program's other
// statics are set up in.
std::unique_ptr<LocalDatabase> &registeredInstance()
{
    static std::unique_ptr<LocalDatabase> instance;
    return instance;
}

qint64 &registeredId()
{
    static qint64 id = 0;
    return id;
}

// The opening that start-up left for later, if it has not happened yet.
std::function<void()> &pendingOpen()
{
    static std::function<void()> open;
    return open;
}

} // namespace

// While an instance is registered under this id it is returned as it is, and the folder,
// collections and options passed are ignored. Another folder takes effect only after
// closeLocalDatabase.
LocalDatabase &openDatabaseInstance(const QString &folder, QList<CollectionInfo> collections,
                                    LocalDatabaseOptions options)
{
    const qint64 id = fnv1a64(QStringView(localDatabaseName));
    auto &instance = registeredInstance();
    if (instance && registeredId() == id)
        return *instance;
    // Built completely before it is registered: if the constructor throws, the registration stays
    // as it was.
    auto opened = std::make_unique<LocalDatabase>(folder, std::move(collections), options);
    instance = std::move(opened);
    registeredId() = id;
    return *instance;
}

// Carries out an opening left for later, whose exception reaches the caller. The reference is good
// until closeLocalDatabase.
LocalDatabase &localDatabase()
{
    auto &instance = registeredInstance();
    if (!instance)
        openPendingLocalDatabase();
    if (!instance)
        throw std::runtime_error("the local database is not open");
    return *instance;
}

// Can open the database as a side effect. A failed opening is logged and answered with false, and
// since it is used up, a later localDatabase() throws that the database is not open.
bool hasLocalDatabase()
{
    if (!registeredInstance() && pendingOpen()) {
        try {
            openPendingLocalDatabase();
        } catch (const std::exception &e) {
            logError(QStringLiteral("The local database could not be opened: %1")
                         .arg(QString::fromUtf8(e.what())));
        }
    }
    return registeredInstance() != nullptr;
}

void closeLocalDatabase()
{
    // Dropped as well, or the next use would open the database again. Collections made from the
    // instance hold plain pointers into it and end with it.
    pendingOpen() = nullptr;
    registeredInstance().reset();
    registeredId() = 0;
}

void openLocalDatabaseLater(const std::optional<QString> &folder, LocalDatabaseOptions options)
{
    if (registeredInstance())
        return;
    // The arguments are captured by value, as the opening may run long after this call has
    // returned. A second call before that replaces the first.
    pendingOpen() = [folder, options] { openLocalDatabase(folder, options); };
}

// Does nothing when no opening is waiting; errors of the opening pass through to the caller.
void openPendingLocalDatabase()
{
    // Taken first: an opening that fails is not tried again at every use.
    const std::function<void()> open = std::exchange(pendingOpen(), nullptr);
    if (open)
        open();
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Only a missing folder falls back to the executable's folder, which needs the QCoreApplication to
// exist already.
LocalDatabase &openLocalDatabase(const std::optional<QString> &folder, LocalDatabaseOptions options)
{
    return openDatabaseInstance(folder.value_or(executableFolder()), localCollectionSchemas(),
                                options);
}

} // namespace kv
