// The long form of the synchronisation's fault run (tests/support/sync_fault_run.h): a child
// makes 200 documents offline and syncs them while it is killed (SIGKILL) at random moments,
// 100 runs, and the development server drops connections, fails calls and loses answers at
// random; rounds of fresh documents follow one another until the child has been killed 100
// times. Prints runs, kills, documents, lost and doubled; exits 1 when a document was lost or
// doubled or something still waits to be sent.
//   bench_sync_faults [kills] [documents per round] [seed]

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
    // Rounds of fresh documents until the child has been killed `kills` times: a round ends
    // once its documents are all on the server, so one round alone gives only a few kills.
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 100;
    test::SyncFaultReport report;
    int rounds = 0;
    while (report.kills < wanted && report.error.isEmpty()) {
        test::SyncFaultOptions options;
        options.child = QStringLiteral(KV_SYNC_FAULT_CHILD);
        options.killedRuns = wanted - report.kills;
        options.documents = argc > 2 ? std::atoi(argv[2]) : 200;
        options.seed = (argc > 3 ? quint32(std::atoi(argv[3])) : 11) + quint32(rounds++);
        const test::SyncFaultReport round = test::runSyncFaults(peer, options);
        std::printf("round %d: %s\n", rounds, qPrintable(round.summary()));
        std::fflush(stdout);
        report.runs += round.runs;
        report.kills += round.kills;
        report.documents += round.documents;
        report.lost += round.lost;
        report.doubled += round.doubled;
        report.waiting += round.waiting;
        report.madeWhenFaultsEnded += round.madeWhenFaultsEnded;
        report.serverFaults = round.serverFaults; // the server counts across rounds
        report.error = round.error;
        if (round.kills == 0)
            break; // the machine is too fast for the kill window: nothing more to learn
    }
    const QJsonObject chaos = peer.stats().value(QStringLiteral("chaos")).toObject();
    std::printf("%d rounds: %s\nserver faults: dropped %d, failed %d, answers lost %d\n", rounds,
                qPrintable(report.summary()), chaos.value(QStringLiteral("drop")).toInt(),
                chaos.value(QStringLiteral("fail")).toInt(),
                chaos.value(QStringLiteral("lose")).toInt());
    if (!report.error.isEmpty())
        std::printf("error: %s\n", qPrintable(report.error));
    return report.ok() ? 0 : 1;
}
