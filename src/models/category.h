#pragma once

// The two product group records: `CategoryItem` (a product sub-group)
// and `ProductGroup` (a product group). Both share one field set.

#include "models/enums.h"
#include "models/imagex.h"
#include "models/json_io.h"

#include <optional>

namespace kv {

inline constexpr qint64 opaqueWhite = 4294967295LL;

struct CategoryItemFields
{
    qint64 id = 0;
    QString name;
    QString description;
    std::optional<Imagex> image;
    QString thumb;
    qint64 parentId = 0;
    qint64 orderNumber = 0;
    // Read from "itemsCount".
    qint64 itemsCount = 0;
    bool isCategoryItemContainer = false;
    qint64 color = opaqueWhite; // ARGB
    SyncFlag syncFlag = SyncFlag::NON;

    bool operator==(const CategoryItemFields &) const = default;
};

struct CategoryItem : CategoryItemFields
{
    bool operator==(const CategoryItem &) const = default;
};

struct ProductGroup : CategoryItemFields
{
    bool operator==(const ProductGroup &) const = default;
};

// Every field named; defaults id 0, texts "", no image, parentId 0, counters 0, not a
// container, opaque white, NON.
CategoryItemFields initCategoryItemFields();
// id 0, empty name and parentId 1 unless given; otherwise as initCategoryItemFields.
CategoryItem initCategoryItem(qint64 id = 0, const QString &name = {}, qint64 parentId = 1);
// Every field of another category node, colour and sync flag included.
CategoryItem initCategoryItemFrom(const CategoryItemFields &other);
CategoryItem categoryItemWithNameAndColor(const CategoryItem &item, qint64 color,
                                          const QString &name);
// {"id", "name", "parentId", "info": {"color"}}.
JsonMap categoryItemToJson(const CategoryItem &item);
// "id", "name" required; image built for kind productcategory; parentId 1, container false.
std::optional<CategoryItem> categoryItemFromJson(const QJsonObject &json, QString *error = nullptr);

// id 0 and empty name unless given; parentId 1, no image, not a container, opaque white.
ProductGroup initProductGroup(qint64 id = 0, const QString &name = {});
// {"id", "name", "itemCount", "info": {"color"}}.
JsonMap productGroupToJson(const ProductGroup &group);
// As the category reader with kind productgroup; parentId 0, container true when absent.
std::optional<ProductGroup> productGroupFromJson(const QJsonObject &json, QString *error = nullptr);
// name and colour given, id kept, everything else reset.
ProductGroup productGroupWithNameAndColor(const ProductGroup &group, const QString &name,
                                          qint64 color);
// The stored "ProductGroups" and "CategoryItems" records and the plain records: every field,
// colour and sync flag included, so a record survives a write and a read unchanged.
CategoryItem initCategoryItemFromGroups(const ProductGroup &stored);
ProductGroup toProductGroupsRecord(const CategoryItemFields &plain);
CategoryItem toCategoryItemsRecord(const CategoryItemFields &plain);

} // namespace kv
