/*
 * Builds SQL text with ? placeholders together with the list of values bound to them. Query only
 * collects its parts; sqlTail assembles them, calling whereSql, which walks the conditions through
 * conditionSql and column, and afterSql for a page that continues an earlier one. Placeholders are
 * filled from left to right, so each helper must append its values in the order in which its
 * placeholders end up in the text. searchSql stands apart from Query and picks its strategy by the
 * length of the words typed.
 */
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
Condition Condition::someElement(QString listProperty, QList<Condition> conditions)
{
    return {Op::SomeElement, std::move(listProperty), {}, {}, std::move(conditions)};
}
// Works on a copy, so the condition it is called on stays as it was. Only column() reads path, so
// it has to be set on each single test; on an allOf or oneOf group it has no effect.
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
// Expects one value per orderBy() call, in the same order, then the id. afterSql reads a missing
// value as NULL, and an empty list means the first page.
Query &Query::after(QVariantList sortValues)
{
    m_after = std::move(sortValues);
    return *this;
}

namespace {

// A field of the record of an embedded list that a SomeElement condition walks.
const QString elementAlias = u"kv_element"_s;

// Gives the SQL expression for the tested value and appends the path of a JSON field to the
// parameters, so callers must call it before binding their own values. Property "account" with
// path "name" gives json_extract("account", ?) with $.name bound.
QString column(const CollectionInfo &info, const Condition &c, QVariantList &parameters,
               bool inElement = false)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (inElement) {
        if (!identifier.match(c.property).hasMatch())
            throw ArgumentError(u"Unknown property: "_s + c.property);
        parameters.append(u"$."_s + c.property);
        return u"json_extract("_s + elementAlias + u".value, ?)"_s;
    }
    const int index = info.indexOf(c.property);
    if (index < 0)
        throw ArgumentError(u"Unknown property: "_s + c.property);
    const QString quoted = u'"' + (index == 0 ? u"id"_s : c.property) + u'"';
    if (c.path.isEmpty())
        return quoted;
    if (!identifier.match(c.path).hasMatch())
        throw ArgumentError(u"Unknown property: "_s + c.path);
    parameters.append(u"$."_s + c.path);
    return u"json_extract("_s + quoted + u", ?)"_s;
}

