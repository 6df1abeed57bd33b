#include "features/media/media_routes.h"

#include "features/routes.h"
#include "widgets/code_scanner_page.h"
#include "widgets/image_upload_page.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations mediaRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::QRReader,
            .screen = [](NoValue, bool) { return opens(u"QrScanPage"_s); },
            .page = [](const PageContext &, NoValue) { return new QrScanPage; },
        }),
        declareRoute<PrintRequest>({
            .route = routes::printViewer,
            .expected = u"PrintRequest"_s,
            .screen =
                [](const PrintRequest &request, bool) {
                    return opens(u"PrintViewerPage"_s,
                                 {{u"request"_s, QVariant::fromValue(request)}});
                },
        }),
        declareRoute<NoValue>({
            .route = routes::imageUploader,
            .screen = [](NoValue, bool) { return opens(u"ImageUploaderPage"_s); },
            .page = [](const PageContext &, NoValue) { return new ImageUploaderPage; },
        }),
    };
}

} // namespace kv
