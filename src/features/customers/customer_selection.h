#pragma once

// Choosing customers in the selection mode of the customer list (the bulk message and the
// visitor assignment screens): the card's box, the header's tools, the visit check-in a
// visitor completes before a choice changes, and the bulk message run over the chosen.

#include "models/api_result.h"
#include "models/customer.h"
#include "models/list_filters.h"
#include "models/visit.h"

#include <QCoroTask>
#include <functional>

namespace kv {

struct CustomerChoiceSteps
{
    bool administrator = false; // ADMIN or MANAGER
    // The signed-in user, who becomes the visitor of a prepared visit.
    qint64 userCustomerId = 0;
    QString userName;
    // The customer's last visit (lastVisitQuery); an error counts as none.
    std::function<QCoro::Task<ApiResult<Visit>>(qint64 customerId)> lastVisit;
    // The "Visit" dialog over the visit form with the visit to edit; true once it saved it,
    // false or nothing when it was closed another way.
    std::function<QCoro::Task<std::optional<bool>>(const Visit &visit)> visitDialog;
    // Rebuild the screen; reload its list from the first page.
    std::function<void()> rebuild;
    std::function<void()> reload;
    std::function<DateTime()> now = [] { return DateTime::currentDateTime(); };
};

// A new visit for the customer: now, the next a week later, status 2, by the signed-in user.
Visit preparedVisit(const Customer &customer, qint64 visitorRef, const QString &visitorName,
                    const DateTime &now);

// The card's box changed. A visitor in the visit list mode checks in first: the last visit of
// today or earlier reopened now with status 1, else a prepared one; a dialog that does not
// answer true leaves the choice as it was (false is answered then).
QCoro::Task<bool> toggleCustomerChoice(CustomerListFilter &filter, Customer customer, bool chosen,
                                       CustomerChoiceSteps steps);
// The header's tools; each reloads the list after.
void toggleShowChosenOnly(CustomerListFilter &filter);
void chooseAllLoadedCustomers(CustomerListFilter &filter, const QList<Customer> &shown);
void clearChosenCustomers(CustomerListFilter &filter);

// One message to a customer: the text to the numbers; the send's result.
using SmsSender = std::function<QCoro::Task<ApiResult<bool>>(QString text, QStringList numbers)>;

struct SmsRun
{
    SmsSender send;
    // The text of the message box (message type sms).
    QString text;
    // The text of the customer-state message of a customer (any other type).
    std::function<QString(const Customer &)> customerStateText;
    // The reminder of a customer's first unpaid instalment (type instalment); none when it
    // has no loaded plan or no unpaid item.
    std::function<std::optional<QString>(const Customer &)> instalmentText;
    // After a message that went: the customer saved with dateSendSms now (not for the plain
    // text).
    std::function<void(const Customer &)> markSent;
    // After every message (the screen shows the counts).
    std::function<void()> rebuild;
    // The pause after each message.
    std::function<QCoro::Task<void>(int seconds)> wait;
};

// The numbers a message goes to: mobile when phone is not 0, else tel; for the instalment
// reminder the field is split at every ","; empty parts are dropped.
QStringList smsNumbersOf(const Customer &customer, const SmsSettings &settings, bool split);

// The number the account-state message goes to: the mobile when phone is not 0; else the tel,
// or the mobile when the tel is empty.
QStringList customerStateSmsNumbers(const Customer &customer, const SmsSettings &settings);

// Sends one message to each of the first `count` chosen customers, in their order, counting
// sent and failed on the settings: a customer without a number, a text that cannot be made and
// a send that fails or throws count as failed, and the run goes on. False, with nothing sent,
// while another run is going.
QCoro::Task<bool> sendSmsToChosenCustomers(SmsSettings &settings,
                                           QMap<qint64, Customer> chosen, SmsRun run);
bool smsRunGoing();

} // namespace kv
