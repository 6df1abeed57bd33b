#pragma once

// A data grid printed as a table on A4: its visible columns, its rows after the filter (or
// the rows ticked, when any is), numbered from 1, under a title, with "# page/pages" and the
// print time at the foot of every page.

#include "features/feature_pages.h"
#include "features/invoices/print/print_pdf.h"
#include "features/route_extras.h"
#include "widgets/data_grid.h"

#include <QCoroTask>

namespace kv {

// One cell of the printout; none prints as an empty cell.
using GridPrintCell = std::optional<QString>;

struct GridPdfDocument
{
    QString title;
    QString creator = QStringLiteral("KelvoranApp");
    PageFormat format; // A4, swapped for landscape
    QList<GridColumn> columns;
    QList<QList<GridPrintCell>> rows;
    double fontSize = 9;
    bool portrait = true;
};

// The columns a printout shows: those not hidden, in the grid's order, without the check-box
// and drag-handle columns that draw no text.
QList<GridColumn> visibleGridColumns(const DataGrid &grid);
// The rows as texts: the rows that pass the filter (an empty table when none does), or the
// ticked ones when any is; a column without a field prints the row's number from 1.
QList<QList<GridPrintCell>> gridRowsToStringTable(const DataGrid &grid);
// A4 with 2 cm margins, width and height swapped for landscape.
PageFormat gridPrintFormat(bool portrait);
// The table font size: the preference "tablePrintFont", 9 when absent.
double loadTablePrintFont(ProviderContainer &scope);

GridPdfDocument gridPdfDocument(const DataGrid &grid, const QString &title, bool portrait,
                                double fontSize);
PagedPrint gridPagedPrint(const GridPdfDocument &document);
QByteArray renderGridPdfDocument(const GridPdfDocument &document);
// The footer's print time: Jalali "Y/m/d H:i" for the Persian profile, else "yyyy-MM-dd H:m".
QString gridPrintTime();

// The request of a grid printout: A4, kind order, its rows read again at each build.
PrintRequest gridPrintRequest(DataGrid *grid, const QString &title, bool portrait, double fontSize);
// Opens the preview of the grid's printout; completes when it closes.
QCoro::Task<void> printGridReportPdf(DataGrid *grid, PageContext context, QString title,
                                     bool portrait = true);

} // namespace kv
