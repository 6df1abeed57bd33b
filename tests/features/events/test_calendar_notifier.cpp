// The calendar's month load, link lookup, saves and removal against the development server
// over the session client: the month's first and last instants, pages of 500, a failure after
// a good load, loads that overlap, and the failure kinds.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"

#include "api/graphql_clients.h"
#include "core/date_format.h"
#include "features/events/calendar/calendar_notifier.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The start must be written as yyyy-MM-ddTHH:mm:ss, because the time is cut out by position:
// "2024-12-01T00:10:00" gives "00:10:00". The fixed end of 23:59 keeps it from falling before the
// starts used here.
QJsonObject eventAt(const QString &start, const QString &title, qint64 idRef = 0, qint64 tableRef = 0)
{
    return {{u"startDate"_s, start},
            {u"date"_s, start},
            {u"startTime"_s, start.mid(11, 8)},
            {u"endTime"_s, u"23:59:00"_s},
            {u"titel"_s, title},
            {u"iDRef"_s, idRef},
            {u"tableRef"_s, tableRef}};
}

QStringList titlesOf(const CalendarEventController &c)
{
    QStringList out;
    for (const CalendarEntry &e : c.allEntries())
        out << e.title;
    // Sorted, so that the comparisons do not depend on the order in which the store holds the
    // entries.
    out.sort();
    return out;
}

// The selected day decides which month is loaded, so it is set first; the call then blocks until
// the load has ended.
void load(CalendarNotifier &n, QDate day)
{
    n.setSelectedDay(DateTime(day, 0));
    QCoro::waitFor(n.loadCalendarEvents());
}

} // namespace

