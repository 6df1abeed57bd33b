/*
 * Forwards PDF calls to functions looked up by name in a separately loaded module. Each wrapper
 * resolves its entry on first use and returns an empty result when there is none.
 */
#include "platform/pdf_pages.h"

#include "platform/module_loader.h"

namespace kv {

namespace {

template<typename Entry>
Entry pdfEntry(const char *name)
{
    // The cast is unchecked: the type must match the exported function of that name.
    return reinterpret_cast<Entry>(moduleEntry("kv_pdf", name));
}

} // namespace

QImage renderPdfPage(const QByteArray &pdf, int page, double dpi)
{
    // Looked up once per run; a null result is kept too, so a failed load is not tried again.
    static const auto render = pdfEntry<KvRenderPdfPage>("kvRenderPdfPage");
    QImage image;
    if (!render || !render(&pdf, page, dpi, &image))
        return {};
    return image;
}

PdfPagesView createPdfPagesView(QObject *owner)
{
    static const auto create = pdfEntry<KvCreatePdfView>("kvCreatePdfView");
    PdfPagesView made;
    if (create)
        create(owner, &made.document, &made.view);
    return made;
}

bool loadPdfDocument(QPdfDocument *document, QIODevice *device)
{
    static const auto load = pdfEntry<KvLoadPdf>("kvLoadPdf");
    return document && load && load(document, device);
}

void closePdfDocument(QPdfDocument *document)
{
    static const auto close = pdfEntry<KvClosePdf>("kvClosePdf");
    if (document && close)
        close(document);
}

} // namespace kv
