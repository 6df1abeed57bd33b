#pragma once

// What the sheet readers give: the rows of one sheet as texts, one entry per column up to the
// row's last filled cell, and what they refuse, with its reason.

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace kv {

using SheetRows = QList<QStringList>;

// Why a file could not be read as a sheet (an English text; the caller shows it after its
// own prefix).
struct SheetReadError
{
    QString reason;
};

template<typename T> using SheetResult = std::variant<T, SheetReadError>;

// An imported file is untrusted: its size, and what its compressed entries unpack to, are
// bounded before and while anything is parsed.
struct SheetReadLimits
{
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    qint64 maxEntryBytes = 100LL * 1024 * 1024;
};

} // namespace kv
