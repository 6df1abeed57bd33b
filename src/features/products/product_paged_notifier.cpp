/*
 * Keeps the products that lists and pickers show, fetched page by page. A fetch first settles
 * whether the loaded products can answer a search or a repeated page, and asks the repository
 * otherwise. Received products go unaltered into m_loaded, while m_state.records may also hold the
 * special entries; setState announces the new state to the watchers. Fetches can overlap while
 * they wait, so m_generation decides whose answer still counts, and it is checked after every wait
 * before the object is touched.
 */
#include "features/products/product_paged_notifier.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// After the current event, as an answer of the repository would be.
QCoro::Task<void> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

Product specialProduct(qint64 id, const QString &name)
{
    Product entry = createEmptyProduct();
    entry.id = id;
    entry.name = name;
    return entry;
}

} // namespace

bool matchesProductSearch(const ProductListFilter &filter, const Product &product)
{
    const auto has = [](const QString &text, const QString &part) {
        return text.contains(part, Qt::CaseInsensitive);
    };
    // An empty part is contained in any text, so containNum is tested for emptiness first; without
    // that, a filter with no digit form would match every product. An empty contain does match
    // everything.
    return has(product.name, filter.contain)
        || (!filter.containNum.isEmpty() && has(product.name, filter.containNum))
        || has(product.code, filter.contain) || has(product.barcode, filter.contain);
}

ProductPagedNotifier::ProductPagedNotifier(FilterHolder<ProductListFilter> *sharedFilter,
                                           ProductRepository repository, QObject *parent)
    : PickerNotifierCore(parent)
    , m_shared(sharedFilter)
    , m_repository(std::move(repository))
{
}

void ProductPagedNotifier::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

// When the shared filter is destroyed, the pointer becomes null and the notifier goes on with its
// own filter; the values of the shared one are not carried over.
ProductListFilter &ProductPagedNotifier::filter()
{
    return m_shared ? m_shared->value : m_ownFilter;
}

const ProductListFilter &ProductPagedNotifier::filter() const
{
    return m_shared ? m_shared->value : m_ownFilter;
}

QList<Product> ProductPagedNotifier::productPickerItems(const ProductListFilter &f,
                                                        QList<Product> products,
                                                        bool search) const
{
    // The special entries are added before the search runs, so with a search they too stay only if
    // they match the text.
    if (showAll)
        products.prepend(specialProduct(0, pickerAllName().str()));
    if (showNone)
        products.prepend(specialProduct(-1, pickerNoneName().str()));
    if (!search || f.contain.isEmpty())
        return products;
    QList<Product> kept;
    for (const Product &p : std::as_const(products)) {
        if (matchesProductSearch(f, p))
            kept.append(p);
    }
    return kept;
}

void ProductPagedNotifier::showLoadedProductSearch()
{
    State s = m_state;
    s.records = productPickerItems(filter(), m_loaded, true);
    setState(std::move(s));
}

