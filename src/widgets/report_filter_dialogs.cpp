/*
 * Runs a report's form in a filter box and, once the user confirms, copies the form's range and
 * customer into whichever filters the caller passed. The copy comes before the reload, because the
 * figures are looked up by the new filter. The functions are coroutines that go on after the
 * dialog closes, so the form and the filters given as pointers must still exist then.
 */
#include "widgets/report_filter_dialogs.h"

#include "api/statistics_source.h"
#include "platform/state/provider_container.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_view.h"

namespace kv {

void StatisticsReload::operator()(const StatisticsFilter &filter) const
{
    // The provider is chosen by the filter's value, so the filter must already hold its new
    // contents. Both parts are optional and run in this order.
    if (scope)
        scope->invalidate(statisticsResultProvider()(filter));
    if (then)
        then(filter);
}

namespace {

void copyRangeAndCustomer(const ReportFilter &from, StatisticsFilter &to)
{
    to.range = from.dateRange;
    // No customer becomes 0, which clears an earlier customer in the target instead of keeping it.
    to.customerRef = from.customerId.value_or(0);
    to.customerName = from.customerName;
}

} // namespace

QCoro::Task<bool> showReportFilterDialog(QWidget *context, ReportView *form,
                                         StatisticsFilter *statistics, StatisticsReload reload)
{
    // This points at the form's own filter, so after the await it reads what the fields wrote
    // meanwhile.
    ReportFilter *filter = &form->filter();
    const bool confirmed = co_await showFilterDialog(context, form, FilterBoxKind::Responsive);
    if (confirmed && statistics) {
        copyRangeAndCustomer(*filter, *statistics);
        reload(*statistics);
    }
    co_return confirmed;
}

QCoro::Task<bool> showChequeReportFilterDialog(QWidget *context, ReportView *form,
                                               StatisticsFilter *statistics,
                                               StatisticsReload reload)
{
    co_return co_await showReportFilterDialog(context, form, statistics, std::move(reload));
}

QCoro::Task<bool> showInOutReportFilterDialog(QWidget *context, ReportView *form,
                                              StatisticsFilter *statistics, InOutListFilter *list,
                                              std::optional<qint64> subRef,
                                              TransListFilter *history, StatisticsReload reload)
{
    ReportFilter *filter = &form->filter();
    const bool confirmed = co_await showFilterDialog(context, form, FilterBoxKind::TwoThirds);
    if (!confirmed)
        co_return false;
    // The reload's callback runs before the list and history filters below are written, so it
    // still finds their old values.
    if (statistics) {
        copyRangeAndCustomer(*filter, *statistics);
        reload(*statistics);
    }
    if (list) {
        list->page = 0;
        list->dateRange = filter->dateRange;
        list->customerRef = filter->customerId.value_or(0);
        list->subref = subRef.value_or(0);
    }
    if (history)
        history->dateRange = filter->dateRange;
    co_return true;
}

QCoro::Task<bool> showOrderItemsReportFilterDialog(QWidget *context, ReportView *form)
{
    co_return co_await showFilterDialog(context, form, FilterBoxKind::Responsive);
}

} // namespace kv
