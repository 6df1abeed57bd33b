/*
 * Builds the report menus and runs what follows a tap on one of their tiles. Tables of entries,
 * each with a flag for the user's role or rights, are filtered by that flag and by the route's
 * access, then drawn as cards on the reports screen or as a narrow list on the home panel. A tap
 * first runs the entry's step, such as picking an account or a product, which presets the shared
 * filter the report reads; a cancelled step opens nothing. The reports screen then opens the route
 * in a tab, while the home panel pushes it on the router. The open tabs live in a state object
 * that outlives the screen and tells it by signals when to redraw.
 */
#include "features/reports/reports_menu.h"

#include "core/language_profile.h"
#include "api/session.h"
#include "core/texts.h"
#include "features/cheques/cheque_providers.h"
#include "features/finance/accounts/account_picker.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/reports_routes.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/shared_providers.h"
#include "features/visits/visit_data.h"
#include "models/account_doc.h"
#include "models/customer.h"
#include "models/product.h"
#include "models/user.h"
#include "widgets/icons.h"
#include "widgets/report_menu_tile.h"
#include "widgets/selector_list_view.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The words of the menus.
const Tr wReportes {u"ڕاپۆرت"_s, u"گزارشات"_s, u"Reportes"_s};
const Tr wReport {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s};
const Tr wOrders {u"داواکاریەکان"_s, u"سفارشات"_s, u"Orders"_s};
const Tr wTurnover {u"دۆخی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s};
const Tr wCustomer {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
const Tr wHistory {u"ڕاپۆرتی کاری رۆژانه"_s, u"گزارش عملکرد"_s, u"Info History Report"_s};
const Tr wCardex {u"کارتی کاڵا"_s, u"کاردکس"_s, u"Cardex"_s};
const Tr wStock {u"بون"_s, u"موجودی"_s, u"Stock"_s};
const Tr wContrast {u"راستکردنەوە(کەم کردنی کۆگا)"_s, u"مغایرت (کسری انبار)"_s,
                    u"Contrast Negative"_s};
const Tr wProfitLoss {u"ڕاپۆرتی وەسڵه کان ، قازانج و زەرەر"_s, u"گزارش فاکتور ، سود و زیان"_s,
                      u"Profit & Loss Report"_s};
const Tr wBuySell {u"کڕین و فرۆش"_s, u"خرید و فروش"_s, u"Buy and Sell"_s};
const Tr wAggregation {u"تجمیع"_s, u"تجمیع"_s, u"aggregation"_s};
const Tr wChequeRecs {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s};
const Tr wChequePays {u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s};
const Tr wVisit {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s};
const Tr wTracking {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s};
const Tr wExpense {u"خەرجی داهات"_s, u"هزینه و درآمد"_s, u"Expense Tracker"_s};
const Tr wMonthly {u"مانگانە"_s, u"ماهانه"_s, u"monthly"_s, u"شهري"_s};
const Tr wAccount {u"حیساب"_s, u"حساب"_s, u"Account"_s};
const Tr wCash {u"پارە"_s, u"نقد"_s, u"cash"_s};

QString joined(std::initializer_list<QString> words, const QString &blank = u" "_s)
{
    return QStringList(words).join(blank);
}

bool isRole(const UserAccess &user, std::initializer_list<AppRoles> roles)
{
    return std::find(roles.begin(), roles.end(), user.role) != roles.end();
}

const std::initializer_list<AppRoles> managers = {AppRoles::ADMIN, AppRoles::MANAGER};
const std::initializer_list<AppRoles> visitory
    = {AppRoles::VISITOR, AppRoles::ADMIN, AppRoles::MANAGER};

// An entry together with the verdict on the user's role or rights; keep() asks the route's access
// afterwards.
struct Row
{
    ReportMenuEntry entry;
    bool shown;
};

// Filters in two stages and keeps the order of the rows. An entry without a route, such as a group
// tile, passes on its flag alone.
QList<ReportMenuEntry> keep(const QList<Row> &rows, const RouteAllowed &allowed)
{
    QList<ReportMenuEntry> out;
    for (const Row &row : rows) {
        if (!row.shown)
            continue;
        // Without an `allowed` function the entries that have a route are dropped, so a caller
        // that forgets it gets too few tiles, not too many.
        if (!row.entry.route.isEmpty() && !(allowed && allowed(row.entry.route)))
            continue;
        out.append(row.entry);
    }
    return out;
}

using G = ReportGroup;
using S = ReportEntryStep;
using T = TransType;

// Takes the route name from the declaration, so the menu and the router cannot drift apart. The
// name becomes the tile's object name in tileOf.
ReportMenuEntry entry(const QString &name, const QString &label, G group, const Route<NoValue> &r,
                      S step = S::Open)
{
    return {name, label, group, r.routeName(), step};
}

// The rows of one group, unfiltered. `wide` is true for the cards of the reports screen and false
// for the home panel, and it matters to the paid cheques alone.
QList<Row> groupRows(const UserAccess &u, G group, bool wide)
{
    const bool products = u.holds(T::Product, Act::FULL);
    switch (group) {
    case G::BuyAndSell:
        return {
            {entry(u"ordersReportTile"_s, wProfitLoss, group, routes::ordersReport), products},
            {entry(u"orderItemsReportTile"_s, joined({wReport, wBuySell}), group,
                   routes::orderItemsReport),
             products},
            {entry(u"orderItemsAggReportTile"_s, joined({wReport, wBuySell, wAggregation}), group,
                   routes::orderItemsAggReport),
             products},
        };
    case G::Goods:
        return {
            {entry(u"reportCardexTile"_s, joined({wReport, wCardex}), group, routes::reportCardex,
                   S::PickProduct),
             products},
            {entry(u"reportStockTile"_s, joined({wReport, wStock}), group, routes::reportStock),
             products},
            {{u"contrastNegativeTile"_s, joined({wReport, wContrast}), group, {}, S::Nothing},
             products},
        };
    case G::Cheque:
        return {
            {entry(u"chequeRecReportTile"_s, joined({wReport, wChequeRecs}), group,
                   routes::chequeRecReport, S::OpenFresh),
             u.holds(T::ChequeRec, Act::FULL)},
            // The cards keep the paid cheques to the managers; the narrow list asks the right.
            {entry(u"chequePayReportTile"_s, joined({wReport, wChequePays}), group,
                   routes::chequePayReport, S::OpenFresh),
             wide ? isRole(u, managers) : u.holds(T::ChequePay, Act::FULL)},
        };
    case G::Visitory:
        return {
            {entry(u"reportVisitTile"_s, joined({wReport, wVisit}), group, routes::reportVisit,
                   S::OpenFresh),
             isRole(u, visitory)},
            {entry(u"reportTrackingTile"_s, joined({wReport, wTracking}), group,
                   routes::reportTracking, S::OpenFresh),
             isRole(u, visitory)},
        };
    case G::ExpenseTracker:
        return {
            {entry(u"reportInOutTile"_s, joined({wReport, wExpense}), group, routes::reportInOut),
             isRole(u, visitory)},
        };
    // The account rows come from accountRows, since the home panel shows them at its top level and
    // not behind a group tile.
    case G::Accounts:
        break;
    }
    return {};
}

// The first two entries share one route and differ in their step. On the reports screen they
// therefore share one tab as well: the second use selects the open tab after the filter has been
// preset for the new account.
QList<Row> accountRows(const UserAccess &u)
{
    return {
        {entry(u"reportTransCustomerTile"_s, joined({wTurnover, wCustomer}), G::Accounts,
               routes::reportTrans, S::PickCustomerAccount),
         u.holds(T::Customer, Act::FULL)},
        {entry(u"reportTransTile"_s, wTurnover, G::Accounts, routes::reportTrans,
               S::PickCashOrBank),
         isRole(u, managers)},
        {entry(u"reportHistoryTile"_s, wHistory, G::Accounts, routes::reportHistory),
         u.holds(T::Flags, Act::Read, true)},
    };
}

// Kept apart from accountRows because the two menus offer it under different conditions: to the
// managers on the cards, to whoever the route admits on the home panel.
ReportMenuEntry monthlyEntry()
{
    return entry(u"reportAccountMonthlyTile"_s, joined({wReport, wMonthly, wAccount}), G::Accounts,
                 routes::reportAccountMonthly);
}

// Looks the glyph up by route name, not by tile name, so both account turnover tiles get the same
// icon. A route missing from the table, or an empty one, gets the common fallback glyph.
char32_t iconOf(const ReportMenuEntry &e)
{
    if (e.step == S::OpenGroup)
        return 0xe2c7; // folder
    static const QHash<QString, char32_t> icons = {
        {u"orders"_s, 0xe8cc},
        {u"reportTrans"_s, 0xe84f},
        {u"reportHistory"_s, 0xe889},
        {u"reportAccountMonthly"_s, 0xe916},
        {u"ordersReport"_s, 0xe8b0},
        {u"orderItemsReport"_s, 0xe896},
        {u"orderItemsAggReport"_s, 0xe8ef},
        {u"reportCardex"_s, 0xe1db},
        {u"reportStock"_s, 0xe179},
        {u"chequeRecReport"_s, 0xe8a1},
        {u"chequePayReport"_s, 0xe227},
        {u"reportVisit"_s, 0xe55f},
        {u"reportTracking"_s, 0xe55c},
        {u"reportInOut"_s, 0xe850},
    };
    return icons.value(e.route, 0xe14c);
}

ReportMenuTile *tileOf(const ReportMenuEntry &e, QWidget *parent)
{
    auto *tile = new ReportMenuTile(parent);
    tile->setObjectName(e.name);
    tile->setTitle(e.label);
    tile->setIcon(materialIcon(iconOf(e)));
    return tile;
}

// The combined choice of cash and accounts. Its id lies below 1, which is how
// presetTurnoverForAccount tells it from a single account; the label is joined at each call and so
// follows the language.
Account cashAndAccountEntry()
{
    return createAccount(-3, wCash.str() + u" + "_s + wAccount.str());
}

// Builds the page of a report as if the router had opened it, but with a route state of its own.
// Returns null when the route is not declared; the caller then opens no tab.
QWidget *routePageFor(const PageContext &context, const QString &route, int generation = 0)
{
    PageContext c = context;
    c.state = RouterState {};
    c.state.name = route;
    c.state.location = u'/' + route;
    // The key is derived from the host's, so a report in a tab keeps its state apart from the
    // menu's. With host key K, route reportStock and generation 2 it reads K#report:reportStock#2;
    // generation 0 adds no suffix, so the first page has a stable key.
    c.state.pageKey = context.state.pageKey + u"#report:"_s + route;
    if (generation > 0)
        c.state.pageKey += u'#' + QString::number(generation);
    // The application's own page builder goes first when it is set; the report routes declared
    // here serve only as the fallback.
    const FeatureServices services = context.scope->read(featureServicesProvider);
    if (services.routePage)
        return services.routePage(c, route);
    static const RouteDeclarations own = reportRoutes();
    const RouteDeclaration *declared = findRoute(own, route);
    return declared ? buildRoutePage(*declared, c) : nullptr;
}

// The customer record of the signed-in user, for his own orders.
void presetOwnOrders(ProviderContainer &scope)
{
    FilterHolder<TransListFilter> *holder = scope.read(accountTurnoverFilterProvider);
    holder->value.accountRef = currentUser().customer.accountRef;
    // A page number left from earlier browsing would start the list in the middle. Both fields are
    // set before the listeners are told, so they see one complete change.
    holder->value.page = 1;
    holder->notifyListeners();
}

// The step of an entry before its report opens: false when the user chose nothing.
QCoro::Task<bool> runStep(QWidget *over, ProviderContainer *scope, ReportMenuEntry entry)
{
    // Without a scope there is no filter to preset, so the entry does not open.
    if (!scope)
        co_return false;
    const ReportEntryStep step = entry.step;
    // The pickers wait for the user, and the menu may be destroyed meanwhile. Each picking step
    // checks this guard after its wait, before it touches the scope again.
    const QPointer<QWidget> guard = over;
    const FeatureServices services = scope->read(featureServicesProvider);
    switch (step) {
    case S::PickCashOrBank: {
        const std::optional<Account> chosen = co_await pickCashOrBankAccount(over);
        if (!chosen || !guard)
            co_return false;
        presetTurnoverForAccount(*scope, *chosen);
        co_return true;
    }
    case S::PickCustomerAccount: {
        if (!services.pickCustomer)
            co_return false;
        const std::optional<Customer> chosen = co_await services.pickCustomer(over);
        // A customer without an account reference has no turnover to show, so the choice counts as
        // none.
        if (!chosen || chosen->accountRef <= 0 || !guard)
            co_return false;
        presetTurnoverForAccount(*scope, chosen->accountRef, chosen->name);
        co_return true;
    }
    case S::PickProduct: {
        if (!services.pickProduct)
            co_return false;
        const std::optional<Product> chosen = co_await services.pickProduct(over);
        if (!chosen || !guard)
            co_return false;
        // Only the product changes; the other fields of the cardex filter keep their values.
        scope->notifier(cardexFilterProvider)->value.productRef = chosen->id;
        co_return true;
    }
    case S::CustomerOrders:
        presetOwnOrders(*scope);
        co_return true;
    case S::OpenFresh:
        // The filters are reset before the caller opens the report, so the new page starts from
        // the defaults.
        resetReportLists(*scope, entry.route);
        co_return true;
    case S::Open:
        co_return true;
    // A group is opened by the home panel before it gets this far, and Nothing has no report; both
    // end in false.
    case S::OpenGroup:
    case S::Nothing:
        break;
    }
    co_return false;
}

} // namespace

QString reportGroupWord(ReportGroup group)
{
    switch (group) {
    case G::Accounts:
        return Tr {u"حیسابەکان"_s, u"حسابها"_s, u"Accounts"_s};
    case G::BuyAndSell:
        return wBuySell;
    case G::Goods:
        return Tr {u"بەرهەم"_s, u"کالا"_s, u"Goods"_s};
    case G::Cheque:
        return Tr {u"چەکە"_s, u"چک ها"_s, u"Cheque"_s};
    case G::Visitory:
        return Tr {u"سەردانکەر"_s, u"ویزیتوری"_s, u"Visitory"_s};
    case G::ExpenseTracker:
        return wExpense;
    }
    return {};
}

// Answers whether the signed-in user may open a route. The application's access table is asked
// when it is set, otherwise the one of the report routes; both menus pass this function to keep().
bool mayOpenRoute(ProviderContainer &scope, const QString &route)
{
    const FeatureServices services = scope.read(featureServicesProvider);
    static const RouteDeclarations own = reportRoutes();
    const RouteAccess access
        = services.routeAccess ? services.routeAccess(route) : routeAccess(own, route);
    return mayOpen(access, currentUserAccess(scope));
}

// The entries of the reports screen in one flat list. buildMenuPage sorts them onto the cards by
// their group, so the order here matters only within a group.
QList<ReportMenuEntry> reportsMenuEntries(const UserAccess &user, const RouteAllowed &allowed)
{
    QList<Row> rows = accountRows(user);
    rows.append({monthlyEntry(), isRole(user, managers)});
    for (G g : {G::BuyAndSell, G::Goods, G::Cheque, G::Visitory, G::ExpenseTracker})
        rows.append(groupRows(user, g, true));
    return keep(rows, allowed);
}

// The home panel's entries: the rows of the open group, or the top level when none is open. At the
// top level a group is a single tile, and its rows are built only once it is opened.
QList<ReportMenuEntry> reportsPanelEntries(const UserAccess &user, const RouteAllowed &allowed,
                                           std::optional<ReportGroup> open)
{
    if (open)
        return keep(groupRows(user, *open, false), allowed);
    // A group tile has no route, so its flag alone decides whether it shows. The enum's number
    // makes the object name: a group of value 2 gives reportGroup2Tile.
    const auto group = [](G g) {
        return ReportMenuEntry {u"reportGroup%1Tile"_s.arg(int(g)),
                                joined({wReportes, reportGroupWord(g)}),
                                g,
                                {},
                                S::OpenGroup};
    };
    const bool products = user.holds(T::Product, Act::FULL);
    QList<Row> rows;
    rows.append({entry(u"ordersTile"_s, wOrders, G::Accounts, routes::orders, S::CustomerOrders),
                 user.role == AppRoles::CUSTOMER});
    rows.append(accountRows(user));
    rows.append({group(G::Goods), products});
    rows.append({group(G::BuyAndSell), products});
    // The edition is asked here and not in groupRows, so it governs the tile that leads to the
    // group, not the rows inside.
    rows.append(
        {group(G::Cheque), user.holds(T::ChequeRec, Act::FULL) && user.editionCode != u"ku"_s});
    rows.append({group(G::Visitory), isRole(user, visitory)});
    rows.append({group(G::ExpenseTracker), isRole(user, visitory)});
    // Offered to every role whose rights its route admits.
    rows.append({monthlyEntry(), true});
    return keep(rows, allowed);
}

// The tab title of a route in the language now chosen, or nullopt for a route that has none, such
// as reportInOut; openReport then falls back on the entry's label.
std::optional<QString> reportTabTitle(const QString &route)
{
    // The table is built once and kept, so it holds functions and not finished strings: a stored
    // string would stay in the language of the first call.
    static const QHash<QString, std::function<QString()>> titles = {
        {u"orders"_s, [] { return wOrders.str(); }},
        {u"reportTrans"_s, [] { return wTurnover.str(); }},
        {u"reportHistory"_s, [] { return wHistory.str(); }},
        {u"reportCardex"_s,
         [] {
             return joined({wReport, wCardex});
         }},
        {u"ordersReport"_s, [] { return wProfitLoss.str(); }},
        {u"orderItemsReport"_s,
         [] {
             return joined({wReport, wBuySell});
         }},
        {u"orderItemsAggReport"_s,
         [] {
             return joined({wReport, wBuySell}) + u"  "_s + wAggregation.str();
         }},
        {u"chequeRecReport"_s,
         [] {
             return joined({wReport, wChequeRecs});
         }},
        {u"chequePayReport"_s,
         [] {
             return joined({wReport, wChequePays});
         }},
        {u"reportVisit"_s,
         [] {
             return joined({wReport, wVisit});
         }},
        {u"reportTracking"_s,
         [] {
             return joined({wReport, wTracking});
         }},
        {u"reportStock"_s,
         [] {
             return joined({wReport, wStock});
         }},
    };
    const auto it = titles.constFind(route);
    if (it == titles.constEnd())
        return std::nullopt;
    return (*it)();
}

// Lets the user pick a cash box, a bank account or the combined entry; nullopt when the dialog is
// closed without a usable choice.
QCoro::Task<std::optional<Account>> pickCashOrBankAccount(QWidget *over)
{
    AccountListFilter filter;
    filter.firstSupplyCustomer = currentProfile().editionCode == u"fa"_s ? 2 : 0;
    filter.refreshFromServer = true;
    filter.refTable = {TransType::CashBox, TransType::BankAccounts};
    // The picker works on the address of the local filter. Both live in the coroutine's frame, so
    // the filter stays valid for as long as the dialog is open.
    AccountPickerNotifier picker(&filter);
    picker.extraRows = {cashAndAccountEntry()};
    // The document pickers' dialog drops every entry without an id, the combined one too.
    SelectorListOptions options;
    options.showAll = false;
    options.showEditButton = false;
    std::optional<Account> chosen = co_await openSelectorPicker(over, &picker, options);
    picker.extraRows.clear();
    // An account with id 15 passes at once. The combined entry has an id below 1 and passes by the
    // last comparison, while any other id of 0 or less is turned into no choice.
    if (chosen && chosen->id <= 0 && chosen->id != cashAndAccountEntry().id)
        chosen.reset(); // "NONE" and "All" carry no account
    co_return chosen;
}

// Presets the turnover filter from a picked account. An id below 1 stands for the combined entry
// and selects by document kinds instead of by one account.
void presetTurnoverForAccount(ProviderContainer &scope, const Account &account)
{
    if (account.id < 1) {
        presetTurnoverForKinds(scope,
                               {T::CashPayDoc, T::CashRecDoc, T::CardPayDoc, T::CardRecDoc,
                                T::FishPayDoc, T::FishRecDoc, T::FishPay, T::FishRec, T::CashPay,
                                T::CashRec, T::CardPay, T::CardRec},
                               {1102, 1101, 1104, 2101, 7202});
        return;
    }
    presetTurnoverForAccount(scope, account.id, account.name);
}

// Puts the list filter of a report back to its defaults before the report opens. Routes not named
// here are left as they are; an entry with the step OpenFresh whose filter outlives its page needs
// a branch here.
void resetReportLists(ProviderContainer &scope, const QString &route)
{
    if (route == routes::reportVisit.routeName()) {
        FilterHolder<VisitListFilter> *visits = scope.notifier(visitListFilterProvider);
        // The value is replaced before the listeners are told, so they read the default filter and
        // not the old one.
        visits->value = VisitListFilter();
        visits->notifyListeners();
    } else if (route == routes::reportTracking.routeName()) {
        FilterHolder<TrackingFilter> *tracking = scope.notifier(trackingFilterProvider);
        tracking->value = TrackingFilter();
        tracking->notifyListeners();
    } else if (route == routes::chequeRecReport.routeName()) {
        // The kind's list filter outlives its report; a report opened from the menu starts anew.
        *scope.read(chequeRecListFilter) = ChequeListFilter();
    } else if (route == routes::chequePayReport.routeName()) {
        *scope.read(chequePayListFilter) = ChequeListFilter();
    }
}

// One instance for the whole program, so that a report can be chosen from anywhere, even before a
// reports screen exists.
ReportSelection &ReportSelection::instance()
{
    static ReportSelection selection;
    return selection;
}

// The route is stored before the signal goes out. A live reports screen takes it back out in its
// slot; with no screen listening it waits for the next one's constructor. Emitting first would
// leave the route behind to be opened a second time.
void ReportSelection::choose(const QString &route)
{
    m_pending = route;
    Q_EMIT chosen(route);
}

// Reading empties the slot, so one choice opens one report. A second choice made before the first
// was taken replaces it.
std::optional<QString> ReportSelection::takePending()
{
    return std::exchange(m_pending, std::nullopt);
}

ReportsScreenState::ReportsScreenState(QObject *parent)
    : QObject(parent)
{
    // The tabs are the signed-in user's: leaving the session leaves the next user the menu.
    connect(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed, this,
            [this](AuthenticateStatus status) {
                if (status != AuthenticateStatus::authenticated)
                    closeReports();
            });
}

// Pages standing in a stack are deleted by their parent. Those that ReportsMenu's destructor has
// detached have no parent, so they are deleted here.
ReportsScreenState::~ReportsScreenState()
{
    for (const QPointer<QWidget> &page : std::as_const(m_pages))
        if (page && !page->parent())
            delete page.data();
}

// Sets up the first entry of the three parallel lists of keys, titles and pages. Index 0 is the
// menu, whose page stays null because the screen builds it itself. When tabs are there already
// nothing changes, which is how they survive a rebuilt screen.
void ReportsScreenState::ensureMenu(const QString &title)
{
    if (!m_keys.isEmpty())
        return;
    m_keys = {u"report"_s};
    m_titles = {title};
    m_pages = {nullptr};
    m_selected = 0;
}

// An index out of range is ignored, such as the -1 a tab bar reports when it has no current tab.
void ReportsScreenState::select(int index)
{
    if (index < 0 || index >= count())
        return;
    m_selected = index;
}

// Opens a tab, or selects the one that already has this key, and returns its index. The state
// takes charge of `page`; null is accepted when the caller expects the tab to exist.
int ReportsScreenState::openReportTab(const QString &title, const QString &key, QWidget *page)
{
    const qsizetype at = m_keys.indexOf(key);
    if (at >= 0) {
        // The tab keeps the page it has, so a different one handed in is not needed and is
        // deleted.
        if (page && page != m_pages.value(at))
            page->deleteLater();
        m_selected = int(at);
        Q_EMIT reselected(m_selected);
        return m_selected;
    }
    // The three lists grow together before the signal, because showTabs reads all of them by the
    // same index.
    m_pages.append(page);
    m_titles.append(title);
    m_keys.append(key);
    m_selected = count() - 1;
    Q_EMIT tabsChanged();
    return m_selected;
}

void ReportsScreenState::closeReports()
{
    if (count() <= 1)
        return;
    // Starts at 1 to spare the menu. A page that has been destroyed elsewhere reads as null
    // through its QPointer and is skipped.
    for (qsizetype i = 1; i < m_pages.size(); ++i)
        if (QWidget *page = m_pages.at(i))
            page->deleteLater();
    m_pages.resize(1);
    m_titles.resize(1);
    m_keys.resize(1);
    m_selected = 0;
    Q_EMIT tabsChanged();
}

// Swaps the page of an open tab while its key and title stay. That is why it emits reselected and
// not tabsChanged: the strip need not be rebuilt, and showPage adds the new page to the stack.
void ReportsScreenState::replaceReportPage(int index, QWidget *page)
{
    if (index <= 0 || index >= count() || !page)
        return;
    if (QWidget *old = m_pages.at(index); old && old != page)
        old->deleteLater();
    m_pages[index] = page;
    m_selected = index;
    Q_EMIT reselected(index);
}

// Index 0 is refused because the menu must stay, and -1 because a key that is no longer open gives
// it.
void ReportsScreenState::closeReportTab(int index)
{
    if (index <= 0 || index >= count())
        return;
    // Deleted later, not at once: the call may come from the page's own back button, whose click
    // is still being handled.
    if (QWidget *page = m_pages.takeAt(index))
        page->deleteLater();
    m_titles.removeAt(index);
    m_keys.removeAt(index);
    // The last tab is selected, whichever one was closed: of four tabs, closing index 1 leaves
    // three and selects index 2.
    m_selected = count() - 1;
    Q_EMIT tabsChanged();
}

// The screen owns the widgets and the state owns the tabs. User actions change the state, and its
// signals bring the change back to the strip and the stack; a plain tab switch is the exception
// and updates both directly.
ReportsMenu::ReportsMenu(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"reportsMenu"_s, Untitled {}, parent)
    , m_state(&pageState<ReportsScreenState>(u"reportsScreenState"_s, context, this,
                                             [] { return std::make_unique<ReportsScreenState>(); }))
{
    // The home page builds its panes when first shown, so after a rebuild of the home page (a
    // new language) this screen may not stand again at once: the window keeps the open
    // reports meanwhile, and a sign-out closes them.
    if (!m_state->kept && context.window) {
        context.scope->listen(
            pageStateFamily<ReportsScreenState>(u"reportsScreenState"_s)(context.state.pageKey),
            context.window, [](const auto &, const auto &) {});
        m_state->kept = true;
    }
    m_state->ensureMenu(wReportes);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QWidget;
    auto *stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    stripColumn->setSpacing(0);
    m_bar = new QTabBar;
    m_bar->setObjectName(u"reportTabs"_s);
    m_bar->setTabsClosable(true);
    m_bar->setUsesScrollButtons(true);
    m_bar->setExpanding(false);
    m_bar->setDocumentMode(true);
    stripColumn->addWidget(m_bar);
    m_bar->installEventFilter(this);
    // The line under the selected tab; it slides to a tab chosen again.
    m_indicator = new QWidget(strip);
    m_indicator->setObjectName(u"tabIndicator"_s);
    m_indicator->setAutoFillBackground(true);
    QPalette p = m_indicator->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    m_indicator->setPalette(p);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(300);
    connect(m_animation, &QVariantAnimation::valueChanged, m_indicator,
            [this](const QVariant &v) { m_indicator->setGeometry(v.toRect()); });
    column->addWidget(strip);
    m_stack = new QStackedWidget;
    m_stack->setObjectName(u"reportPages"_s);
    column->addWidget(m_stack, 1);
    setBody(body);

    // Only a switch made by the user gets through. While m_syncing is set the strip is being
    // changed from the state, and writing its passing index back would lose the selection.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_syncing)
            return;
        m_state->select(index);
        showPage(index);
        moveIndicator(index, false);
    });
    connect(m_bar, &QTabBar::tabCloseRequested, this,
            [this](int index) { m_state->closeReportTab(index); });
    connect(m_state, &ReportsScreenState::tabsChanged, this, &ReportsMenu::showTabs);
    // The tabs themselves are unchanged here, so the strip only moves to the index, and the
    // indicator slides to show that the report was already open.
    connect(m_state, &ReportsScreenState::reselected, this, [this](int index) {
        m_syncing = true;
        m_bar->setCurrentIndex(index);
        m_syncing = false;
        showPage(index);
        moveIndicator(index, true);
    });
    connect(&ReportSelection::instance(), &ReportSelection::chosen, this, [this](const QString &r) {
        // This screen opens the route from the signal's argument, so the stored copy is thrown
        // away; otherwise the next screen built would open it again.
        ReportSelection::instance().takePending();
        openReport(r);
    });
    // The tabs kept from an earlier screen are shown first; only then is a report opened that was
    // chosen before this screen existed.
    showTabs();
    if (const std::optional<QString> pending = ReportSelection::instance().takePending())
        openReport(*pending);
}

