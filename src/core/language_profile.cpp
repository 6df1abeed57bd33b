/*
 * Holds the texts, digits, fonts and number formats of the Persian, Kurdish and English profiles,
 * and the state that says which one is current. Each constructor fills its own profile;
 * selectLanguageProfile then swaps the current one along with the reverse direction and PDF font
 * path derived from it. The state starts as a Persian profile on first use. The rest converts
 * digits between scripts and reformats amounts as they are typed, where refused input gives back
 * the previous text.
 */
#include "core/language_profile.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The position is the GridText value, so the order must match that enum: "Loading" is entry 30.
// "Hour" and "Minute" appear twice because the calendar cells and the time entries are separate
// roles; dropping a repeat would shift every later text.
const QStringList &englishGridTexts()
{
    static const QStringList texts = {
        u"Unfreeze"_s,
        u"Freeze to start"_s,
        u"Freeze to end"_s,
        u"Auto fit"_s,
        u"Hide column"_s,
        u"Set columns"_s,
        u"Set filter"_s,
        u"Reset filter"_s,
        u"Column title"_s,
        u"Column"_s,
        u"Type"_s,
        u"Value"_s,
        u"All columns"_s,
        u"Contains"_s,
        u"Equals"_s,
        u"Starts with"_s,
        u"Ends with"_s,
        u"Greater than"_s,
        u"Greater than or equal to"_s,
        u"Less than"_s,
        u"Less than or equal to"_s,
        u"Su"_s,
        u"Mo"_s,
        u"Tu"_s,
        u"We"_s,
        u"Th"_s,
        u"Fr"_s,
        u"Sa"_s,
        u"Hour"_s,
        u"Minute"_s,
        u"Loading"_s,
        u"Filter"_s,
        u"Edit Filter"_s,
        u"Ok"_s,
        u"Go to Page"_s,
        u"Page number"_s,
        u"Cancel"_s,
        u"Go"_s,
        u"Please enter a valid page number"_s,
        u"Go to page"_s,
        u"Hour"_s,
        u"Minute"_s,
        u"Hour must be between 0 and 23"_s,
        u"Minute must be between 0 and 59"_s,
        u"Min time is"_s,
        u"Max time is"_s,
        u"Invalid value"_s,
    };
    return texts;
}

// Same order and length as the English list, with the weekday initials starting from Sunday.
const QStringList &persianGridTexts()
{
    static const QStringList texts = {
        u"جدا کردن"_s,
        u"چسباندن به ابتدا"_s,
        u"چسباندن به انتها"_s,
        u"عرض خودکار"_s,
        u"مخفی کردن ستون"_s,
        u"تنظیم ستون ها"_s,
        u"اعمال فیلتر"_s,
        u"ریست فیلتر"_s,
        u"عنوان ستون"_s,
        u"ستون"_s,
        u"نوع"_s,
        u"مقدار"_s,
        u"تمام ستون ها"_s,
        u"شامل"_s,
        u"برابر"_s,
        u"شروع با"_s,
        u"خاتمه با"_s,
        u"بزرگتر از"_s,
        u"بزرگتر مساوی از"_s,
        u"کمتر از"_s,
        u"کمتر مساوی از"_s,
        u"ی"_s,
        u"د"_s,
        u"س"_s,
        u"چ"_s,
        u"پ"_s,
        u"ج"_s,
        u"ش"_s,
        u"ساعت"_s,
        u"دقیقه"_s,
        u"در حال بارگیری"_s,
        u"فیلتر"_s,
        u"ویرایش فیلتر"_s,
        u"تأیید"_s,
        u"رفتن به صفحه"_s,
        u"شماره صفحه"_s,
        u"لغو"_s,
        u"برو"_s,
        u"لطفاً یک شماره صفحه معتبر وارد کنید"_s,
        u"رفتن به صفحه"_s,
        u"ساعت"_s,
        u"دقیقه"_s,
        u"ساعت باید بین 0 تا 23 باشد"_s,
        u"دقیقه باید بین 0 تا 59 باشد"_s,
        u"حداقل زمان"_s,
        u"حداکثر زمان"_s,
        u"مقدار نامعتبر"_s,
    };
    return texts;
}

