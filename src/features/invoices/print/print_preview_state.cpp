/*
 * Builds the printout as PDF bytes and carries out the preview's actions on them. The request,
 * fixed at construction, decides the papers offered and the first paper shown; setFormat changes
 * the latter. Each action builds the document afresh, passes the bytes to writeFile and reports
 * back in a PreviewActionResult. Saving and sharing both go through writeDocument and so replace
 * the same file, while the picture is built on the template's paper instead of the one shown.
 */
#include "features/invoices/print/print_preview_state.h"

#include "core/texts.h"
#include "features/invoices/print/print_pdf.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString cannotWrite(const QString &path, const QString &reason)
{
    return Tr {u"ناتوانرێت بنووسرێت: "_s, u"نوشتن ممکن نیست: "_s, u"Cannot write: "_s}.str() + path
        + u" ("_s + reason + u')';
}

// Empty bytes mean the build failed. They are turned away before the folder or file is touched, so
// an earlier file of that name survives.
PreviewActionResult writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + u'/' + name;
    if (bytes.isEmpty())
        return {false, path, Tr {u"هیچ بەڵگەیەک نییە"_s, u"سندی ساخته نشد"_s, u"No document was made"_s}};
    // A folder that cannot be made shows up as a failed open below.
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit, so a
    // failed open or a short write leaves the earlier document whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {false, path, cannotWrite(QDir::toNativeSeparators(path), file.errorString())};
    return {true, path, {}};
}

} // namespace

QList<PreviewFormat> previewFormats(TransTypePrint kind)
{
    const PreviewFormat a5 {u"A5"_s, pageFormatOf(PrintPageSize::a5)};
    if (kind == TransTypePrint::cash)
        return {a5};
    return {{u"8CM"_s, pageFormatOf(PrintPageSize::roll8cm)},
            {u"A4"_s, pageFormatOf(PrintPageSize::a4)},
            a5};
}

PageFormat pageFormatOfSize(PrintPageSize size)
{
    return pageFormatOf(size);
}

// Members are initialised in the order the class declares them, so m_request must stay declared
// ahead of m_formats and m_format, which read it. The parameter has been moved from by then and
// must not be used for them.
PrintPreviewPageState::PrintPreviewPageState(PrintRequest request)
    : documentsFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
    , picturesFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
    , openFile([](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
    , shareFile([](const QString &path) {
        // The desktop's way to pass a file on: its folder, opened by the system.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    })
    , m_request(std::move(request))
    , m_formats(previewFormats(m_request.kind))
    , m_format(pageFormatOfSize(m_request.pageSize))
{
}

// Takes any format, even one that m_formats does not list, and builds nothing itself.
void PrintPreviewPageState::setFormat(const PageFormat &format)
{
    m_format = format;
}

// The request's own build function wins over its paint function. With neither, the result is
// empty, which the actions report as a failure.
QByteArray PrintPreviewPageState::build(const PageFormat &format) const
{
    if (m_request.build)
        return m_request.build(format);
    if (!m_request.paint)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi one device unit is one point, so a margin of 10 points is 10 units for the
        // painter.
        writer.setResolution(72);
        // The painter may set a paper of its own; this is the one asked for. A roll gets
        // the height of an A4 page.
        const double height = std::isfinite(format.height) ? format.height
                                                           : pageFormatOf(PrintPageSize::a4).height;
        // The layout has to be set before painting begins, since the first page takes it then.
        // ExactMatch keeps the size as given instead of snapping it to a nearby standard one.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(format.width, height), QPageSize::Point,
                                                   QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait,
                                         QMarginsF(format.marginLeft, format.marginTop,
                                                   format.marginRight, format.marginBottom),
                                         QPageLayout::Point));
        m_request.paint(&writer);
    }
    return bytes;
}

bool PrintPreviewPageState::offersSettings() const
{
    return m_request.templatePaper && m_request.kind != TransTypePrint::cash;
}

PreviewActionResult PrintPreviewPageState::writeDocument() const
{
    return writeFile(documentsFolder, u"document.pdf"_s, build());
}

PreviewActionResult PrintPreviewPageState::saveAndOpen() const
{
    PreviewActionResult written = writeDocument();
    // An unset openFile skips the opening and still counts as success. When opening fails the path
    // is returned all the same, because the file is already written.
    if (written.ok && openFile && !openFile(written.path))
        return {false, written.path,
                Tr {u"ناتوانرێت بکرێتەوە: "_s, u"باز کردن ممکن نیست: "_s, u"Cannot open: "_s}.str()
                    + QDir::toNativeSeparators(written.path)};
    return written;
}

PreviewActionResult PrintPreviewPageState::share() const
{
    PreviewActionResult written = writeDocument();
    if (!written.ok)
        return written;
    const QString native = QDir::toNativeSeparators(written.path);
    // Unlike openFile, an unset shareFile is a failure. The handler gets the path with native
    // separators, while the result keeps the one with forward slashes.
    if (!shareFile || !shareFile(native))
        return {false, written.path,
                Tr {u"ناتوانرێت بنێردرێت: "_s, u"اشتراک ممکن نیست: "_s, u"Cannot share: "_s}.str() + native};
    return written;
}

PreviewActionResult PrintPreviewPageState::savePicture() const
{
    // A paper chosen with setFormat has no effect here. An empty PNG covers both a failed build
    // and bytes that are no PDF.
    const QByteArray png = pdfFirstPageToPng(build(currentPrintTemplate().pageFormat));
    if (png.isEmpty())
        return {false, {}, Tr {u"وێنە دروست نەکرا"_s, u"تصویر ساخته نشد"_s, u"No picture was made"_s}};
    return writeFile(picturesFolder, u"image.png"_s, png);
}

} // namespace kv
