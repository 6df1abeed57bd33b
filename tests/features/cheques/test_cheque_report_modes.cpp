// The two cheque reports against the development server in their two modes and two forms:
// opened by the route with title and menus, embedded under a host's header without them, the
// view setting deciding grid or cards, the filter dialog reaching the list and the summary,
// the figures failing alone, and the cards' lines; both reports looked at as cards.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/field_repositories.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_cards.h"
#include "features/cheques/cheque_handoff.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/cheques/cheque_pay_page.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/navigation.h"
#include "features/cheques/cheque_states.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_view.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using S = LastactCheqeType;

// Opens the two cheque reports over the development server, as grid and as cards, as a page of
// their own and embedded under a host, and follows a filter from the dialog into the list and the
// summary figures. Before each test init() empties the database, stores one received and one paid
// cheque through this helper and sets the global view setting to the grid. A test that wants cards
// changes that setting before it builds the page. Tests that take the server away or switch the
// profile share both with the rest, so they put them back.
void storeCheques()
{
    ChequeRec rec = initChequeRec();
    rec.serial = u"M-1"_s;
    // Customer 4 is the one filterDialog() picks, so the filtered list still has a card to show.
    // The paid cheque below belongs to customer 5.
    rec.customerRef = 4;
    rec.amount = 2000;
    rec.bankName = u"Melli"_s;
    // QVERIFY in a helper returns from the helper only, but it marks the failure. As init() is the
    // caller, Qt Test then leaves out the test function.
    QVERIFY(QCoro::waitFor(ChequeRecRepository().create(rec)).data());
    ChequePay pay = initChequePay();
    pay.serial = u"M-2"_s;
    pay.customerRef = 5;
    pay.accountRef = 1;
    pay.amount = 3000;
    QVERIFY(QCoro::waitFor(ChequePayRepository().create(pay)).data());
}

// Waits for a DialogRoute to become the modal widget, because the click that asks for it may
// return before it is open. After the wait has run out the result is null, so callers check it
// before use.
DialogRoute *openDialog()
{
    (void)QTest::qWaitFor([] { return qobject_cast<DialogRoute *>(QApplication::activeModalWidget()); });
    return qobject_cast<DialogRoute *>(QApplication::activeModalWidget());
}

} // namespace

