/*
 * Stores and loads the message settings, fills the templates with invoice, instalment and customer
 * data, and hands finished texts to the platform's sender. Saving writes all settings as one JSON
 * text to the preferences and each template to a setting row as well; loading reads the rows first
 * and then lays the JSON over them. One table ties the row names to their members, and saving,
 * loading and both JSON directions walk it. Messages go out through sendSmsMessage, which cleans
 * the numbers and tries a second time after an error.
 */
#include "features/visits/sms_settings.h"

#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "api/setting_repository.h"
#include "core/date_format.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/screens/desk_messages.h"
#include "models/enum_names.h"
#include "platform/log/logger.h"
#include "platform/sms/sms_sender.h"
#include "widgets/messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Gives a pointer to member, so the const and the writable accessor share one mapping. The sms
// kind, like a number outside the enumeration, ends at the last return.
QString SmsSettings::*templateOf(MessageType kind)
{
    switch (kind) {
    case MessageType::customerState:
        return &SmsSettings::customerStateTemplate;
    case MessageType::invoiceSell:
        return &SmsSettings::invoiceSellTemplate;
    case MessageType::product:
        return &SmsSettings::productTemplate;
    case MessageType::recive:
        return &SmsSettings::reciveTemplate;
    case MessageType::service:
        return &SmsSettings::serviceTemplate;
    case MessageType::instalment:
        return &SmsSettings::instalmentTemplate;
    case MessageType::sms:
        break;
    }
    return &SmsSettings::smsTemplate;
}

// One JSON value as the compact writer spells it.
QString jsonValueText(const QJsonValue &value)
{
    // QJsonDocument takes only an array or an object, so the value is wrapped and the brackets are
    // cut off again: 5 is written as [5] and leaves 5. Strings come out quoted and escaped.
    const QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The order here is the order in the JSON text and also the order of reading, which decides what
// is kept when a member is bad.
const QList<std::pair<QString, int SmsSettings::*>> &wholeMembers()
{
    static const QList<std::pair<QString, int SmsSettings::*>> members {
        {u"count"_s, &SmsSettings::count},
        {u"intervalDays"_s, &SmsSettings::intervalDays},
        {u"phone"_s, &SmsSettings::phone},
        {u"intervalSend"_s, &SmsSettings::intervalSend},
    };
    return members;
}

} // namespace

QString &currentSmsTemplate(SmsSettings &settings)
{
    return settings.*templateOf(settings.messageType);
}

QString currentSmsTemplate(const SmsSettings &settings)
{
    return settings.*templateOf(settings.messageType);
}

void setCurrentSmsTemplate(SmsSettings &settings, const QString &text)
{
    currentSmsTemplate(settings) = text;
}

// These names are the stored ones, both in the JSON and in the setting rows; a renamed key would
// no longer find its saved text.
QList<std::pair<QString, QString SmsSettings::*>> smsTemplateRows()
{
    return {
        {u"customerStateTemplate"_s, &SmsSettings::customerStateTemplate},
        {u"invoiceSellTemplate"_s, &SmsSettings::invoiceSellTemplate},
        {u"productTemplate"_s, &SmsSettings::productTemplate},
        {u"reciveTemplate"_s, &SmsSettings::reciveTemplate},
        {u"instalmentTemplate"_s, &SmsSettings::instalmentTemplate},
        {u"serviceTemplate"_s, &SmsSettings::serviceTemplate},
        {u"smsTemplate"_s, &SmsSettings::smsTemplate},
    };
}

QString smsSettingsJsonText(const SmsSettings &settings)
{
    // Written by hand: a QJsonObject would put the members in the order of their names.
    QStringList members;
    // A debtor of 0 and a count of 20 start the text as {"debtor":0,"count":20, without spaces.
    members.append(u"\"debtor\":"_s + jsonValueText(settings.debtor));
    for (const auto &[key, member] : wholeMembers())
        members.append(jsonValueText(key) + u':' + QString::number(settings.*member));
    for (const auto &[key, member] : smsTemplateRows())
        members.append(jsonValueText(key) + u':' + jsonValueText(settings.*member));
    return u'{' + members.join(u',') + u'}';
}

