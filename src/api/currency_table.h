#pragma once

// The currency values of a session, loaded at every sign-in: the table (and with it the
// choices that end with "All"), the default currency and the multi-currency flag. They are
// replaced together or not at all, so a half-finished load never leaves a default currency
// that the table lacks.

#include "api/catalogue_repositories.h"
#include "models/api_result.h"
#include "models/market.h"

#include <QCoroTask>
#include <optional>

namespace kv {

// Swaps the table, the default currency (the list's entry of `defaultId`) and the flag (more
// than one currency) in together. An empty list changes nothing. When the list lacks the
// default id nothing changes and the answer is the reason, in the profile's language.
std::optional<QString> applyCurrencyTable(const QList<Currency> &currencies, qint64 defaultId);

// Asks the currency list at once and waits for the default currency's id (the server
// settings, loaded beside it) before it applies the two. A refused or failed list is the
// answer as the repository gave it; nothing changes then either.
QCoro::Task<ApiResult<QString>> loadCurrencyTable(QCoro::Task<qint64> defaultCurrencyId,
                                                  CurrencyRepository repository = CurrencyRepository());

// The reason of a load whose list lacks the default currency.
QString missingDefaultCurrencyText(qint64 id);

} // namespace kv
