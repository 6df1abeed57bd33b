/*
 * Decides nothing about roads itself: each repository call hands ruleRead or ruleWrite a set of
 * lambdas for the local work, the server call and, where there is one, the keeping of the answer,
 * and the rule picks among them. Lookup entries, currencies and rates share one template for this.
 * Products have two local places, the catalogue and the local store, and writes go to both,
 * catalogue first. The end of the file runs rate changes, tells a notifier and then reloads the
 * rates.
 */
#include "api/catalogue_repositories.h"

#include "core/app_settings.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <chrono>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The calls of a reference record kind on the road of the rule: the server's answer
// replaces the local copy; offline, a change is kept flagged.
template<typename R, typename Remote, typename Local> struct ReferenceRoads
{
    // The factories below fill this struct by position, so rule has to stay ahead of local.
    WriteRule rule;
    Local local;

    QCoro::Task<ApiResult<R>> get(qint64 id) const
    {
        // A local copy matters here: [=] would capture this if a lambda named the member, and the
        // callers use a temporary ReferenceRoads that is gone as soon as the task is returned.
        // Remote keeps no state, so a fresh one is made inside the lambda.
        const Local store = local;
        return ruleRead<R>(
            {.id = id}, [=] { return store.get(id); }, [=] { return Remote().get(id); },
            [=](const R &answer) { store.update(unmarked(answer), false); });
    }

    // Every record; a server list that holds something is kept locally in one transaction.
    QCoro::Task<ApiResult<QList<R>>> all() const
    {
        const Local store = local;
        return ruleRead<QList<R>>(
            {}, [=] { return store.gets(); }, [=] { return Remote().list(); },
            [=](const QList<R> &rows) {
                // An empty answer is skipped, so the rows already held locally stay as they are.
                if (!rows.isEmpty())
                    store.save(rows);
            });
    }

    // The id passed to the rule is 0, as the record has none from the server yet. On the server
    // road the record is sent as given, and the answer, with the server's id, is what gets added
    // locally.
    QCoro::Task<ApiResult<R>> create(R record) const
    {
        const Local store = local;
        return ruleWrite<R>(
            rule, WriteKind::Create, 0,
            [=] {
                // Captured values are const inside the lambda, so the flag is set on a copy; the
                // lambda for the server captures its own record without this change.
                R made = record;
                made.syncFlag = SyncFlag::Added;
                return store.add(made);
            },
            [=] { return Remote().create(record); },
            [=](const R &answer) { store.add(unmarked(answer)); });
    }

    // The local road uses the one-argument update; the answer from the server is unmarked first
    // and stored with false as the second argument.
    QCoro::Task<ApiResult<R>> update(R record) const
    {
        const Local store = local;
        return ruleWrite<R>(
            rule, WriteKind::Update, record.id, [=] { return store.update(record); },
            [=] { return Remote().update(record); },
            [=](const R &answer) { store.update(unmarked(answer), false); });
    }

    // The two roads delete differently: the local one passes the whole record to delSafe, while
    // after the server's answer the row goes by id. The answer's content is not used.
    QCoro::Task<ApiResult<R>> remove(R record) const
    {
        const Local store = local;
        const qint64 id = record.id;
        return ruleWrite<R>(
            rule, WriteKind::Remove, id, [=] { return store.delSafe(record); },
            [=] { return Remote().remove(id); }, [=](const R &) { store.delByID(id); });
    }
};

// Ties a kind to its remote source, local service and write rule. The result is a short-lived
// value; the tasks it starts hold their own copies.
ReferenceRoads<Itemgroup, ItemGroupRemoteSource, ItemgroupsLocalService>
itemgroupRoads(const ItemgroupsLocalService &local)
{
    return {itemgroupWriteRule, local};
}

ReferenceRoads<Currency, CurrencyRemoteSource, CurrenciesLocalService>
currencyRoads(const CurrenciesLocalService &local)
{
    return {currencyWriteRule, local};
}

ReferenceRoads<Market, MarketRemoteSource, MarketsLocalService>
marketRoads(const MarketsLocalService &local)
{
    return {marketWriteRule, local};
}

