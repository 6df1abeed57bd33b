#pragma once

// The holder through which screens hand a journal document to a document form, and the calls
// keyed by it: load, new, create, update and remove. Each call stamps its outcome with its
// action, puts a stored document into the holder's edit notifier (only on success) and
// publishes the outcome to the holder's result notifier (always). Several forms can be open
// at once, each with its own holder; the process-wide one is the "doc" route's.

#include "api/accounting_repositories.h"
#include "api/customer_repository.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

namespace kv {

using DocEditNotifier = Notifier<Doc>;

// Every outcome is an event: an equal one is told again (two saves, two notices).
class DocResultNotifier : public Notifier<ApiResult<Doc>>
{
public:
    DocResultNotifier()
        : Notifier<ApiResult<Doc>>(ApiResultData<Doc>(Doc()))
    {
    }
    void setResult(ApiResult<Doc> result) { publish(std::move(result)); }
};

class DocFormProviders
{
public:
    DocFormProviders(qint64 id = 0, std::optional<Doc> doc = std::nullopt);

    qint64 id = 0;
    std::optional<Doc> doc;

    DocEditNotifier &edit() const { return *m_edit; }
    DocResultNotifier &result() const { return *m_result; }

private:
    std::unique_ptr<DocEditNotifier> m_edit;
    std::unique_ptr<DocResultNotifier> m_result;
};

// The process-wide holder of the "doc" route and the settlement screen's document page.
extern const Provider<std::shared_ptr<DocFormProviders>> docFormProvidersProvider;

// The calls the holder's form makes; `documents` is the run's document repository and
// `customers` the notifier the refreshed customers are published to (none: not published).
struct DocCalls
{
    std::shared_ptr<const DocRepository> documents;
    QPointer<CustomerResultNotifier> customers;
    CustomersLocalService customerStore;
    // The account re-read after a removal; the account repository unless a test sets it.
    std::function<QCoro::Task<ApiResult<Account>>(qint64 id)> accountById;
};

// The load of the holder's id, marked GET; after a zero-length delay the edit notifier takes
// a loaded document; the result notifier the result, whatever it holds.
QCoro::Task<ApiResult<Doc>> docForForm(DocCalls calls, std::shared_ptr<DocFormProviders> holder);
// The holder's document, or a new CashRecDoc, marked NEW; published the same way.
QCoro::Task<ApiResult<Doc>> newDocForForm(std::shared_ptr<DocFormProviders> holder);
// The holder's document created (ADD) or updated (UPDATE); removal by the holder's id (DEL).
// On success the customers behind its person sides are brought up to date and the edit
// notifier takes the stored document.
QCoro::Task<ApiResult<Doc>> createDocForForm(DocCalls calls,
                                             std::shared_ptr<DocFormProviders> holder);
QCoro::Task<ApiResult<Doc>> updateDocForForm(DocCalls calls,
                                             std::shared_ptr<DocFormProviders> holder);
QCoro::Task<ApiResult<Doc>> removeDocForForm(DocCalls calls,
                                             std::shared_ptr<DocFormProviders> holder);

// For the from and the to account that are a person's: the account embedded in the document,
// or, after a removal, the account read again by its id; then the local customer takes it.
QCoro::Task<void> refreshCustomerAccounts(DocCalls calls, Doc doc, bool removed);

} // namespace kv
