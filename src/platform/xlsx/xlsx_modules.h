#pragma once

// The calls into the two spreadsheet modules. QuaZip and libxlsxwriter's minizip export
// functions of the same names, so each lives in a module of its own, loaded without sharing
// its symbols, and neither is loaded before the first sheet is read or written.

#include "platform/xlsx/sheet_table.h"

namespace kv {

struct XlsxReadCall
{
    QString path;
    SheetReadLimits limits;
    SheetRows rows; // out
    QString error; // out: empty on success
};
using XlsxReadEntry = void (*)(XlsxReadCall *);

struct XlsxWriteCall
{
    QString path;
    const QList<QStringList> *rows = nullptr;
    QString error; // out: empty on success
};
using XlsxWriteEntry = void (*)(XlsxWriteCall *);

} // namespace kv
