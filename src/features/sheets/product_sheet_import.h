#pragma once

// The product import commands over a loaded sheet: add/edit (with the base unit and an
// optional second unit, groups and categories found by name or made), read info, apply the
// price. Rows are matched against the server's products (by "idproduct", then by code, and by
// name only when the row has no code), so a product the server knows but this device has not
// loaded yet is updated, not made again.

#include "api/catalogue_repositories.h"
#include "features/sheets/sheet_commands.h"

namespace kv {

// The extra columns of a product sheet, found by their exact text.
SheetColumns productSheetColumns();
// The grid title of a product column header (looked up exactly); empty when it has none.
QString productColumnTitle(const QString &header);
// "Quantity", the base unit's name, and the name a second unit gets when the sheet names none.
QString baseUnitText();
QString secondUnitText();

struct ProductSheetServices
{
    ProductRepository products;
    ProductRemoteSource remote;
    ProductGroupRepository groups;
    ProductGroupRemoteSource remoteGroups;
    CategoryItemRepository categories;
    CategoryItemRemoteSource remoteCategories;
};

QCoro::Task<SheetRunOutcome> addOrUpdateProductsFromSheet(std::shared_ptr<SheetTable> table,
                                                          ProductSheetServices services,
                                                          SheetProgress progress = {});
QCoro::Task<SheetRunOutcome> loadProductInfoFromSheet(std::shared_ptr<SheetTable> table,
                                                      ProductSheetServices services);
QCoro::Task<SheetRunOutcome> applyPriceFromSheet(std::shared_ptr<SheetTable> table,
                                                 ProductSheetServices services,
                                                 SheetProgress progress = {});

QString productAddEditLabel();
QString productAddEditQuestion();

} // namespace kv
