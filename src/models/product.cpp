/*
 * Reads, writes, copies and compares products and their units, between the server's JSON and the
 * form shown to the signed-in user. Reading may swap prices by the user's price type and subtract
 * reserved stock from the value; it records this in serverValues and salePricesSwapped, from which
 * writing restores the server's arrangement. The user and the model context must therefore be set
 * before a product is read. productFromJson also sorts units by ratio, an order priceSelUnit
 * depends on. A settable lookup, shared by the whole program, finds products by id.
 */
#include "models/product.h"

#include "models/format_bridge.h"
#include "models/market.h"
#include "models/model_context.h"
#include "models/user.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

// Compares a chosen set of fields: two products that differ only in priceWholesale, brandRef,
// models or updateDate are equal. ProductExtras::sameAs is the complete test for its own part.
bool Product::operator==(const Product &o) const
{
    return id == o.id && name == o.name && subTitle == o.subTitle && images == o.images
        && price == o.price && discount == o.discount && categoryId == o.categoryId
        && hashTags == o.hashTags && value == o.value && description == o.description
        && rating == o.rating && selectableAttributes == o.selectableAttributes && code == o.code
        && barcode == o.barcode && date == o.date && unitName == o.unitName
        && unitRatio == o.unitRatio && reservedValue == o.reservedValue && category == o.category
        && units == o.units;
}

namespace {
// Itemgroup's own equality leaves out its image and flag.
bool sameGroup(const std::optional<Itemgroup> &a, const std::optional<Itemgroup> &b)
{
    // When a == b holds and a is empty, b is empty too, so neither is dereferenced; when a has a
    // value, so has b.
    return a == b && (!a || (a->syncFlag == b->syncFlag && a->image == b->image));
}
} // namespace

// A field left out here would let the catalogue give one product another's value of it.
static_assert(sizeof(void *) != 8 || sizeof(ProductExtras) == 816,
              "a new field of ProductExtras is compared in sameAs");

// The groups go through sameGroup because their plain equality would treat two brands with
// different images as one. The size check above works on 64-bit builds only, so a field added on
// another platform must be added here by hand.
bool ProductExtras::sameAs(const ProductExtras &o) const
{
    return images == o.images && hashTags == o.hashTags
        && selectableAttributes == o.selectableAttributes && discountEndDate == o.discountEndDate
        && changedPriceDate == o.changedPriceDate && pin == o.pin && expireDate == o.expireDate
        && curExpireDate == o.curExpireDate && category == o.category && sameGroup(brand, o.brand)
        && sameGroup(visitorGroup, o.visitorGroup) && models == o.models;
}

double priceInDefaultCurrency(const Product &p)
{
    return amountInDefaultCurrency(p.sellCurrencyRef, p.price);
}

// Picks by position, so the units must run from the smallest ratio to the largest: with ratios 1
// and 12, max gives the price of the 12 unit, and a mode other than max and all gives that of the
// 1 unit. productFromJson sorts them so, while readProductJson and productFromUnitJson keep the
// order given. A unit's price is returned as it is, without the currency conversion applied to the
// product's own price.
double priceSelUnit(const Product &p)
{
    const UnitMode mode = modelContext().unitMode;
    if (mode != UnitMode::all && p.units.size() > 1)
        return mode == UnitMode::max ? p.units.last().salePrice : p.units.first().salePrice;
    return priceInDefaultCurrency(p);
}

Imagex productImageRef(const Product &p)
{
    if (p.images.isEmpty())
        return placeholderImage();
    return makeImageRef(p.id, p.images.first().filename, MediaFieldname::product);
}

Product createEmptyProduct()
{
    Product p;
    initEmptyProduct(p);
    return p;
}

// Fills a product where it already stands, which lets unitOwner do without a move. The clock is
// read once, so date and updateDate come out equal.
void initEmptyProduct(Product &p)
{
    const DateTime now = DateTime::currentDateTime();
    p.date = now;
    p.updateDate = now;
    p.category = initCategoryItem(0);
}

