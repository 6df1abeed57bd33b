#include "features/invoices/print/invoice_document.h"

#include "api/server_settings.h"
#include "core/date_format.h"
#include "core/texts.h"
#include "core/number_format.h"
#include "features/invoices/print/print_values.h"
#include "models/instalment.h"
#include "models/trans_type.h"
#include "widgets/instalment_print_table.h"
#include "widgets/print_assets.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString htmlEscaped(const QString &text)
{
    return printEscaped(text);
}

// The text layout reads whole pixel sizes only ("9.0px" is passed over): one pixel is one
// point here.
QString px(double size)
{
    return QString::number(qRound(size)) + u"px"_s;
}

QString text(const QString &value, double size, bool bold = false)
{
    return u"<span style=\"font-size:%1;%2\">%3</span>"_s.arg(px(size),
                                                           bold ? u"font-weight:bold;"_s : QString(),
                                                           htmlEscaped(value));
}

// A box over the full width: a one-cell table with a border (0 for none) and padding.
QString box(const QString &inner, double border, double padding, const QString &align = u"right"_s,
            const QString &background = {})
{
    return u"<table width=\"100%\" border=\"%1\" cellspacing=\"0\" cellpadding=\"%2\" "
           "style=\"border-width:%1px; border-color:#000000; border-style:solid;\"><tr><td align=\"%3\"%4>%5</td>"
           "</tr></table>"_s.arg(QString::number(border), QString::number(padding), align,
                                 background.isEmpty() ? QString() : u" bgcolor=\""_s + background + u'"',
                                 inner);
}

// A row spread over the width, its cells given in reading order (right to left): the
// table lays out its columns from the left, so they go in reversed.
QString spread(const QStringList &cells, const QList<QString> &aligns = {}, double border = 0)
{
    QString row;
    for (qsizetype i = cells.size() - 1; i >= 0; --i)
        row += u"<td valign=\"top\" align=\"%1\">%2</td>"_s.arg(aligns.value(i, u"right"_s), cells[i]);
    return u"<table width=\"100%\" border=\"%1\" cellspacing=\"0\" cellpadding=\"2\" "
           "style=\"border-width:%1px; border-color:#000000; border-style:solid;\"><tr>%2</tr></table>"_s
        .arg(QString::number(border), row);
}

QString gap(double points)
{
    return u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td style=\"font-size:1px;\" height=\"%1\"></td></tr></table>"_s
        .arg(QString::number(points));
}

bool isFormat(const PageFormat &format, PrintPageSize size)
{
    return format == pageFormatOf(size);
}

QString orderDate(const Order &order, const InvoicePrintSettings &t)
{
    return t.showTimeinDate ? formatDateTime(order.date) : formatDate(order.date);
}

QString printTime()
{
    return formatDateTime(DateTime::currentDateTime());
}

QString kindName(const Order &order)
{
    return transTypeChoice(order.type);
}

QString invoiceWord()
{
    return Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s};
}

QString companyName()
{
    const QString name = serverSettings().companyName;
    return name.isEmpty() ? Tr {u"ناوی کۆمپانیا"_s, u"نام شرکت شما"_s, u"Your Company Name"_s}.str()
                          : name;
}

QString companyPhone()
{
    const QString tel = serverSettings().factorTel;
    return tel.isEmpty() ? Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s}.str() : tel;
}

QString customerPhone(const Customer &c)
{
    return c.mobile.isEmpty() ? c.tel : c.mobile;
}

const QString kLogo = u"kv-logo"_s;
const QString kHeaderImage = u"kv-header"_s;

QString logoCell(double width, double height)
{
    if (printAssets().logo.isNull())
        return {};
    return u"<img src=\"%1\" width=\"%2\" height=\"%3\">"_s.arg(kLogo, QString::number(width),
                                                             QString::number(height));
}

QString numberBoxes(const Order &o, const InvoicePrintSettings &t, bool bordered)
{
    const double size = t.headerfontSize;
    const double border = bordered ? 0.5 : 0;
    const QString date = Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str() + u" :"_s;
    const QString id = Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u" :"_s;
    const QString rows = Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s}.str() + u':';
    const QString count = Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s}.str() + u':';
    return spread({text(date, size), text(orderDate(o, t), size)}, {u"right"_s, u"left"_s}, border)
        + spread({text(id, size), text(QString::number(o.id), size)}, {u"right"_s, u"left"_s}, border)
        + spread({text(rows + u' ' + printLineCount(o), size),
                  text(count + u' ' + printTotalQuantity(o), size)},
                 {u"right"_s, u"left"_s}, bordered ? 1 : 0);
}

