#pragma once

// Signing in: online against the server, or offline against the credential stored by an
// earlier online sign-in; then the role check, the session values, and the loads of the
// profile, the currencies, the server settings and the access rights before the status
// turns authenticated.

#include "api/api_environment.h"
#include "api/server_settings.h"
#include "models/api_result.h"
#include "models/user.h"

#include <QCoroTask>
#include <functional>

namespace kv {

class AppSettings;

// What the screen asks the user, supplied with each sign-in. Without an answer the sign-in
// does not go ahead.
struct SignInConfirmations
{
    // Another server address than the saved one: may the typed user name and password go to
    // it?
    std::function<QCoro::Task<bool>(QString savedServer, QString newServer)> serverChange;
    // Another user or server than the last one: may the local database be backed up and
    // emptied?
    std::function<QCoro::Task<bool>(QString savedUser, QString savedServer)> clearLocalData;
};

// What the layers above and start-up supply for the run.
struct SignInServices
{
    // The preferences (login keys); set by start-up.
    AppSettings *settings = nullptr;
    SettingSource settingRows;
    // The currency values of the session (loadCurrencyTable), given the default currency's
    // id once the server settings have it; a failure is the sign-in's. Set by start-up.
    std::function<QCoro::Task<ApiResult<QString>>(QCoro::Task<qint64> defaultCurrencyId)>
        loadCurrencies;
    // A visitor with tracking on: the device location must be on; false stops the sign-in.
    std::function<QCoro::Task<bool>()> ensureGpsForTracking;
    // Started without waiting once the user is signed in.
    std::function<void(const Credential &)> preloadAfterLogin;
    // The device identifier sent as uniqueID; empty when the platform gives none.
    std::function<QString()> deviceId;
    // Removes the local database's rows of the last user (after a backup); false when it did
    // not happen.
    std::function<bool(const QString &savedServer)> clearLocalDatabase;
};
SignInServices &signInServices();

// The client information of an online sign-in: "version" (version and build number),
// "os" "windows", "osVersion", "packageName", in that order.
QJsonObject signInClientInfo();

// The whole flow; a second call while one runs fails at once with the empty text. Failures
// go to the session's login result too (but that of an overlapping call).
QCoro::Task<ApiResult<Token>> signIn(Credential credential, SignInConfirmations ask = {});

// Online login with the storing of the credential, or the offline check: offline when the
// server is marked unreachable, `tryOnline` is off and the work mode is not Online (the work
// mode Offline alone signs in online).
QCoro::Task<ApiResult<Token>> loginWithFallback(Credential credential);

// The session values of an accepted sign-in: the Persian edition turns the Jalali
// preference on, the session texts and the token holder are set, and the session client is
// rebuilt for the server's GraphQL address.
void applySignInSession(const QString &accessToken, const QString &localeCode);

// The signed-in user's profile; on success it becomes the current user.
QCoro::Task<ApiResult<Profile>> loadCurrentProfile();

// Signs in again with the saved user name, server and the password from the credential
// store, online. Without a saved password there is no automatic sign-in.
QCoro::Task<AutoSignInOutcome> autoSignInWithSavedSecret();

// After the automatic re-sign-in, once the server counts as reachable: the token goes to the
// credential store, and the profile, the settings and the rights are read from the server.
QCoro::Task<void> reloadSessionFromServer();

// Texts of the flow.
QString roleRefusedText();
QString offlineSignInFailedText();
// Told when the server refused the saved sign-in on reconnecting.
QString signInAgainText();

// Moves a password that an older version left in the preferences file into the credential
// store and removes it from the file.
QCoro::Task<void> moveSavedPasswordToSecretStore(AppSettings &settings);

} // namespace kv
