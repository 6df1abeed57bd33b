#pragma once

// Typed access to one collection of the open database.

#include "localdb/local_database.h"
#include "platform/sqlite/sqlite_database.h"

#include <QDeadlineTimer>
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
        m_sql = &db.statementsOf(*m_info);
    }

    const CollectionSchema<R> &schema() const { return *m_schema; }
    const CollectionInfo &info() const { return *m_info; }
    LocalDatabase &database() const { return *m_db; }

    std::optional<R> get(qint64 key) const
    {
        auto s = m_db->statement(*m_sql->get);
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
        ++m_sql->generation;
        if (m_info->sharedCopies.isEmpty()) {
            bindAndRun(key, slots);
        } else {
            // The copies and the row are one write, whoever calls.
            m_db->write([&] {
                m_db->storeSharedCopies(*m_info, key, slots);
                bindAndRun(key, slots);
            });
        }
        return key;
    }

    bool remove(qint64 key) const
    {
        ++m_sql->generation;
        bool removed = false;
        const auto work = [&] {
            auto s = m_db->statement(*m_sql->remove);
            s->bindInt64(1, key);
            s->run();
            removed = m_db->connection().changes() > 0;
            if (!m_info->sharedCopies.isEmpty())
                m_db->dropSharedCopies(*m_info, key);
        };
        if (m_info->sharedCopies.isEmpty())
            work();
        else
            m_db->write(work);
        return removed;
    }

    void clear() const
    {
        ++m_sql->generation;
        m_db->statement(*m_sql->clear)->run();
        if (!m_info->sharedCopies.isEmpty())
            m_db->clearSharedCopies(*m_info);
    }

    qint64 count(const Query &query = {}) const
    {
        QVariantList parameters;
        const QString where = query.whereSql(*m_info, parameters);
        if (where.isEmpty()) {
            auto s = m_db->statement(*m_sql->count);
            return s->step() ? s->columnInt64(0) : 0;
        }
        auto s = m_db->statement(QStringLiteral("SELECT count(*) FROM ")
                                 + detail::quoted(m_info->name) + where);
        bind(*s, parameters);
        return s->step() ? s->columnInt64(0) : 0;
    }

    QList<R> find(const Query &query = {}) const
    {
        QVariantList parameters;
        const QString tail = query.sqlTail(*m_info, parameters);
        auto s = m_db->statement(shape(tail));
        bind(*s, parameters);
        QList<R> out;
        RowMemo memo;
        while (s->step())
            out.append(readRow(*s, &memo));
        return out;
    }

    // Page `page` (from 1) of `take` rows of the query. Reading the pages in turn goes on from
    // the end of the page before (the rows after its last sort key), so scrolling to the end
    // costs as much per page at the end as at the start; any other page, or any page after a
    // write to the collection, counts rows from the start as an offset would. Either way the
    // rows are the same.
    QList<R> findPage(Query query, qint64 page, qint64 take) const
    {
        page = qMax<qint64>(page, 1);
        QVariantList shapeParameters;
        const QString shapeSql = query.sqlTail(*m_info, shapeParameters);
        QString key = m_info->name + u'\x1f' + shapeSql + u'\x1f' + QString::number(take);
        for (const QVariant &p : std::as_const(shapeParameters))
            key += u'\x1f' + QString::number(p.typeId()) + u':' + p.toString();
        const auto cursor = m_db->pageCursor(key);
        if (page > 1 && cursor && cursor->generation == m_sql->generation
            && cursor->page == page - 1)
            query.after(cursor->lastValues);
        else
            query.offset((page - 1) * take);
        query.limit(take);
        QVariantList parameters;
        const QString tail = query.sqlTail(*m_info, parameters);
        auto s = m_db->statement(shape(tail));
        bind(*s, parameters);
        QList<R> out;
        out.reserve(qBound(qint64(0), take, qint64(1024)));
        RowMemo memo;
        const QList<int> sortColumns = query.sortColumns(*m_info);
        QVariantList last;
        while (s->step()) {
            out.append(readRow(*s, &memo));
            if (out.size() == take) {
                for (int column : sortColumns)
                    last.append(detail::columnVariant(*s, column));
            }
        }
        if (!last.isEmpty())
            m_db->keepPageCursor(key, {m_sql->generation, page, std::move(last)});
        return out;
    }

    // The rows after the key `afterKey` in key order, at most `limit` of them, and fewer when
    // the deadline passes first (never none while rows remain): one step of a long read that
    // must hand the thread back now and then. The next step goes on after the last key read;
    // between steps no read stays open, so a write in between is simply seen by the next.
    QList<R> readStepAfter(qint64 afterKey, qint64 limit, const QDeadlineTimer &deadline) const
    {
        auto s = m_db->statement(shape(QStringLiteral(" WHERE \"id\" > ? ORDER BY \"id\" LIMIT ?")));
        s->bindInt64(1, afterKey);
        s->bindInt64(2, limit);
        QList<R> out;
        RowMemo memo;
        while (s->step()) {
            out.append(readRow(*s, &memo));
            if (deadline.hasExpired())
                break;
        }
        return out;
    }

    std::optional<R> findFirst(Query query = {}) const
    {
        QVariantList parameters;
        const QString tail = query.limit(1).sqlTail(*m_info, parameters);
        auto s = m_db->statement(shape(tail));
        bind(*s, parameters);
        if (!s->step())
            return std::nullopt;
        return readRow(*s);
    }

    // Search as you type over the collection's searchable texts (its schema names them), in
    // id order, at most `limit` rows after the id `afterId`. A single word is found in any of
    // the texts, several words must all be in the first (the name); letter case does not
    // count. Words of three letters or more go through the trigram index. A search of only
    // one- and two-letter words finds the rows whose texts start with it, read from the
    // texts' indexes, at most `limit` of them in name order. An empty search gives the first
    // rows.
    QList<R> search(const QString &text, qint64 limit, qint64 afterId = 0) const
    {
        if (m_info->searchable.isEmpty())
            throw ArgumentError(QStringLiteral("No search index: ") + m_info->name);
        const detail::SearchSql sql = detail::searchSql(*m_info, text, limit, afterId);
        auto s = sql.sql.isEmpty() ? m_db->statement(shape(sql.tail)) : m_db->statement(sql.sql);
        bind(*s, sql.parameters);
        QList<R> out;
        RowMemo memo;
        while (s->step())
            out.append(readRow(*s, &memo));
        return out;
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
                                          : detail::quoted(m_info->properties[index - 1].name);
        auto s = m_db->statement(QStringLiteral("SELECT \"id\", ") + column
                                 + QStringLiteral(" FROM ") + detail::quoted(m_info->name) + tail);
        bind(*s, parameters);
        QVariantList out;
        while (s->step()) {
            QList<QJsonValue> slots(m_info->properties.size());
            if (index > 0) {
                slots[index - 1] = detail::readSlot(*s, 1, m_info->properties[index - 1].kind);
                if (!m_info->sharedCopies.isEmpty())
                    m_db->readSharedCopies(*m_info, slots);
            }
            out.append(m_schema->deserializeProperty(s->columnInt64(0), slots, index));
        }
        return out;
    }

    // Bumped by every write to the collection, through any Collection of it on this database.
    quint64 generation() const { return m_sql->generation; }

    // Whether the row stored under the record's key holds the record (nullopt: no row). The
    // row as `put` would store the record is told column by column in the database, nothing
    // read back; any other row is read and compared as a record, so that a form that does not
    // store back byte for byte (an embedded record's text) still counts as the same.
    std::optional<bool> storedAs(const R &record) const
    {
        QList<QJsonValue> slots;
        const qint64 key = m_schema->serialize(record, slots);
        auto asRecords = [&]() -> std::optional<bool> {
            const std::optional<R> now = get(key);
            if (!now)
                return std::nullopt;
            QList<QJsonValue> stored;
            m_schema->serialize(*now, stored);
            return stored == slots;
        };
        // Part of such a row lives in the copies.
        if (!m_info->sharedCopies.isEmpty())
            return asRecords();
        StatementPool *&pool = m_sql->shapes[QStringLiteral("\u0001storedAs")];
        if (!pool) {
            QStringList same {QStringLiteral("1")};
            for (const PropertyInfo &p : m_info->properties)
                same << detail::quoted(p.name) + QStringLiteral(" IS ?");
            pool = &m_db->pool(QStringLiteral("SELECT ") + same.join(QStringLiteral(" AND "))
                               + QStringLiteral(" FROM ") + detail::quoted(m_info->name)
                               + QStringLiteral(" WHERE \"id\" = ?"));
        }
        auto s = m_db->statement(*pool);
        for (qsizetype i = 0; i < slots.size(); ++i)
            detail::bindSlot(*s, int(i + 1), m_info->properties[i].kind, slots[i]);
        s->bindInt64(int(slots.size() + 1), key);
        if (!s->step())
            return std::nullopt;
        if (s->columnInt64(0) != 0)
            return true;
        return asRecords();
    }

    // The stored sync flag of a row, without reading the whole row.
    std::optional<SyncFlag> storedSyncFlag(qint64 key) const
    {
        if (!m_sql->syncFlag)
            return std::nullopt;
        auto s = m_db->statement(*m_sql->syncFlag);
        s->bindInt64(1, key);
        if (!s->step())
            return std::nullopt;
        return enumFromIndex<SyncFlag>(s->isNull(0) ? 0 : s->columnInt64(0), SyncFlag::NON);
    }

    qint64 nextId() const { return m_db->nextLocalId(m_info->name); }

