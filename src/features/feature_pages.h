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
//    provider scope: pageState (page_state.h) keeps it under the route's page key while a
//    page or pane listens, and gives a page built again for the same key (a language switch
//    rebuilds every open page, the home page's drawer builds its "more" menu each time it
//    opens) the same state: what the user typed and has not yet saved
//    (ProfileFormState::keepTyped, SettingsState::keepTyped), the action that runs
//    (MoreMenuState::runAlone), the history's pages of lines (one per section, keyed by the
//    section as well). Two pages of one route on the stack have a state each. What the state
//    shows of the moment (the role, the connection) the page hands it at each build
//    (MoreMenuState::setAccess). A state the whole run shares is a provider of its feature
//    (signInStateProvider, historyFilterProvider). Record data comes from repositories
//    (src/api); a record reader takes what it needs (price type, reserved mode) as arguments.
// 4. Every routed page is a FeaturePage (feature_page.h): AboutPage is the smallest,
//    SettingsPage the model of a page of many tiles, SignUpInfoPage of a page that loads.
//    The refusal, pending and error pages are FeaturePages too (AccessRefusedPage,
//    PendingPage, RouteErrorPage), and a screen of src/widgets that a route shows (the code
//    scanner, the image uploader) is the body of one (media_routes.cpp). The home page and the
//    sign-in page, which have nothing behind them, and the home page's panes (the dashboard,
//    the history and its pages of lines, the "more" menu) stand on it untitled
//    (FeaturePage::Untitled): the same body, busy and error states and refresh, no title bar;
//    the home page's Escape asks whether to leave the program, the sign-in page's leaves only
//    for a page below it. The base gives the title
//    bar with the way back (the back control and Escape both call handleBack: the page below,
//    else home; a page that must decide first overrides it: the print settings save, the
//    access editor steps back, the account pages lead home or to the sign-in page), the
//    actions beside the title (addTitleAction), the body (setBody), the busy state (setBusy:
//    a save that runs, the dashboard's refresh), the load error with "Retry" (showError,
//    whose Retry calls retry(), which is refresh() unless the page reloads only the part that
//    failed), and
//    whether the page stands in the wide or the narrow layout. A part shown inside pages (the
//    profile form) has no title bar of its own: the page sets its title (setTitle). A page
//    watches and listens with itself as context (`scope->watch(provider, this, ...)`), so its
//    subscriptions end, and an AutoDispose provider with them, when the page goes. Texts are
//    `Tr {ku, fa, en}` read while building; never keep a translated text in a static. Lay
//    out with layouts in the profile's direction, labels of a form in one column
//    (QFormLayout); Tab follows the reading order, Enter confirms, Escape backs out. A change
//    updates the controls it concerns rather than building the page again, so the keyboard
//    focus stays: the settings (SettingsPage::refresh shows the values in force in the same
//    tiles), the history filter dialog (HistoryFilterView::showSubKinds, showCustomer), the
//    print settings (a template or size chosen: each control's refresher shows the new
//    value; only a template with other blocks or columns builds the page again, and gives
//    the focus back to the control in use).
//    Loading: what a page loads is an AsyncValue shown by the page's loadView<T>, an
//    AsyncValueView (async_value_view.h): progress while it loads, the builder's widget for
//    the data, and for an error the LoadErrorPanel, its reason and "Retry", which calls the
//    page's retry (its refresh); the title bar with the way back stays all along.
//    SignUpInfoPage is the model. A view without a retry, as in a dialog, reports the error
//    in a snack bar and leaves. Data held in memory goes through the same view, its value set
//    at once: the settings (the server's rows read at sign-in; once shown, refresh updates the
//    same tiles) and the "more" menu (its entries for the role and connection of the moment).
//    Data that comes in parts keeps them in its state as one AsyncValue: the history's
//    HistoryPageState holds the lines of the pages loaded, which stay readable while the next
//    page loads or fails; the page shows the base's error over them, and its retry loads only
//    the page that failed.
//    What a screen needs from the layers above the features (the sign-in, the access
//    rights) is a function of FeatureServices, which the app fills once.
// 5. Tests go in tests/features/<feature>/test_*.cpp: the state first, then the page under
//    QT_QPA_PLATFORM=offscreen driven by keys, and a screenshot under both profiles. A
//    route's declaration is checked through routeScreen (tests/app/test_route_table.cpp);
//    tests/app/test_page_back.cpp opens every declared route and checks its FeaturePage; the
//    sheets and dialogs a screen opens are shot with the look checks as the screen opens them
//    (tests/app/test_screenshots.cpp, sheetsAndDialogs).
//
// Process-wide objects are reached one way each: the settings through appSettingsProvider
// of the scope, the language profile through currentProfile(), the GraphQL client through
// currentGraphQLClient(), the local database through the local stores, the logger through
// the log functions. The signed-in user's role and rights are read one way:
// currentUserAccess(scope), a UserAccess (the role, the rights, the rights only ADMIN holds
// by role), and a right is asked of it with UserAccess::holds (ADMIN and MANAGER by their
// role, anyone the rights table grants it). The route check (mayOpen, with the page's scope),
// the menus (listHomeMenuEntries), the new-document kinds (listAllowedNewDocumentKinds), the
// settings, the print settings, the account pages, the access editor and the history all
// read it. It gives the services' userAccess, which the app fills with sessionUserAccess()
// (currentUser() with the rights table) and a test with its own (test::accessOf); a scope
// without it reads sessionUserAccess() too, so a test that only signs a user in sees that
// user everywhere. The signed-in user's own record (its name, its customer) is currentUser().

