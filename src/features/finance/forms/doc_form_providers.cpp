/*
 * Runs the load, create, update and remove of a journal document as coroutines around a shared
 * holder. The holder is passed as a shared_ptr by value, so it lives through every wait even if
 * the form closes. An outcome is stamped with its action, then goes to the edit notifier if it
 * carries a document, and last to the result notifier, so a listener to the result already finds
 * the new document in the edit state. Refusals made before a repository call are only returned,
 * and neither notifier hears of them.
 */
#include "features/finance/forms/doc_form_providers.h"

#include "models/person_account.h"
#include "platform/log/logger.h"

#include <QCoroTimer>
#include <chrono>

using namespace Qt::StringLiterals;

namespace kv {

// The edit notifier starts from an empty Doc, not from the `doc` given; that one waits in its
// field until a call uses it.
DocFormProviders::DocFormProviders(qint64 id, std::optional<Doc> doc)
    : id(id)
    , doc(std::move(doc))
    , m_edit(std::make_unique<DocEditNotifier>(Doc()))
    , m_result(std::make_unique<DocResultNotifier>())
{
}

// The shared holder starts with id 0 and no document, so a screen has to fill those fields before
// it opens the form.
const Provider<std::shared_ptr<DocFormProviders>> docFormProvidersProvider(
    u"docFormProvidersProvider"_s, [](Ref) { return std::make_shared<DocFormProviders>(); });

namespace {

// Lets the build that asked finish before the notifiers change.
QCoro::Task<void> nextTurn()
{
    // A wait of zero still goes through the event loop, so the code after it runs in a later turn
    // and not inside the caller.
    QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
}

// Written to the log as well, because this failure is not published to the holder.
ApiResult<Doc> noRepository(ActionType action)
{
    logError(u"document form: no document repository is set"_s);
    return ApiResultFailure<Doc>(u"no document repository is set"_s, action);
}

// The outcome of a write: the customers and the edit notifier on success, the result always.
QCoro::Task<ApiResult<Doc>> finishWrite(DocCalls calls, std::shared_ptr<DocFormProviders> holder,
                                        ApiResult<Doc> result, ActionType action,
                                        bool refreshCustomers, bool removed)
{
    // Stamped before the check, so a failure also tells which action it belongs to.
    result.actionType = action;
    // A result without an error but also without data leaves the edit state alone, yet is still
    // published below.
    if (apiResultHasNoError(result) && result.data()) {
        if (refreshCustomers) {
            // Awaited before the notifiers change, so whoever hears of the write finds the
            // customers already refreshed.
            QCoro::Task<void> refresh = refreshCustomerAccounts(calls, *result.data(), removed);
            co_await refresh;
        }
        holder->edit().setState(*result.data());
    }
    holder->result().setResult(result);
    co_return result;
}

} // namespace

QCoro::Task<ApiResult<Doc>> docForForm(DocCalls calls, std::shared_ptr<DocFormProviders> holder)
{
    if (!calls.documents)
        co_return noRepository(ActionType::GET);
    QCoro::Task<ApiResult<Doc>> get = calls.documents->get(holder->id);
    ApiResult<Doc> result = co_await get;
    result.actionType = ActionType::GET;
    QCoro::Task<void> turn = nextTurn();
    co_await turn;
    if (apiResultHasNoError(result) && result.data())
        holder->edit().setState(*result.data());
    holder->result().setResult(result);
    co_return result;
}

QCoro::Task<ApiResult<Doc>> newDocForForm(std::shared_ptr<DocFormProviders> holder)
{
    // Copied before the wait, so a change to the holder's document meanwhile does not alter what
    // is published.
    const Doc doc = holder->doc ? *holder->doc : initDoc({.type = TransType::CashRecDoc});
    ApiResult<Doc> result = ApiResultData<Doc>(doc, ActionType::NEW);
    QCoro::Task<void> turn = nextTurn();
    co_await turn;
    holder->edit().setState(doc);
    holder->result().setResult(result);
    co_return result;
}

QCoro::Task<ApiResult<Doc>> createDocForForm(DocCalls calls,
                                             std::shared_ptr<DocFormProviders> holder)
{
    if (!calls.documents)
        co_return noRepository(ActionType::ADD);
    // Checked before the dereference below; the same guard stands in the update.
    if (!holder->doc)
        co_return ApiResultFailure<Doc>(u"no document to create"_s, ActionType::ADD);
    QCoro::Task<ApiResult<Doc>> create = calls.documents->create(*holder->doc);
    ApiResult<Doc> result = co_await create;
    QCoro::Task<ApiResult<Doc>> done
        = finishWrite(calls, holder, std::move(result), ActionType::ADD, true, false);
    co_return co_await done;
}

QCoro::Task<ApiResult<Doc>> updateDocForForm(DocCalls calls,
                                             std::shared_ptr<DocFormProviders> holder)
{
    if (!calls.documents)
        co_return noRepository(ActionType::UPDATE);
    if (!holder->doc)
        co_return ApiResultFailure<Doc>(u"no document to update"_s, ActionType::UPDATE);
    QCoro::Task<ApiResult<Doc>> update = calls.documents->update(*holder->doc);
    ApiResult<Doc> result = co_await update;
    QCoro::Task<ApiResult<Doc>> done
        = finishWrite(calls, holder, std::move(result), ActionType::UPDATE, true, false);
    co_return co_await done;
}

QCoro::Task<ApiResult<Doc>> removeDocForForm(DocCalls calls,
                                             std::shared_ptr<DocFormProviders> holder)
{
    if (!calls.documents)
        co_return noRepository(ActionType::DEL);
    // Removal needs only the id, so there is no check for a document in the holder.
    QCoro::Task<ApiResult<Doc>> remove = calls.documents->remove(holder->id);
    ApiResult<Doc> result = co_await remove;
    // The last flag marks a removal, which makes the refresh read the accounts again instead of
    // using those in the returned document.
    QCoro::Task<ApiResult<Doc>> done
        = finishWrite(calls, holder, std::move(result), ActionType::DEL, true, true);
    co_return co_await done;
}

QCoro::Task<void> refreshCustomerAccounts(DocCalls calls, Doc doc, bool removed)
{
    // The two sides are handled one after the other and independently; a side that is not a
    // person's is skipped.
    for (const Account &side : {doc.AccountFrom, doc.AccountTo}) {
        if (!isPersonAccountId(side.id))
            continue;
        Account account = side;
        // Without a reader set, a removal falls back to the account embedded in the document.
        if (removed && calls.accountById) {
            QCoro::Task<ApiResult<Account>> read = calls.accountById(side.id);
            const ApiResult<Account> again = co_await read;
            // A failed read skips this side only; the other one is still tried.
            if (!apiResultHasNoError(again) || !again.data())
                continue;
            account = *again.data();
        }
        // The call below needs a notifier to write to. The QPointer is null when none was given or
        // it has since been destroyed, and this throwaway then takes its place.
        CustomerResultNotifier scratch;
        CustomerResultNotifier *published = calls.customers ? calls.customers.data() : &scratch;
        refreshCustomerAccount(account, *published, calls.customerStore);
    }
}

} // namespace kv
