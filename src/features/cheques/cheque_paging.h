#pragma once

// The endless cheque list of the report pages' card mode: what has been loaded page by page,
// the page to ask next, and the pages already fetched, so that a page is asked once while the
// list lives. The list filter it pages through is the report page's own, shared with the grid.

#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "models/api_result.h"
#include "models/cheque.h"
#include "models/field_filters.h"
#include "platform/state/notifier.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

namespace kv {

template<typename T> struct ChequePagedState
{
    std::optional<QList<T>> cheques;
    std::optional<QString> failure;
    std::optional<int> nextPage;
    QList<int> fetchedPages;

    bool operator==(const ChequePagedState &) const = default;
};

template<typename T> class ChequePagedNotifier : public Notifier<ChequePagedState<T>>
{
public:
    using ListCall = std::function<QCoro::Task<ApiResult<QList<T>>>(ChequeListFilter)>;

    // `filter` outlives the list: it is the page's, and keeps the page and take last written.
    ChequePagedNotifier(ChequeListFilter *filter, ListCall list)
        : m_filter(filter)
        , m_list(std::move(list))
    {
    }

    QCoro::Task<void> fetchChequePage(int pageKey, int limit)
    {
        using State = ChequePagedState<T>;
        const State before = this->state();
        if (before.fetchedPages.contains(pageKey)) {
            this->publish(before);
            co_return;
        }
        m_filter->page = pageKey;
        m_filter->take = limit;
        QPointer<NotifierBase> alive(this);
        const ApiResult<QList<T>> result = co_await m_list(*m_filter);
        if (!alive)
            co_return;
        State next = this->state();
        if (!apiResultHasNoError(result) || !result.data()) {
            next.failure = errorMessageOf(result);
            next.nextPage.reset();
            this->publish(std::move(next));
            co_return;
        }
        const QList<T> &page = *result.data();
        QList<T> cheques = pageKey == 1 ? QList<T>() : next.cheques.value_or(QList<T>());
        cheques.append(page);
        next.cheques = std::move(cheques);
        next.failure.reset();
        if (page.isEmpty() || page.size() < limit)
            next.nextPage.reset();
        else
            next.nextPage = pageKey + 1;
        if (!next.fetchedPages.contains(pageKey))
            next.fetchedPages.append(pageKey);
        this->publish(std::move(next));
    }

private:
    ChequeListFilter *m_filter;
    ListCall m_list;
};

using ChequePayPagedState = ChequePagedState<ChequePay>;
using ChequeRecPagedState = ChequePagedState<ChequeRec>;
using ChequePayPagedNotifier = ChequePagedNotifier<ChequePay>;
using ChequeRecPagedNotifier = ChequePagedNotifier<ChequeRec>;

// The repositories' list calls the pages page through.
inline ChequePayPagedNotifier::ListCall chequePayListCall()
{
    return [](ChequeListFilter filter) -> QCoro::Task<ApiResult<QList<ChequePay>>> {
        co_return co_await ChequePayRepository().list(filter);
    };
}
inline ChequeRecPagedNotifier::ListCall chequeRecListCall()
{
    return [](ChequeListFilter filter) -> QCoro::Task<ApiResult<QList<ChequeRec>>> {
        co_return co_await ChequeRecRepository().list(filter);
    };
}

} // namespace kv
