/*
 * Books money received on an instalment plan and carries it into the plan. The cash path creates a
 * receipt document, adds its line to the plan's settlement, then applies the receipt to the plan
 * and saves it. The settlement path opens the settlement page, waits for it to close, and spreads
 * the total received over the items before the same save. Both work on copies of the plan and put
 * the new one into the shared state just before saving. Because each step awaits, the objects they
 * need are watched through QPointer and checked again afterwards.
 */
#include "features/cheques/instalments/instalment_receipt.h"

#include "api/error_decoding.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "features/feature_pages.h"
#include "features/money_forms.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/settlement_state.h"
#include "models/cash_bank.h"
#include "models/market.h"
#include "platform/router/router.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using Status = InstalmentReceiptOutcome::Status;

// Leaves doc and saved empty: a refusal means nothing was recorded by this call.
InstalmentReceiptOutcome refused(const QString &message)
{
    InstalmentReceiptOutcome out;
    out.status = Status::Refused;
    out.message = message;
    return out;
}

// Gives a strictly rising number based on the clock in microseconds. If the last stamp was 1000
// and the clock reads 998 or 1000, the result is 1001; if it reads 1500, the result is 1500. Two
// receipts made in the same microsecond, or after the clock was set back, therefore still differ
// within one run.
qint64 nextReceiptStamp()
{
    static qint64 last = 0;
    last = std::max(last + 1, DateTime::currentDateTime().toUSecsSinceEpoch());
    return last;
}

// The cash box of the currency itself: the default box of another currency would book the
// amount in the wrong money.
std::optional<CashBox> cashBoxOfCurrency(qint64 currency)
{
    // A box without an account is passed over, because the receipt document is booked on the box's
    // account.
    for (const CashBox &box : std::as_const(knownCashBoxes()))
        if (box.currencyRef == currency && box.account.id != 0)
            return box;
    // The default box is a fallback for when the known boxes hold no match, and it must pass the
    // same two tests.
    if (defaultCashBox().currencyRef == currency && defaultCashBox().account.id != 0)
        return defaultCashBox();
    return std::nullopt;
}

// The check on planId keeps an unsaved plan from matching: without it, a plan with id 0 would
// accept an instalment settlement whose refID is 0.
bool isPlanSettlement(const Settle &header, qint64 planId)
{
    return planId > 0 && header.type == TransType::Instalment && header.refID == planId;
}

// Runs the state's own update behind the wait dialog, so the stored plan and its outcome are
// published there and callers need not do it. The optional returned from here is always filled; it
// is empty in an outcome only when the save was never reached.
QCoro::Task<std::optional<ApiResult<Instalment>>> savePlan(InstalmentPlanState &state,
                                                           Instalment plan, QWidget *context)
{
    QPointer<InstalmentPlanState> alive(&state);
    QCoro::Task<ApiResult<Instalment>> call = runBehindWaitDialog<Instalment>(
        context, [alive, plan]() -> QCoro::Task<ApiResult<Instalment>> {
            // The state can go away before the work starts; a failure with no message then stands
            // in for the update.
            if (!alive)
                co_return ApiResultFailure<Instalment>(QString());
            QCoro::Task<ApiResult<Instalment>> update = alive->update(plan);
            co_return co_await update;
        });
    const ApiResult<Instalment> result = co_await call;
    co_return result;
}

} // namespace

Tr instalmentSaveFirstText()
{
    return Tr {u"سەرەتا قیستەکە هەڵبگرە"_s, u"ابتدا قسط را ذخیره کنید"_s,
               u"Save the instalment plan first"_s};
}

Tr instalmentNoCashBoxText()
{
    return Tr {u"قاسەی پارەی دراوی سەرەکی نییە"_s, u"صندوقی با ارز پیش فرض وجود ندارد"_s,
               u"There is no cash box in the default currency"_s};
}

Tr instalmentOtherSettlementText()
{
    return Tr {u"ئەم یەکلاکردنەوەیە هی ئەم قیستە نییە"_s, u"این تسویه مربوط به این قسط نیست"_s,
               u"This settlement is not the instalment plan's"_s};
}

