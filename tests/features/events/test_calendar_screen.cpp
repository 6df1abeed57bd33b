// The calendar screen against the development server: its view switches and taps, the add
// sheet's refused and good saves, a failed load, the floating messages, the grids' opening
// hours; the event box's lines and actions; and the reminder of a document.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/graphql_clients.h"
#include "app/route_table.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "features/events/calendar/calendar_conversion.h"
#include "features/events/calendar/calendar_dates.h"
#include "features/events/calendar/calendar_pages.h"
#include "features/events/calendar/calendar_route_page.h"
#include "features/events/calendar/calendar_views.h"
#include "features/events/calendar/event_form.h"
#include "features/events/calendar/event_reminder_button.h"
#include "features/events/calendar/event_sheets.h"
#include "models/user.h"
#include "widgets/date_field.h"
#include "widgets/floating_message.h"

#include <QApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Builds one event as the server's row format wants it, fixed at 09:00 to 10:00 of the given day
// and without repetition. The two references default to 0, which makes an event tied to no
// document; reminderButton passes 56 and a kind to tie one to an order.
QJsonObject eventRow(const QDate &day, const QString &title, qint64 idRef = 0, qint64 tableRef = 0)
{
    const QString start = day.toString(Qt::ISODate) + u"T09:00:00"_s;
    return {{u"startDate"_s, start}, {u"date"_s, start},       {u"startTime"_s, u"09:00:00"_s},
            {u"endTime"_s, u"10:00:00"_s}, {u"titel"_s, title}, {u"iDRef"_s, idRef},
            {u"tableRef"_s, tableRef}, {u"repeat"_s, 0}};
}

// The entry gets neither times nor a stored event, so an EventBox built from it has no time to
// show until the caller sets both ends.
CalendarEntry plainEntry(QDate date, RepeatFrequency f, int step, QList<int> days = {})
{
    CalendarEntry e;
    e.date = date;
    e.title = u"e"_s;
    e.color = QColor(Qt::blue);
    e.recurrenceSettings.frequency = f;
    e.recurrenceSettings.repeatStep = step;
    e.recurrenceSettings.weekdays = days;
    return e;
}

// Reduces each entry to the part of its title after the last " - ", so a prefix before it does not
// matter, and a title without the separator stays whole. Sorting makes the result independent of
// the order in which the server or the controller lists the events.
QStringList titles(const CalendarEventController &c)
{
    QStringList out;
    for (const CalendarEntry &e : c.allEntries())
        out << e.title.section(u" - "_s, -1);
    out.sort();
    return out;
}

// Finds the day's cell from its index in the seven-column grid: index 9 is row 1, column 2. The
// point is the middle of the column but just 4 px below the row's top, above the entry lines, so
// the tap means the day and not one of its events.
void clickCell(MonthGrid *grid, QDate day)
{
    const int i = int(grid->dates().indexOf(day));
    // A day outside the grid gives -1. The macro records the failure and leaves this helper, not
    // the test that called it.
    QVERIFY(i >= 0);
    const QSizeF cell = grid->cellSize();
    const QPointF at((i % 7) * cell.width() + cell.width() / 2, (i / 7) * cell.height() + 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid, &press);
    // A release carries no pressed buttons, since the left one is already up. sendEvent delivers
    // at once, so the caller can look at the page's new view straight after.
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(grid, &release);
}

} // namespace

// One server runs for the whole class, while each test gets a fresh window and page from openPage.
// Events and faults are planted through the server's control call: those the first load must see
// go in before openPage, those meant for a later request go in after it.
class TestCalendarScreen : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;
    // Refers into m_server, so it has to stay declared after it. m_fixture comes last and is
    // therefore destroyed first, while the server still exists.
    test::PeerServer &m_peer = m_server.peer;
    std::unique_ptr<test::FeatureFixture> m_fixture;

    // Replaces the fixture of an earlier call and returns when the first load has succeeded. The
    // returned page belongs to the fixture's window and is gone after cleanup.
    CalendarRoutePage *openPage(int width = 1200, int height = 800)
    {
        m_fixture = std::make_unique<test::FeatureFixture>();
        m_fixture->window->resize(width, height);
        auto *page = m_fixture->show(new CalendarRoutePage(m_fixture->context()));
        // The macro contains a bare return, which would not compile in a function that returns a
        // pointer, hence the lambda. On a timeout the failure is recorded and the page is returned
        // all the same.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->notifier()->state().load == CalendarLoadStatus::loaded, 10000); }();
        return page;
    }

