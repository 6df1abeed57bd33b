/*
 * Local access to products, product groups and category items. Products have their own deletion,
 * full read, stepwise read and barcode lookup, while groups and category items take most of their
 * behaviour from CategoryFieldsStore. Each store is bound to its collection by the name passed in
 * its constructor.
 */
#include "localdb/stores/catalogue_stores.h"

#include "localdb/schemas/catalogue_schemas.h"

using namespace Qt::StringLiterals;

namespace kv {

ProductsLocalService::ProductsLocalService(LocalDatabase *db)
    : LocalStore<Product>(u"Products"_s, db)
{
}

ApiResult<Product> ProductsLocalService::delByID(qint64 id) const
{
    // A blank product with the id stands in for the removed one in each answer below.
    const Product removed = createProductWith(id, QString());
    return guard<Product>([&] {
        const Collection<Product> c = collection();
        // Deleting an id that has no row counts as success, unlike the deletion of a journal line.
        if (!c.get(id))
            return ApiResultData<Product>(removed);
        bool existed = false;
        c.database().write([&] { existed = c.remove(id); });
        // Reached when the row was there at the check above but gone by the time of the write.
        if (!existed)
            return ApiResultFailure<Product>(QString(), ActionType::NON, removed);
        return ApiResultData<Product>(removed);
    });
}

ApiResult<QList<Product>> ProductsLocalService::all() const
{
    return guard<QList<Product>>([&] { return ApiResultData<QList<Product>>(collection().find()); });
}

ApiResult<QList<Product>> ProductsLocalService::readStepAfter(qint64 afterId, int take,
                                                              const QDeadlineTimer &deadline) const
{
    return guard<QList<Product>>([&] {
        return ApiResultData<QList<Product>>(collection().readStepAfter(afterId, take, deadline));
    });
}

ApiResult<Product> ProductsLocalService::findByBarcode(const QString &barcode) const
{
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return ApiResultFailure<Product>(QString());
    return guard<Product>([&] {
        // Tries the code as typed, in upper case and in lower case, without repeats: aB1 gives
        // aB1, AB1 and ab1, while a code of digits alone gives one spelling.
        QVariantList spellings {code};
        for (const QString &other : {code.toUpper(), code.toLower()})
            if (!spellings.contains(other))
                spellings << other;
        Query q;
        // Ordering by id keeps the choice stable when several products match.
        q.where(Condition::anyOf(u"barcode"_s, spellings)).orderBy(u"id"_s);
        std::optional<Product> found = collection().findFirst(std::move(q));
        if (!found)
            return ApiResultFailure<Product>(QString());
        return ApiResultData<Product>(std::move(*found));
    });
}

ProductGroupsLocalService::ProductGroupsLocalService(LocalDatabase *db)
    : CategoryFieldsStore<ProductGroup>(u"ProductGroups"_s, db)
{
}

CategoryItemsLocalService::CategoryItemsLocalService(LocalDatabase *db)
    : CategoryFieldsStore<CategoryItem>(u"CategoryItems"_s, db)
{
}

ApiResult<QList<CategoryItem>> CategoryItemsLocalService::getsByParent(qint64 parentId) const
{
    return guard<QList<CategoryItem>>([&] {
        Query q;
        // Adds the parent condition to q in place, so it must come before find.
        categoryParentIdEqualTo(q, parentId);
        return ApiResultData<QList<CategoryItem>>(collection().find(q));
    });
}

} // namespace kv
