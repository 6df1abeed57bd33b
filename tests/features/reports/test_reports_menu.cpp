// The report menus and the dashboard's statistics: the entries of the wide cards and of the
// narrow list over roles, rights and edition (each also asking its route), the tabs of open
// reports (opened once, chosen again, closed to the last), the turnover presets of the
// account pickers, the drill-down of the narrow list, the statistics tiles over role, rights,
// edition and All, what each tile opens and who may follow it, and a Refresh that fails.

#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/statistics_loader.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/reports/reports_menu.h"
#include "features/reports/reports_routes.h"
#include "features/reports/statistics_panel.h"
#include "features/shared_providers.h"
#include "features/visits/visit_data.h"
#include "models/account_doc.h"
#include "models/connection_state.h"
#include "models/enum_names.h"
#include "models/info_type.h"
#include "models/user.h"
#include "test_paths.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_menu_tile.h"
#include "widgets/wait_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using Rights = QList<std::pair<TransType, Act>>;
using T = TransType;

// Answers whether a user may open a route by its name. The route declarations are built once, on
// the first call, and shared by the later ones, while the user is copied into the returned
// function, which may therefore outlive the argument.
RouteAllowed allowedFor(const UserAccess &user)
{
    static const RouteDeclarations routes = reportRoutes();
    return [user](const QString &r) { return mayOpen(routeAccess(routes, r), user); };
}

// The names keep the order of the entries, so the comparisons below check the order of a menu as
// well as its content.
QStringList namesOf(const QList<ReportMenuEntry> &entries)
{
    QStringList out;
    for (const ReportMenuEntry &e : entries)
        out << e.name;
    return out;
}

// The 15 entries an administrator gets on the wide cards, in their order. Cases for other roles
// are cut from this list or written out beside it, and the tab test takes its size as the number
// of tiles, so a new report has to be added here at its place.
const QStringList everyWideEntry
    = {u"reportTransCustomerTile"_s,  u"reportTransTile"_s,     u"reportHistoryTile"_s,
       u"reportAccountMonthlyTile"_s, u"ordersReportTile"_s,    u"orderItemsReportTile"_s,
       u"orderItemsAggReportTile"_s,  u"reportCardexTile"_s,    u"reportStockTile"_s,
       u"contrastNegativeTile"_s,     u"chequeRecReportTile"_s, u"chequePayReportTile"_s,
       u"reportVisitTile"_s,          u"reportTrackingTile"_s,  u"reportInOutTile"_s};

// The object name of a group's tile is made from the number of its enum value: a group with the
// value 2 is reportGroup2Tile. Reordering the enum changes these names.
QString group(ReportGroup g)
{
    return u"reportGroup%1Tile"_s.arg(int(g));
}

// One statistics figure as the panel receives it. The label is the bare enum name and not a
// translated text, so a tile that showed the stored label would fail the language test further
// down. A value of 0 and visible = false are the two ways a case asks for a tile to be left out.
StatisticsItem figure(InfoType kind, double value = 5, bool visible = true)
{
    StatisticsItem item;
    item.kind = kind;
    item.value = value;
    item.valueStr = QString::number(value);
    item.count = 1;
    item.label = enumName(kind);
    item.visible = visible;
    return item;
}

// The file name ends in the edition code of the current profile, so the profile has to be switched
// before this is called. The folder is created when it is not there yet.
QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

} // namespace

