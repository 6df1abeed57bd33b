/*
 * Declares the two spreadsheet import routes, each with the right to create the records it brings
 * in, the screen it opens and a factory for its page.
 */
#include "features/sheets/sheets_routes.h"

#include "features/routes.h"
#include "features/sheets/sheet_import_pages.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations sheetRoutes()
{
    using T = TransType;
    // Neither route carries a value, so the access rule, screen and page take an empty NoValue.
    return {
        declareRoute<NoValue>({
            .route = routes::customerExcelImport,
            .access = asking<NoValue>(rights({{T::Customer, Act::Create}})),
            .screen = [](NoValue, bool) { return opens(u"CustomerExcelImportPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new CustomerExcelImportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::productExcelImport,
            .access = asking<NoValue>(rights({{T::Product, Act::Create}})),
            .screen = [](NoValue, bool) { return opens(u"ProductExcelImportPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new ProductExcelImportPage(c); },
        }),
    };
}

} // namespace kv