// Same setting and same fallback as productListVariablesNow, so a list from the catalogue and one
// from the server are sorted by the same field.
SortFieldName currentProductSort()
{
    return enumFromIndex<SortFieldName>(settingValues().productListSort, defaultProductListSort);
}

// A create or update that would reach the server needs a name.
bool refusesForName(const Product &product)
{
    // When the road is Refused the name is not looked at, so the call goes on to ruleWrite and its
    // answer is the one the caller gets. On any other road, the local one included, a name of
    // spaces alone counts as missing.
    return writeRoad(CallState::now(), productWriteRule, product.id) != Road::Refused
        && product.name.trimmed().isEmpty();
}

// Moves amount into value and, for a reservation, the same amount out of reservedValue, so their
// sum stays the same. With value 10, reserved 4 and amount -3: value becomes 7 and reserved 7.
// Without reserve just value changes, to 7. Nothing is clamped, so either can go below zero.
Product withStockChange(Product p, bool reserve, double amount)
{
    p.value += amount;
    if (reserve)
        p.reservedValue -= amount;
    return p;
}

} // namespace

Tr nameRequiredText()
{
    return Tr {u"Name Required"_s, u"Name Required"_s, u"Name Required"_s};
}

QCoro::Task<ApiResult<QList<Product>>>
ProductRepository::repoListProducts(ProductListFilter filter) const
{
    const ProductCatalog catalog = m_catalog;
    const ProductRemoteSource remote = m_remote;
    // No lambda for keeping the answer is given, so a page from the server is not written to the
    // catalogue here. The sort and the flag are read inside the local lambda, when it runs.
    return ruleRead<QList<Product>>(
        {.localInBoth = true},
        [=] {
            return catalog.list(filter, currentProductSort(), settingValues().showNegativeProduct);
        },
        [=] { return remote.list(filter); });
}

// To be awaited before repoListProducts: it has the catalogue prepare the list for the same
// filter, sort and flag that the read will use. The road is tested with the same options as in
// that read, so nothing is prepared when the list won't come from the catalogue.
QCoro::Task<void> ProductRepository::prepareListProducts(ProductListFilter filter) const
{
    const ProductCatalog catalog = m_catalog;
    if (readRoad(CallState::now(), {.localInBoth = true}) != Road::Local)
        co_return;
    QCoro::Task<void> sorting = catalog.prepareList(filter, currentProductSort(),
                                                    settingValues().showNegativeProduct);
    co_await sorting;
}

namespace {

// One flag for the whole process, shared by all repository objects and false at the start. It is a
// plain bool without a lock, so its users have to stay on one thread.
bool &behindServer()
{
    static bool behind = false;
    return behind;
}

} // namespace

bool ProductRepository::catalogueBehindServer()
{
    return behindServer();
}

void ProductRepository::setCatalogueBehindServer(bool behind)
{
    behindServer() = behind;
}

// Searches from near to far: catalogue, local store, then the server. On the server road it asks
// the server alone.
QCoro::Task<ApiResult<Product>> ProductRepository::findByBarcode(QString barcode) const
{
    // Copies: the task may outlive the repository.
    const ProductCatalog catalog = m_catalog;
    const ProductsLocalService local = m_local;
    const ProductRemoteSource remote = m_remote;
    // Taken once, so the choice of road and the later check of the connection rest on the same
    // state, even if the mode changes in between.
    const CallState state = CallState::now();
    if (readRoad(state, {.localInBoth = true}) == Road::Server) {
        QCoro::Task<ApiResult<Product>> asked = remote.getByBarcode(barcode);
        co_return co_await asked;
    }
    // A result without an error may still hold no data; that counts as a miss and the search goes
    // on.
    if (ApiResult<Product> held = catalog.findByBarcode(barcode);
        apiResultHasNoError(held) && held.data())
        co_return held;
    // Not yet in the catalogue: its fill from the local store may not have reached it.
    if (ApiResult<Product> stored = local.findByBarcode(barcode);
        apiResultHasNoError(stored) && stored.data())
        co_return stored;
    // After two local misses the server is worth asking only if the catalogue is marked as behind
    // it; otherwise the miss is final. Offline mode rules the question out even with a connection.
    if (!catalogueBehindServer() || !state.connected || state.mode == WorkMode::Offline)
        co_return ApiResultFailure<Product>(QString());
    QCoro::Task<ApiResult<Product>> asked = remote.getByBarcode(barcode);
    co_return co_await asked;
}

