/*
 * Turns chosen products and a stored layout into sheets of Code 128 labels, as PDF bytes or as a
 * print request. BarcodeLabelSettings runs through it: read from and written to the preferences,
 * changed by one typed form field at a time, its itemCount moved along with the list of label
 * copies. Printing cuts that list into rows and paints them with one LabelTools, which holds the
 * fonts and the Zint symbol. The page layout has to be on the device before paintLabelSheet
 * starts, because the cells are measured from it.
 */
#include "features/products/barcode_labels.h"

#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/market.h"
#include "widgets/amount_line_edit.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>
#include <zint.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Points in a millimetre, about 2.83: a 2 mm margin becomes 5.67 points.
constexpr double kMm = 72.0 / 25.4;
const QString kConfKey = u"state.BarcodeConf"_s;

} // namespace

QString labelSymbologyName()
{
    return u"Code 128"_s;
}

// Works on top of what `s` already holds. itemCount and fontSize have no key here and stay as the
// caller set them.
void applyBarcodeConfJson(BarcodeLabelSettings &s, const QJsonObject &json)
{
    // A missing key, a null or a string is not a double, so the field keeps its value.
    const auto number = [&json](const QString &key, double &field) {
        const QJsonValue v = json.value(key);
        if (v.isDouble())
            field = v.toDouble();
    };
    // The limit is checked before the fraction is cut off: with least 1, a stored 0.5 is passed
    // over and 2.9 becomes 2.
    const auto whole = [&json](const QString &key, int &field, int least) {
        const QJsonValue v = json.value(key);
        // A stored 0 would divide the sheet by nothing.
        if (v.isDouble() && v.toDouble() >= least)
            field = int(v.toDouble());
    };
    number(u"heightItem"_s, s.heightItem);
    number(u"widthItem"_s, s.widthItem);
    whole(u"columnCount"_s, s.columnCount, 1);
    number(u"spacingItemH"_s, s.spacingItemH);
    number(u"spacingItemV"_s, s.spacingItemV);
    whole(u"scale"_s, s.scale, 1);
    // Unlike the numbers, a switch with no stored boolean is overwritten, even where `s` held
    // false.
    const QJsonValue price = json.value(u"showPrice"_s);
    s.showPrice = price.isBool() ? price.toBool() : true;
    const QJsonValue page = json.value(u"onePageMulti"_s);
    s.onePageMulti = page.isBool() ? page.toBool() : true;
    number(u"fontSizeText"_s, s.fontSizeText);
}

// The keys must match those applyBarcodeConfJson reads, or a saved value is lost at the next load.
QJsonObject barcodeConfToJson(const BarcodeLabelSettings &s)
{
    return {{u"heightItem"_s, s.heightItem},     {u"widthItem"_s, s.widthItem},
            {u"columnCount"_s, s.columnCount},   {u"spacingItemH"_s, s.spacingItemH},
            {u"spacingItemV"_s, s.spacingItemV}, {u"scale"_s, s.scale},
            {u"showPrice"_s, s.showPrice},       {u"onePageMulti"_s, s.onePageMulti},
            {u"fontSizeText"_s, s.fontSizeText}};
}

BarcodeLabelSettings loadBarcodeConf(const AppSettings &preferences)
{
    BarcodeLabelSettings s;
    // With nothing stored, an empty object is applied and the struct's defaults remain.
    applyBarcodeConfJson(s, preferences.readJsonSetting(kConfKey).value_or(QJsonObject()));
    s.itemCount = 0;
    return s;
}

void saveBarcodeConf(AppSettings &preferences, const BarcodeLabelSettings &settings)
{
    preferences.writeJsonSetting(kConfKey, barcodeConfToJson(settings));
}

// A field missing from the table is given back under its own name.
QString labelFieldLabel(const QString &field)
{
    static const QHash<QString, QString> labels {
        {u"itemCount"_s, u"item count"_s},         {u"columnCount"_s, u"column count"_s},
        {u"widthItem"_s, u"width Item"_s},         {u"heightItem"_s, u"height Item"_s},
        {u"spacingItemV"_s, u"spacing Item V"_s},  {u"spacingItemH"_s, u"spacing Item H"_s},
        {u"scale"_s, u"scale"_s},                  {u"fontSizeText"_s, u"font Size"_s},
    };
    return labels.value(field, field);
}