// Reading stops at the first member that is missing or of the wrong type; what was read before it
// stays and the rest keeps its former value. If intervalDays is a string, debtor and count are
// taken, but neither the later numbers nor any template.
void readSmsSettingsJson(SmsSettings &settings, const QJsonObject &json)
{
    const QJsonValue debtor = json.value(u"debtor"_s);
    if (!debtor.isDouble())
        return;
    settings.debtor = debtor.toDouble();
    for (const auto &[key, member] : wholeMembers()) {
        const QJsonValue value = json.value(key);
        if (!value.isDouble())
            return;
        const double number = value.toDouble();
        // JSON numbers are doubles, so a fraction such as 2.5 or a value beyond int, such as
        // 3000000000, is refused before the cast.
        if (std::floor(number) != number || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return;
        settings.*member = int(number);
    }
    for (const auto &[key, member] : smsTemplateRows()) {
        const QJsonValue value = json.value(key);
        if (!value.isString())
            return;
        settings.*member = value.toString();
    }
}

QCoro::Task<QStringList> saveSmsSettings(SmsSettings settings, AppSettings &preferences,
                                         SettingRowWriter writer)
{
    // Written before the first wait, so the local copy is made even if every row fails later.
    preferences.writeString(smsSettingsKey, smsSettingsJsonText(settings));
    // A caller may pass a writer of its own; an empty one is replaced by the repository's update.
    if (!writer)
        writer = [](Setting row) { return SettingRepository().repoUpdateSetting(std::move(row)); };
    QStringList failed;
    for (const auto &[key, member] : smsTemplateRows()) {
        Setting row;
        row.name = key;
        row.value = settings.*member;
        row.syncFlag = SyncFlag::NON;
        QCoro::Task<ApiResult<Setting>> writing = writer(row);
        const ApiResult<Setting> answer = co_await std::move(writing);
        // A failed row is noted and the loop goes on, so one error does not hold back the other
        // templates. An empty result means that every row was written.
        if (!apiResultHasNoError(answer)) {
            logWarning(u"sms template row %1 not written: %2"_s.arg(key, errorMessageOf(answer)));
            failed.append(key);
        }
    }
    co_return failed;
}

QCoro::Task<void> loadSmsTemplates(SmsSettings &settings, const AppSettings &preferences,
                                   SettingSource source)
{
    // The rows are read one after another into the caller's settings, which must stay alive until
    // the task ends.
    for (const auto &[key, member] : smsTemplateRows()) {
        QCoro::Task<QString> reading = readSettingValue(source, key, settings.*member);
        settings.*member = co_await std::move(reading);
    }
    QString error;
    const std::optional<QJsonObject> stored = preferences.readJsonSetting(smsSettingsKey, &error);
    // An unreadable JSON setting leaves the templates as the rows gave them.
    if (!stored) {
        logWarning(u"%1 unreadable: %2"_s.arg(smsSettingsKey, error));
        co_return;
    }
    // Applied last, so a template found in the JSON wins over the one from its row.
    readSmsSettingsJson(settings, *stored);
}

// Replaces every occurrence of a placeholder: "Invoice {0}" for order 57 becomes "Invoice 57". The
// numbering belongs to this kind; in the two fillers below {0} is the customer's name.
QString fillInvoiceSmsTemplate(const SmsSettings &settings, const Order &order)
{
    QString text = settings.invoiceSellTemplate;
    text.replace(u"{0}"_s, QString::number(order.id));
    text.replace(u"{1}"_s, formatAmount(order.realsum));
    text.replace(u"{2}"_s, order.customer.name);
    text.replace(u"{3}"_s, formatAmount(order.customer.account.debtor, {.symbol = false}));
    return text;
}

QString fillInstalmentSmsTemplate(const SmsSettings &settings, const InstalmentItem &item,
                                  const Customer &customer)
{
    QString text = settings.instalmentTemplate;
    text.replace(u"{0}"_s, customer.name);
    text.replace(u"{1}"_s, QString::number(item.id));
    text.replace(u"{2}"_s, formatAmount(item.amount));
    text.replace(u"{3}"_s, formatDateTime(item.expireDate));
    return text;
}

QString fillCustomerStateSmsTemplate(const SmsSettings &settings, const Customer &customer)
{
    QString text = settings.customerStateTemplate;
    text.replace(u"{0}"_s, customer.name);
    // The debt is written without a currency symbol, as in the invoice text.
    text.replace(u"{1}"_s, formatAmount(customer.account.debtor, {.symbol = false}));
    return text;
}

// Keeps the digits, turned into 0 to 9 from any script, and a plus sign that stands before them:
// "+98 (21) 12" becomes "+982112". An entry without digits, a lone plus included, is dropped, so
// the result may be shorter than the input; duplicates stay.
QStringList cleanSmsNumbers(const QStringList &numbers)
{
    QStringList out;
    for (const QString &number : numbers) {
        QString digits;
        for (const QChar c : number.trimmed()) {
            if (c.isDigit())
                digits.append(QChar(u'0' + c.digitValue()));
            else if (c == u'+' && digits.isEmpty())
                digits.append(c);
        }
        if (digits.startsWith(u'+') ? digits.size() > 1 : !digits.isEmpty())
            out.append(digits);
    }
    return out;
}

// Leaves the last three characters readable: 982112345 becomes ******345. A number of three
// characters or fewer is starred completely.
QString maskedSmsNumber(const QString &number)
{
    if (number.size() <= 3)
        return QString(number.size(), u'*');
    return QString(number.size() - 3, u'*') + number.right(3);
}

QCoro::Task<ApiResult<bool>> sendSmsMessage(QWidget *context, QString text, QStringList numbers,
                                            MessageType kind)
{
    const QPointer<QWidget> screen(context);
    const QStringList to = cleanSmsNumbers(numbers);
    QStringList masked;
    for (const QString &n : to)
        masked.append(maskedSmsNumber(n));
    if (to.isEmpty()) {
        logWarning(u"sms %1 not sent: no number"_s.arg(enumName(kind)));
        co_return ApiResultFailure<bool>(u"no number"_s);
    }
    // The log gets the kind, the number count and the masked numbers, not the message text.
    logInfo(u"sending sms %1 to %2 numbers [%3]"_s.arg(enumName(kind))
                .arg(to.size())
                .arg(masked.join(u", "_s)));
    const SmsHandOver handOver = smsHandOver();
    // The hand-over answers with an error text, or with nothing when it succeeded.
    std::optional<QString> error = handOver(text, to);
    // One immediate second try with the same text and the full list of numbers, after the first
    // error has been shown.
    if (error) {
        showMessageSnackBar(screen, *error);
        error = handOver(text, to);
    }
    // By now this is the second try's result, so the error shown and returned is the later one.
    if (error) {
        logWarning(u"sms %1 to %2 numbers failed twice"_s.arg(enumName(kind)).arg(to.size()));
        showMessageSnackBar(screen, *error);
        co_return ApiResultFailure<bool>(*error);
    }
    showResultToast(screen, Tr {u"نێردراوە"_s, u"ارسال شده"_s, u"Sent"_s});
    co_return ApiResultData<bool>(true);
}

// The number is returned as stored and may be empty or contain spaces; sendSmsMessage does the
// cleaning.
QString smsNumberOf(const SmsSettings &settings, const Customer &customer)
{
    return settings.phone != 0 ? customer.mobile : customer.tel;
}

QString noSmsNumberText()
{
    return Tr {u"ژمارەی تەلەفۆن نییە"_s, u"شماره تلفن ثبت نشده است"_s, u"No phone number"_s};
}

QCoro::Task<ApiResult<bool>> sendInvoiceSms(QWidget *context, SmsSettings settings, Order order)
{
    const QPointer<QWidget> screen(context);
    // An order whose customer has no id is looked up by its customerRef instead.
    const qint64 id = order.customer.id ? order.customer.id : order.customerRef;
    QCoro::Task<ApiResult<Customer>> reading = CustomerRepository().repoGetCustomer(id);
    const ApiResult<Customer> read = co_await std::move(reading);
    // An answer without an error but also without data counts as a failure too.
    if (!apiResultHasNoError(read) || !read.data()) {
        const QString why = errorMessageOf(read);
        showMessageSnackBar(screen, why);
        co_return ApiResultFailure<bool>(why);
    }
    // The freshly read customer replaces the order's own, so both the number and the debt in the
    // text come from this reading.
    order.customer = *read.data();
    const QString number = smsNumberOf(settings, order.customer);
    // Checked here so that the user sees a message; sendSmsMessage would only log the lack of a
    // number and return a failure.
    if (cleanSmsNumbers({number}).isEmpty()) {
        logWarning(u"sms invoiceSell of invoice %1 not sent: no number"_s.arg(order.id));
        showMessageSnackBar(screen, noSmsNumberText());
        co_return ApiResultFailure<bool>(noSmsNumberText());
    }
    QCoro::Task<ApiResult<bool>> sending = sendSmsMessage(
        screen, fillInvoiceSmsTemplate(settings, order), {number}, MessageType::invoiceSell);
    co_return co_await std::move(sending);
}

} // namespace kv
