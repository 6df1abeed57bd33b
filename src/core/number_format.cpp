/*
 * Turns numbers and money amounts into display text, reads typed amounts back and converts between
 * currencies. One process-wide state holds the compact preferences, the currency table, the
 * default currency and the rate lookup; the setters fill it and the later calls read it, so text
 * made before a setter runs uses the defaults. Amount formatting chooses between the compact form
 * and a pattern of the current language profile, and takes the currency sign from the table when
 * several currencies are in use.
 */
#include "core/number_format.h"

#include "core/language_profile.h"
#include "core/number_text.h"

#include <QHash>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

struct NumberState
{
    bool numberCompact = false;
    bool moneyCompact = false;
    std::optional<bool> multiCurrency; // unset until the currency loader has run
    qint64 defaultCurrency = 0;
    QList<CurrencySign> currencies;
    MarketRateLookup marketRate;
};

NumberState &numberState()
{
    // Built on the first call, so a setter works even while other static objects are still being
    // initialised.
    static NumberState s;
    return s;
}

// The pointer leads into the shared list and is valid only until setCurrencySigns replaces that
// list.
const CurrencySign *findCurrency(std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    for (const CurrencySign &c : numberState().currencies) {
        if (c.id == *id)
            return &c;
    }
    return nullptr;
}

QString currencyCharacter(std::optional<qint64> id)
{
    const CurrencySign *c = findCurrency(id);
    return c ? c->character : QString();
}

struct Pattern
{
    QString prefix;
    QString suffix;
    int minInteger = 0;
    int minFraction = 0;
    int maxFraction = 0;
    bool grouping = false;
};

