#pragma once

// The action letters of the database log and of the account turnover rows.

#include <QString>
#include <optional>

namespace kv {

// "I" Add, "U" Update, "D" Delete, compared exactly; any other code is the account's first
// balance. In the language of the moment.
QString actionCodeText(const QString &code);

// The database log's action chips: a chosen letter is removed wherever it stands and, when it
// becomes selected, appended.
void toggleActionLetter(std::optional<QString> &action, QChar letter);

} // namespace kv
