/*
 * Builds local-time intervals for filters and turns them into JSON variables. The constructor sets
 * the bounds, taking day edges from the compute functions for presets, and dateRangeVariables
 * later reads bounds and type together.
 */
#include "core/date_range.h"

using namespace Qt::StringLiterals;

namespace kv {

DateRange::DateRange(std::optional<DateTime> from_, std::optional<DateTime> to_,
                     DateRangeArgsType preset)
{
    if (preset == DateRangeArgsType::thisDay) {
        type = DateRangeType::day;
        from = computeStartOfToday();
        to = computeEndOfToday();
        return;
    }
    if (preset == DateRangeArgsType::thisMonth) {
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        type = DateRangeType::month;
        from = DateTime(first, 0);
        // Stepping back from the next month's first day copes with any month length: in February
        // 2024, 1 March less one day gives 29 February.
        to = computeEndOfDay(first.addMonths(1).addDays(-1));
        return;
    }
    // The type stays all here, so dateRangeVariables sends null for both bounds until the caller
    // sets another type.
    from = from_;
    to = to_;
}

QJsonObject DateRange::dateRangeVariables(const QString &prefix) const
{
    // A prefix "due" gives "dueFrom" and "dueTo".
    const QString fromKey = prefix.isEmpty() ? u"from"_s : prefix + u"From"_s;
    const QString toKey = prefix.isEmpty() ? u"to"_s : prefix + u"To"_s;
    const auto bound = [this](const std::optional<DateTime> &value) {
        if (type == DateRangeType::all || !value || !value->isValid())
            return QJsonValue(QJsonValue::Null);
        return QJsonValue(value->toIso());
    };
    return QJsonObject {{fromKey, bound(from)}, {toKey, bound(to)}};
}

DateTime computeStartOfToday()
{
    return DateTime(QDate::currentDate(), 0);
}

DateTime computeEndOfToday()
{
    return computeEndOfDay(QDate::currentDate());
}

DateTime computeEndOfDay(QDate date)
{
    // The first instant of the next day, less one microsecond.
    return DateTime(date.addDays(1), 0).addUSecs(-1);
}

DateTime computeEndOfDay(const DateTime &date)
{
    return computeEndOfDay(date.date());
}

} // namespace kv
