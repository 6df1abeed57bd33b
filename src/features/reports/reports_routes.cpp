#include "features/reports/reports_routes.h"

#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/finance/inout/inout_list.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/cardex_report.h"
#include "features/reports/db_log_report.h"
#include "features/reports/monthly_report.h"
#include "features/reports/order_items_reports.h"
#include "features/reports/orders_report.h"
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
            .page = [](const PageContext &c, NoValue) { return new AccountTurnoverReportPage(c); },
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
            .page = [](const PageContext &c, NoValue) { return new DatabaseLogReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::orderItemsReport,
            .access = asking<NoValue>(rights({{T::Product, Act::FULL}})),
            .screen =
                [](NoValue, bool) {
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
            .page = [](const PageContext &c, NoValue) { return new InOutReportPage(c); },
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
            .page = [](const PageContext &c, NoValue) { return new MonthlyAccountReportPage(c); },
        }),
    };
}

namespace {

// The cardex from the reports asks for its product first; none chosen opens nothing.
QCoro::Task<void> openCardexOfPickedProduct(QPointer<QWidget> over, ProviderContainer *scope,
                                            QPointer<Router> router)
{
    if (!scope)
        co_return;
    const FeatureServices services = scope->read(featureServicesProvider);
    if (!services.pickProduct)
        co_return;
    const std::optional<Product> chosen = co_await services.pickProduct(over);
    if (!chosen || !router)
        co_return;
    scope->notifier(cardexFilterProvider)->value.productRef = chosen->id;
    pushRoute(*router, routes::reportCardex);
}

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
    const auto addTile = [&](const QString &name, const Tr &title, char32_t icon,
                             const Route<NoValue> &route) {
        MenuTile::Options o;
        o.title = title;
        o.icon = materialIcon(icon);
        o.direction = pane->layoutDirection();
        auto *entry = new MenuTile(o, pane);
        entry->setObjectName(name);
        QObject::connect(entry, &MenuTile::tapped, pane, [router = context.router, route] {
            if (router)
                pushRoute(*router, route);
        });
        column->addWidget(entry);
    };
    addTile(u"ordersReportTile"_s,
            Tr {u"ڕاپۆرتی وەسڵه کان ، قازانج و زەرەر"_s, u"گزارش فاکتور ، سود و زیان"_s,
                u"Profit & Loss Report"_s},
            0xe8b0, routes::ordersReport); // receipt
    addTile(u"orderItemsReportTile"_s,
            Tr {u"ڕاپۆرت کڕین و فرۆش"_s, u"گزارش خرید و فروش"_s, u"Report Buy and Sell"_s},
            0xe896, routes::orderItemsReport); // list
    addTile(u"orderItemsAggReportTile"_s,
            Tr {u"ڕاپۆرت کڕین و فرۆش تجمیع"_s, u"گزارش خرید و فروش تجمیع"_s,
                u"Report Buy and Sell aggregation"_s},
            0xe8ef, routes::orderItemsAggReport); // grouped list
    addTile(u"reportStockTile"_s, Tr {u"ڕاپۆرت بون"_s, u"گزارش موجودی"_s, u"Report Stock"_s},
            0xe179, routes::reportStock); // inventory
    addTile(u"chequeRecReportTile"_s,
            Tr {u"ڕاپۆرتی چەکی وەرگیراو"_s, u"گزارش چکهای دریافتی"_s, u"Report Cheque Recs"_s},
            0xe8a1, routes::chequeRecReport); // payments
    addTile(u"chequePayReportTile"_s,
            Tr {u"ڕاپۆرتی چەکی پێدان"_s, u"گزارش چکهای پرداختی"_s, u"Report Cheque Pays"_s},
            0xe227, routes::chequePayReport); // money
    {
        MenuTile::Options o;
        o.title = Tr {u"ڕاپۆرت کارتی کاڵا"_s, u"گزارش کاردکس"_s, u"Report Cardex"_s};
        o.icon = materialIcon(0xe1db); // storage
        o.direction = pane->layoutDirection();
        auto *entry = new MenuTile(o, pane);
        entry->setObjectName(u"reportCardexTile"_s);
        QObject::connect(entry, &MenuTile::tapped, pane,
                         [pane, scope = context.scope, router = QPointer<Router>(context.router)] {
                             openCardexOfPickedProduct(pane, scope, router);
                         });
        column->addWidget(entry);
    }
    column->addStretch(1);
    return pane;
}

} // namespace

HomePaneDeclarations reportPanes()
{
    return {{u"reportForm"_s, &reportsPane}};
}

} // namespace kv
