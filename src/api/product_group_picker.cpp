#include "api/product_group_picker.h"

using namespace Qt::StringLiterals;

namespace kv {

QList<ProductGroup> ProductGroupPickerNotifier::narrowGroups(QList<ProductGroup> groups,
                                                             bool firstPage) const
{
    if (firstPage) {
        if (withAll)
            groups.prepend(initProductGroup(0, Tr {u"هەمو"_s, u"همه"_s, u"All"_s}.str()));
        if (withNone)
            groups.prepend(
                initProductGroup(-1, Tr {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s}.str()));
    }
    const QString text = m_filter->contain;
    if (text.isEmpty())
        return groups;
    QList<ProductGroup> kept;
    for (const ProductGroup &g : std::as_const(groups)) {
        if (g.id < 1 || g.name.contains(text, Qt::CaseInsensitive))
            kept.append(g);
    }
    return kept;
}

QCoro::Task<void> ProductGroupPickerNotifier::fetchProductGroupPage(int page)
{
    ProductGroupPageState next = state();
    const QString text = m_filter->contain;
    if (searchLoaded && !text.isEmpty() && page == 1) {
        const QList<ProductGroup> found = narrowGroups(m_loaded, false);
        if (!found.isEmpty() || text.size() < 3) {
            next.records = found;
            setState(next);
            co_return;
        }
    }
    if (page == 1) {
        m_loaded.clear();
    } else if (next.previousPageKeys.contains(page)) {
        // Everything loaded, from the first page on: the pseudo entries stay at the top.
        next.records = narrowGroups(m_loaded, true);
        setState(next);
        co_return;
    }
    m_filter->page = page;
    m_filter->take = pageSize;
    searchLoaded = false;
    QCoro::Task<ApiResult<QList<ProductGroup>>> task = m_repository.list(*m_filter);
    const ApiResult<QList<ProductGroup>> result = co_await task;
    if (!apiResultHasNoError(result) || !result.data()) {
        next.error = result.errorText().value_or(
            result.exception() ? result.exception()->describe() : QString());
        setState(next);
        co_return;
    }
    const QList<ProductGroup> &groups = *result.data();
    const bool last = groups.size() < pageSize;
    next.nextPageKey = last ? std::nullopt : std::optional<int>(page + 1);
    m_loaded += groups;
    const QList<ProductGroup> narrowed = narrowGroups(groups, page == 1);
    next.records = page == 1 ? narrowed : next.records + narrowed;
    if (page == 1 || last) {
        next.previousPageKeys = {page};
    } else if (!next.previousPageKeys.contains(page)) {
        next.previousPageKeys.append(page);
    }
    next.error.reset();
    setState(next);
}

} // namespace kv
