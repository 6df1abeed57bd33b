#pragma once

// The screens of the application and how they reach what they need.
//
// Adding a screen:
// 1. Its files go in src/features/<domain>/ (home, products, customers, invoices, finance,
//    cheques, reports, visits, events). A feature never includes another feature's files;
//    what two share moves down to src/widgets or src/api, and the few things every screen
//    uses (page keys, language and theme state) stand beside this header.
// 2. A state object holds what the screen shows and does, with no widget in it, so tests
//    drive it alone. Keep it in the page's provider scope (a provider of the domain's
//    header); the page reads it there, so a rebuild of the page (a language switch) keeps
//    what the user typed. Record data comes from repositories (src/api); a record reader
//    takes what it needs (price type, reserved mode) as arguments. One `refresh()` reloads.
// 3. The page is a QWidget built in code over that state. It watches and listens with
//    itself as context (`scope->watch(provider, this, ...)`), so its subscriptions end, and
//    an AutoDispose provider with them, when the page goes. Texts are `Tr {ku, fa, en}`
//    read while building; never keep a translated text in a static: a language switch
//    rebuilds every open page. Lay out with layouts in the profile's direction, labels of
//    a form in one column (QFormLayout); Tab follows the reading order, Enter confirms,
//    Escape backs out (a page that must decide itself implements BackHandler).
// 4. Register it: one line in registerFeaturePages (feature_pages.cpp), by route name.
//    What a screen needs from the layers above the features (the sign-in, the access
//    rights) is a function of FeatureServices, which the app fills once.
// 5. Tests go in tests/features/<domain>/test_*.cpp: the state first, then the page under
//    QT_QPA_PLATFORM=offscreen driven by keys, and a screenshot under both profiles.
//
// Process-wide objects are reached one way each: the settings through appSettingsProvider
// of the scope, the current user through currentUser(), the language profile through
// currentProfile(), the GraphQL client through currentGraphQLClient(), the local database
// through the local stores, the logger through the log functions.

#include "models/api_result.h"
#include "models/enums.h"
#include "models/trans_type.h"
#include "models/user.h"
#include "platform/router/router.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <QHash>
#include <functional>

class QWidget;

namespace kv {

// What a page builder is given.
struct PageContext
{
    ProviderContainer *scope = nullptr;
    Router *router = nullptr;
    RouterState state;
    // The application window, which decides the wide or narrow layout at set-up.
    QWidget *window = nullptr;
    // The widget that will hold the page. A page built under it is styled once; one built
    // without a parent is styled again, and measured again, when it is added there.
    QWidget *parent = nullptr;
};

// Builds the page of a route; nullptr when the route has no screen in this build.
using PageBuilder = std::function<QWidget *(const PageContext &)>;

// A page that handles the back request (Escape, the window's back) itself; pages without
// it are popped when something lies below them.
class BackHandler
{
public:
    virtual ~BackHandler() = default;
    virtual void handleBack() = 0;
};

using SignInAction = std::function<QCoro::Task<ApiResult<Token>>(Credential)>;
// Whether the signed-in user may do an act on a kind of document.
using AccessPredicate = std::function<bool(TransType, Act)>;

// The role and rights that the menus and kind lists are built from.
struct UserAccess
{
    QString editionCode;
    AppRoles role = AppRoles::GUEST;
    AccessPredicate hasAccess;
};

// What the screens need of the layers above them. The app fills it once, as the override of
// featureServicesProvider; each function may be empty, and callers say what they do then.
struct FeatureServices
{
    // Whether the screens' own checks (connection, version) reach the server; tests of the
    // shell alone turn it off.
    bool contactServer = true;
    // Signs in with the credential; on success the signed-in status is set by it.
    SignInAction signIn;
    // The sign-in status of the run.
    std::function<AuthenticateStatus()> authStatus;
    // The saved password of a user name on a server, empty when none is saved.
    std::function<QCoro::Task<QString>(QString server, QString userName)> savedPassword;
    // The current edition, role and rights, read at each build of a menu.
    std::function<UserAccess()> userAccess;
    // Lets the user choose a customer; nullopt when dismissed.
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *context)> pickCustomer;
    // Starts the separate updater beside the executable; false when it is not there.
    std::function<bool()> startUpdater;
    // How many documents made on this device still wait to be sent (invoices, journal
    // documents and lines, settlements, customers); unset: every row the local database marks
    // for the synchronisation.
    std::function<qint64()> documentsWaiting;
    // The local data refresh of the "more" menu's "Clean Data": backs the local database up,
    // then makes the offline caches of customers and products download everything again.
    // Answers the empty text when done, else the failure. Unset: the menu backs up and resets
    // the cache marks itself, and the caches catch up at their next run.
    std::function<QCoro::Task<QString>()> backupAndClearLocalData;
};

extern const Provider<FeatureServices> featureServicesProvider;

// The access of a scope: the services' userAccess, else the guest of the current edition
// with no rights.
UserAccess currentUserAccess(ProviderContainer &scope);

} // namespace kv
