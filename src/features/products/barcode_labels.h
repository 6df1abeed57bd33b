#pragma once

// Sheets of barcode labels: the layout the user sets (kept in "state.BarcodeConf"), the
// products chosen with a number of labels each, and the PDF of the labels: a Code 128 code of
// each product's barcode with its text, the name under it and, when wanted, the price.

#include "features/route_extras.h"
#include "models/product.h"
#include "platform/state/providers.h"

#include <QByteArray>
#include <QJsonObject>

class QPainter;
class QPagedPaintDevice;

namespace kv {

class AppSettings;

struct BarcodeLabelSettings
{
    double heightItem = 160; // label height, points before scaling
    double widthItem = 400;
    int columnCount = 3;
    double spacingItemH = 20; // added to each label's width
    double spacingItemV = 20; // added to the label's height
    int scale = 4; // divisor of the code's sizes
    bool showPrice = true;
    bool onePageMulti = true; // true: a page per row of labels; false: one page
    double fontSizeText = 14; // of the name
    double fontSize = 25; // of the code's own text, before scaling
    int itemCount = 0; // labels to print
    bool operator==(const BarcodeLabelSettings &) const = default;
};

// The name of the symbology, as the document's subject gives it.
QString labelSymbologyName();

// A missing or null key keeps its field, except the two switches, which become true.
void applyBarcodeConfJson(BarcodeLabelSettings &settings, const QJsonObject &json);
QJsonObject barcodeConfToJson(const BarcodeLabelSettings &settings);
// Reads "state.BarcodeConf" into the settings and sets the item count to 0.
BarcodeLabelSettings loadBarcodeConf(const AppSettings &preferences);
void saveBarcodeConf(AppSettings &preferences, const BarcodeLabelSettings &settings);

// A field of the form typed: the settings with it applied, or none with the message when the
// text is not a number of the field's kind, or is out of its range (counts, columns and scale
// at least 1, sizes above 0).
struct LabelFieldEdit
{
    std::optional<BarcodeLabelSettings> settings;
    QString message;
};
// The form's label of a field: the same English words in every language.
QString labelFieldLabel(const QString &field);
// Fields: "itemCount", "columnCount", "widthItem", "heightItem", "spacingItemV",
// "spacingItemH", "scale", "fontSizeText". The item count is kept within `labels`. A refusal
// names the field by its label.
LabelFieldEdit editLabelField(const BarcodeLabelSettings &settings, const QString &field,
                              const QString &text, int labels);

// The labels chosen: c copies of a checked product; unchecking removes all of its copies;
// a new count of a checked product leaves exactly that many. The item count follows.
void checkLabelProduct(QList<Product> &labels, BarcodeLabelSettings &settings,
                       const Product &product, int count);
void uncheckLabelProduct(QList<Product> &labels, BarcodeLabelSettings &settings,
                         const Product &product);
void recountLabelProduct(QList<Product> &labels, BarcodeLabelSettings &settings,
                         const Product &product, int count);

// The rows of labels: entry j × columnCount to j × columnCount + columnCount − 1 of the
// first itemCount (at most the list's size).
QList<QList<Product>> labelRows(const QList<Product> &labels, const BarcodeLabelSettings &settings);

// The page in points: columnCount × (widthItem + spacingItemH) by heightItem + spacingItemV.
QSizeF labelPageSize(const BarcodeLabelSettings &settings);

// Draws one label in the rectangle (points), scaled down to fit it.
void paintLabel(QPainter &painter, const QRectF &cell, const Product &product,
                const BarcodeLabelSettings &settings);
// Draws the labels on the device: a row a page, or only the first row with onePageMulti off.
void paintLabelSheet(QPagedPaintDevice *device, const QList<Product> &labels,
                     const BarcodeLabelSettings &settings);
// The PDF: title "Barcode", the page size above, 2 mm top and bottom margins, 3.5 mm sides.
QByteArray buildBarcodeLabelPdf(const QList<Product> &labels, const BarcodeLabelSettings &settings);

// The print of the sheet: an a4 "order" print whose painter draws the labels.
PrintRequest labelSheetPrintRequest(const QList<Product> &labels,
                                    const BarcodeLabelSettings &settings);

} // namespace kv
