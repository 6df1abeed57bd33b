/*
 * Turns the saving or removal of an invoice into stock movements, and tells beforehand whether the
 * stock is enough. A change is described by the old and the next invoice: the lines of the old are
 * undone, then those of the next applied, all counted in base units. applyOrderStockDeltas makes
 * these movements as one local write, waits for the flush and then has the customers concerned
 * refreshed. The shortage checks only calculate and write nothing; they share the quantity helpers
 * with the movements, so both count alike.
 */
#include "features/invoices/core/order_stock.h"

#include "core/texts.h"
#include "features/customers/customer_data.h"
#include "features/products/product_providers.h"
#include "localdb/local_database.h"
#include "models/model_context.h"
#include "platform/state/provider_container.h"

#include <QCoroFuture>
#include <QHash>
#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The stock store over the product repository. The scope is held weakly and serves only to
// publish, so changes are still made when it is gone.
class RepositoryStockStore : public ProductStockStore
{
public:
    RepositoryStockStore(ProductRepository repository, ProviderContainer *scope)
        : m_repository(std::move(repository))
        , m_scope(scope)
    {
    }

    std::optional<Product> product(qint64 id) const override
    {
        return m_repository.catalog().findInCachedList(id);
    }

    // Each successful change is published as an UPDATE of the product at once, also when it is one
    // of several inside together().
    ApiResult<Product> adjust(const Product &product, bool reserve, double amount) const override
    {
        const ApiResult<Product> adjusted
            = m_repository.adjustLocalProductStock(product, reserve, amount);
        if (m_scope && apiResultHasNoError(adjusted) && adjusted.data())
            m_scope->notifier(productResultProvider)
                ->publish(ApiResultData<Product>(*adjusted.data(), ActionType::UPDATE));
        return adjusted;
    }

    // One commit for the whole invoice: each change on its own was a transaction of its own,
    // and a synced commit each, on the interface thread.
    void together(const std::function<void()> &changes) const override
    {
        // Set as the first act inside the transaction, so the handler can tell a write that never
        // began from one that failed later. Only the first runs the changes again; they had not
        // run yet.
        bool begun = false;
        try {
            LocalDatabase &db = m_repository.local().collection().database();
            db.write([&] {
                begun = true;
                changes();
            });
        } catch (const std::exception &e) {
            // Without a transaction (no database, or it could not begin) each change is a
            // write of its own, as the store makes it; a failed commit took them back.
            if (!begun)
                changes();
            else
                qWarning("stock changes not stored: %s", e.what());
        }
    }

private:
    ProductRepository m_repository;
    QPointer<ProviderContainer> m_scope;
};

// Three boxes with a unitRatio of 12 are 36 base units. Stock is compared and moved in this
// measure, so lines in different units of one product can be added up.
double baseQuantity(const OrderItem &line)
{
    return line.productQuantity.quantity * line.productQuantity.unitRatio;
}

// A line may carry only a reference to its product. The id is filled in from it, since the stock
// store finds products by id.
Product productOfLine(const OrderItem &line)
{
    Product p = line.product;
    if (p.id == 0)
        p.id = line.productRef;
    return p;
}

// Must choose the id the same way as productOfLine, or the checks would count a line under another
// product than the one its movement hits.
qint64 productIdOf(const OrderItem &line)
{
    return line.product.id != 0 ? line.product.id : line.productRef;
}

// Whether the invoice moves stock at all: a pre-invoice only in reserved mode.
bool movesStock(const Order &order, const StockRules &rules)
{
    return order.type != TransType::PreSell || rules.reservedMode;
}

// The mirror of applyDeltas: the same amounts with the opposite sign. Undoing a sale of 36 adds
// 36, undoing an incoming invoice of 36 takes 36 off. The last field marks a pre-invoice, whose
// amount is booked as reserved.
QList<StockDelta> undoDeltas(const Order &old, const StockRules &rules)
{
    QList<StockDelta> out;
    if (!movesStock(old, rules))
        return out;
    for (const OrderItem &line : old.items)
        out.append({productOfLine(line), baseQuantity(line) * (old.inc() ? -1.0 : 1.0),
                    old.type == TransType::PreSell});
    return out;
}

