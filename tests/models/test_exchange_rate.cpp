// The rate between two currencies from the rows held in memory: a stored row in one direction
// as it is, a cross rate through the default currency, and the neutral rate for everything
// else.

#include "models/market.h"

#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
Market row(qint64 id, qint64 from, qint64 to, double m, double d, std::optional<bool> visable = true)
{
    Market r = initMarket(m, d);
    r.id = id;
    r.currencyFromRef = from;
    r.currencyToRef = to;
    r.visable = visable;
    return r;
}

using Ref = std::optional<qint64>;
} // namespace

Q_DECLARE_METATYPE(QList<kv::Market>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestExchangeRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setDefaultCurrency(initCurrency(1, u"dinar"_s)); }
    void cleanup() { setMarketRates({}); }

    void lookup_data()
    {
        QTest::addColumn<QList<Market>>("rates");
        QTest::addColumn<Ref>("from");
        QTest::addColumn<Ref>("to");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("d");
        const Ref none;
        const QList<Market> legs {row(7, 2, 1, 1, 1300), row(8, 3, 1, 1, 90000)};
        QTest::newRow("cross 2 -> 3 through the default")
            << legs << Ref(2) << Ref(3) << qint64(0) << 90000.0 / 1300.0 << 1.0;
        QTest::newRow("cross RF (2, 10), RT (1, 1)")
            << QList<Market> {row(1, 4, 1, 2, 10), row(2, 5, 1, 1, 1)} << Ref(4) << Ref(5)
            << qint64(0) << 0.2 << 1.0;
        QTest::newRow("cross RF (1, 10), RT (1, 1)")
            << QList<Market> {row(1, 4, 1, 1, 10), row(2, 5, 1, 1, 1)} << Ref(4) << Ref(5)
            << qint64(0) << 1.0 << 10.0;
        QTest::newRow("5 -> 5 with a stored 5 -> 5 row")
            << QList<Market> {row(3, 5, 5, 2, 3)} << Ref(5) << Ref(5) << qint64(0) << 1.0 << 1.0;
        QTest::newRow("both sides empty") << legs << none << none << qint64(0) << 1.0 << 1.0;
        QTest::newRow("direct row, not visible, the earlier of two")
            << QList<Market> {row(4, 2, 3, 1, 1400, false), row(5, 2, 3, 1, 9)} << Ref(2)
            << Ref(3) << qint64(4) << 1.0 << 1400.0;
        QTest::newRow("a 3 -> 2 row is not inverted, no legs")
            << QList<Market> {row(6, 3, 2, 1, 1400)} << Ref(2) << Ref(3) << qint64(0) << 1.0
            << 1.0;
        QTest::newRow("a 3 -> 2 row is not inverted, the cross path")
            << (QList<Market> {row(6, 3, 2, 1, 1400)} + legs) << Ref(2) << Ref(3) << qint64(0)
            << 90000.0 / 1300.0 << 1.0;
        QTest::newRow("default -> 3 without a direct row")
            << legs << Ref(1) << Ref(3) << qint64(0) << 1.0 << 1.0;
        QTest::newRow("3 -> empty is the stored leg") << legs << Ref(3) << none << qint64(8)
                                                      << 1.0 << 90000.0;
        QTest::newRow("4 -> empty without a leg") << legs << Ref(4) << none << qint64(0) << 1.0
                                                  << 1.0;
        QTest::newRow("from 0, the All choice") << legs << Ref(0) << Ref(3) << qint64(0) << 1.0
                                                << 1.0;
        QTest::newRow("an empty rate list") << QList<Market>() << Ref(2) << Ref(3) << qint64(0)
                                            << 1.0 << 1.0;
        QTest::newRow("a row of id 0 is no stored row")
            << QList<Market> {row(0, 2, 3, 1, 50)} << Ref(2) << Ref(3) << qint64(0) << 1.0 << 1.0;
    }
    void lookup()
    {
        QFETCH(QList<Market>, rates);
        QFETCH(Ref, from);
        QFETCH(Ref, to);
        setMarketRates(rates);
        const Market rate = findExchangeRate(from, to);
        QTEST(rate.id, "id");
        QFETCH(double, m);
        QFETCH(double, d);
        QVERIFY2(qFuzzyCompare(rate.currencyRatioM, m), qPrintable(QString::number(rate.currencyRatioM)));
        QVERIFY2(qFuzzyCompare(rate.currencyRatioD, d), qPrintable(QString::number(rate.currencyRatioD)));
        if (rate.id == 0) {
            QCOMPARE(rate.currencyFromRef, 0);
            QCOMPARE(rate.currencyToRef, 0);
            QVERIFY(!rate.visable.has_value());
            QCOMPARE(rate.syncFlag, SyncFlag::NON);
        }
    }

    void worked2To3IsAbout69()
    {
        setMarketRates({row(7, 2, 1, 1, 1300), row(8, 3, 1, 1, 90000)});
        const Market rate = findExchangeRate(2, 3);
        QCOMPARE(std::round(rate.currencyRatioM * 100) / 100, 69.23);
        QCOMPARE(rate.currencyRatioD, 1.0);
    }
};

QTEST_GUILESS_MAIN(TestExchangeRate)
#include "test_exchange_rate.moc"
