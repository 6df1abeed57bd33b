#pragma once

// The server's catalogue operations: products, product groups and sub-groups, lookup-list
// entries, currencies and exchange rates. Stateless; every call answers an ApiResult.

#include "core/list_query_args.h"
#include "models/api_result.h"
#include "models/cardex.h"
#include "models/category.h"
#include "models/field_filters.h"
#include "models/itemgroup.h"
#include "models/list_filters.h"
#include "models/market.h"
#include "models/product.h"

#include <QCoroTask>

namespace kv {



// The product list variables with the sort field and the negative-stock flag of the moment.
QJsonObject productListVariablesNow(const ProductListFilter &filter);

class ProductRemoteSource
{
public:
    QCoro::Task<ApiResult<QList<Product>>> list(ProductListFilter filter) const;
    QCoro::Task<ApiResult<Product>> get(qint64 id) const;
    // The product whose barcode is the text (trimmed, letter case ignored).
    QCoro::Task<ApiResult<Product>> getByBarcode(QString barcode) const;
    QCoro::Task<ApiResult<Product>> create(Product product) const;
    QCoro::Task<ApiResult<Product>> update(Product product) const;
    QCoro::Task<ApiResult<Product>> remove(qint64 id) const;
    // The stock ledger lines of the filter's product, newest first.
    QCoro::Task<ApiResult<QList<CardexRow>>> cardexs(CardexFilter filter) const;
};

// The product list query text (the cache passes send it too).
QString productsQueryText();

class ProductGroupRemoteSource
{
public:
    QCoro::Task<ApiResult<QList<ProductGroup>>> list(ProductListFilter filter) const;
    QCoro::Task<ApiResult<ProductGroup>> get(qint64 id) const;
    QCoro::Task<ApiResult<ProductGroup>> create(ProductGroup group) const;
    QCoro::Task<ApiResult<ProductGroup>> update(ProductGroup group) const;
    QCoro::Task<ApiResult<ProductGroup>> remove(qint64 id) const;
};

class CategoryItemRemoteSource
{
public:
    QCoro::Task<ApiResult<QList<CategoryItem>>> list(ProductListFilter filter) const;
    QCoro::Task<ApiResult<CategoryItem>> get(qint64 id) const;
    QCoro::Task<ApiResult<CategoryItem>> create(CategoryItem item) const;
    QCoro::Task<ApiResult<CategoryItem>> update(CategoryItem item) const;
    QCoro::Task<ApiResult<CategoryItem>> remove(qint64 id) const;
};

class ItemGroupRemoteSource
{
public:
    // The entries of the kind at the arguments' type.
    QCoro::Task<ApiResult<QList<Itemgroup>>> list(ListQueryArgs args) const;
    QCoro::Task<ApiResult<Itemgroup>> get(qint64 id) const;
    QCoro::Task<ApiResult<Itemgroup>> create(Itemgroup entry) const;
    QCoro::Task<ApiResult<Itemgroup>> update(Itemgroup entry) const;
    QCoro::Task<ApiResult<Itemgroup>> remove(qint64 id) const;
};

class CurrencyRemoteSource
{
public:
    QCoro::Task<ApiResult<QList<Currency>>> list() const;
    QCoro::Task<ApiResult<Currency>> get(qint64 id) const;
    QCoro::Task<ApiResult<Currency>> create(Currency currency) const;
    QCoro::Task<ApiResult<Currency>> update(Currency currency) const;
    QCoro::Task<ApiResult<Currency>> remove(qint64 id) const;
};

class MarketRemoteSource
{
public:
    QCoro::Task<ApiResult<QList<Market>>> list() const;
    QCoro::Task<ApiResult<Market>> get(qint64 id) const;
    QCoro::Task<ApiResult<Market>> create(Market market) const;
    QCoro::Task<ApiResult<Market>> update(Market market) const;
    QCoro::Task<ApiResult<Market>> remove(qint64 id) const;
};

} // namespace kv
