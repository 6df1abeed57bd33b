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

private Q_SLOTS:
    void aShortDay()
    {
        test::ShopDayOptions options;
        options.child = QStringLiteral(KV_SHOP_DAY_CHILD);
        options.sales = 200;
        options.kills = 2;
        options.cuts = 3;
        options.seed = 7;
        options.timeLimitMs = 25 * 60 * 1000;
        const test::ShopDayReport report = test::runShopDay(options);
        qInfo("%s", qPrintable(report.line()));
        for (const QString &p : report.problems)
            qInfo("  %s", qPrintable(p));
        qInfo("stalls by step: %s", qPrintable(report.stalls.join(QStringLiteral(", "))));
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
