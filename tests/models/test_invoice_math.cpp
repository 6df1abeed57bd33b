// The invoice arithmetic: line discounts, sums and profit, new-line pricing (units, price
// types, purchases, given prices, a second currency), appending and replacing lines, the
// invoice discount, tax, visitor amount and profit, and moving an invoice between currencies.

#include "models/invoice_math.h"
#include "models/market.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::TransType)
Q_DECLARE_METATYPE(kv::VisitorCommissionMode)

namespace {

ProductQuantity block(double quantity, double per, double buyPrice = 0, double percent = 0,
                      double discount = 0)
{
    ProductQuantity q;
    q.quantity = quantity;
    q.per = per;
    q.buyPrice = buyPrice;
    q.discountPercent = percent;
    q.discount = discount;
    q.unitRatio = 1;
    return q;
}

// A product whose single piece costs 5 and sells at 10; its box holds 12 and sells at 100.
Product boxedProduct()
{
    Product p;
    p.id = 40;
    p.name = u"Tea"_s;
    p.unitName = u"piece"_s;
    p.price = 10;
    p.priceBack = 9;
    p.priceWholesale = 8;
    p.lastPurchasePrice = 5;
    p.buyCurrencyRef = 1;
    p.sellCurrencyRef = 1;
    p.visitorPercent = 2;
    return p;
}

ProductUnit box()
{
    ProductUnit u;
    u.id = 7;
    u.name = u"box"_s;
    u.ratio = 12;
    u.salePrice = 100;
    u.salePrice2 = 95;
    u.salePrice3 = 90;
    return u;
}

Order invoiceOf(TransType type, std::optional<qint64> priceType = std::nullopt)
{
    Order o;
    o.type = type;
    o.currencyRef = 1;
    o.customer.id = 3;
    o.customer.priceType = priceType;
    o.customerRef = 3;
    return o;
}

// An invoice whose lines sum to `sum` (one line of 10 × sum/10).
Order invoiceSumming(double sum)
{
    Order o = invoiceOf(TransType::Sell);
    OrderItem line;
    line.product = boxedProduct();
    line.productQuantity = block(10, sum / 10, 0);
    recalcItemRow(line.productQuantity);
    o.items.append(line);
    return o;
}

// A column of the current row, read where it is used.
template<class T> T col(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

} // namespace

class TestInvoiceMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setCurrencyTable({initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s),
                          initCurrency(3, u"euro"_s)});
        setDefaultCurrencyById(1);
        // One dollar is 2 dinars; the euro has no rate.
        Market dollar;
        dollar.id = 1;
        dollar.currencyFromRef = 2;
        dollar.currencyToRef = 1;
        dollar.currencyRatioM = 2;
        dollar.currencyRatioD = 1;
        setMarketRates({dollar});
    }

    void lineRecalc_data()
    {
        QTest::addColumn<ProductQuantity>("line");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("visitorPrice");

        QTest::newRow("10% of 3 x 20") << block(3, 20, 0, 10) << 6.0 << 54.0 << 54.0 << 0.0;
        QTest::newRow("10% of 5 x 20") << block(5, 20, 0, 10) << 10.0 << 90.0 << 90.0 << 0.0;
        // buyPrice is already the cost of one line unit: it is not scaled by the ratio again.
        ProductQuantity boxOf12 = block(2, 100, 60);
        boxOf12.unitRatio = 12;
        QTest::newRow("box of 12 at cost 60") << boxOf12 << 0.0 << 200.0 << 80.0 << 0.0;
        ProductQuantity ratio12 = block(2, 100, 50);
        ratio12.unitRatio = 12;
        QTest::newRow("ratio 12 at cost 50") << ratio12 << 0.0 << 200.0 << 100.0 << 0.0;
        QTest::newRow("typed discount kept")
            << block(2, 50, 30, 0, 15) << 15.0 << 85.0 << 25.0 << 0.0;
        ProductQuantity visitor = block(4, 25, 20, 0, 10);
        visitor.visitorPercent = 5;
        QTest::newRow("visitor share after discount") << visitor << 10.0 << 90.0 << 10.0 << 4.5;
        QTest::newRow("percent not a number keeps amount")
            << block(2, 50, 0, qQNaN(), 15) << 15.0 << 85.0 << 85.0 << 0.0;
    }
    void lineRecalc()
    {
        QFETCH(ProductQuantity, line);
        recalcItemRow(line);
        QCOMPARE(line.discount, col<double>("discount"));
        QCOMPARE(line.sum, col<double>("sum"));
        QCOMPARE(line.profit, col<double>("profit"));
        QCOMPARE(line.visitorPrice, col<double>("visitorPrice"));
    }

    void quantityChangeRederivesDiscount()
    {
        ProductQuantity q = block(3, 20, 0, 10);
        recalcItemRow(q);
        setLineQuantity(q, 5);
        QCOMPARE(q.discount, 10.0);
        QCOMPARE(q.sum, 90.0);
        setItemPer(q, 30);
        QCOMPARE(q.discount, 15.0);
        QCOMPARE(q.sum, 135.0);
    }

    void discountEdits_data()
    {
        QTest::addColumn<ProductQuantity>("line");
        QTest::addColumn<bool>("byPercent");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("sum");

        QTest::newRow("percent 10 to 0 clears the amount")
            << block(3, 20, 0, 10, 6) << true << 0.0 << 0.0 << 0.0 << 60.0;
        QTest::newRow("percent 0 to 0 keeps the typed amount")
            << block(3, 20, 0, 0, 7) << true << 0.0 << 0.0 << 7.0 << 53.0;
        QTest::newRow("percent 20 derives the amount")
            << block(3, 20, 0, 0, 7) << true << 20.0 << 20.0 << 12.0 << 48.0;
        QTest::newRow("new amount wins over the percent")
            << block(3, 20, 0, 10, 6) << false << 7.0 << 0.0 << 7.0 << 53.0;
        QTest::newRow("the stored amount keeps the percent")
            << block(3, 20, 0, 10, 6) << false << 6.0 << 10.0 << 6.0 << 54.0;
        QTest::newRow("amount 0 clears the percent")
            << block(3, 20, 0, 10, 6) << false << 0.0 << 0.0 << 0.0 << 60.0;
    }
    void discountEdits()
    {
        QFETCH(ProductQuantity, line);
        QFETCH(double, value);
        if (col<bool>("byPercent"))
            setItemDiscountPercentAndRecalc(line, value);
        else
            setItemDiscount(line, value);
        QCOMPARE(line.discountPercent, col<double>("percent"));
        QCOMPARE(line.discount, col<double>("discount"));
        QCOMPARE(line.sum, col<double>("sum"));
    }

    void newLine_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<std::optional<qint64>>("priceType");
        QTest::addColumn<bool>("inBox");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<double>("per");
        QTest::addColumn<double>("buyPrice");
        QTest::addColumn<double>("sellPrice");
        QTest::addColumn<double>("profit"); // after appending 2

        using P = std::optional<qint64>;
        using D = std::optional<double>;
        QTest::newRow("sell, piece")
            << TransType::Sell << P() << false << D() << 10.0 << 5.0 << 10.0 << 10.0;
        QTest::newRow("sell, box")
            << TransType::Sell << P(1) << true << D() << 100.0 << 60.0 << 100.0 << 80.0;
        QTest::newRow("price type 2, box")
            << TransType::Sell << P(2) << true << D() << 95.0 << 60.0 << 95.0 << 70.0;
        QTest::newRow("price type 2, piece")
            << TransType::Sell << P(2) << false << D() << 9.0 << 5.0 << 9.0 << 8.0;
        QTest::newRow("price type 4, box")
            << TransType::Sell << P(4) << true << D() << 90.0 << 60.0 << 90.0 << 60.0;
        QTest::newRow("price type 4, piece")
            << TransType::Sell << P(4) << false << D() << 8.0 << 5.0 << 8.0 << 6.0;
        QTest::newRow("buy, box") << TransType::Buy << P() << true << D() << 60.0 << 60.0 << 0.0
                                  << 0.0;
        QTest::newRow("revert buy keeps the sale price")
            << TransType::RevertBuy << P() << true << D() << 60.0 << 60.0 << 100.0 << 0.0;
        QTest::newRow("buy at a given price")
            << TransType::Buy << P() << true << D(70) << 70.0 << 70.0 << 0.0 << 0.0;
        // A given price on a goods-out line is the price only: the cost stays the product's.
        QTest::newRow("sell at a given price")
            << TransType::Sell << P() << true << D(80) << 80.0 << 60.0 << 80.0 << 40.0;
        QTest::newRow("free unit shows its cost as a loss")
            << TransType::Sell << P() << true << D(0) << 0.0 << 60.0 << 0.0 << -120.0;
    }
    void newLine()
    {
        QFETCH(TransType, type);
        QFETCH(bool, inBox);
        Order order = invoiceOf(type, col<std::optional<qint64>>("priceType"));
        const auto unit = inBox ? std::optional<ProductUnit>(box()) : std::nullopt;
        const std::optional<OrderItem> line
            = newOrderLine(order, boxedProduct(), 2, col<std::optional<double>>("price"), unit);
        QVERIFY(line);
        const ProductQuantity &q = line->productQuantity;
        QCOMPARE(q.per, col<double>("per"));
        QCOMPARE(q.buyPrice, col<double>("buyPrice"));
        QCOMPARE(q.sellPrice, col<double>("sellPrice"));
        QCOMPARE(q.sum, q.per * 2);
        QCOMPARE(q.unitRatio, inBox ? 12.0 : 1.0);
        QCOMPARE(q.unitName, inBox ? u"box"_s : u"piece"_s);
        QCOMPARE(line->type, type);
        QCOMPARE(line->productRef, 40);
        QCOMPARE(line->row, 1);

        QVERIFY(appendOrderLine(order, *line, {}));
        QCOMPARE(order.items.size(), 1);
        QCOMPARE(order.items[0].productQuantity.profit, col<double>("profit"));
    }

    void freeUnitLoss()
    {
        // One free box of a product whose box costs 60: the invoice shows the loss.
        Order order = invoiceOf(TransType::Sell);
        QVERIFY(appendOrderLine(order, *newOrderLine(order, boxedProduct(), 1, 0.0, box()), {}));
        const Order r = recalcOrderTotals(order, {});
        QCOMPARE(r.items[0].productQuantity.profit, -60.0);
        QCOMPARE(r.profit, -60.0);
        QCOMPARE(r.realsum, 0.0);
    }

    void newLineInSecondCurrency_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<double>("per");
        QTest::addColumn<double>("buyPrice");

        // The invoice is in dollars at 2 dinars each; the product is priced in dinars.
        using D = std::optional<double>;
        QTest::newRow("sell box: price and cost halved") << TransType::Sell << D() << 50.0 << 30.0;
        // A purchase line is priced at the cost of its own unit, not of a single piece.
        QTest::newRow("buy box: priced at its cost") << TransType::Buy << D() << 30.0 << 30.0;
        QTest::newRow("a given sale price stays as given")
            << TransType::Sell << D(45) << 45.0 << 30.0;
        QTest::newRow("a given cost stays as given") << TransType::Buy << D(25) << 25.0 << 25.0;
    }
    void newLineInSecondCurrency()
    {
        QFETCH(TransType, type);
        Order order = invoiceOf(type);
        order.currencyRef = 2;
        order.currencyRatioM = 2;
        order.currencyRatioD = 1;
        const std::optional<OrderItem> line
            = newOrderLine(order, boxedProduct(), 1, col<std::optional<double>>("price"), box(),
                           {.multiCurrency = true});
        QVERIFY(line);
        QCOMPARE(line->productQuantity.per, col<double>("per"));
        QCOMPARE(line->productQuantity.buyPrice, col<double>("buyPrice"));
        QCOMPARE(line->productQuantity.sum, line->productQuantity.per);

        // With one currency nothing is converted.
        const std::optional<OrderItem> single
            = newOrderLine(order, boxedProduct(), 1, std::nullopt, box(), {});
        QVERIFY(single);
        QCOMPARE(single->productQuantity.buyPrice, 60.0);
    }

    void newLineWithoutRate()
    {
        // Sold in euros, which have no rate: the line is refused rather than priced unconverted.
        Product p = boxedProduct();
        p.sellCurrencyRef = 3;
        Order order = invoiceOf(TransType::Sell);
        order.currencyRef = 2;
        order.currencyRatioM = 2;
        QString error;
        QVERIFY(!newOrderLine(order, p, 1, std::nullopt, box(), {.multiCurrency = true}, &error));
        QVERIFY(error.contains(u"3"_s));
        // A purchase rate of 0 would divide by zero.
        p = boxedProduct();
        p.buyCurrencyRef = 3;
        p.curPriceRatioD = 0;
        error.clear();
        QVERIFY(!newOrderLine(order, p, 1, std::nullopt, box(), {.multiCurrency = true}, &error));
        QVERIFY(!error.isEmpty());
    }

    void appendAndReplace()
    {
        Order order = invoiceOf(TransType::Sell);
        OrderItem first = *newOrderLine(order, boxedProduct(), 1);
        QVERIFY(appendOrderLine(order, first, {}));
        OrderItem second = *newOrderLine(order, boxedProduct(), 3, std::nullopt, box());
        QVERIFY(appendOrderLine(order, second, {.commissionMode = VisitorCommissionMode::non}));
        QCOMPARE(order.items[1].row, 2);
        QCOMPARE(order.items[1].productQuantity.visitorPercent, 0.0);

        OrderItem empty = *newOrderLine(order, boxedProduct(), 0);
        QVERIFY(!appendOrderLine(order, empty, {}));
        QCOMPARE(order.items.size(), 2);

        // In productCommission mode the line takes its product's percent.
        OrderItem third = *newOrderLine(order, boxedProduct(), 5);
        QVERIFY(appendOrderLine(order, third,
                                {.commissionMode = VisitorCommissionMode::productCommission}));
        QCOMPARE(order.items[2].productQuantity.visitorPercent, 2.0);
        QCOMPARE(order.items[2].productQuantity.visitorPrice, 1.0);

        // Replacing with quantity 0 (or no number) stores 1, recomputed.
        OrderItem changed = order.items[1];
        changed.productQuantity.quantity = 0;
        QVERIFY(replaceOrderLine(order, changed));
        QCOMPARE(order.items[1].productQuantity.quantity, 1.0);
        QCOMPARE(order.items[1].productQuantity.sum, 100.0);
        changed.productQuantity.quantity = qQNaN();
        QVERIFY(replaceOrderLine(order, changed));
        QCOMPARE(order.items[1].productQuantity.quantity, 1.0);

        // A line of another invoice is not written over any line of this one.
        const QList<OrderItem> before = order.items;
        OrderItem stranger = *newOrderLine(order, boxedProduct(), 9);
        QVERIFY(!replaceOrderLine(order, stranger));
        QCOMPARE(order.items.size(), 3);
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(order.items[i].productQuantity, before[i].productQuantity);
    }

    void totals_data()
    {
        QTest::addColumn<Order>("order");
        QTest::addColumn<VisitorCommissionMode>("mode");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("realsum");
        QTest::addColumn<double>("remain");
        QTest::addColumn<double>("visitorAmount");
        QTest::addColumn<double>("profit");

        const auto M = VisitorCommissionMode::non;
        Order percents = invoiceSumming(1000);
        percents.discountPercent = 5;
        percents.taxPercent = 9;
        percents.recAmount = 35.5;
        QTest::newRow("5% off, 9% tax, 35.5 received")
            << percents << M << 50.0 << 85.5 << 1035.5 << 1000.0 << 0.0 << 950.0;

        Order amounts = invoiceSumming(1000);
        amounts.discount = 40;
        amounts.tax = 12;
        QTest::newRow("typed amounts")
            << amounts << M << 40.0 << 12.0 << 972.0 << 972.0 << 0.0 << 960.0;

        Order noVisitor = percents;
        noVisitor.visitorRef = 0;
        noVisitor.visitorPercent = 10;
        noVisitor.visitorAmount = 30;
        QTest::newRow("no visitor, no visitor amount")
            << noVisitor << M << 50.0 << 85.5 << 1035.5 << 1000.0 << 0.0 << 950.0;
        QTest::newRow("no visitor in product mode")
            << noVisitor << VisitorCommissionMode::productCommission << 50.0 << 85.5 << 1035.5
            << 1000.0 << 0.0 << 950.0;

        Order visitorPercent = noVisitor;
        visitorPercent.visitorRef = 8;
        QTest::newRow("visitor percent of the net")
            << visitorPercent << VisitorCommissionMode::visitorCommission << 50.0 << 85.5 << 1035.5
            << 1000.0 << 95.0 << 855.0;

        Order visitorAmount = visitorPercent;
        visitorAmount.visitorPercent = 0;
        QTest::newRow("typed visitor amount")
            << visitorAmount << M << 50.0 << 85.5 << 1035.5 << 1000.0 << 30.0 << 920.0;

        // Each product's own 2% of its line, whatever the invoice's percent or amount.
        QTest::newRow("product commission")
            << visitorPercent << VisitorCommissionMode::productCommission << 50.0 << 85.5 << 1035.5
            << 1000.0 << 20.0 << 930.0;

        Order nanPercent = invoiceSumming(1000);
        nanPercent.discountPercent = qQNaN();
        nanPercent.discount = 25;
        QTest::newRow("a percent not a number falls back to the amount")
            << nanPercent << M << 25.0 << 0.0 << 975.0 << 975.0 << 0.0 << 975.0;
    }
    void totals()
    {
        QFETCH(Order, order);
        order.change = false;
        const Order r
            = recalcOrderTotals(order, {.commissionMode = col<VisitorCommissionMode>("mode")});
        QCOMPARE(r.sumPrice, 1000.0);
        QCOMPARE(r.discount, col<double>("discount"));
        QCOMPARE(r.tax, col<double>("tax"));
        QCOMPARE(r.realsum, col<double>("realsum"));
        QCOMPARE(r.remainAmount, col<double>("remain"));
        QCOMPARE(r.visitorAmount, col<double>("visitorAmount"));
        QCOMPARE(r.profit, col<double>("profit"));
        QVERIFY(r.change);
        QCOMPARE(r.discountPercent, order.discountPercent);
        QCOMPARE(orderRealSum(r), r.realsum);
        QCOMPARE(orderRemainAmount(r), r.remainAmount);
        QCOMPARE(orderProfitSum(r), r.profit);
    }

    void taxAndDiscountSetters_data()
    {
        QTest::addColumn<bool>("onTax");
        QTest::addColumn<double>("storedPercent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("expected");

        QTest::newRow("tax (120, 0) after 9%") << true << 9.0 << 120.0 << 0.0 << 0.0;
        QTest::newRow("tax (120, 0) after 0%") << true << 0.0 << 120.0 << 0.0 << 120.0;
        QTest::newRow("tax (120, 10): the percent decides")
            << true << 0.0 << 120.0 << 10.0 << 100.0;
        QTest::newRow("tax (120, 0) after no number") << true << qQNaN() << 120.0 << 0.0 << 0.0;
        QTest::newRow("discount (30, 0) after 5%") << false << 5.0 << 30.0 << 0.0 << 0.0;
        QTest::newRow("discount (30, 0) after 0%") << false << 0.0 << 30.0 << 0.0 << 30.0;
        QTest::newRow("discount (30, 2): the percent decides")
            << false << 0.0 << 30.0 << 2.0 << 20.0;
    }
    void taxAndDiscountSetters()
    {
        QFETCH(bool, onTax);
        QFETCH(double, storedPercent);
        QFETCH(double, amount);
        QFETCH(double, percent);
        Order o = recalcOrderTotals(invoiceSumming(1000), {});
        if (onTax)
            o.taxPercent = storedPercent;
        else
            o.discountPercent = storedPercent;
        const Order r = onTax ? orderWithTax(o, amount, percent, {})
                              : orderWithDiscount(o, amount, percent, {});
        QCOMPARE(onTax ? r.tax : r.discount, col<double>("expected"));
        QCOMPARE(onTax ? r.taxPercent : r.discountPercent, percent);
        QCOMPARE(r.realsum, 1000 - r.discount + r.tax);
    }

    void received()
    {
        Order o = invoiceSumming(1000);
        o.taxPercent = 9;
        const Order r = orderWithReceived(recalcOrderTotals(o, {}), 90, {});
        QCOMPARE(r.recAmount, 90.0);
        QCOMPARE(r.remainAmount, 1000.0);
    }

    void customerChange_data()
    {
        QTest::addColumn<bool>("visitorByCustomer");
        QTest::addColumn<qint64>("customerVisitor");
        QTest::addColumn<QString>("visitorName");
        QTest::addColumn<qint64>("visitorRef");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<double>("visitorAmount");

        QTest::newRow("setting off keeps the invoice's visitor")
            << false << qint64(9) << u"Sara"_s << qint64(8) << u"Own"_s << 12.0;
        QTest::newRow("customer without visitor keeps it")
            << true << qint64(0) << u"Sara"_s << qint64(8) << u"Own"_s << 12.0;
        QTest::newRow("customer's visitor")
            << true << qint64(9) << u"Sara"_s << qint64(9) << u"Sara"_s << 45.0;
        QTest::newRow("unnamed visitor")
            << true << qint64(9) << QString() << qint64(9) << u"Visitor 9"_s << 45.0;
    }
    void customerChange()
    {
        Order o = invoiceSumming(1000);
        o.discount = 100;
        o.visitorRef = 8;
        o.Visitor = createCustomer({.id = 8, .name = u"Own"_s});
        o.visitorAmount = 12;
        o = recalcOrderTotals(o, {});
        o.change = false;
        Customer customer = createCustomer({.id = 21, .name = u"Ali"_s});
        customer.visitorRef = col<qint64>("customerVisitor");
        customer.visitorName = col<QString>("visitorName");
        customer.visitorPercent = 5;
        const Order r
            = orderWithCustomer(o, customer, {.visitorByCustomer = col<bool>("visitorByCustomer")});
        QCOMPARE(r.customerRef, 21);
        QCOMPARE(r.customer.name, u"Ali"_s);
        QVERIFY(r.change);
        QCOMPARE(r.visitorRef, col<qint64>("visitorRef"));
        QCOMPARE(r.Visitor.id, col<qint64>("visitorRef"));
        QCOMPARE(r.Visitor.name, col<QString>("expectedName"));
        QCOMPARE(r.visitorAmount, col<double>("visitorAmount"));
    }

    void currencyChange_data()
    {
        QTest::addColumn<double>("discountPercent");
        QTest::addColumn<double>("discount");

        QTest::newRow("typed discount converted") << 0.0 << 50.0;
        QTest::newRow("percent discount derived again") << 10.0 << 50.0;
    }
    void currencyChange()
    {
        QFETCH(double, discountPercent);
        Order o = invoiceOf(TransType::Sell);
        QVERIFY(appendOrderLine(o, *newOrderLine(o, boxedProduct(), 10, std::nullopt, box()), {}));
        o.discountPercent = discountPercent;
        o.discount = 100;
        o.recAmount = 400;
        o.visitorRef = 8;
        o.visitorAmount = 30;
        o = recalcOrderTotals(o, {});
        QCOMPARE(o.sumPrice, 1000.0);

        // From (1, 1) to dollars at (2, 1): lines, discount, received and visitor amount halve.
        const std::optional<Order> r = orderInCurrency(o, 2, 2, 1, {});
        QVERIFY(r);
        QCOMPARE(r->currencyRef, 2);
        QCOMPARE(r->currencyName, u"dollar"_s);
        QCOMPARE(r->currencyRatioM, 2.0);
        QCOMPARE(r->items[0].productQuantity.per, 50.0);
        QCOMPARE(r->items[0].productQuantity.buyPrice, 30.0);
        QCOMPARE(r->items[0].productQuantity.sum, 500.0);
        QCOMPARE(r->sumPrice, 500.0);
        QCOMPARE(r->discount, col<double>("discount"));
        QCOMPARE(r->recAmount, 200.0);
        QCOMPARE(r->visitorAmount, 15.0);
        QCOMPARE(r->realsum, 450.0);
        QCOMPARE(r->remainAmount, 250.0);
        QCOMPARE(r->profit, 200.0 - r->discount - 15.0);
        QVERIFY(r->change);
        // The source invoice is left as it was.
        QCOMPARE(o.items[0].productQuantity.per, 100.0);

        // And back again gives the first figures.
        const std::optional<Order> back = orderInCurrency(*r, 1, 1, 1, {});
        QVERIFY(back);
        QCOMPARE(back->discount, 100.0);
        QCOMPARE(back->recAmount, 400.0);
        QCOMPARE(back->items[0].productQuantity.per, 100.0);
    }

    void unusableRatePair_data()
    {
        QTest::addColumn<double>("m0");
        QTest::addColumn<double>("d0");
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("d1");

        QTest::newRow("target M 0") << 1.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("target D 0") << 1.0 << 1.0 << 2.0 << 0.0;
        QTest::newRow("target negative") << 1.0 << 1.0 << -2.0 << 1.0;
        QTest::newRow("source D 0") << 1.0 << 0.0 << 2.0 << 1.0;
        QTest::newRow("target no number") << 1.0 << 1.0 << qQNaN() << 1.0;
    }
    void unusableRatePair()
    {
        Order o = invoiceSumming(1000);
        o.currencyRatioM = col<double>("m0");
        o.currencyRatioD = col<double>("d0");
        QString error;
        QVERIFY(!orderInCurrency(o, 2, col<double>("m1"), col<double>("d1"), {}, &error));
        QVERIFY(!error.isEmpty());

        Order lines = invoiceSumming(1000);
        lines.currencyRatioM = col<double>("m1");
        lines.currencyRatioD = col<double>("d1");
        QVERIFY(!convertOrderItemsCurrency(lines, col<double>("m0"), col<double>("d0")));
        QCOMPARE(lines.items[0].productQuantity.per, 100.0);
    }

    void resetCosts_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::addColumn<double>("cost");

        QTest::newRow("one currency") << false << 60.0;
        QTest::newRow("invoice in dollars") << true << 30.0;
    }
    void resetCosts()
    {
        // A line that came from a type change with no cost: "To Sell" must not make the whole
        // revenue profit.
        Order o = invoiceOf(TransType::Sell);
        QVERIFY(appendOrderLine(o, *newOrderLine(o, boxedProduct(), 2, std::nullopt, box()), {}));
        if (col<bool>("multiCurrency")) {
            o.currencyRef = 2;
            o.currencyRatioM = 2;
        }
        o.items[0].productQuantity.buyPrice = 0;
        recalcItemRow(o.items[0].productQuantity);
        QCOMPARE(o.items[0].productQuantity.profit, 200.0);

        QVERIFY(resetOrderLineCosts(o, {.multiCurrency = col<bool>("multiCurrency")}));
        QFETCH(double, cost);
        QCOMPARE(o.items[0].productQuantity.buyPrice, cost);
        QCOMPARE(o.items[0].productQuantity.profit, 200.0 - 2 * cost);
    }
};

QTEST_GUILESS_MAIN(TestInvoiceMath)
#include "test_invoice_math.moc"
