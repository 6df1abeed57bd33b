// Offline lists against the development server: with the local store holding what the server
// holds, every list filter gives offline the rows the server gives for it, in its order, page
// by page, for journal documents, cheques, income and expense, instalment plans, places,
// visits and tracking points.

#include "repository_fixture.h"

#include "api/field_repositories.h"
#include "api/local_record_stores.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The parse result is dereferenced unchecked, so pass only ISO text that parses, as the literals
// below do.
DateTime at(const char *iso)
{
    return *DateTime::fromIso(QString::fromLatin1(iso));
}

// A range as a filter dialog sets it: its kind says it holds bounds.
DateRange between(const char *from, const char *to)
{
    // The two-date constructor leaves the kind at "all", which the cheque case "bounds without
    // their kind" relies on. Without the next line such a range would send no bounds, and the date
    // cases that use it could not narrow.
    DateRange r(at(from), at(to));
    r.type = DateRangeType::range;
    return r;
}

// One filter to ask of both sides. An initialiser with two members gives a case that must narrow;
// only a third member of false lifts that demand, and the rows are still compared.
template<typename F> struct FilterCase
{
    const char *name;
    F filter;
    bool narrows = true; // selects some rows, not all
};

// The ids keep the order of the rows, so comparing two of these lists also catches a wrong order,
// a repeated row or a row on the wrong page. It dereferences the data: check the result for
// failure first.
template<typename R> QList<qint64> idsOf(const ApiResult<QList<R>> &result)
{
    QList<qint64> ids;
    for (const R &r : *result.data())
        ids << r.id;
    return ids;
}

} // namespace

