// Profiles, access rows and the stored sign-in: their stored form, their stores, the offline
// sign-in, and that no password or token text reaches the database file.

#include "localdb/schemas/user_schemas.h"
#include "localdb/stores/user_stores.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace kv;
using namespace Qt::StringLiterals;

// Runs the local stores for profiles, access rows and the stored sign-in against a database in a
// temporary directory. Each test starts on an empty database, writes through a store and then
// looks at the outcome from several sides: the store's own reads, single stored properties picked
// by index, and the raw bytes of the files on disk. Plain SQL changes some rows behind the stores'
// back, so the reading side also meets odd column values. All tests share one LocalDatabase, to
// which stores and collections hold only a pointer or reference, so it has to outlive them.
Q_DECLARE_METATYPE(kv::AppRoles)

namespace {

// Texts distinctive enough not to turn up in a database file by chance; the tests search the raw
// files for their UTF-8 bytes. The password has non-ASCII letters, so hashing and matching also
// run over multi-byte text.
const QString secretPassword = u"Sesame-4711-رمز"_s;
const QString secretToken = u"eyJhbGciOi.token-body.signature"_s;
const QString secretRefresh = u"refresh-9f8e7d6c"_s;

// A password is set on purpose: profileRows() expects it back empty and absent from the files,
// which would prove nothing for a profile without one.
Profile profile(qint64 id, const QString &username, AppRoles role)
{
    Profile p = guestProfile();
    p.id = id;
    p.username = username;
    p.appRole = role;
    p.role = enumName(role);
    p.password = secretPassword;
    return p;
}

// key and tryOnline start with values the stored row must not have: after saving, the row holds an
// empty key and false.
Credential signedIn(const QString &username)
{
    Credential c;
    c.username = username;
    c.password = secretPassword;
    c.server = u"http://127.0.0.1:4000"_s;
    c.dns = c.server;
    c.key = u"k"_s;
    c.deviceID = u"device"_s;
    c.tryOnline = true;
    c.info = QJsonObject {{u"os"_s, u"windows"_s}};
    c.token = Token {secretToken, secretRefresh, u"2027-01-01"_s, u"1 Jan 2027"_s, u"ADMIN"_s};
    return c;
}

} // namespace