// The cases about entries and tiles call plain functions with a made-up user; the others show the
// real widgets in a window of a chosen width. The profile, the statistics list, the report
// selection, the current user and the reachable flag live outside the fixtures, so a test that
// changes one of them has to leave it fit for the next.
class TestReportsMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::useProfile(u"fa"_s); }

    void wideEntriesOverRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("admin") << int(AppRoles::ADMIN) << Rights {} << everyWideEntry;
        // The negative lookahead keeps the names that do not begin with reportHistory, which
        // leaves 14 of the 15 in their order.
        QTest::newRow("manager: no daily history without the right")
            << int(AppRoles::MANAGER) << Rights {}
            << QStringList(everyWideEntry).filter(QRegularExpression(u"^(?!reportHistory)"_s));
        QTest::newRow("customer without rights: no entry")
            << int(AppRoles::CUSTOMER) << Rights {} << QStringList {};
        QTest::newRow("visitor") << int(AppRoles::VISITOR) << Rights {}
                                 << QStringList {u"reportVisitTile"_s, u"reportTrackingTile"_s,
                                                 u"reportInOutTile"_s};
        // The product right alone brings the three order reports and the three goods reports.
        // Customer reports, cheques and visits stay away.
        QTest::newRow("seller with the products")
            << int(AppRoles::SELLER) << Rights {{T::Product, Act::FULL}}
            << QStringList {u"ordersReportTile"_s,        u"orderItemsReportTile"_s,
                            u"orderItemsAggReportTile"_s, u"reportCardexTile"_s,
                            u"reportStockTile"_s,         u"contrastNegativeTile"_s};
        // The cards keep the paid cheques to the managers whatever the rights.
        QTest::newRow("seller with both cheques")
            << int(AppRoles::SELLER)
            << Rights {{T::ChequeRec, Act::FULL}, {T::ChequePay, Act::FULL}}
            << QStringList {u"chequeRecReportTile"_s};
        // Each right adds its own entry: the customers bring the customer turnover, and reading
        // Flags brings the daily history, as it does for a manager.
        QTest::newRow("storekeeper with the customers and the history")
            << int(AppRoles::STOREKEEPER)
            << Rights {{T::Customer, Act::FULL}, {T::Flags, Act::Read}}
            << QStringList {u"reportTransCustomerTile"_s, u"reportHistoryTile"_s};
    }
    void wideEntriesOverRoles()
    {
        QFETCH(int, role);
        QFETCH(Rights, rights);
        QFETCH(QStringList, expected);
        // The same user goes in twice, once for the menu's own rules and once inside the route
        // check. An entry has to pass both, so a case also fails when the two disagree.
        const UserAccess user = test::accessOf(u"fa"_s, AppRoles(role), rights);
        QCOMPARE(namesOf(reportsMenuEntries(user, allowedFor(user))), expected);
    }

    // A user offered no entry still sees the six cards, each under its title, in their order.
    void theCardsStandWithoutEntries()
    {
        // A customer has no wide entry without rights, so the window, wide enough for the cards,
        // shows them empty.
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::CUSTOMER); };
        test::FeatureFixture f(services, 1400);
        auto *menu = f.show(new ReportsMenu(f.context()));
        QVERIFY(menu->tiles().isEmpty());
        // The tiles are also searched for in the widget tree, since a tile left there but missing
        // from the list would still be seen by the user.
        QVERIFY(menu->findChildren<ReportMenuTile *>().isEmpty());
        QStringList titles;
        // The cards are found by their numbered names, reportCard0 to reportCard5, so the titles
        // are collected in card order and can be compared with the fixed list.
        for (int g = 0; g < 6; ++g) {
            auto *card = menu->findChild<QFrame *>(u"reportCard%1"_s.arg(g));
            QVERIFY(card && card->isVisible());
            titles << card->findChild<QLabel *>(u"cardTitle"_s)->text();
        }
        QCOMPARE(
            titles,
            (QStringList {u"گزارشات حسابها"_s, u"گزارشات خرید و فروش"_s, u"گزارشات کالا"_s,
                          u"گزارشات چک ها"_s, u"گزارشات ویزیتوری"_s, u"گزارشات هزینه و درآمد"_s}));
    }

    void anEntryNeedsItsRouteToo()
    {
        const UserAccess visitor = test::accessOf(u"fa"_s, AppRoles::VISITOR);
        // A visitor is offered visits, tracking and income with expense. Refusing the one route
        // reportVisit must drop exactly its entry and leave the other two in place.
        const RouteAllowed noVisits = [](const QString &r) { return r != u"reportVisit"_s; };
        QCOMPARE(namesOf(reportsMenuEntries(visitor, noVisits)),
                 (QStringList {u"reportTrackingTile"_s, u"reportInOutTile"_s}));
        const RouteAllowed nothing = [](const QString &) { return false; };
        const UserAccess admin = test::accessOf(u"fa"_s, AppRoles::ADMIN);
        // Only the entry that opens no report stays.
        QCOMPARE(namesOf(reportsMenuEntries(admin, nothing)),
                 QStringList {u"contrastNegativeTile"_s});
    }

    void narrowEntriesOverRoles_data()
    {
        // The narrow list depends on more than the wide cards do: on the edition, and on the group
        // that is open. The expected names are either those of the top level or those inside one
        // group.
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("role");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<int>("open"); // -1: the top level
        QTest::addColumn<QStringList>("expected");
        using G = ReportGroup;
        // Nine entries: three reports that stand alone, five groups in place of the reports they
        // hold, and the monthly statement at the end.
        QTest::newRow("admin, top")
            << u"fa"_s << int(AppRoles::ADMIN) << Rights {} << -1
            << QStringList {u"reportTransCustomerTile"_s, u"reportTransTile"_s,
                            u"reportHistoryTile"_s,       group(G::Goods),
                            group(G::BuyAndSell),         group(G::Cheque),
                            group(G::Visitory),           group(G::ExpenseTracker),
                            u"reportAccountMonthlyTile"_s};
        QTest::newRow("kurdish edition: no cheque group")
            << u"ku"_s << int(AppRoles::ADMIN) << Rights {} << -1
            << QStringList {u"reportTransCustomerTile"_s, u"reportTransTile"_s,
                            u"reportHistoryTile"_s,       group(G::Goods),
                            group(G::BuyAndSell),         group(G::Visitory),
                            group(G::ExpenseTracker),     u"reportAccountMonthlyTile"_s};
        // His orders on top; the monthly statement only for the roles its route admits.
        QTest::newRow("customer") << u"fa"_s << int(AppRoles::CUSTOMER) << Rights {} << -1
                                  << QStringList {u"ordersTile"_s};
        // With a group open the list holds that group's reports and nothing of the top level.
        QTest::newRow("goods") << u"fa"_s << int(AppRoles::MANAGER) << Rights {} << int(G::Goods)
                               << QStringList {u"reportCardexTile"_s, u"reportStockTile"_s,
                                               u"contrastNegativeTile"_s};
        // Here the narrow list differs from the wide cards: the same seller with the same two
        // rights gets the paid cheques too, while the cards offer him the received ones alone.
        QTest::newRow("non-manager with the paid cheques")
            << u"fa"_s << int(AppRoles::SELLER)
            << Rights {{T::ChequeRec, Act::FULL}, {T::ChequePay, Act::FULL}} << int(G::Cheque)
            << QStringList {u"chequeRecReportTile"_s, u"chequePayReportTile"_s};
        // The statement keeps to the managers, whatever other rights the user holds.
        QTest::newRow("seller with the customers: no monthly statement")
            << u"fa"_s << int(AppRoles::SELLER) << Rights {{T::Customer, Act::FULL}} << -1
            << QStringList {u"reportTransCustomerTile"_s};
        // The three reports a visitor has on the wide cards stand behind two groups here, and
        // groups that hold nothing for him are left out.
        QTest::newRow("visitor's groups")
            << u"fa"_s << int(AppRoles::VISITOR) << Rights {} << -1
            << QStringList {group(G::Visitory), group(G::ExpenseTracker)};
    }
    void narrowEntriesOverRoles()
    {
        QFETCH(QString, edition);
        QFETCH(int, role);
        QFETCH(Rights, rights);
        QFETCH(int, open);
        QFETCH(QStringList, expected);
        const UserAccess user = test::accessOf(edition, AppRoles(role), rights);
        // A column cannot hold "no group" as a plain number, so -1 stands for it and becomes an
        // empty optional. Other values are cast back to the group.
        const std::optional<ReportGroup> group
            = open < 0 ? std::nullopt : std::optional(ReportGroup(open));
        QCOMPARE(namesOf(reportsPanelEntries(user, allowedFor(user), group)), expected);
    }

    void tabsOpenOnceAndCloseToTheLast()
    {
        ReportsScreenState state;
        // The menu takes tab 0 under the key "report", which is why the first report opened below
        // gets index 1.
        state.ensureMenu(u"Reportes"_s);
        QSignalSpy again(&state, &ReportsScreenState::reselected);
        // The pages have no parent when they are handed over. Once in a tab they belong to the
        // state, which also has to dispose of a page it does not use, as the fourth one shows.
        auto *a = new QWidget;
        auto *b = new QWidget;
        auto *c = new QWidget;
        QCOMPARE(state.openReportTab(u"A"_s, u"reportStock"_s, a), 1);
        QCOMPARE(state.openReportTab(u"B"_s, u"ordersReport"_s, b), 2);
        QCOMPARE(state.openReportTab(u"C"_s, u"reportVisit"_s, c), 3);
        // Chosen again: its tab, no new page.
        QPointer<QWidget> dropped = new QWidget;
        // The key decides and not the title: reportStock is open already, so its index 1 comes
        // back, the signal is sent once, the title stays "A" and the page offered is deleted. The
        // deletion may come in a later event turn, hence the polling check.
        QCOMPARE(state.openReportTab(u"A again"_s, u"reportStock"_s, dropped), 1);
        QCOMPARE(again.count(), 1);
        QCOMPARE(state.count(), 4);
        QCOMPARE(state.titles().at(1), u"A"_s);
        QTRY_VERIFY(!dropped);
        // Closing the second report selects the last tab, not a neighbour.
        state.closeReportTab(2);
        QCOMPARE(state.keys(), (QStringList {u"report"_s, u"reportStock"_s, u"reportVisit"_s}));
        QCOMPARE(state.selected(), 2);
        state.closeReportTab(2);
        QCOMPARE(state.selected(), 1);
        state.closeReportTab(0); // the menu stays
        QCOMPARE(state.count(), 2);
    }

    void turnoverPresets()
    {
        test::FeatureFixture f;
        FilterHolder<TransListFilter> *holder = f.scope->read(accountTurnoverFilterProvider);
        // A page other than 1 is set first, so that the test can tell whether the preset goes back
        // to the start of the list.
        holder->value.page = 4;
        QSignalSpy told(holder, &NotifierBase::changed);
        // The reference -3 marks the cash entry of the account picker and is not a real account.
        // The preset therefore leaves accountRef at 0 and the name empty, and narrows the turnover
        // by the excluded codings and the document types instead.
        presetTurnoverForAccount(*f.scope, createAccount(-3, u"cash + Account"_s));
        const TransListFilter cash = holder->value;
        QCOMPARE(cash.page, 1);
        QCOMPARE(cash.codingRefNots, (QList<qint64> {1102, 1101, 1104, 2101, 7202}));
        QCOMPARE(cash.typerefs,
                 (QList<TransType> {T::CashPayDoc, T::CashRecDoc, T::CardPayDoc, T::CardRecDoc,
                                    T::FishPayDoc, T::FishRecDoc, T::FishPay, T::FishRec,
                                    T::CashPay, T::CashRec, T::CardPay, T::CardRec}));
        QCOMPARE(cash.accountRef, 0);
        QVERIFY(cash.accountName.isEmpty());
        // An ordinary account goes into the filter by reference and name. The two lists from the
        // cash preset have to be emptied, or the turnover of account 41 would stay limited to cash
        // documents.
        presetTurnoverForAccount(*f.scope, createAccount(41, u"Cab Traders"_s));
        QCOMPARE(holder->value.accountRef, 41);
        QCOMPARE(holder->value.accountName, u"Cab Traders"_s);
        QVERIFY(holder->value.codingRefNots.isEmpty() && holder->value.typerefs.isEmpty());
        // Each preset is told, so that an open turnover loads again.
        QCOMPARE(told.count(), 2);
    }

    void chosenReportsOpenAsTabs()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1400);
        auto *menu = f.show(new ReportsMenu(f.context()));
        test::letTurnsPass(); // the turns in which a second tab would open
        QCOMPARE(menu->state()->count(), 1);
        // The menu's tab has no close button, in line with the state, which ignores a request to
        // close tab 0.
        QCOMPARE(menu->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
        QCOMPARE(menu->tiles().size(), everyWideEntry.size());

        ReportSelection::instance().choose(u"invoice"_s); // no tab of its own
        QCOMPARE(menu->state()->count(), 1);
        // A chosen report opens within the call itself, so the count and the current tab are
        // compared at once, without waiting for an event turn.
        ReportSelection::instance().choose(u"reportStock"_s);
        QCOMPARE(menu->state()->count(), 2);
        QCOMPARE(menu->tabBar()->currentIndex(), 1);
        QCOMPARE(menu->state()->titles().at(1), u"گزارش موجودی"_s);
        // The style decides on which side a tab bar puts its close button, so either side will do.
        QVERIFY(menu->tabBar()->tabButton(1, QTabBar::RightSide)
                || menu->tabBar()->tabButton(1, QTabBar::LeftSide));
        // The page is remembered so that the second choice can be shown to bring back this very
        // widget and not a new one of the same kind.
        QWidget *stock = menu->currentReport();
        QVERIFY(stock && stock->objectName() != u"reportsMenuPage"_s);

        // Chosen again after the menu was shown: the same page, the strip slides to it.
        menu->tabBar()->setCurrentIndex(0);
        QCOMPARE(menu->currentReport()->objectName(), u"reportsMenuPage"_s);
        ReportSelection::instance().choose(u"reportStock"_s);
        QCOMPARE(menu->state()->count(), 2);
        QCOMPARE(menu->currentReport(), stock);
        // These two checks follow the choice with no event turn between them, so the slide of 300
        // ms is still under way when its state is read.
        QCOMPARE(menu->stripAnimation()->duration(), 300);
        QCOMPARE(menu->stripAnimation()->state(), QAbstractAnimation::Running);

        // An entry of the cards opens its tab; the monthly statement takes its label.
        for (ReportMenuTile *tile : menu->tiles())
            if (tile->objectName() == u"reportAccountMonthlyTile"_s)
                QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QTRY_COMPARE(menu->state()->count(), 3);
        QCOMPARE(menu->state()->keys().last(), u"reportAccountMonthly"_s);
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            f.window->setLayoutDirection(Qt::RightToLeft);
            // The menu is refreshed after the profile has changed, and the event turns let the new
            // texts be laid out before the window is grabbed and measured.
            menu->refresh();
            menu->tabBar()->setCurrentIndex(0);
            test::letTurnsPass();
            QVERIFY(f.window->grab().save(shotPath(u"reports_menu_tabs"_s)));
            // Every label of the cards whole, however long its language makes it.
            KV_VERIFY_LOOK(menu->currentReport());
        }
        test::useProfile(u"fa"_s);

        // Closed, it opens anew when chosen again.
        menu->state()->closeReportTab(1);
        QCOMPARE(menu->state()->count(), 2);
        ReportSelection::instance().choose(u"reportStock"_s);
        QCOMPARE(menu->state()->count(), 3);
        QCOMPARE(menu->tabBar()->currentIndex(), 2);
    }

    // The cheque, visit and tracking reports open from their first filter: the visit and
    // tracking lists, which other screens narrow (the visitor map to one person's tracks), are
    // put back before the report opens from either menu, and an open cheque tab chosen again
    // shows a page built anew, not the one the user had narrowed.
    void freshReportsStartFromTheirFirstFilter()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1400);
        // The fixture's routes lack the tracking report, which the narrow list pushes at the end
        // of this test. The router is replaced before the context is taken, so both menus work
        // with the new one.
        QList<RouteDef> routes = test::fixtureRoutes();
        routes.append({u"reportTracking"_s, u"/reportTracking"_s});
        f.router = std::make_unique<Router>(routes);
        f.router->go(u"/"_s);
        ProviderContainer &scope = *f.context().scope;
        // Puts both filters in the state another screen might leave behind. The values are written
        // straight into the holders, and the function is called again before the narrow list is
        // tried, because the first part has reset them by then.
        const auto narrow = [&scope] {
            scope.notifier(visitListFilterProvider)->value.customerRef = 5;
            scope.notifier(visitListFilterProvider)->value.contain = u"Kawa"_s;
            scope.notifier(trackingFilterProvider)->value.accountRef = 7;
            scope.notifier(trackingFilterProvider)->value.page = 3;
        };
        // An unknown name gives an empty entry. The checks after runEntry would then fail, since
        // no filter would be reset and no report opened.
        const auto entryNamed = [](const QList<ReportMenuEntry> &entries, const QString &name) {
            for (const ReportMenuEntry &e : entries)
                if (e.name == name)
                    return e;
            return ReportMenuEntry {};
        };
        const UserAccess admin = test::accessOf(u"fa"_s, AppRoles::ADMIN);
        const QList<ReportMenuEntry> wide = reportsMenuEntries(admin, allowedFor(admin));

        auto *menu = f.show(new ReportsMenu(f.context()));
        narrow();
        // The spy is made after the filter was narrowed, so the one signal counted below belongs
        // to the reset.
        QSignalSpy told(scope.notifier(visitListFilterProvider), &NotifierBase::changed);
        menu->runEntry(entryNamed(wide, u"reportVisitTile"_s));
        // The reset need not happen inside runEntry, so the filter is polled. Once the customer is
        // back at 0, the search text must be cleared too.
        QTRY_COMPARE(scope.notifier(visitListFilterProvider)->value.customerRef, 0);
        QVERIFY(scope.notifier(visitListFilterProvider)->value.contain.isEmpty());
        QCOMPARE(told.size(), 1);
        QCOMPARE(scope.notifier(trackingFilterProvider)->value.accountRef, 7); // not its list
        menu->runEntry(entryNamed(wide, u"reportTrackingTile"_s));
        QTRY_COMPARE(scope.notifier(trackingFilterProvider)->value.accountRef, 0);
        // The expected values come from a newly made TrackingFilter, so the test follows the
        // defaults if they change. The page was 3 before, which shows that the whole filter is
        // replaced and not the account alone.
        QCOMPARE(scope.notifier(trackingFilterProvider)->value.page, TrackingFilter().page);
        QCOMPARE(scope.notifier(trackingFilterProvider)->value.dateRange.from,
                 TrackingFilter().dateRange.from);

        // An open cheque tab, narrowed, then chosen again: the same tab with a new page.
        const ReportMenuEntry cheques = entryNamed(wide, u"chequeRecReportTile"_s);
        menu->runEntry(cheques);
        QTRY_VERIFY(qobject_cast<ChequeRecReportPage *>(menu->currentReport()));
        // A guarded pointer, because the test ends by checking that the replaced page is
        // destroyed; the pointer turns null when that happens.
        QPointer<ChequeRecReportPage> first = qobject_cast<ChequeRecReportPage *>(menu->currentReport());
        first->listFilter().customerRef = 9;
        const int tabs = menu->state()->count();
        // Going back to the menu first gives the strip a way to slide, which the animation check
        // after the second choice relies on.
        menu->tabBar()->setCurrentIndex(0);
        menu->runEntry(cheques);
        QCOMPARE(menu->stripAnimation()->state(), QAbstractAnimation::Running);
        auto *second = qobject_cast<ChequeRecReportPage *>(menu->currentReport());
        // The type is the same but the object must differ, and the number of tabs must not grow.
        // The cheque tab was opened last, so its index stays tabs - 1 and the new page stands
        // there with the customer filter at 0 instead of 9.
        QVERIFY(second && second != first.data());
        QCOMPARE(menu->state()->count(), tabs);
        QCOMPARE(menu->tabBar()->currentIndex(), tabs - 1);
        QCOMPARE(menu->state()->page(tabs - 1), second);
        QCOMPARE(second->listFilter().customerRef, 0);
        QTRY_VERIFY(!first);

        // The narrow list puts the tracking list back before it pushes the report.
        narrow();
        auto *panel = f.show(new HomeMenuPanel(f.context()));
        panel->open(ReportGroup::Visitory);
        panel->runEntry(entryNamed(reportsPanelEntries(admin, allowedFor(admin), ReportGroup::Visitory),
                                   u"reportTrackingTile"_s));
        // Waiting for the route is enough: the filter is then compared without polling, which
        // holds because it was put back before the push. In the other order the report could start
        // reading with the account still at 7.
        QTRY_COMPARE(f.router->current().name, u"reportTracking"_s);
        QCOMPARE(scope.notifier(trackingFilterProvider)->value.accountRef, 0);
    }

    void panelDrillsDown()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::MANAGER); };
        test::FeatureFixture f(services, 700);
        QList<RouteDef> routes = test::fixtureRoutes();
        // The route of the order report is added so that the tap at the end of the drill-down has
        // somewhere to go.
        routes.append({u"ordersReport"_s, u"/ordersReport"_s});
        f.router = std::make_unique<Router>(routes);
        f.router->go(u"/"_s);
        auto *panel = f.show(new HomeMenuPanel(f.context()));
        QCOMPARE(panel->header(), nullptr);
        // Clicks the tile of the given name and tells whether it was there. The tiles are asked
        // for on each call, as going into a group or out of it changes them, and the walk ends
        // with the click for the same reason.
        const auto tap = [&](const QString &name) {
            for (ReportMenuTile *tile : panel->tiles())
                if (tile->objectName() == name) {
                    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
                    return true;
                }
            return false;
        };
        QVERIFY(tap(group(ReportGroup::Goods)));
        // The header exists while a group is open. It names the group, and a click on it leads
        // back to the top level, where it is gone again.
        QTRY_VERIFY(panel->header());
        QCOMPARE(panel->header()->findChild<QLabel *>(u"panelHeaderTitle"_s)->text(),
                 u"گزارشات کالا"_s);
        // The cardex, the stock and the contrast entry, as the goods case of the narrow entries
        // lists them for a manager.
        QCOMPARE(panel->tiles().size(), 3);
        QTest::mouseClick(panel->header(), Qt::LeftButton);
        QTRY_COMPARE(panel->header(), nullptr);
        QVERIFY(tap(group(ReportGroup::BuyAndSell)));
        QTRY_COMPARE(panel->openGroup(), std::optional(ReportGroup::BuyAndSell));
        // The open group is known before its tiles are sure to be laid out, so some event turns
        // pass before the next tap looks for one and clicks at its centre.
        test::letTurnsPass();
        QVERIFY(tap(u"ordersReportTile"_s));
        QTRY_COMPARE(f.router->current().name, u"ordersReport"_s);
        // The group stays open under the pushed report.
        QCOMPARE(panel->openGroup(), std::optional(ReportGroup::BuyAndSell));
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            f.window->setLayoutDirection(Qt::RightToLeft);
            // The group is opened a second time after the profile has changed, so that the picture
            // and the look check see its tiles in the new language.
            panel->open(panel->openGroup());
            test::letTurnsPass();
            QVERIFY(f.window->grab().save(shotPath(u"reports_panel"_s)));
            KV_VERIFY_LOOK(panel);
        }
        test::useProfile(u"fa"_s);
    }

    // A customer's Orders: his own account on the shared filter, from page 1, then his orders.
    void aCustomersOrdersAreHisOwn()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::CUSTOMER); };
        test::FeatureFixture f(services, 700);
        QList<RouteDef> routes = test::fixtureRoutes();
        routes.append({u"orders"_s, u"/orders"_s});
        f.router = std::make_unique<Router>(routes);
        f.router->go(u"/"_s);
        // The account of the signed-in customer is the value expected on the filter later. The
        // rest of the profile is a guest's.
        Profile me = guestProfile();
        me.role = u"CUSTOMER"_s;
        me.customer.accountRef = 110300004;
        setCurrentUser(me);
        FilterHolder<TransListFilter> *holder = f.scope->read(accountTurnoverFilterProvider);
        // The shared filter starts on another account and a later page. Without the reset the
        // customer would see the turnover of account 41, from page 3.
        holder->value.page = 3;
        holder->value.accountRef = 41;
        auto *panel = f.show(new HomeMenuPanel(f.context()));
        ReportMenuTile *orders = nullptr;
        for (ReportMenuTile *tile : panel->tiles())
            if (tile->objectName() == u"ordersTile"_s)
                orders = tile;
        QVERIFY(orders);
        QTest::mouseClick(orders, Qt::LeftButton, {}, orders->rect().center());
        QTRY_COMPARE(f.router->current().name, u"orders"_s);
        QCOMPARE(holder->value.accountRef, 110300004);
        QCOMPARE(holder->value.page, 1);
        // The current user outlives the fixture, so the guest is put back for the tests that
        // follow.
        setCurrentUser(guestProfile());
    }

    void tilesFollowRoleRightsAndEdition_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("role");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QList<InfoType>>("expected");
        using I = InfoType;
        // Seven of the eight figures: the debtor figure is marked as not visible and stays out
        // even with All checked, while the payments with a value of 0 are shown because of All.
        QTest::newRow("admin") << u"fa"_s << int(AppRoles::ADMIN) << Rights {} << true
                               << QList<I> {I::Sell,    I::Profit, I::ChequeRec, I::Recive,
                                            I::Visited, I::Stock,  I::Pay};
        // The same user with All unchecked loses the payments, whose value is 0. The figures with
        // a value stay.
        QTest::newRow("all unchecked drops the zero")
            << u"fa"_s << int(AppRoles::ADMIN) << Rights {} << false
            << QList<I> {I::Sell, I::Profit, I::ChequeRec, I::Recive, I::Visited, I::Stock};
        QTest::newRow("kurdish: no cheque")
            << u"ku"_s << int(AppRoles::ADMIN) << Rights {} << true
            << QList<I> {I::Sell, I::Profit, I::Recive, I::Visited, I::Stock, I::Pay};
        QTest::newRow("manager without the profit right")
            << u"fa"_s << int(AppRoles::MANAGER) << Rights {} << true
            << QList<I> {I::Sell, I::ChequeRec, I::Recive, I::Visited, I::Stock, I::Pay};
        QTest::newRow("manager with it")
            << u"fa"_s << int(AppRoles::MANAGER) << Rights {{T::Flags, Act::Read}} << true
            << QList<I> {I::Sell, I::Profit, I::ChequeRec, I::Recive, I::Visited, I::Stock, I::Pay};
        // Two limits meet here: the kinds open to a visitor, and the profit, which he does not get
        // although he holds the right that brings it to a manager.
        QTest::newRow("visitor: his kinds only, never profit")
            << u"fa"_s << int(AppRoles::VISITOR) << Rights {{T::Flags, Act::Read}} << true
            << QList<I> {I::Recive, I::Visited, I::Pay};
        QTest::newRow("casher: none")
            << u"fa"_s << int(AppRoles::CASHER) << Rights {} << true << QList<I> {};
    }
    void tilesFollowRoleRightsAndEdition()
    {
        QFETCH(QString, edition);
        QFETCH(int, role);
        QFETCH(Rights, rights);
        QFETCH(bool, showAll);
        QFETCH(QList<InfoType>, expected);
        using I = InfoType;
        // One fixed list for all the cases, so that a difference in the result comes from the user
        // or from All. Debtor has the value 3 but is not visible; Pay is visible but 0.
        const QList<StatisticsItem> items
            = {figure(I::Sell),   figure(I::Profit),  figure(I::ChequeRec),
               figure(I::Recive), figure(I::Visited), figure(I::Debtor, 3, false),
               figure(I::Stock),  figure(I::Pay, 0)};
        const UserAccess user = test::accessOf(edition, AppRoles(role), rights);
        QList<InfoType> shown;
        for (const StatisticsItem &item : items)
            if (statisticsTileShown(item, user, showAll))
                shown << item.kind;
        QCOMPARE(shown, expected);
    }

    // Over every kind the server may send, a visitor sees the ten of his work and never
    // the profit, whatever his rights; a cashier sees none.
    void aVisitorSeesHisTenKindsAtMost()
    {
        using I = InfoType;
        const UserAccess visitor
            = test::accessOf(u"fa"_s, AppRoles::VISITOR, {{T::Flags, Act::Read}});
        const UserAccess casher = test::accessOf(u"fa"_s, AppRoles::CASHER);
        QList<InfoType> shown;
        // The loop runs over the numbers from non to Consumption and so takes these as the first
        // and last of an enum without gaps. A kind added after Consumption would not be tested
        // until this bound is moved.
        for (int k = int(I::non); k <= int(I::Consumption); ++k) {
            QVERIFY(!statisticsTileShown(figure(I(k)), casher, true));
            // The figures have the default value 5, are visible, and All is on, so a kind missing
            // from the result was refused for the role and for no other reason.
            if (statisticsTileShown(figure(I(k)), visitor, true))
                shown << I(k);
        }
        QCOMPARE(shown,
                 (QList<I> {I::PreSell, I::SellPreAmount, I::SellDiscount, I::SellTax, I::Recive,
                            I::Pay, I::Visited, I::Visiting, I::TakenOrder, I::Commission}));
    }

    // Every kind's tap as the dashboard's table gives it.
    void everyKindHasItsTileAction_data()
    {
        using I = InfoType;
        using K = StatisticsTileTarget::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("route");
        // The row takes its name from the kind, so a failure names the tile. Kinds whose tap
        // pushes no route leave the last argument out and expect an empty one.
        const auto row = [](I kind, K target, const QString &route = {}) {
            QTest::newRow(qPrintable(enumName(kind))) << int(kind) << int(target) << route;
        };
        for (I kind : {I::Income, I::Outgo})
            row(kind, K::Report, u"reportTrans"_s);
        for (I kind :
             {I::Sell, I::Buy, I::PreSell, I::RevertSell, I::RevertBuy, I::SellPreAmount,
              I::BuyPreAmount, I::SellDiscount, I::BuyDiscount, I::SellTax, I::BuyTax, I::Profit})
            row(kind, K::Report, u"ordersReport"_s);
        // The four cash kinds share the turnover's route with income and expense but have a target
        // of their own, since an account has to be picked on the way.
        for (I kind : {I::Recive, I::Pay, I::BankAccount, I::Cashbox})
            row(kind, K::CashOrBank, u"reportTrans"_s);
        // Debtors and creditors lead to the accounts pane of the home page, so there is a target
        // but no route.
        for (I kind : {I::Debtor, I::Creditor})
            row(kind, K::AccountPane);
        row(I::Stock, K::Stock, u"reportStock"_s);
        for (I kind : {I::ChequePay, I::ChequePaySettled})
            row(kind, K::Report, u"chequePayReport"_s);
        for (I kind : {I::ChequeRec, I::ChequeRecSettled})
            row(kind, K::Report, u"chequeRecReport"_s);
        for (I kind : {I::Visited, I::Visiting})
            row(kind, K::Report, u"reportVisit"_s);
        // These kinds show a figure and open nothing, so both the target and the route have to say
        // so.
        for (I kind : {I::non, I::NotRecived, I::TakenOrder, I::Commission, I::IncomeSettled,
                       I::OutgoSettled, I::InstalmentLate, I::InstalmentSettled, I::Transfer,
                       I::Consumption})
            row(kind, K::Nothing);
    }
    void everyKindHasItsTileAction()
    {
        QFETCH(int, kind);
        QFETCH(int, target);
        QFETCH(QString, route);
        const StatisticsTileTarget t = statisticsTileTarget(InfoType(kind));
        QCOMPARE(int(t.kind), target);
        QCOMPARE(t.route, route);
    }

    void whatATileOpensAndWhoMayFollowIt()
    {
        using I = InfoType;
        using K = StatisticsTileTarget::Kind;
        // A short table with at least one kind for each sort of target. It is followed by the
        // question of who may follow the target, which depends on the user and on the route check
        // together.
        const struct
        {
            InfoType kind;
            K target;
            QString route;
        } cases[] = {
            {I::Income, K::Report, u"reportTrans"_s},
            {I::SellTax, K::Report, u"ordersReport"_s},
            {I::Cashbox, K::CashOrBank, u"reportTrans"_s},
            {I::Debtor, K::AccountPane, {}},
            {I::Stock, K::Stock, u"reportStock"_s},
            {I::ChequePaySettled, K::Report, u"chequePayReport"_s},
            {I::ChequeRec, K::Report, u"chequeRecReport"_s},
            {I::Visiting, K::Report, u"reportVisit"_s},
            {I::Commission, K::Nothing, {}},
        };
        for (const auto &c : cases) {
            const StatisticsTileTarget t = statisticsTileTarget(c.kind);
            QVERIFY2(t.kind == c.target && t.route == c.route, qPrintable(enumName(c.kind)));
        }
        const UserAccess visitor = test::accessOf(u"fa"_s, AppRoles::VISITOR);
        const UserAccess admin = test::accessOf(u"fa"_s, AppRoles::ADMIN);
        // A visitor's cash tiles show their figures and open nothing.
        QVERIFY(!statisticsTileMayOpen(I::Recive, visitor, allowedFor(visitor)));
        QVERIFY(!statisticsTileMayOpen(I::Pay, visitor, allowedFor(visitor)));
        QVERIFY(statisticsTileMayOpen(I::Visited, visitor, allowedFor(visitor)));
        // The sales tiles need the route's product right.
        QVERIFY(!statisticsTileMayOpen(I::PreSell, visitor, allowedFor(visitor)));
        QVERIFY(statisticsTileMayOpen(I::Recive, admin, allowedFor(admin)));
        // An administrator may open the routes, but this kind has nothing to open, so the answer
        // is still no.
        QVERIFY(!statisticsTileMayOpen(I::TakenOrder, admin, allowedFor(admin)));
        // The turnover's route admits a seller with the customers, the cash-and-bank picking
        // of the four cash tiles does not.
        const UserAccess seller
            = test::accessOf(u"fa"_s, AppRoles::SELLER, {{T::Customer, Act::FULL}});
        // The route check alone says yes for this seller. That makes the refusals in the loop
        // below the work of the tile's own rule; a test of the route alone would miss them.
        QVERIFY(allowedFor(seller)(u"reportTrans"_s));
        for (InfoType kind : {I::Recive, I::Pay, I::BankAccount, I::Cashbox})
            QVERIFY2(!statisticsTileMayOpen(kind, seller, allowedFor(seller)),
                     qPrintable(enumName(kind)));
        QVERIFY(statisticsTileMayOpen(I::Debtor, seller, allowedFor(seller)));
        // The bound itself belongs to the smaller count: 1280 px still gives four columns, and one
        // pixel more gives five.
        QCOMPARE(statisticsGridColumns(1281), 5);
        QCOMPARE(statisticsGridColumns(1280), 4);
    }

    void aFailedRefreshSaysSoAndClosesTheWait()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1400);
        // The list is filled before the panel is built, so the panel starts with two tiles and
        // figures that count as current.
        statisticsList().setItems({figure(InfoType::Sell), figure(InfoType::Stock)});
        auto *panel = f.show(new StatisticsPanel(f.context(), true));
        QCOMPARE(panel->tileKinds(), (QList<InfoType> {InfoType::Sell, InfoType::Stock}));
        QCOMPARE(panel->columns(), 5);
        QVERIFY(panel->figuresCurrent());
        FilterHolder<StatisticsFilter> *filter = f.scope->read(statisticsFilterProvider);
        // The start of the range is copied to its end, which makes a range of a single instant.
        // The refresh has to widen it, or it would ask for the figures of no time at all.
        const DateTime instant = filter->value.range.from.value();
        filter->value.range.to = instant;

        // The refusal comes from the reachable flag, so the test needs no server. The flag has to
        // be down before the refresh is asked for.
        connectionState().serverReachable.setValue(false);
        panel->refreshStatistics();
        QTRY_VERIFY(!panel->waiting());
        // A wait that was not closed would leave a modal dialog over the window and block it, so
        // its absence is checked besides the panel's own state.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!panel->figuresCurrent());
        QVERIFY(panel->notice()->isVisible());
        QVERIFY(panel->notice()->text().contains(connectionRefusalText().str()));
        // The tiles keep their figures, marked as not current.
        QCOMPARE(panel->tileKinds().size(), 2);
        // One instant asks up to the end of its day.
        QCOMPARE(filter->value.range.to, std::optional(computeEndOfDay(instant)));

        // A new list: current again.
        connectionState().serverReachable.setValue(true);
        // Setting the list is enough to make the figures current and to hide the notice; no
        // refresh is asked for. The single figure is 0 and shows while All is checked, so
        // unchecking the box empties the panel.
        statisticsList().setItems({figure(InfoType::Sell, 0)});
        QVERIFY(panel->figuresCurrent());
        QVERIFY(panel->notice()->isHidden());
        QCOMPARE(panel->tileKinds(), QList<InfoType> {InfoType::Sell});
        panel->allBox()->setChecked(false);
        QVERIFY(panel->tileKinds().isEmpty());
    }

    // The grid form keeps its columns with few tiles, its tiles two (above 1600 px two and a
    // half) times as wide as high.
    void gridTilesKeepColumnsAndShape_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        // 1200 px lies below the step to five columns, 1400 above it, and 1700 also above the 1600
        // px at which the tiles become flatter.
        QTest::newRow("1200") << 1200 << 4 << 2.0;
        QTest::newRow("1400") << 1400 << 5 << 2.0;
        QTest::newRow("1700") << 1700 << 5 << 2.5;
    }
    void gridTilesKeepColumnsAndShape()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, width);
        // Two tiles are fewer than the columns in any of the cases, so a panel that shared its
        // width among the tiles present would make them too wide and fail.
        statisticsList().setItems({figure(InfoType::Sell), figure(InfoType::Stock)});
        auto *panel = f.show(new StatisticsPanel(f.context(), true));
        // The sizes are read from real widgets, so the window has to be on the screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(panel->columns(), columns);
        // A fifth (a quarter) of the box, less the spacing between the tiles.
        QWidget *box = panel->tiles().first()->parentWidget();
        // With a box of 1000 px and five columns a tile would be 200 px wide without spacing, and
        // widths from 194 to 206 pass. The check polls, as the layout may still be settling.
        QTRY_VERIFY2(
            qAbs(panel->tiles().first()->width() - box->width() / columns) <= 6,
            qPrintable(u"%1 of %2"_s.arg(panel->tiles().first()->width()).arg(box->width())));
        // The single row begins at the top edge of the box and is not centred in the free height.
        QCOMPARE(panel->tiles().first()->y(), 0);
        // The height follows from the width: a tile 200 px wide should be 100 px high at the ratio
        // 2 and 80 px at 2.5, with 4 px allowed either way.
        for (QWidget *tile : panel->tiles())
            QVERIFY2(qAbs(tile->height() - tile->width() / ratio) <= 4,
                     qPrintable(u"%1x%2"_s.arg(tile->width()).arg(tile->height())));
    }

    // A list loaded under one language names its tiles in the language the panel is built in.
    void tileLabelsFollowTheLanguage()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        // The list is set once, before the first language is chosen, and not touched again. The
        // change of caption can therefore come from the panel alone.
        statisticsList().setItems({figure(InfoType::Sell)});
        QStringList captions;
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            for (const bool grid : {true, false}) {
                test::FeatureFixture f(services, 1400);
                auto *panel = f.show(new StatisticsPanel(f.context(), grid));
                auto *tile = panel->tileOf(InfoType::Sell);
                // Both forms hand out their tiles through the same call, but the class differs:
                // the grid is made of ReportSummaryTile, the list of SummaryTile. The flag that
                // built the panel has to choose the cast as well.
                QLabel *caption = grid ? static_cast<ReportSummaryTile *>(tile)->captionLabel()
                                       : static_cast<SummaryTile *>(tile)->captionLabel();
                QVERIFY(caption->text().contains(infoTypeLabels(InfoType::Sell)));
                captions << caption->text();
            }
        }
        test::useProfile(u"fa"_s);
        // The grid and the list of one language against those of the other.
        QVERIFY(captions.at(0) != captions.at(2));
        QVERIFY(captions.at(1) != captions.at(3));
    }

    // Wide: a report tile chooses the report's tab and shows the reports pane; narrow: it
    // pushes the route. Stock pushes its route in both, Debtor selects the accounts.
    void tileTapsFollowTheLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("kind");
        // An empty text in the first column means that no report may be chosen, and in the second
        // that the pane is not looked at. The last column is "root" where the tap pushes no route.
        QTest::addColumn<QString>("chosen"); // the report chosen for the tabs
        QTest::addColumn<QString>("pane"); // the home page's key afterwards
        QTest::addColumn<QString>("pushed"); // the route on top afterwards
        QTest::newRow("wide sale")
            << 1400 << int(InfoType::Sell) << u"ordersReport"_s << u"reportForm"_s << u"root"_s;
        QTest::newRow("narrow sale")
            << 900 << int(InfoType::Sell) << QString() << QString() << u"ordersReport"_s;
        QTest::newRow("wide stock")
            << 1400 << int(InfoType::Stock) << QString() << QString() << u"reportStock"_s;
        QTest::newRow("narrow debtor")
            << 900 << int(InfoType::Debtor) << QString() << u"account"_s << u"root"_s;
        QTest::newRow("wide creditor")
            << 1400 << int(InfoType::Creditor) << QString() << u"account"_s << u"root"_s;
        QTest::newRow("narrow stock")
            << 900 << int(InfoType::Stock) << QString() << QString() << u"reportStock"_s;
        QTest::newRow("wide visits")
            << 1400 << int(InfoType::Visited) << u"reportVisit"_s << u"reportForm"_s << u"root"_s;
        QTest::newRow("narrow visits")
            << 900 << int(InfoType::Visiting) << QString() << QString() << u"reportVisit"_s;
        QTest::newRow("wide cheques") << 1400 << int(InfoType::ChequeRec) << u"chequeRecReport"_s
                                      << u"reportForm"_s << u"root"_s;
        QTest::newRow("narrow paid cheques") << 900 << int(InfoType::ChequePaySettled) << QString()
                                             << QString() << u"chequePayReport"_s;
        QTest::newRow("narrow income")
            << 900 << int(InfoType::Income) << QString() << QString() << u"reportTrans"_s;
    }
    void tileTapsFollowTheLayout()
    {
        QFETCH(int, width);
        QFETCH(int, kind);
        QFETCH(QString, chosen);
        QFETCH(QString, pane);
        QFETCH(QString, pushed);
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, width);
        QList<RouteDef> routes = test::fixtureRoutes();
        // The targets of the tiles in the table are added to the fixture's routes. The turnover
        // route is not among them because the fixture has it already.
        routes.append({{u"ordersReport"_s, u"/ordersReport"_s},
                       {u"reportStock"_s, u"/reportStock"_s},
                       {u"reportVisit"_s, u"/reportVisit"_s},
                       {u"chequeRecReport"_s, u"/chequeRecReport"_s},
                       {u"chequePayReport"_s, u"/chequePayReport"_s}});
        f.router = std::make_unique<Router>(routes);
        f.router->go(u"/"_s);
        statisticsList().setItems({figure(InfoType(kind))});
        // The second argument selects the grid form, which goes with the wide window. The tap
        // itself has to behave by the layout in both.
        auto *panel = f.show(new StatisticsPanel(f.context(), width > 1100));
        // The selection is one object for the whole run, so the spy is attached just before the
        // click and sees the choices of this row alone.
        QSignalSpy choices(&ReportSelection::instance(), &ReportSelection::chosen);
        QTest::mouseClick(panel->tileOf(InfoType(kind)), Qt::LeftButton);
        QCOMPARE(choices.isEmpty() ? QString() : choices.first().first().toString(), chosen);
        // No reports menu is open to pick up the choice, so it is taken out here and cannot reach
        // a menu or a row that comes later.
        ReportSelection::instance().takePending();
        if (!pane.isEmpty())
            QCOMPARE(f.scope->read(navigationStackProvider)->state(), pane);
        QTRY_COMPARE(f.router->current().name, pushed);
    }

    // The list belongs to the application and not to a fixture, so the last figures are removed
    // once the tests are over.
    void cleanupTestCase() { statisticsList().setItems({}); }
};

QTEST_MAIN(TestReportsMenu)
#include "test_reports_menu.moc"