Product createProductWith(qint64 id, const QString &name)
{
    Product p = createEmptyProduct();
    p.id = id;
    p.name = name;
    return p;
}

// The value is stored as given: a caller that wants reserved stock taken off must subtract it
// first, as productFromUnitJson does.
Product initProductFromUnit(const QString &code, qint64 id, const QString &name,
                            double reservedValue, double value)
{
    Product p = createProductWith(id, name);
    p.code = code;
    p.reservedValue = reservedValue;
    p.value = value;
    return p;
}

// ---- Writing ----

JsonMap productUnitToJson(const ProductUnit &u, qint64 productId)
{
    // The product id comes from the caller and not from u.product, so after productCopyWith has
    // changed a product's id its units are still written with the new one.
    JsonMap m;
    m.insert(u"id"_s, u.id);
    m.insert(u"name"_s, u.name);
    m.insert(u"ratio"_s, u.ratio);
    m.insert(u"value"_s, u.value);
    m.insert(u"ProductRef"_s, productId);
    // Undoes the swap made in readProductUnit: a server pair of salePrice 100 and salePrice3 80 is
    // held as 80 and 100 when swapped, and goes out as 100 and 80 again.
    m.insert(u"salePrice"_s, u.salePricesSwapped ? u.salePrice3 : u.salePrice);
    m.insert(u"salePrice2"_s, u.salePrice2);
    m.insert(u"salePrice3"_s, u.salePricesSwapped ? u.salePrice : u.salePrice3);
    return m;
}

// Not a full copy of the product: images, reservedValue, the currency references,
// lastPurchasePrice, updateDate and the nested category and brand are not written, so a product
// read back from this map has lost them.
JsonMap writeProductJson(const Product &p)
{
    double price = p.price;
    double wholesale = p.priceWholesale;
    double value = p.value;
    // The JSON readers set serverValues; a product without it is written with its prices and value
    // as they stand.
    if (p.serverValues) {
        const ProductServerValues &s = *p.serverValues;
        // Uses the flag kept from the reading, not the present user's price type, so a change of
        // user in between cannot exchange the two prices.
        if (s.pricesSwapped)
            std::swap(price, wholesale);
        // With a server value of 10 and 3 subtracted, 7 is shown. If it is still 7, the stored 10
        // is sent, free of the rounding that subtracting and adding back could bring; if it was
        // edited to 9, 9 + 3 = 12 is sent.
        value = p.value == s.shownValue ? s.value : p.value + s.reservedSubtracted;
    }
    JsonMap m;
    if (p.id != 0)
        m.insert(u"id"_s, p.id);
    m.insert(u"name"_s, p.name);
    m.insert(u"subTitle"_s, p.subTitle);
    m.insert(u"price"_s, price);
    m.insert(u"priceBack"_s, p.priceBack);
    m.insert(u"priceWholesale"_s, wholesale);
    m.insert(u"orderPointFlag"_s, p.orderPointFlag);
    m.insert(u"expireDate"_s, isoOrNull(p.expireDate));
    m.insert(u"rank"_s, p.rank);
    m.insert(u"discount"_s, p.discount);
    m.insert(u"categoryId"_s, p.categoryId);
    m.insert(u"brandRef"_s, p.brandRef);
    m.insert(u"showFlag"_s, p.showFlag);
    m.insert(u"typeFlag"_s, p.typeFlag);
    m.insert(u"value"_s, value);
    m.insert(u"firstValue"_s, p.firstValue);
    m.insert(u"description"_s, p.description);
    m.insert(u"active"_s, p.active);
    m.insert(u"saleInApp"_s, p.saleInApp);
    m.insert(u"rating"_s, p.rating);
    m.insert(u"code"_s, p.code);
    m.insert(u"barcode"_s, p.barcode);
    m.insert(u"date"_s, p.date.toIso());
    m.insert(u"unitName"_s, p.unitName);
    m.insert(u"unitRatio"_s, p.unitRatio);
    m.insert(u"discountEndDate"_s, isoOrNull(p.discountEndDate));
    m.insert(u"firstPurchasePrice"_s, p.firstPurchasePrice);
    m.insert(u"check"_s, p.check);
    m.insert(u"type"_s, p.type);
    m.insert(u"property2"_s, p.property2);
    m.insert(u"property3"_s, p.property3);
    m.insert(u"orderPoint"_s, p.orderPoint);
    m.insert(u"priceType"_s, p.priceType);
    m.insert(u"visitorPercent"_s, p.visitorPercent);
    m.insert(u"taxPercent"_s, p.taxPercent);
    m.insert(u"visitorGroupRef"_s, p.visitorGroupRef);
    JsonMap specs;
    JsonList models;
    for (const QString &model : p.models)
        models.append(model);
    specs.insert(u"models"_s, models);
    specs.insert(u"link"_s, p.link);
    // Left out when unknown. readProductJson turns an absent pin into false, so a product that was
    // read and is written again does carry the key.
    if (p.pin)
        specs.insert(u"pin"_s, *p.pin);
    m.insert(u"specs"_s, specs);
    JsonList units;
    for (const ProductUnit &u : p.units)
        units.append(productUnitToJson(u, p.id));
    m.insert(u"units"_s, units);
    return m;
}

