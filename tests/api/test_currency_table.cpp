// The currency values of a session against the development server: what every sign-in loads,
// the all-or-nothing swap when the list lacks the default currency or is refused, and the
// currency records as the server's names make them.

#include "../support/peer_credential.h"
#include "../support/peer_server.h"

#include "api/access_rights.h"
#include "api/currency_table.h"
#include "api/error_decoding.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "core/app_settings.h"
#include "core/app_settings_auth.h"
#include "core/app_settings_file.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "localdb/local_database.h"
#include "models/connection_state.h"
#include "models/market.h"
#include "widgets/currency_fields.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Makes one currency as the server lists it. The third field is derived from the id, so id 2 gives
// C2. The key golobalName is spelled this way on purpose of the match with the server's field and
// must not be tidied here alone.
QJsonObject currencyRow(qint64 id, const QString &name)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"golobalName"_s, u"C%1"_s.arg(id)}};
}

// Keeps the table's own order, so a comparison with a literal list checks the order as well as the
// members.
QList<qint64> tableIds()
{
    QList<qint64> ids;
    for (const Currency &c : currencyTable().list())
        ids.append(c.id);
    return ids;
}
} // namespace

class TestCurrencyTable : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    // Holds both the preferences and the local database of the run. The folder goes when this
    // member is destroyed, which is why cleanupTestCase closes the database first.
    QTemporaryDir m_dir;
    // The sign-in services hold a raw pointer to this object, so it has to stay alive and
    // unreplaced for as long as tests sign in.
    std::unique_ptr<AppSettings> m_settings;

    // Replaces the list the server holds rather than adding to it: failures() serves three rows,
    // then two, and later finds exactly the ids 1 and 2.
    void serveCurrencies(const QList<QJsonObject> &rows) const
    {
        QJsonArray list;
        for (const QJsonObject &r : rows)
            list.append(r);
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"currencies"_s, list}}}});
    }

    // Runs the whole sign-in coroutine to its end on a nested event loop. The currency load is
    // part of it, through the loader set in initTestCase, so a test can read the table as soon as
    // this returns.
    ApiResult<Token> signInAsManager() const
    {
        return QCoro::waitFor(
            signIn(test::peerCredential(m_peer, u"manager"_s, u"manager-pass-26"_s)));
    }

    // What the sign-in page shows of a result.
    static QString shownReason(const ApiResult<Token> &result) { return errorMessageOf(result); }

