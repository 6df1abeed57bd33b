/*
 * Keeps the data behind the account form and carries out its calls, with no widgets of its own.
 * Field values pass through validate(); save() lays them over copies of the held profile and
 * customer and sends those to the update or the registration call, depending on whether the
 * profile's id is 0. A good answer is written back to the members and then announced with
 * changed(). The calls are replaceable functions, filled with defaults in the constructor.
 * Coroutines that touch the object after an await hold a QPointer to it, because the form may be
 * destroyed while a call is running.
 */
#include "features/accounts/profile_form_state.h"

#include "api/auth_operations.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/location_tracking.h"
#include "features/visits/sms_settings.h"
#include "models/enum_names.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <QCoroTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace kv {

// Compares the text with the enumName() of each listed role, case-sensitively. save() passes the
// profile's role through here, so a role text outside the list is sent to the server as CUSTOMER.
AppRoles userTypeRole(const QString &roleText)
{
    for (AppRoles role : {AppRoles::GUEST, AppRoles::CUSTOMER, AppRoles::VISITOR,
                          AppRoles::DISTRIBUTOR, AppRoles::CASHER, AppRoles::SELLER,
                          AppRoles::STOREKEEPER, AppRoles::MANAGER, AppRoles::ADMIN}) {
        if (enumName(role) == roleText)
            return role;
    }
    return AppRoles::CUSTOMER;
}

QString randomAccountPassword(int length)
{
    // No look-alike letters (O/0, l/1/I) and no sign that the copied connection settings
    // escape.
    static const QString alphabet
        = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!#$*+-=?@_"_s;
    QString out;
    // Short requests are raised, not refused: 8 gives 12 characters, 16 stays 16. The result
    // therefore always meets the minimum of 8 in validatePassword().
    const int n = std::max(length, 12);
    out.reserve(n);
    QRandomGenerator *source = QRandomGenerator::system();
    // bounded() answers 0 up to, but not including, the alphabet's size, so the index is in range
    // even if signs are added or removed above.
    for (int i = 0; i < n; ++i)
        out.append(alphabet.at(int(source->bounded(quint32(alphabet.size())))));
    return out;
}

namespace {

// The device's checked fix (its refusals are shown on the long message bar); nothing without one.
QCoro::Task<std::optional<std::pair<double, double>>> systemPosition()
{
    const CheckedPosition checked = co_await getCheckedPosition();
    // requestLocation() reads an empty answer as "no new position" and keeps the coordinates it
    // has.
    if (!checked.position)
        co_return std::nullopt;
    co_return std::pair {checked.position->latitude, checked.position->longitude};
}

// The account's messages leave as every message does, through the messaging application.
QCoro::Task<ApiResult<QString>> sendProfileSms(QString mobile, QString text)
{
    QCoro::Task<ApiResult<bool>> sending = sendSmsMessage(nullptr, std::move(text), {mobile});
    const ApiResult<bool> sent = co_await std::move(sending);
    if (!apiResultHasNoError(sent))
        co_return ApiResultFailure<QString>(sent.errorText().value_or(QString()));
    co_return ApiResultData<QString>(QString());
}

} // namespace

// The viewer's role is read once, here, and is separate from the role in the profile, which
// belongs to the account being edited. Changing the account's role never changes m_administrator.
ProfileFormState::ProfileFormState(Profile profile, Customer customer, AppRoles viewerRole,
                                   ProfileOperations operations, QObject *parent)
    : QObject(parent)
    , m_profile(std::move(profile))
    , m_customer(std::move(customer))
    , m_administrator(isManagerRole(viewerRole))
    , m_operations(std::move(operations))
{
    // Calling an empty std::function throws, so every gap is filled before any method can use it.
    // A caller may replace a single call and leave the rest empty.
    if (!m_operations.update)
        m_operations.update = &repoUpdateProfile;
    if (!m_operations.registerAccount)
        m_operations.registerAccount = &repoRegister;
    if (!m_operations.deleteAccount)
        m_operations.deleteAccount = &repoDeleteAccount;
    if (!m_operations.position)
        m_operations.position = &systemPosition;
    if (!m_operations.sendSms)
        m_operations.sendSms = &sendProfileSms;
    // The password the form was given is never shown again nor sent back.
    m_profile.password.clear();
}

QString ProfileFormState::title() const
{
    if (isGuest())
        return Tr {u"ئێستا خۆت تۆماربکە"_s, u"ثبت نام"_s, u"Register Now"_s};
    return Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s};
}

