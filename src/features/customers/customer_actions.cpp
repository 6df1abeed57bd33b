/*
 * Each function here acts on one customer. The order-items report and the new invoice first write
 * the customer into state shared through the scope and then navigate, so the page opens on that
 * customer. Dialling gives back a text that is empty on success, and showLaunchFailure can put
 * such a text on screen. The account-state message is a coroutine: it loads the templates, checks
 * for a number, sends, and then stamps the customer through updateCustomerRecord, looking again
 * after its waits at what may have been destroyed meanwhile.
 */
#include "features/customers/customer_actions.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/texts.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_rules.h"
#include "features/customers/customer_selection.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/lists/order_lists.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/routes.h"
#include "features/shared_providers.h"
#include "features/visits/sms_settings.h"
#include "platform/log/logger.h"
#include "platform/state/provider_container.h"
#include "widgets/messages.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

void openCustomerTurnover(ProviderContainer &scope, Router *router, const Customer &customer)
{
    showAccountTurnover(scope, router, customer.accountRef, false);
}

void openCustomerOrderItemsReport(ProviderContainer &scope, Router *router,
                                  const Customer &customer)
{
    FilterHolder<OrderItemsReportFilter> *holder = scope.notifier(orderItemsFilterProvider);
    OrderItemsReportFilter &filter = holder->value;
    // The filter is shared, so a product or visitor left by an earlier run would narrow this
    // report too. Fields not reset here keep their values. Without a router the items are still
    // reloaded, but no page is pushed.
    filter.page = 0;
    filter.customerRef = customer.id;
    filter.factorType.clear();
    filter.productRef = 0;
    filter.visitorRef = 0;
    filter.factorIds.clear();
    filter.aggregation = 0;
    holder->notifyListeners();
    reloadOrderItems(scope);
    if (router)
        pushRoute(*router, routes::orderItemsReport);
}

void startInvoiceForCustomer(ProviderContainer &scope, const Customer &customer)
{
    invoiceController(scope).setOrderCustomer(customer);
    setCurrentPage(scope, u"entry"_s);
}

QString customerCallNumber(const Customer &customer)
{
    // A tel made of spaces counts as missing. The chosen number is returned untrimmed, and is
    // empty when the customer has neither.
    return customer.tel.trimmed().isEmpty() ? customer.mobile : customer.tel;
}

QString dialCustomer(const Customer &customer)
{
    const QString number = customerCallNumber(customer);
    if (callPhoneNumber(number).isEmpty())
        return {};
    // With no number the English text ends in "tel:"; with " 123 " it reads "Could not launch
    // 123".
    return Tr {u"ناتوانرێت پەیوەندی بکرێت: "_s, u"امکان تماس نیست: "_s, u"Could not launch "_s}.str()
        + (number.trimmed().isEmpty() ? u"tel:"_s : number.trimmed());
}

void showLaunchFailure(const QWidget *context, const QString &message)
{
    Messenger *messenger = context ? Messenger::of(context) : Messenger::app();
    if (!messenger)
        return;
    messenger->showSnackBar(messageIcon(MessageIcon::Error), message, 5000, true,
                            Messenger::Placement::ReplaceCurrent);
}

QCoro::Task<ApiResult<bool>> sendCustomerStateSms(QWidget *context, ProviderContainer *scope,
                                                  Customer customer)
{
    const QPointer<QWidget> alive(context);
    QPointer<ProviderContainer> inScope(scope);
    // A local copy: the templates loaded below go into it, not into the shared settings.
    SmsSettings settings = scope->notifier(smsSettingsProvider)->value;
    // The templates the message screen saved, as that screen reads them.
    if (const std::shared_ptr<AppSettings> preferences = scope->read(appSettingsProvider)) {
        QCoro::Task<void> loading = loadSmsTemplates(settings, *preferences);
        co_await std::move(loading);
    }
    // The wait above may outlast the screen or the scope, and both are used below.
    if (!alive || !inScope)
        co_return ApiResultFailure<bool>(u"closed"_s);
    const QStringList numbers = customerStateSmsNumbers(customer, settings);
    // The cleaned list only decides whether there is anyone to send to; the numbers are handed on
    // as the settings chose them.
    if (cleanSmsNumbers(numbers).isEmpty()) {
        // The settings say which of the two numbers; this customer has none there.
        showMessageSnackBar(alive, Tr {u"ئەم کڕیارە ژمارەی بۆ ناردن نییە"_s,
                                       u"این مشتری شماره‌ای برای ارسال ندارد"_s,
                                       u"This customer has no number to send to"_s});
        co_return ApiResultFailure<bool>(u"no number"_s);
    }
    // Only the event and the customer: the text holds the name and the debt.
    logInfo(u"account-state message to customer %1"_s.arg(customer.id));
    QCoro::Task<ApiResult<bool>> sending = sendSmsMessage(
        alive, fillCustomerStateSmsTemplate(settings, customer), numbers, MessageType::customerState);
    const ApiResult<bool> sent = co_await std::move(sending);
    // Stamping needs the scope but not the widget, so the date is saved even if the screen closed
    // during sending. The caller gets the sending's result, not the update's.
    if (apiResultHasNoError(sent) && inScope) {
        customer.dateSendSms = DateTime::currentDateTime();
        QCoro::Task<ApiResult<Customer>> stamping = updateCustomerRecord(inScope, customer);
        co_await std::move(stamping);
    }
    co_return sent;
}

} // namespace kv
