#pragma once

// Typed access to one collection of the open database.

#include "localdb/local_database.h"
#include "platform/sqlite/sqlite_database.h"

#include <stdexcept>

namespace kv {

template<typename R> class Collection
{
public:
    Collection(LocalDatabase &db, QStringView name)
        : m_db(&db)
        , m_info(&db.collectionInfo(name))
    {
        if (m_info->type != std::type_index(typeid(R)))
            throw std::runtime_error((QStringLiteral("Collection for type ") + name.toString()
                                      + QStringLiteral(" not found"))
                                         .toStdString());
        m_schema = static_cast<const CollectionSchema<R> *>(m_info->schema.get());
    }

    const CollectionSchema<R> &schema() const { return *m_schema; }
    const CollectionInfo &info() const { return *m_info; }
    LocalDatabase &database() const { return *m_db; }

    std::optional<R> get(qint64 key) const
    {
        auto s = m_db->statement(QStringLiteral("SELECT ") + detail::selectColumns(*m_info)
                                 + QStringLiteral(" FROM \"") + m_info->name
                                 + QStringLiteral("\" WHERE \"id\" = ?"));
        s->bindInt64(1, key);
        if (!s->step())
            return std::nullopt;
        return readRow(*s);
    }

    // Inserts or replaces by key; returns the key.
    qint64 put(const R &record) const
    {
        QList<QJsonValue> slots;
        const qint64 key = m_schema->serialize(record, slots);
        auto s = m_db->statement(detail::insertSql(*m_info));
        s->bindInt64(1, key);
        for (qsizetype i = 0; i < slots.size(); ++i)
            detail::bindSlot(*s, int(i + 2), m_info->properties[i].kind, slots[i]);
        s->run();
        return key;
    }

    bool remove(qint64 key) const
    {
        auto s = m_db->statement(QStringLiteral("DELETE FROM \"") + m_info->name
                                 + QStringLiteral("\" WHERE \"id\" = ?"));
        s->bindInt64(1, key);
        s->run();
        return m_db->connection().changes() > 0;
    }

    void clear() const
    {
        m_db->statement(QStringLiteral("DELETE FROM \"") + m_info->name + u'"')->run();
    }

    qint64 count(const Query &query = {}) const
    {
        QVariantList parameters;
        const QString where = query.whereSql(*m_info, parameters);
        auto s = m_db->statement(QStringLiteral("SELECT count(*) FROM \"") + m_info->name + u'"'
                                 + where);
        bind(*s, parameters);
        return s->step() ? s->columnInt64(0) : 0;
    }

    QList<R> find(const Query &query = {}) const
    {
        QVariantList parameters;
        const QString tail = query.sqlTail(*m_info, parameters);
        auto s = m_db->statement(QStringLiteral("SELECT ") + detail::selectColumns(*m_info)
                                 + QStringLiteral(" FROM \"") + m_info->name + u'"' + tail);
        bind(*s, parameters);
        QList<R> out;
        while (s->step())
            out.append(readRow(*s));
        return out;
    }

    std::optional<R> findFirst(Query query = {}) const
    {
        const QList<R> rows = find(query.limit(1));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    }

    // A property query: property `index` of every matching row, read by the property reader.
    QVariantList propertyValues(int index, const Query &query = {}) const
    {
        if (index < 0 || index > m_info->properties.size()
            || (index == 0 && !m_schema->servesKeyProperty))
            throw ArgumentError(QStringLiteral("Unknown property: ") + QString::number(index));
        QVariantList parameters;
        const QString tail = query.sqlTail(*m_info, parameters);
        const QString column = index == 0 ? QStringLiteral("\"id\"")
                                          : u'"' + m_info->properties[index - 1].name + u'"';
        auto s = m_db->statement(QStringLiteral("SELECT \"id\", ") + column
                                 + QStringLiteral(" FROM \"") + m_info->name + u'"' + tail);
        bind(*s, parameters);
        QVariantList out;
        while (s->step()) {
            QList<QJsonValue> slots(m_info->properties.size());
            if (index > 0)
                slots[index - 1] = detail::readSlot(*s, 1, m_info->properties[index - 1].kind);
            out.append(m_schema->deserializeProperty(s->columnInt64(0), slots, index));
        }
        return out;
    }

    // The stored sync flag of a row, without reading the whole row.
    std::optional<SyncFlag> storedSyncFlag(qint64 key) const
    {
        const int index = m_info->indexOf(u"syncFlag");
        if (index <= 0)
            return std::nullopt;
        auto s = m_db->statement(QStringLiteral("SELECT \"syncFlag\" FROM \"") + m_info->name
                                 + QStringLiteral("\" WHERE \"id\" = ?"));
        s->bindInt64(1, key);
        if (!s->step())
            return std::nullopt;
        return enumFromIndex<SyncFlag>(s->isNull(0) ? 0 : s->columnInt64(0), SyncFlag::NON);
    }

    qint64 nextId() const { return m_db->nextLocalId(m_info->name); }

private:
    R readRow(const SqliteStatement &s) const
    {
        QList<QJsonValue> slots(m_info->properties.size());
        for (qsizetype i = 0; i < slots.size(); ++i)
            slots[i] = detail::readSlot(s, int(i + 1), m_info->properties[i].kind);
        return m_schema->deserialize(s.columnInt64(0), slots);
    }

    static void bind(SqliteStatement &s, const QVariantList &parameters)
    {
        for (qsizetype i = 0; i < parameters.size(); ++i)
            detail::bindVariant(s, int(i + 1), parameters[i]);
    }

    LocalDatabase *m_db;
    const CollectionInfo *m_info;
    const CollectionSchema<R> *m_schema = nullptr;
};

} // namespace kv
