// What the cheque, income and expense, instalment, place, visit and tracking repositories do
// besides their road: list orders and states, fields that reach the server only on update,
// the amount received, lookups by key, the push of what was made in the field, and the
// tracking point whose send fails.

#include "repository_fixture.h"

#include "api/field_repositories.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Runs the field repositories on the connected and the local road and compares their results with
// what the peer and the local tables hold. Each slot and data row starts on a fresh database,
// which cleanup closes again; setRoad then switches the work mode or the connection where a test
// needs it. Records made offline get local ids, are sent by pushOfflineVisits or
// pushOfflineTrackings, and are found again through the newIds map of the push report. Request
// counts show which road a call took, and faults set on the peer make a send fail.
DateTime at(const char *iso)
{
    return *DateTime::fromIso(QString::fromLatin1(iso));
}

// The type is set by hand because bounds alone do not mark a range as chosen; some lists ignore
// the bounds of a range whose type is not range.
DateRange between(const char *from, const char *to)
{
    DateRange r(at(from), at(to));
    r.type = DateRangeType::range;
    return r;
}

// Keeps the order of the result, so comparing the ids also checks the sorting. A failed result
// gives an empty list as well, so success has to be checked separately where it matters.
template<typename R> QList<qint64> idsOf(const ApiResult<QList<R>> &result)
{
    QList<qint64> ids;
    for (const R &r : result.data().value_or(QList<R>()))
        ids << r.id;
    return ids;
}

// An id of 0 stands for a visit not yet stored; tests that fill the local table directly pass
// their own ids.
Visit visitOf(qint64 customer, const char *date, qint64 id = 0)
{
    Visit v;
    v.id = id;
    v.date = at(date);
    v.customerRef = customer;
    v.visitorRef = 3;
    return v;
}

} // namespace

