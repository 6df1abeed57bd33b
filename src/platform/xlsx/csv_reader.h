#pragma once

#include "platform/xlsx/sheet_table.h"

#include <QByteArray>

namespace kv {

// Splits CSV text (UTF-8, an optional byte-order mark) into rows: fields separated by ",",
// a field in double quotes may hold commas, line breaks and doubled quotes; a row ends at
// CRLF, LF or a lone CR. Every field stays the text it is ("007" keeps its zeros), and lines
// with nothing on them are no rows.
SheetRows readCsvRows(const QByteArray &bytes);

} // namespace kv
