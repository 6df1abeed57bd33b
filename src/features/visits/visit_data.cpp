/*
 * Moves visits between the repository and two shared notifiers, one holding the visit being edited
 * and one the last outcome. Loading, starting and saving each take hold of both notifiers first,
 * wait, then set the edited visit and publish the outcome, in that order. After a good answer with
 * data, a listener of the outcome therefore finds the edited visit already replaced. New records
 * are made by copying a blank one with a set of changes, so a field left out keeps the blank's
 * value.
 */
#include "features/visits/visit_data.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// One turn of the event loop, so that a screen that asked has subscribed before the answer.
QCoro::Task<void> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace

Visit initVisitRecord(qint64 id)
{
    Visit visit;
    visit.id = id;
    visit.date = DateTime::currentDateTime();
    return visit;
}

Visit copyVisitWith(const Visit &visit, const VisitChanges &c)
{
    Visit v = visit;
    v.id = c.id.value_or(v.id);
    v.date = c.date.value_or(v.date);
    // The record's next date is itself optional, so value_or, which falls back on a plain value,
    // does not fit here. The type below is handled the same way.
    if (c.dateNext)
        v.dateNext = c.dateNext;
    v.stayingTime = c.stayingTime.value_or(v.stayingTime);
    if (c.typeRef)
        v.typeRef = c.typeRef;
    v.status = c.status.value_or(v.status);
    v.typeName = c.typeName.value_or(v.typeName);
    v.visitorRef = c.visitorRef.value_or(v.visitorRef);
    v.visitorName = c.visitorName.value_or(v.visitorName);
    v.customerRef = c.customerRef.value_or(v.customerRef);
    v.customerName = c.customerName.value_or(v.customerName);
    v.description = c.description.value_or(v.description);
    return v;
}

Visit newVisitFor(const Customer &customer, const Profile &user, const DateTime &now)
{
    // No type is among the changes, so the form's save refuses this visit until one is picked. A
    // visit begun on the 1st gets the 8th as its next date.
    return copyVisitWith(initVisitRecord(), {.date = now,
                                             .dateNext = now.addDays(7),
                                             .status = 1,
                                             .visitorRef = user.customerId,
                                             .visitorName = user.name,
                                             .customerRef = customer.id,
                                             .customerName = customer.name});
}

VisitEditNotifier::VisitEditNotifier()
    : Notifier<Visit>(copyVisitWith(initVisitRecord(), {.typeRef = 3}))
{
}

const NotifierProvider<VisitEditNotifier> visitEditProvider(u"visitEditProvider"_s);
const NotifierProvider<VisitResultNotifier> visitResultProvider(u"visitResultProvider"_s, [](Ref) {
    return std::make_unique<VisitResultNotifier>(ApiResultData<Visit>(initVisitRecord()));
});
const ChangeNotifierProvider<FilterHolder<VisitListFilter>> visitListFilterProvider(
    u"visitListFilterProvider"_s);

QCoro::Task<ApiResult<Visit>> loadLastVisit(ProviderContainer &scope, qint64 customerId,
                                            VisitRepository repository)
{
    // Both notifiers are looked up before the wait, and the scope is not touched after it. If a
    // notifier is destroyed meanwhile, its pointer turns null and that step is skipped.
    QPointer<VisitEditNotifier> edit(scope.notifier(visitEditProvider));
    QPointer<VisitResultNotifier> published(scope.notifier(visitResultProvider));
    const ApiResult<Visit> result = co_await repository.lastVisit(customerId);
    co_await nextTurn();
    // A good result without data leaves the edited visit as it was, yet is still published below.
    if (edit && apiResultHasNoError(result) && result.data())
        edit->set(*result.data());
    if (published)
        published->publish(result);
    co_return result;
}

QCoro::Task<Visit> startNewVisit(ProviderContainer &scope, Customer customer)
{
    QPointer<VisitEditNotifier> edit(scope.notifier(visitEditProvider));
    QPointer<VisitResultNotifier> published(scope.notifier(visitResultProvider));
    const Visit visit = newVisitFor(customer, currentUser(), DateTime::currentDateTime());
    co_await nextTurn();
    if (edit)
        edit->set(visit);
    if (published)
        published->publish(ApiResultData<Visit>(visit));
    co_return visit;
}

QCoro::Task<ApiResult<Visit>> saveVisit(ProviderContainer &scope, Visit visit,
                                        VisitRepository repository)
{
    QPointer<VisitEditNotifier> edit(scope.notifier(visitEditProvider));
    QPointer<VisitResultNotifier> published(scope.notifier(visitResultProvider));
    // One await a statement: g++ 12 mishandles a co_await on either side of "?:".
    ApiResult<Visit> result;
    if (visit.id != 0) {
        auto updating = repository.update(visit);
        result = co_await updating;
    } else {
        auto creating = repository.create(visit);
        result = co_await creating;
    }
    // The answer, not the visit sent, becomes the edited one. When a created visit comes back with
    // its new id, the next save takes the update branch instead of creating a second record.
    if (edit && apiResultHasNoError(result) && result.data())
        edit->set(*result.data());
    if (published)
        published->publish(result);
    co_return result;
}

bool seesEveryVisitor(AppRoles role)
{
    return isManagerRole(role);
}

} // namespace kv
