/*
 * Turns orders and their lines into JSON and back, makes new orders, copies them with changes and
 * derives the customer's ledger entry. Reading goes from orderFromJson to readOrderItem for each
 * line and from there to readProductQuantity; a line that fails makes the whole order fail. An
 * earlier copy of the order can be given to supply the customer and the products that the JSON
 * leaves out. The code draws on the model context, the currency table, the default currency and
 * the current user, so these should be filled before orders are read or made.
 */
#include "models/order.h"

#include "models/market.h"
#include "models/model_context.h"
#include "models/user.h"

#include <QUuid>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <numeric>

using namespace Qt::StringLiterals;

namespace kv {

UniqueKey2 UniqueKey2::create()
{
    // The counter starts at 1 and hands each caller a different number within this process, from
    // any thread. Relaxed order is enough because the number guards no other data.
    static std::atomic<quint64> next {1};
    return UniqueKey2 {next.fetch_add(1, std::memory_order_relaxed)};
}

QString UniqueKey2::newText()
{
    // Text keys do not come from the counter in create().
    return newUniqueKeyText();
}

// ---- ProductQuantity ----

JsonMap writeProductQuantityJson(const ProductQuantity &q)
{
    JsonMap m;
    m.insert(u"quantity"_s, q.quantity);
    m.insert(u"per"_s, q.per);
    m.insert(u"discount"_s, q.discount);
    m.insert(u"discountPercent"_s, q.discountPercent);
    m.insert(u"sum"_s, q.sum);
    m.insert(u"unitName"_s, q.unitName);
    m.insert(u"unitRatio"_s, q.unitRatio);
    m.insert(u"profit"_s, q.profit);
    m.insert(u"sellPrice"_s, q.sellPrice);
    m.insert(u"visitorPrice"_s, q.visitorPrice);
    m.insert(u"visitorPercent"_s, q.visitorPercent);
    m.insert(u"description"_s, q.description);
    return m;
}

namespace {
// The quantity keys, read by the reader of the object that holds them (an order line's keys
// are read once); messages name the quantity.
void readProductQuantity(JsonIn &in, ProductQuantity &q)
{
    // The holder's name is kept and put back at the end; without that, failures in the keys read
    // after these would be reported under ProductQuantity.
    const char16_t *holder = in.record();
    in.setRecord(u"ProductQuantity");
    q.quantity = in.reqNum(u"quantity"_s);
    q.per = in.reqNum(u"per"_s);
    q.discount = in.numOr(u"discount"_s);
    q.discountPercent = in.numOr(u"discountPercent"_s);
    q.sum = in.reqNum(u"sum"_s);
    q.unitName = in.reqStr(u"unitName"_s);
    q.unitRatio = in.reqNum(u"unitRatio"_s);
    q.profit = in.reqNum(u"profit"_s);
    q.sellPrice = in.reqNum(u"sellPrice"_s);
    // The JSON has no key for the buying price, so it starts out equal to the selling price.
    q.buyPrice = q.sellPrice;
    q.visitorPrice = in.numOr(u"visitorPrice"_s);
    q.visitorPercent = in.numOr(u"visitorPercent"_s);
    q.description = in.strOr(u"description"_s);
    in.setRecord(holder);
}
} // namespace

std::optional<ProductQuantity> productQuantityFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"ProductQuantity");
    // Built inside the optional and filled through a reference, so the record is not moved on
    // success; a failed reading empties it again.
    std::optional<ProductQuantity> q(std::in_place);
    readProductQuantity(in, *q);
    if (!in.finish(error))
        q.reset();
    return q;
}

// ---- OrderInfo ----

JsonMap orderInfoToJson(const OrderInfo &info)
{
    JsonMap m;
    m.insert(u"paymentMethod"_s, info.paymentMethod);
    m.insert(u"paymentDescription"_s, info.paymentDescription);
    m.insert(u"deliveryMethod"_s, info.deliveryMethod);
    // An absent address is written as an explicit null rather than left out.
    m.insert(u"address"_s, info.address ? JsonNode(addressToJson(*info.address)) : JsonNode());
    return m;
}

