/*
 * Describes how customers and orders are stored, together with the records nested in an order. An
 * order holds whole customers, its info and its lines, and each line holds a product, a quantity
 * block and a key, so the schemas call one another from the order downwards. The customer fields
 * come from one shared list that the collection and the embedded form each extend. Two links that
 * could lead back to an enclosing type, a customer's last visit and a line's order, are stored as
 * JSON text instead. The placeholder functions supply the values that stand in for absent nested
 * objects.
 */
#include "localdb/schemas/sales_schemas.h"

#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/embedded_schemas.h"

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

namespace {

// Stores an optional visit as one JSON text, using the model's own conversions in both directions.
// A parse failure is passed on through the error pointer that visitFromJson receives. Since the
// visit is text and not an embedded record, neither "Visit" nor "Pos" has to appear in the
// embedded lists of the collections that hold customers.
Codec<std::optional<Visit>> visitJson()
{
    return jsonText<Visit>(
        [](const Visit &v) { return visitToJson(v).toObject(); },
        [](const QJsonObject &o, QString *error) { return visitFromJson(o, error); });
}

// Properties of a customer shared by the collection row and the embedded record, from
// `accountRef` to `longitudes`.
QList<Field<Customer>> customerFields()
{
    using R = Customer;
    // A new list is returned on each call, so the two schemas can append to their own copy. An
    // entry added here reaches both the collection and the customers inside orders. The codecs
    // treat absence differently: a missing account becomes placeholderAccount, while type and cat
    // stay empty optionals.
    return {field(u"accountRef"_s, &R::accountRef, longValue()),
            field(u"name"_s, &R::name, text()),
            field(u"code"_s, &R::code, text()),
            field(u"nationalCode"_s, &R::nationalCode, text()),
            field(u"priceType"_s, &R::priceType, optLong()),
            field(u"docID"_s, &R::docID, longValue()),
            field(u"account"_s, &R::account, object<Account>(accountSchema(), placeholderAccount)),
            field(u"type"_s, &R::type, optObject(itemgroupSchema())),
            field(u"cat"_s, &R::cat, optObject(itemgroupSchema())),
            field(u"catRef"_s, &R::catRef, optLong()),
            field(u"description"_s, &R::description, text()),
            field(u"active"_s, &R::active, boolValue()),
            field(u"rating"_s, &R::rating, longValue()),
            field(u"placeRef"_s, &R::placeRef, optLong()),
            field(u"dateCreate"_s, &R::dateCreate, date()),
            field(u"updateDate"_s, &R::updateDate, date()),
            field(u"dateSendSms"_s, &R::dateSendSms, date()),
            field(u"tel"_s, &R::tel, text()),
            field(u"mobile"_s, &R::mobile, text()),
            field(u"email"_s, &R::email, text()),
            field(u"visitorRef"_s, &R::visitorRef, longValue()),
            field(u"visitorName"_s, &R::visitorName, text()),
            field(u"visitorPercent"_s, &R::visitorPercent, doubleValue()),
            field(u"VisitLast"_s, &R::VisitLast, visitJson()),
            field(u"address"_s, &R::address,
                  object<Address>(addressSchema(), [] { return Address {}; })),
            field(u"addressPrint"_s, &R::addressPrint, text()),
            field(u"latitudes"_s, &R::latitudes, doubleValue()),
            field(u"longitudes"_s, &R::longitudes, doubleValue())};
}

// The record a reader starts from before the stored fields are applied. Members without a field
// keep what is set here, so the position has to be cleared explicitly.
Customer blankCustomer()
{
    Customer c;
    c.account = placeholderAccount();
    c.position.reset(); // the device position is not stored
    return c;
}

} // namespace

// Builds on blankCustomer, so the account is already the placeholder and the position is already
// cleared. Only the members whose defaults differ from the absent values are set after that, and
// the texts are left as constructed.
Customer placeholderCustomer()
{
    Customer c = blankCustomer();
    // These members match the longValue() fields of the customer, so a wholly absent customer and
    // one with absent numbers read alike. A new field of that kind belongs in this chain too.
    c.id = c.accountRef = c.docID = c.rating = c.visitorRef = absentLong;
    c.dateCreate = c.updateDate = c.dateSendSms = DateTime::fromUSecsSinceEpoch(0);
    // NaN compares unequal even to itself, so code that looks for an absent fraction has to use a
    // NaN test and not ==.
    c.visitorPercent = c.latitudes = c.longitudes = std::nan("");
    c.active = false;
    c.image.reset();
    return c;
}

