/*
 * Describes the records that are stored inside other records, such as images, addresses,
 * categories, units, accounts and journal lines, and supplies the placeholders used where such a
 * part is missing. Each schema accessor returns a static built on its first call, and an owner's
 * schema takes the schemas of its parts from these accessors. Account and Trans contain each
 * other, so their codecs fetch the other schema only while a value is being written or read, after
 * both statics can be completed. Nested data ends at an account whose transaction is empty.
 */
#include "localdb/schemas/embedded_schemas.h"

#include "core/texts.h"
#include "models/trans_type.h"

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

namespace {

// A long whose absent value is 0, the int64 minimum included (image ids).
Codec<qint64> longOrZero()
{
    // Only the decoder is replaced; writing stays as longValue(0) does it. The decoder turns three
    // cases into 0: an absent slot, a value that is not a whole number, and absentLong itself. An
    // id of 12 reads as 12, while 12.5 or a text reads as 0.
    Codec<qint64> c = longValue(0);
    c.decode = [](const QJsonValue &v) {
        const qint64 n = isAbsentSlot(v) ? 0 : v.toInteger(0);
        return n == absentLong ? 0 : n;
    };
    return c;
}

} // namespace

// Uses no other schema, so the accessors that embed an image can call it during their own
// initialization without any risk of a circle.
const EmbeddedSchema<Imagex> &imagexSchema()
{
    static const EmbeddedSchema<Imagex> schema {
        u"Imagex"_s,
        {field(u"id"_s, &Imagex::id, longOrZero()), field(u"address"_s, &Imagex::address, text()),
         field(u"localAddress"_s, &Imagex::localAddress, text()),
         field(u"filename"_s, &Imagex::filename, text()),
         field(u"altText"_s, &Imagex::altText, text()),
         field(u"isLocal"_s, &Imagex::isLocal, boolValue()), stringifyTrue<Imagex>()},
        {}};
    return schema;
}

// Both numbers use the codec without a default of 0, so a missing key or value is not mistaken for
// a real 0. settleLocalCodec starts its pairs with absentLong in both places, in line with this.
const EmbeddedSchema<Pairint> &pairintSchema()
{
    static const EmbeddedSchema<Pairint> schema {u"Pairint"_s,
                                                 {field(u"key"_s, &Pairint::key, longValue()),
                                                  field(u"value"_s, &Pairint::value, longValue())},
                                                 {}};
    return schema;
}

// The members use the optional codecs, unlike the texts of an image. If a member stops being
// optional, its codec has to change with it.
const EmbeddedSchema<Address> &addressSchema()
{
    static const EmbeddedSchema<Address> schema {
        u"Address"_s,
        {field(u"country"_s, &Address::country, optText()),
         field(u"province"_s, &Address::province, optText()),
         field(u"city"_s, &Address::city, optText()),
         field(u"street"_s, &Address::street, optText()),
         field(u"state"_s, &Address::state, optText()), field(u"zip"_s, &Address::zip, optText()),
         field(u"latitude"_s, &Address::latitude, optDoubleAsNaN()),
         field(u"longitude"_s, &Address::longitude, optDoubleAsNaN()), stringifyTrue<Address>()},
        {}};
    return schema;
}

// The form used inside another record, such as a product's brand or visitor group. It lists the
// id, which the Itemgroups collection takes from its key.
const EmbeddedSchema<Itemgroup> &itemgroupSchema()
{
    static const EmbeddedSchema<Itemgroup> schema {
        u"Itemgroup"_s,
        {field(u"id"_s, &Itemgroup::id, longValue(0)), stringifyTrue<Itemgroup>(),
         constLong<Itemgroup>(u"color"_s, opaqueWhite), constLong<Itemgroup>(u"itemCount"_s, 0),
         field(u"name"_s, &Itemgroup::name, text()), nullSlot<Itemgroup>(u"subtitel"_s, optText()),
         field(u"part"_s, &Itemgroup::part, enumValue(ItemgroupPart::CustomersType)),
         field(u"value"_s, &Itemgroup::value, longValue(0)),
         field(u"syncFlag"_s, &Itemgroup::syncFlag, enumValue(SyncFlag::NON)),
         field(u"image"_s, &Itemgroup::image, optObject(imagexSchema()))},
        {}};
    return schema;
}

