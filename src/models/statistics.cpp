/*
 * Prepares the filter of a statistics query, writes it as a JSON map, and reads the returned
 * figures one at a time. A figure's kind arrives as an index and is checked before it becomes an
 * InfoType, since the label is looked up from it.
 */
#include "models/statistics.h"

#include "models/enum_names.h"

using namespace Qt::StringLiterals;

namespace kv {

StatisticsFilter initStatisticsFilter(DateRangeArgsType preset, QList<InfoType> kinds)
{
    StatisticsFilter filter;
    filter.range = DateRange({}, {}, preset);
    filter.types = std::move(kinds);
    return filter;
}

// The page is not part of this map, so a caller that needs it has to pass it separately.
JsonMap statisticsFilterToJson(const StatisticsFilter &filter)
{
    const QJsonObject bounds = filter.range.dateRangeVariables();
    JsonMap range;
    range.insert(u"from"_s, JsonNode(bounds.value(u"from"_s)));
    range.insert(u"to"_s, JsonNode(bounds.value(u"to"_s)));
    JsonList kinds;
    for (const InfoType kind : filter.types)
        kinds.append(enumName(kind));
    JsonMap m;
    m.insert(u"range"_s, std::move(range));
    m.insert(u"customerRef"_s, filter.customerRef);
    m.insert(u"visitorRef"_s, filter.visitorRef);
    m.insert(u"productRef"_s, filter.productRef);
    m.insert(u"type"_s, filter.type);
    m.insert(u"types"_s, std::move(kinds));
    return m;
}

std::optional<StatisticsItem> statisticsItemFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"StatisticsItem");
    StatisticsItem item;
    const qint64 kind = in.reqInt(u"type"_s);
    // The range is judged only if "type" itself could be read. Comparing before the cast matters:
    // 4294967296 would otherwise be narrowed to 0 and pass as a valid kind.
    if (!in.failed()) {
        if (kind < 0 || kind >= enumCount<InfoType>())
            in.fail(u"StatisticsItem: \"type\" %1 is not an InfoType index"_s.arg(kind));
        else
            item.kind = InfoType(int(kind));
    }
    item.value = in.numOr(u"value"_s, 0.0);
    item.valueStr = in.reqStr(u"valueStr"_s);
    item.count = in.reqInt(u"count"_s);
    if (!in.finish(error))
        return std::nullopt;
    item.label = infoTypeLabels(item.kind);
    return item;
}

} // namespace kv
