/*
 * Describes how six accounting record types are stored; each function builds its CollectionSchema
 * on the first call and returns the same object from then on. The order of a field list is the
 * column order, because deserializeRow takes the id from column 0 and the fields from column 1 on.
 * No schema here fills searchable, so searchSql, which needs its first entry, does not fit these
 * collections.
 */
#include "localdb/schemas/accounting_schemas.h"

#include "localdb/schemas/embedded_schemas.h"
#include "models/category.h"

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

namespace {

// The properties every money holder and lookup row writes with fixed values.
template<typename R> Field<R> noSubtitle()
{
    // The stored name is spelled subtitel, and indexOf compares names exactly, so a query has to
    // use this spelling too.
    return nullSlot<R>(u"subtitel"_s, optText());
}
template<typename R> Field<R> noImage()
{
    return nullSlot<R>(u"image"_s, optObject(imagexSchema()));
}

Codec<Account> embeddedAccount()
{
    // A slot that holds no object reads as the result of placeholderAccount(). The codec keeps
    // only the address of the schema it is given, so what accountSchema() returns has to outlive
    // it.
    return object<Account>(accountSchema(), placeholderAccount);
}
Codec<Trans> embeddedLine()
{
    return object<Trans>(transSchema(), placeholderTrans);
}

// Used by Transs, CashBox and BankAccount. They copy it on their first call, which therefore must
// not come before the globals of this file are constructed.
const QStringList moneyHolderEmbedded {u"Account"_s, u"Trans"_s, u"Pairint"_s, u"Imagex"_s};

} // namespace

const CollectionSchema<Transs> &transsSchema()
{
    using R = Transs;
    using F = TransFields;
    // Static because describe() keeps the bare address of the schema, with a deleter that does
    // nothing. The language runs the lambda once, even if several threads make the first call
    // together.
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Transs"_s);
        // The list fixes the column numbers: date is 1, row is 9 and settleLocal is 25. A field
        // inserted in the middle shifts the ones after it, also in what indexOf and sortColumns
        // answer.
        s.fields = {fieldOf<R>(u"date"_s, &F::date, date()),
                    fieldOf<R>(u"dateAct"_s, &F::dateAct, optDate()),
                    fieldOf<R>(u"userAct"_s, &F::userAct, optLong()),
                    fieldOf<R>(u"action"_s, &F::action, optText()),
                    fieldOf<R>(u"type"_s, &F::type, enumValue(TransType::NON)),
                    fieldOf<R>(u"idRef"_s, &F::idRef, longValue()),
                    fieldOf<R>(u"docRef"_s, &F::docRef, longValue()),
                    fieldOf<R>(u"ownerRef"_s, &F::ownerRef, longValue()),
                    // Every stored line has row 0; the reader answers the stored value.
                    constLong<R>(u"row"_s, 0),
                    fieldOf<R>(u"accountRef"_s, &F::accountRef, longValue()),
                    fieldOf<R>(u"account"_s, &F::account, embeddedAccount()),
                    fieldOf<R>(u"codingRef"_s, &F::codingRef, longValue()),
                    fieldOf<R>(u"creditorReserved"_s, &F::creditorReserved, doubleValue()),
                    fieldOf<R>(u"debtorReserved"_s, &F::debtorReserved, doubleValue()),
                    fieldOf<R>(u"creditor"_s, &F::creditor, doubleValue()),
                    fieldOf<R>(u"debtor"_s, &F::debtor, doubleValue()),
                    fieldOf<R>(u"creditorRemain"_s, &F::creditorRemain, doubleValue()),
                    fieldOf<R>(u"debtorRemain"_s, &F::debtorRemain, doubleValue()),
                    fieldOf<R>(u"currencyRef"_s, &F::currencyRef, longValue()),
                    fieldOf<R>(u"currencyRatioM"_s, &F::currencyRatioM, doubleValue()),
                    fieldOf<R>(u"currencyRatioD"_s, &F::currencyRatioD, doubleValue()),
                    fieldOf<R>(u"description"_s, &F::description, text()),
                    fieldOf<R>(u"syncFlag"_s, &F::syncFlag, enumValue(SyncFlag::NON)),
                    fieldOf<R>(u"tempType"_s, &F::tempType, optBool()),
                    fieldOf<R>(u"settleLocal"_s, &F::settleLocal, settleLocalCodec())};
        s.embedded = moneyHolderEmbedded;
        // The offline lists and balances select by account, kind and reference.
        s.indexes = {u"accountRef"_s, u"idRef"_s, u"date"_s};
        s.sentBySync = true; // the lines of invoices made offline
        s.key = [](const R &r) { return r.id; };
        s.setKey = [](R &r, qint64 k) { r.id = k; };
        // Both deserialize and deserializeRow start from this record and then run the field
        // readers, so row is 0 unless a reader sets it.
        s.blank = [] {
            R r;
            r.row = 0;
            return r;
        };
        return s;
    }();
    return schema;
}