JsonMap wrapProductJson(const Product &p)
{
    JsonMap m;
    m.insert(u"Product"_s, writeProductJson(p));
    return m;
}

// Sends the units without the product's other fields; the ProductRef in each unit tells which
// product they belong to.
JsonMap wrapUnitsJson(const Product &p)
{
    JsonList units;
    for (const ProductUnit &u : p.units)
        units.append(productUnitToJson(u, p.id));
    JsonMap m;
    m.insert(u"units"_s, units);
    return m;
}

// ---- Reading ----

namespace {
// A unit read into one just made (the units of a list are made in place).
bool readProductUnit(const QJsonObject &json, const Nested<Product> &owner, ProductUnit &u,
                     QString *error)
{
    // The fields are filled before the check at the end, so after a failure u is only partly valid
    // and the caller must drop it.
    JsonIn in(json, u"ProductUnit");
    u.id = in.reqInt(u"id"_s);
    u.name = in.reqStr(u"name"_s);
    // A ratio of 0 would make formatQuantityInUnits pass over the unit, hence 1 as the fallback.
    u.ratio = in.numOr(u"ratio"_s, 1.0);
    u.value = in.numOr(u"value"_s, 0.0);
    u.salePrice2 = in.numOr(u"salePrice2"_s, 0.0);
    const double sale = in.numOr(u"salePrice"_s, 0.0);
    const double sale3 = in.numOr(u"salePrice3"_s, 0.0);
    // The decision is kept in the unit so that productUnitToJson can reverse it later. salePrice2
    // takes no part in the swap.
    u.salePricesSwapped = currentUserPriceType() != 0;
    u.salePrice = u.salePricesSwapped ? sale3 : sale;
    u.salePrice3 = u.salePricesSwapped ? sale : sale3;
    u.product = owner;
    u.row = 0;
    return in.finish(error);
}
} // namespace

std::optional<ProductUnit> productUnitFromJson(const QJsonObject &json,
                                               const Nested<Product> &owner, QString *error)
{
    std::optional<ProductUnit> u(std::in_place);
    if (!readProductUnit(json, owner, *u, error))
        u.reset();
    return u;
}

namespace {
// The units of a "units" value already found; false with the message on the first bad one.
bool readProductUnits(const QJsonArray &list, const Nested<Product> &owner,
                      QList<ProductUnit> &units, QString *error)
{
    // Makes all units first, then fills each in its place, so a failure leaves a list that is only
    // partly read. The error pointer is written without a null test here, so callers pass a string
    // of their own.
    units.resize(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue v = list.at(i);
        if (!v.isObject()) {
            *error = u"Product: \"units\" is not a list of maps"_s;
            return false;
        }
        if (!readProductUnit(v.toObject(), owner, units[i], error))
            return false;
    }
    return true;
}
} // namespace

