// The report page frame over a small sales report of the tests' own: its rows, its page
// fetcher and its record lookup, driven by keys and the mouse under offscreen.

// The options are written with designated initialisers, naming only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "../support/event_turns.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/async_value_view.h"
#include "widgets/grid_column_filter.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/search_field.h"
#include "widgets/paged_list.h"

#include <QAction>
#include <QApplication>
#include <QCoroTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTabletEvent>
#include <QToolButton>
#include <QtGui/private/qzipreader_p.h>

#include "platform/xlsx/xlsx_reader.h"

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

struct MemoryStore
{
    QHash<QString, QJsonObject> values;
    int writes = 0;
    GridStateStore store()
    {
        return {[this](const QString &key) -> std::optional<QJsonObject> { return values.value(key); },
                [this](const QString &key, const QJsonObject &value) {
                    values.insert(key, value);
                    ++writes;
                }};
    }
};

// A sale line of the report: what the server would hold.
struct Sale
{
    qint64 id;
    QString customerName;
    QString productName;
    double amount;
};

GridRowData rowOf(const Sale &s)
{
    return {{u"id"_s, s.id},
            {u"customerName"_s, s.customerName},
            {u"productName"_s, s.productName},
            {u"amount"_s, s.amount}};
}

// The tests' report: its server-side lines, the records it has loaded, the requests it saw.
struct SalesReport
{
    QList<Sale> server;
    QList<Sale> loadedRecords;
    QList<ReportPageRequest> asked;
    std::optional<QString> failure;

    // Captures the report by a shared handle: a page closed while a page comes leaves it be.
    static ReportPageFetcher fetcher(std::shared_ptr<SalesReport> self)
    {
        return [self](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
            auto &[server, loadedRecords, asked, failure] = *self;
            asked.append(request);
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (failure)
                co_return ReportPageResult {{}, false, failure};
            const qsizetype from = qsizetype(request.page - 1) * request.take;
            QList<GridRowData> rows;
            for (qsizetype i = from; i < qMin(server.size(), from + request.take); ++i) {
                loadedRecords.append(server.at(i));
                rows.append(rowOf(server.at(i)));
            }
            co_return ReportPageResult {rows, from + request.take >= server.size(), std::nullopt};
        };
    }
    // The record a row shows (the report's recordForRow).
    const Sale *recordForRow(const GridRowData &row) const
    {
        return findGridRecordForRow(loadedRecords, row, [](const Sale &s) { return s.id; });
    }
};

QList<GridColumn> salesColumns()
{
    GridColumn customer;
    customer.field = u"customerName"_s;
    customer.title = u"Customer"_s;
    GridColumn product;
    product.field = u"productName"_s;
    product.title = u"Product"_s;
    GridColumn amount = buildNumberGridColumn(u"amount"_s, u"Amount"_s, false);
    GridColumn id;
    id.field = u"id"_s;
    id.title = u"Id"_s;
    id.type = GridColumnType::Number;
    return {customer, product, amount, id};
}

QList<Sale> sampleSales(int n)
{
    const QStringList customers = {u"کاوە"_s, u"Rahim"_s, u"کەریم"_s, u"=1+1"_s, u"Shirin"_s};
    const QStringList products = {u"Tea"_s, u"Rice"_s, u"Sugar"_s};
    QList<Sale> out;
    for (int i = 0; i < n; ++i)
        out.append({i + 1, customers.at(i % customers.size()), products.at(i % products.size()),
                    i % 4 == 0 ? 1500.0 : 100.0 * (i + 1)});
    return out;
}

struct Frame
{
    MemoryStore memory;
    std::shared_ptr<SalesReport> shared = std::make_shared<SalesReport>();
    SalesReport &report = *shared;
    std::unique_ptr<PagedGridView> page;

    void open(ReportPageOptions options, int sales = 12, int gridHeight = 0)
    {
        if (report.server.isEmpty())
            report.server = sampleSales(sales);
        if (options.reportKey.isEmpty())
            options.reportKey = u"OrderItemReport"_s;
        options.store = memory.store();
        if (options.columns.isEmpty())
            options.columns = salesColumns();
        options.fetch = SalesReport::fetcher(shared);
        page = std::make_unique<PagedGridView>(std::move(options));
        QObject::connect(page.get(), &PagedGridView::recordsCleared, page.get(),
                         [this] { report.loadedRecords.clear(); });
        page->resize(900, 420);
        if (gridHeight > 0)
            page->grid()->setFixedHeight(gridHeight);
        page->show();
    }
    bool settled() const { return !page->isFetching(); }
};

