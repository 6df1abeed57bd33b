/*
 * Builds the two tables that tie the reports to the rest of the program: one of routes, one of
 * home page panes. Each route entry joins a route with an access rule, a description of the screen
 * as a name with arguments, and a factory that makes the page from a PageContext. A pane entry
 * joins a text key with a factory alone, so no access rule is stated there. Both functions only
 * return data; a widget comes into being when a caller runs its factory.
 */
#include "features/reports/reports_routes.h"

#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/finance/inout/inout_list.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/cardex_report.h"
#include "features/reports/daily_history.h"
#include "features/reports/db_log_report.h"
#include "features/reports/monthly_report.h"
#include "features/reports/order_items_reports.h"
#include "features/reports/orders_report.h"
#include "features/reports/reports_menu.h"
#include "features/reports/statistics_panel.h"
#include "features/reports/statistics_report.h"
#include "features/reports/stock_report.h"
#include "features/routes.h"
#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/menu_tile.h"
#include "models/product.h"

#include <QPointer>

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Assembles the list in one expression. Every entry is declared with NoValue, so none of these
// reports takes a value from its route and the lambdas leave that argument unnamed. The access
// rule comes in two forms: asking() around a transaction type and the Act needed on it, or a
// lambda that lists roles.
RouteDeclarations reportRoutes()
{
    using T = TransType;
    // Designated initializers have to follow the order in which the fields are declared, so a new
    // entry must keep route, path, access, screen, page. A field that is left out, as path is in
    // most entries, takes its default.
    return {
        declareRoute<NoValue>({
            .route = routes::reportTrans,
            .access = asking<NoValue>(rights({{T::Customer, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    // The screen is named by a string that matches the class built in .page below.
                    // The compiler does not compare the two, so renaming the class means changing
                    // the string by hand.
                    return opens(u"AccountTurnoverReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new AccountTurnoverReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportLogTrans,
            .access =
                [](NoValue) {
                    // Asks for a role, not for a right on a transaction type, so a user's Customer
                    // or Product rights play no part in this rule.
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"DatabaseLogReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new DatabaseLogReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::orderItemsReport,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    // The view argument tells this screen from the added-up one below: "line"
                    // here, "aggregated" there. Both ask for the same Product right.
                    return opens(u"OrderItemsReportPage"_s,
                                 {{u"standAlone"_s, true}, {u"view"_s, u"line"_s}});
                },
            .page = [](const PageContext &c, NoValue) { return new OrderItemsReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::orderItemsAggReport,
            .path = u"/OrderItemsAggReport"_s,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    // The one entry that sets .path itself. Screen name, view argument and page
                    // class all differ from the line report's, so they have to be kept in step
                    // with each other.
                    return opens(u"OrderItemsAggReportPage"_s,
                                 {{u"standAlone"_s, true}, {u"view"_s, u"aggregated"_s}});
                },
            .page = [](const PageContext &c, NoValue) { return new OrderItemsAggReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::ordersReport,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    // Needs Product at FULL, the same rule as both order item reports, the cardex
                    // and the stock report.
                    return opens(u"OrdersReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new OrdersReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::chequeRecReport,
            .access = asking<NoValue>(rights({{T::ChequeRec, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"ChequeRecReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                // This constructor is given the parent beside the context, while most pages here
                // are built from the context alone.
                return new ChequeRecReportPage(context, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::chequePayReport,
            // The managers by their role, anyone else with the paid cheques' right.
            .access = asking<NoValue>(rights({{T::ChequePay, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"ChequePayReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                // Built with two arguments like the received cheques' page; the right differs,
                // ChequePay in place of ChequeRec.
                return new ChequePayReportPage(context, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::reportCardex,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"CardexReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new CardexReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportStock,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"StockReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new StockReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportHistory,
            .access = asking<NoValue>(rights({{T::Flags, Act::Read, true}})),
            .screen =
                [](NoValue, bool) {
                    // The rule above rests on Act::Read, where the other entries based on rights
                    // ask for Act::FULL, and it is the one that passes a third value.
                    return opens(u"DailyHistoryReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new DailyHistoryReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportInOut,
            .access =
                [](NoValue) {
                    // The widest role list in the table: VISITOR is accepted here, while the log,
                    // statistics and monthly reports name ADMIN and MANAGER only.
                    return roles({AppRoles::VISITOR, AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"InOutReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new InOutReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportStatistics,
            .access =
                [](NoValue) {
                    // The same two roles as the log report. The screen that follows is opened by
                    // name alone, with no standAlone argument, and the monthly account report is
                    // declared the same way.
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen = [](NoValue, bool) { return opens(u"StatisticsReportPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new StatisticsReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportAccountMonthly,
            .access =
                [](NoValue) {
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen = [](NoValue, bool) { return opens(u"MonthlyAccountReportPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new MonthlyAccountReportPage(c); },
        }),
    };
}

// Gives each pane key its factory. The keys are plain strings, so a lookup has to spell them
// exactly as they stand here.
HomePaneDeclarations reportPanes()
{
    // Each lambda spells out QWidget * as its return type, so the factories share one signature
    // though they build different classes. The two statistics keys build the same StatisticsPanel
    // and differ only in the flag, false for the panel and true for the grid.
    return {
        {u"reportForm"_s, [](const PageContext &c) -> QWidget * { return new ReportsMenu(c); }},
        {u"reportsPanel"_s,
         [](const PageContext &c) -> QWidget * { return new HomeMenuPanel(c, c.parent); }},
        {u"statisticsPanel"_s,
         [](const PageContext &c) -> QWidget * { return new StatisticsPanel(c, false, c.parent); }},
        {u"statisticsGridPanel"_s,
         [](const PageContext &c) -> QWidget * { return new StatisticsPanel(c, true, c.parent); }},
    };
}

} // namespace kv