// The values repeat the codec defaults of categoryItemSchema: 0 for the numbers, opaque white for
// the color and NON for the flag. A product without a category and one whose category object lacks
// these slots thus read alike. Change a default in both places. The collections of categories and
// product groups start from this record too.
CategoryItem defaultCategory()
{
    CategoryItem c;
    c.id = 0;
    c.parentId = 0;
    c.orderNumber = 0;
    c.itemsCount = 0;
    c.isCategoryItemContainer = false;
    c.color = opaqueWhite;
    c.syncFlag = SyncFlag::NON;
    return c;
}

// Lists the same members as categoryFieldsSchema, plus the id, in an order of its own. The members
// are declared in the base CategoryItemFields, so fieldOf names the record type explicitly.
const EmbeddedSchema<CategoryItem> &categoryItemSchema()
{
    using R = CategoryItem;
    static const EmbeddedSchema<R> schema {
        u"CategoryItem"_s,
        {fieldOf<R>(u"id"_s, &CategoryItemFields::id, longValue(0)), stringifyTrue<R>(),
         fieldOf<R>(u"name"_s, &CategoryItemFields::name, text()),
         nullSlot<R>(u"subtitel"_s, optText()),
         fieldOf<R>(u"description"_s, &CategoryItemFields::description, text()),
         fieldOf<R>(u"image"_s, &CategoryItemFields::image, optObject(imagexSchema())),
         fieldOf<R>(u"thumb"_s, &CategoryItemFields::thumb, text()),
         fieldOf<R>(u"parentId"_s, &CategoryItemFields::parentId, longValue(0)),
         fieldOf<R>(u"orderNumber"_s, &CategoryItemFields::orderNumber, longValue(0)),
         fieldOf<R>(u"itemCount"_s, &CategoryItemFields::itemsCount, longValue(0)),
         fieldOf<R>(u"isCategoryItemContainer"_s, &CategoryItemFields::isCategoryItemContainer,
                    boolValue()),
         fieldOf<R>(u"color"_s, &CategoryItemFields::color, longValue(opaqueWhite)),
         fieldOf<R>(u"syncFlag"_s, &CategoryItemFields::syncFlag, enumValue(SyncFlag::NON))},
        defaultCategory};
    return schema;
}

const EmbeddedSchema<HashTag> &hashTagSchema()
{
    static const EmbeddedSchema<HashTag> schema {u"HashTag"_s,
                                                 {field(u"id"_s, &HashTag::id, longValue(0)),
                                                  field(u"title"_s, &HashTag::title, text()),
                                                  stringifyTrue<HashTag>()},
                                                 {}};
    return schema;
}

const EmbeddedSchema<Attribute> &attributeSchema()
{
    static const EmbeddedSchema<Attribute> schema {
        u"Attribute"_s,
        {field(u"id"_s, &Attribute::id, longValue(0)), field(u"name"_s, &Attribute::name, text()),
         field(u"options"_s, &Attribute::options, stringList()),
         field(u"info"_s, &Attribute::info, text()), stringifyTrue<Attribute>()},
        {}};
    return schema;
}

const EmbeddedSchema<ProductUnit> &productUnitSchema()
{
    // The owning product is not stored; the five numbers read NaN as 0.
    static const EmbeddedSchema<ProductUnit> schema {
        u"ProductUnit"_s,
        {field(u"id"_s, &ProductUnit::id, longValue(0)),
         field(u"name"_s, &ProductUnit::name, text()),
         field(u"ratio"_s, &ProductUnit::ratio, doubleValue(0)),
         field(u"value"_s, &ProductUnit::value, doubleValue(0)),
         field(u"salePrice"_s, &ProductUnit::salePrice, doubleValue(0)),
         field(u"salePrice2"_s, &ProductUnit::salePrice2, doubleValue(0)),
         field(u"salePrice3"_s, &ProductUnit::salePrice3, doubleValue(0)),
         field(u"row"_s, &ProductUnit::row, longValue()), stringifyTrue<ProductUnit>(),
         // Without it a stored unit read back would send the swapped prices to the server.
         field(u"salePricesSwapped"_s, &ProductUnit::salePricesSwapped, boolValue())},
        [] {
            // A unit starts with ratio 0, the same value the ratio codec gives for a missing
            // number. The unit list of a product sets up its own blank in the same way.
            ProductUnit u;
            u.ratio = 0;
            return u;
        }};
    return schema;
}

