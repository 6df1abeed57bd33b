// What the server books for the documents the program stores through its repositories, read
// back as the program reads it: a pre-sale's goods held in the product's reserve, a wastage
// entry's goods out of stock or into it, the money of a document in another currency on the
// person's account in that currency, and the settlement of a document whose party changed.

#include "../support/awaited.h"
#include "repository_fixture.h"

#include "api/accounting_repositories.h"
#include "api/catalogue_repositories.h"
#include "api/field_repositories.h"
#include "api/local_record_stores.h"
#include "api/order_repository.h"
#include "api/server_settings.h"
#include "api/setting_repository.h"
#include "api/wastage_repository.h"
#include "models/model_context.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using test::waited;

// The seed's tea: a stock of 10, 3 of it reserved. The program shows 7 free and 3 reserved.
constexpr qint64 tea = 1;
// The seed's coffee: a stock of 4, nothing reserved.
constexpr qint64 coffee = 2;
constexpr qint64 dollar = 2; // the seed's second currency; the default is 1

Customer customerOf(qint64 id)
{
    return createCustomerRef(id, u"Customer %1"_s.arg(id), 110300000 + id);
}

// The person's account in a currency, as the program names it.
qint64 accountOf(qint64 customer, qint64 currency)
{
    return currency == 1 ? 110300000 + customer : (110300000 + customer) * 10 + currency;
}

Order invoiceOf(TransType type, qint64 customer, qint64 currency, qint64 product,
                double quantity, double ratio = 1, double per = 100)
{
    Order o = createOrder({.customer = customerOf(customer), .type = type});
    o.customerRef = customer;
    o.date = DateTime::currentDateTime();
    o.currencyRef = currency;
    OrderItem item;
    item.productRef = product;
    item.row = 1;
    item.type = type;
    item.productQuantity.quantity = quantity;
    item.productQuantity.unitRatio = ratio;
    item.productQuantity.per = per;
    item.productQuantity.sum = quantity * per;
    item.productQuantity.sellPrice = per;
    item.productQuantity.unitName = u"pc"_s;
    o.items = {item};
    o.sumPrice = o.realsum = o.remainAmount = item.productQuantity.sum;
    return o;
}

// "PreSell 5", "Sell 2x2.5" (2 units of 2.5): the kind and the line of an invoice.
std::optional<std::tuple<TransType, double, double>> invoiceStep(const QString &step)
{
    const QStringList words = step.split(u' ');
    if (words.size() != 2)
        return std::nullopt;
    const TransType type = words[0] == u"PreSell"_s ? TransType::PreSell
        : words[0] == u"Sell"_s                     ? TransType::Sell
                                                    : TransType::NON;
    const QStringList amount = words[1].split(u'x');
    return std::tuple {type, amount[0].toDouble(), amount.size() > 1 ? amount[1].toDouble() : 1.0};
}

} // namespace

