#pragma once

// Numbers typed by hand, held by a sheet cell as text, or read from ids.

#include <QString>
#include <optional>

namespace kv {

// Why a typed text is not taken as a number.
enum class NumberRefusal {
    None,
    Empty, // nothing but blanks
    NotANumber, // a character, a sign or a grouping that a number does not have
    Negative, // a minus where the field takes none
    Fraction, // a decimal sign where the field takes whole numbers only
};

struct NumberReadRules
{
    bool allowNegative = false;
    bool wholeOnly = false;
};

// A typed number, or why it is none.
struct NumberRead
{
    std::optional<double> value;
    NumberRefusal refusal = NumberRefusal::Empty;

    bool ok() const { return value.has_value(); }
};

// The one reader of numbers a person types or a sheet holds as text. Digits of the Latin,
// Persian and Arabic-Indic scripts (mixed as they come); one decimal sign, "." or "٫";
// grouping signs ("," or "٬") only between groups of three digits after a first group of one
// to three, and only before the decimal sign ("1,500" and "۱٬۲۵۰٫۵" read, "12,5" and "1,50"
// do not); a leading minus only when the rules allow it; blanks around the number ignored.
// Anything else is refused: a text is never read as another number than the one it spells.
NumberRead readTypedNumber(const QString &text, NumberReadRules rules = {});
// The refusal in the user's words; empty for none.
QString numberRefusalText(NumberRefusal refusal);

// Keeps, in order, the Latin digits, the first "." and a "-" in the first position; every
// other character goes, Persian and Arabic-Indic digits included.
QString sanitizeNumberText(const QString &text);
// The sanitised text as a whole number; none when it is empty or still holds a ".".
std::optional<qint64> parseNumberText(const QString &text);
// The five characters at positions 4 to 8 of the id's decimal text (a person's id inside its
// account code) as a number; 0 when they are none or the id is too short to hold them.
qint64 extractIdSerialPart(qint64 id);

} // namespace kv