QStringList kurdishGridTexts()
{
    // The first 31 roles are Kurdish; the rest keep the English text.
    static const QStringList kurdish = {
        u"جیاکردن"_s,
        u"لکاندن بە سەرەتا"_s,
        u"لکاندن بە کۆتایی"_s,
        u"پانی ئۆتۆمات"_s,
        u"شاردنەوەی ستون"_s,
        u"ڕێککردنی ستونەکان"_s,
        u"کاراکردنی فیلتەر"_s,
        u"ڕیسێتکردنی فیلتەر"_s,
        u"نانیشانی ستون"_s,
        u"ستون"_s,
        u"جۆر"_s,
        u"ڕادە"_s,
        u"تەواوی ستونەکان"_s,
        u"بریتیە"_s,
        u"یەکسانە"_s,
        u"دەستپێک بە"_s,
        u"کۆتایی بە"_s,
        u"گەورەتەرە لە"_s,
        u"گەورەتر یەکسانە بە"_s,
        u"کەمترە لە"_s,
        u"کەمتر یەکسانە بە"_s,
        u"ی"_s,
        u"د"_s,
        u"س"_s,
        u"چ"_s,
        u"پ"_s,
        u"ج"_s,
        u"ش"_s,
        u"کاتژمێر"_s,
        u"خولەک"_s,
        u"سەرقاڵی لۆود"_s,
    };
    // Starts from a copy of the English list and overwrites the front. Writing through texts[i]
    // detaches the copy, so the shared English list stays unchanged. The Kurdish list must not be
    // longer than the English one.
    QStringList texts = englishGridTexts();
    for (int i = 0; i < kurdish.size(); ++i)
        texts[i] = kurdish[i];
    return texts;
}

// Relies on the ten digits of a script having consecutive code points: starting from U+06F0, entry
// 4 is U+06F4.
QStringList digitRange(char16_t zero)
{
    QStringList digits;
    for (int i = 0; i < 10; ++i)
        digits << QString(QChar(char16_t(zero + i)));
    return digits;
}

void fillMaker(LanguageProfile &p)
{
    p.appTitle = u"Kelvoran"_s;
    p.phone = u"+98 21 0000 0000"_s;
    p.website = u"kelvoran.example"_s;
}

// reverse and pdfFont are derived from current, so the three must change together.
struct ProfileState
{
    std::shared_ptr<const LanguageProfile> current;
    Qt::LayoutDirection reverse = Qt::LeftToRight;
    QString pdfFont;
};

// Built on the first call, so the accessors work before any profile has been selected.
ProfileState &state()
{
    static ProfileState s = [] {
        ProfileState st;
        st.current = createDefaultProfile();
        st.reverse = Qt::LeftToRight;
        st.pdfFont = u"assets/fonts/"_s + st.current->fontFile + u".ttf"_s;
        return st;
    }();
    return s;
}

} // namespace

// Persian amounts are whole numbers: the patterns have no decimals and the formatter refuses a
// decimal point.
PersianProfile::PersianProfile()
{
    fillMaker(*this);
    displayName = u"فارسی"_s;
    developedBy = u"طراحی و توسعه: تیم کلوران"_s;
    localeCode = u"fa"_s;
    editionCode = u"fa"_s;
    textDirection = Qt::RightToLeft;
    gridTexts = persianGridTexts();
    countryCode = u"IR"_s;
    fontFamily = u"iransans"_s;
    fontFile = u"IRANSansXRegular"_s;
    digitPattern = u"[۰-۹]"_s;
    weekdayNames = {u"یکشنبه"_s,   u"دوشنبه"_s, u"سه شنبه"_s, u"چهارشنبه"_s,
                    u"پنج شنبه"_s, u"جمعه"_s,   u"شنبه"_s};
    digits = digitRange(u'۰');
    numberPattern = u"#,###"_s;
    amountWithSymbolFormat = u"#,###$"_s;
    amountFormat = u"#,###"_s;
    plainAmountFormat = u"#,###"_s;
    amountInputFormatter = std::make_shared<IntegerAmountInputFormatter>();
    scriptSizeFactor = 1.15;
}

KurdishProfile::KurdishProfile()
{
    fillMaker(*this);
    displayName = u"کوردی"_s;
    developedBy = u"دیزاین و گەشەپێدان: تیمی کلوران"_s;
    // The locale code is "en", the key this profile is selected by; what marks it as Kurdish is
    // the edition code.
    localeCode = u"en"_s;
    editionCode = u"ku"_s;
    textDirection = Qt::RightToLeft;
    gridTexts = kurdishGridTexts();
    countryCode = u"IQ"_s;
    fontFamily = u"kurdishsans"_s;
    fontFile = u"NotoNaskhArabic-Regular"_s;
    digitPattern = u"[٠-٩]"_s;
    weekdayNames = {u"یەک شەم"_s,  u"دووشەم"_s, u"سێ شەم"_s, u"چوارشەم"_s,
                    u"پێنج شەم"_s, u"هەینی"_s,  u"شەممە"_s};
    digits = digitRange(u'٠');
    numberPattern = u"#,###.####"_s;
    amountWithSymbolFormat = u"#,##0.####$"_s;
    amountFormat = u"#,##0.####"_s;
    plainAmountFormat = u"#,##0.####"_s;
    // The four decimals match the "####" in the amount patterns above; change them together.
    amountInputFormatter = std::make_shared<AmountInputFormatter>(4);
    scriptSizeFactor = 1.15;
}

