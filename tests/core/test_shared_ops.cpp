/*
 * Checks small shared helpers: reading yes or no from text, looking up a named value in a list of
 * rows, taking the value name out of an enumeration's text form, building the GraphQL address,
 * storing the sign-in token and telling a sign-out apart. Some helpers work on the caller's own
 * types, so the test brings its own enumerations and row type. The address case works on settings
 * shared by the process and puts the old value back.
 */
#include "core/app_settings.h"
#include "core/app_settings_auth.h"
#include "core/shared_ops.h"
#include "platform/prefs/preferences_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <QTest>

using namespace Qt::StringLiterals;

namespace kv {
enum class SampleAuth { unauthenticated, unauthenticatedFromSignout, authenticated };
// A stand-in enumeration with the text form that the models print ("Kind.Value").
enum class SampleRole { NON, ADMIN };
// It stands in namespace kv beside SampleRole so that argument-dependent lookup finds it from
// inside enumValueName(), which was declared earlier. NON has no dot, so it takes the path where
// the whole text is the name.
QString enumText(SampleRole value)
{
    return value == SampleRole::ADMIN ? u"SampleRole.ADMIN"_s : u"NON"_s;
}
} // namespace kv

namespace {
// findInMap() reads name and value from whatever row type it is given.
struct Row
{
    QString name;
    QString value;
};
} // namespace

class TestSharedOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseYesNo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 nothing

        QTest::newRow("Yes") << u"Yes"_s << 1;
        QTest::newRow("yes") << u"yes"_s << 1;
        QTest::newRow("TRUE") << u"TRUE"_s << 1;
        QTest::newRow("No") << u"No"_s << 0;
        QTest::newRow("FALSE") << u"FALSE"_s << 0;
        QTest::newRow("false") << u"false"_s << 0;
        QTest::newRow("1") << u"1"_s << -1;
        QTest::newRow("0") << u"0"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("padded") << u" yes"_s << -1;
        QTest::newRow("y") << u"y"_s << -1;
    }
    void parseYesNo()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const std::optional<bool> got = kv::parseYesNo(text);
        // The three outcomes are folded into one int, since an absent answer must differ from a
        // false one: "No" gives 0, "1" gives -1.
        QCOMPARE(got.has_value() ? int(*got) : -1, expected);
    }

    void findInMap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first of two with the same name") << u"company_name"_s << u"Alpha"_s;
        QTest::newRow("single") << u"CurrencyDefualt"_s << u"1"_s;
        QTest::newRow("empty value is a value") << u"phone"_s << QString();
        QTest::newRow("missing gives default") << u"nothing"_s << u"dflt"_s;
        QTest::newRow("names are case-sensitive") << u"Company_name"_s << u"dflt"_s;
    }
    void findInMap()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // company_name stands twice so that the first row has to win, and phone has an empty
        // value, which must come back as it is and not as the default.
        const QList<Row> rows = {{u"company_name"_s, u"Alpha"_s},
                                 {u"CurrencyDefualt"_s, u"1"_s},
                                 {u"phone"_s, QString()},
                                 {u"company_name"_s, u"Beta"_s}};
        QCOMPARE(kv::findInMap(rows, name, u"dflt"_s), expected);
        QCOMPARE(kv::findInMap(QList<Row> {}, name, u"dflt"_s), u"dflt"_s);
    }

    void enumValueName_data()
    {
        QTest::addColumn<QString>("textForm");
        QTest::addColumn<QString>("expected");

        QTest::newRow("type and value") << u"AppRoles.ADMIN"_s << u"ADMIN"_s;
        QTest::newRow("last dot wins") << u"a.b.Added"_s << u"Added"_s;
        QTest::newRow("no dot") << u"roll8cm"_s << u"roll8cm"_s;
        QTest::newRow("trailing dot") << u"Kind."_s << QString();
    }
    void enumValueName()
    {
        QFETCH(QString, textForm);
        QFETCH(QString, expected);
        QCOMPARE(kv::enumValueName(QStringView(textForm)), expected);
    }

    void enumValueNameOfValue()
    {
        QCOMPARE(kv::enumValueName(kv::SampleRole::ADMIN), u"ADMIN"_s);
        QCOMPARE(kv::enumValueName(kv::SampleRole::NON), u"NON"_s);
    }

    void graphqlEndpoint()
    {
        const QString saved = kv::settingValues().serverUrl;
        kv::settingValues().serverUrl = u"http://10.0.0.5:4000"_s;
        QCOMPARE(kv::buildGraphqlEndpoint(), u"http://10.0.0.5:4000/graphql"_s);
        kv::settingValues().serverUrl = saved;
    }

    // The token is kept for the run and never reaches the preferences file.
    void tokenStaysOutOfPreferences()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.json"_s);
        auto store = kv::PreferencesStore::createEmpty(path);
        // The store already holds a token under the old key; saving the new one has to remove it.
        QVERIFY(store->setString(u"CurrentToken"_s, u"old-token"_s)); // an older version's
        kv::AuthPreferences auth(store);
        kv::saveAuthToken(auth, u"secret-token"_s);
        QCOMPARE(auth.token(), u"secret-token"_s);
        QVERIFY(!store->contains(u"CurrentToken"_s));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The search is case-sensitive, so it would find either token's text but not the key name,
        // which is spelled with a capital T; the key is checked through contains() above.
        QVERIFY(!file.readAll().contains("token"));
    }

    void signedOut()
    {
        // Only the state reached by signing out counts; merely not being signed in does not.
        QVERIFY(kv::isSignedOut(kv::SampleAuth::unauthenticatedFromSignout));
        QVERIFY(!kv::isSignedOut(kv::SampleAuth::unauthenticated));
        QVERIFY(!kv::isSignedOut(kv::SampleAuth::authenticated));
    }
};

QTEST_GUILESS_MAIN(TestSharedOps)
#include "test_shared_ops.moc"
