/*
 * Picks the form's layout and turns what the fields hold at Save into the product to send.
 * productForSave copies the edited product, lays the inputs that are present over it and takes the
 * units by the one path that fits the layout; if those units carry a stop, it returns the edited
 * product unchanged with that reason. compactFormProduct does a smaller overlay that leaves the
 * units alone. Changes made while the form is open go through changeEditedProduct instead.
 */
#include "features/products/product_form_state.h"

#include "core/language_profile.h"
#include "features/products/product_providers.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A grid row back over the stored unit of its id, so what the grid does not show (its place
// in the store, the swap of the price type) goes back as it came.
ProductUnit overStored(const ProductUnit &row, const Product &edited)
{
    if (row.id == 0)
        return row;
    for (const ProductUnit &stored : edited.units) {
        if (stored.id != row.id)
            continue;
        // Only the grid's own columns are copied over the stored unit; a unit column newly made
        // editable must be added below, or its edits are lost.
        ProductUnit u = stored;
        u.product = row.product;
        u.name = row.name;
        u.ratio = row.ratio;
        u.value = row.value;
        u.salePrice = row.salePrice;
        u.salePrice2 = row.salePrice2;
        u.salePrice3 = row.salePrice3;
        return u;
    }
    return row;
}

// The quick form edits the first unit's sale price; the other named units go back as they
// came, and the empty one the form added goes.
QList<ProductUnit> quickFormUnits(const Product &edited, std::optional<double> salePrice)
{
    QList<ProductUnit> units;
    // A product without units gets a fresh one under the default quantity name.
    ProductUnit first = edited.units.value(
        0, createProductUnit({.product = edited, .name = quantityUnitName().str()}));
    first.ratio = 1;
    first.salePrice = salePrice.value_or(first.salePrice);
    units.append(first);
    for (qsizetype i = 1; i < edited.units.size(); ++i) {
        if (!edited.units.at(i).name.trimmed().isEmpty())
            units.append(edited.units.at(i));
    }
    return units;
}

} // namespace

ProductFormLayout productFormLayout(bool quick, int width)
{
    if (quick)
        return ProductFormLayout::Quick;
    return width > 700 ? ProductFormLayout::Wide : ProductFormLayout::Narrow;
}

std::optional<double> parseRatioText(const QString &text)
{
    const QString latin = toLatinNumberText(text.trimmed());
    // Digits are needed on both sides of the point, so .5, 12. and -1 give none.
    static const QRegularExpression number(u"^\\d+(\\.\\d+)?$"_s);
    if (!number.match(latin).hasMatch())
        return std::nullopt;
    return latin.toDouble();
}

QString plainNumberText(double value)
{
    // Fifteen significant digits give 0.1 back as 0.1; seventeen would show 0.10000000000000001.
    return toLocalDigits(currentProfile(), QString::number(value, 'g', 15));
}

void changeEditedProduct(ProductEditNotifier &edited, const std::function<void(Product &)> &apply)
{
    // Works on a copy, so the state is not touched until publish takes the whole product.
    Product next = edited.state();
    apply(next);
    edited.publish(std::move(next));
}

qint64 showFlagWith(qint64 showFlag, qint64 bit, bool shown)
{
    // A set bit means hidden: from 6, where both are hidden, turning bit 2 on gives 6 & ~2 = 4,
    // and bit 4 stays set.
    return shown ? (showFlag & ~bit) : (showFlag | bit);
}

ProductForSave productForSave(const Product &edited, const ProductFormInput &in)
{
    ProductForSave out;
    Product p = edited;
    p.name = in.name;
    p.code = in.code.value_or(p.code);
    p.barcode = in.barcode.value_or(p.barcode);
    p.description = in.description.value_or(p.description);
    p.link = in.link.value_or(p.link);
    p.firstValue = in.firstValue.value_or(p.firstValue);
    p.lastPurchasePrice = in.lastPurchasePrice.value_or(p.lastPurchasePrice);
    p.firstPurchasePrice = in.firstPurchasePrice.value_or(p.firstPurchasePrice);
    p.discount = in.discount.value_or(p.discount);
    p.visitorPercent = in.visitorPercent.value_or(p.visitorPercent);
    p.orderPoint = in.orderPoint.value_or(p.orderPoint);
    if (in.models)
        p.models = *in.models;
    if (in.category) {
        p.categoryId = in.category->id;
        p.category = *in.category;
    }
    UnitsForSave units;
    switch (in.layout) {
    case ProductFormLayout::Quick:
        units.units = quickFormUnits(edited, in.salePrice);
        break;
    case ProductFormLayout::Narrow:
        units = narrowFormUnits(edited, in.narrowUnits);
        break;
    case ProductFormLayout::Wide:
        units = unitsFromRows(in.gridRows, edited);
        for (ProductUnit &u : units.units)
            u = overStored(u, edited);
        break;
    }
    if (!units.ok()) {
        out.stop = units.stop;
        out.product = edited;
        return out;
    }
    p.units = units.units;
    out.product = p;
    return out;
}

ProductFormState::ProductFormState(bool forceQuick, bool quickPreference)
    : m_quick(forceQuick || quickPreference)
{
}

Product compactFormProduct(const Product &edited, const CompactFormInput &in)
{
    Product p = edited;
    // These four are taken as they stand, with no case for a field that is not shown: an empty one
    // empties the product's.
    p.name = in.name;
    p.code = in.code;
    p.description = in.description;
    p.link = in.link;
    if (in.models)
        p.models = *in.models;
    if (in.category) {
        p.categoryId = in.category->id;
        p.category = *in.category;
    }
    return p;
}

} // namespace kv
