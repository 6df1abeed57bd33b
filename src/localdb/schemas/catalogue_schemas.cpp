/*
 * Describes how catalogue and settings records become stored rows and are read back. Each schema
 * accessor keeps one function-local static, built on the first call and returned by reference, so
 * callers share a single description. A schema pairs stored property names with members and
 * codecs; slots without a member hold a null, a constant or a derived value. Products are
 * described twice, as rows of a collection and as the copy inside an order line, and both
 * descriptions take their common properties from productFields and their starting record from
 * placeholderProduct.
 */
#include "localdb/schemas/catalogue_schemas.h"

#include "localdb/fnv_hash.h"
#include "localdb/query.h"
#include "localdb/schemas/embedded_schemas.h"

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

namespace {

} // namespace

// The row's id comes from keyedById, so it is missing from the field list. The embedded form,
// itemgroupSchema, lists the id itself and adds fixed color and itemCount slots. A member added to
// Itemgroup has to be entered in both lists, or it is lost in one of the two stored forms.
const CollectionSchema<Itemgroup> &itemgroupsSchema()
{
    using R = Itemgroup;
    // The lambda is called on the spot, which lets the schema be filled step by step and still end
    // up const. C++ runs the initializer of a local static once, even when two threads make the
    // first call together.
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Itemgroups"_s);
        s.fields = {stringifyTrue<R>(),
                    field(u"name"_s, &R::name, text()),
                    nullSlot<R>(u"subtitel"_s, optText()),
                    field(u"part"_s, &R::part, enumValue(ItemgroupPart::CustomersType)),
                    field(u"value"_s, &R::value, longValue(0)),
                    syncFlagField<R>(),
                    field(u"image"_s, &R::image, optObject(imagexSchema()))};
        s.embedded = {u"Imagex"_s};
        s.indexes = {u"part"_s};
        return s;
    }();
    return schema;
}

// Subtitle, image, color and item count have no member of Place behind them: the first two are
// null slots and the last two are constants. Setting such a value on a place in memory would
// therefore need a real field entry here before it could be stored.
const CollectionSchema<Place> &placesSchema()
{
    using R = Place;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Places"_s);
        s.fields = {field(u"name"_s, &R::name, text()),
                    nullSlot<R>(u"subtitel"_s, optText()),
                    field(u"isParent"_s, &R::isParent, boolValue()),
                    field(u"parentID"_s, &R::parentID, longValue()),
                    field(u"orderNumber"_s, &R::orderNumber, longValue()),
                    field(u"childCount"_s, &R::childCount, longValue()),
                    field(u"description"_s, &R::description, text()),
                    syncFlagField<R>(),
                    nullSlot<R>(u"image"_s, optObject(imagexSchema())),
                    constLong<R>(u"color"_s, opaqueWhite),
                    constLong<R>(u"itemCount"_s, 0),
                    stringifyNull<R>()};
        // The image slot is a null slot, but its codec is still an Imagex object, so the type is
        // named here as well.
        s.embedded = {u"Imagex"_s};
        // The stored name is parentID with a capital D, while categories use parentId. Index and
        // query names are plain strings, so the compiler does not catch a mix-up.
        s.indexes = {u"parentID"_s};
        return s;
    }();
    return schema;
}

// The one collection here that is not built by keyedById, so its name, key name and key function
// are all set by hand.
const CollectionSchema<Setting> &settingSchema()
{
    using R = Setting;
    static const CollectionSchema<R> schema = [] {
        CollectionSchema<R> s;
        s.name = u"Setting"_s;
        s.keyName = u"name"_s;
        // Keyed by the hash of the name: writing a name again replaces its row.
        s.key = [](const R &r) { return fnv1a64(r.name); };
        // The key is a 64-bit hash while the property called name is text. The key therefore
        // cannot stand in for the property, and the name is also listed as an ordinary field
        // below.
        s.servesKeyProperty = false;
        s.fields = {field(u"name"_s, &R::name, text()), field(u"value"_s, &R::value, text()),
                    syncFlagField<R>(), stringifyTrue<R>()};
        return s;
    }();
    return schema;
}

