#include "localdb/stores/product_catalog.h"

#include "localdb/collection.h"
#include "localdb/query.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "platform/worker_threads.h"

#include <QCoroFuture>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {

// A product as the catalogue holds it: its own fields by value (the units without their
// owning product, whose id and name the catalogue already holds, and their names shared),
// and the fields most products have in common held once for all that share them. A full
// product is more than twice as large; the catalogue builds one when it is asked for.
struct CatalogueEntry
{
    ProductCore core;
    std::shared_ptr<const ProductExtras> extras;
    quint64 changed = 0; // the change mark just after its latest put
};

namespace {

size_t extrasHash(const ProductExtras &e)
{
    // Collisions only cost a comparison: a few fields that tell most apart are enough.
    return qHashMulti(0, e.category.id, e.category.name, e.images.size(),
                      e.images.isEmpty() ? QString() : e.images.constFirst().address,
                      e.brand ? e.brand->id : -1, e.visitorGroup ? e.visitorGroup->id : -1,
                      e.hashTags.size(), e.selectableAttributes.size(), e.models.size());
}

Product fullProduct(const CatalogueEntry &e)
{
    return Product {e.core, *e.extras};
}

struct CatalogueState
{
    QList<CatalogueEntry> products;
    QHash<qint64, qsizetype> positionOf; // id -> position in products
    // Trimmed, lower-case barcode -> id of its first product. A put keeps it (a sale's change of
    // stock leaves every code where it was, a new product joins it); a change of a code or a
    // removal has it read again. An empty catalogue's is empty, so a fill keeps it as it goes
    // rather than leave the first scan to read 100 000 codes at once.
    QHash<QString, qint64> byBarcode;
    bool barcodesStale = false;
    // Grows with every change: what was derived from the products before is void after it.
    quint64 generation = 0;

    // The extras and the unit names in use, each held once: most products share a category,
    // no brand and no images, and their units' names are a handful of words.
    QHash<size_t, QList<std::weak_ptr<const ProductExtras>>> extrasPool;
    QSet<QString> unitNames;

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
        QList<const CatalogueEntry *> rows;
    };
    std::optional<Listing> listing;

    // The ids of the latest changes, oldest first, for readers that patch what they show
    // rather than read every product again; `journalEnd` is the mark after the latest one.
    // Only the latest are kept: a reader further behind (a first fill puts more products
    // between two refreshes of a pane) is told the products whose mark is past its own, and
    // the removals since, which are few and kept apart.
    QList<qint64> journal;
    quint64 journalEnd = 0;
    static constexpr qsizetype journalKept = 1 << 16;
    QList<std::pair<quint64, qint64>> removals; // the mark after each removal, and the id
    static constexpr qsizetype removalsKept = 1 << 12;
    // Marks below it tell nothing: a clear, or removals no longer kept, came after them.
    quint64 markedFrom = 0;

    quint64 journalStart() const { return journalEnd - quint64(journal.size()); }

    void note(qint64 id)
    {
        if (journal.size() >= journalKept)
            journal.remove(0, journalKept / 2);
        journal.append(id);
        ++journalEnd;
    }

    void noteRemoval(qint64 id)
    {
        note(id);
        if (removals.size() >= removalsKept) {
            markedFrom = removals.at(removalsKept / 2 - 1).first;
            removals.remove(0, removalsKept / 2);
        }
        removals.append({journalEnd, id});
    }

    // Everything changed: no mark given before stays valid.
    void noteAll()
    {
        journal.clear();
        removals.clear();
        ++journalEnd;
        markedFrom = journalEnd;
    }

    CatalogueState()
    {
        // The order-line reader finds its product here before it builds one from the line.
        setProductLookup([this](qint64 id) -> std::optional<Product> {
            const auto at = positionOf.constFind(id);
            if (at == positionOf.cend())
                return std::nullopt;
            return fullProduct(products.at(*at));
        });
    }

    const CatalogueEntry *find(qint64 id) const
    {
        const auto at = positionOf.constFind(id);
        return at == positionOf.cend() ? nullptr : &products.at(*at);
    }

    std::shared_ptr<const ProductExtras> sharedExtras(const ProductExtras &e)
    {
        QList<std::weak_ptr<const ProductExtras>> &kept = extrasPool[extrasHash(e)];
        kept.removeIf([](const std::weak_ptr<const ProductExtras> &w) { return w.expired(); });
        for (const std::weak_ptr<const ProductExtras> &w : std::as_const(kept)) {
            std::shared_ptr<const ProductExtras> held = w.lock();
            if (held && held->sameAs(e))
                return held;
        }
        // Not make_shared: its block would stay allocated while the pool's weak pointer lives.
        std::shared_ptr<const ProductExtras> made(new ProductExtras(e));
        kept.append(made);
        return made;
    }