private:
    // The statements of a read of every column with this tail, found by the tail alone.
    StatementPool &shape(const QString &tail) const
    {
        StatementPool *&pool = m_sql->shapes[tail];
        if (!pool)
            pool = &m_db->pool(m_sql->selectFrom + tail);
        return *pool;
    }

    void bindAndRun(qint64 key, const QList<QJsonValue> &slots) const
    {
        auto s = m_db->statement(*m_sql->put);
        s->bindInt64(1, key);
        for (qsizetype i = 0; i < slots.size(); ++i)
            detail::bindSlot(*s, int(i + 2), m_info->properties[i].kind, slots[i]);
        s->run();
    }

    // What a read of many rows keeps from one row to the next: the slot buffer, and for each
    // stored object or list column the text of the row before with its parse, since the rows
    // of one read often hold the same embedded record (the same empty address, the same group).
    struct RowMemo
    {
        QList<QJsonValue> slots;
        QList<QByteArray> texts;
        QList<QJsonValue> parsed;
        QList<bool> known;
    };

    static bool isDocumentKind(PropertyKind kind)
    {
        return kind == PropertyKind::Object || kind == PropertyKind::ObjectList
            || kind == PropertyKind::StringList;
    }

    R readRow(const SqliteStatement &s, RowMemo *memo = nullptr) const
    {
        // Only the properties read through their stored value need one.
        const qsizetype count = m_info->properties.size();
        QList<QJsonValue> own;
        QList<QJsonValue> &slots = memo ? memo->slots : own;
        slots.fill(QJsonValue(), count);
        if (memo && memo->known.size() != count) {
            memo->texts.resize(count);
            memo->parsed.resize(count);
            memo->known.fill(false, count);
        }
        const QList<Field<R>> &fields = m_schema->fields;
        for (qsizetype i = 0; i < count; ++i) {
            if (i < fields.size() && fields[i].readColumn)
                continue;
            const int column = int(i + 1);
            const PropertyKind kind = m_info->properties[i].kind;
            if (memo && isDocumentKind(kind)) {
                slots[i] = detail::readSlotAgain(s, column, kind, memo->texts[i],
                                                 memo->parsed[i], memo->known[i]);
            } else {
                slots[i] = detail::readSlot(s, column, kind);
            }
        }
        if (!m_info->sharedCopies.isEmpty())
            m_db->readSharedCopies(*m_info, slots);
        return m_schema->deserializeRow(s, slots);
    }

    static void bind(SqliteStatement &s, const QVariantList &parameters)
    {
        for (qsizetype i = 0; i < parameters.size(); ++i)
            detail::bindVariant(s, int(i + 1), parameters[i]);
    }

    LocalDatabase *m_db;
    const CollectionInfo *m_info;
    const CollectionSchema<R> *m_schema = nullptr;
    CollectionStatements *m_sql = nullptr;
};

} // namespace kv
