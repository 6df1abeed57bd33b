#pragma once

#include <QtGlobal>
#include <cmath>
#include <optional>

namespace kv {

// The double as a 64-bit integer when it is a whole number inside qint64's range; nullopt for a
// fraction, an infinity, NaN or a magnitude that no qint64 holds (casting those is undefined
// behaviour). Every cast from a double read from outside goes through this.
inline std::optional<qint64> exactInteger(double value)
{
    // 2^63 is exact as a double; qint64 holds [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value < -limit || value >= limit || std::trunc(value) != value)
        return std::nullopt;
    return qint64(value);
}

} // namespace kv
