#pragma once

// The road by which the customer screens get and change customers: the shared customer list
// (over the shared filter, with the chosen customers only when asked), the loads of one
// customer, and the writes, each of which tells the form customer holder, the shared list and
// the customer result holder. A write answers its own result to the caller that awaits it, so
// a screen reacts to the operation it started and to no other.

#include "features/customers/customer_picker.h"
#include "features/shared_providers.h"

#include <QPointer>

namespace kv {

// The customer list every screen shares: its filter is the shared customer filter
// (customerFilterProvider); with the filter's showChosenOnly it shows exactly the chosen
// customers, and after each page it sets the filter's loadedCount.
class CustomerSelectorNotifier : public CustomerListNotifier
{
public:
    explicit CustomerSelectorNotifier(FilterHolder<CustomerListFilter> *shared,
                                      CustomerRepository repository = CustomerRepository(),
                                      QObject *parent = nullptr);

    QCoro::Task<void> fetchPage(int pageKey, int pageSize) override;

    // The shown rows changed by a write made elsewhere.
    void appendItem(const Customer &customer);
    void replaceItem(const Customer &customer);
    void removeItem(qint64 id);

private:
    QPointer<FilterHolder<CustomerListFilter>> m_shared;
};

extern const NotifierProvider<CustomerSelectorNotifier> customerSelectorProvider;

// A new customer (createCustomer, id 0) as NEW when the id is none or 0, else the stored one
// as GET; on success it becomes the form customer (customerFormProvider). The result goes
// into customerResultProvider whatever it holds.
QCoro::Task<ApiResult<Customer>> loadCustomerByIdOrNew(ProviderContainer *scope,
                                                       std::optional<qint64> id);

// The writes, marked ADD, EDIT and DEL. On success the saved customer becomes the form
// customer and the shared list adds, replaces or drops it; the result goes into
// customerResultProvider. A refusal ("check Internet connection !" without a connection in
// Both or Online mode) changes nothing but the result holder.
QCoro::Task<ApiResult<Customer>> createCustomerRecord(ProviderContainer *scope, Customer customer);
QCoro::Task<ApiResult<Customer>> updateCustomerRecord(ProviderContainer *scope, Customer customer);
QCoro::Task<ApiResult<Customer>> deleteCustomerRecord(ProviderContainer *scope, Customer customer);

// After an invoice was stored: the invoice's customer, then the one it had before when it
// differs, read again and published as UPDATE, so the lists show the new balances.
QCoro::Task<void> refreshCustomersAfterOrder(ProviderContainer *scope,
                                             std::optional<qint64> customerId,
                                             std::optional<qint64> previousId);

} // namespace kv
