#pragma once

// The stock ledger (cardex) of one product: every movement of its stock with the document
// that caused it, what went in or out and what remained, as a report grid. The ledger has no
// local copy: without the server the report says so, with Retry.

#include "features/feature_page.h"
#include "core/report_filter.h"
#include "features/shared_providers.h"
#include "models/cardex.h"
#include "models/field_filters.h"
#include "platform/state/providers.h"
#include "widgets/data_grid.h"

#include <memory>

namespace kv {

class PagedGridView;
class AppSettings;

// The one cardex filter of the run (cardexFilterProvider): the screens that open the report
// set its product.

QString cardexReportTitle();

// A ledger line as a grid row: all 23 cells, the currency columns shown or not.
GridRowData buildCardexGridRow(const CardexRow &line);
// The loaded line whose id is the row's "id" cell.
std::optional<CardexRow> findCardexRecordForRow(const QList<CardexRow> &loaded,
                                                const GridRowData &row);
// 20 columns; 23 with several currencies.
QList<GridColumn> cardexReportColumns(bool multiCurrency);

// The filter view: the range and the product.
ReportFilter cardexReportFilter();
// A confirmed filter view: page 0, its range, its product (0 when none).
void applyReportFilterToCardex(const ReportFilter &from, CardexFilter &to);

// Whether the ledger line's document is an invoice (Buy, Sell, RevertSell, RevertBuy, PreSell).
bool cardexLineIsInvoice(const CardexRow &line);

class CardexReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit CardexReportPage(const PageContext &context, QWidget *parent = nullptr);

    PagedGridView *frame() const { return m_frame; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    const QList<CardexRow> &loadedRecords() const { return m_state->loaded; }
    CardexFilter &cardexFilter() const;

    void refresh() override;

private:
    struct State
    {
        ReportFilter filter = cardexReportFilter();
        QPointer<FilterHolder<CardexFilter>> shared;
        CardexFilter own;
        QList<CardexRow> loaded;
        std::shared_ptr<AppSettings> settings;
        int generation = 0;
        CardexFilter &cardex() { return shared ? shared->value : own; }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    PagedGridView *m_frame = nullptr;
};

} // namespace kv
