/*
 * Describes to the local database how cheques, income and expense documents, instalment plans,
 * visits and tracking points are stored. A schema here is a list of fields, each tying a stored
 * name to a member through a codec that reads and writes the value. Every function holds its
 * schema in a local static that is built on the first call and handed out by const reference
 * afterwards, so callers share one object that lasts until the program ends. Records kept inside a
 * row are wired in twice, through the codec of the field that holds them and through the row
 * schema's list of embedded names.
 */
#include "localdb/schemas/field_schemas.h"

#include "localdb/schemas/embedded_schemas.h"

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

// The stored name is "Pos" although the C++ type is MapPosition, and a collection that holds a
// position has to list it under the stored name, as visitSchema does. It stays outside the unnamed
// namespace because the header offers it to other schemas.
const EmbeddedSchema<MapPosition> &posSchema()
{
    using R = MapPosition;
    // The braces fill name, fields and blank in that order, and blank is left empty. The floor is
    // the one optional value here, so a position without a floor stays distinct from one on floor
    // 0.
    static const EmbeddedSchema<R> schema {
        u"Pos"_s,
        {field(u"latitude"_s, &R::latitude, doubleValue()),
         field(u"longitude"_s, &R::longitude, doubleValue()),
         field(u"timestamp"_s, &R::timestamp, date()),
         field(u"altitude"_s, &R::altitude, doubleValue()),
         field(u"altitudeAccuracy"_s, &R::altitudeAccuracy, doubleValue()),
         field(u"accuracy"_s, &R::accuracy, doubleValue()),
         field(u"heading"_s, &R::heading, doubleValue()),
         field(u"headingAccuracy"_s, &R::headingAccuracy, doubleValue()),
         field(u"floor"_s, &R::floor, optLong()),
         field(u"speed"_s, &R::speed, doubleValue()),
         field(u"speedAccuracy"_s, &R::speedAccuracy, doubleValue()),
         field(u"isMocked"_s, &R::isMocked, boolValue())},
        {}};
    return schema;
}

namespace {

// An embedded record has no row key of its own, so the id is listed as an ordinary field, which
// the collections below do not do. recDate and docRef are optional while expireDate is not: an
// instalment can be stored without a receipt date or a document, but it has a due date.
const EmbeddedSchema<InstalmentItem> &instalmentItemSchema()
{
    using R = InstalmentItem;
    static const EmbeddedSchema<R> schema {
        u"InstalmentItem"_s,
        {field(u"id"_s, &R::id, longValue()),
         field(u"instalmentRef"_s, &R::instalmentRef, longValue()),
         field(u"amount"_s, &R::amount, doubleValue()),
         field(u"amountRecive"_s, &R::amountRecive, doubleValue()),
         field(u"expireDate"_s, &R::expireDate, date()),
         field(u"recive"_s, &R::recive, boolValue()),
         field(u"recDate"_s, &R::recDate, optDate()),
         field(u"description"_s, &R::description, text()),
         field(u"docRef"_s, &R::docRef, optLong()),
         syncFlagField<R>()},
        {}};
    return schema;
}

// The floor is text here, unlike the optional whole number of the same name in posSchema, so the
// two codecs cannot be swapped.
const EmbeddedSchema<InstalmentInfo> &instalmentInfoSchema()
{
    using R = InstalmentInfo;
    static const EmbeddedSchema<R> schema {
        u"InstalmentInfo"_s,
        {field(u"area"_s, &R::area, text()), field(u"floor"_s, &R::floor, text())},
        {}};
    return schema;
}

} // namespace

