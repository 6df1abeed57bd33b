#include "features/home/history_actions.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "api/order_repository.h"
#include "models/cheque.h"
#include "models/inout.h"

using namespace Qt::StringLiterals;

namespace kv {

TransActionResults &TransActionResults::instance()
{
    static TransActionResults results;
    return results;
}

QString notImplementedText()
{
    return u" not impelement "_s;
}

bool isJournalDocKind(TransType kind)
{
    using T = TransType;
    switch (kind) {
    case T::Transfer:
    case T::Capitals:
    case T::Deduction:
    case T::Addition:
    case T::CashRecDoc:
    case T::CashPayDoc:
    case T::FishRecDoc:
    case T::FishPayDoc:
    case T::CardRecDoc:
    case T::CardPayDoc:
        return true;
    default:
        return false;
    }
}

bool isTradeKind(TransType kind)
{
    using T = TransType;
    return kind == T::PreSell || kind == T::Sell || kind == T::Buy || kind == T::RevertSell
        || kind == T::RevertBuy;
}

namespace {
bool isCashKind(TransType kind)
{
    return kind == TransType::CashPay || kind == TransType::CashRec;
}
bool isInOutKind(TransType kind)
{
    return kind == TransType::Income || kind == TransType::Outgo;
}
bool isChequeKind(TransType kind)
{
    return kind == TransType::ChequeRec || kind == TransType::ChequePay;
}

template<typename T> ApiResult<Trans> asLineResult(const ApiResult<T> &result)
{
    if (apiResultHasNoError(result))
        return ApiResultData<Trans>();
    return ApiResultFailure<Trans>(errorMessageOf(result));
}
} // namespace

std::optional<qint64> removedDocumentId(const Trans &line)
{
    if (isJournalDocKind(line.type))
        return line.docRef;
    if (isTradeKind(line.type) || isCashKind(line.type) || isInOutKind(line.type)
        || isChequeKind(line.type))
        return line.idRef;
    return std::nullopt;
}

QCoro::Task<ApiResult<Trans>> deleteTransDocument(Trans line, SourceType tag)
{
    ApiResult<Trans> outcome = ApiResultFailure<Trans>(notImplementedText());
    const std::optional<qint64> id = removedDocumentId(line);
    if (id && isTradeKind(line.type)) {
        outcome = asLineResult(co_await OrderRepository().remove(*id));
    } else if (id && isCashKind(line.type)) {
        outcome = asLineResult(co_await CashRemoteSource().remove(*id));
    } else if (id && isInOutKind(line.type)) {
        InOut record;
        record.id = *id;
        outcome = asLineResult(co_await InOutRepository().remove(record));
    } else if (id && line.type == TransType::ChequeRec) {
        ChequeRec record;
        record.id = *id;
        outcome = asLineResult(co_await ChequeRecRepository().remove(record));
    } else if (id && line.type == TransType::ChequePay) {
        ChequePay record;
        record.id = *id;
        outcome = asLineResult(co_await ChequePayRepository().remove(record));
    } else if (id && isJournalDocKind(line.type)) {
        // No local store of journal documents is wired here yet: the server removes them.
        outcome = asLineResult(co_await DocRemoteSource().remove(*id));
    }
    const ApiResult<Trans> published = apiResultHasNoError(outcome)
        ? ApiResult<Trans>(line, std::nullopt, std::nullopt, ActionType::DEL, tag)
        : ApiResult<Trans>(line, std::nullopt, errorMessageOf(outcome), ActionType::DEL, tag);
    TransActionResults::instance().publish(published);
    co_return published;
}

} // namespace kv
