// Written out from the product schema's property list: the raw floor's binding and decoding of
// a stored product, column by column against the SQLite C API.
#pragma once

#include "raw_sqlite.h"

namespace kv::bench {

// Copies a Product into the 70 parameters of a statement and, in readProduct, rebuilds one from a
// row. The two functions mirror each other: what is bound at parameter i is read from column i -
// 1, so the price goes in at 5 and comes out at 4. A column added, dropped or moved has to change
// both, with every later number. Each parameter is bound on every call, absent members included,
// because a statement reused through RawDb::prepare keeps its old bindings. The statement must be
// reset before binding, and stepping it is left to the caller.
inline void bindProduct(sqlite3_stmt *s, const Product &p)
{
    sqlite3_bind_int64(s, 1, p.id);
    bindText(s, 2, p.name);
    bindText(s, 3, p.subTitle);
    {
        // The whole list goes into one column as a JSON array, each element written by its own
        // schema. An empty list is stored as [] and not as NULL.
        QJsonArray a;
        for (const auto &e : p.images)
            a.append(imagexSchema().serialize(e));
        bindJson(s, 4, a);
    }
    // SQLite stores a NaN bound as a double as NULL, and real() turns NULL back into NaN, so a NaN
    // survives the round trip in a column that allows NULL.
    sqlite3_bind_double(s, 5, p.price);
    sqlite3_bind_double(s, 6, p.priceBack);
    sqlite3_bind_double(s, 7, p.priceWholesale);
    sqlite3_bind_int64(s, 8, p.categoryId);
    {
        QJsonArray a;
        for (const auto &e : p.hashTags)
            a.append(hashTagSchema().serialize(e));
        bindJson(s, 9, a);
    }
    sqlite3_bind_double(s, 10, p.value);
    sqlite3_bind_double(s, 11, p.firstValue);
    bindText(s, 12, p.description);
    sqlite3_bind_int(s, 13, p.active ? 1 : 0);
    sqlite3_bind_int(s, 14, p.saleInApp ? 1 : 0);
    sqlite3_bind_double(s, 15, p.rating);
    {
        QJsonArray a;
        for (const auto &e : p.selectableAttributes)
            a.append(attributeSchema().serialize(e));
        bindJson(s, 16, a);
    }
    bindText(s, 17, p.code);
    bindText(s, 18, p.barcode);
    // Dates are stored as whole microseconds since the epoch: one second after it is 1000000.
    sqlite3_bind_int64(s, 19, p.date.toUSecsSinceEpoch());
    bindText(s, 20, p.unitName);
    sqlite3_bind_double(s, 21, p.unitRatio);
    sqlite3_bind_double(s, 22, p.reservedValue);
    sqlite3_bind_double(s, 23, p.discount);
    bindOptDate(s, 24, p.discountEndDate);
    sqlite3_bind_double(s, 25, p.avgPurchasePrice);
    sqlite3_bind_double(s, 26, p.lastPurchasePrice);
    sqlite3_bind_double(s, 27, p.firstPurchasePrice);
    sqlite3_bind_int64(s, 28, p.buyCurrencyRef);
    sqlite3_bind_int64(s, 29, p.sellCurrencyRef);
    sqlite3_bind_int64(s, 30, p.lastIDCardexInc);
    sqlite3_bind_int64(s, 31, p.curIDCardex);
    sqlite3_bind_double(s, 32, p.curPriceRatioM);
    sqlite3_bind_double(s, 33, p.curPriceRatioD);
    sqlite3_bind_int(s, 34, p.check ? 1 : 0);
    sqlite3_bind_int64(s, 35, p.type);
    bindText(s, 36, p.property2);
    bindText(s, 37, p.property3);
    sqlite3_bind_double(s, 38, p.changedPrice);
    sqlite3_bind_int(s, 39, p.changedPriceMode ? 1 : 0);
    bindOptDate(s, 40, p.changedPriceDate);
    sqlite3_bind_double(s, 41, p.orderPoint);
    sqlite3_bind_int(s, 42, p.orderPointFlag ? 1 : 0);
    // Three states share the column: 1, 0, and NULL for not set. Without the explicit NULL a
    // reused statement would store the pin of the product bound before.
    if (p.pin)
        sqlite3_bind_int(s, 43, *p.pin ? 1 : 0);
    else
        sqlite3_bind_null(s, 43);
    bindOptDate(s, 44, p.expireDate);
    bindOptDate(s, 45, p.curExpireDate);
    sqlite3_bind_int64(s, 46, p.rank);
    sqlite3_bind_double(s, 47, p.curPrice);
    sqlite3_bind_double(s, 48, p.curValue);
    sqlite3_bind_int64(s, 49, p.priceType);
    sqlite3_bind_double(s, 50, p.visitorPercent);
    sqlite3_bind_double(s, 51, p.taxPercent);
    bindJson(s, 52, categoryItemSchema().serialize(p.category));
    {
        QJsonArray a;
        for (const auto &e : p.units)
            a.append(productUnitSchema().serialize(e));
        bindJson(s, 53, a);
    }
    // An absent reference is stored as absentLong but an absent brand object as NULL; optInteger()
    // and the isObject() test in readProduct undo the two separately.
    sqlite3_bind_int64(s, 54, p.brandRef.value_or(absentLong));
    if (p.brand)
        bindJson(s, 55, itemgroupSchema().serialize(*p.brand));
    else
        sqlite3_bind_null(s, 55);
    sqlite3_bind_int64(s, 56, p.visitorGroupRef.value_or(absentLong));
    if (p.visitorGroup)
        bindJson(s, 57, itemgroupSchema().serialize(*p.visitorGroup));
    else
        sqlite3_bind_null(s, 57);
    // The models are plain strings, so the array needs no schema and is read back with toString().
    bindJson(s, 58, QJsonArray::fromStringList(p.models));
    bindText(s, 59, p.link);
    sqlite3_bind_int64(s, 60, p.updateDate.toUSecsSinceEpoch());
    sqlite3_bind_int64(s, 61, p.showFlag);
    // These three values, and parameters 66 to 68 below, are computed by the product's methods.
    // They are written for the table's sake only: readProduct skips them and restores showFlag and
    // typeFlag.
    sqlite3_bind_int(s, 62, p.showVisitor() ? 1 : 0);
    sqlite3_bind_int(s, 63, p.showPrice() ? 1 : 0);
    sqlite3_bind_int(s, 64, p.showEmploy() ? 1 : 0);
    sqlite3_bind_int64(s, 65, p.typeFlag);
    sqlite3_bind_int(s, 66, p.specialselling() ? 1 : 0);
    sqlite3_bind_int(s, 67, p.topselling() ? 1 : 0);
    sqlite3_bind_int(s, 68, p.newest() ? 1 : 0);
    // The enumerator's integer value is stored, so renumbering SyncFlag would change what rows
    // already written mean.
    sqlite3_bind_int(s, 69, int(p.syncFlag));
    if (p.serverValues) {
        const ProductServerValues &v = *p.serverValues;
        bindJson(s, 70, QJsonObject {{QStringLiteral("pricesSwapped"), v.pricesSwapped},
                                     {QStringLiteral("reservedSubtracted"), v.reservedSubtracted},
                                     {QStringLiteral("value"), v.value},
                                     {QStringLiteral("shownValue"), v.shownValue}});
    } else {
        // This is the JSON text null, four characters, and not an SQL NULL. Either one reads back
        // as no server values, since neither gives a JSON object.
        bindText(s, 70, QStringLiteral("null"));
    }
}

// Columns 0 (id) to 69 of a "SELECT *" into the record, from the blank the store reads into.
inline Product readProduct(sqlite3_stmt *s)
{
    // Members set under a condition, such as pin, brand and serverValues, keep the blank's value
    // when their column holds nothing. Lists are appended to, so they equal the stored ones only
    // if the blank's lists are empty.
    Product p = placeholderProduct();
    p.id = sqlite3_column_int64(s, 0);
    p.name = text(s, 1);
    p.subTitle = text(s, 2);
    // A NULL column or text that does not parse gives an empty document, whose array() is empty
    // too, so the loop adds nothing.
    for (const QJsonValue &v : json(s, 3).array())
        p.images.append(imagexSchema().deserialize(v.toObject()));
    p.price = real(s, 4);
    p.priceBack = real(s, 5);
    p.priceWholesale = real(s, 6);
    p.categoryId = integer(s, 7);
    for (const QJsonValue &v : json(s, 8).array())
        p.hashTags.append(hashTagSchema().deserialize(v.toObject()));
    p.value = real(s, 9);
    p.firstValue = real(s, 10);
    p.description = text(s, 11);
    // Any number but 0 counts as true; SQLite gives 0 for NULL, which therefore reads as false.
    p.active = sqlite3_column_int(s, 12) != 0;
    p.saleInApp = sqlite3_column_int(s, 13) != 0;
    p.rating = real(s, 14);
    for (const QJsonValue &v : json(s, 15).array())
        p.selectableAttributes.append(attributeSchema().deserialize(v.toObject()));
    p.code = text(s, 16);
    p.barcode = text(s, 17);
    // Read without integer(), so a NULL here would give 0, the epoch itself, and not absentLong.
    p.date = DateTime::fromUSecsSinceEpoch(sqlite3_column_int64(s, 18));
    p.unitName = text(s, 19);
    p.unitRatio = real(s, 20);
    p.reservedValue = real(s, 21);
    p.discount = real(s, 22);
    p.discountEndDate = optDate(s, 23);
    p.avgPurchasePrice = real(s, 24);
    p.lastPurchasePrice = real(s, 25);
    p.firstPurchasePrice = real(s, 26);
    p.buyCurrencyRef = integer(s, 27);
    p.sellCurrencyRef = integer(s, 28);
    p.lastIDCardexInc = integer(s, 29);
    p.curIDCardex = integer(s, 30);
    p.curPriceRatioM = real(s, 31);
    p.curPriceRatioD = real(s, 32);
    p.check = sqlite3_column_int(s, 33) != 0;
    p.type = integer(s, 34);
    p.property2 = text(s, 35);
    p.property3 = text(s, 36);
    p.changedPrice = real(s, 37);
    p.changedPriceMode = sqlite3_column_int(s, 38) != 0;
    p.changedPriceDate = optDate(s, 39);
    p.orderPoint = real(s, 40);
    p.orderPointFlag = sqlite3_column_int(s, 41) != 0;
    // The type is asked first because sqlite3_column_int returns 0 for NULL, which would turn "not
    // set" into false.
    if (sqlite3_column_type(s, 42) != SQLITE_NULL)
        p.pin = sqlite3_column_int(s, 42) != 0;
    p.expireDate = optDate(s, 43);
    p.curExpireDate = optDate(s, 44);
    p.rank = integer(s, 45);
    p.curPrice = real(s, 46);
    p.curValue = real(s, 47);
    p.priceType = integer(s, 48);
    p.visitorPercent = real(s, 49);
    p.taxPercent = real(s, 50);
    {
        // The category is not optional in the record: whatever is not a JSON object, NULL
        // included, is replaced by defaultCategory().
        const QJsonDocument d = json(s, 51);
        p.category
            = d.isObject() ? categoryItemSchema().deserialize(d.object()) : defaultCategory();
    }
    for (const QJsonValue &v : json(s, 52).array())
        p.units.append(productUnitSchema().deserialize(v.toObject()));
    // The reference and the object are decoded independently, so a record can carry a brandRef
    // without a brand.
    p.brandRef = optInteger(s, 53);
    {
        const QJsonDocument d = json(s, 54);
        if (d.isObject())
            p.brand = itemgroupSchema().deserialize(d.object());
    }
    p.visitorGroupRef = optInteger(s, 55);
    {
        const QJsonDocument d = json(s, 56);
        if (d.isObject())
            p.visitorGroup = itemgroupSchema().deserialize(d.object());
    }
    for (const QJsonValue &v : json(s, 57).array())
        p.models << v.toString();
    p.link = text(s, 58);
    p.updateDate = DateTime::fromUSecsSinceEpoch(sqlite3_column_int64(s, 59));
    p.showFlag = integer(s, 60);
    // The column numbers jump from 60 to 64 and then to 68; those between hold the computed flags
    // that bindProduct writes at parameters 62 to 64 and 66 to 68.
    p.typeFlag = integer(s, 64);
    p.syncFlag = enumFromIndex<SyncFlag>(sqlite3_column_int64(s, 68), SyncFlag::NON);
    {
        const QJsonDocument d = json(s, 69);
        if (d.isObject()) {
            const QJsonObject o = d.object();
            // The four values are positional and must follow the member order of
            // ProductServerValues. A key missing from the object reads as false or 0.
            p.serverValues = ProductServerValues {o.value(QStringLiteral("pricesSwapped")).toBool(),
                                                  o.value(QStringLiteral("reservedSubtracted")).toDouble(),
                                                  o.value(QStringLiteral("value")).toDouble(),
                                                  o.value(QStringLiteral("shownValue")).toDouble()};
        }
    }
    return p;
}

} // namespace kv::bench
