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
    QTest::qWait(200);
    QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_calendar_"_s + name + u'_' + profile)));
}

// Turns the week or day view by keys until it shows today.
void keyToToday(CalendarViewBase *view, const std::function<bool()> &onToday)
{
    for (int i = 0; i < 60 && !onToday(); ++i)
        QTest::keyClick(view, Qt::Key_Right);
}

} // namespace

class TestCalendarJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        // Placed on their days: today's cell lists today's three.
        QCOMPARE(page->notifier()->controller()->entriesOnDay(today).size(), 3);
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

        // Back to this month: the load fails once, "Retry" loads it.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Events"_s},
                                                  {u"message"_s, u"boom"_s}}}});
        QTest::mouseClick(month->header()->previousButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->errorText().isEmpty(), 10000);
        QVERIFY(page->notifier()->controller()->allEntries().isEmpty());
        QTest::mouseClick(page->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && page->errorText().isEmpty(), 10000);
        QCOMPARE(shownTitles(page), thisMonth);

        // The week of today: today's two meetings side by side, the full-day line above.
        QTest::mouseClick(page->viewButton(CalendarView::week), Qt::LeftButton);
        auto *week = qobject_cast<WeekCalendarView *>(page->calendarView());
        QVERIFY(week);
        keyToToday(week, [week, today] { return week->weekStart() <= today && today <= weekEndOf(week->weekStart()); });
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && !page->notifier()->controller()->entriesOnDay(today).isEmpty(), 10000);
        const int column = int(week->weekStart().daysTo(today));
        const QList<ArrangedEventBox> weekBoxes = week->grid()->boxes(column);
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
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page) && day->grid()->boxes(0).size() == 2, 10000);
        QStringList titles;
        for (const ArrangedEventBox &b : day->grid()->boxes(0))
            titles << b.entries.first().title;
        QCOMPARE(titles, (QStringList {u"Team meeting"_s, u"Call Kawa"_s}));
        QVERIFY(day->findChild<FullDayEventRow *>());
        day->scrollArea()->verticalScrollBar()->setValue(9 * 42);
        grab(j, u"day"_s, profile);
    }
};

QTEST_MAIN(TestCalendarJourneys)
#include "test_calendar_journeys.moc"