// Works on a copy, so a refusal leaves the caller's settings untouched. An item count of 0 is
// accepted, while columns and scale start at 1.
LabelFieldEdit editLabelField(const BarcodeLabelSettings &settings, const QString &field,
                              const QString &text, int labels)
{
    const std::optional<double> read = parseDecimalText(text.trimmed());
    const bool wholeField
        = field == u"itemCount"_s || field == u"columnCount"_s || field == u"scale"_s;
    // Built before the checks because every refusal below returns this same text.
    const QString refused = Tr {u"%1: ژمارەیەکی گونجاو نییە"_s, u"%1: عدد مناسبی نیست"_s,
                                u"%1: not a fitting number"_s}
                                .str()
                                .arg(labelFieldLabel(field));
    // Rejects text that is no number, and a fraction in a whole field: 2.5 columns is refused, a
    // width of 2.5 is not.
    if (!read || (wholeField && *read != std::floor(*read)))
        return {std::nullopt, refused};
    BarcodeLabelSettings s = settings;
    const double v = *read;
    if (field == u"itemCount"_s) {
        if (v < 0)
            return {std::nullopt, refused};
        // Limited while still a double, so a huge number cannot overflow the int: 12 typed with 7
        // labels gives 7.
        s.itemCount = int(qMin<double>(v, labels));
    } else if (field == u"columnCount"_s || field == u"scale"_s) {
        if (v < 1 || v > 1000)
            return {std::nullopt, refused};
        (field == u"scale"_s ? s.scale : s.columnCount) = int(v);
    } else {
        // Points into the copy `s`. An unknown field name ends as nullptr and is refused below.
        double *target = field == u"widthItem"_s ? &s.widthItem
            : field == u"heightItem"_s           ? &s.heightItem
            : field == u"spacingItemV"_s         ? &s.spacingItemV
            : field == u"spacingItemH"_s         ? &s.spacingItemH
            : field == u"fontSizeText"_s         ? &s.fontSizeText
                                                 : nullptr;
        // Labels may touch, so a spacing of 0 is allowed, while a width, height or font size must
        // be above 0.
        const bool spacing = field.startsWith(u"spacing"_s);
        if (!target || (spacing ? v < 0 : v <= 0) || v > 100000)
            return {std::nullopt, refused};
        *target = v;
    }
    return {s, {}};
}

void checkLabelProduct(QList<Product> &labels, BarcodeLabelSettings &settings,
                       const Product &product, int count)
{
    for (int i = 0; i < count; ++i)
        labels.append(product);
    // Grows by the copies added, so a smaller count typed earlier keeps its gap: 2 of 4 labels
    // plus 3 copies gives 5 of 7.
    settings.itemCount
        = int(qMin(qsizetype(settings.itemCount) + qMax(0, count), labels.size()));
}

// Matches by id, so the copies go even if the name or price has changed since they were added.
void uncheckLabelProduct(QList<Product> &labels, BarcodeLabelSettings &settings,
                         const Product &product)
{
    const qsizetype removed
        = labels.removeIf([&](const Product &p) { return p.id == product.id; });
    // Kept between 0 and the labels left: 5 of 5 with 2 copies removed gives 3 of 3.
    settings.itemCount
        = int(qBound(qsizetype(0), qsizetype(settings.itemCount) - removed, labels.size()));
}

// Removing and adding again puts the product's copies at the end of the list, and so last in
// print. A product not in the list would simply be added, so callers check that first.
void recountLabelProduct(QList<Product> &labels, BarcodeLabelSettings &settings,
                         const Product &product, int count)
{
    uncheckLabelProduct(labels, settings, product);
    checkLabelProduct(labels, settings, product, count);
}

QList<QList<Product>> labelRows(const QList<Product> &labels, const BarcodeLabelSettings &settings)
{
    // At least 1, since a step of 0 would keep the loop below from ending.
    const int columns = qMax(1, settings.columnCount);
    const int count = int(qBound(qsizetype(0), qsizetype(settings.itemCount), labels.size()));
    QList<QList<Product>> rows;
    // The last row may be short: 7 labels in 3 columns give rows of 3, 3 and 1.
    for (int i = 0; i < count; i += columns)
        rows.append(labels.mid(i, qMin(columns, count - i)));
    return rows;
}

// With the default settings this is 3 × (400 + 20) = 1260 by 160 + 20 = 180 points.
QSizeF labelPageSize(const BarcodeLabelSettings &s)
{
    return {qMax(1, s.columnCount) * (s.widthItem + s.spacingItemH), s.heightItem + s.spacingItemV};
}

