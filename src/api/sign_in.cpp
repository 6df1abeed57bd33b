#include "api/sign_in.h"

#include "api/access_rights.h"
#include "api/api_environment.h"
#include "api/auth_operations.h"
#include "api/connection_health.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/graphql_runner.h"
#include "localdb/local_database.h"
#include "localdb/stores/user_stores.h"
#include "api/secret_store.h"
#include "api/session.h"
#include "api/session_token.h"
#include "core/app_settings.h"
#include "core/app_settings_auth.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/shared_ops.h"
#include "core/texts.h"
#include "models/connection_state.h"
#include "models/model_context.h"
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <QCoreApplication>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace kv {

SignInServices &signInServices()
{
    static SignInServices services;
    return services;
}

QString roleRefusedText()
{
    return Tr {u"جۆری ئەپەکەت هەڵەیە"_s, u"برنامه را اشتباهی نصب کردید"_s,
               u"The app type is wrong"_s}
        .str();
}

QString offlineSignInFailedText()
{
    return u"offline connect faild"_s;
}

QString signInAgainText()
{
    return Tr {u"ڕاژەکار چیتر چوونەژوورەوەکەت قبوڵ ناکات: دووبارە بچۆ ژوورەوە"_s,
               u"سرور دیگر ورود شما را نمی‌پذیرد: دوباره وارد شوید"_s,
               u"The server no longer accepts your sign-in: sign in again"_s}
        .str();
}

namespace {
QString serverChangeRefusedText()
{
    return Tr {u"گۆڕینی ناونیشانی سێرڤەر پشتڕاست نەکرایەوە"_s,
               u"تغییر نشانی سرور تأیید نشد"_s,
               u"The change of server address was not confirmed"_s}
        .str();
}

QString clearingRefusedText()
{
    return Tr {u"داتای ناوخۆیی بەکارهێنەری پێشوو نەسڕدرایەوە: چوونەژوورەوە ڕاگیرا"_s,
               u"داده‌های محلی کاربر قبلی پاک نشد: ورود متوقف شد"_s,
               u"The previous user's local data was not cleared: sign-in stopped"_s}
        .str();
}

QString documentsWaitingText(const QString &user)
{
    return Tr {u"بەڵگەکانی دەرەوەی هێڵ هێشتا نەنێردراون: سەرەتا وەک %1 بچۆ ژوورەوە"_s,
               u"اسناد آفلاین هنوز ارسال نشده‌اند: ابتدا با %1 وارد شوید"_s,
               u"Documents made offline still wait to be sent: sign in as %1 first"_s}
        .str()
        .arg(user);
}

QString gpsRequiredText()
{
    return u"GPS required"_s;
}

QString savedText(const QString &key)
{
    const AppSettings *settings = signInServices().settings;
    return settings ? settings->readString(key, QString()) : QString();
}

// What a new sign-in must do about the last one's local data.
struct PreviousSignIn
{
    QString user;
    QString server;
    bool differs = false;
};

PreviousSignIn previousSignIn(const Credential &credential)
{
    PreviousSignIn p;
    p.user = savedText(u"userName"_s);
    p.server = savedText(u"server"_s);
    p.differs = (!p.server.isEmpty() && p.server != credential.server)
        || (!p.user.isEmpty() && p.user != credential.username);
    return p;
}

// The login keys of a sign-in the server accepted; the password only in the credential
// store, and only when the user keeps it.
QCoro::Task<void> saveLoginPreferences(const Credential &credential)
{
    AppSettings *settings = signInServices().settings;
    if (!settings)
        co_return;
    settings->writeString(u"userName"_s, credential.username);
    settings->writeString(u"server"_s, credential.server);
    settings->writeString(u"dns"_s, credential.dns);
    settings->store().remove(u"password"_s);
    if (settings->readBool(u"savePassword"_s, true)) {
        setSecretInForce(SessionSecret::SavedPassword, credential.password);
        QCoro::Task<bool> write
            = secretStore().write(secretPasswordKey(), credential.password);
        co_await write;
    } else {
        setSecretInForce(SessionSecret::SavedPassword, {});
        QCoro::Task<bool> remove = secretStore().remove(secretPasswordKey());
        co_await remove;
    }
}

void setServerAddress(const QString &server)
{
    modelContext().serverAddress = server;
    settingValues().serverUrl = server;
}

ApiResult<Token> failure(const QString &text)
{
    return ApiResultFailure<Token>(text);
}

// The default currency's id, once the server settings that carry it are read.
QCoro::Task<qint64> defaultCurrencyIdAfter(QCoro::Task<void> settings)
{
    co_await settings;
    co_return serverSettings().currencyDefaultId;
}

// Waits for the loads started together; a failure of the rights or of the currencies is the
// sign-in's. Read again within a session in force (`again`), a load that fails leaves what it
// would have replaced.
QCoro::Task<ApiResult<QString>> loadSessionData(bool again = false)
{
    SignInServices &services = signInServices();
    QCoro::Task<ApiResult<Profile>> profile = loadCurrentProfile();
    QCoro::Task<void> settings = loadServerSettings(services.settingRows, again);
    QCoro::Task<ApiResult<QString>> rights = loadAccessRights(again);
    // The currency list is asked beside the others; the table waits for the settings.
    std::optional<QCoro::Task<ApiResult<QString>>> currencies;
    if (services.loadCurrencies)
        currencies.emplace(services.loadCurrencies(defaultCurrencyIdAfter(std::move(settings))));
    co_await profile;
    ApiResult<QString> currencyResult = emptySuccessResult();
    if (currencies)
        currencyResult = co_await *currencies;
    else
        co_await settings;
    ApiResult<QString> rightsResult = co_await rights;
    if (!apiResultHasNoError(rightsResult))
        co_return rightsResult;
    co_return currencyResult;
}

void applyServerSettingsToRecords()
{
    const ServerSettings &s = serverSettings();
    ModelContext &records = modelContext();
    records.allowNegativeProductSell = s.allowNegativeProductSell;
    records.productReservedMode = s.productReservedMode;
    records.factorTax = s.factorTax;
    settingValues().companyName = s.companyName;
    if (AppSettings *settings = signInServices().settings)
        settings->writeString(u"companyName"_s, s.companyName);
}

template<typename T> ApiResult<Token> asTokenFailure(const ApiResult<T> &result)
{
    if (result.exception())
        return ApiResultError<Token>(*result.exception());
    return ApiResultFailure<Token>(result.errorText().value_or(QString()));
}

// The login of a sign-in: against the stored credential while the server is marked
// unreachable (unless the credential or the work mode asks for the server), else online.
struct Login
{
    ApiResult<Token> result;
    bool online = false;
};

QCoro::Task<Login> offlineLogin(Credential credential)
{
    // The store outlives the task: its coroutine works on the store object.
    const CredentialsLocalService credentials;
    QCoro::Task<ApiResult<Token>> check = credentials.offlineSignIn(credential);
    ApiResult<Token> offline = co_await check;
    if (!apiResultHasNoError(offline))
        co_return Login {failure(offlineSignInFailedText()), false};
    // The token of the last online sign-in lives in the credential store, not the row.
    QCoro::Task<std::optional<QString>> read = secretStore().read(secretTokenKey());
    const std::optional<QString> stored = co_await read;
    Token token = offline.data().value_or(Token());
    if (stored && !stored->isEmpty())
        token.accessToken = *stored;
    co_return Login {ApiResultData<Token>(token), false};
}

QCoro::Task<Login> login(Credential credential)
{
    const bool reachable = connectionState().serverReachable.value();
    if (!reachable && !credential.tryOnline && currentWorkMode() != WorkMode::Online) {
        QCoro::Task<Login> offline = offlineLogin(credential);
        co_return co_await offline;
    }

    credential.info = signInClientInfo();
    credential.uniqueID = signInServices().deviceId ? signInServices().deviceId() : QString();
    QCoro::Task<ApiResult<Token>> remote = remoteLogin(credential);
    ApiResult<Token> result = co_await remote;
    // The Offline work mode sends no health check, so only the login itself finds the server
    // gone: the server then counts as unreachable, and the stored credential lets the user in.
    if (currentWorkMode() == WorkMode::Offline && !credential.tryOnline && result.exception()
        && result.exception()->isSocketFailure()) {
        connectionState().serverReachable.setValue(false);
        connectionState().currentSyncState = SyncState::OFFLINE;
        QCoro::Task<Login> offline = offlineLogin(credential);
        co_return co_await offline;
    }
    co_return Login {result, true};
}

// What an accepted online sign-in keeps: the login keys, the credential row (its token in the
// credential store, not in the row) and the token.
QCoro::Task<void> storeAcceptedLogin(Credential credential, Token token)
{
    QCoro::Task<void> preferences = saveLoginPreferences(credential);
    co_await preferences;
    const CredentialsLocalService credentials;
    QCoro::Task<ApiResult<Credential>> save
        = credentials.saveCredential(credentialCopyWith(credential, std::nullopt, token));
    co_await save;
    QCoro::Task<bool> keep = secretStore().write(secretTokenKey(), token.accessToken);
    co_await keep;
}

QCoro::Task<ApiResult<Token>> loginAndStore(Credential credential)
{
    QCoro::Task<Login> attempt = login(credential);
    const Login done = co_await attempt;
    if (done.online && apiResultHasNoError(done.result) && done.result.data()) {
        QCoro::Task<void> store = storeAcceptedLogin(credential, *done.result.data());
        co_await store;
    }
    co_return done.result;
}

// A sign-in the server accepted but this application refuses: its token was never stored, and
// leaves the session too. A stored token of the same user goes as well; another user's stays,
// since that user's offline sign-in needs it.
QCoro::Task<ApiResult<Token>> refuseSignIn(QString text, bool sameUser)
{
    Session::instance().clearToken();
    if (sameUser) {
        QCoro::Task<bool> forget = secretStore().remove(secretTokenKey());
        co_await forget;
    }
    co_return failure(text);
}

QCoro::Task<ApiResult<Token>> runSignIn(Credential credential, SignInConfirmations ask)
{
    Session &session = Session::instance();

    // Nothing goes to another server than the saved one, and no user's local data is
    // replaced, unless the user agreed.
    const PreviousSignIn previous = previousSignIn(credential);
    if (!previous.server.isEmpty() && previous.server != credential.server) {
        bool agreed = false;
        if (ask.serverChange) {
            QCoro::Task<bool> question = ask.serverChange(previous.server, credential.server);
            agreed = co_await question;
        }
        if (!agreed)
            co_return failure(serverChangeRefusedText());
    }
    if (previous.differs) {
        const qint64 waiting = hasLocalDatabase() ? localDatabase().rowsWaitingToBeSent() : 0;
        if (waiting > 0)
            co_return failure(documentsWaitingText(previous.user));
        bool agreed = false;
        if (ask.clearLocalData) {
            QCoro::Task<bool> question = ask.clearLocalData(previous.user, previous.server);
            agreed = co_await question;
        }
        if (!agreed)
            co_return failure(clearingRefusedText());
    }

    setServerAddress(credential.server);
    setCurrentUser(profileCopyWith(currentUser(), {.username = credential.username}));

    QCoro::Task<Login> attempt = login(credential);
    const Login done = co_await attempt;
    const ApiResult<Token> &result = done.result;
    if (!apiResultHasNoError(result) || !result.data()) {
        buildGraphQLClient();
        co_return result;
    }

    session.setToken(*result.data());
    buildGraphQLClient();
    if (!isAllowedAppRole()) {
        QCoro::Task<ApiResult<Token>> refused = refuseSignIn(roleRefusedText(), !previous.differs);
        co_return co_await refused;
    }

    applySignInSession(result.data()->accessToken, currentProfile().localeCode);

    // The same user signed in again on reconnecting: the session goes on whatever this read
    // gives, so a read that fails leaves its rights and settings in force.
    const bool again = AuthStatusNotifier::instance().isAuthenticated() && !previous.differs;
    QCoro::Task<ApiResult<QString>> loads = loadSessionData(again);
    const ApiResult<QString> loaded = co_await loads;
    if (!apiResultHasNoError(loaded))
        co_return asTokenFailure(loaded);
    applyServerSettingsToRecords();

    if (currentUser().appRole == AppRoles::VISITOR && serverSettings().visitorTracking
        && signInServices().ensureGpsForTracking) {
        QCoro::Task<bool> gps = signInServices().ensureGpsForTracking();
        if (!co_await gps) {
            QCoro::Task<ApiResult<Token>> refused = refuseSignIn(gpsRequiredText(), !previous.differs);
            co_return co_await refused;
        }
    }

    // Only a sign-in that passed every check replaces the last user's local data and login.
    if (done.online) {
        const bool clear = previous.differs && signInServices().clearLocalDatabase
            && signInServices().clearLocalDatabase(previous.server);
        QCoro::Task<void> store = storeAcceptedLogin(credential, *result.data());
        co_await store;
        if (clear) {
            // The loads above were mirrored into the copy that the clearing emptied.
            QCoro::Task<ApiResult<QString>> again = loadSessionData();
            co_await again;
        }
    }

    setAuthenticated();
    reconnectWatch().resumeAfterSignIn();
    if (signInServices().preloadAfterLogin)
        signInServices().preloadAfterLogin(credential);
    co_return result;
}
} // namespace

QJsonObject signInClientInfo()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = u"1.0.0"_s;
    return {{u"version"_s, version + u" (1)"_s},
            {u"os"_s, u"windows"_s},
            {u"osVersion"_s, QSysInfo::prettyProductName()},
            {u"packageName"_s, u"kelvoran"_s}};
}

