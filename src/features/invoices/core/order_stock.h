#pragma once

// The stock an invoice moves in the local product copies, and the checks that keep a sale
// within the stock when negative stock is not allowed. Goods come in on Buy and RevertSell and
// go out on every other type; a pre-invoice moves its products into the reserved stock, and
// only in reserved mode.

#include "models/api_result.h"
#include "models/order.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

class ProviderContainer;

// One stock change of one product, in base units, positive when the stock grows; reserved
// when it comes from a pre-invoice (the reserved stock moves the other way).
struct StockDelta
{
    Product product;
    double quantity = 0;
    bool reserved = false;
    bool operator==(const StockDelta &) const = default;
};

// The local copies of the products, as far as stock goes.
class ProductStockStore
{
public:
    virtual ~ProductStockStore() = default;
    // The product as the local copies hold it now; none when they do not hold it.
    virtual std::optional<Product> product(qint64 id) const = 0;
    // The stock change written to the local copies; the answer is the changed product.
    virtual ApiResult<Product> adjust(const Product &product, bool reserve, double amount) const = 0;
    // Runs the changes of one invoice (its adjust calls) as one write of the local copies.
    virtual void together(const std::function<void()> &changes) const { changes(); }
};

// The run's store: the product repository's local copies; each change is published to the
// product screens.
extern const Provider<std::shared_ptr<const ProductStockStore>> productStockStoreProvider;

// The two settings the stock follows, as loaded at sign-in.
struct StockRules
{
    bool allowNegative = true; // software_allowNegativeProductSell
    bool reservedMode = true; // sell_productReservedMode
};
StockRules currentStockRules();

// The changes that take the stock from what old moved to what next moves: old undone, next
// applied, each line in order. Without reserved mode a pre-invoice moves nothing, on either
// side.
QList<StockDelta> orderStockDeltas(const std::optional<Order> &old, const std::optional<Order> &next,
                                   const StockRules &rules);

// Applies those changes one after the other; each line of next gets its product as changed.
// The customers of both invoices are read again. Answers next with its lines updated.
QCoro::Task<std::optional<Order>> applyOrderStockDeltas(ProviderContainer &scope,
                                                        std::optional<Order> old,
                                                        std::optional<Order> next);

// The product as it is now: the local copy, else the one the line carries.
Product currentProduct(const ProductStockStore *store, const Product &product);

// The shortage text of a line: title, name, stock, reserved and the line's base quantity.
QString stockShortageText(const Product &product, double stock, double ordered);
// "lack Of Inventory" in the profile's language.
QString stockShortageTitle();

// Whether a new line of that base quantity of the product may go onto the invoice.
bool newLineStockAllowed(const Order &open, double stock, double baseQuantity,
                         const StockRules &rules);

// The check of a quantity change of the line to x units of r base units, against the invoice
// as it was loaded or last saved, with the product's stock now (current). Empty when allowed,
// else the shortage text.
std::optional<QString> quantityChangeShortage(const Order &open, const Order &saved,
                                              const OrderItem &line, double x, double r,
                                              const Product &current, const StockRules &rules);

// Whether the invoice, turned into goods out, fits the stock: the base quantity of each
// product summed over its lines, against the stock plus what the stored invoice itself took
// of it. Empty when it fits, else the shortage text of the first product short.
std::optional<QString> orderLinesShortage(const Order &order, const Order &saved,
                                          const ProductStockStore *store, const StockRules &rules);

} // namespace kv
