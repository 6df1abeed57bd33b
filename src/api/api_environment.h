#pragma once

#include "models/enums.h"

#include <QCoroTask>
#include <QString>
#include <functional>

namespace kv {

// How an automatic sign-in ended.
enum class AutoSignInOutcome {
    SignedIn,
    Failed, // anything but a verdict on the credentials: no answer, a server error, a role
    WrongCredentials, // the server refused the user name or password
    NoSavedSecret, // nothing to sign in with: the user must sign in
};

// What the server client needs to know of the layers that are built on it. The shell, the
// sign-in and the synchronisation fill these slots at start; until then the defaults hold.
struct ApiEnvironment
{
    // The server address of the run; unset: modelContext().serverAddress, then
    // settingValues().serverUrl, then the build's default.
    std::function<QString()> serverAddress;
    // Unset: settingValues().workMode.
    std::function<WorkMode()> workMode;
    // True while a user is signed in.
    std::function<bool()> isSignedIn;
    // Signs the user in again with the saved credential.
    std::function<QCoro::Task<AutoSignInOutcome>()> autoSignIn;
    // Pushes the documents saved while offline.
    std::function<QCoro::Task<void>()> syncQueued;
};

ApiEnvironment &apiEnvironment();

// Shorthands over the slots, with their defaults.
QString serverAddress();
WorkMode currentWorkMode();
QString defaultServerAddress();

} // namespace kv
