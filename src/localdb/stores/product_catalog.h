#pragma once

// The process-wide product catalogue: every product of this run in memory, so that product
// lists, the barcode scan and the search as you type answer without a server or a database
// read. The cache passes and the product repository keep it current; it keeps no order of its
// own (products stay in the order they were added or replaced). It holds each product in a
// compact form (see product_catalog.cpp) and hands out full products, built when asked for.

#include "localdb/local_database.h"
#include "models/api_result.h"
#include "models/enums.h"
#include "models/list_filters.h"
#include "models/product.h"

#include <QCoroTask>

namespace kv {

struct CatalogueEntry;

class ProductCatalog
{
public:
    // The database is the one of the category-children lookup; none means the open one.
    explicit ProductCatalog(LocalDatabase *db = nullptr);

    // A server page: a product replaces the one with its id or is appended; a negative id
    // drops the product of its positive value.
    ApiResult<QString> save(const QList<Product> &page) const;
    // The product with the id, or nullopt.
    std::optional<Product> findInCachedList(qint64 id) const;
    // The product, or a failure with the empty text.
    ApiResult<Product> get(qint64 id) const;
    // Replaces the product of the same id or appends it; Updated unless it is Added.
    ApiResult<Product> put(Product product) const;
    // A product with id 0 takes the highest id plus 1; then as put, the sync flag untouched.
    ApiResult<Product> create(Product product) const;
    // Drops the product with the id; always a data result carrying a product with that id.
    ApiResult<Product> remove(qint64 id) const;
    void clear() const;
    // Room for this many products, made before a large fill: the fill then writes into memory
    // it has, instead of moving every product already held each time the list outgrows its
    // room (at 100 000 products one such move took the best part of a second).
    void reserve(qsizetype products) const;

    qint64 count() const;
    // Stock of every product (value plus reserved stock when the reserved mode is on) and the
    // stock times the price, for the completeness check.
    double totalStock(bool reservedMode) const;
    double totalStockValue(bool reservedMode) const;
    // Every product, in catalogue order, each built in full: for a screen that shows them all
    // (the gallery), never for a loop that reads a field or two.
    QList<Product> all() const;

    // The mark of the latest change (a put, a removal, a clear).
    quint64 changeMark() const;
    // The ids of the products put or removed after the mark, oldest first, an id once per
    // change. For a mark older than the notes kept, each product put since once, in catalogue
    // order, then the removals since. None when the catalogue was cleared since the mark (or
    // more removals came than are kept): then anything may have changed.
    std::optional<QList<qint64>> changedSince(quint64 mark) const;

    // The ids of the stored categories whose parent is the group, in id order.
    QList<qint64> categoryIdsOfGroup(qint64 groupId) const;
    // The products the filter keeps, in catalogue order (built in full).
    QList<Product> filter(const ProductListFilter &filter, bool showNegative) const;
    // Of the products with these ids, those the filter keeps, in the order of the ids.
    QList<Product> listedAmong(const QList<qint64> &ids, const ProductListFilter &filter,
                               bool showNegative) const;
    // Filtered, sorted ascending by the sort field, and cut to the filter's page.
    ApiResult<QList<Product>> list(const ProductListFilter &filter, SortFieldName sort,
                                   bool showNegative) const;
    // Sorts what list() cuts the filter's pages from on a worker, so that the interface thread
    // does not sort a large catalogue for a first page; done at once when it is sorted already.
    // The pages list() then gives are the same.
    QCoro::Task<void> prepareList(ProductListFilter filter, SortFieldName sort,
                                  bool showNegative) const;
    // A copy of the first product whose barcode equals the text, both trimmed and compared
    // without letter case; a failure with the empty text when none does.
    ApiResult<Product> findByBarcode(const QString &barcode) const;

private:
    // The catalogue's products that the filter keeps, in catalogue order; valid until the
    // catalogue next changes.
    QList<const CatalogueEntry *> matching(const ProductListFilter &filter,
                                           bool showNegative) const;
    QList<const CatalogueEntry *> matching(const ProductListFilter &filter, bool showNegative,
                                           const QList<qint64> &groupCategories) const;
    // The same, sorted ascending by the sort field.
    QList<const CatalogueEntry *> sortedMatching(const ProductListFilter &filter,
                                                 SortFieldName sort, bool showNegative,
                                                 const QList<qint64> &groupCategories) const;

    LocalDatabase *m_db;
};

} // namespace kv
