/*
 * Declares the route that shows a print request. One callback describes the screen by name and
 * arguments, the other makes the widget, and both work from the same typed request.
 */
#include "features/invoices/print/print_routes.h"

#include "features/invoices/print/print_viewer_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations invoicePrintRoutes()
{
    return {
        declareRoute<PrintRequest>({
            .route = routes::printViewer,
            .expected = u"PrintRequest"_s,
            .screen =
                [](const PrintRequest &request, bool) {
                    // The request travels inside a QVariant, so PrintRequest must stay copyable.
                    return opens(u"PrintViewerPage"_s,
                                 {{u"request"_s, QVariant::fromValue(request)}});
                },
            .page = [](const PageContext &c, const PrintRequest &request) -> QWidget * {
                return new PrintViewerPage(c, request);
            },
        }),
    };
}

} // namespace kv
