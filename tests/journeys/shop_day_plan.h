#pragma once

// The plan of a simulated shop day, a function of its seed alone: what each sale is and every
// choice the cashier makes in it, after which sales the network is cut and given back, and in
// which step of which sale the program is killed. The parent and the cashier draw from here, so
// that a day's documents, cuts and kills do not depend on how fast the machine is.

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace kv::test::shopday {

// Where in a sale a kill falls, in the order a sale reaches them.
//   desk     the lines are on the desk, nothing begun: the sale is made again after the restart
//   save     F3 pressed, the save under way: the document counts as not made
//   payment  the payment's key pressed, its recording under way: the payment counts as not made
//   idle     the sale over, the synchronisation perhaps running: nothing is cut
// A step the sale does not reach (a return has no payment, a receipt no desk) falls at idle.
inline const QStringList &killSteps()
{
    static const QStringList steps {QStringLiteral("desk"), QStringLiteral("save"),
                                    QStringLiteral("payment"), QStringLiteral("idle")};
    return steps;
}

struct Kill
{
    int sale = 0;
    QString step;
    bool operator==(const Kill &) const = default;
};

// The network is cut as sale `from` begins and given back as sale `to` begins.
struct Cut
{
    int from = 0, to = 0;
    bool operator==(const Cut &) const = default;
};

struct SaleLine
{
    bool generated = false; // one of the generated products, else one of the seed's
    int product = 0; // its number among them
    bool byName = false; // searched by name, else scanned
    bool operator==(const SaleLine &) const = default;
};

// One sale of the day and the cashier's choices in it, drawn in the order the cashier meets them.
struct Sale
{
    int number = 0;
    QString kind; // sale, return, receipt
    int customer = 0; // of the seed's customers
    QList<SaleLine> lines;
    int quantity = 0; // typed into the first line, 0: left as it is
    int payment = 3; // 0 the whole in cash (F6), 1 a part in cash, 2 a part by card, else none
    int receiptAmount = 0;
    bool operator==(const Sale &) const = default;
};

inline Sale planSale(quint32 seed, int n, int generated, int seedProducts = 3, int seedCustomers = 3)
{
    QRandomGenerator random(seed * 1000003u + quint32(n));
    Sale s;
    s.number = n;
    if (n % 50 == 0) {
        s.kind = QStringLiteral("receipt");
        s.receiptAmount = 10 * (1 + int(random.bounded(20u)));
        return s;
    }
    s.kind = n % 20 == 0 ? QStringLiteral("return") : QStringLiteral("sale");
    s.customer = int(random.bounded(quint32(seedCustomers)));
    const int lines = s.kind == QStringLiteral("return") ? 1 : 1 + int(random.bounded(3u));
    for (int l = 0; l < lines; ++l) {
        SaleLine line;
        line.generated = generated > 0 && random.bounded(2u) == 0;
        line.product = int(random.bounded(quint32(line.generated ? generated : seedProducts)));
        line.byName = random.bounded(3u) == 0;
        s.lines << line;
    }
    if (random.bounded(3u) == 0)
        s.quantity = 2 + int(random.bounded(3u));
    if (s.kind == QStringLiteral("sale"))
        s.payment = int(random.bounded(5u));
    return s;
}

struct Plan
{
    QList<Kill> kills; // by sale
    QList<Cut> cuts; // by sale, none overlapping
    QStringList documents; // "<kind> <number>" and "payment <number>", in the day's order
    bool operator==(const Plan &) const = default;
};

// The kills and cuts fall on sales 2 … sales-1; a cut lasts minSales … maxSales sales.
inline Plan planDay(quint32 seed, int sales, int kills, int cuts, int cutMinSales, int cutMaxSales,
                    int generated)
{
    Plan plan;
    QRandomGenerator random(seed);
    const auto saleIn = [&] { return 2 + int(random.bounded(quint32(qMax(1, sales - 3)))); };
    // Each kill in a step of a sale no other falls in (a second would find it met), drawn
    // again a bounded number of times.
    for (int i = 0; i < kills; ++i)
        for (int draw = 0; draw < 100; ++draw) {
            const Kill k {saleIn(), killSteps().at(int(random.bounded(quint32(killSteps().size()))))};
            if (!plan.kills.contains(k)) {
                plan.kills << k;
                break;
            }
        }
    std::sort(plan.kills.begin(), plan.kills.end(), [](const Kill &a, const Kill &b) {
        return a.sale != b.sale ? a.sale < b.sale
                                : killSteps().indexOf(a.step) < killSteps().indexOf(b.step);
    });
    QList<int> starts;
    for (int i = 0; i < cuts; ++i)
        starts << saleIn();
    std::sort(starts.begin(), starts.end());
    for (const int from : starts) {
        const int length = cutMinSales
            + int(random.bounded(quint32(qMax(1, cutMaxSales - cutMinSales + 1))));
        // A cut that would begin inside the one before begins where that one ends.
        const int begin = plan.cuts.isEmpty() ? from : qMax(from, plan.cuts.last().to);
        // The network is back by the last sale, so that the day can drain.
        const int end = qMin(begin + qMax(1, length), sales);
        if (begin < end)
            plan.cuts << Cut {begin, end};
    }
    for (int n = 1; n <= sales; ++n) {
        const Sale s = planSale(seed, n, generated);
        plan.documents << QStringLiteral("%1 %2").arg(s.kind).arg(n);
        if (s.kind == QStringLiteral("sale") && s.payment < 3)
            plan.documents << QStringLiteral("payment %1").arg(n);
    }
    return plan;
}

// The kills and cuts as the cashier's program is given them: "12:save,30:idle" and "5-9,20-31".
inline QString killsArgument(const Plan &plan)
{
    QStringList parts;
    for (const Kill &k : plan.kills)
        parts << QStringLiteral("%1:%2").arg(k.sale).arg(k.step);
    return parts.join(QLatin1Char(','));
}

inline QString cutsArgument(const Plan &plan)
{
    QStringList parts;
    for (const Cut &c : plan.cuts)
        parts << QStringLiteral("%1-%2").arg(c.from).arg(c.to);
    return parts.join(QLatin1Char(','));
}

} // namespace kv::test::shopday
