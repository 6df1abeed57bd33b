/*
 * Turns dates and date ranges into the values that the list filters send, and builds the history
 * variables outright. Bounds go out either as held or through the range's own variables, which
 * take its kind into account.
 */
#include "api/list_variables.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kv {

namespace detail {

JsonNode localIsoOrNull(const std::optional<DateTime> &value)
{
    // An invalid date is sent as null, just like an absent one.
    if (!value || !value->isValid())
        return JsonNode(nullptr);
    return JsonNode(value->toIso());
}

QString utcIso(const DateTime &value)
{
    const qint64 usecs = value.toUSecsSinceEpoch();
    // Rounds down, also before 1970, where plain division would round towards zero and leave a
    // negative remainder: -1 µs gives -1 ms and 999 µs.
    const qint64 msecs = usecs >= 0 ? usecs / 1000 : (usecs - 999) / 1000;
    const int micro = int(usecs - msecs * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())
                       .toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    // Microseconds follow the milliseconds as three padded digits: 1007 µs ends in ".001007Z",
    // while exactly 1000 µs ends in ".001Z".
    if (micro != 0)
        text += u"%1"_s.arg(micro, 3, 10, QChar(u'0'));
    return text + u'Z';
}

void insertRangePair(JsonMap &map, const DateRange &range, const QString &name)
{
    const QJsonObject pair = range.dateRangeVariables(name);
    // These keys must match the ones dateRangeVariables writes, or the lookups below find nothing;
    // "expireyDate" gives "expireyDateFrom" and "expireyDateTo".
    const QString fromKey = name.isEmpty() ? u"from"_s : name + u"From"_s;
    const QString toKey = name.isEmpty() ? u"to"_s : name + u"To"_s;
    map.insert(fromKey, JsonNode(pair.value(fromKey)));
    map.insert(toKey, JsonNode(pair.value(toKey)));
}

void insertRangeBounds(JsonMap &map, const DateRange &range, const QString &fromKey,
                       const QString &toKey)
{
    map.insert(fromKey, localIsoOrNull(range.from));
    map.insert(toKey, localIsoOrNull(range.to));
}

} // namespace detail

QString chequeSortField(const DateRange &expirey, const DateRange &lastAct,
                        const DateRange &exportRange)
{
    if (expirey.type != DateRangeType::all)
        return u"ExpireyDate"_s;
    if (lastAct.type != DateRangeType::all)
        return u"DateLastAct"_s;
    if (exportRange.type != DateRangeType::all)
        return u"ExportDate"_s;
    return u"ExpireyDate"_s;
}

JsonMap infoHistoryVariables(int page, int take, const DateRange &range, const DateTime &now)
{
    JsonMap m;
    m.insert(u"page"_s, page);
    m.insert(u"take"_s, take);
    m.insert(u"orderbyField"_s, u"date"_s);
    m.insert(u"orderbyType"_s, u"DESC"_s);
    // Each bound has its own default: with only the end set, the start is still 30 days before
    // now, not before that end.
    m.insert(u"from"_s, (range.from ? *range.from : now.addDays(-30)).toIso());
    m.insert(u"to"_s, (range.to ? *range.to : now).toIso());
    return m;
}

} // namespace kv
