#pragma once

// Whether Arabic-script text on a rasterised page stands with its letters joined: the word's
// ink on the page against the same word drawn by Qt as one shaped run, and drawn letter by
// letter (the isolated forms, which stand wider).

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QPdfWriter>
#include <QTest>

namespace kv::test {

// The text drawn by Qt right to left in the font at the size in points, on an image of that
// many dots to the inch; `joined` false draws each letter on its own.
inline QImage shapedRun(const QString &text, const QFont &font, double points, double dpi,
                        bool joined)
{
    QFont f = font;
    f.setPixelSize(qMax(1, qRound(points * dpi / 72)));
    const QFontMetricsF metrics(f);
    QImage image(QSize(int(metrics.horizontalAdvance(text) * 2) + 20, int(metrics.height()) + 10),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(f);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(Qt::RightToLeft);
    if (joined) {
        painter.drawText(QRectF(image.rect()), Qt::AlignCenter, text);
    } else {
        double x = image.width() - 10;
        for (const QChar c : text) {
            x -= metrics.horizontalAdvance(c);
            painter.drawText(QPointF(x, metrics.ascent() + 5), QString(c));
        }
    }
    return image;
}

// How wide the ink of an image is: from its first to its last dark column.
inline double inkOf(const QImage &image)
{
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    return last < first ? 0.0 : double(last - first + 1);
}

// Where the first match of a word stands on a page, in points; empty when it is not there.
inline QRectF wordOnPage(QPdfDocument &document, const QString &word, int page)
{
    QPdfSearchModel search;
    search.setDocument(&document);
    search.setSearchString(word);
    (void)QTest::qWaitFor([&search] { return search.rowCount({}) > 0; }, 3000);
    QRectF at;
    const QList<QPdfLink> found = search.resultsOnPage(page);
    if (!found.isEmpty())
        for (const QRectF &r : found.first().rectangles())
            at = at.united(r);
    return at;
}

struct ShapedCheck
{
    double onPage = 0;
    double shaped = 0;
    double loose = 0;
    // Nearer the shaped run than the loose letters, within a quarter of its width.
    bool joined() const
    {
        return onPage > 0 && qAbs(onPage - shaped) < qAbs(onPage - loose)
            && qAbs(onPage - shaped) / shaped < 0.25;
    }
    QString describe() const
    {
        return QStringLiteral("page %1 shaped %2 loose %3").arg(onPage).arg(shaped).arg(loose);
    }
};

// How tall the reader finds the word written alone in the font at the size in points: what a
// printout drawn smaller than its sizes (a wide table fitted to a roll) is measured against.
inline double readHeightAt(const QString &word, const QFont &font, double points)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(400, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont f = font;
        f.setPointSizeF(points);
        painter.setFont(f);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(QRectF(0, 0, 400, 100), Qt::AlignCenter, word);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return wordOnPage(document, word, 0).height();
}

// The word as it stands on the page drawn at `dpi` (`page` is that drawing), against the two
// runs of it in the font at the size it was printed at (the size in points, or smaller where
// the page was drawn smaller).
inline ShapedCheck checkShaped(QPdfDocument &document, const QImage &page, int pageIndex,
                               const QString &word, const QFont &font, double points, double dpi)
{
    ShapedCheck check;
    const QRectF at = wordOnPage(document, word, pageIndex);
    if (at.isEmpty())
        return check;
    const double alone = readHeightAt(word, font, points);
    const double printed = alone > 0 ? points * at.height() / alone : points;
    const double k = dpi / 72;
    check.onPage = inkOf(
        page.copy(QRectF(at.x() * k, at.y() * k, at.width() * k, at.height() * k).toAlignedRect()));
    check.shaped = inkOf(shapedRun(word, font, printed, dpi, true));
    check.loose = inkOf(shapedRun(word, font, printed, dpi, false));
    return check;
}

} // namespace kv::test
