#pragma once

// The catalogue and settings collections: lookup lists, places, setting rows, currencies,
// exchange rates, product groups, categories and products, and the product copy that order
// lines embed.

#include "localdb/schema.h"
#include "models/category.h"
#include "models/itemgroup.h"
#include "models/market.h"
#include "models/product.h"
#include "models/user.h"
#include "models/visit.h"

namespace kv {

const CollectionSchema<Itemgroup> &itemgroupsSchema();
const CollectionSchema<Place> &placesSchema();
const CollectionSchema<Setting> &settingSchema();
const CollectionSchema<Currency> &currencySchema();
const CollectionSchema<Market> &marketSchema();
const CollectionSchema<ProductGroup> &productGroupsSchema();
const CollectionSchema<CategoryItem> &categoryItemsSchema();
const CollectionSchema<Product> &productsSchema();
const EmbeddedSchema<Product> &productSchema();

// The placeholder product of a line without one: texts "", fractions NaN, whole numbers at
// the absent long, flags false, dates at the epoch, empty lists, no optional parts, NON, and
// a new category entry.
Product placeholderProduct();

// Adds to a query on CategoryItems that the parent is the given one.
class Query;
Query &categoryParentIdEqualTo(Query &query, qint64 parentId);

} // namespace kv
