#pragma once

// The table of the buyer's instalments at the end of an invoice printout: the amount, the due
// date and an empty description for each instalment, with a grey bold header row, black
// borders of 0.7 points and cells of a least height.

#include "models/instalment.h"
#include "models/invoice_print_settings.h"

namespace kv {

// The header row's titles, in table order: "Amount Instalment", "expireyDate", "Description".
QStringList instalmentPrintTitles();
// The texts of an instalment's cells: the amount without a currency symbol and never in the
// compact form, the due date, and nothing.
QStringList instalmentPrintCells(const InstalmentItem &item);
// The least height of a cell: 30 points on the 80 mm roll, the template's row height on any
// other paper.
double instalmentPrintCellHeight(const PageFormat &format, double rowHeight);
// The table as the printout's rich text, its columns laid out right to left as printed;
// empty without instalments.
QString instalmentPrintTable(const QList<InstalmentItem> &items, double cellFontSize,
                             double cellHeight);

} // namespace kv
