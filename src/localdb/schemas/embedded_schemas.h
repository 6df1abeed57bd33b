#pragma once

// The records stored only inside other records: image references, integer pairs, addresses,
// lookup entries, categories, hash tags, attributes, units, accounts and journal lines.

#include "localdb/schema.h"
#include "models/account_doc.h"
#include "models/address.h"
#include "models/category.h"
#include "models/imagex.h"
#include "models/itemgroup.h"
#include "models/product.h"

namespace kv {

const EmbeddedSchema<Imagex> &imagexSchema();
const EmbeddedSchema<Pairint> &pairintSchema();
const EmbeddedSchema<Address> &addressSchema();
const EmbeddedSchema<Itemgroup> &itemgroupSchema();
const EmbeddedSchema<CategoryItem> &categoryItemSchema();
const EmbeddedSchema<HashTag> &hashTagSchema();
const EmbeddedSchema<Attribute> &attributeSchema();
const EmbeddedSchema<ProductUnit> &productUnitSchema();
const EmbeddedSchema<Account> &accountSchema();
const EmbeddedSchema<Trans> &transSchema();

// A long every record writes with the same value, read back by the property reader only.
template<typename R> Field<R> constLong(const QString &name, qint64 value)
{
    return computed<R, qint64>(name, codec::longValue(), [value](const R &) { return value; });
}
template<typename R> Field<R> syncFlagField()
{
    return field(QStringLiteral("syncFlag"), &R::syncFlag, codec::enumValue(SyncFlag::NON));
}
// The settlement pairs of a line; an absent element reads as two absent longs.
Codec<std::optional<QList<Pairint>>> settleLocalCodec();

// What readers put in place of an absent record.
// Ids, coding, owner and currency at the absent long, balances NaN, no line, NON.
Account placeholderAccount();
// Dated at the epoch, longs absent, amounts and ratios NaN, the placeholder account, row 0.
Trans placeholderTrans();
// Id 0, empty texts, no image, counters 0, not a container, colour 0xFFFFFFFF, NON.
CategoryItem defaultCategory();

// The display name of a line's kind and the state text of an account, as stored for queries.
QString accountStatusText(const Account &account);

} // namespace kv
