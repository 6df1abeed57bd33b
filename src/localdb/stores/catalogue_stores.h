#pragma once

// The local stores of the catalogue: products, product groups and their categories (the
// server's product sub-groups). Records are copied in and out whole, sync flag, colour and
// the server's own values included.

#include "localdb/local_store.h"
#include "localdb/stores/product_catalog.h"
#include "models/category.h"
#include "models/list_filters.h"
#include "models/product.h"

namespace kv {

class ProductsLocalService : public LocalStore<Product>
{
public:
    explicit ProductsLocalService(LocalDatabase *db = nullptr);
    // A product that is not stored counts as deleted; the answer carries a product with the id.
    ApiResult<Product> delByID(qint64 id) const;
    ApiResult<Product> del(const Product &product) const { return delByID(product.id); }
    ApiResult<Product> remove(const Product &product) const { return delByID(product.id); }
    // Every stored product, in id order.
    ApiResult<QList<Product>> all() const;
    // The same read in steps, for the catalogue's fill after sign-in: the products after the
    // id, in id order, at most `take` of them and fewer once the deadline has passed.
    ApiResult<QList<Product>> readStepAfter(qint64 afterId, int take,
                                            const QDeadlineTimer &deadline) const;
    // The stored product of the lowest id whose barcode is the text, trimmed: as typed, in
    // upper or in lower case (the barcode's index answers; a code of mixed case matches only
    // as typed). A failure with the empty text when none is.
    ApiResult<Product> findByBarcode(const QString &barcode) const;
};

// ProductGroups and CategoryItems: a record is added under its own id (no id is drawn), a
// list is one page in id order whatever else the filter says, and a server page is put whole.
template<typename R> class CategoryFieldsStore : public LocalStore<R>
{
public:
    using LocalStore<R>::LocalStore;
    using LocalStore<R>::gets;

    ApiResult<R> add(R record) const
    {
        return LocalStore<R>::template guard<R>([&] {
            const Collection<R> c = this->collection();
            c.database().write([&] { c.put(record); });
            return ApiResultData<R>(record);
        });
    }

    ApiResult<QList<R>> gets(const ProductListFilter &filter) const
    {
        return LocalStore<R>::gets(filter.page, int(filter.take));
    }

    // Every record of the page in one transaction, a negative id kept under it.
    ApiResult<QString> saveAll(const QList<R> &records) const
    {
        return LocalStore<R>::template guard<QString>([&] {
            const Collection<R> c = this->collection();
            c.database().write([&] {
                for (const R &r : records)
                    c.put(r);
            });
            return ApiResultData<QString>(QString());
        });
    }
    ApiResult<QString> save(const QList<R> &records) const { return saveAll(records); }

    ApiResult<R> remove(const R &record) const { return this->delByID(record.id); }
};

class ProductGroupsLocalService : public CategoryFieldsStore<ProductGroup>
{
public:
    explicit ProductGroupsLocalService(LocalDatabase *db = nullptr);
};

class CategoryItemsLocalService : public CategoryFieldsStore<CategoryItem>
{
public:
    explicit CategoryItemsLocalService(LocalDatabase *db = nullptr);
    // The categories of a group, in id order.
    ApiResult<QList<CategoryItem>> getsByParent(qint64 parentId) const;
};

} // namespace kv
