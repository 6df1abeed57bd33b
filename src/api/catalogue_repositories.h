#pragma once

// The catalogue repositories: products (answered from the in-memory catalogue outside the
// Online work mode), product groups and sub-groups, lookup-list entries, currencies and
// exchange rates. Each chooses between the server and the local store by the repository rule;
// no synchronisation sends catalogue changes, so every change needs the server.

#include "api/catalogue_operations.h"
#include "api/repository_rule.h"
#include "localdb/stores/catalogue_stores.h"
#include "localdb/stores/reference_stores.h"
#include "platform/state/notifier.h"

namespace kv {

using ProductEditNotifier = Notifier<Product>;
using ProductResultNotifier = Notifier<ApiResult<Product>>;

// "Name Required", the same words in every language.
Tr nameRequiredText();

class ProductRepository
{
public:
    explicit ProductRepository(ProductsLocalService local = ProductsLocalService(),
                               ProductCatalog catalog = ProductCatalog())
        : m_local(std::move(local))
        , m_catalog(std::move(catalog))
    {
    }

    // The server in the Online work mode only; otherwise the catalogue, filtered, sorted by
    // the productListSort preference and cut to the filter's page.
    QCoro::Task<ApiResult<QList<Product>>> repoListProducts(ProductListFilter filter) const;
    // When the list reads the catalogue: its sort done on a worker (ProductCatalog::prepareList),
    // for a reader that wants the interface free while a large catalogue is sorted.
    QCoro::Task<void> prepareListProducts(ProductListFilter filter) const;
    // The product whose barcode is the text (trimmed, letter case ignored): the server in the
    // Online work mode, otherwise the catalogue. A copy: the catalogue's product is untouched.
    // A code the catalogue does not hold is looked for where a fill still under way reads
    // from: the local store (the fill after sign-in reads it in steps), then, while the
    // catalogue is behind the server and the server is reachable, the server. A scan in the
    // first moments after signing in finds its product as it would a minute later.
    QCoro::Task<ApiResult<Product>> findByBarcode(QString barcode) const;
    QCoro::Task<ApiResult<Product>> repoGetProduct(qint64 id) const;
    QCoro::Task<ApiResult<Product>> repoCreateProduct(Product product) const;
    QCoro::Task<ApiResult<Product>> repoUpdateProduct(Product product) const;
    QCoro::Task<ApiResult<Product>> repoRemoveProduct(Product product) const;
    // The stock ledger: the server's; without it (unreachable, or the Offline work mode) an
    // empty list, as the ledger has no local copy.
    QCoro::Task<ApiResult<QList<CardexRow>>> repoListCardex(CardexFilter filter) const;
    // Changes the stock of the local copies only (the local store and the catalogue); the
    // answer is the catalogue's product.
    ApiResult<Product> adjustLocalProductStock(const Product &product, bool reserve,
                                               double amount) const;
    // Empties the local product store and the catalogue.
    ApiResult<QString> clear() const;
    // After sign-in: the catalogue takes every stored product. The store is read in steps of
    // at most fillStepRows products or fillStepMs, each followed by a turn of the event loop,
    // so that the interface stays live whatever the size of the catalogue. Done when the task
    // is; a product changed meanwhile is read as it is then, or was already current.
    QCoro::Task<ApiResult<QString>> fillCatalogFromLocal() const;
    static constexpr int fillStepRows = 1000;
    static constexpr int fillStepMs = 8;

    // Whether the catalogue may lack products the server has: from the start of a product
    // cache pass that fetches every product (a first fill, or a copy started over) until a
    // pass reaches its last page. Process-wide, as the catalogue is.
    static bool catalogueBehindServer();
    static void setCatalogueBehindServer(bool behind);

