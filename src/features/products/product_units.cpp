/*
 * Turns a product's units into rows of an editable grid and back, keeps the rows' prices in step
 * during editing, and builds the list of units to save. followUnitRules connects the grid's
 * signals: a cell change goes to the price rules directly and to the empty-row rule on a later
 * turn of the event loop, the delete button to deleteUnitRow. Edits stay in the grid's model; only
 * deleteUnitRow also writes to the edited product. Rows are addressed by displayed position, and
 * position 0 is the base the other prices are multiplied from.
 */
#include "features/products/product_units.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/products/product_providers.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QString idField = u"id"_s;
const QString nameField = u"name"_s;
const QString ratioField = u"ratio"_s;
const QString valueField = u"value"_s;
// The order counts: columns, row conversions and price rules reach the three prices by index, so
// each index must mean the same price in all of them.
const QStringList priceFields {u"salePrice"_s, u"salePrice2"_s, u"salePrice3"_s};

double cellOf(const GridModel &grid, int row, const QString &field)
{
    return gridCellNumber(grid.displayedRow(row).value(field));
}

// Shown in the profile's digits; a typed text that is not a number is shown as it was typed.
GridColumn unitNumberColumn(const QString &field, const Tr &title, const QString &pattern)
{
    GridColumn c;
    c.field = field;
    c.title = title.str();
    c.type = GridColumnType::Number;
    c.numberPattern = pattern;
    c.width = 120;
    // The pattern is captured by value because the formatter outlives this call. The profile is
    // looked up on each run, so the digits follow the profile current at that moment.
    c.formatter = [pattern](const QVariant &v) {
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        if (!v.isValid() || v.isNull())
            return QString();
        return toLocalDigits(currentProfile(), formatWithPattern(v.toDouble(), pattern));
    };
    return c;
}

} // namespace

Tr unitRatioText()
{
    return {u"هاوکۆلکە"_s, u"ضریب واحد"_s, u"Unit Ratio"_s};
}

Tr unitNameText()
{
    return {u"یەکە"_s, u"نام واحد"_s, u"Unit Name"_s};
}

Tr secondUnitNameText()
{
    return {u"یەکەی دوهەم"_s, u"نام واحد بزرگتر"_s, u"Second Unit Name"_s};
}