class TestServerPostings : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;

    // The product as the program reads it from the server (value less what is reserved while
    // the reserved mode is on).
    Product product(qint64 id)
    {
        const ApiResult<Product> read = waited(ProductRepository().repoGetProduct(id));
        return read.data().value_or(Product());
    }

    // The server's setting rows read again, as a sign-in reads them.
    void readServerSettings()
    {
        const ApiResult<QList<Setting>> rows = waited(SettingRepository().repoGetAllSettings());
        QVERIFY(rows.data());
        modelContext().productReservedMode = parseServerSettings(*rows.data()).productReservedMode;
    }

    // The balance (credit less debit) of an account, as the server gives it.
    double balance(qint64 account)
    {
        const ApiResult<Account> read = waited(AccountRepository().get(account));
        return read.data() ? read.data()->remain : qQNaN();
    }

    qint64 settlementAccount(TransType kind, qint64 refID)
    {
        const SettlementRepository settlements(std::make_shared<LocalSettleStore>());
        const ApiResult<Settle> read = waited(settlements.getByRef(kind, refID));
        return read.data() ? read.data()->accountFromRef : -1;
    }

    InOut incomeOf(qint64 customer, qint64 currency, double amount)
    {
        InOut d;
        d.date = DateTime::currentDateTime();
        d.subRef = 7302;
        d.customerRef = customer;
        d.currencyRef = currency;
        d.amount = amount;
        d.type = true;
        return d;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        m_fixture.freshDatabase(); // the server back to its seed: settings, products, ledger
        readServerSettings();
    }
    void cleanup()
    {
        modelContext().productReservedMode = true;
        closeLocalDatabase();
    }

    // Invoices of the tea saved one after the other (each step changes the invoice of the step
    // before; "remove" removes it; "mode off" switches the reserved mode off on the server):
    // the free stock and the reserve the program reads afterwards.
    void aPreSaleReservesItsGoods_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("reserved");
        QTest::newRow("PreSell of 5") << QStringList {u"PreSell 5"_s} << 2.0 << 8.0;
        QTest::newRow("PreSell of 2 units of 2.5") << QStringList {u"PreSell 2x2.5"_s} << 2.0 << 8.0;
        QTest::newRow("PreSell of 5 changed to 2")
            << QStringList {u"PreSell 5"_s, u"PreSell 2"_s} << 5.0 << 5.0;
        // The goods leave the stock and the reserve gets back what the pre-sale held.
        QTest::newRow("PreSell of 5 turned into a Sell")
            << QStringList {u"PreSell 5"_s, u"Sell 5"_s} << 2.0 << 3.0;
        QTest::newRow("Sell of 5 turned into a PreSell")
            << QStringList {u"Sell 5"_s, u"PreSell 5"_s} << 2.0 << 8.0;
        QTest::newRow("PreSell of 5 removed")
            << QStringList {u"PreSell 5"_s, u"remove"_s} << 7.0 << 3.0;
        // Without the reserved mode the program reads the whole stock as free.
        QTest::newRow("PreSell of 5, no reserved mode")
            << QStringList {u"mode off"_s, u"PreSell 5"_s} << 10.0 << 3.0;
        QTest::newRow("PreSell of 5 removed after the mode went off")
            << QStringList {u"PreSell 5"_s, u"mode off"_s, u"remove"_s} << 10.0 << 3.0;
    }
    void aPreSaleReservesItsGoods()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, value);
        QFETCH(double, reserved);
        const Product before = product(tea);
        QCOMPARE(before.value, 7.0);
        QCOMPARE(before.reservedValue, 3.0);
        const OrderRepository orders;
        std::optional<Order> stored;
        for (const QString &step : std::as_const(steps)) {
            if (step == u"mode off"_s) {
                Setting off {.name = u"sell_productReservedMode"_s, .value = u"false"_s};
                QVERIFY(apiResultHasNoError(waited(SettingRepository().repoUpdateSetting(off))));
                readServerSettings();
                QVERIFY(!modelContext().productReservedMode);
                continue;
            }
            if (step == u"remove"_s) {
                QVERIFY(apiResultHasNoError(waited(orders.remove(stored->id))));
                continue;
            }
            const auto line = invoiceStep(step);
            QVERIFY2(line, qPrintable(step));
            const auto [type, quantity, ratio] = *line;
            Order next = invoiceOf(type, 1, 1, tea, quantity, ratio);
            if (stored) {
                next.id = stored->id;
                next.docRef = stored->docRef;
                next.idempotencyKey = stored->idempotencyKey;
            }
            const ApiResult<Order> saved = waited(stored ? orders.update(next) : orders.create(next));
            QVERIFY2(saved.data(), qPrintable(saved.errorText().value_or(QString())));
            stored = *saved.data();
        }
        const Product after = product(tea);
        QCOMPARE(after.value, value);
        QCOMPARE(after.reservedValue, reserved);
        // A reserve that moved is a changed product, for the next pass over the changed ones.
        if (reserved != before.reservedValue)
            QVERIFY(after.updateDate.toMSecsSinceEpoch() > before.updateDate.toMSecsSinceEpoch());
    }

    // A wastage entry of 3 units of 2 coffees, changed to 1 unit, then removed: the kinds that
    // bring goods in (a surplus found, produced goods) raise the stock, the others lower it.
    void wastageMovesStockByItsKind_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<int>("sign");
        QTest::newRow("ContrastPositive") << qint64(21) << 1;
        QTest::newRow("ContrastNegative") << qint64(22) << -1;
        QTest::newRow("WastageSell") << qint64(23) << -1;
        QTest::newRow("WastageNonSell") << qint64(24) << -1;
        QTest::newRow("Production") << qint64(25) << 1;
        QTest::newRow("Use") << qint64(26) << -1;
    }
    void wastageMovesStockByItsKind()
    {
        QFETCH(qint64, type);
        QFETCH(int, sign);
        const double stock = product(coffee).value;
        QCOMPARE(stock, 4.0);
        WastageRecord w;
        w.productRef = coffee;
        w.type = type;
        w.value = 3;
        w.unitRatio = 2;
        w.unitName = u"box"_s;
        w.amount = 0;
        w.date = DateTime::currentDateTime();
        w.currencyRef = 1;
        const WastageRepository wastage;
        const ApiResult<WastageRecord> made = waited(wastage.create(w));
        QVERIFY2(made.data(), qPrintable(made.errorText().value_or(QString())));
        QCOMPARE(product(coffee).value, stock + sign * 6);
        w.id = made.data()->id;
        w.value = 1;
        QVERIFY(apiResultHasNoError(waited(wastage.update(w))));
        QCOMPARE(product(coffee).value, stock + sign * 2);
        QVERIFY(apiResultHasNoError(waited(wastage.remove(*w.id))));
        QCOMPARE(product(coffee).value, stock);
    }

    // A sale, a cash receipt and an income of customer 1, in the default currency or in
    // dollars, saved for 100 and then changed to 60: the money is on the person's account in
    // that currency and the other account keeps its balance; the settlement names the account.
    void moneyIsOnThePersonsAccountInItsCurrency_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<double>("moved"); // per unit of the amount: + credit, - debit
        for (const qint64 currency : {qint64(1), dollar}) {
            const char *in = currency == 1 ? "default currency" : "dollars";
            QTest::addRow("sale, %s", in) << u"sale"_s << currency << -1.0;
            QTest::addRow("cash receipt, %s", in) << u"cash"_s << currency << 1.0;
            QTest::addRow("income, %s", in) << u"income"_s << currency << -1.0;
        }
    }
    void moneyIsOnThePersonsAccountInItsCurrency()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, currency);
        QFETCH(double, moved);
        const qint64 own = accountOf(1, currency);
        const qint64 other = accountOf(1, currency == 1 ? dollar : 1);
        const double ownBefore = balance(own);
        const double otherBefore = balance(other);
        QVERIFY(!qIsNaN(ownBefore) && !qIsNaN(otherBefore));

        // Saves the document for the amount (a change when it is already stored); answers the
        // kind and reference of its settlement (none for a cash record).
        std::function<std::pair<TransType, qint64>(double)> save;
        std::optional<Order> sale;
        std::optional<Cash> cash;
        std::optional<InOut> income;
        if (kind == u"sale"_s) {
            save = [&](double amount) {
                Order o = invoiceOf(TransType::Sell, 1, currency, coffee, 1, 1, amount);
                if (sale) {
                    o.id = sale->id;
                    o.docRef = sale->docRef;
                }
                const OrderRepository orders;
                sale = waited(sale ? orders.update(o) : orders.create(o)).data();
                return std::pair {TransType::Sell, sale ? sale->id : 0};
            };
        } else if (kind == u"cash"_s) {
            save = [&](double amount) {
                Cash c = cash.value_or(Cash());
                c.amount = amount;
                c.type = true;
                c.customerRef = 1;
                c.cashboxRef = currency == 1 ? 1 : 2; // the cash box of that currency
                c.currencyRef = currency;
                c.date = DateTime::currentDateTime();
                cash = waited(cash ? CashRemoteSource().update(c) : CashRemoteSource().create(c))
                           .data();
                return std::pair {TransType::NON, qint64(0)};
            };
        } else {
            save = [&](double amount) {
                InOut d = income.value_or(incomeOf(1, currency, amount));
                d.amount = amount;
                income = waited(income ? InOutRepository().update(d) : InOutRepository().create(d))
                             .data();
                return std::pair {TransType::Income, income ? income->id : 0};
            };
        }
        for (const double amount : {100.0, 60.0}) {
            const auto [settleKind, ref] = save(amount);
            QVERIFY2(sale || cash || income, "the document was not stored");
            QCOMPARE(balance(own), ownBefore + moved * amount);
            QCOMPARE(balance(other), otherBefore);
            if (settleKind != TransType::NON)
                QCOMPARE(settlementAccount(settleKind, ref), own);
        }
    }

    // A sale and an income of customer 1 in the default currency, changed to customer 2 (in
    // the same currency, or in dollars): the money leaves customer 1's account for the new
    // party's, and the settlement follows it.
    void aChangedPartyTakesTheSettlement_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("currency");
        QTest::newRow("sale to another customer") << u"sale"_s << qint64(1);
        QTest::newRow("sale to another customer, in dollars") << u"sale"_s << dollar;
        QTest::newRow("income to another customer") << u"income"_s << qint64(1);
        QTest::newRow("income to another customer, in dollars") << u"income"_s << dollar;
    }
    void aChangedPartyTakesTheSettlement()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, currency);
        const qint64 first = accountOf(1, 1);
        const qint64 next = accountOf(2, currency);
        const double firstBefore = balance(first);
        const double nextBefore = balance(next);
        TransType settleKind = TransType::NON;
        qint64 ref = 0;
        if (kind == u"sale"_s) {
            const OrderRepository orders;
            const ApiResult<Order> made
                = waited(orders.create(invoiceOf(TransType::Sell, 1, 1, coffee, 1)));
            QVERIFY(made.data());
            QCOMPARE(balance(first), firstBefore - 100);
            Order moved = invoiceOf(TransType::Sell, 2, currency, coffee, 1);
            moved.id = made.data()->id;
            moved.docRef = made.data()->docRef;
            QVERIFY(apiResultHasNoError(waited(orders.update(moved))));
            settleKind = TransType::Sell;
            ref = moved.id;
        } else {
            const ApiResult<InOut> made = waited(InOutRepository().create(incomeOf(1, 1, 100)));
            QVERIFY(made.data());
            QCOMPARE(balance(first), firstBefore - 100);
            InOut moved = *made.data();
            moved.customerRef = 2;
            moved.currencyRef = currency;
            QVERIFY(apiResultHasNoError(waited(InOutRepository().update(moved))));
            settleKind = TransType::Income;
            ref = moved.id;
        }
        QCOMPARE(balance(first), firstBefore);
        QCOMPARE(balance(next), nextBefore - 100);
        QCOMPARE(settlementAccount(settleKind, ref), next);
    }
};

QTEST_GUILESS_MAIN(TestServerPostings)
#include "test_server_postings.moc"