QCoro::Task<InstalmentReceiptOutcome> receiveInstalmentByCash(ProviderContainer &scope,
                                                              InstalmentPlanState &state,
                                                              InstalmentReceipt receipt,
                                                              QWidget *context)
{
    // Copied, not referenced: the function suspends several times below, and the held plan can be
    // replaced meanwhile.
    const Instalment plan = state.current();
    // An unsaved plan's items have no id and no settlement yet: a receipt would be booked
    // without a plan to record it.
    if (plan.id <= 0)
        co_return refused(instalmentSaveFirstText());
    const double outstanding = instalmentReceiptOutstanding(receipt);
    // Written as a negated comparison so that NaN ends here as well as zero and negative amounts.
    // The outcome stays Nothing, without a message, as there is nothing to collect.
    if (!(outstanding > 0))
        co_return InstalmentReceiptOutcome {};
    if (!mayAct(scope, TransType::Instalment, Act::Update))
        co_return refused(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
    const qint64 currency = defaultCurrency().id;
    const std::optional<CashBox> box = cashBoxOfCurrency(currency);
    if (!box)
        co_return refused(instalmentNoCashBoxText());
    const FeatureServices services = scope.read(featureServicesProvider);
    Q_ASSERT(services.documents);
    QPointer<InstalmentPlanState> alive(&state);
    QPointer<ProviderContainer> scopeAlive(&scope);
    const DateTime now = DateTime::currentDateTime();
    const Doc doc = buildInstalmentCashDoc(plan, receipt.item, outstanding, currency, box->account,
                                           nextReceiptStamp(), now);
    QCoro::Task<ApiResult<Doc>> create = services.documents->create(doc);
    const ApiResult<Doc> created = co_await create;
    if (!alive || !scopeAlive)
        co_return InstalmentReceiptOutcome {};
    // The document comes first, and the settlement and plan are touched only once it exists. A
    // failure here leaves both unchanged.
    if (!apiResultHasNoError(created) || !created.data())
        co_return refused(errorMessageOf(created));

    // From here on the money is booked, so each later exit returns Recorded with the document,
    // even if the settlement step or the plan's save does not succeed. Reporting a refusal now
    // would invite a second receipt for the same amount.
    InstalmentReceiptOutcome out;
    out.status = Status::Recorded;
    out.doc = *created.data();
    QCoro::Task<ApiResult<Settle>> load = loadSettlementByRefAction(
        scope, createSettle({.type = TransType::Instalment, .refID = plan.id}));
    const ApiResult<Settle> header = co_await load;
    if (!alive || !scopeAlive)
        co_return out;
    // The loaded header must really belong to this plan before a line is added to it. Otherwise
    // the settlement step is passed over and the plan is still marked and saved.
    if (apiResultHasNoError(header) && header.data() && isPlanSettlement(*header.data(), plan.id)) {
        Settle changed = *header.data();
        const Trans &line = created.data()->from;
        // The new line takes the next row number, counted before it is appended: a settlement with
        // 2 lines gets row 3. The line comes from the created document as the server returned it,
        // not from the one sent.
        changed.items.append(settleItemFromTrans(line, changed.items.size() + 1, changed.id, 0));
        QCoro::Task<ApiResult<Settle>> update = updateSettlementAction(scope, changed);
        co_await update;
        if (!alive)
            co_return out;
    }

    const Instalment next = applyInstalmentReceipt(plan, receipt, DateTime::currentDateTime());
    // Set before the save, so the receipt stays visible in the edited plan even when the save
    // fails. In that case the status remains Recorded and the message tells why the plan was not
    // stored.
    state.plan().setPlan(next);
    QCoro::Task<std::optional<ApiResult<Instalment>>> save = savePlan(state, next, context);
    out.saved = co_await save;
    if (out.saved && !apiResultHasNoError(*out.saved))
        out.message = errorMessageOf(*out.saved);
    co_return out;
}

QCoro::Task<InstalmentReceiptOutcome> allocatePlanSettlement(ProviderContainer &scope,
                                                             InstalmentPlanState &state,
                                                             Instalment shown, QWidget *context)
{
    const Settle header = scope.notifier(currentSettlementProvider)->state();
    // A header of another document would mark the plan's items paid from its total.
    if (!isPlanSettlement(header, shown.id))
        co_return refused(instalmentOtherSettlementText());
    Instalment held = state.current();
    // The total received is spread over the held plan's items, while the pre-payment comes from
    // the values shown in the editor.
    allocateReceivedTotal(held, header.sumCreditor, shown.preAmount, DateTime::currentDateTime());
    // Merges two sources: the items and paid totals come from the held plan just allocated, and
    // the other fields from the editor, so unsaved entries there are kept.
    Instalment next = shown;
    next.items = held.items;
    next.receivedAmount = held.receivedAmount;
    next.countPay = held.countPay;
    next.completed = held.completed;
    state.plan().setPlan(next);
    InstalmentReceiptOutcome out;
    out.status = Status::Recorded;
    QCoro::Task<std::optional<ApiResult<Instalment>>> save = savePlan(state, next, context);
    out.saved = co_await save;
    if (out.saved && !apiResultHasNoError(*out.saved))
        out.message = errorMessageOf(*out.saved);
    co_return out;
}

QCoro::Task<InstalmentReceiptOutcome>
receiveInstalmentsBySettlement(ProviderContainer &scope, Router *router, InstalmentPlanState &state,
                               Instalment shown, QWidget *context)
{
    if (shown.id <= 0 || !router)
        co_return refused(instalmentSaveFirstText());
    // The depth before the push tells whether a page was really added. If the stack has not grown,
    // there is no page to wait for and nothing is recorded.
    const qsizetype below = router->stack().size();
    pushRoute(*router, routes::settlement,
              SettleTarget(createSettle({.type = TransType::Instalment, .refID = shown.id})));
    if (router->stack().size() <= below)
        co_return InstalmentReceiptOutcome {};
    // The page is followed by its key, not by stack depth: further pages may be opened above it,
    // and it still counts as open until its own key has left the stack.
    const QString pushed = router->stack().last().pageKey;
    QPointer<Router> routerAlive(router);
    QPointer<InstalmentPlanState> alive(&state);
    const auto open = [&] {
        for (const RouterState &page : routerAlive->stack())
            if (page.pageKey == pushed)
                return true;
        return false;
    };
    // Each stack change wakes the loop, which looks again. The router is tested before open()
    // because open() dereferences it.
    while (routerAlive && open())
        co_await qCoro(routerAlive.data(), &Router::stackChanged);
    if (!routerAlive || !alive)
        co_return InstalmentReceiptOutcome {};
    // Reached whenever the page is gone, however it was closed; allocatePlanSettlement then
    // decides from the current settlement whether it belongs to this plan.
    QCoro::Task<InstalmentReceiptOutcome> allocate
        = allocatePlanSettlement(scope, state, shown, context);
    co_return co_await allocate;
}

} // namespace kv
