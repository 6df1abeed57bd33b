#pragma once

// The settlement being edited, shared by the settlement screen, its lines panel, the party card,
// the distribution lines and the money forms on those screens: the header with its lines, the
// last outcome of an action on it, and the party whose lines they are. The actions load, make,
// save and remove a header through the run's settlement repository (its offline roads are the
// repository's own) and publish their outcome.

#include "api/accounting_repositories.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/settle.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <functional>

class QWidget;

namespace kv {

// The header being edited. A line is found through the id of its embedded journal line.
class SettlementNotifier : public Notifier<Settle>
{
public:
    SettlementNotifier();

    // Replaces the header; an equal one tells nobody.
    void set(Settle settle) { setState(std::move(settle)); }
    // The same header published again, so that the watchers rebuild after a change.
    void refreshSettlementState() { publish(state()); }

    std::optional<SettleItem> findSettleItemOfTrans(qint64 transId) const;
    // One line per journal line: a new one (id 0, the next row, the effective amounts), or the
    // existing one with the line's plain amounts.
    void addTransToSettlement(const QList<Trans> &lines);
    // Replaces the line of the same journal line (its id) with a copy on the next row.
    void updateSettleItem(const SettleItem &item);
    // Removes every line of that journal line, and publishes the header again in any case.
    void removeSettleItem(qint64 transId);
};

// Appends to the header the lines of the journal lines it does not hold yet and answers
// them; on an unsaved header a line takes its document's id as its own. Notifies nobody.
QList<SettleItem> settleItemsFromTrans(Settle &header, const QList<Trans> &lines);
// The effective amounts of a journal line: the plain amount when above 0, else the reserved.
SettleItem settleItemFromTrans(const Trans &line, qint64 row, qint64 headerId, qint64 id);

// Every outcome is an event.
class SettlementResultNotifier : public Notifier<ApiResult<Settle>>
{
public:
    SettlementResultNotifier();
    void setResult(ApiResult<Settle> result) { publish(std::move(result)); }
};

class SelectedAccountNotifier : public Notifier<Account>
{
public:
    void set(Account account) { setState(std::move(account)); }
};

extern const NotifierProvider<SettlementNotifier> currentSettlementProvider;
extern const NotifierProvider<SettlementResultNotifier> currentSettlementResultProvider;
extern const NotifierProvider<SelectedAccountNotifier> selectedPartyAccountProvider;

// Where the actions read and write; the run's settlement repository and the journal lines of a
// reference document (through the line repository) unless a test sets others.
struct SettlementCalls
{
    std::shared_ptr<const SettlementRepository> settlements;
    std::function<QCoro::Task<ApiResult<QList<Trans>>>(TransType kind, qint64 refID)> sourceLines;
    std::function<QCoro::Task<ApiResult<Account>>(qint64 id)> accountById;
};
SettlementCalls settlementCalls(ProviderContainer &scope);
// The calls the actions use: settlementCalls of the scope.
extern const Provider<SettlementCalls> settlementCallsProvider;

// The key, or a free settlement (Settlement), as NON; after a zero-length delay it becomes the
// edited header and the party is cleared. Not published.
QCoro::Task<ApiResult<Settle>> newSettlementAction(ProviderContainer &scope,
                                                   std::optional<Settle> key = std::nullopt);
// By id or by the header's reference, marked GET, applied after a zero-length delay, then
// published.
QCoro::Task<ApiResult<Settle>> loadSettlementAction(ProviderContainer &scope, qint64 id);
QCoro::Task<ApiResult<Settle>> loadSettlementByRefAction(ProviderContainer &scope, Settle key);
// Create (ADD) or update (UPDATE): the stored header becomes the edited one; published.
QCoro::Task<ApiResult<Settle>> createSettlementAction(ProviderContainer &scope, Settle settle);
QCoro::Task<ApiResult<Settle>> updateSettlementAction(ProviderContainer &scope, Settle settle);
// The update alone: nothing held changes, nothing is published.
QCoro::Task<ApiResult<Settle>> updateSettlementQuietAction(ProviderContainer &scope, Settle settle);
// Removal by id (DEL); the edited header stays; published.
QCoro::Task<ApiResult<Settle>> removeSettlementAction(ProviderContainer &scope, qint64 id);

// After a load: a transfer, capital or instalment header, or one with lines, as loaded; any
// other through its reference's lines. Then the party from the header's accountFromRef.
QCoro::Task<void> applyLoadedSettlement(ProviderContainer &scope, ApiResult<Settle> loaded);
QCoro::Task<void> loadSettlementSourceLines(ProviderContainer &scope, Settle settle);
// The party of the edited header: the account of its accountFromRef, or an empty account.
QCoro::Task<ApiResult<Account>> settlementPartyAccount(ProviderContainer &scope);

// Saves the edited header behind the wait dialog when it is stored; an unsaved one is left
// alone (false).
QCoro::Task<bool> saveSettlementIfStored(QWidget *context, ProviderContainer &scope);

} // namespace kv
