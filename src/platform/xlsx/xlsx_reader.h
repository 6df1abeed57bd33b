#pragma once

#include "platform/xlsx/sheet_table.h"

namespace kv {

// The rows of the first sheet of an xlsx workbook, its shared and inline strings read as
// texts and its numbers as the texts the file stores; an empty cell is the empty text. A file
// in the older binary ".xls" format, a file that is no workbook, one past the limits and a
// first sheet without rows are refused with their reason.
SheetResult<SheetRows> readXlsxFirstSheet(const QString &path, const SheetReadLimits &limits = {});

// Any sheet file by its extension: ".csv" through readCsvRows, anything else as xlsx. The file
// size is checked before it is read.
SheetResult<SheetRows> readSheetFile(const QString &path, const SheetReadLimits &limits = {});

} // namespace kv
