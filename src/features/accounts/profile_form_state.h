#pragma once

// What the user profile form edits and does, without its widgets: registration of a new
// account, the edit of an existing one, its active flag, its removal and the messages that
// tell a user of the account. No password is built in: an empty password field of an
// existing account leaves its password as it is, and a new account that an administrator
// makes without typing one gets a random one that its user must replace at first sign-in;
// the form shows such a password once to the administrator, who passes it on.

#include "models/api_result.h"
#include "models/user.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

namespace kv {

// The form's field names.
namespace ProfileField {
inline constexpr auto fullName = u"full_name";
inline constexpr auto userName = u"user_name";
inline constexpr auto address = u"address";
inline constexpr auto password = u"password";
inline constexpr auto confirmPassword = u"confirm_password";
} // namespace ProfileField

// The role of a role text among the nine of the type choice; CUSTOMER for any other text.
AppRoles userTypeRole(const QString &roleText);

// A password from the system's cryptographic random source: `length` characters (at least
// 12) drawn uniformly from letters, digits and a few signs.
QString randomAccountPassword(int length = 16);

// The calls the form makes; each empty one is the repository's (a position request asks the
// device's checked fix; a message goes to the system's messaging application through
// sendSmsMessage).
struct ProfileOperations
{
    std::function<QCoro::Task<ApiResult<Profile>>(Profile)> update;
    std::function<QCoro::Task<ApiResult<QJsonObject>>(Profile)> registerAccount;
    std::function<QCoro::Task<ApiResult<QJsonObject>>(Profile)> deleteAccount;
    std::function<QCoro::Task<std::optional<std::pair<double, double>>>()> position;
    std::function<QCoro::Task<ApiResult<QString>>(QString mobile, QString text)> sendSms;
};

struct ProfileFormFields
{
    QString fullName;
    QString userName;
    QString address;
    QString password;
    QString confirmPassword;
};

class ProfileFormState : public QObject
{
    Q_OBJECT

public:
    enum class LocationState { idle, loading, fail, success };

    // `viewerRole`: the role of the signed-in user (GUEST before sign-in).
    ProfileFormState(Profile profile, Customer customer, AppRoles viewerRole,
                     ProfileOperations operations = {}, QObject *parent = nullptr);

    const Profile &profile() const { return m_profile; }
    const Customer &customer() const { return m_customer; }
    // ADMIN or MANAGER: chooses the type, needs no confirmation, may set and activate.
    bool administrator() const { return m_administrator; }
    bool isGuest() const { return m_profile.isGuest(); }
    bool isNew() const { return m_profile.id == 0; }
    bool registered() const { return m_registered; }
    bool canSendSms() const { return bool(m_operations.sendSms); }

    QString title() const;
    QString saveLabel() const;
    // What the fields start with: what the user typed when the form was built before (a
    // language switch), else the account's own values.
    ProfileFormFields initialFields() const;
    // Keeps what the fields hold as the user types.
    void keepTyped(const ProfileFormFields &fields) { m_typed = fields; }

    // The message of each field that fails, by field name; empty when all are good.
    QHash<QString, QString> validate(const ProfileFormFields &fields) const;
    std::optional<QString> validateUserName(const QString &text) const;
    std::optional<QString> validatePassword(const QString &text) const;
    // Only users who are not administrators type the password twice.
    std::optional<QString> validateConfirm(const QString &password, const QString &confirm) const;
    bool passwordRequired() const;

    // Administrators only: the profile takes the role and its name.
    void setRole(AppRoles role);

    // "Random Password": a new random password for the field, which the form remembers so
    // that it can show it once the account has it.
    QString offerRandomPassword();
    // The password the last save gave the account without anybody typing or seeing it (an
    // empty field of a new account, or the random one left as offered); answered once.
    std::optional<QString> takeGeneratedPassword();

    // Validates, then registers a new account or updates the existing one. An update's
    // answer becomes the form's profile; a registration marks the form registered (a second
    // press would register the account again). Failed validation answers the first message.
    QCoro::Task<ApiResult<Profile>> save(ProfileFormFields fields);
    // A new account only takes the flag; an existing one sends the flag alone (its password
    // stays as it is).
    QCoro::Task<ApiResult<Profile>> setActive(bool on);
    QCoro::Task<ApiResult<QJsonObject>> remove();

    LocationState locationState() const { return m_location; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    QString locationLabel() const;
    QCoro::Task<void> requestLocation();

    // The SMS that tells the user of the account: the company, the user name and the
    // one-time code the server issued with it, and the download link. Never the password.
    QString accountMessageText(const QString &companyName, const QString &updateLink) const;
    QString activationMessageText() const;
    QCoro::Task<ApiResult<QString>> sendAccountMessage(QString companyName, QString updateLink);
    QCoro::Task<ApiResult<QString>> sendActivationMessage();

Q_SIGNALS:
    void changed();

private:
    std::optional<ProfileFormFields> m_typed;
    Profile m_profile;
    Customer m_customer;
    bool m_administrator;
    ProfileOperations m_operations;
    bool m_registered = false;
    QString m_offeredPassword;
    std::optional<QString> m_generatedPassword;
    LocationState m_location = LocationState::idle;
    double m_latitude = 0;
    double m_longitude = 0;
};

} // namespace kv
