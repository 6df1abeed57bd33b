#pragma once

// The received-cheque report of the route "chequeRecReport": the cheques as a report grid or
// as cards, a state filter and a search above the grid (the search goes to the server as
// "contain"), the filter dialog with the summary figures, and a row's view opening the cheque
// in its form.

#include "features/cheques/cheque_report.h"

namespace kv {

// The grid row of a received cheque, its state as the label of the moment.
GridRowData chequeRecGridRow(const ChequeRec &cheque);
// The grid's columns: the row actions, then the cheque's own; the customer id hidden.
QList<GridColumn> chequeRecColumns();

using ChequeRecReportState = ChequeReportState<ChequeRec>;

class ChequeRecReportPage : public ChequeReportPageOf<ChequeRec>
{
    Q_OBJECT

public:
    explicit ChequeRecReportPage(const PageContext &context, QWidget *parent = nullptr);
    // Under a host's section menu.
    ChequeRecReportPage(const PageContext &context, ChequeReportEmbedding embedding,
                        QWidget *parent = nullptr);
};

} // namespace kv
