#include "features/invoices/core/invoice_payment.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/order_repository.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "core/number_text.h"
#include "core/texts.h"
#include "features/feature_pages.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_rights.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/open_tabs.h"
#include "models/cash_bank.h"
#include "models/market.h"
#include "models/settle.h"
#include "platform/state/provider_container.h"

#include <QPointer>
#include <cmath>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kv {

const NotifierProvider<PaymentRecordings> paymentRecordingsProvider(u"paymentRecordingsProvider"_s);

namespace {

constexpr qint64 personCoding = 1103;

qint64 invoiceCurrency(const Order &order)
{
    return order.currencyRef > 0 ? order.currencyRef : defaultCurrency().id;
}

Account moneyAccount(const Order &order, PaymentMoney money)
{
    return money == PaymentMoney::Card ? defaultBankAccount().account
                                       : findCashboxById(invoiceCurrency(order)).account;
}

// Microseconds since the epoch, never the same twice in a run: two recordings in one
// microsecond still link their own lines.
qint64 nextStamp()
{
    static qint64 last = 0;
    last = std::max(last + 1, DateTime::currentDateTime().toUSecsSinceEpoch());
    return last;
}

// Whether the document will be kept in the local store (Offline mode, queue mode while
// connected, or the payment of an invoice kept on the device while the server is away): its
// customer line then carries the stamp as its local id, so that the synchronisation finds the
// line the settlement names.
bool storedLocally(WriteRule rule)
{
    rule.queued = settingValues().ordersQueue;
    return writeRoad(CallState::now(), rule) == Road::Local;
}

SettleItem settleItemFromLine(const Trans &line, qint64 row, qint64 settleId, qint64 stamp)
{
    SettleItem item;
    item.id = 0;
    item.row = row;
    item.docRef = settleId;
    item.statusRef = 0;
    item.debtor = line.debtor;
    item.creditor = line.creditor;
    item.transactionRef = line.id != 0 ? line.id : stamp;
    item.trans = line;
    return item;
}

} // namespace

TransType paymentDocumentType(const Order &order, PaymentMoney money)
{
    return money == PaymentMoney::Card ? cardDocumentType(order) : cashDocumentType(order);
}

std::optional<QString> missingMoneyAccount(const Order &order, PaymentMoney money)
{
    if (moneyAccount(order, money).id != 0)
        return std::nullopt;
    if (money == PaymentMoney::Card)
        return Tr {u"هەژماری بانک هێشتا بار نەکراوە"_s, u"حساب بانکی هنوز بارگذاری نشده است"_s,
                   u"The bank account is not loaded yet"_s}
            .str();
    return Tr {u"قاسەی پارە هێشتا بار نەکراوە"_s, u"صندوق هنوز بارگذاری نشده است"_s,
               u"The cash box is not loaded yet"_s}
        .str();
}

Doc buildPaymentDoc(const Order &order, double amount, PaymentMoney money, qint64 stamp)
{
    const TransType type = paymentDocumentType(order, money);
    const bool receipt = !order.inc();
    const qint64 currency = invoiceCurrency(order);
    const qint64 customerAccount = order.customer.accountRef * 10 + currency;
    const auto line = [&](TransArgs args) {
        args.type = type;
        args.docRef = 0;
        args.currencyRef = currency;
        args.currencyRatioM = 1.0;
        args.currencyRatioD = 1.0;
        args.creditor = receipt ? amount : 0.0;
        args.debtor = receipt ? 0.0 : amount;
        return createTrans(args);
    };
    const Trans customer = line({.accountRef = customerAccount,
                                 .codingRef = personCoding,
                                 .settle = Pairint {order.docRef, stamp}});
    const Trans cashOrBank = line({});
    Doc doc = initDoc({.date = order.date,
                       .type = type,
                       .from = receipt ? customer : cashOrBank,
                       .to = receipt ? cashOrBank : customer,
                       .accountFromRef = receipt ? customerAccount : 0,
                       .accountToRef = receipt ? 0 : customerAccount});
    doc.items = {doc.from, doc.to};
    // The money side: the bank account or the cash box of the invoice's currency, both lines in
    // that currency.
    return docWithPaymentAccount(doc, currency);
}

QCoro::Task<void> PaymentRecordings::takeTurn()
{
    setState(state() + 1);
    while (m_held)
        co_await qCoro(static_cast<NotifierBase *>(this), &NotifierBase::changed);
    m_held = true;
}

void PaymentRecordings::release()
{
    m_held = false;
    setState(state() - 1);
}

bool paymentRunning(ProviderContainer &scope)
{
    return scope.notifier(paymentRecordingsProvider)->running();
}