// The bank account, person and cashbox references are optional, so a cheque can be stored without
// them, and so is the date of the last act. customerRef is a plain long. The names beside the
// references are stored copies, and nothing here looks them up again when a reference changes.
const CollectionSchema<ChequeRec> &chequeRecSchema()
{
    using R = ChequeRec;
    // The static is const, so the lambda fills a local copy and returns it finished. The language
    // runs this initialiser once, even when several threads make the first call together.
    static const CollectionSchema<R> schema = [] {
        // keyedById comes first because it supplies the schema that the next lines fill in. The id
        // is therefore missing from the field list on purpose.
        auto s = CollectionSchema<R>::keyedById(u"ChequeRec"_s);
        // The quoted strings are the stored names, so unusual spellings such as "expireyDate" and
        // "customername" have to stay. Renaming a member only needs its pointer changed, while
        // renaming a string changes what is stored.
        s.fields = {field(u"serial"_s, &R::serial, text()),
                    field(u"exportDate"_s, &R::exportDate, date()),
                    field(u"expireyDate"_s, &R::expireyDate, date()),
                    field(u"amount"_s, &R::amount, doubleValue()),
                    field(u"bankName"_s, &R::bankName, text()),
                    field(u"customerRef"_s, &R::customerRef, longValue()),
                    field(u"customername"_s, &R::customername, text()),
                    field(u"accountNumber"_s, &R::accountNumber, text()),
                    field(u"lastActRef"_s, &R::lastActRef, enumValue(LastactCheqeType::Payment3Pay)),
                    field(u"dateLastAct"_s, &R::dateLastAct, optDate()),
                    field(u"description"_s, &R::description, text()),
                    field(u"toPerson"_s, &R::toPerson, text()),
                    field(u"bankAccountRef"_s, &R::bankAccountRef, optLong()),
                    field(u"bankAccountName"_s, &R::bankAccountName, text()),
                    field(u"personRef"_s, &R::personRef, optLong()),
                    field(u"personName"_s, &R::personName, text()),
                    field(u"cashboxRef"_s, &R::cashboxRef, optLong()),
                    field(u"cashboxName"_s, &R::cashboxName, text()),
                    field(u"accountOwner"_s, &R::accountOwner, text()),
                    field(u"sayadNo"_s, &R::sayadNo, text()),
                    field(u"systemState"_s, &R::systemState, text()),
                    syncFlagField<R>(),
                    stringifyTrue<R>()};
        return s;
    }();
    return schema;
}

// Close to chequeRecSchema but not interchangeable with it: accountRef is a plain long,
// currentYear is added, and dateLastAct is the only optional field. A field added to one kind of
// cheque does not reach the other, since the two lists share nothing.
const CollectionSchema<ChequePay> &chequePaySchema()
{
    using R = ChequePay;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"ChequePay"_s);
        s.fields = {field(u"serial"_s, &R::serial, text()),
                    field(u"exportDate"_s, &R::exportDate, date()),
                    field(u"expireyDate"_s, &R::expireyDate, date()),
                    field(u"amount"_s, &R::amount, doubleValue()),
                    field(u"customerRef"_s, &R::customerRef, longValue()),
                    field(u"accountRef"_s, &R::accountRef, longValue()),
                    field(u"accountname"_s, &R::accountname, text()),
                    field(u"description"_s, &R::description, text()),
                    field(u"toPerson"_s, &R::toPerson, text()),
                    field(u"currentYear"_s, &R::currentYear, boolValue()),
                    field(u"sayadNo"_s, &R::sayadNo, text()),
                    field(u"systemState"_s, &R::systemState, text()),
                    field(u"customername"_s, &R::customername, text()),
                    field(u"lastActRef"_s, &R::lastActRef, enumValue(LastactCheqeType::Payment3Pay)),
                    field(u"dateLastAct"_s, &R::dateLastAct, optDate()),
                    syncFlagField<R>(),
                    stringifyTrue<R>()};
        return s;
    }();
    return schema;
}

// projectID is the only optional reference. The type is a boolean, where Instalment stores a whole
// number under the same name, and the last entry is stringifyNull where the cheques have
// stringifyTrue.
const CollectionSchema<InOut> &inOutSchema()
{
    using R = InOut;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"InOut"_s);
        s.fields = {field(u"date"_s, &R::date, date()),
                    field(u"subRef"_s, &R::subRef, longValue()),
                    field(u"subName"_s, &R::subName, text()),
                    field(u"DocID"_s, &R::DocID, longValue()),
                    field(u"projectID"_s, &R::projectID, optLong()),
                    field(u"type"_s, &R::type, boolValue()),
                    field(u"amount"_s, &R::amount, doubleValue()),
                    field(u"recPayAmount"_s, &R::recPayAmount, doubleValue()),
                    field(u"customerRef"_s, &R::customerRef, longValue()),
                    field(u"customerName"_s, &R::customerName, text()),
                    field(u"visitorRef"_s, &R::visitorRef, longValue()),
                    field(u"currencyRef"_s, &R::currencyRef, longValue()),
                    field(u"currencyRatioM"_s, &R::currencyRatioM, doubleValue()),
                    field(u"currencyRatioD"_s, &R::currencyRatioD, doubleValue()),
                    field(u"description"_s, &R::description, text()),
                    syncFlagField<R>(),
                    stringifyNull<R>()};
        return s;
    }();
    return schema;
}

