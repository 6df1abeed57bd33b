/*
 * Runs a thin C++ layer over SQLite against real database files in a temporary folder: binding and
 * reading values, transactions tied to a scope, errors thrown as SqliteError, and file modes. Two
 * helpers that sync a file and move it over another are tested at the end.
 */
#include "platform/sqlite/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

class TestSqlite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder is shared by all tests of the class, so each uses file names of its own.
    QString path(const QString &name) { return QDir(m_dir.path()).filePath(name); }

private Q_SLOTS:
    void boundValuesStayValues()
    {
        SqliteDatabase db(path(u"a.sqlite"_s));
        db.exec(u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL)"_s);
        SqliteStatement insert = db.prepare(u"INSERT INTO t VALUES (?, ?, ?)"_s);
        // Pasted into the SQL text this would close the string and drop the table. Bound, it must
        // come back character for character.
        const QString hostile = u"x'); DROP TABLE t; -- فارسی"_s;
        // Parameters are counted from 1, while the columns read below are counted from 0.
        insert.bindInt64(1, std::numeric_limits<qint64>::min());
        insert.bindText(2, hostile);
        insert.bindDouble(3, 2.5);
        insert.run();
        // SQLite refuses new bindings on a statement that has been run and not reset.
        insert.reset();
        insert.bindInt64(1, 2);
        insert.bindNull(2);
        insert.bindDouble(3, std::nan(""));
        insert.run();
        SqliteStatement select = db.prepare(u"SELECT id, name, amount FROM t ORDER BY id"_s);
        QVERIFY(select.step());
        QCOMPARE(select.columnInt64(0), std::numeric_limits<qint64>::min());
        QCOMPARE(select.columnText(1), hostile);
        QCOMPARE(select.columnDouble(2), 2.5);
        QVERIFY(select.step());
        QVERIFY(select.isNull(1));
        QVERIFY(select.isNull(2)); // SQLite keeps NaN as NULL
        QVERIFY(!select.step());
    }

    void transactionRollsBackUnlessCommitted()
    {
        SqliteDatabase db(path(u"b.sqlite"_s));
        db.exec(u"CREATE TABLE t (id INTEGER PRIMARY KEY)"_s);
        {
            // Leaving the scope without commit undoes the insert, hence the count of 0 below.
            SqliteTransaction transaction(db);
            db.exec(u"INSERT INTO t VALUES (1)"_s);
        }
        QCOMPARE(db.queryText(u"SELECT count(*) FROM t"_s), u"0"_s);
        {
            SqliteTransaction transaction(db);
            db.exec(u"INSERT INTO t VALUES (2)"_s);
            transaction.commit();
        }
        QCOMPARE(db.queryText(u"SELECT count(*) FROM t"_s), u"1"_s);
        QVERIFY(!db.inTransaction());
    }

    void errorsThrow()
    {
        SqliteDatabase db(path(u"c.sqlite"_s));
        QVERIFY_THROWS_EXCEPTION(SqliteError, db.exec(u"SELEKT 1"_s));
        QVERIFY_THROWS_EXCEPTION(SqliteError, db.prepare(u"SELECT * FROM missing"_s));
        db.exec(u"CREATE TABLE t (id INTEGER PRIMARY KEY)"_s);
        db.exec(u"INSERT INTO t VALUES (1)"_s);
        SqliteStatement again = db.prepare(u"INSERT INTO t VALUES (1)"_s);
        // Written out instead of using the macro because the message is examined: it must carry
        // SQLite's own reason, the broken uniqueness of the primary key.
        try {
            again.run();
            QFAIL("no error");
        } catch (const SqliteError &e) {
            QVERIFY(e.message().contains(u"UNIQUE"_s));
        }
        // SQLite creates a missing file but not a missing folder. In read-only mode, as in the
        // next check, it does not create the file either.
        QVERIFY_THROWS_EXCEPTION(SqliteError, SqliteDatabase(path(u"none/d.sqlite"_s)));
        QVERIFY_THROWS_EXCEPTION(
            SqliteError, SqliteDatabase(path(u"e.sqlite"_s), SqliteDatabase::Mode::ReadOnly));
    }

    void filesAreOwnerOnly()
    {
        const QString file = path(u"f.sqlite"_s);
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // Others may read the file beforehand, so opening must tighten the mode of an existing
        // file, not just create new ones with the right mode.
        QVERIFY(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ReadOther));
        SqliteDatabase db(file);
        db.exec(u"CREATE TABLE t (id INTEGER)"_s);
        // Qt also reports what the current user may do, in the User flags. They are masked out so
        // that the comparison is exact for owner, group and others.
        QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void replaceFileReplaces()
    {
        QFile a(path(u"g1"_s)), b(path(u"g2"_s));
        QVERIFY(a.open(QIODevice::WriteOnly) && a.write("new") == 3);
        QVERIFY(b.open(QIODevice::WriteOnly) && b.write("old") == 3);
        // Closing hands the buffered bytes to the system; before that, the sync and the move could
        // miss them.
        a.close();
        b.close();
        syncFileToDisk(a.fileName());
        replaceFile(a.fileName(), b.fileName());
        QVERIFY(!QFile::exists(a.fileName()));
        // Opening goes by name, so this reaches the file that was moved here.
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), "new");
    }
};

QTEST_GUILESS_MAIN(TestSqlite)
#include "test_sqlite.moc"
