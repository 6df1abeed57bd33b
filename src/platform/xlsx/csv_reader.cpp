/*
 * Walks the text once, character by character, gathering a field, then a row, then the rows; a
 * flag tells whether separators count or are plain text.
 */
#include "platform/xlsx/csv_reader.h"

namespace kv {

SheetRows readCsvRows(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    SheetRows rows;
    QStringList row;
    QString field;
    bool quoted = false; // inside a quoted part of the field
    bool rowHasContent = false;
    const auto endField = [&] {
        row.append(field);
        field.clear();
    };
    // A line holding just "," is kept as two empty fields, and one holding just "" as one empty
    // field, because the quote sets rowHasContent.
    const auto endRow = [&] {
        endField();
        // A line with nothing on it (a blank line, the end of the file) is no row.
        if (rowHasContent || row.size() > 1)
            rows.append(row);
        row.clear();
        rowHasContent = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                // Inside quotes a doubled quote stands for one, so "a ""b""" gives a "b"; the
                // extra step skips the second.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(ch);
            }
            continue;
        }
        if (ch == u'"') {
            quoted = true;
            rowHasContent = true;
        } else if (ch == u',') {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else {
            field.append(ch);
            rowHasContent = true;
        }
    }
    // Adds a last row that has no line break after it.
    if (!field.isEmpty() || !row.isEmpty() || rowHasContent)
        endRow();
    return rows;
}

} // namespace kv
