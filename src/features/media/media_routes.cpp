/*
 * Declares the scanner and image upload routes. Each pairs a screen name with a function that puts
 * the widget inside a FeaturePage, which gives it a title in the user's language.
 */
#include "features/media/media_routes.h"

#include "core/texts.h"
#include "features/feature_page.h"
#include "features/routes.h"
#include "widgets/code_scanner_page.h"
#include "widgets/image_upload_page.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The routed scanner: its close leaves the page as the back control does.
QWidget *scannerPage(const PageContext &context)
{
    auto *page = new FeaturePage(context, u"scannerPage"_s,
                                 Tr {u"خوێندنەوەی کۆد"_s, u"خواندن کد"_s, u"Scan a code"_s});
    auto *scanner = new QrScanPage;
    // With page as the context object, Qt drops the connection when the page is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(scanner, &QrScanPage::closed, page, [page] { page->handleBack(); });
    page->setBody(scanner);
    return page;
}

QWidget *uploaderPage(const PageContext &context)
{
    auto *page = new FeaturePage(context, u"imageUploaderRoute"_s,
                                 Tr {u"بارکردنی وێنە"_s, u"بارگذاری تصویر"_s, u"Upload images"_s});
    page->setBody(new ImageUploaderPage);
    return page;
}

} // namespace

RouteDeclarations mediaRoutes()
{
    // Both routes take NoValue: opening them needs no argument, and the page functions work from
    // the PageContext alone.
    return {
        declareRoute<NoValue>({
            .route = routes::QRReader,
            .screen = [](NoValue, bool) { return opens(u"QrScanPage"_s); },
            .page = [](const PageContext &c, NoValue) { return scannerPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::imageUploader,
            .screen = [](NoValue, bool) { return opens(u"ImageUploaderPage"_s); },
            .page = [](const PageContext &c, NoValue) { return uploaderPage(c); },
        }),
    };
}

} // namespace kv