namespace {

// The bars of a Code 128 code (all three code sets) in a box of the size; none when the text
// cannot be coded.
struct CodeBars
{
    // In the symbol's own units; paintLabelWith stretches them to the label's code box.
    QList<QRectF> bars;
    QSizeF size;
};

using ZintSymbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// A Code 128 symbol with its settings; encoded again for every label of a sheet (cleared in
// between), since making one zeroes tens of kilobytes.
ZintSymbol code128Symbol()
{
    ZintSymbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    // Without memory for a symbol this is null, which code128Bars answers with no bars.
    if (!symbol)
        return symbol;
    symbol->symbology = BARCODE_CODE128;
    // The label draws the barcode's text itself, in its own font.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    // The data is handed over as UTF-8.
    symbol->input_mode = UNICODE_MODE;
    return symbol;
}

CodeBars code128Bars(zint_symbol *symbol, const QString &text)
{
    CodeBars out;
    if (!symbol || text.isEmpty())
        return out;
    ZBarcode_Clear(symbol);
    const QByteArray data = text.toUtf8();
    // Warnings rank below ZINT_ERROR and still leave a usable drawing, so only real errors end
    // here.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol,
                                          reinterpret_cast<const unsigned char *>(data.constData()),
                                          int(data.size()), 0)
        >= ZINT_ERROR)
        return out;
    const zint_vector *v = symbol->vector;
    if (!v)
        return out;
    out.size = QSizeF(v->width, v->height);
    // The rectangles belong to the symbol and go at its next clearing, so they are copied out.
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    return out;
}

// Worked out once and kept, so the font file is registered a single time. No path, a failed load
// or a font without families falls back to the interface's family.
QString labelFontFamily()
{
    static const QString family = [] {
        const QString path = pdfFontPath();
        const int id = path.isEmpty() ? -1 : QFontDatabase::addApplicationFont(path);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id)
                                             : QStringList();
        return families.isEmpty() ? interfaceFontFamily() : families.first();
    }();
    return family;
}

} // namespace

namespace {

// What every label of a sheet shares: its fonts and their heights, the code's symbol.
struct LabelTools
{
    // Sizes are multiplied by kMm and divided by the scale: a width of 400 at scale 4 gives a code
    // 283.5 wide, a height of 160 one 113.4 high.
    explicit LabelTools(const BarcodeLabelSettings &s)
        : scale(qMax(1, s.scale))
        , codeW(s.widthItem * kMm / scale)
        , codeH(s.heightItem * kMm / scale)
        , textFont(labelFontFamily())
        , nameFont(labelFontFamily())
        , symbol(code128Symbol())
    {
        textFont.setPointSizeF(qMax(1.0, s.fontSize * kMm / scale));
        nameFont.setPointSizeF(qMax(1.0, s.fontSizeText));
        const double nameLine = QFontMetricsF(nameFont).lineSpacing();
        // Room for two lines of the name; a hidden price takes no height.
        nameH = nameLine * 2;
        priceH = s.showPrice ? nameLine : 0;
        textH = QFontMetricsF(textFont).lineSpacing();
        height = codeH + textH + 5 + nameH + priceH;
    }

    // Declared before codeW and codeH because members are initialised in this order and both
    // divide by it.
    int scale;
    double codeW;
    double codeH;
    QFont textFont;
    QFont nameFont;
    double nameH = 0;
    double priceH = 0;
    double textH = 0;
    double height = 0;
    ZintSymbol symbol;
};

// Draws the label from the painter's transform as it is, and leaves that transform as it was;
// pen, brush and font are set for each part, so the painter's state is never saved (each save
// and restore writes the whole state into the page again).
void paintLabelWith(QPainter &painter, const QRectF &cell, const Product &product,
                    const BarcodeLabelSettings &s, LabelTools &tools)
{
    const double codeW = tools.codeW;
    const double codeH = tools.codeH;
    const double nameH = tools.nameH;
    const double priceH = tools.priceH;
    const double textH = tools.textH;
    const double height = tools.height;
    // A label larger than its cell is drawn smaller, never cut.
    const double fit = qMin(1.0, qMin(cell.width() / codeW, cell.height() / height));
    // The factor is the tighter of width and height, at most 1: a code 283.5 wide in a cell of 200
    // is drawn at 0.71 if the height allows it. Half the reduced size is then taken from the
    // cell's centre to centre the label.
    const QTransform base = painter.worldTransform();
    QTransform label = base;
    label.translate(cell.center().x() - codeW * fit / 2, cell.center().y() - height * fit / 2);
    label.scale(fit, fit);
    const CodeBars bars = code128Bars(tools.symbol.get(), product.barcode);
    // Without bars the code's place stays empty, and the text, name and price keep their
    // positions. The width test also guards the division below.
    if (!bars.bars.isEmpty() && bars.size.width() > 0) {
        QTransform code = label;
        code.scale(codeW / bars.size.width(), codeH / bars.size.height());
        painter.setWorldTransform(code);
        // One call for all bars: one fill operation in the page, not one per bar.
        painter.setPen(Qt::NoPen);
        // Filled without an outline, since a pen would widen the bars and narrow the gaps a
        // scanner reads.
        painter.setBrush(Qt::black);
        painter.drawRects(bars.bars.constData(), int(bars.bars.size()));
    }
    painter.setWorldTransform(label);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(tools.textFont);
    painter.drawText(QRectF(0, codeH, codeW, textH), Qt::AlignCenter, product.barcode);
    QTextOption centred(Qt::AlignHCenter | Qt::AlignTop);
    // A long name without spaces breaks inside the word instead of running past the label's width.
    centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    centred.setTextDirection(Qt::RightToLeft);
    painter.setFont(tools.nameFont);
    painter.drawText(QRectF(0, codeH + textH + 5, codeW, nameH), product.name, centred);
    if (s.showPrice) {
        // The name was laid out right to left; the price is set left to right, still in the name's
        // font.
        centred.setTextDirection(Qt::LeftToRight);
        painter.drawText(QRectF(0, codeH + textH + 5 + nameH, codeW, priceH),
                         toLocalDigits(currentProfile(), formatAmount(product.price)), centred);
    }
    painter.setWorldTransform(base);
}

} // namespace

