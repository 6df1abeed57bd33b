/*
 * Decides what a route opens for a user: the screen, a refusal, or a failure with its reason. A
 * route is found by name, its access rule is checked against the user, and only then is its value
 * read; buildRoutePage turns that outcome into a widget. The small helpers build the access rules
 * and outcomes that route declarations are written with.
 */
#include "features/route_screens.h"

#include "api/access_rights.h"
#include "core/texts.h"
#include "features/access_refused_page.h"
#include "features/pending_page.h"
#include "features/route_declaration.h"
#include "features/screen_states.h"
#include "models/user.h"
#include "widgets/wide_layout.h"

using namespace Qt::StringLiterals;

namespace kv {

using T = TransType;

// One match is enough: an open rule, the user's role, or a single right held. A user who holds
// only Read on Sell therefore passes the whole of invoiceRights(true).
bool mayOpen(const RouteAccess &access, const UserAccess &user)
{
    if (access.isOpen())
        return true;
    if (access.roles.contains(user.role))
        return true;
    return std::any_of(access.rights.begin(), access.rights.end(), [&user](const RouteRight &r) {
        return user.holds(r.part, r.act, r.adminOnly);
    });
}

bool mayOpen(const RouteAccess &access)
{
    return mayOpen(access, sessionUserAccess());
}

RouteAccess rights(std::initializer_list<RouteRight> list)
{
    return {{}, QList<RouteRight>(list)};
}

RouteAccess roles(std::initializer_list<AppRoles> list)
{
    return {QList<AppRoles>(list), {}};
}

// Pre-sales and both kinds of return ask for the Owner form of the act, while sales and purchases
// ask for the plain one.
QList<RouteRight> invoiceRights(bool read)
{
    if (read)
        return {{T::PreSell, Act::ReadOwner},
                {T::Sell, Act::Read},
                {T::Buy, Act::Read},
                {T::RevertSell, Act::ReadOwner},
                {T::RevertBuy, Act::ReadOwner}};
    return {{T::PreSell, Act::CreateOwner},
            {T::Sell, Act::Create},
            {T::Buy, Act::Create},
            {T::RevertSell, Act::CreateOwner},
            {T::RevertBuy, Act::CreateOwner}};
}

// The same act on ten kinds of document; as mayOpen accepts any one, a right on a single kind
// opens the route.
QList<RouteRight> journalDocumentRights(Act act)
{
    QList<RouteRight> out;
    for (const T kind : {T::CashRecDoc, T::CashPayDoc, T::CardRecDoc, T::CardPayDoc, T::FishRecDoc,
                         T::FishPayDoc, T::Transfer, T::Capitals, T::Deduction, T::Addition})
        out.append({kind, act});
    return out;
}

Act createOrRead(bool stored)
{
    return stored ? Act::Read : Act::Create;
}

RouteScreen opens(const QString &screen, QVariantMap arguments)
{
    return {RouteScreen::Outcome::Screen, screen, std::move(arguments), {}};
}

// The error holds only the name of the expected value for now; declareRoute later wraps it with
// routeNeedsText, which adds the route.
RouteScreen needs(const QString &expected)
{
    return {RouteScreen::Outcome::Failed, {}, {}, expected};
}

QString routeNeedsText(const QString &expected, const QString &route)
{
    // Both texts go into one arg call, so a percent sign with a digit inside the first is not
    // taken for a placeholder. "an id" and "invoice" give "This page needs an id: invoice".
    return Tr {u"ئەم پەڕەیە %1ی پێویستە: %2"_s, u"این صفحه %1 لازم دارد: %2"_s,
               u"This page needs %1: %2"_s}
        .str()
        .arg(expected, route);
}

// The first match wins if a name is declared twice. The pointer leads into the given list and is
// valid only while that list lives unchanged.
const RouteDeclaration *findRoute(const RouteDeclarations &routes, const QString &name)
{
    for (const RouteDeclaration &route : routes)
        if (route.name == name)
            return &route;
    return nullptr;
}

RouteAccess routeAccess(const RouteDeclarations &routes, const QString &route,
                        const QVariant &extra)
{
    const RouteDeclaration *declared = findRoute(routes, route);
    if (!declared || !declared->access)
        return {};
    return declared->access(extra);
}

namespace {

RouteScreen screenOf(const RouteDeclaration &route, const RouterState &state, bool wide,
                     const UserAccess &user)
{
    // Access comes before the value, so a user without the right gets the refusal even when the
    // extra is also wrong. A route without a rule is open.
    if (route.access && !mayOpen(route.access(state.extra), user))
        return {RouteScreen::Outcome::Refused, {}, {}, {}};
    return route.screen(state, wide);
}

} // namespace

RouteScreen routeScreen(const RouteDeclarations &routes, const RouterState &state, bool wide,
                        const UserAccess &user)
{
    if (const RouteDeclaration *route = findRoute(routes, state.name))
        return screenOf(*route, state, wide, user);
    return {RouteScreen::Outcome::Failed, {}, {}, state.name};
}

RouteScreen routeScreen(const RouteDeclarations &routes, const RouterState &state, bool wide)
{
    return routeScreen(routes, state, wide, sessionUserAccess());
}

QWidget *buildRoutePage(const RouteDeclaration &route, const PageContext &c)
{
    // The user of the page's own scope counts first; the session's user is the fallback.
    const UserAccess user = c.scope ? currentUserAccess(*c.scope) : sessionUserAccess();
    const RouteScreen screen = screenOf(route, c.state, isWideLayout(c.window), user);
    switch (screen.outcome) {
    case RouteScreen::Outcome::Refused:
        return new AccessRefusedPage(c);
    case RouteScreen::Outcome::Failed:
        return nullptr;
    case RouteScreen::Outcome::Screen:
        break;
    }
    // A refused value has already returned above, so null here means that the route has no builder
    // or that its builder made nothing.
    QWidget *page = route.page ? route.page(c) : nullptr;
    if (!page) {
        auto *pending = new PendingPage(c, c.state.name);
        // Properties let the pending page carry the screen's name and arguments without a class of
        // its own for each screen.
        pending->setProperty("kvScreen", screen.screen);
        pending->setProperty("kvArguments", screen.arguments);
        page = pending;
    }
    holdScreenStateOf(screen.screen, *c.scope, page);
    return page;
}

} // namespace kv
