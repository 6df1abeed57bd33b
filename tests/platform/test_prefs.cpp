/*
 * Checks a key-value store kept in a JSON file, using its public calls and looking at the file
 * itself. Tests work in a fresh temporary folder, change a store opened there and mostly open a
 * second store on the same path to learn what was saved. Inode numbers, permissions and raw bytes
 * show what a second store cannot. A path inside a folder that does not exist stands in for a disk
 * that refuses writes.
 */
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// A failed QVERIFY normally returns from this helper only, so the calling test goes on after the
// failure is recorded. The data is flushed and the file closed when `file` goes out of scope, so a
// store may be opened right after the call.
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Which file is at the path: a save replaces it by a new one.
ino_t fileIdentity(const QString &path)
{
    struct stat info {};
    // 0 means the path could not be examined, so two failed calls would compare as equal.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

class TestPrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Replacing m_dir removes the
    // previous folder, so no test finds another's file, and m_path names a file that does not
    // exist yet.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"prefs.json"_s);
    }

    // A missing file is no error, and opening alone must not create it.
    void missingFileGivesEmptyStore()
    {
        auto store = PreferencesStore::open(m_path);
        QVERIFY(store);
        QVERIFY(store->keys().isEmpty());
        QVERIFY(!QFile::exists(m_path));
    }

    void valuesSurviveReopening()
    {
        auto store = PreferencesStore::open(m_path);
        QVERIFY(store->setBool(u"b"_s, true));
        QVERIFY(store->setInt(u"colour"_s, 4280391411LL));
        // 2^62 + 1 needs 63 bits, while a double holds 53: passing through one would give back
        // 2^62. The colour above, 4280391411, is past the signed 32-bit limit of 2147483647.
        QVERIFY(store->setInt(u"big"_s, (1LL << 62) + 1));
        QVERIFY(store->setDouble(u"scale"_s, 1.1));
        QVERIFY(store->setString(u"name"_s, u"فروشگاه"_s));

        // The first store is still alive and was not flushed, so this open also shows that
        // accepted changes are visible to a second store.
        auto again = PreferencesStore::open(m_path);
        QVERIFY(again);
        QCOMPARE(again->getBool(u"b"_s), std::optional<bool>(true));
        QCOMPARE(again->getInt(u"colour"_s), std::optional<qint64>(4280391411LL));
        QCOMPARE(again->getInt(u"big"_s), std::optional<qint64>((1LL << 62) + 1));
        QCOMPARE(again->getDouble(u"scale"_s), std::optional<double>(1.1));
        QCOMPARE(again->getString(u"name"_s), std::optional<QString>(u"فروشگاه"_s));
    }

    void wrongTypeReadsAsAbsent()
    {
        // Types are not converted: 1 is no bool, "7" is not parsed and 2.5 is not cut to 2. A
        // number without a fraction is the exception, as 3.0 reads both as the integer 3 and as a
        // double.
        writeRaw(m_path, "{\"b\": 1, \"i\": \"7\", \"r\": 2.5, \"s\": true, \"whole\": 3.0}");
        auto store = PreferencesStore::open(m_path);
        QVERIFY(store);
        QCOMPARE(store->getBool(u"b"_s), std::nullopt);
        QCOMPARE(store->getInt(u"i"_s), std::nullopt);
        QCOMPARE(store->getInt(u"r"_s), std::nullopt);
        QCOMPARE(store->getString(u"s"_s), std::nullopt);
        QCOMPARE(store->getInt(u"whole"_s), std::optional<qint64>(3));
        QCOMPARE(store->getDouble(u"whole"_s), std::optional<double>(3.0));
        QCOMPARE(store->getBool(u"missing"_s), std::nullopt);
    }

    void unreadableFileFails_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << QByteArray("{\"server\": \"http://x\", \"dark");
        // Valid JSON, but the top level has to be an object because values are looked up by key.
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("garbage") << QByteArray("\x01\x02 nonsense");
    }

    void unreadableFileFails()
    {
        QFETCH(QByteArray, content);
        writeRaw(m_path, content);
        QString error;
        // Unlike a missing file, content that cannot be read gives no store, and the reason comes
        // back through the second argument.
        QVERIFY(!PreferencesStore::open(m_path, &error));
        QVERIFY(!error.isEmpty());
    }

    void removeAndClear()
    {
        auto store = PreferencesStore::open(m_path);
        store->setInt(u"a"_s, 1);
        store->setInt(u"b"_s, 2);
        QVERIFY(store->remove(u"a"_s));
        // Each look opens the file anew, so the key must be gone from what is saved and not just
        // from the memory of `store`.
        QCOMPARE(PreferencesStore::open(m_path)->keys(), QStringList {u"b"_s});
        QVERIFY(store->clear());
        QVERIFY(PreferencesStore::open(m_path)->keys().isEmpty());
    }

    void createEmptyReplacesFileOnFirstChange()
    {
        // open would refuse this content; createEmpty starts without keys regardless, and the
        // first change puts a valid file in its place.
        writeRaw(m_path, "{broken");
        auto store = PreferencesStore::createEmpty(m_path);
        QVERIFY(store->keys().isEmpty());
        QVERIFY(store->setBool(u"darkMode"_s, true));
        auto again = PreferencesStore::open(m_path);
        QVERIFY(again);
        QCOMPARE(again->keys(), QStringList {u"darkMode"_s});
    }

    void fileIsOwnerOnly()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a Unix notion");