// Stands in for an account wherever a line's account slot holds no object. References are
// absentLong and amounts NaN, so an unknown balance differs from a settled one of 0. The
// transaction is not set, which ends the nesting of line and account here.
Account placeholderAccount()
{
    Account a;
    a.id = a.codingRef = a.refID = a.currencyRef = absentLong;
    a.first = a.debtor = a.creditor = a.remain = std::nan("");
    a.refTable = TransType::NON;
    a.syncFlag = SyncFlag::NON;
    return a;
}

// The account member is a value and not an optional, so even a placeholder line carries an
// account, itself a placeholder. The blank record of transSchema is a different one: it sets only
// the row.
Trans placeholderTrans()
{
    Trans t;
    t.date = DateTime::fromUSecsSinceEpoch(0);
    t.id = t.idRef = t.docRef = t.ownerRef = t.accountRef = t.codingRef = t.currencyRef
        = absentLong;
    t.creditorReserved = t.debtorReserved = t.creditor = t.debtor = t.creditorRemain
        = t.debtorRemain = t.currencyRatioM = t.currencyRatioD = std::nan("");
    t.account = placeholderAccount();
    t.row = 0;
    return t;
}

// The balance is tested first, so an account with creditor 500 and remain 0 is untold and not a
// creditor. With remain 200, a creditor amount above 0 gives the creditor text, and anything else
// the debtor text. Comparisons with NaN are false, so unset amounts reach the last line.
QString accountStatusText(const Account &a)
{
    if (a.remain == 0)
        return Tr {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s}.str();
    if (a.creditor > 0)
        return Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str();
    return Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str();
}

namespace {

// The account and the line embed each other (an account's first line, a line's account), so
// their codecs look each other up at use time.
Codec<Account> accountCodec()
{
    // The lambdas call accountSchema when they run, not when the codec is made. transSchema makes
    // this codec during its own initialization; fetching the other schema at that moment would
    // lead back into a static that is still being built, which C++ leaves undefined.
    return {PropertyKind::Object,
            u"Account"_s,
            {},
            [](const Account &a) { return QJsonValue(accountSchema().serialize(a)); },
            [](const QJsonValue &v) {
                // A line whose account is null or not an object still gets an account, the
                // placeholder, so readers of the line need no check for a missing one.
                return v.isObject() ? accountSchema().deserialize(v.toObject())
                                    : placeholderAccount();
            }};
}

Codec<Nested<Trans>> nestedTransCodec()
{
    // The counterpart of accountCodec, but here absence is allowed: an empty Nested is written as
    // null, and anything that is not an object reads as empty. This is what stops the recursion. A
    // line writes its account, that account writes its transaction, and so on until a transaction
    // is empty.
    return {PropertyKind::Object,
            u"Trans"_s,
            {},
            [](const Nested<Trans> &t) {
                return t ? QJsonValue(transSchema().serialize(*t)) : QJsonValue();
            },
            [](const QJsonValue &v) {
                return v.isObject() ? Nested<Trans>(transSchema().deserialize(v.toObject()))
                                    : Nested<Trans>();
            }};
}

} // namespace

Codec<std::optional<QList<Pairint>>> settleLocalCodec()
{
    // The optional wraps an ordinary list codec, which does the work for the pairs. Its factory
    // gives each pair absentLong for both numbers as a start.
    Codec<QList<Pairint>> list = objectList<Pairint>(pairintSchema(), [] {
        return Pairint {absentLong, absentLong};
    });
    // Keeps a list that was not given apart from an empty one: no value is written as null, while
    // an empty list still goes through the list encoder. The encoder and decoder are copied into
    // the lambdas because the local codec is gone once the function returns.
    return {PropertyKind::ObjectList,
            u"Pairint"_s,
            {},
            [enc = list.encode](const std::optional<QList<Pairint>> &v) {
                return v ? enc(*v) : QJsonValue();
            },
            [dec = list.decode](const QJsonValue &v) -> std::optional<QList<Pairint>> {
                // Anything but an array, null included, means that there is no list.
                if (!v.isArray())
                    return std::nullopt;
                return dec(v);
            }};
}

