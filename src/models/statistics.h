#pragma once

// The figures of the statistics query and the filter that asks for them.

#include "core/date_range.h"
#include "models/info_type.h"
#include "models/json_io.h"

#include <QList>
#include <QString>
#include <optional>

namespace kv {

struct StatisticsFilter
{
    DateRange range;
    qint64 customerRef = 0;
    qint64 visitorRef = 0;
    qint64 productRef = 0;
    std::optional<int> type = 0;
    QList<InfoType> types;
    int page = 1;
    // What the chips show of the choices; never sent.
    std::optional<QString> customerName;
    std::optional<QString> visitorName;
    std::optional<QString> productName;

    bool operator==(const StatisticsFilter &) const = default;
};

// A filter with the range of the preset and the given kinds; type 0.
StatisticsFilter initStatisticsFilter(DateRangeArgsType preset = DateRangeArgsType::non,
                                      QList<InfoType> kinds = {});

// {"range": {"from", "to"}, "customerRef", "visitorRef", "productRef", "type", "types"}: the
// bounds as local ISO text, both null for a range of kind all; the kinds by name.
JsonMap statisticsFilterToJson(const StatisticsFilter &filter);

struct StatisticsItem
{
    InfoType kind = InfoType::non;
    double value = 0;
    QString valueStr;
    qint64 count = 0;
    QString label;
    bool visible = true;

    bool operator==(const StatisticsItem &) const = default;
};

// "type" (the InfoType index, required; out of range fails), "value" (0 when absent),
// "valueStr" and "count" (both required); the label in the current language; visible.
std::optional<StatisticsItem> statisticsItemFromJson(const QJsonObject &json,
                                                     QString *error = nullptr);

} // namespace kv
