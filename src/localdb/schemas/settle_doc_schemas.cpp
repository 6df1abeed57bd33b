/*
 * Describes how settlements and accounting documents are stored. Both are rows that carry four
 * whole accounts and a list of items: a settlement's items each wrap one journal line, while a
 * document holds journal lines directly. Two small helpers tie accounts and lines to their
 * placeholders, so an absent one reads the same wherever it occurs in these schemas. Validity,
 * amount and remainder are derived from the record when it is written.
 */
#include "localdb/schemas/settle_doc_schemas.h"

#include "localdb/schemas/embedded_schemas.h"

#include <cmath>

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

namespace {

// Keeps the account schema and its placeholder together for the eight account fields below, so
// none of them can end up with a different fallback.
Codec<Account> embeddedAccount()
{
    return object<Account>(accountSchema(), placeholderAccount);
}
// The same pairing for single journal lines. The list in docSchema is built separately, but from
// the same schema and placeholder.
Codec<Trans> embeddedLine()
{
    return object<Trans>(transSchema(), placeholderTrans);
}

// Stands in for a list slot that holds no item. The id, row and references take the absent long,
// which is what the plain longValue() fields use, the amounts are NaN, and the nested line is the
// placeholder line.
SettleItem placeholderSettleItem()
{
    SettleItem item;
    item.id = item.row = item.docRef = item.statusRef = item.transactionRef = absentLong;
    item.debtor = item.creditor = std::nan("");
    item.trans = placeholderTrans();
    return item;
}

} // namespace

// The item's transaction is stored both as a reference and as a whole line in trans. Nothing here
// keeps the two in step, so code that changes one has to set the other.
const EmbeddedSchema<SettleItem> &settleItemSchema()
{
    using R = SettleItem;
    static const EmbeddedSchema<R> schema = [] {
        EmbeddedSchema<R> s;
        s.name = u"SettleItem"_s;
        // isValid holds only for an id above 0, so an item not yet numbered is written as false.
        // The amount prefers a positive debtor: debtor 250 with creditor 0 gives 250, and debtor 0
        // with creditor 80 gives 80. If both are NaN the comparison is false and the amount is the
        // creditor, again NaN.
        s.fields
            = {field(u"id"_s, &R::id, longValue()),
               field(u"row"_s, &R::row, longValue()),
               field(u"docRef"_s, &R::docRef, longValue()),
               field(u"statusRef"_s, &R::statusRef, longValue()),
               field(u"debtor"_s, &R::debtor, doubleValue()),
               field(u"creditor"_s, &R::creditor, doubleValue()),
               field(u"transactionRef"_s, &R::transactionRef, longValue()),
               field(u"trans"_s, &R::trans, embeddedLine()),
               computed<R, bool>(u"isValid"_s, boolValue(), [](const R &r) { return r.id > 0; }),
               computed<R, double>(u"amount"_s, doubleValue(),
                                   [](const R &r) { return r.debtor > 0 ? r.debtor : r.creditor; }),
               stringifyNull<R>()};
        return s;
    }();
    return schema;
}