std::optional<OrderInfo> orderInfoFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"OrderInfo");
    OrderInfo info;
    // The four-letter text "null" is treated like a missing value, so it does not show up as a
    // payment or delivery method.
    const auto text = [&in](const QString &key) -> std::optional<QString> {
        auto t = in.optStr(key);
        if (!t || *t == u"null")
            return std::nullopt;
        return t;
    };
    info.paymentMethod = text(u"paymentMethod"_s);
    info.paymentDescription = text(u"paymentDescription"_s);
    info.deliveryMethod = text(u"deliveryMethod"_s);
    if (const auto address = in.optObj(u"address"_s))
        info.address = in.nested<Address>(*address, addressFromJson);
    if (!in.finish(error))
        return std::nullopt;
    return info;
}

// ---- OrderItem ----

bool compareByRow(const OrderItem &a, const OrderItem &b)
{
    return a.row < b.row;
}

JsonMap writeOrderItemJson(const OrderItem &item)
{
    JsonMap m;
    // The parent's id is left out while it is 0, that is, for a line not yet tied to a stored
    // order.
    if (item.orderId != 0)
        m.insert(u"FactorRef"_s, item.orderId);
    m.insert(u"id"_s, item.id);
    m.insert(u"row"_s, item.row);
    m.insert(u"expireDate"_s, isoOrNull(item.expireDate));
    m.insert(u"productRef"_s, item.productRef);
    // The quantity keys stand flat among the line's own keys, not in an inner object, which is the
    // layout readProductQuantity expects. The same keys are listed in writeProductQuantityJson, so
    // a new one has to be added in both writers and in the reader.
    const ProductQuantity &q = item.productQuantity;
    m.insert(u"quantity"_s, q.quantity);
    m.insert(u"per"_s, q.per);
    m.insert(u"discount"_s, q.discount);
    m.insert(u"discountPercent"_s, q.discountPercent);
    m.insert(u"sum"_s, q.sum);
    m.insert(u"unitName"_s, q.unitName);
    m.insert(u"unitRatio"_s, q.unitRatio);
    m.insert(u"profit"_s, q.profit);
    m.insert(u"sellPrice"_s, q.sellPrice);
    m.insert(u"visitorPrice"_s, q.visitorPrice);
    m.insert(u"visitorPercent"_s, q.visitorPercent);
    m.insert(u"description"_s, q.description);
    return m;
}

OrderItem orderItemFromUnitJson(const std::optional<QJsonObject> &json)
{
    OrderItem item;
    item.product = createEmptyProduct();
    // Without an object the quantity keeps its defaults. With one, a missing or non-numeric ratio
    // becomes 0 and a missing name becomes empty; neither counts as a failure.
    if (json) {
        item.productQuantity.unitRatio = json->value(u"unitRatio"_s).toDouble(0);
        item.productQuantity.unitName = json->value(u"unitName"_s).toString();
    }
    return item;
}

namespace {
// A line read into a line just made: lines and their products are large, and an order holds
// several, so they are filled where they stand rather than moved there.
bool readOrderItem(const QJsonObject &json, TransType type, const Order *previous,
                   OrderItem &item, QString *error)
{
    JsonIn in(json, u"OrderItem");
    // Has to come before the product, because productFromUnitJson below takes the unit name and
    // ratio from this quantity.
    readProductQuantity(in, item.productQuantity);
    item.productRef = in.intOr(u"productRef"_s, 0);
    // The product is looked for in a fixed order: the lookup by productRef, then the product
    // inside the JSON, then the line of the earlier order with the same productRef, and last an
    // empty product. A hit in the lookup means that the JSON's own product is not read at all.
    if (auto cached = lookupProduct(item.productRef)) {
        item.product = std::move(*cached);
    } else if (const auto nested = in.optObj(u"product"_s)) {
        if (auto p = in.nested<Product>(*nested, [&item](const QJsonObject &o, QString *e) {
                return productFromUnitJson(o, item.productQuantity.unitName,
                                           item.productQuantity.unitRatio, e);
            }))
            item.product = std::move(*p);
    } else if (!previous) {
        initEmptyProduct(item.product);
    } else {
        // The first line with this productRef is taken, even when the earlier order lists the
        // product several times with different units.
        const auto same = std::find_if(
            previous->items.cbegin(), previous->items.cend(),
            [&item](const OrderItem &line) { return line.productRef == item.productRef; });
        item.product
            = same != previous->items.cend() ? same->product : orderItemFromUnitJson(json).product;
    }
    item.orderId = in.intOr(u"orderId"_s, 0);
    item.id = in.intOr(u"id"_s, 0);
    item.row = in.intOr(u"row"_s, 0);
    item.expireDate = in.optDate(u"expireDate"_s);
    // A line may carry its order, which is read by orderFromJson in turn. It gets no earlier copy,
    // so its lines cannot borrow products from one.
    if (const auto order = in.optObj(u"order"_s)) {
        if (auto o = in.nested<Order>(*order, [](const QJsonObject &obj, QString *e) {
                return orderFromJson(obj, nullptr, e);
            }))
            item.order = std::move(*o);
    }
    // The type comes from the caller, not from the line's JSON; orderFromJson passes the type of
    // the order being read.
    item.type = type;
    // On failure the line may be half filled, so both callers throw it away.
    return in.finish(error);
}
} // namespace

