/*
 * Moves customers between the repository and the state the customer screens share. Loads and
 * writes run as coroutines: they await the repository, mark the result with its action type, and
 * then publish it to the form customer, the shared list and the result holder of the scope. Each
 * holds the scope through a QPointer and returns without publishing if the scope was destroyed
 * during the wait. The list notifier pages through the shared filter, and its append, replace and
 * remove methods let a write change the shown rows without fetching them again.
 */
#include "features/customers/customer_data.h"

#include "models/enum_names.h"
#include "platform/log/logger.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace kv {

// The base class gets a pointer into the holder's own value, so both work on one filter. That
// pointer dies with the holder, which is why fetchPage checks m_shared before it goes on.
CustomerSelectorNotifier::CustomerSelectorNotifier(FilterHolder<CustomerListFilter> *shared,
                                                   CustomerRepository repository, QObject *parent)
    : CustomerListNotifier(&shared->value, std::move(repository), parent)
    , m_shared(shared)
{
}

QCoro::Task<void> CustomerSelectorNotifier::fetchPage(int pageKey, int pageSize)
{
    QPointer<CustomerSelectorNotifier> self(this);
    if (!m_shared)
        co_return;
    if (filter().showChosenOnly) {
        // Still after the current event, as an answer of the repository would be.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || !self->m_shared)
            co_return;
        State s = self->state();
        s.items = self->filter().selected.values();
        // The chosen customers come as one complete page: no next key means nothing more is asked
        // for. This branch returns before loadedCount is set, so the count of the last ordinary
        // page stays.
        s.nextPageKey = std::nullopt;
        s.error.clear();
        s.requestedKeys = {pageKey};
        self->setState(s);
        co_return;
    }
    co_await CustomerListNotifier::fetchPage(pageKey, pageSize);
    if (!self || !self->m_shared)
        co_return;
    // A failed page leaves the former count. Otherwise it is the number of rows held so far, not
    // the size of the last page.
    if (self->state().error.isEmpty())
        self->filter().loadedCount = int(self->state().items.size());
}

void CustomerSelectorNotifier::appendItem(const Customer &customer)
{
    State s = state();
    s.items.append(customer);
    setState(s);
}

void CustomerSelectorNotifier::replaceItem(const Customer &customer)
{
    // Works on a copy and sets it back as a whole. A customer that is not among the loaded rows is
    // not added; the rows then stay as they were.
    State s = state();
    for (Customer &c : s.items) {
        if (c.id == customer.id)
            c = customer;
    }
    setState(s);
}

void CustomerSelectorNotifier::removeItem(qint64 id)
{
    State s = state();
    s.items.removeIf([id](const Customer &c) { return c.id == id; });
    setState(s);
}

const NotifierProvider<CustomerSelectorNotifier> customerSelectorProvider(
    u"customerSelectorProvider"_s, [](Ref ref) {
        return std::make_unique<CustomerSelectorNotifier>(ref.read(customerFilterProvider));
    });

