#pragma once

// The catalogue record `Product` with its units.

#include "core/date_time.h"
#include "models/category.h"
#include "models/enums.h"
#include "models/imagex.h"
#include "models/itemgroup.h"
#include "models/json_io.h"
#include "models/nested.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

struct Product;

struct HashTag
{
    qint64 id = 0;
    QString title;
    bool operator==(const HashTag &) const = default;
};

struct Attribute
{
    qint64 id = 0;
    QString name;
    QStringList options;
    QString info;
    bool operator==(const Attribute &) const = default;
};

// A unit of sale of a product.
struct ProductUnit
{
    qint64 id = 0;
    Nested<Product> product; // the owning product; in memory only, never stored or written
    QString name;
    double ratio = 1.0; // base units per this unit
    double value = 0;
    double salePrice = 0;
    double salePrice2 = 0;
    double salePrice3 = 0;
    qint64 row = 0;
    // Set by the reader when it swapped salePrice and salePrice3 for the signed-in user's
    // price type: the writer swaps them back, so the server gets its own values.
    bool salePricesSwapped = false;

    // Equality fields: id, name, ratio, salePrice, salePrice2, salePrice3.
    bool operator==(const ProductUnit &o) const
    {
        return id == o.id && name == o.name && ratio == o.ratio && salePrice == o.salePrice
            && salePrice2 == o.salePrice2 && salePrice3 == o.salePrice3;
    }
};

// What the reader changed of the server's values for the screens: the
// reader puts "priceWholesale" into `price` (and back) for a user with a price type, and
// lowers `value` by the reserved stock. The writer sends the server's own values: the prices
// swapped back, and `value` as the server sent it unless the product's value was changed
// since (then the changed value plus the reserved stock taken off).
struct ProductServerValues
{
    bool pricesSwapped = false;
    double reservedSubtracted = 0; // what was taken off "value"
    double value = 0; // "value" as the server sent it
    double shownValue = 0; // `value` as the reader made it
    bool operator==(const ProductServerValues &) const = default;
};

// The fields of a product that are its own: ids, numbers, texts, dates and units. The
// catalogue keeps these by value for each product.
struct ProductCore
{
    qint64 id = 0;
    QString name;
    QString subTitle;
    double price = 0;
    double priceBack = 0;
    double priceWholesale = 0;
    qint64 categoryId = 0;
    double value = 0;
    double firstValue = 0;
    QString description;
    double rating = 0;
    QString code;
    QString barcode;
    DateTime date;
    QString unitName;
    double unitRatio = 1.0;
    double reservedValue = 0;
    double discount = 0;
    double avgPurchasePrice = 0;
    double lastPurchasePrice = 0;
    double firstPurchasePrice = 0;
    qint64 buyCurrencyRef = 0;
    qint64 sellCurrencyRef = 0;
    qint64 lastIDCardexInc = 0;
    qint64 curIDCardex = 0;
    double curPriceRatioM = 1.0;
    double curPriceRatioD = 1.0;
    qint64 type = 0;
    QString property2;
    QString property3;
    double changedPrice = 0;
    double orderPoint = 0;
    qint64 rank = 0;
    double curPrice = 0;
    double curValue = 0;
    qint64 priceType = 0;
    double visitorPercent = 0;
    double taxPercent = 0;
    QList<ProductUnit> units;
    std::optional<qint64> brandRef;
    std::optional<qint64> visitorGroupRef;
    QString link;
    DateTime updateDate;
    qint64 showFlag = 0;
    qint64 typeFlag = 0;
    // Set when the product was read from the server's JSON (see ProductServerValues).
    std::optional<ProductServerValues> serverValues;
    SyncFlag syncFlag = SyncFlag::NON;
    bool active = true;
    bool saleInApp = true;
    bool check = false;
    bool changedPriceMode = false;
    bool orderPointFlag = false;
};

