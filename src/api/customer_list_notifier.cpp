/*
 * Binds the generic picker notifier to customers: the repository's four calls are handed to the
 * base as functions, and the overrides tell it when to search loaded rows, what matches and how
 * long a page is. The filter is either its own or a shared one.
 */
#include "api/customer_list_notifier.h"

#include "api/api_environment.h"

#include <limits>

namespace kv {

namespace {

CustomerListNotifier::Calls customerCalls(CustomerRepository repository)
{
    return {
        .list = [repository](CustomerListFilter f) { return repository.repoListCustomers(f); },
        .create = [repository](Customer c) { return repository.repoCreateCustomer(c); },
        .update = [repository](Customer c) { return repository.repoUpdateCustomer(c); },
        .remove = [repository](Customer c) { return repository.repoRemoveCustomer(c); },
    };
}

} // namespace

CustomerListNotifier::CustomerListNotifier(CustomerListFilter filter, CustomerRepository repository,
                                           QObject *parent)
    : PickerNotifierBase(customerCalls(std::move(repository)))
{
    setParent(parent);
    this->filter() = std::move(filter);
}

CustomerListNotifier::CustomerListNotifier(CustomerListFilter *shared,
                                           CustomerRepository repository, QObject *parent)
    : PickerNotifierBase(customerCalls(std::move(repository)), shared)
{
    setParent(parent);
}

bool CustomerListNotifier::searchesLoaded() const
{
    return currentWorkMode() == WorkMode::Online;
}

bool CustomerListNotifier::matches(const Customer &customer) const
{
    // An empty search text is contained in any string, so it matches every customer.
    const QString &text = filter().contain;
    for (const QString *field : {&customer.name, &customer.code, &customer.mobile, &customer.tel}) {
        if (field->contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int CustomerListNotifier::pageSizeFor(int asked) const
{
    // A take of 1000 gives 1000 whatever was asked; a take of 0 with 50 asked gives 50. The cap
    // keeps a large 64-bit take from overflowing the int.
    return filter().take > 0 ? int(qMin<qint64>(filter().take, std::numeric_limits<int>::max()))
                             : asked;
}

} // namespace kv
