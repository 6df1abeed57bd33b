#include "features/shared_providers.h"

#include "models/user.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

template<typename T> std::unique_ptr<Notifier<ApiResult<T>>> startingWith(T value)
{
    return std::make_unique<Notifier<ApiResult<T>>>(ApiResultData<T>(std::move(value)));
}

} // namespace

const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> itemGroupFilterProvider(
    u"itemGroupFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> codingFilterProvider(
    u"codingFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> bankFilterProvider(
    u"bankFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> currencyFilterProvider(
    u"currencyFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> placeFilterProvider(
    u"placeFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> profileFilterProvider(
    u"profileFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> chatFilterProvider(
    u"chatFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ProductListFilter>> categoryItemFilterProvider(
    u"categoryItemFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productGroupFilterProvider(
    u"productGroupFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productFilterProvider(
    u"productFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<CustomerListFilter>> customerFilterProvider(
    u"customerFilterProvider"_s);

const NotifierProvider<CustomerResultNotifier> customerResultProvider(
    u"customerResultProvider"_s, [](Ref) { return startingWith(Customer()); });
const NotifierProvider<AccountListNotifier> accountListNotifierProvider(
    u"accountListNotifierProvider"_s, [](Ref) { return startingWith(QList<Account>()); });
const NotifierProvider<TransListNotifier> transListNotifierProvider(
    u"transListNotifierProvider"_s, [](Ref) { return startingWith(QList<Trans>()); });
const NotifierProvider<SelectedCustomerNotifier> selectedCustomerProvider(
    u"selectedCustomerProvider"_s);
const NotifierProvider<CustomerFormController> customerFormProvider(u"customerFormProvider"_s);
const NotifierProvider<ChatEditNotifier> chatEditProvider(u"chatEditProvider"_s, [](Ref) {
    Chat chat;
    chat.createdAt = DateTime::currentDateTime();
    return startingWith(chat);
});
const NotifierProvider<ChatNotifier> chatProvider(u"chatProvider"_s);
const NotifierProvider<TransResultNotifier> transResultProvider(
    u"transResultProvider"_s, [](Ref) { return startingWith(Trans()); });

const Provider<SettingRepository> settingRepositoryProvider(
    u"settingRepositoryProvider"_s, [](Ref) { return SettingRepository(); });
const Provider<TrackingRepository> trackingRepositoryProvider(
    u"trackingRepositoryProvider"_s, [](Ref) { return TrackingRepository(); });
const Provider<CustomersLocalService> customerLocalServiceProvider(
    u"customerLocalServiceProvider"_s, [](Ref) { return CustomersLocalService(); });

QCoro::Task<ApiResult<QList<Account>>> loadAccountList(ProviderContainer &scope,
                                                       AccountListFilter filter)
{
    QPointer<QObject> alive(scope.notifier(accountListNotifierProvider));
    ApiResult<QList<Account>> result = co_await AccountRepository().list(filter);
    if (alive && isSuccess(result))
        scope.notifier(accountListNotifierProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<QList<Trans>>> loadTransList(ProviderContainer &scope,
                                                   TransListFilter filter)
{
    QPointer<QObject> alive(scope.notifier(transListNotifierProvider));
    ApiResult<QList<Trans>> result = co_await TransRepository().list(filter);
    if (alive && isSuccess(result))
        scope.notifier(transListNotifierProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<Account>> loadAccountById(qint64 id)
{
    co_return co_await AccountRepository().get(id);
}

QCoro::Task<ApiResult<Customer>> fetchCustomer(ProviderContainer &scope, qint64 id)
{
    QPointer<QObject> alive(scope.notifier(customerResultProvider));
    ApiResult<Customer> result = co_await CustomerRepository().repoGetCustomer(id);
    result.actionType = ActionType::GET;
    if (!alive)
        co_return result;
    if (isSuccess(result) && result.data())
        scope.notifier(selectedCustomerProvider)->set(*result.data());
    scope.notifier(customerResultProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<Customer>> fetchCurrentUserCustomer(ProviderContainer &scope, qint64 id)
{
    QPointer<QObject> alive(scope.notifier(customerFormProvider));
    ApiResult<Customer> result = co_await CustomerRepository().repoGetCustomer(id);
    if (alive && isSuccess(result) && result.data()) {
        Profile user = currentUser();
        user.customer = *result.data();
        setCurrentUser(user);
        scope.notifier(customerFormProvider)->setState(*result.data());
    }
    co_return result;
}

QCoro::Task<void> loadSelectedCustomerAccounts(ProviderContainer &scope)
{
    QPointer<QObject> alive(scope.notifier(selectedCustomerProvider));
    scope.notifier(accountListNotifierProvider)
        ->setState(ApiResultData<QList<Account>>(QList<Account>()));
    const qint64 customerId = scope.notifier(selectedCustomerProvider)->state().id;
    if (customerId > 0) {
        AccountListFilter accounts;
        applyAccountFilterType(accounts, customerId);
        co_await loadAccountList(scope, accounts);
        if (!alive)
            co_return;
    }
    TransListFilter lines;
    setTransListFilterKind(lines, TransType::CustomerAccountFirstBalance,
                           customerId > 0 ? customerId : 0);
    co_await loadTransList(scope, lines);
}

} // namespace kv
