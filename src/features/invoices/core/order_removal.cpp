/*
 * Removes a stored invoice together with the money documents and the transfer settlement tied to
 * it. A plan is made first, which loads and checks but removes nothing; the steps after it work
 * from that plan in a fixed order: linked documents, settlement, invoice, and then stock, tab and
 * the published result. carryOutOrderRemoval runs these steps silently, while
 * confirmAndDeleteOrder runs the same ones with its questions and messages in between. A refusal
 * travels inside the plan as text, and the steps that remove documents or the invoice hand it back
 * instead of acting.
 */
#include "features/invoices/core/order_removal.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/order_repository.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/order_stock.h"
#include "features/navigation.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "models/user.h"
#include "platform/state/provider_container.h"
#include "widgets/choice_dialog.h"
#include "widgets/messages.h"
#include "widgets/wait_dialog.h"
#include "widgets/wide_layout.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString accessDeniedText()
{
    return Tr {u"ڕێگەپێنەدراوە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

// The failure text of a result, empty when it carries none.
template<typename T> QString failureOf(const ApiResult<T> &result)
{
    return apiResultHasNoError(result) ? QString() : errorMessageOf(result);
}

// Removes the document behind one linked journal line by its kind; empty when it is gone.
QCoro::Task<QString> removeLinkedDocument(QPointer<ProviderContainer> scope, Trans line)
{
    // A line that leads to no document id is answered with a text, not with silence, because the
    // caller takes an empty answer for a document that is gone.
    const std::optional<qint64> id = removedDocumentId(line);
    if (!scope || !id || *id == 0)
        co_return notImplementedText();
    ProviderContainer &s = *scope;
    switch (line.type) {
    case TransType::CashPay:
    case TransType::CashRec: {
        const ApiResult<Cash> r = co_await removeCash(s, *id);
        co_return failureOf(r);
    }
    case TransType::Income:
    case TransType::Outgo: {
        const ApiResult<InOut> r = co_await removeInOut(s, *id);
        co_return failureOf(r);
    }
    case TransType::ChequeRec: {
        const ApiResult<ChequeRec> r = co_await removeChequeRec(s, *id);
        co_return failureOf(r);
    }
    case TransType::ChequePay: {
        const ApiResult<ChequePay> r = co_await removeChequePay(s, *id);
        co_return failureOf(r);
    }
    default:
        break;
    }
    // Only kinds without a case above get here. One that is not a journal document has no remover,
    // and its text stops the whole removal before the invoice is touched.
    if (!isJournalDocKind(line.type))
        co_return notImplementedText();
    // The shared pointer is copied into the coroutine, so the repository stays alive through the
    // await below.
    const std::shared_ptr<const DocRepository> documents
        = s.read(featureServicesProvider).documents;
    if (!documents)
        co_return u"no document repository is set"_s;
    const ApiResult<Doc> r = co_await documents->remove(*id);
    co_return failureOf(r);
}

Tr haveRecPayTitle()
{
    return Tr {u"  ئەم پسولەی وەرگرتن و پێدانی هەیە"_s, u"این فاکتور دریافت و پرداخت دارد"_s,
               u"Have RecPay"_s};
}

// The title as plain text, through Tr's conversion to QString; it serves as the error message when
// the transfer settlement could not be removed.
QString haveRecPayText()
{
    return haveRecPayTitle();
}

// Closes the wait dialog however the removal ends.
struct WaitGuard
{
    // The handle may be closed early and replaced by a new one while the guard lives. The
    // destructor closes whichever it holds last, so close() has to bear being called twice on the
    // same dialog.
    WaitDialogHandle handle;
    ~WaitGuard() { handle.close(); }
};

// Without a page, or once it is destroyed, the message goes to the application's messenger; when
// there is none either, the outcome is not shown.
void showRemovalOutcome(QWidget *page, const ApiResult<Order> &result, qint64 id)
{
    Messenger *messenger = page ? Messenger::of(page) : Messenger::app();
    if (!messenger)
        return;
    // The title of the question on linked money may still be on view from confirmAndDeleteOrder;
    // it goes before the result is shown.
    messenger->hideCurrentSnackBar();
    if (apiResultHasNoError(result))
        messenger->showSnackBar(messageIcon(MessageIcon::CheckCircle),
                                Tr {u"داواکاری سڕاوەتەوە:"_s, u"سفارش حذف شد:"_s,
                                    u"Order deleted:"_s}
                                        .str()
                                    + toLocalDigits(currentProfile(), QString::number(id)),
                                1000, false, Messenger::Placement::ReplaceCurrent);
    else
        messenger->showSnackBar(messageIcon(MessageIcon::Error),
                                Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}.str()
                                    + errorMessageOf(result),
                                4000, true, Messenger::Placement::ReplaceCurrent);
}

} // namespace

