#pragma once

// The text message of a receipt or payment to its party: the template filled in, the party
// the message is for (the person side of the document, none for a transfer between two money
// accounts), the number by the settings, and the hand-over to a sender (the form's "sms"
// hands it to the messaging application).

#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/customer.h"
#include "models/list_filters.h"

#include <QCoroTask>
#include <functional>

namespace kv {

// "{0}" the document id, "{1}" its amount, "{2}" the customer's name, "{3}" the debtor total of
// the customer's account without a currency sign; each wherever it stands.
QString fillDocSmsTemplate(const SmsSettings &settings, const Doc &doc, const Customer &customer);

// The customer of the side whose account is a person's (nine or ten digits), read from the
// account id; none when neither side is a person's.
std::optional<qint64> docSmsCustomerId(const Doc &doc);

// The number by the settings: the mobile for any `phone` but 0, the `tel` for 0.
QString docSmsNumber(const SmsSettings &settings, const Customer &customer);

// Hands the text to the numbers; true once handed over.
using SmsSender = std::function<QCoro::Task<ApiResult<bool>>(QString text, QStringList numbers)>;

// Fills the template and hands it to the sender once; a refusal or an empty number is a
// failure and is not tried again. The log gets the document id, the outcome and the number
// masked, never the text.
QCoro::Task<ApiResult<bool>> sendDocumentSms(SmsSettings settings, Doc doc, Customer customer,
                                             SmsSender sender);

// The number with all but its last two digits hidden.
QString maskedNumber(const QString &number);

} // namespace kv