// The stored form of a customer that is a row of its own. It differs from customerSchema in its
// key, indexes and search fields, and it leaves out the fixed and derived entries that the
// embedded form carries.
const CollectionSchema<Customer> &customersSchema()
{
    using R = Customer;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Customers"_s);
        s.fields = customerFields();
        // The customer's last journal line, so that its last-buy date reads offline too.
        s.fields.append(field(u"transaction"_s, &R::transaction, optObject(transSchema())));
        // An optional object, so a customer without an image reads back without one and no
        // placeholder is put in.
        s.fields.append(field(u"image"_s, &R::image, optObject(imagexSchema())));
        s.fields.append(field(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)));
        // The list also covers records nested more deeply. Pairint, for example, belongs to no
        // customer field directly but comes in with Trans, whose settlement pairs use it.
        s.embedded
            = {u"Account"_s, u"Trans"_s, u"Pairint"_s, u"Imagex"_s, u"Itemgroup"_s, u"Address"_s};
        s.indexes = {u"name"_s, u"code"_s, u"updateDate"_s};
        s.sentBySync = true; // customers made or changed offline are pushed
        s.searchable = {u"name"_s, u"code"_s};
        // Passed as a function and not as a value, so a reader can get a new customer for each
        // row.
        s.blank = blankCustomer;
        return s;
    }();
    return schema;
}

// The form a customer takes inside an order, where the order keeps a whole copy. The id is an
// ordinary field here, because an embedded record has no row key.
const EmbeddedSchema<Customer> &customerSchema()
{
    using R = Customer;
    static const EmbeddedSchema<R> schema = [] {
        EmbeddedSchema<R> s;
        s.name = u"Customer"_s;
        // The colour and the item count are constants and ignore the customer being written. They
        // precede the shared fields, so the list is assigned here and only extended below; a later
        // assignment would drop them.
        s.fields = {field(u"id"_s, &R::id, longValue()), constLong<R>(u"color"_s, opaqueWhite),
                    constLong<R>(u"itemCount"_s, 0)};
        s.fields += customerFields();
        s.fields += {field(u"transaction"_s, &R::transaction, optObject(transSchema())),
                     field(u"image"_s, &R::image, optObject(imagexSchema())),
                     field(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)),
                     stringifyTrue<R>(), nullSlot<R>(u"subtitel"_s, optText())};
        s.blank = blankCustomer;
        return s;
    }();
    return schema;
}

// The three texts and the address are optional, so an order with no delivery details stores absent
// values and not empty ones.
const EmbeddedSchema<OrderInfo> &orderInfoSchema()
{
    using R = OrderInfo;
    static const EmbeddedSchema<R> schema {
        u"OrderInfo"_s,
        {field(u"paymentMethod"_s, &R::paymentMethod, optText()),
         field(u"paymentDescription"_s, &R::paymentDescription, optText()),
         field(u"deliveryMethod"_s, &R::deliveryMethod, optText()),
         field(u"address"_s, &R::address, optObject(addressSchema())), stringifyTrue<R>()},
        {}};
    return schema;
}

// The quantity block of an order line. Every number is a double whose absent value is NaN in
// nanQuantity, so a number added here needs a place in that chain as well.
const EmbeddedSchema<ProductQuantity> &productQuantitySchema()
{
    using R = ProductQuantity;
    static const EmbeddedSchema<R> schema {
        u"ProductQuantity"_s,
        {field(u"quantity"_s, &R::quantity, doubleValue()), field(u"per"_s, &R::per, doubleValue()),
         field(u"discount"_s, &R::discount, doubleValue()),
         field(u"discountPercent"_s, &R::discountPercent, doubleValue()),
         field(u"sum"_s, &R::sum, doubleValue()), field(u"unitName"_s, &R::unitName, text()),
         field(u"unitRatio"_s, &R::unitRatio, doubleValue()),
         field(u"profit"_s, &R::profit, doubleValue()),
         field(u"buyPrice"_s, &R::buyPrice, doubleValue()),
         field(u"sellPrice"_s, &R::sellPrice, doubleValue()),
         field(u"visitorPrice"_s, &R::visitorPrice, doubleValue()),
         field(u"visitorPercent"_s, &R::visitorPercent, doubleValue()),
         field(u"description"_s, &R::description, text())},
        {}};
    return schema;
}