QCoro::Task<PaymentOutcome> recordPayment(ProviderContainer &scope, Order order, double amount,
                                          PaymentMoney money)
{
    PaymentOutcome outcome;
    if (!(amount > 0))
        co_return outcome;
    // Asked when the recording runs: the right may have gone since the command was offered.
    if (!currentUserAccess(scope).holds(paymentDocumentType(order, money), Act::Create)) {
        outcome.status = PaymentOutcome::Status::Refused;
        outcome.message = Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s}.str();
        co_return outcome;
    }
    if (const std::optional<QString> missing = missingMoneyAccount(order, money)) {
        outcome.status = PaymentOutcome::Status::Refused;
        outcome.message = *missing;
        co_return outcome;
    }
    // The program always gives both repositories.
    const FeatureServices services = scope.read(featureServicesProvider);
    Q_ASSERT(services.documents && services.settlements);
    QPointer<PaymentRecordings> turns(scope.notifier(paymentRecordingsProvider));
    co_await turns->takeTurn();
    const qint64 key = invoiceKey(order);

    const qint64 stamp = nextStamp();
    Doc doc = buildPaymentDoc(order, amount, money, stamp);
    const WriteRule rule = isLocalId(order.id) ? heldInvoicePaymentRule : docWriteRule;
    if (storedLocally(rule)) {
        // The settlement line names the document's from line, online by its server id; kept
        // here, that same line carries the stamp as its local id (the customer line of a
        // receipt, the money line of a payment), so that both ways name the same line and the
        // synchronisation finds it.
        doc.from.id = stamp;
        doc.items = {doc.from, doc.to};
    }
    const ApiResult<Doc> created = co_await services.documents->create(doc, rule);
    if (!turns)
        co_return outcome; // the desk is gone with its scope
    if (!apiResultHasNoError(created) || !created.data()) {
        outcome.status = PaymentOutcome::Status::Refused;
        outcome.message = errorMessageOf(created);
        turns->release();
        co_return outcome;
    }
    outcome.status = PaymentOutcome::Status::Recorded;
    outcome.doc = *created.data();

    // The amount goes onto the invoice with the recording's key, from its received amount now.
    InvoiceController &controller = invoiceController(scope);
    const auto isOpen = [&] { return invoiceKey(controller.order()) == key; };
    bool raised = false;
    if (isOpen()) {
        controller.setOrderReceived(controller.order().recAmount + amount);
        raised = true;
    }

    const ApiResult<Settle> settle = co_await services.settlements->get(order.docRef);
    if (!turns)
        co_return outcome;
    if (apiResultHasNoError(settle) && settle.data()) {
        Settle changed = *settle.data();
        const Trans &from = created.data()->from;
        changed.items.append(settleItemFromLine(from, changed.items.size() + 1, changed.id, stamp));
        // Its result is not looked at: the invoice is saved whatever it says.
        [[maybe_unused]] const ApiResult<Settle> updated
            = co_await services.settlements->update(changed);
        if (!turns)
            co_return outcome;
    }

    if (isOpen()) {
        if (!raised)
            controller.setOrderReceived(controller.order().recAmount + amount);
        // The invoice as it stands now, with the amount.
        ApiResult<Order> saved = co_await updateOrderProvider(scope, controller.order());
        outcome.saved = saved;
    } else {
        // Not the open invoice: its stored copy takes the amount, the desk is left alone.
        const OrderRepository repository;
        const ApiResult<Order> stored = co_await repository.get(order.id);
        if (apiResultHasNoError(stored) && stored.data()) {
            const Order copy = orderWithReceived(*stored.data(), stored.data()->recAmount + amount,
                                                 currentInvoiceRules());
            ApiResult<Order> saved = co_await repository.update(copy);
            outcome.saved = saved;
        } else {
            outcome.saved = stored;
        }
    }
    if (turns)
        turns->release();
    co_return outcome;
}

QCoro::Task<PaymentOutcome> recordCardPayment(ProviderContainer &scope, Order order,
                                              double amount)
{
    return recordPayment(scope, std::move(order), amount, PaymentMoney::Card);
}

QCoro::Task<PaymentOutcome> recordCashPayment(ProviderContainer &scope, Order order,
                                              double amount)
{
    return recordPayment(scope, std::move(order), amount, PaymentMoney::Cash);
}

TypedAmount readTypedAmount(const QString &text)
{
    const NumberRead read = readTypedNumber(text, {.allowNegative = true});
    if (read.ok())
        return {.kind = TypedAmount::Kind::Number, .value = *read.value};
    if (read.refusal == NumberRefusal::Empty)
        return {};
    return {.kind = TypedAmount::Kind::NotNumber};
}

QString notANumberText()
{
    return Tr {u"بڕەکە یەک ژمارە نییە"_s, u"مبلغ وارد شده یک عدد نیست"_s,
               u"The amount is not a number"_s};
}

} // namespace kv
