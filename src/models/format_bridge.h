#pragma once

// The number texts that a few record texts use (describeTrans, describeDoc,
// formatQuantityInUnits): core's formatAmount and formatNumber.

#include <QString>

namespace kv::detail {

QString amountText(double value);
QString numberText(double value);

} // namespace kv::detail
