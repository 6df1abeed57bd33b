#pragma once

// Receipts on the 80 mm roll, and the print of whatever a journal line refers to: the invoice
// of a trade line in the print preview, a receipt document or a cash or card line as a roll
// receipt in a dialog that holds the preview.

#include "features/feature_pages.h"
#include "features/invoices/print/print_pdf.h"
#include "features/route_extras.h"
#include "models/account_doc.h"
#include "models/order.h"

#include <QCoroTask>
#include <QDateTime>

namespace kv {

// What a roll receipt prints.
struct RollPrintBody
{
    enum class Kind { ReceiptPrintJob, DocumentReceiptPrint };
    Kind kind = Kind::DocumentReceiptPrint;
    int pageHeight = 380; // points; the page keeps the 80 mm roll's width and margins
    double fontSize = 10;
    Trans line; // printed by a ReceiptPrintJob
    Doc doc; // printed by a DocumentReceiptPrint
};
// A journal line's receipt: page height 500, font 15.
RollPrintBody receiptPrintJob(const Trans &line);
// A receive or pay document's receipt: page height 380, font 10.
RollPrintBody documentReceiptPrint(const Doc &doc);

// The page head of a receipt. A document's: a bordered box with the logo beside the company's
// name and telephone, "receipt" with the document's kind and its id (and attachment reference),
// then a box with its date of creation and the time of printing. A line's: the company, "receipt"
// with the line's kind and the line's date, centred in a bordered box.
QString buildRollReceiptHeader(const RollPrintBody &body,
                               const QDateTime &printedAt = QDateTime::currentDateTime());

PagedPrint rollReceiptPagedPrint(const RollPrintBody &body);
QByteArray buildRollPrintPdf(const RollPrintBody &body);
// The preview's request of a receipt: roll8cm, kind report8cm, the receipt's own paper.
PrintRequest rollReceiptRequest(const RollPrintBody &body);

// Opens a modal dialog holding the preview of the receipt; completes when it closes.
QCoro::Task<void> showPrintSettingsDialog(RollPrintBody body, QWidget *context, PageContext page);

// Where the print of a line loads what it prints; the repositories unless a test sets others.
struct TransactionSources
{
    std::function<QCoro::Task<ApiResult<Order>>(qint64 id)> order;
    std::function<QCoro::Task<ApiResult<Doc>>(qint64 id)> doc;
};
TransactionSources repositorySources(ProviderContainer &scope);

// What the print of a line came to: the preview of an invoice (with its request), a roll
// receipt, or an error shown (the text shown).
struct TransactionPrint
{
    enum class Kind { Invoice, Receipt, Error };
    Kind kind = Kind::Error;
    std::optional<PrintRequest> request;
    std::optional<RollPrintBody> receipt;
    QString error;
};
// Decides and loads what the line prints, without showing anything.
QCoro::Task<TransactionPrint> transactionPrint(Trans line, TransactionSources sources);
// Prints what the line refers to: the invoice of a trade line opens the preview route, a
// receipt opens the receipt dialog; a kind that cannot be printed, or a failed load, shows
// the error (" not impelement " for the kinds that cannot be printed) and prints nothing.
QCoro::Task<TransactionPrint> printTransactionSource(QWidget *context, PageContext page, Trans line,
                                                     std::optional<TransactionSources> sources = {});

} // namespace kv
