#pragma once

// Numbers typed by hand or read from ids: what survives of a text as a number.

#include <QString>
#include <optional>

namespace kv {

// Keeps, in order, the Latin digits, the first "." and a "-" in the first position; every
// other character goes, Persian and Arabic-Indic digits included.
QString sanitizeNumberText(const QString &text);
// The sanitised text as a whole number; none when it is empty or still holds a ".".
std::optional<qint64> parseNumberText(const QString &text);
// The five characters at positions 4 to 8 of the id's decimal text (a person's id inside its
// account code) as a number; 0 when they are none or the id is too short to hold them.
qint64 extractIdSerialPart(qint64 id);

} // namespace kv