// Gives one delta for each line, in the order of the lines; applyOrderStockDeltas relies on that
// to match them by index.
QList<StockDelta> applyDeltas(const Order &next, const StockRules &rules)
{
    QList<StockDelta> out;
    if (!movesStock(next, rules))
        return out;
    for (const OrderItem &line : next.items)
        out.append({productOfLine(line), baseQuantity(line) * (next.inc() ? 1.0 : -1.0),
                    next.type == TransType::PreSell});
    return out;
}

// Shortest decimal form with a fractional part: 5 is "5.0".
QString stockNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // An exponent, "nan" and "inf" are left alone, found by their letters; otherwise 1e+20 would
    // read "1e+20.0".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')
        && !text.contains(u'i'))
        text += u".0"_s;
    return text;
}

// Adds up all lines of the product, because they draw on the same stock: 2 boxes of 12 and 5
// single pieces make 29.
double productBase(const Order &order, qint64 productId)
{
    double sum = 0;
    for (const OrderItem &line : order.items)
        if (productIdOf(line) == productId)
            sum += baseQuantity(line);
    return sum;
}

} // namespace

const Provider<std::shared_ptr<const ProductStockStore>> productStockStoreProvider(
    u"productStockStoreProvider"_s, [](Ref ref) -> std::shared_ptr<const ProductStockStore> {
        return std::make_shared<RepositoryStockStore>(ref.read(productRepositoryProvider),
                                                      ref.container());
    });

StockRules currentStockRules()
{
    // Filled by position, so the order here has to follow the fields of StockRules.
    return {modelContext().allowNegativeProductSell, modelContext().productReservedMode};
}

// Old and next are not netted. A sale line raised from 3 to 5 gives +3 and then -5, together -2.
// With only an old invoice this is a removal, with only a next one a first save.
QList<StockDelta> orderStockDeltas(const std::optional<Order> &old, const std::optional<Order> &next,
                                   const StockRules &rules)
{
    QList<StockDelta> out;
    if (old)
        out += undoDeltas(*old, rules);
    if (next)
        out += applyDeltas(*next, rules);
    return out;
}

// Returns the next invoice with the products of its lines as they stand after the movements. A
// failed movement is logged and the others go on, so the caller is not told of it.
QCoro::Task<std::optional<Order>> applyOrderStockDeltas(ProviderContainer &scope,
                                                        std::optional<Order> old,
                                                        std::optional<Order> next)
{
    QPointer<ProviderContainer> alive(&scope);
    const StockRules rules = currentStockRules();
    const std::shared_ptr<const ProductStockStore> store = scope.read(productStockStoreProvider);
    if (store) {
        // The caller tells of the sale once the moves are on the disk (below).
        const DeferredFlush later;
        store->together([&] {
            // One line after the other, so that two lines of one product both count.
            if (old)
                for (const StockDelta &d : undoDeltas(*old, rules)) {
                    const ApiResult<Product> r = store->adjust(d.product, d.reserved, d.quantity);
                    if (!apiResultHasNoError(r))
                        qWarning("stock of product %lld not undone", qlonglong(d.product.id));
                }
            if (next && movesStock(*next, rules)) {
                const QList<StockDelta> deltas = applyDeltas(*next, rules);
                // The delta at i belongs to the line at i, which is how the adjusted product finds
                // its way back into the right line.
                for (qsizetype i = 0; i < deltas.size() && i < next->items.size(); ++i) {
                    const StockDelta &d = deltas[i];
                    const ApiResult<Product> r = store->adjust(d.product, d.reserved, d.quantity);
                    if (apiResultHasNoError(r) && r.data())
                        next->items[i].product = *r.data();
                    else
                        qWarning("stock of product %lld not changed", qlonglong(d.product.id));
                }
            }
        });
    }
    // A block of its own, so that the deferral above has ended before the flush is awaited.
    if (store) {
        co_await flushLocalWrites();
        if (!alive)
            co_return next;
    }
    // A customerRef of 0 means no customer, and there is nothing to refresh for it.
    const auto customerOf = [](const std::optional<Order> &o) -> std::optional<qint64> {
        if (!o || o->customerRef == 0)
            return std::nullopt;
        return o->customerRef;
    };
    // Moving an invoice from customer 4 to customer 9 refreshes 9 as now and 4 as before. On a
    // removal there is no next invoice, so the old customer takes the place of now and before
    // stays empty.
    const std::optional<qint64> now = next ? customerOf(next) : customerOf(old);
    const std::optional<qint64> before = next ? customerOf(old) : std::nullopt;
    if (now || before) {
        co_await refreshCustomersAfterOrder(&scope, now, before);
        if (!alive)
            co_return next;
    }
    co_return next;
}