QString customerLine(const Order &o, double size)
{
    return text(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str() + u": "_s + o.customer.name, size)
        + u"&nbsp;&nbsp;&nbsp;&nbsp;"_s
        + text(Tr {u"موبایل"_s, u"موبایل"_s, u"Mobile"_s}.str() + u": "_s + customerPhone(o.customer), size);
}

QString firstFormHeader(const Order &o, const InvoicePrintSettings &t)
{
    const double size = t.headerfontSize;
    const bool a5 = isFormat(t.pageFormat, PrintPageSize::a5);
    const QString title = text(invoiceTitle(o, true), size + 2, true)
        + box(text(companyName(), size), 0, 5, u"center"_s, u"#eceff1"_s)
        + box(text(companyPhone(), size, true), 0, 2, u"center"_s);
    const QString row = u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                        "<td valign=\"top\" width=\"%1\">%2</td>"
                        "<td valign=\"top\" align=\"center\" width=\"%3\">%4</td>"
                        "<td valign=\"top\" align=\"right\" width=\"74\">%5</td></tr></table>"_s
                            .arg(QString::number(qMax(60.0, 140 - t.inviceMarginR)),
                                 numberBoxes(o, t, true), QString::number(a5 ? 180 : 290), title,
                                 logoCell(70, 70));
    return box(gap(2) + row + gap(4) + box(customerLine(o, size), 1, 2), 0.5, 1);
}

QString secondFormHeader(const Order &o, const InvoicePrintSettings &t)
{
    const double size = t.headerfontSize;
    const QString customer
        = box(text(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str() + u": "_s + o.customer.name, size), 0, 2)
        + box(text(Tr {u"موبایل"_s, u"موبایل"_s, u"Mobile"_s}.str() + u": "_s + customerPhone(o.customer), size), 0, 2)
        + box(text(Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}.str() + u": "_s + o.customer.addressPrint, size), 0, 5);
    const QString title = text(invoiceTitle(o, false), size + 5, true);
    const QString row = u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                        "<td valign=\"top\" width=\"%1\">%2</td>"
                        "<td valign=\"top\" align=\"center\">%3</td>"
                        "<td valign=\"top\" align=\"right\" width=\"200\">%4</td></tr></table>"_s
                            .arg(QString::number(qMax(60.0, 120 - t.inviceMarginR)),
                                 numberBoxes(o, t, false), title, customer);
    return box(gap(2) + row + gap(4), 0.5, 1);
}

QString rollHeader(const Order &o, const InvoicePrintSettings &t)
{
    const double size = t.headerfontSize;
    const QString company = text(companyName(), size + 2) + u"<br>"_s + text(companyPhone(), size + 2)
        + spread({text(kindName(o) + u' ', size),
                  text(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u" : "_s + QString::number(o.id), size)},
                 {u"right"_s, u"left"_s});
    const QString top = u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                        "<td valign=\"top\">%1</td><td valign=\"top\" width=\"54\">%2</td></tr></table>"_s
                            .arg(company, logoCell(50, 40));
    const QString when = text(orderDate(o, t) + u' ', size) + text(u"("_s + printTime() + u")"_s, 7)
        + u"<br>"_s + text(o.customer.name, size);
    const QString counts = text(Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s}.str() + u": "_s + printLineCount(o), size)
        + u"<br>"_s
        + text(Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}.str() + u": "_s + printTotalQuantity(o), size);
    return box(top, 1, 2) + gap(3)
        + box(spread({when, counts}, {u"right"_s, u"center"_s}), 1, 5);
}

QString pageFooter(int page, int pages)
{
    const QString number = Tr {u"ڵاپەڕە"_s, u"صفحه"_s, u"Page"_s}.str() + u' ' + QString::number(page)
        + u'/' + QString::number(pages);
    return spread({text(number, 8), text(printTime(), 8)}, {u"right"_s, u"left"_s});
}

// The page format a layout's document is laid out on.
PageFormat documentFormat(const InvoicePrintSettings &t, InvoiceLayoutKind layout)
{
    return layout == InvoiceLayoutKind::A4 ? pageFormatOf(PrintPageSize::a4)
        : layout == InvoiceLayoutKind::Roll  ? pageFormatOf(PrintPageSize::roll8cm)
        : isFormat(t.pageFormat, PrintPageSize::roll57) ? pageFormatOf(PrintPageSize::roll57)
                                                        : pageFormatOf(PrintPageSize::a5);
}