namespace {

enum class Write { Create, Update, Remove };

// The shared body of the three writes. The customer is taken by value because the coroutine still
// needs it after the repository has answered, when the caller's object may be gone.
QCoro::Task<ApiResult<Customer>> writeCustomer(ProviderContainer *scope, Customer customer,
                                               Write kind)
{
    QPointer<ProviderContainer> alive(scope);
    const CustomerRepository repository;
    const qint64 id = customer.id;
    ApiResult<Customer> result;
    switch (kind) {
    case Write::Create:
        result = co_await repository.repoCreateCustomer(customer);
        result.actionType = ActionType::ADD;
        break;
    case Write::Update:
        result = co_await repository.repoUpdateCustomer(customer);
        result.actionType = ActionType::EDIT;
        break;
    case Write::Remove:
        result = co_await repository.repoRemoveCustomer(customer);
        result.actionType = ActionType::DEL;
        break;
    }
    // The write itself has been answered, so the caller still gets the result, but there is no
    // state left to publish it to.
    if (!alive)
        co_return result;
    // The event and the id only: a customer's name and debt stay out of the log.
    logInfo(u"customer %1 of customer %2: %3"_s
                .arg(enumName(result.actionType))
                                      .arg(kind == Write::Create && result.data() ? result.data()->id : id)
                                      .arg(isSuccess(result) ? u"done"_s : u"refused"_s));
    if (isSuccess(result)) {
        // An answer without a customer in it falls back to the one that was sent.
        const Customer saved = result.data().value_or(customer);
        // The list is fetched only if the scope already contains it, so a write does not create
        // the list merely to change a row.
        CustomerSelectorNotifier *list = scope->contains(customerSelectorProvider)
            ? scope->notifier(customerSelectorProvider)
            : nullptr;
        switch (kind) {
        case Write::Create:
            scope->notifier(customerFormProvider)->setState(saved);
            if (list)
                list->appendItem(saved);
            break;
        case Write::Update:
            scope->notifier(customerFormProvider)->setState(saved);
            if (list)
                list->replaceItem(saved);
            break;
        case Write::Remove:
            // A removal goes by the id that was sent and leaves the form customer as it was.
            if (list)
                list->removeItem(id);
            break;
        }
    }
    // Set last, so whoever listens to the result finds the form customer and the list already
    // changed. A refusal skips the block above and reaches this line directly.
    scope->notifier(customerResultProvider)->setState(result);
    co_return result;
}

} // namespace

QCoro::Task<ApiResult<Customer>> loadCustomerByIdOrNew(ProviderContainer *scope,
                                                       std::optional<qint64> id)
{
    QPointer<ProviderContainer> alive(scope);
    ApiResult<Customer> result;
    if (!id || *id == 0) {
        result = ApiResultData<Customer>(createCustomer({.id = 0}));
        result.actionType = ActionType::NEW;
    } else {
        result = co_await CustomerRepository().repoGetCustomer(*id);
        result.actionType = ActionType::GET;
    }
    if (!alive)
        co_return result;
    // A failed load keeps the former form customer and selected customer; only the result holder
    // learns of it.
    if (isSuccess(result) && result.data()) {
        scope->notifier(customerFormProvider)->setState(*result.data());
        scope->notifier(selectedCustomerProvider)->set(*result.data());
    }
    scope->notifier(customerResultProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<Customer>> createCustomerRecord(ProviderContainer *scope, Customer customer)
{
    return writeCustomer(scope, std::move(customer), Write::Create);
}

QCoro::Task<ApiResult<Customer>> updateCustomerRecord(ProviderContainer *scope, Customer customer)
{
    return writeCustomer(scope, std::move(customer), Write::Update);
}

QCoro::Task<ApiResult<Customer>> deleteCustomerRecord(ProviderContainer *scope, Customer customer)
{
    return writeCustomer(scope, std::move(customer), Write::Remove);
}

QCoro::Task<void> refreshCustomersAfterOrder(ProviderContainer *scope,
                                             std::optional<qint64> customerId,
                                             std::optional<qint64> previousId)
{
    QPointer<ProviderContainer> alive(scope);
    QList<qint64> ids;
    if (customerId)
        ids << *customerId;
    // The same customer is not read twice: customer 7 with previous 7 gives one read, customer 7
    // with previous 5 reads 7 and then 5, and previous 5 alone reads 5.
    if (previousId && (!customerId || *previousId != *customerId))
        ids << *previousId;
    for (const qint64 id : std::as_const(ids)) {
        ApiResult<Customer> result = co_await CustomerRepository().repoGetCustomer(id);
        if (!alive)
            co_return;
        // A customer that cannot be read is passed over without being published, and the next one
        // is still tried.
        if (!isSuccess(result))
            continue;
        result.actionType = ActionType::UPDATE;
        if (result.data() && scope->contains(customerSelectorProvider))
            scope->notifier(customerSelectorProvider)->replaceItem(*result.data());
        scope->notifier(customerResultProvider)->setState(result);
    }
}

} // namespace kv