const CollectionSchema<Currency> &currencySchema()
{
    using R = Currency;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Currency"_s);
        // The quoted names are the stored ones. Odd spellings such as golobalName and subtitel
        // have to stay as they are, because rows already written carry them.
        s.fields = {field(u"name"_s, &R::name, text()),
                    nullSlot<R>(u"subtitel"_s, optText()),
                    field(u"golobalName"_s, &R::golobalName, text()),
                    field(u"character"_s, &R::character, text()),
                    syncFlagField<R>(),
                    nullSlot<R>(u"image"_s, optObject(imagexSchema())),
                    constLong<R>(u"color"_s, opaqueWhite),
                    constLong<R>(u"itemCount"_s, 0)};
        s.embedded = {u"Imagex"_s};
        return s;
    }();
    return schema;
}

// The currency names are stored beside their references, so a row can be shown without looking up
// either currency. Renaming a currency does not by itself change the names held in these rows.
const CollectionSchema<Market> &marketSchema()
{
    using R = Market;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Market"_s);
        // The computed slots ratio, isValid and mOrd call the methods of Market on the record
        // being written. They have no member to be read back into, so after reading, the same
        // answers come from the methods again. A row changed by any way other than writing the
        // whole record would keep the old derived values.
        s.fields
            = {field(u"currencyFromRef"_s, &R::currencyFromRef, longValue()),
               field(u"currencyFromName"_s, &R::currencyFromName, text()),
               field(u"currencyToRef"_s, &R::currencyToRef, longValue()),
               field(u"currencyToName"_s, &R::currencyToName, text()),
               field(u"currencyRatioM"_s, &R::currencyRatioM, doubleValue()),
               field(u"currencyRatioD"_s, &R::currencyRatioD, doubleValue()),
               field(u"datetime"_s, &R::datetime, date()),
               field(u"visable"_s, &R::visable, optBool()),
               syncFlagField<R>(),
               computed<R, double>(u"ratio"_s, doubleValue(), [](const R &m) { return m.ratio(); }),
               computed<R, bool>(u"isValid"_s, boolValue(), [](const R &m) { return m.isValid(); }),
               computed<R, bool>(u"mOrd"_s, boolValue(), [](const R &m) { return m.mOrd(); }),
               stringifyTrue<R>()};
        return s;
    }();
    return schema;
}

namespace {

// ProductGroups and CategoryItems share one property list over CategoryItemFields.
template<typename R> CollectionSchema<R> categoryFieldsSchema(const QString &name)
{
    using F = CategoryItemFields;
    // Both record types derive from CategoryItemFields, and fieldOf ties a member of that base to
    // the concrete type R. One list thus serves both collections, and a change here alters the
    // stored form of both. The function builds a new schema on each call; the two accessors below
    // keep the result in a static.
    auto s = CollectionSchema<R>::keyedById(name);
    // The stored name itemCount belongs to the member itemsCount. Unlike the fixed itemCount slots
    // of places and currencies, this one holds a real value.
    s.fields = {fieldOf<R>(u"name"_s, &F::name, text()),
                nullSlot<R>(u"subtitel"_s, optText()),
                fieldOf<R>(u"description"_s, &F::description, text()),
                fieldOf<R>(u"image"_s, &F::image, optObject(imagexSchema())),
                fieldOf<R>(u"thumb"_s, &F::thumb, text()),
                fieldOf<R>(u"parentId"_s, &F::parentId, longValue(0)),
                fieldOf<R>(u"orderNumber"_s, &F::orderNumber, longValue(0)),
                fieldOf<R>(u"itemCount"_s, &F::itemsCount, longValue(0)),
                fieldOf<R>(u"isCategoryItemContainer"_s, &F::isCategoryItemContainer, boolValue()),
                fieldOf<R>(u"color"_s, &F::color, longValue(opaqueWhite)),
                fieldOf<R>(u"syncFlag"_s, &F::syncFlag, enumValue(SyncFlag::NON))};
    s.embedded = {u"Imagex"_s};
    s.indexes = {u"name"_s, u"parentId"_s};
    // defaultCategory returns a CategoryItem, which is not a ProductGroup. Assigning through the
    // shared base copies just the common fields, so the same defaults serve both types, and
    // whatever R adds of its own keeps its constructor value.
    s.blank = [] {
        R r;
        static_cast<CategoryItemFields &>(r) = defaultCategory();
        return r;
    };
    return s;
}

} // namespace

const CollectionSchema<ProductGroup> &productGroupsSchema()
{
    static const CollectionSchema<ProductGroup> schema
        = categoryFieldsSchema<ProductGroup>(u"ProductGroups"_s);
    return schema;
}