QCoro::Task<ApiResult<Token>> loginWithFallback(Credential credential)
{
    QCoro::Task<ApiResult<Token>> task = loginAndStore(std::move(credential));
    co_return co_await task;
}

QCoro::Task<void> reloadSessionFromServer()
{
    const Token token = Session::instance().token();
    if (token.accessToken.isEmpty())
        co_return;
    QCoro::Task<bool> keep = secretStore().write(secretTokenKey(), token.accessToken);
    co_await keep;
    QCoro::Task<ApiResult<QString>> loads = loadSessionData(true);
    const ApiResult<QString> loaded = co_await loads;
    if (!apiResultHasNoError(loaded))
        logError(u"The session data was not read again from the server: "_s
                 + errorMessageOf(loaded));
    applyServerSettingsToRecords();
}

QCoro::Task<ApiResult<Token>> signIn(Credential credential, SignInConfirmations ask)
{
    Session &session = Session::instance();
    if (session.signingIn())
        co_return ApiResultFailure<Token>(QString());
    session.setSigningIn(true);
    setSecretInForce(SessionSecret::SignInPassword, credential.password);
    ApiResult<Token> result = failure(QString());
    try {
        QCoro::Task<ApiResult<Token>> run = runSignIn(std::move(credential), std::move(ask));
        result = co_await run;
    } catch (...) {
        result = failure(detail::describeCurrentException());
    }
    if (!apiResultHasNoError(result))
        session.setLoginResult(result);
    loadLocalizedTexts(currentProfile().localeCode, currentProfile().countryCode);
    session.setSigningIn(false);
    co_return result;
}

