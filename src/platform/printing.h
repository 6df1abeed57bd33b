#pragma once

// The system's printers. Qt PrintSupport and the print system's plugin under it live in a
// module of its own, loaded when the printers are first asked for: every start would
// otherwise load them, and the first frame prints nothing.

#include <QStringList>

namespace kv {

// The names of the system's printers; none when the printing module cannot be loaded.
QStringList printerNames();

} // namespace kv

// What the module exports: fills in the names of the system's printers.
using KvPrinterNames = void (*)(QStringList *names);
