#include "features/list_statistics.h"

namespace kv {

StatisticsFilter customerListStatisticsFilter()
{
    return initStatisticsFilter(DateRangeArgsType::non, {InfoType::Debtor, InfoType::Creditor});
}

StatisticsFilter historyStatisticsFilter()
{
    return initStatisticsFilter(DateRangeArgsType::thisDay, {InfoType::Recive, InfoType::Pay});
}

} // namespace kv