// The smallest type of the items table: below it a table is drawn smaller as a whole.
constexpr double kSmallestType = 6;

// A cell's paragraph, its lines at a fixed height. A value of one line fills the row's height;
// a text that may wrap (a title, a name) takes lines of a height that puts two of them in the
// row where it is tall enough (the roll's) and not much more elsewhere. A title, whose row
// holds titles alone, fills the row's height with room above and below when on one line.
QString cellParagraph(const QString &value, double size, double rowHeight, bool bold, bool mayWrap)
{
    // The row less its border and the title's 2 points of padding at the top.
    const double full = qMax(1.0, rowHeight - 3);
    const double line = mayWrap ? qMax(std::ceil(size * 1.3), std::ceil(full / 2)) : full;
    const int room = mayWrap && bold ? int(qMax(0.0, (full - line) / 2)) : 0;
    return u"<p style=\"margin-top:%1; margin-bottom:%1; line-height:%2; font-size:%3;%4%5\">%6</p>"_s.arg(
        px(room), px(line), px(size), bold ? u"font-weight:bold;"_s : QString(),
        mayWrap ? QString() : u"white-space:nowrap;"_s, htmlEscaped(value));
}

// How many lines the text takes in the width at the size, and whether a word of it is wider
// than the width.
std::pair<int, bool> linesIn(const QString &value, double size, double width, bool bold)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    QFont font = bold ? printBoldFont() : printRegularFont();
    font.setPixelSize(qMax(1, qRound(size)));
    doc.setDefaultFont(font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setPlainText(value);
    doc.setTextWidth(width);
    const bool overflows = doc.idealWidth() > width + 0.5;
    return {doc.firstBlock().layout()->lineCount(), overflows};
}

// The size a column's title is set in: the cell size, or a smaller one where the title would
// take more than two lines of its column or a word of it would not fit.
double titleSize(const QString &title, double width, double size)
{
    constexpr double kSmallest = kSmallestType;
    double s = qRound(size);
    for (; s > kSmallest; s -= 1) {
        const auto [lines, overflows] = linesIn(title, s, width, true);
        if (lines <= 2 && !overflows)
            break;
    }
    return s;
}

// The width a title needs at the size for two lines at most, no word of it wider than its line;
// at least `room`.
double twoLineWidth(const QString &title, double size, double room)
{
    double width = room;
    for (int step = 0; step < 200; ++step, width += 2) {
        const auto [lines, overflows] = linesIn(title, size, width, true);
        if (lines <= 2 && !overflows)
            break;
    }
    return width;
}

double oneLineWidth(const QString &value, double size)
{
    QFont font = printRegularFont();
    font.setPixelSize(qMax(1, qRound(size)));
    return QFontMetricsF(font).horizontalAdvance(value);
}

// The size a value of one line is set in: the cell size, or a smaller one where the value is
// wider than its column.
double oneLineSize(const QString &value, double width, double size)
{
    constexpr double kSmallest = kSmallestType;
    QFont font = printRegularFont();
    double s = qRound(size);
    for (; s > kSmallest; s -= 1) {
        font.setPixelSize(int(s));
        if (QFontMetricsF(font).horizontalAdvance(value) <= width)
            break;
    }
    return s;
}