    const ProductsLocalService &local() const { return m_local; }
    const ProductCatalog &catalog() const { return m_catalog; }

private:
    ProductsLocalService m_local;
    ProductCatalog m_catalog;
    ProductRemoteSource m_remote;
};

// What a scan or a load by id hands the product form: a product with fewer than two units
// gains one, on the caller's copy; the outcome goes to the result notifier in every case.
void publishLoadedProduct(const ApiResult<Product> &result, ProductEditNotifier &edit,
                          ProductResultNotifier &published);

// Groups and sub-groups: the same rule over their own store and operations.
template<typename R, typename Local, typename Remote> class CategoryRepositoryOf
{
public:
    explicit CategoryRepositoryOf(Local local = Local(), WriteRule rule = {})
        : m_local(std::move(local))
        , m_rule(rule)
    {
    }

    QCoro::Task<ApiResult<R>> get(qint64 id) const
    {
        const Local local = m_local;
        return ruleRead<R>(
            {.id = id}, [=] { return local.get(id); }, [=] { return Remote().get(id); },
            [=](const R &answer) { local.update(answer, false); });
    }
    // A failed server list is an error; a non-empty one is kept locally.
    QCoro::Task<ApiResult<QList<R>>> list(ProductListFilter filter) const
    {
        const Local local = m_local;
        return ruleRead<QList<R>>(
            {}, [=] { return local.gets(filter); }, [=] { return Remote().list(filter); },
            [=](const QList<R> &page) {
                if (!page.isEmpty())
                    local.saveAll(page);
            });
    }
    QCoro::Task<ApiResult<R>> create(R record) const
    {
        const Local local = m_local;
        return ruleWrite<R>(
            m_rule, WriteKind::Create, 0,
            [=] {
                R made = record;
                made.syncFlag = SyncFlag::Added;
                return local.add(made);
            },
            [=] { return Remote().create(record); }, [=](const R &answer) { local.add(answer); });
    }
    QCoro::Task<ApiResult<R>> update(R record) const
    {
        const Local local = m_local;
        return ruleWrite<R>(
            m_rule, WriteKind::Update, record.id, [=] { return local.update(record); },
            [=] { return Remote().update(record); },
            [=](const R &answer) { local.update(answer, false); });
    }
    QCoro::Task<ApiResult<R>> remove(R record) const
    {
        const Local local = m_local;
        return ruleWrite<R>(
            m_rule, WriteKind::Remove, record.id,
            [=] {
                const ApiResult<R> stored = local.get(record.id);
                return local.delSafe(stored.data() ? *stored.data() : record);
            },
            [=] { return Remote().remove(record.id); },
            [=](const R &) { local.delByID(record.id); });
    }

    const Local &local() const { return m_local; }

private:
    Local m_local;
    WriteRule m_rule;
};

class ProductGroupRepository
    : public CategoryRepositoryOf<ProductGroup, ProductGroupsLocalService, ProductGroupRemoteSource>
{
public:
    explicit ProductGroupRepository(ProductGroupsLocalService local = ProductGroupsLocalService())
        : CategoryRepositoryOf(std::move(local), productGroupWriteRule)
    {
    }
    QCoro::Task<ApiResult<ProductGroup>> createProductGroup(ProductGroup group) const
    {
        return create(std::move(group));
    }
};

class CategoryItemRepository
    : public CategoryRepositoryOf<CategoryItem, CategoryItemsLocalService, CategoryItemRemoteSource>
{
public:
    explicit CategoryItemRepository(CategoryItemsLocalService local = CategoryItemsLocalService())
        : CategoryRepositoryOf(std::move(local), categoryWriteRule)
    {
    }
    QCoro::Task<ApiResult<CategoryItem>> createCategory(CategoryItem item) const
    {
        return create(std::move(item));
    }
};

class ItemGroupRepository
{
public:
    explicit ItemGroupRepository(ItemgroupsLocalService local = ItemgroupsLocalService())
        : m_local(std::move(local))
    {
    }
    QCoro::Task<ApiResult<Itemgroup>> get(qint64 id) const;
    // The entries of the kind at the arguments' type, one page.
    QCoro::Task<ApiResult<QList<Itemgroup>>> list(ListQueryArgs args) const;
    QCoro::Task<ApiResult<Itemgroup>> create(Itemgroup entry) const;
    QCoro::Task<ApiResult<Itemgroup>> update(Itemgroup entry) const;
    QCoro::Task<ApiResult<Itemgroup>> remove(Itemgroup entry) const;
    const ItemgroupsLocalService &local() const { return m_local; }

private:
    ItemgroupsLocalService m_local;
};

class CurrencyRepository
{
public:
    explicit CurrencyRepository(CurrenciesLocalService local = CurrenciesLocalService())
        : m_local(std::move(local))
    {
    }
    QCoro::Task<ApiResult<Currency>> get(qint64 id) const;
    QCoro::Task<ApiResult<QList<Currency>>> repoListCurrencies() const;
    QCoro::Task<ApiResult<Currency>> create(Currency currency) const;
    QCoro::Task<ApiResult<Currency>> update(Currency currency) const;
    QCoro::Task<ApiResult<Currency>> remove(Currency currency) const;
    const CurrenciesLocalService &local() const { return m_local; }

private:
    CurrenciesLocalService m_local;
};

class MarketRepository
{
public:
    explicit MarketRepository(MarketsLocalService local = MarketsLocalService())
        : m_local(std::move(local))
    {
    }
    QCoro::Task<ApiResult<Market>> repoGetMarket(qint64 id) const;
    // Every rate; the server's list is kept locally in one transaction.
    QCoro::Task<ApiResult<QList<Market>>> repoListMarkets() const;
    QCoro::Task<ApiResult<Market>> repoCreateMarket(Market market) const;
    QCoro::Task<ApiResult<Market>> repoUpdateMarket(Market market) const;
    QCoro::Task<ApiResult<Market>> repoRemoveMarket(qint64 id) const;
    const MarketsLocalService &local() const { return m_local; }

private:
    MarketsLocalService m_local;
};

// The outcome of the last market create, update or remove, for the market screens.
using MarketResultNotifier = Notifier<ApiResult<Market>>;

// Puts the rates into the process-wide list when the list has no error; keeps the old ones
// otherwise. True when the list was read.
QCoro::Task<bool> loadMarketRates(MarketRepository repository = MarketRepository());
// Run the operation, publish its outcome (ADD, UPDATE, DEL) and reload the rates on success.
QCoro::Task<void> createMarket(MarketRepository repository, Market market,
                               MarketResultNotifier *published);
QCoro::Task<void> updateMarket(MarketRepository repository, Market market,
                               MarketResultNotifier *published);
QCoro::Task<void> removeMarket(MarketRepository repository, qint64 id,
                               MarketResultNotifier *published);

} // namespace kv