// The pointers a report grid is dragged with. A finger reaches the grid as the system turns it
// into mouse presses; a pen, its eraser and a puck come as tablet events.
enum class Pointer { Mouse, TouchPad, TouchScreen, Pen, Eraser, Puck };

const QPointingDevice *pointerDevice(Pointer kind)
{
    using D = QInputDevice::DeviceType;
    using P = QPointingDevice::PointerType;
    const auto make = [](const QString &name, qint64 id, D type, P pointer) {
        return new QPointingDevice(name, id, type, pointer, QInputDevice::Capability::Position, 1, 3);
    };
    static const QPointingDevice *pad = make(u"pad"_s, 9001, D::TouchPad, P::Finger);
    static const QPointingDevice *pen = make(u"pen"_s, 9002, D::Stylus, P::Pen);
    static const QPointingDevice *eraser = make(u"eraser"_s, 9003, D::Stylus, P::Eraser);
    static const QPointingDevice *puck = make(u"puck"_s, 9004, D::Puck, P::Cursor);
    static QPointingDevice *screen = QTest::createTouchDevice(D::TouchScreen);
    switch (kind) {
    case Pointer::Mouse:
        return QPointingDevice::primaryPointingDevice();
    case Pointer::TouchPad:
        return pad;
    case Pointer::TouchScreen:
        return screen;
    case Pointer::Pen:
        return pen;
    case Pointer::Eraser:
        return eraser;
    case Pointer::Puck:
        return puck;
    }
    return nullptr;
}

// Presses at the first point, moves through the others and lets go at the last.
void dragWith(Pointer kind, QWidget *viewport, const QList<QPoint> &path)
{
    const QPointingDevice *device = pointerDevice(kind);
    const int last = int(path.size()) - 1;
    if (kind == Pointer::TouchScreen) {
        auto *screen = const_cast<QPointingDevice *>(device);
        QTest::touchEvent(viewport->window(), screen).press(0, path.first(), viewport);
        for (int i = 1; i <= last; ++i)
            QTest::touchEvent(viewport->window(), screen).move(0, path.at(i), viewport);
        QTest::touchEvent(viewport->window(), screen).release(0, path.at(last), viewport);
        return;
    }
    const bool tablet = kind == Pointer::Pen || kind == Pointer::Eraser || kind == Pointer::Puck;
    for (int i = 0; i <= last + 1; ++i) {
        const QPoint at = path.at(qMin(i, last));
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        const bool press = i == 0, release = i == last + 1;
        const Qt::MouseButton button = press || release ? Qt::LeftButton : Qt::NoButton;
        const Qt::MouseButtons held = release ? Qt::NoButton : Qt::LeftButton;
        if (tablet) {
            const QEvent::Type type = press ? QEvent::TabletPress
                                            : (release ? QEvent::TabletRelease : QEvent::TabletMove);
            QTabletEvent event(type, device, QPointF(at), global, release ? 0.0 : 0.6, 0, 0, 0, 0, 0,
                               Qt::NoModifier, button, held);
            QApplication::sendEvent(viewport, &event);
        } else {
            const QEvent::Type type = press ? QEvent::MouseButtonPress
                                            : (release ? QEvent::MouseButtonRelease : QEvent::MouseMove);
            QMouseEvent event(type, QPointF(at), QPointF(at), global, button, held, Qt::NoModifier,
                              device);
            QApplication::sendEvent(viewport, &event);
        }
    }
}

QStringList labelsOf(std::initializer_list<Tr> texts)
{
    QStringList out;
    for (const Tr &t : texts)
        out.append(t.str());
    return out;
}

Tr filtersTr() { return {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}; }
Tr viewTr() { return {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}; }
Tr refreshTr() { return {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}; }

// The first sheet's XML, read from the archive in this process (no unzip tool on a new machine;
// QuaZip's minizip would take the names the writer's minizip binds to).
QString sheetXml(const QString &file)
{
    QZipReader zip(file);
    return QString::fromUtf8(zip.fileData(u"xl/worksheets/sheet1.xml"_s));
}

