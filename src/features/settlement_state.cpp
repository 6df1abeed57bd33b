/*
 * Keeps the settlement being edited in one notifier of the scope, the last outcome of an action in
 * a second and the party's account in a third. A load fetches the header, puts it in place through
 * finishLoad, fills a header without lines from its reference's journal lines unless its type is
 * exempt, then fetches the party and publishes the outcome last. Create, update and removal share
 * one function, write. The functions that put results into the notifiers are coroutines, so they
 * hold a QPointer to the scope and test it after an await.
 */
#include "features/settlement_state.h"

#include "features/feature_pages.h"
#include "platform/log/logger.h"
#include "widgets/wait_dialog.h"

#include <QCoroTimer>
#include <QDialog>
#include <QPointer>
#include <chrono>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Settle freshHeader()
{
    return createSettle();
}

// Even a sleep of zero milliseconds ends through the event loop, so what follows it does not run
// inside the call that started the action. The actions wait here before they change the notifiers.
QCoro::Task<void> nextTurn()
{
    QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
}

// A plain amount of 0 with 250 reserved gives 250, and 100 with 250 reserved gives 100. A negative
// plain amount also gives way to the reserved one.
double effective(double plain, double reserved)
{
    return plain > 0 ? plain : reserved;
}

// The caller gets a failure marked with its own action. It goes back as the return value only and
// is not posted to the result notifier.
ApiResult<Settle> noRepository(ActionType action)
{
    logError(u"settlement actions: no settlement repository is set"_s);
    return ApiResultFailure<Settle>(u"no settlement repository is set"_s, action);
}

} // namespace

SettlementNotifier::SettlementNotifier()
    : Notifier<Settle>(freshHeader())
{
}

// Answers a copy, so a change to it reaches the header only through updateSettleItem.
std::optional<SettleItem> SettlementNotifier::findSettleItemOfTrans(qint64 transId) const
{
    for (const SettleItem &item : state().items)
        if (item.trans.id == transId)
            return item;
    return std::nullopt;
}

SettleItem settleItemFromTrans(const Trans &line, qint64 row, qint64 headerId, qint64 id)
{
    SettleItem item;
    item.id = id;
    item.row = row;
    item.docRef = headerId;
    item.statusRef = 0;
    item.debtor = effective(line.debtor, line.debtorReserved);
    item.creditor = effective(line.creditor, line.creditorReserved);
    // The journal line is held both as an id and as a whole copy. The searches in the header go by
    // trans.id, so the two must stay of the same line.
    item.transactionRef = line.id;
    item.trans = line;
    return item;
}

void SettlementNotifier::addTransToSettlement(const QList<Trans> &lines)
{
    for (const Trans &line : lines) {
        // The state is searched again for each line, because the pass before may have published a
        // header with one more item. A journal line that comes twice in the list is therefore
        // added once and then updated.
        const std::optional<SettleItem> existing = findSettleItemOfTrans(line.id);
        if (!existing) {
            Settle next = state();
            // With two items held the new one gets row 3. Its header reference is 0 while the
            // header is unsaved.
            next.items.append(settleItemFromTrans(line, next.items.size() + 1, next.id, 0));
            publish(std::move(next));
            continue;
        }
        SettleItem changed = *existing;
        changed.debtor = line.debtor;
        changed.creditor = line.creditor;
        changed.trans = line;
        updateSettleItem(changed);
    }
}

// When no item embeds the same journal line, the items stay as they are, yet the header is still
// published.
void SettlementNotifier::updateSettleItem(const SettleItem &item)
{
    Settle next = state();
    SettleItem copy = item;
    copy.row = next.items.size() + 1;
    copy.docRef = next.id;
    // Unsaved lines all carry id 0: the line is the one of the same journal line.
    for (SettleItem &line : next.items) {
        if (line.trans.id == copy.trans.id) {
            line = copy;
            break;
        }
    }
    publish(next);
    refreshSettlementState();
}

