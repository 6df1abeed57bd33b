/*
 * Prints a data grid as a PDF table. The grid is first read into a GridPdfDocument, a plain copy
 * of columns and cell texts, which gridPagedPrint lays out as HTML with a header and footer for
 * the PDF renderer. For the preview, gridPrintRequest wraps these steps in a callback that reads
 * the grid again at each build and falls back on its last copy once the grid is gone. Columns and
 * rows both come from visibleGridColumns, so cell i of a row belongs to column i; the layout
 * relies on that.
 */
#include "features/invoices/print/grid_printout.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/invoices/print/print_viewer_page.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString esc(const QString &text)
{
    return printEscaped(text);
}

// The text of a cell as the grid shows it; none for a cell the row does not have.
GridPrintCell cellText(const GridColumn &column, const GridRowData &row, int number)
{
    // This comes before the lookup because the order rows hold an empty text under the empty key,
    // which would print instead of the number.
    if (column.field.isEmpty())
        return QString::number(number);
    const auto found = row.constFind(column.field);
    if (found == row.constEnd() || !found->isValid() || found->isNull())
        return std::nullopt;
    // A column's own formatter wins over its number pattern, which in turn applies to number
    // columns only.
    if (column.formatter)
        return column.formatter(*found);
    if (column.type == GridColumnType::Number && !column.numberPattern.isEmpty())
        return formatWithPattern(gridCellNumber(*found), column.numberPattern);
    return found->toString();
}

// These widths are weights, turned into percentages of the table later. The number and id columns
// weigh 80 however wide they are on screen.
double printedWidth(const GridColumn &column)
{
    if (column.field.isEmpty() || column.field == u"row"_s || column.field == u"id"_s)
        return 80;
    return column.width;
}

} // namespace

QList<GridColumn> visibleGridColumns(const DataGrid &grid)
{
    QList<GridColumn> columns;
    for (int logical : grid.columnOrder()) {
        if (logical < 0 || grid.isHidden(logical))
            continue;
        GridColumn column = grid.column(logical);
        // A column of ticks or handles draws no text, unless it also numbers the rows.
        if (!column.field.isEmpty() && (column.rowCheckBox || column.rowDragHandle))
            continue;
        // The column is a copy, so it can take the width the grid has now without changing the
        // grid.
        column.width = grid.columnWidth(logical);
        columns.append(column);
    }
    return columns;
}

QList<QList<GridPrintCell>> gridRowsToStringTable(const DataGrid &grid)
{
    // The grid must have a model here; the pointer is not checked.
    const GridModel &model = *grid.model();
    // Ticked rows replace the filtered ones altogether; the passing rows are read only when
    // nothing is ticked.
    QList<GridRowData> rows = model.checkedRows();
    if (rows.isEmpty())
        rows = model.passingRows();
    const QList<GridColumn> columns = visibleGridColumns(grid);
    QList<QList<GridPrintCell>> table;
    table.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QList<GridPrintCell> cells;
        // The number counts printed rows, not places in the grid: with only the third and seventh
        // rows ticked, they print as 1 and 2.
        for (const GridColumn &column : columns)
            cells.append(cellText(column, rows[i], i + 1));
        table.append(cells);
    }
    return table;
}

PageFormat gridPrintFormat(bool portrait)
{
    // Only width and height are swapped for landscape; each margin stays on its side.
    PageFormat format = pageFormatOf(PrintPageSize::a4);
    if (!portrait)
        std::swap(format.width, format.height);
    return format;
}

double loadTablePrintFont(ProviderContainer &scope)
{
    const std::shared_ptr<AppSettings> settings = scope.read(appSettingsProvider);
    // Missing settings give the same 9 as a missing preference.
    return settings ? settings->readDouble(u"tablePrintFont"_s, 9) : 9;
}

GridPdfDocument gridPdfDocument(const DataGrid &grid, const QString &title, bool portrait,
                                double fontSize)
{
    GridPdfDocument document;
    document.title = title;
    document.format = gridPrintFormat(portrait);
    document.columns = visibleGridColumns(grid);
    document.rows = gridRowsToStringTable(grid);
    document.fontSize = fontSize;
    document.portrait = portrait;
    return document;
}

QString gridPrintTime()
{
    const LanguageProfile &profile = currentProfile();
    // The Kurdish and English editions skip formatDateTime. Their pattern has no leading zeros in
    // the time, so five past nine prints as 9:5.
    if (!isKurdishEdition(profile) && !isEnglishEdition(profile))
        return formatDateTime(DateTime::currentDateTime());
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd H:m"_s);
}

