/*
 * Creates the filter's provider, whose starting value depends on no other provider.
 */
#include "features/monthly_report_filter.h"

using namespace Qt::StringLiterals;

namespace kv {

const StateProvider<MonthlyReportFilter> monthlyAccountReportFilter(
    u"monthlyAccountReportFilter"_s, [](Ref) { return MonthlyReportFilter {0}; });

} // namespace kv