class TestUserStores : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the database goes before its directory is
    // deleted.
    std::unique_ptr<LocalDatabase> m_db;

    // Bypasses the mapping to Profile or Access, so stored properties without a field there can be
    // checked too. An index past the last one throws ArgumentError; a missing row gives an invalid
    // QVariant, which toBool() turns into false.
    QVariant property(const QString &collection, qint64 id, int index)
    {
        if (collection == u"Profile"_s)
            return Collection<Profile>(*m_db, u"Profile")
                .propertyValues(index, Query().where(Condition::equal(u"id"_s, id)))
                .value(0);
        return Collection<Access>(*m_db, u"Access")
            .propertyValues(index, Query().where(Condition::equal(u"id"_s, id)))
            .value(0);
    }

    // Every byte the database has written, its journal included.
    QByteArray fileBytes()
    {
        // A checkpoint copies the pages of the write-ahead log into the main database file. The
        // loop then reads the log files as well, since they lie in the same directory.
        m_db->connection().exec(u"PRAGMA wal_checkpoint(FULL)"_s);
        QByteArray all;
        QDirIterator it(m_dir.path(), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

private Q_SLOTS:
    void init()
    {
        // The old database must go before its files do: Windows refuses to remove a file that is
        // open, and elsewhere the connection would go on using deleted files.
        m_db.reset();
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(QDir(m_dir.path()).filePath(name));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
    }
    void cleanup() { m_db.reset(); }

    void roleTests_data()
    {
        // The manager row shows that isAdmin covers more than the ADMIN role: it is true beside
        // isManager while isAdminOnly stays false.
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<QList<bool>>("stored"); // isAdmin, isAdminOnly, isManager, isVisitor
        QTest::newRow("MANAGER") << AppRoles::MANAGER << QList<bool> {true, false, true, false};
        QTest::newRow("ADMIN") << AppRoles::ADMIN << QList<bool> {true, true, false, false};
        QTest::newRow("VISITOR") << AppRoles::VISITOR << QList<bool> {false, false, false, true};
    }
    void roleTests()
    {
        QFETCH(AppRoles, role);
        QFETCH(QList<bool>, stored);
        ProfilesLocalService(m_db.get()).add(profile(3, u"u"_s, role));
        QList<bool> got;
        // Indexes 12 to 15 follow the order of the flags in the data rows.
        for (int index = 12; index <= 15; ++index)
            got << property(u"Profile"_s, 3, index).toBool();
        QCOMPARE(got, stored);
        for (int index = 16; index <= 19; ++index)
            QVERIFY(!property(u"Profile"_s, 3, index).toBool());
        // 4294967295 is 2^32 - 1 and does not fit a 32-bit int, hence the 64-bit read.
        QCOMPARE(property(u"Profile"_s, 3, 24).toLongLong(), 4294967295LL);
    }

    void profileRows()
    {
        const ProfilesLocalService store(m_db.get());
        Profile admin = profile(7, u"GuEsT"_s, AppRoles::NON);
        admin.role = u"ADMIN"_s; // the text and the value are kept as they stand
        admin.syncFlag = SyncFlag::Added;
        // Null, not merely empty: the row must bring back the difference, which isNull() checks
        // below.
        admin.activekey = QString();
        store.add(admin);
        store.add(profile(8, u"guests"_s, AppRoles::SELLER));
        // Property 20 is true for "GuEsT" and false for "guests": the whole name counts, its case
        // does not.
        QVERIFY(property(u"Profile"_s, 7, 20).toBool());
        QVERIFY(!property(u"Profile"_s, 8, 20).toBool());

        const Profile back = *store.get(7).data();
        QCOMPARE(back.role, u"ADMIN"_s);
        QCOMPARE(back.appRole, AppRoles::NON);
        QCOMPARE(back.syncFlag, SyncFlag::Added);
        QVERIFY(back.password.isEmpty());
        QVERIFY(back.activekey.isNull());
        // Index 26 must not exist, so a schema that grows far enough to have it breaks this line.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, property(u"Profile"_s, 7, 26));

        m_db->connection().exec(u"UPDATE Profile SET appRole = 10, customer = NULL WHERE id = 8"_s);
        QCOMPARE(store.get(8).data()->appRole, AppRoles::NON);
        QCOMPARE(store.get(8).data()->customer.id, absentLong); // the empty customer

        // The store always marks a change, whatever offlineMode says.
        Profile seller = *store.get(8).data();
        // Updated does not overwrite Added: a row that is still new keeps saying so after a
        // change.
        QCOMPARE(store.update(seller, false).data()->syncFlag, SyncFlag::Updated);
        QCOMPARE(store.update(back, false).data()->syncFlag, SyncFlag::Added);
        // Id 0 asks the store for an id of its own, taken from above localIdBase. A given id is
        // kept, and adding 7 a second time replaces that row instead of failing.
        const auto made = store.add(profile(0, u"new"_s, AppRoles::CASHER));
        QVERIFY(made.data()->id > localIdBase);
        store.add(profile(7, u"replaced"_s, AppRoles::CASHER));
        QCOMPARE(store.get(7).data()->username, u"replaced"_s);

        QCOMPARE(store.findLocalProfile(u"replaced"_s).data()->id, 7);
        // The search by user name minds the case, unlike property 20 above.
        QCOMPARE(store.findLocalProfile(u"Replaced"_s).variant(), ApiResult<Profile>::Variant::Failure);
        QVERIFY(apiResultHasNoError(store.putLocalProfiles({profile(9, u"nine"_s, AppRoles::ADMIN)})));
        QCOMPARE(store.findLocalProfile(u"nine"_s).data()->appRole, AppRoles::ADMIN);
        QVERIFY(!fileBytes().contains(secretPassword.toUtf8()));
    }

    void accessRows()
    {
        const AccessesLocalService store(m_db.get());
        QVERIFY(apiResultHasNoError(store.save({})));
        // The expected numbers below are the stored forms of these values: SELLER is 9, Max is 60
        // and FULL is 268435455, which is 2^28 - 1.
        const Access full {5, AppRoles::SELLER, TransType::Max, actValue(Act::FULL), SyncFlag::NON};
        QVERIFY(apiResultHasNoError(store.save({full, Access {-2, AppRoles::VISITOR, TransType::Sell, 32, SyncFlag::NON}})));
        QCOMPARE(property(u"Access"_s, 5, 1).toLongLong(), 9LL);
        QCOMPARE(property(u"Access"_s, 5, 2).toLongLong(), 60LL);
        QCOMPARE(property(u"Access"_s, 5, 3).toLongLong(), 268435455LL);
        QVERIFY(property(u"Access"_s, 5, 5).isNull());
        QVERIFY_THROWS_EXCEPTION(ArgumentError, property(u"Access"_s, 5, 6));
        QCOMPARE(store.get(5).data()->value, qint64(268435455));

        // 61 is one past Max; the row still reads, with NON as its type.
        m_db->connection().exec(u"UPDATE Access SET typeRef = 61 WHERE id = 5"_s);
        QCOMPARE(store.get(5).data()->typeRef, TransType::NON);

        ListQueryArgs all(allRecordsTake);
        QCOMPARE(store.gets(all).data()->size(), 2); // -2 is a row like any other
        Access changed = *store.get(-2).data();
        changed.value = 48;
        // Here the second argument counts: false leaves the flag alone, the default marks the
        // change. The profile store marks it either way.
        QCOMPARE(store.update(changed, false).data()->syncFlag, SyncFlag::NON);
        QCOMPARE(store.update(changed).data()->syncFlag, SyncFlag::Updated);
    }

    void credentialKeepsADigestOnly()
    {
        const CredentialsLocalService store(m_db.get());
        const Credential given = signedIn(u"Manager"_s);
        // The answer and the row differ: the caller gets the credential back as given, while the
        // row has a digest for the password and no token texts.
        const auto saved = QCoro::waitFor(store.saveCredential(given));
        QVERIFY(apiResultHasNoError(saved));
        QCOMPARE(*saved.data(), given);

        const Credential row = *store.get(0).data();
        QVERIFY(row.password.startsWith(u"$argon2id$"_s));
        // The salt makes the digest unpredictable, so the password is checked against it instead
        // of comparing texts.
        QVERIFY(passwordMatches(row.password, secretPassword));
        QCOMPARE(row.key, u""_s);
        QVERIFY(!row.tryOnline);
        QCOMPARE(row.info, given.info);
        QCOMPARE(row.token.expires, u"2027-01-01"_s);
        QCOMPARE(row.token.accessToken, u""_s); // the token texts live in the credential store
        const QByteArray bytes = fileBytes();
        QVERIFY(!bytes.contains(secretPassword.toUtf8()));
        QVERIFY(!bytes.contains(secretToken.toUtf8()));
        QVERIFY(!bytes.contains(secretRefresh.toUtf8()));

        // A second sign-in replaces the row, and the digest is salted.
        QVERIFY(apiResultHasNoError(QCoro::waitFor(store.saveCredential(given))));
        QCOMPARE(store.count(), 1);
        QVERIFY(store.get(0).data()->password != row.password);
    }

    void offlineSignIn_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << true << u"Manager"_s << secretPassword << true;
        QTest::newRow("user name in another case") << true << u"manager"_s << secretPassword << false;
        QTest::newRow("wrong password") << true << u"Manager"_s << u"sesame"_s << false;
        QTest::newRow("empty password") << true << u"Manager"_s << QString() << false;
        // init() also runs before each data row, so no sign-in is left over from the rows above.
        QTest::newRow("nothing stored") << false << u"Manager"_s << secretPassword << false;
    }
    void offlineSignIn()
    {
        QFETCH(bool, stored);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const CredentialsLocalService store(m_db.get());
        if (stored)
            QVERIFY(apiResultHasNoError(QCoro::waitFor(store.saveCredential(signedIn(u"Manager"_s)))));
        Credential typed;
        typed.username = username;
        typed.password = password;
        const auto result = QCoro::waitFor(store.offlineSignIn(typed));
        QCOMPARE(apiResultHasNoError(result), accepted);
        if (accepted) {
            // The typed credential carries no token, so this role can only come from the saved
            // one.
            QCOMPARE(result.data()->role, u"ADMIN"_s);
        } else {
            // All refusals share one text, so the answer does not reveal whether the name, the
            // password or the stored row was the cause.
            QCOMPARE(result.errorText(), u"offline connect faild"_s);
        }
    }

    // The digests leave the global pool to the painter, which fills large areas on its threads
    // and waits for them: with the pool's only thread held, as on one core, a sign-in's digest
    // and an offline sign-in's check still end.
    void digestsLeaveTheGlobalPoolFree()
    {
        QThreadPool &global = *QThreadPool::globalInstance();
        const int threads = global.maxThreadCount();
        global.setMaxThreadCount(1);
        QSemaphore go;
        // Occupies the pool's single thread until go is released; work queued on this pool would
        // never start, and the waits below would time out.
        global.start([&go] { go.acquire(); });
        const CredentialsLocalService store(m_db.get());
        // Shared ownership keeps the targets alive for a callback that runs late. An empty
        // optional means not finished, which differs from finished with false.
        const auto saved = std::make_shared<std::optional<bool>>();
        const auto accepted = std::make_shared<std::optional<bool>>();
        bool checked = false;
        // The tasks work on the store: a failed check lets the pool go and waits for them.
        const auto release = qScopeGuard([&] {
            // The held thread is released first, or waitForDone() would never return.
            go.release();
            // checked keeps the guard from waiting thirty seconds for a second answer when that
            // task was never started.
            [[maybe_unused]] const bool over = QTest::qWaitFor(
                [&] { return saved->has_value() && (!checked || accepted->has_value()); }, 30'000);
            global.waitForDone();
            global.setMaxThreadCount(threads);
        });
        QCoro::Task<> saving = store.saveCredential(signedIn(u"Manager"_s))
                                   .then([saved](const ApiResult<Credential> &r) {
                                       *saved = apiResultHasNoError(r);
                                   });
        // Runs the event loop with a time limit, so a stuck digest fails the check instead of
        // hanging the test.
        QTRY_VERIFY(saved->has_value());
        QVERIFY(**saved);
        Credential typed;
        typed.username = u"Manager"_s;
        typed.password = secretPassword;
        checked = true;
        QCoro::Task<> checking = store.offlineSignIn(typed).then(
            [accepted](const ApiResult<Token> &r) { *accepted = apiResultHasNoError(r); });
        QTRY_VERIFY(accepted->has_value());
        QVERIFY(**accepted);
    }

    void credentialInfoReadsAnObject()
    {
        Credential c = signedIn(u"u"_s);
        c.info = {};
        Collection<Credential> rows(*m_db, u"Credential");
        // Written through the collection, past the store and its hashing, since only the info and
        // token columns matter here.
        m_db->write([&] { rows.put(c); });
        QCOMPARE(rows.get(0)->info, QJsonObject());
        m_db->connection().exec(u"UPDATE Credential SET info = '[1,2]'"_s);
        QCOMPARE(rows.get(0)->info, QJsonObject());
        m_db->connection().exec(u"UPDATE Credential SET info = NULL, token = NULL"_s);
        QCOMPARE(rows.get(0)->info, QJsonObject());
        QCOMPARE(rows.get(0)->token, Token {});
        m_db->connection().exec(u"UPDATE Credential SET info = '{bad'"_s);
        // An array or NULL reads as an empty object, but text that is not JSON makes the read
        // fail.
        QVERIFY(!apiResultHasNoError(CredentialsLocalService(m_db.get()).get(0)));
    }
};

// Provides the event loop the waits depend on without needing a display.
QTEST_GUILESS_MAIN(TestUserStores)
#include "test_user_stores.moc"
