/*
 * Joins the separate features into one application. appRoutes collects their route declarations
 * once, and the router's table, the page builders and the access checks are all derived from that
 * list, so a route's name, path and page stay together. appFeatureServices fills the table of
 * functions through which features reach one another and the sign-in. buildAppRouter makes the
 * router and gives it authRedirect, which picks the place a user may be in from the sign-in
 * status.
 */
#include "app/route_table.h"

#include "app/startup.h"
#include "api/access_rights.h"
#include "api/local_record_stores.h"
#include "api/secret_store.h"
#include "api/session_token.h"
#include "api/sign_in.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/about/about_routes.h"
#include "features/access/access_routes.h"
#include "features/accounts/accounts_routes.h"
#include "features/cheques/cheques_routes.h"
#include "features/cheques/instalments/instalment_list_routes.h"
#include "features/cheques/settlements/settlement_panes.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rules.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customers_routes.h"
#include "features/events/calendar/calendar_route_page.h"
#include "features/events/calendar/event_reminder_button.h"
#include "features/events/chat/chat_page.h"
#include "features/events/events_routes.h"
#include "features/finance/finance_routes.h"
#include "features/history/history_routes.h"
#include "features/home/home_routes.h"
#include "features/invoices/invoice_desk.h"
#include "features/invoices/invoices_routes.h"
#include "features/invoices/print/grid_printout.h"
#include "features/invoices/print/print_routes.h"
#include "features/invoices/print/receipt_print.h"
#include "features/media/media_routes.h"
#include "features/more/more_routes.h"
#include "features/notification/notification_routes.h"
#include "features/products/category_picker.h"
#include "features/products/product_list_page.h"
#include "features/products/products_routes.h"
#include "features/routes.h"
#include "features/reports/orders_report.h"
#include "features/reports/reports_routes.h"
#include "features/settings/settings_routes.h"
#include "features/sheets/sheets_routes.h"
#include "features/signin/signin_routes.h"
#include "features/visits/visit_form.h"
#include "features/visits/visits_routes.h"
#include "platform/window/window_manager.h"
#include "widgets/choice_dialog.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The questions the sign-in asks before it sends a password to another server or empties the
// local data of the last user; asked over the window the user works in.
SignInConfirmations signInConfirmations()
{
    // In both questions answer 1 is the consent; any other result counts as a refusal. The strings
    // are taken by value because each function is a coroutine: it needs its own copies while the
    // dialog is open.
    SignInConfirmations ask;
    ask.serverChange = [](QString savedServer, QString newServer) -> QCoro::Task<bool> {
        // The new server fills %1 and the saved one %2, the reverse of the parameter order. The
        // two-argument arg() replaces both in one pass, so a "%2" inside an address is not filled
        // in by mistake.
        const QString text = Tr {u"ناوی بەکارهێنەر و وشەی نهێنی بۆ ڕاژەکاری نوێ بنێردرێت؟\n%1\n(پێشتر: %2)"_s,
                                 u"نام کاربری و رمز عبور به سرور تازه فرستاده شود؟\n%1\n(قبلی: %2)"_s,
                                 u"Send the user name and password to the new server?\n%1\n(before: %2)"_s}
                                 .str()
                                 .arg(newServer, savedServer);
        const auto answer = co_await showYesNoDialog(QApplication::activeWindow(), QString(), text);
        co_return answer == 1;
    };
    ask.clearLocalData = [](QString savedUser, QString savedServer) -> QCoro::Task<bool> {
        // Here the user fills %1 and the server %2, in the order of the parameters.
        const QString text
            = Tr {u"داتای ناوخۆیی %1 لە %2 پاشەکەوت دەکرێت و دەسڕدرێتەوە. بەردەوام دەبیت؟"_s,
                  u"داده‌های محلی %1 روی %2 پشتیبان‌گیری و پاک می‌شود. ادامه می‌دهید؟"_s,
                  u"The local data of %1 on %2 will be backed up and removed. Continue?"_s}
                  .str()
                  .arg(savedUser, savedServer);
        const auto answer = co_await showYesNoDialog(QApplication::activeWindow(), QString(), text);
        co_return answer == 1;
    };
    return ask;
}

// The 80 mm receipt of a receive or pay document in the print preview.
PrintRequest documentReceiptRequest(const Doc &doc)
{
    return rollReceiptRequest(documentReceiptPrint(doc));
}

} // namespace