std::optional<QList<ProductUnit>> productUnitsFromJson(const QJsonObject &json,
                                                       const Nested<Product> &owner, QString *error)
{
    JsonIn in(json, u"Product.units", JsonIn::FewKeys {});
    const QJsonArray list = in.listOr(u"units"_s, true);
    QList<ProductUnit> units;
    QString err;
    // A bad unit's message is handed to the reader, so that a bad list and a bad unit both leave
    // through the finish call below.
    if (!in.failed() && !readProductUnits(list, owner, units, &err))
        in.fail(err);
    if (!in.finish(error))
        return std::nullopt;
    return units;
}

namespace {
// Pairs a JSON key with the member it fills, so that one loop can read a whole table of fields of
// the same type.
template<typename T> struct ProductField
{
    QString key;
    T Product::*field;
};

// What createProductWith(id, name) makes, made in the block the units share: a product is
// large, and one made elsewhere and moved there was made, moved and disposed of.
Nested<Product> unitOwner(qint64 id, const QString &name)
{
    // The units refer to this separate product, not to the one being read, so later edits of that
    // product do not show through its units.
    auto owner = std::make_shared<Product>();
    initEmptyProduct(*owner);
    owner->id = id;
    owner->name = name;
    return Nested<Product>(std::shared_ptr<const Product>(std::move(owner)));
}
} // namespace