QString ProfileFormState::saveLabel() const
{
    if (isGuest())
        return Tr {u"ئێستا خۆت تۆماربکە"_s, u"ثبت نام"_s, u"Register Now"_s};
    return Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s};
}

ProfileFormFields ProfileFormState::initialFields() const
{
    // Typed values win as a whole, even where a field was emptied, so a rebuilt form does not
    // bring back the account's value over the user's deletion.
    if (m_typed)
        return *m_typed;
    // The two password fields stay empty here; for an existing account, that means no change of
    // password.
    ProfileFormFields fields;
    fields.fullName = m_profile.name;
    fields.userName = isGuest() ? QString() : m_profile.username;
    fields.address = m_customer.addressPrint;
    return fields;
}

// The rule follows the role text in the profile, so setRole() can make a user name that was good
// fail, and the reverse. An empty text skips the digit rule and is left to userNameError().
std::optional<QString> ProfileFormState::validateUserName(const QString &text) const
{
    // A customer signs in with a phone number.
    if (!text.isEmpty() && appRoleByName(m_profile.role) == AppRoles::CUSTOMER) {
        static const QRegularExpression digits(u"^[0-9]+$"_s);
        // Ten digits such as 0750123456 pass; nine digits fail on length, and +9647501234 fails on
        // the plus sign.
        if (text.size() < 10 || !digits.match(text).hasMatch())
            return Tr {u"ژمارەیەکی ١٠ ژمارەیی یان زیاتر"_s, u"عددی با ۱۰ رقم یا بیشتر"_s,
                       u"A number of 10 digits or more"_s}
                .str();
        return std::nullopt;
    }
    return userNameError(text);
}

bool ProfileFormState::passwordRequired() const
{
    // An existing account keeps its password unless one is typed, except while its user
    // must replace one that someone else chose. An administrator's new account gets a
    // random one.
    if (!isNew())
        return m_profile.mustChangePassword && !m_administrator;
    return !m_administrator;
}

std::optional<QString> ProfileFormState::validatePassword(const QString &text) const
{
    // An empty field is judged only by passwordRequired(); the length rule applies to typed text,
    // so seven characters fail even where the field may be left empty.
    if (text.isEmpty())
        return passwordRequired() ? std::optional(requiredFieldText()) : std::nullopt;
    if (text.size() < 8)
        return Tr {u"لانیکەم ٨ پیت"_s, u"دست‌کم ۸ نویسه"_s, u"At least 8 characters"_s}
            .str();
    return std::nullopt;
}

std::optional<QString> ProfileFormState::validateConfirm(const QString &password,
                                                         const QString &confirm) const
{
    if (m_administrator || password == confirm)
        return std::nullopt;
    return Tr {u"پاسۆردەکان هاوشێوە نین"_s, u"رمز عبور ها یکی نیست"_s, u"Passwords do not match"_s}
        .str();
}

QHash<QString, QString> ProfileFormState::validate(const ProfileFormFields &fields) const
{
    QHash<QString, QString> errors;
    if (fields.fullName.trimmed().isEmpty())
        errors.insert(QString::fromUtf16(ProfileField::fullName), requiredFieldText());
    if (const auto e = validateUserName(fields.userName))
        errors.insert(QString::fromUtf16(ProfileField::userName), *e);
    // The confirmation is compared only once the password itself is good, so at most one of the
    // two fields shows a message at a time.
    if (const auto e = validatePassword(fields.password))
        errors.insert(QString::fromUtf16(ProfileField::password), *e);
    else if (const auto m = validateConfirm(fields.password, fields.confirmPassword))
        errors.insert(QString::fromUtf16(ProfileField::confirmPassword), *m);
    return errors;
}

void ProfileFormState::setRole(AppRoles role)
{
    if (!m_administrator)
        return;
    // The role is held twice, as text and as enum, and both must change together:
    // validateUserName() and save() read the text.
    m_profile.role = enumName(role);
    m_profile.appRole = role;
    Q_EMIT changed();
}

QString ProfileFormState::offerRandomPassword()
{
    // Only the latest offer is remembered. save() compares the field with it, so a password the
    // administrator edited afterwards counts as typed and is not shown again.
    m_offeredPassword = randomAccountPassword();
    return m_offeredPassword;
}

