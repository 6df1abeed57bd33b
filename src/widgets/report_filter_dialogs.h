#pragma once

// The filter dialogs of the report grids: the report's form in the filter box, and what a
// confirmed dialog copies into the filters of the screen that opened it. A dismissed dialog
// copies nothing; what the form's fields wrote stays in its ReportFilter.

#include "models/field_filters.h"
#include "models/list_filters.h"
#include "models/statistics.h"

#include <QCoroTask>
#include <functional>
#include <type_traits>

class QWidget;

namespace kv {

class ProviderContainer;
class ReportView;

// What a confirmed dialog does once it changed the screen's statistics filter: the figures of
// that filter in the screen's scope (statisticsResultProvider) are loaded again, so whatever
// watches them follows, and then `then` runs with the filter.
struct StatisticsReload
{
    ProviderContainer *scope = nullptr;
    std::function<void(const StatisticsFilter &)> then;

    StatisticsReload() = default;
    template<typename F>
        requires std::is_invocable_v<F, const StatisticsFilter &>
    StatisticsReload(F after)
        : then(std::move(after))
    {
    }
    StatisticsReload(ProviderContainer *figures,
                     std::function<void(const StatisticsFilter &)> after = {})
        : scope(figures)
        , then(std::move(after))
    {
    }
    void operator()(const StatisticsFilter &filter) const;
};

// The cheque grids' dialog (responsive box): confirmed, the statistics filter takes the
// report's range and customer (0 when none) and its figures reload. The answer.
QCoro::Task<bool> showReportFilterDialog(QWidget *context, ReportView *form,
                                         StatisticsFilter *statistics, StatisticsReload reload = {});
QCoro::Task<bool> showChequeReportFilterDialog(QWidget *context, ReportView *form,
                                               StatisticsFilter *statistics,
                                               StatisticsReload reload = {});
// The income-and-expense dialog (two thirds of the screen): as above, then its list filter
// takes page 0, the range, the customer and the page control's sub-reference (0 when none),
// and the history list filter the range. The caller reloads its list.
QCoro::Task<bool> showInOutReportFilterDialog(QWidget *context, ReportView *form,
                                              StatisticsFilter *statistics, InOutListFilter *list,
                                              std::optional<qint64> subRef,
                                              TransListFilter *history,
                                              StatisticsReload reload = {});
// The order-item reports' dialog: only the answer; the report's own apply copies.
QCoro::Task<bool> showOrderItemsReportFilterDialog(QWidget *context, ReportView *form);

} // namespace kv