bool mayDeleteDocument(const UserAccess &access, TransType type, qint64 ownerRef)
{
    return access.mayDelete(type, ownerRef, currentUser().id);
}

// Works out all that a removal would touch without removing anything. Every way of failing ends in
// plan.refusal, so callers test that one field; the order may already be filled in when a right is
// denied.
QCoro::Task<OrderRemovalPlan> planOrderRemoval(ProviderContainer *scope, qint64 orderId)
{
    // The container can be destroyed while this coroutine is suspended, so it is tested after each
    // await before scope is used again.
    QPointer<ProviderContainer> alive(scope);
    OrderRemovalPlan plan;
    if (!scope) {
        plan.refusal = u"no scope"_s;
        co_return plan;
    }
    // The whole invoice, with its lines: its stock is reversed from them.
    const OrderRepository orders;
    const ApiResult<Order> loaded = co_await orders.get(orderId);
    if (!alive) {
        plan.refusal = u"no scope"_s;
        co_return plan;
    }
    // Two cases share this exit: a failed load passes on its own error text, while a load that
    // succeeds without data becomes "order 17 not found" for the id 17.
    if (!apiResultHasNoError(loaded) || !loaded.data()) {
        plan.refusal = apiResultHasNoError(loaded) ? u"order %1 not found"_s.arg(orderId)
                                                   : errorMessageOf(loaded);
        co_return plan;
    }
    plan.order = *loaded.data();
    // The rights are taken once and held across the settlement request, so the invoice and its
    // linked lines are judged by the same set.
    const UserAccess access = currentUserAccess(*scope);
    if (!mayDeleteDocument(access, plan.order.type, plan.order.ownerRef)) {
        plan.refusal = accessDeniedText();
        co_return plan;
    }
    // With no settlement repository the plan lists no linked documents, and the removal goes on
    // with the invoice alone.
    const std::shared_ptr<const SettlementRepository> settlements
        = scope->read(featureServicesProvider).settlements;
    if (settlements) {
        const ApiResult<Settle> settle = co_await settlements->getByRef(plan.order.type, orderId);
        if (!alive) {
            plan.refusal = u"no scope"_s;
            co_return plan;
        }
        // A missing settlement has no linked money; one that could not be asked for may.
        if (!apiResultHasNoError(settle) && settle.exception()
            && settle.exception()->linkException) {
            plan.refusal = errorMessageOf(settle);
            co_return plan;
        }
        // A failure other than the one refused above falls through to here and counts as no
        // settlement: nothing is linked and settlementToRemove stays 0.
        if (apiResultHasNoError(settle) && settle.data()
            && settle.data()->type == TransType::Transfer)
            plan.settlementToRemove = plan.order.docRef;
        if (apiResultHasNoError(settle) && settle.data())
            for (const SettleItem &item : settle.data()->items) {
                const Trans &line = item.trans;
                // What passes this filter is later handed to removeLinkedDocument. A line let
                // through with a kind it cannot remove would block the deletion of the invoice.
                if (line.id == 0 || line.type == TransType::NON || isTradeKind(line.type))
                    continue;
                plan.linked.append(line);
            }
    }
    // All lines are checked before the first one is removed. Checked one by one during the
    // removal, a denied third line would leave the first two already gone.
    for (const Trans &line : std::as_const(plan.linked))
        if (!mayDeleteDocument(access, line.type, line.ownerRef)) {
            plan.refusal = accessDeniedText();
            co_return plan;
        }
    co_return plan;
}

// Removes the linked documents in the order of the plan. Those removed before a failure stay
// removed, and the caller must not go on to the invoice unless the answer is empty.
QCoro::Task<QString> removeLinkedDocuments(ProviderContainer *scope, OrderRemovalPlan plan)
{
    // The plan comes by value, so the coroutine's own frame holds the list that the loop walks
    // across its awaits.
    QPointer<ProviderContainer> alive(scope);
    if (!plan.refusal.isEmpty() || !scope)
        co_return plan.refusal.isEmpty() ? u"no scope"_s : plan.refusal;
    // Each awaited; the first failure stops the removal.
    for (const Trans &line : std::as_const(plan.linked)) {
        const QString failed = co_await removeLinkedDocument(alive, line);
        // Tested before the result: once the scope is gone the answer is "no scope", whatever the
        // request for this document returned.
        if (!alive)
            co_return u"no scope"_s;
        if (!failed.isEmpty())
            co_return failed;
    }
    co_return QString();
}