const CollectionSchema<CategoryItem> &categoryItemsSchema()
{
    static const CollectionSchema<CategoryItem> schema
        = categoryFieldsSchema<CategoryItem>(u"CategoryItems"_s);
    return schema;
}

// The condition names the stored property, not the C++ member, so it has to match the spelling in
// categoryFieldsSchema, where parentId is also an index. The query passed in is changed in place
// and the result of where is returned, so further conditions can be chained.
Query &categoryParentIdEqualTo(Query &query, qint64 parentId)
{
    return query.where(Condition::equal(u"parentId"_s, parentId));
}

// Both product schemas use this as their blank record. The numbers and flags set here are the
// plain, non-optional ones that productFields lists, so a new member of that kind should be added
// in both places; otherwise the placeholder keeps whatever the constructor of Product gives it.
Product placeholderProduct()
{
    Product p;
    // NaN keeps a price that was not given apart from a price of 0. It is not equal to anything,
    // itself included, so test for it with std::isnan and not with ==.
    const double nan = std::nan("");
    p.price = p.priceBack = p.priceWholesale = p.value = p.firstValue = p.rating = p.unitRatio
        = p.reservedValue = p.discount = p.avgPurchasePrice = p.lastPurchasePrice
        = p.firstPurchasePrice = p.curPriceRatioM = p.curPriceRatioD = p.changedPrice = p.orderPoint
        = p.curPrice = p.curValue = p.visitorPercent = p.taxPercent = nan;
    p.id = p.categoryId = p.buyCurrencyRef = p.sellCurrencyRef = p.lastIDCardexInc = p.curIDCardex
        = p.type = p.rank = p.priceType = p.showFlag = p.typeFlag = absentLong;
    p.active = p.saleInApp = p.check = p.changedPriceMode = p.orderPointFlag = false;
    p.date = p.updateDate = DateTime::fromUSecsSinceEpoch(0);
    p.category = defaultCategory();
    p.syncFlag = SyncFlag::NON;
    return p;
}

