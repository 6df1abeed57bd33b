#pragma once

// The paid-cheque report of the route "chequePayReport": the cheques as a report grid or
// as cards, a state filter and a search above the grid (the search goes to the server as
// "contain"), the filter dialog with the summary figures, and a row's view opening the cheque
// in its form.

#include "features/cheques/cheque_report.h"

namespace kv {

// The grid row of a paid cheque, its state as the label of the moment.
GridRowData chequePayGridRow(const ChequePay &cheque);
// The grid's columns: the row actions, then the cheque's own; the customer id hidden.
QList<GridColumn> chequePayColumns();

using ChequePayReportState = ChequeReportState<ChequePay>;

class ChequePayReportPage : public ChequeReportPageOf<ChequePay>
{
    Q_OBJECT

public:
    explicit ChequePayReportPage(const PageContext &context, QWidget *parent = nullptr);
    // Under a host's section menu.
    ChequePayReportPage(const PageContext &context, ChequeReportEmbedding embedding,
                        QWidget *parent = nullptr);
};

} // namespace kv
