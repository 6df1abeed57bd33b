// The server's setting rows read into typed values: the parser table of every kind, every
// page of the rows from the development server, and the single-row read with its fallback.

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/server_settings.h"
#include "api/session_token.h"
#include "api/setting_repository.h"
#include "core/language_profile.h"
#include "core/texts.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Keeps the rows in the order given and doesn't merge equal names; textsAndModes depends on both
// when it passes company_name twice.
QList<Setting> rowsOf(std::initializer_list<std::pair<QString, QString>> pairs)
{
    QList<Setting> rows;
    for (const auto &[name, value] : pairs)
        rows.append(Setting {name, value});
    return rows;
}

} // namespace

// The parser tests work on rows built in memory, while the last three tests read through the
// running peer. loadServerSettings puts its result in the shared serverSettings(), which outlives
// a test, and there is no init() to restore it. A test that needs a known starting value therefore
// sets it itself.
class TestServerSettings : public QObject
{
    Q_OBJECT

    test::PeerServer m_peer;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        // The address is asked of the peer on each call rather than copied once. The lambda holds
        // this, so it must not be called after the test object is gone.
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        QVERIFY(selectLanguageProfile(u"fa"_s));
        QVERIFY(loadLocalizedTexts(u"fa"_s));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("tax 9") << u"factor_tax"_s << u"9"_s << 9.0;
        QTest::newRow("tax 9.5") << u"factor_tax"_s << u"9.5"_s << 9.5;
        // A single comma counts as the decimal sign and the text after the number is dropped, so
        // this gives 9.5 and not 95.
        QTest::newRow("tax 9,5 %") << u"factor_tax"_s << u"9,5 %"_s << 9.5;
        QTest::newRow("tax Persian ۹٫۵") << u"price_tax"_s << u"۹٫۵"_s << 9.5;
        // With both a comma and a point the number is ambiguous, so the whole value is refused and
        // the fallback 0 is used, not 1000.5 or 1.
        QTest::newRow("tax two signs: default") << u"price_tax"_s << u"1,000.5"_s << 0.0;
        QTest::newRow("tax no digits: default") << u"factor_tax"_s << u"none"_s << 0.0;
        QTest::newRow("interval 100 m") << u"visitorTrackingInterval"_s << u"100 m"_s << 100.0;
        // The interval is a whole number. A fraction is not cut to 12 or rounded to 13; the
        // setting falls back to 50.
        QTest::newRow("interval 12.5: default") << u"visitorTrackingInterval"_s << u"12.5"_s
                                                << 50.0;
        QTest::newRow("interval 12,5: default") << u"visitorTrackingInterval"_s << u"12,5"_s
                                                << 50.0;
        QTest::newRow("period empty: default") << u"visitorTrackingPeriod"_s << QString() << 15.0;
        // The minus sign must survive the parsing of ids.
        QTest::newRow("currency id -3") << u"CurrencyDefualtID"_s << u"-3"_s << -3.0;
        QTest::newRow("cash box id Persian ۷") << u"CashBoxDefualtID"_s << u"۷"_s << 7.0;
    }
    void numbers()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(double, expected);
        const ServerSettings s = parseServerSettings(rowsOf({{key, value}}));
        // Each row names its setting by key, so all the candidates are gathered here as doubles
        // and the key picks one. A new key in the table needs an entry too: QHash::value gives 0.0
        // for an absent key, which a row expecting 0.0 would accept.
        const QHash<QString, double> read {
            {u"factor_tax"_s, s.factorTax},
            {u"price_tax"_s, s.priceTax},
            {u"visitorTrackingInterval"_s, double(s.visitorTrackingInterval)},
            {u"visitorTrackingPeriod"_s, double(s.visitorTrackingPeriod)},
            {u"CurrencyDefualtID"_s, double(s.currencyDefaultId)},
            {u"CashBoxDefualtID"_s, double(s.cashBoxDefaultId)},
        };
        QCOMPARE(read.value(key), expected);
    }

    void yesNo_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("allowNegative"); // fallback true
        QTest::addColumn<bool>("tracking"); // fallback false
        QTest::newRow("No") << u"No"_s << false << false;
        QTest::newRow("FALSE") << u"FALSE"_s << false << false;
        QTest::newRow("Yes") << u"Yes"_s << true << true;
        QTest::newRow("true") << u"true"_s << true << true;
        // The two settings have opposite fallbacks, so one unknown word must come out as true for
        // the first and false for the second. A parser that took every unknown word as No would
        // fail here.
        QTest::newRow("other: own fallback") << u"maybe"_s << true << false;
    }
    void yesNo()
    {
        QFETCH(QString, value);
        const ServerSettings s = parseServerSettings(rowsOf(
            {{u"software_allowNegativeProductSell"_s, value}, {u"visitorTracking"_s, value}}));
        // QTEST compares with the named column of the current row, so these two columns need no
        // QFETCH.
        QTEST(s.allowNegativeProductSell, "allowNegative");
        QTEST(s.visitorTracking, "tracking");
    }

    void textsAndModes()
    {
        const ServerSettings none = parseServerSettings({});
        QCOMPARE(none, defaultServerSettings());
        QCOMPARE(none.companyName, u"نام شرکت شما"_s);
        QCOMPARE(none.factorTel, u"تلفن"_s);
        QCOMPARE(none.visitorCommissionMode, VisitorCommissionMode::non);

        // The rows cover three rules at once: the first of two rows with the same name wins, ESC
        // is brought to the spelling Esc, and the number in a template's key starts at 1, so
        // invoicePrintTemplate_3 lands at index 2.
        const ServerSettings s = parseServerSettings(
            rowsOf({{u"company_name"_s, u"فروشگاه نمونه"_s},
                    {u"company_name"_s, u"second row loses"_s},
                    {u"SoftWare_UseLastSellPrice"_s, u"ESC"_s},
                    {u"visitorCommissionMode"_s, u"productCommission"_s},
                    {u"invoicePrintTemplate_3"_s, u"<t3/>"_s}}));
        QCOMPARE(s.companyName, u"فروشگاه نمونه"_s);
        QCOMPARE(s.useLastSellPrice, u"Esc"_s);
        QCOMPARE(s.visitorCommissionMode, VisitorCommissionMode::productCommission);
        QCOMPARE(s.invoicePrintTemplates[2], u"<t3/>"_s);
        QCOMPARE(parseServerSettings(rowsOf({{u"SoftWare_UseLastSellPrice"_s, u"Yes"_s}}))
                     .useLastSellPrice,
                 u"Yes"_s);
        // A mode that names none keeps the default and does not stop anything.
        QCOMPARE(parseServerSettings(rowsOf({{u"visitorCommissionMode"_s, u"Visitor"_s}}))
                     .visitorCommissionMode,
                 VisitorCommissionMode::non);
    }

    // More rows than one page: every page is read, and a key past the first 20 counts.
    void everyPageIsRead()
    {
        // The value differs from the fallback of 50, so reading 75 later proves that this row was
        // reached and parsed.
        const auto added = QCoro::waitFor(SettingRepository().repoUpdateSetting(
            Setting {u"visitorTrackingInterval"_s, u"75 m"_s}));
        QVERIFY(apiResultHasNoError(added));
        // Comes after the write, so that the count below is about the load alone. The row just
        // written must outlast the reset, since the load is expected to find it.
        m_peer.reset();
        QCoro::waitFor(loadServerSettings({}));
        QVERIFY(m_peer.requestCount(u"Settings"_s) >= 2);
        QCOMPARE(serverSettings().visitorTrackingInterval, 75);
        QCOMPARE(serverSettings().companyName, u"فروشگاه نمونه"_s);
        QCOMPARE(serverSettings().factorTax, 9.0);
        QCOMPARE(serverSettings().currencyDefault, u"تومان"_s);
    }

    // A page that fails gives the defaults for every key, not a mix.
    void failedPageGivesDefaults()
    {
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Settings"_s},
                                                  {u"message"_s, u"down"_s}}}});
        // The planted 3 is neither the default 0 nor the 9 the server holds. Finding 0 afterwards
        // shows that the failed load replaced the old value instead of leaving it.
        serverSettings().factorTax = 3;
        QCoro::waitFor(loadServerSettings({}));
        QCOMPARE(serverSettings().factorTax, 0.0);
        ServerSettings expected = defaultServerSettings();
        // Comparing the whole struct catches any single field that kept a value from an earlier
        // load.
        QCOMPARE(serverSettings(), expected);
    }

    void singleRowFallsBack()
    {
        const SettingSource server = repositorySettingSource();
        QCOMPARE(QCoro::waitFor(readSettingValue(server, u"factor_tel"_s, u"-"_s)),
                 u"021-00000000"_s);
        // No row has this name, so the caller's own fallback comes back.
        QCOMPARE(QCoro::waitFor(readSettingValue(server, u"missing"_s, u"-"_s)), u"-"_s);
        SettingSource empty;
        // This source answers with a default-constructed data result, not an error, and the
        // fallback must still be used. The lambda captures nothing, so its coroutine doesn't
        // depend on the lambda object staying alive.
        empty.getOne = [](QString) -> QCoro::Task<ApiResult<Setting>> {
            co_return ApiResultData<Setting>();
        };
        QCOMPARE(QCoro::waitFor(readSettingValue(empty, u"x"_s, u"fallback"_s)), u"fallback"_s);
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "test_server_settings.moc"
