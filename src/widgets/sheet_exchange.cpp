/*
 * Moves tables between spreadsheet files, the SheetTable in memory and the data grid. Loading asks
 * for a file, reads it on a worker thread, takes the first row as headers and pads short rows,
 * then replaces the caller's table. Saving goes the other way: gridSheet() collects the visible
 * columns over the grid's pages, the user picks a path and a worker writes the workbook. The
 * user-facing steps are coroutines that hold their window through a QPointer, because it may be
 * gone after any wait.
 */
#include "widgets/sheet_exchange.h"

#include "core/texts.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/worker_threads.h"
#include "platform/xlsx/xlsx_writer.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Does nothing without a context, so callers may pass a window that has closed in the meantime.
void showSheetMessage(const QWidget *context, const QString &text, bool failure)
{
    if (!context)
        return;
    if (Messenger *messenger = Messenger::of(context))
        messenger->showSnackBar(
            messageIcon(failure ? MessageIcon::Error : MessageIcon::CheckCircle), text, 4000, true);
}

// A busy indicator over the window while work runs elsewhere; it shows only when the work
// lasts, and the interface stays live meanwhile.
QProgressDialog *startProgress(QWidget *context, const QString &label)
{
    // Minimum and maximum both 0 make the bar a busy indicator without a percentage.
    auto *progress
        = new QProgressDialog(label, QString(), 0, 0, context ? context->window() : nullptr);
    progress->setObjectName(u"sheetProgress"_s);
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(400);
    progress->setWindowModality(Qt::WindowModal);
    // With automatic closing and resetting off, the dialog stays until the caller deletes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    return progress;
}

QFileDialog *sheetDialog(QWidget *context, const QString &name)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog deletes itself on closing, so callers must not touch it after waiting for the
    // answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// Turns the dialog's finished() signal into something a coroutine can await. The answer is empty
// when the dialog was cancelled or nothing was selected.
QCoro::Task<std::optional<QString>> askForFile(QFileDialog *dialog)
{
    // The answer is taken as the dialog finishes, before it deletes itself.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> answered = promise->future();
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int result) {
        std::optional<QString> chosen;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        // The result has to be added before finish(), which ends the future and lets the waiting
        // coroutine go on.
        promise->addResult(chosen);
        promise->finish();
    });
    // open() returns at once, unlike exec(), so no nested event loop runs while the user chooses.
    dialog->open();
    co_return co_await answered;
}

} // namespace

// Appends the keys that are missing from the headers, then pads the rows to the header count. With
// headers Name and Code, the keys code and Price add just Price when case is ignored, and a row of
// two cells gets an empty third. A key listed twice is added once, since the second look finds the
// first. Rows longer than the headers keep their extra cells.
void ensureExtraColumns(SheetTable &table, const QStringList &keys, Qt::CaseSensitivity match)
{
    for (const QString &key : keys) {
        if (!table.headers.contains(key, match))
            table.headers.append(key);
    }
    for (QStringList &row : table.rows) {
        while (row.size() < table.headers.size())
            row.append(QString());
    }
}

// Ignores case and returns the first match from the left, or -1 when there is none;
// findExactColumn() is the case-sensitive counterpart.
int findColumnIndex(const SheetTable &table, const QString &key)
{
    const QString wanted = key.toLower();
    for (qsizetype i = 0; i < table.headers.size(); ++i) {
        if (table.headers.at(i).toLower() == wanted)
            return int(i);
    }
    return -1;
}

int findExactColumn(const SheetTable &table, const QString &text)
{
    return int(table.headers.indexOf(text));
}

// An empty optional means that the column, the row or the cell does not exist; a cell that exists
// but is blank gives an empty string.
std::optional<QString> cellText(const SheetTable &table, int row, const QString &key)
{
    const int column = findColumnIndex(table, key);
    if (column < 0 || row < 0 || row >= table.rows.size() || column >= table.rows.at(row).size())
        return std::nullopt;
    return table.rows.at(row).at(column);
}