// Types the text key by key, letters of any script included.
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
        // The event loop runs between the keys, as between a person's, with no time of its own
        // taken: a wait here could outlast the filter's pause on a busy machine.
        kv::test::letTurnsPass(1);
    }
}

void answerFileDialog(const QString &path)
{
    QTimer::singleShot(0, [path] {
        QFileDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"sheetSaveDialog"_s && w->isVisible())
                    dialog = qobject_cast<QFileDialog *>(w);
            return dialog != nullptr;
        });
        if (!dialog)
            return;
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

Q_DECLARE_METATYPE(Pointer)

class TestReportPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kv::loadLocalizedTexts(u"fa"_s)); }

    void menuEntriesInOrder()
    {
        const QStringList common = labelsOf({{u"چاپکردن"_s, u"چاپ"_s, u"Print"_s},
                                             {u"Excel"_s, u"Excel"_s, u"Excel"_s},
                                             {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s},
                                             {u"ستون "_s, u"ستونها"_s, u"columns"_s},
                                             {u"گروپ"_s, u"گروه"_s, u"Group"_s}});
        {
            Frame f;
            f.open({});
            QStringList expected = QStringList {filtersTr().str()} + common
                                   + QStringList {viewTr().str(), refreshTr().str()};
            QCOMPARE(f.page->menu()->labels(), expected);
        }
        {
            Frame f;
            f.open({.title = u"گزارش خرید و فروش"_s});
            QCOMPARE(f.page->menu()->labels().constFirst(), u"گزارش خرید و فروش"_s);
            QCOMPARE(f.page->menu()->labels().mid(1).size(), common.size() + 3);
        }
        {
            // A host that fixes the value: no Filters, no View, and its header above the grid.
            Frame f;
            auto *header = new QLabel(u"header"_s);
            f.open({.fixedValue = QVariant(7), .header = header});
            QCOMPARE(f.page->menu()->labels(), common + QStringList {refreshTr().str()});
            QVERIFY(f.page->isHeaderShown());
            QVERIFY(header->isVisible());
        }
        {
            Frame f;
            auto *header = new QLabel(u"header"_s);
            f.open({.header = header});
            QVERIFY(!header->isVisible()); // shown only in the filter dialog
        }
    }

    void footerPagesInAndStops()
    {
        Frame f;
        f.open({.pageSize = 5}, 12, 140); // a few rows: the rest comes by scrolling
        QTRY_COMPARE(f.report.asked.size(), 1);
        QCOMPARE(f.report.asked.constFirst(), (ReportPageRequest {1, 5}));
        QTRY_VERIFY(f.settled());
        QCOMPARE(f.page->grid()->model()->rowCount(), 5);

        // The current cell moved down past the last row asks the next page.
        QTableView *view = f.page->grid()->view();
        view->setFocus();
        view->setCurrentIndex(f.page->grid()->model()->index(4, 0));
        QTest::keyClick(view, Qt::Key_Down);
        QTRY_COMPARE(f.report.asked.size(), 2);
        QCOMPARE(f.report.asked.at(1), (ReportPageRequest {2, 5}));
        QTRY_VERIFY(f.settled());

        // Scrolled to the end: the third page, the last.
        view->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QTRY_COMPARE(f.report.asked.size(), 3);
        QTRY_VERIFY(f.page->reachedLastPage());
        QCOMPARE(f.page->grid()->model()->rowCount(), 12);
        view->verticalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QTest::keyClick(view, Qt::Key_Down);
        kv::test::letTurnsPass(); // the turns in which a page would be asked for
        QCOMPARE(f.report.asked.size(), 3); // nothing after the last page
        QCOMPARE(f.page->footerStatus()->text(), noMoreItemsText());
        const GridRowData third = f.page->grid()->model()->displayedRow(2);
        QCOMPARE(f.report.recordForRow(third)->id, 3);
    }

    // Enter walks the shown cells in reading order, right to left in a right-to-left profile:
    // a hidden column is passed over, a row's end leads to the next row's first cell and the
    // last row's end leads on into the next page.
    void enterMovesToTheNextCell_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addRow("fa, right to left") << u"fa"_s;
        QTest::addRow("en, left to right") << u"en"_s;
    }
    void enterMovesToTheNextCell()
    {
        QFETCH(QString, language);
        QVERIFY(kv::loadLocalizedTexts(language));
        Frame f;
        f.open({.pageSize = 5}, 12, 140); // a few rows: the rest comes on demand
        f.page->setLayoutDirection(currentProfile().textDirection);
        QTRY_VERIFY(f.settled());
        QCOMPARE(f.page->grid()->model()->rowCount(), 5);
        DataGrid *grid = f.page->grid();
        grid->hideColumn(grid->columnOf(u"amount"_s), true);
        QTableView *view = grid->view();
        view->setFocus();
        view->setCurrentIndex(grid->model()->index(3, grid->columnOf(u"customerName"_s)));
        const auto x = [view] { return view->visualRect(view->currentIndex()).center().x(); };
        const int before = x();
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().column(), grid->columnOf(u"productName"_s));
        // The next cell stands on the reading side: left of the first in right to left.
        QCOMPARE(x() < before, currentProfile().textDirection == Qt::RightToLeft);
        QTest::keyClick(view, Qt::Key_Enter);
        QCOMPARE(view->currentIndex().column(), grid->columnOf(u"id"_s)); // amount is hidden
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().row(), 4);
        QCOMPARE(view->currentIndex().column(), grid->columnOf(u"customerName"_s));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(f.report.asked.size(), 2);
        QCOMPARE(f.report.asked.at(1), (ReportPageRequest {2, 5}));
        QTRY_VERIFY(f.settled());
        QCOMPARE(view->currentIndex().row(), 4); // the last row's end waits for the rows
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().row(), 5);
        QCOMPARE(view->currentIndex().column(), grid->columnOf(u"customerName"_s));
        QVERIFY(kv::loadLocalizedTexts(u"fa"_s));
    }

    // Dragged with any pointer, the rows and columns follow it: the cell under the press is
    // under the pointer where it lets go, in either text direction. A drag ends without a
    // click, a plain tap still is one, and a press on a row's handle leaves the view where
    // it was (the handle moves the row).
    void dragScrollsWithEveryPointer_data()
    {
        QTest::addColumn<Pointer>("pointer");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("onHandle");
        QTest::addRow("mouse") << Pointer::Mouse << false << false;
        QTest::addRow("mouse, right to left") << Pointer::Mouse << true << false;
        QTest::addRow("touch pad") << Pointer::TouchPad << false << false;
        QTest::addRow("touch screen, right to left") << Pointer::TouchScreen << true << false;
        QTest::addRow("pen") << Pointer::Pen << false << false;
        QTest::addRow("eraser end, right to left") << Pointer::Eraser << true << false;
        QTest::addRow("puck") << Pointer::Puck << false << false;
        QTest::addRow("mouse on a row's handle") << Pointer::Mouse << false << true;
    }
    void dragScrollsWithEveryPointer()
    {
        QFETCH(Pointer, pointer);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, onHandle);
        QList<GridColumn> columns = salesColumns();
        for (GridColumn &c : columns)
            c.width = 300;
        columns.prepend(buildRowActionsGridColumn(GridRowAction::View));
        Frame f;
        f.open({.columns = columns, .pageSize = 40}, 40, 240);
        f.page->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QTRY_VERIFY(f.settled() && f.page->grid()->model()->rowCount() == 40);
        QTableView *view = f.page->grid()->view();
        QWidget *viewport = view->viewport();
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 100
                    && view->verticalScrollBar()->maximum() > 100);
        QSignalSpy clicks(view, &QAbstractItemView::clicked);
        QSignalSpy actions(f.page->grid(), &DataGrid::rowActionTriggered);

        const QPoint from = onHandle ? view->visualRect(f.page->grid()->model()->index(2, 0)).center()
                                     : viewport->rect().center();
        const QModelIndex pressed = view->indexAt(from);
        QVERIFY(pressed.isValid());
        // Towards the rows further down and the columns further on in reading order.
        const QPoint delta(rightToLeft ? 60 : -60, -80);
        dragWith(pointer, viewport, {from, from + delta / 2, from + delta});
        if (onHandle) {
            QCOMPARE(view->horizontalScrollBar()->value(), 0);
            QCOMPARE(view->verticalScrollBar()->value(), 0);
            return;
        }
        QCOMPARE(view->horizontalScrollBar()->value(), 60);
        QCOMPARE(view->verticalScrollBar()->value(), 80);
        QCOMPARE(view->indexAt(from + delta), pressed);
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(actions.size(), 0);

        // The tablet's taps come to the view as the system's mouse clicks, which only a real
        // tablet makes.
        if (pointer == Pointer::Pen || pointer == Pointer::Eraser || pointer == Pointer::Puck)
            return;
        dragWith(pointer, viewport, {from});
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(view->verticalScrollBar()->value(), 80);
    }

    // The grid's colours follow the "darkMode" preference, as drawn under an application
    // style sheet: the empty part of the table below its rows.
    void darkGridStyle()
    {
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(u"QTableView{background:white;color:black;}"_s);
        for (const bool dark : {true, false}) {
            settingValues().darkMode = dark;
            Frame f;
            f.open({}, 3);
            QTRY_VERIFY(f.settled());
            QCOMPARE(f.page->isDarkStyle(), dark);
            QWidget *viewport = f.page->grid()->view()->viewport();
            const QImage drawn = viewport->grab().toImage();
            const QColor below = drawn.pixelColor(drawn.width() / 2, drawn.height() - 3);
            QCOMPARE(below.lightness() < 128, dark);
        }
        settingValues().darkMode = false;
        qApp->setStyleSheet(sheet);
    }

    void refreshAndSortStartAgain()
    {
        Frame f;
        f.open({.pageSize = 20}, 6);
        QTRY_VERIFY(f.page->grid()->model()->rowCount() == 6);
        const int counter = f.page->command().state().counter;
        QVERIFY(f.page->menu()->press(refreshTr().str()));
        QCOMPARE(f.page->command().state(), (GridCommand {counter + 1, gridcmd::reload}));
        QVERIFY(f.report.loadedRecords.isEmpty()); // emptied, then filled again
        QCOMPARE(f.report.asked.constLast().page, 1);
        QTRY_COMPARE(f.report.loadedRecords.size(), 6);

        // A click on a column's header sorts: from page 1 again, the rows in its order.
        const qsizetype before = f.report.asked.size();
        QHeaderView *header = f.page->grid()->view()->horizontalHeader();
        const int amount = f.page->grid()->columnOf(u"amount"_s);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(amount) + 10, header->height() / 2));
        QTRY_COMPARE(f.report.asked.size(), before + 1);
        QCOMPARE(f.report.asked.constLast().page, 1);
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 6);
        double last = -1;
        for (int r = 0; r < 6; ++r) {
            const double v = f.page->grid()->model()->displayedRow(r).value(u"amount"_s).toDouble();
            QVERIFY(v >= last);
            last = v;
        }
    }

    void loadAllAsksThousands()
    {
        Frame f;
        f.open({.pageSize = 5}, 8);
        QTRY_VERIFY(f.settled() && !f.report.asked.isEmpty());
        QTest::mouseClick(f.page->loadAllButton(), Qt::LeftButton);
        QVERIFY(f.page->loadAll());
        QCOMPARE(f.report.asked.constLast(), (ReportPageRequest {1, reportLoadAllTake}));
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 8);
        // Pressed again it only moves to the last row.
        const qsizetype asked = f.report.asked.size();
        QTest::mouseClick(f.page->loadAllButton(), Qt::LeftButton);
        kv::test::letTurnsPass(); // the turns in which a page would be asked for
        QCOMPARE(f.report.asked.size(), asked);
        QCOMPARE(f.page->grid()->view()->currentIndex().row(), 7);
        // A Refresh keeps the thousands.
        f.page->run(ReportMenuCommand::Refresh);
        QCOMPARE(f.report.asked.constLast(), (ReportPageRequest {1, reportLoadAllTake}));
    }

    // Beyond the first thousand every page of a loaded-all report asks a thousand more, also
    // after a Refresh.
    void loadAllPagesOnInThousands()
    {
        Frame f;
        f.open({.pageSize = 20}, 2100, 300);
        QTRY_VERIFY(f.settled() && !f.report.asked.isEmpty());
        QTest::mouseClick(f.page->loadAllButton(), Qt::LeftButton);
        QVERIFY(f.page->loadAll());
        QTableView *view = f.page->grid()->view();
        const auto scrollToEnd = [&](int rows) {
            QTRY_COMPARE_WITH_TIMEOUT(f.page->grid()->model()->rowCount(), rows, 10000);
            QTRY_VERIFY(f.settled());
            // Once the view has laid the new rows out.
            QScrollBar *bar = view->verticalScrollBar();
            QTRY_VERIFY(bar->maximum() > bar->value());
            bar->setValue(bar->maximum());
        };
        for (int round = 0; round < 2; ++round) {
            const qsizetype from = f.report.asked.size() - 1;
            scrollToEnd(1000);
            scrollToEnd(2000);
            QTRY_COMPARE_WITH_TIMEOUT(f.page->grid()->model()->rowCount(), 2100, 10000);
            QVERIFY(f.page->reachedLastPage());
            QCOMPARE(f.report.asked.mid(from),
                     (QList<ReportPageRequest> {
                         {1, reportLoadAllTake}, {2, reportLoadAllTake}, {3, reportLoadAllTake}}));
            if (round == 0)
                f.page->run(ReportMenuCommand::Refresh);
        }
    }

    void layoutStoredOnceFiveSecondsAfterTheFirstChange()
    {
        Frame f;
        f.open({});
        QTRY_VERIFY(f.settled());
        kv::test::letTurnsPass(); // the turns of the grid's own first layout
        QVERIFY(!f.page->saveTimer().isActive()); // the grid's own first layout is not stored
        DataGrid *grid = f.page->grid();
        QElapsedTimer clock;
        clock.start();
        grid->resizeColumn(0, 150);
        QVERIFY(f.page->saveTimer().isActive());
        QTest::qWait(300); // time that must pass: later changes must not put the store off
        grid->resizeColumn(1, 160);
        grid->resizeColumn(2, 170);
        QVERIFY(f.page->saveTimer().isActive());
        QVERIFY(f.page->saveTimer().remainingTime() <= 5000 - 250);
        QTRY_COMPARE_WITH_TIMEOUT(f.page->layoutSaves(), 1, 7000);
        QVERIFY(clock.elapsed() >= 4900);
        kv::test::letTurnsPass();
        QVERIFY(!f.page->saveTimer().isActive()); // no second store on its way
        QCOMPARE(f.page->layoutSaves(), 1);
        const QJsonObject stored = f.memory.values.value(u"state.OrderItemReport"_s);
        QCOMPARE(stored.value(u"customerName"_s).toObject().value(u"width"_s).toDouble(), 150.0);

        // A second screen of the same key opens with that layout.
        Frame g;
        g.memory.values = f.memory.values;
        g.open({});
        QCOMPARE(g.page->grid()->columnWidth(0), 150.0);
        QCOMPARE(g.page->grid()->columnWidth(2), 170.0);
    }

    // "Best Fit" fits the shown columns to their contents, and the layout saver stores the fit.
    void bestFitIsStored()
    {
        Frame f;
        f.open({.layoutSaveMs = 200});
        QTRY_VERIFY(f.settled());
        kv::test::letTurnsPass(); // the turns of the grid's own first layout, which is not stored
        DataGrid *grid = f.page->grid();
        const int customer = grid->columnOf(u"customerName"_s);
        grid->resizeColumn(customer, 400);
        QTRY_COMPARE(f.page->layoutSaves(), 1);
        QVERIFY(
            f.page->menu()->press(Tr {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s}.str()));
        const int fitted = grid->view()->columnWidth(customer);
        QVERIFY(fitted < 400);
        QTRY_COMPARE(f.page->layoutSaves(), 2);
        QCOMPARE(f.memory.values.value(u"state.OrderItemReport"_s)
                     .value(u"customerName"_s)
                     .toObject()
                     .value(u"width"_s)
                     .toDouble(),
                 double(fitted));
    }

    void columnTurnedOffIsStored()
    {
        Frame f;
        f.open({.layoutSaveMs = 200});
        QTRY_VERIFY(f.settled());
        kv::test::letTurnsPass(); // the turns of the grid's own first layout, which is not stored
        QCOMPARE(f.page->columnCount(), 4);
        QVERIFY(f.page->menu()->press(Tr {u"ستون "_s, u"ستونها"_s, u"columns"_s}.str()));
        QMenu *chooser = f.page->findChild<QMenu *>(u"reportColumnChooser"_s);
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->isVisible());
        QAction *product = chooser->actions().at(1);
        QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->actionGeometry(product).center());
        QVERIFY(!product->isChecked());
        QVERIFY(f.page->grid()->isHidden(1));
        QCOMPARE(f.page->columnCount(), 3);
        QTRY_COMPARE(f.page->layoutSaves(), 1);
        QCOMPARE(f.memory.values.value(u"state.OrderItemReport"_s)
                     .value(u"productName"_s).toObject().value(u"show"_s).toBool(),
                 true); // "show" carries the hidden flag

        // A grid that came with no columns stores nothing for the first change.
        MemoryStore memory;
        auto empty = std::make_unique<PagedGridView>(
            ReportPageOptions {.reportKey = u"transReport"_s, .store = memory.store(), .layoutSaveMs = 100});
        QCOMPARE(empty->columnCount(), 0);
        empty->grid()->setColumns(salesColumns());
        Q_EMIT empty->grid()->columnsChanged();
        QCOMPARE(empty->columnCount(), 4);
        kv::test::letTurnsPass();
        QVERIFY(!empty->saveTimer().isActive()); // no store on its way
        QCOMPARE(empty->layoutSaves(), 0);
    }

    void groupCollapsesByProduct()
    {
        Frame f;
        f.open({.groupRows = [&f] { f.page->groupByColumn(u"productName"_s); }}, 7);
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 7);
        QVERIFY(f.page->menu()->press(Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}.str()));
        DataGrid *grid = f.page->grid();
        const int product = grid->columnOf(u"productName"_s);
        QCOMPARE(grid->columnOrder().constFirst(), product);
        QCOMPARE(grid->columnWidth(product), 400.0);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->displayedRow(0).value(u"productName"_s).toString(),
                 u"Tea (%1)"_s.arg(QLocale().toString(3)));
        QCOMPARE(grid->model()->displayedRow(1).value(u"__groupCount"_s).toInt(), 2);
    }

    void columnFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("Equals 1500") << u"amount"_s << int(GridFilterKind::Equals) << u"1500"_s
                                     << QList<qint64> {1, 5, 9} << false;
        QTest::newRow("Contains") << u"customerName"_s << int(GridFilterKind::Contains)
                                  << u"RI"_s << QList<qint64> {5, 10} << false;
        QTest::newRow("Regex names beginning with ک")
            << u"customerName"_s << int(GridFilterKind::Regex) << u"^ک"_s
            << QList<qint64> {1, 3, 6, 8} << false;
        QTest::newRow("invalid pattern") << u"customerName"_s << int(GridFilterKind::Regex)
                                         << u"("_s << QList<qint64> {} << true;
        QTest::newRow("Greater than") << u"amount"_s << int(GridFilterKind::GreaterThan)
                                      << u"800"_s << QList<qint64> {1, 5, 9, 10} << false;
    }
    void columnFilters()
    {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QList<qint64>, ids);
        QFETCH(bool, invalid);
        Frame f;
        f.open({}, 10);
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 10);
        GridFilterRow *row = f.page->filterRow();
        QCOMPARE(row->kind(u"amount"_s), GridFilterKind::Equals); // number columns
        QCOMPARE(row->kind(u"customerName"_s), GridFilterKind::Contains);
        row->setKind(field, GridFilterKind(kind));
        QTRY_VERIFY(!row->isPending());
        QLineEdit *edit = row->field(field);
        QVERIFY(edit);
        edit->setFocus();
        typeText(edit, text);
        // Nothing applies while typing goes on; 300 ms after the last key it does.
        QVERIFY(row->isPending());
        QCOMPARE(f.page->grid()->model()->rowCount(), 10);
        QTRY_VERIFY(!row->isPending());
        QList<qint64> shown;
        for (int r = 0; r < f.page->grid()->model()->rowCount(); ++r)
            shown.append(f.page->grid()->model()->displayedRow(r).value(u"id"_s).toLongLong());
        QCOMPARE(shown, ids);
        QCOMPARE(edit->property("invalid").toBool(), invalid);
        QCOMPARE(f.report.asked.size(), 1); // a filter fetches nothing
    }

    void excelWritesTextCells()
    {
        Frame f;
        f.open({}, 5);
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 5);
        f.page->grid()->hideColumn(f.page->grid()->columnOf(u"id"_s), true);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"report.xlsx"_s);
        answerFileDialog(file);
        QVERIFY(f.page->menu()->press(u"Excel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
        SheetRows rows;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto read = readXlsxFirstSheet(file);
                if (!std::holds_alternative<SheetRows>(read))
                    return false;
                rows = std::get<SheetRows>(read);
                return rows.size() == 6;
            }(),
            10000);
        QCOMPARE(rows.constFirst(), (QStringList {u"Customer"_s, u"Product"_s, u"Amount"_s}));
        QCOMPARE(rows.at(4).constFirst(), u"=1+1"_s);
        // Every cell a shared-string cell, no formula anywhere.
        const QString xml = sheetXml(file);
        QVERIFY(!xml.isEmpty());
        QVERIFY(!xml.contains(u"<f>"_s) && !xml.contains(u"<f "_s));
        QVERIFY(xml.contains(u"<c r=\"A5\" t=\"s\""_s));
    }

    void printGoesThroughThePrinter()
    {
        QList<std::pair<QString, bool>> printed;
        setReportGridPrinter([&printed](QPointer<DataGrid> grid, const QString &title, bool portrait) {
            QVERIFY(grid);
            printed.append({title, portrait});
        });
        Frame f;
        f.open({.title = u"Report Sales"_s});
        const QString print = Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}.str();
        QVERIFY(f.page->menu()->press(print));
        QVERIFY(f.page->menu()->press(print, true));
        QCOMPARE(printed, (QList<std::pair<QString, bool>> {{u"Report Sales"_s, true},
                                                            {u"Report Sales"_s, false}}));
        setReportGridPrinter({});
    }

    void failureShowsTheErrorNotTheOldRows()
    {
        Frame f;
        f.open({}, 4);
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 4);
        f.report.failure = u"check Internet connection !"_s;
        f.page->run(ReportMenuCommand::Refresh);
        QCOMPARE(f.page->grid()->model()->rowCount(), 0);
        QTRY_COMPARE(f.page->errorPanel()->errorText(), u"check Internet connection !"_s);
        QCOMPARE(f.page->grid()->model()->rowCount(), 0);
        // Retry asks again and, answered, the error goes.
        f.report.failure.reset();
        f.page->errorPanel()->retryButton()->click();
        QTRY_COMPARE(f.page->grid()->model()->rowCount(), 4);
        QVERIFY(f.page->errorPanel()->errorText().isEmpty());
    }

    void filtersConfirmedReload()
    {
        Frame f;
        bool answer = false;
        int asked = 0;
        f.open({.filterCallback = [&](QWidget *) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        }});
        QTRY_VERIFY(f.settled() && !f.report.asked.isEmpty());
        const int counter = f.page->command().state().counter;
        f.page->run(ReportMenuCommand::Filters);
        QTRY_COMPARE(asked, 1);
        kv::test::letTurnsPass(); // the turns in which the dismissed filter would reload
        QCOMPARE(f.page->command().state().counter, counter); // dismissed: no reload
        answer = true;
        f.page->run(ReportMenuCommand::Filters);
        QTRY_COMPARE(f.page->command().state().counter, counter + 1);
    }

    void commandBarAndTiles()
    {
        ReportCommandMenu bare({});
        QVERIFY(!bare.searchField()); // no search, no box
        QStringList searched;
        ReportCommandMenu searching({.onSearch = [&](const QString &t) { searched.append(t); }});
        QVERIFY(searching.searchField());
        searching.show();
        QLineEdit *entry = searching.searchField()->findChild<QLineEdit *>();
        QVERIFY(entry);
        QTest::keyClicks(entry, u"Rahim"_s);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(searched, QStringList {u"Rahim"_s});

        QCOMPARE(summaryTileCaption(u"Sell"_s, 0), u"Sell ("_s + toLocalDigits(currentProfile(), u"0"_s) + u')');
        int taps = 0;
        SummaryTile tile({u"2,500"_s, u"Sell"_s, 0, Qt::blue, {}, [&] { ++taps; }});
        const QString zero = u"("_s + toLocalDigits(currentProfile(), u"0"_s) + u')';
        QVERIFY(tile.captionLabel()->text().endsWith(zero));
        ReportSummaryTile card({u"2,500"_s, u"Sell"_s, 0, Qt::blue, {}, [&] { ++taps; }});
        QCOMPARE(card.countLabel()->text(), zero);
        tile.show();
        card.show();
        QTest::mouseClick(&tile, Qt::LeftButton);
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(taps, 2);
    }
};

QTEST_MAIN(TestReportPage)
#include "test_report_page.moc"
