// The calendar with the program as main starts it: the administrator opens it from the home
// menu's tile and sees the server's events of this month placed; a swipe brings the next
// month, all 600 of its events; a failed load offers "Retry"; the week and the day show the
// same events, overlapping ones side by side. In Persian, with the Jalali calendar that the
// sign-in turns on, the month that loads is the Jalali month on screen.

#include "core/date_format.h"
#include "features/app_state.h"
#include "features/events/calendar/calendar_dates.h"
#include "features/events/calendar/calendar_route_page.h"
#include "features/events/calendar/calendar_views.h"
#include "features/home/home_menu.h"
#include "journey.h"
#include "../support/screen_look.h"
#include "widgets/async_value_view.h"
#include "features/events/calendar/event_form.h"
#include "features/events/calendar/event_sheets.h"
#include "widgets/date_field.h"
#include "widgets/floating_message.h"
#include "../widgets/modal_dialog_support.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

CalendarRoutePage *shownCalendar(test::Journey &j)
{
    for (CalendarRoutePage *p : j.window()->findChildren<CalendarRoutePage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

// The titles of the server's events whose day lies in the month of the day.
QStringList serverTitlesInMonth(test::Journey &j, QDate day, bool jalali)
{
    const auto [from, to] = monthRangeOf(day, jalali);
    QStringList out;
    for (const QJsonValue &row : j.serverRows(u"events"_s)) {
        const QDate d = QDate::fromString(row[u"startDate"_s].toString().left(10), Qt::ISODate);
        if (d >= from.date() && d <= to.date())
            out << row[u"titel"_s].toString();
    }
    out.sort();
    return out;
}

QStringList shownTitles(CalendarRoutePage *page)
{
    QStringList out;
    for (const CalendarEntry &e : page->notifier()->controller()->allEntries())
        out << e.title;
    out.sort();
    return out;
}

bool loaded(CalendarRoutePage *page)
{
    return page && page->notifier()->state().load == CalendarLoadStatus::loaded && !page->isBusy();
}

void grab(test::Journey &j, const QString &name, const QString &profile)
{
    QCoreApplication::sendPostedEvents();
    QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_calendar_"_s + name + u'_' + profile)));
}

// The boxes of today's two seeded meetings, in the grid's order; a repeating event whose rule
// lands on today has a box of its own at another hour and is left out.
QList<ArrangedEventBox> meetingBoxes(const QList<ArrangedEventBox> &boxes)
{
    QList<ArrangedEventBox> out;
    for (const ArrangedEventBox &b : boxes)
        if (!b.entries.isEmpty()
            && (b.entries.first().title == u"Team meeting"_s || b.entries.first().title == u"Call Kawa"_s))
            out << b;
    return out;
}

// Turns the week or day view by keys until it shows today.
void keyToToday(CalendarViewBase *view, const std::function<bool()> &onToday)
{
    for (int i = 0; i < 60 && !onToday(); ++i)
        QTest::keyClick(view, Qt::Key_Right);
}

// A time picked in the field's standard time picker.
void pickTime(DateTimePickerField *field, QTime time)
{
    kv::test::onNextDialog([time](QDialog *dialog) {
        dialog->findChild<QTimeEdit *>()->setTime(time);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
    });
    QTest::mouseClick(field, Qt::LeftButton);
}

QJsonObject serverEvent(test::Journey &j, const QString &title)
{
    for (const QJsonValue &row : j.serverRows(u"events"_s))
        if (row[u"titel"_s].toString() == title)
            return row.toObject();
    return {};
}

// A tap on the day view's box of the event, scrolled into view first.
bool tapDayBox(DayCalendarView *day, const QString &title)
{
    TimeGrid *grid = day->grid();
    grid->repaint(); // the boxes of what the grid holds now
    const QRectF column = grid->columnRect(0);
    for (const ArrangedEventBox &b : grid->boxes(0)) {
        if (b.entries.isEmpty() || b.entries.first().title != title)
            continue;
        const QPoint at(int(column.left() + b.left + 6), int(b.top + 6));
        day->scrollArea()->ensureVisible(at.x(), at.y(), 10, 60);
        QCoreApplication::sendPostedEvents();
        QTest::mouseClick(grid, Qt::LeftButton, {}, at);
        return true;
    }
    return false;
}

} // namespace

class TestCalendarJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventThroughTheForm();
    void calendarOfTheMonth_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("kurdish") << u"en"_s;
        QTest::newRow("persian") << u"fa"_s;
    }
    void calendarOfTheMonth()
    {
        QFETCH(QString, profile);
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
        switchLanguage(*j.window()->scope(), localeOf(profile));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        const bool jalali = profile == u"fa"_s;
        QCOMPARE(jalaliCalendarFlag(), jalali);
        const QDate today = QDate::currentDate();

        // The home menu's calendar tile.
        QVERIFY(j.click(u"destination_home"_s));
        HomeMenu *menu = j.page()->findChild<HomeMenu *>();
        QVERIFY(menu);
        const QString label = Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s}.str();
        qsizetype tile = -1;
        for (qsizetype i = 0; i < menu->entries().size(); ++i)
            if (menu->entries()[i].label == label)
                tile = i;
        QVERIFY(tile >= 0);
        QVERIFY(j.click(u"menuTile%1"_s.arg(tile)));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(shownCalendar(j)), 15000);
        CalendarRoutePage *page = shownCalendar(j);
        auto *month = qobject_cast<MonthCalendarView *>(page->calendarView());
        QVERIFY(month);
        QCOMPARE(month->header()->title(), toLocalDigits(currentProfile(), monthHeaderTitle(today, jalali)));
        const QStringList thisMonth = serverTitlesInMonth(j, today, jalali);
        QVERIFY(thisMonth.contains(u"Team meeting"_s));
        QCOMPARE(shownTitles(page), thisMonth);
        // Placed on their days: today's cell lists today's three, and besides them only the
        // repeating events whose rule happens to land on today.
        QStringList todays;
        for (const CalendarEntry &e : page->notifier()->controller()->entriesOnDay(today))
            todays << e.title;
        for (const QString &t : {u"Team meeting"_s, u"Call Kawa"_s, u"Price list update"_s})
            QVERIFY2(todays.removeOne(t), qPrintable(t));
        for (const QString &t : std::as_const(todays))
            QVERIFY2(t == u"Supplier visit"_s || t == u"Instalment"_s, qPrintable(t));
        QVERIFY(month->grid()->dates().contains(today));
        grab(j, u"month"_s, profile);

        // The next month holds 600 events; a swipe loads and shows them all.
        const QDate next = monthPageReportedDate(month->currentPage() + 1, jalali);
        QJsonArray rows;
        for (int i = 0; i < 600; ++i) {
            const QDate d = next.addDays(i % 28);
            const QString start = d.toString(Qt::ISODate) + u"T%1:00:00"_s.arg(i % 24, 2, 10, QLatin1Char('0'));
            rows.append(QJsonObject {{u"startDate"_s, start}, {u"date"_s, start},
                                     {u"startTime"_s, start.mid(11)}, {u"endTime"_s, u"23:59:00"_s},
                                     {u"titel"_s, u"busy %1"_s.arg(i)}});
        }
        j.peer.control({{u"addEvents"_s, rows}});
        const QPoint from(month->grid()->width() * 3 / 4, 60);
        QTest::mousePress(month->grid(), Qt::LeftButton, {}, from);
        QTest::mouseRelease(month->grid(), Qt::LeftButton, {}, from - QPoint(month->width() / 2, 0));
        QTRY_COMPARE_WITH_TIMEOUT(month->currentDate(), next, 5000);
        QCOMPARE(month->header()->title(), toLocalDigits(currentProfile(), monthHeaderTitle(next, jalali)));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && page->notifier()->controller()->allEntries().size() >= 600, 15000);
        QCOMPARE(shownTitles(page), serverTitlesInMonth(j, next, jalali));

        // Back to this month: the load fails once and says so over the empty views; the
        // reload button loads it.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Events"_s},
                                                  {u"message"_s, u"boom"_s}}}});
        QTest::mouseClick(month->header()->previousButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->notifier()->state().load == CalendarLoadStatus::failed, 10000);
        QVERIFY(FloatingMessage::shownOver(j.window()));
        QVERIFY(page->notifier()->controller()->allEntries().isEmpty());
        QTest::mouseClick(page->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page), 10000);
        QCOMPARE(shownTitles(page), thisMonth);

        // The week of today: today's two meetings side by side, the full-day line above.
        QTest::mouseClick(page->viewButton(CalendarView::week), Qt::LeftButton);
        auto *week = qobject_cast<WeekCalendarView *>(page->calendarView());
        QVERIFY(week);
        keyToToday(week, [week, today] { return week->weekStart() <= today && today <= weekEndOf(week->weekStart()); });
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && !page->notifier()->controller()->entriesOnDay(today).isEmpty(), 10000);
        const int column = int(week->weekStart().daysTo(today));
        const QList<ArrangedEventBox> weekBoxes = meetingBoxes(week->grid()->boxes(column));
        QCOMPARE(weekBoxes.size(), 2);
        QCOMPARE(weekBoxes[0].left, 0.0);
        QVERIFY(weekBoxes[1].left > 0);
        QVERIFY(week->grid()->nowLineY() >= 0);
        QVERIFY(week->findChild<FullDayEventRow *>());
        week->scrollArea()->verticalScrollBar()->setValue(9 * 60);
        grab(j, u"week"_s, profile);

        // The day: the same, one column.
        QTest::mouseClick(page->viewButton(CalendarView::day), Qt::LeftButton);
        auto *day = qobject_cast<DayCalendarView *>(page->calendarView());
        QVERIFY(day);
        keyToToday(day, [day, today] { return day->currentDate() >= today; });
        QCOMPARE(day->currentDate(), today);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && meetingBoxes(day->grid()->boxes(0)).size() == 2, 10000);
        QStringList titles;
        for (const ArrangedEventBox &b : meetingBoxes(day->grid()->boxes(0)))
            titles << b.entries.first().title;
        QCOMPARE(titles, (QStringList {u"Team meeting"_s, u"Call Kawa"_s}));
        QVERIFY(day->findChild<FullDayEventRow *>());
        day->scrollArea()->verticalScrollBar()->setValue(9 * 42);
        grab(j, u"day"_s, profile);
    }
};

