/*
 * Brings the currency list and the default currency's id together and swaps them into the shared
 * currency values. loadCurrencyTable waits for both and turns a refusal into a failure;
 * applyCurrencyTable finishes its checks before its first write, so a refused list leaves the old
 * values whole.
 */
#include "api/currency_table.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

QString missingDefaultCurrencyText(qint64 id)
{
    return Tr {u"دراوی بنەڕەت (%1) لە لیستی دراوەکاندا نییە"_s,
               u"ارز پیش‌فرض (%1) در فهرست ارزها نیست"_s,
               u"The default currency (%1) is not in the list of currencies"_s}
        .str()
        .arg(id);
}

std::optional<QString> applyCurrencyTable(const QList<Currency> &currencies, qint64 defaultId)
{
    if (currencies.isEmpty())
        return std::nullopt;
    const auto found = std::find_if(currencies.cbegin(), currencies.cend(),
                                    [defaultId](const Currency &c) { return c.id == defaultId; });
    if (found == currencies.cend())
        return missingDefaultCurrencyText(defaultId);
    const Currency chosen = *found;
    setCurrencyTable(currencies);
    setDefaultCurrency(chosen);
    // Counts the table just set, so it must follow setCurrencyTable: one currency gives false, two
    // give true.
    setMultiCurrency(currencyTable().size() > 1);
    return std::nullopt;
}

QCoro::Task<ApiResult<QString>> loadCurrencyTable(QCoro::Task<qint64> defaultCurrencyId,
                                                  CurrencyRepository repository)
{
    QCoro::Task<ApiResult<QList<Currency>>> list = repository.repoListCurrencies();
    const qint64 defaultId = co_await defaultCurrencyId;
    const ApiResult<QList<Currency>> answer = co_await list;
    if (!apiResultHasNoError(answer)) {
        logError(u"The currencies were not loaded; the last ones stay"_s);
        if (answer.exception())
            co_return ApiResultError<QString>(*answer.exception());
        co_return ApiResultFailure<QString>(answer.errorText().value_or(QString()));
    }
    // An answer without data counts as an empty list. That changes nothing and yields no reason,
    // so the load still ends as a success.
    if (const std::optional<QString> refused
        = applyCurrencyTable(answer.data().value_or(QList<Currency>()), defaultId)) {
        logError(u"The currencies were not taken: "_s + *refused);
        co_return ApiResultFailure<QString>(*refused);
    }
    co_return emptySuccessResult();
}

} // namespace kv
