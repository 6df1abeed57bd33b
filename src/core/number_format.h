#pragma once

#include "core/date_time.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace kv {

// ---- Process-wide inputs, set once at start and by the currency loader ----

// The "numberCompact" and "moneyCompact" preferences, read at start (false until then).
void loadNumberCompact(bool on);
void loadMoneyCompact(bool on);
bool numberCompact();
bool moneyCompact();

// What the amount texts need of the currencies. The currency loader fills it; until then
// multi-currency follows the Kurdish edition and the table is empty.
struct CurrencySign
{
    qint64 id = 0;
    QString name;
    QString character; // the sign printed after an amount
};
void setCurrencySigns(const QList<CurrencySign> &currencies);
void setMultiCurrency(bool on);
bool multiCurrency();
void setDefaultCurrencyId(qint64 id);
qint64 defaultCurrencyId();
// The ratio pair (M, D) that turns an amount of a currency into the default currency by
// × M ÷ D; none when no rate is known.
using MarketRateLookup = std::function<std::optional<std::pair<double, double>>(qint64 currencyId)>;
void setMarketRateLookup(MarketRateLookup lookup);

// ---- Formatting and parsing ----

// A number in a pattern of the profiles: "#" optional digit, "0" required digit, "," groups
// of three, "." the decimal point; anything around the number ("$") is printed as it is.
// Latin digits always.
QString formatWithPattern(double value, const QString &pattern);
// The short compact form: "1.2K", "12M", "123B".
QString formatCompact(double value);

QString formatNumber(double value);
// The same without the compact form: the text an entry is edited in.
QString formatNumberInFull(double value);

struct AmountOptions
{
    std::optional<qint64> currency;
    bool symbol = true;
    bool allowCompact = true;
    bool forceCompact = false;
};
QString formatAmount(double value, const AmountOptions &options = {});
QString formatAmountWithCurrency(double value, const AmountOptions &options);

// Reads an amount the user typed through the one reader (`readTypedNumber`), a minus allowed;
// nothing when the text is not exactly one number.
std::optional<double> parseAmountText(const QString &text);

// Converts an amount of currency `from` into currency `to`, where (ratioM, ratioD) is the
// target document's pair that turns the default currency into `to` by ÷ M × D. nullopt, with
// the reason in *error, when a rate it needs is missing or not above 0: an amount is never
// taken as already converted.
std::optional<double> convertCurrency(std::optional<qint64> from, std::optional<qint64> to,
                                      double amount, double ratioM, double ratioD,
                                      QString *error = nullptr);

// The currency's name when several currencies are in use, else empty.
QString currencyLabelOf(std::optional<qint64> currencyRef);

// Less than 24 hours before or after now.
bool isWithinOneDay(const DateTime &moment);
bool isWithinOneDay(const DateTime &moment, const DateTime &now);

// The first nine characters of the two decimal texts are equal.
bool compareIdPrefixes(qint64 id, qint64 other);

// A product's units for quantity texts: ratio not 0 (not-a-number counts as not 0), the
// largest ratio first; equal ratios keep their order.
template<class Unit> QList<Unit> unitsByRatio(const QList<Unit> &units)
{
    QList<Unit> out;
    for (const Unit &u : units) {
        if (double(u.ratio) != 0.0)
            out.append(u);
    }
    // Not-a-number sorts as the largest, so the ordering stays strict.
    const auto larger = [](double a, double b) {
        if (std::isnan(a))
            return !std::isnan(b);
        if (std::isnan(b))
            return false;
        return a > b;
    };
    std::stable_sort(out.begin(), out.end(), [&](const Unit &a, const Unit &b) {
        return larger(double(a.ratio), double(b.ratio));
    });
    return out;
}

} // namespace kv
