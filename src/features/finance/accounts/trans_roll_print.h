#pragma once

// The account turnover on the 80 mm roll: the lines with an amount, one bordered row each
// under a header with the report's title, the page as tall as 50 points a line plus 80.

#include "features/invoices/print/print_pdf.h"
#include "features/route_extras.h"
#include "models/account_doc.h"

#include <QDateTime>

namespace kv {

struct TransLinesPrintJob
{
    PageFormat format; // the roll: 226.77 pt wide, 14.17 pt margins
    double pageHeight = 80;
    QString header; // the chosen account's name, or empty
    QList<Trans> lines;
};

// The job of the lines whose creditor or debtor is above 0.
TransLinesPrintJob transLinesPrintJob(const QList<Trans> &lines, const QString &header);

// The two sides of a line's second row: the remainder ("0" when neither remain is above 0)
// and the amount, signed ("0" when none is above 0).
QString turnoverRemainText(const Trans &line);
QString turnoverAmountText(const Trans &line);

PagedPrint transLinesPagedPrint(const TransLinesPrintJob &job);
QByteArray transLinesPdf(const TransLinesPrintJob &job);
// What the print viewer shows: the job's own roll whatever paper it asks.
PrintRequest transLinesPrintRequest(const TransLinesPrintJob &job);

} // namespace kv
