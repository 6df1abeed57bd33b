// The instalment list pages against the development server: the plan grid with its sums and
// state tabs, the filter bar and drawer, "View" between grid and cards (a page opened later
// starts in the mode chosen), the edit button of a plan no longer loaded, the column layout
// stored once for two moves, and both lists under both profiles.

#include "../../../support/event_turns.h"
#include "../../../api/repository_fixture.h"
#include "../../../support/feature_fixture.h"
#include "../../../support/screen_look.h"

#include "api/field_repositories.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "features/cheques/instalments/instalment_filter.h"
#include "features/cheques/instalments/instalment_item_cards.h"
#include "features/cheques/instalments/instalment_list_page.h"
#include "features/command_menu.h"
#include "platform/prefs/preferences_store.h"
#include "widgets/async_value_view.h"
#include "widgets/button_row.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

qint64 storedPlan(const QString &code, qint64 customer, const DateTime &due, double amount)
{
    Instalment p = initInstalment();
    p.code = code;
    p.customerRef = customer;
    p.totalAmount = p.amount = amount;
    p.itemCount = 1;
    InstalmentItem item;
    item.amount = amount;
    item.expireDate = due;
    p.items = {item};
    const ApiResult<Instalment> made = QCoro::waitFor(InstalmentRepository().remote().create(p));
    return made.data() ? made.data()->id : 0;
}

DialogRoute *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<DialogRoute *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QStringList gridCodes(PagedGridView *grid)
{
    QStringList codes;
    GridModel *model = grid->grid()->model();
    const int column = grid->grid()->columnOf(u"code"_s);
    for (int r = 0; r < model->rowCount(); ++r)
        codes << model->index(r, column).data(Qt::DisplayRole).toString();
    codes.sort();
    return codes;
}

} // namespace

