#pragma once

// What a route asks of the signed-in user and what it opens: the parts of a route's
// declaration (route_declaration.h) that tests read without building a page.

#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/enums.h"
#include "models/trans_type.h"
#include "platform/router/router.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QStringList>
#include <QVariantMap>

namespace kv {

// One right: hasAccess of the part and act.
struct RouteRight
{
    TransType part = TransType::NON;
    Act act = Act::Read;
    bool adminOnly = false;
    bool operator==(const RouteRight &) const = default;
};

// Who may open a route: a user whose role is listed, or to whom hasAccess grants any of the
// rights. Neither roles nor rights: every signed-in user (the router's redirect has already
// sent everyone else to the sign-in page).
struct RouteAccess
{
    QList<AppRoles> roles;
    QList<RouteRight> rights;
    bool isOpen() const { return roles.isEmpty() && rights.isEmpty(); }
};

// The rule against a user's access (currentUserAccess of the page's scope).
bool mayOpen(const RouteAccess &access, const UserAccess &user);
// The same against the session's user (sessionUserAccess()), for callers without a scope.
bool mayOpen(const RouteAccess &access);

// The rules the declarations are written with.
RouteAccess rights(std::initializer_list<RouteRight> list);
RouteAccess roles(std::initializer_list<AppRoles> list);
// The kinds an invoice may be of, with the act that reads one or starts a new one.
QList<RouteRight> invoiceRights(bool read);
// The kinds of the journal-document form, with the act.
QList<RouteRight> journalDocumentRights(Act act);
// The act on a document: a stored one is read, a new one created.
Act createOrRead(bool stored);

// What a route opens for a location.
struct RouteScreen
{
    enum class Outcome {
        Screen, // the screen with its arguments
        Refused, // the user may not open it: the refusal page
        Failed, // the extra object is missing or of another type: the error page
    };
    Outcome outcome = Outcome::Screen;
    QString screen; // the class name of the screen
    QVariantMap arguments; // the screen's arguments by name; an absent key is "none"
    QString error; // Failed: the reason the error page shows
};

} // namespace kv