QString itemsTable(const Order &o, const InvoicePrintSettings &t, InvoiceLayoutKind layout)
{
    const bool roll = layout == InvoiceLayoutKind::Roll;
    const QList<PrintColumn> columns = invoiceTableColumns(t, roll);
    double total = 0;
    for (const PrintColumn &c : columns)
        total += c.width;
    const PageFormat format = documentFormat(t, layout);
    const double tableWidth = qMax(1.0, format.width - t.inviceMarginL - t.inviceMarginR);
    const double rowHeight = invoiceRowHeight(layout);
    const auto align = [](const PrintColumn &c) {
        return c.alignment.x < 0 ? u"left"_s : c.alignment.x > 0 ? u"right"_s : u"center"_s;
    };
    QString html = u"<table width=\"100%\" border=\"0.7\" cellspacing=\"0\" cellpadding=\"2\" "
                   "style=\"border-width:0.7px; border-color:#000000; border-style:solid;\"><thead><tr>"_s;
    // Each column its share of the table's width, in points: the text layout gives shares no
    // weight against the texts' own widths. A title that even in the smallest type needs more
    // than two lines of its column, or a value of one line wider than it, widens it; the page
    // then draws the table smaller as a whole (the roll, whose columns are narrowest).
    constexpr double kPadding = 8; // a cell's padding and borders
    QList<double> widths, titleSizes;
    for (const PrintColumn &c : columns) {
        double width = std::floor((total > 0 ? c.width / total : 0.1) * (tableWidth - 1));
        const double room = qMax(4.0, width - kPadding);
        const double size = titleSize(c.title, room, t.cellfontSize);
        double need = twoLineWidth(c.title, size, room);
        if (c.key != ColumnsPrintNames::name && c.key != ColumnsPrintNames::description)
            for (const OrderItem &line : o.items) {
                const QString value = printColumnValue(c.key, o, line);
                need = qMax(need, oneLineWidth(value, oneLineSize(value, room, t.cellfontSize)));
            }
        widths.append(qMax(width, std::ceil(need + kPadding)));
        titleSizes.append(size);
    }
    // The values of a column share one type: the size its widest value fits the column in.
    QList<double> valueSizes;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        double size = t.cellfontSize;
        if (columns[i].key != ColumnsPrintNames::name && columns[i].key != ColumnsPrintNames::description)
            for (const OrderItem &line : o.items)
                size = qMin(size, oneLineSize(printColumnValue(columns[i].key, o, line),
                                              widths[i] - kPadding, t.cellfontSize));
        valueSizes.append(size);
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const PrintColumn &c = columns[i];
        html += u"<th bgcolor=\"#e0e0e0\" align=\"%1\" width=\"%2\" style=\"padding-left:2px; "
                "padding-top:2px; padding-right:2px; padding-bottom:0px;\">%3</th>"_s.arg(
            align(c), QString::number(widths[i], 'f', 0),
            cellParagraph(c.title, titleSizes[i], rowHeight, true, true));
    }
    html += u"</tr></thead>"_s;
    // A name or a description wraps between its words where it must; every other value
    // (an amount, a count with its unit) keeps to one line, in a smaller type where its column
    // is too narrow for it.
    for (const OrderItem &line : o.items) {
        html += u"<tr>"_s;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const PrintColumn &c = columns[i];
            const QString value = printColumnValue(c.key, o, line);
            const bool wraps = c.key == ColumnsPrintNames::name || c.key == ColumnsPrintNames::description;
            html += u"<td align=\"%1\" style=\"padding-left:2px; padding-top:0px; padding-right:5px; "
                    "padding-bottom:0px;\">%2</td>"_s.arg(
                align(c), cellParagraph(value, valueSizes[i], rowHeight, false, wraps));
        }
        html += u"</tr>"_s;
    }
    return html + u"</table>"_s;
}

// One info item, as high as a row: its label and value on one line of that height, 5 points
// in from the box's ends.
QString infoCell(const PrintTemplateSettings &item, const Order &o, const InvoicePrintSettings &t)
{
    const auto part = [&t](const QString &value, const QString &align) {
        return u"<td valign=\"middle\" align=\"%1\"><p style=\"margin:0; margin-left:5px; "
               "margin-right:5px; line-height:%2; font-size:%3;\">%4</p></td>"_s
            .arg(align, px(qMax(1.0, t.rowheight - 1)), px(t.footerfontSize), htmlEscaped(value));
    };
    const QString row = u"<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"_s
        + part(printInfoValue(item.key, o), u"left"_s) + part(item.label, u"right"_s)
        + u"</tr></table>"_s;
    return box(row, 0.2, 0);
}

QString detailBlock(const Order &o, const InvoicePrintSettings &t, bool roll)
{
    const DetailInfoBlock block = detailInfoBlock(t, roll);
    QString html = gap(5);
    for (const PrintTemplateSettings &item : block.rows)
        html += infoCell(item, o, t);
    QStringList columns;
    for (const QList<PrintTemplateSettings> &column : block.columns) {
        QString inner;
        for (const PrintTemplateSettings &item : column)
            inner += infoCell(item, o, t);
        columns.append(inner);
    }
    if (!columns.isEmpty())
        html += spread(columns);
    return html + gap(5);
}

QString freeText(const QString &value, double size, double border, const QString &align = u"right"_s)
{
    return value.isEmpty() ? QString() : box(text(value, size), border, 5, align);
}

