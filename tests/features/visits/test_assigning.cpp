// The assignment board, its two lists and the weekly visit plan, against the development
// server and the real local database, driven by clicks and keys under offscreen.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/catalogue_repositories.h"
#include "api/field_repositories.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "features/customers/customer_list_screen.h"
#include "features/shared_providers.h"
#include "features/start_hooks.h"
#include "features/visits/assign_board.h"
#include "features/visits/visit_plan.h"
#include "localdb/stores/field_stores.h"
#include "widgets/async_value_view.h"
#include "widgets/messages.h"
#include "widgets/selector_list_view.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QComboBox>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Returns a set, so row order is ignored and a customer listed twice looks the same as one listed
// once. Where that matters, as after a move, the test also checks displayedCount().
QSet<qint64> idsOf(const AssigningList *list)
{
    QSet<qint64> ids;
    for (const Customer &c : list->customers())
        ids.insert(c.id);
    return ids;
}

// Looks at what the server holds, not at what a page shows. An id that is not there gives an empty
// object, which managerSavesThePlan takes as proof that a plan was deleted.
QJsonObject serverRow(const test::PeerServer &peer, const QString &path, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(peer, path))
        if (row[u"id"_s].toInteger() == id)
            return row.toObject();
    return {};
}

// Cuts an ISO timestamp down to its yyyy-MM-dd part, the same form as
// QDate::toString(Qt::ISODate), so a stored value can be compared with a typed day whatever time
// of day follows it. A null value gives an empty string.
QString dayOf(const QJsonValue &value)
{
    return value.toString().left(10);
}

QString snackText(QWidget *context)
{
    SnackBar *bar = Messenger::of(context)->currentSnackBar();
    return bar ? bar->text() : QString();
}

// The spy starts listening on entry, so a signal sent earlier is missed. Call this straight after
// the step that starts the load, with no turn of the event loop in between. It also serves for
// failed loads, since the list emits loaded for those too. A timeout marks the test as failed but
// returns from this helper alone, and the caller runs on.
void waitLoaded(AssigningList *list)
{
    QSignalSpy loaded(list, &AssigningList::loaded);
    QVERIFY(loaded.wait(5000));
}

// Days are counted from today, negative for the past: -2 is the day before yesterday, 10 is ten
// days ahead. Tests state visits as such offsets because the rules under test depend on whether a
// day has passed.
DateTime dayFromToday(int days)
{
    return DateTime(QDate::currentDate().addDays(days), 0);
}

// A visit on the server, made as the program makes them.
qint64 storedVisit(qint64 customer, qint64 visitor, const DateTime &date,
                   std::optional<DateTime> next)
{
    Visit v;
    v.customerRef = customer;
    v.visitorRef = visitor;
    v.date = date;
    v.dateNext = next;
    // managerSavesThePlan reads this value back to show that a visit which took place was left as
    // it was.
    v.stayingTime = 15;
    // waitFor runs a nested event loop until the coroutine ends, so the visit is on the server
    // before the test goes on to open a page.
    const ApiResult<Visit> made = QCoro::waitFor(VisitRepository().create(v));
    // A refused create gives 0, so a caller that needs the visit can check for an id above 0.
    return made.data() ? made.data()->id : 0;
}

