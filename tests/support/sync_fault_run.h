#pragma once

// The fault run of the synchronisation: a child process makes records of every kind the
// synchronisation sends (tests/support/sync_fault_plan.h) and syncs them while it is killed
// (SIGKILL) at random moments and the development server drops connections, fails calls, loses
// answers and delays them at random. After the last kill the faults stop and a final run syncs
// what is left. Then every record must be on the server exactly once, as it was made (an edit
// made while it was being sent included), naming no id of the local database, nothing may wait
// in the local database and the child's state must be ONLINE.
//
// The test runs a short form; bench/bench_sync_faults the long one.

#include "peer_server.h"
#include "sync_fault_plan.h"

#include "localdb/collection.h"
#include "localdb/local_database.h"
#include "localdb/stores/push_keys.h"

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
    double drop = 0.04, fail = 0.04, lose = 0.04, delay = 0.04; // server faults per request
    int delayMs = 300; // the longest delay
    quint32 seed = 1;
};

struct SyncFaultReport
{
    int runs = 0;
    int kills = 0;
    int documents = 0;
    int lost = 0;
    int doubled = 0;
    int wrong = 0; // on the server once, but not as made (a lost edit, a wrong customer)
    int localIds = 0; // values of the local id range in stored server records
    int edits = 0; // invoices edited while a run may have been sending them
    qint64 waiting = 0; // rows still waiting in the local database
    int madeWhenFaultsEnded = 0; // documents the killed runs had made
    int serverFaults = 0; // connections dropped, calls failed, answers lost
    QString error;
    QStringList problems; // the first few, for the log
    bool ok() const
    {
        return error.isEmpty() && lost == 0 && doubled == 0 && wrong == 0 && localIds == 0
            && waiting == 0;
    }
    QString summary() const
    {
        return QStringLiteral(
                   "runs %1 kills %2 records %3 lost %4 doubled %5 wrong %6 "
                   "local ids %7 waiting %8 (made under faults %9, server faults %10, edits %11)")
                   .arg(runs)
                   .arg(kills)
                   .arg(documents)
                   .arg(lost)
                   .arg(doubled)
                   .arg(wrong)
                   .arg(localIds)
                   .arg(waiting)
                   .arg(madeWhenFaultsEnded)
                   .arg(serverFaults)
                   .arg(edits)
            + (problems.isEmpty() ? QString() : QStringLiteral(": ") + problems.join(u"; "));
    }
};

// The rows whose `key` holds this text.
inline QList<QJsonObject> rowsWith(const QJsonArray &rows, const QString &key, const QString &text)
{
    QList<QJsonObject> out;
    for (const QJsonValue &row : rows) {
        if (row.toObject().value(key).toString() == text)
            out << row.toObject();
    }
    return out;
}

inline int localIdsIn(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble() > double(localIdBase) ? 1 : 0;
    int n = 0;
    if (value.isObject()) {
        for (const QJsonValue &v : value.toObject())
            n += localIdsIn(v);
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            n += localIdsIn(v);
    }
    return n;
}

