// The report menus and the dashboard's statistics with the program as main starts it, against
// the development server: the administrator opens reports from the home page's Reportes as
// tabs (a cash box's turnover, then a customer's, chosen twice, is one tab), the database log
// from the side menu, the dashboard's tiles show today's figures and the Receipts tile opens
// the cash-and-bank turnover in that tab, the narrow dashboard's Reportes drill down to
// Profit & Loss and back; the visitor's cash tiles open nothing.
// Pictured under both profiles.

#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/finance/inout/inout_list.h"
#include "features/home/home_tab.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/daily_history.h"
#include "features/reports/db_log_report.h"
#include "features/reports/monthly_report.h"
#include "features/reports/order_items_reports.h"
#include "features/reports/orders_report.h"
#include "features/reports/reports_menu.h"
#include "features/reports/statistics_panel.h"
#include "features/reports/stock_report.h"
#include "features/shared_providers.h"
#include "features/visits/visit_data.h"
#include "features/visits/visit_reports.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/report_menu_tile.h"
#include "widgets/selector_list_view.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QTabBar>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename D> D *modal()
{
    return qobject_cast<D *>(QApplication::activeModalWidget());
}

template<typename W> W *shown(const test::Journey &j, const QString &name = {})
{
    for (W *w : j.window()->findChildren<W *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<QWidget *()> &grab)
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        QWidget *shot = grab();
        QVERIFY(shot);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shot->layoutDirection(), Qt::RightToLeft);
        QVERIFY(shot->grab().save(shotPath(name)));
        // What a person would find amiss in the picture: a cut text, other digits...
        KV_VERIFY_LOOK(shot);
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QCoreApplication::sendPostedEvents();
}

bool tap(QWidget *w)
{
    if (!w)
        return false;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    return true;
}

// The reports pane, its menu tab, then the entry.
bool chooseEntry(test::Journey &j, const QString &tile)
{
    if (!j.click(u"destination_reportForm"_s))
        return false;
    ReportsMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = shown<ReportsMenu>(j)) != nullptr; }, 5000))
        return false;
    QTabBar *tabs = menu->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QWidget *entry = nullptr;
    if (!QTest::qWaitFor([&] { return (entry = shown<ReportMenuTile>(j, tile)) != nullptr; }, 5000))
        return false;
    return tap(entry);
}

// The row of the account picker that shows the text, chosen with Return.
bool pickAccountRow(const QString &text)
{
    SelectorPickerDialog *picker = nullptr;
    if (!QTest::qWaitFor([&] { return (picker = modal<SelectorPickerDialog>()) != nullptr; },
                         10000))
        return false;
    QAbstractItemView *list = picker->view()->list();
    int row = -1;
    if (!QTest::qWaitFor(
            [&] {
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    if (list->model()->index(r, 0).data().toString().contains(text)) {
                        row = r;
                        return true;
                    }
                return false;
            },
            10000))
        return false;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !modal<SelectorPickerDialog>(); }, 5000);
}

// A query of the development server, as another device would send it.
QJsonObject post(const test::PeerServer &peer, const QString &query)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(peer.address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("authorization", "Bearer " + test::PeerServer::token().toUtf8());
    QNetworkReply *reply
        = network.post(request, QJsonDocument(QJsonObject {{u"query"_s, query}}).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(u"data"_s).toObject();
}

// The home page's statistics, once shown: they are built a turn after the page's first frame.
StatisticsPanel *statisticsPanel(const test::Journey &j)
{
    StatisticsPanel *panel = nullptr;
    (void)QTest::qWaitFor([&] { return (panel = shown<StatisticsPanel>(j)) != nullptr; }, 10000);
    return panel;
}

} // namespace

class TestReportsMenuJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theAdministratorsReports()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        ProviderContainer &scope = *j.window()->scope();

        // The home page's Reportes pane is the reports menu, its menu tab alone.
        QVERIFY(j.click(u"destination_reportForm"_s));
        ReportsMenu *menu = nullptr;
        QTRY_VERIFY((menu = shown<ReportsMenu>(j)) != nullptr);
        QCOMPARE(menu->state()->count(), 1);

        // Cab Traders pays 75 into the main cash box.
        const QJsonObject cash
            = post(j.peer,
                   u"mutation { CashCreate(newCashData: {amount: 75, type: true, "
                   "customerRef: 4, cashboxRef: 1, currencyRef: 1, date: \"2026-01-10T10:00:00\", "
                   "description: \"Cab pays\"}) { id } }"_s);
        QVERIFY(cash.value(u"CashCreate"_s).toObject().value(u"id"_s).toInt() > 0);

        // Account Turnover: the main cash box's lines in their tab.
        QVERIFY(chooseEntry(j, u"reportTransTile"_s));
        QVERIFY(pickAccountRow(u"Main cash box"_s));
        QTRY_COMPARE(menu->state()->count(), 2);
        QCOMPARE(menu->state()->keys().at(1), u"reportTrans"_s);
        QCOMPARE(menu->tabBar()->currentIndex(), 1);
        const TransListFilter &turnover = scope.read(accountTurnoverFilterProvider)->value;
        QCOMPARE(turnover.accountName, u"Main cash box"_s);
        const qint64 box = turnover.accountRef;
        QVERIFY(box > 0);
        QPointer<AccountTurnoverReportPage> lines
            = qobject_cast<AccountTurnoverReportPage *>(menu->currentReport());
        QVERIFY(lines);
        const auto settled = [&] {
            return lines->frame()->loadedRows() > 0 && !lines->frame()->isFetching();
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
        bool boxGot75 = false;
        for (const Trans &line : lines->gridRecords()) {
            QCOMPARE(line.accountRef, box);
            boxGot75 = boxGot75 || line.debtor == 75.0;
        }
        QVERIFY(boxGot75);

        // Account Turnover, Customer: Cab Traders' account in the same tab, which now holds
        // his opening line and the payment.
        QVERIFY(chooseEntry(j, u"reportTransCustomerTile"_s));
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_COMPARE(menu->tabBar()->currentIndex(), 1);
        QCOMPARE(menu->state()->count(), 2);
        QCOMPARE(menu->currentReport(), lines.data());
        QCOMPARE(turnover.accountRef, 110300004);
        QCOMPARE(turnover.accountName, u"Cab Traders"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && lines->gridRecords().size() == 2, 15000);
        QCOMPARE(lines->gridRecords().first().accountRef, 110300004);
        QVERIFY(std::any_of(lines->gridRecords().cbegin(), lines->gridRecords().cend(),
                            [](const Trans &t) { return t.creditor == 75.0; }));
        // Chosen again: the same tab selected, no second one.
        QWidget *turnoverPage = menu->currentReport();
        QVERIFY(chooseEntry(j, u"reportTransCustomerTile"_s));
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_COMPARE(menu->tabBar()->currentIndex(), 1);
        QCOMPARE(menu->state()->count(), 2);
        QCOMPARE(menu->currentReport(), turnoverPage);

        // The database log, from the side menu's entry.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(j.clickMore(MoreEntry::databaseLog));
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<DatabaseLogReportPage>(), 10000);
        QTest::keyClick(j.pageAs<DatabaseLogReportPage>(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // The monthly statement, the daily history, the sales and stock reports and the visits
        // reports; the visits report starts from its first filter, whatever another screen
        // narrowed it to.
        scope.notifier(visitListFilterProvider)->value.customerRef = 4;
        const QStringList opened
            = {u"reportAccountMonthly"_s, u"reportHistory"_s,       u"ordersReport"_s,
               u"orderItemsReport"_s,     u"orderItemsAggReport"_s, u"reportStock"_s,
               u"reportTracking"_s,       u"reportInOut"_s,         u"reportVisit"_s};
        for (const QString &entry : opened)
            QVERIFY2(chooseEntry(j, entry + u"Tile"_s), qPrintable(entry));
        QTRY_COMPARE(menu->state()->count(), 2 + int(opened.size()));
        QCOMPARE(menu->state()->keys().mid(2), opened);
        QVERIFY(qobject_cast<MonthlyAccountReportPage *>(menu->state()->page(2)));
        QVERIFY(qobject_cast<DailyHistoryReportPage *>(menu->state()->page(3)));
        QVERIFY(qobject_cast<OrderItemsReportPage *>(menu->state()->page(5)));
        QVERIFY(qobject_cast<OrderItemsAggReportPage *>(menu->state()->page(6)));
        QVERIFY(qobject_cast<StockReportPage *>(menu->state()->page(7)));
        QVERIFY(qobject_cast<TrackingReportPage *>(menu->state()->page(8)));
        QVERIFY(qobject_cast<InOutReportPage *>(menu->state()->page(9)));
        QVERIFY(qobject_cast<VisitReportPage *>(menu->state()->page(10)));
        QCOMPARE(scope.notifier(visitListFilterProvider)->value.customerRef, 0);
        QVERIFY(chooseEntry(j, u"ordersReportTile"_s));
        QTRY_VERIFY(shown<OrdersReportPage>(j));
        QCOMPARE(menu->state()->count(), 2 + int(opened.size()));
        // Closing tabs down to three; the last one is selected after each.
        while (menu->state()->count() > 3) {
            menu->state()->closeReportTab(2);
            QCOMPARE(menu->tabBar()->currentIndex(), menu->state()->count() - 1);
        }
        QCOMPARE(menu->state()->keys().last(), u"reportVisit"_s);
        grabUnderBothProfiles(j, u"journey_reports_menu_tabs"_s, [&]() -> QWidget * {
            ReportsMenu *m = shown<ReportsMenu>(j);
            if (m) {
                QTest::mouseClick(m->tabBar(), Qt::LeftButton, {},
                                  m->tabBar()->tabRect(0).center());
                // The open tabs are named in the language now chosen, not the one they
                // were opened in.
                for (int i = 1; i < m->tabBar()->count(); ++i)
                    if (m->tabBar()->tabText(i)
                        != reportTabTitle(m->state()->keys().at(i)).value_or(QString()))
                        return nullptr;
                (void)QTest::qWaitFor([m] { return m->tabBar()->currentIndex() == 0; }, 5000);
            }
            return m;
        });

        // The dashboard: today's figures as tiles.
        QVERIFY(j.click(u"destination_home"_s));
        StatisticsPanel *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = statisticsPanel(j)) && panel->tileKinds().size() == 3,
                                 15000);
        QVERIFY(panel->gridForm());
        QCOMPARE(panel->tileKinds(),
                 (QList<InfoType> {InfoType::Sell, InfoType::Recive, InfoType::Pay}));
        grabUnderBothProfiles(j, u"journey_statistics_grid"_s,
                              [&]() -> QWidget * { return statisticsPanel(j); });

        // Receipts: the cash boxes and bank accounts with the combined entry; that entry opens
        // the cash-and-bank turnover in its tab.
        panel = statisticsPanel(j);
        QVERIFY(tap(panel->tileOf(InfoType::Recive)));
        const QString combined = Tr {u"پارە"_s, u"نقد"_s, u"cash"_s}.str() + u" + "_s
            + Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s}.str();
        QVERIFY(pickAccountRow(combined));
        QTRY_VERIFY((menu = shown<ReportsMenu>(j)) != nullptr);
        QTRY_COMPARE(menu->state()->keys().value(menu->tabBar()->currentIndex()), u"reportTrans"_s);
        QCOMPARE(turnover.accountRef, 0);
        QCOMPARE(turnover.codingRefNots, (QList<qint64> {1102, 1101, 1104, 2101, 7202}));
        QCOMPARE(turnover.typerefs.size(), 12);
        // The tabs outlived the new languages chosen on the dashboard, and the open turnover
        // loads again: Cab's receipt, no line of the cash box's own coding.
        QCOMPARE(menu->state()->keys(),
                 (QStringList {u"report"_s, u"reportTrans"_s, u"reportVisit"_s}));
        QVERIFY(lines);
        QCOMPARE(menu->currentReport(), lines.data());
        QTRY_VERIFY_WITH_TIMEOUT(settled()
                                     && std::ranges::any_of(lines->gridRecords(),
                                                            [](const Trans &l) {
                                                                return l.accountRef == 110300004
                                                                    && l.creditor == 75.0;
                                                            }),
                                 15000);
        for (const Trans &line : lines->gridRecords())
            QVERIFY(!turnover.codingRefNots.contains(line.codingRef));

        // After signing out and in again only the menu tab remains.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(j.clickMore(MoreEntry::exit));
        QTRY_VERIFY(j.pageAs<SignInPage>());
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForHome());
        QVERIFY(j.click(u"destination_reportForm"_s));
        QTRY_VERIFY((menu = shown<ReportsMenu>(j)) != nullptr);
        QCOMPARE(menu->state()->count(), 1);

        // A narrow window: the dashboard's Reportes drill down to Profit & Loss and back.
        QVERIFY(j.click(u"destination_home"_s));
        j.window()->resize(900, 760);
        QPushButton *segment = nullptr;
        QTRY_VERIFY((segment = shown<QPushButton>(j, u"segment1"_s)) != nullptr);
        QVERIFY(tap(segment));
        HomeMenuPanel *reports = nullptr;
        QTRY_VERIFY((reports = shown<HomeMenuPanel>(j)) != nullptr);
        QVERIFY(tap(
            shown<ReportMenuTile>(j, u"reportGroup%1Tile"_s.arg(int(ReportGroup::BuyAndSell)))));
        QTRY_VERIFY(reports->header() && reports->header()->isVisible());
        // A new language builds the dashboard again, at its first segment.
        const auto openBuyAndSell = [&]() -> HomeMenuPanel * {
            if (!shown<HomeMenuPanel>(j))
                tap(shown<QPushButton>(j, u"segment1"_s));
            HomeMenuPanel *p = nullptr;
            if (!QTest::qWaitFor([&] { return (p = shown<HomeMenuPanel>(j)) != nullptr; }, 5000))
                return nullptr;
            if (!p->openGroup())
                tap(shown<ReportMenuTile>(
                    j, u"reportGroup%1Tile"_s.arg(int(ReportGroup::BuyAndSell))));
            // The group open with its tiles shown.
            (void)QTest::qWaitFor(
                [&] {
                    return p->openGroup().has_value()
                        && shown<ReportMenuTile>(j, u"ordersReportTile"_s) != nullptr;
                },
                10000);
            return p;
        };
        grabUnderBothProfiles(j, u"journey_reports_panel"_s, [&]() -> QWidget * {
            openBuyAndSell();
            return j.window();
        });
        QVERIFY((reports = openBuyAndSell()) != nullptr);
        QVERIFY(tap(shown<ReportMenuTile>(j, u"ordersReportTile"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<OrdersReportPage>(), 10000);
        QTest::keyClick(j.pageAs<OrdersReportPage>(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<OrdersReportPage>());
        QTRY_VERIFY((reports = shown<HomeMenuPanel>(j)) != nullptr);
        QCOMPARE(reports->openGroup(), std::optional(ReportGroup::BuyAndSell));
        QVERIFY(tap(reports->header()));
        QTRY_VERIFY(!reports->openGroup());

        // The statistics segment: the list form.
        QVERIFY(tap(shown<QPushButton>(j, u"segment2"_s)));
        QTRY_VERIFY_WITH_TIMEOUT((panel = statisticsPanel(j)) && !panel->gridForm()
                                     && panel->tileKinds().size() == 3,
                                 15000);
        grabUnderBothProfiles(j, u"journey_statistics_list"_s, [&]() -> QWidget * {
            if (!statisticsPanel(j))
                tap(shown<QPushButton>(j, u"segment2"_s));
            StatisticsPanel *list = nullptr;
            (void)QTest::qWaitFor(
                [&] { return (list = statisticsPanel(j)) && !list->tiles().isEmpty(); }, 15000);
            // The tiles stand under the filters: the page scrolls down to them.
            if (list && !list->tiles().isEmpty())
                for (QWidget *w = list->tiles().last(); w; w = w->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(w))
                        area->ensureWidgetVisible(list->tiles().last());
            return j.window();
        });
    }

    void theVisitorsCashTilesOpenNothing()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"visitor"_s, u"visitor-pass-26"_s, &error), qPrintable(error));
        StatisticsPanel *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = statisticsPanel(j)) && panel->tileKinds().size() == 2,
                                 15000);
        QCOMPARE(panel->tileKinds(), (QList<InfoType> {InfoType::Recive, InfoType::Pay}));
        const QString before = j.window()->scope()->read(navigationStackProvider)->state();
        for (InfoType kind : {InfoType::Recive, InfoType::Pay}) {
            QVERIFY(tap(panel->tileOf(kind)));
            // A while in which nothing must open.
            test::letTurnsPass();
            QTest::qWait(300);
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(j.window()->scope()->read(navigationStackProvider)->state(), before);
        }
        QVERIFY(j.pageAs<HomePage>());

        // A Refresh the server answers with an error: the wait closes, the panel says why and
        // keeps the figures; the next Refresh makes them current again.
        j.peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"Statistics"_s},
                                      {u"message"_s, u"figures unavailable"_s}}}});
        QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->waiting() && !panel->figuresCurrent(), 15000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(panel->notice()->isVisible());
        QVERIFY2(panel->notice()->text().contains(u"figures unavailable"_s),
                 qPrintable(panel->notice()->text()));
        QCOMPARE(panel->tileKinds().size(), 2);
        QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->waiting() && panel->figuresCurrent(), 15000);
        QVERIFY(panel->notice()->isHidden());

        // The server goes: the figures stay, and the panel says they are not current.
        QVERIFY(j.loseServer());
        QTRY_VERIFY((panel = statisticsPanel(j)) && !panel->figuresCurrent());
        QVERIFY(panel->notice()->isVisible());
        QCOMPARE(panel->tileKinds().size(), 2);
    }
};

QTEST_MAIN(TestReportsMenuJourneys)
#include "test_reports_menu_journeys.moc"
