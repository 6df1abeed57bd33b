#pragma once

// Sales and purchase documents: Order, OrderItem, ProductQuantity,
// OrderInfo.

#include "core/date_time.h"
#include "models/account_doc.h"
#include "models/address.h"
#include "models/customer.h"
#include "models/itemgroup.h"
#include "models/json_io.h"
#include "models/nested.h"
#include "models/product.h"
#include "models/trans_type.h"

#include <QList>
#include <optional>

namespace kv {

struct Order;
struct InstalmentItem;

// A fresh identity key with no content (a line's grid identity). Every key made is new.
struct UniqueKey2
{
    quint64 serial = 0;
    static UniqueKey2 create();
    // The text of a new unique key (a UUID): an order's or a document's idempotency key.
    static QString newText();
    bool operator==(const UniqueKey2 &) const = default;
};

// The quantity and price block of a line.
struct ProductQuantity
{
    double quantity = 0;
    double per = 0;
    double discount = 0;
    double discountPercent = 0;
    double sum = 0;
    QString unitName;
    double unitRatio = 0;
    double profit = 0;
    double buyPrice = 0;
    double sellPrice = 0;
    double visitorPrice = 0;
    double visitorPercent = 0;
    QString description;
    bool operator==(const ProductQuantity &) const = default;
};
// "quantity", "per", "discount", "discountPercent", "sum", "unitName", "unitRatio", "profit",
// "sellPrice", "visitorPrice", "visitorPercent", "description" (buyPrice is not written).
JsonMap writeProductQuantityJson(const ProductQuantity &q);
// "quantity", "per", "sum", "unitName", "unitRatio", "profit", "sellPrice" required; buyPrice
// is "sellPrice" too.
std::optional<ProductQuantity> productQuantityFromJson(const QJsonObject &json,
                                                       QString *error = nullptr);

struct OrderInfo
{
    std::optional<QString> paymentMethod;
    std::optional<QString> paymentDescription;
    std::optional<QString> deliveryMethod;
    std::optional<Address> address;
    bool operator==(const OrderInfo &) const = default;
};
JsonMap orderInfoToJson(const OrderInfo &info);
// A text absent when missing or the text "null"; the address when present.
std::optional<OrderInfo> orderInfoFromJson(const QJsonObject &json, QString *error = nullptr);

struct OrderItem
{
    qint64 orderId = 0;
    qint64 id = 0;
    qint64 productRef = 0;
    Product product;
    qint64 row = 0;
    TransType type = TransType::NON;
    std::optional<DateTime> expireDate;
    UniqueKey2 key = UniqueKey2::create();
    Nested<Order> order; // the owning order when the server nests it
    ProductQuantity productQuantity;

    // Equality fields: the product and the quantity amount.
    bool operator==(const OrderItem &o) const
    {
        return product == o.product && productQuantity.quantity == o.productQuantity.quantity;
    }
};
// Compares two lines by row, ascending.
bool compareByRow(const OrderItem &a, const OrderItem &b);
// "FactorRef" (orderId, only when not 0), "id", "row", "expireDate", "productRef", then the
// quantity keys.
JsonMap writeOrderItemJson(const OrderItem &item);
// the product from the catalogue (lookupProduct), else the nested "product",
// else (no previous order) an empty product, else the previous order's line of the same
// product, else a placeholder's; "orderId" (not "FactorRef"); the nested "order".
std::optional<OrderItem> orderItemFromJson(const QJsonObject &json, TransType type,
                                           const Order *previous = nullptr,
                                           QString *error = nullptr);
// A placeholder line from an optional map (its "unitRatio" and "unitName").
OrderItem orderItemFromUnitJson(const std::optional<QJsonObject> &json = std::nullopt);

struct Order
{
    qint64 id = 0;
    DateTime date;
    qint64 customerRef = 0;
    Customer customer;
    Itemgroup orderStatus;
    TransType type = TransType::NON;
    OrderInfo info;
    std::optional<DateTime> settlementDate;
    double sumPrice = 0;
    double tax = 0;
    double taxPercent = 0;
    double discount = 0;
    double discountPercent = 0;
    double profit = 0;
    double realsum = 0;
    double recAmount = 0;
    double remainAmount = 0;
    Customer Visitor;
    qint64 visitorRef = 0;
    qint64 ownerRef = 0;
    double visitorPercent = 0;
    double visitorAmount = 0;
    qint64 currencyRef = 0;
    qint64 docRef = 0; // "docID" in JSON
    QString currencyName;
    double currencyRatioM = 1.0;
    double currencyRatioD = 1.0;
    QString description;
    QString idempotencyKey;
    QList<OrderItem> items;
    qint64 distributorRef = 0;
    Customer Distributor;
    SyncFlag syncFlag = SyncFlag::NON;
    std::optional<qint64> transID; // local only
    bool change = false; // local only
    qint64 tempID = 0; // local only
    // Run-time attachments, never stored or sent; a copy has neither.
    std::optional<Trans> linkedTrans;
    Nested<QList<InstalmentItem>> instalmentItems;

