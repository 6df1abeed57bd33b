/*
 * Spells a whole number in Persian by cutting its decimal text into groups of three digits. Each
 * group that is not zero is put into words by threeDigits and followed by its group name and the
 * joiner; the surplus ending is cut off once at the end.
 */
#include "core/number_words.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QString joiner = u" و "_s;

const QStringList units = {u"صفر"_s, u"یک"_s, u"دو"_s,  u"سه"_s,  u"چهار"_s,
                           u"پنج"_s, u"شش"_s, u"هفت"_s, u"هشت"_s, u"نه"_s};
const QStringList teens = {u"ده"_s,     u"یازده"_s,  u"دوازده"_s, u"سیزده"_s, u"چهارده"_s,
                           u"پانزده"_s, u"شانزده"_s, u"هفده"_s,   u"هجده"_s,  u"نوزده"_s};
const QStringList tens = {QString(),  QString(), u"بیست"_s,  u"سی"_s,    u"چهل"_s,
                          u"پنجاه"_s, u"شصت"_s,  u"هفتاد"_s, u"هشتاد"_s, u"نود"_s};
const QStringList hundreds = {QString(),  u"یکصد"_s, u"دویست"_s, u"سیصد"_s,  u"چهارصد"_s,
                              u"پانصد"_s, u"ششصد"_s, u"هفتصد"_s, u"هشتصد"_s, u"نهصد"_s};
// Indexed by the group's distance from the right. A 64-bit magnitude has at most 19 digits, which
// makes seven groups, so the table covers them.
const QStringList groupNames = {QString(),   u"هزار"_s,    u"میلیون"_s,  u"میلیارد"_s,
                                u"بیلیون"_s, u"بیلیارد"_s, u"تریلیون"_s, u"تریلیارد"_s};

// 1 to 999.
QString threeDigits(int n)
{
    QString out;
    if (n / 100 != 0)
        out += hundreds[n / 100] + joiner;
    const int d = n % 100;
    // The teens are one word and end the text, so they return before the final chop, with no
    // joiner to remove.
    if (d >= 10 && d <= 19)
        return out + teens[d - 10];
    if (d / 10 != 0)
        out += tens[d / 10] + joiner;
    if (d % 10 != 0)
        out += units[d % 10] + joiner;
    out.chop(joiner.size());
    return out;
}

} // namespace

QString persianNumberToWords(qint64 number)
{
    if (number == 0)
        return units[0];
    QString out;
    // The magnitude as unsigned, so the smallest 64-bit value does not overflow.
    quint64 n = quint64(number);
    if (number < 0) {
        out = u"منفی "_s;
        n = quint64(0) - n;
    }
    if (n < 1000) {
        out += threeDigits(int(n));
        return out.trimmed();
    }
    QString digits = QString::number(n);
    // Pads to a multiple of three: "1234" becomes "001234", read as 001 and 234.
    digits = digits.rightJustified((digits.size() + 2) / 3 * 3, u'0');
    const qsizetype groups = digits.size() / 3;
    // After the loop this tells how the text ends. For 1000 the units group is skipped and only
    // the three-character joiner is left over; for 1234 the empty group name leaves one more
    // space, so four characters go.
    bool lastWasZero = false;
    for (qsizetype g = 0; g < groups; ++g) {
        const int value = digits.mid(g * 3, 3).toInt();
        lastWasZero = value == 0;
        if (value == 0)
            continue;
        out += threeDigits(value) + u' ' + groupNames.value(groups - 1 - g) + joiner;
    }
    // The units group has an empty name, so its trailing space goes with the joiner.
    out.chop(lastWasZero ? 3 : 4);
    return out.trimmed();
}

} // namespace kv