void setCell(SheetTable &table, int row, int column, const QString &text)
{
    if (row < 0 || row >= table.rows.size() || column < 0)
        return;
    QStringList &cells = table.rows[row];
    // A short row grows up to the wanted column: writing column 4 of a row with two cells first
    // appends three empty ones. Missing rows are not created, and the headers stay as they are.
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

void clearLoadedTable(SheetTable &table)
{
    table.headers.clear();
    table.rows.clear();
    table.loaded = false;
    // The counter goes up instead of back to zero, so its value differs from the one before the
    // clearing, as it does after a load.
    ++table.gridKeyCounter;
}

SheetTable sheetTableFromRows(const SheetRows &rows, const SheetColumns &columns)
{
    SheetTable table;
    if (rows.isEmpty())
        return table;
    table.headers = rows.constFirst();
    // No rows are in the table yet, so this call just completes the headers; the loop below pads
    // each data row to that final width.
    ensureExtraColumns(table, columns.extraColumns, columns.extraMatch);
    table.rows.reserve(rows.size() - 1);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QStringList row = rows.at(i);
        while (row.size() < table.headers.size())
            row.append(QString());
        table.rows.append(std::move(row));
    }
    return table;
}

// Answers the table, or the reason as a string when reading fails. It uses no widgets, which lets
// loadSheetFile() run it on a worker thread.
std::variant<SheetTable, QString> readSheetTable(const QString &path, const SheetColumns &columns,
                                                 const SheetReadLimits &limits)
{
    SheetResult<SheetRows> read = readSheetFile(path, limits);
    if (const auto *error = std::get_if<SheetReadError>(&read))
        return error->reason;
    return sheetTableFromRows(std::get<SheetRows>(read), columns);
}

QString sheetLoadErrorText(const QString &reason)
{
    return Tr {u"هەڵە لە بارکردنی فایل"_s, u"خطا در بارگذاری فایل"_s, u"Error loading file"_s,
               u"خطأ في تحميل الملف"_s}
               .str()
        + u": "_s + reason;
}

QString loadDataFirstText()
{
    return Tr {u"تکایە یەکەم جار داتا باربکە"_s, u"لطفاً ابتدا داده را بارگذاری کنید"_s,
               u"Please load data first"_s, u"يرجى تحميل البيانات أولاً"_s};
}

// Returns true only once the table has been replaced; on cancelling, a read error or a closed
// window it stays untouched. The table is a plain pointer used after the waits, so it must outlive
// the task.
QCoro::Task<bool> loadSheetFile(QPointer<QWidget> context, SheetTable *table, SheetColumns columns)
{
    QFileDialog *dialog = sheetDialog(context, u"sheetOpenDialog"_s);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"Excel/CSV (*.xlsx *.xls *.csv)"_s);
    const std::optional<QString> path = co_await askForFile(dialog);
    if (!path || !context)
        co_return false;
    // The window may close while the work runs, taking its child dialog with it.
    QPointer<QProgressDialog> progress = startProgress(context, QFileInfo(*path).fileName());
    // The worker gets its own copies of the path and the columns and fills a new table, so the
    // caller's table is not touched from another thread.
    QFuture<std::variant<SheetTable, QString>> reading
        = QtConcurrent::run(&workerThreads(), [file = *path, columns] { return readSheetTable(file, columns); });
    std::variant<SheetTable, QString> read = co_await reading;
    // If the window took the dialog with it, the QPointer is null and the delete does nothing.
    delete progress.data();
    if (!context)
        co_return false;
    if (const auto *reason = std::get_if<QString>(&read)) {
        showSheetMessage(context, sheetLoadErrorText(*reason), true);
        co_return false;
    }
    // The assignment overwrites the counter too, so the old one is saved first and continued: a
    // table at 3 is at 4 after the load.
    const int key = table->gridKeyCounter;
    *table = std::move(std::get<SheetTable>(read));
    table->loaded = true;
    table->gridKeyCounter = key + 1;
    co_return true;
}

QCoro::Task<std::optional<QString>> pickExcelSavePath(QPointer<QWidget> context)
{
    QFileDialog *dialog = sheetDialog(context, u"sheetSaveDialog"_s);
    dialog->setWindowTitle(Tr {u"پاشەکەوتکردنی فایلی ئێکسڵ"_s, u"ذخیره فایل اکسل"_s,
                               u"Save Excel file"_s, u"حفظ ملف Excel"_s});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The save replaces what was there, written whole or not at all.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(u"export.xlsx"_s);
    co_return co_await askForFile(dialog);
}

