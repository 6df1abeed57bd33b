#include "localdb/local_database.h"

#include "localdb/fnv_hash.h"
#include "platform/sqlite/sqlite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cmath>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', u"\"\""_s) + u'"';
}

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

[[noreturn]] void collectionNotFound(QStringView name)
{
    throw std::runtime_error(
        (u"Collection for type "_s + name.toString() + u" not found"_s).toStdString());
}

} // namespace

namespace detail {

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
        s.bindText(index,
                   QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)));
        return;
    case PropertyKind::ObjectList:
    case PropertyKind::StringList:
        s.bindText(index,
                   QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)));
        return;
    }
}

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
        s.bindText(index, v.toString());
    }
}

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
        const QJsonDocument doc = QJsonDocument::fromJson(s.columnText(column).toUtf8());
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
        return QJsonValue(QJsonValue::Null);
    }
    }
    return QJsonValue(QJsonValue::Null);
}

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
    for (qsizetype i = 0; i <= info.properties.size(); ++i)
        marks << u"?"_s;
    return u"INSERT OR REPLACE INTO "_s + quoted(info.name) + u" ("_s + selectColumns(info)
        + u") VALUES ("_s + marks.join(u',') + u')';
}

} // namespace detail

LocalDatabase::LocalDatabase(const QString &folder, QList<CollectionInfo> collections)
    : m_collections(std::move(collections))
    , m_folder(folder)
{
    QSet<QString> names;
    for (const CollectionInfo &c : std::as_const(m_collections)) {
        if (names.contains(c.name.toLower()))
            throw std::runtime_error((u"Collection registered twice: "_s + c.name).toStdString());
        names.insert(c.name.toLower());
        QSet<QString> columns {u"id"_s};
        for (const PropertyInfo &p : c.properties) {
            // SQLite compares column names without regard to letter case.
            if (columns.contains(p.name.toLower()))
                throw std::runtime_error(
                    (c.name + u": property named twice: "_s + p.name).toStdString());
            columns.insert(p.name.toLower());
        }
    }
    m_db = std::make_unique<SqliteDatabase>(filePath());
    // WAL keeps readers off the writer's back; FULL makes a committed sale survive a power cut.
    const QString mode = m_db->queryText(u"PRAGMA journal_mode=WAL"_s);
    if (mode.compare(u"wal"_s, Qt::CaseInsensitive) != 0)
        throw SqliteError(0, u"the database refused the WAL journal: "_s + mode);
    m_db->exec(u"PRAGMA synchronous=FULL"_s);
    m_db->exec(u"PRAGMA foreign_keys=OFF"_s);
    // 128 MiB at most, in pages of the file's page size.
    const qint64 pageSize = m_db->queryText(u"PRAGMA page_size"_s).toLongLong();
    m_db->queryText(u"PRAGMA max_page_count="_s
                    + QString::number((128LL << 20) / qMax<qint64>(pageSize, 512)));
    createTables();
}

LocalDatabase::~LocalDatabase()
{
    m_statements.clear();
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

void LocalDatabase::createTables()
{
    write([this] {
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
                if (!present.contains(p.name.toLower()))
                    m_db->exec(u"ALTER TABLE "_s + quoted(c.name) + u" ADD COLUMN "_s
                               + quoted(p.name) + u' ' + sqlType(p.kind));
            }
            for (const QString &property : c.indexes) {
                if (c.indexOf(property) <= 0)
                    throw std::runtime_error(
                        (c.name + u": no property to index: "_s + property).toStdString());
                m_db->exec(u"CREATE INDEX IF NOT EXISTS "_s + quoted(c.name + u'_' + property)
                           + u" ON "_s + quoted(c.name) + u" ("_s + quoted(property) + u')');
            }
        }
    });
}

const CollectionInfo &LocalDatabase::collectionInfo(QStringView name) const
{
    for (const CollectionInfo &c : m_collections) {
        if (c.name == name)
            return c;
    }
    collectionNotFound(name);
}

LocalDatabase::StatementLease::~StatementLease()
{
    m_s->reset();
}

LocalDatabase::StatementLease LocalDatabase::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<SqliteStatement>(*m_db, sql));
    (*it)->reset();
    return StatementLease(**it);
}

void LocalDatabase::write(const std::function<void()> &work)
{
    if (m_writeDepth > 0) {
        work();
        return;
    }
    SqliteTransaction transaction(*m_db);
    ++m_writeDepth;
    try {
        work();
    } catch (...) {
        --m_writeDepth;
        throw;
    }
    --m_writeDepth;
    transaction.commit();
}

void LocalDatabase::clearAll()
{
    write([this] {
        for (const CollectionInfo &c : std::as_const(m_collections))
            statement(u"DELETE FROM "_s + quoted(c.name))->run();
    });
}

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
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    // VACUUM INTO writes into an empty file; making it first keeps it owner-only.
    createOwnerOnlyFile(partial);
    try {
        auto s = statement(u"VACUUM INTO ?"_s);
        s->bindText(1, partial);
        s->run();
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
    write([&] {
        // Above the last id given and above every local id in the table, so a counter lost with
        // a restored backup still never hands out a taken id.
        auto last = statement(u"SELECT \"last\" FROM \"kv_sequence\" WHERE \"collection\" = ?"_s);
        last->bindText(1, info.name);
        qint64 current = last->step() ? last->columnInt64(0) : localIdBase;
        auto top = statement(u"SELECT max(\"id\") FROM "_s + quoted(info.name));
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

namespace {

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

} // namespace

LocalDatabase &openDatabaseInstance(const QString &folder, QList<CollectionInfo> collections)
{
    const qint64 id = fnv1a64(QStringView(localDatabaseName));
    auto &instance = registeredInstance();
    if (instance && registeredId() == id)
        return *instance;
    auto opened = std::make_unique<LocalDatabase>(folder, std::move(collections));
    instance = std::move(opened);
    registeredId() = id;
    return *instance;
}

LocalDatabase &localDatabase()
{
    auto &instance = registeredInstance();
    if (!instance)
        throw std::runtime_error("the local database is not open");
    return *instance;
}

bool hasLocalDatabase()
{
    return registeredInstance() != nullptr;
}

void closeLocalDatabase()
{
    registeredInstance().reset();
    registeredId() = 0;
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

LocalDatabase &openLocalDatabase(const std::optional<QString> &folder)
{
    return openDatabaseInstance(folder.value_or(executableFolder()), localCollectionSchemas());
}

} // namespace kv