QString body(const Order &o, const InvoicePrintSettings &t, InvoiceLayoutKind layout)
{
    const bool roll = layout == InvoiceLayoutKind::Roll;
    const auto shown = [&t](InfoPrintNames key) {
        for (const PrintTemplateSettings &item : t.printInfosHeader)
            if (item.key == key)
                return item.show;
        return false;
    };
    QString html;
    // An address or a visitor box with nothing to say is left out: it would only take room.
    if (shown(InfoPrintNames::address) && !o.customer.addressPrint.trimmed().isEmpty())
        html += gap(4) + box(text(Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}.str() + u": "_s + o.customer.addressPrint, 9), 1, 2);
    const bool visitor = shown(InfoPrintNames::visitorname) && !o.Visitor.name.isEmpty(),
               visitorPhone = shown(InfoPrintNames::visitorphone) && !customerPhone(o.Visitor).isEmpty(),
               distributor = shown(InfoPrintNames::distributorName) && !o.Distributor.name.isEmpty();
    if (visitor || visitorPhone || distributor) {
        const double size = t.headerfontSize;
        QString start;
        if (visitor)
            start += text(Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}.str() + u": "_s + o.Visitor.name, size);
        if (visitorPhone)
            start += u"&nbsp;&nbsp;&nbsp;&nbsp;"_s + text(customerPhone(o.Visitor), size);
        const QString end = distributor
            ? text(Tr {u"دابەشکەر"_s, u"توزیع کننده"_s, u"Distributor"_s}.str() + u": "_s + o.Distributor.name, size)
            : QString();
        html += gap(4) + box(spread({start, end}, {u"right"_s, u"left"_s}), 1, 2);
    }
    html += freeText(t.headerText, t.headerfontSize, 1);
    html += gap(4) + itemsTable(o, t, layout) + gap(4);
    html += freeText(t.bodyText, t.headerfontSize, 0, u"center"_s);
    html += detailBlock(o, t, roll);
    if (t.printInstalmentOnOff && o.instalmentItems && !o.instalmentItems->isEmpty())
        html += instalmentPrintTable(*o.instalmentItems, t.cellfontSize,
                                     instalmentPrintCellHeight(t.pageFormat, t.rowheight));
    return html;
}

// The signatures and the footer text: after the body on a roll, at the bottom of the last
// page on A4 and A5, with the room to sign above them.
QString signaturesAndFooter(const InvoicePrintSettings &t)
{
    QString html;
    if (!t.signtureText.isEmpty())
        html += freeText(t.signtureText, t.headerfontSize, 0, u"center"_s);
    else
        html += spread({text(Tr {u"واژۆی فرۆشیار"_s, u"امضاء فروشنده"_s, u"signature seller"_s}, t.headerfontSize),
                        text(Tr {u"واژۆی کڕیار"_s, u"امضاء خریدار"_s, u"signature buyer"_s}, t.headerfontSize)},
                       {u"center"_s, u"center"_s});
    html += gap(5);
    html += freeText(t.footerText, t.headerfontSize, 1);
    return html;
}

QString header(const Order &o, const InvoicePrintSettings &t, InvoiceLayoutKind layout)
{
    QString html;
    if (t.imageHeaderActive && !printAssets().headerPrint.isNull())
        html += u"<p align=\"center\" style=\"margin:0\"><img src=\"%1\" width=\"%2\"></p>"_s.arg(
                    kHeaderImage, QString::number(qMax(1.0, t.pageFormat.width - t.inviceMarginL
                                                                - t.inviceMarginR - 4)))
            + gap(4);
    if (layout == InvoiceLayoutKind::Roll)
        html += rollHeader(o, t);
    else if (t.headerTemplate == templateLayoutNames().value(0))
        html += firstFormHeader(o, t);
    else
        html += secondFormHeader(o, t);
    return html + gap(4);
}

bool isRollFormat(const PageFormat &format)
{
    return isFormat(format, PrintPageSize::roll8cm) || isFormat(format, PrintPageSize::roll57);
}

} // namespace

Order &currentPrintOrder()
{
    static Order order;
    return order;
}

InvoiceLayoutKind chooseInvoiceLayout(const PageFormat &format)
{
    if (isFormat(format, PrintPageSize::a4))
        return InvoiceLayoutKind::A4;
    if (isFormat(format, PrintPageSize::roll8cm))
        return InvoiceLayoutKind::Roll;
    return InvoiceLayoutKind::Base;
}

