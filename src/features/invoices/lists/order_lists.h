#pragma once

// The data side of the lists of invoices and invoice lines: their shared filters, the paged
// lists the card views scroll through, and the page loaders of the report grids, all over
// the order repository. A page of a list that fails keeps what was loaded and says why, so
// the list can offer "Retry"; a short page ends the list.

#include "api/order_repository.h"
#include "features/shared_providers.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"
#include "widgets/report_page.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

namespace kv {

// The filters the order screens change in place before they load again.
extern const ChangeNotifierProvider<FilterHolder<OrderListFilter>> orderListFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<OrderItemsReportFilter>> orderItemsFilterProvider;

// One page of the repository for the filter as it stands.
QCoro::Task<ApiResult<QList<Order>>> listOrderPage(OrderListFilter filter);
QCoro::Task<ApiResult<QList<OrderItem>>> listOrderItemPage(OrderItemsReportFilter filter);

// The totals of every invoice the shared orders filter selects, from the server's Sum query;
// while the server cannot be reached or in the Offline work mode, a failure with the empty text.
QCoro::Task<ApiResult<Order>> ordersSum(ProviderContainer &scope);

// The state of a paged list of T: the records (none before the first page), the error of the
// last fetch, the next page to ask for (none at the end) and the pages fetched so far.
template<typename T> struct RecordPagedState
{
    std::optional<QList<T>> records;
    std::optional<QString> error;
    std::optional<int> nextPageKey;
    QList<int> fetchedPageKeys;
};
using OrderPagedState = RecordPagedState<Order>;
using OrderItemPagedState = RecordPagedState<OrderItem>;

// A paged list of T over the shared filter F: each fetch writes its page and size into the
// filter, asks the lister after the current event and publishes the new state. A page
// fetched before answers the loaded records again without a query.
template<typename T, typename F> class RecordPagedNotifier : public Notifier<RecordPagedState<T>>
{
public:
    using State = RecordPagedState<T>;
    using Lister = QCoro::Task<ApiResult<QList<T>>> (*)(F);

    RecordPagedNotifier(FilterHolder<F> *filter, Lister lister)
        : m_filter(filter)
        , m_lister(lister)
    {
    }

    F &filter() { return m_filter ? m_filter->value : m_own; }
    // The number of queries this list has sent.
    int queries() const { return m_queries; }

    QCoro::Task<void> fetchPage(int page, int pageSize);

private:
    QPointer<FilterHolder<F>> m_filter;
    F m_own;
    Lister m_lister;
    int m_queries = 0;
    quint64 m_generation = 0;
};

using OrdersPagedNotifier = RecordPagedNotifier<Order, OrderListFilter>;
using OrderItemsPagedNotifier = RecordPagedNotifier<OrderItem, OrderItemsReportFilter>;

// The card lists; a new one (an invalidated provider) starts again from page 1.
extern const NotifierProvider<OrdersPagedNotifier> pagedOrdersProvider;
extern const NotifierProvider<OrderItemsPagedNotifier> pagedOrderItemsProvider;
// The card views' fetches, as their lists ask.
QCoro::Task<void> ordersPageFetch(ProviderContainer &scope, int page, int pageSize);
QCoro::Task<void> orderItemsPageFetch(ProviderContainer &scope, int page, int pageSize);

// The header commands of the order reports. The order queries send no search text, so a
// search starts the list again at page 1, as a refresh does.
void searchOrders(ProviderContainer &scope, const QString &text);
void searchOrderItems(ProviderContainer &scope, const QString &text);
void reloadOrders(ProviderContainer &scope);
void reloadOrderItems(ProviderContainer &scope);

// The rows of a report grid page by page: it counts its own pages, keeps the records it has
// loaded (a row's record is found again by its "id" cell), and starts again from page 1 with
// nothing loaded when asked for the first page or for all rows. For order lines the
// aggregation is set to 0 at each page unless the grid shows the aggregated lines.
template<typename T, typename F> class RecordGridPages
{
public:
    using Lister = QCoro::Task<ApiResult<QList<T>>> (*)(F);
    using RowOf = GridRowData (*)(const T &);

    RecordGridPages(FilterHolder<F> *filter, Lister lister, RowOf rowOf,
                    std::optional<int> aggregation = std::nullopt)
        : m_filter(filter)
        , m_lister(lister)
        , m_rowOf(rowOf)
        , m_aggregation(aggregation)
    {
    }

    F &filter() { return m_filter ? m_filter->value : m_own; }
    const QList<T> &records() const { return *m_records; }
    int nextPage() const { return *m_nextPage; }
    bool allRows() const { return *m_allRows; }

    // Nothing loaded; the next load asks for page 1.
    void clear();
    // Every row from now on: pages of 1000 (the size stays in the shared filter), again from
    // page 1 with nothing loaded.
    void setAllRows();
    // The next page: its rows and whether it was the last, or the failure.
    QCoro::Task<ReportPageResult> loadNext();
    // The fetcher of a report frame: the frame's first page clears, its page of 1000 turns
    // all rows on; the page asked for is this counter's. The pages outlive the frame.
    ReportPageFetcher fetcher();

    // The loaded record of a tapped row: the one whose id is the row's "id" cell.
    std::optional<T> recordOf(const GridRowData &row) const;

private:
    QPointer<FilterHolder<F>> m_filter;
    F m_own;
    Lister m_lister;
    RowOf m_rowOf;
    std::optional<int> m_aggregation;
    // Shared with the loads under way, which may outlive a closed report.
    std::shared_ptr<QList<T>> m_records = std::make_shared<QList<T>>();
    std::shared_ptr<int> m_nextPage = std::make_shared<int>(1);
    std::shared_ptr<bool> m_allRows = std::make_shared<bool>(false);
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

class OrderGridPages : public RecordGridPages<Order, OrderListFilter>
{
public:
    explicit OrderGridPages(FilterHolder<OrderListFilter> *filter);
};
class OrderItemGridPages : public RecordGridPages<OrderItem, OrderItemsReportFilter>
{
public:
    // The lines of the order-lines report (aggregation 0); `aggregated` keeps the filter's.
    explicit OrderItemGridPages(FilterHolder<OrderItemsReportFilter> *filter,
                                bool aggregated = false);
};

} // namespace kv
