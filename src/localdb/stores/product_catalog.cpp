#include "localdb/stores/product_catalog.h"

#include "localdb/collection.h"
#include "localdb/query.h"
#include "localdb/schemas/catalogue_schemas.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

struct CatalogueState
{
    QList<Product> products;
    QHash<qint64, qsizetype> positionOf; // id -> position in products
    // Trimmed, lower-case barcode -> id of its first product; rebuilt after a change.
    QHash<QString, qint64> byBarcode;
    bool barcodesStale = true;
    // Grows with every change: what was derived from the products before is void after it.
    quint64 generation = 0;

    // The last list's filtered and sorted products. A list is read page by page (a scroll to
    // the end of 100 000 products by pages of 20 asks 5 000 times), so the next page of the
    // same filter is cut from it instead of filtering and sorting everything again.
    struct Listing
    {
        quint64 generation = 0;
        ProductListFilter filter; // page and take left out
        SortFieldName sort = SortFieldName::id;
        bool showNegative = false;
        QList<qint64> groupCategories;
        QList<const Product *> rows;
    };
    std::optional<Listing> listing;

    // The ids of the latest changes, oldest first, for readers that patch what they show
    // rather than read every product again; `journalEnd` is the mark after the latest one.
    // Only the latest are kept: a reader further behind is told to read everything.
    QList<qint64> journal;
    quint64 journalEnd = 0;
    static constexpr qsizetype journalKept = 1 << 16;

    quint64 journalStart() const { return journalEnd - quint64(journal.size()); }

    void note(qint64 id)
    {
        if (journal.size() >= journalKept)
            journal.remove(0, journalKept / 2);
        journal.append(id);
        ++journalEnd;
    }

    // Everything changed: no mark given before stays valid.
    void noteAll()
    {
        journal.clear();
        ++journalEnd;
    }

    CatalogueState()
    {
        // The order-line reader finds its product here before it builds one from the line.
        setProductLookup([this](qint64 id) -> std::optional<Product> {
            const auto at = positionOf.constFind(id);
            if (at == positionOf.cend())
                return std::nullopt;
            return products.at(*at);
        });
    }

    void reindex()
    {
        positionOf.clear();
        positionOf.reserve(products.size());
        for (qsizetype i = 0; i < products.size(); ++i)
            positionOf.insert(products.at(i).id, i);
        changed();
    }

    void changed()
    {
        barcodesStale = true;
        ++generation;
        listing.reset();
    }

    void putOne(const Product &p)
    {
        const auto at = positionOf.constFind(p.id);
        if (at != positionOf.cend()) {
            products[*at] = p;
        } else {
            positionOf.insert(p.id, products.size());
            products.append(p);
        }
        note(p.id);
        changed();
    }

    bool removeOne(qint64 id)
    {
        if (!positionOf.contains(id))
            return false;
        products.removeIf([id](const Product &p) { return p.id == id; });
        note(id);
        reindex();
        return true;
    }

    const QHash<QString, qint64> &barcodes()
    {
        if (barcodesStale) {
            byBarcode.clear();
            byBarcode.reserve(products.size());
            for (const Product &p : std::as_const(products)) {
                const QString key = p.barcode.trimmed().toCaseFolded();
                if (!key.isEmpty() && !byBarcode.contains(key))
                    byBarcode.insert(key, p.id);
            }
            barcodesStale = false;
        }
        return byBarcode;
    }
};

CatalogueState &state()
{
    static CatalogueState s;
    return s;
}

double stockOf(const Product &p, bool reservedMode)
{
    return reservedMode ? p.value + p.reservedValue : p.value;
}

bool containsFolded(const QString &text, const QString &word)
{
    return text.contains(word, Qt::CaseInsensitive);
}

} // namespace

ProductCatalog::ProductCatalog(LocalDatabase *db)
    : m_db(db)
{
}