PagedPrint gridPagedPrint(const GridPdfDocument &d)
{
    PagedPrint print;
    print.theme.format = d.format;
    print.theme.marginLeft = d.format.marginLeft;
    print.theme.marginTop = d.format.marginTop;
    print.theme.marginRight = d.format.marginRight;
    print.theme.marginBottom = d.format.marginBottom;
    print.theme.regularFont = printRegularFont();
    print.theme.boldFont = printBoldFont();
    print.theme.direction = Qt::RightToLeft;
    print.theme.landscape = !d.portrait;
    print.title = d.title;
    print.creator = d.creator;
    // The header callback may run after d is gone, so it holds its own copy of the title.
    const QString title = d.title;
    print.header = [title](int, int) {
        // Escaping comes before the line breaks are put in; the other way round, the break tags
        // would be escaped too. Only a "\r\n" pair becomes a break.
        return u"<p align=\"center\" style=\"margin:0 0 1px 0; font-size:12px; font-weight:bold;\">%1</p>"_s
            .arg(esc(title).replace(u"\r\n"_s, u"<br>"_s));
    };
    // The time is asked for at each call, so footers of one printout can differ if the minute
    // changes between them. Both texts go into one arg call, which does not search an inserted
    // text for further place markers.
    print.footer = [](int page, int pages) {
        const QString number = u"# "_s + QString::number(page) + u'/' + QString::number(pages);
        return u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:8px\"><tr>"
               "<td align=\"left\" style=\"font-size:8px\">%1</td>"
               "<td align=\"right\" style=\"font-size:8px\">%2</td></tr></table>"_s
            .arg(esc(gridPrintTime()), esc(number));
    };
    // Each column gets its share of this sum: weights 80, 120 and 200 add up to 400 and give 20%,
    // 30% and 50%. When the sum is 0, each column gets 10% instead of a division by zero.
    double total = 0;
    for (const GridColumn &c : d.columns)
        total += printedWidth(c);
    const QString size = QString::number(d.fontSize, 'f', 1) + u"px"_s;
    const auto align = [](const GridColumn &c) {
        return c.type == GridColumnType::Number ? u"left"_s : u"right"_s;
    };
    // Right to left: the first column stands at the right edge, so the table, which lays out
    // its columns from the left, gets them reversed.
    QString html = u"<table width=\"100%\" border=\"0.5\" cellspacing=\"0\" cellpadding=\"3\" "
                   "style=\"border-width:0.5px; border-color:#000000; border-style:solid;\"><thead><tr>"_s;
    for (qsizetype i = d.columns.size() - 1; i >= 0; --i) {
        const GridColumn &c = d.columns[i];
        html += u"<th bgcolor=\"#b2dfdb\" align=\"%1\" valign=\"top\" width=\"%2%\" style=\"font-size:%3\">%4</th>"_s
                    .arg(align(c),
                         QString::number(total > 0 ? printedWidth(c) * 100 / total : 10, 'f', 2),
                         size, esc(c.title));
    }
    html += u"</tr></thead>"_s;
    for (const QList<GridPrintCell> &row : d.rows) {
        html += u"<tr>"_s;
        // The cells run in the same reversed order as the titles, or values would stand under the
        // wrong column. The loop follows the columns, not the cells, so a row that is too short is
        // filled up with empty cells.
        for (qsizetype i = d.columns.size() - 1; i >= 0; --i)
            html += u"<td align=\"%1\" valign=\"top\" style=\"font-size:%2\">%3</td>"_s.arg(
                align(d.columns[i]), size, esc(row.value(i).value_or(QString())));
        html += u"</tr>"_s;
    }
    print.body = html + u"</table>"_s;
    return print;
}

QByteArray renderGridPdfDocument(const GridPdfDocument &document)
{
    return renderPagedPrintPdf(gridPagedPrint(document));
}

PrintRequest gridPrintRequest(DataGrid *grid, const QString &title, bool portrait, double fontSize)
{
    PrintRequest request;
    request.pageSize = PrintPageSize::a4;
    request.kind = TransTypePrint::order;
    // The request can outlive the grid; this pointer turns null when the grid is destroyed, which
    // the build checks.
    QPointer<DataGrid> held(grid);
    // The rows as last read: what prints when the grid has gone (a language switch builds
    // the pages under the preview again).
    auto last = std::make_shared<GridPdfDocument>(
        grid ? gridPdfDocument(*grid, title, portrait, fontSize) : GridPdfDocument {});
    // The paper asked for does not change the printout: A4 in the orientation chosen here.
    request.build = [held, last, title, portrait, fontSize](const PageFormat &) {
        // A new filter, tick or column width shows at the next build, while title, orientation and
        // font size stay as they were when the request was made.
        if (held)
            *last = gridPdfDocument(*held, title, portrait, fontSize);
        return renderGridPdfDocument(*last);
    };
    return request;
}

// The context and title are taken by value, so they live in the coroutine while the preview is
// open. With no grid or no scope it ends without opening anything.
QCoro::Task<void> printGridReportPdf(DataGrid *grid, PageContext context, QString title,
                                     bool portrait)
{
    if (!grid || !context.scope)
        co_return;
    // The font size is read once, here, so a changed preference takes effect when the preview is
    // next opened.
    co_await openPrintViewer(context,
                             gridPrintRequest(grid, title, portrait, loadTablePrintFont(*context.scope)));
}

} // namespace kv
