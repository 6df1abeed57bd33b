/*
 * Ties two routes to the pages they open. Each declaration pairs a route with the name of its
 * screen and a factory that creates the page from its context; neither route carries a value,
 * hence NoValue in both.
 */
#include "features/settings/settings_routes.h"

#include "features/routes.h"
#include "features/settings/invoice_settings_page.h"
#include "features/settings/settings_page.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations settingsRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::setting,
            .screen = [](NoValue, bool) { return opens(u"SettingsPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new SettingsPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::invoceSettings,
            .screen = [](NoValue, bool) { return opens(u"InvoiceSettingsPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new InvoiceSettingsPage(c); },
        }),
    };
}

} // namespace kv