// The two sums are stored members, while remain is asked of the record at each write and has no
// setter. idLocal uses 0 as its absent value, unlike the other long fields.
const CollectionSchema<Settle> &settleSchema()
{
    using R = Settle;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Settle"_s);
        s.fields = {
            field(u"date"_s, &R::date, date()),
            field(u"subject"_s, &R::subject, optText()),
            field(u"refID"_s, &R::refID, longValue()),
            field(u"type"_s, &R::type, enumValue(TransType::NON)),
            field(u"statusRef"_s, &R::statusRef, longValue()),
            field(u"rateM"_s, &R::rateM, doubleValue()),
            field(u"rateD"_s, &R::rateD, doubleValue()),
            field(u"description"_s, &R::description, text()),
            field(u"accountFromRef"_s, &R::accountFromRef, longValue()),
            field(u"accountToRef"_s, &R::accountToRef, longValue()),
            field(u"creatorRef"_s, &R::creatorRef, longValue()),
            field(u"confirmerRef"_s, &R::confirmerRef, longValue()),
            field(u"AccountFrom"_s, &R::AccountFrom, embeddedAccount()),
            field(u"AccountTo"_s, &R::AccountTo, embeddedAccount()),
            field(u"AccountCreator"_s, &R::AccountCreator, embeddedAccount()),
            field(u"AccountConfirmer"_s, &R::AccountConfirmer, embeddedAccount()),
            field(u"items"_s, &R::items,
                  objectList<SettleItem>(settleItemSchema(), placeholderSettleItem)),
            field(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)),
            field(u"idLocal"_s, &R::idLocal, longValue(0)),
            field(u"sumCreditor"_s, &R::sumCreditor, doubleValue()),
            field(u"sumDebtor"_s, &R::sumDebtor, doubleValue()),
            computed<R, double>(u"remain"_s, doubleValue(), [](const R &r) { return r.remain(); }),
            stringifyNull<R>()};
        // Imagex and Pairint are not used by a field directly; they are listed for the records
        // nested inside accounts and lines.
        s.embedded = {u"Account"_s, u"Trans"_s, u"Pairint"_s, u"Imagex"_s, u"SettleItem"_s};
        // The synchronisation lists the queued rows; a relinked row is found by its old id.
        s.indexes = {u"syncFlag"_s, u"idLocal"_s, u"refID"_s};
        s.sentBySync = true;
        return s;
    }();
    return schema;
}

// Besides its items, a document stores three single lines, from, to and creator. These are journal
// lines, not to be confused with AccountFrom, AccountTo and AccountCreator, which are accounts.
// Subject and attachRef are optional texts, so absent stays distinct from empty, while description
// is plain text.
const CollectionSchema<Doc> &docSchema()
{
    using R = Doc;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Doc"_s);
        s.fields
            = {field(u"date"_s, &R::date, date()),
               field(u"subject"_s, &R::subject, optText()),
               field(u"refID"_s, &R::refID, longValue()),
               field(u"type"_s, &R::type, enumValue(TransType::NON)),
               field(u"statusRef"_s, &R::statusRef, longValue()),
               field(u"creditor"_s, &R::creditor, doubleValue()),
               field(u"debtor"_s, &R::debtor, doubleValue()),
               field(u"rateM"_s, &R::rateM, doubleValue()),
               field(u"rateD"_s, &R::rateD, doubleValue()),
               field(u"addTransactionOnly"_s, &R::addTransactionOnly, boolValue()),
               field(u"description"_s, &R::description, text()),
               field(u"attachRef"_s, &R::attachRef, optText()),
               field(u"idempotencyKey"_s, &R::idempotencyKey, text()),
               field(u"items"_s, &R::items, objectList<Trans>(transSchema(), placeholderTrans)),
               field(u"from"_s, &R::from, embeddedLine()),
               field(u"to"_s, &R::to, embeddedLine()),
               field(u"creator"_s, &R::creator, embeddedLine()),
               field(u"accountFromRef"_s, &R::accountFromRef, longValue()),
               field(u"accountToRef"_s, &R::accountToRef, longValue()),
               field(u"creatorRef"_s, &R::creatorRef, longValue()),
               field(u"confirmerRef"_s, &R::confirmerRef, longValue()),
               field(u"AccountFrom"_s, &R::AccountFrom, embeddedAccount()),
               field(u"AccountTo"_s, &R::AccountTo, embeddedAccount()),
               field(u"AccountCreator"_s, &R::AccountCreator, embeddedAccount()),
               field(u"AccountConfirmer"_s, &R::AccountConfirmer, embeddedAccount()),
               field(u"syncFlag"_s, &R::syncFlag, enumValue(SyncFlag::NON)),
               stringifyNull<R>()};
        s.embedded = {u"Trans"_s, u"Account"_s, u"Imagex"_s, u"Pairint"_s};
        // Only the flag is indexed. settleSchema also indexes idLocal and refID, so a search for a
        // document by refID has no index declared here to use.
        s.indexes = {u"syncFlag"_s};
        s.sentBySync = true;
        return s;
    }();
    return schema;
}

} // namespace kv
