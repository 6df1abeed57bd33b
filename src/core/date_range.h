#pragma once

#include "core/date_range_types.h"
#include "core/date_time.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace kv {

// The date interval of a list or report filter, in local time; `to` is inclusive.
struct DateRange
{
    std::optional<DateTime> from;
    std::optional<DateTime> to;
    DateRangeType type = DateRangeType::all;

    // `non`: type all with the given bounds; `thisDay`: today and `thisMonth`: the current
    // month, whatever bounds are given.
    explicit DateRange(std::optional<DateTime> from = std::nullopt,
                       std::optional<DateTime> to = std::nullopt,
                       DateRangeArgsType preset = DateRangeArgsType::non);
    static DateRange thisDay() { return DateRange({}, {}, DateRangeArgsType::thisDay); }

    // {"from", "to"}, or {prefix + "From", prefix + "To"}; ISO text of local time without a
    // zone, null for an absent bound and for both when the type is all.
    QJsonObject dateRangeVariables(const QString &prefix = {}) const;

    bool operator==(const DateRange &) const = default;
};

DateTime computeStartOfToday();
DateTime computeEndOfToday();
// 23:59:59.999999 of the given date.
DateTime computeEndOfDay(const DateTime &date);
DateTime computeEndOfDay(QDate date);

} // namespace kv
