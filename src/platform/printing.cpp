#include "platform/printing.h"

#include "platform/module_loader.h"

namespace kv {

QStringList printerNames()
{
    static const auto names
        = reinterpret_cast<KvPrinterNames>(moduleEntry("kv_printing", "kvPrinterNames"));
    QStringList found;
    if (names)
        names(&found);
    return found;
}

} // namespace kv
