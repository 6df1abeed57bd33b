#pragma once

// Whether Arabic-script text on a rasterised page stands with its letters joined: the word's
// ink on the page against the same word drawn by Qt as one shaped run, and drawn letter by
// letter (the isolated forms, which stand wider).

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QTest>

namespace kv::test {

// The text drawn by Qt right to left in the font at the size in points, on an image of that
// many dots to the inch; `joined` false draws each letter on its own.
inline QImage shapedRun(const QString &text, const QFont &font, double points, double dpi, bool joined)
{
    QFont f = font;
    f.setPixelSize(qRound(points * dpi / 72));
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

// The word as it stands on the page drawn at `dpi` (`page` is that drawing), against the two
// runs of it in the font at the size in points.
inline ShapedCheck checkShaped(QPdfDocument &document, const QImage &page, int pageIndex,
                               const QString &word, const QFont &font, double points, double dpi)
{
    ShapedCheck check;
    const QRectF at = wordOnPage(document, word, pageIndex);
    if (at.isEmpty())
        return check;
    const double k = dpi / 72;
    check.onPage = inkOf(page.copy(QRectF(at.x() * k, at.y() * k, at.width() * k, at.height() * k)
                                       .toAlignedRect()));
    check.shaped = inkOf(shapedRun(word, font, points, dpi, true));
    check.loose = inkOf(shapedRun(word, font, points, dpi, false));
    return check;
}

} // namespace kv::test