ApiResult<QString> ProductCatalog::save(const QList<Product> &page) const
{
    CatalogueState &s = state();
    for (const Product &p : page) {
        if (p.id >= 0)
            s.putOne(p);
    }
    for (const Product &p : page) {
        if (p.id < 0)
            s.removeOne(-p.id);
    }
    return ApiResultData<QString>(QString());
}

std::optional<Product> ProductCatalog::findInCachedList(qint64 id) const
{
    const CatalogueState &s = state();
    const auto at = s.positionOf.constFind(id);
    if (at == s.positionOf.cend())
        return std::nullopt;
    return s.products.at(*at);
}

ApiResult<Product> ProductCatalog::get(qint64 id) const
{
    if (auto p = findInCachedList(id))
        return ApiResultData<Product>(std::move(*p));
    return ApiResultFailure<Product>(QString());
}

ApiResult<Product> ProductCatalog::put(Product product) const
{
    if (product.syncFlag != SyncFlag::Added)
        product.syncFlag = SyncFlag::Updated;
    state().putOne(product);
    return ApiResultData<Product>(product);
}

ApiResult<Product> ProductCatalog::create(Product product) const
{
    CatalogueState &s = state();
    if (product.id == 0) {
        qint64 highest = 0;
        for (const Product &p : std::as_const(s.products))
            highest = std::max(highest, p.id);
        product.id = highest + 1;
    }
    s.putOne(product);
    return ApiResultData<Product>(product);
}

ApiResult<Product> ProductCatalog::remove(qint64 id) const
{
    state().removeOne(id);
    return ApiResultData<Product>(createProductWith(id, QString()));
}

void ProductCatalog::clear() const
{
    CatalogueState &s = state();
    s.products.clear();
    s.noteAll();
    s.reindex();
}

void ProductCatalog::reserve(qsizetype products) const
{
    CatalogueState &s = state();
    if (products <= s.products.capacity())
        return;
    s.products.reserve(products);
    s.positionOf.reserve(products);
    s.changed(); // the products moved
}

qint64 ProductCatalog::count() const
{
    return state().products.size();
}

double ProductCatalog::totalStock(bool reservedMode) const
{
    double sum = 0;
    for (const Product &p : std::as_const(state().products))
        sum += stockOf(p, reservedMode);
    return sum;
}

double ProductCatalog::totalStockValue(bool reservedMode) const
{
    double sum = 0;
    for (const Product &p : std::as_const(state().products))
        sum += stockOf(p, reservedMode) * p.price;
    return sum;
}

QList<Product> ProductCatalog::all() const
{
    return state().products;
}

quint64 ProductCatalog::changeMark() const
{
    return state().journalEnd;
}

std::optional<QList<qint64>> ProductCatalog::changedSince(quint64 mark) const
{
    const CatalogueState &s = state();
    if (mark < s.journalStart() || mark > s.journalEnd)
        return std::nullopt;
    return s.journal.mid(qsizetype(mark - s.journalStart()));
}

QList<qint64> ProductCatalog::categoryIdsOfGroup(qint64 groupId) const
{
    QList<qint64> ids;
    try {
        const Collection<CategoryItem> c(m_db ? *m_db : localDatabase(), u"CategoryItems"_s);
        Query q;
        categoryParentIdEqualTo(q, groupId);
        for (const CategoryItem &item : c.find(q))
            ids.append(item.id);
    } catch (const std::exception &) {
        // No stored categories: the group id itself is the condition.
    }
    return ids;
}

QList<Product> ProductCatalog::filter(const ProductListFilter &f, bool showNegative) const
{
    QList<Product> kept;
    for (const Product *p : matching(f, showNegative))
        kept.append(*p);
    return kept;
}

QList<const Product *> ProductCatalog::matching(const ProductListFilter &f,
                                                bool showNegative) const
{
    return matching(f, showNegative, f.groupId > 0 ? categoryIdsOfGroup(f.groupId) : QList<qint64>());
}

