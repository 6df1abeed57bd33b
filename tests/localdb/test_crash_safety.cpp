/*
 * Starts a separate writer program, kills it while it works, then opens the folder it wrote to and
 * checks the database left there. The child reports its progress on standard output; waitForLine
 * reads that until a given word appears, and only then is the kill sent. checkFile opens the same
 * folder in this process, so it runs after waitForFinished has seen the child end. One test kills
 * at a reported point, the other at a random moment, repeated with a fresh folder each run.
 */
#include "localdb/collection.h"
#include "test_rows.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

// A writer process killed with SIGKILL in the middle of its transactions leaves a sound file
// holding whole transactions only.
class TestCrashSafety : public QObject
{
    Q_OBJECT

    static QString childPath()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(u"localdb_writer_child"_s);
    }

    // Lines that do not match are read and dropped. The wait ends with false after 120 seconds, or
    // sooner once the child has stopped and sends nothing more.
    static bool waitForLine(QProcess &child, const QByteArray &start, QByteArray *line = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 120'000) {
            while (child.canReadLine()) {
                const QByteArray l = child.readLine().trimmed();
                if (l.startsWith(start)) {
                    if (line)
                        *line = l;
                    return true;
                }
            }
            if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // A failed QCOMPARE returns from this helper only, leaving *rowCount untouched. Callers
    // therefore start at -1, which fails their own comparison too.
    static void checkFile(const QString &folder, qint64 *rowCount)
    {
        LocalDatabase db(folder, {describe(test::rowSchema())});
        QCOMPARE(db.connection().queryText(u"PRAGMA integrity_check"_s), u"ok"_s);
        *rowCount = Collection<test::Row>(db, u"TestRows").count();
    }

private Q_SLOTS:
    void killedInsideTheTransactionLeavesNoRow()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(childPath(), {dir.path(), u"hold"_s});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY(waitForLine(child, "half"));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        qint64 rows = -1;
        checkFile(dir.path(), &rows);
        QCOMPARE(rows, 0);
    }

    void killedAtAnyMomentKeepsWholeTransactions()
    {
        for (int run = 0; run < 3; ++run) {
            QTemporaryDir dir;
            QProcess child;
            child.start(childPath(), {dir.path(), u"loop"_s});
            QVERIFY(child.waitForStarted());
            QByteArray line;
            QVERIFY(waitForLine(child, "committed", &line));
            // A random moment to kill at, the point of the test: a fixed wait is the tool here.
            QTest::qWait(int(QRandomGenerator::global()->bounded(20, 400)));
            child.kill();
            QVERIFY(child.waitForFinished());
            // Every commit the writer reported is there, and nothing of an unfinished one.
            for (const QByteArray &l : child.readAll().split('\n')) {
                if (l.startsWith("committed"))
                    line = l.trimmed();
            }
            // "committed" has nine letters, so mid(10) skips the word and one separator:
            // "committed 3" gives 3.
            const qint64 reported = line.mid(10).toLongLong();
            qint64 rows = -1;
            checkFile(dir.path(), &rows);
            QCOMPARE(rows % 10'000, 0);
            // More rows than reported are allowed, since the kill can fall between a commit and
            // its report: 3 reported and 40,000 rows pass.
            QVERIFY2(rows >= reported * 10'000,
                     qPrintable(u"%1 rows, %2 commits"_s.arg(rows).arg(reported)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
