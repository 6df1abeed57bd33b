#pragma once

// The providers that several screens share: holders of list filters, notifiers that keep the
// last result or the current selection, the repositories every screen builds the same way,
// and the loads that fill those notifiers (each runs its repository call and stores the
// outcome; a screen calls it again to repeat the fetch).

#include "api/accounting_repositories.h"
#include "api/customer_repository.h"
#include "api/field_repositories.h"
#include "api/setting_repository.h"
#include "models/chat.h"
#include "models/list_filters.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

namespace kv {

// A list filter that readers change in place; notifyListeners() after a change that a
// watcher should hear.
template<typename F> class FilterHolder : public ChangeNotifier
{
public:
    FilterHolder()
        : value()
    {
    }
    explicit FilterHolder(F initial)
        : value(std::move(initial))
    {
    }
    F value;
};

// Page size 20 each.
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> itemGroupFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> codingFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> bankFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> currencyFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> placeFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> profileFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> chatFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ProductListFilter>> categoryItemFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productGroupFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<CustomerListFilter>> customerFilterProvider;

// Results and selections; each starts with a successful result holding an empty record or
// list, or an empty record.
using AccountListNotifier = Notifier<ApiResult<QList<Account>>>;
using TransListNotifier = Notifier<ApiResult<QList<Trans>>>;
using TransResultNotifier = Notifier<ApiResult<Trans>>;
using ChatEditNotifier = Notifier<ApiResult<Chat>>;
using ChatNotifier = Notifier<Chat>;
using CustomerFormController = Notifier<Customer>;

class SelectedCustomerNotifier : public Notifier<Customer>
{
public:
    void set(Customer customer) { setState(std::move(customer)); }
};

extern const NotifierProvider<CustomerResultNotifier> customerResultProvider;
extern const NotifierProvider<AccountListNotifier> accountListNotifierProvider;
extern const NotifierProvider<TransListNotifier> transListNotifierProvider;
extern const NotifierProvider<SelectedCustomerNotifier> selectedCustomerProvider;
extern const NotifierProvider<CustomerFormController> customerFormProvider;
extern const NotifierProvider<ChatEditNotifier> chatEditProvider;
extern const NotifierProvider<ChatNotifier> chatProvider;
extern const NotifierProvider<TransResultNotifier> transResultProvider;

// The repositories built once per scope.
extern const Provider<SettingRepository> settingRepositoryProvider;
extern const Provider<TrackingRepository> trackingRepositoryProvider;
extern const Provider<CustomersLocalService> customerLocalServiceProvider;

// Neither an exception nor an error text.
template<typename T> bool isSuccess(const ApiResult<T> &result)
{
    return apiResultHasNoError(result);
}

template<typename N> void setNotifierState(N &notifier, typename N::State value)
{
    notifier.setState(std::move(value));
}

// For one element of a held list: the element, or its replacement when the ids agree. By
// the repository's answer (nothing changes when it holds no record) or by the given item.
template<typename T> T replaceById(const T &element, qint64 editedId, const ApiResult<T> &answer)
{
    return element.id == editedId && answer.data() ? *answer.data() : element;
}
template<typename T> T replaceByIdValue(const T &element, const T &item)
{
    return element.id == item.id ? item : element;
}
template<typename T> void replaceAllById(QList<T> &list, qint64 editedId, const ApiResult<T> &answer)
{
    for (T &e : list)
        e = replaceById(e, editedId, answer);
}

// The accounts of a filter through the account repository; a result without error is also
// stored in accountListNotifierProvider, an error leaves it as it was.
QCoro::Task<ApiResult<QList<Account>>> loadAccountList(ProviderContainer &scope,
                                                       AccountListFilter filter);
// The same for journal lines and transListNotifierProvider.
QCoro::Task<ApiResult<QList<Trans>>> loadTransList(ProviderContainer &scope,
                                                   TransListFilter filter);
QCoro::Task<ApiResult<Account>> loadAccountById(qint64 id);
// Fetches a customer, marked GET; on success it becomes the selected customer. The result is
// stored in customerResultProvider whatever it holds.
QCoro::Task<ApiResult<Customer>> fetchCustomer(ProviderContainer &scope, qint64 id);
// The signed-in user's own customer: on success put on the current user and into
// customerFormProvider.
QCoro::Task<ApiResult<Customer>> fetchCurrentUserCustomer(ProviderContainer &scope, qint64 id);

// The account list emptied, then the selected customer's accounts (only when one is
// selected) and its opening-balance lines (customer 0 when none is).
QCoro::Task<void> loadSelectedCustomerAccounts(ProviderContainer &scope);

} // namespace kv
