#pragma once

namespace kv {

// The kind of interval a filter holds. Code that switches on it relies on this order.
enum class DateRangeType { all, day, week, month, range };

// The preset a filter asks for when it creates its range.
enum class DateRangeArgsType { non, thisDay, thisMonth };

} // namespace kv
