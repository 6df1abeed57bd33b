#pragma once

// The spreadsheet exchange the import pages and every grid share: a loaded sheet as a table
// of texts, its load from a file (xlsx or CSV, read off the interface thread), its columns
// found by key, and the save of any table, or of a grid's visible columns, to an xlsx file.

#include "platform/xlsx/sheet_table.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <variant>

class QWidget;

namespace kv {

class DataGrid;

// A loaded sheet: one header per sheet column (an empty header cell is a column with an empty
// title), the extra columns the commands write appended, and every data row at least as long
// as the headers. Every value is a text; a command reads numbers from it where it needs one.
struct SheetTable
{
    QStringList headers;
    QList<QStringList> rows;
    bool loaded = false;
    // Grows with every change of the table, so that the page shows it anew.
    int gridKeyCounter = 0;
};

// How a family tells whether its extra columns are there: the customer family by the key in
// any letter case, the product family by the exact text.
struct SheetColumns
{
    QStringList extraColumns;
    Qt::CaseSensitivity extraMatch = Qt::CaseInsensitive;
};

// Appends each missing key to the headers and fills every row up with empty texts.
void ensureExtraColumns(SheetTable &table, const QStringList &keys,
                        Qt::CaseSensitivity match = Qt::CaseInsensitive);
// The first header equal to the key, both lower-cased (no trimming: "code " is not "code");
// -1 when none.
int findColumnIndex(const SheetTable &table, const QString &key);
// The first header exactly equal to the text; -1 when none.
int findExactColumn(const SheetTable &table, const QString &text);
// The text of the row's value under the key's column; none when the column is missing or the
// row is shorter.
std::optional<QString> cellText(const SheetTable &table, int row, const QString &key);
// Writes a cell of a column that exists (the rows are as long as the headers).
void setCell(SheetTable &table, int row, int column, const QString &text);
// Empties the table; the page shows its empty text again.
void clearLoadedTable(SheetTable &table);

// A table from a sheet's rows: the first row the headers, the family's columns appended, the
// rest the data rows filled up to the header count (a longer row keeps its extra values).
SheetTable sheetTableFromRows(const SheetRows &rows, const SheetColumns &columns);
// Reads the file and makes its table; the error is the reason, shown after "Error loading
// file: ". Safe to run on any thread.
std::variant<SheetTable, QString> readSheetTable(const QString &path, const SheetColumns &columns,
                                                 const SheetReadLimits &limits = {});

// "Error loading file: " and the reason, in the profile's language.
QString sheetLoadErrorText(const QString &reason);
// "Please load data first".
QString loadDataFirstText();

// The load command: asks for a file (xlsx, xls, csv), reads it off the interface thread with
// a progress dialog, and on success replaces the table (loaded, key counter up). A cancelled
// dialog changes nothing; a failure shows "Error loading file: " + the reason and leaves the
// table as it was. False when nothing was loaded. `context` going away ends it quietly.
QCoro::Task<bool> loadSheetFile(QPointer<QWidget> context, SheetTable *table, SheetColumns columns);

// The save-file dialog: title "Save Excel file", suggested name "export.xlsx", no filter; the
// name chosen is used unchanged. None when cancelled.
QCoro::Task<std::optional<QString>> pickExcelSavePath(QPointer<QWidget> context);

// Writes the headers as row 0 and the rows under them, every value a text cell, in the sheet
// "Sheet1", atomically. The empty text on success, else the reason.
QString writeRowsToWorkbook(const QString &path, const QStringList &headers,
                            const QList<QStringList> &rows);

// The save command: "Please load data first" (no dialog) without rows; else asks for the
// path, writes off the interface thread, and says "File saved successfully" or "Error saving
// Excel file: " + the reason. The chosen path, or none when nothing was written.
QCoro::Task<std::optional<QString>>
saveRowsToWorkbook(QPointer<QWidget> context, QStringList headers, QList<QStringList> rows);

// What an export of the grid writes: the titles of its visible data columns in display order,
// and for every row it shows (through its filter, every page, in their order) the text of each
// such cell; a column without a field (the row number) gets 1, 2, 3 ... across the export.
// Row-action, check-box and drag-handle columns carry no data and are left out.
struct GridSheet
{
    QStringList headers;
    QList<QStringList> rows;
};
GridSheet gridSheet(const DataGrid &grid);

// The export command of a grid: saveRowsToWorkbook over gridSheet.
QCoro::Task<std::optional<QString>> exportGridToExcel(QPointer<DataGrid> grid);

} // namespace kv
