/*
 * Checks the copying of a local database into a backup file and the emptying of its collections,
 * which goes ahead only after such a copy has been written. Each test starts from a fresh folder
 * with two rows in one collection and one in another, and the expected counts build on those
 * numbers. The time is passed in, so file names can be compared as fixed text. Written copies are
 * opened as databases of their own and queried, which shows what was saved at that moment and not
 * what the live database holds later.
 */
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "localdb/backup.h"
#include "localdb/collection.h"
#include "localdb/local_store.h"
#include "platform/log/logger.h"
#include "test_rows.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kv;
using namespace Qt::StringLiterals;
using test::Row;

class TestBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened anew by init() and closed by cleanup(), so that the folder can be deleted without an
    // open file in it.
    std::unique_ptr<LocalDatabase> m_db;
    const QDateTime m_clock {QDate(2025, 3, 7), QTime(14, 5, 9)};

    // The two collections differ in one respect that matters here: marked rows in QueuedRows wait
    // to be sent and must be confirmed before clearing, while marks in TestRows count for nothing.
    LocalStore<Row> rows() { return LocalStore<Row>(u"TestRows"_s, m_db.get()); }
    LocalStore<Row> queued() { return LocalStore<Row>(u"QueuedRows"_s, m_db.get()); }
    QString backups() { return QDir(m_dir.path()).filePath(u"backups"_s); }
    // The log history belongs to the whole process and grows across tests, so only the difference
    // before and after a call means anything.
    qsizetype errorsLogged() { return AppLogger::instance().history().size(); }

    // Preferences of their own, with every cache mark away from 0.
    QTemporaryDir m_prefs;
    // The marks are set to values other than 0, so that a reset shows after a clearing and its
    // absence shows after one that was stopped.
    AppSettings markedSettings()
    {
        AppSettings settings = loadPreferencesSafely(m_prefs.path());
        settings.setCustomerLastCacheDate(m_clock);
        settings.setProductLastCacheDate(m_clock);
        settings.writeInt(u"transLastCacheId"_s, 42);
        return settings;
    }

