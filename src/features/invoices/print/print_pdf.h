#pragma once

// The page machinery every printout of the invoices shares: rich-text blocks laid out in
// points, right to left in the print font, on pages of a fixed size with a header and a
// footer on each page, or on one roll page as tall as its content; written as a PDF, drawn on
// any paged device (a printer), and rasterised back for a picture.

#include "models/invoice_print_settings.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace kv {

// The page theme of a document: the format, the margins the content keeps to, the fonts and
// the direction of the text.
struct PrintPageTheme
{
    PageFormat format;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
    QFont regularFont;
    QFont boldFont;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    bool landscape = false;
    bool operator==(const PrintPageTheme &) const = default;
};

// The invoice's theme: the format unchanged, the current template's side margins, 10 points
// at top and bottom, right to left.
PrintPageTheme buildInvoicePageTheme(const PageFormat &format, const QFont &regular,
                                     const QFont &bold);

// A document in rich text (Qt's HTML subset; sizes in "px" are points here). The header and
// footer are made for each page with its number (from 1) and the number of pages.
struct PagedPrint
{
    PrintPageTheme theme;
    QString title;
    QString creator;
    std::function<QString(int page, int pages)> header;
    std::function<QString(int page, int pages)> footer;
    QString body;
    // Drawn at the bottom of the last page's body (on one more page when the body leaves no
    // room for it); on a roll page it follows the body.
    QString lastPageFoot;
    // Pictures the blocks name as <img src="name">.
    QHash<QString, QImage> images;
};

// The pages a document comes to on its theme's format: one for an unbounded height.
int pagedPrintPageCount(const PagedPrint &print);
// Draws the document on the device, setting the device's page layout first (a roll page is
// as tall as its content). False when the device cannot be painted on.
bool paintPagedPrint(QPagedPaintDevice *device, const PagedPrint &print);
// The document as PDF bytes.
QByteArray renderPagedPrintPdf(const PagedPrint &print);

// Writes the exact page size over the whole points the PDF writer gives each page.
void exactMediaBoxes(QByteArray &pdf, const QSizeF &points);

// The first page of a PDF rasterised at the given dots per inch (72: one pixel a point);
// a null image when the bytes are no PDF.
QImage pdfPageImage(const QByteArray &pdf, int page = 0, double dpi = 72);
// The first page as PNG bytes at 72 dpi; empty when the bytes are no PDF.
QByteArray pdfFirstPageToPng(const QByteArray &pdf);

// Text made safe to stand in rich text.
QString printEscaped(const QString &text);
// The print font of the run: the profile's print font, else the interface's.
QFont printRegularFont();
QFont printBoldFont();
QString printFontFamily();

} // namespace kv