// The fields that products mostly have in common (the category's and the brand's records,
// images, tags, attributes, models, the optional dates): the catalogue keeps one copy for all
// the products that hold the same.
struct ProductExtras
{
    QList<Imagex> images;
    QList<HashTag> hashTags;
    QList<Attribute> selectableAttributes;
    std::optional<DateTime> discountEndDate;
    std::optional<DateTime> changedPriceDate;
    std::optional<bool> pin;
    std::optional<DateTime> expireDate;
    std::optional<DateTime> curExpireDate;
    CategoryItem category;
    std::optional<Itemgroup> brand;
    std::optional<Itemgroup> visitorGroup;
    QStringList models;

    // Every field, the brand's and visitor group's images and flags too.
    bool sameAs(const ProductExtras &o) const;
};

struct Product : ProductCore, ProductExtras
{
    // Derived values (stored with the local copy, never sent).
    bool showVisitor() const { return showFlag == 0 || (showFlag & 2) == 0; }
    bool showPrice() const { return showFlag == 0 || (showFlag & 4) == 0; }
    bool showEmploy() const { return showFlag == 0 || (showFlag & 8) == 0; }
    bool specialselling() const { return typeFlag == 1; }
    bool topselling() const { return typeFlag == 2; }
    bool newest() const { return typeFlag == 3; }
    ProductTypeFlag typeFlagValue() const
    {
        return enumFromIndex<ProductTypeFlag>(typeFlag, ProductTypeFlag::non);
    }

    // Equality fields.
    bool operator==(const Product &o) const;
};

} // namespace kv

// Its members (texts, lists, dates and optionals of them) stay sound moved as bytes: a list of
// products that grows moves its block in one piece instead of each product on its own, which on
// a catalogue of 100 000 is most of the cost of scrolling it to its end.
Q_DECLARE_TYPEINFO(kv::Product, Q_RELOCATABLE_TYPE);

