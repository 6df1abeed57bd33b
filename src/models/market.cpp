/*
 * Reads, writes and copies currency and rate records, and keeps three process-wide stores: the
 * currency table, the default currency and the rate rows. setCurrencyTable, setDefaultCurrency and
 * setMarketRates each pass their data on to core as well, so that both sides work from the same
 * values. The rate functions search the rows from the first on and read the default currency at
 * each call. Fill the table before calling setDefaultCurrencyById, which looks its entry up there.
 */
#include "models/market.h"

#include "core/number_format.h"

using namespace Qt::StringLiterals;

namespace kv {

Currency initCurrency(qint64 id, const QString &name)
{
    Currency c;
    c.id = id;
    c.name = name;
    return c;
}

JsonMap currencyToJson(const Currency &c)
{
    JsonMap m;
    m.insert(u"id"_s, c.id);
    m.insert(u"name"_s, c.name);
    m.insert(u"golobalName"_s, c.golobalName);
    return m;
}

QString currencyCharacterFor(const QString &name)
{
    if (name == u"dollar" || name == u"دۆلار" || name == u"دولار")
        return u"$"_s;
    if (name == u"rial")
        return {};
    return u"d"_s;
}

std::optional<Currency> currencyFromJson(const QJsonObject &json, QString *error)
{
    // The sign is not read from the JSON but worked out from the name just read. finish() decides
    // at the end whether the filled record is returned or dropped.
    JsonIn in(json, u"Currency");
    Currency c;
    c.id = in.reqInt(u"id"_s);
    c.name = in.reqStr(u"name"_s);
    c.golobalName = in.reqStr(u"golobalName"_s);
    c.character = currencyCharacterFor(c.name);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

Currency currencyWithId(const Currency &c, qint64 id)
{
    Currency copy = c;
    copy.id = id;
    copy.character.clear();
    return copy;
}

Currency currencyWithName(const Currency &c, const QString &name)
{
    Currency copy = c;
    copy.name = name;
    copy.character.clear();
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

Market initMarket(double currencyRatioM, double currencyRatioD)
{
    Market m;
    m.currencyRatioM = currencyRatioM;
    m.currencyRatioD = currencyRatioD;
    return m;
}

JsonMap marketToJson(const Market &m)
{
    JsonMap j;
    j.insert(u"id"_s, m.id);
    j.insert(u"currencyFromRef"_s, m.currencyFromRef);
    j.insert(u"currencyToRef"_s, m.currencyToRef);
    j.insert(u"currencyRatioM"_s, m.currencyRatioM);
    j.insert(u"currencyRatioD"_s, m.currencyRatioD);
    j.insert(u"datetime"_s, m.datetime.toIso());
    j.insert(u"visable"_s, m.visable);
    return j;
}

std::optional<Market> marketFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Market");
    Market m;
    m.id = in.reqInt(u"id"_s);
    m.currencyFromRef = in.reqInt(u"currencyFromRef"_s);
    m.currencyToRef = in.reqInt(u"currencyToRef"_s);
    m.currencyRatioM = in.numOr(u"currencyRatioM"_s, 1.0);
    m.currencyRatioD = in.numOr(u"currencyRatioD"_s, 1.0);
    m.datetime = in.reqDate(u"datetime"_s);
    m.visable = in.optBool(u"visable"_s);
    const QJsonObject from = in.reqObj(u"CurrencyFrom"_s);
    const QJsonObject to = in.reqObj(u"CurrencyTo"_s);
    // The names are looked for once the outer keys have been read without failure. Each inner
    // reader keeps its own failure, which has to be handed to the outer one, because the finish()
    // below asks only that one.
    if (!in.failed()) {
        JsonIn f(from, u"Market.CurrencyFrom");
        m.currencyFromName = f.reqStr(u"name"_s);
        JsonIn t(to, u"Market.CurrencyTo");
        m.currencyToName = t.reqStr(u"name"_s);
        if (f.failed())
            in.fail(f.error());
        if (t.failed())
            in.fail(t.error());
    }
    if (!in.finish(error))
        return std::nullopt;
    return m;
}

Market marketCopyWith(const Market &m, const MarketChanges &c)
{
    Market copy = m;
    if (c.id)
        copy.id = *c.id;
    if (c.currencyFromRef)
        copy.currencyFromRef = *c.currencyFromRef;
    if (c.currencyFromName)
        copy.currencyFromName = *c.currencyFromName;
    if (c.currencyToRef)
        copy.currencyToRef = *c.currencyToRef;
    if (c.currencyToName)
        copy.currencyToName = *c.currencyToName;
    if (c.currencyRatioM)
        copy.currencyRatioM = *c.currencyRatioM;
    if (c.currencyRatioD)
        copy.currencyRatioD = *c.currencyRatioD;
    if (c.datetime)
        copy.datetime = *c.datetime;
    // Two layers: the outer one says whether to change the field, the inner one is the new value,
    // so a given but empty inner value clears it.
    if (c.visable)
        copy.visable = *c.visable;
    return copy;
}

// ---- Process-wide values ----

const Currency *CurrencyTable::find(qint64 id) const
{
    // The pointer leads into the table's own list, so it must not be kept across insert() or
    // clear().
    for (const Currency &c : m_items) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

QString CurrencyTable::nameOf(qint64 id) const
{
    const Currency *c = find(id);
    return c ? c->name : QString();
}

void CurrencyTable::insert(const Currency &c)
{
    // A known id is replaced where it stands, so a repeated insert keeps the order and the size.
    for (Currency &existing : m_items) {
        if (existing.id == c.id) {
            existing = c;
            return;
        }
    }
    m_items.append(c);
}

CurrencyTable &currencyTable()
{
    static CurrencyTable table;
    return table;
}

void setCurrencyTable(const QList<Currency> &currencies)
{
    // Pass a separate list, not the table's own list(), because clear() runs before the entries
    // are read. A repeated id ends as one table entry with the last values, while signs gets a row
    // for each. The default currency is a copy held apart and keeps its old values until it is set
    // again.
    CurrencyTable &table = currencyTable();
    table.clear();
    QList<CurrencySign> signs;
    for (const Currency &c : currencies) {
        table.insert(c);
        signs.append({c.id, c.name, c.character});
    }
    // The amount texts of core read the same currencies.
    setCurrencySigns(signs);
}

namespace {
Currency &defaultCurrencyStore()
{
    static Currency c = initCurrency(1);
    return c;
}
QList<Market> &marketRatesStore()
{
    static QList<Market> rates;
    return rates;
}
} // namespace

const Currency &defaultCurrency()
{
    return defaultCurrencyStore();
}

void setDefaultCurrency(const Currency &c)
{
    defaultCurrencyStore() = c;
    setDefaultCurrencyId(c.id); // core's amount texts and conversions
}

void setDefaultCurrencyById(qint64 id)
{
    const Currency *c = currencyTable().find(id);
    setDefaultCurrency(c ? *c : initCurrency(id));
}

const QList<Market> &marketRates()
{
    return marketRatesStore();
}

void setMarketRates(const QList<Market> &rates)
{
    marketRatesStore() = rates;
    // Core's conversions take the same rates: the first row from a currency into the default.
    setMarketRateLookup([](qint64 currencyId) -> std::optional<std::pair<double, double>> {
        // Read when core asks, so a later change of the default currency needs no second
        // installation.
        const qint64 target = defaultCurrency().id;
        for (const Market &m : marketRates()) {
            if (m.currencyFromRef == currencyId && m.currencyToRef == target)
                return std::pair {m.currencyRatioM, m.currencyRatioD};
        }
        return std::nullopt;
    });
}

Market marketRateOf(qint64 currencyRef)
{
    const qint64 target = defaultCurrency().id;
    for (const Market &m : marketRates()) {
        if (m.currencyFromRef == currencyRef && m.currencyToRef == target)
            return m;
    }
    return initMarket(1.0, 1.0);
}

double amountInDefaultCurrency(qint64 currencyRef, double amount)
{
    // Tested first, so a row from the default currency to itself has no effect here.
    if (currencyRef == defaultCurrency().id)
        return amount;
    const Market rate = marketRateOf(currencyRef);
    // 10 at M 3 and D 2 gives 10 × 3 ÷ 2 = 15.
    return amount * rate.currencyRatioM / rate.currencyRatioD;
}

Market findExchangeRate(std::optional<qint64> sourceRef, std::optional<qint64> targetRef)
{
    const qint64 def = defaultCurrency().id;
    const qint64 source = sourceRef.value_or(def);
    const qint64 target = targetRef.value_or(def);
    // A fresh one-to-one rate for every answer that needs one.
    const auto neutral = [] { return initMarket(1.0, 1.0); };
    // The second test also catches an absent id beside the default currency's own id.
    if (sourceRef == targetRef || source == target)
        return neutral();
    // The first row in this one direction; it counts only when it is a stored row (a row the
    // other way round is never inverted).
    const auto stored = [](qint64 from, qint64 to) -> const Market * {
        for (const Market &m : marketRates()) {
            // The first match ends the search: with id 0 it gives null even when a later row for
            // the same pair has a positive id.
            if (m.currencyFromRef == from && m.currencyToRef == to)
                return m.id > 0 ? &m : nullptr;
        }
        return nullptr;
    };
    if (const Market *direct = stored(source, target))
        return *direct;
    // Here an id of 0 counts as the default too; the direct search above looked for 0 itself.
    const auto isDefault
        = [def](const std::optional<qint64> &ref) { return !ref || *ref == 0 || *ref == def; };
    if (isDefault(sourceRef) || isDefault(targetRef))
        return neutral();
    // Through the default currency: both legs must be stored rows.
    const Market *s = stored(source, def);
    const Market *t = stored(target, def);
    if (!s || !t)
        return neutral();
    // One unit of each currency is worth M ÷ D of the default, so the cross rate is (mf ÷ df) ÷
    // (mt ÷ dt) = mf × dt ÷ (df × mt). Legs of 1500:1 and 500:1 give 3:1, so 10 becomes 30; with
    // the legs swapped the result is 1:3. The id stays 0, so isValid() is false for a cross rate.
    const double mf = s->currencyRatioM, df = s->currencyRatioD;
    const double mt = t->currencyRatioM, dt = t->currencyRatioD;
    Market cross = neutral();
    // The test only chooses how the quotient is written; a comparison with NaN is false.
    if (mf > mt || df < dt) {
        cross.currencyRatioM = (mf * dt) / (df * mt);
        cross.currencyRatioD = 1.0;
    } else {
        cross.currencyRatioM = 1.0;
        cross.currencyRatioD = (df * mt) / (mf * dt);
    }
    return cross;
}

} // namespace kv