// With an empty field list, the blank function does all the work when a key is read.
const EmbeddedSchema<UniqueKey2> &uniqueKey2Schema()
{
    // A key holds no data: every line read back gets a fresh one.
    static const EmbeddedSchema<UniqueKey2> schema {
        u"UniqueKey2"_s, {}, [] { return UniqueKey2::create(); }};
    return schema;
}

namespace {

// Covers the eleven double fields of productQuantitySchema. With NaN, a missing block cannot pass
// for a real quantity or price of 0, and arithmetic on it yields NaN again. The two texts keep
// their defaults.
ProductQuantity nanQuantity()
{
    ProductQuantity q;
    q.quantity = q.per = q.discount = q.discountPercent = q.sum = q.unitRatio = q.profit
        = q.buyPrice = q.sellPrice = q.visitorPrice = q.visitorPercent = std::nan("");
    return q;
}

} // namespace

// The orderId is 0 to agree with longValue(0) on that field, while id, productRef and row take the
// absent long of a plain longValue(). Such a line therefore reads with orderId 0, type NON, the
// placeholder product and a NaN quantity.
OrderItem placeholderOrderItem()
{
    OrderItem item;
    item.orderId = 0;
    item.id = item.productRef = item.row = absentLong;
    item.type = TransType::NON;
    item.product = placeholderProduct();
    item.productQuantity = nanQuantity();
    return item;
}

// The parent order goes in as JSON text and not through orderSchema(). That function calls this
// one while it builds, so calling it from here would re-enter a static that is still being
// initialised, which is undefined behaviour.
const EmbeddedSchema<OrderItem> &orderItemSchema()
{
    using R = OrderItem;
    static const EmbeddedSchema<R> schema = [] {
        EmbeddedSchema<R> s;
        s.name = u"OrderItem"_s;
        const Codec<std::optional<Order>> orderJson = jsonText<Order>(
            // The id always: the reader requires it, and a new order's is 0.
            [](const Order &o) {
                // insert replaces a value already present under the same name, so the id appears
                // once whether or not writeOrderJson wrote it. An unsaved order gives "id": 0.
                QJsonObject json = writeOrderJson(o).toObject();
                json.insert(u"id"_s, o.id);
                return json;
            },
            [](const QJsonObject &o, QString *error) { return orderFromJson(o, nullptr, error); });
        s.fields = {
            field(u"orderId"_s, &R::orderId, longValue(0)),
            field(u"id"_s, &R::id, longValue()),
            field(u"productRef"_s, &R::productRef, longValue()),
            field(u"product"_s, &R::product, object<Product>(productSchema(), placeholderProduct)),
            field(u"row"_s, &R::row, longValue()),
            field(u"type"_s, &R::type, enumValue(TransType::NON)),
            field(u"expireDate"_s, &R::expireDate, optDate()),
            computed<R, UniqueKey2>(u"key"_s,
                                    object<UniqueKey2>(uniqueKey2Schema(), UniqueKey2::create),
                                    [](const R &) { return UniqueKey2 {}; }),
            fieldBy<R, std::optional<Order>>(
                u"order"_s, orderJson,
                [](const R &r) { return r.order ? std::optional<Order>(*r.order) : std::nullopt; },
                [](R &r, std::optional<Order> o) {
                    // The optional is moved from, so the parsed order is not copied a second time.
                    // An absent order becomes an empty Nested, which the getter above turns back
                    // into nullopt, so absence survives a round trip.
                    r.order = o ? Nested<Order>(std::move(*o)) : Nested<Order>();
                }),
            field(u"productQuantity"_s, &R::productQuantity,
                  object<ProductQuantity>(productQuantitySchema(), nanQuantity)),
            stringifyNull<R>()};
        s.blank = [] { return OrderItem {}; }; // with a fresh key
        return s;
    }();
    return schema;
}

