#pragma once

// What an invoice printout writes: the text of each information item and of each item-table
// cell for an order, the balance texts of journal lines, and the rows of the roll receipts.

#include "models/account_doc.h"
#include "models/invoice_print_settings.h"
#include "models/order.h"

#include <QString>

namespace kv {

// The text an information item prints for the order.
QString printInfoValue(InfoPrintNames key, const Order &order);
// The text a column prints for one line of the order.
QString printColumnValue(ColumnsPrintNames key, const Order &order, const OrderItem &line);

// "Untold" when both remains are 0; else the creditor remain and "Creditor" when it is above
// 0, else the debtor remain and "Debtor"; amounts without sign.
QString formatTransBalance(const Trans &line);
// The balance before the line: (creditorRemain − creditor) − (debtorRemain − debtor), worded
// as formatTransBalance words it.
QString formatPreviousBalance(const Trans &line);
// An account's balance: "Untold" when its remain is 0, else the creditor amount and
// "Creditor" when it is above 0, else the debtor amount and "Debtor".
QString formatPrintAccountBalance(const Account &account, bool compact = true);

// The number of lines and the total quantity of the header boxes: the lines' quantities
// added, written as formatNumber writes a number.
QString printLineCount(const Order &order);
QString printTotalQuantity(const Order &order);

// One row of a roll receipt: the label with ":" at one end, the value at the other.
struct LabelValueRow
{
    QString label;
    QString value;
    bool boxed = true;
    bool operator==(const LabelValueRow &) const = default;
};
LabelValueRow buildLabelValueRow(const QString &label, const QString &value, bool boxed = true);

// The rows of a receive or pay document's receipt, and the description under them. The
// party is the document's line of the person (AccountTo when the from-line is the debtor's,
// else AccountFrom): its name and balances are printed, not the cash box's or bank's.
struct DocumentReceiptBody
{
    QList<LabelValueRow> rows;
    QString description;
};
DocumentReceiptBody buildDocumentReceiptBody(const Doc &doc);
// The journal line of a document that names its party.
Trans documentPartyLine(const Doc &doc);

// The receipt of one journal line: its id, amount and account, its description and balance.
struct TransactionReceiptBody
{
    QString id;
    QString amount;
    QString customer;
    QString description;
    QString status;
};
TransactionReceiptBody buildTransactionReceiptBody(const Trans &line);

} // namespace kv