private Q_SLOTS:
    // The endpoint is built from the server's address, so the server has to be running first. If a
    // check fails here, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_peer.errorText()));
        setSessionEndpoint(buildGraphqlEndpoint(m_peer.address()));
        buildSessionGraphQLClient();
    }
    // Runs before every test and every data row. The server, the calendar flag and the profile
    // outlive a single test, so what one test planted or switched would otherwise reach the next.
    void init()
    {
        m_peer.reset();
        m_peer.control({{u"reset"_s, true}});
        m_server.setRoad(WorkMode::Offline, true);
        setJalaliCalendarFlag(false);
        test::useProfile(u"en"_s);
    }
    // Runs after a failed test too, so the page and its window are gone before init resets the
    // server for the next one.
    void cleanup() { m_fixture.reset(); }

    // The offset leaves the hour before the opening hour in view: for 10 it is nine rows, 9 x 42 =
    // 378 px in the day grid and 9 x 60 = 540 px in the week grid. Hour 0 stays at 0 instead of
    // going one row negative.
    void openingOffsets()
    {
        QCOMPARE(calendarOpeningOffset(10, dayHourHeight), 378);
        QCOMPARE(calendarOpeningOffset(10, weekHourHeight), 540);
        QCOMPARE(calendarOpeningOffset(0, dayHourHeight), 0);
        QCOMPARE(calendarOpeningOffset(0, weekHourHeight), 0);
    }

    // The view shown is not offered and asking for it loads nothing; month to day opens today;
    // a day cell opens its week, a week slot its day, a day slot an empty add sheet.
    void switchesAndTaps()
    {
        CalendarRoutePage *page = openPage();
        QVERIFY(!page->viewButton(CalendarView::month)->isVisible());
        QCOMPARE(page->viewButton(CalendarView::month)->text(), u"Month View"_s);
        const int loads = m_peer.requestCount(u"Events"_s);
        // The date differs from the one shown, yet the call is ignored because the month view is
        // already up; the unchanged request count shows that no load was started.
        page->switchCalendarView(CalendarView::month, QDate(2020, 1, 1));
        QCOMPARE(m_peer.requestCount(u"Events"_s), loads);

        auto *month = qobject_cast<MonthCalendarView *>(page->calendarView());
        QVERIFY(month);
        // Leaving the current month first makes the next check meaningful: the day view must open
        // today, not a day of the month that was being browsed.
        QTest::mouseClick(month->header()->previousButton(), Qt::LeftButton);
        QTRY_VERIFY(page->notifier()->state().load == CalendarLoadStatus::loaded);
        QTest::mouseClick(page->viewButton(CalendarView::day), Qt::LeftButton);
        auto *day = qobject_cast<DayCalendarView *>(page->calendarView());
        QVERIFY(day);
        QCOMPARE(day->currentDate(), QDate::currentDate());
        QCOMPARE(page->notifier()->selectedDay().date(), QDate::currentDate());
        // The day view still loads a whole month, the one around the selected day; false asks for
        // the Gregorian month.
        QCOMPARE(page->notifier()->loadRange(), monthRangeOf(QDate::currentDate(), false));

        QTest::mouseClick(page->viewButton(CalendarView::month), Qt::LeftButton);
        month = qobject_cast<MonthCalendarView *>(page->calendarView());
        // Taps land where the laid-out page stands; the first row is in view.
        QTRY_VERIFY(month->grid() && month->grid()->width() > 600);
        // The fifth cell of the first row may belong to the month before. For March 2024 the grid
        // starts on 24 February and this cell is 28 February; its week has to open all the same.
        const QDate tapped = month->grid()->dates().at(4);
        QTRY_VERIFY(!page->isBusy());
        clickCell(month->grid(), tapped);
        // The old month pointer is not used again after the switch; the page is asked for its
        // present view each time.
        auto *week = qobject_cast<WeekCalendarView *>(page->calendarView());
        QVERIFY(week);
        QCOMPARE(week->weekStart(), weekStartOf(tapped));
        const int column = int(week->weekStart().daysTo(tapped));
        QTRY_VERIFY(week->grid() && week->grid()->width() > 600 && !page->isBusy());
        TimeGrid *grid = week->grid();
        // Measured from the right edge, because the hour labels take up the left of the grid. With
        // column 4, three columns lie between its left side and the right edge, and half a column
        // more reaches its middle.
        const double x = grid->width() - week->columnWidth() * (7 - column) + week->columnWidth() / 2;
        // Fifteen rows of 60 px plus 5 px, so the tap falls just inside the 15:00 slot.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(int(x), 15 * 60 + 5));
        day = qobject_cast<DayCalendarView *>(page->calendarView());
        QVERIFY(day);
        QCOMPARE(day->currentDate(), tapped);

        QTRY_VERIFY(day->grid() && day->grid()->width() > 600 && !page->isBusy());
        QTest::mouseClick(day->grid(), Qt::LeftButton, {}, QPoint(day->grid()->width() / 2, 500));
        QTRY_VERIFY(page->addSheet() && page->addSheet()->isVisible());
        // The tapped hour is not carried into the form: 500 px at 42 px an hour is about 11:54,
        // yet the start time stays unset.
        QCOMPARE(page->addSheet()->form()->titleField()->text(), QString());
        QVERIFY(!page->addSheet()->form()->state().startTime);
    }

    // A week across a month's end loads the days of both months.
    void weekAcrossMonths()
    {
        m_peer.control({{u"addEvents"_s, QJsonArray {eventRow(QDate(2024, 3, 31), u"march"_s),
                                                      eventRow(QDate(2024, 4, 2), u"april"_s)}}});
        CalendarRoutePage *page = openPage();
        // 31 March 2024 is a Sunday and weeks begin on Saturday, so this week runs from 30 March
        // to 5 April. Loading just the month of the given date would miss the second event.
        page->switchCalendarView(CalendarView::week, QDate(2024, 3, 31));
        QTRY_VERIFY(page->notifier()->state().load == CalendarLoadStatus::loaded);
        // Polled as well, so the check does not depend on the status above already belonging to
        // this load. The helper sorts by title, which puts april before march.
        QTRY_COMPARE(titles(*page->notifier()->controller()), (QStringList {u"april"_s, u"march"_s}));
    }

    // A refused save keeps the sheet with its values and says so (Kurdish edition); a good
    // one closes it and the month shows the event.
    void addSheetSaves()
    {
        CalendarRoutePage *page = openPage();
        EventEditorSheet *sheet = page->openAddSheet();
        QTest::keyClicks(sheet->form()->titleField(), u"call the supplier"_s);
        // The fault is spent on the first EventCreate; that is why the second click below succeeds
        // without another control call.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"EventCreate"_s},
                                                  {u"message"_s, u"refused"_s}}}});
        QTest::mouseClick(sheet->form()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(FloatingMessage::shownOver(sheet));
        // The message shows the program's own key and not the text "refused" that the server sent.
        QCOMPARE(FloatingMessage::shownOver(sheet)->text(), u"anErrorOccurred"_s);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->form()->titleField()->text(), u"call the supplier"_s);
        QVERIFY(sheet->form()->saveButton()->isVisible());

        // Nothing is typed again: the values kept after the refusal are what gets saved now.
        QTest::mouseClick(sheet->form()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->addSheet());
        QTRY_VERIFY(titles(*page->notifier()->controller()).contains(u"call the supplier"_s));
        // The sheet is gone by now, so the message after the save stands over the window instead.
        QVERIFY(FloatingMessage::shownOver(page->window()));
    }

    // With the server gone the load says so over the empty views; the reload button stays.
    void failedLoad()
    {
        CalendarRoutePage *page = openPage();
        // Planted after openPage, so the first load succeeds and the reload is the request that
        // fails. The later switch to the day view loads normally again.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Events"_s},
                                                  {u"message"_s, u"down"_s}}}});
        QTest::mouseClick(page->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY(page->notifier()->state().load == CalendarLoadStatus::failed);
        QVERIFY(FloatingMessage::shownOver(page->window()));
        QCOMPARE(FloatingMessage::shownOver(page->window())->text(), u"anErrorOccurred"_s);
        QVERIFY(page->notifier()->controller()->allEntries().isEmpty());
        QVERIFY(page->reloadButton()->isVisible());
        QVERIFY(page->calendarView()->isVisible());
        // An empty month says nothing.
        const QPointer<QObject> shownMessage = FloatingMessage::shownOver(page->window());
        // The old message has to be gone before the next load, or the check that an empty month
        // stays silent would find this one. The QPointer turns null when the object is really
        // deleted.
        shownMessage->deleteLater();
        QTRY_VERIFY(!shownMessage); // the deferred deletion has run
        page->switchCalendarView(CalendarView::day, QDate(1980, 1, 1));
        QTRY_VERIFY(page->notifier()->state().load == CalendarLoadStatus::loaded);
        QVERIFY(!FloatingMessage::shownOver(page->window()));

        // The server stopped: the same.
        const quint16 port = m_peer.port();
        m_peer.stop();
        QTest::mouseClick(page->reloadButton(), Qt::LeftButton);
        // Waits longer than the macro's default of five seconds, since here the request meets no
        // server at all instead of an error answer.
        QTRY_VERIFY_WITH_TIMEOUT(page->notifier()->state().load == CalendarLoadStatus::failed, 20000);
        QVERIFY(FloatingMessage::shownOver(page->window()));
        QVERIFY(page->notifier()->controller()->allEntries().isEmpty());
        QVERIFY(page->reloadButton()->isVisible());
        // The tests that follow share this server, so it has to run again before this one ends.
        QVERIFY(m_peer.start(port));
    }

    // In the 1200 px window a quarter of the width stays free on either side, 300 px, which leaves
    // 600 for the message. In the 600 px window the margin is 20 px, which leaves 560.
    void messageMargins_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("margin");
        QTest::newRow("wide") << QSize(1200, 800) << 300;
        QTest::newRow("tall") << QSize(600, 900) << 20;
    }
    void messageMargins()
    {
        QFETCH(QSize, window);
        QFETCH(int, margin);
        QWidget w;
        w.resize(window);
        w.show();
        FloatingMessage *first = showFloatingMessage(&w, u"one"_s);
        QPointer<FloatingMessage> firstAlive(first);
        FloatingMessage *second = showFloatingMessage(&w, u"two"_s);
        // The first message may be deleted or just hidden when the second comes; the guarded
        // pointer lets either count as gone.
        QTRY_VERIFY(!firstAlive || !firstAlive->isVisible());
        QCOMPARE(FloatingMessage::shownOver(&w), second);
        QCOMPARE(second->geometry().left(), margin);
        // QRect::right() is left + width - 1, hence the extra 1: a message from 300 with width 600
        // has its right at 899, and 1200 - 899 - 1 is 300.
        QCOMPARE(w.width() - second->geometry().right() - 1, margin);
    }

    void repeatLines_data()
    {
        QTest::addColumn<CalendarEntry>("entry");
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<QString>("line");
        // Weekdays count from Monday as 0, so 0 and 4 read Monday and Friday. They are listed
        // although the step is 0.
        QTest::newRow("weekly 0")
            << plainEntry(QDate(2024, 3, 4), RepeatFrequency::weekly, 0, {0, 4}) << false
            << u"نمایش هفته :   دوشنبه  جمعه"_s;
        // 24 March 2024 is 5 Farvardin 1403. The Jalali day is padded to two digits, while the
        // Gregorian row below expects a plain 5.
        QTest::newRow("monthly jalali") << plainEntry(QDate(2024, 3, 24), RepeatFrequency::monthly, 1)
                                        << true << u"هر 1 ماه : 05"_s;
        QTest::newRow("monthly gregorian") << plainEntry(QDate(2024, 3, 5), RepeatFrequency::monthly, 1)
                                           << false << u"هر 1 ماه : 5"_s;
        // A step of 0 gives the plain word for daily; the next row, with step 3, names the number
        // of days.
        QTest::newRow("daily 0") << plainEntry(QDate(2024, 3, 5), RepeatFrequency::daily, 0) << false
                                 << u"روزانه"_s;
        QTest::newRow("daily 3") << plainEntry(QDate(2024, 3, 5), RepeatFrequency::daily, 3) << false
                                 << u"هر 3 روز"_s;
        // Without repetition the line is the entry's own date, day before month: 5 March.
        QTest::newRow("once") << plainEntry(QDate(2024, 3, 5), RepeatFrequency::doNotRepeat, 0) << false
                              << u"05/03/2024"_s;
        // A yearly entry gets an empty line.
        QTest::newRow("yearly") << plainEntry(QDate(2024, 3, 5), RepeatFrequency::yearly, 0) << false
                                << QString();
    }
    // The expected texts are Persian, so the profile is changed from the one init sets. Which
    // calendar applies comes in as an argument; the global flag stays false for both kinds of row.
    void repeatLines()
    {
        QFETCH(CalendarEntry, entry);
        QFETCH(bool, jalali);
        QFETCH(QString, line);
        test::useProfile(u"fa"_s);
        QCOMPARE(eventRepeatLine(entry, jalali), line);
    }

    // Times show only with both ends, the description only when written; type 6 offers only
    // Display; a cancelled delete removes nothing; a confirmed one removes the event.
    void eventBox()
    {
        auto notifier = std::make_shared<CalendarNotifier>();
        CalendarEntry e = plainEntry(QDate(2024, 3, 5), RepeatFrequency::doNotRepeat, 0);
        // Only the start is set, which is not enough for the box to show a time.
        e.startTime = DateTime(2024, 3, 5, 9, 0);
        EventBox noEnd(notifier, e, true);
        QVERIFY(!noEnd.showsTime());
        QVERIFY(!noEnd.showsDescription());
        QCOMPARE(noEnd.repeatText(), u"05/03/2024"_s);
        QVERIFY(noEnd.action(u"eventDisplay"_s) && noEnd.action(u"eventUpdate"_s) && noEnd.action(u"eventDelete"_s));
        e.endTime = DateTime(2024, 3, 5, 10, 0);
        e.description = u"bring the cheque"_s;
        // The entry carries its event as JSON text. To give the box a type, the entry is turned
        // into an event with id 5 and type 6 and written back in that form.
        CalendarEvent six = calendarEntryToEvent(e, {.id = 5, .type = 6});
        e.event = QString::fromUtf8(calendarEventToJson(six).toJson());
        EventBox typeSix(notifier, e, true);
        QVERIFY(typeSix.showsTime() && typeSix.showsDescription());
        QVERIFY(typeSix.action(u"eventDisplay"_s));
        QVERIFY(!typeSix.action(u"eventUpdate"_s) && !typeSix.action(u"eventDelete"_s));
        QTest::mouseClick(typeSix.action(u"eventDisplay"_s), Qt::LeftButton);
        // The id was set nowhere but in the JSON, so finding 5 in the selection shows that Display
        // passed on the event read from there.
        QCOMPARE(notifier->selection().event().id, std::optional<qint64>(5));

        // Against the server: cancel keeps, confirm removes.
        m_peer.control({{u"addEvents"_s, QJsonArray {eventRow(QDate::currentDate(), u"to remove"_s)}}});
        // The load takes its month from the selected day, so the day has to be set first. waitFor
        // then runs the event loop until the coroutine is done.
        notifier->setSelectedDay(DateTime(QDate::currentDate(), 0));
        QCoro::waitFor(notifier->loadCalendarEvents());
        CalendarEntry stored;
        for (const CalendarEntry &x : notifier->controller()->allEntries())
            if (x.title == u"to remove"_s)
                stored = x;
        // A default entry has no event, so this also fails when no title matched in the loop.
        QVERIFY(stored.event);
        QWidget holder;
        holder.resize(800, 600);
        // The holder owns the box, and the confirm dialog is looked up among the holder's
        // descendants.
        auto *box = new EventBox(notifier, stored, true, &holder);
        holder.show();
        QSignalSpy removed(box, &EventBox::removed);
        box->askRemove();
        auto *ask = holder.findChild<ActionConfirmDialog *>();
        QTRY_VERIFY(ask && ask->isVisible());
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be removed
        QCOMPARE(removed.size(), 0);
        QVERIFY(titles(*notifier->controller()).contains(u"to remove"_s));
        box->askRemove();
        // Looked up afresh, because the dialog that was cancelled is not the one to press now.
        ask = holder.findChild<ActionConfirmDialog *>();
        QTRY_VERIFY(ask && ask->isVisible());
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        // Counts both rounds together, so exactly one removal also means that the cancelled round
        // sent none.
        QTRY_COMPARE(removed.size(), 1);
        // Checked without waiting: once the signal has been seen, the notifier's list must already
        // lack the event.
        QVERIFY(!titles(*notifier->controller()).contains(u"to remove"_s));
    }

    // The detail's back arrow closes its sheet with no result and the calendar shows again;
    // closed with a value, the sheet is accepted with that value.
    void eventDetailCloses_data()
    {
        // A missing value and the back arrow have to end alike, as rejected; only the row with a
        // valid value expects acceptance.
        QTest::addColumn<bool>("byBack");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("result");
        QTest::newRow("back arrow") << true << QVariant() << int(QDialog::Rejected);
        QTest::newRow("no value") << false << QVariant() << int(QDialog::Rejected);
        QTest::newRow("a value") << false << QVariant(7) << int(QDialog::Accepted);
    }
    void eventDetailCloses()
    {
        QFETCH(bool, byBack);
        QFETCH(QVariant, value);
        QFETCH(int, result);
        m_peer.control(
            {{u"addEvents"_s, QJsonArray {eventRow(QDate::currentDate(), u"detail"_s)}}});
        CalendarRoutePage *page = openPage();
        CalendarEntry entry;
        for (const CalendarEntry &e : page->notifier()->controller()->allEntries())
            if (e.title == u"detail"_s)
                entry = e;
        EventBox *box = page->openEventSheet(entry);
        CalendarSheet *sheet = page->eventSheet();
        QTRY_VERIFY(sheet && sheet->isVisible());
        // Rejected is 0, so a plain int could not tell a rejected sheet from one that never
        // finished. The optional keeps the two apart.
        std::optional<int> finished;
        std::optional<QVariant> given;
        connect(sheet, &QDialog::finished, this, [&, sheet](int code) {
            finished = code;
            // Read while the signal is being delivered, since the page lets go of the sheet soon
            // afterwards.
            given = sheet->resultValue();
        });
        if (byBack)
            QTest::mouseClick(box->backButton(), Qt::LeftButton);
        else
            closeEventDetail(box, value.isValid() ? std::optional<QVariant>(value) : std::nullopt);
        // Compared directly, without polling: the sheet has to finish within the click or the call
        // itself.
        QCOMPARE(finished, std::optional<int>(result));
        QCOMPARE(given.has_value(), value.isValid());
        if (given)
            QCOMPARE(*given, value);
        QTRY_VERIFY(!page->eventSheet());
        QVERIFY(page->isVisible());
        // A modal sheet left behind would keep blocking input to the calendar.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The reminder of an order: none for an unsaved one; the event another client made for it;
    // an added one stored with the order's id and kind; a removal brings the add button back; a
    // late answer for another order never shows; the month still lists every event after.
    void reminderButton()
    {
        auto notifier = std::make_shared<CalendarNotifier>();
        const qint64 kind = qint64(TransType::Sell);
        // Makes the event a document page would propose for an order: the order's id and kind as
        // the link, a title with its number, and one time string shared by the three date fields
        // so they cannot differ.
        const auto document = [kind](qint64 id) {
            CalendarEvent e;
            e.iDRef = id;
            e.tableRef = kind;
            e.titel = u"settlement invoice %1"_s.arg(id);
            const QString now = DateTime::currentDateTime().toIso();
            e.startDate = now;
            e.endDate = now;
            e.date = now;
            return e;
        };
        QWidget holder;
        holder.resize(900, 700);
        holder.show();
        // An order with id 0 is not saved yet and has nothing to link a reminder to.
        EventReminderButton unsaved(notifier, document(0), &holder);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be shown
        QCOMPARE(unsaved.shown(), EventReminderButton::Shown::nothing);

        m_peer.control({{u"addEvents"_s, QJsonArray {eventRow(QDate::currentDate(), u"made elsewhere"_s, 56, kind),
                                                      eventRow(QDate::currentDate(), u"plain"_s)}}});
        // The button looks for the linked event by itself once it is built; no call is needed to
        // start it.
        auto *found = new EventReminderButton(notifier, document(56), &holder);
        QTRY_COMPARE(found->shown(), EventReminderButton::Shown::event);
        QVERIFY(found->eventBox()->entry().title.endsWith(u"made elsewhere"_s));

        // The program's own services build the same reminder for a document page.
        {
            // This fixture has its own scope with the program's services. The page is declared
            // after it and so is destroyed first, taking the reminder with it while the scope
            // still lives.
            test::FeatureFixture f(appFeatureServices(false));
            QWidget page;
            QWidget *built = f.scope->read(featureServicesProvider).documentReminder(*f.scope, document(56), &page);
            auto *reminder = qobject_cast<EventReminderButton *>(built);
            QVERIFY(reminder);
            QTRY_COMPARE(reminder->shown(), EventReminderButton::Shown::event);
        }

        // Order 57 has none: a late answer for 56 must not show on it.
        auto *fresh = new EventReminderButton(notifier, document(57), &holder);
        bool leaked = false;
        // The flag stays set once raised, so an event that appears for one state change and is
        // then replaced still counts as leaked.
        connect(notifier.get(), &CalendarNotifier::stateChanged, fresh,
                [fresh, &leaked] { leaked |= fresh->shown() == EventReminderButton::Shown::event; });
        // Started after the button's own search and not awaited, so the answer for 56 comes
        // through the shared notifier while the button waits for 57.
        QCoro::connect(notifier->findLinkedEvent(document(56)), fresh, [] {});
        QTRY_COMPARE(fresh->shown(), EventReminderButton::Shown::addButton);
        test::letTurnsPass();
        QTest::qWait(200); // a while in which nothing may leak
        QVERIFY(!leaked);
        QCOMPARE(fresh->shown(), EventReminderButton::Shown::addButton);
        QCOMPARE(fresh->addButton()->text(), u"addEvent"_s);

        QTest::mouseClick(fresh->addButton(), Qt::LeftButton);
        QTRY_VERIFY(fresh->editor() && fresh->editor()->isVisible());
        // The editor opens with the title proposed for the order, so it can be saved without
        // typing.
        QCOMPARE(fresh->editor()->form()->titleField()->text(), u"settlement invoice 57"_s);
        QTest::mouseClick(fresh->editor()->form()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(fresh->shown(), EventReminderButton::Shown::event);
        QJsonObject stored;
        // Reads the table back from the server, so the link is checked as stored and not as the
        // client remembers it.
        for (const QJsonValue &row : m_peer.control({{u"rows"_s, u"events"_s}}).value(u"rows"_s).toArray())
            if (row[u"iDRef"_s].toInt() == 57)
                stored = row.toObject();
        QCOMPARE(stored.value(u"tableRef"_s).toInt(), kind);
        QCOMPARE(stored.value(u"type"_s).toInt(), 0);

        fresh->eventBox()->askRemove();
        auto *ask = holder.findChild<ActionConfirmDialog *>();
        QTRY_VERIFY(ask && ask->isVisible());
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(fresh->shown(), EventReminderButton::Shown::addButton);

        // The month keeps every event: no link stays behind in the notifier.
        notifier->setSelectedDay(DateTime(QDate::currentDate(), 0));
        QCoro::waitFor(notifier->loadCalendarEvents());
        // This event has no link and would be missing if the load were still narrowed to an order.
        // The next one belongs to order 56 and would be missing if it were narrowed to 57.
        QVERIFY(titles(*notifier->controller()).contains(u"plain"_s));
        QVERIFY(titles(*notifier->controller()).contains(u"made elsewhere"_s));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("kurdish") << u"en"_s;
        QTest::newRow("persian") << u"fa"_s;
    }
    // Checks that the pictures can be taken and saved; it does not compare them with earlier ones.
    // The profile's code ends each file name, so the two rows do not overwrite each other.
    void screenshots()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        setJalaliCalendarFlag(profile == u"fa"_s);
        m_peer.control({{u"addEvents"_s, QJsonArray {eventRow(QDate::currentDate(), u"call the supplier"_s)}}});
        CalendarRoutePage *page = openPage(1200, 800);
        QTRY_VERIFY(page->notifier()->state().load == CalendarLoadStatus::loaded);
        // Lets waiting layout and paint work run before the picture is taken.
        test::letTurnsPass();
        QVERIFY(m_fixture->window->grab().save(test::screenshotPath(u"calendar_screen_month_"_s + profile)));
        CalendarEntry entry;
        for (const CalendarEntry &e : page->notifier()->controller()->allEntries())
            if (e.title == u"call the supplier"_s)
                entry = e;
        EventBox *box = page->openEventSheet(entry);
        QTRY_VERIFY(page->eventSheet()->isVisible());
        test::letTurnsPass();
        QVERIFY(page->eventSheet()->grab().save(test::screenshotPath(u"calendar_event_sheet_"_s + profile)));
        box->openEditor();
        QTRY_VERIFY(box->editor() && box->editor()->isVisible());
        QTest::mouseClick(box->editor()->form()->repeatOption(RepeatFrequency::weekly), Qt::LeftButton);
        test::letTurnsPass();
        QVERIFY(box->editor()->grab().save(test::screenshotPath(u"calendar_event_editor_"_s + profile)));
        // The editor was opened from the event sheet, so it is closed first and the sheet after
        // it.
        box->editor()->reject();
        page->eventSheet()->reject();
        EventEditorSheet *add = page->openAddSheet();
        QTRY_VERIFY(add->isVisible());
        test::letTurnsPass();
        QVERIFY(add->grab().save(test::screenshotPath(u"calendar_add_sheet_"_s + profile)));
        add->reject();
        // The month was pictured at the start, so these two views complete the set.
        for (CalendarView v : {CalendarView::week, CalendarView::day}) {
            page->switchCalendarView(v, QDate::currentDate());
            QTRY_VERIFY(page->notifier()->state().load == CalendarLoadStatus::loaded);
            test::letTurnsPass();
            QVERIFY(m_fixture->window->grab().save(test::screenshotPath(
                (v == CalendarView::week ? u"calendar_screen_week_"_s : u"calendar_screen_day_"_s) + profile)));
        }
        setJalaliCalendarFlag(false);
    }
};

// The class is declared in this .cpp, so the moc output has to be included below it; without that
// its meta-object would be missing at link time.
QTEST_MAIN(TestCalendarScreen)
#include "test_calendar_screen.moc"