// The top of the nesting: building it builds the customer, info and line schemas first. One
// customer codec serves customer, Visitor and Distributor, so each of the three is stored whole
// and falls back to placeholderCustomer when absent.
const CollectionSchema<Order> &orderSchema()
{
    using R = Order;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Order"_s);
        const auto customerObject = object<Customer>(customerSchema(), placeholderCustomer);
        const auto statusObject = object<Itemgroup>(
            itemgroupSchema(), [] { return initItemgroup(0, {}, ItemgroupPart::CustomersType); });
        // Sums, tax and profit are plain stored fields, so they must be correct on the order
        // before it is written. The computed entries near the end have only a getter, so reading a
        // row does not set them on the order.
        s.fields = {field(u"date"_s, &R::date, date()),
                    field(u"customerRef"_s, &R::customerRef, longValue()),
                    field(u"customer"_s, &R::customer, customerObject),
                    field(u"orderStatus"_s, &R::orderStatus, statusObject),
                    field(u"type"_s, &R::type, enumValue(TransType::NON)),
                    field(u"info"_s, &R::info,
                          object<OrderInfo>(orderInfoSchema(), [] { return OrderInfo {}; })),
                    field(u"settlementDate"_s, &R::settlementDate, optDate()),
                    field(u"sumPrice"_s, &R::sumPrice, doubleValue()),
                    field(u"tax"_s, &R::tax, doubleValue()),
                    field(u"taxPercent"_s, &R::taxPercent, doubleValue()),
                    field(u"discount"_s, &R::discount, doubleValue()),
                    field(u"discountPercent"_s, &R::discountPercent, doubleValue()),
                    field(u"profit"_s, &R::profit, doubleValue()),
                    field(u"realsum"_s, &R::realsum, doubleValue()),
                    field(u"recAmount"_s, &R::recAmount, doubleValue()),
                    field(u"remainAmount"_s, &R::remainAmount, doubleValue()),
                    field(u"Visitor"_s, &R::Visitor, customerObject),
                    field(u"visitorRef"_s, &R::visitorRef, longValue()),
                    field(u"ownerRef"_s, &R::ownerRef, longValue()),
                    field(u"visitorPercent"_s, &R::visitorPercent, doubleValue()),
                    field(u"visitorAmount"_s, &R::visitorAmount, doubleValue()),
                    field(u"currencyRef"_s, &R::currencyRef, longValue()),
                    field(u"docRef"_s, &R::docRef, longValue()),
                    field(u"currencyName"_s, &R::currencyName, text()),
                    field(u"currencyRatioM"_s, &R::currencyRatioM, doubleValue()),
                    field(u"currencyRatioD"_s, &R::currencyRatioD, doubleValue()),
                    field(u"description"_s, &R::description, text()),
                    field(u"idempotencyKey"_s, &R::idempotencyKey, text()),
                    field(u"items"_s, &R::items,
                          objectList<OrderItem>(orderItemSchema(), placeholderOrderItem)),
                    field(u"distributorRef"_s, &R::distributorRef, longValue()),
                    field(u"Distributor"_s, &R::Distributor, customerObject),
                    field(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)),
                    field(u"transID"_s, &R::transID, optLong()),
                    field(u"change"_s, &R::change, boolValue()),
                    field(u"tempID"_s, &R::tempID, longValue(0)),
                    // Derived at every write from the order and the settings of the moment.
                    computed<R, std::optional<Address>>(
                        u"address"_s, optObject(addressSchema()),
                        [](const R &o) { return std::optional<Address>(o.address()); }),
                    computed<R, bool>(u"allowNegative"_s, boolValue(),
                                      [](const R &o) { return o.allowNegative(); }),
                    computed<R, bool>(u"inc"_s, boolValue(), [](const R &o) { return o.inc(); }),
                    computed<R, bool>(u"isCurrencyBase"_s, boolValue(),
                                      [](const R &o) { return o.isCurrencyBase(); }),
                    stringifyNull<R>()};
        // Names the whole tree below an order, not just its direct fields: HashTag, Attribute,
        // CategoryItem and ProductUnit come in with Product. "Order" and "Visit" are left out
        // because they are nested as JSON text.
        s.embedded = {u"Customer"_s,     u"Account"_s,     u"Trans"_s,      u"Pairint"_s,
                      u"Imagex"_s,       u"Itemgroup"_s,   u"Address"_s,    u"OrderInfo"_s,
                      u"OrderItem"_s,    u"Product"_s,     u"HashTag"_s,    u"Attribute"_s,
                      u"CategoryItem"_s, u"ProductUnit"_s, u"UniqueKey2"_s, u"ProductQuantity"_s};
        s.indexes = {u"syncFlag"_s, u"date"_s};
        // Lines that sell the same unchanged product keep one copy of it.
        s.sharedCopies = {{u"items"_s, u"product"_s}};
        s.sentBySync = true; // queued invoices
        return s;
    }();
    return schema;
}

} // namespace kv
