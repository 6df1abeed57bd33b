// The customer page's start step in the wide layout: when it runs, what it asks for, and that
// its wait dialog closes whatever the visit request answers.

#include "features/customers/customer_page_start.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Drives runCustomerPageStart with fake steps that note every call in a Record, then compares the
// counts and ids with what the case expects. steps() builds the fakes around a reference to the
// caller's Record, so that Record has to outlive the task. The visit request is the one
// asynchronous step, so both tests wait for the task to be ready before they read the Record. A
// finished run leaves as many closes as waits, whether the visit arrived or not.
class TestCustomerPageStart : public QObject
{
    Q_OBJECT

    struct Record
    {
        QList<qint64> reloaded;
        QList<qint64> visitsAsked;
        int waits = 0;
        int closes = 0;
        std::optional<Visit> edited;
    };

    static CustomerPageStartSteps steps(Record &r, bool miniForm, bool wide, qint64 id, bool fail)
    {
        CustomerPageStartSteps s;
        s.miniForm = miniForm;
        s.wideLayout = wide;
        s.selectedCustomerId = id;
        s.reloadAccounts = [&r](qint64 c) { r.reloaded.append(c); };
        s.showWait = [&r] { ++r.waits; };
        s.closeWait = [&r] { ++r.closes; };
        s.loadVisit = [&r, fail](qint64 c) -> QCoro::Task<ApiResult<Visit>> {
            r.visitsAsked.append(c);
            if (fail)
                co_return ApiResultFailure<Visit>(u"server down"_s);
            Visit v;
            v.id = 7;
            co_return ApiResultData<Visit>(v);
        };
        s.editVisit = [&r](const Visit &v) { r.edited = v; };
        return s;
    }

private Q_SLOTS:
    void whenItRuns_data()
    {
        QTest::addColumn<bool>("miniForm");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("runs");
        // The first three rows each break a single condition and leave the others fit to run, so a
        // row that fails names the check that was lost.
        QTest::newRow("mini form") << true << true << qint64(5) << false;
        QTest::newRow("narrow") << false << false << qint64(5) << false;
        QTest::newRow("nobody selected") << false << true << qint64(0) << false;
        QTest::newRow("wide, selected") << false << true << qint64(5) << true;
    }
    void whenItRuns()
    {
        QFETCH(bool, miniForm);
        QFETCH(bool, wide);
        QFETCH(qint64, id);
        QFETCH(bool, runs);
        Record r;
        auto task = runCustomerPageStart(steps(r, miniForm, wide, id, false));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), runs);
        QCOMPARE(r.reloaded, runs ? QList<qint64> {5} : QList<qint64> {});
        // Both lists must be {5} in the row that runs and empty elsewhere: the reload and the
        // visit request go to the same customer, once each.
        QCOMPARE(r.visitsAsked, r.reloaded);
        QCOMPARE(r.waits, runs ? 1 : 0);
        QCOMPARE(r.closes, r.waits);
        QCOMPARE(r.edited.has_value(), runs);
    }

    void failedVisitStillClosesTheWait()
    {
        Record r;
        auto task = runCustomerPageStart(steps(r, false, true, 9, true));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(r.visitsAsked, QList<qint64> {9});
        QCOMPARE(r.waits, 1);
        QCOMPARE(r.closes, 1);
        // A failed answer carries no visit, so the edit step must not be reached.
        QVERIFY(!r.edited);
    }
};

QTEST_MAIN(TestCustomerPageStart)
#include "test_customer_page_start.moc"
