#pragma once

// Distributions (settlements of kind Distribution) as the distribution list and the
// distribution editor show them: the list's process-wide filter, its status tabs, its grid
// rows and the page of documents a load asks for; the editor's line rows; who may write a
// distribution; and the distributor of a stored one, which is the account of its creatorRef.

#include "api/accounting_operations.h"
#include "features/feature_pages.h"
#include "features/shared_providers.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/customer.h"
#include "models/settle.h"
#include "widgets/data_grid.h"

#include <QCoroTask>

namespace kv {

// The filter of the distribution list for the whole run; its first value has no distributor.
extern const ChangeNotifierProvider<FilterHolder<DocListFilter>> distributionListFilterProvider;

// The status entries of the list's menu, with their tab index.
enum class DistributionTab { All = 0, InProgress = 1, Send = 2, Delivered = 3, Archive = 5 };

// In the menu's order; Delivered only in the Persian edition ("fa").
QList<DistributionTab> distributionTabs(const QString &editionCode);
QString distributionTabLabel(DistributionTab tab);
// The statuses the tab lists; All lists every status (none sent).
QList<qint64> distributionTabStates(DistributionTab tab);

// The display name of a distribution's status, "NONE" … "archive"; the number as text outside
// the five.
QString distributionStateLabel(qint64 statusRef);
// The display name of a line's delivery state, "NONE", "Delivered", "returned".
QString distributionItemStateLabel(qint64 statusRef);

struct DistributionGridState
{
    int tabIndex = 0;
    // The documents loaded so far, in the grid's order; the row actions find theirs here.
    QList<Doc> loaded;
    // Bumped by every reload: a page of an earlier one is not kept.
    int generation = 0;

    // The tab highlighted, the filter's statuses those of the tab, its distributor dropped
    // (the name stays for the filter panel).
    void selectTab(DocListFilter &filter, DistributionTab tab);
    std::optional<Doc> findLoaded(qint64 id) const;
};

// The filter a page of the list is asked with: the page, the take, the kind Distribution alone.
DocListFilter distributionPageFilter(DocListFilter filter, int page, int take);

// The list's nine columns and the row of one document.
QList<GridColumn> distributionListColumns();
GridRowData buildDistributionGridRow(const Doc &doc);

// The editor's line columns and the row of one line, keyed "line id-journal line id-row".
QList<GridColumn> distributionLineColumns();
GridRowData distributionLineGridRow(const SettleItem &item);
QString distributionLineKey(const SettleItem &item);

// The filter panel's distributor: the customer's name and account, or none (name "", id 0).
void setDistributionFilterDistributor(DocListFilter &filter, const std::optional<Customer> &customer,
                                      QString *name);
// The panel's date range: all clears both ends, any other ends on the last instant of its day.
void setDistributionFilterRange(DocListFilter &filter, DateTime start, DateTime end,
                                DateRangeType type);

// Save needs Create for a new distribution, Update for a stored one; Delete needs Delete.
bool maySaveDistribution(const UserAccess &access, const Settle &distribution);
bool mayDeleteDistribution(const UserAccess &access);
// The buttons of a list row: open, and delete for whom may delete.
GridRowActions buildDistributionRowActions(const UserAccess &access);

// The header as Save sends it: the distributor's account in creatorRef, the kind Distribution.
Settle distributionToSave(Settle distribution, const Account &distributor);

// A stored distribution into the edited header, its distributor the account of its creatorRef
// (an empty account for none); published as GET.
QCoro::Task<ApiResult<Settle>> loadDistribution(ProviderContainer &scope, qint64 id);
// A new, empty distribution with no distributor.
void startNewDistribution(ProviderContainer &scope);

// The first journal line of each invoice; an invoice whose lines cannot be read or are empty
// is left out and its id named in `skipped`.
QCoro::Task<QList<Trans>> invoiceLines(ProviderContainer &scope, const QList<Order> &invoices,
                                       QList<qint64> *skipped);

} // namespace kv
