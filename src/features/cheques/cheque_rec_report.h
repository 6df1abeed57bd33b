#pragma once

// The received-cheque report of the route "chequeRecReport": the cheques as a report grid, a
// state filter and a search above it (the search goes to the server as "contain"), and a row's
// view opening the cheque in its form.

#include "features/feature_page.h"
#include "models/cheque.h"
#include "models/field_filters.h"
#include "widgets/data_grid.h"

class QComboBox;
class QStackedWidget;
class QLineEdit;

namespace kv {

class PagedGridView;

// The date of a grid cell: Jalali under the Persian profile, "yyyy-MM-dd" otherwise; empty for
// none.
QString chequeDateText(const std::optional<DateTime> &date);
// The grid row of a received cheque, its state as the label of the moment.
GridRowData chequeRecGridRow(const ChequeRec &cheque);
// The grid's columns: the row actions, then the cheque's own; the customer id hidden.
QList<GridColumn> chequeRecColumns();

struct ChequeRecReportState
{
    ChequeRecListFilter filter;
    QList<ChequeRec> loaded;
    // Bumped by each new filter: a page of an earlier one is not kept.
    int generation = 0;
};

class ChequeRecReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit ChequeRecReportPage(const PageContext &context, QWidget *parent = nullptr);

    ChequeRecReportState &state() { return *m_state; }
    PagedGridView *frame() const { return m_frame; }
    QComboBox *stateFilter() const { return m_stateFilter; }
    QLineEdit *searchField() const { return m_search; }
    void refresh() override;
    // "View": between the grid and the cheques as cards.
    void toggleView();
    bool showsCards() const;
    QWidget *cards() const { return m_cards; }

private:
    void showCards();

    ChequeRecReportState *m_state = nullptr;
    PagedGridView *m_frame = nullptr;
    QComboBox *m_stateFilter = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_cards = nullptr;
};

} // namespace kv