// Failures gather in the reader, and only the finish call at the end turns them into an empty
// result; a partly read product never leaves. The units keep their JSON order here.
std::optional<Product> readProductJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Product");
    // Filled where it stands: moving a product into the result cost a call for each field.
    std::optional<Product> result(std::in_place);
    Product &p = *result;
    p.id = in.reqInt(u"id"_s);
    p.name = in.reqStr(u"name"_s);
    // The plain fields, read in this order (the first failure makes the message). From
    // tables, not a call written out for each: a reader runs once for every product of a list,
    // and with fifty calls of its own it did not stay in the processor's instruction cache
    // from one product to the next.
    static const ProductField<QString> texts[] = {
        {u"subTitle"_s, &Product::subTitle},
        {u"description"_s, &Product::description},
        {u"unitName"_s, &Product::unitName},
        {u"property2"_s, &Product::property2},
        {u"property3"_s, &Product::property3},
        {u"code"_s, &Product::code},
        {u"barcode"_s, &Product::barcode},
    };
    // The tables are built once, at the first call. A row added to one makes the field readable,
    // but it is sent back only if writeProductJson names it as well.
    static const ProductField<qint64> integers[] = {
        {u"categoryId"_s, &Product::categoryId},
        {u"showFlag"_s, &Product::showFlag},
        {u"typeFlag"_s, &Product::typeFlag},
        {u"buyCurrencyRef"_s, &Product::buyCurrencyRef},
        {u"sellCurrencyRef"_s, &Product::sellCurrencyRef},
        {u"lastIDCardexInc"_s, &Product::lastIDCardexInc},
        {u"curIDCardex"_s, &Product::curIDCardex},
        {u"type"_s, &Product::type},
        {u"rank"_s, &Product::rank},
        {u"priceType"_s, &Product::priceType},
    };
    static const ProductField<double> numbers[] = {
        {u"priceBack"_s, &Product::priceBack},
        {u"rating"_s, &Product::rating},
        {u"unitRatio"_s, &Product::unitRatio},
        {u"reservedValue"_s, &Product::reservedValue},
        {u"lastPurchasePrice"_s, &Product::lastPurchasePrice},
        {u"orderPoint"_s, &Product::orderPoint},
        {u"visitorPercent"_s, &Product::visitorPercent},
        {u"taxPercent"_s, &Product::taxPercent},
        {u"discount"_s, &Product::discount},
        {u"firstValue"_s, &Product::firstValue},
        {u"avgPurchasePrice"_s, &Product::avgPurchasePrice},
        {u"firstPurchasePrice"_s, &Product::firstPurchasePrice},
        {u"curPriceRatioM"_s, &Product::curPriceRatioM},
        {u"curPriceRatioD"_s, &Product::curPriceRatioD},
        {u"curPrice"_s, &Product::curPrice},
        {u"curValue"_s, &Product::curValue},
        {u"changedPrice"_s, &Product::changedPrice},
    };
    // All of these read as true when absent, so a flag whose natural default is false does not
    // belong in this table.
    static const ProductField<bool> flags[] = {
        {u"active"_s, &Product::active},
        {u"saleInApp"_s, &Product::saleInApp},
        {u"check"_s, &Product::check},
        {u"changedPriceMode"_s, &Product::changedPriceMode},
        {u"orderPointFlag"_s, &Product::orderPointFlag},
    };
    static const ProductField<std::optional<DateTime>> optionalDates[] = {
        {u"discountEndDate"_s, &Product::discountEndDate},
        {u"changedPriceDate"_s, &Product::changedPriceDate},
        {u"expireDate"_s, &Product::expireDate},
        {u"curExpireDate"_s, &Product::curExpireDate},
    };
    for (const auto &f : texts)
        p.*f.field = in.strOr(f.key);
    for (const auto &f : integers)
        p.*f.field = in.intOr(f.key);
    for (const auto &f : numbers)
        p.*f.field = in.numOr(f.key);
    for (const auto &f : flags)
        p.*f.field = in.boolOr(f.key, true);
    for (const auto &f : optionalDates)
        p.*f.field = in.optDate(f.key);
    // A fixed date rather than the present time: the same JSON read twice then gives equal
    // products, since operator== compares date.
    p.date = in.dateOr(u"date"_s, u"2000-01-01"_s);
    p.updateDate = in.dateOr(u"updateDate"_s, u"2000-01-01"_s);

    ProductServerValues server;
    const double price = in.numOr(u"price"_s);
    const double wholesale = in.numOr(u"priceWholesale"_s);
    server.pricesSwapped = currentUserPriceType() != 0;
    // For a user with a nonzero price type, a server price of 100 and priceWholesale of 80 are
    // held as 80 and 100, so code that reads p.price gets the price meant for that user without
    // asking for the type.
    p.price = server.pricesSwapped ? wholesale : price;
    p.priceWholesale = server.pricesSwapped ? price : wholesale;
    // In reserved mode a value of 10 with a reservedValue of 3 is held as 7, otherwise as 10.
    // p.reservedValue was filled from the table above in either mode.
    server.value = in.numFromText(u"value"_s, 0.0);
    if (modelContext().productReservedMode)
        server.reservedSubtracted = in.numFromText(u"reservedValue"_s, 0.0);
    p.value = server.value - server.reservedSubtracted;
    // Must be the very number put in p.value, since writeProductJson finds out by exact equality
    // whether the value was edited.
    server.shownValue = p.value;
    p.serverValues = server;

    // Const: a list walked through a mutable one would be copied from the document.
    const QJsonArray images = in.listOr(u"images"_s, true);
    for (const QJsonValue &v : images) {
        if (!v.isObject()) {
            in.fail(u"Product: \"images\" is not a list of maps"_s);
            break;
        }
        if (auto image = in.nested<Imagex>(v.toObject(), imagexFromJson))
            p.images.append(std::move(*image));
    }
    // A product without a category gets the one made for id 0, the same as initEmptyProduct gives.
    if (const auto category = in.optObj(u"category"_s)) {
        if (auto c = in.nested<CategoryItem>(*category, categoryItemFromJson))
            p.category = std::move(*c);
    } else {
        p.category = initCategoryItem(0);
    }
    p.brandRef = in.optInt(u"brandRef"_s);
    p.visitorGroupRef = in.optInt(u"visitorGroupRef"_s);
    if (const auto brand = in.optObj(u"Brand"_s))
        p.brand = in.nested<Itemgroup>(*brand, itemgroupFromJson);
    if (const auto group = in.optObj(u"VisitorGroup"_s))
        p.visitorGroup = in.nested<Itemgroup>(*group, itemgroupFromJson);
    // Looked up by this reader, which knows where the product's keys are; a message about the
    // key names the units, as the units' own reader does.
    in.setRecord(u"Product.units");
    const QJsonArray units = in.listOr(u"units"_s, true);
    in.setRecord(u"Product");
    // Skipped once a field has failed: the result is lost anyway, and the id and name for the
    // units' owner may be among the failed ones.
    if (!units.isEmpty() && !in.failed()) {
        QString err;
        // The units' owner is the product as read so far: its id and name.
        if (!readProductUnits(units, unitOwner(p.id, p.name), p.units, &err)) {
            p.units.clear();
            in.fail(err);
        }
    }
    if (const auto specs = in.optObj(u"specs"_s)) {
        JsonIn s(*specs, u"Product.specs");
        const QJsonArray models = s.listOr(u"models"_s);
        p.models.reserve(models.size());
        for (const QJsonValue &m : models) {
            if (!m.isString()) {
                s.fail(u"Product.specs: \"models\" is not a list of texts"_s);
                break;
            }
            p.models.append(m.toString());
        }
        p.link = s.strOr(u"link"_s);
        p.pin = s.boolOr(u"pin"_s, false);
        // The specs have a reader of their own, whose failure would go unnoticed unless it were
        // passed to the product's reader, the one that decides the result.
        if (s.failed())
            in.fail(s.error());
    } else {
        p.pin = false;
    }
    if (!in.finish(error))
        result.reset();
    return result;
}

