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
        OneOf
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
};

class Query
{
public:
    Query &where(Condition condition);
    Query &orderBy(QString property, bool descending = false);
    Query &offset(qint64 rows);
    Query &limit(qint64 rows);

    // The WHERE / ORDER BY / LIMIT tail of a statement and its parameters, in order.
    // Throws ArgumentError for a property the collection lacks.
    QString sqlTail(const CollectionInfo &collection, QVariantList &parameters) const;
    QString whereSql(const CollectionInfo &collection, QVariantList &parameters) const;

private:
    QList<Condition> m_conditions;
    QList<std::pair<QString, bool>> m_order;
    qint64 m_offset = 0;
    qint64 m_limit = -1;
};

} // namespace kv