// Each slot creates its rows through the remote side, builds its filters and hands them to
// compareWithServer. The server starts once and keeps its rows across slots, so each slot works on
// a record kind of its own; the local database is new for each slot.
class TestOfflineLists : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;

    // Keeps every row of the server locally under its own id (`every` selects them all),
    // then asks each filter of both and compares.
    template<typename R, typename F, typename List, typename Keep>
    void compareWithServer(List list, Keep keep, F every, const QList<FilterCase<F>> &cases)
    {
        m_fixture.setRoad(WorkMode::Both, true);
        const ApiResult<QList<R>> all = list(every);
        // A failed check returns from this helper alone, not from the slot that called it. Each
        // slot therefore makes the call its last statement, so nothing runs on after a failure.
        QVERIFY2(all.data(), qPrintable(all.errorText().value_or(QString())));
        // With fewer rows the narrowing and paging cases would prove little; the smallest slots
        // create exactly three.
        QVERIFY(all.data()->size() >= 3);
        // A copy, because the flag is changed before the row is kept. NON marks it as the server's
        // own state, not as a change made here that waits to be sent.
        for (R r : *all.data()) {
            r.syncFlag = SyncFlag::NON;
            QVERIFY(apiResultHasNoError(keep(r)));
        }
        for (const FilterCase<F> &c : cases) {
            // The previous round ended in Offline mode. Without this switch back, each case after
            // the first would compare the local store with itself and pass whatever it gave.
            m_fixture.setRoad(WorkMode::Both, true);
            const ApiResult<QList<R>> server = list(c.filter);
            QVERIFY2(server.data(), c.name);
            // The server stays reachable: it is the work mode alone that turns the list to the
            // local store.
            m_fixture.setRoad(WorkMode::Offline, true);
            const ApiResult<QList<R>> here = list(c.filter);
            QVERIFY2(here.data(), c.name);
            QVERIFY2(idsOf(here) == idsOf(server),
                     qPrintable(u"%1: offline %2, server %3"_s.arg(QString::fromLatin1(c.name))
                                    .arg(QDebug::toString(idsOf(here)),
                                         QDebug::toString(idsOf(server)))));
            // Two empty lists, or two full ones, would be equal even if a filter were ignored on
            // both sides. A narrowing case must therefore give at least one row and fewer than the
            // unfiltered list.
            if (c.narrows)
                QVERIFY2(!server.data()->isEmpty() && server.data()->size() < all.data()->size(),
                         c.name);
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init() { m_fixture.freshDatabase(); }
    // Qt Test runs this after each test function, failed or not, so the next init does not meet an
    // open database.
    void cleanup() { closeLocalDatabase(); }

    void documents()
    {
        const DocRemoteSource server;
        const DocsLocalService local;
        // The dates are out of creation order (1, 5, 3, 9 March), so sorting by id and sorting by
        // date give different lists.
        const struct
        {
            TransType kind;
            const char *date;
            qint64 creator;
            const char *subject;
        } made[] = {{TransType::Transfer, "2026-03-01T10:00:00", 1, "rent of March"},
                    {TransType::Transfer, "2026-03-05T10:00:00", 2, "fuel"},
                    {TransType::Addition, "2026-03-03T10:00:00", 1, "rent of April"},
                    {TransType::Deduction, "2026-03-09T10:00:00", 2, "tea"}};
        for (const auto &m : made) {
            Doc doc = initDoc({.date = at(m.date), .type = m.kind});
            doc.subject = QString::fromLatin1(m.subject);
            doc.creatorRef = m.creator;
            // The two lines balance, 5 credited against 5 debited, and the document's own account
            // fields below repeat their accounts.
            doc.from = createTrans({.accountRef = 1101001, .codingRef = 1101, .creditor = 5});
            doc.to = createTrans({.accountRef = 1102001, .codingRef = 1102, .debtor = 5});
            doc.accountFromRef = 1101001;
            doc.accountToRef = 1102001;
            const auto created = QCoro::waitFor(server.create(doc));
            QVERIFY2(created.data(), qPrintable(created.errorText().value_or(QString())));
        }
        DocListFilter every;
        // This filter must reach all rows: its answer is both what is stored locally and the size
        // the narrowing cases are measured against.
        every.take = 1000;
        DocListFilter transfers;
        transfers.typerefs = {TransType::Transfer, TransType::Addition};
        DocListFilter byCreator;
        byCreator.creatorRef = 2;
        DocListFilter rent;
        // The stored subjects have "rent" in small letters, so this finds the two of them only if
        // letter case is ignored.
        rent.contain = u"RENT"_s;
        DocListFilter march;
        // Takes the documents of 3 and 5 March and leaves out those of 1 and 9 March.
        march.dateRange = between("2026-03-02T00:00:00", "2026-03-06T00:00:00");
        DocListFilter second;
        second.take = 2;
        second.page = 2;
        const DocRepository repo(std::make_shared<LocalDocStore>());
        compareWithServer<Doc>([&](const DocListFilter &f) { return QCoro::waitFor(repo.list(f)); },
                               [&](const Doc &d) { return local.add(d); }, every,
                               {{"every document", every, false},
                                {"kinds", transfers},
                                {"creator", byCreator},
                                {"subject", rent},
                                {"dates", march},
                                {"second page", second}});
    }

    void cheques()
    {
        const ChequePayRepository repo;
        const struct
        {
            qint64 customer;
            const char *exported, *expires;
        } made[] = {{1, "2026-05-01T00:00:00", "2026-06-01T00:00:00"},
                    {2, "2026-04-01T00:00:00", "2026-07-01T00:00:00"},
                    {1, "2026-06-15T00:00:00", "2026-08-01T00:00:00"},
                    {2, "2026-05-10T00:00:00", "2026-05-15T00:00:00"}};
        QList<ChequePay> pays;
        for (const auto &m : made) {
            ChequePay c;
            // The size is read before the new cheque is appended, so the serials run from S-0 to
            // S-3.
            c.serial = u"S-%1"_s.arg(pays.size());
            c.customerRef = m.customer;
            c.exportDate = at(m.exported);
            c.expireyDate = at(m.expires);
            c.amount = 100;
            const auto created = QCoro::waitFor(repo.remote().create(c));
            QVERIFY2(created.data(), qPrintable(created.errorText().value_or(QString())));
            pays << *created.data();
        }
        // Starts from the copy the server answered with, so the update carries the server's id.
        // Only this cheque is updated, which sets it apart for the state filter.
        ChequePay recovered = pays[1];
        recovered.lastActRef = LastactCheqeType::Recovered4Pay;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repo.remote().update(recovered))));

        ChequePayListFilter every;
        ChequePayListFilter ofCustomer;
        ofCustomer.customerRef = 1;
        ChequePayListFilter inState;
        inState.states = {LastactCheqeType::Recovered4Pay};
        ChequePayListFilter expiring;
        // The second cheque expires exactly on the upper bound, so both sides must treat the end
        // of a range alike. Only the expiry of 1 August lies clearly outside.
        expiring.expireyDate = between("2026-05-01T00:00:00", "2026-07-01T00:00:00");
        ChequePayListFilter exported; // ordered by the export date
        // The lower bound is the second cheque's export date itself; only the export of 15 June
        // falls outside.
        exported.exportDate = between("2026-04-01T00:00:00", "2026-05-31T00:00:00");
        ChequePayListFilter boundsOnly; // of kind all: sends no bounds
        // If these bounds were applied, only the export of 15 June would remain. The case is
        // marked as not narrowing, and the comparison fails if the offline list applies them while
        // the server does not.
        boundsOnly.exportDate = DateRange(at("2026-06-01T00:00:00"), at("2026-06-30T00:00:00"));
        ChequePayListFilter second;
        second.take = 2;
        second.page = 2;
        compareWithServer<ChequePay>(
            [&](const ChequePayListFilter &f) { return QCoro::waitFor(repo.list(f)); },
            [&](const ChequePay &c) { return repo.local().add(c); }, every,
            {{"every cheque", every, false},
             {"customer", ofCustomer},
             {"state", inState},
             {"expiry dates", expiring},
             {"export dates", exported},
             {"bounds without their kind", boundsOnly, false},
             {"second page", second}});
    }

    void incomeAndExpense()
    {
        const InOutRepository repo;
        // The second and third rows share one date and time, so a sort by date alone leaves their
        // order open. They also stand in the middle of the four, where pages of two divide them: a
        // different tie-break offline would show on the second page.
        const struct
        {
            bool income;
            qint64 sub, customer;
            const char *date, *text;
        } made[] = {{true, 7302, 1, "2026-02-01T10:00:00", "shop rent"},
                    {false, 7303, 2, "2026-02-03T10:00:00", "electricity"},
                    {false, 7302, 1, "2026-02-03T10:00:00", "Rent deposit"},
                    {true, 7304, 2, "2026-02-07T10:00:00", "commission"}};
        for (const auto &m : made) {
            InOut d;
            d.type = m.income;
            d.subRef = m.sub;
            d.customerRef = m.customer;
            d.date = at(m.date);
            d.description = QString::fromLatin1(m.text);
            d.amount = 10;
            const auto created = QCoro::waitFor(repo.remote().create(d));
            QVERIFY2(created.data(), qPrintable(created.errorText().value_or(QString())));
        }
        InOutListFilter every;
        every.take = 1000;
        InOutListFilter incomes;
        // The filter counts 1 as income and 2 as expense, while the record itself holds a bool
        // that is true for income.
        incomes.type = 1;
        InOutListFilter expenses;
        expenses.type = 2;
        InOutListFilter category;
        // Category 7302 holds one income and one expense, so this filter must not depend on the
        // type.
        category.subref = 7302;
        InOutListFilter ofCustomer;
        ofCustomer.customerRef = 2;
        InOutListFilter rent;
        rent.contain = u"rent"_s;
        InOutListFilter days;
        // Leaves just the two rows that share a date, so their order is compared directly.
        days.dateRange = between("2026-02-02T00:00:00", "2026-02-04T00:00:00");
        InOutListFilter second;
        second.take = 2;
        second.page = 2;
        compareWithServer<InOut>(
            [&](const InOutListFilter &f) { return QCoro::waitFor(repo.list(f)); },
            [&](const InOut &d) { return repo.local().add(d); }, every,
            {{"every document", every, false},
             {"income", incomes},
             {"expense", expenses},
             {"category", category},
             {"customer", ofCustomer},
             {"text", rent},
             {"dates", days},
             {"second page", second}});
    }

    void instalments()
    {
        const InstalmentRepository repo;
        const struct
        {
            qint64 customer;
            const char *code, *start, *text;
        } made[] = {{1, "3001", "2026-01-01T00:00:00", "car"},
                    {2, "3002", "2026-02-01T00:00:00", "fridge"},
                    {1, "3103", "2026-03-01T00:00:00", "Stove"}};
        for (const auto &m : made) {
            Instalment p;
            p.code = QString::fromLatin1(m.code);
            p.customerRef = m.customer;
            p.startDate = at(m.start);
            p.description = QString::fromLatin1(m.text);
            p.totalAmount = p.amount = 100;
            const auto created = QCoro::waitFor(repo.remote().create(p));
            QVERIFY2(created.data(), qPrintable(created.errorText().value_or(QString())));
        }
        InstalmentListFilter every;
        every.take = 1000;
        InstalmentListFilter ofCustomer;
        ofCustomer.customerRef = 1;
        InstalmentListFilter code;
        // The text is sought in the code as well as the description: "300" is part of 3001 and
        // 3002 but not of 3103.
        code.contain = u"300"_s;
        InstalmentListFilter text;
        text.contain = u"stove"_s;
        InstalmentListFilter started;
        // Unlike the ranges from between(), this one keeps the kind its constructor gives, and the
        // case must still narrow: the plans of 1 February and 1 March are in, that of 1 January is
        // out.
        started.dateRange = DateRange(at("2026-01-15T00:00:00"), at("2026-03-15T00:00:00"));
        compareWithServer<Instalment>(
            [&](const InstalmentListFilter &f) { return QCoro::waitFor(repo.list(f)); },
            [&](const Instalment &p) { return repo.local().add(p); }, every,
            {{"every plan", every, false},
             {"customer", ofCustomer},
             {"code", code},
             {"text, whatever its letter case", text},
             {"start dates", started}});
    }

    void places()
    {
        const PlacesRepository repo;
        // Only the first entry names its pair type; the others take it from there.
        for (const auto &[name, parent] :
             {std::pair {"Erbil", 0}, {"Ankawa", 0}, {"Erbil citadel", 0}}) {
            Place p;
            p.name = QString::fromLatin1(name);
            p.parentID = parent;
            QVERIFY(QCoro::waitFor(repo.remote().create(p)).data());
        }
        ListQueryArgs every(1000);
        ListQueryArgs erbil;
        erbil.contain = u"erbil"_s;
        // Pages of two over three places leave a single row on the second, so a page that is not
        // full is compared too.
        ListQueryArgs second(2);
        second.page = 2;
        compareWithServer<Place>(
            [&](const ListQueryArgs &f) { return QCoro::waitFor(repo.list(f)); },
            [&](const Place &p) { return repo.local().add(p); }, every,
            {{"every place", every, false}, {"name", erbil}, {"second page", second}});
    }

    void visits()
    {
        const VisitRepository repo;
        // Each filter below picks two of these four visits: customer 2 the second and fourth,
        // visitor 4 the last two, type 1 the first and third.
        const struct
        {
            qint64 customer, visitor, type;
            const char *date, *text;
        } made[] = {{1, 3, 1, "2026-05-01T09:00:00", "Paid in cash"},
                    {2, 3, 2, "2026-05-02T09:00:00", "closed"},
                    {1, 4, 1, "2026-05-04T09:00:00", "paid later"},
                    {2, 4, 2, "2026-05-06T09:00:00", "new order"}};
        for (const auto &m : made) {
            Visit v;
            v.customerRef = m.customer;
            v.visitorRef = m.visitor;
            v.typeRef = m.type;
            v.date = at(m.date);
            v.description = QString::fromLatin1(m.text);
            QVERIFY(QCoro::waitFor(repo.remote().create(v)).data());
        }
        VisitListFilter every;
        every.take = 1000;
        VisitListFilter ofCustomer;
        ofCustomer.customerRef = 2;
        VisitListFilter byVisitor;
        byVisitor.visitorRef = 4;
        VisitListFilter ofType;
        ofType.typeRef = 1;
        VisitListFilter paid;
        // Must find both "Paid in cash" and "paid later", neither of which is written in capitals.
        paid.contain = u"PAID"_s;
        VisitListFilter days;
        // Takes the visits of 2 and 4 May; those of 1 and 6 May fall outside.
        days.dateRange = between("2026-05-02T00:00:00", "2026-05-05T00:00:00");
        VisitListFilter second;
        second.take = 2;
        second.page = 2;
        compareWithServer<Visit>(
            [&](const VisitListFilter &f) { return QCoro::waitFor(repo.list(f)); },
            [&](const Visit &v) { return repo.local().add(v); }, every,
            {{"every visit", every, false},
             {"customer", ofCustomer},
             {"visitor", byVisitor},
             {"kind", ofType},
             {"text", paid},
             {"dates", days},
             {"second page", second}});
    }

    void trackingPoints()
    {
        const TrackingRepository repo;
        for (const auto &[visitor, date] : {std::pair {3, "2026-05-03T09:00:00"},
                                            {3, "2026-05-03T12:00:00"},
                                            {4, "2026-05-04T09:00:00"}}) {
            Tracking t;
            t.visitorRef = visitor;
            t.typeRef = 1;
            t.date = at(date);
            QVERIFY(QCoro::waitFor(repo.remote().create(t)).data());
        }
        TrackingListFilter every;
        every.take = 1000;
        // This list starts out limited to today, which would hide the May points. The empty range
        // lifts that limit, and the two filters copied from this one inherit it.
        every.dateRange = DateRange();
        TrackingListFilter ofVisitor = every;
        // The filter's accountRef is matched with the visitorRef of the points: visitor 3 has two
        // of the three.
        ofVisitor.accountRef = 3;
        TrackingListFilter day = every;
        // Ends one second before midnight, so both points of 3 May are in and that of 4 May is
        // out.
        day.dateRange = DateRange(at("2026-05-03T00:00:00"), at("2026-05-03T23:59:59"));
        // Its answer may be empty, which the narrowing check would reject, so the case asks only
        // that both sides agree.
        TrackingListFilter today; // the list's own default: today's points, none of these
        compareWithServer<Tracking>(
            [&](const TrackingListFilter &f) { return QCoro::waitFor(repo.list(f)); },
            [&](const Tracking &t) { return repo.local().add(t); }, every,
            {{"every point", every, false},
             {"visitor", ofVisitor},
             {"day", day},
             {"today", today, false}});
    }
};

// Gives the test a QCoreApplication: waitFor needs an event loop, but nothing here needs a
// display.
QTEST_GUILESS_MAIN(TestOfflineLists)
#include "test_offline_lists.moc"