// Not in the list selectLanguageProfile searches, where "en" means Kurdish. Its digits also serve
// as the Latin set for the conversions below. The script size factor keeps its default of 1.0.
EnglishProfile::EnglishProfile()
{
    fillMaker(*this);
    displayName = u"English"_s;
    developedBy = u"Designed and developed by the Kelvoran team"_s;
    localeCode = u"en"_s;
    editionCode = u"en"_s;
    textDirection = Qt::LeftToRight;
    gridTexts = englishGridTexts();
    countryCode = u"US"_s;
    fontFamily = u"kurdishsans"_s;
    fontFile = u"NotoNaskhArabic-Regular"_s;
    digitPattern = u"[0-9]"_s;
    weekdayNames = {u"Sunday"_s,   u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s,
                    u"Thursday"_s, u"Friday"_s, u"Saturday"_s};
    digits = digitRange(u'0');
    numberPattern = u"#,###.####"_s;
    amountWithSymbolFormat = u"#,##0.####$"_s;
    amountFormat = u"#,##0.####"_s;
    plainAmountFormat = u"#,##0"_s;
    amountInputFormatter = std::make_shared<AmountInputFormatter>(4);
}

QString interfaceFontFamily()
{
    return u"Noto Sans Arabic"_s;
}

std::shared_ptr<const LanguageProfile> createDefaultProfile()
{
    return std::make_shared<PersianProfile>();
}

// The reference lasts only as long as something owns the profile. The default profile belongs to
// the state alone, so it is destroyed when another is selected; hold currentProfilePtr() to keep a
// profile across a change.
const LanguageProfile &currentProfile()
{
    return *state().current;
}
std::shared_ptr<const LanguageProfile> currentProfilePtr()
{
    return state().current;
}
Qt::LayoutDirection reverseTextDirection()
{
    return state().reverse;
}
QString pdfFontPath()
{
    return state().pdfFont;
}

// Built once despite the name, so selecting a key again gives the same object. Its Persian profile
// is a separate object from the default one, so compare codes rather than pointers.
const QList<ProfileEntry> &buildProfilesByLocaleCode()
{
    static const QList<ProfileEntry> map = {
        {u"en"_s, std::make_shared<KurdishProfile>()},
        {u"fa"_s, std::make_shared<PersianProfile>()},
    };
    return map;
}

// Matches the key exactly, including case. An unknown code returns before the state is touched.
bool selectLanguageProfile(const QString &localeCode)
{
    for (const ProfileEntry &entry : buildProfilesByLocaleCode()) {
        if (entry.key != localeCode)
            continue;
        ProfileState &s = state();
        s.current = entry.profile;
        s.reverse
            = entry.profile->textDirection == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        s.pdfFont = u"assets/fonts/"_s + entry.profile->fontFile + u".ttf"_s;
        return true;
    }
    return false;
}

// Replaces pair after pair over the whole text, so a replacement equal to a later entry of from is
// replaced again. Where to is shorter than from, value() gives an empty string and the digit is
// removed.
QString replaceDigits(QString text, const QStringList &from, const QStringList &to)
{
    for (qsizetype i = 0; i < from.size(); ++i)
        text.replace(from[i], to.value(i));
    return text;
}

namespace {

// Every profile's digits are one character each; the digits of a text are then swapped in one
// scan. This runs for every number of every cell a grid shows.
bool oneCharacterEach(const QStringList &digits)
{
    // swapDigits reads entries 0 to 9 and the first character of each, so both the count and the
    // lengths must hold.
    return digits.size() == 10
           && std::all_of(digits.cbegin(), digits.cend(), [](const QString &d) { return d.size() == 1; });
}

// Reads from text and writes to out, so a replaced digit is not matched again. One character
// replaces one, which keeps index i valid in both.
QString swapDigits(const QString &text, const QStringList &from, const QStringList &to)
{
    if (text.isEmpty())
        return text;
    if (!oneCharacterEach(from) || !oneCharacterEach(to))
        return replaceDigits(text, from, to);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (int d = 0; d < 10; ++d) {
            if (text[i] == from[d][0]) {
                // The copy is made only when the first digit is found; a text without any is
                // returned as it came.
                if (out.isNull())
                    out = text;
                out[i] = to[d][0];
                break;
            }
        }
    }
    return out.isNull() ? text : out;
}

