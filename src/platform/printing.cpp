/*
 * Forwards printing calls to two functions looked up by name in a separately loaded module, so
 * nothing here links to Qt PrintSupport. Both ways of printing end in runPrint and differ by the
 * printer name: an empty one makes the module show its print dialog.
 */
#include "platform/printing.h"

#include "platform/module_loader.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

KvPrintPdf printEntry()
{
    // Looked up on the first call and kept for the life of the process, a null result included.
    static const auto print
        = reinterpret_cast<KvPrintPdf>(moduleEntry("kv_printing", "kvPrintPdf"));
    return print;
}

bool runPrint(const QByteArray &pdf, const QString &printer, const QString &jobName,
              QWidget *parent, QString *error)
{
    QString reason;
    const KvPrintPdf print = printEntry();
    const bool printed = print ? print(&pdf, &printer, &jobName, parent, &reason) : false;
    if (!print)
        reason = u"The printing module cannot be loaded"_s;
    if (error)
        *error = reason;
    return printed;
}

} // namespace

QStringList printerNames()
{
    static const auto names
        = reinterpret_cast<KvPrinterNames>(moduleEntry("kv_printing", "kvPrinterNames"));
    QStringList found;
    if (names)
        names(&found);
    return found;
}

bool printPdf(const QByteArray &pdf, const QString &printer, const QString &jobName,
              QString *error)
{
    // An empty name would open the dialog in the module, so it is refused before getting there.
    if (printer.isEmpty()) {
        if (error)
            *error = u"No printer"_s;
        return false;
    }
    return runPrint(pdf, printer, jobName, nullptr, error);
}

bool printPdfWithDialog(const QByteArray &pdf, QWidget *parent, const QString &jobName,
                        QString *error)
{
    return runPrint(pdf, QString(), jobName, parent, error);
}

} // namespace kv