const CollectionSchema<Account> &accountsSchema()
{
    using R = Account;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Accounts"_s);
        s.fields = {field(u"name"_s, &R::name, text()),
                    field(u"first"_s, &R::first, doubleValue()),
                    field(u"debtor"_s, &R::debtor, doubleValue()),
                    field(u"creditor"_s, &R::creditor, doubleValue()),
                    field(u"remain"_s, &R::remain, doubleValue()),
                    field(u"codingRef"_s, &R::codingRef, longValue()),
                    field(u"refID"_s, &R::refID, longValue()),
                    field(u"refTable"_s, &R::refTable, enumValue(TransType::NON)),
                    field(u"currencyRef"_s, &R::currencyRef, longValue()),
                    fieldBy<R, std::optional<Trans>>(
                        u"transaction"_s, optObject(transSchema()),
                        [](const R &a) {
                            // The record holds the line in a Nested<Trans>, while the codec works
                            // on std::optional<Trans>; these two lambdas convert between them. An
                            // empty member becomes nullopt, which optObject writes as a null slot.
                            return a.transaction ? std::optional<Trans>(*a.transaction)
                                                 : std::nullopt;
                        },
                        [](R &a, std::optional<Trans> t) {
                            // A slot without an object arrives as nullopt and empties the member,
                            // whatever it held before.
                            a.transaction = t ? Nested<Trans>(std::move(*t)) : Nested<Trans>();
                        }),
                    syncFlagField<R>()};
        s.embedded = {u"Trans"_s, u"Account"_s, u"Imagex"_s, u"Pairint"_s};
        s.indexes = {u"refTable"_s, u"refID"_s};
        return s;
    }();
    return schema;
}

const CollectionSchema<Coding> &codingSchema()
{
    using R = Coding;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Coding"_s);
        // account is a plain number here, whereas in CashBox and BankAccount the slot holds a
        // whole Account record. Imagex, for the image slot, is therefore the one embedded schema
        // named below.
        s.fields = {field(u"type"_s, &R::type, longValue()),
                    field(u"account"_s, &R::account, longValue()),
                    field(u"name"_s, &R::name, text()),
                    noSubtitle<R>(),
                    syncFlagField<R>(),
                    noImage<R>(),
                    constLong<R>(u"itemCount"_s, 0),
                    constLong<R>(u"color"_s, opaqueWhite),
                    stringifyNull<R>()};
        s.embedded = {u"Imagex"_s};
        return s;
    }();
    return schema;
}

const CollectionSchema<CashBox> &cashBoxSchema()
{
    using R = CashBox;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"CashBox"_s);
        // type uses optLong here, longValue in Coding and text in BankAccount, so a value compared
        // with it has to suit the collection. A filter on a field inside account or
        // firstTransaction needs inEmbedded, since the column holds the whole record.
        s.fields = {field(u"date"_s, &R::date, date()),
                    field(u"type"_s, &R::type, optLong()),
                    field(u"name"_s, &R::name, text()),
                    noSubtitle<R>(),
                    field(u"description"_s, &R::description, text()),
                    field(u"currencyRef"_s, &R::currencyRef, longValue()),
                    field(u"currencyName"_s, &R::currencyName, text()),
                    field(u"account"_s, &R::account, embeddedAccount()),
                    field(u"firstTransaction"_s, &R::firstTransaction, embeddedLine()),
                    syncFlagField<R>(),
                    noImage<R>(),
                    constLong<R>(u"itemCount"_s, 0),
                    constLong<R>(u"color"_s, opaqueWhite),
                    stringifyNull<R>()};
        s.embedded = moneyHolderEmbedded;
        return s;
    }();
    return schema;
}

const CollectionSchema<Bank> &bankSchema()
{
    using R = Bank;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Bank"_s);
        // Nothing but the image slot embeds a record here. The list runs from name in column 1 to
        // stringifyNull in column 7.
        s.fields = {field(u"name"_s, &R::name, text()),
                    noSubtitle<R>(),
                    syncFlagField<R>(),
                    noImage<R>(),
                    constLong<R>(u"itemCount"_s, 0),
                    constLong<R>(u"color"_s, opaqueWhite),
                    stringifyNull<R>()};
        s.embedded = {u"Imagex"_s};
        return s;
    }();
    return schema;
}

const CollectionSchema<BankAccount> &bankAccountSchema()
{
    using R = BankAccount;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"BankAccount"_s);
        // color comes before itemCount here, the reverse of Coding, CashBox and Bank: they are
        // columns 13 and 14, while CashBox has itemCount at 12 and color at 13. Copying the tail
        // of another list would swap the two.
        s.fields = {field(u"date"_s, &R::date, date()),
                    field(u"bankRef"_s, &R::bankRef, longValue()),
                    field(u"bankName"_s, &R::bankName, text()),
                    field(u"type"_s, &R::type, text()),
                    field(u"name"_s, &R::name, text()),
                    noSubtitle<R>(),
                    field(u"cardNumber"_s, &R::cardNumber, text()),
                    field(u"description"_s, &R::description, text()),
                    field(u"account"_s, &R::account, embeddedAccount()),
                    field(u"firstTransaction"_s, &R::firstTransaction, embeddedLine()),
                    syncFlagField<R>(),
                    noImage<R>(),
                    constLong<R>(u"color"_s, opaqueWhite),
                    constLong<R>(u"itemCount"_s, 0),
                    stringifyNull<R>()};
        s.embedded = moneyHolderEmbedded;
        return s;
    }();
    return schema;
}

} // namespace kv
