/*
 * Turns a record into a size_t by mixing a chosen list of its fields. Each qHash overload passes
 * its seed and those fields to hashFields, which calls fieldHash on one field after another and
 * folds the results into a running value. Overload resolution picks the fieldHash form for
 * optionals and lists, and a nested record comes back round to its own qHash. Nothing is stored
 * between calls, so the same field values and seed give the same code within a run.
 */
#include "models/record_hash.h"

namespace kv {

namespace {

// One field's share of a hash: enumerations by their value, date-times by their instant,
// optionals by presence and value, lists element by element, records by their own hash.
template<typename T> size_t fieldHash(const T &value, size_t seed)
{
    if constexpr (std::is_enum_v<T>) {
        // The global qHash is named with "::" because the qHash overloads of this namespace hide
        // it from a plain unqualified call.
        return ::qHash(std::underlying_type_t<T>(value), seed);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return ::qHash(value.toUSecsSinceEpoch(), seed);
    } else if constexpr (
        std::is_same_v<T, QString> || std::is_same_v<T, QStringList> || std::is_arithmetic_v<T>) {
        using ::qHash;
        // The using-declaration brings the global overloads into this block, where the ones
        // declared in kv would otherwise hide them.
        return qHash(value, seed);
    } else {
        return qHash(value, seed); // a record, found by argument-dependent lookup
    }
}

template<typename T> size_t fieldHash(const std::optional<T> &value, size_t seed)
{
    // An empty optional hands the seed back untouched, while a present value is hashed with an
    // altered seed, so a present 0 is not simply treated as absent.
    return value ? fieldHash(*value, seed ^ 0x9e3779b9U) : seed;
}

template<typename T> size_t fieldHash(const QList<T> &values, size_t seed)
{
    // Starting from the size lets lists of different lengths begin from different seeds. Each
    // element's hash then seeds the next, so the order of the elements counts.
    size_t out = ::qHash(values.size(), seed);
    for (const T &v : values)
        out = fieldHash(v, out);
    return out;
}

// Each field is hashed with seed 0, and the caller's seed enters only as the starting value. The
// shifts make the result depend on the position of a field, so reordering the arguments changes
// the codes. With seed 0 and an empty optional as first field, the running value goes from 0 to
// 0x9e3779b9. Sums that overflow wrap round, as unsigned arithmetic does.
template<typename... Fields> size_t hashFields(size_t seed, const Fields &...fields)
{
    size_t out = seed;
    // Combined in order, as qHashMulti does.
    ((out ^= fieldHash(fields, 0) + 0x9e3779b9U + (out << 6) + (out >> 2)), ...);
    return out;
}

} // namespace

// A field may be listed in one of these overloads only if the record's operator== compares it too.
// Otherwise two equal records could land in different buckets and a lookup would miss.
size_t qHash(const Access &r, size_t seed)
{
    return hashFields(seed, r.id, r.groupRef, r.typeRef);
}
size_t qHash(const Coding &r, size_t seed)
{
    return hashFields(seed, r.id, r.name);
}
// Matches SettleItem's operator==, which compares id and row alone. Two lines with id 0 and rows 1
// and 2 are separate keys, while a changed debtor or creditor leaves the key as it was.
size_t qHash(const SettleItem &r, size_t seed)
{
    return hashFields(seed, r.id, r.row);
}
size_t qHash(const BankAccount &r, size_t seed)
{
    return hashFields(seed, r.id, r.bankRef, r.name, r.cardNumber);
}
size_t qHash(const ChequePay &r, size_t seed)
{
    return hashFields(seed, r.id, r.serial, r.exportDate, r.expireyDate, r.amount, r.accountRef,
                      r.description, r.customerRef, r.currentYear, r.toPerson, r.sayadNo,
                      r.systemState, r.customername, r.lastActRef, r.dateLastAct);
}
size_t qHash(const ChequeRec &r, size_t seed)
{
    return hashFields(seed, r.id, r.serial, r.exportDate, r.expireyDate, r.amount, r.bankName,
                      r.description, r.customerRef, r.lastActRef, r.toPerson, r.accountNumber,
                      r.accountOwner, r.sayadNo, r.systemState);
}
size_t qHash(const Cash &r, size_t seed)
{
    return hashFields(seed, r.id, r.date, r.type, r.amount, r.customerRef, r.description);
}
size_t qHash(const CashBox &r, size_t seed)
{
    return hashFields(seed, r.id, r.currencyRef, r.name);
}
size_t qHash(const Chat &r, size_t seed)
{
    return hashFields(seed, r.id, r.titel, r.type, r.createdAt);
}
size_t qHash(const InOut &r, size_t seed)
{
    return hashFields(seed, r.id, r.date, r.currencyRef, r.currencyRatioM, r.currencyRatioD,
                      r.description);
}
size_t qHash(const Market &r, size_t seed)
{
    return hashFields(seed, r.id, r.currencyFromRef, r.currencyToRef, r.currencyRatioM,
                      r.currencyRatioD, r.datetime);
}
size_t qHash(const Order &r, size_t seed)
{
    return hashFields(seed, r.id, r.items, r.orderStatus, r.tax, r.discount, r.date, r.customer,
                      r.type, r.sumPrice, r.profit, r.realsum, r.recAmount, r.remainAmount,
                      r.visitorRef, r.visitorAmount, r.currencyRef, r.currencyRatioM,
                      r.currencyRatioD, r.description, r.idempotencyKey);
}
size_t qHash(const OrderItem &r, size_t seed)
{
    // The product by its id, one of the fields its own equality compares.
    return hashFields(seed, r.product.id, r.productQuantity.quantity);
}
size_t qHash(const Place &r, size_t seed)
{
    return hashFields(seed, r.id, r.name, r.parentID, r.isParent, r.orderNumber, r.childCount);
}
size_t qHash(const ProductUnit &r, size_t seed)
{
    return hashFields(seed, r.id, r.name, r.ratio, r.salePrice, r.salePrice2, r.salePrice3);
}
size_t qHash(const Tracking &r, size_t seed)
{
    return hashFields(seed, r.id, r.date, r.typeRef, r.visitorRef);
}
size_t qHash(const Visit &r, size_t seed)
{
    return hashFields(seed, r.id, r.date, r.stayingTime, r.visitorRef, r.description);
}
size_t qHash(const Attribute &r, size_t seed)
{
    return hashFields(seed, r.id, r.name, r.options, r.info);
}
size_t qHash(const HashTag &r, size_t seed)
{
    return hashFields(seed, r.id, r.title);
}
// Equality compares all members here, the hash just two. Items that differ only in count therefore
// collide and are told apart by operator==.
size_t qHash(const StatisticsItem &r, size_t seed)
{
    return hashFields(seed, r.kind, r.valueStr);
}
size_t qHash(const MediaFile &r, size_t seed)
{
    return hashFields(seed, r.id, r.filename);
}
size_t qHash(const Setting &r, size_t seed)
{
    return hashFields(seed, r.name, r.value);
}

} // namespace kv