std::optional<OrderItem> orderItemFromJson(const QJsonObject &json, TransType type,
                                           const Order *previous, QString *error)
{
    std::optional<OrderItem> item(std::in_place);
    if (!readOrderItem(json, type, previous, *item, error))
        item.reset();
    return item;
}

// ---- Order ----

bool Order::allowNegative() const
{
    // The server setting counts for these three types; the others are allowed whatever it says.
    if (type == TransType::Sell || type == TransType::PreSell || type == TransType::NON)
        return modelContext().allowNegativeProductSell;
    return true;
}

bool Order::isCurrencyBase() const
{
    // Follows the default currency of the moment, so the answer for the same order can change when
    // the default does.
    return currencyRef == defaultCurrency().id;
}

bool Order::operator==(const Order &o) const
{
    // Not a comparison of the whole record: orders that differ only in info, settlementDate,
    // taxPercent, tempID or change, for example, are equal. Amounts are compared exactly, without
    // a tolerance, so a total that was recomputed with a different rounding makes two orders
    // unequal.
    return id == o.id && items == o.items && orderStatus == o.orderStatus && tax == o.tax
        && discount == o.discount && date == o.date && customer == o.customer && type == o.type
        && sumPrice == o.sumPrice && profit == o.profit && realsum == o.realsum
        && recAmount == o.recAmount && remainAmount == o.remainAmount && visitorRef == o.visitorRef
        && visitorAmount == o.visitorAmount && currencyRef == o.currencyRef
        && currencyRatioM == o.currencyRatioM && currencyRatioD == o.currencyRatioD
        && description == o.description && idempotencyKey == o.idempotencyKey;
}

JsonMap writeOrderJson(const Order &o)
{
    JsonMap m;
    // An id of 0 marks an order that has not been stored, and then the key is left out.
    if (o.id != 0)
        m.insert(u"id"_s, o.id);
    m.insert(u"date"_s, o.date.toIso());
    m.insert(u"customerRef"_s, o.customerRef);
    m.insert(u"orderStatus"_s, itemgroupToJson(o.orderStatus));
    // Written as the number of the enum value, which orderFromJson turns back with
    // transTypeFromIndex; the order of the enum's values is thus part of the format.
    m.insert(u"type"_s, enumIndex(o.type));
    m.insert(u"settlementDate"_s, isoOrNull(o.settlementDate));
    m.insert(u"info"_s, orderInfoToJson(o.info));
    m.insert(u"sumPrice"_s, o.sumPrice);
    m.insert(u"tax"_s, o.tax);
    m.insert(u"taxPercent"_s, o.taxPercent);
    m.insert(u"discount"_s, o.discount);
    m.insert(u"discountPercent"_s, o.discountPercent);
    m.insert(u"realsum"_s, o.realsum);
    m.insert(u"recAmount"_s, o.recAmount);
    m.insert(u"remainAmount"_s, o.remainAmount);
    // 0 stands for no visitor and goes out as null, so that it is not taken for a real id; the
    // distributor is handled the same way.
    m.insert(u"visitorRef"_s, o.visitorRef == 0 ? JsonNode() : JsonNode(o.visitorRef));
    m.insert(u"visitorAmount"_s, o.visitorAmount);
    m.insert(u"visitorPercent"_s, o.visitorPercent);
    m.insert(u"distributorRef"_s, o.distributorRef == 0 ? JsonNode() : JsonNode(o.distributorRef));
    m.insert(u"currencyRef"_s, o.currencyRef);
    m.insert(u"docID"_s, o.docRef);
    m.insert(u"currencyRatioM"_s, o.currencyRatioM);
    m.insert(u"currencyRatioD"_s, o.currencyRatioD);
    m.insert(u"description"_s, o.description);
    m.insert(u"idempotencyKey"_s, o.idempotencyKey);
    JsonList items;
    for (const OrderItem &item : o.items)
        items.append(writeOrderItemJson(item));
    m.insert(u"items"_s, items);
    return m;
}

