#pragma once

// Reading and showing the pages of a PDF. Qt PDF (and the PDF engine under it) lives in a
// module of its own, loaded with the first PDF read or shown: every start would otherwise load
// it, and the first frame shows no PDF.

#include <QByteArray>
#include <QImage>

class QIODevice;
class QObject;
class QPdfDocument;
class QWidget;

namespace kv {

// The page of the PDF drawn at the given dots per inch, on a transparent ground; a null image
// when the module, the bytes or the page fails.
QImage renderPdfPage(const QByteArray &pdf, int page, double dpi);

// A document owned by `owner` and a view of its pages (one under the other, each fitted to the
// view's width) for a page to hold; both null when the module cannot be loaded.
struct PdfPagesView
{
    QPdfDocument *document = nullptr;
    QWidget *view = nullptr;
};
PdfPagesView createPdfPagesView(QObject *owner);

// Loads the document from the open device, which must outlive it; whether it is ready.
bool loadPdfDocument(QPdfDocument *document, QIODevice *device);
void closePdfDocument(QPdfDocument *document);

} // namespace kv

// What the module exports: the page drawn into *image (false when it cannot be); a document
// and its view; the document loaded (whether it is ready) or closed.
using KvRenderPdfPage = bool (*)(const QByteArray *pdf, int page, double dpi, QImage *image);
using KvCreatePdfView = void (*)(QObject *owner, QPdfDocument **document, QWidget **view);
using KvLoadPdf = bool (*)(QPdfDocument *document, QIODevice *device);
using KvClosePdf = void (*)(QPdfDocument *document);