// Adds the ordering to readProductJson: units go by ascending ratio, and units of equal ratio keep
// their JSON order. The check goes through const iterators, so a shared list is not detached just
// to be looked at.
std::optional<Product> productFromJson(const QJsonObject &json, QString *error)
{
    auto p = readProductJson(json, error);
    const auto byRatio
        = [](const ProductUnit &a, const ProductUnit &b) { return a.ratio < b.ratio; };
    // Units usually come in order; stable_sort takes a buffer even then.
    if (p && !std::is_sorted(p->units.cbegin(), p->units.cend(), byRatio))
        std::stable_sort(p->units.begin(), p->units.end(), byRatio);
    return p;
}

std::optional<Product> productFromUnitJson(const QJsonObject &json, const QString &lineUnitName,
                                           double lineUnitRatio, QString *error)
{
    // Reads the short form of a product, without prices. The reserved amount is always stored in
    // reservedValue but leaves the value only in reserved mode: 10 with 3 reserved gives 7 there
    // and 10 elsewhere.
    JsonIn in(json, u"Product (line)");
    const qint64 id = in.reqInt(u"id"_s);
    const QString name = in.reqStr(u"name"_s);
    const QString code = in.strOr(u"code"_s);
    const double serverValue = in.numFromText(u"value"_s, 0.0);
    const double reserved = in.numFromText(u"reservedValue"_s, 0.0);
    const double subtracted = modelContext().productReservedMode ? reserved : 0.0;
    if (in.failed()) {
        // Called for its effect of handing the message to the caller; the outcome is already
        // known.
        in.finish(error);
        return std::nullopt;
    }
    Product p = initProductFromUnit(code, id, name, reserved, serverValue - subtracted);
    ProductServerValues server;
    server.value = serverValue;
    server.reservedSubtracted = subtracted;
    server.shownValue = p.value;
    p.serverValues = server;
    // Without a "units" key the line's own unit becomes the only one, so the product still has a
    // unit to count in. When the key is there, its units are taken in the order given, and the
    // line's unit name and ratio are not used.
    if (!in.has(u"units"_s)) {
        p.units.append(createProductUnit({.name = lineUnitName, .ratio = lineUnitRatio}));
    } else {
        QString err;
        if (auto units = productUnitsFromJson(json, unitOwner(id, name), &err))
            p.units.append(*units);
        else
            in.fail(err);
    }
    if (!in.finish(error))
        return std::nullopt;
    return p;
}