// Takes the first run of pattern characters as the number and keeps the text on both sides. "$
// #,##0.###" gives the prefix "$ ", an empty suffix, grouping, at least one integer digit and zero
// to three fraction digits.
Pattern parsePattern(const QString &text)
{
    Pattern p;
    const auto isPatternChar
        = [](QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; };
    qsizetype start = 0;
    while (start < text.size() && !isPatternChar(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && isPatternChar(text[end]))
        ++end;
    p.prefix = text.left(start);
    p.suffix = text.mid(end);
    const QString body = text.mid(start, end - start);
    const qsizetype dot = body.indexOf(u'.');
    const QString integerPart = dot < 0 ? body : body.left(dot);
    const QString fractionPart = dot < 0 ? QString() : body.mid(dot + 1);
    p.grouping = integerPart.contains(u',');
    p.minInteger = int(integerPart.count(u'0'));
    p.minFraction = int(fractionPart.count(u'0'));
    p.maxFraction = int(fractionPart.count(u'0') + fractionPart.count(u'#'));
    return p;
}

QString groupDigits(QString digits)
{
    // Works from the right, so an insertion does not shift the places still to come: "1234567"
    // becomes "1234,567", then "1,234,567". Stopping at 0 prevents a leading comma.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

QString special(double value)
{
    if (std::isnan(value))
        return u"NaN"_s;
    return value < 0 ? u"-∞"_s : u"∞"_s;
}

} // namespace

void loadNumberCompact(bool on)
{
    numberState().numberCompact = on;
}
void loadMoneyCompact(bool on)
{
    numberState().moneyCompact = on;
}
bool numberCompact()
{
    return numberState().numberCompact;
}
bool moneyCompact()
{
    return numberState().moneyCompact;
}

void setCurrencySigns(const QList<CurrencySign> &currencies)
{
    numberState().currencies = currencies;
}
void setMultiCurrency(bool on)
{
    numberState().multiCurrency = on;
}
bool multiCurrency()
{
    // An explicit setting wins, even when it is false; the edition decides only while nothing has
    // been set.
    return numberState().multiCurrency.value_or(isKurdishEdition(currentProfile()));
}
void setDefaultCurrencyId(qint64 id)
{
    numberState().defaultCurrency = id;
}
qint64 defaultCurrencyId()
{
    return numberState().defaultCurrency;
}
void setMarketRateLookup(MarketRateLookup lookup)
{
    numberState().marketRate = std::move(lookup);
}

QString formatWithPattern(double value, const QString &patternText)
{
    if (!std::isfinite(value))
        return special(value);
    const Pattern p = parsePattern(patternText);
    // Rounds to the most digits the pattern allows; the sign is left out here and decided after
    // rounding.
    QString text = QString::number(std::fabs(value), 'f', p.maxFraction);
    QString integerPart = text;
    QString fractionPart;
    if (const qsizetype dot = text.indexOf(u'.'); dot >= 0) {
        integerPart = text.left(dot);
        fractionPart = text.mid(dot + 1);
    }
    // Drops zeros that only optional places produced: 2.5 under "#,##0.###" is first "2.500", then
    // "2.5".
    while (fractionPart.size() > p.minFraction && fractionPart.endsWith(u'0'))
        fractionPart.chop(1);
    if (integerPart == u"0" && p.minInteger == 0 && !fractionPart.isEmpty())
        integerPart.clear(); // "#,###.##" prints ".5"
    integerPart = integerPart.rightJustified(p.minInteger, u'0');
    if (p.grouping)
        integerPart = groupDigits(integerPart);
    QString number = integerPart;
    if (!fractionPart.isEmpty())
        number += u'.' + fractionPart;
    // Looks at the rounded digits, so -0.0001 under "#,##0.###" prints "0" and not "-0". A sign
    // that remains goes before the prefix, as in "-$ 5".
    const bool zero = std::all_of(number.cbegin(), number.cend(),
                                  [](QChar c) { return c == u'0' || c == u'.' || c == u','; });
    const QString sign = value < 0 && !zero ? u"-"_s : QString();
    return sign + p.prefix + number + p.suffix;
}

QString formatCompact(double value)
{
    if (!std::isfinite(value))
        return special(value);
    static const QString suffixes[] = {QString(), u"K"_s, u"M"_s, u"B"_s, u"T"_s};
    double magnitude = std::fabs(value);
    int index = 0;
    // Stops at the last suffix, so larger values keep growing in front of "T": 1.5e15 prints
    // "1500T".
    while (index < 4 && magnitude >= 1000) {
        magnitude /= 1000;
        ++index;
    }
    // Two significant digits below 100, whole numbers above, as the platform's short form.
    const auto rounded = [](double m) {
        if (m < 100) {
            const int decimals = m < 10 ? 1 : 0;
            const double scale = decimals ? 10.0 : 1.0;
            return std::round(m * scale) / scale;
        }
        return std::round(m);
    };
    // Rounding can reach the next unit. 999950 is 999.95 thousand, which rounds to 1000, so it is
    // divided once more and prints "1M" instead of "1000K".
    double shown = rounded(magnitude);
    if (shown >= 1000 && index < 4) {
        magnitude /= 1000;
        ++index;
        shown = rounded(magnitude);
    }
    // Tests the rounded value: 9.96 has become 10 and prints without a decimal, while 1.0 loses
    // its ".0" below.
    QString text = QString::number(shown, 'f', shown < 10 ? 1 : 0);
    if (text.endsWith(u".0"))
        text.chop(2);
    // A small negative such as -0.04 rounds to 0 and gets no minus.
    if (value < 0 && shown != 0)
        text.prepend(u'-');
    return text + suffixes[index];
}

QString formatNumber(double value)
{
    if (numberCompact())
        return formatCompact(value);
    return formatNumberInFull(value);
}

QString formatNumberInFull(double value)
{
    return formatWithPattern(value, u"#,##0.###"_s);
}

QString formatAmount(double value, const AmountOptions &options)
{
    return formatAmountWithCurrency(value, options);
}

QString formatAmountWithCurrency(double value, const AmountOptions &o)
{
    const LanguageProfile &profile = currentProfile();
    // forceCompact overrides both the preference and allowCompact.
    const bool compact = (moneyCompact() && o.allowCompact) || o.forceCompact;
    if (compact) {
        if (!o.symbol)
            return formatCompact(value);
        if (!multiCurrency())
            return u"$ "_s + formatCompact(value);
        // The sign follows the amount here, and an id that is not in the table adds nothing. With
        // a single currency the compact form has a fixed "$ " in front instead.
        return formatCompact(value) + currencyCharacter(o.currency);
    }
    if (!o.symbol)
        return formatWithPattern(value, profile.plainAmountFormat);
    if (multiCurrency())
        return formatWithPattern(value, profile.amountFormat) + currencyCharacter(o.currency);
    return formatWithPattern(value, profile.amountWithSymbolFormat);
}

std::optional<double> parseAmountText(const QString &input)
{
    return readTypedNumber(input, {.allowNegative = true}).value;
}

// Goes through the default currency, which a missing id also stands for. With default 1, 100 of
// currency 2 at a market pair (3, 2) is 150 in the default; a document pair (5, 1) for currency 3
// then gives 150 / 5 * 1 = 30.
std::optional<double> convertCurrency(std::optional<qint64> from, std::optional<qint64> to,
                                      double amount, double ratioM, double ratioD, QString *error)
{
    auto refuse = [error](const QString &why) -> std::optional<double> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Not-a-number fails the comparisons with 0, and a quotient too large for a double fails the
    // finite test.
    auto usable = [](double m, double d) { return m > 0 && d > 0 && std::isfinite(m / d); };
    const qint64 base = defaultCurrencyId();
    const qint64 source = from.value_or(base);
    const qint64 target = to.value_or(base);
    // Equal currencies return before any rate is examined, so a missing or zero rate does not
    // matter to them.
    if (source == target)
        return amount;
    // First into the default currency, by the source's market rate.
    double inDefault = amount;
    if (source != base) {
        std::optional<std::pair<double, double>> rate;
        // Calling an empty std::function throws, so without a lookup the rate stays unset and the
        // conversion is refused below.
        if (numberState().marketRate)
            rate = numberState().marketRate(source);
        if (!rate)
            return refuse(u"no exchange rate for currency %1"_s.arg(source));
        if (!usable(rate->first, rate->second))
            return refuse(u"the exchange rate of currency %1 is not above 0"_s.arg(source));
        inDefault = amount * rate->first / rate->second;
    }
    if (target == base)
        return inDefault;
    // Then into the document's currency by its own pair.
    if (!usable(ratioM, ratioD))
        return refuse(u"the document's rate for currency %1 is not above 0"_s.arg(target));
    return inDefault / ratioM * ratioD;
}

QString currencyLabelOf(std::optional<qint64> currencyRef)
{
    if (!multiCurrency())
        return {};
    const CurrencySign *c = findCurrency(currencyRef);
    return c ? c->name : QString();
}

bool isWithinOneDay(const DateTime &moment, const DateTime &now)
{
    // The difference is in microseconds, and both bounds are strict: a moment exactly 24 hours
    // away is already outside.
    const qint64 difference = moment.toUSecsSinceEpoch() - now.toUSecsSinceEpoch();
    constexpr qint64 day = 86'400'000'000LL;
    return difference < day && difference > -day;
}

bool isWithinOneDay(const DateTime &moment)
{
    return isWithinOneDay(moment, DateTime::currentDateTime());
}

bool compareIdPrefixes(qint64 id, qint64 other)
{
    // A text shorter than nine characters is compared whole: 1234567890 and 1234567891 match,
    // 12345 and 123456 do not. A minus counts as a character.
    return QString::number(id).left(9) == QString::number(other).left(9);
}

} // namespace kv