private Q_SLOTS:
    // With a mask of 0 no permission bit is removed by the system, so the mode checks see only
    // what the backup code itself sets.
    void initTestCase()
    {
        // The folder's mode must not depend on the umask of whoever runs the tests.
        ::umask(0);
    }

    // The database is closed before its folder is deleted, and the folder is made again before the
    // database opens in it. Deleting the whole folder also removes the backups of the test before.
    void init()
    {
        m_db.reset();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_db = std::make_unique<LocalDatabase>(
            m_dir.path(),
            QList<CollectionInfo> {describe(test::rowSchema()), describe(test::queuedRowSchema())});
        rows().save({Row {.id = 1}, Row {.id = 2}});
        queued().save({Row {.id = 3}});
    }
    void cleanup() { m_db.reset(); }

    // The name begins with the last four characters of the given name, less those unfit for a file
    // name. The date follows as year, two-digit day and month without a leading zero, so 7 March
    // 2025 gives 2025-07-3.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("fileName");
        const QDateTime march(QDate(2025, 3, 7), QTime(14, 5, 9));
        QTest::newRow("server on port 3000")
            << u"http://127.0.0.1:3000"_s << march << u"3000--2025-07-3--14-05-09.bak"_s;
        QTest::newRow("day before month")
            << u"7197"_s << QDateTime(QDate(2025, 11, 5), QTime(9, 3, 4))
            << u"7197--2025-05-11--09-03-04.bak"_s;
        // The last four characters are "a/..", and only "a" is left. They are cut off first and
        // cleaned afterwards; the other way round more of the address would remain.
        QTest::newRow("separators and dots are dropped")
            << u"http://host/a/.."_s << march << u"a--2025-07-3--14-05-09.bak"_s;
        // The last four characters are a colon, a backslash, "_" and "-". The first two are
        // dropped, and "_-" joined to the "--" before the date gives "_---".
        QTest::newRow("a colon and a backslash")
            << u"x:\\_-"_s << march << u"_---2025-07-3--14-05-09.bak"_s;
        // With fewer than four characters there is no file name, and backupLocalDatabase() then
        // fails. The tests below use "abc" to force that failure.
        QTest::newRow("three characters are too few") << u"abc"_s << march << QString();
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, time);
        QFETCH(QString, fileName);
        QCOMPARE(backupFileName(name, time), fileName);
    }

    void backupIsAWholeOwnerOnlyCopy()
    {
        const BackupOutcome outcome
            = backupLocalDatabase(*m_db, u"http://127.0.0.1:3000"_s, backups(), m_clock);
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(QFileInfo(outcome.path).fileName(), u"3000--2025-07-3--14-05-09.bak"_s);
        // The copy is the only file in the folder, so nothing temporary may be left beside it.
        QCOMPARE(QDir(backups()).entryList(QDir::Files),
                 QStringList {u"3000--2025-07-3--14-05-09.bak"_s});
        const auto p = QFile::permissions(outcome.path);
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        SqliteDatabase copy(outcome.path, SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(copy.queryText(u"PRAGMA integrity_check"_s), u"ok"_s);
        QCOMPARE(copy.queryText(u"SELECT count(*) FROM TestRows"_s), u"2"_s);
        // The folder is the owner's alone, whatever the umask.
        const auto folder = QFile::permissions(backups());
        QVERIFY(!(folder
                  & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::WriteGroup
                     | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOther)));
    }

    // Two backups in one second (a clearing right after an exit's backup, the hour the clocks
    // go back) are two files: the later never replaces the earlier.
    void backupsOfTheSameSecondAreKeptApart()
    {
        const BackupOutcome first
            = backupLocalDatabase(*m_db, u"http://127.0.0.1:3000"_s, backups(), m_clock);
        // The added row tells the copies apart: the first must still hold 2 rows and the second 3.
        rows().save({Row {.id = 9}});
        const BackupOutcome second
            = backupLocalDatabase(*m_db, u"http://127.0.0.1:3000"_s, backups(), m_clock);
        const BackupOutcome third
            = backupLocalDatabase(*m_db, u"http://127.0.0.1:3000"_s, backups(), m_clock);
        QVERIFY(first.written && second.written && third.written);
        // The first file keeps the plain name and later ones get -2 and -3. The plain one is
        // listed last because "-" sorts before ".".
        QCOMPARE(QDir(backups()).entryList(QDir::Files, QDir::Name),
                 (QStringList {u"3000--2025-07-3--14-05-09-2.bak"_s,
                               u"3000--2025-07-3--14-05-09-3.bak"_s,
                               u"3000--2025-07-3--14-05-09.bak"_s}));
        SqliteDatabase earlier(first.path, SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(earlier.queryText(u"SELECT count(*) FROM TestRows"_s), u"2"_s);
        SqliteDatabase later(second.path, SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(later.queryText(u"SELECT count(*) FROM TestRows"_s), u"3"_s);
    }

    // Without a folder argument the copy goes to "backup" next to the program, outside the
    // temporary folder. It is removed at the start, so that the call has to create it, and again
    // at the end because nothing else would clean it up.
    void defaultFolderIsCreatedBesideTheExecutable()
    {
        QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(u"backup"_s));
        folder.removeRecursively();
        const BackupOutcome outcome = backupLocalDatabase(*m_db, u"7197"_s, std::nullopt, m_clock);
        QVERIFY(outcome.written);
        QCOMPARE(QFileInfo(outcome.path).absolutePath(), folder.absolutePath());
        QVERIFY(QFileInfo(outcome.path).fileName().startsWith(u"7197--"_s));
        folder.removeRecursively();
    }

    void failedBackupIsReportedAndLogged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("name too short") << u"abc"_s << false;
        QTest::newRow("folder cannot be made") << u"7197"_s << true;
    }
    void failedBackupIsReportedAndLogged()
    {
        QFETCH(QString, name);
        QFETCH(bool, folderIsAFile);
        QString folder = backups();
        // A folder cannot be created below a regular file, whoever runs the test, so this makes
        // the failure certain.
        if (folderIsAFile) {
            QFile file(QDir(m_dir.path()).filePath(u"plain"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            folder = file.fileName() + u"/inside"_s;
        }
        const qsizetype before = errorsLogged();
        const BackupOutcome outcome = backupLocalDatabase(*m_db, name, folder, m_clock);
        QVERIFY(!outcome.written);
        QVERIFY(!outcome.error.isEmpty());
        // One failure makes exactly one log entry, and the caller also gets the error text.
        // Nothing may be left in the backup folder, if it was created at all.
        QCOMPARE(errorsLogged(), before + 1);
        QVERIFY(!QDir(backups()).exists() || QDir(backups()).isEmpty());
    }

    // No one is asked here, and the clearing still goes ahead, because the rows from init() are
    // not waiting to be sent.
    void clearingEmptiesEveryCollectionAfterABackup()
    {
        AppSettings settings = markedSettings();
        const ClearResult result
            = clearLocalDatabase(*m_db, u"7197"_s, &settings, {}, backups(), m_clock);
        QCOMPARE(result.outcome, ClearOutcome::Cleared);
        QVERIFY(result.backup.written);
        QCOMPARE(rows().count(), 0);
        QCOMPARE(queued().count(), 0);
        // The caches start over: every mark back to 0.
        QCOMPARE(settings.readInt(u"customerLastCacheDate"_s, -1), 0);
        // The fallback of -1 makes a missing entry fail the check, so the mark must really be
        // stored as 0.
        QCOMPARE(settings.readInt(u"productLastCacheDate"_s, -1), 0);
        QCOMPARE(settings.readInt(u"transLastCacheId"_s, -1), 0);
        // The copy still has both rows, so it was made before the collections were emptied.
        SqliteDatabase copy(result.backup.path, SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(copy.queryText(u"SELECT count(*) FROM TestRows"_s), u"2"_s);
    }

    // The name is too short for a backup, so the clearing must stop before it touches anything:
    // rows and cache marks keep their values.
    void clearingStopsWhenTheBackupFails()
    {
        AppSettings settings = markedSettings();
        const ClearResult result
            = clearLocalDatabase(*m_db, u"abc"_s, &settings, {}, backups(), m_clock);
        QCOMPARE(result.outcome, ClearOutcome::BackupFailed);
        QCOMPARE(rows().count(), 2);
        QVERIFY(settings.readInt(u"productLastCacheDate"_s, 0) > 0);
        QCOMPARE(settings.readInt(u"transLastCacheId"_s, 0), 42);
    }

    void clearingAsksBeforeDroppingRowsWaitingToBeSent_data()
    {
        QTest::addColumn<int>("answer"); // -1: nobody to ask
        QTest::addColumn<ClearOutcome>("outcome");
        QTest::newRow("confirmed") << 1 << ClearOutcome::Cleared;
        QTest::newRow("declined") << 0 << ClearOutcome::NotConfirmed;
        QTest::newRow("nobody asked") << -1 << ClearOutcome::NotConfirmed;
    }
    // Two of the three rows in QueuedRows are marked, 4 as Added and 5 as Deleted, so the question
    // must mention 2. Row 3 has no mark, and row 6 is in the collection that is not sent.
    void clearingAsksBeforeDroppingRowsWaitingToBeSent()
    {
        QFETCH(int, answer);
        QFETCH(ClearOutcome, outcome);
        queued().add(Row {.id = 4, .syncFlag = SyncFlag::Added});
        queued().add(Row {.id = 5, .syncFlag = SyncFlag::Deleted});
        rows().add(Row {.id = 6, .syncFlag = SyncFlag::Updated}); // never sent: asks nothing
        qint64 asked = -1;
        // Left empty for an answer of -1. Rows that wait with nobody to ask count as a refusal,
        // not as consent.
        std::function<bool(qint64)> confirm;
        if (answer >= 0)
            confirm = [&](qint64 waiting) {
                asked = waiting;
                return answer == 1;
            };
        const ClearResult result
            = clearLocalDatabase(*m_db, u"7197"_s, {}, confirm, backups(), m_clock);
        QCOMPARE(result.outcome, outcome);
        if (answer >= 0)
            QCOMPARE(asked, 2);
        // After a refusal all three rows are still there, the unmarked one included.
        QCOMPARE(queued().count(), outcome == ClearOutcome::Cleared ? 0 : 3);
        // The question comes before the backup, so a refusal leaves no backup folder behind.
        QCOMPARE(QDir(backups()).exists(), outcome == ClearOutcome::Cleared);
    }
};

// The default backup folder is found through applicationDirPath(), which needs the
// QCoreApplication this macro creates.
QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
