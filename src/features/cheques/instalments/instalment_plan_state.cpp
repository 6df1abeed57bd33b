/*
 * Keeps the one instalment plan being edited and the outcome of the last action on it, and runs
 * the calls that change them. The awaiting actions go the same way: make the call, stop if this
 * object is gone, mark the result with its action, set the plan where the action has one to set,
 * and publish last. That order matters, since whoever reacts to the outcome may read the plan
 * straight away. Edits to a single item skip the calls and go through the held plan and republish.
 */
#include "features/cheques/instalments/instalment_plan_state.h"

#include "core/texts.h"
#include "features/cheques/instalments/instalment_plan_rules.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

InstalmentPlanCalls instalmentRepositoryCalls()
{
    return {
        [](QString key) { return InstalmentRepository().get(std::move(key)); },
        [](Instalment plan) { return InstalmentRepository().create(std::move(plan)); },
        [](Instalment plan) { return InstalmentRepository().update(std::move(plan)); },
        [](Instalment plan) { return InstalmentRepository().remove(std::move(plan)); },
    };
}

// The first outcome already holds a blank plan of type 0, so a reader finds data before any action
// has run.
InstalmentPlanState::InstalmentPlanState(InstalmentPlanCalls calls, QObject *parent)
    : QObject(parent)
    , m_calls(std::move(calls))
    , m_plan()
    , m_result(ApiResultData<Instalment>(initInstalmentPlan(0)))
{
    m_plan.setPlan(initInstalmentPlan(0));
}

void InstalmentPlanState::later(int ms, std::function<void()> work)
{
    if (m_later) {
        m_later(ms, std::move(work));
        return;
    }
    // Passing this as the context drops the work if the object is destroyed before the delay ends,
    // so the work may use its members. A function set through setLater has to keep that promise
    // itself.
    QTimer::singleShot(ms, this, std::move(work));
}

ApiResult<Instalment> InstalmentPlanState::startNew(qint64 type)
{
    const Instalment plan = initInstalmentPlan(type);
    m_plan.setPlan(plan);
    ApiResult<Instalment> result = ApiResultData<Instalment>(plan, ActionType::NEW);
    m_result.publish(result);
    return result;
}

QCoro::Task<ApiResult<Instalment>> InstalmentPlanState::load(QString key)
{
    // The object may be destroyed while the call is awaited. The pointer then turns null, and the
    // result is returned unmarked without touching a member.
    QPointer<InstalmentPlanState> self(this);
    QCoro::Task<ApiResult<Instalment>> call = m_calls.get(std::move(key));
    ApiResult<Instalment> loaded = co_await call;
    if (!self)
        co_return loaded;
    loaded = copyApiResultWithActionType(loaded, ActionType::GET);
    // An answer counts as a plan only without an error, with data, and with an id above 0. This
    // also makes the dereference on the next line valid.
    const bool found = apiResultHasNoError(loaded) && loaded.data() && loaded.data()->id > 0;
    m_plan.setPlan(found ? *loaded.data() : initInstalmentPlan(0));
    if (!found && apiResultHasNoError(loaded))
        // The server answers an unknown code with no plan: that is a failed load too.
        loaded = ApiResultFailure<Instalment>(Tr {u"قیستەکە نەدۆزرایەوە"_s, u"قسط یافت نشد"_s,
                                                  u"The instalment plan was not found"_s},
                                              ActionType::GET);
    m_result.publish(loaded);
    co_return loaded;
}

QCoro::Task<ApiResult<Instalment>> InstalmentPlanState::create(Instalment plan)
{
    QPointer<InstalmentPlanState> self(this);
    // An empty code goes as null (the plan's writer does so): a code "0" would be one more
    // plan found by "c0".
    QCoro::Task<ApiResult<Instalment>> call = m_calls.create(std::move(plan));
    ApiResult<Instalment> stored = co_await call;
    if (!self)
        co_return stored;
    stored = copyApiResultWithActionType(stored, ActionType::ADD);
    // A failed create leaves the edited plan as it was, so the user's entries are not lost; the
    // failure is still published.
    if (apiResultHasNoError(stored) && stored.data())
        m_plan.setPlan(*stored.data());
    m_result.publish(stored);
    co_return stored;
}

QCoro::Task<ApiResult<Instalment>> InstalmentPlanState::update(Instalment plan)
{
    QPointer<InstalmentPlanState> self(this);
    QCoro::Task<ApiResult<Instalment>> call = m_calls.update(std::move(plan));
    ApiResult<Instalment> stored = co_await call;
    if (!self)
        co_return stored;
    stored = copyApiResultWithActionType(stored, ActionType::UPDATE);
    // An update that succeeds without returning data also keeps the held plan.
    if (apiResultHasNoError(stored) && stored.data())
        m_plan.setPlan(*stored.data());
    m_result.publish(stored);
    co_return stored;
}

QCoro::Task<ApiResult<Instalment>> InstalmentPlanState::remove(Instalment plan)
{
    QPointer<InstalmentPlanState> self(this);
    QCoro::Task<ApiResult<Instalment>> call = m_calls.remove(std::move(plan));
    ApiResult<Instalment> removed = co_await call;
    if (!self)
        co_return removed;
    removed = copyApiResultWithActionType(removed, ActionType::DEL);
    m_result.publish(removed);
    co_return removed;
}

void InstalmentPlanState::republish()
{
    // A copy is published, so the outcome does not refer into the notifier's own state.
    const Instalment plan = m_plan.state();
    m_result.publish(ApiResultData<Instalment>(plan, ActionType::NON));
}

void InstalmentPlanState::applyEditedItem(const InstalmentItem &item)
{
    Instalment plan = m_plan.state();
    replaceInstalmentItem(plan, item);
    m_plan.setPlan(plan);
    republish();
}

// Searches the items in order and returns a copy, or nothing when no item has the key. Changing
// the copy leaves the plan alone; hand it to applyEditedItem to put it back.
std::optional<InstalmentItem> InstalmentPlanState::itemOfKey(quint64 key) const
{
    for (const InstalmentItem &item : m_plan.state().items)
        if (item.rowKey.serial == key)
            return item;
    return std::nullopt;
}

} // namespace kv