QCoro::Task<void> ProductPagedNotifier::fetchProductPage(int page, int limit)
{
    QPointer<ProductPagedNotifier> self(this);
    // A first page starts a new generation, which outdates every fetch still waiting; a later page
    // joins the current one. If page 2 waits in generation 4 and page 1 is asked again, the
    // generation becomes 5 and the answer for page 2 is dropped.
    const quint64 generation = page == 1 ? ++m_generation : m_generation;
    const auto stale = [&] { return !self || self->m_generation != generation; };
    normaliseProfileTextDigits(filter(), currentProfile());

    const ProductListFilter &f = filter();
    if (!f.refreshFromServer && !f.contain.isEmpty() && page == 1
        && currentWorkMode() == WorkMode::Online) {
        // What showLoadedProductSearch would show, searched once.
        QList<Product> found = productPickerItems(f, m_loaded, true);
        // With a limit of 20 and 4 matches, "ab" is answered here but "abc" goes on to the server.
        // Exactly 20 matches for "abc" also go on, since only more than a page is enough.
        if (found.size() > limit || f.contain.size() < 3) {
            co_await nextTurn();
            if (stale())
                co_return;
            State s = self->m_state;
            s.records = std::move(found);
            self->setState(std::move(s));
            co_return;
        }
    }
    // The loaded products go before the answer is known. If the request then fails, they stay
    // empty while the old records remain shown.
    if (page == 1) {
        m_loaded.clear();
    } else if (m_state.previousPageKeys.contains(page)) {
        co_await nextTurn();
        if (stale())
            co_return;
        State s = self->m_state;
        s.records = self->productPickerItems(self->filter(), self->m_loaded);
        self->setState(std::move(s));
        co_return;
    }
    co_await nextTurn();
    if (stale())
        co_return;
    ProductListFilter &asked = self->filter();
    asked.page = page;
    asked.take = limit;
    // The request for the server is used up here, so the next first-page search may again be
    // answered from the loaded products.
    asked.refreshFromServer = false;
    // The copy lives in the coroutine, so the call does not depend on the notifier surviving the
    // wait.
    const ProductRepository repository = self->m_repository;
    const ApiResult<QList<Product>> answer = co_await repository.repoListProducts(asked);
    if (stale())
        co_return;
    // A success without data counts as a failure too. Records and page keys stay, so the same page
    // can be asked again.
    if (!apiResultHasNoError(answer) || !answer.data()) {
        State s = self->m_state;
        s.error = apiResultHasNoError(answer) ? u"no list"_s : errorMessageOf(answer);
        self->setState(std::move(s));
        co_return;
    }
    const QList<Product> &received = *answer.data();
    // Taken out, not copied: a page is appended in place, so scrolling to the end of a large
    // catalogue costs the same per page at its end as at its start.
    State s = std::move(self->m_state);
    s.error.clear();
    // Only a short page ends the list. With 40 products and a limit of 20, page 2 is full and
    // leaves key 3; page 3 then comes empty and leaves none.
    s.nextPageKey = received.size() < limit ? std::nullopt : std::optional(page + 1);
    self->m_loaded.append(received);
    // The two entries head the list, not every page of it.
    const QList<Product> shown = page == 1 ? self->productPickerItems(asked, received) : received;
    if (page == 1)
        s.records = shown;
    else
        s.records.append(shown);
    if (!s.nextPageKey || page == 1)
        s.previousPageKeys = {page};
    else if (!s.previousPageKeys.contains(page))
        s.previousPageKeys.append(page);
    self->setState(std::move(s));
}

ApiResult<Product> ProductPagedNotifier::addProductToList(const Product &product)
{
    State s = m_state;
    s.records.append(product);
    setState(std::move(s));
    return ApiResultData<Product>(product);
}

ApiResult<Product> ProductPagedNotifier::replaceProductInList(const Product &product)
{
    State s = m_state;
    // The loop changes the copy, so watchers see the replacement only through setState. An id that
    // is not shown changes no record, yet changed() is still emitted.
    for (Product &p : s.records) {
        if (p.id == product.id)
            p = product;
    }
    setState(std::move(s));
    return ApiResultData<Product>(product);
}

ApiResult<Product> ProductPagedNotifier::removeProductFromList(const Product &product)
{
    State s = m_state;
    s.records.removeIf([&](const Product &p) { return p.id == product.id; });
    setState(std::move(s));
    return ApiResultData<Product>(product);
}

PickerEntry ProductPagedNotifier::entryAt(int row) const
{
    // The row must be between 0 and entryCount() - 1, because at() does no fallback.
    const Product &p = m_state.records.at(row);
    PickerEntry e;
    e.id = p.id;
    e.name = p.name;
    e.description = p.description;
    if (!p.images.isEmpty())
        e.image = p.images.first();
    return e;
}

} // namespace kv