QList<GridColumn> productUnitGridColumns()
{
    GridColumn actions;
    actions.width = actions.minWidth = 80;
    actions.rowActions = GridRowAction::Delete;
    actions.inFilterMenu = false;
    GridColumn name;
    name.field = nameField;
    name.title = unitNameText().str();
    name.width = 150;
    // Ratios and quantities keep their fractions on screen: 12.5 is not shown as 13.
    const QString counts = u"#,###.####"_s;
    // Taken once, when the columns are built: a later profile with another pattern shows in the
    // prices only after the columns are built again.
    const QString prices = currentProfile().numberPattern;
    return {actions,
            name,
            unitNumberColumn(ratioField, unitRatioText(), counts),
            unitNumberColumn(valueField, {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, counts),
            unitNumberColumn(priceFields[0], {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}, prices),
            unitNumberColumn(priceFields[1],
                             {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s}, prices),
            unitNumberColumn(priceFields[2],
                             {u"نرخی فرۆشی سێیەم"_s, u"قیمت عمده"_s, u"Wholesale Price "_s},
                             prices)};
}

// The id goes in twice: once for the actions column, and once under idField, which has no column
// and is there for gridRowToProductUnit to read back.
GridRowData productUnitToGridRow(const ProductUnit &unit)
{
    return {{QString(), unit.id},       {idField, unit.id},
            {nameField, unit.name},     {ratioField, unit.ratio},
            {valueField, unit.value},   {priceFields[0], unit.salePrice},
            {priceFields[1], unit.salePrice2}, {priceFields[2], unit.salePrice3}};
}

ProductUnit gridRowToProductUnit(const GridRowData &row, const Product &edited)
{
    // Starting from a new unit means that whatever the row does not carry has the value
    // createProductUnit gives, not that of the stored unit with the same id.
    ProductUnit u = createProductUnit({.product = edited});
    u.id = row.value(idField).toLongLong();
    u.name = row.value(nameField).toString();
    u.ratio = gridCellNumber(row.value(ratioField));
    u.value = gridCellNumber(row.value(valueField));
    u.salePrice = gridCellNumber(row.value(priceFields[0]));
    u.salePrice2 = gridCellNumber(row.value(priceFields[1]));
    u.salePrice3 = gridCellNumber(row.value(priceFields[2]));
    return u;
}

// Looser than the check before a save: a named row of ratio 0.5 passes here and brings up the
// third row, but unitsFromRows stops on it.
bool isValidProductUnit(const ProductUnit &unit)
{
    return !unit.name.trimmed().isEmpty() && unit.ratio > 0;
}

QList<GridRowData> initialUnitRows(const Product &edited)
{
    QList<ProductUnit> units = edited.units;
    // A product without units gets two rows, one with a single unit gets one more; three or more
    // units are left as they are.
    while (units.size() < 2)
        units.append(createProductUnit({.product = edited}));
    if (units.size() == 2 && isValidProductUnit(units.at(1)))
        units.append(createProductUnit({.product = edited}));
    QList<GridRowData> rows;
    for (const ProductUnit &u : std::as_const(units))
        rows.append(productUnitToGridRow(u));
    return rows;
}

void propagateBaseUnitPrices(GridModel &grid)
{
    if (grid.displayedCount() < 2)
        return;
    // The base prices are read once, before any row is rewritten. With base prices 10, 9 and 8, a
    // row of ratio 12 gets 120, 108 and 96, replacing prices typed into it by hand.
    QList<double> base;
    for (const QString &f : priceFields)
        base.append(cellOf(grid, 0, f));
    for (int row = 1; row < grid.displayedCount(); ++row) {
        const double ratio = cellOf(grid, row, ratioField);
        // A row whose ratio is not filled in yet keeps its prices instead of having them set to 0.
        if (ratio <= 0)
            continue;
        for (int i = 0; i < priceFields.size(); ++i)
            grid.setCell(row, priceFields[i], ratio * base[i], true);
    }
}

void recomputeUnitRowPrices(GridModel &grid, int row)
{
    // Row 0 is the source of the prices, so it is never computed from itself.
    if (row <= 0 || row >= grid.displayedCount())
        return;
    const double ratio = cellOf(grid, row, ratioField);
    if (ratio <= 0)
        return;
    for (const QString &f : priceFields)
        grid.setCell(row, f, ratio * cellOf(grid, 0, f), true);
}

// The announced rewrites end here without a loop: they change prices in rows below the base, and
// such a change matches neither branch. For the same reason a price typed into a lower row stands
// until its ratio or a base price changes.
void applyUnitCellChange(GridModel &grid, const GridCellChange &change)
{
    if (grid.displayedCount() == 0)
        return;
    // The base row is the first by position: rows made empty share one key, so a key would
    // take an empty second row for the base.
    if (change.rowIndex == 0) {
        if (priceFields.contains(change.field))
            propagateBaseUnitPrices(grid);
    } else if (change.field == ratioField) {
        recomputeUnitRowPrices(grid, change.rowIndex);
    }
}

bool appendEmptyUnitRowIfDue(GridModel &grid, const Product &edited)
{
    // The exact count makes repeated calls harmless. One price edit can announce several changes
    // and so queue several calls; the first that adds a row makes the count 3 and the rest return
    // here.
    if (grid.displayedCount() != 2)
        return false;
    if (!isValidProductUnit(gridRowToProductUnit(grid.displayedRow(1), edited)))
        return false;
    grid.appendRows({productUnitToGridRow(createProductUnit({.product = edited}))});
    return true;
}

bool deleteUnitRow(GridModel &grid, int row, ProductEditNotifier &edited)
{
    if (row < 0 || row >= grid.displayedCount())
        return false;
    // The unit is read before anything is removed, because its ratio decides whether the row may
    // go and its id finds the stored unit.
    const ProductUnit unit = gridRowToProductUnit(grid.displayedRow(row), edited.state());
    if (unit.ratio == 1)
        return false;
    // Id 0 is shared by all new units, so a search by it could take out the wrong one; for them
    // only the grid row is removed.
    if (unit.id != 0) {
        edited.update([&](Product &p) {
            const auto it = std::find_if(p.units.begin(), p.units.end(),
                                         [&](const ProductUnit &u) { return u.id == unit.id; });
            if (it != p.units.end())
                p.units.erase(it);
        });
    }
    grid.removeDisplayedRow(row);
    return true;
}

// Call it once for a grid: a second call would connect the handlers again, and one press of delete
// would run deleteUnitRow twice.
void followUnitRules(DataGrid &grid, ProductEditNotifier &edited)
{
    grid.setCellEditing(true);
    QPointer<DataGrid> view(&grid);
    // The notifier is not the context of the connections, so it can go away while they still
    // exist; the guarded pointer lets the handlers notice that.
    QPointer<ProductEditNotifier> product(&edited);
    QObject::connect(&grid, &DataGrid::cellChanged, &grid, [view, product](const GridCellChange &c) {
        applyUnitCellChange(*view->model(), c);
        // After the frame, so that the edit that filled the second row has ended.
        QTimer::singleShot(0, view, [view, product] {
            if (view && product)
                appendEmptyUnitRowIfDue(*view->model(), product->state());
        });
    });
    QObject::connect(&grid, &DataGrid::rowActionTriggered, &grid,
                     [view, product](GridRowAction action, const GridCellContext &context) {
                         if (action == GridRowAction::Delete && product)
                             deleteUnitRow(*view->model(), context.rowIndex, *product);
                     });
}

UnitsForSave unitsFromRows(const QList<ProductUnit> &rows, const Product &edited)
{
    UnitsForSave out;
    for (const ProductUnit &row : rows) {
        const QString name = row.name.trimmed();
        if (name.isEmpty())
            continue;
        // Compared only with the units already taken, so the first row of a ratio wins: with
        // ratios 1, 12 and 12 the third row stops the save and its name is the one reported. Rows
        // skipped for an empty name claim no ratio.
        const bool ratioTaken = std::any_of(out.units.cbegin(), out.units.cend(),
                                            [&](const ProductUnit &u) { return u.ratio == row.ratio; });
        if (row.ratio < 1 || ratioTaken) {
            // The list goes back empty, so no partly checked units come with a stop text. A row
            // that fails on both ratio and name reports the ratio.
            return {{}, unitRatioText().str() + u" : "_s + name};
        }
        const bool nameTaken = std::any_of(out.units.cbegin(), out.units.cend(),
                                           [&](const ProductUnit &u) { return u.name == name; });
        if (nameTaken) {
            return {{}, unitNameText().str() + u" : "_s + name};
        }
        ProductUnit taken = row;
        taken.name = name;
        taken.product = edited;
        out.units.append(taken);
    }
    return out;
}

UnitsForSave narrowFormUnits(const Product &edited, const NarrowUnitFields &fields)
{
    UnitsForSave out;
    // A product without units still gets a first unit, named by quantityUnitName, to which the
    // fields are then applied.
    const ProductUnit storedFirst = edited.units.value(0, createProductUnit(
        {.product = edited, .name = quantityUnitName().str()}));
    const QString firstName = fields.unit1Name ? fields.unit1Name->trimmed() : storedFirst.name;
    const QString secondName = fields.unit2Name.trimmed();
    if (!secondName.isEmpty()) {
        // Ratio 1 belongs to the first unit, so the second must be above it. This check also
        // guarantees that the ratio read further down holds a value.
        if (!fields.unit2Ratio || *fields.unit2Ratio <= 1)
            return {{}, unitRatioText().str() + u" "_s + secondName};
        if (secondName == firstName)
            return {{}, secondUnitNameText().str()};
    }
    ProductUnit first = storedFirst;
    first.product = edited;
    first.ratio = 1;
    first.name = firstName;
    first.value = fields.unit1Value.value_or(storedFirst.value);
    first.salePrice = fields.salePrice.value_or(storedFirst.salePrice);
    first.salePrice2 = fields.priceBack.value_or(storedFirst.salePrice2);
    out.units.append(first);
    // With the second name empty, the stored second unit is left out, as the loop below starts at
    // index 2: stored units A, B, C become A, C.
    if (!secondName.isEmpty()) {
        // Starting from the stored unit keeps its id and the prices the form has no field for,
        // here salePrice2 and salePrice3.
        ProductUnit second = edited.units.value(1, createProductUnit({.product = edited}));
        second.product = edited;
        second.name = secondName;
        second.ratio = *fields.unit2Ratio;
        second.value = fields.unit2Value.value_or(second.value);
        second.salePrice = fields.unit2Price.value_or(second.salePrice);
        out.units.append(second);
    }
    // The layout edits two units; any further ones go back as they came.
    for (qsizetype i = 2; i < edited.units.size(); ++i)
        out.units.append(edited.units.at(i));
    return out;
}

} // namespace kv
