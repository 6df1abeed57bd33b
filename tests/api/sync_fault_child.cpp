// Makes documents offline and syncs them, until it is killed or all are on the server.
//   sync_fault_child <folder> <server address> <documents> <tag>
// Every second document is an invoice (with its journal line and settlement), the others cash
// receipts. After every ten it syncs. It prints "ready" once its database is open, "made N"
// after each document and "done" when all N are made and nothing waits to be sent.

#include "../support/sync_documents.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/offline_sync.h"
#include "api/session_token.h"
#include "localdb/collection.h"
#include "localdb/stores/push_keys.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// How many documents this folder has made, kept in the same transaction as each document.
const QString madeKey = u"sync-fault-made"_s;

qint64 madeSoFar()
{
    const Collection<PushKey> keys(localDatabase(), u"PushKeys");
    const auto known = keys.get(-1);
    return known ? known->key.toLongLong() : 0;
}

void makeDocument(qint64 n, const QString &tag)
{
    const Collection<PushKey> keys(localDatabase(), u"PushKeys");
    localDatabase().write([&] {
        if (n % 2 == 0) {
            Order o = test::sampleInvoice(int(n), tag);
            o.syncFlag = SyncFlag::Added;
            if (!OrdersLocalService().add(o).data())
                throw std::runtime_error("the invoice was not stored");
        } else if (!DocsLocalService().add(test::sampleCashDoc(int(n), tag)).data()) {
            throw std::runtime_error("the document was not stored");
        }
        keys.put({-1, madeKey, 0, QString::number(n + 1), SyncFlag::NON});
    });
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QCoro::Task<int> run(qint64 total, QString tag)
{
    const OfflineSync sync;
    say("ready");
    for (qint64 n = madeSoFar(); n < total; ++n) {
        connectionState().serverReachable.setValue(false);
        makeDocument(n, tag);
        say("made " + QByteArray::number(n + 1));
        if ((n + 1) % 10 == 0) {
            connectionState().serverReachable.setValue(true);
            QCoro::Task<void> once = sync.syncQueuedChanges();
            co_await once;
        }
    }
    for (int round = 0; round < 100 && localDatabase().rowsWaitingToBeSent() > 0; ++round) {
        connectionState().serverReachable.setValue(true);
        QCoro::Task<void> once = sync.syncQueuedChanges();
        co_await once;
    }
    if (localDatabase().rowsWaitingToBeSent() > 0) {
        say("still waiting " + QByteArray::number(localDatabase().rowsWaitingToBeSent()));
        co_return 1;
    }
    say("done");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString address = QString::fromLocal8Bit(argv[2]);
    const qint64 total = QByteArray(argv[3]).toLongLong();
    const QString tag = QString::fromLocal8Bit(argv[4]);
    apiEnvironment().serverAddress = [address] { return address; };
    apiEnvironment().workMode = [] { return WorkMode::Both; };
    sessionToken().setAccessToken(u"dev-token"_s);
    buildGraphQLClient();
    setCurrentTexts(AppLocalizations(AppLocalizations::Kind::En));
    openDatabaseInstance(folder, localCollectionSchemas());
    int code = 3;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(run(total, tag), &app, [&](int result) {
            code = result;
            app.quit();
        });
    });
    app.exec();
    closeLocalDatabase();
    return code;
}
