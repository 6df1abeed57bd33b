#pragma once

// Customers: the server's customer operations, and the repository that chooses between them
// and the local customer store by the repository rule.

#include "api/offline_push.h"
#include "api/repository_rule.h"
#include "localdb/stores/customers_local_service.h"
#include "platform/state/notifier.h"

namespace kv {

// The customer operations of the server. Stateless.
class CustomerRemoteSource
{
public:
    QCoro::Task<ApiResult<Customer>> get(qint64 id) const;
    QCoro::Task<ApiResult<QList<Customer>>> list(CustomerListFilter filter) const;
    // Sends the customer without an id; the key lets the server drop a repeated create.
    QCoro::Task<ApiResult<Customer>> create(Customer customer, QString idempotencyKey = {}) const;
    QCoro::Task<ApiResult<Customer>> update(Customer customer) const;
    QCoro::Task<ApiResult<Customer>> remove(qint64 id) const;
};

// The customer list query text (the cache passes send it too).
QString customersQueryText();

// Customer changes made in Offline mode are kept (a customer made for an offline sale among
// them) and pushed by pushOfflineCustomers; without a connection in Both or Online mode they
// are refused (customerWriteRule).
class CustomerRepository
{
public:
    explicit CustomerRepository(CustomersLocalService local = CustomersLocalService())
        : m_local(std::move(local))
    {
    }

    QCoro::Task<ApiResult<Customer>> repoGetCustomer(qint64 id) const;
    // Local in Offline mode, without a connection, and in Both mode unless the filter asks
    // for the last visit; a failed server list is an error, never an empty list.
    QCoro::Task<ApiResult<QList<Customer>>> repoListCustomers(CustomerListFilter filter) const;
    QCoro::Task<ApiResult<Customer>> repoCreateCustomer(Customer customer) const;
    QCoro::Task<ApiResult<Customer>> repoUpdateCustomer(Customer customer) const;
    // Offline: a customer still Added goes at once, any other is marked Deleted.
    QCoro::Task<ApiResult<Customer>> repoRemoveCustomer(Customer customer) const;

    const CustomersLocalService &local() const { return m_local; }

private:
    CustomersLocalService m_local;
    CustomerRemoteSource m_remote;
};

// The outcome of the last customer call a screen made or the account refresh published.
using CustomerResultNotifier = Notifier<ApiResult<Customer>>;

// Whether an account belongs to a person: a customer account, or a code of the person ranges
// (isPersonAccountId).
bool isPersonAccount(const Account &account);
// After a journal document is saved, for each of its side accounts: the local customer behind a
// person account takes the saved account (default marking), and the result, marked UPDATE, is
// published. Nothing happens for another account or a customer the local store lacks.
void refreshCustomerAccount(const Account &account, CustomerResultNotifier &published,
                            const CustomersLocalService &local = CustomersLocalService());

// Sends the customers made, changed or removed offline. The synchronisation runs it before the
// documents and moves documents that name a local customer id to report.newIds.
QCoro::Task<OfflinePushReport> pushOfflineCustomers(CustomersLocalService local = CustomersLocalService());

} // namespace kv
