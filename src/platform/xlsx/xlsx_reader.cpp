/*
 * Reads a sheet file into rows of text, or gives the reason why not. A ".csv" file is read and
 * parsed here; any other goes to readXlsxFirstSheet, which looks at the size and the first bytes
 * before it loads the reader module. Path and limits travel to the module in an XlsxReadCall, and
 * the rows or an error come back in the same struct.
 */
#include "platform/xlsx/xlsx_reader.h"

#include "platform/module_loader.h"
#include "platform/xlsx/csv_reader.h"
#include "platform/xlsx/xlsx_modules.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString fileTooLarge(const SheetReadLimits &limits)
{
    return u"the file is larger than %1 MB"_s.arg(limits.maxFileBytes / (1024 * 1024));
}

} // namespace

SheetResult<SheetRows> readXlsxFirstSheet(const QString &path, const SheetReadLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SheetReadError {file.errorString()};
    if (file.size() > limits.maxFileBytes)
        return SheetReadError {fileTooLarge(limits)};
    // A file shorter than 8 bytes gives a shorter array, which fails both tests below unless it
    // starts with "PK". Those letters open any zip archive, so passing here does not yet prove a
    // workbook.
    const QByteArray magic = file.read(8);
    file.close();
    if (magic == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return SheetReadError {u"the file is in the older Excel format (.xls), which is not read; "
                               u"save it as .xlsx and load that"_s};
    if (!magic.startsWith("PK"))
        return SheetReadError {u"the file is not an xlsx workbook"_s};
    const auto read
        = reinterpret_cast<XlsxReadEntry>(moduleEntry("kv_xlsx_reader", "kvReadXlsxFirstSheet"));
    if (!read)
        return SheetReadError {u"the xlsx reader module could not be loaded"_s};
    XlsxReadCall call {path, limits, {}, {}};
    read(&call);
    // The error text decides alone: the rows count as read when it is empty.
    if (!call.error.isEmpty())
        return SheetReadError {call.error};
    return std::move(call.rows);
}

SheetResult<SheetRows> readSheetFile(const QString &path, const SheetReadLimits &limits)
{
    const QFileInfo info(path);
    if (!info.exists())
        return SheetReadError {u"the file %1 does not exist"_s.arg(info.fileName())};
    if (info.size() > limits.maxFileBytes)
        return SheetReadError {fileTooLarge(limits)};
    if (info.suffix().compare(u"csv"_s, Qt::CaseInsensitive) != 0)
        return readXlsxFirstSheet(path, limits);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SheetReadError {file.errorString()};
    // One byte past the limit is asked for, so a file that grew after the size check is still
    // noticed: with a limit of 100, reading 101 bytes means too large, without loading the rest.
    const QByteArray bytes = file.read(limits.maxFileBytes + 1);
    if (bytes.size() > limits.maxFileBytes)
        return SheetReadError {fileTooLarge(limits)};
    SheetRows rows = readCsvRows(bytes);
    if (rows.isEmpty())
        return SheetReadError {u"the file holds no rows"_s};
    return rows;
}

} // namespace kv
