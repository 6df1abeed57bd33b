/*
 * Builds the text message for one money document and passes it to a sender supplied by the caller.
 * sendDocumentSms picks the number, fills the template, awaits the sender and logs the outcome. It
 * does not call docSmsCustomerId, so the customer must be settled beforehand.
 */
#include "features/finance/documents/doc_message.h"

#include "core/number_format.h"
#include "models/person_account.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

QString fillDocSmsTemplate(const SmsSettings &settings, const Doc &doc, const Customer &customer)
{
    QString text = settings.reciveTemplate;
    text.replace(u"{0}"_s, QString::number(doc.id));
    text.replace(u"{1}"_s, formatAmount(docAmount(doc)));
    text.replace(u"{2}"_s, customer.name);
    text.replace(u"{3}"_s, formatAmount(customer.account.debtor, {.symbol = false}));
    return text;
}

std::optional<qint64> docSmsCustomerId(const Doc &doc)
{
    // The from side is tried first, so it wins when both accounts are a person's; an id that
    // yields no positive customer falls through to the to side.
    for (const qint64 id : {doc.AccountFrom.id, doc.AccountTo.id}) {
        if (isPersonAccountId(id)) {
            const qint64 customer = customerIdOfAccount(id);
            if (customer > 0)
                return customer;
        }
    }
    return std::nullopt;
}

QString docSmsNumber(const SmsSettings &settings, const Customer &customer)
{
    return settings.phone != 0 ? customer.mobile : customer.tel;
}

QString maskedNumber(const QString &number)
{
    if (number.size() <= 2)
        return QString(number.size(), u'*');
    return QString(number.size() - 2, u'*') + number.right(2);
}

// The parameters are taken by value because the coroutine may still be suspended after the
// caller's own objects are gone.
QCoro::Task<ApiResult<bool>> sendDocumentSms(SmsSettings settings, Doc doc, Customer customer,
                                             SmsSender sender)
{
    const QString number = docSmsNumber(settings, customer).trimmed();
    if (number.isEmpty() || !sender) {
        logWarning(u"document %1: message not sent, no number"_s.arg(doc.id));
        co_return ApiResultFailure<bool>(u"no number"_s);
    }
    const QString text = fillDocSmsTemplate(settings, doc, customer);
    QCoro::Task<ApiResult<bool>> send = sender(text, {number});
    ApiResult<bool> result = co_await send;
    // A reply without an error still counts as unsent when its value is missing or false; below,
    // that case is turned into a failure, while a real error is returned unchanged.
    const bool sent = apiResultHasNoError(result) && result.data().value_or(false);
    if (sent) {
        logInfo(u"document %1: message handed over to %2"_s.arg(doc.id).arg(maskedNumber(number)));
        co_return result;
    }
    logWarning(
        u"document %1: message to %2 failed"_s.arg(doc.id).arg(maskedNumber(number)));
    if (apiResultHasNoError(result))
        co_return ApiResultFailure<bool>(u"not sent"_s);
    co_return result;
}

} // namespace kv
