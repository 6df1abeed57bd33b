// The simulated shop day (tests/journeys/shop_day.h), long form: 5 000 sales over a catalogue
// of 100 000 products and 2 000 customers, ten kills, a cut of 3 to 30 sales every few minutes.
// Prints one line of figures; exits 1 on any loss, doubling, difference or waiting document,
// or a stall of the interface thread of 50 ms or more after the first frame.
//   bench_shop_day [sales] [kills] [cuts] [products] [customers] [seed] [cut min] [cut max]
// (a cut's length in sales, 3 to 30 unless given: cuts of one or two sales bring the line back
// only for a moment between them)

#include "../tests/journeys/shop_day.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace kv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    test::ShopDayOptions options;
    // The child beside this program when there is one: a copy of the pair keeps running the
    // build it was copied from while the tree is built again.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_shop_day_child");
    options.child = QFileInfo(beside).isExecutable() ? beside : QStringLiteral(KV_SHOP_DAY_CHILD);
    options.sales = arg(1, 5000);
    options.kills = arg(2, 10);
    options.cuts = arg(3, options.sales / 120);
    options.products = arg(4, 100000);
    options.customers = arg(5, 2000);
    options.seed = quint32(arg(6, 1));
    options.cutMinSales = arg(7, 3);
    options.cutMaxSales = arg(8, 30);
    options.timeLimitMs = 6 * 3600 * 1000;
    const test::shopday::Plan plan = test::planOf(options);
    std::printf("plan: kills %s, cuts %s\n", qPrintable(test::shopday::killsArgument(plan)),
                qPrintable(test::shopday::cutsArgument(plan)));
    const test::ShopDayReport report = test::runShopDay(options);
    std::printf("%s\n", qPrintable(report.line()));
    for (const QString &p : report.problems)
        std::printf("  %s\n", qPrintable(p));
    std::printf("stalls by step: %s\n", qPrintable(report.stalls.join(QStringLiteral(", "))));
    std::printf("slow keys by step: %s\n", qPrintable(report.slowKeys.join(QStringLiteral(", "))));
    std::printf("time by step: %s\n", qPrintable(report.times.join(QStringLiteral(", "))));
    for (const QString &r : report.refusals)
        std::printf("  not stored: %s\n", qPrintable(r));
    for (const QString &n : report.notes)
        std::printf("  not checked: %s\n", qPrintable(n));
    if (!report.error.isEmpty())
        std::printf("error: %s\n", qPrintable(report.error));
    return report.correct() && report.worstStall < 50 ? 0 : 1;
}