namespace {

// Properties 1..68 of a stored product, shared by the Products collection and the product
// copy of an order line.
QList<Field<Product>> productFields()
{
    using R = Product;
    // The order is counted: name is property 1, category 51, units 52 and syncFlag 68. A new entry
    // in the middle shifts all that follow it, in the collection and in the embedded copy alike.
    // The id is left out because the collection has it as its key, while the embedded copy has to
    // list it itself. The show flags and the selling flags are computed by methods of Product, so
    // they have no member to be read into.
    return {
        fieldOf<R>(u"name"_s, &R::name, text()),
        fieldOf<R>(u"subTitle"_s, &R::subTitle, text()),
        fieldOf<R>(u"images"_s, &R::images,
              objectList<Imagex>(imagexSchema(), [] { return Imagex {}; })),
        fieldOf<R>(u"price"_s, &R::price, doubleValue()),
        fieldOf<R>(u"priceBack"_s, &R::priceBack, doubleValue()),
        fieldOf<R>(u"priceWholesale"_s, &R::priceWholesale, doubleValue()),
        fieldOf<R>(u"categoryId"_s, &R::categoryId, longValue()),
        fieldOf<R>(u"hashTags"_s, &R::hashTags,
              objectList<HashTag>(hashTagSchema(), [] { return HashTag {}; })),
        fieldOf<R>(u"value"_s, &R::value, doubleValue()),
        fieldOf<R>(u"firstValue"_s, &R::firstValue, doubleValue()),
        fieldOf<R>(u"description"_s, &R::description, text()),
        fieldOf<R>(u"active"_s, &R::active, boolValue()),
        fieldOf<R>(u"saleInApp"_s, &R::saleInApp, boolValue()),
        fieldOf<R>(u"rating"_s, &R::rating, doubleValue()),
        fieldOf<R>(u"selectableAttributes"_s, &R::selectableAttributes,
              objectList<Attribute>(attributeSchema(), [] { return Attribute {}; })),
        fieldOf<R>(u"code"_s, &R::code, text()),
        fieldOf<R>(u"barcode"_s, &R::barcode, text()),
        fieldOf<R>(u"date"_s, &R::date, date()),
        fieldOf<R>(u"unitName"_s, &R::unitName, text()),
        fieldOf<R>(u"unitRatio"_s, &R::unitRatio, doubleValue()),
        fieldOf<R>(u"reservedValue"_s, &R::reservedValue, doubleValue()),
        fieldOf<R>(u"discount"_s, &R::discount, doubleValue()),
        fieldOf<R>(u"discountEndDate"_s, &R::discountEndDate, optDate()),
        fieldOf<R>(u"avgPurchasePrice"_s, &R::avgPurchasePrice, doubleValue()),
        fieldOf<R>(u"lastPurchasePrice"_s, &R::lastPurchasePrice, doubleValue()),
        fieldOf<R>(u"firstPurchasePrice"_s, &R::firstPurchasePrice, doubleValue()),
        fieldOf<R>(u"buyCurrencyRef"_s, &R::buyCurrencyRef, longValue()),
        fieldOf<R>(u"sellCurrencyRef"_s, &R::sellCurrencyRef, longValue()),
        fieldOf<R>(u"lastIDCardexInc"_s, &R::lastIDCardexInc, longValue()),
        fieldOf<R>(u"curIDCardex"_s, &R::curIDCardex, longValue()),
        fieldOf<R>(u"curPriceRatioM"_s, &R::curPriceRatioM, doubleValue()),
        fieldOf<R>(u"curPriceRatioD"_s, &R::curPriceRatioD, doubleValue()),
        fieldOf<R>(u"check"_s, &R::check, boolValue()),
        fieldOf<R>(u"type"_s, &R::type, longValue()),
        fieldOf<R>(u"property2"_s, &R::property2, text()),
        fieldOf<R>(u"property3"_s, &R::property3, text()),
        fieldOf<R>(u"changedPrice"_s, &R::changedPrice, doubleValue()),
        fieldOf<R>(u"changedPriceMode"_s, &R::changedPriceMode, boolValue()),
        fieldOf<R>(u"changedPriceDate"_s, &R::changedPriceDate, optDate()),
        fieldOf<R>(u"orderPoint"_s, &R::orderPoint, doubleValue()),
        fieldOf<R>(u"orderPointFlag"_s, &R::orderPointFlag, boolValue()),
        fieldOf<R>(u"pin"_s, &R::pin, optBool()),
        fieldOf<R>(u"expireDate"_s, &R::expireDate, optDate()),
        fieldOf<R>(u"curExpireDate"_s, &R::curExpireDate, optDate()),
        fieldOf<R>(u"rank"_s, &R::rank, longValue()),
        fieldOf<R>(u"curPrice"_s, &R::curPrice, doubleValue()),
        fieldOf<R>(u"curValue"_s, &R::curValue, doubleValue()),
        fieldOf<R>(u"priceType"_s, &R::priceType, longValue()),
        fieldOf<R>(u"visitorPercent"_s, &R::visitorPercent, doubleValue()),
        fieldOf<R>(u"taxPercent"_s, &R::taxPercent, doubleValue()),
        fieldOf<R>(u"category"_s, &R::category,
              object<CategoryItem>(categoryItemSchema(), defaultCategory)),
        fieldOf<R>(u"units"_s, &R::units,
              objectList<ProductUnit>(productUnitSchema(),
                                      [] {
                                          // Starting record for a unit in the list. The ratio is
                                          // set to 0 to agree with the blank of productUnitSchema
                                          // and with the default of its ratio codec, so change the
                                          // three together.
                                          ProductUnit u;
                                          u.ratio = 0;
                                          return u;
                                      })),
        fieldOf<R>(u"brandRef"_s, &R::brandRef, optLong()),
        fieldOf<R>(u"brand"_s, &R::brand, optObject(itemgroupSchema())),
        fieldOf<R>(u"visitorGroupRef"_s, &R::visitorGroupRef, optLong()),
        fieldOf<R>(u"visitorGroup"_s, &R::visitorGroup, optObject(itemgroupSchema())),
        fieldOf<R>(u"models"_s, &R::models, stringList()),
        fieldOf<R>(u"link"_s, &R::link, text()),
        fieldOf<R>(u"updateDate"_s, &R::updateDate, date()),
        fieldOf<R>(u"showFlag"_s, &R::showFlag, longValue()),
        computed<R, bool>(u"showVisitor"_s, boolValue(),
                          [](const R &p) { return p.showVisitor(); }),
        computed<R, bool>(u"showPrice"_s, boolValue(), [](const R &p) { return p.showPrice(); }),
        computed<R, bool>(u"showEmploy"_s, boolValue(), [](const R &p) { return p.showEmploy(); }),
        fieldOf<R>(u"typeFlag"_s, &R::typeFlag, longValue()),
        computed<R, bool>(u"specialselling"_s, boolValue(),
                          [](const R &p) { return p.specialselling(); }),
        computed<R, bool>(u"topselling"_s, boolValue(), [](const R &p) { return p.topselling(); }),
        computed<R, bool>(u"newest"_s, boolValue(), [](const R &p) { return p.newest(); }),
        fieldOf<R>(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON))};
}