// A press, the moves of the path and a release of the left button.
void dragMouse(QWidget *viewport, const QList<QPoint> &path)
{
    // Runs once more than there are points. With three points the events are a press at the first,
    // moves to the second and third, and a release at the third again, because qMin holds the
    // index at the last point. The path needs at least one point.
    for (int i = 0; i <= path.size(); ++i) {
        const QPoint at = path.at(qMin(i, int(path.size()) - 1));
        const bool press = i == 0, release = i == path.size();
        const QEvent::Type type = press ? QEvent::MouseButtonPress
                                        : (release ? QEvent::MouseButtonRelease : QEvent::MouseMove);
        // Qt wants two different things here: the button that caused the event, which is none for
        // a move, and the buttons held down after it, which is left for the press and the moves
        // and none for the release. A move without the held button would not count as a drag.
        QMouseEvent event(type, QPointF(at), QPointF(at), viewport->mapToGlobal(QPointF(at)),
                          press || release ? Qt::LeftButton : Qt::NoButton,
                          release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

void shoot(QWidget *window, const QString &name)
{
    applyProfileLook(window);
    // Waits until the window is exposed and then lets queued events run, so that the grab below
    // shows a settled window.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    test::letTurnsPass();
    QVERIFY(window->grab().save(test::screenshotPath(name)));
}

// A grid whose loading operation answers from a script, each answer after a turn of the event
// loop or, when held, once released; it notes what the grid looked like as the load began.
class ScriptedGrid : public AssignmentGridState
{
    Q_OBJECT

public:
    // No value in rows stands for a failed load, while an empty list is a load that succeeded and
    // found nothing. A held answer waits for release().
    struct Answer
    {
        std::optional<QList<GridRowData>> rows;
        bool held = false;
    };
    // Read by position, one answer for each load. Past its end QList::value gives a default
    // Answer, which has no rows, so a load too many behaves as a failed one.
    QList<Answer> script;
    // Serves both as the count of loads and as the index of the next answer in script, so a test
    // that replaces the script halfway has to set this back to 0.
    int calls = 0;
    int cleared = 0;
    // This and the two flags below start at the opposite of what the reload test expects, so if
    // loadRows() never ran, the checks would fail instead of passing on untouched values.
    int rowsAtLoad = -1;
    bool barAtLoad = false;
    bool selectionAtLoad = true;

    // Wakes the held loads that are waiting at this moment. A signal is not stored, so calling
    // this before the load has reached its wait has no effect on it.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();

protected:
    // A QCoro task runs at once up to its first co_await. The notes below are therefore taken
    // inside the call to reload(), and a test can check them on the next line without waiting.
    QCoro::Task<std::optional<QList<GridRowData>>> loadRows() override
    {
        // The answer is copied and the counter moved on before the coroutine suspends. A second
        // load that overlaps this one then gets the next answer, and a script replaced meanwhile
        // does not change this one.
        const Answer answer = script.value(calls++);
        rowsAtLoad = grid()->model()->displayedCount();
        barAtLoad = loadingIndicator()->isVisibleTo(this);
        // Selection and current index are separate in Qt: a view can have a current cell with
        // nothing selected. Both must be gone for this to be false.
        selectionAtLoad = grid()->view()->selectionModel()->hasSelection()
            || grid()->view()->currentIndex().isValid();
        // Both branches suspend, so rows never arrive within the call that asked for them. The
        // zero sleep gives the event loop one turn, and a held answer stays back until released,
        // which lets a test make an older load finish after a newer one.
        if (answer.held)
            co_await qCoro(this, &ScriptedGrid::released);
        else
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return answer.rows;
    }
    void clearRecords() override { ++cleared; }
};

// Ids run upwards from the given start: numberedRows(3, 100) gives 100, 101 and 102. A count of 0
// gives an empty list, which is still a successful answer.
QList<GridRowData> numberedRows(int count, int from = 0)
{
    QList<GridRowData> rows;
    for (int i = 0; i < count; ++i)
        rows.append({{u"id"_s, from + i}});
    return rows;
}

// Reads the rows in the order they are displayed and returns a list, so comparing it with
// idRange() catches wrong order, gaps and repeated rows, not just missing ones.
QList<qint64> gridIds(const DataGrid *grid)
{
    QList<qint64> ids;
    for (int r = 0; r < grid->model()->displayedCount(); ++r)
        ids.append(grid->model()->displayedRow(r).value(u"id"_s).toLongLong());
    return ids;
}

// The ids that numberedRows() makes for the same arguments, to compare with gridIds().
QList<qint64> idRange(int count, int from = 0)
{
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(from + i);
    return ids;
}

// Leaves two old rows, 900 and 901, with the second both current and selected, so that a reload
// has rows and a selection to drop. The rows are set first, because index(1, 0) would not be valid
// in an empty model.
void prepareGrid(ScriptedGrid &g)
{
    GridColumn id;
    id.field = u"id"_s;
    id.title = u"ID"_s;
    g.grid()->setColumns({id});
    g.grid()->model()->setRows(numberedRows(2, 900));
    g.resize(300, 300);
    g.show();
    g.grid()->view()->setCurrentIndex(g.grid()->model()->index(1, 0));
    g.grid()->view()->selectRow(1);
}

} // namespace

// The private slots are the tests, run by Qt Test in the order they are declared, and a slot
// ending in _data supplies the rows for the one it is named after. One server serves the whole
// run, and init() puts the data and the user back before each test. The helpers above the slots
// are plain methods, so they are not run as tests.
class TestAssigning : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    // The spy is set before the page is shown, because showing it starts the first list's load and
    // the signal could otherwise be missed. A timeout does not fail here; the checks in the
    // calling test decide.
    AssignmentBoardPage *openBoard(test::FeatureFixture &f)
    {
        auto *board = new AssignmentBoardPage(f.context());
        QSignalSpy loaded(board->firstList(), &AssigningList::loaded);
        f.show(board);
        loaded.wait(5000);
        return board;
    }

    void manager()
    {
        setCurrentUser(profileCopyWith(guestProfile(), {.appRole = AppRoles::MANAGER}));
    }
    // Has to run before the page is built. The customer id 2 is what visitorSeesHisOwnPlan later
    // finds as the chosen visitor and in the list's filter.
    void visitor()
    {
        Profile p = profileCopyWith(guestProfile(), {.appRole = AppRoles::VISITOR});
        p.customerId = 2;
        p.name = u"Visitor"_s;
        setCurrentUser(p);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails Qt Test skips all the tests, as none of them can work without the
        // server.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"en"_s);
    }
    void init()
    {
        // Runs before every test and every data row. Visits and customers are put back to their
        // starting rows, because the tests move customers and write visits and later tests count
        // on fixed ids, such as customer 1 having no visitor. The road is set again because the
        // plan tests switch it to Both.
        m_server.freshDatabase();
        m_server.peer.control({{u"visits"_s, QJsonObject {{u"reset"_s, true}}},
                               {u"customers"_s, QJsonObject {{u"reset"_s, true}}}});
        // The board's lists are the server's.
        m_server.setRoad(WorkMode::Online, true);
        manager();
    }
    // Runs after each test, including one that stopped at a failed check, so that init() can start
    // the next with a fresh database.
    void cleanup() { closeLocalDatabase(); }

    void customerQueries_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<qint64>>("visitorRef");
        QTest::addColumn<std::optional<qint64>>("catRef");
        using M = TypeAssigning;
        // A reference of 0 and no reference mean different things. 0 asks for those who have no
        // visitor or group yet, while an empty optional leaves that field out of the question.
        QTest::newRow("customers without a visitor")
            << int(M::CustomersToVisitors) << true << 2 << std::optional<qint64>(0)
            << std::optional<qint64>();
        QTest::newRow("the visitor's customers")
            << int(M::CustomersToVisitors) << false << 2 << std::optional<qint64>(7)
            << std::optional<qint64>();
        QTest::newRow("visitors without a group")
            << int(M::VisitorsToProductsGroup) << true << 3 << std::optional<qint64>()
            << std::optional<qint64>(0);
        QTest::newRow("the group's visitors")
            << int(M::VisitorsToProductsGroup) << false << 3 << std::optional<qint64>()
            << std::optional<qint64>(7);
    }
    void customerQueries()
    {
        QFETCH(int, mode);
        QFETCH(bool, first);
        QFETCH(int, type);
        QFETCH(std::optional<qint64>, visitorRef);
        QFETCH(std::optional<qint64>, catRef);
        // The chosen id 7 is passed in every case. For the first list the expected value is still
        // 0, which shows that the choice does not affect it.
        const CustomerListFilter f = assignmentCustomerFilter(TypeAssigning(mode), first, 7);
        QCOMPARE(f.type, type);
        QCOMPARE(f.visitorRef, visitorRef);
        QCOMPARE(f.catRef, catRef);
    }

    // A reload empties the grid and shows the bar before the load asks anything; the rows
    // then come in chunks, in order, and the bar goes. A failure leaves the grid empty.
    void assignmentGridReload_data()
    {
        QTest::addColumn<int>("rows"); // -1: the load fails
        QTest::addColumn<int>("chunks");
        // The counts are built from the grid's own chunk size, so they follow when it changes. One
        // row over a chunk needs a second insert, and two chunks plus half a one need three.
        const int c = AssignmentGridState::chunkRows;
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("one row") << 1 << 1;
        QTest::newRow("one chunk") << c << 1;
        QTest::newRow("one chunk and a row") << c + 1 << 2;
        QTest::newRow("two and a half chunks") << c * 2 + c / 2 << 3;
        QTest::newRow("failed") << -1 << 0;
    }
    void assignmentGridReload()
    {
        QFETCH(int, rows);
        QFETCH(int, chunks);
        ScriptedGrid g;
        prepareGrid(g);
        // The outer braces make the list and the inner ones a single Answer with held left false.
        // The row count -1 becomes an answer without rows, a failed load.
        g.script = {{rows < 0 ? std::nullopt : std::optional(numberedRows(rows))}};
        QSignalSpy loaded(&g, &AssignmentGridState::loaded);
        // Set after prepareGrid(), so the inserts counted are those of the reload and not of the
        // two old rows.
        QSignalSpy inserted(g.grid()->model(), &QAbstractItemModel::rowsInserted);
        g.reload();
        // No event loop turn has passed since reload(), so these checks cover what it does within
        // the call itself.
        QCOMPARE(g.calls, 1);
        QCOMPARE(g.cleared, 1);
        QCOMPARE(g.rowsAtLoad, 0);
        QVERIFY(g.barAtLoad);
        QVERIFY(!g.selectionAtLoad);
        QVERIFY(loaded.wait(5000));
        QCOMPARE(loaded.size(), 1);
        // For the failed load qMax turns -1 into 0, so the expected list is empty: the old rows
        // must not come back. The signal loaded is expected once in that case too.
        QCOMPARE(gridIds(g.grid()), idRange(qMax(rows, 0)));
        QCOMPARE(inserted.size(), chunks);
        QVERIFY(!g.loadingIndicator()->isVisibleTo(&g));
    }

    // Only `reload` loads; a newer reload drops an older load, answered late or still being
    // handed over to the grid.
    void assignmentGridKeepsTheLatestReload()
    {
        ScriptedGrid g;
        prepareGrid(g);
        QSignalSpy loaded(&g, &AssignmentGridState::loaded);
        // These commands must not start a load, so the two old rows have to stay as well.
        for (gridcmd other : {gridcmd::next, gridcmd::empty, gridcmd::non})
            g.commands().post(other);
        test::letTurnsPass(); // the turns in which a command would run
        QCOMPARE(g.calls, 0);
        QCOMPARE(gridIds(g.grid()), (QList<qint64> {900, 901}));

        // The first answer comes after the second.
        g.script = {{numberedRows(5), true}, {numberedRows(3, 100)}};
        // The first call takes the held answer, ids 0 to 4, and the second takes 100 to 102, which
        // arrives first. Releasing the held one afterwards must neither change the rows nor emit
        // loaded again.
        g.reload();
        g.reload();
        QVERIFY(loaded.wait(5000));
        g.release();
        test::letTurnsPass(); // the turns in which more would load
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(gridIds(g.grid()), idRange(3, 100));

        // A reload while a long list is being handed over.
        const int many = AssignmentGridState::chunkRows * 5;
        g.script = {{numberedRows(many)}, {numberedRows(2, 500)}};
        // The new script is read from its start again; with the old count of 2 both loads would
        // run past its end and fail.
        g.calls = 0;
        loaded.clear();
        int shownAtSecond = -1;
        const QMetaObject::Connection first
            = connect(g.grid()->model(), &QAbstractItemModel::rowsInserted, this, [&] {
                  // Lets the reload below happen once. The second load inserts rows too, and
                  // without this check that insert would start a third load, past the end of the
                  // script, whose failure would empty the grid.
                  if (shownAtSecond >= 0)
                      return;
                  shownAtSecond = g.grid()->model()->displayedCount();
                  g.reload();
              });
        g.reload();
        QVERIFY(loaded.wait(5000));
        disconnect(first);
        // The second reload came after the first chunk, with four of the five still to be handed
        // over. The checks below show that those four were dropped and that the abandoned load did
        // not emit loaded.
        QCOMPARE(shownAtSecond, AssignmentGridState::chunkRows);
        test::letTurnsPass(); // the turns in which more would load
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(gridIds(g.grid()), idRange(2, 500));
        QVERIFY(!g.loadingIndicator()->isVisibleTo(&g));
    }

    // First opening: products, nothing chosen; the second list asks nothing. Customers: the
    // kind-2 customers without a visitor; a visitor picked lists his.
    void boardStartsOnProducts()
    {
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        QCOMPARE(board->mode(), TypeAssigning::ProductsGroup);
        QVERIFY(board->firstList()->isProductList());
        QVERIFY(!board->firstList()->products().isEmpty());
        // A product with no group reference and one with 0 both count as belonging to no group.
        for (const Product &p : board->firstList()->products())
            QCOMPARE(p.visitorGroupRef.value_or(0), 0);
        // The count of requests shows that the second list did not ask at all; an empty grid alone
        // could also mean an empty answer.
        QCOMPARE(board->secondList()->requests(), 0);
        QCOMPARE(board->secondList()->grid()->model()->displayedCount(), 0);
        // columnOf gives a negative number for a column the grid does not have. The visit date is
        // shown for a chosen visitor's customers, not for products or for customers without a
        // visitor.
        QVERIFY(board->secondList()->grid()->columnOf(u"visitDate"_s) < 0);

        QSignalSpy loaded(board->firstList(), &AssigningList::loaded);
        board->chooseMode(TypeAssigning::CustomersToVisitors);
        AssigningList *first = board->firstList();
        // If the customers are already there, no further signal would come and the wait would time
        // out.
        if (first->customers().isEmpty())
            waitLoaded(first);
        QCOMPARE(idsOf(first), QSet<qint64> {1});
        QVERIFY(first->grid()->columnOf(u"visitDate"_s) < 0);
        QCOMPARE(board->secondList()->requests(), 0);
        board->choose(initItemgroup(7, u"Seven"_s));
        waitLoaded(board->secondList());
        QCOMPARE(idsOf(board->secondList()), QSet<qint64> {2});
        QVERIFY(board->secondList()->grid()->columnOf(u"visitDate"_s) >= 0);
        // Clearing the tile empties the second list.
        QTest::mouseClick(board->groupClear(), Qt::LeftButton);
        QCOMPARE(board->secondList()->grid()->model()->displayedCount(), 0);
        QCOMPARE(board->selection().id, 0);
    }

    // A move writes the visitor and passes the row over without a reload; back writes 0.
    void movingACustomerToAVisitor()
    {
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        board->chooseMode(TypeAssigning::CustomersToVisitors);
        waitLoaded(board->firstList());
        board->choose(initItemgroup(4, u"Cab Traders"_s));
        waitLoaded(board->secondList());
        // Taken once both lists have loaded. The same sum after the move shows that the row
        // changed lists without either of them asking the server again.
        const int requests = board->firstList()->requests() + board->secondList()->requests();
        QSignalSpy moved(board, &AssignmentBoardPage::moved);
        // Dragged across a row, the list scrolls on to its further columns and moves no one.
        QTableView *view = board->firstList()->grid()->view();
        // The content must be wider than the view by more than 60 pixels, or the scroll bar would
        // stop short of the 60 expected below.
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 60);
        const QPoint from = view->visualRect(view->model()->index(0, 3)).center();
        // To scroll on, the pointer moves against the reading direction: 60 pixels left in a
        // left-to-right view, 60 right in a mirrored one. The drag goes there in two moves of 30
        // and the bar must end at 60.
        const QPoint to = from + QPoint(view->isRightToLeft() ? 60 : -60, 0);
        dragMouse(view->viewport(), {from, (from + to) / 2, to});
        QCOMPARE(view->horizontalScrollBar()->value(), 60);
        test::letTurnsPass(); // the turns in which something would move
        QCOMPARE(moved.size(), 0);
        // The View action of a row is what moves it to the other list. The signal moved comes once
        // the server has answered, with true as its first argument if the change was accepted.
        QVERIFY(board->firstList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QVERIFY(moved.wait(5000));
        QCOMPARE(moved.last().first().toBool(), true);
        QCOMPARE(serverRow(m_server.peer, u"customers"_s, 1)[u"visitorRef"_s].toInt(), 4);
        QVERIFY(idsOf(board->firstList()).isEmpty());
        QCOMPARE(idsOf(board->secondList()), QSet<qint64> {1});
        // idsOf() would hide a row added twice, so the number of rows shown is checked as well.
        QCOMPARE(board->secondList()->grid()->model()->displayedCount(), 1);
        QCOMPARE(board->firstList()->requests() + board->secondList()->requests(), requests);
        QVERIFY(board->secondList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QVERIFY(moved.wait(5000));
        QCOMPARE(serverRow(m_server.peer, u"customers"_s, 1)[u"visitorRef"_s].toInt(), 0);
        QCOMPARE(idsOf(board->firstList()), QSet<qint64> {1});
    }

    // Visitors are rows of the customers table, so the move writes groupRef on customer 4. Moving
    // back writes 0, the value by which the first list finds visitors without a group.
    void movingAVisitorIntoAGroup()
    {
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        board->chooseMode(TypeAssigning::VisitorsToProductsGroup);
        waitLoaded(board->firstList());
        QCOMPARE(idsOf(board->firstList()), QSet<qint64> {4});
        board->choose(initItemgroup(511, u"North"_s));
        waitLoaded(board->secondList());
        QSignalSpy moved(board, &AssignmentBoardPage::moved);
        QVERIFY(board->firstList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QVERIFY(moved.wait(5000));
        QCOMPARE(serverRow(m_server.peer, u"customers"_s, 4)[u"groupRef"_s].toInt(), 511);
        QVERIFY(board->secondList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QVERIFY(moved.wait(5000));
        QCOMPARE(serverRow(m_server.peer, u"customers"_s, 4)[u"groupRef"_s].toInt(), 0);
    }

    // In the group modes the Group tile picks from the customer groups: the picker lists
    // that kind, the group chosen is the selection, the second list asks for it; its clear
    // empties the list again.
    void pickingTheVisitorGroup()
    {
        // The group is made before the board opens, so that the picker has it to find.
        Itemgroup north;
        north.name = u"North visitors"_s;
        north.part = ItemgroupPart::CustomersGroup;
        const ApiResult<Itemgroup> made = QCoro::waitFor(ItemGroupRepository().create(north));
        QVERIFY(made.data() && made.data()->id);
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        board->chooseMode(TypeAssigning::VisitorsToProductsGroup);
        waitLoaded(board->firstList());
        // Set before the picker opens, because the load starts at whatever moment the choice
        // arrives. The later check therefore accepts a signal that has already come as well as one
        // still to come.
        QSignalSpy loaded(board->secondList(), &AssigningList::loaded);
        QTest::mouseClick(board->groupTile(), Qt::LeftButton);
        SelectorPickerDialog *picker = nullptr;
        // The click returns while the picker is open, so it has to be looked for. The cast runs
        // again on each try, and picker keeps the last result.
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget())),
            5000);
        QCOMPARE(f.scope->read(itemGroupFilterProvider)->value.type,
                 int(ItemgroupPart::CustomersGroup));
        for (const QChar c : u"North"_s)
            QTest::sendKeyEvent(QTest::Click, picker->view()->searchField(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        // Return below picks from what the list holds, so the search must first have narrowed it
        // to this one group. The lambda is run again on each try until then.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto *model = picker->view()->list()->model();
                return model->rowCount() == 1
                    && model->index(0, 0).data().toString().contains(u"North visitors"_s);
            }(),
            10000);
        QTest::keyClick(picker->view()->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget()));
        // Waits here because the selection may be set some turns after the dialog has closed.
        QTRY_COMPARE(board->selection().id, made.data()->id);
        QCOMPARE(board->selection().name, u"North visitors"_s);
        QVERIFY(board->groupTile()->text().contains(u"North visitors"_s));
        QVERIFY(loaded.count() > 0 || loaded.wait(5000));
        QVERIFY(board->secondList()->requests() > 0);
        QVERIFY(board->groupClear()->isVisible());
        QTest::mouseClick(board->groupClear(), Qt::LeftButton);
        QCOMPARE(board->selection().id, 0);
        QCOMPARE(board->secondList()->grid()->model()->displayedCount(), 0);
    }

    void movingWithNothingChosen()
    {
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        QVERIFY(board->firstList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QCOMPARE(snackText(board),
                 Tr({u"تکایە هەندێک داتا دابنێ."_s, u"اطلاعاتی را تعیین کنید."_s,
                     u"Plase enter some data."_s})
                     .str());
        // The message alone would not prove that nothing was sent, so the server's own count is
        // checked too.
        QCOMPARE(m_server.peer.requestCount(u"ProductUpdate"_s), 0);
    }

    // A refused move shows the server's error and the row stays.
    void refusedMove()
    {
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        board->chooseMode(TypeAssigning::CustomersToVisitors);
        waitLoaded(board->firstList());
        board->choose(initItemgroup(4, u"Cab Traders"_s));
        waitLoaded(board->secondList());
        // Set after both lists have loaded, and aimed at the update operation, so the error meets
        // the move and not a load.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"CustomerUpdate"_s},
                                             {u"message"_s, u"not yours"_s}}}});
        QSignalSpy moved(board, &AssignmentBoardPage::moved);
        QVERIFY(board->firstList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QVERIFY(moved.wait(5000));
        // A refused move emits moved too, with false, so whoever waits for it is not left hanging.
        QCOMPARE(moved.last().first().toBool(), false);
        QVERIFY(snackText(board).contains(u"not yours"_s));
        QCOMPARE(idsOf(board->firstList()), QSet<qint64> {1});
        QVERIFY(idsOf(board->secondList()).isEmpty());
    }

    void failedLoadOffersRetry()
    {
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        // Set once the board stands on products, so the customers asked for by the change of mode
        // are what fails. The retry succeeds with no further call to the server's controls, so the
        // test counts on the fault being used up by one request.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"Customers"_s},
                                             {u"message"_s, u"list down"_s}}}});
        board->chooseMode(TypeAssigning::CustomersToVisitors);
        waitLoaded(board->firstList());
        QVERIFY(board->firstList()->errorPanel()->errorText().contains(u"list down"_s));
        QTest::mouseClick(board->firstList()->errorPanel()->retryButton(), Qt::LeftButton);
        waitLoaded(board->firstList());
        QVERIFY(board->firstList()->errorPanel()->errorText().isEmpty());
        QCOMPARE(idsOf(board->firstList()), QSet<qint64> {1});
    }

    // A Visit Date typed into the visitor's customer row.
    void visitDateEdits_data()
    {
        // The first two columns are the stored visit's day and next day, as offsets from today;
        // the typed day is always 10. With updates true that visit is changed, otherwise a new one
        // is made. So -2 and 5 become -2 and 10, 3 and 3 become 10 and 10, while -9 and -1 stay
        // and a plan for day 10 is added.
        QTest::addColumn<int>("lastDate");
        QTest::addColumn<int>("lastNext");
        QTest::addColumn<bool>("updates");
        QTest::addColumn<int>("expectedDate");
        QTest::newRow("a visit that took place keeps its day") << -2 << 5 << true << -2;
        QTest::newRow("a plan moves whole") << 3 << 3 << true << 10;
        QTest::newRow("a past next date makes a plan") << -9 << -1 << false << -9;
    }
    void visitDateEdits()
    {
        QFETCH(int, lastDate);
        QFETCH(int, lastNext);
        QFETCH(bool, updates);
        QFETCH(int, expectedDate);
        // Stored before the board opens, so that the list already brings it along when visitor 7
        // is chosen. Customer 2 is the one that belongs to him.
        const qint64 last = storedVisit(2, 7, dayFromToday(lastDate), dayFromToday(lastNext));
        QVERIFY(last > 0);
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        board->chooseMode(TypeAssigning::CustomersToVisitors);
        waitLoaded(board->firstList());
        board->choose(initItemgroup(7, u"Seven"_s));
        AssigningList *second = board->secondList();
        waitLoaded(second);
        // The row shows the visit's next day, not the day it took place, written in the form of
        // the current profile.
        QCOMPARE(second->grid()->model()->displayedRow(0).value(u"visitDate"_s).toString(),
                 formatDate(dayFromToday(lastNext)));
        const QString typed = dayFromToday(10).toQDateTime().date().toString(Qt::ISODate);
        QSignalSpy written(second, &AssigningList::visitDateWritten);
        QVERIFY(second->grid()->editCell(0, u"visitDate"_s));
        QWidget *editor = second->grid()->cellEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(written.wait(5000));
        QCOMPARE(written.last().first().toBool(), true);
        const QJsonObject before = serverRow(m_server.peer, u"visits"_s, last);
        QCOMPARE(dayOf(before[u"date"_s]),
                 dayFromToday(expectedDate).toQDateTime().date().toString(Qt::ISODate));
        if (updates) {
            QCOMPARE(dayOf(before[u"dateNext"_s]), typed);
            QCOMPARE(before[u"visitorRef"_s].toInt(), 7);
            // That one create is storedVisit() above, so the edit itself was an update and made no
            // second visit.
            QCOMPARE(m_server.peer.requestCount(u"VisitCreate"_s), 1);
        } else {
            QCOMPARE(dayOf(before[u"dateNext"_s]),
                     dayFromToday(lastNext).toQDateTime().date().toString(Qt::ISODate));
            // The server's last row is taken as the newest. A fresh plan has the same day as its
            // date and as its next date.
            const QJsonObject plan = test::serverRows(m_server.peer, u"visits"_s).last().toObject();
            QCOMPARE(dayOf(plan[u"date"_s]), typed);
            QCOMPARE(dayOf(plan[u"dateNext"_s]), typed);
            QCOMPARE(plan[u"customerRef"_s].toInt(), 2);
        }
    }

    void refusedVisitDateIsPutBack()
    {
        // With these offsets the edit changes the stored visit, as in the first case of
        // visitDateEdits, so it meets the fault set on VisitUpdate. A past next day would lead to
        // a create and miss it.
        storedVisit(2, 7, dayFromToday(-2), dayFromToday(5));
        test::FeatureFixture f;
        AssignmentBoardPage *board = openBoard(f);
        board->chooseMode(TypeAssigning::CustomersToVisitors);
        waitLoaded(board->firstList());
        board->choose(initItemgroup(7, u"Seven"_s));
        AssigningList *second = board->secondList();
        waitLoaded(second);
        // Kept before the edit, so the test can tell that the refused day was replaced by the old
        // text.
        const QString shown
            = second->grid()->model()->displayedRow(0).value(u"visitDate"_s).toString();
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"VisitUpdate"_s},
                                             {u"message"_s, u"visit locked"_s}}}});
        QSignalSpy written(second, &AssigningList::visitDateWritten);
        QVERIFY(second->grid()->editCell(0, u"visitDate"_s));
        QTest::keyClicks(second->grid()->cellEditor(),
                         dayFromToday(12).toQDateTime().date().toString(Qt::ISODate));
        QTest::keyClick(second->grid()->cellEditor(), Qt::Key_Return);
        QVERIFY(written.wait(5000));
        QCOMPARE(written.last().first().toBool(), false);
        QCOMPARE(second->grid()->model()->displayedRow(0).value(u"visitDate"_s).toString(), shown);
        QVERIFY(snackText(board).contains(u"visit locked"_s));
    }

    void boardLooks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        QTest::newRow("ku side by side") << u"en"_s << 1280;
        QTest::newRow("fa side by side") << u"fa"_s << 1280;
        QTest::newRow("ku tabs") << u"en"_s << 600;
        QTest::newRow("fa tabs") << u"fa"_s << 600;
    }
    void boardLooks()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        test::useProfile(profile);
        test::applyApplicationLook();
        {
            test::FeatureFixture f({}, width);
            AssignmentBoardPage *board = openBoard(f);
            // At 700 pixels or less the two lists sit in tabs; above that there is no tab widget
            // and tabs() gives null.
            QCOMPARE(board->tabs() != nullptr, width <= 700);
            // Both lists with rows, so that both move arrows show.
            board->chooseMode(TypeAssigning::CustomersToVisitors);
            waitLoaded(board->firstList());
            board->choose(initItemgroup(7, u"Seven"_s));
            waitLoaded(board->secondList());
            shoot(f.window.get(),
                  u"assigning_board_%1_%2"_s.arg(profile, width > 700 ? u"wide"_s : u"tabs"_s));
        }
        // The language profile is shared by the whole run, so it is put back after the fixture and
        // its window are gone.
        test::useProfile(u"en"_s);
    }

    // ---- The weekly plan ----

    void dayNamesFollowTheProfile()
    {
        const auto names = visitDayNames();
        QCOMPARE(names.size(), 7);
        QCOMPARE(names.first().first, TypeDay::Sunday);
        QCOMPARE(names.last().first, TypeDay::Saturday);
    }

    // A visitor opens on today's day and sees the customers planned for its next coming.
    void visitorSeesHisOwnPlan()
    {
        m_server.setRoad(WorkMode::Both, true);
        // The user is set before the page is built, because the page's role, its visitor and its
        // missing save button all follow from him.
        visitor();
        const TypeDay today = typeDayOf(QDate::currentDate());
        const DateTime planned = computeNextWeekdayDate(today, QDate::currentDate());
        // The same day for date and next date marks a plan, not a visit that took place.
        storedVisit(3, 2, planned, planned);
        test::FeatureFixture f;
        auto *page = f.show(new VisitPlanPage(f.context(), {}));
        QVERIFY(!page->isManager());
        QVERIFY(!page->saveButton());
        QVERIFY(!page->visitorTile()->isEnabled());
        QCOMPARE(page->dayChoice()->currentData().toInt(), int(today));
        const CustomerListFilter &filter = f.scope->notifier(customerFilterProvider)->value;
        QCOMPARE(filter.lastVisitVisitorRef, std::optional<qint64>(2));
        QCOMPARE(filter.lastVisitDate, std::optional<DateTime>(planned));
        QTRY_COMPARE(page->customerList()->customers()->state().items.size(), 1);
        QCOMPARE(page->customerList()->customers()->state().items.first().id, 3);
        // For a visitor the clear button changes nothing: he stays chosen, so he cannot reach
        // another visitor's plan this way.
        QTest::mouseClick(page->visitorClear(), Qt::LeftButton);
        QCOMPARE(f.scope->read(visitorSelectionProvider).id, 2);
        shoot(f.window.get(), u"visit_plan_visitor_en"_s);
    }

    // Ticked: one plan for the day; unticked: the future plan goes; a real last visit stays.
    void managerSavesThePlan()
    {
        m_server.setRoad(WorkMode::Both, true);
        const DateTime friday = computeNextWeekdayDate(TypeDay::Friday, QDate::currentDate());
        // Customer 2 has a visit that took place three days ago and customer 3 has a plan for the
        // coming Friday. Saving must leave the first alone and delete the second.
        const qint64 real = storedVisit(2, 7, dayFromToday(-3), dayFromToday(-3));
        const qint64 oldPlan = storedVisit(3, 7, friday, friday);
        test::FeatureFixture f;
        auto *page = f.show(new VisitPlanPage(f.context(), {}));
        QVERIFY(page->saveButton());
        Customer seven = createCustomer({.id = 7, .name = u"Seven"_s});
        QSignalSpy loaded(page, &VisitPlanPage::planLoaded);
        page->chooseVisitor(seven);
        QVERIFY(loaded.wait(5000));
        // A second spy, so that the signal from choosing the visitor is not taken for the one that
        // follows the change of day.
        QSignalSpy again(page, &VisitPlanPage::planLoaded);
        const int friIndex = page->dayChoice()->findData(int(TypeDay::Friday));
        page->dayChoice()->setCurrentIndex(friIndex);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test sends it itself.
        Q_EMIT page->dayChoice()->activated(friIndex);
        QVERIFY(again.wait(5000));
        QCOMPARE(page->plannedDate(), friday);
        // The remembered plan is what was loaded for this visitor and day. Customer 3 is in it but
        // not among the ticks set below, so saving removes his plan.
        QCOMPARE(page->rememberedPlan().keys(), QList<qint64> {3});
        // Customer 2 ticked (its last visit took place), customer 3 unticked.
        CustomerListFilter &filter = f.scope->notifier(customerFilterProvider)->value;
        Customer two = createCustomer({.id = 2, .name = u"Two"_s});
        const ApiResult<Visit> lastOfTwo = QCoro::waitFor(VisitRepository().lastVisit(2));
        // The visit from three days ago is attached so that saving sees a last visit which took
        // place. It must make a new plan for Friday instead of moving that visit.
        two.VisitLast = lastOfTwo.data();
        filter.selected.clear();
        filter.selected.insert(2, two);
        QSignalSpy saved(page, &VisitPlanPage::planSaved);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.last().first().toInt(), 0);
        const QJsonObject untouched = serverRow(m_server.peer, u"visits"_s, real);
        QCOMPARE(dayOf(untouched[u"date"_s]),
                 dayFromToday(-3).toQDateTime().date().toString(Qt::ISODate));
        QCOMPARE(untouched[u"stayingTime"_s].toInt(), 15);
        QVERIFY(serverRow(m_server.peer, u"visits"_s, oldPlan).isEmpty());
        const QJsonObject plan = test::serverRows(m_server.peer, u"visits"_s).last().toObject();
        QCOMPARE(plan[u"customerRef"_s].toInt(), 2);
        QCOMPARE(plan[u"visitorRef"_s].toInt(), 7);
        QCOMPARE(dayOf(plan[u"date"_s]), friday.toQDateTime().date().toString(Qt::ISODate));
        QCOMPARE(dayOf(plan[u"dateNext"_s]), friday.toQDateTime().date().toString(Qt::ISODate));
        // After the save the remembered plan holds the new state, so the next save starts from
        // customer 2 and no longer from customer 3.
        QCOMPARE(page->rememberedPlan().keys(), QList<qint64> {2});
        shoot(f.window.get(), u"visit_plan_manager_en"_s);
    }

    void planLooks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("ku") << u"en"_s;
        QTest::newRow("fa") << u"fa"_s;
    }
    void planLooks()
    {
        QFETCH(QString, profile);
        m_server.setRoad(WorkMode::Both, true);
        test::useProfile(profile);
        test::applyApplicationLook();
        {
            test::FeatureFixture f({}, 600);
            auto *page = f.show(new VisitPlanPage(f.context(), {}));
            // Both profiles in this test lay the page out from right to left, the one named en
            // included.
            QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
            page->chooseVisitor(createCustomer({.id = 7, .name = u"Seven"_s}));
            test::letTurnsPass();
            shoot(f.window.get(), u"visit_plan_"_s + profile);
        }
        test::useProfile(u"en"_s);
    }

    void refusedPlanWriteIsReported()
    {
        m_server.setRoad(WorkMode::Both, true);
        test::FeatureFixture f;
        auto *page = f.show(new VisitPlanPage(f.context(), {}));
        QSignalSpy loaded(page, &VisitPlanPage::planLoaded);
        page->chooseVisitor(createCustomer({.id = 7, .name = u"Seven"_s}));
        QVERIFY(loaded.wait(5000));
        CustomerListFilter &filter = f.scope->notifier(customerFilterProvider)->value;
        filter.selected.insert(2, createCustomer({.id = 2, .name = u"Two"_s}));
        filter.selected.insert(3, createCustomer({.id = 3, .name = u"Three"_s}));
        // Two customers are ticked and each needs a create. The fault takes the first and the
        // second goes through, hence one failed and one written. Only customer 3 is then
        // remembered, as customer 2 has no plan stored.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"VisitCreate"_s},
                                             {u"message"_s, u"no"_s}}}});
        const VisitPlanSaveReport report = QCoro::waitFor(page->savePlan());
        QCOMPARE(report.failed, 1);
        QCOMPARE(report.written, 1);
        QCOMPARE(page->rememberedPlan().keys(), QList<qint64> {3});
        QVERIFY(!snackText(page).isEmpty());
    }

    // Offline in Both mode: a plan made offline goes at once, any other is marked Deleted.
    void offlineUntickRemovesLocally()
    {
        m_server.setRoad(WorkMode::Both, false);
        const DateTime day = computeNextWeekdayDate(TypeDay::Monday, QDate::currentDate());
        // Created while offline, the visit is kept in the local database with the flag Added,
        // which the check below confirms before the test relies on it.
        Visit added = newPlanVisit(7, 2, day);
        const ApiResult<Visit> made = QCoro::waitFor(VisitRepository().create(added));
        QVERIFY(made.data());
        QCOMPARE(VisitsLocalService().get(made.data()->id).data()->syncFlag, SyncFlag::Added);
        // Written straight to the local store with its own id and no pending change, this visit
        // plays the part of one the server already has.
        Visit stored = newPlanVisit(7, 3, day);
        stored.id = 901;
        stored.syncFlag = SyncFlag::NON;
        QVERIFY(apiResultHasNoError(VisitsLocalService().add(stored)));

        test::FeatureFixture f;
        // The visitor and the day are set before the page is built, so that it opens on the plan
        // these two visits belong to.
        f.scope->notifier(visitorSelectionProvider)->setState(initItemgroup(7, u"Seven"_s));
        f.scope->notifier(visitDayProvider)->setState(TypeDay::Monday);
        Customer two = createCustomer({.id = 2});
        two.VisitLast = made.data();
        Customer three = createCustomer({.id = 3});
        three.VisitLast = stored;
        auto *page = f.show(new VisitPlanPage(f.context(), {{2, two}, {3, three}}));
        // Cleared after the page has taken over its two customers, which amounts to unticking
        // both, so saving has to remove both plans.
        f.scope->notifier(customerFilterProvider)->value.selected.clear();
        const VisitPlanSaveReport report = QCoro::waitFor(page->savePlan());
        QCOMPARE(report.failed, 0);
        // Of the two plans, the one flagged Added is gone from the local store, while 901 is still
        // found there with its flag changed to Deleted.
        QVERIFY(!VisitsLocalService().get(made.data()->id).data());
        QCOMPARE(VisitsLocalService().get(901).data()->syncFlag, SyncFlag::Deleted);
    }
};

// Makes a main() with an application object and runs the slots. The include after it is needed
// because two classes with Q_OBJECT are defined in this source file itself and not in a header.
QTEST_MAIN(TestAssigning)
#include "test_assigning.moc"
