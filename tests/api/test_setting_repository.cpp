// The server's setting rows against the development server.

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "api/setting_repository.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Runs SettingRepository against a development server started in the test process and a local
// database in a temporary directory. The work mode, the reachability flag and the sync state
// decide whether a call goes to the server or to the local copy, so the tests set those three and
// then compare the returned rows, the local rows and the number of requests the server counted.
// The server and the client are set up once, while each test gets an empty database and a reset
// server.
Q_DECLARE_METATYPE(kv::WorkMode)

class TestSettingRepository : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    // Owns the directory the open database lies in, so the database has to be closed before this
    // is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    WorkMode m_mode = WorkMode::Both;
    SettingRepository m_repo;

    // The environment reads the mode through a lambda over m_mode, so a change made here counts
    // from the next repository call on, without building the client again.
    void setRoad(WorkMode mode, bool reachable)
    {
        m_mode = mode;
        connectionState().serverReachable.setValue(reachable);
        connectionState().currentSyncState = SyncState::ONLINE;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        // Both lambdas are called later, not here, and capture this; the address is asked for
        // after start() has succeeded.
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        apiEnvironment().workMode = [this] { return m_mode; };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }

    void init()
    {
        // Assigning m_dir destroys the previous QTemporaryDir and removes its files, so the
        // database inside it is closed first.
        closeLocalDatabase();
        m_dir = std::make_unique<QTemporaryDir>();
        openDatabaseInstance(m_dir->path(), localCollectionSchemas());
        setRoad(WorkMode::Both, true);
        m_peer.reset();
    }
    void cleanup() { closeLocalDatabase(); }

    // More rows than one page: every page is read, and each is mirrored.
    void everyRowIsRead()
    {
        const auto all = QCoro::waitFor(m_repo.repoGetAllSettings(20));
        QVERIFY(apiResultHasNoError(all));
        QCOMPARE(all.data()->size(), 26);
        // The 26 rows in pages of 20 take two requests, one for 20 rows and one for the remaining
        // 6.
        QCOMPARE(m_peer.requestCount(u"Settings"_s), 2);
        QCOMPARE(all.data()->last().name, u"invoicePrintTemplate_1"_s);
        QCOMPARE(m_repo.local().count(), 26);

        // Offline the local copy answers, page after page, without a request.
        setRoad(WorkMode::Offline, true);
        // The reachable flag stays true, so the mode alone has to keep the read local; the reset
        // puts the counter back to zero for the check below.
        m_peer.reset();
        const auto local = QCoro::waitFor(m_repo.repoGetAllSettings(10));
        QCOMPARE(local.data()->size(), 26);
        QCOMPARE(m_peer.requestCount(u"Settings"_s), 0);
        QCOMPARE(QCoro::waitFor(m_repo.repoGetSetting(u"factor_tax"_s)).data()->value, u"9"_s);
    }

    void aFailedPageFailsTheRead()
    {
        // The fault turns the answer to the Settings query into a GraphQL error.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Settings"_s},
                                                  {u"message"_s, u"boom"_s}}}});
        const auto all = QCoro::waitFor(m_repo.repoGetAllSettings());
        QCOMPARE(all.variant(), ApiResult<QList<Setting>>::Variant::Error);
        QVERIFY(!all.data());
    }

    void oneRow()
    {
        const auto row = QCoro::waitFor(m_repo.repoGetSetting(u"tracking_distance"_s));
        QCOMPARE(row.data()->value, u"100 m"_s);
        // The database was empty at the start of the test, so this row can only come from the read
        // above; NON marks it as having nothing to send.
        QCOMPARE(m_repo.local().get(u"tracking_distance"_s).data()->syncFlag, SyncFlag::NON);

        // A value of another type reads as an empty setting.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"answer"_s},
                                      {u"operation"_s, u"Setting"_s},
                                      {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Setting"_s, QJsonObject {{u"name"_s, u"factor_tax"_s}, {u"value"_s, 9}}}}}}}}}});
        const auto odd = QCoro::waitFor(m_repo.repoGetSetting(u"factor_tax"_s));
        QVERIFY(apiResultHasNoError(odd));
        // The answer's name was valid text, yet it is dropped together with the numeric value: the
        // whole row becomes a default Setting, and no error is reported.
        QCOMPARE(*odd.data(), Setting {});
    }

    void updates()
    {
        Setting tax {u"factor_tax"_s, u"12"_s, SyncFlag::NON};
        const auto written = QCoro::waitFor(m_repo.repoUpdateSetting(tax));
        QVERIFY(apiResultHasNoError(written));
        QCOMPARE(m_repo.local().get(u"factor_tax"_s).data()->value, u"12"_s);
        QCOMPARE(m_repo.local().get(u"factor_tax"_s).data()->syncFlag, SyncFlag::NON);

        // In Online mode the write goes to the server alone, so the two stores now differ: 12
        // locally, 13 on the server.
        setRoad(WorkMode::Online, true);
        tax.value = u"13"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(m_repo.repoUpdateSetting(tax))));
        QCOMPARE(m_repo.local().get(u"factor_tax"_s).data()->value, u"12"_s); // not mirrored
        // Asks the remote source directly, past the repository and its local copy.
        QCOMPARE(QCoro::waitFor(SettingRemoteSource().get(u"factor_tax"_s)).data()->value, u"13"_s);
    }

    void backupKey()
    {
        const auto key = QCoro::waitFor(SettingRemoteSource().resetBackupKey());
        QVERIFY(apiResultHasNoError(key));
        QCOMPARE(key.data()->value.size(), 32);
        // The address ends in a slash and the path begins with one, but the result has a single
        // slash there; the blank in the key becomes %20.
        QCOMPARE(backupDownloadAddress(u"http://h:4000/"_s, u"a b"_s),
                 u"http://h:4000/api/files/backupDownload/a%20b"_s);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"resetbackupkey"_s}}}});
        QCOMPARE(QCoro::waitFor(SettingRemoteSource().resetBackupKey()).variant(),
                 ApiResult<Setting>::Variant::Error);
    }
};

QTEST_GUILESS_MAIN(TestSettingRepository)
#include "test_setting_repository.moc"
