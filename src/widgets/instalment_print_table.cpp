/*
 * Writes a list of instalments as an HTML table with inline styles. Titles and cell texts come as
 * lists in reading order, and the table builder turns each into a row, emitting the columns in
 * reverse. Sizes reach the markup through one helper that formats them as pixels.
 */
#include "widgets/instalment_print_table.h"

#include "core/date_format.h"
#include "core/number_format.h"
#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// One decimal and a point whatever the locale: 12 becomes "12.0px".
QString px(double size)
{
    return QString::number(size, 'f', 1) + u"px"_s;
}

} // namespace

QStringList instalmentPrintTitles()
{
    return {Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}.str() + u' '
                + Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}.str(),
            Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s},
            Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}};
}

QStringList instalmentPrintCells(const InstalmentItem &item)
{
    return {formatAmount(item.amount,
                         {.currency = std::nullopt, .symbol = false, .allowCompact = false}),
            formatDate(item.expireDate), QString()};
}

double instalmentPrintCellHeight(const PageFormat &format, double rowHeight)
{
    return format == pageFormatOf(PrintPageSize::roll8cm) ? 30.0 : rowHeight;
}

QString instalmentPrintTable(const QList<InstalmentItem> &items, double cellFontSize,
                             double cellHeight)
{
    if (items.isEmpty())
        return {};
    // The amount and the date centred, the description at the right.
    const QStringList aligns {u"center"_s, u"center"_s, u"right"_s};
    // The 4 taken off makes up for the cell padding of 2 above and below: a height of 30 gives
    // lines of 26.0px, never less than 1. Values are escaped, so a "<" in them prints as text.
    const auto cell = [&](const QString &value, bool bold) {
        return u"<p style=\"margin:0; line-height:%1; font-size:%2;%3\">%4</p>"_s.arg(
            px(qMax(1.0, cellHeight - 4)), px(cellFontSize),
            bold ? u"font-weight:bold;"_s : QString(), value.toHtmlEscaped());
    };
    // One index serves both cells and aligns, so each text keeps its alignment when reversed: the
    // description comes out leftmost and the amount rightmost. A further column needs an entry in
    // both lists.
    const auto row = [&](const QStringList &cells, bool header) {
        QString html = u"<tr>"_s;
        // The table lays out its columns from the left: the reading order goes in reversed.
        for (qsizetype i = cells.size() - 1; i >= 0; --i)
            html += u"<%1 bgcolor=\"%2\" align=\"%3\">%4</%1>"_s.arg(
                header ? u"th"_s : u"td"_s, header ? u"#e0e0e0"_s : u"#ffffff"_s, aligns[i],
                cell(cells[i], header));
        return html + u"</tr>"_s;
    };
    QString html = u"<table width=\"100%\" border=\"0.7\" cellspacing=\"0\" cellpadding=\"2\" "
                   "style=\"border-width:0.7px; border-color:#000000; border-style:solid;\">"_s;
    html += u"<thead>"_s + row(instalmentPrintTitles(), true) + u"</thead>"_s;
    for (const InstalmentItem &item : items)
        html += row(instalmentPrintCells(item), false);
    return html + u"</table>"_s;
}

} // namespace kv