QCoro::Task<bool> removePlannedSettlement(ProviderContainer *scope, OrderRemovalPlan plan)
{
    // Nothing planned is a success, and it is decided before the scope is looked at. Past this
    // point a missing scope or repository answers false, because a settlement that is still there
    // must hold the invoice back.
    if (plan.settlementToRemove <= 0)
        co_return true;
    if (!scope)
        co_return false;
    const std::shared_ptr<const SettlementRepository> settlements
        = scope->read(featureServicesProvider).settlements;
    if (!settlements)
        co_return false;
    const ApiResult<Settle> removed = co_await settlements->remove(plan.settlementToRemove);
    co_return apiResultHasNoError(removed);
}

// Removes the invoice first and touches stock, tab and desk only after that succeeded, so a failed
// request leaves the local state as it was.
QCoro::Task<ApiResult<Order>> removePlannedOrder(ProviderContainer *scope, OrderRemovalPlan plan)
{
    QPointer<ProviderContainer> alive(scope);
    if (!plan.refusal.isEmpty() || !scope)
        co_return ApiResultFailure<Order>(plan.refusal, ActionType::DEL);
    const OrderRepository orders;
    ApiResult<Order> removed = co_await orders.remove(plan.order.id);
    if (!alive)
        co_return removed;
    // Marked before the failure is published, so that whoever reads the order results can tell a
    // failed deletion from a failed save.
    removed.actionType = ActionType::DEL;
    if (!apiResultHasNoError(removed)) {
        scope->notifier(orderResultProvider)->publish(removed);
        co_return removed;
    }
    // The invoice is passed as the old state with no new one, so its lines are only undone: a sale
    // of 36 base units gives 36 back. This needs the lines that planOrderRemoval loaded.
    co_await applyOrderStockDeltas(*scope, plan.order, std::nullopt);
    if (!alive)
        co_return removed;
    // Fetched after the last await, so no reference to the controller is held while the coroutine
    // is suspended.
    InvoiceController &controller = invoiceController(*scope);
    controller.closeInvoiceTab(plan.order.id);
    // The desk does not keep an invoice that is gone: one of its type takes its place.
    if (controller.order().id == plan.order.id)
        startSameTypeInvoice(*scope, controller.order());
    // Built from the planned order and not from the reply to the removal, so the published result
    // carries the whole invoice, lines included, whatever that reply holds.
    const ApiResult<Order> published = ApiResultData<Order>(plan.order, ActionType::DEL);
    scope->notifier(orderResultProvider)->publish(published);
    co_return published;
}

// The silent run of the three removing steps. Each one starts only when the one before it
// succeeded, which keeps the invoice in place while anything linked to it remains.
QCoro::Task<ApiResult<Order>> carryOutOrderRemoval(ProviderContainer *scope, OrderRemovalPlan plan)
{
    QPointer<ProviderContainer> alive(scope);
    if (!plan.refusal.isEmpty() || !scope)
        co_return ApiResultFailure<Order>(plan.refusal, ActionType::DEL);
    QCoro::Task<QString> linked = removeLinkedDocuments(scope, plan);
    const QString failed = co_await linked;
    if (!failed.isEmpty() || !alive)
        co_return ApiResultFailure<Order>(failed, ActionType::DEL);
    QCoro::Task<bool> settlement = removePlannedSettlement(scope, plan);
    if (!co_await settlement || !alive)
        co_return ApiResultFailure<Order>(haveRecPayText(), ActionType::DEL);
    // The last use of the plan, so it is moved; the two steps before had to get copies.
    QCoro::Task<ApiResult<Order>> order = removePlannedOrder(scope, std::move(plan));
    co_return co_await order;
}

// A refused plan needs no test here: carryOutOrderRemoval turns it into a failure that bears the
// refusal.
QCoro::Task<ApiResult<Order>> removeOrderById(ProviderContainer *scope, qint64 orderId)
{
    OrderRemovalPlan plan = co_await planOrderRemoval(scope, orderId);
    co_return co_await carryOutOrderRemoval(scope, std::move(plan));
}

// Not a coroutine itself: it returns the task of removeOrderById, which gets a pointer and an id,
// so nothing in that task refers to the order that dies on return.
QCoro::Task<ApiResult<Order>> removeOrderProvider(ProviderContainer &scope, Order order)
{
    return removeOrderById(&scope, order.id);
}