class TestInstalmentListPage : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::applyApplicationLook();
        // The server keeps its plans across tests: they are made once.
        m_server.freshDatabase();
        const DateTime later = DateTime::currentDateTime().addDays(40);
        QVERIFY(storedPlan(u"A12"_s, 4, DateTime(2026, 1, 10), 1000));
        QVERIFY(storedPlan(u"B7"_s, 5, later, 2000));
        QVERIFY(storedPlan(u"C3"_s, 4, later, 3000));
        settingValues().transListView = int(ListViewMode::TABLE);
    }

    void planGridTabsAndViews()
    {
        for (const QString &code : {u"en"_s, u"fa"_s}) {
            test::useProfile(code);
            test::FeatureFixture f;
            instalmentFilter(*f.scope) = InstalmentListFilter();
            auto *page = f.show(new InstalmentListPage(f.context(), InstalmentListKind::Plans));
            QVERIFY(page->showsGrid());
            PagedGridView *grid = page->grid();
            // The seed's plan 1001 is there too.
            QTRY_COMPARE(grid->loadedRows(), 4);
            QVERIFY(page->filterBar());
            const QString edition = currentProfile().editionCode;
            QVERIFY(f.window->grab().save(test::screenshotPath(u"instalment_plan_grid_"_s + edition)));
            QCOMPARE(grid->grid()->footerText(0), toLocalDigits(currentProfile(), u"4"_s));
            const int amount = grid->grid()->columnOf(u"amount"_s);
            QVERIFY2(grid->grid()->footerText(amount).contains(
                         toLocalDigits(currentProfile(), u"3,006,000"_s)),
                     qPrintable(grid->grid()->footerText(amount)));
            // "Settled" is a tab of the Persian edition alone.
            QCOMPARE(page->gridCommands()->entries().size(), edition == u"fa"_s ? 5 : 4);

            // "Late" after a customer was chosen lists the late plans of every customer.
            setInstalmentCustomer(instalmentFilter(*f.scope), createCustomerRef(5, u"Shirin Bakery"_s));
            page->filterBar()->showFilter();
            page->gridCommands()->buttons().at(2)->click();
            QTRY_COMPARE(gridCodes(grid), QStringList({u"1001"_s, u"A12"_s}));
            QCOMPARE(instalmentFilter(*f.scope).customerRef, 0);
            QVERIFY(page->filterBar()->customerChip()->clearButton()->isHidden());
            QVERIFY(page->gridCommands()->entries().at(2).selected);

            // The bar's search by code finds that plan alone.
            page->filterBar()->codeField()->setText(u"A12"_s);
            QTest::keyClick(page->filterBar()->codeField(), Qt::Key_Return);
            QTRY_COMPARE(gridCodes(grid), QStringList({u"A12"_s}));

            // The edit button of a plan no longer among those loaded opens nothing.
            const QString before = f.router->current().name;
            page->state().gridPlans.clear();
            QVERIFY(grid->grid()->triggerRowAction(GridRowAction::Edit, 0));
            QCOMPARE(f.router->current().name, before);

            // Two column moves within the wait store the layout once.
            QCOMPARE(grid->layoutSaves(), 0);
            QList<int> order = grid->grid()->columnOrder();
            std::swap(order[2], order[3]);
            grid->grid()->setColumnOrder(order);
            std::swap(order[3], order[4]);
            grid->grid()->setColumnOrder(order);
            QVERIFY(grid->saveTimer().isActive());
            QMetaObject::invokeMethod(const_cast<QTimer *>(&grid->saveTimer()), "timeout");
            QCOMPARE(grid->layoutSaves(), 1);
            QVERIFY(f.settings.storePtr()->contains(u"state.instalmentList"_s));

            // "All" keeps the search and drops the states.
            page->gridCommands()->buttons().at(1)->click();
            QCOMPARE(instalmentFilter(*f.scope).contain, u"A12"_s);
            QVERIFY(instalmentFilter(*f.scope).statusRefs.isEmpty());
            page->filterBar()->codeField()->clear();
            QTRY_COMPARE(grid->loadedRows(), 4);

            // The drawer closed without applying changes nothing.
            const int asked = grid->requests().size();
            page->openFilters();
            QTRY_VERIFY(openDialog());
            auto *drawer = openDialog()->findChild<InstalmentFilterDrawer *>();
            QVERIFY(drawer);
            QVERIFY(!drawer->expireRangeField());
            // On a wide window the drawer's box is two thirds of the window high.
            auto *box = openDialog()->findChild<FilterDialogBox *>();
            QVERIFY(box);
            QCOMPARE(box->height(), filterDialogBoxSize(box->screenSize(), box->kind()).height());
            QCOMPARE(box->height(), box->screenSize().height() * 2 / 3);
            drawer->stateBox(InstalmentState::SETTLED)->setChecked(true);
            QVERIFY(openDialog()->grab().save(test::screenshotPath(u"instalment_filter_drawer_"_s + edition)));
            openDialog()->reject();
            QTRY_VERIFY(!openDialog());
            QVERIFY(instalmentFilter(*f.scope).statusRefs.isEmpty());
            test::letTurnsPass(); // the turns in which a request would go
            QCOMPARE(grid->requests().size(), asked);
            // Applied, it reloads from page 1 with the states chosen.
            page->openFilters();
            QTRY_VERIFY(openDialog());
            openDialog()->findChild<InstalmentFilterDrawer *>()->applyButton()->click();
            QTRY_VERIFY(!openDialog());
            // The page reads the drawer's answer from the event loop after the drawer hides.
            QTRY_COMPARE(instalmentFilter(*f.scope).statusRefs, QList<qint64>({3}));
            QTRY_COMPARE(grid->loadedRows(), 0);
            QTRY_VERIFY(grid->requests().size() > asked);
            instalmentFilter(*f.scope) = InstalmentListFilter();

            // "View" shows the cards; a page opened afterwards starts with them.
            page->toggleView();
            QVERIFY(!page->showsGrid());
            QTRY_COMPARE(page->cardModel()->recordCount(), 4);
            QVERIFY(f.window->grab().save(test::screenshotPath(u"instalment_plan_cards_"_s + edition)));
            // "Sort" does nothing.
            const int queries = page->paging()->queries();
            page->cardMenu()->commands()->buttons().at(1)->click();
            test::letTurnsPass(); // the turns in which a query would go
            QCOMPARE(page->paging()->queries(), queries);
            // A search of fewer than three letters answers from the plans loaded.
            page->cardMenu()->searchBar()->field()->setText(u"B7"_s);
            QTest::keyClick(page->cardMenu()->searchBar()->field(), Qt::Key_Return);
            QTRY_COMPARE(page->cardModel()->recordCount(), 1);
            QCOMPARE(page->paging()->queries(), queries);
            instalmentFilter(*f.scope).contain.clear();
            delete page;
            auto *again = f.show(new InstalmentListPage(f.context(), InstalmentListKind::Items));
            QVERIFY(!again->showsGrid());
            QTRY_VERIFY(again->cardModel()->recordCount() >= 4);
            // Each item stands on an InstalmentCard: its plan's code and its own id, the
            // customer, and a tap opens its plan.
            QTRY_COMPARE(again->itemCards().size(), again->cardModel()->recordCount());
            InstalmentCard *first = again->itemCards().first();
            const Instalment shown = again->cardModel()->record(0);
            QCOMPARE(first->plan(), shown);
            QCOMPARE(first->titleLabel()->text(), instalmentCardTitle(shown, shown.items.value(0)));
            QTRY_VERIFY(first->isVisible() && first->height() >= first->sizeHint().height());
            QVERIFY(f.window->grab().save(test::screenshotPath(u"instalment_item_cards_"_s + edition)));
            const qsizetype depth = f.router->stack().size();
            QTest::mouseClick(first, Qt::LeftButton);
            QTRY_COMPARE(f.router->stack().size(), depth + 1);
            QVERIFY2(f.router->current().location.contains(u"instalment"_s),
                     qPrintable(f.router->current().location));
            QVERIFY(f.router->pop());
            again->toggleView();
            QVERIFY(again->showsGrid());
            QTRY_COMPARE(again->grid()->loadedRows(), 4);
            QVERIFY(f.window->grab().save(test::screenshotPath(u"instalment_item_grid_"_s + edition)));
            delete again;
        }
    }

    // Below 700 pixels each page of rows fits the shown columns to their contents; wider, the
    // columns keep their widths.
    void narrowGridFitsItsColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("1280") << 1280 << false;
    }
    void narrowGridFitsItsColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, fitted);
        test::useProfile(u"fa"_s);
        test::FeatureFixture f(FeatureServices {}, width);
        settingValues().transListView = int(ListViewMode::TABLE);
        instalmentFilter(*f.scope) = InstalmentListFilter();
        auto *page = new InstalmentListPage(f.context(), InstalmentListKind::Items);
        f.window->layout()->addWidget(page);
        DataGrid *grid = page->grid()->grid();
        // The grid's command row asks for 820 pixels; the window is held at the width asked.
        f.window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        f.window->setMinimumSize(0, 0);
        f.window->resize(width, 760);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->width(), width);
        QTRY_VERIFY(page->grid()->loadedRows() >= 4);
        QCoreApplication::processEvents();
        int fits = 0;
        int shown = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isHidden(c))
                continue;
            ++shown;
            const int before = grid->view()->columnWidth(c);
            grid->view()->resizeColumnToContents(c);
            fits += grid->view()->columnWidth(c) == before ? 1 : 0;
        }
        if (fitted)
            QCOMPARE(fits, shown);
        else
            QVERIFY(fits < shown);
    }

    // A failed page says so with its retry, in the grid and on the cards; it is no empty list.
    void failuresAreShown()
    {
        test::useProfile(u"fa"_s);
        test::FeatureFixture f;
        settingValues().transListView = int(ListViewMode::TABLE);
        const QJsonObject fault {{u"kind"_s, u"status"_s}, {u"operation"_s, u"Instalments"_s},
                                 {u"status"_s, 503}};
        m_server.peer.control({{u"fault"_s, fault}});
        auto *page = f.show(new InstalmentListPage(f.context(), InstalmentListKind::Plans));
        QTRY_VERIFY(!page->grid()->errorPanel()->errorText().isEmpty());
        QCOMPARE(page->grid()->loadedRows(), 0);
        QVERIFY(page->grid()->errorPanel()->retryButton()->isVisible());
        QTest::mouseClick(page->grid()->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(page->grid()->loadedRows() >= 4);

        m_server.peer.control({{u"fault"_s, fault}});
        page->toggleView();
        QTRY_VERIFY(page->paging()->error());
        QTRY_VERIFY(page->cardModel()->error());
        QCOMPARE(*page->cardModel()->error(), pageErrorText());
        page->toggleView();
        QTRY_VERIFY(page->grid()->loadedRows() >= 4);
        m_server.peer.reset();
    }

    void deletionsReloadTheCards()
    {
        test::useProfile(u"fa"_s);
        test::FeatureFixture f;
        settingValues().transListView = int(ListViewMode::TILE);
        auto *page = f.show(new InstalmentListPage(f.context(), InstalmentListKind::Plans));
        QTRY_VERIFY(page->cardModel()->recordCount() >= 4 && !page->cardModel()->isLoading());
        int pages = 0;
        connect(page->cardModel(), &PagedListModelBase::pageRequested, this,
                [&pages](int key) { pages += key == 1 ? 1 : 0; });
        page->onInstalmentResult(ApiResultFailure<Instalment>(u"refused"_s, ActionType::DEL));
        test::letTurnsPass(); // the turns in which a reload would come
        QCOMPARE(pages, 0);
        page->onInstalmentResult(copyApiResultWithActionType(ApiResultData<Instalment>(Instalment()), ActionType::DEL));
        QTRY_COMPARE(pages, 1);
        QTRY_VERIFY(page->cardModel()->recordCount() >= 4 && !page->cardModel()->isLoading());

        // "sms" hands the message page the customers of the plans listed, each once.
        QTest::mouseClick(page->cardMenu()->commands()->buttons().at(3), Qt::LeftButton);
        QCOMPARE(f.router->current().name, u"sms"_s);
        const auto customers = f.router->current().extra.value<QList<Customer>>();
        QSet<qint64> ids;
        for (const Customer &c : customers)
            ids.insert(c.id);
        QCOMPARE(ids, QSet<qint64>({1, 4, 5}));
        QCOMPARE(customers.size(), 3);
        settingValues().transListView = int(ListViewMode::TABLE);
    }

    // With a search set, the cards still show what the server holds: a filter applied in the
    // drawer asks again, and a plan removed leaves the list.
    void searchedCardsFollowTheServer()
    {
        test::useProfile(u"fa"_s);
        test::FeatureFixture f;
        settingValues().transListView = int(ListViewMode::TILE);
        const auto restore = qScopeGuard([] { settingValues().transListView = int(ListViewMode::TABLE); });
        const DateTime later = DateTime::currentDateTime().addDays(40);
        const qint64 extra = storedPlan(u"D9"_s, 4, later, 500);
        QVERIFY(extra);
        auto *page = f.show(new InstalmentListPage(f.context(), InstalmentListKind::Plans));
        const auto codes = [page] {
            QStringList out;
            for (const Instalment &p : page->cardModel()->records())
                out << p.code;
            out.sort();
            return out;
        };
        QTRY_VERIFY(page->cardModel()->recordCount() >= 4 && !page->cardModel()->isLoading());
        page->cardMenu()->searchBar()->field()->setText(u"cab"_s);
        QTest::keyClick(page->cardMenu()->searchBar()->field(), Qt::Key_Return);
        QTRY_COMPARE(codes(), (QStringList {u"A12"_s, u"C3"_s, u"D9"_s}));

        // "Late" applied in the drawer: the server is asked, and only the late plan stays.
        const int queries = page->paging()->queries();
        page->openFilters();
        QTRY_VERIFY(openDialog());
        auto *drawer = openDialog()->findChild<InstalmentFilterDrawer *>();
        QVERIFY(drawer);
        drawer->stateBox(InstalmentState::LATE)->setChecked(true);
        drawer->filter().contain = u"cab"_s; // the search stays with the states
        drawer->applyButton()->click();
        QTRY_VERIFY(!openDialog());
        QTRY_COMPARE(codes(), QStringList {u"A12"_s});
        QVERIFY(page->paging()->queries() > queries);

        // Back to every state; a plan removed elsewhere goes from the searched cards.
        page->openFilters();
        QTRY_VERIFY(openDialog());
        drawer = openDialog()->findChild<InstalmentFilterDrawer *>();
        drawer->stateBox(InstalmentState::LATE)->setChecked(false);
        drawer->applyButton()->click();
        QTRY_VERIFY(!openDialog());
        QTRY_COMPARE(codes(), (QStringList {u"A12"_s, u"C3"_s, u"D9"_s}));
        Instalment doomed;
        doomed.id = extra;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(InstalmentRepository().remote().remove(extra))));
        page->onInstalmentResult(
            copyApiResultWithActionType(ApiResultData<Instalment>(doomed), ActionType::DEL));
        QTRY_COMPARE(codes(), (QStringList {u"A12"_s, u"C3"_s}));
        instalmentFilter(*f.scope) = InstalmentListFilter();
    }
};

QTEST_MAIN(TestInstalmentListPage)
#include "test_instalment_list_page.moc"
