#pragma once

// The visit being edited, the outcome of the last visit operation, and the operations that
// publish into them: whoever opens, saves or starts a visit goes through these, so the visit
// form and the customer screens see the same visit.

#include "api/field_repositories.h"
#include "features/shared_providers.h"
#include "models/customer.h"
#include "models/user.h"
#include "models/visit.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <optional>

namespace kv {

// A new visit: the id given, now, no next visit, no type, nothing else.
Visit initVisitRecord(qint64 id = 0);

// What a copy replaces; a field left out keeps its value, so a copy can clear neither the
// next visit nor the type. The place, the position and the sync flag always stay.
struct VisitChanges
{
    std::optional<qint64> id;
    std::optional<DateTime> date;
    std::optional<DateTime> dateNext;
    std::optional<qint64> stayingTime;
    std::optional<qint64> typeRef;
    std::optional<qint64> status;
    std::optional<QString> typeName;
    std::optional<qint64> visitorRef;
    std::optional<QString> visitorName;
    std::optional<qint64> customerRef;
    std::optional<QString> customerName;
    std::optional<QString> description;
};
Visit copyVisitWith(const Visit &visit, const VisitChanges &changes);

// A new visit of the customer by the user: now, the next visit a week later, counted as
// visited, the user's person as the visitor.
Visit newVisitFor(const Customer &customer, const Profile &user, const DateTime &now);

// The visit being edited. Every set tells the form, even one that the record's equality
// (which looks at a few fields only) calls equal.
class VisitEditNotifier : public Notifier<Visit>
{
public:
    VisitEditNotifier();
    void set(Visit visit) { publish(std::move(visit)); }
};
using VisitResultNotifier = Notifier<ApiResult<Visit>>;

// Starts with a new visit of type 3.
extern const NotifierProvider<VisitEditNotifier> visitEditProvider;
// Starts with a good result holding a new visit.
extern const NotifierProvider<VisitResultNotifier> visitResultProvider;
// The filter of the visits report's list; the report changes it in place.
extern const ChangeNotifierProvider<FilterHolder<VisitListFilter>> visitListFilterProvider;

// The customer's last visit: on success, one turn of the event loop later, it becomes the
// visit edited; the result is published whatever it holds.
QCoro::Task<ApiResult<Visit>> loadLastVisit(ProviderContainer &scope, qint64 customerId,
                                            VisitRepository repository = VisitRepository());
// A new visit of the customer by the signed-in user, published as a good result one turn of
// the event loop later; the visit.
QCoro::Task<Visit> startNewVisit(ProviderContainer &scope, Customer customer);
// Creates (id 0) or updates the visit and waits for the answer: a good one becomes the visit
// edited; the result is published whatever it holds.
QCoro::Task<ApiResult<Visit>> saveVisit(ProviderContainer &scope, Visit visit,
                                        VisitRepository repository = VisitRepository());

// Whether the role sees every person's visits and tracks; the others only their own.
bool seesEveryVisitor(AppRoles role);

} // namespace kv
