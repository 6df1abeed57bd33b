#pragma once

// The fault run of the synchronisation: a child process makes documents offline and syncs
// them while it is killed (SIGKILL) at random moments and the development server drops
// connections, fails calls and loses answers at random. After the last kill the faults stop
// and a final run syncs what is left. Then every document must be on the server exactly once
// and nothing may wait in the local database.
//
// The test runs a short form; bench/bench_sync_faults the long one.

#include "peer_server.h"

#include "localdb/local_database.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

namespace kv::test {

struct SyncFaultOptions
{
    QString child; // the sync_fault_child executable
    int documents = 200;
    int killedRuns = 10; // runs killed at a random moment
    // The kill comes this long after the child is ready.
    int minKillMs = 0;
    int maxKillMs = 1500;
    double drop = 0.04, fail = 0.04, lose = 0.04; // server faults per request
    quint32 seed = 1;
};

struct SyncFaultReport
{
    int runs = 0;
    int kills = 0;
    int documents = 0;
    int lost = 0;
    int doubled = 0;
    qint64 waiting = 0; // rows still waiting in the local database
    int madeWhenFaultsEnded = 0; // documents the killed runs had made
    int serverFaults = 0; // connections dropped, calls failed, answers lost
    QString error;
    bool ok() const { return error.isEmpty() && lost == 0 && doubled == 0 && waiting == 0; }
    QString summary() const
    {
        return QStringLiteral("runs %1 kills %2 documents %3 lost %4 doubled %5 waiting %6 "
                              "(made under faults %7, server faults %8)")
            .arg(runs)
            .arg(kills)
            .arg(documents)
            .arg(lost)
            .arg(doubled)
            .arg(waiting)
            .arg(madeWhenFaultsEnded)
            .arg(serverFaults);
    }
};

// How often each name occurs among the server rows of `path` under `key`.
inline void countNames(const PeerServer &peer, const QString &path, const QString &key,
                       const QString &tag, QHash<QString, int> &seen)
{
    const QJsonArray rows
        = peer.control({{QStringLiteral("rows"), path}}).value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &row : rows) {
        const QString name = row.toObject().value(key).toString();
        if (name.startsWith(tag))
            ++seen[name];
    }
}

inline SyncFaultReport runSyncFaults(const PeerServer &peer, const SyncFaultOptions &options)
{
    SyncFaultReport report;
    report.documents = options.documents;
    QTemporaryDir folder;
    QRandomGenerator random(options.seed);
    const QString tag = QStringLiteral("f%1-").arg(options.seed);
    const QStringList arguments {folder.path(), peer.address(), QString::number(options.documents),
                                 tag};
    peer.control({{QStringLiteral("chaos"),
                   QJsonObject {{QStringLiteral("drop"), options.drop},
                                {QStringLiteral("fail"), options.fail},
                                {QStringLiteral("lose"), options.lose},
                                {QStringLiteral("seed"), qint64(options.seed)}}}});
    bool finished = false;
    for (int run = 0; run < options.killedRuns && !finished; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(options.child, arguments);
        ++report.runs;
        if (!child.waitForStarted(10000)) {
            report.error = QStringLiteral("the child did not start: ") + child.errorString();
            return report;
        }
        // Timed from the moment it is ready, so that the kill falls into its work and not
        // into its start-up, however loaded the machine.
        QByteArray out;
        const QDeadlineTimer ready(30000);
        while (!out.contains("ready") && !ready.hasExpired()
               && child.waitForReadyRead(int(qMax<qint64>(1, ready.remainingTime()))))
            out += child.readAllStandardOutput();
        const int wait = options.minKillMs
            + int(random.bounded(quint32(options.maxKillMs - options.minKillMs + 1)));
        if (child.waitForFinished(wait)) {
            finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            continue;
        }
        child.kill(); // SIGKILL: no clean-up of any kind
        child.waitForFinished(10000);
        ++report.kills;
        out += child.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("made "))
                report.madeWhenFaultsEnded = qMax(report.madeWhenFaultsEnded, line.mid(5).toInt());
        }
    }
    const QJsonObject chaos = peer.stats().value(QStringLiteral("chaos")).toObject();
    for (const QString &kind :
         {QStringLiteral("drop"), QStringLiteral("fail"), QStringLiteral("lose")})
        report.serverFaults += chaos.value(kind).toInt();
    peer.control({{QStringLiteral("chaos"), QJsonValue::Null}});
    // The final sync, without faults, to its end.
    QProcess last;
    last.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    last.start(options.child, arguments);
    ++report.runs;
    if (!last.waitForFinished(120000) || last.exitCode() != 0) {
        report.error = QStringLiteral("the final sync did not end well: ")
            + QString::fromUtf8(last.readAllStandardOutput().right(300));
    }
    QHash<QString, int> seen;
    countNames(peer, QStringLiteral("orders"), QStringLiteral("description"), tag, seen);
    countNames(peer, QStringLiteral("accounting.docs"), QStringLiteral("subject"), tag, seen);
    for (int n = 0; n < options.documents; ++n) {
        const int times = seen.value(tag + QStringLiteral("doc-%1").arg(n));
        if (times == 0)
            ++report.lost;
        else
            report.doubled += times - 1;
    }
    LocalDatabase db(folder.path(), localCollectionSchemas());
    report.waiting = db.rowsWaitingToBeSent();
    return report;
}

} // namespace kv::test