class TestChequeReportModes : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init()
    {
        m_server.freshDatabase();
        // Must follow freshDatabase(), which would otherwise throw the two cheques away.
        storeCheques();
        // The setting is global and several tests change it; without this line a test would
        // inherit the view of the one before.
        settingValues().transListView = int(ListViewMode::TABLE);
    }

    void routeAndEmbedded()
    {
        test::useProfile(u"en"_s);
        {
            // Each form gets a block of its own, so the first page and its fixture are gone before
            // the second is built.
            test::FeatureFixture f;
            auto *page = f.show(new ChequePayReportPage(f.context()));
            QVERIFY(page->titleBar()->isVisible());
            QCOMPARE(page->title(), Tr({u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}).str() + u' '
                                        + Tr({u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s}).str());
            QCOMPARE(page->frame()->title(), page->title());
            // Its column layout is kept under the report's own key.
            QCOMPARE(page->frame()->reportKey(), u"ChequePayReport"_s);
            QVERIFY(page->frame()->menuCommands().contains(ReportMenuCommand::Filters));
            QVERIFY(page->frame()->menuCommands().contains(ReportMenuCommand::View));
            QVERIFY(page->commandMenu() && page->listTitle());
        }
        {
            test::FeatureFixture f;
            // The label has no parent and is never shown here by the test. It turns visible only
            // because the page takes it in.
            auto *header = new QLabel(u"host sections"_s);
            auto *page = f.show(new ChequeRecReportPage(f.context(), {header, true}));
            QVERIFY(header->isVisible());
            QVERIFY(!page->titleBar()->isVisible());
            QVERIFY(page->frame()->title().isEmpty());
            // Embedding drops the title but not the key, so the column layout is still kept under
            // the report's name.
            QCOMPARE(page->frame()->reportKey(), u"ChequeRecReport"_s);
            QVERIFY(!page->frame()->menuCommands().contains(ReportMenuCommand::Filters));
            QVERIFY(!page->frame()->menuCommands().contains(ReportMenuCommand::View));
            // An embedded report has no command menu and no list title at all: both pointers are
            // null, while the title bar exists and is merely hidden. Code that uses them has to
            // test for null.
            QVERIFY(!page->commandMenu() && !page->listTitle());
            QVERIFY(!page->showsCards());
        }
        test::useProfile(u"fa"_s);
    }

    void viewSetting_data()
    {
        QTest::addColumn<ListViewMode>("mode");
        QTest::addColumn<bool>("cards");
        QTest::newRow("TABLE") << ListViewMode::TABLE << false;
        QTest::newRow("ITEM") << ListViewMode::ITEM << true;
        QTest::newRow("TILE") << ListViewMode::TILE << true;
        QTest::newRow("TILE1") << ListViewMode::TILE1 << true;
        QTest::newRow("TILE2") << ListViewMode::TILE2 << true;
    }
    void viewSetting()
    {
        QFETCH(ListViewMode, mode);
        QFETCH(bool, cards);
        // Set before the page is built, which is checked for its view straight after it is shown.
        settingValues().transListView = int(mode);
        test::FeatureFixture f;
        auto *page = f.show(new ChequeRecReportPage(f.context()));
        QCOMPARE(page->showsCards(), cards);
        // The view is decided at once, but its content comes from the server. Each view is
        // therefore waited for by its own sign: card widgets or loaded grid rows.
        if (cards)
            QTRY_VERIFY(!page->cardWidgets().isEmpty());
        else
            QTRY_VERIFY(page->frame()->loadedRows() >= 1);
    }

    // "View" turns the grid into cards; the card list pages through the same filter.
    void viewTurnsGridIntoCards()
    {
        for (const QString &code : {u"en"_s, u"fa"_s}) {
            test::useProfile(code);
            test::FeatureFixture f(FeatureServices {}, 700);
            auto *rec = f.show(new ChequeRecReportPage(f.context()));
            rec->frame()->run(ReportMenuCommand::View);
            QVERIFY(rec->showsCards());
            // The setting was the grid, and the command switches to TILE, not to one of the other
            // card modes.
            QCOMPARE(rec->viewMode(), ListViewMode::TILE);
            QTRY_VERIFY(!rec->cardWidgets().isEmpty());
            // Only the first page has been asked for; later pages are not fetched ahead.
            QVERIFY(rec->list()->state().fetchedPages == QList<int> {1});
            test::letTurnsPass(); // the scroll area's layout pass
            QVERIFY(f.window->grab().save(
                test::screenshotPath(u"cheque_rec_report_card_mode_"_s + currentProfile().editionCode)));
            // The received report goes before the paid one is shown in the same window, so the
            // second picture holds one page.
            delete rec;
            auto *pay = f.show(new ChequePayReportPage(f.context()));
            // The paid report is switched by a direct call, the received one above through its
            // menu command; both must end in cards.
            pay->toggleView();
            QTRY_VERIFY(!pay->cardWidgets().isEmpty());
            test::letTurnsPass();
            QVERIFY(f.window->grab().save(
                test::screenshotPath(u"cheque_pay_report_card_mode_"_s + currentProfile().editionCode)));
        }
        test::useProfile(u"fa"_s);
    }

    // Cancelled, the dialog still starts the list again and leaves the figures; confirmed
    // with a customer, the list and the figures both take it.
    void filterDialog()
    {
        settingValues().transListView = int(ListViewMode::TILE);
        test::FeatureFixture f;
        auto *page = f.show(new ChequeRecReportPage(f.context()));
        QTRY_VERIFY(!page->cardWidgets().isEmpty());
        // A copy, so it can be compared after the dialog. The figures start with the range of the
        // day, which the confirmed dialog changes below.
        const StatisticsFilter before = page->statisticsFilter();
        QCOMPARE(before.range.type, DateRangeType::day);
        // Starting the list again replaces its notifier, so a different address is the sign of it.
        // The old pointer is only compared, never followed.
        const ChequeRecPagedNotifier *first = page->list();
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        DialogRoute *dialog = openDialog();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(page->list() != first);
        QVERIFY(page->statisticsFilter() == before);

        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        dialog = openDialog();
        QVERIFY(dialog);
        // The dialog holds a whole ReportView. The test fills and applies that form directly
        // instead of typing into it.
        ReportView *form = dialog->findChild<ReportView *>();
        QVERIFY(form);
        QVERIFY(page->dateField(u"expireyDate"_s) && page->dateField(u"dateLastAct"_s));
        form->chooseCustomer(PickedRecord {4, u"Cab Traders"_s, std::nullopt});
        form->apply();
        // The dialog hands its result back in a later event turn, hence the wait. Once the figures
        // have the customer, the list filter must have it too.
        QTRY_COMPARE(page->statisticsFilter().customerRef, 4);
        QCOMPARE(page->listFilter().customerRef, 4);
        // The report's range is of kind all: the figures now cover every date.
        QCOMPARE(page->statisticsFilter().range.type, DateRangeType::all);
        QTRY_VERIFY(!page->cardWidgets().isEmpty());
    }

    // Every confirmed dialog loads the figures of the filter anew in the page's scope, also
    // when the filter is the one shown, and the tiles show what came.
    void summaryFollowsConfirmedFilter()
    {
        settingValues().transListView = int(ListViewMode::TILE);
        test::FeatureFixture f;
        auto *page = f.show(new ChequeRecReportPage(f.context()));
        // The tiles appear when the first figures have come. Counting before that could miss a
        // request that is still to be sent.
        QTRY_VERIFY(page->summary()->findChild<QWidget *>(u"chequeSummaryTiles"_s));
        const int asked = m_server.peer.requestCount(u"Statistics"_s);
        const auto shownValues = [page] {
            QStringList values;
            for (const ReportSummaryTile *tile : page->summary()->findChildren<ReportSummaryTile *>())
                values << tile->data().value;
            return values;
        };
        // Two rounds with different answers. The second confirms the filter already shown, and
        // only a new request can bring "2,000" to the tile.
        for (const QString &value : {u"1,000"_s, u"2,000"_s}) {
            const QJsonObject figure {{u"type"_s, int(InfoType::ChequeRec)}, {u"value"_s, 1000},
                                      {u"valueStr"_s, value}, {u"count"_s, 3}};
            // The answer is arranged before the dialog is confirmed, since applying it sends the
            // request. The numeric value stays 1000 in both rounds while valueStr changes, so the
            // comparison shows that the tile prints valueStr.
            m_server.peer.control(
                {{u"fault"_s,
                  QJsonObject {{u"kind"_s, u"answer"_s}, {u"operation"_s, u"Statistics"_s},
                               {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Statistics"_s,
                                                                                  QJsonArray {figure}}}}}}}}});
            QTest::mouseClick(page->filterButton(), Qt::LeftButton);
            DialogRoute *dialog = openDialog();
            QVERIFY(dialog);
            dialog->findChild<ReportView *>()->apply();
            QTRY_COMPARE(shownValues(), QStringList {value});
        }
        // One request for each confirmed dialog: neither fewer through reuse nor an extra one.
        QCOMPARE(m_server.peer.requestCount(u"Statistics"_s), asked + 2);
    }

    // "collected" lists collected received cheques only; the choice cleared lists every state.
    void stateChooser()
    {
        test::FeatureFixture f;
        auto *page = f.show(new ChequeRecReportPage(f.context()));
        QComboBox *chooser = page->stateFilter();
        // The ten entries include the one at index 0, which stands for no state at all and clears
        // the filter below.
        QCOMPARE(chooser->count(), 10);
        const int collected = chooser->findData(int(S::Recovered14Rec));
        chooser->setCurrentIndex(collected);
        Q_EMIT chooser->activated(collected);
        // The filter is read without waiting: it changes with the signal, before any answer of the
        // server.
        QCOMPARE(page->listFilter().states, QList<S> {S::Recovered14Rec});
        chooser->setCurrentIndex(0);
        Q_EMIT chooser->activated(0);
        QVERIFY(page->listFilter().states.isEmpty());
    }

    void dateRangePick()
    {
        DateRange range;
        // The end is moved to the end of its day. With 9 January as the last date, a cheque dated
        // that afternoon is still in range.
        applyChequeDateRange(range, DateTime(2024, 1, 5), DateTime(2024, 1, 9), DateRangeType::range);
        QCOMPARE(range.from, std::optional<DateTime>(DateTime(2024, 1, 5)));
        QCOMPARE(range.to, std::optional<DateTime>(computeEndOfDay(QDate(2024, 1, 9))));
        // The kind "all" wins over the dates: both are passed in again and both ends come out
        // empty.
        applyChequeDateRange(range, DateTime(2024, 1, 5), DateTime(2024, 1, 9), DateRangeType::all);
        QVERIFY(!range.from && !range.to);
    }

    void summaryTiles()
    {
        // Built from a result alone, with no page or server. The second item keeps its default
        // values and must get a tile all the same.
        QList<StatisticsItem> items(2);
        items[0].label = u"Cheques"_s;
        items[0].valueStr = u"2,000"_s;
        // The widget has no parent, so the unique_ptr is what deletes it.
        std::unique_ptr<QWidget> tiles(buildChequeSummaryTiles(ApiResult<QList<StatisticsItem>>(items, std::nullopt, std::nullopt)));
        QCOMPARE(tiles->findChildren<ReportSummaryTile *>().size(), 2);
        QVERIFY(!tiles->findChild<QLabel *>(u"chequeSummaryFailed"_s));
        std::unique_ptr<QWidget> failed(buildChequeSummaryTiles(
            ApiResult<QList<StatisticsItem>>(std::nullopt, std::nullopt, u"boom"_s)));
        // The label shows a fixed word of the "fa" profile and not the error text "boom" that the
        // result carries.
        QCOMPARE(failed->findChild<QLabel *>(u"chequeSummaryFailed"_s)->text(), u"ناموفق"_s);
        QVERIFY(failed->findChildren<ReportSummaryTile *>().isEmpty());
    }

    // Without the server the figures fail, and the cards still come from the local copy.
    void failedFiguresLeaveTheList()
    {
        settingValues().transListView = int(ListViewMode::TILE);
        // Mode Both is what lets the list fall back on the local copy; the figures have no such
        // copy and fail.
        m_server.setRoad(WorkMode::Both, false);
        test::FeatureFixture f;
        auto *page = f.show(new ChequePayReportPage(f.context()));
        QTRY_VERIFY(page->summary()->findChild<QLabel *>(u"chequeSummaryFailed"_s));
        // Waits for a page to have arrived, whatever number of cheques it holds; the check after
        // it rules out a failure.
        QTRY_VERIFY(page->list()->state().cheques.has_value());
        QVERIFY(!page->list()->state().failure);
        m_server.setRoad(WorkMode::Both, true);
    }

    // A page of cards that fails shows its error and a retry, which lists them once the
    // server answers again.
    void failedPageRetried()
    {
        settingValues().transListView = int(ListViewMode::TILE);
        // Online mode, so that no local copy can stand in for the stopped server and the failure
        // reaches the page.
        m_server.setRoad(WorkMode::Online, true);
        m_server.peer.stop();
        test::FeatureFixture f;
        auto *page = f.show(new ChequeRecReportPage(f.context()));
        // Ten seconds instead of the usual five, since a call to a stopped server may take a while
        // to fail.
        QTRY_VERIFY_WITH_TIMEOUT(page->retryButton()->isVisible(), 10000);
        QVERIFY(!page->listStatus()->text().isEmpty());
        QVERIFY(page->cardWidgets().isEmpty());
        QVERIFY(m_server.start());
        // The refused call marked the server away; it is back.
        m_server.setRoad(WorkMode::Online, true);
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->cardWidgets().isEmpty());
        QVERIFY(!page->retryButton()->isVisible());
        // The failed attempt is not counted as fetched: after the retry the list holds page 1
        // once.
        QCOMPARE(page->list()->state().fetchedPages, QList<int> {1});
    }

    // On a wide window a row's view shows the cheque in the settlement screen's tab of its
    // kind: one built after the hand-over, and one that stands already.
    void rowViewOpensTheSettlementForm()
    {
        FeatureServices services;
        services.userAccess = [] {
            // The user can read both kinds, so both the received and the paid tab can be used
            // below.
            return test::accessOf(u"fa"_s, AppRoles::CASHER,
                                  {{TransType::ChequeRec, Act::Read}, {TransType::ChequePay, Act::Read}});
        };
        test::FeatureFixture f(services);
        // The notifier of the fixture's scope records where the report wants to go; the test reads
        // it and builds the settlement page itself.
        NavigationStackNotifier *nav = f.scope->notifier(navigationStackProvider);
        auto *rec = f.show(new ChequeRecReportPage(f.context()));
        QTRY_VERIFY(!rec->state().loaded.isEmpty());
        // The id of the first row is kept because the view action below is triggered on row 0.
        const qint64 recId = rec->state().loaded.first().id;
        QVERIFY(rec->frame()->grid()->triggerRowAction(GridRowAction::View, 0));
        QCOMPARE(nav->state(), u"settlement"_s);
        QCOMPARE(nav->type(), std::optional<TransType>(TransType::ChequeRec));
        // Built after the row action, so the cheque is already waiting when the page comes up and
        // has to be picked up during construction.
        auto *settlement = new SettlementPage(f.context(), f.window.get());
        settlement->show();
        QCOMPARE(settlement->tabBar()->currentIndex(), 1);
        auto *received = qobject_cast<ChequeRecPage *>(settlement->tabPages()->widget(1));
        QVERIFY(received);
        // The cheque is unset until its load by id ends, so 0 stands in for it while waiting.
        QTRY_COMPARE(received->state().cheque ? received->state().cheque->id : 0, recId);

        auto *pay = f.show(new ChequePayReportPage(f.context()));
        QTRY_VERIFY(!pay->state().loaded.isEmpty());
        const qint64 payId = pay->state().loaded.first().id;
        QVERIFY(pay->frame()->grid()->triggerRowAction(GridRowAction::View, 0));
        // This time the settlement page stands already and must react to the hand-over itself. Its
        // tab has changed by the time the row action returns.
        QCOMPARE(settlement->tabBar()->currentIndex(), 2);
        auto *paid = qobject_cast<ChequePayPage *>(settlement->tabPages()->widget(2));
        QVERIFY(paid);
        QTRY_COMPARE(paid->state().cheque ? paid->state().cheque->id : 0, payId);
        // Taken once: the received tab keeps its cheque, nothing waits any more.
        QVERIFY(!f.scope->notifier(chequeHandoffProvider)->state());
        QCOMPARE(received->state().cheque->id, recId);
        // The window is its parent and would delete it too; here it goes first, while the scope it
        // was built on is still alive.
        delete settlement;
    }

    void cards()
    {
        for (const QString &code : {u"en"_s, u"fa"_s}) {
            test::useProfile(code);
            // The cards are built from a cheque alone, without a page, a scope or the server, and
            // are never shown; click() works on them even so.
            ChequePay pay = initChequePay();
            pay.id = 9;
            pay.customername = u"Shirin Bakery"_s;
            pay.accountRef = 0;
            ChequePayCard paid(pay);
            QCOMPARE(paid.rightValue()->text(), u"0"_s);
            QVERIFY(paid.leftValue()->text().isEmpty());
            QCOMPARE(paid.stateLabel()->text(), chequeStateLabel(S::Payment3Pay));
            // Both buttons lead to the same signal, so two clicks give two entries, and the first
            // argument is the cheque's id, here 9.
            QSignalSpy opened(&paid, &ChequeCard::openRequested);
            paid.openButton()->click();
            paid.editButton()->click();
            QCOMPARE(opened.size(), 2);
            QCOMPARE(opened.first().first().toLongLong(), 9);

            ChequeRec rec = initChequeRec();
            rec.customername = u"Cab Traders"_s;
            rec.bankName = u"Melli"_s;
            ChequeRecCard received(rec);
            QVERIFY(received.leftValue()->text().isEmpty());
            QCOMPARE(received.partyLabel()->text(), u"Cab Traders"_s);
            QCOMPARE(received.rightValue()->text(), u"Melli"_s);
            // The caption follows the profile, so its fixed text is compared in the "en" round
            // only.
            if (code == u"en"_s)
                QCOMPARE(received.rightCaption()->text(), u"bank"_s);
        }
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestChequeReportModes)
#include "test_cheque_report_modes.moc"
