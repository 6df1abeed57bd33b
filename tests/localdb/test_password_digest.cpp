// The offline sign-in's password digest: salted and slow, checked exactly.

#include "localdb/stores/user_stores.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestPasswordDigest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesOnlyTheExactPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << u"Kelvoran-۱۲۳ pass"_s << true;
        QTest::newRow("other case") << u"kelvoran-۱۲۳ pass"_s << false;
        QTest::newRow("Latin digits for Persian ones") << u"Kelvoran-123 pass"_s << false;
        QTest::newRow("trailing blank") << u"Kelvoran-۱۲۳ pass "_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void matchesOnlyTheExactPassword()
    {
        QFETCH(QString, typed);
        const QString digest = passwordDigest(u"Kelvoran-۱۲۳ pass"_s);
        QVERIFY(digest.startsWith(u"$argon2id$"_s));
        QTEST(passwordMatches(digest, typed), "matches");
    }

    // Two digests of one password differ (a salt of their own), and neither holds the
    // password or its bare SHA-256.
    void digestsAreSalted()
    {
        const QString password = u"secret-42"_s;
        const QString a = passwordDigest(password);
        const QString b = passwordDigest(password);
        QVERIFY(a != b);
        QVERIFY(passwordMatches(a, password));
        QVERIFY(passwordMatches(b, password));
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
        QVERIFY(!a.contains(password));
        QVERIFY(!a.contains(sha));
        // A digest an older version stored (bare SHA-256) no longer lets anyone in.
        QVERIFY(!passwordMatches(sha, password));
        QVERIFY(!passwordMatches(QString(), QString()));
        QVERIFY(!passwordMatches(a.left(a.size() - 4), password));
    }
};

QTEST_GUILESS_MAIN(TestPasswordDigest)
#include "test_password_digest.moc"