const QStringList &latinDigits()
{
    static const QStringList digits = EnglishProfile().digits;
    return digits;
}

} // namespace

// Converts only the digits of the given profile: with the Persian profile, Arabic-Indic digits
// stay as they are. toLatinNumberText handles both scripts.
QString toLatinDigits(const LanguageProfile &profile, const QString &text)
{
    return swapDigits(text, profile.digits, latinDigits());
}

QString toLocalDigits(const LanguageProfile &profile, const QString &text)
{
    return swapDigits(text, latinDigits(), profile.digits);
}

QString toLatinNumberText(const QString &text)
{
    QString out = text;
    // The two digit ranges look alike but have different code points, so each subtracts its own
    // zero: U+06F4 - U+06F0 = 4 gives "4". The length of the text does not change.
    for (QChar &ch : out) {
        const char16_t c = ch.unicode();
        if (c >= u'۰' && c <= u'۹')
            ch = QChar(char16_t(u'0' + (c - u'۰')));
        else if (c >= u'٠' && c <= u'٩')
            ch = QChar(char16_t(u'0' + (c - u'٠')));
        else if (c == u'٫')
            ch = u'.';
        else if (c == u'٬')
            ch = u',';
    }
    return out;
}

// Goes by the edition code because the Kurdish and English profiles share the locale code "en".
bool isKurdishEdition(const LanguageProfile &profile)
{
    return profile.editionCode == u"ku";
}
bool isEnglishEdition(const LanguageProfile &profile)
{
    return profile.editionCode == u"en";
}

QString groupThousands(qint64 value)
{
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so the smallest 64-bit value does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // Works from the right, so an inserted comma does not move the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Stopping at 0 avoids a leading comma on "123", and
    // adding the sign last avoids "-,123".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? u"-"_s + digits : digits;
}

namespace {
// A whole number of an optional "-" and Latin digits only.
std::optional<qint64> readWholeNumber(const QString &text)
{
    // Checked before toLongLong(), which would also accept a leading "+" or surrounding spaces.
    static const QRegularExpression whole(u"^-?[0-9]+$"_s);
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Fails for a number outside the 64-bit range, which the pattern alone lets through.
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
} // namespace

// With four decimals, "1234.56789" splits into 1234 and 5678 and gives "1,234.5678". An empty text
// is accepted so that the entry can be cleared.
QString AmountInputFormatter::format(const QString &previous, const QString &next) const
{
    if (next.isEmpty())
        return next;
    QString text = toLatinNumberText(next);
    // The text still carries the commas of the last formatting. They go after the conversion,
    // which also turns the Arabic thousands sign into a comma.
    text.remove(u',');
    if (text.count(u'.') > 1)
        return previous;
    QString integerPart = text;
    QString decimalPart;
    const qsizetype dot = text.indexOf(u'.');
    const bool hasDot = dot >= 0;
    if (hasDot) {
        integerPart = text.left(dot);
        // Extra decimals are cut, not rounded, and the cut comes before the digit check, so
        // characters past the limit are dropped rather than refused.
        decimalPart = text.mid(dot + 1).left(m_decimals);
        // Only digits after the point: anything else would show but read back as another number.
        if (!std::all_of(decimalPart.cbegin(), decimalPart.cend(),
                         [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return previous;
    }
    // Lets an amount start with the point: ".5" becomes "0.5".
    if (integerPart.isEmpty())
        integerPart = u"0"_s;
    // A key that leaves no whole number (a letter, a number past 64 bits) is refused.
    const std::optional<qint64> value = readWholeNumber(integerPart);
    if (!value)
        return previous;
    QString result = groupThousands(*value);
    // Tests for the point, not for decimals, so "12." keeps its point while the user is still
    // typing.
    if (hasDot)
        result += u'.' + decimalPart;
    return result;
}

// Has its own version because the base class, even with 0 decimals, would turn "12.5" into "12.".
// Here the point fails readWholeNumber and the previous text returns. "۱۲۳۴" gives "1,234" and
// "0012" gives "12".
QString IntegerAmountInputFormatter::format(const QString &previous, const QString &next) const
{
    QString text = toLatinNumberText(next);
    text.remove(u',');
    if (text.isEmpty())
        return text;
    const auto value = readWholeNumber(text);
    if (!value)
        return previous;
    return groupThousands(*value);
}

} // namespace kv
