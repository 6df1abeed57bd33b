#pragma once

// The action letters of the database log and of the account turnover rows.

#include <QString>

namespace kv {

// "I" Add, "U" Update, "D" Delete, compared exactly; any other code is the account's first
// balance. In the language of the moment.
QString actionCodeText(const QString &code);

} // namespace kv