    CatalogueEntry entryOf(const Product &p)
    {
        CatalogueEntry e {p, sharedExtras(p)};
        for (ProductUnit &u : e.core.units) {
            u.product.reset();
            u.name = *unitNames.insert(u.name);
        }
        if (!e.core.unitName.isEmpty())
            e.core.unitName = *unitNames.insert(e.core.unitName);
        return e;
    }

    void reindex()
    {
        positionOf.clear();
        positionOf.reserve(products.size());
        for (qsizetype i = 0; i < products.size(); ++i)
            positionOf.insert(products.at(i).core.id, i);
        barcodesStale = !products.isEmpty();
        if (!barcodesStale)
            byBarcode.clear();
        changed();
    }

    static QString barcodeKey(const ProductCore &p) { return p.barcode.trimmed().toCaseFolded(); }

    void changed()
    {
        ++generation;
        listing.reset();
    }

    void putOne(const Product &p)
    {
        CatalogueEntry e = entryOf(p);
        note(p.id);
        e.changed = journalEnd;
        const auto at = positionOf.constFind(p.id);
        if (at != positionOf.cend()) {
            // Another code may now be first for the old one: read again, at the next lookup.
            if (!barcodesStale && barcodeKey(products.at(*at).core) != barcodeKey(e.core))
                barcodesStale = true;
            products[*at] = std::move(e);
        } else {
            // Appended, so behind every product that already has its code.
            if (const QString key = barcodeKey(e.core);
                !barcodesStale && !key.isEmpty() && !byBarcode.contains(key))
                byBarcode.insert(key, p.id);
            positionOf.insert(p.id, products.size());
            products.append(std::move(e));
        }
        changed();
    }

    bool removeOne(qint64 id)
    {
        if (!positionOf.contains(id))
            return false;
        products.removeIf([id](const CatalogueEntry &e) { return e.core.id == id; });
        noteRemoval(id);
        reindex();
        return true;
    }

    // Its memory given back too (a sign-out, a new fill).
    void clear()
    {
        products = {};
        byBarcode = {};
        extrasPool.clear();
        unitNames.clear();
        noteAll();
        reindex();
    }