#endif
        auto store = PreferencesStore::open(m_path);
        QVERIFY(store->setString(u"server"_s, u"http://shop"_s));
        // The permissions are read from the disk, so the write, done on another thread, has to be
        // finished first.
        QVERIFY(store->flush());
        const auto perms = QFile::permissions(m_path);
        QVERIFY(perms & QFileDevice::ReadOwner);
        QVERIFY(perms & QFileDevice::WriteOwner);
        QVERIFY(!(perms
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther)));
    }

    void failedWriteKeepsValueInMemory()
    {
        auto store = PreferencesStore::open(m_dir->filePath(u"no/such/folder/prefs.json"_s));
        QVERIFY(store);
        // The result is not checked, since the write may still be under way when the call returns.
        // flush waits for it and reports the failure; after that setInt returns false too, yet the
        // 6 is kept.
        store->setInt(u"a"_s, 5);
        QVERIFY(!store->flush());
        QVERIFY(!store->setInt(u"a"_s, 6));
        QCOMPARE(store->getInt(u"a"_s), std::optional<qint64>(6));
    }

    // The caller does not wait for the disk: the file is written on another thread, which
    // the failure's log line comes from.
    void writeLeavesTheCallersThread()
    {
        const QString path = m_dir->filePath(u"no/such/folder/prefs.json"_s);
        QThread *loggedOn = nullptr;
        // The direct connection runs the lambda on the thread that emits the entry. A queued one
        // would bring it to the test's own thread and the last check would fail. The path filter
        // skips unrelated log lines.
        const QMetaObject::Connection watch = connect(
            &AppLogger::instance(), &AppLogger::entryAdded, this,
            [&](const LogEntry &entry) {
                if (entry.message.contains(path))
                    loggedOn = QThread::currentThread();
            },
            Qt::DirectConnection);
        auto store = PreferencesStore::open(path);
        store->setInt(u"a"_s, 5);
        // Waiting here ensures the failure has been logged before loggedOn is read.
        store->flush();
        // The lambda refers to locals of this function, so it must not stay connected to the
        // shared logger after the return.
        disconnect(watch);
        QVERIFY(loggedOn);
        QVERIFY(loggedOn != QThread::currentThread());
    }

    // Changes faster than the disk: the file ends with the last of them, also when the store
    // goes without a flush, and a store opened on the file meanwhile reads them.
    void lastChangeWins()
    {
        auto store = PreferencesStore::open(m_path);
        for (int i = 1; i <= 200; ++i)
            store->setInt(u"n"_s, i);
        store->setString(u"last"_s, u"z"_s);
        QCOMPARE(PreferencesStore::open(m_path)->getInt(u"n"_s), std::optional<qint64>(200));
        store->setInt(u"n"_s, 201);
        // 201 has not been flushed, so destroying the store has to bring it to the file.
        store.reset();
        const auto again = PreferencesStore::open(m_path);
        QCOMPARE(again->getInt(u"n"_s), std::optional<qint64>(201));
        QCOMPARE(again->getString(u"last"_s), std::optional<QString>(u"z"_s));
    }

    // Setting the value a key holds already leaves the file alone; another value, a new key,
    // or a store that could not save before, writes it.
    void sameValueIsNotWrittenAgain()
    {
        writeRaw(m_path, "{\"mode\": 4, \"name\": \"فروشگاه\", \"on\": true}");
        auto store = PreferencesStore::open(m_path);
        // Taken before the three equal changes; had one of them caused a save, the file would be a
        // new one with another inode.
        const ino_t read = fileIdentity(m_path);
        QVERIFY(store->setInt(u"mode"_s, 4));
        QVERIFY(store->setString(u"name"_s, u"فروشگاه"_s));
        QVERIFY(store->setBool(u"on"_s, true));
        QVERIFY(store->flush());
        QCOMPARE(fileIdentity(m_path), read);
        QVERIFY(store->setInt(u"mode"_s, 5));
        QVERIFY(store->flush());
        const ino_t saved = fileIdentity(m_path);
        QVERIFY(saved != read);
        // An absent key is not the same as one holding 0, so this must be written.
        QVERIFY(store->setInt(u"other"_s, 0));
        QVERIFY(store->flush());
        QVERIFY(fileIdentity(m_path) != saved);
        QCOMPARE(PreferencesStore::open(m_path)->getInt(u"mode"_s), std::optional<qint64>(5));

        // After a failed write the same value is no longer taken as written.
        auto failing = PreferencesStore::open(m_dir->filePath(u"no/such/folder/prefs.json"_s));
        failing->setInt(u"a"_s, 5);
        QVERIFY(!failing->flush());
        // Memory already holds 5, but it never reached the disk. Skipping the write as unchanged
        // would wrongly report success.
        QVERIFY(!failing->setInt(u"a"_s, 5));
        QVERIFY(!failing->flush());
    }

    void writePrivateFileReplacesWhole()
    {
        // 43 characters against 3: writing over the old bytes without replacing the file would
        // leave a tail behind.
        writeRaw(m_path, "old content that is longer than the new one");
        QVERIFY(writePrivateFile(m_path, "new"));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        // Nothing is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {u"prefs.json"_s});
    }

private:
    // Owns the folder, which is deleted along with its content when the pointer is replaced or
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Supplies a main with a QCoreApplication and no GUI. The moc include after it is needed because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPrefs)
#include "test_prefs.moc"
