#include "features/invoices/print/print_pdf.h"

#include "core/language_profile.h"
#include "platform/pdf_pages.h"
#include "widgets/print_assets.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <QUrl>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A page is never taller than this: a roll receipt of any length still fits a PDF page.
constexpr double kTallestPage = 14400;

double contentWidth(const PrintPageTheme &t)
{
    return qMax(1.0, t.format.width - t.marginLeft - t.marginRight);
}

bool unbounded(const PrintPageTheme &t)
{
    return !std::isfinite(t.format.height);
}

std::unique_ptr<QTextDocument> laidOut(const QString &html, const PagedPrint &print)
{
    const PrintPageTheme &theme = print.theme;
    auto doc = std::make_unique<QTextDocument>();
    for (auto it = print.images.constBegin(); it != print.images.constEnd(); ++it)
        doc->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    doc->setDocumentMargin(0);
    QFont font = theme.regularFont;
    font.setPixelSize(9); // one pixel is one point here; the blocks set their own sizes
    doc->setDefaultFont(font);
    QTextOption option;
    option.setTextDirection(theme.direction);
    option.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(option);
    doc->setDefaultStyleSheet(u"table { border-collapse: collapse; }"_s);
    doc->setHtml(html);
    doc->setTextWidth(contentWidth(theme));
    return doc;
}

double heightOf(const QTextDocument &doc)
{
    return std::ceil(doc.documentLayout()->documentSize().height());
}

// Where the content of a document ends: the empty paragraph a document keeps after its last
// table takes no room of its own.
double contentBottom(const QTextDocument &doc)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QTextBlock last = doc.lastBlock();
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    if (last.length() <= 1 && !frames.isEmpty()
        && frames.last()->lastPosition() + 1 >= last.position())
        return std::ceil(layout->frameBoundingRect(frames.last()).bottom());
    return std::ceil(layout->blockBoundingRect(last).bottom());
}

// The parts of a document laid out for its pages.
struct Layout
{
    std::unique_ptr<QTextDocument> body;
    std::unique_ptr<QTextDocument> foot; // the last page's foot, when there is one
    double headerHeight = 0;
    double footerHeight = 0;
    double footHeight = 0;
    double bodyHeight = 0; // of one page; the whole body on a roll
    double pageHeight = 0;
    int pages = 1;
    // A body wider than the page (a grid of many columns) is laid out as wide as it needs
    // and drawn smaller, so that nothing is cut off at the edge.
    double scale = 1;
};

Layout layOut(const PagedPrint &print)
{
    const PrintPageTheme &t = print.theme;
    Layout l;
    if (print.header)
        l.headerHeight = heightOf(*laidOut(print.header(1, 1), print));
    if (print.footer)
        l.footerHeight = heightOf(*laidOut(print.footer(1, 1), print));
    l.body = laidOut(print.body, print);
    const double width = contentWidth(t);
    const double ideal = std::ceil(l.body->idealWidth());
    if (ideal > width + 0.5) {
        l.body->setTextWidth(ideal);
        l.scale = width / ideal;
    }
    if (!print.lastPageFoot.isEmpty()) {
        l.foot = laidOut(print.lastPageFoot, print);
        l.footHeight = contentBottom(*l.foot);
    }
    if (unbounded(t)) {
        l.bodyHeight = heightOf(*l.body) * l.scale;
        l.pageHeight = qMin(kTallestPage,
                            t.marginTop + l.headerHeight + l.bodyHeight + l.footHeight
                                + l.footerHeight + t.marginBottom);
        return l;
    }
    l.pageHeight = t.format.height;
    l.bodyHeight = qMax(40.0, t.format.height - t.marginTop - t.marginBottom - l.headerHeight
                                  - l.footerHeight);
    const double pageBody = l.bodyHeight / l.scale;
    l.body->setPageSize(QSizeF(l.body->textWidth(), pageBody));
    l.pages = qMax(1, l.body->pageCount());
    if (l.foot) {
        // Where the body ends on its last page; the foot takes one more page when it would
        // stand over it.
        const double used = (contentBottom(*l.body) - (l.pages - 1) * pageBody) * l.scale;
        if (used + l.footHeight > l.bodyHeight)
            ++l.pages;
    }
    return l;
}

void drawAt(QPainter &painter, QTextDocument &doc, double x, double y)
{
    painter.save();
    painter.translate(x, y);
    doc.drawContents(&painter);
    painter.restore();
}

} // namespace

PrintPageTheme buildInvoicePageTheme(const PageFormat &format, const QFont &regular,
                                     const QFont &bold)
{
    const InvoicePrintSettings &t = currentPrintTemplate();
    PrintPageTheme theme;
    theme.format = format;
    theme.marginLeft = t.inviceMarginL;
    theme.marginTop = 10;
    theme.marginRight = t.inviceMarginR;
    theme.marginBottom = 10;
    theme.regularFont = regular;
    theme.boldFont = bold;
    theme.direction = Qt::RightToLeft;
    theme.landscape = std::isfinite(format.height) && format.width > format.height;
    return theme;
}