class TestCalendarNotifier : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    // Bound to a member of the fixture, so the fixture has to stay declared above it: members are
    // initialised in the order of their declaration.
    test::PeerServer &m_peer = m_fixture.peer;

    // Puts rows into the server directly through its control channel, without going through the
    // notifier's own saving.
    void add(const QJsonArray &rows) { m_peer.control({{u"addEvents"_s, rows}}); }
    QJsonArray serverEvents() const
    {
        return m_peer.control({{u"rows"_s, u"events"_s}}).value(u"rows"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QVERIFY2 leaves the function if the server did not start, so its address is read only
        // after a successful start. The session client is built once the endpoint is set.
        QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText()));
        setSessionEndpoint(buildGraphqlEndpoint(m_peer.address()));
        buildSessionGraphQLClient();
    }
    void init()
    {
        m_peer.reset();
        m_fixture.setRoad(WorkMode::Offline, true); // events always go to the server
        setJalaliCalendarFlag(false);
    }

    void monthEdges()
    {
        add({eventAt(u"2024-11-30T23:59:00"_s, u"november"_s),
             eventAt(u"2024-12-01T00:10:00"_s, u"first hours"_s),
             eventAt(u"2024-12-31T23:30:00"_s, u"last hour"_s),
             eventAt(u"2025-01-01T00:00:00"_s, u"new year midnight"_s),
             eventAt(u"2025-01-01T10:00:00"_s, u"new year morning"_s)});
        CalendarNotifier n;
        // A day and time in the middle of the month, so the range has to come from the month's
        // edges and not from the selected moment. Midnight of 1 January is the first instant
        // outside it.
        n.setSelectedDay(DateTime(2024, 12, 15, 14, 37, 12));
        QCoro::waitFor(n.loadCalendarEvents());
        QCOMPARE(n.state().load, CalendarLoadStatus::loaded);
        QCOMPARE(titlesOf(*n.controller()), (QStringList {u"first hours"_s, u"last hour"_s}));
        QCOMPARE(n.controller()->entriesOnDay(QDate(2024, 12, 1)).size(), 1);
    }

    // The Jalali month on screen: Mehr 1403 runs from 22 September to 21 October 2024.
    void jalaliMonth()
    {
        add({eventAt(u"2024-09-21T12:00:00"_s, u"shahrivar"_s),
             eventAt(u"2024-09-22T08:00:00"_s, u"first of mehr"_s),
             eventAt(u"2024-10-21T20:00:00"_s, u"last of mehr"_s),
             eventAt(u"2024-10-22T08:00:00"_s, u"aban"_s)});
        // Set before the load, because the range that is asked for follows the calendar in use. In
        // Gregorian October the entry of 22 September would be missing and that of 22 October
        // present.
        setJalaliCalendarFlag(true);
        CalendarNotifier n;
        load(n, QDate(2024, 10, 5));
        QCOMPARE(titlesOf(*n.controller()), (QStringList {u"first of mehr"_s, u"last of mehr"_s}));
    }

    void pagesOf500()
    {
        QJsonArray rows;
        // Days run from 1 to 28 and hours from 0 to 23, so each row stays inside January. The same
        // day and hour come round again after 168 rows; the numbered title keeps such rows apart,
        // as the store keeps equal entries once.
        for (int i = 0; i < 600; ++i)
            rows.append(eventAt(u"2025-01-%1T%2:00:00"_s.arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(i % 24, 2, 10, QLatin1Char('0')),
                                u"event %1"_s.arg(i)));
        add(rows);
        const int before = m_peer.requestCount(u"Events"_s);
        CalendarNotifier n;
        load(n, QDate(2025, 1, 20));
        // 600 events are one full page of 500 and one of 100, and the short page ends the load
        // without a third request. Counting from before leaves out requests made earlier.
        QCOMPARE(m_peer.requestCount(u"Events"_s) - before, 2);
        QCOMPARE(n.controller()->allEntries().size(), 600);
    }

    void failureEmpties()
    {
        add({eventAt(u"2025-02-03T09:00:00"_s, u"kept"_s)});
        CalendarNotifier n;
        load(n, QDate(2025, 2, 1));
        QCOMPARE(n.controller()->allEntries().size(), 1);
        // The next load of the same month is answered with an error. The entry from the good load
        // must then be gone, not left on show beside the failed state.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Events"_s},
                                                  {u"message"_s, u"boom"_s}}}});
        load(n, QDate(2025, 2, 1));
        QCOMPARE(n.state().load, CalendarLoadStatus::failed);
        QCOMPARE(n.state().loadFailure, std::optional(EventFailure::EventServerFailure));
        QVERIFY(n.controller()->allEntries().isEmpty());

        // The failure kind is told from the message text, whatever its mix of capitals.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Events"_s},
                                                  {u"message"_s, u"uNaUtHoRiZeD user"_s}}}});
        load(n, QDate(2025, 2, 1));
        QCOMPARE(n.state().loadFailure, std::optional(EventFailure::EventUnauthorizedFailure));
    }

    // The first load answers last; only the second fills the store.
    void overlappingLoads()
    {
        add({eventAt(u"2025-03-03T09:00:00"_s, u"march"_s),
             eventAt(u"2025-04-03T09:00:00"_s, u"april"_s)});
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s},
                                                  {u"operation"_s, u"Events"_s},
                                                  {u"ms"_s, 600}}}});
        CalendarNotifier n;
        n.setSelectedDay(DateTime(QDate(2025, 3, 10), 0));
        // A QCoro task begins to run when it is called, not when it is awaited, so the March load
        // is under way before the day moves to April.
        QCoro::Task<void> first = n.loadCalendarEvents();
        n.setSelectedDay(DateTime(QDate(2025, 4, 10), 0));
        QCoro::waitFor(n.loadCalendarEvents());
        // The late answer is waited for as well; without this the check could pass simply because
        // March had not arrived yet. The task can only be moved, hence std::move.
        QCoro::waitFor(std::move(first));
        test::letTurnsPass();
        QTest::qWait(50); // a while in which the first answer may not land
        QCOMPARE(titlesOf(*n.controller()), QStringList {u"april"_s});
        QCOMPARE(n.state().load, CalendarLoadStatus::loaded);
    }

    void linkedEvent()
    {
        const DateTime now = DateTime::currentDateTime();
        // The dates are reckoned from today, so the test does not age. Nine years back must be
        // found and eleven must not, and of the two events with the same link the earlier one is
        // expected. left(19) cuts the text after the seconds.
        add({eventAt(DateTime(now.date().addYears(-9), 0).toIso().left(19), u"older"_s, 12, 3),
             eventAt(DateTime(now.date().addYears(1), 0).toIso().left(19), u"newer"_s, 12, 3),
             eventAt(DateTime(now.date().addYears(-11), 0).toIso().left(19), u"too old"_s, 13, 3)});
        CalendarNotifier n;
        CalendarEvent of;
        of.iDRef = 12;
        of.tableRef = 3;
        QCoro::waitFor(n.findLinkedEvent(of));
        QCOMPARE(n.state().link, EventLinkStatus::result);
        QVERIFY(n.state().linkFound);
        // A linked sale's title carries the kind's word before it.
        QVERIFY(n.state().linkedEvent->titel->endsWith(u"older"_s));
        of.iDRef = 13;
        QCoro::waitFor(n.findLinkedEvent(of));
        QVERIFY(!n.state().linkFound);
    }

    void saves()
    {
        CalendarNotifier n;
        CalendarEntry entry;
        entry.date = QDate(2025, 5, 6);
        entry.startTime = DateTime(2025, 5, 6, 9, 0);
        entry.endTime = DateTime(2025, 5, 6, 9, 30);
        entry.title = u"linked"_s;
        entry.color = QColor(0x11, 0x22, 0x33);
        bool ok = false, failed = false;
        // The failure callback is passed before the success callback; both flags are checked, so
        // that a call to both would show.
        QCoro::waitFor(n.createCalendarEvent(entry, EventLink {12, 40}, [&] { failed = true; },
                                             [&] { ok = true; }));
        QVERIFY(ok && !failed);
        QCOMPARE(n.state().save, CalendarSaveStatus::saved);
        const QJsonObject stored = serverEvents().last().toObject();
        QCOMPARE(stored.value(u"iDRef"_s).toInteger(), 12);
        QCOMPARE(stored.value(u"tableRef"_s).toInteger(), 40);

        // Loaded back, the half-hour keeps its end; the month's load never filters by a document.
        add({eventAt(u"2025-05-07T09:00:00"_s, u"unlinked"_s)});
        load(n, QDate(2025, 5, 1));
        QCOMPARE(titlesOf(*n.controller()), (QStringList {u"linked"_s, u"unlinked"_s}));
        const CalendarEntry back = n.controller()->entriesOnDay(QDate(2025, 5, 6)).first();
        QCOMPARE(minutesOfDay(*back.endTime), 9 * 60 + 30);

        // The answer carries no error but also no updated record in its data, and that has to
        // count as a failed save.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"answer"_s},
                                                  {u"operation"_s, u"EventUpdate"_s},
                                                  {u"body"_s, QJsonObject {{u"data"_s, QJsonObject()}}}}}});
        // Both flags are cleared, since ok is still true from the creation above.
        ok = failed = false;
        QCoro::waitFor(n.updateCalendarEvent(back, stored.value(u"id"_s).toInteger(), std::nullopt,
                                             [&] { failed = true; }, [&] { ok = true; }));
        QVERIFY(failed && !ok);
        QCOMPARE(n.state().save, CalendarSaveStatus::failed);
    }

    void removal()
    {
        CalendarEvent weekly;
        // 2 June 2025 is a Monday, which is bit 0 of the weekdays, and repeat 2 is weekly; the
        // 16th and the 23rd are therefore later occurrences of this single record.
        add({QJsonObject {{u"startDate"_s, u"2025-06-02T10:00:00"_s},
                          {u"startTime"_s, u"10:00:00"_s},
                          {u"endTime"_s, u"11:00:00"_s},
                          {u"titel"_s, u"every monday"_s},
                          {u"repeat"_s, 2},
                          {u"weekdays"_s, 1}}});
        CalendarNotifier n;
        load(n, QDate(2025, 6, 1));
        QCOMPARE(n.controller()->entriesOnDay(QDate(2025, 6, 16)).size(), 1);
        const CalendarEntry entry = n.controller()->allEntries().first();
        bool goneFirst = false;
        // The success callback looks into the store while it runs, which shows that the entry has
        // already been taken out by the time the caller is told.
        QCoro::waitFor(n.removeCalendarEvent(entry, [] {}, [&] {
            goneFirst = n.controller()->allEntries().isEmpty();
        }));
        QVERIFY(goneFirst);
        QVERIFY(n.controller()->entriesOnDay(QDate(2025, 6, 23)).isEmpty());
        QCOMPARE(serverEvents().size(), 9); // the seeded events alone
    }
};

QTEST_GUILESS_MAIN(TestCalendarNotifier)
#include "test_calendar_notifier.moc"
