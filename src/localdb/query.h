#pragma once

// Conditions, order and paging of a read. Property names are checked against the schema and
// every value is a bound parameter, so nothing a user types becomes SQL.

#include <QList>
#include <QString>
#include <QVariant>

namespace kv {

struct CollectionInfo;

struct Condition
{
    enum class Op {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Between,
        IsNull,
        NotNull,
        ContainsText,
        AnyOf,
        AllOf,
        OneOf,
        SomeElement
    };
    Op op = Op::Equal;
    QString property;
    QString path; // a property of the embedded record in `property`, such as "value"
    QVariantList values;
    QList<Condition> group; // for AllOf and OneOf

    static Condition equal(QString property, QVariant value);
    static Condition notEqual(QString property, QVariant value);
    static Condition less(QString property, QVariant value);
    static Condition greater(QString property, QVariant value);
    static Condition between(QString property, QVariant low, QVariant high);
    static Condition isNull(QString property);
    static Condition notNull(QString property);
    // Case-insensitive text search.
    static Condition contains(QString property, QString text);
    static Condition anyOf(QString property, QVariantList values);
    static Condition allOf(QList<Condition> conditions);
    static Condition oneOf(QList<Condition> conditions);
    // The same tests on a property of an embedded record.
    Condition inEmbedded(QString embeddedProperty) const;
    // Some record of the embedded list in `listProperty` meets all `conditions`, whose
    // properties name the fields of those records.
    static Condition someElement(QString listProperty, QList<Condition> conditions);
};

class Query
{
public:
    Query &where(Condition condition);
    Query &orderBy(QString property, bool descending = false);
    Query &offset(qint64 rows);
    Query &limit(qint64 rows);
    // Only the rows that come after a row with these values of the sort properties and the id
    // (in the query's order): the next page after a page that ended there.
    Query &after(QVariantList sortValues);

    // The result columns (of a read of every column) that hold the sort values and the id,
    // in the order after() takes them.
    QList<int> sortColumns(const CollectionInfo &collection) const;

    // The WHERE / ORDER BY / LIMIT tail of a statement and its parameters, in order.
    // Throws ArgumentError for a property the collection lacks.
    QString sqlTail(const CollectionInfo &collection, QVariantList &parameters) const;
    QString whereSql(const CollectionInfo &collection, QVariantList &parameters) const;

private:
    QList<Condition> m_conditions;
    QList<std::pair<QString, bool>> m_order;
    QVariantList m_after;
    qint64 m_offset = 0;
    qint64 m_limit = -1;
};

namespace detail {
// A search over the collection's search index: either a whole statement, or the tail of a
// read of every column.
struct SearchSql
{
    QString sql;
    QString tail;
    QVariantList parameters;
};
SearchSql searchSql(const CollectionInfo &collection, const QString &text, qint64 limit,
                    qint64 afterId);
} // namespace detail

} // namespace kv
