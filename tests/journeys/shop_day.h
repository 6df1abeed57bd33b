#pragma once

// The simulated shop day: the development server with its fault control, and a cashier
// (shop_day_child) selling through the program's desk on one data folder. The network is cut
// (connections dropped, answers lost) and the cashier's program is killed (SIGKILL) at points
// drawn from the seed, each time started again on the same folder. At closing time every
// document the program said it stored must be on the server exactly once by its key, nothing
// may wait locally, no local id may be on the server, every touched customer's balance on the
// server must equal what the journal says, and every product's stock its opening stock less
// what was sold plus what came back.
//
// The test runs a short form; bench/bench_shop_day the long one.

#include "../support/peer_server.h"
#include "shop_day_plan.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "localdb/local_database.h"
#include "widgets/account_balance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace kv::test {

struct ShopDayOptions
{
    QString child; // the shop_day_child executable
    int sales = 200;
    int kills = 2;
    int cuts = 3;
    // How many sales a cut lasts.
    int cutMinSales = 4, cutMaxSales = 10;
    // Products and customers added to the seed's (0: the seed's own).
    int products = 0;
    int customers = 0;
    quint32 seed = 1;
    int timeLimitMs = 30 * 60 * 1000;
    bool quiet = false;
};

struct ShopDayReport
{
    int sales = 0, docs = 0, onServer = 0, lost = 0, doubled = 0;
    qint64 waiting = -1;
    int balancesDiffer = 0, stockDiffers = 0, localIds = 0;
    int different = 0; // on the server once, but not as the desk showed it stored
    int kills = 0, cuts = 0, runs = 0;
    qint64 worstStall = 0, keyToPaintP99 = 0;
    qint64 rssFirst = 0, rssLast = 0;
    QString error;
    QStringList problems; // the first few, for the log
    QStringList stalls; // the longest stall of each step of the cashier's, for the log
    QStringList slowKeys; // the longest key-to-paint of 50 ms or more of each step, for the log
    QStringList times; // the time the cashier's steps took over the day, for the log
    QStringList refusals; // the sales the desk did not store, and why, for the log
    QStringList notes; // what the day could not check, for the log

    bool correct() const
    {
        return error.isEmpty() && lost == 0 && doubled == 0 && waiting == 0 && balancesDiffer == 0
            && stockDiffers == 0 && localIds == 0 && different == 0;
    }
    QString line() const
    {
        return QStringLiteral("shop day: sales %1, docs %2, on server %3, lost %4, doubled %5, "
                              "waiting %6, balances differ %7, stock differs %8, kills %9, cuts %10, "
                              "worst stall %11 ms, key to paint p99 %12 ms, rss %13→%14 MiB")
            .arg(sales).arg(docs).arg(onServer).arg(lost).arg(doubled).arg(waiting)
            .arg(balancesDiffer).arg(stockDiffers).arg(kills).arg(cuts).arg(worstStall)
            .arg(keyToPaintP99).arg(rssFirst).arg(rssLast)
            + (localIds ? QStringLiteral(", local ids %1").arg(localIds) : QString())
            + (different ? QStringLiteral(", stored otherwise %1").arg(different) : QString());
    }
};