#include "features/route_extras.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/calendar_event.h"
#include "models/enums.h"
#include "models/order.h"
#include "models/product.h"
#include "models/trans_type.h"
#include "models/user.h"
#include "models/visit.h"
#include "platform/router/router.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

class QWidget;

namespace kv {

class DataGrid;
class DocRepository;
class SettlementRepository;
struct RouteAccess;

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

// The role and rights that the route check, the menus and the kind lists are built from.
struct UserAccess
{
    QString editionCode;
    AppRoles role = AppRoles::GUEST;
    // The rights table's answer for the role (a manager's role grants every right besides).
    AccessPredicate hasAccess;
    // Whether the user holds a right that a manager's role does not give: ADMIN holds it, any
    // other role where the rights table grants it. Empty: ADMIN only.
    AccessPredicate adminOnly;

    // Whether the user may do the act on the part: ADMIN and MANAGER by their role, anyone
    // whose rights grant it; with onlyAdmin, ADMIN and whom adminOnly grants it.
    bool holds(TransType part, Act act, bool onlyAdmin = false) const;
    // Whether the user may remove a document of the part that the owner made: the delete
    // right, or the owner's delete right on a document of the user's own.
    bool mayDelete(TransType part, qint64 ownerRef, qint64 userId) const;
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
    // Lets the user choose a visitor (a customer of kind 3); nullopt when dismissed.
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *context)> pickVisitor;
    // Lets the user choose a product (the products feature's picker); nullopt when dismissed.
    std::function<QCoro::Task<std::optional<Product>>(QWidget *context)> pickProduct;
    // Prints a grid's rows as a table through the print preview (the invoices feature's grid
    // printout), completing when the preview closes; unset: the grids offer no Print.
    std::function<QCoro::Task<void>(DataGrid *grid, PageContext context, QString title,
                                    bool portrait)>
        printGrid;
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
    // Starts a new invoice of the kind on the invoice desk (the home menu's invoice tiles, before
    // they show "entry"); an invoice left with unsaved lines stays among the open ones. Unset:
    // the desk shows the invoice open.
    std::function<void(ProviderContainer &scope, TransType kind)> startNewInvoice;
    // Puts the product onto the open invoice, one more of it when it is there (the products
    // pane's Enter and "ADD TO CART"). Unset: nothing to add to.
    std::function<void(ProviderContainer &scope, const Product &product)> addToInvoice;
    // The quantity editor of the product's lines on the open invoice, one row per unit (the
    // product order sheet's content). Unset: the sheet shows only its buttons.
    std::function<QWidget *(ProviderContainer &scope, const Product &product)> productOrderQuantity;
    // The products pane beside the wide invoice desk: the products table, embedded, whose Enter
    // adds to the invoice. Unset: the desk has no products pane.
    PageBuilder invoiceProductsPane;
    // The 80 mm receipt of a receive or pay document, for the print preview ("printViewer").
    // Unset: the document forms offer no Print.
    std::function<PrintRequest(const Doc &doc)> documentReceipt;
    // The reminder of a saved document (the calendar feature's event of that document, or a
    // button that adds one): `document` names it by iDRef and tableRef and carries the
    // suggested title and dates. Unset: the document pages show no reminder.
    std::function<QWidget *(ProviderContainer &scope, const CalendarEvent &document, QWidget *parent)>
        documentReminder;
    // The visits feature's visit form of a customer, embedded in the customer page; the
    // "Visit" dialog of the visit check-in over the visit given (true once saved, nothing when
    // closed another way); the visit the customer page shows (the customer's last, else a new
    // one), which becomes the one edited. Unset: the customer screens show no visit.
    std::function<QWidget *(const PageContext &context, const Customer &customer)> visitForm;
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context, ProviderContainer *scope,
                                                   const Customer &customer, const Visit &visit)>
        visitDialog;
    std::function<QCoro::Task<ApiResult<Visit>>(const Customer &customer)> customerVisit;
    std::function<void(ProviderContainer *scope, const Visit &visit)> editVisit;
    // Opens the position in the system's map (https only); false when it could not.
    std::function<bool(double latitude, double longitude)> openMapAt;
    // The rule of a route by name, from the program's route table, and the page that route
    // builds (refusal and pending pages included): what the reports screen opens as its tabs
    // and offers in its menus. Unset: the reports' own declarations answer.
    std::function<RouteAccess(const QString &route)> routeAccess;
    std::function<QWidget *(const PageContext &context, const QString &route)> routePage;
    // Lets the user tick sales invoices (the reports feature's orders report, picking); none
    // when closed without confirming. Unset: nothing to pick from.
    std::function<QCoro::Task<QList<Order>>(const PageContext &context)> pickInvoices;
};

extern const Provider<FeatureServices> featureServicesProvider;

// The signed-in user of the session (currentUser()) with the rights table (hasAccess): what
// the app's services answer, and what a scope without them reads.
UserAccess sessionUserAccess();

// The access of a scope: the services' userAccess, else sessionUserAccess(). Every check of
// the user's role and rights in the screens (the route check included) reads this one.
UserAccess currentUserAccess(ProviderContainer &scope);

} // namespace kv