void SettlementNotifier::removeSettleItem(qint64 transId)
{
    Settle next = state();
    // remove_if moves the kept items to the front in their order and erase cuts off the rest. The
    // kept items are not given new row numbers.
    next.items.erase(std::remove_if(next.items.begin(), next.items.end(),
                                    [transId](const SettleItem &i) { return i.trans.id == transId; }),
                     next.items.end());
    publish(std::move(next));
}

QList<SettleItem> settleItemsFromTrans(Settle &header, const QList<Trans> &lines)
{
    QList<SettleItem> made;
    for (const Trans &line : lines) {
        // The header grows within this loop, so a journal line that comes twice in the list is
        // caught here the second time.
        const bool held = std::any_of(header.items.cbegin(), header.items.cend(),
                                      [&](const SettleItem &i) { return i.trans.id == line.id; });
        if (held)
            continue;
        // On an unsaved header with two items, a line of document 40 becomes an item with row 3
        // and id 40. On a stored header the item's id is 0.
        const SettleItem item = settleItemFromTrans(line, header.items.size() + 1, header.id,
                                                    header.id == 0 ? line.docRef : 0);
        made.append(item);
        header.items.append(item);
    }
    return made;
}

// Starts as a success around a fresh header, so a reader finds a value before the first action has
// ended.
SettlementResultNotifier::SettlementResultNotifier()
    : Notifier<ApiResult<Settle>>(ApiResultData<Settle>(freshHeader()))
{
}

const NotifierProvider<SettlementNotifier> currentSettlementProvider(u"currentSettlement"_s);
const NotifierProvider<SettlementResultNotifier> currentSettlementResultProvider(
    u"currentSettlementResult"_s);
const NotifierProvider<SelectedAccountNotifier> selectedPartyAccountProvider(
    u"selectedPartyAccount"_s);

namespace {

void fillLineCalls(SettlementCalls &calls)
{
    calls.sourceLines = [](TransType kind, qint64 refID) -> QCoro::Task<ApiResult<QList<Trans>>> {
        TransListFilter filter;
        filter.typerefs = {kind};
        filter.idRef = refID;
        // The coding limits are cleared so that none of them narrows the list beyond type and
        // reference.
        filter.codingRef.reset();
        filter.codingRefNot.reset();
        filter.codingRefNots.clear();
        QCoro::Task<ApiResult<QList<Trans>>> list = TransRepository().list(filter);
        co_return co_await list;
    };
    calls.accountById = [](qint64 id) -> QCoro::Task<ApiResult<Account>> {
        QCoro::Task<ApiResult<Account>> get = AccountRepository().get(id);
        co_return co_await get;
    };
}

} // namespace

SettlementCalls settlementCalls(ProviderContainer &scope)
{
    SettlementCalls calls;
    calls.settlements = scope.read(featureServicesProvider).settlements;
    fillLineCalls(calls);
    return calls;
}

// The actions take their calls from this provider through callsOf, so replacing it redirects them
// all at once.
const Provider<SettlementCalls> settlementCallsProvider(
    u"settlementCallsProvider"_s, [](Ref ref) {
        SettlementCalls calls;
        calls.settlements = ref.read(featureServicesProvider).settlements;
        fillLineCalls(calls);
        return calls;
    });

namespace {

SettlementCalls callsOf(ProviderContainer &scope)
{
    return scope.read(settlementCallsProvider);
}

void publishResult(ProviderContainer &scope, const ApiResult<Settle> &result)
{
    scope.notifier(currentSettlementResultProvider)->setResult(result);
}

} // namespace

QCoro::Task<ApiResult<Settle>> newSettlementAction(ProviderContainer &scope,
                                                   std::optional<Settle> key)
{
    QPointer<ProviderContainer> alive(&scope);
    Settle header = key.value_or(createSettle({.type = TransType::Settlement}));
    // Built before the delay, so the caller gets the header back even when the scope goes in the
    // meantime.
    ApiResult<Settle> result = ApiResultData<Settle>(header, ActionType::NON);
    QCoro::Task<void> turn = nextTurn();
    co_await turn;
    if (!alive)
        co_return result;
    scope.notifier(currentSettlementProvider)->set(header);
    // Without this the party of the settlement edited before would stay beside the new header.
    scope.notifier(selectedPartyAccountProvider)->set(createAccount());
    co_return result;
}

