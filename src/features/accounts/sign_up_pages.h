#pragma once

// The two routes of the profile form: "signUp", where a visitor registers before signing in,
// and "signUpInfo", the account of a customer (or, without one, of the signed-in user).

#include "features/accounts/profile_form_state.h"
#include "features/feature_page.h"

#include <QWidget>

namespace kv {

class ProfileForm;

// The profile a visitor registers with: the guest user name, role CUSTOMER, nothing else.
Profile registrationProfile();

// The account shown for a customer: the customer's own when it has one, else a new one
// for it (its name, its e-mail, role CUSTOMER), to be registered.
struct AccountOfCustomer
{
    Profile profile;
    Customer customer;
};
AccountOfCustomer accountForCustomer(qint64 customerId, const std::optional<Profile> &profile,
                                     const std::optional<Customer> &customer);

// The profile of a customer id and that customer; a failure of either answers it.
using AccountLoader = std::function<QCoro::Task<ApiResult<AccountOfCustomer>>(qint64 customerId)>;
QCoro::Task<ApiResult<AccountOfCustomer>> loadAccountOfCustomer(qint64 customerId);

class SignUpPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit SignUpPage(const PageContext &context, ProfileOperations operations = {},
                        QWidget *parent = nullptr);
    ProfileForm *form() const { return m_form; }
    // Back leads to the page below, else to the sign-in page.
    void handleBack() override;

private:
    ProfileForm *m_form;
};

class SignUpInfoPage : public FeaturePage
{
    Q_OBJECT

public:
    SignUpInfoPage(const PageContext &context, qint64 customerId, AccountLoader loader = {},
                   ProfileOperations operations = {}, QWidget *parent = nullptr);
    qint64 customerId() const { return m_customerId; }
    // The form once the account has loaded.
    ProfileForm *form() const;
    // Loads the account again and shows it in a new form (Retry does it too).
    void refresh() override;
    // Back leads to the page below, else to the home page's dashboard.
    void handleBack() override;

private:
    qint64 m_customerId;
    AccountLoader m_loader;
    ProfileOperations m_operations;
    AsyncValueView<AccountOfCustomer> *m_view = nullptr;
};

} // namespace kv
