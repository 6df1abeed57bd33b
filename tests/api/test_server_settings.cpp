// The server's setting rows read into typed values: the parser table of every kind, every
// page of the rows, and the single-row read with its fallback.

#include "api/server_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
QList<Setting> rowsOf(std::initializer_list<std::pair<QString, QString>> pairs)
{
    QList<Setting> rows;
    for (const auto &[name, value] : pairs)
        rows.append(Setting {name, value});
    return rows;
}

// Rows served page by page as a server would; counts the pages asked.
struct PagedRows
{
    QList<Setting> rows;
    int pagesAsked = 0;
    int failAtPage = 0;

    SettingSource source()
    {
        SettingSource s;
        s.listPage = [this](int page, int take) -> QCoro::Task<ApiResult<QList<Setting>>> {
            ++pagesAsked;
            if (page == failAtPage)
                co_return ApiResultFailure<QList<Setting>>(u"server error"_s);
            co_return ApiResultData<QList<Setting>>(rows.mid((page - 1) * take, take));
        };
        s.getOne = [this](QString name) -> QCoro::Task<ApiResult<Setting>> {
            for (const Setting &r : rows)
                if (r.name == name)
                    co_return ApiResultData<Setting>(r);
            co_return ApiResultFailure<Setting>(u"not found"_s);
        };
        return s;
    }
};
} // namespace

class TestServerSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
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
        QTest::newRow("tax 9,5 %") << u"factor_tax"_s << u"9,5 %"_s << 9.5;
        QTest::newRow("tax Persian ۹٫۵") << u"price_tax"_s << u"۹٫۵"_s << 9.5;
        QTest::newRow("tax two signs: default") << u"price_tax"_s << u"1,000.5"_s << 0.0;
        QTest::newRow("tax no digits: default") << u"factor_tax"_s << u"none"_s << 0.0;
        QTest::newRow("interval 100 m") << u"visitorTrackingInterval"_s << u"100 m"_s << 100.0;
        QTest::newRow("interval 12.5: default") << u"visitorTrackingInterval"_s << u"12.5"_s
                                                << 50.0;
        QTest::newRow("interval 12,5: default") << u"visitorTrackingInterval"_s << u"12,5"_s
                                                << 50.0;
        QTest::newRow("period empty: default") << u"visitorTrackingPeriod"_s << QString() << 15.0;
        QTest::newRow("currency id -3") << u"CurrencyDefualtID"_s << u"-3"_s << -3.0;
        QTest::newRow("cash box id Persian ۷") << u"CashBoxDefualtID"_s << u"۷"_s << 7.0;
    }
    void numbers()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(double, expected);
        const ServerSettings s = parseServerSettings(rowsOf({{key, value}}));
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
        QTest::newRow("other: own fallback") << u"maybe"_s << true << false;
    }
    void yesNo()
    {
        QFETCH(QString, value);
        const ServerSettings s = parseServerSettings(rowsOf(
            {{u"software_allowNegativeProductSell"_s, value}, {u"visitorTracking"_s, value}}));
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

    // More rows than one page: every page is read, and a key on the last page counts.
    void everyPageIsRead()
    {
        PagedRows server;
        for (int i = 0; i < 45; ++i)
            server.rows.append(Setting {u"filler_%1"_s.arg(i), u"x"_s});
        server.rows.append(Setting {u"visitorTrackingInterval"_s, u"75"_s});
        server.rows.append(Setting {u"titelReport"_s, u"Sales report"_s});
        QCoro::waitFor(loadServerSettings(server.source()));
        QCOMPARE(server.pagesAsked, 3);
        QCOMPARE(serverSettings().visitorTrackingInterval, 75);
        QCOMPARE(serverSettings().titelReport, u"Sales report"_s);

        // Exactly two full pages: a third, empty page ends the read.
        server.rows = server.rows.mid(0, 40);
        server.pagesAsked = 0;
        const auto rows = QCoro::waitFor(readAllSettingRows(server.source()));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 40);
        QCOMPARE(server.pagesAsked, 3);
    }

    // A page that fails gives the defaults for every key, not a mix.
    void failedPageGivesDefaults()
    {
        PagedRows server;
        for (int i = 0; i < 25; ++i)
            server.rows.append(Setting {u"filler_%1"_s.arg(i), u"x"_s});
        server.rows.prepend(Setting {u"factor_tax"_s, u"9"_s});
        server.failAtPage = 2;
        serverSettings().factorTax = 3;
        QCoro::waitFor(loadServerSettings(server.source()));
        QCOMPARE(serverSettings().factorTax, 0.0);
        QCOMPARE(serverSettings(), defaultServerSettings());
    }

    void singleRowFallsBack()
    {
        PagedRows server;
        server.rows = rowsOf({{u"smsTemplate"_s, u"Hello"_s}});
        QCOMPARE(QCoro::waitFor(readSettingValue(server.source(), u"smsTemplate"_s, u"-"_s)),
                 u"Hello"_s);
        QCOMPARE(QCoro::waitFor(readSettingValue(server.source(), u"missing"_s, u"-"_s)), u"-"_s);
        SettingSource empty;
        empty.getOne = [](QString) -> QCoro::Task<ApiResult<Setting>> {
            co_return ApiResultData<Setting>();
        };
        QCOMPARE(QCoro::waitFor(readSettingValue(empty, u"x"_s, u"fallback"_s)), u"fallback"_s);
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "test_server_settings.moc"