QList<const Product *> ProductCatalog::matching(const ProductListFilter &f, bool showNegative,
                                                const QList<qint64> &groupCategories) const
{
    const double limit = showNegative ? double(std::numeric_limits<qint64>::min()) : 0.0;
    QStringList words;
    for (const QString &w : f.contain.split(u' ', Qt::SkipEmptyParts))
        words.append(w);

    QList<const Product *> kept;
    for (const Product &p : std::as_const(state().products)) {
        if (!(std::isnan(p.value) || p.value > limit))
            continue;
        if (f.categoryId != 0 && p.categoryId != f.categoryId)
            continue;
        if (f.typeFlag != 0 && p.typeFlag != f.typeFlag)
            continue;
        if (words.size() == 1) {
            const QString &w = words.first();
            if (!containsFolded(p.name, w) && !containsFolded(p.barcode, w)
                && !containsFolded(p.code, w))
                continue;
        } else if (words.size() > 1) {
            if (!std::all_of(words.cbegin(), words.cend(),
                             [&](const QString &w) { return containsFolded(p.name, w); }))
                continue;
        }
        if (f.visitorGroupRef) {
            const qint64 own = p.visitorGroupRef.value_or(0);
            if (own != *f.visitorGroupRef)
                continue;
        }
        if (f.groupId > 0) {
            if (groupCategories.isEmpty() ? p.categoryId != f.groupId
                                          : !groupCategories.contains(p.categoryId))
                continue;
        }
        if (f.saleinapp != 2 && p.saleInApp != (f.saleinapp == 1))
            continue;
        if (f.activeOnly && !p.active)
            continue;
        kept.append(&p);
    }
    return kept;
}

ApiResult<QList<Product>> ProductCatalog::list(const ProductListFilter &f, SortFieldName sort,
                                               bool showNegative) const
{
    CatalogueState &s = state();
    ProductListFilter key = f;
    key.page = 1;
    key.take = 0;
    const QList<qint64> groupCategories = f.groupId > 0 ? categoryIdsOfGroup(f.groupId)
                                                        : QList<qint64>();
    if (!s.listing || s.listing->generation != s.generation || s.listing->filter != key
        || s.listing->sort != sort || s.listing->showNegative != showNegative
        || s.listing->groupCategories != groupCategories)
        s.listing = CatalogueState::Listing {s.generation, key, sort, showNegative, groupCategories,
                                             sortedMatching(f, sort, showNegative, groupCategories)};
    const QList<const Product *> &rows = s.listing->rows;
    const qint64 take = std::max<qint64>(f.take, 0);
    const qint64 start = qint64(std::max(f.page, 1) - 1) * take;
    QList<Product> page;
    page.reserve(qBound<qint64>(0, rows.size() - start, take));
    for (qint64 i = start; i < rows.size() && i < start + take; ++i)
        page.append(*rows.at(i));
    return ApiResultData<QList<Product>>(page);
}

QList<const Product *> ProductCatalog::sortedMatching(const ProductListFilter &f,
                                                      SortFieldName sort, bool showNegative,
                                                      const QList<qint64> &groupCategories) const
{
    // Sorted as pointers: only the page's products are copied.
    QList<const Product *> rows = matching(f, showNegative, groupCategories);
    const auto less = [sort](const Product *a, const Product *b) {
        switch (sort) {
        case SortFieldName::id:
            return a->id < b->id;
        case SortFieldName::name:
            return a->name < b->name;
        case SortFieldName::updateDate:
            break;
        }
        return a->updateDate < b->updateDate;
    };
    if (!std::is_sorted(rows.cbegin(), rows.cend(), less))
        std::stable_sort(rows.begin(), rows.end(), less);
    return rows;
}

ApiResult<Product> ProductCatalog::findByBarcode(const QString &barcode) const
{
    const QString key = barcode.trimmed().toCaseFolded();
    if (key.isEmpty())
        return ApiResultFailure<Product>(QString());
    const auto &codes = state().barcodes();
    const auto at = codes.constFind(key);
    if (at == codes.cend())
        return ApiResultFailure<Product>(QString());
    return get(*at);
}

} // namespace kv
