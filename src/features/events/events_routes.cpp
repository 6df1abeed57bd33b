/*
 * Ties the routes for chat, calendar, market list, image picker, gallery viewer and wastage to the
 * pages they open. A declaration is typed by the value its route takes, and beside the function
 * that makes the page it can carry an access rule and a description of the screen with its
 * arguments. The page functions pass no parent, so whoever calls them takes the page over.
 */
#include "features/events/events_routes.h"

#include "features/events/calendar/calendar_route_page.h"
#include "features/events/chat/chat_page.h"
#include "features/events/files/gallery_maker_page.h"
#include "features/events/files/gallery_viewer.h"
#include "features/events/markets/market_pages.h"
#include "features/events/wastage/wastage_page.h"
#include "features/routes.h"
#include "models/model_context.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations eventRoutes()
{
    return {
        declareRoute<RecordId>({
            .route = routes::chat,
            .expected = u"id"_s,
            .screen = opensWithId(u"ChatPage"_s, u"chatId"_s),
            .page = [](const PageContext &c, RecordId id) { return new ChatPage(c, id); },
        }),
        declareRoute<NoValue>({
            .route = routes::calendar,
            .access =
                [](NoValue) {
                    // Access hangs on the role here and for the market list, whereas wastage asks
                    // for a right.
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"CalendarRoutePage"_s, {{u"view"_s, u"month"_s}});
                },
            .page = [](const PageContext &c, NoValue) { return new CalendarRoutePage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::marketList,
            .path = u"/marketform"_s,
            .access =
                [](NoValue) {
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen = [](NoValue, bool) { return opens(u"MarketListPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new MarketListPage(c); },
        }),
        declareRoute<UploadRequest>({
            .route = routes::imagePicker,
            .expected = u"UploadRequest"_s,
            .screen =
                [](const UploadRequest &request, bool) {
                    // The request is wrapped with QVariant::fromValue because a type of the
                    // program's own has no direct QVariant constructor.
                    return opens(u"GalleryMakerPage"_s,
                                 {{u"request"_s, QVariant::fromValue(request)}, {u"flag"_s, true}});
                },
            .page = [](const PageContext &c, const UploadRequest &request) {
                return new GalleryMakerPage(c, request);
            },
        }),
        // A record's pictures full screen, paged and zoomed (a product's gallery).
        declareRoute<QList<Imagex>>({
            .route = routes::galleryViewer,
            .expected = u"a list of Imagex"_s,
            .screen =
                [](const QList<Imagex> &images, bool) {
                    return opens(u"GalleryViewerPage"_s,
                                 {{u"images"_s, QVariant::fromValue(images)}});
                },
            .page = [](const PageContext &c, const QList<Imagex> &images) -> QWidget * {
                // The server address is read when a viewer opens, not when this table is built, so
                // a changed address reaches the next viewer.
                return new GalleryViewerPage(c, images, modelContext().serverAddress);
            },
        }),
        declareRoute<std::optional<WastageRecord>>({
            .route = routes::wastage,
            .access =
                [](const std::optional<WastageRecord> &) {
                    // The record is not looked at: opening an existing one needs the same right to
                    // create as starting a new one.
                    return rights({{TransType::Wastages, Act::Create}});
                },
            .expected = u"WastageRecord"_s,
            .screen =
                [](const std::optional<WastageRecord> &record, bool) {
                    // Without a record the description holds a default one, since it needs a value
                    // to show.
                    return opens(
                        u"WastagePage"_s,
                        {{u"record"_s, QVariant::fromValue(record.value_or(WastageRecord {}))},
                         {u"pickProduct"_s, true}});
                },
            .page =
                [](const PageContext &c, const std::optional<WastageRecord> &record) {
                    // The page gets the optional itself, so it can tell a missing record from a
                    // blank one.
                    return new WastagePage(c, record);
                },
        }),
    };
}

} // namespace kv