JsonMap wrapOrderJson(const Order &o)
{
    JsonMap m;
    m.insert(u"Order"_s, writeOrderJson(o));
    return m;
}

namespace {
void readShortCustomer(JsonIn &in, const QString &key, Customer &into)
{
    // A missing object gives a freshly initialised customer and no failure. When the object is
    // there but cannot be read, into is left as it was.
    if (const auto obj = in.optObj(key)) {
        if (auto c = in.nested<Customer>(*obj, customerRefFromJson))
            into = std::move(*c);
        return;
    }
    initCustomer(into);
}
} // namespace

std::optional<Order> orderFromJson(const QJsonObject &json, const Order *previous, QString *error)
{
    JsonIn in(json, u"Order");
    std::optional<Order> result(std::in_place);
    Order &o = *result;
    o.id = in.reqInt(u"id"_s);
    o.date = in.reqDate(u"date"_s);
    // Read before the customer, because a customer built without any JSON below gets this id.
    o.customerRef = in.intOr(u"customerRef"_s, 0);
    // The customer comes from the JSON, else from the earlier order, else from an initialised one
    // that carries just the id. The earlier customer is taken without comparing its id with
    // customerRef, so previous should be an earlier state of the same order.
    if (const auto customer = in.optObj(u"customer"_s)) {
        if (auto c = in.nested<Customer>(*customer, customerFromJson))
            o.customer = std::move(*c);
    } else if (previous) {
        o.customer = previous->customer;
    } else {
        initCustomer(o.customer, {.id = o.customerRef});
    }
    if (const auto status = in.optObj(u"orderstatus"_s)) {
        if (auto s = in.nested<Itemgroup>(*status, itemgroupFromJson))
            o.orderStatus = std::move(*s);
    } else {
        o.orderStatus = initItemgroup();
    }
    const qint64 type = in.reqInt(u"type"_s);
    // Skipped once something has failed, since the order is then dropped anyway. An index outside
    // the enum is a failure of its own and does not fall back to a default type.
    if (!in.failed()) {
        if (const auto kind = transTypeFromIndex(type))
            o.type = *kind;
        else
            in.fail(u"Order: \"type\" %1 is not a TransType index"_s.arg(type));
    }
    if (const auto info = in.optObj(u"info"_s)) {
        if (auto i = in.nested<OrderInfo>(*info, orderInfoFromJson))
            o.info = std::move(*i);
    }
    o.settlementDate = in.optDate(u"settlementDate"_s);
    o.sumPrice = in.numOr(u"sumPrice"_s);
    o.tax = in.numOr(u"tax"_s);
    o.taxPercent = in.numOr(u"taxPercent"_s);
    o.discount = in.numOr(u"discount"_s);
    o.discountPercent = in.numOr(u"discountPercent"_s);
    o.profit = in.numOr(u"profit"_s);
    o.realsum = in.numOr(u"realsum"_s);
    o.recAmount = in.numOr(u"recAmount"_s);
    o.remainAmount = in.numOr(u"remainAmount"_s);
    readShortCustomer(in, u"Visitor"_s, o.Visitor);
    o.visitorRef = in.intOr(u"visitorRef"_s, 0);
    o.ownerRef = in.intOr(u"OwnerRef"_s, 0);
    o.visitorAmount = in.numOr(u"visitorAmount"_s);
    o.visitorPercent = in.numOr(u"visitorPercent"_s);
    readShortCustomer(in, u"Distributor"_s, o.Distributor);
    o.distributorRef = in.intOr(u"distributorRef"_s, 0);
    if (const auto currency = in.optInt(u"currencyRef"_s)) {
        o.currencyRef = *currency;
        // An id that the table does not hold gives an empty name, not a failure.
        o.currencyName = currencyTable().nameOf(*currency);
    } else {
        o.currencyRef = defaultCurrency().id;
        const Currency *first = currencyTable().first();
        o.currencyName = first ? first->name : QString();
    }
    o.docRef = in.intOr(u"docID"_s, 0);
    o.currencyRatioM = in.numOr(u"currencyRatioM"_s, 1.0);
    o.currencyRatioD = in.numOr(u"currencyRatioD"_s, 1.0);
    o.description = in.strOr(u"description"_s);
    o.idempotencyKey = in.strOr(u"idempotencyKey"_s);
    // The lines come last because each takes over o.type, which must be settled by then, and
    // because reading them is wasted work once a key above has failed.
    if (!in.failed()) {
        const QJsonArray items = in.listOr(u"items"_s);
        o.items.reserve(items.size());
        for (const QJsonValue &v : items) {
            if (!v.isObject()) {
                in.fail(u"Order: \"items\" is not a list of maps"_s);
                break;
            }
            QString err;
            // The line is added to the list first and then filled in place. If that fails, it is
            // taken out again, its message becomes the order's, and the remaining lines are not
            // read.
            if (!readOrderItem(v.toObject(), o.type, previous, o.items.emplace_back(), &err)) {
                o.items.removeLast();
                in.fail(err);
                break;
            }
        }
        // Lines that already stand in row order, equal rows included, skip the sorting altogether.
        if (!std::is_sorted(o.items.cbegin(), o.items.cend(), compareByRow)) {
            // A line holds a whole product: the positions are sorted, and each line is moved
            // once, into its place.
            QVarLengthArray<qsizetype, 16> order(o.items.size());
            // order holds positions, not rows: lines with rows 3, 1, 2 turn {0, 1, 2} into {1, 2,
            // 0}. The stable sort leaves lines with the same row in the order in which they
            // arrived.
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&o](qsizetype a, qsizetype b) {
                return o.items.at(a).row < o.items.at(b).row;
            });
            QList<OrderItem> sorted;
            sorted.reserve(o.items.size());
            // Moving starts after the sort has ended, because the comparison reads the rows from
            // o.items. The emptied lines left behind go away when the list is replaced.
            for (const qsizetype at : order)
                sorted.append(std::move(o.items[at]));
            o.items = std::move(sorted);
        }
    }
    if (!in.finish(error))
        result.reset();
    return result;
}