FeatureServices appFeatureServices(bool contactServer)
{
    FeatureServices services;
    services.contactServer = contactServer;
    services.signIn = [](Credential credential) {
        return signIn(std::move(credential), signInConfirmations());
    };
    // The saved password goes only to the user and server it was saved for.
    services.savedPassword = [](QString server, QString userName) -> QCoro::Task<QString> {
        // The secret store loads the keyring's libraries and asks its service: the first frame
        // does not wait for that, the password field fills a moment after it.
        QCoro::Task<void> shown = WindowManager::instance().firstFrameShown();
        co_await shown;
        // Read after the wait, so the comparison uses the settings as they are when the password
        // is about to be fetched, not as they were when the page asked.
        const AppSettings *settings = signInServices().settings;
        // Both must match exactly. If the settings hold server A with user "x", a request for
        // server B or for user "y" gets an empty string, and the secret store is not asked at all.
        if (!settings || readServerUrl(*settings) != server
            || settings->readString(u"userName"_s) != userName)
            co_return QString();
        // Nothing stored gives no value, which the caller sees as an empty string, the same as a
        // mismatch above.
        const std::optional<QString> password = co_await secretStore().read(secretPasswordKey());
        // Masked in the log from the moment the sign-in page holds it.
        setSecretInForce(SessionSecret::SavedPassword, password.value_or(QString()));
        co_return password.value_or(QString());
    };
    // Over the journal-document and settlement collections of the local database.
    services.documents = std::make_shared<DocRepository>(std::make_shared<LocalDocStore>());
    services.settlements
        = std::make_shared<SettlementRepository>(std::make_shared<LocalSettleStore>());
    services.pickCustomer = [](QWidget *context) { return showCustomerPicker(context); };
    services.pickVisitor = [](QWidget *context) {
        // Visitors come from the same picker as customers, with the list narrowed to type 3.
        CustomerListFilter visitors;
        visitors.type = 3;
        return showCustomerPicker(context, visitors);
    };
    services.pickProduct = [](QWidget *context) { return pickProductFromList(context); };
    services.pickInvoices = [](const PageContext &context) {
        return pickInvoicesFromOrdersReport(context);
    };
    services.printGrid = [](DataGrid *grid, PageContext context, QString title, bool portrait) {
        return printGridReportPdf(grid, std::move(context), std::move(title), portrait);
    };
    services.documentReceipt = &documentReceiptRequest;
    services.routeAccess = [](const QString &route) { return routeAccess(appRoutes(), route); };
    // Builds a page from the declarations the router's table is made of, so a feature can show
    // another's page by route name. An undeclared route gives null, which the caller has to check.
    services.routePage = [](const PageContext &context, const QString &route) -> QWidget * {
        const RouteDeclaration *declared = findRoute(appRoutes(), route);
        return declared ? buildRoutePage(*declared, context) : nullptr;
    };
    services.startNewInvoice = &startNewInvoiceOnDesk;
    services.addToInvoice = &addProductToInvoice;
    services.productOrderQuantity = &buildProductOrderQuantity;
    services.invoiceProductsPane = &embeddedProductsPane;
    services.documentReminder = [](ProviderContainer &scope, const CalendarEvent &document,
                                   QWidget *parent) -> QWidget * {
        return new EventReminderButton(scope.read(calendarNotifierProvider), document, parent);
    };
    services.startUpdater = [] { return startUpdater({u" start "_s}); };
    services.authStatus = [] { return AuthStatusNotifier::instance().status(); };
    // The session's user with the rights table: the route check and the menus read it.
    services.userAccess = &sessionUserAccess;
    // The visit check-in and the customer page's visit, from the visits feature.
    services.visitForm = [](const PageContext &context, const Customer &customer) -> QWidget * {
        return new VisitForm(context.scope, customer, false, context.parent);
    };
    services.visitDialog = [](QWidget *context, ProviderContainer *scope, const Customer &customer,
                              const Visit &visit) {
        return showVisitDialog(context, scope, customer, visit);
    };
    services.customerVisit = &customerVisitToEdit;
    services.editVisit = &editVisitOf;
    services.openMapAt = &openMapAt;
    return services;
}

// The list is built on the first call and then stays the same object until the program ends.
// Callers may therefore keep references to its elements, as the builders in appPages do.
const RouteDeclarations &appRoutes()
{
    // The features of the application, each with the routes it declares.
    static const RouteDeclarations routes = [] {
        RouteDeclarations all;
        // Joined in this order, which is also the order of the entries in appRouteTable.
        for (const RouteDeclarations &feature : {
                 homeRoutes(),
                 signInRoutes(),
                 accountRoutes(),
                 accessRoutes(),
                 settingsRoutes(),
                 aboutRoutes(),
                 notificationRoutes(),
                 mediaRoutes(),
                 productRoutes(),
                 customerRoutes(),
                 invoiceRoutes(),
                 invoicePrintRoutes(),
                 financeRoutes(),
                 chequeRoutes(),
                 reportRoutes(),
                 visitRoutes(),
                 eventRoutes(),
                 sheetRoutes(),
                 instalmentListRoutes(),
             })
            all += feature;
        return all;
    }();
    return routes;
}