int pagedPrintPageCount(const PagedPrint &print)
{
    return layOut(print).pages;
}

bool paintPagedPrint(QPagedPaintDevice *device, const PagedPrint &print)
{
    const PrintPageTheme &t = print.theme;
    Layout l = layOut(print);
    // In millimetres: a size in points is kept in whole points, 80 mm would print 227 wide.
    const QPageLayout layout(QPageSize(QSizeF(t.format.width, l.pageHeight) * (25.4 / 72),
                                       QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    device->setPageLayout(layout);
    QPainter painter(device);
    if (!painter.isActive())
        return false;
    // The layout is in points; the device may have more dots to the inch.
    const double scale = device->logicalDpiX() / 72.0;
    painter.scale(scale, scale);
    for (int page = 0; page < l.pages; ++page) {
        if (page > 0)
            device->newPage();
        double y = t.marginTop;
        if (print.header) {
            auto header = laidOut(print.header(page + 1, l.pages), print);
            drawAt(painter, *header, t.marginLeft, y);
        }
        y += l.headerHeight;
        painter.save();
        painter.translate(t.marginLeft, y);
        painter.scale(l.scale, l.scale);
        const double pageBody = l.bodyHeight / l.scale; // in the body's own units
        painter.translate(0, -page * pageBody);
        l.body->drawContents(&painter, QRectF(0, page * pageBody, l.body->textWidth(), pageBody));
        painter.restore();
        if (l.foot && page == l.pages - 1)
            drawAt(painter, *l.foot, t.marginLeft,
                   unbounded(t) ? y + l.bodyHeight : y + l.bodyHeight - l.footHeight);
        y += l.bodyHeight + (unbounded(t) ? l.footHeight : 0);
        if (print.footer) {
            auto footer = laidOut(print.footer(page + 1, l.pages), print);
            drawAt(painter, *footer, t.marginLeft, y);
        }
    }
    return true;
}

QByteArray renderPagedPrintPdf(const PagedPrint &print)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(print.title);
        writer.setCreator(print.creator);
        paintPagedPrint(&writer, print);
    }
    const Layout l = layOut(print);
    exactMediaBoxes(bytes, QSizeF(print.theme.format.width, l.pageHeight));
    return bytes;
}

void exactMediaBoxes(QByteArray &pdf, const QSizeF &points)
{
    // The writer gives each page its size in whole points ("227.000000" for 80 mm). The exact
    // figures written in the same number of characters leave every offset of the file as it
    // was; a size whose whole part would change length is left as written.
    static const QRegularExpression box(uR"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"_s);
    const QString text = QString::fromLatin1(pdf);
    QList<std::pair<qsizetype, QByteArray>> edits;
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int part = 1; part <= 2; ++part) {
            const QByteArray written = m.captured(part).toLatin1();
            const QByteArray exact = QByteArray::number(part == 1 ? points.width() : points.height(), 'f',
                                                        qMax(0, int(written.size() - written.indexOf('.') - 1)));
            if (exact.size() == written.size())
                edits.append({m.capturedStart(part), exact});
        }
    }
    for (const auto &[at, exact] : edits)
        pdf.replace(at, exact.size(), exact);
}

QImage pdfPageImage(const QByteArray &pdf, int page, double dpi)
{
    const QImage image = renderPdfPage(pdf, page, dpi);
    if (image.isNull())
        return {};
    // Paper is white where the page draws nothing.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper;
}

QByteArray pdfFirstPageToPng(const QByteArray &pdf)
{
    const QImage image = pdfPageImage(pdf, 0, 72);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString printEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString printFontFamily()
{
    const PrintAssets &assets = printAssets();
    if (!assets.fontPath.isEmpty() && !assets.regularFont.family().isEmpty())
        return assets.regularFont.family();
    // Not loaded yet (a print before the sign-in's loading ended): the profile's file.
    static QHash<QString, QString> added;
    const QString path = printFontFile(currentProfile());
    if (path.isEmpty())
        return interfaceFontFamily();
    auto found = added.constFind(path);
    if (found == added.constEnd())
        found = added.insert(path, QFontDatabase::applicationFontFamilies(
                                       QFontDatabase::addApplicationFont(path))
                                       .value(0));
    return found->isEmpty() ? interfaceFontFamily() : *found;
}

QFont printRegularFont()
{
    return QFont(printFontFamily());
}

QFont printBoldFont()
{
    QFont font(printFontFamily());
    font.setBold(true);
    return font;
}

} // namespace kv