void applySignInSession(const QString &accessToken, const QString &localeCode)
{
    if (localeCode == u"fa"_s) {
        if (AuthPreferences *preferences = authPreferences())
            preferences->setJalali(true);
    }
    // The calendar's titles, month pages and repeating entries follow the preference from now on.
    if (AuthPreferences *preferences = authPreferences())
        setJalaliCalendarFlag(preferences->jalali());
    if (auto texts = lookupAppLocalizations(localeCode))
        setSignInTexts(*texts);
    if (AuthPreferences *preferences = authPreferences())
        saveAuthToken(*preferences, accessToken);
    setSessionEndpoint(buildGraphqlEndpoint(serverAddress()));
    buildSessionGraphQLClient();
}

QCoro::Task<ApiResult<Profile>> loadCurrentProfile()
{
    QString userName = currentUser().username;
    if (userName.isEmpty())
        userName = savedText(u"userName"_s);
    QCoro::Task<ApiResult<Profile>> task = getProfileByUserName(userName);
    ApiResult<Profile> result = co_await task;
    if (apiResultHasNoError(result) && result.data())
        setCurrentUser(*result.data());
    co_return result;
}

QCoro::Task<AutoSignInOutcome> autoSignInWithSavedSecret()
{
    const QString user = savedText(u"userName"_s);
    const QString server = savedText(u"server"_s);
    if (user.isEmpty() || server.isEmpty())
        co_return AutoSignInOutcome::NoSavedSecret;
    QCoro::Task<std::optional<QString>> read = secretStore().read(secretPasswordKey());
    const std::optional<QString> password = co_await read;
    if (!password || password->isEmpty())
        co_return AutoSignInOutcome::NoSavedSecret;
    setSecretInForce(SessionSecret::SavedPassword, *password);
    Credential credential;
    credential.username = user;
    credential.password = *password;
    credential.server = server;
    credential.dns = savedText(u"dns"_s);
    credential.tryOnline = true;
    QCoro::Task<ApiResult<Token>> task = signIn(credential);
    const ApiResult<Token> result = co_await task;
    if (apiResultHasNoError(result))
        co_return AutoSignInOutcome::SignedIn;
    co_return isWrongCredentials(result) ? AutoSignInOutcome::WrongCredentials
                                         : AutoSignInOutcome::Failed;
}

QCoro::Task<void> moveSavedPasswordToSecretStore(AppSettings &settings)
{
    const std::optional<QString> old = settings.store().getString(u"password"_s);
    if (!old)
        co_return;
    if (!old->isEmpty()) {
        setSecretInForce(SessionSecret::SavedPassword, *old);
        QCoro::Task<bool> write = secretStore().write(secretPasswordKey(), *old);
        co_await write;
    }
    settings.store().remove(u"password"_s);
}

} // namespace kv