// Building this schema calls the two embedded ones, so their statics are complete before this one
// is. The dependency must run one way: if either of them asked for instalmentSchema() while it is
// being built, it would re-enter an unfinished static initialisation, which is undefined
// behaviour.
const CollectionSchema<Instalment> &instalmentSchema()
{
    using R = Instalment;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Instalment"_s);
        // Totals such as receivedAmount, itemCount and countPay are stored as the record holds
        // them, not derived from items. Code that changes the items has to bring these members up
        // to date before the plan is written.
        s.fields = {field(u"code"_s, &R::code, text()),
                    field(u"type"_s, &R::type, longValue()),
                    field(u"totalAmount"_s, &R::totalAmount, doubleValue()),
                    field(u"preAmount"_s, &R::preAmount, doubleValue()),
                    field(u"discount"_s, &R::discount, doubleValue()),
                    field(u"amount"_s, &R::amount, doubleValue()),
                    field(u"receivedAmount"_s, &R::receivedAmount, doubleValue()),
                    field(u"itemAmount"_s, &R::itemAmount, doubleValue()),
                    field(u"itemCount"_s, &R::itemCount, longValue()),
                    field(u"countPay"_s, &R::countPay, longValue()),
                    field(u"periodType"_s, &R::periodType, longValue()),
                    field(u"periodCount"_s, &R::periodCount, longValue()),
                    field(u"startDate"_s, &R::startDate, date()),
                    field(u"completed"_s, &R::completed, boolValue()),
                    field(u"description"_s, &R::description, text()),
                    field(u"customerRef"_s, &R::customerRef, longValue()),
                    field(u"customerName"_s, &R::customerName, text()),
                    field(u"docRef"_s, &R::docRef, longValue()),
                    field(u"info"_s, &R::info,
                          object<InstalmentInfo>(instalmentInfoSchema(),
                                                 [] { return InstalmentInfo {}; })),
                    field(u"items"_s, &R::items,
                          objectList<InstalmentItem>(instalmentItemSchema(),
                                                     [] { return InstalmentItem {}; })),
                    syncFlagField<R>(),
                    stringifyNull<R>()};
        // These strings must equal the names given inside the embedded schemas above. A further
        // nested record type needs both a field with its codec and its name in this list.
        s.embedded = {u"InstalmentInfo"_s, u"InstalmentItem"_s};
        s.indexes = {u"code"_s}; // the lookup by code
        return s;
    }();
    return schema;
}

// The next date, the type and the position may each be absent. The coordinates are also stored as
// plain doubles in latitudes and longitudes, apart from position, so setting one does not change
// the other.
const CollectionSchema<Visit> &visitSchema()
{
    using R = Visit;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Visit"_s);
        s.fields = {field(u"date"_s, &R::date, date()),
                    field(u"dateNext"_s, &R::dateNext, optDate()),
                    field(u"stayingTime"_s, &R::stayingTime, longValue()),
                    field(u"typeRef"_s, &R::typeRef, optLong()),
                    field(u"status"_s, &R::status, longValue()),
                    field(u"typeName"_s, &R::typeName, text()),
                    field(u"visitorRef"_s, &R::visitorRef, longValue()),
                    field(u"visitorName"_s, &R::visitorName, text()),
                    field(u"customerRef"_s, &R::customerRef, longValue()),
                    field(u"customerName"_s, &R::customerName, text()),
                    field(u"description"_s, &R::description, text()),
                    field(u"latitudes"_s, &R::latitudes, doubleValue()),
                    field(u"longitudes"_s, &R::longitudes, doubleValue()),
                    syncFlagField<R>(),
                    field(u"position"_s, &R::position, optObject(posSchema())),
                    stringifyNull<R>()};
        // The name from posSchema, not the C++ type name. Nothing else is listed because position
        // is the only field here that holds a record.
        s.embedded = {u"Pos"_s};
        s.indexes = {u"customerRef"_s}; // a customer's latest visit
        s.sentBySync = true; // visits made in the field are pushed
        return s;
    }();
    return schema;
}

// Tracking has a plain long typeRef where Visit has an optional one, so an absent type cannot be
// told apart by an empty optional here. The coordinates are bare doubles with no position record,
// which is why no embedded names are set.
const CollectionSchema<Tracking> &trackingSchema()
{
    using R = Tracking;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Tracking"_s);
        s.fields = {field(u"date"_s, &R::date, date()),
                    field(u"typeRef"_s, &R::typeRef, longValue()),
                    field(u"distance"_s, &R::distance, longValue()),
                    field(u"visitorRef"_s, &R::visitorRef, longValue()),
                    field(u"visitorName"_s, &R::visitorName, text()),
                    field(u"latitudes"_s, &R::latitudes, doubleValue()),
                    field(u"longitudes"_s, &R::longitudes, doubleValue()),
                    field(u"description"_s, &R::description, text()),
                    syncFlagField<R>(),
                    stringifyNull<R>()};
        s.sentBySync = true; // points made in the field are pushed
        return s;
    }();
    return schema;
}

} // namespace kv