// Takes the steps one by one instead of calling carryOutOrderRemoval, because the question on
// linked money belongs between the plan and the first removal, and the wait dialog has to make
// room for it.
QCoro::Task<int> confirmAndDeleteOrder(QWidget *page, ProviderContainer *scope, qint64 orderId,
                                       bool goToHistory)
{
    // Page and scope can both go while a dialog is open. A lost page only changes where messages
    // appear; a lost scope ends the run.
    QPointer<QWidget> context(page);
    QPointer<ProviderContainer> alive(scope);
    const std::optional<int> sure = co_await showYesNoDialog(
        page, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    // Only an answer of 1 goes on; a dialog closed without an answer counts as no.
    if (sure.value_or(0) != 1 || !alive)
        co_return 0;
    WaitGuard wait {showWaitDialog(context)};
    OrderRemovalPlan plan = co_await planOrderRemoval(scope, orderId);
    if (!alive)
        co_return 0;
    // A refused plan skips the question and falls through to removeLinkedDocuments, which answers
    // the refusal without removing anything; it is then shown like any other failure.
    if (plan.refusal.isEmpty() && !plan.linked.isEmpty()) {
        // Closed first, so that the wait dialog does not stand in the way of the question.
        wait.handle.close();
        const Tr title = haveRecPayTitle();
        const std::optional<int> linked = co_await showChoiceDialog(
            context, title,
            Tr {u"وه رگرتن و پێدان"_s, u"دریافت و پرداخت"_s, u"Rec & Pay"_s}.str() + u' '
                + Tr {u" بسڕیتەوە ؟"_s, u"حذف گردد؟"_s, u"Are You Sure Delete ?"_s}.str(),
            {.yesNo = true});
        // Nothing has been removed up to here, so a no leaves the invoice and its money as they
        // were.
        if (linked.value_or(0) != 1 || !alive)
            co_return -1;
        // Outside the invoice form the question's title stays in view while its money goes.
        if (goToHistory)
            if (Messenger *messenger = context ? Messenger::of(context) : Messenger::app())
                messenger->showSnackBar(messageIcon(MessageIcon::Check), title, 4000, false,
                                        Messenger::Placement::ReplaceCurrent);
        // Stored in the same guard, so that the second wait dialog is closed on every later exit
        // too.
        wait.handle = showWaitDialog(context);
    }
    // Named: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<QString> linked = removeLinkedDocuments(scope, plan);
    const QString failed = co_await linked;
    if (!alive) {
        wait.handle.close();
        co_return 0;
    }
    if (!failed.isEmpty()) {
        wait.handle.close();
        showRemovalOutcome(context, ApiResultFailure<Order>(failed, ActionType::DEL), orderId);
        co_return 0;
    }
    QCoro::Task<bool> settlement = removePlannedSettlement(scope, plan);
    if (!co_await settlement || !alive) {
        wait.handle.close();
        if (Messenger *messenger = context ? Messenger::of(context) : Messenger::app())
            messenger->showSnackBar(messageIcon(MessageIcon::Error), haveRecPayText(), 4000, true,
                                    Messenger::Placement::ReplaceCurrent);
        co_return -1;
    }
    QCoro::Task<ApiResult<Order>> removal = removePlannedOrder(scope, std::move(plan));
    const ApiResult<Order> result = co_await removal;
    wait.handle.close();
    if (!alive)
        co_return 0;
    showRemovalOutcome(context, result, orderId);
    const bool removed = apiResultHasNoError(result);
    if (removed && goToHistory)
        setCurrentPage(*alive, u"history"_s);
    co_return removed ? 1 : 0;
}

// Only the type and the id are set, which is what a settlement is looked up by; the other fields
// keep their defaults.
Settle invoiceSettlementKey(const Order &order)
{
    Settle key;
    key.type = order.type;
    key.refID = order.id;
    return key;
}

void openInvoiceSettlement(ProviderContainer *scope, Router *router, const QWidget *context,
                           const Order &order)
{
    // A missing scope falls through to the route even on a wide window, since the pane cannot be
    // loaded without one.
    if (scope && isWideLayout(context)) {
        // The pane shows whatever settlement is being edited: this one once it is loaded.
        [](QPointer<ProviderContainer> in, Settle key) -> QCoro::Task<void> {
            // The lambda captures nothing. Pointer and key are parameters, so the coroutine holds
            // its own copies after the temporary lambda is gone; captures would dangle once it
            // suspends.
            QCoro::Task<ApiResult<Settle>> load = loadSettlementByRefAction(*in, key);
            co_await load;
        }(QPointer<ProviderContainer>(scope), invoiceSettlementKey(order));
        // The page is switched without waiting for the load, so the pane can be in view before the
        // settlement has arrived.
        setCurrentPage(*scope, u"settlement"_s, TransType::CashRec);
        return;
    }
    // The route loads the settlement by its reference before the screen shows it.
    if (router)
        pushRoute(*router, routes::settlement, SettleTarget(invoiceSettlementKey(order)));
}

} // namespace kv