// Prefers the product the store holds, since the copy inside an invoice line may bear an older
// stock; that copy is used when the store is missing or does not know the product.
Product currentProduct(const ProductStockStore *store, const Product &product)
{
    if (store)
        if (const std::optional<Product> held = store->product(product.id))
            return *held;
    return product;
}

QString stockShortageTitle()
{
    return Tr {u"که\u200Cمبونی کاڵا"_s, u"کمبود موجودی"_s, u"lack Of Inventory"_s};
}

QString stockShortageText(const Product &product, double stock, double ordered)
{
    return stockShortageTitle() + u" \r\n "_s + product.name + u" \r\n "_s
        + Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s}.str() + u":"_s + stockNumber(stock)
        + u" \r\n ("_s + Tr {u"تەرخانکراو"_s, u"رزرو"_s, u"Reserved"_s}.str() + u":"_s
        + stockNumber(product.reservedValue) + u") \r\n "_s
        + Tr {u"داواکاری"_s, u"سفارش"_s, u"Order"_s}.str() + u":"_s + stockNumber(ordered);
}

bool newLineStockAllowed(const Order &open, double stock, double baseQuantity,
                         const StockRules &rules)
{
    // A stock that is not a number is unknown and blocks nothing. With a stock of 10, a line of 10
    // passes and one of 10.5 does not.
    if (rules.allowNegative || open.inc() || std::isnan(stock))
        return true;
    return baseQuantity <= stock;
}

// Tests a new quantity x in a unit of ratio r for one line. What counts is the difference from the
// saved invoice, because the saved amount has already moved the stock.
std::optional<QString> quantityChangeShortage(const Order &open, const Order &saved,
                                              const OrderItem &line, double x, double r,
                                              const Product &current, const StockRules &rules)
{
    if (rules.allowNegative || std::isnan(current.value))
        return std::nullopt;
    const double stock = current.value;
    const double nb = r * x;
    const double cb = baseQuantity(line);
    const qint64 product = productIdOf(line);
    // The product's total over the open invoice, with this line's present amount replaced by the
    // new one.
    const double total = productBase(open, product) - cb + nb;
    const double before = productBase(saved, product);
    // Written as a negation so that a total that is not a number counts as lowering too.
    const bool lowering = nb < cb || !(total > before);
    const double diff = total - before;
    // Outgoing: with 6 saved and 4 in stock, 9 passes (3 more) and 11 does not (5 more), while
    // lowering is free. Incoming is the reverse: cutting 10 to 3 with 5 in stock would leave -2
    // and is refused, while raising is free.
    const bool allowed = open.inc() ? (stock + diff >= 0 || !lowering) : (diff <= stock || lowering);
    if (allowed)
        return std::nullopt;
    return stockShortageText(current, stock, cb);
}

// Checks the whole invoice and reports the first product that falls short.
std::optional<QString> orderLinesShortage(const Order &order, const Order &saved,
                                          const ProductStockStore *store, const StockRules &rules)
{
    if (rules.allowNegative)
        return std::nullopt;
    // What the stored invoice itself took out of the stock it is checked against.
    const bool savedTook = saved.id > 0 && saved.id == order.id && !saved.inc()
        && movesStock(saved, rules);
    QList<qint64> seen;
    for (const OrderItem &line : order.items) {
        const qint64 id = productIdOf(line);
        // The total below already covers all lines of the product, so its later lines are skipped.
        if (seen.contains(id))
            continue;
        seen.append(id);
        const double total = productBase(order, id);
        const double took = savedTook ? productBase(saved, id) : 0;
        const Product product = currentProduct(store, productOfLine(line));
        // An unknown stock is replaced by the ordered total, so the comparison below lets the
        // product pass.
        const double stock = std::isnan(product.value) ? total : product.value;
        // With 4 in stock and 6 taken by the stored invoice, up to 10 can be ordered; 11 is short.
        if (total > stock + took)
            return stockShortageText(product, product.value, total);
    }
    return std::nullopt;
}

} // namespace kv