// Puts the indicator back under the current tab after the strip is shown or resized, unless a
// slide is running. The event is only watched and goes on to the base class.
bool ReportsMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The tabs have their places once the strip is laid out.
    if (watched == m_bar && (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        && m_animation->state() != QAbstractAnimation::Running)
        QTimer::singleShot(0, this, [this] { moveIndicator(m_bar->currentIndex(), false); });
    return FeaturePage::eventFilter(watched, event);
}

ReportsMenu::~ReportsMenu()
{
    // The report pages belong to the tabs, which outlive this screen when it is built again.
    for (int i = 1; i < m_state->count(); ++i)
        if (QWidget *page = m_state->page(i); page && page->parent() == m_stack) {
            // Leaving the stack does not change the parent, so setParent(nullptr) is the step that
            // saves the page from being deleted with the stack. The parent check above leaves
            // alone a page that another screen has already taken over.
            m_stack->removeWidget(page);
            page->hide();
            page->setParent(nullptr);
        }
}

QWidget *ReportsMenu::currentReport() const
{
    return m_stack->currentWidget();
}

// Builds the scrollable page of cards. All groups get a card with its title, even when the user's
// rights leave it without tiles.
QWidget *ReportsMenu::buildMenuPage()
{
    m_tiles.clear();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"reportsMenuPage"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    // The six cards in reading order, as many to a row as the width holds.
    auto *grid = new QGridLayout(content);
    grid->setSpacing(12);
    const QList<ReportMenuEntry> entries = reportsMenuEntries(
        currentUserAccess(scope()), [this](const QString &r) { return mayOpenRoute(scope(), r); });
    // A card of 400 and a gap of 12 make 412. A window 1400 wide gives 1280 / 412 = 3 cards to a
    // row, no window gives 1200 / 412 = 2, and a narrow window still gets 1.
    const int perRow
        = std::max(1, (context().window ? context().window->width() - 120 : 1200) / 412);
    int i = 0;
    for (G g : {G::Accounts, G::BuyAndSell, G::Goods, G::Cheque, G::Visitory, G::ExpenseTracker}) {
        auto *card = new QFrame;
        card->setObjectName(u"reportCard%1"_s.arg(int(g)));
        card->setProperty("kvRole", u"card"_s);
        card->setFixedWidth(400);
        auto *cardColumn = new QVBoxLayout(card);
        auto *title = new QLabel(joined({wReportes, reportGroupWord(g)}));
        title->setObjectName(u"cardTitle"_s);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        cardColumn->addWidget(title);
        for (const ReportMenuEntry &e : entries) {
            if (e.group != g)
                continue;
            ReportMenuTile *tile = tileOf(e, card);
            // The entry is captured by value because the list it comes from is gone when the tile
            // is tapped.
            connect(tile, &ReportMenuTile::tapped, this, [this, e] { runEntry(e); });
            cardColumn->addWidget(tile);
            m_tiles.append(tile);
        }
        cardColumn->addStretch(1);
        grid->addWidget(card, i / perRow, i % perRow, Qt::AlignTop);
        ++i;
    }
    // The spare space goes to a row below the cards and a column beside them, so the cards stay
    // packed at the top. With six cards, three to a row, rows 0 and 1 are used and row 3
    // stretches.
    grid->setRowStretch(i / perRow + 1, 1);
    grid->setColumnStretch(perRow, 1);
    scroll->setWidget(content);
    return scroll;
}