// The event form from the day view's slot: bad input refused with a visible message, then
// "call the supplier" every 2 weeks saved, seen on its day and in the month; opened from the
// day, given a new time, and deleted.
void TestCalendarJourneys::eventThroughTheForm()
{
    test::Journey j;
    QString error;
    QVERIFY2(j.begin(&error), qPrintable(error));
    QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
    switchLanguage(*j.window()->scope(), localeOf(u"en"_s));
    QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
    QVERIFY(j.waitForPreload());
    QVERIFY(j.click(u"destination_home"_s));
    HomeMenu *menu = j.page()->findChild<HomeMenu *>();
    QVERIFY(menu);
    qsizetype tile = -1;
    for (qsizetype i = 0; i < menu->entries().size(); ++i)
        if (menu->entries()[i].label == Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s}.str())
            tile = i;
    QVERIFY(j.click(u"menuTile%1"_s.arg(tile)));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(shownCalendar(j)), 15000);
    CalendarRoutePage *page = shownCalendar(j);
    const QDate today = QDate::currentDate();

    // The day view's slot opens the add sheet.
    QTest::mouseClick(page->viewButton(CalendarView::day), Qt::LeftButton);
    auto *day = qobject_cast<DayCalendarView *>(page->calendarView());
    QVERIFY(day);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && day->grid() && day->grid()->width() > 300, 10000);
    QTest::mouseClick(day->grid(), Qt::LeftButton, {}, QPoint(day->grid()->width() / 2, 20));
    EventEditorSheet *sheet = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sheet = page->addSheet()) && sheet->isVisible(), 5000);
    EventFormPage *form = sheet->form();

    // Bad input: no title, and an end before the start.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->titleErrorText(), u"Title"_s);
    QVERIFY(sheet->findChild<QLabel *>(u"eventTitleError"_s)->isVisible());
    pickTime(form->startTimeField(), QTime(10, 0));
    pickTime(form->endTimeField(), QTime(9, 30));
    QCOMPARE(form->messageText(), u"End time is less then start time."_s);
    QVERIFY(sheet->findChild<QLabel *>(u"eventMessage"_s)->isVisible());
    QVERIFY(form->endTimeField()->text().isEmpty());
    QVERIFY(sheet->grab().save(test::screenshotPath(u"journey_calendar_form_refused_en"_s)));
    QCOMPARE(j.peer.requestCount(u"EventCreate"_s), 0);

    // Every 2 weeks, 10:00 to 11:00.
    pickTime(form->endTimeField(), QTime(11, 0));
    form->titleField()->setFocus();
    QTest::keyClicks(form->titleField(), u"call the supplier"_s);
    QTest::mouseClick(form->repeatOption(RepeatFrequency::weekly), Qt::LeftButton);
    QLineEdit *count = form->countField(RepeatFrequency::weekly);
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, u"2"_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->addSheet(), 10000);
    QJsonObject stored = serverEvent(j, u"call the supplier"_s);
    QCOMPARE(stored.value(u"repeatPeriod"_s).toInt(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(page), 10000);
    const auto onDay = [page](QDate d) {
        for (const CalendarEntry &e : page->notifier()->controller()->entriesOnDay(d))
            if (e.title == u"call the supplier"_s)
                return true;
        return false;
    };
    QVERIFY(onDay(today));
    QVERIFY(!onDay(today.addDays(7)));
    QVERIFY(onDay(today.addDays(14)));

    // Seen in the month.
    QTest::mouseClick(page->viewButton(CalendarView::month), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(page), 10000);
    QVERIFY(onDay(today));
    grab(j, u"month_with_event"_s, u"en"_s);

    // Opened from its day, a new time.
    QTest::mouseClick(page->viewButton(CalendarView::day), Qt::LeftButton);
    day = qobject_cast<DayCalendarView *>(page->calendarView());
    QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && day->grid() && day->grid()->width() > 300 && !page->isBusy(), 10000);
    QVERIFY(tapDayBox(day, u"call the supplier"_s));
    QTRY_VERIFY_WITH_TIMEOUT(page->eventBox() && page->eventBox()->isVisible(), 5000);
    QVERIFY(page->eventBox()->entry().title == u"call the supplier"_s);
    QTest::mouseClick(page->eventBox()->action(u"eventUpdate"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->eventBox()->editor() && page->eventBox()->editor()->isVisible(), 5000);
    EventFormPage *edit = page->eventBox()->editor()->form();
    QCOMPARE(edit->countField(RepeatFrequency::weekly)->text(), toLocalDigits(currentProfile(), u"2"_s));
    pickTime(edit->startTimeField(), QTime(12, 0));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->eventSheet(), 10000);
    stored = serverEvent(j, u"call the supplier"_s);
    QVERIFY(stored.value(u"startTime"_s).toString().startsWith(u"12:00"_s));
    QCOMPARE(stored.value(u"repeatPeriod"_s).toInt(), 2);

    // Deleted.
    QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && !page->isBusy(), 10000);
    day = qobject_cast<DayCalendarView *>(page->calendarView());
    QVERIFY(day->grid() && tapDayBox(day, u"call the supplier"_s));
    QTRY_VERIFY_WITH_TIMEOUT(page->eventBox() && page->eventBox()->isVisible(), 5000);
    QTest::mouseClick(page->eventBox()->action(u"eventDelete"_s), Qt::LeftButton);
    ActionConfirmDialog *ask = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((ask = j.window()->findChild<ActionConfirmDialog *>()) && ask->isVisible(), 5000);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(serverEvent(j, u"call the supplier"_s).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!onDay(today), 10000);
}

QTEST_MAIN(TestCalendarJourneys)
#include "test_calendar_journeys.moc"