private Q_SLOTS:
    // The server must be up before a credential for it can be made. The services are shared by the
    // whole process, so wiring them once here serves all the tests.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        m_settings = std::make_unique<AppSettings>(loadPreferencesSafely(m_dir.path()));
        storeAuthPreferences(m_settings->storePtr());
        openLocalDatabase(m_dir.path());
        SignInServices &services = signInServices();
        services.settings = m_settings.get();
        // Reports success without touching the database, so a sign-in here does not depend on a
        // real clearing.
        services.clearLocalDatabase = [](const QString &) { return true; };
        services.loadCurrencies = [](QCoro::Task<qint64> id) {
            // A QCoro task can be moved but not copied, hence the move into the loader.
            return loadCurrencyTable(std::move(id));
        };
    }

    void cleanupTestCase() { closeLocalDatabase(); }

    // Session, user, connection state and currency values are shared by the process, so they are
    // put back before each test. Without this a test could pass on the currencies its predecessor
    // loaded.
    void init()
    {
        QVERIFY(selectLanguageProfile(u"en"_s));
        QVERIFY(loadLocalizedTexts(u"en"_s));
        m_peer.reset();
        Session::instance().reset();
        setCurrentUser(guestProfile());
        initDefaultAccessMap();
        connectionState().serverReachable.setValue(true);
        connectionState().offlineFlag.setValue(false);
        setCurrencyTable({});
        // Starts from default 1 with an empty table, so a later default of 3 must come from the
        // load.
        setDefaultCurrency(initCurrency(1));
    }

    // Three currencies and the default 3: the table, the default, the flag and the choices
    // are in place when the sign-in answers; the signs come from the names.
    void threeCurrenciesWithTheDefaultThree()
    {
        // The first two names differ by one capital letter, to show that the sign is chosen by the
        // exact spelling.
        serveCurrencies({currencyRow(1, u"dollar"_s), currencyRow(2, u"Dollar"_s),
                         currencyRow(3, u"rial"_s)});
        // The setting is stored as text, and the load has to turn "3" into the id 3 before it can
        // look for it in the list.
        m_peer.setSettingRow(u"CurrencyDefualtID"_s, u"3"_s);
        const ApiResult<Token> result = signInAsManager();
        QVERIFY2(apiResultHasNoError(result), qPrintable(shownReason(result)));
        QCOMPARE(tableIds(), (QList<qint64> {1, 2, 3}));
        QCOMPARE(defaultCurrency().id, 3);
        QCOMPARE(defaultCurrency().name, u"rial"_s);
        QVERIFY(multiCurrency());
        // The choices are the table's currencies followed by one entry with id 0 that stands for
        // all of them: 3 + 1 = 4.
        const QList<Currency> choices = currencyChoiceList();
        QCOMPARE(choices.size(), 4);
        QCOMPARE(choices.last().id, 0);
        QCOMPARE(choices.last().name, u"هەمو"_s); // "All" of the Kurdish profile
        // "dollar" is a known name and gives its sign, "Dollar" is not and falls to a lower-case
        // first letter, and "rial" has an empty sign.
        QCOMPARE(currencyTable().find(1)->character, u"$"_s);
        QCOMPARE(currencyTable().find(2)->character, u"d"_s);
        QCOMPARE(currencyTable().find(3)->character, QString());
    }

    void oneCurrencyTurnsMultiCurrencyOff()
    {
        serveCurrencies({currencyRow(1, u"dinar"_s)});
        m_peer.setSettingRow(u"CurrencyDefualtID"_s, u"1"_s);
        // Set to true beforehand, so the false checked below can come only from the load and not
        // from a flag that was never on.
        setMultiCurrency(true);
        const ApiResult<Token> result = signInAsManager();
        QVERIFY2(apiResultHasNoError(result), qPrintable(shownReason(result)));
        QCOMPARE(tableIds(), (QList<qint64> {1}));
        QVERIFY(!multiCurrency());
        // One currency and the entry for all of them.
        QCOMPARE(currencyChoiceList().size(), 2);
    }

    // In the first two rows the 3 in the text is the id of the missing default. In the last row
    // the reason is used twice: it is the message the server is told to send and the text the test
    // expects back.
    void failures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("refuseList");
        QTest::addColumn<QString>("reason");
        QTest::newRow("default missing, Kurdish")
            << u"en"_s << false << u"دراوی بنەڕەت (3) لە لیستی دراوەکاندا نییە"_s;
        QTest::newRow("default missing, Persian")
            << u"fa"_s << false << u"ارز پیش‌فرض (3) در فهرست ارزها نیست"_s;
        QTest::newRow("list refused") << u"en"_s << true << u"currencies unavailable"_s;
    }
    // A failed load is the sign-in's, told in the profile's language (or the server's text);
    // the values of the sign-in before stay, all together; the next sign-in runs.
    void failures()
    {
        QFETCH(QString, language);
        QFETCH(bool, refuseList);
        QFETCH(QString, reason);
        // The first sign-in must succeed, as its values (ids 1 to 3, default 3 named euro) are
        // what the failed one has to leave alone.
        serveCurrencies({currencyRow(1, u"dinar"_s), currencyRow(2, u"dollar"_s),
                         currencyRow(3, u"euro"_s)});
        m_peer.setSettingRow(u"CurrencyDefualtID"_s, u"3"_s);
        QVERIFY(apiResultHasNoError(signInAsManager()));
        // Signs out by hand. Running init() again would also empty the currency table, and then
        // there would be nothing left to show as kept.
        Session::instance().clearToken();
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);

        QVERIFY(selectLanguageProfile(language));
        QVERIFY(loadLocalizedTexts(language));
        // The list loses id 3 while the setting still names it, which makes the default missing.
        serveCurrencies({currencyRow(1, u"dinar"_s), currencyRow(2, u"dollar"_s)});
        if (refuseList)
            m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                      {u"operation"_s, u"Currencys"_s},
                                                      {u"message"_s, reason}}}});
        const ApiResult<Token> refused = signInAsManager();
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(shownReason(refused), reason);
        // The failure is checked in two places because the session keeps the result of the last
        // sign-in besides the one returned to the caller.
        QCOMPARE(shownReason(Session::instance().loginResult()), reason);
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());
        // Ids, default and flag are checked together: a load that replaced the table before it
        // looked for the default would show 1 and 2 here.
        QCOMPARE(tableIds(), (QList<qint64> {1, 2, 3}));
        QCOMPARE(defaultCurrency().id, 3);
        QCOMPARE(defaultCurrency().name, u"euro"_s);
        QVERIFY(multiCurrency());

        // The next attempt runs and takes what the server now holds.
        m_peer.setSettingRow(u"CurrencyDefualtID"_s, u"2"_s);
        // Nothing clears the fault before this attempt, so the refused row relies on it having
        // been used up by the request it failed.
        const ApiResult<Token> again = signInAsManager();
        QVERIFY2(apiResultHasNoError(again), qPrintable(shownReason(again)));
        QCOMPARE(tableIds(), (QList<qint64> {1, 2}));
        QCOMPARE(defaultCurrency().id, 2);
    }

    // The swap alone: an empty list changes nothing and is no failure.
    void emptyListChangesNothing()
    {
        // The function returns an error text or nothing, so nullopt means success. This call gives
        // the empty one something to leave in place.
        QCOMPARE(applyCurrencyTable({initCurrency(4, u"lira"_s)}, 4), std::nullopt);
        // One currency turns the flag off, so it is turned on by hand to make a change by the next
        // call visible.
        setMultiCurrency(true);
        // The default 9 is in no list, yet this is no failure: with an empty list the default is
        // not held against it.
        QCOMPARE(applyCurrencyTable({}, 9), std::nullopt);
        QCOMPARE(tableIds(), (QList<qint64> {4}));
        QCOMPARE(defaultCurrency().id, 4);
        QVERIFY(multiCurrency());
    }
};

// The tests need an event loop for the coroutines but no windows. The moc include below is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCurrencyTable)
#include "test_currency_table.moc"
