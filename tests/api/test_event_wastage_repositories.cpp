// Calendar events and wastage entries against the development server: server-only calls in
// every work mode, what the writes send, and the failure kinds of the event calls.

#include "repository_fixture.h"

#include "api/event_repository.h"
#include "api/wastage_repository.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Exercises event and wastage calls end to end against a peer that is started once and reset
// before each slot and data row. The session endpoint and client are set up by hand here, after
// the start, because they need the peer's address. Event calls return either a value or an
// EventFailure, which failureOf unpacks, while wastage calls return an ApiResult checked through
// apiResultHasNoError. QCoro::waitFor blocks on each coroutine, so every step sees the effect of
// the one before it.
Q_DECLARE_METATYPE(kv::EventFailure)

namespace {

// Gives nullopt on success. The tests check it before std::get, which would throw if the result
// held the failure; the optional's truth says only that a failure exists, whichever enumerator it
// is.
template<typename T> std::optional<EventFailure> failureOf(const EventResult<T> &result)
{
    if (const auto *f = std::get_if<EventFailure>(&result))
        return *f;
    return std::nullopt;
}

// Fills id, refID and docID on purpose, so that wastageInputs can show which of them the two
// inputs drop.
WastageRecord wastageOf(double value)
{
    WastageRecord w;
    w.id = 77;
    w.refID = QJsonValue(5);
    w.docID = QJsonValue(6);
    w.productRef = 12;
    w.value = value;
    w.date = *DateTime::fromIso(u"2026-05-01T10:00:00"_s);
    w.description = u"broken"_s;
    w.unitName = u"box"_s;
    w.unitRatio = 1;
    w.currencyRef = 1;
    w.currencyRatioM = 1;
    w.currencyRatioD = 1;
    return w;
}

} // namespace

class TestEventWastageRepositories : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;

private Q_SLOTS:
    void initTestCase()
    {
        // QVERIFY2 returns from the slot on failure, so no endpoint is built for a peer that did
        // not start, and Qt Test then skips the test slots.
        QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText()));
        setSessionEndpoint(buildGraphqlEndpoint(m_peer.address()));
        buildSessionGraphQLClient();
    }
    void init()
    {
        // Also clears the request counts, which wastageRoundTrip needs for its exact total.
        m_peer.reset();
        m_fixture.setRoad(WorkMode::Offline, true); // neither domain has a local road
    }

    // A title with quotes and line breaks arrives unchanged; an absent kind is sent as null.
    void eventRoundTrip()
    {
        const EventRepository repo;
        CalendarEvent e;
        e.titel = u"Call \"Kawa\"\nabout the cheque"_s;
        e.startDate = u"2026-07-01T09:00:00"_s;
        e.iDRef = 51;
        e.tableRef = 40;
        e.info = CalendarEventInfo {};
        const auto made = QCoro::waitFor(repo.create(e));
        QVERIFY(!failureOf(made));
        const CalendarEvent created = std::get<CalendarEvent>(made);
        QCOMPARE(created.titel, e.titel);

        EventListFilter filter;
        filter.idRef = 51;
        filter.tableRef = 40;
        const auto listed = QCoro::waitFor(repo.list(filter));
        QVERIFY(!failureOf(listed));
        const QList<CalendarEvent> events = std::get<QList<CalendarEvent>>(listed);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().type, std::nullopt);
        QCOMPARE(events.first().titel, e.titel);

        // Starts from the created event, not from e, because the update and the removal need the
        // id given by the server.
        CalendarEvent changed = created;
        changed.titel = u"Moved"_s;
        changed.type = 2;
        const auto updated = QCoro::waitFor(repo.update(changed));
        QVERIFY(!failureOf(updated));
        QCOMPARE(std::get<CalendarEvent>(updated).type, std::optional<qint64>(2));

        QVERIFY(!failureOf(QCoro::waitFor(repo.remove(*created.id))));
        // Removing the same id twice is an error: the second call finds nothing and reports a
        // server failure.
        QCOMPARE(failureOf(QCoro::waitFor(repo.remove(*created.id))),
                 std::optional(EventFailure::EventServerFailure));
    }

    void eventFailures_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        // An enum column works only because of the metatype declaration at the top.
        QTest::addColumn<EventFailure>("failure");
        QTest::newRow("unauthorized, any case")
            << QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"UnAuthorized user"_s}}
            << EventFailure::EventUnauthorizedFailure;
        QTest::newRow("other error")
            << QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"boom"_s}}
            << EventFailure::EventServerFailure;
        QTest::newRow("neither data nor errors")
            << QJsonObject {{u"kind"_s, u"answer"_s}, {u"body"_s, QJsonObject()}}
            << EventFailure::EventServerFailure;
        // The id is text where a number is expected. The answer itself arrived, so this counts as
        // a data failure and not a server failure.
        QTest::newRow("an event that cannot be read")
            << QJsonObject {{u"kind"_s, u"answer"_s},
                            {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Events"_s, QJsonArray {QJsonObject {{u"id"_s, u"x"_s}}}}}}}}}
            << EventFailure::EventDataFailure;
    }
    void eventFailures()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(EventFailure, failure);
        m_peer.control({{u"fault"_s, fault}});
        QCOMPARE(failureOf(QCoro::waitFor(EventRepository().list({}))), std::optional(failure));
    }

    // The create input never carries the id, the reference or the document; the update
    // carries the id only.
    void wastageInputs()
    {
        const QJsonObject created = wastageCreateInput(wastageOf(3));
        const QJsonObject updated = wastageUpdateInput(wastageOf(3));
        // The nested Product and Project objects must be missing too, while the plain productRef
        // stays.
        for (const QString &key : {u"id"_s, u"refID"_s, u"docID"_s, u"Product"_s, u"Project"_s})
            QVERIFY2(!created.contains(key), qPrintable(key));
        // toInt gives 0 for a missing key, so 77 proves both presence and value.
        QCOMPARE(updated.value(u"id"_s).toInt(), 77);
        QVERIFY(!updated.contains(u"refID"_s) && !updated.contains(u"docID"_s));
        QCOMPARE(created.value(u"productRef"_s).toInt(), 12);
    }

    // In Offline mode too, every wastage call goes to the server.
    void wastageRoundTrip()
    {
        const WastageRepository repo;
        const auto made = QCoro::waitFor(repo.create(wastageOf(3)));
        QVERIFY2(apiResultHasNoError(made), qPrintable(made.errorText().value_or(QString())));
        const qint64 id = *made.data()->id;
        // The record was sent with id 77; another id shows that the server chose its own.
        QVERIFY(id != 77);
        QCOMPARE(made.data()->value, std::nullopt); // the writes answer the id alone
        // The value goes from 3 to 5, so reading 5.0 back proves that the update arrived, not just
        // the create.
        WastageRecord changed = wastageOf(5);
        changed.id = id;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.update(changed))));
        const auto read = QCoro::waitFor(repo.get(id));
        QVERIFY2(apiResultHasNoError(read), qPrintable(read.errorText().value_or(QString())));
        QCOMPARE(read.data()->value, std::optional(5.0));
        QCOMPARE(read.data()->description, std::optional(u"broken"_s));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remove(id))));
        // The second removal fails, yet it is still a request, which makes the count below 2.
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(repo.remove(id))));
        QCOMPARE(m_peer.requestCount(u"wastageRemove"_s), 2);
    }
};

QTEST_GUILESS_MAIN(TestEventWastageRepositories)
#include "test_event_wastage_repositories.moc"