    const QHash<QString, qint64> &barcodes()
    {
        if (barcodesStale) {
            byBarcode.clear();
            byBarcode.reserve(products.size());
            for (const CatalogueEntry &e : std::as_const(products)) {
                const QString key = barcodeKey(e.core);
                if (!key.isEmpty() && !byBarcode.contains(key))
                    byBarcode.insert(key, e.core.id);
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

double stockOf(const ProductCore &p, bool reservedMode)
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
    if (const CatalogueEntry *e = state().find(id))
        return fullProduct(*e);
    return std::nullopt;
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
        for (const CatalogueEntry &e : std::as_const(s.products))
            highest = std::max(highest, e.core.id);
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
    state().clear();
}

void ProductCatalog::reserve(qsizetype products) const
{
    CatalogueState &s = state();
    if (products <= s.products.capacity())
        return;
    s.products.reserve(products);
    s.positionOf.reserve(products);
    // The codes a fill keeps as it goes, too: grown as it went, the index was built again
    // whole each time it doubled, 30 to 60 ms at 100 000 products on the interface thread.
    if (!s.barcodesStale)
        s.byBarcode.reserve(products);
    s.changed(); // the products moved
}

qint64 ProductCatalog::count() const
{
    return state().products.size();
}

double ProductCatalog::totalStock(bool reservedMode) const
{
    double sum = 0;
    for (const CatalogueEntry &e : std::as_const(state().products))
        sum += stockOf(e.core, reservedMode);
    return sum;
}

double ProductCatalog::totalStockValue(bool reservedMode) const
{
    double sum = 0;
    for (const CatalogueEntry &e : std::as_const(state().products))
        sum += stockOf(e.core, reservedMode) * e.core.price;
    return sum;
}

QList<Product> ProductCatalog::all() const
{
    const CatalogueState &s = state();
    QList<Product> all;
    all.reserve(s.products.size());
    for (const CatalogueEntry &e : s.products)
        all.append(fullProduct(e));
    return all;
}

quint64 ProductCatalog::changeMark() const
{
    return state().journalEnd;
}

std::optional<QList<qint64>> ProductCatalog::changedSince(quint64 mark) const
{
    const CatalogueState &s = state();
    if (mark > s.journalEnd || mark < s.markedFrom)
        return std::nullopt;
    if (mark >= s.journalStart())
        return s.journal.mid(qsizetype(mark - s.journalStart()));
    // Behind the notes: a pass over the products' own marks, well below a millisecond for
    // 100 000, where reading every product again took the pane hundreds.
    QList<qint64> ids;
    for (const CatalogueEntry &e : s.products) {
        if (e.changed > mark)
            ids.append(e.core.id);
    }
    for (const auto &[at, id] : s.removals) {
        if (at > mark)
            ids.append(id);
    }
    return ids;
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
    for (const CatalogueEntry *e : matching(f, showNegative))
        kept.append(fullProduct(*e));
    return kept;
}

QList<const CatalogueEntry *> ProductCatalog::matching(const ProductListFilter &f,
                                                       bool showNegative) const
{
    return matching(f, showNegative, f.groupId > 0 ? categoryIdsOfGroup(f.groupId) : QList<qint64>());
}

namespace {

// What a list's filter asks of each product, worked out once for a pass over many.
struct ListCriteria
{
    const ProductListFilter &filter;
    double limit; // the stock a product must be above, unless negative stock is shown
    QStringList words;
    const QList<qint64> &groupCategories;

    ListCriteria(const ProductListFilter &f, bool showNegative, const QList<qint64> &categories)
        : filter(f)
        , limit(showNegative ? double(std::numeric_limits<qint64>::min()) : 0.0)
        , words(f.contain.split(u' ', Qt::SkipEmptyParts))
        , groupCategories(categories)
    {
    }

    bool keeps(const ProductCore &p) const
    {
        const ProductListFilter &f = filter;
        if (!(std::isnan(p.value) || p.value > limit))
            return false;
        if (f.categoryId != 0 && p.categoryId != f.categoryId)
            return false;
        if (f.typeFlag != 0 && p.typeFlag != f.typeFlag)
            return false;
        if (words.size() == 1) {
            const QString &w = words.first();
            if (!containsFolded(p.name, w) && !containsFolded(p.barcode, w)
                && !containsFolded(p.code, w))
                return false;
        } else if (words.size() > 1) {
            if (!std::all_of(words.cbegin(), words.cend(),
                             [&](const QString &w) { return containsFolded(p.name, w); }))
                return false;
        }
        if (f.visitorGroupRef) {
            const qint64 own = p.visitorGroupRef.value_or(0);
            if (own != *f.visitorGroupRef)
                return false;
        }
        if (f.groupId > 0) {
            if (groupCategories.isEmpty() ? p.categoryId != f.groupId
                                          : !groupCategories.contains(p.categoryId))
                return false;
        }
        if (f.saleinapp != 2 && p.saleInApp != (f.saleinapp == 1))
            return false;
        if (f.activeOnly && !p.active)
            return false;
        return true;
    }
};

} // namespace

QList<const CatalogueEntry *> ProductCatalog::matching(const ProductListFilter &f,
                                                       bool showNegative,
                                                       const QList<qint64> &groupCategories) const
{
    const ListCriteria criteria(f, showNegative, groupCategories);
    QList<const CatalogueEntry *> kept;
    for (const CatalogueEntry &e : std::as_const(state().products)) {
        if (criteria.keeps(e.core))
            kept.append(&e);
    }
    return kept;
}

QList<Product> ProductCatalog::listedAmong(const QList<qint64> &ids, const ProductListFilter &f,
                                           bool showNegative) const
{
    const QList<qint64> groupCategories = f.groupId > 0 ? categoryIdsOfGroup(f.groupId)
                                                        : QList<qint64>();
    const ListCriteria criteria(f, showNegative, groupCategories);
    QList<Product> kept;
    for (const qint64 id : ids) {
        if (const CatalogueEntry *e = state().find(id); e && criteria.keeps(e->core))
            kept.append(fullProduct(*e));
    }
    return kept;
}

namespace {

// A row's sort key by value, with its place among the matched rows. Sorting the keys apart
// from the catalogue's entries reads them in one run instead of one scattered entry at a
// time, and lets a worker sort them while the catalogue goes on changing.
template <typename Key>
struct Keyed
{
    Key key;
    qsizetype at;
};

template <typename Key>
QList<qsizetype> orderOf(std::vector<Keyed<Key>> keyed)
{
    // Equal keys stay in catalogue order, as a stable sort of the rows keeps them.
    const auto less = [](const Keyed<Key> &a, const Keyed<Key> &b) {
        if (a.key < b.key)
            return true;
        if (b.key < a.key)
            return false;
        return a.at < b.at;
    };
    if (!std::is_sorted(keyed.cbegin(), keyed.cend(), less))
        std::sort(keyed.begin(), keyed.end(), less);
    QList<qsizetype> order;
    order.reserve(qsizetype(keyed.size()));
    for (const Keyed<Key> &k : keyed)
        order.append(k.at);
    return order;
}

using SortKeys = std::variant<std::vector<Keyed<qint64>>, std::vector<Keyed<DateTime>>,
                              std::vector<Keyed<QString>>>;

template <typename Key, typename Field>
std::vector<Keyed<Key>> keysBy(const QList<const CatalogueEntry *> &rows, Field field)
{
    std::vector<Keyed<Key>> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.push_back({field(rows.at(i)->core), i});
    return keys;
}

SortKeys sortKeysOf(const QList<const CatalogueEntry *> &rows, SortFieldName sort)
{
    switch (sort) {
    case SortFieldName::id:
        return keysBy<qint64>(rows, [](const ProductCore &p) { return p.id; });
    case SortFieldName::name:
        return keysBy<QString>(rows, [](const ProductCore &p) { return p.name; });
    case SortFieldName::updateDate:
        break;
    }
    return keysBy<DateTime>(rows, [](const ProductCore &p) { return p.updateDate; });
}

QList<qsizetype> sortedOrder(SortKeys keys)
{
    return std::visit([](auto &k) { return orderOf(std::move(k)); }, keys);
}

QList<const CatalogueEntry *> inOrder(const QList<const CatalogueEntry *> &rows,
                                      const QList<qsizetype> &order)
{
    QList<const CatalogueEntry *> sorted;
    sorted.reserve(order.size());
    for (const qsizetype at : order)
        sorted.append(rows.at(at));
    return sorted;
}

bool listingFits(const CatalogueState &s, const ProductListFilter &key, SortFieldName sort,
                 bool showNegative, const QList<qint64> &groupCategories)
{
    return s.listing && s.listing->generation == s.generation && s.listing->filter == key
        && s.listing->sort == sort && s.listing->showNegative == showNegative
        && s.listing->groupCategories == groupCategories;
}

ProductListFilter listingKey(ProductListFilter f)
{
    f.page = 1;
    f.take = 0;
    return f;
}

} // namespace

ApiResult<QList<Product>> ProductCatalog::list(const ProductListFilter &f, SortFieldName sort,
                                               bool showNegative) const
{
    CatalogueState &s = state();
    const ProductListFilter key = listingKey(f);
    const QList<qint64> groupCategories = f.groupId > 0 ? categoryIdsOfGroup(f.groupId)
                                                        : QList<qint64>();
    if (!listingFits(s, key, sort, showNegative, groupCategories))
        s.listing = CatalogueState::Listing {s.generation, key, sort, showNegative, groupCategories,
                                             sortedMatching(f, sort, showNegative, groupCategories)};
    const QList<const CatalogueEntry *> &rows = s.listing->rows;
    const qint64 take = std::max<qint64>(f.take, 0);
    const qint64 start = qint64(std::max(f.page, 1) - 1) * take;
    QList<Product> page;
    page.reserve(qBound<qint64>(0, rows.size() - start, take));
    for (qint64 i = start; i < rows.size() && i < start + take; ++i)
        page.append(fullProduct(*rows.at(i)));
    return ApiResultData<QList<Product>>(page);
}

QCoro::Task<void> ProductCatalog::prepareList(ProductListFilter f, SortFieldName sort,
                                              bool showNegative) const
{
    // The task may outlive the catalogue object it was called on.
    const ProductCatalog catalog = *this;
    const ProductListFilter key = listingKey(f);
    // A catalogue that changed while its keys were sorted (a fill, a sale's stock) is sorted
    // again, a few times; past them list() sorts it itself.
    for (int tries = 0; tries < 3; ++tries) {
        const QList<qint64> groupCategories = f.groupId > 0 ? catalog.categoryIdsOfGroup(f.groupId)
                                                            : QList<qint64>();
        if (listingFits(state(), key, sort, showNegative, groupCategories))
            co_return;
        const quint64 generation = state().generation;
        // Valid while the generation stays: the catalogue moves its entries only in a change.
        const QList<const CatalogueEntry *> rows = catalog.matching(f, showNegative,
                                                                    groupCategories);
        QFuture<QList<qsizetype>> sorting
            = QtConcurrent::run(&workerThreads(), [keys = sortKeysOf(rows, sort)]() mutable {
                  return sortedOrder(std::move(keys));
              });
        const QList<qsizetype> order = co_await sorting;
        CatalogueState &s = state();
        if (s.generation == generation) {
            s.listing = CatalogueState::Listing {generation, key, sort, showNegative,
                                                 groupCategories, inOrder(rows, order)};
            co_return;
        }
    }
}

QList<const CatalogueEntry *>
ProductCatalog::sortedMatching(const ProductListFilter &f, SortFieldName sort, bool showNegative,
                               const QList<qint64> &groupCategories) const
{
    // Sorted as pointers: only the page's products are built.
    const QList<const CatalogueEntry *> rows = matching(f, showNegative, groupCategories);
    return inOrder(rows, sortedOrder(sortKeysOf(rows, sort)));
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