namespace shopday {

inline QJsonObject readJson(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

// The sample data with the cashier given the desk (sales, returns, receipts of cash and card)
// as the shop's administrator grants it, and as many generated products and customers as asked.
inline QString writeSeed(const QTemporaryDir &dir, const ShopDayOptions &options)
{
    QJsonObject seed = readJson(peerDir() + QStringLiteral("/seed.json"));
    QJsonArray accesses = readJson(peerDir() + QStringLiteral("/seed.d/auth.json"))
                              .value(QStringLiteral("accesses"))
                              .toArray();
    const int casher = 5; // the role's number
    qint64 id = 1000;
    // Sell, RevertSell, PreSell (the desk's customer bar and its balance chip), Customer (read),
    // CashRecDoc, CardRecDoc.
    for (const int part : {3, 4, 15, 38, 48, 50})
        accesses.append(QJsonObject {{QStringLiteral("id"), ++id},
                                     {QStringLiteral("groupRef"), casher},
                                     {QStringLiteral("typeRef"), part},
                                     {QStringLiteral("value"), 268435455}});
    seed.insert(QStringLiteral("accesses"), accesses);
    if (options.products > 0 || options.customers > 0) {
        QJsonObject catalogue = readJson(peerDir() + QStringLiteral("/seed.d/catalogue.json"));
        QJsonArray products = catalogue.value(QStringLiteral("products")).toArray();
        const QJsonObject model = products.first().toObject();
        for (int n = 0; n < options.products; ++n) {
            QJsonObject p = model;
            p.insert(QStringLiteral("id"), 100 + n);
            p.insert(QStringLiteral("name"), QStringLiteral("کالای %1").arg(n));
            p.insert(QStringLiteral("code"), QStringLiteral("G%1").arg(n));
            p.insert(QStringLiteral("barcode"), QStringLiteral("77%1").arg(n, 6, 10, QLatin1Char('0')));
            p.insert(QStringLiteral("price"), 10 + n % 500);
            p.insert(QStringLiteral("value"), 1000);
            products.append(p);
        }
        catalogue.insert(QStringLiteral("products"), products);
        for (auto it = catalogue.begin(); it != catalogue.end(); ++it)
            seed.insert(it.key(), it.value());
        QJsonObject people = readJson(peerDir() + QStringLiteral("/seed.d/customers.json"));
        QJsonArray customers = people.value(QStringLiteral("customers")).toArray();
        const QJsonObject person = customers.last().toObject();
        for (int n = 0; n < options.customers; ++n) {
            QJsonObject c = person;
            c.insert(QStringLiteral("id"), 1000 + n);
            c.insert(QStringLiteral("name"), QStringLiteral("Customer %1").arg(n));
            c.insert(QStringLiteral("accountRef"), 110300000 + 1000 + n);
            c.insert(QStringLiteral("mobile"), QStringLiteral("0750%1").arg(n, 7, 10, QLatin1Char('0')));
            customers.append(c);
        }
        people.insert(QStringLiteral("customers"), customers);
        for (auto it = people.begin(); it != people.end(); ++it)
            seed.insert(it.key(), it.value());
    }
    const QString path = dir.filePath(QStringLiteral("shop-day-seed.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(QJsonDocument(seed).toJson(QJsonDocument::Compact));
    return path;
}

inline QList<QStringList> readLines(const QString &path)
{
    QList<QStringList> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            out << line.split(QLatin1Char('\t'));
    return out;
}

// A customer's balance on the server: debits less credits of its journal lines, in its own
// account and its dinar account.
inline double serverBalance(const QJsonArray &lines, qint64 accountRef)
{
    double sum = 0;
    for (const QJsonValue &v : lines) {
        const QJsonObject l = v.toObject();
        const qint64 a = l.value(QStringLiteral("accountRef")).toInteger();
        if (a == accountRef || a == accountRef * 10 + 1)
            sum += l.value(QStringLiteral("debtor")).toDouble()
                - l.value(QStringLiteral("creditor")).toDouble();
    }
    return sum;
}

// Stock per product on the server: the product's own stock, what the server sells from and what
// a client reads with the product.
inline QHash<qint64, double> serverStock(const PeerServer &peer)
{
    QHash<qint64, double> stock;
    for (const QJsonValue &v : serverRows(peer, QStringLiteral("products")))
        stock.insert(v.toObject().value(QStringLiteral("id")).toInteger(),
                     v.toObject().value(QStringLiteral("value")).toDouble());
    return stock;
}

// The remain of each product's latest stock-ledger line of the day (the seed's sample ledger
// is history before it).
inline QHash<qint64, double> ledgerRemains(const PeerServer &peer, const QSet<qint64> &before)
{
    QHash<qint64, double> remain;
    for (const QJsonValue &v : serverRows(peer, QStringLiteral("cardex")))
        if (!before.contains(v.toObject().value(QStringLiteral("id")).toInteger()))
            remain.insert(v.toObject().value(QStringLiteral("productRef")).toInteger(),
                          v.toObject().value(QStringLiteral("valueR")).toDouble());
    return remain;
}

inline QSet<qint64> idsOf(const QJsonArray &rows)
{
    QSet<qint64> ids;
    for (const QJsonValue &v : rows)
        ids.insert(v.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}

inline int localIdsIn(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble() > double(localIdBase) ? 1 : 0;
    int n = 0;
    if (value.isObject()) {
        for (const QJsonValue &v : value.toObject())
            n += localIdsIn(v);
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            n += localIdsIn(v);
    }
    return n;
}

// A document's amount: the largest figure of its journal lines on the server.
inline double docAmount(const QJsonArray &lines, qint64 docId)
{
    double amount = 0;
    for (const QJsonValue &v : lines) {
        const QJsonObject l = v.toObject();
        if (l.value(QStringLiteral("docRef")).toInteger() == docId)
            amount = qMax(amount, qMax(l.value(QStringLiteral("creditor")).toDouble(),
                                       l.value(QStringLiteral("debtor")).toDouble()));
    }
    return amount;
}

inline bool same(double a, double b) { return std::abs(a - b) < 0.005; }

// An account's balance as the desk's chip words it in the cashier's (Persian) edition.
inline QString chipText(const Account &account)
{
    const QString before = currentProfile().localeCode;
    selectLanguageProfile(QStringLiteral("fa"));
    loadLocalizedTexts(currentProfile().localeCode, currentProfile().countryCode);
    const QString text = formatAccountBalance(account);
    selectLanguageProfile(before);
    loadLocalizedTexts(currentProfile().localeCode, currentProfile().countryCode);
    return text;
}

} // namespace shopday

inline shopday::Plan planOf(const ShopDayOptions &options)
{
    return shopday::planDay(options.seed, options.sales, options.kills, options.cuts,
                            options.cutMinSales, options.cutMaxSales, options.products);
}

inline ShopDayReport runShopDay(const ShopDayOptions &options)
{
    using namespace shopday;
    ShopDayReport report;
    report.sales = options.sales;
    QTemporaryDir dir;
    const QString seedFile = writeSeed(dir, options);
    PeerServer peer;
    // The server stands for the firm's machine elsewhere: on the shop PC's cores it would take
    // turns with the program's interface thread, and its work would count as the desk's stalls.
    peer.setNiceness(10);
    if (seedFile.isEmpty() || !peer.start(0, seedFile)) {
        report.error = QStringLiteral("the server did not start: ") + peer.errorText();
        return report;
    }
    const QString folder = dir.filePath(QStringLiteral("shop"));
    QDir().mkpath(folder);
    const QString journal = dir.filePath(QStringLiteral("journal.tsv"));
    const QString figures = dir.filePath(QStringLiteral("figures.tsv"));

    // What the day starts from.
    const QSet<qint64> openingLedger = idsOf(serverRows(peer, QStringLiteral("cardex")));
    const QHash<qint64, double> openingStock = serverStock(peer);
    const QJsonArray openingLines = serverRows(peer, QStringLiteral("accounting.lines"));
    QHash<qint64, qint64> accountOf; // customer → account
    for (const QJsonValue &v : serverRows(peer, QStringLiteral("customers")))
        accountOf.insert(v.toObject().value(QStringLiteral("id")).toInteger(),
                         v.toObject().value(QStringLiteral("accountRef")).toInteger());
    QSet<qint64> openingDocs;
    for (const QJsonValue &v : serverRows(peer, QStringLiteral("accounting.docs")))
        openingDocs.insert(v.toObject().value(QStringLiteral("id")).toInteger());

    // The day's plan, from the seed alone. The cashier stops at each cut's first and last sale
    // ("await") until the network is cut or given back, and at each kill's step ("halt") until
    // it is killed, so that neither depends on the machine's pace.
    const Plan plan = planOf(options);
    const QString answers = journal + QStringLiteral(".ack"); // the awaits answered, one a line
    const QStringList arguments {folder, peer.address(), journal, figures,
                                 QString::number(options.sales), QString::number(options.seed),
                                 QString::number(options.products), killsArgument(plan),
                                 cutsArgument(plan), answers};
    const QDeadlineTimer day(options.timeLimitMs);
    int failures = 0, halts = 0, awaits = 0;
    bool cut = false;
    const auto endCut = [&] {
        peer.control({{QStringLiteral("chaos"), QJsonValue::Null}});
        cut = false;
    };
    bool closed = false;
    while (!closed && !day.hasExpired() && failures < 5) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(options.quiet ? QProcess::SeparateChannels
                                                  : QProcess::ForwardedErrorChannel);
        child.start(options.child, arguments);
        ++report.runs;
        if (!child.waitForStarted(10000)) {
            report.error = QStringLiteral("the cashier's program did not start: ") + child.errorString();
            break;
        }
        bool killed = false;
        // Watches the journal; every wait is bounded by the day's limit.
        while (!day.hasExpired()) {
            if (child.waitForFinished(50))
                break;
            child.readAllStandardOutput();
            if (options.quiet)
                child.readAllStandardError();
            int halt = 0, await = 0;
            QString awaited;
            for (const QStringList &f : readLines(journal)) {
                halt += f[0] == QStringLiteral("halt") ? 1 : 0;
                if (f[0] == QStringLiteral("await") && f.size() >= 3 && ++await > awaits)
                    awaited = f[2];
            }
            if (await > awaits) {
                awaits = await;
                if (awaited == QStringLiteral("cut") && !cut) {
                    // Every request meets a dropped connection or a lost answer.
                    peer.control({{QStringLiteral("chaos"),
                                   QJsonObject {{QStringLiteral("drop"), 0.6},
                                                {QStringLiteral("lose"), 0.4},
                                                {QStringLiteral("seed"),
                                                 qint64(options.seed + report.cuts + 1)}}}});
                    peer.control({{QStringLiteral("dropSockets"), true}});
                    cut = true;
                    ++report.cuts;
                } else if (awaited == QStringLiteral("mend") && cut) {
                    endCut();
                }
                QFile a(answers);
                if (a.open(QIODevice::Append | QIODevice::Text))
                    a.write(QByteArray::number(awaits) + '\n');
            }
            if (halt > halts) {
                halts = halt;
                child.kill(); // SIGKILL: no clean-up of any kind
                child.waitForFinished(10000);
                ++report.kills;
                killed = true;
                break;
            }
        }
        if (killed)
            continue;
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
            report.error = QStringLiteral("the day did not end within its time");
            break;
        }
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            closed = true;
        else
            ++failures;
    }
    if (cut)
        endCut();
    if (!closed && report.error.isEmpty())
        report.error = QStringLiteral("the cashier's program failed %1 times").arg(failures);
    // To compare two days: the journal and the figures, into the folder this names.
    if (const QString keep = qEnvironmentVariable("KV_SHOP_DAY_KEEP"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(journal, keep + QStringLiteral("/journal.tsv"));
        QFile::copy(figures, keep + QStringLiteral("/figures.tsv"));
    }

    // The journal.
    struct Line
    {
        QString kind;
        qint64 customer = 0;
        double amount = 0;
        QList<std::pair<qint64, double>> items;
        bool confirmed = false;
    };
    QHash<QString, Line> documents; // by key
    struct Payment
    {
        qint64 customer = 0;
        double amount = 0;
        QString money;
        bool confirmed = false;
    };
    QList<Payment> payments;
    QHash<QString, int> openPayment; // the begun payment of a line, by its fields
    for (const QStringList &f : readLines(journal)) {
        if (f[0] == QStringLiteral("begin") && f.size() >= 5) {
            Line &l = documents[f[3]];
            l.kind = f[1];
            l.customer = f[4].toLongLong();
        } else if (f[0] == QStringLiteral("doc") && f.size() >= 8) {
            Line &l = documents[f[3]];
            l.kind = f[1];
            l.customer = f[4].toLongLong();
            l.amount = f[5].toDouble();
            l.confirmed = true;
            for (const QString &item : f[7].split(QLatin1Char(','), Qt::SkipEmptyParts))
                l.items << std::pair {item.section(QLatin1Char(':'), 0, 0).toLongLong(),
                                      item.section(QLatin1Char(':'), 1, 1).toDouble()};
        } else if (f[0] == QStringLiteral("pay") && f.size() >= 5) {
            openPayment[f.mid(1).join(QLatin1Char('\t'))] = int(payments.size());
            payments << Payment {f[2].toLongLong(), f[3].toDouble(), f[4], false};
        } else if (f[0] == QStringLiteral("refused") && f.size() >= 4) {
            report.refusals << QStringLiteral("%1 %2: %3").arg(f[1], f[2], f[3]);
        } else if (f[0] == QStringLiteral("paid") && f.size() >= 5) {
            const QString key = f.mid(1).join(QLatin1Char('\t'));
            if (openPayment.contains(key))
                payments[openPayment.take(key)].confirmed = true;
        }
    }

    // The server at closing time.
    const QJsonArray orders = serverRows(peer, QStringLiteral("orders"));
    const QJsonArray docs = serverRows(peer, QStringLiteral("accounting.docs"));
    const QJsonArray lines = serverRows(peer, QStringLiteral("accounting.lines"));
    QHash<QString, int> onServer;
    for (const QJsonArray *rows : {&orders, &docs})
        for (const QJsonValue &v : *rows) {
            const QString key = v.toObject().value(QStringLiteral("idempotencyKey")).toString();
            if (!key.isEmpty())
                onServer[key] += 1;
        }
    const auto problem = [&](const QString &text) {
        if (report.problems.size() < 12)
            report.problems << text;
    };
    QHash<qint64, double> expectedBalance; // customer → change over the day
    QHash<qint64, double> expectedStock = openingStock;
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        const Line &l = it.value();
        const int found = onServer.value(it.key());
        if (l.confirmed) {
            ++report.docs;
            if (found == 0) {
                ++report.lost;
                problem(QStringLiteral("%1 %2 lost").arg(l.kind, it.key()));
            }
        }
        if (found > 1) {
            ++report.doubled;
            problem(QStringLiteral("%1 %2 on the server %3 times").arg(l.kind, it.key()).arg(found));
        }
        report.onServer += l.confirmed && found > 0 ? 1 : 0;
        // An invoice on the server as the desk showed it stored: its lines and its total.
        if (l.confirmed && found > 0 && l.kind != QStringLiteral("receipt")) {
            for (const QJsonValue &v : orders) {
                const QJsonObject row = v.toObject();
                if (row.value(QStringLiteral("idempotencyKey")).toString() != it.key())
                    continue;
                QHash<qint64, double> sent, shown;
                for (const QJsonValue &i : row.value(QStringLiteral("items")).toArray()) {
                    const QJsonObject item = i.toObject();
                    const double ratio = item.value(QStringLiteral("unitRatio")).toDouble();
                    sent[item.value(QStringLiteral("productRef")).toInteger()]
                        += item.value(QStringLiteral("quantity")).toDouble() * (ratio != 0 ? ratio : 1.0);
                }
                for (const auto &[product, quantity] : l.items)
                    shown[product] += quantity;
                if (sent != shown || !same(row.value(QStringLiteral("realsum")).toDouble(), l.amount)) {
                    ++report.different;
                    QStringList a, b;
                    for (auto s = shown.cbegin(); s != shown.cend(); ++s)
                        a << QStringLiteral("%1:%2").arg(s.key()).arg(s.value());
                    for (auto s = sent.cbegin(); s != sent.cend(); ++s)
                        b << QStringLiteral("%1:%2").arg(s.key()).arg(s.value());
                    problem(QStringLiteral("%1 %2: stored as %3 (%4), on the server %5 (%6)")
                                .arg(l.kind, it.key(), a.join(QLatin1Char(',')))
                                .arg(l.amount)
                                .arg(b.join(QLatin1Char(',')))
                                .arg(row.value(QStringLiteral("realsum")).toDouble()));
                }
            }
        }
        // A document begun but never seen stored counts when the server has it.
        if (found == 0)
            continue;
        double amount = l.amount;
        QList<std::pair<qint64, double>> items = l.items;
        if (!l.confirmed) {
            for (const QJsonArray *rows : {&orders, &docs})
                for (const QJsonValue &v : *rows) {
                    const QJsonObject row = v.toObject();
                    if (row.value(QStringLiteral("idempotencyKey")).toString() != it.key())
                        continue;
                    amount = rows == &orders ? row.value(QStringLiteral("realsum")).toDouble()
                                             : docAmount(lines, row.value(QStringLiteral("id")).toInteger());
                    for (const QJsonValue &i : row.value(QStringLiteral("items")).toArray()) {
                        const QJsonObject item = i.toObject();
                        const double ratio = item.value(QStringLiteral("unitRatio")).toDouble();
                        items << std::pair {item.value(QStringLiteral("productRef")).toInteger(),
                                            item.value(QStringLiteral("quantity")).toDouble()
                                                * (ratio != 0 ? ratio : 1.0)};
                    }
                }
        }
        const bool sale = l.kind == QStringLiteral("sale");
        expectedBalance[l.customer] += sale ? amount : -amount;
        for (const auto &[product, quantity] : items)
            expectedStock[product] += sale ? -quantity : (l.kind == QStringLiteral("return") ? quantity : 0);
    }
    // The payments: each recorded one is one new receipt of that customer and amount on the
    // server; one begun and not seen recorded may be; any other is one too many.
    QList<QJsonObject> paymentDocs;
    for (const QJsonValue &v : docs) {
        const QJsonObject d = v.toObject();
        const int type = d.value(QStringLiteral("refTable")).toInt();
        if (!openingDocs.contains(d.value(QStringLiteral("id")).toInteger())
            && !documents.contains(d.value(QStringLiteral("idempotencyKey")).toString())
            && (type == 48 || type == 50))
            paymentDocs << d;
    }
    const auto takePaymentDoc = [&](const Payment &p) {
        const qint64 account = accountOf.value(p.customer);
        const int type = p.money == QStringLiteral("card") ? 50 : 48;
        for (qsizetype i = 0; i < paymentDocs.size(); ++i) {
            const QJsonObject &d = paymentDocs[i];
            const qint64 from = d.value(QStringLiteral("accountFromRef")).toInteger();
            if (d.value(QStringLiteral("refTable")).toInt() == type
                && (from == account || from == account * 10 + 1)
                && same(docAmount(lines, d.value(QStringLiteral("id")).toInteger()), p.amount)) {
                paymentDocs.removeAt(i);
                return true;
            }
        }
        return false;
    };
    for (const bool confirmed : {true, false})
        for (const Payment &p : payments) {
            if (p.confirmed != confirmed)
                continue;
            report.docs += confirmed ? 1 : 0;
            const bool found = takePaymentDoc(p);
            if (found) {
                report.onServer += confirmed ? 1 : 0;
                expectedBalance[p.customer] -= p.amount;
            } else if (confirmed) {
                ++report.lost;
                problem(QStringLiteral("payment of %1 by customer %2 lost").arg(p.amount).arg(p.customer));
            }
        }
    for (const QJsonObject &d : paymentDocs) {
        ++report.doubled;
        problem(QStringLiteral("payment document %1 (%2) not made by the day once")
                    .arg(d.value(QStringLiteral("id")).toInteger())
                    .arg(docAmount(lines, d.value(QStringLiteral("id")).toInteger())));
    }
    for (auto it = expectedBalance.cbegin(); it != expectedBalance.cend(); ++it) {
        const qint64 account = accountOf.value(it.key());
        const double moved = serverBalance(lines, account) - serverBalance(openingLines, account);
        if (!same(moved, it.value())) {
            ++report.balancesDiffer;
            problem(QStringLiteral("customer %1: the server's balance moved %2, the journal %3")
                        .arg(it.key()).arg(moved).arg(it.value()));
        }
    }
    const QHash<qint64, double> stock = serverStock(peer);
    // Where the server's stock ledger and its invoices part: each invoice's lines against the
    // ledger lines it made.
    {
        QHash<qint64, QHash<qint64, double>> ledger; // invoice → product → quantity
        for (const QJsonValue &v : serverRows(peer, QStringLiteral("cardex"))) {
            const QJsonObject c = v.toObject();
            ledger[c.value(QStringLiteral("refId")).toInteger()]
                  [c.value(QStringLiteral("productRef")).toInteger()]
                += c.value(QStringLiteral("value")).toDouble();
        }
        for (const QJsonValue &v : orders) {
            const QJsonObject row = v.toObject();
            const int type = row.value(QStringLiteral("type")).toInt();
            if (type != 3 && type != 4)
                continue;
            QHash<qint64, double> lines;
            for (const QJsonValue &i : row.value(QStringLiteral("items")).toArray()) {
                const QJsonObject item = i.toObject();
                const double ratio = item.value(QStringLiteral("unitRatio")).toDouble();
                lines[item.value(QStringLiteral("productRef")).toInteger()]
                    += item.value(QStringLiteral("quantity")).toDouble() * (ratio != 0 ? ratio : 1.0);
            }
            const qint64 id = row.value(QStringLiteral("id")).toInteger();
            if (lines != ledger.value(id))
                problem(QStringLiteral("invoice %1 (%2): its lines are not its stock-ledger lines")
                            .arg(id)
                            .arg(row.value(QStringLiteral("idempotencyKey")).toString()));
        }
    }
    for (auto it = expectedStock.cbegin(); it != expectedStock.cend(); ++it)
        if (!same(stock.value(it.key(), openingStock.value(it.key())), it.value())) {
            ++report.stockDiffers;
            problem(QStringLiteral("product %1: stock %2 on the server, %3 by the journal")
                        .arg(it.key()).arg(stock.value(it.key())).arg(it.value()));
        }
    // The product's own stock and its ledger's last remain are one figure.
    const QHash<qint64, double> remains = ledgerRemains(peer, openingLedger);
    for (auto it = remains.cbegin(); it != remains.cend(); ++it)
        if (!same(stock.value(it.key()), it.value())) {
            ++report.stockDiffers;
            problem(QStringLiteral("product %1: stock %2 on the server, %3 by its stock ledger")
                        .arg(it.key()).arg(stock.value(it.key())).arg(it.value()));
        }
    for (const QString &path : {QStringLiteral("orders"), QStringLiteral("accounting.docs"),
                                QStringLiteral("accounting.settlements"),
                                QStringLiteral("accounting.lines")})
        report.localIds += localIdsIn(serverRows(peer, path));
    {
        LocalDatabase db(folder, localCollectionSchemas());
        report.waiting = db.rowsWaitingToBeSent();
    }

    // The figures of the interface thread, and what the device's copy says of balances.
    QList<qint64> keyToPaint;
    QHash<QString, qint64> stallsByStep; // the longest stall of each step
    QHash<QString, qint64> slowKeysByStep; // the longest key-to-paint of each step
    QHash<QString, qint64> timeByStep; // the time of each step over the day
    for (const QStringList &f : readLines(figures)) {
        if (f[0] == QStringLiteral("local") && f.size() >= 3) {
            const qint64 customer = f[1].toLongLong();
            const double server = serverBalance(lines, accountOf.value(customer));
            if (!same(server, f[2].toDouble())) {
                ++report.balancesDiffer;
                problem(QStringLiteral("customer %1: the device's copy says %2 (remain %3), the "
                                       "server %4")
                            .arg(customer).arg(f[2], f.value(3)).arg(server));
            }
        } else if (f[0] == QStringLiteral("chip") && f.size() >= 2) {
            // The chip as the program words the server's account, in the cashier's edition.
            const qint64 customer = f[1].toLongLong();
            Account account;
            for (const QJsonValue &v : serverRows(peer, QStringLiteral("customers")))
                if (v.toObject().value(QStringLiteral("id")).toInteger() == customer)
                    account = accountFromJson(v.toObject().value(QStringLiteral("account")).toObject())
                                  .value_or(Account());
            const QString shown = f.value(2);
            const QString expected = chipText(account);
            if (shown == QStringLiteral("(hidden)"))
                report.notes << QStringLiteral("customer %1: the desk shows the cashier no balance chip")
                                    .arg(customer);
            else if (shown != expected) {
                ++report.balancesDiffer;
                problem(QStringLiteral("customer %1: the desk's chip shows \"%2\", the server's "
                                       "account reads \"%3\"")
                            .arg(customer).arg(shown, expected));
            }
        } else if (f[0] == QStringLiteral("time") && f.size() >= 3)
            timeByStep[f[1]] += f[2].toLongLong();
        else if (f[0] == QStringLiteral("stall") && f.size() >= 3)
            stallsByStep[f[2]] = qMax(stallsByStep.value(f[2]), f[1].toLongLong());
        else if (f[0] == QStringLiteral("slow key") && f.size() >= 3)
            slowKeysByStep[f[2]] = qMax(slowKeysByStep.value(f[2]), f[1].toLongLong());
        if ((f[0] == QStringLiteral("gap") || f[0] == QStringLiteral("stall")) && f.size() >= 2)
            report.worstStall = qMax(report.worstStall, f[1].toLongLong());
        else if (f[0] == QStringLiteral("k2p"))
            for (qsizetype i = 1; i < f.size(); ++i)
                keyToPaint << f[i].toLongLong();
        else if (f[0] == QStringLiteral("rss") && f.size() >= 2) {
            report.rssLast = f[1].toLongLong();
            if (report.rssFirst == 0)
                report.rssFirst = report.rssLast;
        }
    }
    for (auto it = stallsByStep.cbegin(); it != stallsByStep.cend(); ++it)
        report.stalls << QStringLiteral("%1 %2 ms").arg(it.key()).arg(it.value());
    for (auto it = slowKeysByStep.cbegin(); it != slowKeysByStep.cend(); ++it)
        report.slowKeys << QStringLiteral("%1 %2 ms").arg(it.key()).arg(it.value());
    for (auto it = timeByStep.cbegin(); it != timeByStep.cend(); ++it)
        report.times << QStringLiteral("%1 %2 s").arg(it.key()).arg(it.value() / 1000);
    if (!keyToPaint.isEmpty()) {
        std::sort(keyToPaint.begin(), keyToPaint.end());
        report.keyToPaintP99 = keyToPaint.at(qMin(keyToPaint.size() - 1,
                                                  qsizetype(std::ceil(0.99 * keyToPaint.size())) - 1));
    }
    return report;
}

} // namespace kv::test
