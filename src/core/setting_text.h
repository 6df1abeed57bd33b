#pragma once

#include <QString>
#include <optional>

namespace kv {

// Readers of the values of the server's setting rows, which people type by hand on any
// keyboard. Persian and Arabic-Indic digits count as digits; a minus counts only in front.

// A whole number: every character but the digits and a leading minus is dropped ("100 m"
// gives 100). A value with a decimal sign (".", "," or "٫") is no whole number and gives
// nothing, as does a value without digits.
std::optional<qint64> parseSettingInteger(const QString &text);

// A decimal number: ".", "," and "٫" are each read as the decimal sign and everything that
// is neither a digit nor a sign is dropped ("9,5 %" gives 9.5). A value with two decimal signs
// is ambiguous ("1,000.5") and gives nothing, as does a value without digits.
std::optional<double> parseSettingDecimal(const QString &text);

} // namespace kv