Order createOrder(const OrderArgs &args)
{
    Order o;
    o.id = args.id.value_or(0);
    // User, tax rate and default currency are copied in as they are now; a later change of these
    // does not reach the order.
    o.date = DateTime::currentDateTime();
    // customer and customerRef are set together in both branches, so they agree from the start.
    if (args.customer) {
        o.customer = *args.customer;
        o.customerRef = args.customer->id;
    } else {
        o.customer = createCustomer({.id = 0});
        o.customerRef = 0;
    }
    o.orderStatus = initItemgroup(0);
    o.type = args.type.value_or(TransType::NON);
    o.taxPercent = modelContext().factorTax;
    const Profile &user = currentUser();
    // The signed-in user is entered twice: the user's customer record as the visitor, with its
    // percentage, and the user's own id as the owner.
    o.Visitor = user.customer;
    o.visitorRef = user.customerId;
    o.ownerRef = user.id;
    o.visitorPercent = user.customer.visitorPercent;
    o.Distributor = createCustomer({.id = 0});
    o.distributorRef = 0;
    o.currencyRef = defaultCurrency().id;
    o.currencyName = defaultCurrency().name;
    o.currencyRatioM = 1.0;
    o.currencyRatioD = 1.0;
    // Each new order gets its own key. orderCopyWith has no branch for it, so a changed copy goes
    // on carrying the key of the order it came from.
    o.idempotencyKey = UniqueKey2::newText();
    o.change = true;
    // The key of a never-stored invoice, from the clock; two invoices made within one step of
    // the clock would share their open tab and their set-aside state, so each takes a later
    // one than the last.
    static std::atomic<qint64> lastTempID {0};
    // With a last value of 1000 and a clock at 1000 the order gets 1001; if the clock then goes
    // back to 900, the next one gets 1002.
    const qint64 now = DateTime::currentDateTime().toUSecsSinceEpoch();
    qint64 previous = lastTempID.load();
    qint64 next = std::max(now, previous + 1);
    // When another thread has stored its value first, the exchange fails and loads that value into
    // previous, so next has to be worked out again. The weak form may also fail without a reason,
    // which the loop absorbs.
    while (!lastTempID.compare_exchange_weak(previous, next))
        next = std::max(now, previous + 1);
    o.tempID = next;
    return o;
}

