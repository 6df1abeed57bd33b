#pragma once

// The text messages' settings and templates: their stored form under "state.SmsConf" and as
// one server setting row per template, the fillers of the templates, and the one way every
// message of the program leaves: sendSmsMessage, through the system's messaging application.

#include "api/server_settings.h"
#include "core/app_settings.h"
#include "models/api_result.h"
#include "models/customer.h"
#include "models/instalment.h"
#include "models/list_filters.h"
#include "models/order.h"
#include "models/user.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv {

inline const QString smsSettingsKey = QStringLiteral("state.SmsConf");

// The template the message kind edits and sends.
QString &currentSmsTemplate(SmsSettings &settings);
QString currentSmsTemplate(const SmsSettings &settings);
void setCurrentSmsTemplate(SmsSettings &settings, const QString &text);

// The seven templates by the name of their setting row, in the order they are saved.
QList<std::pair<QString, QString SmsSettings::*>> smsTemplateRows();

// The stored JSON text: debtor, count, intervalDays, phone, intervalSend, then the seven
// templates, in that order.
QString smsSettingsJsonText(const SmsSettings &settings);
// Reads the members in that order into the settings, stopping at the first that is absent
// or of another kind; a whole-number member must hold an integral number.
void readSmsSettingsJson(SmsSettings &settings, const QJsonObject &json);

// Writes one setting row; the setting repository's update unless given.
using SettingRowWriter = std::function<QCoro::Task<ApiResult<Setting>>(Setting)>;
// Stores the whole object under "state.SmsConf" and every template as its setting row, one
// after the other. The names of the rows that were not written (a template stays in the
// preference and is read back from there).
QCoro::Task<QStringList> saveSmsSettings(SmsSettings settings, AppSettings &preferences,
                                         SettingRowWriter writer = {});
// Each template from its setting row (the value it holds when the row cannot be had), then
// the stored object over them.
QCoro::Task<void> loadSmsTemplates(SmsSettings &settings, const AppSettings &preferences,
                                   SettingSource source = repositorySettingSource());

QString fillInvoiceSmsTemplate(const SmsSettings &settings, const Order &order);
QString fillInstalmentSmsTemplate(const SmsSettings &settings, const InstalmentItem &item,
                                  const Customer &customer);
QString fillCustomerStateSmsTemplate(const SmsSettings &settings, const Customer &customer);

// The numbers a message goes to: only digits and a leading "+", empty ones left out.
QStringList cleanSmsNumbers(const QStringList &numbers);
// What the log may show of a number: its last three digits.
QString maskedSmsNumber(const QString &number);

// Hands the text to the numbers through the platform. A platform error is shown and tried
// once more; a second one, and a message without a number, are a failure result. The log gets
// the kind, the count and the masked numbers, never the text.
QCoro::Task<ApiResult<bool>> sendSmsMessage(QWidget *context, QString text, QStringList numbers,
                                            MessageType kind = MessageType::sms);

// The number of a customer that messages go to: the mobile for any `phone` but 0, the tel
// for 0.
QString smsNumberOf(const SmsSettings &settings, const Customer &customer);
// What a message without a number to go to says.
QString noSmsNumberText();

// A stored invoice's message to its customer: the customer read again (the numbers and the
// debt the template names), the invoice template filled, then sendSmsMessage to that one
// number. A customer that cannot be read, or has no such number, is a failure shown on the
// context.
QCoro::Task<ApiResult<bool>> sendInvoiceSms(QWidget *context, SmsSettings settings, Order order);

} // namespace kv
