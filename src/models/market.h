#pragma once

// Currencies, exchange rates and the process-wide currency values.

#include "core/date_time.h"
#include "models/enums.h"
#include "models/json_io.h"

#include <QList>
#include <optional>

namespace kv {

struct Currency
{
    qint64 id = 0;
    QString name;
    QString golobalName; // the international name or code (spelled so)
    QString character; // the currency sign
    SyncFlag syncFlag = SyncFlag::NON;

    bool operator==(const Currency &) const = default;
};

// An optional id (0) and name (empty); golobalName and character empty.
Currency initCurrency(qint64 id = 0, const QString &name = {});
// {"id", "name", "golobalName"}.
JsonMap currencyToJson(const Currency &c);
// "id", "name", "golobalName" required; character "$" for "dollar", "دۆلار" or "دولار", empty
// for "rial", "d" otherwise.
std::optional<Currency> currencyFromJson(const QJsonObject &json, QString *error = nullptr);
QString currencyCharacterFor(const QString &name);
Currency currencyWithId(const Currency &c, qint64 id); // character emptied
Currency currencyWithName(const Currency &c, const QString &name); // character emptied, NON

// One exchange rate: amount_to = amount_from × currencyRatioM ÷ currencyRatioD.
struct Market
{
    qint64 id = 0;
    qint64 currencyFromRef = 0;
    QString currencyFromName;
    qint64 currencyToRef = 0;
    QString currencyToName;
    double currencyRatioM = 1.0;
    double currencyRatioD = 1.0;
    DateTime datetime = DateTime::currentDateTime();
    std::optional<bool> visable; // spelled so
    SyncFlag syncFlag = SyncFlag::NON;

    // Derived values stored with the local copy.
    double ratio() const { return currencyRatioM == 1.0 ? currencyRatioD : currencyRatioM; }
    bool isValid() const { return id > 0; }
    bool mOrd() const { return currencyRatioM != 1.0; }
    // An amount in the target currency brought back into the source currency.
    double from(double amount) const { return amount / currencyRatioM * currencyRatioD; }

    // Equality fields: id, currencyFromRef, currencyToRef, ratios, datetime.
    bool operator==(const Market &o) const
    {
        return id == o.id && currencyFromRef == o.currencyFromRef
            && currencyToRef == o.currencyToRef && currencyRatioM == o.currencyRatioM
            && currencyRatioD == o.currencyRatioD && datetime == o.datetime;
    }
};

// id 0, no currencies, the given pair (1.0 each), now, visable none, NON.
Market initMarket(double currencyRatioM = 1.0, double currencyRatioD = 1.0);
// {"id", "currencyFromRef", "currencyToRef", "currencyRatioM", "currencyRatioD", "datetime",
// "visable"}; the names are not written, so the writer's output does not read back.
JsonMap marketToJson(const Market &m);
// "id", "currencyFromRef", "currencyToRef" required; ratios 1.0 when absent; "datetime"
// required (strict); "visable" optional; "CurrencyFrom"."name" and "CurrencyTo"."name" required.
std::optional<Market> marketFromJson(const QJsonObject &json, QString *error = nullptr);

struct MarketChanges
{
    std::optional<qint64> id {}, currencyFromRef {}, currencyToRef {};
    std::optional<QString> currencyFromName {}, currencyToName {};
    std::optional<double> currencyRatioM {}, currencyRatioD {};
    std::optional<DateTime> datetime {};
    std::optional<std::optional<bool>> visable {};
};
// The given values, the current ones otherwise; syncFlag kept.
Market marketCopyWith(const Market &m, const MarketChanges &changes = {});

// ---- Process-wide values ----

// Insertion-ordered map from currency id to currency; empty until the currency loader has run.
class CurrencyTable
{
public:
    const Currency *find(qint64 id) const;
    // The name of a currency, the empty text for an id the table does not hold (an
    // unknown id or a table still empty does not make a record unreadable).
    QString nameOf(qint64 id) const;
    const Currency *first() const { return m_items.isEmpty() ? nullptr : &m_items.first(); }
    void insert(const Currency &c);
    void clear() { m_items.clear(); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<Currency> &list() const { return m_items; }

private:
    QList<Currency> m_items;
};

CurrencyTable &currencyTable();
// Fills the table in the list's order (the currency loader after sign-in); also hands the
// currencies to core's amount texts (setCurrencySigns).
void setCurrencyTable(const QList<Currency> &currencies);
// The default currency: the table's entry whose id is the server setting CurrencyDefualtID.
// Until the loader has run it is a currency with id 1 (the setting's default) and no name.
const Currency &defaultCurrency();
// Also sets core's default currency id (one call for both).
void setDefaultCurrency(const Currency &c);
// Sets the default currency to the table's entry of that id (id and empty name when the table
// lacks it).
void setDefaultCurrencyById(qint64 id);

// The loaded rate rows; empty until the market list has been loaded; replaced as a whole.
const QList<Market> &marketRates();
// Also installs core's rate lookup over the same rows.
void setMarketRates(const QList<Market> &rates);

// The first row from the currency into the default currency, else a new 1:1 rate.
Market marketRateOf(qint64 currencyRef);
// The amount unchanged in the default currency, else × M ÷ D of marketRateOf.
double amountInDefaultCurrency(qint64 currencyRef, double amount);
// The rate that converts an amount of the source into the target; an absent id
// means the default currency. Never fails.
Market findExchangeRate(std::optional<qint64> sourceRef, std::optional<qint64> targetRef);

} // namespace kv
