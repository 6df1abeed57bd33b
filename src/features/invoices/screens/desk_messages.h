#pragma once

// The small pieces the desk's screens share: the message snack bar, the balance text of an
// account, amounts in their compact form, and fields that fit narrow panes.

#include "models/account_doc.h"

#include <QString>

class QWidget;

namespace kv {

// Hides the bar shown over the window of the context and shows the message, for 5 seconds
// unless told otherwise.
void showMessageSnackBar(const QWidget *context, const QString &message, int durationMs = 5000);

// "Untold" when nothing remains, else the creditor or debtor amount with its word.
QString formatAccountBalance(const Account &account, bool compact = true);
// An amount as the desk shows it: grouped, without currency sign, in the profile's digits.
QString deskAmountText(double value);
// The amount in the compact number form, without currency sign.
QString formatCompactAmount(double value);

// The entries of a field standing in a narrow pane, each as narrow as a short figure allows:
// left alone, an entry is at least the font's widest glyph wide, and two of them beside a
// caption make the pane scroll sideways.
void letEntriesNarrow(QWidget *field, int width = 60);

} // namespace kv