    // Derived values (stored with the local copy, never sent).
    // The address of `info`, else the customer's.
    Address address() const { return info.address ? *info.address : customer.address; }
    // For Sell, PreSell and NON the server setting software_allowNegativeProductSell; else true.
    bool allowNegative() const;
    // Buy and RevertSell raise the stock.
    bool inc() const { return type == TransType::Buy || type == TransType::RevertSell; }
    bool isCurrencyBase() const;
    bool isEmpty() const { return items.isEmpty(); }

    // Equality fields.
    bool operator==(const Order &o) const;
};

// The order's JSON map.
JsonMap writeOrderJson(const Order &o);
// {"Order": map}: the variable of OrderCreate/OrderUpdate and the nested JSON form.
JsonMap wrapOrderJson(const Order &o);
// Reading, mended: "currencyRatioM"/"currencyRatioD" 1.0 when absent; an unknown
// currency id or an empty currency table gives an empty currency name.
std::optional<Order> orderFromJson(const QJsonObject &json, const Order *previous = nullptr,
                                   QString *error = nullptr);

struct OrderArgs
{
    std::optional<qint64> id {};
    std::optional<Customer> customer {};
    std::optional<TransType> type {};
};
// Defaults (visitor and owner from the signed-in user, the default currency,
// factor_tax, change true, tempID now in microseconds).
Order createOrder(const OrderArgs &args = {});

struct OrderChanges
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<std::optional<DateTime>> settlementDate {};
    std::optional<Customer> customer {};
    std::optional<qint64> customerRef {};
    std::optional<Itemgroup> orderStatus {};
    std::optional<TransType> type {};
    std::optional<OrderInfo> info {};
    std::optional<double> sumPrice {}, tax {}, taxPercent {}, discount {}, discountPercent {},
        profit {}, realsum {}, recAmount {}, remainAmount {};
    std::optional<Customer> Visitor {};
    std::optional<qint64> visitorRef {};
    std::optional<double> visitorPercent {}, visitorAmount {};
    std::optional<qint64> currencyRef {}, docRef {};
    std::optional<QString> currencyName {};
    std::optional<double> currencyRatioM {}, currencyRatioD {};
    std::optional<QString> description {};
    std::optional<std::optional<qint64>> transID {};
    std::optional<bool> change {};
    std::optional<QList<OrderItem>> items {};
};
// customerRef from a given customer, visitorRef from a given Visitor; ownerRef,
// distributor, idempotencyKey, tempID and syncFlag kept; no linked line or instalment items.
Order orderCopyWith(const Order &o, const OrderChanges &changes = {});

double sumOrderItems(const Order &o);
// The journal line that the order posts to the customer's account. A customer
// "has an account" when its account's id is not 0.
Trans orderToCustomerTrans(const Order &o);
// Whether the order is of a trade kind (isTradeKind).
bool isTradeOrder(const Order &o);

} // namespace kv
