#pragma once

#include <memory>

// What the instalment lists do without their widgets: the card list's pages (with the search
// that first looks among the plans loaded), the grids' pages and rows, the state tabs, and the
// customers of the plans listed.

#include "models/api_result.h"
#include "models/customer.h"
#include "models/field_filters.h"
#include "models/instalment.h"
#include "widgets/data_grid.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace kv {

// A page of plans for a filter: the instalment repository's list (the server, or offline the
// local store with the same conditions).
using InstalmentLister
    = std::function<QCoro::Task<ApiResult<QList<Instalment>>>(InstalmentListFilter filter)>;
InstalmentLister repositoryInstalmentLister();

// Whether every word of the text is found, without regard to case, in the plan's code,
// customer name, area or description. An empty text matches every plan.
bool instalmentMatchesSearch(const Instalment &plan, const QString &text);

// The card list's pages. A search on page 1 first looks among the plans loaded since the last
// first page: the matching ones answer without a query, and so does any text of fewer than 3
// characters; otherwise the server (or the local store) is asked with the text.
class InstalmentListPaging
{
public:
    InstalmentListPaging(InstalmentListFilter *filter, InstalmentLister lister);
    ~InstalmentListPaging() { *m_alive = false; }
    InstalmentListPaging(const InstalmentListPaging &) = delete;
    InstalmentListPaging &operator=(const InstalmentListPaging &) = delete;

    QCoro::Task<ApiResult<QList<Instalment>>> loadPage(int page, int limit);

    const QList<Instalment> &records() const { return m_records; }
    const std::optional<QString> &error() const { return m_error; }
    std::optional<int> nextPageKey() const { return m_nextPageKey; }
    const QList<Instalment> &accumulated() const { return m_accumulated; }
    int queries() const { return m_queries; }

private:
    InstalmentListFilter *m_filter;
    InstalmentLister m_lister;
    QList<Instalment> m_records;
    QList<Instalment> m_accumulated;
    std::optional<QString> m_error;
    std::optional<int> m_nextPageKey;
    bool m_answeredLocally = false;
    int m_queries = 0;
    // A page answered after its list closed writes nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The grids' state tabs, numbered as their buttons.
enum class InstalmentTab { All = 0, Late = 1, Unsettled = 2, Settled = 3 };
// The tabs the edition offers: "Settled" only in the Persian one.
QList<InstalmentTab> instalmentTabs(const QString &editionCode);
QString instalmentTabLabel(InstalmentTab tab);
// A state tab lists its state for every customer; "All" also drops the plan's date range
// (keeping its kind) and starts at page 1, keeping the search and the other ranges.
void selectInstalmentTab(InstalmentListFilter &filter, InstalmentTab tab);

// The next page of the plan grid: page (plans loaded / the filter's take) + 1, then pages of
// 20; the plans are added to `loaded`. A failure comes back as the failure it is.
struct InstalmentGridRows
{
    QList<GridRowData> rows;
    bool last = false;
};
QCoro::Task<ApiResult<InstalmentGridRows>> loadInstalmentPlanGridPage(InstalmentLister lister,
                                                                      InstalmentListFilter *filter,
                                                                      QList<Instalment> *loaded);

// The customers of the plans, each once, in the order met.
QList<Customer> instalmentCustomers(const QList<Instalment> &plans);

// What the plan card shows as paid: what the plan's items received.
double instalmentPaidAmount(const Instalment &plan);
// The plan's remainder: total less discount less received.
double instalmentRemainder(const Instalment &plan);

} // namespace kv