// For a mere reference: only id and name are read, the rest is as createProductWith makes it, with
// the present time as both dates. serverValues is not set, so there is nothing to restore on
// writing.
std::optional<Product> productRefFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Product (ref)");
    const qint64 id = in.reqInt(u"id"_s);
    const QString name = in.reqStr(u"name"_s);
    if (!in.finish(error))
        return std::nullopt;
    return createProductWith(id, name);
}

namespace {
ProductLookup &productLookupStore()
{
    // Made at the first call, so it exists whichever code asks for it first, even during static
    // initialization. Setting it takes no lock and must not overlap with a lookup on another
    // thread.
    static ProductLookup lookup;
    return lookup;
}
} // namespace

void setProductLookup(ProductLookup lookup)
{
    productLookupStore() = std::move(lookup);
}

// Empty when no lookup has been set, so callers need a fallback such as the product nested in the
// JSON.
std::optional<Product> lookupProduct(qint64 productId)
{
    const ProductLookup &lookup = productLookupStore();
    if (!lookup)
        return std::nullopt;
    return lookup(productId);
}

// ---- Units ----

ProductUnit createProductUnit(const ProductUnitArgs &a)
{
    // The ready-to-use variant: a missing ratio becomes 1 and a missing product an empty one,
    // where initProductUnit uses 0 and leaves the product unset.
    ProductUnit u;
    u.id = a.id.value_or(0);
    u.product = a.product ? Nested<Product>(*a.product) : Nested<Product>(createEmptyProduct());
    u.name = a.name.value_or(QString());
    u.ratio = a.ratio.value_or(1.0);
    u.value = a.value.value_or(0);
    u.salePrice = a.salePrice.value_or(0);
    u.salePrice2 = a.salePrice2.value_or(0);
    u.salePrice3 = a.salePrice3.value_or(0);
    return u;
}

// The blank variant. With its default ratio of 0 the unit is passed over by formatQuantityInUnits
// until a real ratio is given.
ProductUnit initProductUnit(const ProductUnitArgs &a)
{
    ProductUnit u;
    u.id = a.id.value_or(0);
    if (a.product)
        u.product = Nested<Product>(*a.product);
    u.name = a.name.value_or(QString());
    u.ratio = a.ratio.value_or(0);
    u.value = a.value.value_or(0);
    u.salePrice = a.salePrice.value_or(0);
    u.salePrice2 = a.salePrice2.value_or(0);
    u.salePrice3 = a.salePrice3.value_or(0);
    return u;
}

// The id, the value and salePricesSwapped carry over from u. With the flag set, a new salePrice
// given here is therefore written under the key salePrice3. The row starts again at 0.
ProductUnit productUnitCopyWith(const ProductUnit &u, const ProductUnitChanges &c)
{
    ProductUnit copy = u;
    if (c.product)
        copy.product = Nested<Product>(*c.product);
    if (c.name)
        copy.name = *c.name;
    if (c.ratio)
        copy.ratio = *c.ratio;
    if (c.salePrice)
        copy.salePrice = *c.salePrice;
    if (c.salePrice2)
        copy.salePrice2 = *c.salePrice2;
    if (c.salePrice3)
        copy.salePrice3 = *c.salePrice3;
    copy.row = 0;
    return copy;
}

// ---- Copy ----

