#pragma once

class QFormLayout;
class QWidget;

namespace kv {

// Adds a shared control to a form as one row: its caption moves into the form's label column,
// so the rows of a form share one column of labels, aligned to the form's leading edge. A
// control without a caption spans the row.
void addFieldRow(QFormLayout *form, QWidget *field);

} // namespace kv