QCoro::Task<ApiResult<Product>> ProductRepository::repoGetProduct(qint64 id) const
{
    const ProductCatalog catalog = m_catalog;
    const ProductsLocalService local = m_local;
    const ProductRemoteSource remote = m_remote;
    // The local read asks the catalogue alone. A server answer is written to both local places, so
    // the next read and the next fill agree.
    return ruleRead<Product>(
        {.id = id}, [=] { return catalog.get(id); }, [=] { return remote.get(id); },
        [=](const Product &answer) {
            catalog.save({unmarked(answer)});
            local.update(unmarked(answer), false);
        });
}

QCoro::Task<ApiResult<Product>> ProductRepository::repoCreateProduct(Product product) const
{
    // This function is no coroutine, so the refusal needs a small one of its own to give a task.
    // The lambda captures nothing, which matters because the closure is gone once the task has
    // been returned.
    if (refusesForName(product))
        return []() -> QCoro::Task<ApiResult<Product>> {
            co_return ApiResultFailure<Product>(nameRequiredText().str());
        }();
    const ProductCatalog catalog = m_catalog;
    const ProductsLocalService local = m_local;
    const ProductRemoteSource remote = m_remote;
    // On the local road the catalogue takes the product first, but the result the caller sees is
    // the store's. On the server road neither place changes until the answer is there, and then it
    // is the answer that is added, not the product passed in.
    return ruleWrite<Product>(
        productWriteRule, WriteKind::Create, 0,
        [=] {
            catalog.create(product);
            return local.add(product);
        },
        [=] { return remote.create(product); },
        [=](const Product &answer) {
            catalog.create(unmarked(answer));
            local.add(unmarked(answer));
        });
}

QCoro::Task<ApiResult<Product>> ProductRepository::repoUpdateProduct(Product product) const
{
    if (refusesForName(product))
        return []() -> QCoro::Task<ApiResult<Product>> {
            co_return ApiResultFailure<Product>(nameRequiredText().str());
        }();
    const ProductCatalog catalog = m_catalog;
    const ProductsLocalService local = m_local;
    const ProductRemoteSource remote = m_remote;
    // The local road puts the caller's product in both places; the server road stores the server's
    // version, so values the server adjusted replace those that were typed.
    return ruleWrite<Product>(
        productWriteRule, WriteKind::Update, product.id,
        [=] {
            catalog.put(product);
            return local.update(product);
        },
        [=] { return remote.update(product); },
        [=](const Product &answer) {
            catalog.save({unmarked(answer)});
            local.update(unmarked(answer), false);
        });
}

QCoro::Task<ApiResult<Product>> ProductRepository::repoRemoveProduct(Product product) const
{
    const ProductCatalog catalog = m_catalog;
    const ProductsLocalService local = m_local;
    const ProductRemoteSource remote = m_remote;
    const qint64 id = product.id;
    // No name is needed for a removal. On both roads the product leaves the catalogue and the
    // store by its id, and the server's answer is ignored.
    return ruleWrite<Product>(
        productWriteRule, WriteKind::Remove, id,
        [=] {
            catalog.remove(id);
            return local.delByID(id);
        },
        [=] { return remote.remove(id); },
        [=](const Product &) {
            catalog.remove(id);
            local.delByID(id);
        });
}

QCoro::Task<ApiResult<QList<CardexRow>>>
ProductRepository::repoListCardex(CardexFilter filter) const
{
    const ProductRemoteSource remote = m_remote;
    // There is no local ledger: the local road answers an empty list as a success, so an empty
    // result does not prove that the product had no movements.
    return ruleRead<QList<CardexRow>>(
        {}, [] { return ApiResultData<QList<CardexRow>>(QList<CardexRow>()); },
        [=] { return remote.cardexs(filter); });
}

