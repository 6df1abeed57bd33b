// The repositories of cheques, income and expense documents, instalment plans, places, visits
// and tracking points against the development server and the real local store: the road of
// every call in every work mode, and the cases of each kind. Of these kinds only places keep
// the server's answers locally.

#include "road_table.h"

#include "api/field_repositories.h"

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The result of fromIso is dereferenced without a check, so the argument must be a literal that
// parses; the samples below all pass a full date and time.
DateTime at(const char *iso)
{
    return *DateTime::fromIso(QString::fromLatin1(iso));
}

ChequePay samplePay()
{
    ChequePay c;
    c.serial = u"P-1"_s;
    c.exportDate = at("2026-05-01T00:00:00");
    c.expireyDate = at("2026-06-01T00:00:00");
    c.amount = 1000;
    c.customerRef = 1;
    return c;
}

ChequeRec sampleRec()
{
    ChequeRec c;
    c.serial = u"R-1"_s;
    c.exportDate = at("2026-05-01T00:00:00");
    c.expireyDate = at("2026-06-01T00:00:00");
    c.amount = 2000;
    c.customerRef = 1;
    c.bankName = u"Bank Melli"_s;
    return c;
}

InOut sampleInOut()
{
    InOut d;
    d.date = at("2026-05-02T10:00:00");
    d.subRef = 7302;
    d.customerRef = 1;
    d.amount = 90000;
    d.type = true;
    return d;
}

// The numbers have to agree with each other: itemCount is 1, items holds one entry, and that
// entry's 1000 makes up the whole totalAmount of 1000. Change them together.
Instalment samplePlan()
{
    Instalment p;
    p.code = u"2002"_s;
    p.totalAmount = 1000;
    p.amount = 1000;
    p.itemCount = 1;
    p.customerRef = 1;
    p.startDate = at("2026-05-01T00:00:00");
    InstalmentItem item;
    item.amount = 1000;
    item.expireDate = at("2026-06-01T00:00:00");
    p.items = {item};
    return p;
}

Place samplePlace()
{
    Place p;
    p.name = u"Shaqlawa"_s;
    p.parentID = 91;
    return p;
}

Visit sampleVisit()
{
    Visit v;
    v.date = at("2026-05-03T09:00:00");
    v.visitorRef = 3;
    v.customerRef = 2;
    v.stayingTime = 15;
    return v;
}

Tracking samplePoint()
{
    Tracking t;
    t.date = at("2026-05-03T09:00:00");
    t.typeRef = 1;
    t.visitorRef = 3;
    t.latitudes = 36.2;
    t.longitudes = 44.0;
    return t;
}

// The one edit the update road makes. It goes with description() below, which reads the same field
// back, so the pair must keep to one field; both are handed to checkRoads as function pointers,
// instantiated for each record type.
template<typename R> void describeIt(R &r)
{
    r.description = u"edited"_s;
}
template<typename R> QString description(const R &r)
{
    return r.description;
}

} // namespace

// Each kind has a pair of slots. Qt Test calls the _data slot first, where roadTable() sets out
// the rows, and then runs the slot of the same name once per row. What differs between kinds is
// passed to checkRoads as arguments.
class TestFieldRepositories : public QObject
{
    Q_OBJECT

private:
    // Declared before m_peer, which is a reference into it: members are initialised in the order
    // of declaration.
    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;

private Q_SLOTS:
    // The server is started once for the whole class. When this check fails, Qt Test runs none of
    // the road slots.
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }
    // Runs before each row, so records written on one road are not there for the next.
    void init() { m_fixture.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    void chequePayRoads_data() { test::roadTable(); }
    void chequePayRoads()
    {
        // The operation names come in a fixed order: one record, list, create, update, remove. The
        // false after them says that this kind does not keep the server's answers locally.
        test::checkRoads<ChequePayRepository, ChequePay, ChequePayListFilter>(
            m_fixture, ChequePayRepository(),
            {u"chequePay"_s, u"chequePays"_s, u"chequePayCreate"_s, u"chequePayUpdate"_s,
             u"chequePayRemove"_s},
            false, samplePay(), {}, &describeIt<ChequePay>, &description<ChequePay>);
    }

    void chequeRecRoads_data() { test::roadTable(); }
    void chequeRecRoads()
    {
        // Names are spelled as the server has them, here with a capital C and a small r, unlike
        // chequePay above. GraphQL names are case-sensitive.
        test::checkRoads<ChequeRecRepository, ChequeRec, ChequeRecListFilter>(
            m_fixture, ChequeRecRepository(),
            {u"Chequerec"_s, u"Chequerecs"_s, u"ChequerecCreate"_s, u"ChequerecUpdate"_s,
             u"ChequerecRemove"_s},
            false, sampleRec(), {}, &describeIt<ChequeRec>, &description<ChequeRec>);
    }

    void inOutRoads_data() { test::roadTable(); }
    void inOutRoads()
    {
        test::checkRoads<InOutRepository, InOut, InOutListFilter>(
            m_fixture, InOutRepository(),
            {u"inout"_s, u"inouts"_s, u"inoutCreate"_s, u"inoutUpdate"_s, u"inoutRemove"_s},
            false, sampleInOut(), {}, &describeIt<InOut>, &description<InOut>);
    }

    void instalmentRoads_data() { test::roadTable(); }
    void instalmentRoads()
    {
        test::checkRoads<InstalmentRepository, Instalment, InstalmentListFilter>(
            m_fixture, InstalmentRepository(),
            {u"Instalment"_s, u"Instalments"_s, u"InstalmentCreate"_s, u"InstalmentUpdate"_s,
             u"InstalmentRemove"_s},
            false, samplePlan(), {}, &describeIt<Instalment>, &description<Instalment>);
    }

    void placeRoads_data() { test::roadTable(); }
    void placeRoads()
    {
        // The only kind that passes true, as places keep answers locally, and the only one listed
        // with the plain ListQueryArgs instead of a filter type of its own.
        test::checkRoads<PlacesRepository, Place, ListQueryArgs>(
            m_fixture, PlacesRepository(),
            {u"Place"_s, u"Places"_s, u"PlaceCreate"_s, u"PlaceUpdate"_s, u"PlaceRemove"_s},
            true, samplePlace(), ListQueryArgs(), &describeIt<Place>, &description<Place>);
    }

    void visitRoads_data() { test::roadTable(); }
    void visitRoads()
    {
        test::checkRoads<VisitRepository, Visit, VisitListFilter>(
            m_fixture, VisitRepository(),
            {u"Visit"_s, u"Visits"_s, u"VisitCreate"_s, u"VisitUpdate"_s, u"VisitRemove"_s},
            false, sampleVisit(), {}, &describeIt<Visit>, &description<Visit>);
    }

    void trackingRoads_data() { test::roadTable(); }
    void trackingRoads()
    {
        // The range is set explicitly rather than left to the filter's default, so the sample's
        // fixed day in May 2026 falls within it whenever the test runs.
        TrackingListFilter filter;
        filter.dateRange = DateRange(); // every day
        // The two empty names stand in the places of update and remove: tracking points have
        // neither operation.
        test::checkRoads<TrackingRepository, Tracking, TrackingListFilter>(
            m_fixture, TrackingRepository(),
            {u"Tracking"_s, u"Trackings"_s, u"TrackingCreate"_s, {}, {}}, false, samplePoint(), filter,
            &describeIt<Tracking>, &description<Tracking>);
    }
};

QTEST_GUILESS_MAIN(TestFieldRepositories)
#include "test_field_repositories.moc"