class TestFieldCases : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }
    void init() { m_fixture.freshDatabase(); }
    // Qt Test calls this even after a failed check, so the database does not stay open for the
    // next slot.
    void cleanup() { closeLocalDatabase(); }

    // The first range set among expiry, last act and export decides the order.
    void chequeListOrder_data()
    {
        QTest::addColumn<bool>("expiry");
        QTest::addColumn<bool>("lastAct");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("export range only: by export date") << false << false << QList<qint64> {41, 42};
        // The two cheques sort in opposite ways by export and by expiry, so a list that kept to
        // the export range, which is set in every row, would give 41, 42 and fail here.
        QTest::newRow("expiry range too: by expiry date") << true << false << QList<qint64> {42, 41};
        QTest::newRow("last-act range: by its date") << false << true << QList<qint64> {41, 42};
    }
    void chequeListOrder()
    {
        QFETCH(bool, expiry);
        QFETCH(bool, lastAct);
        QFETCH(QList<qint64>, ids);
        ChequePayListFilter filter;
        filter.exportDate = between("2026-01-01T00:00:00", "2026-02-28T00:00:00");
        if (expiry)
            filter.expireyDate = between("2026-01-01T00:00:00", "2026-03-31T00:00:00");
        if (lastAct)
            filter.dateLastAct = between("2026-01-01T00:00:00", "2026-03-31T00:00:00");
        const auto listed = QCoro::waitFor(ChequePayRepository().list(filter));
        QVERIFY(apiResultHasNoError(listed));
        QCOMPARE(idsOf(listed), ids);
    }

    // A received cheque is made in its first state; its state, state date and the cash box
    // reach the server through an update, and the list finds it by its state.
    void receivedChequeStates()
    {
        const ChequeRecRepository repo;
        ChequeRec c;
        c.serial = u"R-77"_s;
        c.exportDate = at("2026-05-01T00:00:00");
        c.expireyDate = at("2026-06-01T00:00:00");
        c.amount = 300;
        c.customerRef = 2;
        // State and cash box are filled in although create does not take them: the answer below
        // must show Rec7Rec and no cash box.
        c.lastActRef = LastactCheqeType::Cashed8Rec;
        c.cashboxRef = 5;
        const auto made = QCoro::waitFor(repo.create(c));
        QVERIFY(apiResultHasNoError(made));
        QCOMPARE(made.data()->lastActRef, LastactCheqeType::Rec7Rec);
        QCOMPARE(made.data()->cashboxRef, std::nullopt);

        // Built on the answer of the create, so that the update carries the server's id.
        ChequeRec cashed = *made.data();
        cashed.lastActRef = LastactCheqeType::Cashed8Rec;
        cashed.dateLastAct = at("2026-06-02T00:00:00");
        cashed.cashboxRef = 5;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.update(cashed))));
        // Reads the cheque again instead of relying on the update's own answer, so the values are
        // known to be stored.
        const auto read = QCoro::waitFor(repo.get(cashed.id));
        QCOMPARE(read.data()->lastActRef, LastactCheqeType::Cashed8Rec);
        QCOMPARE(read.data()->cashboxRef, std::optional<qint64>(5));
        QCOMPARE(read.data()->dateLastAct, cashed.dateLastAct);

        ChequeRecListFilter filter;
        filter.states = {LastactCheqeType::Cashed8Rec};
        QCOMPARE(idsOf(QCoro::waitFor(repo.list(filter))), QList<qint64> {cashed.id});

        // A paid cheque cannot take a received cheque's state.
        ChequePay pay;
        // Id 41 is one of the cheques that chequeListOrder finds, which leaves the state as the
        // reason for the refusal.
        pay.id = 41;
        pay.serial = u"P-41"_s;
        pay.exportDate = at("2026-01-05T00:00:00");
        pay.expireyDate = at("2026-03-01T00:00:00");
        pay.lastActRef = LastactCheqeType::Cashed8Rec;
        const auto refused = QCoro::waitFor(ChequePayRepository().update(pay));
        QVERIFY(!apiResultHasNoError(refused));
    }

    void amountReceivedReachesTheServer()
    {
        const InOutRepository repo;
        InOut d;
        d.date = at("2026-05-02T10:00:00");
        d.subRef = 7302;
        d.customerRef = 1;
        d.amount = 90000;
        // Differs from the amount of 90000, so reading 40000 back cannot come from the two fields
        // being mixed up.
        d.recPayAmount = 40000;
        const auto made = QCoro::waitFor(repo.create(d));
        QVERIFY(apiResultHasNoError(made));
        const auto read = QCoro::waitFor(repo.get(made.data()->id));
        QCOMPARE(read.data()->recPayAmount, 40000.0);
    }

    // "c" and a code looks the code up; any other key is an id.
    void instalmentKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("found"); // 0: a failure with ""
        // The leading c is cut off and 1001 is matched against the code of plan 5. Without that
        // letter, as in the next row, 17 is read as an id.
        QTest::newRow("code") << u"c1001"_s << qint64(5);
        QTest::newRow("id") << u"17"_s << qint64(17);
        QTest::newRow("neither") << u"x"_s << qint64(0);
        // Cutting the c leaves AB, while plan 17 has the code ab; the lookup respects case and
        // finds nothing.
        QTest::newRow("code, other case") << u"cAB"_s << qint64(0);
    }
    void instalmentKeys()
    {
        QFETCH(QString, key);
        QFETCH(qint64, found);
        const InstalmentRepository repo;
        Instalment coded;
        coded.id = 5;
        coded.code = u"1001"_s;
        Instalment plain;
        plain.id = 17;
        plain.code = u"ab"_s;
        // Both plans go straight into the local table, so the lookup has local rows to find
        // without any earlier read from the server.
        repo.local().add(coded);
        repo.local().add(plain);
        m_fixture.setRoad(WorkMode::Offline, true);
        const auto read = QCoro::waitFor(repo.get(key));
        // The connection is up, as the second argument of setRoad says, so it is the Offline mode
        // alone that keeps the read from the peer.
        QCOMPARE(m_peer.requestCount(u"Instalment"_s), 0);
        if (found == 0) {
            // A key that matches nothing is a failure with an empty text, not a success without
            // data.
            QCOMPARE(read.variant(), ApiResult<Instalment>::Variant::Failure);
            QCOMPARE(read.errorText(), QString());
        } else {
            QCOMPARE(read.data()->id, found);
        }
    }

    void instalmentKeyOnTheServer()
    {
        const auto read = QCoro::waitFor(InstalmentRepository().get(u"c1001"_s));
        QVERIFY(apiResultHasNoError(read));
        // On the peer the code 1001 belongs to plan 71, and a single read also brings the plan's
        // items.
        QCOMPARE(read.data()->id, qint64(71));
        QCOMPARE(read.data()->items.size(), 1);
    }

    // The grid asks for the page after the plans it holds, in pages of 100.
    void instalmentGridPages()
    {
        const InstalmentRepository repo;
        InstalmentListFilter filter;
        QList<Instalment> loaded;
        // The call writes the page and take it used into the filter and appends the plans it
        // received to loaded, so both must outlive it.
        const auto first = QCoro::waitFor(fetchInstalmentGridPage(repo, filter, loaded));
        QVERIFY2(apiResultHasNoError(first), qPrintable(first.errorText().value_or(QString())));
        QCOMPARE(filter.page, 1);
        QCOMPARE(filter.take, qint64(100));
        QVERIFY(first.data()->last);
        QCOMPARE(loaded.size(), first.data()->plans.size());
        QVERIFY(!loaded.isEmpty());

        // Only the number of plans matters: 250 held at 100 a page means two full pages and a part
        // of the third, so page 3 is asked for. The empty answer must leave the 250 in place.
        loaded = QList<Instalment>(250);
        QCoro::waitFor(fetchInstalmentGridPage(repo, filter, loaded));
        QCOMPARE(filter.page, 3);
        QCOMPARE(loaded.size(), 250); // page 3 holds nothing more

        // The fault names its operation, so just the Instalments request is answered with status
        // 502.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"status"_s},
                                      {u"operation"_s, u"Instalments"_s},
                                      {u"status"_s, 502}}}});
        const auto failed = QCoro::waitFor(fetchInstalmentGridPage(repo, filter, loaded));
        QVERIFY(!apiResultHasNoError(failed));
        QVERIFY(!failed.data());
    }

    // The form takes the plan read, with its amount worked out, or a new plan when the read
    // fails; the result is published marked GET, a save's marked UPDATE.
    void instalmentForm()
    {
        const InstalmentRepository repo;
        InstalmentEditNotifier edit;
        InstalmentResultNotifier published;
        // One call feeds both notifiers: edit gets the plan for the form, published the result
        // with its action. The key 71 has no leading c, so it is an id.
        QCoro::waitFor(loadInstalment(repo, u"71"_s, &edit, &published));
        QCOMPARE(edit.state().id, qint64(71));
        QCOMPARE(published.state().actionType, ActionType::GET);
        const Instalment read = edit.state();
        QCOMPARE(read.amount, qMax(0.0, read.totalAmount - read.preAmount - read.discount));

        Instalment changed = read;
        changed.totalAmount = 100;
        changed.preAmount = 50;
        changed.discount = 80;
        // setPlan works the amount out again: 100 - 50 - 80 is -30, which is held at 0.
        edit.setPlan(changed);
        QCOMPARE(edit.state().amount, 0.0); // never below nothing

        changed.description = u"saved"_s;
        // With the discount at 10 the save has to arrive at 100 - 50 - 10 = 40. The amount in
        // changed is still the old one, so 40 proves that it was worked out again.
        changed.discount = 10;
        QCoro::waitFor(saveInstalment(repo, changed, &edit, &published));
        QVERIFY(apiResultHasNoError(published.state()));
        QCOMPARE(published.state().actionType, ActionType::UPDATE);
        QCOMPARE(edit.state().description, u"saved"_s);
        QCOMPARE(edit.state().amount, 40.0);

        m_fixture.setRoad(WorkMode::Offline, true);
        // Offline, x is neither a code nor an id. The form must not keep plan 71 after the failed
        // read: it falls back to a new plan with id 0, and the failure is still published as GET.
        QCoro::waitFor(loadInstalment(repo, u"x"_s, &edit, &published));
        QCOMPARE(edit.state().id, qint64(0));
        QVERIFY(!apiResultHasNoError(published.state()));
        QCOMPARE(published.state().actionType, ActionType::GET);
    }

    // The places of one area; offline the places of that area the server gave before.
    void placesByKind()
    {
        const PlacesRepository repo;
        ListQueryArgs filter;
        // The type field carries the id of the area here: 91 gives the places inside it, and 0,
        // used below, sets no limit.
        filter.type = 91;
        const auto inErbil = QCoro::waitFor(repo.listByKind(filter));
        QVERIFY2(apiResultHasNoError(inErbil), qPrintable(inErbil.errorText().value_or(QString())));
        QCOMPARE(idsOf(inErbil), QList<qint64> {92});
        filter.type = 0;
        QCOMPARE(idsOf(QCoro::waitFor(repo.listByKind(filter))).size(), 2);
        // From here on the answers come from what the two connected calls left in the local table.
        // Place 91 was only in the second, unlimited answer, so that call is needed for the last
        // check.
        m_fixture.setRoad(WorkMode::Offline, true);
        filter.type = 91;
        QCOMPARE(idsOf(QCoro::waitFor(repo.listByKind(filter))), QList<qint64> {92});
        filter.type = 0;
        // The local list puts the greater id first. The brackets keep the comma inside the braces
        // from splitting the macro's arguments.
        QCOMPARE(idsOf(QCoro::waitFor(repo.listByKind(filter))), (QList<qint64> {92, 91}));
    }

    void emptyPlaceListKeepsLocalPlaces()
    {
        const PlacesRepository repo;
        Place kept;
        kept.id = 91;
        kept.name = u"Erbil"_s;
        repo.local().add(kept);
        // This fault is used up by one request: the first list call gets the empty answer, the
        // second the peer's own places.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"answer"_s},
                                                  {u"operation"_s, u"Places"_s},
                                                  {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Places"_s, QJsonArray()}}}}}}}});
        const auto listed = QCoro::waitFor(repo.list(ListQueryArgs()));
        QVERIFY(apiResultHasNoError(listed));
        QVERIFY(listed.data()->isEmpty());
        // An empty answer is a success but does not clear the table, so the place added by hand
        // survives.
        QCOMPARE(repo.local().count(), 1);

        // A full page is kept, as the server sent it.
        const auto full = QCoro::waitFor(repo.list(ListQueryArgs()));
        QVERIFY(full.data()->size() >= 2);
        // Place 92 was never added by this test, so finding it shows that the page was stored. NON
        // marks it as having nothing to push.
        QCOMPARE(repo.local().get(92).data()->syncFlag, SyncFlag::NON);
    }

    void lastVisits()
    {
        const VisitRepository repo;
        repo.local().add(visitOf(1, "2026-03-01T09:00:00", 1));
        repo.local().add(visitOf(1, "2026-03-05T09:00:00", 2));
        repo.local().add(visitOf(2, "2026-03-09T09:00:00", 3));
        // The newest visit of customer 1 by date, but marked Deleted. lastVisit must pass over it
        // and give visit 2 of 5 March, not visit 4 of 7 March.
        Visit removed = visitOf(1, "2026-03-07T09:00:00", 4);
        removed.syncFlag = SyncFlag::Deleted;
        repo.local().add(removed);
        // In Both mode the connection decides the road; without one the reads must stay local, as
        // the zero count below confirms.
        m_fixture.setRoad(WorkMode::Both, false);
        QCOMPARE(QCoro::waitFor(repo.lastVisit(1)).data()->id, qint64(2));
        // A customer without visits gives a failure with an empty text.
        QCOMPARE(QCoro::waitFor(repo.lastVisit(9)).errorText(), QString());
        const auto lasts = QCoro::waitFor(repo.lastVisits(VisitListFilter()));
        QVERIFY(apiResultHasNoError(lasts));
        // Although the local table holds visits, lastVisits without a connection gives a
        // successful, empty list, unlike lastVisit, which searches that table.
        QVERIFY(lasts.data()->isEmpty());
        QCOMPARE(m_peer.requestCount(u"VisitLasts"_s) + m_peer.requestCount(u"VisitLast"_s), 0);

        m_fixture.setRoad(WorkMode::Both, true);
        // With the connection back, the server's visit 82 is preferred to the local visit 2.
        QCOMPARE(QCoro::waitFor(repo.lastVisit(1)).data()->id, qint64(82));
        QVERIFY(idsOf(QCoro::waitFor(repo.lastVisits(VisitListFilter()))).contains(82));
    }

    // Visits made, changed and removed in the field reach the server once.
    void visitsMadeInTheFieldArePushed()
    {
        const VisitRepository repo;
        // Creates two visits directly on the server and then copies them into the local table, so
        // that both sides know the same ids before the road goes offline.
        const auto onServer = QCoro::waitFor(repo.remote().create(visitOf(2, "2026-04-01T09:00:00")));
        const auto gone = QCoro::waitFor(repo.remote().create(visitOf(2, "2026-04-02T09:00:00")));
        for (Visit v : {*onServer.data(), *gone.data()})
            repo.local().add(v);
        m_fixture.setRoad(WorkMode::Offline, true);
        Visit fresh = visitOf(2, "2026-04-03T09:00:00");
        fresh.description = u"made offline"_s;
        // Kept because the push gives the visit another id; the report is looked up by this one.
        const qint64 localId = QCoro::waitFor(repo.create(fresh)).data()->id;
        Visit changed = *onServer.data();
        changed.description = u"changed offline"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.update(changed))));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remove(*gone.data()))));
        // Starts the counts again, so the two creates made above are left out of the VisitCreate
        // total. The visits themselves have to stay on the peer, since the push changes one and
        // removes the other.
        m_peer.reset();

        m_fixture.setRoad(WorkMode::Both, true);
        const OfflinePushReport report = QCoro::waitFor(pushOfflineVisits());
        QVERIFY2(report.ok(), qPrintable(report.failures.join(u'\n')));
        // One create, one update and one removal.
        QCOMPARE(report.sent, 3);
        // value gives 0 for an id that is not in the map, so the check for a positive id also
        // proves that the push reported this visit.
        const qint64 serverId = report.newIds.value(localId);
        QVERIFY(serverId > 0 && !isLocalId(serverId));
        QCOMPARE(QCoro::waitFor(repo.remote().get(serverId)).data()->description, u"made offline"_s);
        QCOMPARE(QCoro::waitFor(repo.remote().get(changed.id)).data()->description,
                 u"changed offline"_s);
        // The removal has to be complete on both sides: no data from the server and no local row
        // left.
        QVERIFY(!QCoro::waitFor(repo.remote().get(gone.data()->id)).data());
        QVERIFY(!repo.local().get(gone.data()->id).data());
        // The local row now answers to the server's id and is marked NON, so the next push has no
        // reason to send it.
        QCOMPARE(repo.local().get(serverId).data()->syncFlag, SyncFlag::NON);

        const OfflinePushReport again = QCoro::waitFor(pushOfflineVisits());
        QCOMPARE(again.sent, 0);
        // Still 1 after two pushes: the second made no copy of the visit.
        QCOMPARE(m_peer.requestCount(u"VisitCreate"_s), 1);
    }

    // A visit made offline has a local id the server never saw: while connected, its changes
    // and its removal stay local until the push has sent it.
    void localIdsStayLocal()
    {
        const VisitRepository repo;
        m_fixture.setRoad(WorkMode::Offline, true);
        Visit made = *QCoro::waitFor(repo.create(visitOf(2, "2026-04-05T09:00:00"))).data();
        m_fixture.setRoad(WorkMode::Both, true);
        // Clears the counts after the offline create, so the total of 0 at the end covers just the
        // connected calls.
        m_peer.reset();
        made.description = u"still here"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.update(made))));
        // The flag stays Added after the change. The server does not know this visit, so the push
        // has to create it, not update it.
        QCOMPARE(repo.local().get(made.id).data()->syncFlag, SyncFlag::Added);
        QCOMPARE(QCoro::waitFor(repo.get(made.id)).data()->description, u"still here"_s);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remove(made))));
        // A row that was never sent is dropped at once; no Deleted mark is needed, as the server
        // has nothing to remove.
        QVERIFY(!repo.local().get(made.id).data());
        QCOMPARE(m_peer.requestCount(u"VisitUpdate"_s) + m_peer.requestCount(u"Visit"_s)
                     + m_peer.requestCount(u"VisitRemove"_s),
                 0);
    }

    // A point whose send fails is kept, Added, and goes with the next push.
    void failedTrackingPointIsKept()
    {
        const TrackingRepository repo;
        Tracking point;
        point.date = at("2026-05-03T09:00:00");
        point.typeRef = 2;
        point.visitorRef = 3;
        point.distance = 120;
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s},
                                                  {u"operation"_s, u"TrackingCreate"_s},
                                                  {u"status"_s, 503}}}});
        const auto kept = QCoro::waitFor(repo.saveTrackingPoint(point));
        // The save counts as a success even though the server answered 503, because the point is
        // held locally; the local id is what tells the caller that it was not sent.
        QVERIFY(apiResultHasNoError(kept));
        QVERIFY(isLocalId(kept.data()->id));
        QCOMPARE(repo.local().get(kept.data()->id).data()->syncFlag, SyncFlag::Added);

        // The fault was spent on the first send, so this push gets through and maps the local id
        // to the server's.
        const OfflinePushReport report = QCoro::waitFor(pushOfflineTrackings());
        QVERIFY2(report.ok(), qPrintable(report.failures.join(u'\n')));
        const qint64 serverId = report.newIds.value(kept.data()->id);
        QCOMPARE(QCoro::waitFor(repo.get(serverId)).data()->distance, qint64(120));

        // Sent at once when the server takes it; nothing kept locally in Online mode.
        m_fixture.setRoad(WorkMode::Online, true);
        const auto sent = QCoro::waitFor(repo.saveTrackingPoint(point));
        QVERIFY(!isLocalId(sent.data()->id));
        // The one row is the first point, which stays in the table after its push. The second
        // point went straight to the server and added none.
        QCOMPARE(repo.local().count(), 1);
    }

    // The server takes the point but its answer never arrives: the point is kept, and the push
    // that sends it again makes no second one.
    void lostAnswerMakesOnePoint()
    {
        m_fixture.setRoad(WorkMode::Both, true);
        const TrackingRepository repo;
        Tracking point;
        point.date = at("2026-05-03T11:00:00");
        point.typeRef = 2;
        point.visitorRef = 3;
        // An unusual distance serves as the mark by which onServer recognises this point among the
        // peer's rows.
        point.distance = 4321;
        // Asks the peer for its stored rows and not the repository, so the count does not depend
        // on the road or the local table. Each comparison adds 0 or 1.
        const auto onServer = [this] {
            int n = 0;
            for (const QJsonValue &t :
                 m_peer.control({{u"rows"_s, u"trackings"_s}}).value(u"rows"_s).toArray())
                n += t.toObject().value(u"distance"_s).toInt() == 4321;
            return n;
        };
        // At 1.0 every answer to TrackingCreate is lost, though the request itself is carried out.
        m_peer.control({{u"chaos"_s, QJsonObject {{u"operations"_s, QJsonArray {u"TrackingCreate"_s}},
                                                 {u"lose"_s, 1.0}}}});
        const auto kept = QCoro::waitFor(repo.saveTrackingPoint(point));
        // Unlike a fault, this setting lasts until it is cleared. It has to go before the push,
        // whose own answer would be lost otherwise.
        m_peer.control({{u"chaos"_s, QJsonValue::Null}});
        QVERIFY(apiResultHasNoError(kept));
        QVERIFY(isLocalId(kept.data()->id));
        // The point is already on the server while the client holds it under a local id, which is
        // the state that could lead to a double.
        QCOMPARE(onServer(), 1);

        const OfflinePushReport report = QCoro::waitFor(pushOfflineTrackings());
        QVERIFY2(report.ok(), qPrintable(report.failures.join(u'\n')));
        QCOMPARE(onServer(), 1);
        // The repeated send must also report an id for the point, so that the local row is settled
        // and not sent again.
        QVERIFY(report.newIds.contains(kept.data()->id));
    }
};

QTEST_GUILESS_MAIN(TestFieldCases)
#include "test_field_cases.moc"