// What the reader changed of the server's values, so that a stored product read back is
// written to the server with the server's own prices and stock.
Field<Product> serverValuesField()
{
    using V = ProductServerValues;
    // Stored as one JSON property, so the four values travel together. The writing and the reading
    // function use the same four keys; renaming one on a single side would make that value read as
    // its default.
    return fieldOf<Product>(u"serverValues"_s, &Product::serverValues,
                 jsonText<V>(
                     [](const V &v) {
                         return QJsonObject {{u"pricesSwapped"_s, v.pricesSwapped},
                                             {u"reservedSubtracted"_s, v.reservedSubtracted},
                                             {u"value"_s, v.value},
                                             {u"shownValue"_s, v.shownValue}};
                     },
                     [](const QJsonObject &o, QString *) -> std::optional<V> {
                         // Reading does not fail here: the error text stays untouched and a value
                         // is returned in every case. A key that is missing or of the wrong type
                         // gives false for the flag and 0 for a number, so an object holding just
                         // value 5 reads as false, 0, 5, 0.
                         V v;
                         v.pricesSwapped = o.value(u"pricesSwapped"_s).toBool();
                         v.reservedSubtracted = o.value(u"reservedSubtracted"_s).toDouble();
                         v.value = o.value(u"value"_s).toDouble();
                         v.shownValue = o.value(u"shownValue"_s).toDouble();
                         return v;
                     }));
}

} // namespace

const CollectionSchema<Product> &productsSchema()
{
    static const CollectionSchema<Product> schema = [] {
        auto s = CollectionSchema<Product>::keyedById(u"Products"_s);
        s.fields = productFields();
        // Added after the 68 shared properties, which makes it property 69 of the collection.
        s.fields.append(serverValuesField());
        // Names the types that productFields stores as objects or lists of objects. A field of a
        // further embedded type needs its name added here too.
        s.embedded = {u"Imagex"_s,       u"HashTag"_s,     u"Attribute"_s,
                      u"CategoryItem"_s, u"ProductUnit"_s, u"Itemgroup"_s};
        s.indexes = {u"name"_s, u"code"_s, u"barcode"_s, u"categoryId"_s, u"updateDate"_s};
        // The three searchable properties are also among the indexes above.
        s.searchable = {u"name"_s, u"code"_s, u"barcode"_s};
        s.blank = placeholderProduct;
        return s;
    }();
    return schema;
}

const EmbeddedSchema<Product> &productSchema()
{
    using R = Product;
    static const EmbeddedSchema<R> schema = [] {
        // An embedded copy has no collection key, indexes or search list. It is stored inside its
        // order line and reached through it.
        EmbeddedSchema<R> s;
        s.name = u"Product"_s;
        // The display price and the image reference follow the settings and rates of the
        // moment of writing; they are kept for queries and never read back.
        s.fields
            = {fieldOf<R>(u"id"_s, &R::id, longValue()),
               computed<R, double>(u"priceSelUnit"_s, doubleValue(),
                                   [](const R &p) { return displayPrice(p); }),
               computed<R, Imagex>(u"image"_s, object<Imagex>(imagexSchema(), placeholderImage),
                                   [](const R &p) { return productImageRef(p); }),
               computed<R, QString>(u"subtitel"_s, text(), [](const R &p) { return p.code; }),
               constLong<R>(u"color"_s, opaqueWhite),
               constLong<R>(u"itemCount"_s, 0)};
        // Six slots stand before the shared list, so name, the first shared property, is the
        // seventh here. With the two slots appended below, the copy has 6 + 68 + 2 = 76.
        s.fields += productFields();
        s.fields.append(stringifyTrue<R>());
        s.fields.append(serverValuesField());
        s.blank = placeholderProduct;
        return s;
    }();
    return schema;
}

} // namespace kv