QCoro::Task<void> loadSettlementSourceLines(ProviderContainer &scope, Settle settle)
{
    QPointer<ProviderContainer> alive(&scope);
    const SettlementCalls calls = callsOf(scope);
    // Stays empty when the read fails. The header is then set as it was loaded, with no line
    // added.
    QList<Trans> lines;
    if (calls.sourceLines) {
        QCoro::Task<ApiResult<QList<Trans>>> read = calls.sourceLines(settle.type, settle.refID);
        const ApiResult<QList<Trans>> got = co_await read;
        if (apiResultHasNoError(got) && got.data())
            lines = *got.data();
    }
    if (!alive)
        co_return;
    // Kept apart because the header's own party may be filled in next. With lines of accounts 12
    // and 15, a header with party 15 takes the second line. One with party 0 gets party 12 and, as
    // no line has account 0, falls back to the first line.
    const qint64 partyAsLoaded = settle.accountFromRef;
    Settle current = settle;
    if (settle.accountFromRef == 0 && !lines.isEmpty())
        current.accountFromRef = lines.first().accountRef;
    SettlementNotifier *notifier = scope.notifier(currentSettlementProvider);
    // The header has to be set before the line is added: addTransToSettlement works on the
    // notifier's state, and a later set would drop the item again.
    notifier->set(current);
    std::optional<Trans> source;
    for (const Trans &line : lines)
        if (line.accountRef == partyAsLoaded) {
            source = line;
            break;
        }
    if (!source && !lines.isEmpty())
        source = lines.first();
    if (source)
        notifier->addTransToSettlement({*source});
}

QCoro::Task<ApiResult<Account>> settlementPartyAccount(ProviderContainer &scope)
{
    QPointer<ProviderContainer> alive(&scope);
    const qint64 id = scope.read(currentSettlementProvider).accountFromRef;
    // Without a party no request is made: the account is cleared and the answer is a failure,
    // which here means only that there is nothing to load.
    if (id <= 0) {
        QCoro::Task<void> turn = nextTurn();
        co_await turn;
        if (alive)
            scope.notifier(selectedPartyAccountProvider)->set(createAccount());
        co_return ApiResultFailure<Account>(QString());
    }
    const SettlementCalls calls = callsOf(scope);
    QCoro::Task<ApiResult<Account>> get = calls.accountById(id);
    ApiResult<Account> result = co_await get;
    // The party held before stays when the read fails. It is logged here because
    // applyLoadedSettlement drops the answer.
    if (!apiResultHasNoError(result) || !result.data()) {
        logError(u"faild account load"_s);
        co_return result;
    }
    QCoro::Task<void> turn = nextTurn();
    co_await turn;
    if (alive)
        scope.notifier(selectedPartyAccountProvider)->set(*result.data());
    co_return result;
}

QCoro::Task<void> applyLoadedSettlement(ProviderContainer &scope, ApiResult<Settle> loaded)
{
    // A failed load ends here, so the header and the party held before stay in place.
    if (!apiResultHasNoError(loaded) || !loaded.data())
        co_return;
    QPointer<ProviderContainer> alive(&scope);
    const Settle settle = *loaded.data();
    const TransType kind = settle.type;
    if (kind == TransType::Transfer || kind == TransType::Capitals
        || kind == TransType::Instalment || !settle.items.isEmpty()) {
        scope.notifier(currentSettlementProvider)->set(settle);
    } else {
        QCoro::Task<void> sources = loadSettlementSourceLines(scope, settle);
        co_await sources;
    }
    if (!alive)
        co_return;
    // The party is looked up from the notifier's header, not from the loaded copy, because
    // loadSettlementSourceLines may just have filled in its accountFromRef.
    QCoro::Task<ApiResult<Account>> party = settlementPartyAccount(scope);
    co_await party;
}

