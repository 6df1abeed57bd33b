#pragma once

// What the instalment plan page shares between its editor, its items grid and cards and its
// receipts: the plan being edited, the outcome of the last action on it, and the actions that
// start, load, create, update and remove a plan. Every action publishes its outcome, marked
// with its action, so the grid redraws and the editor takes the plan's values.

#include "api/field_repositories.h"
#include "models/api_result.h"
#include "models/instalment.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace kv {

// The calls the actions make; the instalment repository unless a test sets others.
struct InstalmentPlanCalls
{
    std::function<QCoro::Task<ApiResult<Instalment>>(QString key)> get;
    std::function<QCoro::Task<ApiResult<Instalment>>(Instalment plan)> create;
    std::function<QCoro::Task<ApiResult<Instalment>>(Instalment plan)> update;
    std::function<QCoro::Task<ApiResult<Instalment>>(Instalment plan)> remove;
};
InstalmentPlanCalls instalmentRepositoryCalls();

// Runs the work after the delay; the page's timers unless a test holds them.
using InstalmentLater = std::function<void(int ms, std::function<void()> work)>;

class InstalmentPlanState : public QObject
{
    Q_OBJECT

public:
    explicit InstalmentPlanState(InstalmentPlanCalls calls = instalmentRepositoryCalls(),
                                 QObject *parent = nullptr);

    InstalmentEditNotifier &plan() { return m_plan; }
    InstalmentResultNotifier &result() { return m_result; }
    const Instalment &current() const { return m_plan.state(); }

    void setLater(InstalmentLater later) { m_later = std::move(later); }
    void later(int ms, std::function<void()> work);

    // A new plan of the type, marked NEW.
    ApiResult<Instalment> startNew(qint64 type = 1);
    // The plan of the key ("c" and a code, or an id), marked GET; a failure leaves a new plan
    // of type 0 and, a second later, starts a new plan of type 1.
    QCoro::Task<ApiResult<Instalment>> load(QString key);
    // Created (ADD) or updated (UPDATE); on success the stored plan is the one edited.
    QCoro::Task<ApiResult<Instalment>> create(Instalment plan);
    QCoro::Task<ApiResult<Instalment>> update(Instalment plan);
    // Removed (DEL); the plan edited stays.
    QCoro::Task<ApiResult<Instalment>> remove(Instalment plan);

    // The plan held, published again (NON): after its items changed in place.
    void republish();
    // The item in the place of the plan's item of the same key, then published.
    void applyEditedItem(const InstalmentItem &item);
    // The item of a grid row or card: found by its key.
    std::optional<InstalmentItem> itemOfKey(quint64 key) const;

private:
    InstalmentPlanCalls m_calls;
    InstalmentEditNotifier m_plan;
    InstalmentResultNotifier m_result;
    InstalmentLater m_later;
};

} // namespace kv