// Rebuilds the strip and the stack from the state: on construction, on refresh and whenever a tab
// is added or closed. The report pages themselves are reused, and only the menu page is new.
void ReportsMenu::showTabs()
{
    // Removing and adding tabs makes the bar report changes of the current tab; the flag keeps
    // these from overwriting the state's selection.
    m_syncing = true;
    // The menu page is built anew for the signed-in user at every build.
    QWidget *menu = buildMenuPage();
    // Taking a widget out of the stack does not delete it, so the report pages can go back in
    // below.
    while (m_stack->count())
        m_stack->removeWidget(m_stack->widget(0));
    // Deleted later because the rebuild may have been started by a tap on one of the old page's
    // own tiles.
    if (m_menuPage)
        m_menuPage->deleteLater();
    m_stack->addWidget(menu);
    for (int i = 1; i < m_state->count(); ++i)
        if (QWidget *page = m_state->page(i))
            m_stack->addWidget(page);
    while (m_bar->count())
        m_bar->removeTab(0);
    for (int i = 0; i < m_state->count(); ++i) {
        // Named in the language now chosen: the tabs outlive a change of language.
        const QString title = i == 0 ? wReportes.str()
                                     : reportTabTitle(m_state->keys().at(i))
                                           .value_or(m_state->titles().at(i));
        m_bar->addTab(materialIcon(i == 0 ? 0xe871 : 0xe873), title);
        m_bar->setTabData(i, m_state->keys().at(i));
    }
    // The menu stays: its tab has no close button.
    m_bar->setTabButton(0, QTabBar::RightSide, nullptr);
    m_bar->setTabButton(0, QTabBar::LeftSide, nullptr);
    m_bar->setCurrentIndex(m_state->selected());
    // Must be set before showPage, which reads m_menuPage for index 0.
    m_menuPage = menu;
    showPage(m_state->selected());
    m_syncing = false;
    moveIndicator(m_state->selected(), false);
    // The tab rectangles may still change when the new strip is laid out, so the indicator is
    // placed once more afterwards, unless it is already sliding.
    QTimer::singleShot(0, this, [this] {
        if (m_animation->state() != QAbstractAnimation::Running)
            moveIndicator(m_bar->currentIndex(), false);
    });
}

