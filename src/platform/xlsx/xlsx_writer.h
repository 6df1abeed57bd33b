#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// Writes one sheet named "Sheet1" with every value as a text cell, row 0 first, to the path
// (missing folders made). The workbook is made beside the target and put in its place in one
// step, so a write that fails leaves the file that was there whole. The empty text on
// success, else the reason.
QString writeXlsxTextSheet(const QString &path, const QList<QStringList> &rows);

} // namespace kv
