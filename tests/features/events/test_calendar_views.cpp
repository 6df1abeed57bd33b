// The month, week and day views under offscreen, driven by taps, drags and keys: page
// numbers and titles, the sizes a width gives, what a tap reports, the current-time line on
// today's page only, the clock that redraws once a minute, and jumps in and outside the span.

#include "../../support/screen_look.h"

#include "core/date_format.h"
#include "features/events/calendar/calendar_conversion.h"
#include "features/events/calendar/calendar_dates.h"
#include "core/language_profile.h"
#include "features/events/calendar/calendar_views.h"
#include "widgets/floating_message.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Both times lie on the same day, and the repetition starts at the entry's own start.
CalendarEntry timed(QDate d, int h0, int m0, int h1, int m1, const QString &title,
                    QColor color = defaultEventColor())
{
    CalendarEntry e;
    e.date = d;
    e.startTime = DateTime(d.year(), d.month(), d.day(), h0, m0);
    e.endTime = DateTime(d.year(), d.month(), d.day(), h1, m1);
    e.title = title;
    e.color = color;
    e.recurrenceSettings.startDate = *e.startTime;
    return e;
}

// Shows the view at a fixed height of 800 and waits for its window, because sizes and scroll
// ranges are settled only once it is laid out. The view has no parent here; cleanup deletes it.
template<typename View> View *shown(View *view, int width = 1000)
{
    view->resize(width, 800);
    view->show();
    (void)QTest::qWaitForWindowExposed(view);
    return view;
}

// A drag to the left across the page, as a finger turns it.
void swipeLeft(QWidget *w)
{
    const QPoint from(w->width() * 3 / 4, 100);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from - QPoint(w->width() / 2, 0));
}

} // namespace

// Lets the signal spies hand these types back out of a QVariant with value().
Q_DECLARE_METATYPE(kv::DateTime)
Q_DECLARE_METATYPE(QList<kv::CalendarEntry>)

class TestCalendarViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Deletes the parentless views a test left open, also when it failed halfway. deleteLater by
    // itself would wait for an event loop, so the pending deletions are carried out at once.
    void cleanup()
    {
        setJalaliCalendarFlag(false);
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void labelsAndContrast()
    {
        // Minutes are not padded, so 9:05 reads 9:5. On the full hour the label changes to the
        // twelve-hour form, where 12 is pm and 0 becomes 12 am.
        QCOMPARE(timeLineLabel(9, 5), u"9:5"_s);
        QCOMPARE(timeLineLabel(12, 0), u"12 pm"_s);
        QCOMPARE(timeLineLabel(13, 0), u"1 pm"_s);
        QCOMPARE(timeLineLabel(11, 0), u"11 am"_s);
        QCOMPARE(timeLineLabel(0, 0), u"12 am"_s);
        // The two reds differ by a single step and lie on either side of the switch from white to
        // black text.
        QCOMPARE(contrastTextColor(QColor(0xFF, 0, 0)), QColor(Qt::black));
        QCOMPARE(contrastTextColor(QColor(0xFE, 0, 0)), QColor(Qt::white));
    }

    // The time comes from a function that reads a local variable, so the test moves the clock
    // without waiting. What counts is a new minute, not sixty seconds gone by: one second from
    // 10:15:59 is enough, and the next second adds nothing.
    void clockRedrawsOncePerMinute()
    {
        QTime now(10, 15, 59);
        CalendarClock clock(nullptr, [&now] { return now; });
        QSignalSpy redraws(&clock, &CalendarClock::minuteChanged);
        now = QTime(10, 16, 0);
        clock.tick();
        QCOMPARE(redraws.size(), 1);
        now = QTime(10, 16, 1);
        clock.tick();
        QCOMPARE(redraws.size(), 1);
    }

    void nowLine()
    {
        CalendarEventController c;
        CalendarClock clock(nullptr, [] { return QTime(13, 30); });
        TimeGrid::Options o;
        o.days = {QDate::currentDate()};
        TimeGrid today(&c, &clock, o);
        // 13:30 is 810 minutes, and 810 x 0.7 px is 567. A grid without today answers -1 instead.
        QCOMPARE(today.nowLineY(), 567.0);
        o.days = {QDate::currentDate().addDays(1)};
        TimeGrid tomorrow(&c, &clock, o);
        QCOMPARE(tomorrow.nowLineY(), -1.0);

        // In the view, only today's page draws it, also when reached by turning pages.
        auto *view = shown(new DayCalendarView(&c, QDate::currentDate().addDays(-1)));
        QVERIFY(view->grid()->nowLineY() < 0);
        QTest::keyClick(view, Qt::Key_Right);
        // The view is not given the fixed clock, so the line may stand at whatever the real time
        // is; midnight gives 0, which is why 0 is accepted.
        QVERIFY(view->grid()->nowLineY() >= 0);
        QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(view->grid()->nowLineY() < 0);
    }

    void dayView_data()
    {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<QString>("title");
        // 5 October 2024 is 14 Mehr 1403, so both rows describe the same day.
        QTest::newRow("gregorian") << false << u"5 - 10 - 2024"_s;
        QTest::newRow("jalali") << true << u"14 - مهر - 1403"_s;
    }
    void dayView()
    {
        QFETCH(bool, jalali);
        setJalaliCalendarFlag(jalali);
        CalendarEventController c;
        const QDate d(2024, 10, 5);
        c.addEntry(timed(d, 9, 0, 10, 0, u"a"_s));
        auto *view = shown(new DayCalendarView(&c, d, 300));
        // Pages count days from 1 January 1970 as page 0, which puts 5 October 2024 at 20001. The
        // 29221 pages reach 1 January 2050, whichever calendar is used for the title.
        QCOMPARE(view->currentPage(), 20001);
        QCOMPARE(view->pager()->pageCount(), 29221);
        QFETCH(QString, title);
        QCOMPARE(view->header()->title(), toLocalDigits(currentProfile(), title));
        QCOMPARE(view->timeLineWidth(), 130.0);

        QSignalSpy slots(view, &CalendarViewBase::slotTapped);
        QSignalSpy taps(view, &CalendarViewBase::entriesTapped);
        TimeGrid *grid = view->grid();
        // 24 hours of 60 minutes at 0.7 px.
        QCOMPARE(grid->height(), 1008);
        // 500 px lies at about 11:54 and clear of the entry; the slot is reported from its full
        // hour, 11:00.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(200, 500));
        QCOMPARE(slots.size(), 1);
        QCOMPARE(slots.first().first().value<DateTime>(), DateTime(2024, 10, 5, 11, 0));
        // The entry's box, 09:00 to 10:00 at 0.7 px a minute.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(600, 400));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().at(2).toInt(), 0);

        // A new day starts at midnight.
        QTRY_VERIFY(view->scrollArea()->verticalScrollBar()->value() > 0);
        swipeLeft(grid);
        QTRY_COMPARE(view->currentDate(), QDate(2024, 10, 6));
        QTRY_COMPARE(view->scrollArea()->verticalScrollBar()->value(), 0);
    }

    void weekView_data()
    {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<QString>("title");
        QTest::newRow("gregorian") << false << u"5 / 10 / 2024 to 11 / 10 / 2024"_s;
        QTest::newRow("jalali") << true << u"14 / 7 / 1403 --> 20 / 7 / 1403"_s;
    }
    void weekView()
    {
        QFETCH(bool, jalali);
        setJalaliCalendarFlag(jalali);
        CalendarEventController c;
        auto *view = shown(new WeekCalendarView(&c, QDate(2024, 10, 10), 600));
        // 10 October 2024 is a Thursday; its week began on Saturday the 5th.
        QCOMPARE(view->weekStart(), QDate(2024, 10, 5));
        QFETCH(QString, title);
        QCOMPARE(view->header()->title(), toLocalDigits(currentProfile(), title));
        // The first week starts on Saturday 27 December 1969, the one that holds 1 January 1970,
        // and the last on 1 January 2050. They lie 4175 weeks apart, which makes 4176 pages.
        QCOMPARE(view->pager()->pageCount(), 4176);
        QCOMPARE(view->timeLineWidth(), 130.0);
        // Seven days share 865 px: the 1000 px less 130 for the hour labels and 5 more.
        QVERIFY(qAbs(view->columnWidth() - 123.571) < 0.01);
        QCOMPARE(view->grid()->columnRect(0).width(), view->columnWidth());

        // A swipe keeps the hour the grid showed.
        QTRY_COMPARE(view->scrollArea()->verticalScrollBar()->value(), 600);
        QSignalSpy pages(view, &CalendarViewBase::pageChanged);
        swipeLeft(view->grid());
        QTRY_COMPARE(view->weekStart(), QDate(2024, 10, 12));
        QCOMPARE(pages.size(), 1);
        QTRY_COMPARE(view->scrollArea()->verticalScrollBar()->value(), 600);
    }

    void monthView()
    {
        CalendarEventController c;
        auto *view = shown(new MonthCalendarView(&c, QDate(2024, 3, 15)), 1400);
        // Pages count months from January 1970: 54 years and 2 months make 54 x 12 + 2 = 650.
        QCOMPARE(view->currentPage(), 650);
        QCOMPARE(view->header()->title(), toLocalDigits(currentProfile(), u"March 2024"_s));
        QCOMPARE(view->grid()->cellSize().width(), 200.0);
        // The height is the width divided by 0.55, 200 / 0.55.
        QVERIFY(qAbs(view->grid()->cellSize().height() - 363.64) < 0.01);
        // 1 March 2024 is a Friday, so the Saturday that opens its week brings in six days of
        // February.
        QCOMPARE(view->grid()->dates().first(), QDate(2024, 2, 24));

        QSignalSpy pages(view, &CalendarViewBase::pageChanged);
        swipeLeft(view->grid());
        QTRY_COMPARE(view->currentPage(), 651);
        swipeLeft(view->grid());
        QTRY_COMPARE(view->currentPage(), 652);
        // Turning pages moves to the first of the month; the 15th from the start is not kept.
        QCOMPARE(view->currentDate(), QDate(2024, 5, 1));
        QCOMPARE(pages.last().at(0).toDate(), QDate(2024, 5, 1));
        QCOMPARE(pages.last().at(1).toInt(), 652);
    }

    // A busy day's cell scrolls its own list, so every entry can be reached and tapped.
    void busyCell()
    {
        CalendarEventController c;
        const QDate d(2024, 3, 13);
        // The hours start over after 24 entries, so e24 to e29 begin at the same times as e0 to
        // e5.
        for (int i = 0; i < 30; ++i)
            c.addEntry(timed(d, i % 24, 0, i % 24, 30, u"e%1"_s.arg(i)));
        auto *view = shown(new MonthCalendarView(&c, d), 1400);
        MonthGrid *grid = view->grid();
        // 13 March is 18 days after 24 February: row 2, column 4.
        const int cell = int(grid->dates().indexOf(d));
        const QPointF centre((cell % 7 + 0.5) * grid->cellSize().width(),
                             (cell / 7 + 0.5) * grid->cellSize().height());
        QVERIFY(grid->linesPerCell() < 30);
        // The last line tells how many more there are; it opens the day's week.
        QCOMPARE(grid->hiddenCount(cell), 30 - (grid->linesPerCell() - 1));
        QSignalSpy days(view, &CalendarViewBase::dayTapped);
        // Entry lines begin 32 px below the cell's top and are 18 px high; the last 8 px reach
        // into the middle of the line.
        const double moreY = (cell / 7) * grid->cellSize().height() + 32
            + (grid->linesPerCell() - 1) * 18 + 8;
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(int(centre.x()), int(moreY)));
        QCOMPARE(days.size(), 1);
        QCOMPARE(days.first().first().toDate(), d);
        QSignalSpy taps(view, &CalendarViewBase::entriesTapped);
        // Forty notches are more than the 30 entries, so the list reaches its end and the surplus
        // must not push it further.
        for (int i = 0; i < 40; ++i) {
            QWheelEvent wheel(centre, grid->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid, &wheel);
        }
        // At the end the count line is gone and each line holds an entry, so the first one shown
        // is 30 less the lines that fit.
        QCOMPARE(grid->firstLine(cell), 30 - grid->linesPerCell());
        QCOMPARE(grid->hiddenCount(cell), 0);
        // The last line of the cell is the last entry of the day.
        const double lastLineY = (cell / 7) * grid->cellSize().height() + 32
            + (grid->linesPerCell() - 1) * 18 + 8;
        // The same spot that opened the week before now holds an entry.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(int(centre.x()), int(lastLineY)));
        QCOMPARE(taps.size(), 1);
        const QList<CalendarEntry> tapped = taps.first().first().value<QList<CalendarEntry>>();
        QCOMPARE(tapped.first().title, c.entriesOnDay(d).last().title);
    }

    // The page reports the first day of the Jalali month its grid shows.
    void jalaliMonthView()
    {
        setJalaliCalendarFlag(true);
        CalendarEventController c;
        auto *view = shown(new MonthCalendarView(&c, QDate(2024, 4, 10)));
        QCOMPARE(view->header()->title(), toLocalDigits(currentProfile(), u"فروردین 1403"_s));
        // Farvardin 1403 begins on Wednesday 20 March 2024, so the grid starts on Saturday the
        // 16th.
        QCOMPARE(view->grid()->dates().first(), weekStartOf(QDate(2024, 3, 20)));
        QSignalSpy pages(view, &CalendarViewBase::pageChanged);
        QTest::mouseClick(view->header()->nextButton(), Qt::LeftButton);
        QCOMPARE(pages.last().at(0).toDate(), QDate(2024, 4, 20)); // 1 Ordibehesht 1403
        QCOMPARE(view->header()->title(), toLocalDigits(currentProfile(), u"اردیبهشت 1403"_s));
    }

    void jumps_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("month") << 0;
        QTest::newRow("week") << 1;
        QTest::newRow("day") << 2;
    }
    void jumps()
    {
        QFETCH(int, kind);
        CalendarEventController c;
        const QDate start(2024, 6, 1);
        // The arms of the conditional have different types, so they are cast to the shared base.
        CalendarViewBase *view = kind == 0 ? static_cast<CalendarViewBase *>(new MonthCalendarView(&c, start))
            : kind == 1 ? static_cast<CalendarViewBase *>(new WeekCalendarView(&c, start))
                        : new DayCalendarView(&c, start);
        shown(view);
        QVERIFY(view->jumpToDate(view->lastDate()));
        QCOMPARE(view->currentPage(), view->pager()->pageCount() - 1);
        QVERIFY(view->jumpToDate(view->firstDate()));
        QCOMPARE(view->currentPage(), 0);
        // One day outside the span is refused: the call returns false, the page stays where it was
        // and a message appears. The same holds past the last date.
        QVERIFY(!view->jumpToDate(view->firstDate().addDays(-1)));
        QCOMPARE(view->currentPage(), 0);
        QVERIFY(!view->jumpToDate(view->lastDate().addDays(1)));
        QCOMPARE(view->currentPage(), 0);
        QVERIFY(FloatingMessage::shownOver(view));
        QCOMPARE(FloatingMessage::shownOver(view)->text(), u"Invalid date selected."_s);
    }

    // Left to right under a right-to-left profile too: "9 pm", never "pm 9".
    void leftToRight()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        CalendarEventController c;
        auto *holder = new QWidget;
        holder->setLayoutDirection(Qt::RightToLeft);
        setJalaliCalendarFlag(true);
        auto *view = new DayCalendarView(&c, QDate(2024, 10, 5), 0, holder);
        holder->resize(1000, 800);
        view->resize(1000, 800);
        holder->show();
        QVERIFY(QTest::qWaitForWindowExposed(holder));
        // Set again after showing, so a change that arrives late is covered too.
        holder->setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(view->grid()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(view->header()->layoutDirection(), Qt::LeftToRight);
        view->grab().save(test::screenshotPath(u"calendar_left_to_right"_s));
        // The direction belongs to the whole application and would reach the tests that follow.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        delete holder;
    }

    void storeChangesRedraw()
    {
        CalendarEventController c;
        const QDate d(2024, 10, 5);
        auto *view = shown(new DayCalendarView(&c, d));
        QVERIFY(view->grid()->boxes(0).isEmpty());
        // Added to the controller alone; the open view has to pick the entries up without being
        // told.
        c.addEntry(timed(d, 9, 0, 10, 0, u"a"_s));
        c.addEntry(timed(d, 9, 30, 11, 0, u"b"_s));
        const QList<ArrangedEventBox> boxes = view->grid()->boxes(0);
        QCOMPARE(boxes.size(), 2);
        // The two overlap from 9:30 to 10:00 and keep separate boxes. b starts later but lasts 90
        // minutes against 60, and it comes first, at the left edge.
        QCOMPARE(boxes.first().entries.first().title, u"b"_s);
        QCOMPARE(boxes.first().left, 0.0);
    }
};


// Gives this file its own main, so it builds as a test program separate from the calendar
// screen's.
QTEST_MAIN(TestCalendarViews)
#include "test_calendar_views.moc"
