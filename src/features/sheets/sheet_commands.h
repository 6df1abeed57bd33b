#pragma once

// What the batch commands of both import pages share: how a run reports its progress and
// ends, the statuses every family writes, and numbers read from sheet texts.

#include "models/enums.h"
#include "models/trans_type.h"
#include "widgets/sheet_exchange.h"

#include <QString>
#include <functional>
#include <memory>

namespace kv {

// Rows done so far and rows in all, after each row.
using SheetProgress = std::function<void(int done, int total)>;

struct SheetRunOutcome
{
    // False when the command refused to start (no data, a column missing, no right, no server);
    // `message` then says why and nothing was changed.
    bool ran = false;
    QString message; // the summary, or the refusal
    int added = 0;
    int updated = 0;
    int succeeded = 0; // info and apply commands
    int errors = 0;
};

// "Completed: " n " success, " m " error".
QString completedText(int succeeded, int errors);
// "Add: a, Update: u. " then completedText(a + u, errors).
QString addUpdateSummaryText(int added, int updated, int errors);
QString addSuccessText(); // "Add Success"
QString updateSuccessText(); // "Update Success"
QString sheetSuccessText(); // "Success"
QString errorStatusText(const QString &reason); // "Error Message: " + reason
QString codeIsEmptyText();
QString fileMustContainCodeText();
QString codeOrPriceEmptyText();
QString invalidPriceText();
QString noRightText();
// The add/edit commands match rows against the server's records; without it they do not run.
QString serverNeededText(const QString &reason);

// What a command needs of the table and the user before it runs: the kind and acts the user
// must hold, and a further column beside "code" or "name" with the text that names both.
struct SheetCommandNeeds
{
    TransType kind = TransType::NON;
    QList<Act> acts;
    QString column;
    QString columnMissing;
};
// Why the command cannot run (no data loaded, no code or name column, the further column
// missing, a right the user lacks); empty when it can.
QString sheetCommandRefusal(const SheetTable &table, const SheetCommandNeeds &needs);

// A number of a sheet cell through the one reader, a minus allowed: none for an empty text,
// and none for a text that is not exactly one number ("12,5", "1.5.2", "12 kg"), which must
// not be read as another number.
std::optional<double> sheetNumber(const QString &text);
// The status of a row refused for a number cell: the column as the sheet names it, the text,
// and why it is no number.
QString badNumberCellText(const QString &column, const QString &text, const QString &reason);
// That status for the first of the keys whose cell in the row holds a text that is not a
// number; empty when every one is empty or a number.
QString sheetNumberRefusal(const SheetTable &table, int row, const QStringList &keys);
// An id or a small code: a whole number, else none.
std::optional<qint64> sheetInteger(const QString &text);
// "true", "1", "yes" give true; "false", "0", "no" false; anything else none.
std::optional<bool> parseSheetBool(const QString &text);

// The text under the key (empty when missing), for a row of the table.
QString sheetText(const SheetTable &table, int row, const QString &key);
// The status column by its exact text, appended with the rows filled up when missing.
int ensureStatusColumn(SheetTable &table);

} // namespace kv