void paintLabel(QPainter &painter, const QRectF &cell, const Product &product,
                const BarcodeLabelSettings &s)
{
    LabelTools tools(s);
    // paintLabelWith changes pen, brush and font; saving here gives the caller its own back.
    painter.save();
    paintLabelWith(painter, cell, product, s, tools);
    painter.restore();
}

void paintLabelSheet(QPagedPaintDevice *device, const QList<Product> &labels,
                     const BarcodeLabelSettings &s)
{
    QList<QList<Product>> rows = labelRows(labels, s);
    // A single page holds the row that fits it.
    if (!s.onePageMulti && rows.size() > 1)
        rows = rows.mid(0, 1);
    QPainter painter(device);
    if (!painter.isActive())
        return;
    // Only the size is taken, because the painter's origin already lies inside the margins.
    const QRectF area(QPointF(0, 0),
                      device->pageLayout().paintRect(QPageLayout::Point).size());
    // The width is shared by the full column count, so a short last row keeps the cell width of
    // the others. By default (1260 − 19.8) / 3 is about 413 points.
    const double cellW = area.width() / qMax(1, s.columnCount);
    LabelTools tools(s);
    for (int r = 0; r < rows.size(); ++r) {
        // The device starts on its first page, so a new one is asked only from the second row on.
        if (r > 0)
            device->newPage();
        const QList<Product> &row = rows[r];
        for (int c = 0; c < row.size(); ++c)
            paintLabelWith(painter, QRectF(c * cellW, 0, cellW, area.height()), row[c], s, tools);
    }
}

QByteArray buildBarcodeLabelPdf(const QList<Product> &labels, const BarcodeLabelSettings &s)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // This block ends the writer before the bytes are returned, so the document is complete.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // painter units are points
        writer.setTitle(u"Barcode"_s);
        writer.setCreator(u"barcode "_s + labelSymbologyName());
        // Portrait keeps the width as given, even when larger than the height; Landscape would
        // swap the two.
        const QPageLayout layout(QPageSize(labelPageSize(s), QPageSize::Point),
                                 QPageLayout::Portrait,
                                 QMarginsF(3.5 * kMm, 2 * kMm, 3.5 * kMm, 2 * kMm),
                                 QPageLayout::Point);
        writer.setPageLayout(layout);
        paintLabelSheet(&writer, labels, s);
    }
    return bytes;
}

// The painter holds its own copies of the labels and settings, so later changes on the page do not
// reach a print already requested.
PrintRequest labelSheetPrintRequest(const QList<Product> &labels,
                                    const BarcodeLabelSettings &settings)
{
    PrintRequest request;
    request.pageSize = PrintPageSize::a4;
    request.kind = TransTypePrint::order;
    // The sheet's own page size: the preview's paper is not asked.
    request.paint = [labels, settings](QPagedPaintDevice *device) {
        const QPageLayout layout(QPageSize(labelPageSize(settings), QPageSize::Point),
                                 QPageLayout::Portrait,
                                 QMarginsF(3.5 * kMm, 2 * kMm, 3.5 * kMm, 2 * kMm),
                                 QPageLayout::Point);
        // Set before painting, since paintLabelSheet reads the cell sizes from the device's
        // layout.
        device->setPageLayout(layout);
        paintLabelSheet(device, labels, settings);
    };
    return request;
}

} // namespace kv