// statusStr is worked out by accountStatusText at the moment of writing and has no member to be
// read into. Building this schema creates the codec for transaction but does not touch
// transSchema.
const EmbeddedSchema<Account> &accountSchema()
{
    using R = Account;
    static const EmbeddedSchema<R> schema {
        u"Account"_s,
        {field(u"id"_s, &R::id, longValue()),
         computed<R, QString>(u"statusStr"_s, text(), accountStatusText),
         constLong<R>(u"itemCount"_s, 0), constLong<R>(u"color"_s, opaqueWhite),
         field(u"name"_s, &R::name, text()), field(u"first"_s, &R::first, doubleValue()),
         field(u"debtor"_s, &R::debtor, doubleValue()),
         field(u"creditor"_s, &R::creditor, doubleValue()),
         field(u"remain"_s, &R::remain, doubleValue()),
         field(u"codingRef"_s, &R::codingRef, longValue()),
         field(u"refID"_s, &R::refID, longValue()),
         field(u"refTable"_s, &R::refTable, enumValue(TransType::NON)),
         field(u"currencyRef"_s, &R::currencyRef, longValue()),
         field(u"transaction"_s, &R::transaction, nestedTransCodec()),
         field(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)), stringifyTrue<R>(),
         nullSlot<R>(u"image"_s, optObject(imagexSchema()))},
        {}};
    return schema;
}

// typeStr is derived from the type at writing, so the type itself is the value to rely on after
// reading. The account is stored whole beside accountRef, as it was when the line was written; a
// later change to the account does not reach this copy by itself.
const EmbeddedSchema<Trans> &transSchema()
{
    using R = Trans;
    static const EmbeddedSchema<R> schema {
        u"Trans"_s,
        {fieldOf<R>(u"id"_s, &R::id, longValue()),
         computed<R, QString>(u"typeStr"_s, text(),
                              [](const R &t) { return transTypeName(t.type); }),
         fieldOf<R>(u"date"_s, &R::date, date()),
         fieldOf<R>(u"dateAct"_s, &R::dateAct, optDate()),
         fieldOf<R>(u"userAct"_s, &R::userAct, optLong()),
         fieldOf<R>(u"action"_s, &R::action, optText()),
         fieldOf<R>(u"type"_s, &R::type, enumValue(TransType::NON)),
         fieldOf<R>(u"idRef"_s, &R::idRef, longValue()),
         fieldOf<R>(u"docRef"_s, &R::docRef, longValue()),
         fieldOf<R>(u"ownerRef"_s, &R::ownerRef, longValue()),
         constLong<R>(u"row"_s, 0), // every stored line has row 0
         fieldOf<R>(u"accountRef"_s, &R::accountRef, longValue()),
         fieldOf<R>(u"account"_s, &R::account, accountCodec()),
         fieldOf<R>(u"codingRef"_s, &R::codingRef, longValue()),
         fieldOf<R>(u"creditorReserved"_s, &R::creditorReserved, doubleValue()),
         fieldOf<R>(u"debtorReserved"_s, &R::debtorReserved, doubleValue()),
         fieldOf<R>(u"creditor"_s, &R::creditor, doubleValue()),
         fieldOf<R>(u"debtor"_s, &R::debtor, doubleValue()),
         fieldOf<R>(u"creditorRemain"_s, &R::creditorRemain, doubleValue()),
         fieldOf<R>(u"debtorRemain"_s, &R::debtorRemain, doubleValue()),
         fieldOf<R>(u"currencyRef"_s, &R::currencyRef, longValue()),
         fieldOf<R>(u"currencyRatioM"_s, &R::currencyRatioM, doubleValue()),
         fieldOf<R>(u"currencyRatioD"_s, &R::currencyRatioD, doubleValue()),
         fieldOf<R>(u"description"_s, &R::description, text()),
         fieldOf<R>(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)),
         fieldOf<R>(u"tempType"_s, &R::tempType, optBool()),
         fieldOf<R>(u"settleLocal"_s, &R::settleLocal, settleLocalCodec()),
         stringifyTrue<R>()},
        [] {
            // The row slot is a constant without a member, so the row of a line read back comes
            // from this record. A line with row 7 in memory is stored with 0 and returns with 0.
            Trans t;
            t.row = 0;
            return t;
        }};
    return schema;
}

} // namespace kv