// Each record as the child made it, on the server exactly once.
inline void checkRecords(const PeerServer &peer, const QString &tag, int records,
                         const QString &folder, SyncFaultReport &report)
{
    const QJsonArray orders = serverRows(peer, QStringLiteral("orders"));
    const QJsonArray docs = serverRows(peer, QStringLiteral("accounting.docs"));
    const QJsonArray settles = serverRows(peer, QStringLiteral("accounting.settlements"));
    const QJsonArray customers = serverRows(peer, QStringLiteral("customers"));
    const QJsonArray visits = serverRows(peer, QStringLiteral("visits"));
    const QJsonArray trackings = serverRows(peer, QStringLiteral("trackings"));
    LocalDatabase db(folder, localCollectionSchemas());
    report.waiting = db.rowsWaitingToBeSent();
    const Collection<PushKey> keys(db, u"PushKeys");
    auto problem = [&](int &counter, qint64 n, const QString &what) {
        ++counter;
        if (report.problems.size() < 8)
            report.problems << QStringLiteral("%1 %2").arg(n).arg(what);
    };
    // Exactly once: a lost or doubled record is counted; the row when there is one.
    auto once = [&](const QList<QJsonObject> &found, qint64 n,
                    const QString &what) -> std::optional<QJsonObject> {
        if (found.isEmpty())
            problem(report.lost, n, what + QStringLiteral(" lost"));
        else if (found.size() > 1)
            problem(report.doubled, n, what + QStringLiteral(" doubled"));
        return found.isEmpty() ? std::nullopt : std::optional<QJsonObject>(found.first());
    };
    auto settlementsOf = [&](qint64 refTable, qint64 refID) {
        QList<QJsonObject> out;
        for (const QJsonValue &s : settles) {
            const QJsonObject o = s.toObject();
            if (o.value(QStringLiteral("refTable")).toInteger() == refTable
                && o.value(QStringLiteral("refID")).toInteger() == refID)
                out << o;
        }
        return out;
    };
    for (qint64 n = 0; n < records; ++n) {
        const QString doc = sampleName(int(n), tag);
        switch (faultKindOf(tag, n)) {
        case FaultKind::Invoice: {
            if (const auto o = once(rowsWith(orders, QStringLiteral("description"), doc), n,
                                    QStringLiteral("invoice")))
                once(settlementsOf(enumIndex(TransType::Sell), o->value(u"id").toInteger()), n,
                     QStringLiteral("invoice settlement"));
            break;
        }
        case FaultKind::EditedInvoice: {
            const auto edit = keys.get(-1000 - n);
            report.edits += edit ? 1 : 0;
            QList<QJsonObject> found = rowsWith(orders, QStringLiteral("description"), doc);
            found += rowsWith(orders, QStringLiteral("description"), doc + QStringLiteral("-e"));
            if (const auto o = once(found, n, QStringLiteral("edited invoice"));
                o && edit && o->value(u"description").toString() != edit->key)
                problem(report.wrong, n, QStringLiteral("edit lost"));
            break;
        }
        case FaultKind::CashDoc:
            once(rowsWith(docs, QStringLiteral("subject"), doc), n, QStringLiteral("document"));
            break;
        case FaultKind::PairedDoc:
            if (const auto d = once(rowsWith(docs, QStringLiteral("subject"), doc), n,
                                    QStringLiteral("paired document")))
                once(settlementsOf(enumIndex(TransType::CashRecDoc), d->value(u"id").toInteger()),
                     n, QStringLiteral("document settlement"));
            break;
        case FaultKind::Settlement: {
            QList<QJsonObject> found;
            for (const QJsonObject &s :
                 settlementsOf(enumIndex(TransType::CashRec), faultSettleRef(tag, n))) {
                if (s.value(u"sumDebtor").toDouble() == faultSettleAmount(n))
                    found << s;
            }
            once(found, n, QStringLiteral("settlement"));
            break;
        }
        case FaultKind::CustomerWithDocs: {
            const auto c
                = once(rowsWith(customers, QStringLiteral("name"), faultName(tag, "cust-", n)), n,
                       QStringLiteral("customer"));
            const auto o = once(rowsWith(orders, QStringLiteral("description"), doc), n,
                                QStringLiteral("customer's invoice"));
            const auto v
                = once(rowsWith(visits, QStringLiteral("description"), faultName(tag, "visit-", n)),
                       n, QStringLiteral("customer's visit"));
            const qint64 id = c ? c->value(u"id").toInteger() : -1;
            if (o && o->value(u"customerRef").toInteger() != id)
                problem(report.wrong, n, QStringLiteral("invoice of another customer"));
            if (v && v->value(u"customerRef").toInteger() != id)
                problem(report.wrong, n, QStringLiteral("visit of another customer"));
            break;
        }
        case FaultKind::Tracking:
            once(rowsWith(trackings, QStringLiteral("description"), faultName(tag, "trk-", n)), n,
                 QStringLiteral("tracking point"));
            break;
        case FaultKind::ServerUpdate: {
            const QString before = faultName(tag, "srv-", n);
            QList<QJsonObject> found = rowsWith(orders, QStringLiteral("description"), before);
            found += rowsWith(orders, QStringLiteral("description"),
                              before + QStringLiteral("-changed"));
            if (const auto o = once(found, n, QStringLiteral("changed invoice"));
                o && o->value(u"description").toString() == before)
                problem(report.wrong, n, QStringLiteral("change lost"));
            break;
        }
        case FaultKind::ServerRemoval:
            if (!rowsWith(docs, QStringLiteral("subject"), faultName(tag, "del-", n)).isEmpty())
                problem(report.lost, n, QStringLiteral("removal lost"));
            break;
        case FaultKind::count:
            break;
        }
    }
    for (const QJsonArray *rows : {&orders, &docs, &settles, &customers, &visits, &trackings})
        report.localIds += localIdsIn(*rows);
    report.localIds += localIdsIn(serverRows(peer, QStringLiteral("accounting.lines")));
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
    {
        // What the changes and removals start from, put on the server before the faults.
        QProcess prepare;
        prepare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        prepare.start(options.child, arguments + QStringList {QStringLiteral("prepare")});
        if (!prepare.waitForFinished(60000) || prepare.exitCode() != 0) {
            report.error = QStringLiteral("the preparation did not end well");
            return report;
        }
    }
    peer.control({{QStringLiteral("chaos"),
                   QJsonObject {{QStringLiteral("drop"), options.drop},
                                {QStringLiteral("fail"), options.fail},
                                {QStringLiteral("lose"), options.lose},
                                {QStringLiteral("delay"), options.delay},
                                {QStringLiteral("delayMs"), options.delayMs},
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
    for (const QString &kind : {QStringLiteral("drop"), QStringLiteral("fail"),
                                QStringLiteral("lose"), QStringLiteral("delay")})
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
    checkRecords(peer, tag, options.documents, folder.path(), report);
    return report;
}

} // namespace kv::test
