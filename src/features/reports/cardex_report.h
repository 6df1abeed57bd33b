#pragma once

// The stock ledger (cardex) of one product: every movement of its stock with the document
// that caused it, what went in or out and what remained, as a report grid or as cards. A line
// opens its document: the invoice, or the wastage entry. The ledger has no local copy: without
// the server the report says so, with Retry, in the grid and the cards alike.

#include "features/feature_page.h"
#include "core/report_filter.h"
#include "features/shared_providers.h"
#include "features/reports/report_card_list.h"
#include "models/cardex.h"
#include "models/enums.h"
#include "models/field_filters.h"
#include "platform/state/providers.h"
#include "widgets/data_grid.h"

#include <memory>

class QStackedWidget;

namespace kv {

class PagedGridView;
class AppSettings;
class ReportCardPage;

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
// Whether it is a wastage entry (Wastages, ContrastPositive, ContrastNegative, WastageSell,
// WastageNonSell, Use, UseInProduction).
bool cardexLineIsWastage(const CardexRow &line);

// What a line's command opens. View shows an invoice's detail and nothing else; edit (the
// card's open) opens an invoice on the desk or a wastage entry in its screen. Nothing for
// other kinds.
enum class CardexLineTarget { None, InvoiceDetail, InvoiceEdit, Wastage };
enum class CardexLineCommand { View, Edit };
CardexLineTarget cardexLineTarget(const CardexRow &line, CardexLineCommand command);

// The wastage entry of the id in the wastage screen, once loaded; false when it could not be.
QCoro::Task<bool> openWastageOfCardexLine(PageContext context, qint64 wastageId);

// The ledger's card list: 20 lines a page, each page written into the filter (page and take)
// before it is asked.
using CardexCardList = ReportCardList<CardexRow>;

class CardexReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit CardexReportPage(const PageContext &context, QWidget *parent = nullptr);

    PagedGridView *frame() const { return m_frame; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    const QList<CardexRow> &loadedRecords() const { return m_state->loaded; }
    CardexFilter &cardexFilter() const;
    CardexCardList *cards() const { return m_cards; }
    ReportCardPage *cardPage() const { return m_cardPage; }
    bool showsGrid() const;
    ListViewMode mode() const { return m_state->mode; }
    // The View entry of either view.
    void toggleView();
    // The cards' Filters: the dialog, then the cards from page 1 whatever its answer.
    QCoro::Task<void> runCardFilters();
    // What a line's command opens, run: view, edit (and the card's open).
    void runLineCommand(const CardexRow &line, CardexLineCommand command);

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
        ListViewMode mode = ListViewMode::TABLE;
        CardexFilter &cardex() { return shared ? shared->value : own; }
    };
    QCoro::Task<bool> openFilterDialog(QWidget *host);
    void showMode();

    std::shared_ptr<State> m_state = std::make_shared<State>();
    ListViewMode *m_keptMode = nullptr;
    PagedGridView *m_frame = nullptr;
    QStackedWidget *m_views = nullptr;
    ReportCardPage *m_cardPage = nullptr;
    CardexCardList *m_cards = nullptr;
};

} // namespace kv