Product productCopyWith(const Product &p, const ProductChanges &c)
{
    // A change that is not set keeps the old value, and no field is derived from another: giving
    // brandRef alone leaves the old brand in place, and updateDate is not touched. serverValues
    // carries over too, so a new value is taken as one with the reserved stock already off, and
    // writeProductJson adds that stock back.
    Product q = p;
    if (c.id)
        q.id = *c.id;
    if (c.name)
        q.name = *c.name;
    if (c.subTitle)
        q.subTitle = *c.subTitle;
    if (c.price)
        q.price = *c.price;
    if (c.priceBack)
        q.priceBack = *c.priceBack;
    if (c.priceWholesale)
        q.priceWholesale = *c.priceWholesale;
    if (c.discount)
        q.discount = *c.discount;
    if (c.categoryId)
        q.categoryId = *c.categoryId;
    if (c.showFlag)
        q.showFlag = *c.showFlag;
    if (c.typeFlag)
        q.typeFlag = *c.typeFlag;
    if (c.value)
        q.value = *c.value;
    if (c.firstValue)
        q.firstValue = *c.firstValue;
    if (c.description)
        q.description = *c.description;
    if (c.active)
        q.active = *c.active;
    if (c.saleInApp)
        q.saleInApp = *c.saleInApp;
    if (c.code)
        q.code = *c.code;
    if (c.barcode)
        q.barcode = *c.barcode;
    if (c.unitName)
        q.unitName = *c.unitName;
    if (c.unitRatio)
        q.unitRatio = *c.unitRatio;
    if (c.reservedValue)
        q.reservedValue = *c.reservedValue;
    if (c.category)
        q.category = *c.category;
    if (c.units)
        q.units = *c.units;
    if (c.brandRef)
        q.brandRef = *c.brandRef;
    if (c.brand)
        q.brand = *c.brand;
    if (c.visitorGroupRef)
        q.visitorGroupRef = *c.visitorGroupRef;
    if (c.visitorGroup)
        q.visitorGroup = *c.visitorGroup;
    if (c.lastPurchasePrice)
        q.lastPurchasePrice = *c.lastPurchasePrice;
    if (c.firstPurchasePrice)
        q.firstPurchasePrice = *c.firstPurchasePrice;
    if (c.buyCurrencyRef)
        q.buyCurrencyRef = *c.buyCurrencyRef;
    if (c.sellCurrencyRef)
        q.sellCurrencyRef = *c.sellCurrencyRef;
    if (c.type)
        q.type = *c.type;
    if (c.property2)
        q.property2 = *c.property2;
    if (c.property3)
        q.property3 = *c.property3;
    if (c.orderPoint)
        q.orderPoint = *c.orderPoint;
    if (c.pin)
        q.pin = *c.pin;
    if (c.expireDate)
        q.expireDate = *c.expireDate;
    if (c.curExpireDate)
        q.curExpireDate = *c.curExpireDate;
    if (c.visitorPercent)
        q.visitorPercent = *c.visitorPercent;
    if (c.models)
        q.models = *c.models;
    if (c.link)
        q.link = *c.link;
    return q;
}

// Splits a quantity over the units from the largest to the smallest. With a box of 12 and a piece
// of 1, 30 gives 2 boxes, leaving 6, and then 6 pieces. Without an amount the product's own value
// is used; a product with no usable unit gives an empty text.
QString formatQuantityInUnits(const Product &p, std::optional<double> quantity)
{
    double q = quantity.value_or(p.value);
    QList<const ProductUnit *> units;
    for (const ProductUnit &u : p.units) {
        // A ratio of 0 would be a divisor below. The list holds pointers into p.units, which stays
        // unchanged while they are in use.
        if (u.ratio != 0)
            units.append(&u);
    }
    // Sorted here in descending order whatever order the product has, since not every reader sorts
    // its units.
    std::stable_sort(units.begin(), units.end(), [](const ProductUnit *a, const ProductUnit *b) {
        return a->ratio > b->ratio;
    });
    QString text;
    bool separatorDue = false;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const ProductUnit &u = *units.at(i);
        const bool last = i == units.size() - 1;
        // Larger units take whole numbers only, and the last takes all that remains, fraction
        // included: 30.5 in the example above ends with 6.5 pieces.
        const double n = last ? q / u.ratio : std::trunc(q / u.ratio);
        // Units with a count of 0 are not named. With positive ratios, a zero or negative quantity
        // therefore gives an empty text.
        if (n > 0) {
            if (separatorDue)
                text += u", "_s;
            text += u' ' + detail::numberText(n) + u' ' + u.name + u' ';
            // The comma is written just before the next named unit, so none is left hanging when
            // the remainder is 0: 24 gives only the 2 boxes.
            if (u.ratio != 1)
                separatorDue = true;
        }
        q -= n * u.ratio;
    }
    return text;
}

} // namespace kv
