/*
 * Loads orders and order lines page by page in two ways, each driven by the FilterHolder it is
 * given. RecordPagedNotifier publishes a growing list as its state, while RecordGridPages gives a
 * report grid its rows and keeps the records behind them, so that a click on a row can find its
 * record again. Both write the wanted page into the shared filter, ask the lister and compare a
 * generation number after the wait, so that rows from a load since restarted are dropped.
 */
#include "features/invoices/lists/order_lists.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "models/connection_state.h"
#include "features/invoices/lists/order_rows.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace kv {

const ChangeNotifierProvider<FilterHolder<OrderListFilter>>
    orderListFilterProvider(u"orderListFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<OrderItemsReportFilter>>
    orderItemsFilterProvider(u"orderItemsFilterProvider"_s);

QCoro::Task<ApiResult<QList<Order>>> listOrderPage(OrderListFilter filter)
{
    const OrderRepository repository;
    co_return co_await repository.list(std::move(filter));
}

QCoro::Task<ApiResult<QList<OrderItem>>> listOrderItemPage(OrderItemsReportFilter filter)
{
    const OrderRepository repository;
    co_return co_await repository.listItems(std::move(filter));
}

QCoro::Task<ApiResult<Order>> ordersSum(ProviderContainer &scope)
{
    // The variables are those of the filter as it stands now.
    const OrderListFilter filter = scope.notifier(orderListFilterProvider)->value;
    // Checked before any request: with no server in reach or in offline mode the sum is answered
    // as a failure and the repository is not asked.
    if (!connectionState().serverReachable.value() || currentWorkMode() == WorkMode::Offline)
        co_return ApiResultFailure<Order>(QString(), ActionType::GET);
    const OrderRepository repository;
    co_return co_await repository.sum(filter);
}

namespace {

// After the current event, as the lists' fetches start.
QCoro::Task<void> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

template<typename T> QString failureOf(const ApiResult<QList<T>> &result)
{
    const QString text = errorMessageOf(result);
    return text.isEmpty() ? u"Something Went Wrong!"_s : text;
}

} // namespace

template<typename T, typename F>
QCoro::Task<void> RecordPagedNotifier<T, F>::fetchPage(int page, int pageSize)
{
    QPointer<NotifierBase> alive(this);
    auto *self = this;
    // Page 1 starts a new run: if the number goes from 4 to 5, a page 3 still waiting with 4 is
    // dropped when it resumes. Later pages join the current run.
    const quint64 generation = page == 1 ? ++m_generation : m_generation;
    if (this->state().fetchedPageKeys.contains(page)) {
        co_await nextTurn();
        if (!alive)
            co_return;
        State s = self->state();
        s.error.reset();
        self->publish(std::move(s));
        co_return;
    }
    co_await nextTurn();
    if (!alive || self->m_generation != generation)
        co_return;
    F &asked = self->filter();
    asked.page = page;
    asked.take = pageSize;
    ++self->m_queries;
    // The copy keeps the function alive through the wait even if the notifier is destroyed
    // meanwhile.
    const Lister lister = self->m_lister;
    const ApiResult<QList<T>> answer = co_await lister(asked);
    if (!alive || self->m_generation != generation)
        co_return;
    State s = self->state();
    if (!apiResultHasNoError(answer) || !answer.data()) {
        // What was loaded stays; the list says why this page did not come.
        s.error = failureOf(answer);
        self->publish(std::move(s));
        co_return;
    }
    const QList<T> &received = *answer.data();
    if (page == 1 || !s.records)
        s.records = received;
    else
        s.records->append(received);
    // With a page size of 20, page 2 bringing 20 records sets the next key to 3, and 19 end the
    // list. A total that fills the last page exactly costs one more fetch, which comes back empty.
    s.nextPageKey = received.size() < pageSize ? std::nullopt : std::optional<int>(page + 1);
    if (!s.fetchedPageKeys.contains(page))
        s.fetchedPageKeys.append(page);
    s.error.reset();
    self->publish(std::move(s));
}

// The member templates are defined in this .cpp, so other units link only against the two
// instances named here.
template class RecordPagedNotifier<Order, OrderListFilter>;
template class RecordPagedNotifier<OrderItem, OrderItemsReportFilter>;

const NotifierProvider<OrdersPagedNotifier> pagedOrdersProvider(
    u"pagedOrdersProvider"_s,
    [](Ref ref) {
        return std::make_unique<OrdersPagedNotifier>(ref.read(orderListFilterProvider),
                                                     &listOrderPage);
    },
    Lifetime::AutoDispose);
const NotifierProvider<OrderItemsPagedNotifier> pagedOrderItemsProvider(
    u"pagedOrderItemsProvider"_s,
    [](Ref ref) {
        return std::make_unique<OrderItemsPagedNotifier>(ref.read(orderItemsFilterProvider),
                                                         &listOrderItemPage);
    },
    Lifetime::AutoDispose);

QCoro::Task<void> ordersPageFetch(ProviderContainer &scope, int page, int pageSize)
{
    co_await scope.notifier(pagedOrdersProvider)->fetchPage(page, pageSize);
}

QCoro::Task<void> orderItemsPageFetch(ProviderContainer &scope, int page, int pageSize)
{
    co_await scope.notifier(pagedOrderItemsProvider)->fetchPage(page, pageSize);
}

void searchOrders(ProviderContainer &scope, const QString &text)
{
    OrderListFilter &filter = scope.notifier(orderListFilterProvider)->value;
    filter.contain = text;
    filter.page = 1;
    reloadOrders(scope);
}

void searchOrderItems(ProviderContainer &scope, const QString &text)
{
    OrderItemsReportFilter &filter = scope.notifier(orderItemsFilterProvider)->value;
    filter.contain = text;
    filter.page = 1;
    reloadOrderItems(scope);
}

void reloadOrders(ProviderContainer &scope)
{
    scope.invalidate(pagedOrdersProvider);
}

void reloadOrderItems(ProviderContainer &scope)
{
    scope.invalidate(pagedOrderItemsProvider);
}

template<typename T, typename F> void RecordGridPages<T, F>::clear()
{
    // Raising the number makes a loadNext still under way drop its rows instead of adding them to
    // the emptied list.
    ++*m_generation;
    m_records->clear();
    *m_nextPage = 1;
}

template<typename T, typename F> void RecordGridPages<T, F>::setAllRows()
{
    *m_allRows = true;
    // Pages counted in the old size do not line up with the new one, so what was loaded is dropped
    // and loading starts again at page 1.
    filter().take = reportLoadAllTake;
    clear();
}

template<typename T, typename F> QCoro::Task<ReportPageResult> RecordGridPages<T, F>::loadNext()
{
    // Everything the load needs is held here: the report may close while it runs.
    const auto records = m_records;
    const auto nextPage = m_nextPage;
    const auto generation = m_generation;
    const int started = *generation;
    const Lister lister = m_lister;
    const RowOf rowOf = m_rowOf;
    F &shared = filter();
    if (*m_allRows)
        shared.take = reportLoadAllTake;
    shared.page = *nextPage;
    if constexpr (requires { shared.aggregation; }) {
        if (m_aggregation)
            shared.aggregation = *m_aggregation;
    }
    // Read before the wait, since the filter is shared and may hold another size when the answer
    // comes.
    const int take = int(shared.take);
    const ApiResult<QList<T>> answer = co_await lister(shared);
    ReportPageResult result;
    if (!apiResultHasNoError(answer) || !answer.data()) {
        result.error = failureOf(answer);
        co_return result;
    }
    if (*generation != started)
        co_return result; // cleared meanwhile: this page belongs to nothing any more
    const QList<T> &received = *answer.data();
    for (const T &r : received)
        result.rows.append(rowOf(r));
    records->append(received);
    // Moves on only after a success, so a failed page is asked for again by the next call.
    ++*nextPage;
    result.lastPage = received.size() < take;
    co_return result;
}

template<typename T, typename F> ReportPageFetcher RecordGridPages<T, F>::fetcher()
{
    // The function holds this object by plain pointer and must not be called after it is gone; a
    // load already begun goes on with the copies taken in loadNext.
    return [this](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        if (request.take >= reportLoadAllTake && !allRows())
            setAllRows();
        else if (request.page == 1)
            clear();
        return loadNext();
    };
}

template<typename T, typename F>
std::optional<T> RecordGridPages<T, F>::recordOf(const GridRowData &row) const
{
    // A row without an id reads as 0. The answer is a copy, so a later clear() does not touch it.
    const qint64 id = row.value(u"id"_s).toLongLong();
    for (const T &r : *m_records)
        if (r.id == id)
            return r;
    return std::nullopt;
}

template class RecordGridPages<Order, OrderListFilter>;
template class RecordGridPages<OrderItem, OrderItemsReportFilter>;

OrderGridPages::OrderGridPages(FilterHolder<OrderListFilter> *filter)
    : RecordGridPages(filter, &listOrderPage, &buildOrderGridRow)
{
}

// Without aggregation, loadNext writes 0 into the filter before each page; with it, the filter
// keeps the value it holds.
OrderItemGridPages::OrderItemGridPages(FilterHolder<OrderItemsReportFilter> *filter,
                                       bool aggregated)
    : RecordGridPages(filter, &listOrderItemPage, &buildOrderItemGridRow,
                      aggregated ? std::nullopt : std::optional<int>(0))
{
}

} // namespace kv
