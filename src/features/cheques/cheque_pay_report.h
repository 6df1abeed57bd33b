#pragma once

// The paid-cheque report of the route "chequePayReport": the cheques as a report grid, a state
// filter and a search above it (the search goes to the server as "contain"), and a row's view
// opening the cheque in its form.

#include "features/feature_page.h"
#include "models/cheque.h"
#include "models/field_filters.h"
#include "features/cheques/cheque_rec_report.h"
#include "widgets/data_grid.h"

class QComboBox;
class QLineEdit;

namespace kv {

class PagedGridView;

// The grid row of a paid cheque, its state as the label of the moment.
GridRowData chequePayGridRow(const ChequePay &cheque);
// The grid's columns: the row actions, then the cheque's own; the customer id hidden.
QList<GridColumn> chequePayColumns();

struct ChequePayReportState
{
    ChequePayListFilter filter;
    QList<ChequePay> loaded;
    // Bumped by each new filter: a page of an earlier one is not kept.
    int generation = 0;
};

class ChequePayReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit ChequePayReportPage(const PageContext &context, QWidget *parent = nullptr);

    ChequePayReportState &state() { return *m_state; }
    PagedGridView *frame() const { return m_frame; }
    QComboBox *stateFilter() const { return m_stateFilter; }
    QLineEdit *searchField() const { return m_search; }
    void refresh() override;

private:
    ChequePayReportState *m_state = nullptr;
    PagedGridView *m_frame = nullptr;
    QComboBox *m_stateFilter = nullptr;
    QLineEdit *m_search = nullptr;
};

} // namespace kv
