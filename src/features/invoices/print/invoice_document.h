#pragma once

// The invoice printout: one order laid out by the current print template on A4, A5, the 80 mm
// or the 57 mm roll. A4 and A5 flow over pages with the header block and the page footer on
// each, the signatures and the footer text at the bottom of the last page; a roll is one page
// as tall as its content.

#include "features/invoices/print/print_pdf.h"
#include "models/order.h"

class QPagedPaintDevice;

namespace kv {

// The order the next invoice build prints; set by prepareInvoicePrint.
Order &currentPrintOrder();

enum class InvoiceLayoutKind { A4, Base, Roll };
// A4 the A4 layout, the 80 mm roll the roll layout, anything else the base (A5) layout.
InvoiceLayoutKind chooseInvoiceLayout(const PageFormat &format);
// A5, A4 and the 80 mm roll stay; any other format (the 57 mm roll, a printer's Letter) is
// the current template's format.
PageFormat normaliseInvoiceFormat(const PageFormat &format);
// The paper of a format: the 80 mm roll roll8cm, the 57 mm roll roll57, A4 a4, else a5.
PrintPageSize pageSizeOfFormat(const PageFormat &format);

// The height of a row of the items table: 30 on the 80 mm roll, the template's otherwise.
double invoiceRowHeight(InvoiceLayoutKind layout);
// The detail items shown below the table, in the columns they stand in: one column on the
// 80 mm roll, else one per non-empty position group (right, centre, left with "Template 1";
// left, centre, right otherwise). The "row" items stand above them, over the full width.
struct DetailInfoBlock
{
    QList<PrintTemplateSettings> rows;
    QList<QList<PrintTemplateSettings>> columns;
};
DetailInfoBlock detailInfoBlock(const InvoicePrintSettings &settings, bool roll);
// The shown columns of the items table with their widths, right to left as printed (the
// name column's width is 20 on the 80 mm roll).
QList<PrintColumn> invoiceTableColumns(const InvoicePrintSettings &settings, bool roll);
// The word above the header: "Invoice" and the kind's name; a PreSell's first header form
// has the kind's name alone.
QString invoiceTitle(const Order &order, bool firstForm);

// The invoice document of the order on the layout, by the current template.
PagedPrint invoicePagedPrint(const Order &order, InvoiceLayoutKind layout);
QByteArray renderInvoiceDocument(const Order &order, InvoiceLayoutKind layout);
// The builder of an invoice request: the format normalised, its paper written into the
// current template (it stays for later prints), and currentPrintOrder laid out on it.
QByteArray buildInvoicePdf(const PageFormat &format);
// The same drawn on a device (a printer), on the current template's paper.
bool paintInvoice(QPagedPaintDevice *device, const Order &order);

} // namespace kv
