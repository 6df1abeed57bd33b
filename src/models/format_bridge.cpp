/*
 * Hands each value unchanged to core's formatter, which alone decides the text.
 */
#include "models/format_bridge.h"

#include "core/number_format.h"

namespace kv::detail {

QString amountText(double value)
{
    return formatAmount(value);
}
QString numberText(double value)
{
    return formatNumber(value);
}

} // namespace kv::detail
