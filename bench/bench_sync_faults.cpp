// The long form of the synchronisation's fault run (tests/support/sync_fault_run.h): a child
// makes 200 records of every kind the synchronisation sends offline and syncs them while it is
// killed (SIGKILL) at random moments, 100 runs, and the development server drops connections,
// fails calls, loses answers and delays them at random; rounds of fresh records follow one
// another until the child has been killed 100 times. Prints runs, kills, records, lost, doubled,
// wrong and local ids; exits 1 when a record was lost, doubled or changed, a local id reached the
// server or something still waits to be sent.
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
        report.wrong += round.wrong;
        report.localIds += round.localIds;
        report.edits += round.edits;
        report.problems += round.problems;
        report.waiting += round.waiting;
        report.madeWhenFaultsEnded += round.madeWhenFaultsEnded;
        report.serverFaults = round.serverFaults; // the server counts across rounds
        report.error = round.error;
        if (round.kills == 0)
            break; // the machine is too fast for the kill window: nothing more to learn
    }
    const QJsonObject chaos = peer.stats().value(QStringLiteral("chaos")).toObject();
    std::printf("%d rounds: %s\nserver faults: dropped %d, failed %d, answers lost %d, "
                "delayed %d\n",
                rounds, qPrintable(report.summary()), chaos.value(QStringLiteral("drop")).toInt(),
                chaos.value(QStringLiteral("fail")).toInt(),
                chaos.value(QStringLiteral("lose")).toInt(),
                chaos.value(QStringLiteral("delay")).toInt());
    if (!report.error.isEmpty())
        std::printf("error: %s\n", qPrintable(report.error));
    return report.ok() ? 0 : 1;
}