std::optional<QString> ProfileFormState::takeGeneratedPassword()
{
    // The exchange empties the member while reading it, so a second call answers nothing until
    // another save generates a password.
    return std::exchange(m_generatedPassword, std::nullopt);
}

QCoro::Task<ApiResult<Profile>> ProfileFormState::save(ProfileFormFields fields)
{
    const QHash<QString, QString> errors = validate(fields);
    if (!errors.isEmpty()) {
        // A QHash has no fixed order, so the names are walked in the form's order to choose the
        // message. With an empty full name and a short password, the answer is the full name's
        // message.
        for (const auto *name : {ProfileField::fullName, ProfileField::userName,
                                 ProfileField::password, ProfileField::confirmPassword}) {
            if (errors.contains(QString::fromUtf16(name)))
                co_return ApiResultFailure<Profile>(errors.value(QString::fromUtf16(name)));
        }
    }
    const AppRoles role = userTypeRole(m_profile.role);
    // Edits go into copies; if the call fails, m_customer and m_profile still hold the last good
    // values and the user can try again.
    Customer customer = m_customer;
    customer.name = fields.fullName;
    customer.addressPrint = fields.address;
    customer.latitudes = m_latitude;
    customer.longitudes = m_longitude;

    Profile sent = m_profile;
    sent.username = fields.userName;
    sent.role = enumName(role);
    sent.appRole = role;
    sent.name = fields.fullName;
    sent.password = fields.password;
    // Only an administrator gets here with an empty password on a new account, since validation
    // demands one from everybody else. For an existing account the empty text is sent on as
    // "unchanged".
    if (isNew() && sent.password.isEmpty())
        sent.password = randomAccountPassword();
    // True when the administrator has to be told the password. An empty field on a new account
    // gives true and on an existing one false; the offered password left untouched gives true; any
    // other typed text gives false.
    const bool generated = fields.password.isEmpty()
        ? isNew()
        : !m_offeredPassword.isEmpty() && fields.password == m_offeredPassword;
    sent.customer = customer;
    // A registration links the customer by its id; an edit sends the changed record of a
    // customer the account has.
    sent.hasCustomer = !isNew() && customer.id != 0;

    // The locals live in the coroutine's frame and outlast the form, but members do not: after the
    // await they may be reached only through self, once it is known not to be null.
    QPointer<ProfileFormState> self(this);
    if (!isNew()) {
        QCoro::Task<ApiResult<Profile>> call = m_operations.update(sent);
        ApiResult<Profile> answer = co_await call;
        // An answer without an error but also without a profile changes nothing here; the caller
        // still receives it.
        if (self && apiResultHasNoError(answer) && answer.data()) {
            // All members are written before changed() is emitted, so a listener that calls
            // takeGeneratedPassword() or profile() sees the finished state.
            self->m_profile = *answer.data();
            self->m_profile.password.clear();
            self->m_customer = customer;
            self->m_offeredPassword.clear();
            if (generated)
                self->m_generatedPassword = sent.password;
            Q_EMIT self->changed();
        }
        co_return answer;
    }
    QCoro::Task<ApiResult<QJsonObject>> call = m_operations.registerAccount(sent);
    const ApiResult<QJsonObject> answer = co_await call;
    if (!apiResultHasNoError(answer)) {
        // The answer has another data type than this method's result, so the error is carried over
        // by hand: an exception stays an exception, anything else becomes a failure with its text.
        if (answer.exception())
            co_return ApiResultError<Profile>(*answer.exception());
        co_return ApiResultFailure<Profile>(answer.errorText().value_or(QString()));
    }
    if (self) {
        // The profile keeps id 0 after a registration, so isNew() stays true; registered() is what
        // tells that the account has been made.
        self->m_registered = true;
        self->m_offeredPassword.clear();
        if (generated)
            self->m_generatedPassword = sent.password;
        Q_EMIT self->changed();
    }
    // Success carries no profile, so callers must not read data() after a registration.
    co_return ApiResultData<Profile>();
}

