// Reading and showing PDF pages over Qt PDF, built as a module the application loads with the
// first PDF it reads or shows.
#include "platform/pdf_pages.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>

extern "C" Q_DECL_EXPORT bool kvRenderPdfPage(const QByteArray *pdf, int page, double dpi,
                                              QImage *image)
{
    // QBuffer takes a non-const array; the copy shares the bytes, so none are duplicated.
    QByteArray copy = *pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer and so destroyed before it, since the document reads from it.
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || page < 0
        || page >= document.pageCount())
        return false;
    // Page sizes are in points, 72 to the inch: 595 by 842 at 144 dpi gives 1190 by 1684 pixels.
    const QSizeF points = document.pagePointSize(page);
    *image = document.render(
        page, QSize(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72)));
    return !image->isNull();
}

extern "C" Q_DECL_EXPORT void kvCreatePdfView(QObject *owner, QPdfDocument **document,
                                              QWidget **view)
{
    // The view has no parent, so the caller must take it over; the document belongs to the owner.
    auto *pages = new QPdfView;
    *document = new QPdfDocument(owner);
    pages->setPageMode(QPdfView::PageMode::MultiPage);
    pages->setZoomMode(QPdfView::ZoomMode::FitInView);
    pages->setDocument(*document);
    *view = pages;
}

extern "C" Q_DECL_EXPORT bool kvLoadPdf(QPdfDocument *document, QIODevice *device)
{
    document->load(device);
    // The status is read right after the load, so anything but Ready at that moment counts as
    // failure.
    return document->status() == QPdfDocument::Status::Ready;
}

extern "C" Q_DECL_EXPORT void kvClosePdf(QPdfDocument *document)
{
    document->close();
}
