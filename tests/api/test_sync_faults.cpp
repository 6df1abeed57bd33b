// The short form of the synchronisation's fault run (see tests/support/sync_fault_run.h):
// 200 records of every kind the synchronisation sends, the child killed at random moments, the
// server failing, losing and delaying at random.

#include "../support/sync_fault_run.h"

#include <QtTest>

using namespace kv;

class TestSyncFaults : public QObject
{
    Q_OBJECT

    test::PeerServer m_peer;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText())); }

    void everyDocumentOnceWhateverIsCutOff()
    {
        test::SyncFaultOptions options;
        options.child = QStringLiteral(KV_SYNC_FAULT_CHILD);
        options.documents = 200;
        options.killedRuns = 6;
        options.seed = 7;
        const test::SyncFaultReport report = test::runSyncFaults(m_peer, options);
        qInfo().noquote() << report.summary();
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(report.lost, 0);
        QCOMPARE(report.doubled, 0);
        QCOMPARE(report.wrong, 0);
        QCOMPARE(report.localIds, 0);
        QCOMPARE(report.waiting, 0);
        QVERIFY(report.kills > 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncFaults)
#include "test_sync_faults.moc"