// The router gets names and paths alone. The page is found later by route name among the builders
// of appPages, so both must come from the same declarations.
QList<RouteDef> appRouteTable()
{
    QList<RouteDef> table;
    for (const RouteDeclaration &route : appRoutes())
        table.append({route.name, route.path});
    return table;
}

HomePanes appHomePanes()
{
    // The features that give the home page a pane, each with its declarations.
    return {homePanesOf({historyPanes(), productPanes(), customerPanes(), invoicePanes(),
                         calendarPanes(), reportPanes(), chatPanes(),
                         instalmentListPanes(), visitPanes(), settlementPanes(),
                         financePanes()}),
            &morePane};
}

// Keyed by route name: if two declarations shared a name, the later one would replace the earlier
// one's builder.
QHash<QString, PageBuilder> appPages()
{
    QHash<QString, PageBuilder> pages;
    // The builder captures the declaration by reference. That holds because the loop runs over the
    // static list of appRoutes; over a temporary copy, the reference would dangle by the time a
    // page is built.
    for (const RouteDeclaration &route : appRoutes())
        pages.insert(route.name,
                     [&route](const PageContext &c) { return buildRoutePage(route, c); });
    return pages;
}

RouteScreen routeScreen(const RouterState &state, bool wideLayout)
{
    return routeScreen(appRoutes(), state, wideLayout);
}

RouteAccess routeAccess(const QString &route, const QVariant &extra)
{
    return routeAccess(appRoutes(), route, extra);
}

// Gives the location to go to instead, or nothing when the user may stay. The rules run in order:
// a signed-out user goes to the login page, one who must change the password goes to the account
// page, and a signed-in user on the login page goes to the root. The second stands before the
// third, so a user with a password to replace is sent from the login page to the account page and
// not to the root.
std::optional<QString> authRedirect(const Router &router, const RouterState &state)
{
    // The literal paths apply when the table has no route of that name.
    const QString login = router.namedLocation(u"login"_s).value_or(u"/login"_s);
    const QString root = router.namedLocation(u"root"_s).value_or(u"/"_s);
    const QString signUp = router.namedLocation(u"signUp"_s).value_or(u"/signUp"_s);

    // Takes out the mark itself and keeps the text after it: "/login?" becomes "/login" and so
    // compares equal to the login path.
    const auto withoutFirstQuestionMark = [](QString text) {
        const qsizetype at = text.indexOf(u'?');
        if (at >= 0)
            text.remove(at, 1);
        return text;
    };
    const auto withoutQuestionMarks = [](QString text) { return text.remove(u'?'); };
    // The full location stands in when the state has no matched one.
    const QString location
        = state.matchedLocation.isEmpty() ? state.location : state.matchedLocation;
    const bool onLogin = withoutFirstQuestionMark(location) == withoutQuestionMarks(login);
    const bool onSignUp = withoutFirstQuestionMark(location) == withoutQuestionMarks(signUp);
    const bool signedIn = AuthStatusNotifier::instance().isAuthenticated();

    // The login page is exempt because it would otherwise redirect to itself, and the sign-up page
    // because a new user has no session yet.
    if (!signedIn && !onLogin && !onSignUp)
        return login;
    // A password that someone else chose is replaced before anything else.
    if (signedIn && currentUser().mustChangePassword) {
        const QString account = router.namedLocation(u"signUpInfo"_s).value_or(u"/signUpInfo"_s);
        // On the account page itself the answer is to stay; redirecting there again would never
        // settle.
        if (withoutFirstQuestionMark(location) != withoutQuestionMarks(account))
            return account;
        return std::nullopt;
    }
    // Just the login page is turned away here. A signed-in user may still open the sign-up page.
    if (signedIn && onLogin)
        return root;
    return std::nullopt;
}

// The order matters: the redirect is set before the first go, so the opening location is already
// checked and a signed-out start can end on the login page instead of the root.
Router *buildAppRouter(QObject *parent)
{
    auto *router = new Router(appRouteTable(), {}, 5, parent);
    // The redirect needs the router itself to resolve route names.
    router->setRedirect(
        [router](const RouterState &state) { return authRedirect(*router, state); });
    // authRedirect reads the status afresh at each call, so a refresh after a change can move the
    // user: from the login page to the root after a sign-in, or back to the login page after a
    // sign-out. With the router as the receiver, the connection ends with it.
    QObject::connect(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed, router,
                     &Router::refresh);
    router->go(u"/"_s);
    return router;
}

} // namespace kv
