#include "features/reports/reports_routes.h"

#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/reports/statistics_report.h"
#include "features/routes.h"
#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/menu_tile.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations reportRoutes()
{
    using T = TransType;
    return {
        declareRoute<NoValue>({
            .route = routes::reportTrans,
            .access = asking<NoValue>(rights({{T::Customer, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"AccountTurnoverReportPage"_s, {{u"standAlone"_s, true}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::reportLogTrans,
            .access =
                [](NoValue) {
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"DatabaseLogReportPage"_s, {{u"standAlone"_s, true}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::orderItemsReport,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"OrderItemsReportPage"_s,
                                 {{u"standAlone"_s, true}, {u"view"_s, u"line"_s}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::orderItemsAggReport,
            .path = u"/OrderItemsAggReport"_s,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"OrderItemsAggReportPage"_s,
                                 {{u"standAlone"_s, true}, {u"view"_s, u"aggregated"_s}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::ordersReport,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"OrdersReportPage"_s, {{u"standAlone"_s, true}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::chequeRecReport,
            .access = asking<NoValue>(rights({{T::ChequeRec, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"ChequeRecReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                return new ChequeRecReportPage(context, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::chequePayReport,
            .access =
                [](NoValue) {
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"ChequePayReportPage"_s, {{u"standAlone"_s, true}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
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
        }),
        declareRoute<NoValue>({
            .route = routes::reportStock,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"StockReportPage"_s, {{u"standAlone"_s, true}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::reportHistory,
            .access = asking<NoValue>(rights({{T::Flags, Act::Read, true}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"DailyHistoryReportPage"_s, {{u"standAlone"_s, true}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::reportInOut,
            .access =
                [](NoValue) {
                    return roles({AppRoles::VISITOR, AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"InOutReportPage"_s, {{u"standAlone"_s, true}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::reportStatistics,
            .access =
                [](NoValue) {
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
        }),
    };
}

namespace {

// The reports beside the home page: the entries of the reports built so far, each opening its
// route.
QWidget *reportsPane(const PageContext &context)
{
    auto *pane = new QWidget(context.parent);
    pane->setObjectName(u"reportsPane"_s);
    auto *column = new QVBoxLayout(pane);
    MenuTile::Options statistics;
    statistics.title = Tr {u"ئامار"_s, u"آمار"_s, u"Statistics"_s};
    statistics.icon = materialIcon(0xe6c4); // bar chart
    statistics.direction = pane->layoutDirection();
    auto *tile = new MenuTile(statistics, pane);
    tile->setObjectName(u"reportStatisticsTile"_s);
    QObject::connect(tile, &MenuTile::tapped, pane, [router = context.router] {
        if (router)
            pushRoute(*router, routes::reportStatistics);
    });
    column->addWidget(tile);
    column->addStretch(1);
    return pane;
}

} // namespace

HomePaneDeclarations reportPanes()
{
    return {{u"reportForm"_s, &reportsPane}};
}

} // namespace kv