// Finds the page by its widget and not by its position: a replaced page is added at the end of the
// stack, so stack and tab indexes can differ. A page that no longer exists leaves the view as it
// is.
void ReportsMenu::showPage(int index)
{
    QWidget *page = index == 0 ? m_menuPage.data() : m_state->page(index);
    if (!page)
        return;
    if (m_stack->indexOf(page) < 0) // a tab's page built anew
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

// Places the line under a tab, at once or as a slide from where it stands now.
void ReportsMenu::moveIndicator(int index, bool animate)
{
    const QRect tab = m_bar->tabRect(index);
    // The tab's rectangle is in the bar's coordinates and the line lives in the strip, hence the
    // mapping. For a tab 30 high at the top, bottomLeft is at y 29, so the line of height 3 starts
    // at 27 and ends on the tab's last pixel row.
    const QRect to(m_bar->mapTo(m_indicator->parentWidget(), tab.bottomLeft()) - QPoint(0, 2),
                   QSize(tab.width(), 3));
    // A slide still running would go on setting its own geometry over the new place.
    m_animation->stop();
    if (!animate) {
        m_indicator->setGeometry(to);
        m_indicator->raise();
        return;
    }
    m_animation->setStartValue(m_indicator->geometry());
    m_animation->setEndValue(to);
    m_indicator->raise();
    m_animation->start();
}

// Opens a route in a tab. An open tab is selected again, or gets a newly built page when `fresh`
// is set; otherwise a new tab is added. A route with neither a known title nor a label is not
// opened.
void ReportsMenu::openReport(const QString &route, const QString &label, bool fresh)
{
    std::optional<QString> title = reportTabTitle(route);
    if (!title && !label.isEmpty())
        title = label;
    if (!title)
        return;
    // The route name is the tab's key, so a route has at most one tab.
    const qsizetype at = m_state->keys().indexOf(route);
    if (at >= 0 && !fresh) {
        m_state->openReportTab(*title, route, nullptr);
        return;
    }
    // A page built anew beside the old one must not find the old one's state.
    QWidget *page = routePageFor(context(), route, at >= 0 ? ++m_state->pagesBuiltAnew : 0);
    // Leaves before any tab is touched, so a route that cannot be built keeps the old page in
    // place.
    if (!page)
        return;
    // Inside a tab the way back closes the tab rather than leaving the home page.
    if (auto *back = page->findChild<QToolButton *>(u"back"_s)) {
        // Removes all receivers of the button's click, the page's own way back included, so that
        // the click does nothing but close the tab.
        QObject::disconnect(back, &QToolButton::clicked, nullptr, nullptr);
        // Bound to the state and not to this screen, because the page may outlive the screen. The
        // index is looked up at the click, since closing other tabs shifts it; a missing key gives
        // -1, which closeReportTab ignores.
        connect(back, &QToolButton::clicked, m_state, [state = m_state, route] {
            state->closeReportTab(int(state->keys().indexOf(route)));
        });
    }
    if (at >= 0)
        m_state->replaceReportPage(int(at), page);
    else
        m_state->openReportTab(*title, route, page);
}

void ReportsMenu::runEntry(const ReportMenuEntry &entry)
{
    runSteps(entry);
}

// The entry is taken by value because the coroutine goes on after the caller's reference may have
// ended.
QCoro::Task<void> ReportsMenu::runSteps(ReportMenuEntry entry)
{
    // The screen may be rebuilt or closed while a picker is open, so it is checked again before
    // the tab is opened.
    const QPointer<ReportsMenu> self = this;
    if (entry.route.isEmpty())
        co_return;
    const bool go = co_await runStep(this, context().scope, entry);
    if (!go || !self)
        co_return;
    // The monthly statement and the income-and-expense list have no title of their own.
    self->openReport(entry.route, entry.label, entry.step == S::OpenFresh);
}

// Renews the menu page and the tab titles; the open reports are not loaded again.
void ReportsMenu::refresh()
{
    showTabs();
}

HomeMenuPanel::HomeMenuPanel(const PageContext &context, QWidget *parent)
    : QFrame(parent)
    , m_context(context)
{
    setObjectName(u"homeMenuPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 0, 15, 0);
    m_body = new QWidget;
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    rebuild();
}

// Switches between the top level (nullopt) and the entries of one group by building the list
// again.
void HomeMenuPanel::open(std::optional<ReportGroup> group)
{
    m_open = group;
    rebuild();
}

namespace {

// The tinted header of an open group; a click anywhere goes back.
class GroupHeader : public QFrame
{
public:
    GroupHeader(const QString &title, std::function<void()> back, QWidget *parent)
        : QFrame(parent)
        , m_back(std::move(back))
    {
        setObjectName(u"panelHeader"_s);
        setAutoFillBackground(true);
        QPalette p = palette();
        QColor tint = p.color(QPalette::Highlight);
        tint.setAlpha(40);
        p.setColor(QPalette::Window, tint);
        setPalette(p);
        setCursor(Qt::PointingHandCursor);
        // Without focus the header would get no key events, and the keyboard way back would not
        // work.
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        auto *arrow = new QLabel;
        // The arrow points back in the reading direction.
        arrow->setPixmap(
            materialIcon(layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4).pixmap(22, 22));
        auto *label = new QLabel(title);
        label->setObjectName(u"panelHeaderTitle"_s);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto *mark = new QLabel;
        mark->setPixmap(materialIcon(0xe2c8).pixmap(22, 22));
        row->addWidget(arrow);
        row->addWidget(label, 1);
        row->addWidget(mark);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Goes back only when the button is released over the header, so dragging off it cancels
        // the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_back();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space) {
            // Returns without calling the base class, so the key counts as handled and does not
            // travel on to the parent.
            m_back();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_back;
};

} // namespace

// Builds the panel's list anew for the group in m_open. The old widgets are deleted later, since
// the call can follow from an action on one of them.
void HomeMenuPanel::rebuild()
{
    QLayout *layout = m_body->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        // takeAt hands over the layout item, so it is deleted here. The stretch is an item without
        // a widget and goes the same way, which keeps stretches from piling up over rebuilds.
        delete item;
    }
    m_tiles.clear();
    m_header = nullptr;
    if (m_open) {
        // The way back waits for the event loop, so the header has finished handling its click
        // before the rebuild discards it.
        m_header = new GroupHeader(
            joined({wReportes, reportGroupWord(*m_open)}),
            [this] { QTimer::singleShot(0, this, [this] { open({}); }); }, m_body);
        layout->addWidget(m_header);
    }
    ProviderContainer *scope = m_context.scope;
    const QList<ReportMenuEntry> entries = reportsPanelEntries(
        currentUserAccess(*scope), [scope](const QString &r) { return mayOpenRoute(*scope, r); },
        m_open);
    for (const ReportMenuEntry &e : entries) {
        ReportMenuTile *tile = tileOf(e, m_body);
        connect(tile, &ReportMenuTile::tapped, this, [this, e] { runEntry(e); });
        layout->addWidget(tile);
        m_tiles.append(tile);
    }
    // The cast holds because the constructor gives m_body a QVBoxLayout; another kind of layout
    // there would break it.
    static_cast<QVBoxLayout *>(layout)->addStretch(1);
}

// Opening a group stays within the panel and runs no step; the other entries go through runSteps.
void HomeMenuPanel::runEntry(const ReportMenuEntry &entry)
{
    if (entry.step == S::OpenGroup) {
        // After the tap's own handling: the tile goes with the list it stands in.
        QTimer::singleShot(0, this, [this, g = entry.group] { open(g); });
        return;
    }
    runSteps(entry);
}

// Runs the same steps as the reports screen but ends on the router, so the report opens as a page
// of its own and the entry's label is not passed on.
QCoro::Task<void> HomeMenuPanel::runSteps(ReportMenuEntry entry)
{
    const QPointer<HomeMenuPanel> self = this;
    if (entry.route.isEmpty())
        co_return;
    const bool go = co_await runStep(this, m_context.scope, entry);
    // The panel may have been destroyed during a picker. `self` is tested before m_context because
    // the context is a member of the panel.
    if (!go || !self || !m_context.router)
        co_return;
    m_context.router->pushNamed(entry.route);
}

} // namespace kv