QCoro::Task<ApiResult<Profile>> ProfileFormState::setActive(bool on)
{
    if (isNew()) {
        // Nothing is sent yet: save() copies m_profile, so the flag travels with the registration.
        m_profile.active = on ? 1 : 0;
        Q_EMIT changed();
        co_return ApiResultData<Profile>(m_profile);
    }
    // The call takes a whole profile, so the last stored one is sent with the flag changed. Text
    // typed in the form but not saved is not part of it.
    Profile sent = m_profile;
    sent.active = on ? 1 : 0;
    sent.password.clear(); // unchanged
    QPointer<ProfileFormState> self(this);
    QCoro::Task<ApiResult<Profile>> call = m_operations.update(sent);
    ApiResult<Profile> answer = co_await call;
    if (self && apiResultHasNoError(answer)) {
        // Only the flag is taken over, not the answer's profile, and only after success; until
        // then profile() reports the old value.
        self->m_profile.active = sent.active;
        Q_EMIT self->changed();
    }
    co_return answer;
}

// The held profile is left as it is and changed() is not emitted, so the caller has to act on the
// result.
QCoro::Task<ApiResult<QJsonObject>> ProfileFormState::remove()
{
    Profile sent = m_profile;
    sent.password.clear();
    QCoro::Task<ApiResult<QJsonObject>> call = m_operations.deleteAccount(sent);
    co_return co_await call;
}

QString ProfileFormState::locationLabel() const
{
    switch (m_location) {
    case LocationState::fail:
        return Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s};
    case LocationState::success:
        return Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s};
    case LocationState::loading:
        return Tr {u"وەرگرتنی شوێن"_s, u"ثبت موقعیت"_s, u"Get Location"_s};
    case LocationState::idle:
        break;
    }
    // QString::number() keeps six significant digits, so 35.561234 shows as 35.5612. The rounding
    // affects the label alone; the members keep full precision.
    const LanguageProfile &p = currentProfile();
    return Tr {u"وەرگرتنی شوێن"_s, u"ثبت موقعیت"_s, u"Get Location"_s}.str() + u"  "_s
        + toLocalDigits(p, QString::number(m_latitude)) + u" , "_s
        + toLocalDigits(p, QString::number(m_longitude));
}

QCoro::Task<void> ProfileFormState::requestLocation()
{
    // Announced before the await, so that the label changes while the device is still being asked.
    m_location = LocationState::loading;
    Q_EMIT changed();
    QPointer<ProfileFormState> self(this);
    QCoro::Task<std::optional<std::pair<double, double>>> asked = m_operations.position();
    const auto found = co_await asked;
    if (!self)
        co_return;
    if (found) {
        self->m_latitude = found->first;
        self->m_longitude = found->second;
    }
    // The request is over either way: the idle label shows the coordinates.
    self->m_location = LocationState::idle;
    Q_EMIT self->changed();
}

QString ProfileFormState::accountMessageText(const QString &companyName,
                                             const QString &updateLink) const
{
    const QString lineBreak = u"\r\n "_s;
    QString text = Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s}.str() + u' '
        + Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s}.str() + u' ' + companyName + lineBreak
        + Tr {u"ناوی بهكارهێنهر"_s, u"نام کاربری"_s, u"User Name"_s}.str() + u':'
        + m_profile.username;
    // A profile without a code gets no code line at all, rather than a label with nothing after
    // it.
    if (!m_profile.activekey.isEmpty())
        text += lineBreak
            + Tr {u"کۆدی یەکجاری"_s, u"کد یک‌بار مصرف"_s, u"One-time code"_s}.str()
            + u':' + m_profile.activekey;
    return text + u"\r\n download: "_s + updateLink;
}

QString ProfileFormState::activationMessageText() const
{
    return Tr {u"Account Activated"_s, u"حساب شما فعال شد"_s, u"Account Activated"_s};
}

QCoro::Task<ApiResult<QString>> ProfileFormState::sendAccountMessage(QString companyName,
                                                                     QString updateLink)
{
    if (!m_operations.sendSms)
        co_return ApiResultFailure<QString>(u"no SMS sender"_s);
    // The text is built from the held profile before the await, and nothing of this object is used
    // afterwards, so no QPointer is needed. It goes to the customer's mobile, not to the user
    // name.
    QCoro::Task<ApiResult<QString>> call
        = m_operations.sendSms(m_customer.mobile, accountMessageText(companyName, updateLink));
    co_return co_await call;
}

QCoro::Task<ApiResult<QString>> ProfileFormState::sendActivationMessage()
{
    if (!m_operations.sendSms)
        co_return ApiResultFailure<QString>(u"no SMS sender"_s);
    QCoro::Task<ApiResult<QString>> call
        = m_operations.sendSms(m_customer.mobile, activationMessageText());
    co_return co_await call;
}

} // namespace kv
