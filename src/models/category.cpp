/*
 * Builds, copies and converts the two product group records, which share a single set of base
 * fields. Both JSON readers go through one helper, which fills those fields and reports failure
 * through the caller's error string; the readers then return either a whole record or nothing. The
 * writers emit a small subset of the fields, while the record conversions at the end carry over
 * the entire base part. No state is kept between calls.
 */
#include "models/category.h"

using namespace Qt::StringLiterals;

namespace kv {

CategoryItemFields initCategoryItemFields()
{
    return {};
}

CategoryItem initCategoryItem(qint64 id, const QString &name, qint64 parentId)
{
    CategoryItem c;
    c.id = id;
    c.name = name;
    c.parentId = parentId;
    return c;
}

CategoryItem initCategoryItemFrom(const CategoryItemFields &other)
{
    CategoryItem c;
    // Assigning through the base reference copies all shared fields at once. CategoryItem adds no
    // fields of its own, so nothing is left at its default.
    static_cast<CategoryItemFields &>(c) = other;
    return c;
}

CategoryItem categoryItemWithNameAndColor(const CategoryItem &item, qint64 color,
                                          const QString &name)
{
    CategoryItem c = item;
    c.name = name;
    c.color = color;
    // The copy starts with the source's flag, so it is reset here; id, parent, image and the
    // remaining fields stay as they were.
    c.syncFlag = SyncFlag::NON;
    return c;
}

namespace {

JsonMap colorInfo(qint64 color)
{
    JsonMap info;
    info.insert(u"color"_s, color);
    return info;
}

// Takes the base type so that either record can be filled in place. On false, c may be partly
// filled, and callers must drop it.
bool readGroupFields(CategoryItemFields &c, const QJsonObject &json, const char16_t *record,
                     MediaFieldname kind, qint64 parentDefault, bool containerDefault,
                     QString *error)
{
    JsonIn in(json, record);
    c.id = in.reqInt(u"id"_s);
    c.name = in.reqStr(u"name"_s);
    c.description = in.strOr(u"description"_s);
    // The record's own id stands in when the image has no id or has id 0. Record 7 with image id 0
    // gives a reference to 7; with image id 12 it gives 12.
    qint64 imageId = c.id;
    std::optional<QString> filename;
    if (const auto image = in.optObj(u"image"_s)) {
        JsonIn img(*image, record);
        const qint64 id = img.intOr(u"id"_s, 0);
        if (id != 0)
            imageId = id;
        filename = img.optStr(u"filename"_s);
        // The nested reader keeps its own error state, so a failure has to be handed to the outer
        // reader or finish would not see it.
        if (img.failed())
            in.fail(img.error());
    }
    c.image = makeImageRef(imageId, filename, kind);
    c.thumb = in.strOr(u"thumb"_s);
    c.parentId = in.intOr(u"parentId"_s, parentDefault);
    c.orderNumber = in.intOr(u"orderNumber"_s, 0);
    c.itemsCount = in.intOr(u"itemsCount"_s, 0);
    c.color = opaqueWhite;
    if (const auto info = in.optObj(u"info"_s)) {
        JsonIn i(*info, record);
        c.color = i.intOr(u"color"_s, opaqueWhite);
        if (i.failed())
            in.fail(i.error());
    }
    c.isCategoryItemContainer = in.boolOr(u"isCategoryItemContainer"_s, containerDefault);
    c.syncFlag = SyncFlag::NON;
    return in.finish(error);
}

} // namespace

JsonMap categoryItemToJson(const CategoryItem &item)
{
    JsonMap m;
    m.insert(u"id"_s, item.id);
    m.insert(u"name"_s, item.name);
    m.insert(u"parentId"_s, item.parentId);
    m.insert(u"info"_s, colorInfo(item.color));
    return m;
}

std::optional<CategoryItem> categoryItemFromJson(const QJsonObject &json, QString *error)
{
    CategoryItem c;
    if (!readGroupFields(c, json, u"CategoryItem", MediaFieldname::productcategory, 1, false,
                         error))
        return std::nullopt;
    return c;
}

ProductGroup initProductGroup(qint64 id, const QString &name)
{
    ProductGroup g;
    g.id = id;
    g.name = name;
    g.parentId = 1;
    return g;
}

JsonMap productGroupToJson(const ProductGroup &group)
{
    JsonMap m;
    m.insert(u"id"_s, group.id);
    m.insert(u"name"_s, group.name);
    m.insert(u"itemCount"_s, group.itemsCount);
    m.insert(u"info"_s, colorInfo(group.color));
    return m;
}

std::optional<ProductGroup> productGroupFromJson(const QJsonObject &json, QString *error)
{
    ProductGroup g;
    if (!readGroupFields(g, json, u"ProductGroup", MediaFieldname::productgroup, 0, true, error))
        return std::nullopt;
    return g;
}

ProductGroup productGroupWithNameAndColor(const ProductGroup &group, const QString &name,
                                          qint64 color)
{
    // Starting from a fresh group rather than a copy is what resets the parent to 1 and drops the
    // image, description and counters.
    ProductGroup g = initProductGroup(group.id, name);
    g.color = color;
    return g;
}

CategoryItem initCategoryItemFromGroups(const ProductGroup &stored)
{
    return initCategoryItemFrom(stored);
}

ProductGroup toProductGroupsRecord(const CategoryItemFields &plain)
{
    ProductGroup g;
    static_cast<CategoryItemFields &>(g) = plain;
    return g;
}

CategoryItem toCategoryItemsRecord(const CategoryItemFields &plain)
{
    return initCategoryItemFrom(plain);
}

} // namespace kv
