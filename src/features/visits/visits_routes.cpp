/*
 * Declares which pages this feature can open and how. Each route pairs an access rule with two
 * functions: one describes the screen by name and arguments, the other builds the page. Building
 * the tables creates no page, as the functions run only when called, and they capture nothing, so
 * all they need comes through their parameters. Routes that take a value also state in words what
 * they expect. The home pane reuses the distribution list page in its untitled form.
 */
#include "features/visits/visits_routes.h"

#include "features/routes.h"
#include "features/visits/assign_board.h"
#include "features/visits/distribution_list_page.h"
#include "features/visits/distribution_page.h"
#include "features/visits/sms_page.h"
#include "features/visits/visit_plan.h"
#include "features/visits/visit_reports.h"
#include "features/visits/visitor_map.h"
#include "widgets/wide_layout.h"

using namespace Qt::StringLiterals;

namespace kv {

// The entries use designated initialisers, which C++ requires in the order the fields are
// declared: route, path, access, expected, screen, page. A field may be left out but not moved.
RouteDeclarations visitRoutes()
{
    using T = TransType;
    return {
        // The caller has put the customer into the tracking filter; the map takes nothing.
        declareRoute<Customer>({
            .route = routes::trackmap,
            .access =
                [](const Customer &) {
                    // Visitors are not admitted here, unlike on the two report routes and the
                    // assigning route below.
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .expected = u"Customer"_s,
            .screen = [](const Customer &, bool) { return opens(u"VisitorMapPage"_s); },
            .page = [](const PageContext &c, const Customer &person) {
                // The customer is only handed to the page. Which points are loaded is decided by
                // the tracking filter, so opening this route without setting the filter first
                // would not show this person's day.
                return new VisitorMapPage(c, person);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::reportVisit,
            .access =
                [](NoValue) {
                    return roles({AppRoles::VISITOR, AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen = [](NoValue, bool) { return opens(u"VisitReportPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new VisitReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::reportTracking,
            .access =
                [](NoValue) {
                    return roles({AppRoles::VISITOR, AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen = [](NoValue, bool) { return opens(u"TrackingReportPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new TrackingReportPage(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::assigning,
            .access =
                [](NoValue) {
                    return roles({AppRoles::VISITOR, AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool wide) {
                    if (wide)
                        return opens(u"AssigningWidePage"_s);
                    // The selection starts empty, matching the empty braces given to VisitPlanPage
                    // below. QVariant::fromValue is needed because QVariant has no constructor for
                    // this map type.
                    return opens(u"AssigningNarrowPage"_s,
                                 {{u"selection"_s, QVariant::fromValue(QMap<qint64, Customer>())}});
                },
            // The board is the managers' on a wide window; everyone else, and a narrow window,
            // gets the weekly plan.
            .page = [](const PageContext &c, NoValue) -> QWidget * {
                // The role and the window width are read when this function runs. The return type
                // is spelled out because the two branches return different page classes, from
                // which a lambda cannot deduce one type.
                const bool manager = isManagerRole(currentUserAccess(*c.scope).role);
                if (manager && isWideLayout(c.window))
                    return new AssignmentBoardPage(c);
                return new VisitPlanPage(c, {});
            },
        }),
        declareRoute<QList<Customer>>({
            .route = routes::sms,
            .access =
                [](const QList<Customer> &) {
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .expected = u"a list of Customer"_s,
            .screen =
                [](const QList<Customer> &customers, bool) {
                    return opens(u"SmsPage"_s, {{u"customers"_s, QVariant::fromValue(customers)}});
                },
            .page = [](const PageContext &c, const QList<Customer> &customers) -> QWidget * {
                return new SmsPage(c, customers);
            },
        }),
        declareRoute<RecordId>({
            .route = routes::distribution,
            .access = asking<RecordId>(rights({{T::Distribution, Act::FULL}})),
            .expected = u"id"_s,
            .screen =
                [](const RecordId &id, bool) {
                    // The cast keeps the stored type at 64 bits, where a plain 0 would be stored
                    // as an int. With id 12 the arguments are holderId 0 and documentId 12;
                    // without an id, documentId is absent rather than 0.
                    QVariantMap arguments {{u"holderId"_s, qint64(0)}};
                    if (id)
                        arguments.insert(u"documentId"_s, *id);
                    return opens(u"DistributionPage"_s, arguments);
                },
            .page = [](const PageContext &c, const RecordId &id) {
                // Here a missing id does become 0, so the page receives 0 both for no id and for
                // an id of 0.
                return new DistributionPage(c, id.value_or(0));
            },
        }),
        declareRoute<NoValue>({
            .route = routes::distributionList,
            .path = u"/distributionlist"_s,
            .access = asking<NoValue>(rights({{T::Distribution, Act::FULL}})),
            .screen = [](NoValue, bool) { return opens(u"DistributionListPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new DistributionListPage(c); },
        }),
    };
}

HomePaneDeclarations visitPanes()
{
    return {
        {u"distribution"_s,
         [](const PageContext &c) -> QWidget * {
             // The Untitled tag selects another constructor than the one the distributionList
             // route uses for the same page class.
             return new DistributionListPage(c, FeaturePage::Untitled {});
         }},
    };
}

} // namespace kv
