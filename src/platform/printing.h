#pragma once

// The system's printers. Qt PrintSupport and the print system's plugin under it live in a
// module of its own, loaded when the printers are first asked for: every start would
// otherwise load them, and the first frame prints nothing.

#include <QByteArray>
#include <QStringList>

class QWidget;

namespace kv {

// The names of the system's printers; none when the printing module cannot be loaded.
QStringList printerNames();

// Prints the pages of a PDF on the named printer under the job name. False, with the reason,
// when the module, the printer or the document fails.
bool printPdf(const QByteArray &pdf, const QString &printer, const QString &jobName,
              QString *error = nullptr);
// The same on the printer the user picks in the system's print dialog; false (no reason) when
// the user cancels.
bool printPdfWithDialog(const QByteArray &pdf, QWidget *parent, const QString &jobName,
                        QString *error = nullptr);

} // namespace kv

// What the module exports: fills in the names of the system's printers.
using KvPrinterNames = void (*)(QStringList *names);
// Prints the PDF: on the named printer, or (empty name) the one chosen in the print dialog
// over the parent. Returns whether it printed; the reason of a failure in *error.
using KvPrintPdf = bool (*)(const QByteArray *pdf, const QString *printer, const QString *jobName,
                            QWidget *parent, QString *error);
