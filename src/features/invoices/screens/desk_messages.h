#pragma once

// The small pieces the desk's screens share: the message snack bar, and fields that fit narrow
// panes; the balance text of an account and the desk's amounts come with
// widgets/account_balance.h.

#include "models/account_doc.h"
#include "widgets/account_balance.h"

#include <QString>

class QWidget;

namespace kv {

// Hides the bar shown over the window of the context and shows the message, for 5 seconds
// unless told otherwise.
void showMessageSnackBar(const QWidget *context, const QString &message, int durationMs = 5000);

// The entries of a field standing in a narrow pane, each as narrow as a short figure allows:
// left alone, an entry is at least the font's widest glyph wide, and two of them beside a
// caption make the pane scroll sideways.
void letEntriesNarrow(QWidget *field, int width = 60);

} // namespace kv