namespace {

QCoro::Task<ApiResult<Settle>> finishLoad(ProviderContainer &scope, ApiResult<Settle> result)
{
    QPointer<ProviderContainer> alive(&scope);
    result.actionType = ActionType::GET;
    QCoro::Task<void> turn = nextTurn();
    co_await turn;
    if (!alive)
        co_return result;
    QCoro::Task<void> apply = applyLoadedSettlement(scope, result);
    co_await apply;
    // Published after the header and the party were dealt with, so a listener to the outcome finds
    // them in the notifiers. A failed load is published too.
    if (alive)
        publishResult(scope, result);
    co_return result;
}

} // namespace

QCoro::Task<ApiResult<Settle>> loadSettlementAction(ProviderContainer &scope, qint64 id)
{
    const SettlementCalls calls = callsOf(scope);
    if (!calls.settlements)
        co_return noRepository(ActionType::GET);
    QCoro::Task<ApiResult<Settle>> get = calls.settlements->get(id);
    ApiResult<Settle> result = co_await get;
    QCoro::Task<ApiResult<Settle>> done = finishLoad(scope, std::move(result));
    co_return co_await done;
}

QCoro::Task<ApiResult<Settle>> loadSettlementByRefAction(ProviderContainer &scope, Settle key)
{
    const SettlementCalls calls = callsOf(scope);
    if (!calls.settlements)
        co_return noRepository(ActionType::GET);
    QCoro::Task<ApiResult<Settle>> get = calls.settlements->getByRef(key.type, key.refID);
    ApiResult<Settle> result = co_await get;
    QCoro::Task<ApiResult<Settle>> done = finishLoad(scope, std::move(result));
    co_return co_await done;
}

namespace {

QCoro::Task<ApiResult<Settle>> write(ProviderContainer &scope, Settle settle, ActionType action,
                                     bool publish)
{
    QPointer<ProviderContainer> alive(&scope);
    const SettlementCalls calls = callsOf(scope);
    if (!calls.settlements)
        co_return noRepository(action);
    // Only the chosen branch runs, so the header is moved at most once, and a removal reads
    // nothing but its id.
    QCoro::Task<ApiResult<Settle>> call = action == ActionType::ADD
        ? calls.settlements->create(std::move(settle))
        : action == ActionType::DEL ? calls.settlements->remove(settle.id)
                                    : calls.settlements->update(std::move(settle));
    ApiResult<Settle> result = co_await call;
    result.actionType = action;
    if (!alive || !publish)
        co_return result;
    // The header the repository answered replaces the edited one before the outcome is published.
    // After a failed write the edited one stays, with the changes made to it.
    if (action != ActionType::DEL && apiResultHasNoError(result) && result.data())
        scope.notifier(currentSettlementProvider)->set(*result.data());
    publishResult(scope, result);
    co_return result;
}

} // namespace

QCoro::Task<ApiResult<Settle>> createSettlementAction(ProviderContainer &scope, Settle settle)
{
    return write(scope, std::move(settle), ActionType::ADD, true);
}

QCoro::Task<ApiResult<Settle>> updateSettlementAction(ProviderContainer &scope, Settle settle)
{
    return write(scope, std::move(settle), ActionType::UPDATE, true);
}

QCoro::Task<ApiResult<Settle>> updateSettlementQuietAction(ProviderContainer &scope, Settle settle)
{
    return write(scope, std::move(settle), ActionType::UPDATE, false);
}

QCoro::Task<ApiResult<Settle>> removeSettlementAction(ProviderContainer &scope, qint64 id)
{
    // For a removal write reads only the id, so the other fields keep their defaults.
    Settle key;
    key.id = id;
    return write(scope, key, ActionType::DEL, true);
}

QCoro::Task<bool> saveSettlementIfStored(QWidget *context, ProviderContainer &scope)
{
    const Settle header = scope.read(currentSettlementProvider);
    if (header.id <= 0)
        co_return false;
    WaitDialogHandle wait = showWaitDialog(context);
    QCoro::Task<ApiResult<Settle>> update = updateSettlementAction(scope, header);
    co_await update;
    wait.close();
    // True says that an update was sent, not that it was accepted. Its outcome reaches the
    // watchers through the result notifier.
    co_return true;
}

} // namespace kv