// Just the id of the passed product is used; the amounts start from what the store and the
// catalogue each hold, so an outdated product in the caller's hands can't overwrite them. A
// product missing from the store is skipped there. One missing from the catalogue gives a failure,
// even though the store may have been changed by then.
ApiResult<Product> ProductRepository::adjustLocalProductStock(const Product &product, bool reserve,
                                                              double amount) const
{
    const ApiResult<Product> stored = m_local.get(product.id);
    if (apiResultHasNoError(stored) && stored.data())
        m_local.update(withStockChange(*stored.data(), reserve, amount));
    const std::optional<Product> listed = m_catalog.findInCachedList(product.id);
    if (!listed)
        return ApiResultFailure<Product>(QString());
    return m_catalog.put(withStockChange(*listed, reserve, amount));
}

ApiResult<QString> ProductRepository::clear() const
{
    m_catalog.clear();
    return m_local.clear();
}

QCoro::Task<ApiResult<QString>> ProductRepository::fillCatalogFromLocal() const
{
    const ProductsLocalService local = m_local;
    const ProductCatalog catalog = m_catalog;
    catalog.reserve(local.count());
    // The lowest possible value, so that negative ids are read as well.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        // Each step goes into the catalogue at once, in the same turn as its read: a write of
        // the local copy between two steps reaches the catalogue too, so none is undone.
        const ApiResult<QList<Product>> step = local.readStepAfter(
            after, fillStepRows, QDeadlineTimer(fillStepMs, Qt::PreciseTimer));
        if (!apiResultHasNoError(step) || !step.data())
            co_return ApiResultFailure<QString>(step.errorText().value_or(QString()));
        const QList<Product> &rows = *step.data();
        // An empty step ends the fill, so a step has to bring at least one row as long as some are
        // left, even when its time runs out. On an error, rows saved by earlier steps stay in the
        // catalogue.
        if (rows.isEmpty())
            co_return ApiResultData<QString>(QString());
        catalog.save(rows);
        // The last id is where the next step starts, which relies on rows coming in rising id
        // order: after a step with ids 1, 2 and 5 the next one reads beyond 5.
        after = rows.constLast().id;
        // Gives the event loop a turn between steps, so a large store does not block the thread
        // for the whole fill.
        QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await turn;
    }
}

void publishLoadedProduct(const ApiResult<Product> &result, ProductEditNotifier &edit,
                          ProductResultNotifier &published)
{
    if (apiResultHasNoError(result) && result.data()) {
        Product product = *result.data(); // the catalogue keeps its own
        // Adds one unit at most: none becomes one, one becomes two, and two or more stay as they
        // are.
        if (product.units.size() < 2)
            product.units.append(createProductUnit());
        edit.setState(product);
    }
    // Set after the edit state, so a listener to the result finds the product already in place. A
    // failure is published too, but leaves the edit state untouched.
    published.setState(result);
}

// ---- Lookup lists ----

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRepository::get(qint64 id) const
{
    return itemgroupRoads(m_local).get(id);
}

