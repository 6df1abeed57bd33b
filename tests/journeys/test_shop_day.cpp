// A short shop day: 200 sales through the desk over the seed catalogue while the network is
// cut three times and the program is killed twice. Every document the program said it stored
// is on the server once, nothing waits, no local id reached the server, and balances and stock
// follow the journal. The interface thread's figures are printed, not judged: speed is the
// benchmark's (bench/bench_shop_day).

#include "shop_day.h"

#include <QTest>

using namespace kv;

class TestShopDay : public QObject
{
    Q_OBJECT

    static test::ShopDayOptions shortDay()
    {
        test::ShopDayOptions options;
        options.child = QStringLiteral(KV_SHOP_DAY_CHILD);
        options.sales = 200;
        options.kills = 2;
        options.cuts = 3;
        options.seed = 7;
        return options;
    }

private Q_SLOTS:
    // The day's sales, documents, cuts and kills are the seed's alone: drawn twice they are the
    // same, another seed draws another day, and every kill and cut falls inside the day.
    void thePlanIsTheSeeds()
    {
        using namespace test::shopday;
        const test::ShopDayOptions options = shortDay();
        const Plan plan = test::planOf(options);
        QCOMPARE(test::planOf(options), plan);
        test::ShopDayOptions other = options;
        other.seed += 1;
        QVERIFY(test::planOf(other) != plan);
        for (int n = 1; n <= options.sales; ++n)
            QCOMPARE(planSale(options.seed, n, 0), planSale(options.seed, n, 0));
        QCOMPARE(plan.kills.size(), options.kills);
        for (const Kill &k : plan.kills) {
            QVERIFY(k.sale > 1 && k.sale < options.sales);
            QVERIFY(killSteps().contains(k.step));
        }
        QCOMPARE(plan.cuts.size(), options.cuts);
        for (qsizetype i = 0; i < plan.cuts.size(); ++i) {
            const Cut &c = plan.cuts[i];
            QVERIFY(c.from > 1 && c.to > c.from && c.to <= options.sales);
            QVERIFY(i == 0 || plan.cuts[i - 1].to <= c.from);
        }
        QVERIFY(plan.documents.contains(QStringLiteral("receipt 50")));
        QVERIFY(plan.documents.contains(QStringLiteral("return 20")));
        QCOMPARE(plan.documents.first(), QStringLiteral("sale 1"));
    }

    void aShortDay()
    {
        test::ShopDayOptions options = shortDay();
        options.timeLimitMs = 25 * 60 * 1000;
        const test::shopday::Plan plan = test::planOf(options);
        qInfo("plan: kills %s, cuts %s", qPrintable(test::shopday::killsArgument(plan)),
              qPrintable(test::shopday::cutsArgument(plan)));
        const test::ShopDayReport report = test::runShopDay(options);
        qInfo("%s", qPrintable(report.line()));
        for (const QString &p : report.problems)
            qInfo("  %s", qPrintable(p));
        qInfo("stalls by step: %s", qPrintable(report.stalls.join(QStringLiteral(", "))));
        qInfo("slow keys by step: %s", qPrintable(report.slowKeys.join(QStringLiteral(", "))));
        qInfo("time by step: %s", qPrintable(report.times.join(QStringLiteral(", "))));
        for (const QString &r : report.refusals)
            qInfo("  not stored: %s", qPrintable(r));
        for (const QString &n : report.notes)
            qInfo("  not checked: %s", qPrintable(n));
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(report.kills, 2);
        QCOMPARE(report.cuts, 3);
        QVERIFY(report.docs >= options.sales / 2);
        QCOMPARE(report.lost, 0);
        QCOMPARE(report.doubled, 0);
        QCOMPARE(report.waiting, qint64(0));
        QCOMPARE(report.localIds, 0);
        QCOMPARE(report.different, 0);
        QCOMPARE(report.stockDiffers, 0);
        QCOMPARE(report.balancesDiffer, 0);
    }
};

QTEST_GUILESS_MAIN(TestShopDay)
#include "test_shop_day.moc"
