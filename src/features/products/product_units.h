#pragma once

// The rules of a product's units below the screens: the units grid's columns and rows, how a
// row becomes a unit again, the price and row rules that follow each edit of the grid, the
// deletion of a row, and the checks that turn the grid's rows or the narrow form's unit fields
// into the unit list a save sends (or the message that stops it).

#include "api/catalogue_repositories.h"
#include "widgets/data_grid.h"

namespace kv {

// The grid's columns: the row actions (a delete button; its cell holds the unit's id), then
// "name", "ratio", "value", "salePrice", "salePrice2", "salePrice3".
QList<GridColumn> productUnitGridColumns();

GridRowData productUnitToGridRow(const ProductUnit &unit);
// Absent cells read as 0 (id, numbers) or "" (name); the owner is the edited product.
ProductUnit gridRowToProductUnit(const GridRowData &row, const Product &edited);
// A trimmed name that is not empty and a ratio above 0.
bool isValidProductUnit(const ProductUnit &unit);

// The rows the grid opens with: the product's units, filled to two with empty units, and a
// third empty one when the second of exactly two is already valid.
QList<GridRowData> initialUnitRows(const Product &edited);

// The first row is the base unit. A change of one of its prices sets every other row whose
// ratio is above 0 to ratio times the base row's three prices.
void propagateBaseUnitPrices(GridModel &grid);
// A row whose ratio is above 0 takes ratio times the base row's three prices.
void recomputeUnitRowPrices(GridModel &grid, int row);
// What an edit of one cell changes elsewhere; each rewrite is itself announced as a change.
void applyUnitCellChange(GridModel &grid, const GridCellChange &change);
// A third, empty row once the second of exactly two rows is valid; never a fourth. True when
// it added one.
bool appendEmptyUnitRowIfDue(GridModel &grid, const Product &edited);
// The delete button of a row: the base unit and any row of ratio exactly 1 stay. Otherwise
// the row goes, and a stored unit of that row's id leaves the edited product's units (new
// units, all of id 0, are told apart by their row alone). True when the row went.
bool deleteUnitRow(GridModel &grid, int row, ProductEditNotifier &edited);

// Puts the rules above on a grid: automatic cell editing, the price rules after each change
// and the empty third row after the frame, and the delete button.
void followUnitRules(DataGrid &grid, ProductEditNotifier &edited);

// The units a save sends, or the text that stops it.
struct UnitsForSave
{
    QList<ProductUnit> units;
    QString stop;
    bool ok() const { return stop.isEmpty(); }
};

// The grid's rows in order: an empty (trimmed) name is skipped; a ratio below 1, or equal to
// that of a unit already taken, stops with "Unit Ratio : " and the name; a name already taken
// with "Unit Name : " and the name.
UnitsForSave unitsFromRows(const QList<ProductUnit> &rows, const Product &edited);

// The narrow form's unit fields; a field the layout does not show is none and keeps the
// stored value.
struct NarrowUnitFields
{
    std::optional<QString> unit1Name;
    std::optional<double> unit1Value;
    std::optional<double> salePrice;
    std::optional<double> priceBack;
    QString unit2Name;
    std::optional<double> unit2Ratio; // none when the typed text is not a number
    std::optional<double> unit2Value;
    std::optional<double> unit2Price;
};
// The first unit from the fields, the second when "unit2name" is given (a ratio that is not
// above 1 or not a number stops with "Unit Ratio" and the name; the first unit's name again
// with "Second Unit Name"), and every further unit of the product unchanged.
UnitsForSave narrowFormUnits(const Product &edited, const NarrowUnitFields &fields);

Tr unitRatioText();
Tr unitNameText();
Tr secondUnitNameText();

} // namespace kv