namespace kv {

// `price` converted from sellCurrencyRef into the default currency.
double priceInDefaultCurrency(const Product &p);
// The price shown in lists: under the
// unit mode min/max and more than one unit, the first/last unit's salePrice; otherwise
// priceInDefaultCurrency.
double priceSelUnit(const Product &p);
inline double displayPrice(const Product &p)
{
    return priceSelUnit(p);
}
// The list image: the first image in the product folder, or the placeholder.
Imagex productImageRef(const Product &p);

// `createEmptyProduct`: id 0, empty texts, numbers 0 except unitRatio and the
// current-price ratios (1), active and saleInApp true, date and updateDate now, the default
// category, NON.
Product createEmptyProduct();
// The same into a product that was just default-made.
void initEmptyProduct(Product &p);
Product createProductWith(qint64 id, const QString &name);
// The empty product with code, id, name, reserved stock and stock.
Product initProductFromUnit(const QString &code, qint64 id, const QString &name,
                            double reservedValue, double value);

// The product JSON. Writes the server's own price, wholesale price,
// stock and unit sale prices for a product that was read.
JsonMap writeProductJson(const Product &p);
// {"Product": map}: the variable of ProductCreate/ProductUpdate and the nested JSON form.
JsonMap wrapProductJson(const Product &p);

// The record reader (units in the JSON's order).
std::optional<Product> readProductJson(const QJsonObject &json, QString *error = nullptr);
// `productFromJson`: readProductJson, then the units sorted by ascending ratio.
std::optional<Product> productFromJson(const QJsonObject &json, QString *error = nullptr);
// The short product of an order line: "id", "name",
// "code", stock, reserved stock, and the units (one made from the line's unit name and ratio
// when the map has none).
std::optional<Product> productFromUnitJson(const QJsonObject &json, const QString &lineUnitName,
                                           double lineUnitRatio, QString *error = nullptr);
// A product from {"id", "name"}.
std::optional<Product> productRefFromJson(const QJsonObject &json, QString *error = nullptr);

// The product with an id in the process's product catalogue, which the order-line reader consults
// first. The local store installs it; until then nothing is found.
using ProductLookup = std::function<std::optional<Product>(qint64 productId)>;
void setProductLookup(ProductLookup lookup);
std::optional<Product> lookupProduct(qint64 productId);

// ---- Units ----

struct ProductUnitArgs
{
    std::optional<qint64> id {};
    std::optional<Product> product {};
    std::optional<QString> name {};
    std::optional<double> ratio {}, value {}, salePrice {}, salePrice2 {}, salePrice3 {};
};
// id 0, a new empty product, name "", ratio 1, value and prices 0 unless given.
ProductUnit createProductUnit(const ProductUnitArgs &args = {});
// id 0, no product, name "", ratio, value and prices 0, row 0 unless given.
ProductUnit initProductUnit(const ProductUnitArgs &args = {});
// "id", "name", "ratio", "value", "ProductRef" (the id given), "salePrice", "salePrice2",
// "salePrice3" (salePrice and salePrice3 swapped back when the reader swapped them).
JsonMap productUnitToJson(const ProductUnit &u, qint64 productId);
// "id", "name" required; ratio 1.0, value 0, salePrice2 0; salePrice/salePrice3 swapped for a
// user with a price type; the owner given; row 0.
std::optional<ProductUnit> productUnitFromJson(const QJsonObject &json,
                                               const Nested<Product> &owner,
                                               QString *error = nullptr);
// {"units": [unit maps]} of a product's units.
JsonMap wrapUnitsJson(const Product &p);
// The "units" of a map (a list, or a single map) read with the given owner.
std::optional<QList<ProductUnit>> productUnitsFromJson(const QJsonObject &json,
                                                       const Nested<Product> &owner,
                                                       QString *error = nullptr);

struct ProductUnitChanges
{
    std::optional<Product> product {};
    std::optional<QString> name {};
    std::optional<double> ratio {}, salePrice {}, salePrice2 {}, salePrice3 {};
};
// id and value kept; row 0.
ProductUnit productUnitCopyWith(const ProductUnit &u, const ProductUnitChanges &changes = {});

// ---- Copy and units text ----

struct ProductChanges
{
    std::optional<qint64> id {};
    std::optional<QString> name {}, subTitle {};
    std::optional<double> price {}, priceBack {}, priceWholesale {}, discount {};
    std::optional<qint64> categoryId {}, showFlag {}, typeFlag {};
    std::optional<double> value {}, firstValue {};
    std::optional<QString> description {};
    std::optional<bool> active {}, saleInApp {};
    std::optional<QString> code {}, barcode {}, unitName {};
    std::optional<double> unitRatio {}, reservedValue {};
    std::optional<CategoryItem> category {};
    std::optional<QList<ProductUnit>> units {};
    std::optional<qint64> brandRef {};
    std::optional<Itemgroup> brand {};
    std::optional<qint64> visitorGroupRef {};
    std::optional<Itemgroup> visitorGroup {};
    std::optional<double> lastPurchasePrice {}, firstPurchasePrice {};
    std::optional<qint64> buyCurrencyRef {}, sellCurrencyRef {}, type {};
    std::optional<QString> property2 {}, property3 {};
    std::optional<double> orderPoint {};
    std::optional<bool> pin {};
    std::optional<DateTime> expireDate {}, curExpireDate {};
    std::optional<double> visitorPercent {};
    std::optional<QStringList> models {};
    std::optional<QString> link {};
};
// the 40 replaceable fields given, every other field copied unchanged.
Product productCopyWith(const Product &p, const ProductChanges &changes = {});

// The quantity (default: the product's value) spelled in the product's units, largest ratio
// first: " 2 box ,  1 piece ".
QString formatQuantityInUnits(const Product &p, std::optional<double> quantity = std::nullopt);

} // namespace kv
