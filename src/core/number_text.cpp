/*
 * Reads numbers from text in two ways. The strict reader walks the text once, builds a Latin copy
 * of the number and either converts it or returns the reason for refusing it, which
 * numberRefusalText puts into words. The lenient path drops characters that do not fit and parses
 * the rest as a whole number; extractIdSerialPart uses it on a slice of an id.
 */
#include "core/number_text.h"

#include "core/texts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The Latin digit of a digit of any of the three scripts; none for anything else.
std::optional<char16_t> latinDigit(QChar ch)
{
    // Each script has its ten digits in one consecutive run, so the distance from that script's
    // zero gives the digit.
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c;
    if (c >= u'\u06F0' && c <= u'\u06F9') // Persian
        return char16_t(u'0' + (c - u'\u06F0'));
    if (c >= u'\u0660' && c <= u'\u0669') // Arabic-Indic
        return char16_t(u'0' + (c - u'\u0660'));
    return std::nullopt;
}

bool isGroupSign(QChar c)
{
    return c == u',' || c == u'\u066C';
}

bool isDecimalSign(QChar c)
{
    return c == u'.' || c == u'\u066B';
}

NumberRead refused(NumberRefusal why)
{
    return {std::nullopt, why};
}

} // namespace

NumberRead readTypedNumber(const QString &input, NumberReadRules rules)
{
    const QString text = input.trimmed();
    // Only blank text counts as Empty; a lone "-" goes on and ends as NotANumber, having no
    // digits.
    if (text.isEmpty())
        return refused(NumberRefusal::Empty);
    qsizetype i = 0;
    const bool negative = text.at(0) == u'-';
    if (negative)
        ++i;
    QString latin = negative ? u"-"_s : QString();
    // The whole part: digits, and grouping signs that each close a group of three.
    int groupDigits = 0; // digits since the last grouping sign (or the start)
    int wholeDigits = 0;
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (const auto d = latinDigit(c)) {
            latin += QChar(*d);
            ++groupDigits;
            ++wholeDigits;
            continue;
        }
        if (isGroupSign(c)) {
            // The first group holds one to three digits, every later one exactly three.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return refused(NumberRefusal::NotANumber);
            grouped = true;
            groupDigits = 0;
            continue;
        }
        break;
    }
    // The last group has no sign after it to check it, so it is checked here: "1,50" leaves two
    // digits and is refused, "1,500" leaves three.
    if (grouped && groupDigits != 3)
        return refused(NumberRefusal::NotANumber);
    int fractionDigits = 0;
    bool fraction = false;
    if (i < text.size() && isDecimalSign(text.at(i))) {
        fraction = true;
        latin += u'.';
        for (++i; i < text.size(); ++i) {
            const auto d = latinDigit(text.at(i));
            if (!d)
                break;
            latin += QChar(*d);
            ++fractionDigits;
        }
    }
    // Leftover characters, such as a second decimal sign, refuse the text. Digits on one side of
    // the decimal sign are enough, so ".5" gets through here but "." does not.
    if (i < text.size() || wholeDigits + fractionDigits == 0)
        return refused(NumberRefusal::NotANumber);
    // The field's rules come after the form, so "-abc" is reported as NotANumber and not as
    // Negative.
    if (negative && !rules.allowNegative)
        return refused(NumberRefusal::Negative);
    // The decimal sign itself decides, not the value: "5.0" is refused too.
    if (fraction && rules.wholeOnly)
        return refused(NumberRefusal::Fraction);
    bool ok = false;
    const double value = latin.toDouble(&ok);
    // Past the largest double there is no number to give.
    if (!ok || !std::isfinite(value))
        return refused(NumberRefusal::NotANumber);
    return {value, NumberRefusal::None};
}

QString numberRefusalText(NumberRefusal refusal)
{
    switch (refusal) {
    case NumberRefusal::None:
        return {};
    case NumberRefusal::Empty:
        return Tr {u"ژمارە پێویستە"_s, u"عدد الزامی است"_s, u"A number is required"_s};
    case NumberRefusal::NotANumber:
        return Tr {u"ژمارە نییە"_s, u"عدد نیست"_s, u"not a number"_s};
    case NumberRefusal::Negative:
        return Tr {u"ژمارەی کەمتر لە سفر وەرناگیرێت"_s, u"عدد منفی پذیرفته نمی‌شود"_s,
                   u"A number below zero is not taken here"_s};
    case NumberRefusal::Fraction:
        return Tr {u"تەنها ژمارەی تەواو؛ فاریزە وەرناگیرێت"_s,
                   u"فقط عدد صحیح؛ ممیز پذیرفته نمی‌شود"_s,
                   u"Whole numbers only; no decimal sign"_s};
    }
    return {};
}

// "12a-3.4.5" becomes "123.45": the letter, the inner minus and the second point go. The minus is
// kept only at index 0 of the untrimmed input, so " -5" becomes "5".
QString sanitizeNumberText(const QString &text)
{
    QString out;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            out.append(c);
        else if (c == u'.' && !point) {
            point = true;
            out.append(c);
        } else if (c == u'-' && i == 0)
            out.append(c);
    }
    return out;
}

std::optional<qint64> parseNumberText(const QString &text)
{
    bool ok = false;
    // The conversion also fails on a lone "-" and on values outside 64 bits.
    const qint64 value = sanitizeNumberText(text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 extractIdSerialPart(qint64 id)
{
    const QString digits = QString::number(id);
    // A shorter id carries no person's serial.
    if (digits.size() < 9)
        return 0;
    // Leading zeros of the slice vanish: 100000042 gives "00042" and so 42.
    return parseNumberText(digits.mid(4, 5)).value_or(0);
}

} // namespace kv
