// Printing over Qt PrintSupport, built as a module the application loads when the printers
// are first asked for.
#include "platform/printing.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

// The C linkage keeps the name unmangled for the lookup by text in printing.cpp. The cast there
// checks nothing, so the signature must stay equal to KvPrinterNames.
extern "C" Q_DECL_EXPORT void kvPrinterNames(QStringList *names)
{
    *names = QPrinterInfo::availablePrinterNames();
}

// Each page of the PDF drawn as a picture at the printer's resolution (at most 300 dpi): the
// print system gets what the preview showed.
extern "C" Q_DECL_EXPORT bool kvPrintPdf(const QByteArray *pdf, const QString *printerName,
                                         const QString *jobName, QWidget *parent, QString *error)
{
    // QBuffer needs a non-const array. The copy is declared before the buffer and the document, so
    // it outlives both.
    QByteArray bytes = *pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) {
        *error = u"The document cannot be read"_s;
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(*jobName);
    if (printerName->isEmpty()) {
        QPrintDialog dialog(&printer, parent);
        // Leaves *error untouched: an empty reason is how callers tell a cancel from a failure.
        if (dialog.exec() != QDialog::Accepted)
            return false;
    } else {
        printer.setPrinterName(*printerName);
        if (!printer.isValid()) {
            *error = u"The printer %1 cannot be used"_s.arg(*printerName);
            return false;
        }
    }
    const QSizeF first = document.pagePointSize(0);
    // The size comes from the first page alone and is set before painting begins, so that it holds
    // from the first sheet.
    printer.setPageSize(QPageSize(first, QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = u"The printer %1 does not take the job"_s.arg(printer.printerName());
        return false;
    }
    // PDF sizes are in points, 72 to the inch. A page 595 points wide on a 1200 dpi printer is
    // capped at 300 dpi and drawn 595 * 300 / 72 = 2479 pixels wide.
    const double dpi = qMin(300, printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        // The painter's begin has already opened the first sheet.
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        const QImage image = document.render(
            page, QSize(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72)));
        // The picture fills the width and its height follows in proportion. qMax avoids a division
        // by zero when rendering gave a null image.
        const QRectF target = painter.viewport();
        painter.drawImage(QRectF(target.topLeft(), QSizeF(target.width(),
                                                          target.width() * image.height() / qMax(1, image.width()))),
                          image);
    }
    return painter.end();
}
