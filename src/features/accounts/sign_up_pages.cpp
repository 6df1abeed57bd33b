/*
 * Puts the account form on two pages. One opens it at once on a blank customer registration; the
 * other first loads the account of a customer id. That load asks for the profile, then for the
 * customer, and accountForCustomer() joins them into what the form is given. The page's view
 * builds a new form for each loaded account, and a failure of either request reaches it as an
 * error. When the form reports a registration, the page loads again.
 */
#include "features/accounts/sign_up_pages.h"

#include "api/auth_operations.h"
#include "api/customer_repository.h"
#include "core/texts.h"
#include "features/accounts/profile_form.h"
#include "features/navigation.h"
#include "features/routes.h"
#include "widgets/async_value_view.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

Profile registrationProfile()
{
    Profile p = guestProfile();
    p.username = u"guest"_s;
    // Text and enum are set together because the form's state reads the text: with CUSTOMER, the
    // user name has to be a phone number.
    p.role = u"CUSTOMER"_s;
    p.appRole = AppRoles::CUSTOMER;
    p.active = 0;
    return p;
}

AccountOfCustomer accountForCustomer(qint64 customerId, const std::optional<Profile> &profile,
                                     const std::optional<Customer> &customer)
{
    AccountOfCustomer account;
    account.customer = customer.value_or(Customer());
    if (profile) {
        // An existing account is passed on untouched; the customer's name and e-mail do not
        // overwrite what the profile holds.
        account.profile = *profile;
        return account;
    }
    Profile p = guestProfile();
    p.username.clear();
    p.email = account.customer.email;
    p.role = u"CUSTOMER"_s;
    p.appRole = AppRoles::CUSTOMER;
    // The link comes from the id that was asked for, not from the customer record, so it holds
    // even when that record is empty. A registration relies on this id to join the account to the
    // customer.
    p.customerId = customerId;
    p.name = account.customer.name;
    p.customer = account.customer;
    p.hasCustomer = true;
    account.profile = p;
    return account;
}

QCoro::Task<ApiResult<AccountOfCustomer>> loadAccountOfCustomer(qint64 customerId)
{
    QCoro::Task<ApiResult<Profile>> asked = repoGetProfile(customerId);
    const ApiResult<Profile> profile = co_await asked;
    // Stops at the first failure, so the customer is not requested when the profile could not be
    // read.
    if (!apiResultHasNoError(profile)) {
        if (profile.exception())
            co_return ApiResultError<AccountOfCustomer>(*profile.exception());
        co_return ApiResultFailure<AccountOfCustomer>(profile.errorText().value_or(QString()));
    }
    std::optional<Customer> customer;
    // With an id, the customer is fetched on its own, because a customer without an account has no
    // profile to take it from. With id 0 there is no second request: the customer inside the
    // profile is used, if it has one.
    if (customerId != 0) {
        const CustomerRepository customers;
        QCoro::Task<ApiResult<Customer>> call = customers.repoGetCustomer(customerId);
        const ApiResult<Customer> found = co_await call;
        if (!apiResultHasNoError(found)) {
            if (found.exception())
                co_return ApiResultError<AccountOfCustomer>(*found.exception());
            co_return ApiResultFailure<AccountOfCustomer>(found.errorText().value_or(QString()));
        }
        customer = found.data();
    } else if (profile.data() && profile.data()->hasCustomer) {
        customer = profile.data()->customer;
    }
    // A profile answer without error and without data is not a failure: accountForCustomer() then
    // prepares a new account.
    co_return ApiResultData<AccountOfCustomer>(
        accountForCustomer(customerId, profile.data(), customer));
}

SignUpPage::SignUpPage(const PageContext &context, ProfileOperations operations, QWidget *parent)
    : FeaturePage(context, u"signUpPage"_s, QString(), parent)
{
    // The form comes before the title because its state works out the title from the profile.
    m_form = new ProfileForm(context, registrationProfile(), Customer(), std::move(operations));
    setTitle(m_form->state()->title());
    setBody(m_form);
}

void SignUpPage::handleBack()
{
    // pop() answers false when there is no page below; only then is the sign-in page opened.
    if (router() && !router()->pop())
        goRoute(*router(), routes::login);
}

SignUpInfoPage::SignUpInfoPage(const PageContext &context, qint64 customerId, AccountLoader loader,
                               ProfileOperations operations, QWidget *parent)
    : FeaturePage(context, u"signUpInfoPage"_s, Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s},
                  parent)
    , m_customerId(customerId)
    , m_loader(loader ? std::move(loader) : AccountLoader(&loadAccountOfCustomer))
    , m_operations(std::move(operations))
{
    // Loading and a failure keep the title bar, with the way back; the form takes its title.
    m_view = loadView<AccountOfCustomer>(
        [this](const AccountOfCustomer &account, QWidget *parent) -> QWidget * {
            // This runs again after every refresh, so the operations are copied into each form;
            // moving them would leave the next form with empty ones.
            auto *form = new ProfileForm(this->context(), account.profile, account.customer,
                                         m_operations, parent);
            // Queued, so that refresh() runs from the event loop after the form has finished
            // emitting; a direct call would replace the form in the middle of its own signal.
            connect(form, &ProfileForm::registered, this, &SignUpInfoPage::refresh,
                    Qt::QueuedConnection);
            setTitle(form->state()->title());
            return form;
        });
    setBody(m_view);
    // Has to come last, since refresh() writes to m_view.
    refresh();
}

ProfileForm *SignUpInfoPage::form() const
{
    // The cast gives null while the view shows loading or an error, so callers must check the
    // result.
    return qobject_cast<ProfileForm *>(m_view->content());
}

void SignUpInfoPage::refresh()
{
    m_view->setValue(AsyncValue<AccountOfCustomer>::loading());
    QPointer<SignUpInfoPage> self(this);
    // The coroutine outlives this statement, while the lambda object does not. Everything it needs
    // is therefore passed as parameters, which are copied into its frame; captures would dangle
    // after the first await.
    [](QPointer<SignUpInfoPage> page, AccountLoader loader, qint64 id) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<AccountOfCustomer>> load = loader(id);
        const ApiResult<AccountOfCustomer> answer = co_await load;
        if (!page)
            co_return;
        // An answer without data is shown as an error too, as there is nothing to build a form
        // from.
        if (apiResultHasNoError(answer) && answer.data())
            page->m_view->setValue(AsyncValue<AccountOfCustomer>::data(*answer.data()));
        else
            page->m_view->setValue(AsyncValue<AccountOfCustomer>::error(errorMessageOf(answer)));
    }(self, m_loader, m_customerId);
}

void SignUpInfoPage::handleBack()
{
    if (router() && !router()->pop())
        setCurrentPage(scope(), u"dashboard"_s);
}

} // namespace kv