PageFormat normaliseInvoiceFormat(const PageFormat &format)
{
    if (isFormat(format, PrintPageSize::a5) || isFormat(format, PrintPageSize::a4)
        || isFormat(format, PrintPageSize::roll8cm))
        return format;
    return currentPrintTemplate().pageFormat;
}

PrintPageSize pageSizeOfFormat(const PageFormat &format)
{
    for (PrintPageSize size : {PrintPageSize::roll8cm, PrintPageSize::roll57, PrintPageSize::a4})
        if (isFormat(format, size))
            return size;
    return PrintPageSize::a5;
}

double invoiceRowHeight(InvoiceLayoutKind layout)
{
    return layout == InvoiceLayoutKind::Roll ? 30 : currentPrintTemplate().rowheight;
}

DetailInfoBlock detailInfoBlock(const InvoicePrintSettings &t, bool roll)
{
    QList<PrintTemplateSettings> right, left, center;
    DetailInfoBlock block;
    for (const PrintTemplateSettings &item : t.printInfosDetails) {
        if (!item.show)
            continue;
        switch (item.position) {
        case PositionType::row:
            block.rows.append(item);
            break;
        case PositionType::right:
            right.append(item);
            break;
        case PositionType::left:
            left.append(item);
            break;
        case PositionType::center:
            center.append(item);
            break;
        }
    }
    const bool first = t.footerTemplate == templateLayoutNames().value(0);
    if (roll) {
        const QList<PrintTemplateSettings> merged
            = first ? left + center + right : right + center + left;
        if (!merged.isEmpty())
            block.columns.append(merged);
        return block;
    }
    for (const QList<PrintTemplateSettings> &group :
         first ? QList {right, center, left} : QList {left, center, right})
        if (!group.isEmpty())
            block.columns.append(group);
    return block;
}

QList<PrintColumn> invoiceTableColumns(const InvoicePrintSettings &t, bool roll)
{
    QList<PrintColumn> shown;
    for (PrintColumn column : t.printColumns) {
        if (!column.show)
            continue;
        if (roll && column.key == ColumnsPrintNames::name)
            column.width = 20;
        shown.prepend(column); // the first shown column stands at the right edge
    }
    return shown;
}

QString invoiceTitle(const Order &order, bool firstForm)
{
    if (firstForm && order.type == TransType::PreSell)
        return kindName(order);
    return invoiceWord() + u"  "_s + kindName(order);
}

PagedPrint invoicePagedPrint(const Order &order, InvoiceLayoutKind layout)
{
    const InvoicePrintSettings &t = currentPrintTemplate();
    // A roll template prints one page of its own format; the others flow on the layout's.
    const PageFormat format = documentFormat(t, layout);
    PagedPrint print;
    print.theme = buildInvoicePageTheme(format, printRegularFont(), printBoldFont());
    print.title = invoiceTitle(order, false);
    print.creator = u"KelvoranApp"_s;
    print.images.insert(kLogo, printAssets().logo);
    if (!printAssets().headerPrint.isNull())
        print.images.insert(kHeaderImage, printAssets().headerPrint);
    const bool roll = isRollFormat(t.pageFormat) || layout == InvoiceLayoutKind::Roll;
    if (roll) {
        // One page: the header, the blocks, then the footer (none on the 80 mm roll).
        QString html = header(order, t, layout) + body(order, t, layout) + signaturesAndFooter(t);
        if (layout != InvoiceLayoutKind::Roll)
            html += pageFooter(1, 1);
        print.body = html;
        return print;
    }
    print.header = [order, layout](int, int) {
        return header(order, currentPrintTemplate(), layout);
    };
    print.footer = [](int page, int pages) { return pageFooter(page, pages); };
    print.body = body(order, t, layout);
    print.lastPageFoot = signaturesAndFooter(t);
    return print;
}

QByteArray renderInvoiceDocument(const Order &order, InvoiceLayoutKind layout)
{
    return renderPagedPrintPdf(invoicePagedPrint(order, layout));
}

QByteArray buildInvoicePdf(const PageFormat &requested)
{
    const PageFormat format = normaliseInvoiceFormat(requested);
    setPrintPageSize(currentPrintTemplate(), pageSizeOfFormat(format));
    return renderInvoiceDocument(currentPrintOrder(), chooseInvoiceLayout(format));
}

bool paintInvoice(QPagedPaintDevice *device, const Order &order)
{
    return paintPagedPrint(device,
                           invoicePagedPrint(order, chooseInvoiceLayout(currentPrintTemplate().pageFormat)));
}

} // namespace kv
