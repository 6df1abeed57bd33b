// Printing over Qt PrintSupport, built as a module the application loads when the printers
// are first asked for.
#include "platform/printing.h"

#include <QPrinterInfo>

extern "C" Q_DECL_EXPORT void kvPrinterNames(QStringList *names)
{
    *names = QPrinterInfo::availablePrinterNames();
}