// Written apart from the template because it takes arguments and may bring just a page. An empty
// page is not saved, and the rows are unmarked before they go to the store.
QCoro::Task<ApiResult<QList<Itemgroup>>> ItemGroupRepository::list(ListQueryArgs args) const
{
    const ItemgroupsLocalService local = m_local;
    return ruleRead<QList<Itemgroup>>(
        {}, [=] { return local.gets(args); }, [=] { return ItemGroupRemoteSource().list(args); },
        [=](const QList<Itemgroup> &page) {
            if (page.isEmpty())
                return;
            QList<Itemgroup> rows;
            for (const Itemgroup &g : page)
                rows.append(unmarked(g));
            local.save(rows);
        });
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRepository::create(Itemgroup entry) const
{
    return itemgroupRoads(m_local).create(entry);
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRepository::update(Itemgroup entry) const
{
    return itemgroupRoads(m_local).update(entry);
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRepository::remove(Itemgroup entry) const
{
    return itemgroupRoads(m_local).remove(entry);
}

// ---- Currencies ----

QCoro::Task<ApiResult<Currency>> CurrencyRepository::get(qint64 id) const
{
    return currencyRoads(m_local).get(id);
}

QCoro::Task<ApiResult<QList<Currency>>> CurrencyRepository::repoListCurrencies() const
{
    return currencyRoads(m_local).all();
}

QCoro::Task<ApiResult<Currency>> CurrencyRepository::create(Currency currency) const
{
    return currencyRoads(m_local).create(currency);
}

QCoro::Task<ApiResult<Currency>> CurrencyRepository::update(Currency currency) const
{
    return currencyRoads(m_local).update(currency);
}

QCoro::Task<ApiResult<Currency>> CurrencyRepository::remove(Currency currency) const
{
    return currencyRoads(m_local).remove(currency);
}

// ---- Exchange rates ----

QCoro::Task<ApiResult<Market>> MarketRepository::repoGetMarket(qint64 id) const
{
    return marketRoads(m_local).get(id);
}

QCoro::Task<ApiResult<QList<Market>>> MarketRepository::repoListMarkets() const
{
    return marketRoads(m_local).all();
}

QCoro::Task<ApiResult<Market>> MarketRepository::repoCreateMarket(Market market) const
{
    return marketRoads(m_local).create(market);
}

QCoro::Task<ApiResult<Market>> MarketRepository::repoUpdateMarket(Market market) const
{
    return marketRoads(m_local).update(market);
}

// Takes an id where the template takes a record. delSafe needs the full record, so the local road
// looks it up first; if the store has none, that lookup result is returned and nothing is deleted.
QCoro::Task<ApiResult<Market>> MarketRepository::repoRemoveMarket(qint64 id) const
{
    const MarketsLocalService local = m_local;
    return ruleWrite<Market>(
        marketWriteRule, WriteKind::Remove, id,
        [=] {
            const ApiResult<Market> stored = local.get(id);
            if (!stored.data())
                return stored;
            return local.delSafe(*stored.data());
        },
        [=] { return MarketRemoteSource().remove(id); },
        [=](const Market &) { local.delByID(id); });
}

// A failed read leaves the rates set earlier in force and answers false. The repository comes by
// value, so it lives in the coroutine for as long as the read takes.
QCoro::Task<bool> loadMarketRates(MarketRepository repository)
{
    QCoro::Task<ApiResult<QList<Market>>> task = repository.repoListMarkets();
    const ApiResult<QList<Market>> rates = co_await task;
    if (!apiResultHasNoError(rates) || !rates.data())
        co_return false;
    setMarketRates(*rates.data());
    co_return true;
}

namespace {

// Waits for the write, tells the notifier, then reloads the rates if the write went through. The
// notifier may be destroyed during the wait; QPointer turns null then and the telling is skipped,
// but the reload still runs. As the outcome is told first, a listener may still see the old rates
// at that moment.
QCoro::Task<void> publishMarket(MarketRepository repository, QCoro::Task<ApiResult<Market>> task,
                                ActionType action, QPointer<MarketResultNotifier> published)
{
    const ApiResult<Market> outcome = co_await task;
    if (published)
        published->publish(copyApiResultWithActionType(outcome, action)); // every outcome is told
    if (apiResultHasNoError(outcome)) {
        QCoro::Task<bool> reload = loadMarketRates(repository);
        co_await reload;
    }
}

} // namespace

QCoro::Task<void> createMarket(MarketRepository repository, Market market,
                               MarketResultNotifier *published)
{
    // The raw pointer becomes a QPointer during this call, before any waiting, so its later end is
    // noticed. A null pointer is accepted and simply means that nobody is told.
    return publishMarket(repository, repository.repoCreateMarket(std::move(market)),
                         ActionType::ADD, published);
}

QCoro::Task<void> updateMarket(MarketRepository repository, Market market,
                               MarketResultNotifier *published)
{
    return publishMarket(repository, repository.repoUpdateMarket(std::move(market)),
                         ActionType::UPDATE, published);
}

QCoro::Task<void> removeMarket(MarketRepository repository, qint64 id,
                               MarketResultNotifier *published)
{
    return publishMarket(repository, repository.repoRemoveMarket(id), ActionType::DEL, published);
}

} // namespace kv