Order orderCopyWith(const Order &o, const OrderChanges &c)
{
    // Fields without a given value keep that of o. Nothing is recalculated: a caller that passes
    // new items must pass the matching totals as well.
    Order q = o;
    if (c.id)
        q.id = *c.id;
    if (c.date)
        q.date = *c.date;
    if (c.settlementDate)
        q.settlementDate = *c.settlementDate;
    if (c.customer)
        q.customer = *c.customer;
    // An explicit customerRef wins over the id of a customer given with it.
    if (c.customerRef)
        q.customerRef = *c.customerRef;
    else if (c.customer)
        q.customerRef = c.customer->id;
    if (c.orderStatus)
        q.orderStatus = *c.orderStatus;
    if (c.type)
        q.type = *c.type;
    if (c.info)
        q.info = *c.info;
    if (c.sumPrice)
        q.sumPrice = *c.sumPrice;
    if (c.tax)
        q.tax = *c.tax;
    if (c.taxPercent)
        q.taxPercent = *c.taxPercent;
    if (c.discount)
        q.discount = *c.discount;
    if (c.discountPercent)
        q.discountPercent = *c.discountPercent;
    if (c.profit)
        q.profit = *c.profit;
    if (c.realsum)
        q.realsum = *c.realsum;
    if (c.recAmount)
        q.recAmount = *c.recAmount;
    if (c.remainAmount)
        q.remainAmount = *c.remainAmount;
    // The other way round from the customer: a given Visitor decides the id, and a visitorRef
    // passed along with it is ignored.
    if (c.Visitor) {
        q.Visitor = *c.Visitor;
        q.visitorRef = c.Visitor->id;
    } else if (c.visitorRef) {
        q.visitorRef = *c.visitorRef;
    }
    if (c.visitorPercent)
        q.visitorPercent = *c.visitorPercent;
    if (c.visitorAmount)
        q.visitorAmount = *c.visitorAmount;
    // Changes just the id; the currency's name and the two ratios have to be passed along with it
    // when they should change too.
    if (c.currencyRef)
        q.currencyRef = *c.currencyRef;
    if (c.docRef)
        q.docRef = *c.docRef;
    if (c.currencyName)
        q.currencyName = *c.currencyName;
    if (c.currencyRatioM)
        q.currencyRatioM = *c.currencyRatioM;
    if (c.currencyRatioD)
        q.currencyRatioD = *c.currencyRatioD;
    if (c.description)
        q.description = *c.description;
    if (c.transID)
        q.transID = *c.transID;
    if (c.change)
        q.change = *c.change;
    if (c.items)
        q.items = *c.items;
    // Emptied on each copy, even when no change is given, so the linked entries and instalments of
    // o do not appear on the copy.
    q.linkedTrans.reset();
    q.instalmentItems.reset();
    return q;
}

double sumOrderItems(const Order &o)
{
    // Adds the sums stored in the lines and does not look at o.sumPrice; an order without lines
    // gives 0.
    double sum = 0.0;
    for (const OrderItem &item : o.items)
        sum += item.productQuantity.sum;
    return sum;
}

Trans orderToCustomerTrans(const Order &o)
{
    TransArgs args;
    args.id = o.transID.value_or(0);
    args.type = o.type;
    args.idRef = o.id;
    args.date = o.date;
    const Account &account = o.customer.account;
    // An account with an id is passed on whole. Otherwise its number is built from the customer's
    // account and the currency: accountRef 12 and currency 3 give 12 × 10 + 3 = 123, so a
    // one-digit currency id is the last digit.
    if (account.id != 0) {
        args.account = account;
    } else {
        args.accountRef = o.customer.accountRef * 10 + o.currencyRef;
        args.codingRef = 2206;
    }
    // Lines of 100 and 50 with a discount of 10 and a tax of 5 give 150 − 10 + 5 = 145 on the
    // creditor side. The total is taken from the lines, so it holds even if sumPrice has not been
    // brought up to date.
    args.creditor = sumOrderItems(o) - o.discount + o.tax;
    args.debtor = o.realsum;
    args.docRef = o.docRef;
    args.currencyRef = o.currencyRef;
    args.currencyRatioM = o.currencyRatioM;
    args.currencyRatioD = o.currencyRatioD;
    return createTrans(args);
}

bool isTradeOrder(const Order &o)
{
    return isTradeKind(o.type);
}

} // namespace kv
