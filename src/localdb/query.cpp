#include "localdb/query.h"

#include "localdb/schema.h"

#include <QRegularExpression>

namespace kv {

using namespace Qt::StringLiterals;

Condition Condition::equal(QString property, QVariant value)
{
    return {Op::Equal, std::move(property), {}, {std::move(value)}, {}};
}
Condition Condition::notEqual(QString property, QVariant value)
{
    return {Op::NotEqual, std::move(property), {}, {std::move(value)}, {}};
}
Condition Condition::less(QString property, QVariant value)
{
    return {Op::Less, std::move(property), {}, {std::move(value)}, {}};
}
Condition Condition::greater(QString property, QVariant value)
{
    return {Op::Greater, std::move(property), {}, {std::move(value)}, {}};
}
Condition Condition::between(QString property, QVariant low, QVariant high)
{
    return {Op::Between, std::move(property), {}, {std::move(low), std::move(high)}, {}};
}
Condition Condition::isNull(QString property)
{
    return {Op::IsNull, std::move(property), {}, {}, {}};
}
Condition Condition::notNull(QString property)
{
    return {Op::NotNull, std::move(property), {}, {}, {}};
}
Condition Condition::contains(QString property, QString text)
{
    return {Op::ContainsText, std::move(property), {}, {std::move(text)}, {}};
}
Condition Condition::anyOf(QString property, QVariantList values)
{
    return {Op::AnyOf, std::move(property), {}, std::move(values), {}};
}
Condition Condition::allOf(QList<Condition> conditions)
{
    return {Op::AllOf, {}, {}, {}, std::move(conditions)};
}
Condition Condition::oneOf(QList<Condition> conditions)
{
    return {Op::OneOf, {}, {}, {}, std::move(conditions)};
}
Condition Condition::inEmbedded(QString embeddedProperty) const
{
    Condition c = *this;
    c.path = std::move(embeddedProperty);
    return c;
}

Query &Query::where(Condition condition)
{
    m_conditions.append(std::move(condition));
    return *this;
}
Query &Query::orderBy(QString property, bool descending)
{
    m_order.append({std::move(property), descending});
    return *this;
}
Query &Query::offset(qint64 rows)
{
    m_offset = rows;
    return *this;
}
Query &Query::limit(qint64 rows)
{
    m_limit = rows;
    return *this;
}

namespace {

QString column(const CollectionInfo &info, const Condition &c, QVariantList &parameters)
{
    const int index = info.indexOf(c.property);
    if (index < 0)
        throw ArgumentError(u"Unknown property: "_s + c.property);
    const QString quoted = u'"' + (index == 0 ? u"id"_s : c.property) + u'"';
    if (c.path.isEmpty())
        return quoted;
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!identifier.match(c.path).hasMatch())
        throw ArgumentError(u"Unknown property: "_s + c.path);
    parameters.append(u"$."_s + c.path);
    return u"json_extract("_s + quoted + u", ?)"_s;
}

QString conditionSql(const CollectionInfo &info, const Condition &c, QVariantList &p)
{
    using Op = Condition::Op;
    if (c.op == Op::AllOf || c.op == Op::OneOf) {
        if (c.group.isEmpty())
            return c.op == Op::AllOf ? u"1"_s : u"0"_s;
        QStringList parts;
        for (const Condition &g : c.group)
            parts << conditionSql(info, g, p);
        return u'(' + parts.join(c.op == Op::AllOf ? u" AND "_s : u" OR "_s) + u')';
    }
    const QString col = column(info, c, p);
    auto binary = [&](const char16_t *op) {
        p.append(c.values.value(0));
        return col + QString::fromUtf16(op) + u'?';
    };
    switch (c.op) {
    case Op::Equal:
        return binary(u" = ");
    case Op::NotEqual:
        return binary(u" IS NOT ");
    case Op::Less:
        return binary(u" < ");
    case Op::LessOrEqual:
        return binary(u" <= ");
    case Op::Greater:
        return binary(u" > ");
    case Op::GreaterOrEqual:
        return binary(u" >= ");
    case Op::Between:
        p.append(c.values.value(0));
        p.append(c.values.value(1));
        return col + u" BETWEEN ? AND ?"_s;
    case Op::IsNull:
        return col + u" IS NULL"_s;
    case Op::NotNull:
        return col + u" IS NOT NULL"_s;
    case Op::ContainsText:
        // instr keeps % and _ in the text literal; lower() folds the Latin letters.
        p.append(c.values.value(0).toString());
        return u"instr(lower("_s + col + u"), lower(?)) > 0"_s;
    case Op::AnyOf: {
        if (c.values.isEmpty())
            return u"0"_s;
        QStringList marks;
        for (const QVariant &v : c.values) {
            p.append(v);
            marks << u"?"_s;
        }
        return col + u" IN ("_s + marks.join(u',') + u')';
    }
    case Op::AllOf:
    case Op::OneOf:
        break;
    }
    return u"1"_s;
}

} // namespace

QString Query::whereSql(const CollectionInfo &collection, QVariantList &parameters) const
{
    if (m_conditions.isEmpty())
        return {};
    QStringList parts;
    for (const Condition &c : m_conditions)
        parts << conditionSql(collection, c, parameters);
    return u" WHERE "_s + parts.join(u" AND "_s);
}

QString Query::sqlTail(const CollectionInfo &collection, QVariantList &parameters) const
{
    QString sql = whereSql(collection, parameters);
    QStringList order;
    for (const auto &[property, descending] : m_order) {
        const int index = collection.indexOf(property);
        if (index < 0)
            throw ArgumentError(u"Unknown property: "_s + property);
        order << u'"' + (index == 0 ? u"id"_s : property) + u'"'
                + (descending ? u" DESC"_s : u""_s);
    }
    order << u"\"id\""_s; // ties, and no order at all, come in id order
    sql += u" ORDER BY "_s + order.join(u", "_s);
    if (m_limit >= 0 || m_offset > 0) {
        sql += u" LIMIT ? OFFSET ?"_s;
        parameters.append(m_limit >= 0 ? m_limit : qint64(-1));
        parameters.append(m_offset);
    }
    return sql;
}

} // namespace kv
