#pragma once

// The screens of the application and how they reach what they need.
//
// Adding a screen (the "more" menu, src/features/more/, is the model: its folder, its
// declaration, its state tested without the widget, its typed pushes):
// 1. Its files go in src/features/<feature>/ (signin, accounts, access, settings, history,
//    more, about, notification, home, and products, customers, invoices, finance, cheques,
//    reports, visits, events, media for the routes still to come). A feature never includes
//    another feature's files; what two share moves down to src/widgets or src/api, or, for
//    the few things screens share (page keys, language and theme state, the role names, the
//    language and theme sheets, the route declarations), stands beside this header.
// 2. Its route is declared once. The name and the type of the value it is opened with go in
//    routes.h (`inline constexpr Route<RecordId> cash {u"cash"};`), so that any feature can
//    open it; the rest goes in the feature's <feature>_routes.cpp with declareRoute
//    (route_declaration.h): the path (empty: "/" and the name), the rights as a function of
//    the value (`access`), what it opens for the value (`screen`: the class name and the
//    arguments that the pending page carries), and `page`, which builds the widget from the
//    context and the typed value (empty: the pending page). The app lists each feature's
//    declarations once (appRoutes in src/app/route_table.cpp); the route table, the access
//    check, the refusal, pending and error pages all come from there. Open a route with
//    pushRoute / goRoute (`pushRoute(*router, routes::signUpInfo, customer)`): a value of
//    another type does not compile. An untyped extra (a notification's payload) of another
//    type is refused by the route, and the error page says what the route needs (`expected`).
//    What the home page shows of another feature (the history pane, the "more" menu) comes
//    through homePanesProvider (home_panes.h), which the app fills from those features.
// 3. A state object holds what the screen shows and does, with no widget in it, so tests
//    drive it alone (MoreMenuState, ProfileFormState, SettingsState). It lives in the page's
//    provider scope: pageState (page_state.h) keeps it under the route's page key while the
//    page lives, and gives a page built again for the same key (a language switch rebuilds
//    every open page) the same state, what the user typed and has not yet saved included
//    (ProfileFormState::keepTyped, SettingsState::keepTyped). Two pages of one route on the
//    stack have a state each. A state the whole run shares is a provider of its feature
//    (signInStateProvider, historyFilterProvider). MoreMenuState and HistoryPageState are
//    still members of their pages, made again at each build. Record data comes from repositories
//    (src/api); a record reader takes what it needs (price type, reserved mode) as arguments.
// 4. The page is a FeaturePage (feature_page.h; AboutPage is the smallest) built in code over
//    that state: the base gives the title bar with the way back, the actions beside the title,
//    the body, the busy state (setBusy) and the load error with "Retry" (showError, which calls
//    the page's refresh), and whether the page stands in the wide or the narrow layout. It watches and listens with
//    itself as context (`scope->watch(provider, this, ...)`), so its subscriptions end, and
//    an AutoDispose provider with them, when the page goes. Texts are `Tr {ku, fa, en}`
//    read while building; never keep a translated text in a static. Lay out with layouts in
//    the profile's direction, labels of a form in one column (QFormLayout); Tab follows the
//    reading order, Enter confirms, Escape backs out (a page that must decide itself
//    implements BackHandler). A page's title bar is routePageTitle (page_title.h), whose back
//    control does with the mouse what Escape does (through the page's BackHandler, else to
//    the page below); a part that decides itself where back leads (the profile form, shown in
//    two pages) uses pageTitleBar with that action. A change updates the controls it
//    concerns rather than building the page again, so the keyboard focus stays (the history
//    filter dialog: HistoryFilterView::showSubKinds, showCustomer); the print settings, where a
//    template chosen changes every value, still build again and give the focus back to the
//    control in use.
//    Loading: what a page loads is an AsyncValue shown by an AsyncValueView
//    (async_value_view.h): progress while it loads, the builder's widget for the data, and
//    for an error the LoadErrorPanel, its reason and "Retry", when the view has setRetry
//    (the page's refresh); a view without a retry, as in a dialog, reports the error in a
//    snack bar and leaves. A page that keeps its data on screen while a further part fails
//    (the history's next page) lays a LoadErrorPanel over that data. The account page
//    (SignUpInfoPage) is the model; while it loads or shows an error it keeps a title bar
//    with the way back. Settings and the "more" menu read in-memory values and the local
//    database synchronously, and have no loading state.
//    What a screen needs from the layers above the features (the sign-in, the access
//    rights) is a function of FeatureServices, which the app fills once.
// 5. Tests go in tests/features/<feature>/test_*.cpp: the state first, then the page under
//    QT_QPA_PLATFORM=offscreen driven by keys, and a screenshot under both profiles. A
//    route's declaration is checked through routeScreen (tests/app/test_route_table.cpp).
//
// Process-wide objects are reached one way each: the settings through appSettingsProvider
// of the scope, the language profile through currentProfile(), the GraphQL client through
// currentGraphQLClient(), the local database through the local stores, the logger through
// the log functions. The signed-in user is still read two ways: currentUser() with the
// global hasAccess (the route check, the settings, the print settings) and
// currentUserAccess(scope) (the menus, the account pages, the history). The second gives
// the services' userAccess where a test or the app sets it, else the first, so a test that
// only signs a user in sees one user everywhere. The route check stays on the first
// because UserAccess::hasAccess has no "adminOnly" question (a right only ADMIN holds),
// which some routes ask.

#include "models/api_result.h"
#include "models/enums.h"
#include "models/product.h"
#include "models/trans_type.h"
#include "models/user.h"
#include "platform/router/router.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

class QWidget;

namespace kv {

class DocRepository;
class SettlementRepository;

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
    // The run's journal documents and settlements, over the local stores the synchronisation
    // sends from (offline they are kept there). Required.
    std::shared_ptr<const DocRepository> documents;
    std::shared_ptr<const SettlementRepository> settlements;
    // Lets the user choose a customer; nullopt when dismissed.
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *context)> pickCustomer;
    // Lets the user choose a product (the products feature's picker); nullopt when dismissed.
    std::function<QCoro::Task<std::optional<Product>>(QWidget *context)> pickProduct;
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

// The access of a scope: the services' userAccess, else the signed-in user (currentUser())
// with the rights table (hasAccess).
UserAccess currentUserAccess(ProviderContainer &scope);

} // namespace kv