// Puts the headers on top as the first row, the layout sheetTableFromRows() expects when reading.
// Returns the failure text, which is empty on success.
QString writeRowsToWorkbook(const QString &path, const QStringList &headers,
                            const QList<QStringList> &rows)
{
    QList<QStringList> sheet;
    sheet.reserve(rows.size() + 1);
    sheet.append(headers);
    sheet.append(rows);
    return writeXlsxTextSheet(path, sheet);
}

QCoro::Task<std::optional<QString>> saveRowsToWorkbook(QPointer<QWidget> context,
                                                       QStringList headers, QList<QStringList> rows)
{
    // Checked before the file dialog, so the user is not asked for a path when there is nothing to
    // write.
    if (rows.isEmpty()) {
        showSheetMessage(context, loadDataFirstText(), true);
        co_return std::nullopt;
    }
    const std::optional<QString> path = co_await pickExcelSavePath(context);
    if (!path || !context)
        co_return std::nullopt;
    // The window may close while the work runs, taking its child dialog with it.
    QPointer<QProgressDialog> progress = startProgress(context, QFileInfo(*path).fileName());
    QFuture<QString> writing = QtConcurrent::run(
        &workerThreads(), [file = *path, headers, rows] { return writeRowsToWorkbook(file, headers, rows); });
    const QString failure = co_await writing;
    delete progress.data();
    // The window is not checked here: the file is written by now, so the result is returned even
    // if the window has closed, and the message is simply dropped.
    if (!failure.isEmpty()) {
        showSheetMessage(context,
                         Tr {u"هەڵە لە پاشەکەوتکردنی فایلی ئێکسڵ"_s, u"خطا در ذخیره فایل اکسل"_s,
                             u"Error saving Excel file"_s, u"خطأ في حفظ ملف Excel"_s}
                                 .str()
                             + u": "_s + failure,
                         true);
        co_return std::nullopt;
    }
    showSheetMessage(context,
                     Tr {u"فایل بە سەرکەوتوویی پاشەکەوت کرا"_s, u"فایل با موفقیت ذخیره شد"_s,
                         u"File saved successfully"_s, u"تم حفظ الملف بنجاح"_s},
                     false);
    co_return path;
}

// Collects what the grid shows as plain text, in its column order, without hidden columns and
// those for actions, check boxes or drag handles. The model hands out just the displayed page, so
// the pages are turned one by one and the page shown before is restored at the end.
GridSheet gridSheet(const DataGrid &grid)
{
    GridSheet sheet;
    QList<int> columns;
    for (const int logical : grid.columnOrder()) {
        const GridColumn &column = grid.column(logical);
        if (grid.isHidden(logical) || column.rowActions || column.rowCheckBox
            || column.rowDragHandle)
            continue;
        columns.append(logical);
        sheet.headers.append(column.title);
    }
    GridModel *model = grid.model();
    const int shownPage = model->page();
    // Without paging the displayed rows are taken in one pass; max() keeps that single pass when
    // the page count is 0.
    const int pages = model->pageSize() > 0 ? std::max(1, model->pageCount()) : 1;
    int running = 1;
    for (int page = 0; page < pages; ++page) {
        if (pages > 1)
            model->setPage(page);
        for (int r = 0; r < model->displayedCount(); ++r) {
            const GridRowData &row = model->displayedRow(r);
            QStringList cells;
            cells.reserve(columns.size());
            for (const int logical : columns) {
                const QString field = grid.column(logical).field;
                // A column without a field gets a running number. The counter is not reset between
                // pages, so with one such column and 50 rows per page, the second page starts at
                // 51.
                if (field.isEmpty())
                    cells.append(QString::number(running++));
                else
                    cells.append(row.value(field).toString());
            }
            sheet.rows.append(std::move(cells));
        }
    }
    if (pages > 1)
        model->setPage(shownPage);
    return sheet;
}

QCoro::Task<std::optional<QString>> exportGridToExcel(QPointer<DataGrid> grid)
{
    if (!grid)
        co_return std::nullopt;
    // The rows are copied before the file dialog opens, so later changes to the grid, or its
    // closing, do not alter what is written.
    GridSheet sheet = gridSheet(*grid);
    co_return co_await saveRowsToWorkbook(grid.data(), std::move(sheet.headers),
                                          std::move(sheet.rows));
}

} // namespace kv