QString conditionSql(const CollectionInfo &info, const Condition &c, QVariantList &p,
                     bool inElement = false)
{
    using Op = Condition::Op;
    if (c.op == Op::AllOf || c.op == Op::OneOf) {
        if (c.group.isEmpty())
            return c.op == Op::AllOf ? u"1"_s : u"0"_s;
        QStringList parts;
        for (const Condition &g : c.group)
            parts << conditionSql(info, g, p, inElement);
        // The parentheses keep a group whole inside its parent: without them, a OR b followed by
        // AND c would mean a OR (b AND c).
        return u'(' + parts.join(c.op == Op::AllOf ? u" AND "_s : u" OR "_s) + u')';
    }
    if (c.op == Op::SomeElement) {
        if (inElement)
            throw ArgumentError(u"Nested element condition on: "_s + c.property);
        const int index = info.indexOf(c.property);
        if (index <= 0)
            throw ArgumentError(u"Unknown property: "_s + c.property);
        QStringList parts;
        for (const Condition &g : c.group)
            parts << conditionSql(info, g, p, true);
        // EXISTS returns a row once however many elements match, and all parts must hold for the
        // same element. With no parts, any non-empty list qualifies.
        return u"EXISTS (SELECT 1 FROM json_each(\""_s + c.property + u"\") AS "_s + elementAlias
            + u" WHERE "_s + (parts.isEmpty() ? u"1"_s : parts.join(u" AND "_s)) + u')';
    }
    const QString col = column(info, c, p, inElement);
    auto binary = [&](const char16_t *op) {
        p.append(c.values.value(0));
        return col + QString::fromUtf16(op) + u'?';
    };
    switch (c.op) {
    case Op::Equal:
        return binary(u" = ");
    case Op::NotEqual:
        // IS NOT also keeps rows whose column is NULL; with <> the comparison would give NULL and
        // drop them.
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
    case Op::SomeElement:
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
    // sqlTail cuts the seven characters of " WHERE " off again with mid(7), so the two must change
    // together.
    return u" WHERE "_s + parts.join(u" AND "_s);
}

namespace {

// The quoted column of a sort property, or of the key.
QString sortColumn(const CollectionInfo &collection, const QString &property)
{
    const int index = collection.indexOf(property);
    if (index < 0)
        throw ArgumentError(u"Unknown property: "_s + property);
    return u'"' + (index == 0 ? u"id"_s : property) + u'"';
}

// Rows after the given sort values, in the order given: ascending orders keep NULL first,
// descending ones last, as SQLite sorts them.
QString afterSql(const QList<std::pair<QString, bool>> &order, const QVariantList &values,
                 qsizetype i, QVariantList &p)
{
    // Either this column is already past its value, or it ties and the recursion decides by the
    // next one. For date descending, then id, with values 5 and 9, the result is ("date" < ? OR
    // "date" IS NULL OR ("date" = ? AND "id" > ?)), bound to 5, 5, 9.
    const auto &[col, descending] = order[i];
    const QVariant &v = values.value(i);
    const bool last = i + 1 == order.size();
    const bool null = !v.isValid() || v.isNull();
    if (last) {
        if (null)
            return descending ? u"0"_s : col + u" IS NOT NULL"_s;
        p.append(v);
        return descending ? u'(' + col + u" < ? OR "_s + col + u" IS NULL)"_s : col + u" > ?"_s;
    }
    // A tie on NULL has to be tested with IS NULL, since = does not match it, so nothing is bound
    // at this level.
    if (null) {
        if (descending)
            return u'(' + col + u" IS NULL AND "_s + afterSql(order, values, i + 1, p) + u')';
        return u'(' + col + u" IS NOT NULL OR ("_s + col + u" IS NULL AND "_s
            + afterSql(order, values, i + 1, p) + u"))"_s;
    }
    p.append(v);
    QString out = u'(' + col + (descending ? u" < ?"_s : u" > ?"_s);
    if (descending)
        out += u" OR "_s + col + u" IS NULL"_s;
    p.append(v);
    return out + u" OR ("_s + col + u" = ? AND "_s + afterSql(order, values, i + 1, p) + u"))"_s;
}

} // namespace

// Reading these columns from the last row of a page gives the values for after(). Sorting by the
// collection's first property yields 1, then 0 for the id, which sqlTail also adds as the last
// sort key.
QList<int> Query::sortColumns(const CollectionInfo &collection) const
{
    QList<int> out;
    for (const auto &entry : m_order) {
        const int index = collection.indexOf(entry.first);
        if (index < 0)
            throw ArgumentError(u"Unknown property: "_s + entry.first);
        out << index;
    }
    out << 0;
    return out;
}

QString Query::sqlTail(const CollectionInfo &collection, QVariantList &parameters) const
{
    // Kept apart because the page condition precedes the filter in the text, so its values must
    // reach parameters first.
    QVariantList whereParameters;
    const QString where = whereSql(collection, whereParameters);
    QList<std::pair<QString, bool>> order;
    QStringList orderSql;
    for (const auto &[property, descending] : m_order) {
        order.append({sortColumn(collection, property), descending});
        orderSql << order.last().first + (descending ? u" DESC"_s : u""_s);
    }
    order.append({u"\"id\""_s, false});
    orderSql << u"\"id\""_s; // ties, and no order at all, come in id order
    QString sql;
    if (m_after.isEmpty()) {
        sql = where;
    } else {
        // The page's start comes first: of two lower bounds on the key SQLite searches by the
        // first, so a list's own "id > 0" before it would walk every page from the first row.
        sql = u" WHERE "_s + afterSql(order, m_after, 0, parameters);
        if (!where.isEmpty())
            sql += u" AND "_s + where.mid(7);
    }
    parameters += whereParameters;
    sql += u" ORDER BY "_s + orderSql.join(u", "_s);
    // SQLite accepts OFFSET only after LIMIT, so an offset alone is sent with -1, meaning
    // unlimited: offset(20) gives LIMIT -1 OFFSET 20.
    if (m_limit >= 0 || m_offset > 0) {
        sql += u" LIMIT ? OFFSET ?"_s;
        parameters.append(m_limit >= 0 ? m_limit : qint64(-1));
        parameters.append(m_offset);
    }
    return sql;
}

namespace detail {

namespace {

// The match expression of one word: a phrase, its quotes doubled.
QString phrase(const QString &word)
{
    return u'"' + QString(word).replace(u'"', u"\"\""_s) + u'"';
}

// The spellings of a prefix with its Latin letters in either case (the index compares
// letters exactly); past sixteen the further letters stay as typed.
QStringList caseVariants(const QString &text)
{
    QStringList out {QString()};
    for (const QChar c : text) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        // The list doubles per Latin letter while it holds fewer than sixteen entries, so four
        // letters use that up. For "ab" it grows from one empty string to a, A and then to ab, aB,
        // Ab, AB.
        const bool both = c.script() == QChar::Script_Latin && lower != upper && out.size() < 16;
        QStringList next;
        for (const QString &v : std::as_const(out)) {
            next << v + (both ? lower : c);
            if (both)
                next << v + upper;
        }
        out = next;
    }
    return out;
}

} // namespace

// Fills either sql or tail, never both, so the caller has to check which one it got. The
// collection needs at least one searchable property, because first() is taken before the text is
// looked at.
SearchSql searchSql(const CollectionInfo &collection, const QString &text, qint64 limit,
                    qint64 afterId)
{
    SearchSql out;
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    const QString table = u'"' + collection.name + u'"';
    const QString name = u'"' + collection.searchable.first() + u'"';
    if (words.isEmpty()) {
        out.tail = u" WHERE \"id\" > ? ORDER BY \"id\" LIMIT ?"_s;
        out.parameters = {afterId, limit};
        return out;
    }
    QStringList longWords, shortWords;
    // A trigram index holds pieces of three characters, so a shorter word cannot be looked up
    // there. In "ab cdef" only cdef is matched by the index, and ab becomes a filter on the name.
    for (const QString &w : words)
        (w.size() >= 3 ? longWords : shortWords) << w;
    if (!longWords.isEmpty()) {
        // One word in any of the texts; several all in the name.
        QStringList match;
        for (const QString &w : std::as_const(longWords))
            match << (words.size() == 1
                          ? phrase(w)
                          : phrase(collection.searchable.first()) + u" : "_s + phrase(w));
        out.parameters << match.join(u" AND "_s) << afterId;
        QString filter;
        for (const QString &w : std::as_const(shortWords)) {
            filter += u" AND instr(lower("_s + name + u"), lower(?)) > 0"_s;
            out.parameters << w;
        }
        out.parameters << limit;
        QStringList columns {u"\"id\""_s};
        for (const PropertyInfo &p : collection.properties)
            columns << u'"' + p.name + u'"';
        const QString search = u'"' + collection.name + u"_search\""_s;
        // The rowid of the index is the id of the row to join, and ordering by it lets the last id
        // of one page serve as afterId for the next. WHERE 1 is there because each filter piece
        // starts with AND.
        out.sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM (SELECT rowid AS kv_hit FROM "_s
            + search + u" WHERE "_s + search + u" MATCH ? AND rowid > ?) JOIN "_s + table
            + u" ON \"id\" = kv_hit"_s + (filter.isEmpty() ? QString() : u" WHERE 1"_s + filter)
            + u" ORDER BY kv_hit LIMIT ?"_s;
        return out;
    }
    // Too short for trigrams: the rows whose texts start with it, found in their indexes.
    const QString prefix = text.trimmed();
    // The highest code point: texts that start with v lie between v and v followed by it, which
    // turns the prefix test into a range an index can serve.
    const QString top = QString::fromUcs4(U"\U0010FFFF", 1);
    QStringList parts;
    for (const QString &property : collection.searchable) {
        const QString col = u'"' + property + u'"';
        for (const QString &v : caseVariants(prefix)) {
            // SQLite allows no LIMIT on a single member of a UNION, hence the wrapping select. Two
            // searchable properties and the prefix "ab" give 2 * 4 = 8 members with four values
            // each.
            parts << u"SELECT \"id\" FROM (SELECT \"id\" FROM "_s + table + u" WHERE "_s + col
                    + u" >= ? AND "_s + col + u" < ? AND \"id\" > ? LIMIT ?)"_s;
            out.parameters << v << v + top << afterId << limit;
        }
    }
    out.tail = u" WHERE \"id\" IN ("_s + parts.join(u" UNION "_s) + u") ORDER BY "_s + name
        + u", \"id\" LIMIT ?"_s;
    out.parameters << limit;
    return out;
}

} // namespace detail

} // namespace kv
