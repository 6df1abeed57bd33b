// The xlsx writer over libxlsxwriter, built as a module (see xlsx_modules.h).
#include "platform/xlsx/xlsx_modules.h"

#include <QFile>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString writerError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// The workbook into a file of its own; the library writes it only when it is closed.
QString writeWorkbook(const QByteArray &path, const QList<QStringList> &rows)
{
    // Null leaves nothing to close, so this is the one early return. Past it each path has to
    // reach workbook_close, which writes the file and frees the workbook with its sheet.
    lxw_workbook *workbook = workbook_new(path.constData());
    if (!workbook)
        return u"the workbook could not be created"_s;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    QString failure;
    for (qsizetype r = 0; sheet && r < rows.size() && failure.isEmpty(); ++r) {
        // Rows count from 0, so the last one allowed is LXW_ROW_MAX - 1. The check comes before
        // the casts below, which narrow the index and could wrap a large one to a wrong cell; the
        // failure set here also keeps the column loop from starting.
        if (r > LXW_ROW_MAX - 1)
            failure = u"too many rows for one sheet"_s;
        const QStringList &row = rows.at(r);
        for (qsizetype c = 0; c < row.size() && failure.isEmpty(); ++c) {
            if (c > LXW_COL_MAX - 1) {
                failure = u"too many columns for one sheet"_s;
                break;
            }
            const QByteArray text = row.at(c).toUtf8();
            const lxw_error error = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                           text.constData(), nullptr);
            if (error != LXW_NO_ERROR)
                failure = writerError(error);
        }
    }
    if (!sheet)
        failure = u"the sheet could not be added"_s;
    // Closed after a failure too, to free the workbook; the earlier failure is then kept over the
    // error of the close.
    const lxw_error closed = workbook_close(workbook);
    if (failure.isEmpty() && closed != LXW_NO_ERROR)
        failure = writerError(closed);
    return failure;
}

} // namespace

} // namespace kv

// C linkage keeps the name unmangled, so the loader can find it by its text.
extern "C" Q_DECL_EXPORT void kvWriteXlsxSheet(kv::XlsxWriteCall *call)
{
    call->error = kv::writeWorkbook(QFile::encodeName(call->path), *call->rows);
}
