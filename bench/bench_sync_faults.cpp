// The long form of the synchronisation's fault run (tests/support/sync_fault_run.h): a child
// makes 200 documents offline and syncs them while it is killed (SIGKILL) at random moments,
// 100 runs, and the development server drops connections, fails calls and loses answers at
// random. Prints runs, kills, documents, lost and doubled; exits 1 when a document was lost or
// doubled or something still waits to be sent.
//   bench_sync_faults [runs] [documents] [seed]

#include "../tests/support/sync_fault_run.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::PeerServer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(peer.errorText()));
        return 1;
    }
    test::SyncFaultOptions options;
    options.child = QStringLiteral(KV_SYNC_FAULT_CHILD);
    options.killedRuns = argc > 1 ? std::atoi(argv[1]) : 100;
    options.documents = argc > 2 ? std::atoi(argv[2]) : 200;
    options.seed = argc > 3 ? quint32(std::atoi(argv[3])) : 11;
    const test::SyncFaultReport report = test::runSyncFaults(peer, options);
    const QJsonObject chaos = peer.stats().value(QStringLiteral("chaos")).toObject();
    std::printf("%s\nserver faults: dropped %d, failed %d, answers lost %d\n",
                qPrintable(report.summary()), chaos.value(QStringLiteral("drop")).toInt(),
                chaos.value(QStringLiteral("fail")).toInt(),
                chaos.value(QStringLiteral("lose")).toInt());
    if (!report.error.isEmpty())
        std::printf("error: %s\n", qPrintable(report.error));
    return report.ok() ? 0 : 1;
}
