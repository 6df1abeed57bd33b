/*
 * Defines the providers that screens share for filters, selections, form outcomes and
 * repositories, with the loads and removals that feed them. A load awaits a repository, checks
 * that the scope still lives and puts the answer into a notifier, while the caller gets the same
 * answer back. removeLineDocument joins the removals: it takes the document's id from a journal
 * line, calls the remover for the line's type and posts one outcome to transResultProvider.
 * Journal documents go through docRemoveProvider, which holds one removal per id, and
 * removeDocumentById starts no second one while the first is running.
 */
#include "features/shared_providers.h"

#include "api/error_decoding.h"
#include "api/local_record_stores.h"
#include "api/order_repository.h"
#include "features/invoices/core/order_removal.h"
#include "features/navigation.h"
#include "features/screen_states.h"
#include "models/user.h"
#include "platform/log/logger.h"

#include <QCoroSignal>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Wraps the value as a success, so that a watcher finds usable data, such as an empty list, before
// the first load has answered.
template<typename T> std::unique_ptr<Notifier<ApiResult<T>>> startingWith(T value)
{
    return std::make_unique<Notifier<ApiResult<T>>>(ApiResultData<T>(std::move(value)));
}

} // namespace

const StateProvider<int> openInvoiceLinesProvider(u"openInvoiceLinesProvider"_s,
                                                  [](Ref) { return 0; });

// Filters of the same type still have a provider each, so a change to the bank filter leaves the
// currency filter alone.
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> itemGroupFilterProvider(
    u"itemGroupFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> codingFilterProvider(
    u"codingFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> bankFilterProvider(
    u"bankFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> currencyFilterProvider(
    u"currencyFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> placeFilterProvider(
    u"placeFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> profileFilterProvider(
    u"profileFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> chatFilterProvider(
    u"chatFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ProductListFilter>> categoryItemFilterProvider(
    u"categoryItemFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productGroupFilterProvider(
    u"productGroupFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productFilterProvider(
    u"productFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<CustomerListFilter>> customerFilterProvider(
    u"customerFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<TrackingFilter>> trackingFilterProvider(
    u"trackingFilterProvider"_s);
const ChangeNotifierProvider<FilterHolder<CardexFilter>> cardexFilterProvider(
    u"cardexFilterProvider"_s);

const ChangeNotifierProvider<SmsSettingsHolder> smsSettingsProvider(u"smsSettingsProvider"_s);

const NotifierProvider<CustomerResultNotifier> customerResultProvider(
    u"customerResultProvider"_s, [](Ref) { return startingWith(Customer()); });
const NotifierProvider<AccountListNotifier> accountListNotifierProvider(
    u"accountListNotifierProvider"_s, [](Ref) { return startingWith(QList<Account>()); });
const NotifierProvider<TransListNotifier> transListNotifierProvider(
    u"transListNotifierProvider"_s, [](Ref) { return startingWith(QList<Trans>()); });
const NotifierProvider<SelectedCustomerNotifier> selectedCustomerProvider(
    u"selectedCustomerProvider"_s);
const NotifierProvider<CustomerFormController> customerFormProvider(u"customerFormProvider"_s);
// The creation time is taken when this start value is built, not when the chat is sent.
const NotifierProvider<ChatEditNotifier> chatEditProvider(u"chatEditProvider"_s, [](Ref) {
    Chat chat;
    chat.createdAt = DateTime::currentDateTime();
    return startingWith(chat);
});
const NotifierProvider<ChatNotifier> chatProvider(u"chatProvider"_s);
const NotifierProvider<TransResultNotifier> transResultProvider(
    u"transResultProvider"_s, [](Ref) { return startingWith(Trans()); });
// The cash, in-out and cheque statuses receive the outcome of a removal through postRemoval.
const NotifierProvider<Notifier<ApiResult<Cash>>> cashStatusProvider(u"cashStatusProvider"_s);
const NotifierProvider<Notifier<ApiResult<InOut>>> inOutStatusProvider(u"inOutStatusProvider"_s);
const NotifierProvider<InstalmentResultNotifier> instalmentResultProvider(u"instalmentResultProvider"_s);
const NotifierProvider<Notifier<ApiResult<ChequePay>>> chequePayStatusProvider(
    u"chequePayStatusProvider"_s);
const NotifierProvider<Notifier<ApiResult<ChequeRec>>> chequeRecStatusProvider(
    u"chequeRecStatusProvider"_s);

const Provider<SettingRepository> settingRepositoryProvider(
    u"settingRepositoryProvider"_s, [](Ref) { return SettingRepository(); });
const Provider<TrackingRepository> trackingRepositoryProvider(
    u"trackingRepositoryProvider"_s, [](Ref) { return TrackingRepository(); });
const Provider<AccessRepository> accessRepositoryProvider(
    u"accessRepositoryProvider"_s, [](Ref) { return AccessRepository(); });
const Provider<ChatRemoteSource> chatRemoteSourceProvider(
    u"chatRemoteSourceProvider"_s, [](Ref) { return ChatRemoteSource(); });
const Provider<CustomersLocalService> customerLocalServiceProvider(
    u"customerLocalServiceProvider"_s, [](Ref) { return CustomersLocalService(); });

// The loads below watch the scope itself, not one of its notifiers: a scope goes at once, a
// notifier it owned only when its loop runs again, and an answer may come in between.
QCoro::Task<ApiResult<QList<Account>>> loadAccountList(ProviderContainer &scope,
                                                       AccountListFilter filter)
{
    // The scope is a reference and may be destroyed during the await. The pointer turns null then,
    // and the answer goes to the caller alone.
    const QPointer<ProviderContainer> alive(&scope);
    ApiResult<QList<Account>> result = co_await AccountRepository().list(filter);
    // A failed load leaves the list held before in place. The caller learns of the failure from
    // the returned result.
    if (alive && isSuccess(result))
        scope.notifier(accountListNotifierProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<QList<Trans>>> loadTransList(ProviderContainer &scope,
                                                   TransListFilter filter)
{
    const QPointer<ProviderContainer> alive(&scope);
    ApiResult<QList<Trans>> result = co_await TransRepository().list(filter);
    // The same rule as for the accounts: only a success replaces the lines held, so a failure does
    // not empty the list.
    if (alive && isSuccess(result))
        scope.notifier(transListNotifierProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<Account>> loadAccountById(qint64 id)
{
    co_return co_await AccountRepository().get(id);
}

QCoro::Task<ApiResult<Customer>> fetchCustomer(ProviderContainer &scope, qint64 id)
{
    const QPointer<ProviderContainer> alive(&scope);
    ApiResult<Customer> result = co_await CustomerRepository().repoGetCustomer(id);
    result.actionType = ActionType::GET;
    if (!alive)
        co_return result;
    // The customer is selected before the result is posted, so a watcher of the result already
    // finds the new selection. After a failure the old selection stays, but the result is posted
    // all the same.
    if (isSuccess(result) && result.data())
        scope.notifier(selectedCustomerProvider)->set(*result.data());
    scope.notifier(customerResultProvider)->setState(result);
    co_return result;
}

QCoro::Task<ApiResult<Customer>> fetchCurrentUserCustomer(ProviderContainer &scope, qint64 id)
{
    const QPointer<ProviderContainer> alive(&scope);
    ApiResult<Customer> result = co_await CustomerRepository().repoGetCustomer(id);
    // The user may have changed meanwhile (a sign-out, another sign-in).
    if (alive && isSuccess(result) && result.data() && currentUser().customerId == id) {
        // The user is copied, given the loaded customer and set again as a whole, since the change
        // has to go through setCurrentUser. The form gets the same customer.
        Profile user = currentUser();
        user.customer = *result.data();
        setCurrentUser(user);
        scope.notifier(customerFormProvider)->setState(*result.data());
    }
    co_return result;
}

QCoro::Task<void> loadSelectedCustomerAccounts(ProviderContainer &scope)
{
    const QPointer<ProviderContainer> alive(&scope);
    // Emptied first because loadAccountList keeps the old list on a failure. Otherwise the
    // accounts of the customer selected before could stay in view.
    scope.notifier(accountListNotifierProvider)
        ->setState(ApiResultData<QList<Account>>(QList<Account>()));
    // The id is read once, before the first await, so the accounts and the lines are asked for the
    // same customer even if the selection changes in between.
    const qint64 customerId = scope.notifier(selectedCustomerProvider)->state().id;
    if (customerId > 0) {
        AccountListFilter accounts;
        applyAccountFilterType(accounts, customerId);
        co_await loadAccountList(scope, accounts);
        if (!alive)
            co_return;
    }
    // The lines are loaded even when no customer is selected, then with 0 as the customer. The
    // accounts are not asked for in that case.
    TransListFilter lines;
    setTransListFilterKind(lines, TransType::CustomerAccountFirstBalance,
                           customerId > 0 ? customerId : 0);
    co_await loadTransList(scope, lines);
}

QCoro::Task<ApiResult<Chat>> createChat(ProviderContainer &scope, Chat chat)
{
    const QPointer<ProviderContainer> alive(&scope);
    // The source is copied into the coroutine, so the call does not depend on the scope while it
    // runs.
    const ChatRemoteSource source = scope.read(chatRemoteSourceProvider);
    ApiResult<Chat> result = co_await source.create(std::move(chat));
    if (!alive)
        co_return result;
    // Only an accepted chat becomes the current one. The edit state takes the result either way,
    // so the form also sees a failure.
    if (isSuccess(result) && result.data())
        scope.notifier(chatProvider)->setState(*result.data());
    scope.notifier(chatEditProvider)->setState(result);
    co_return result;
}

QString notImplementedText()
{
    return u" not impelement "_s;
}

// For these types the document to remove is the one in the line's docRef. The other removable
// types name theirs in idRef.
bool isJournalDocKind(TransType kind)
{
    using T = TransType;
    switch (kind) {
    case T::Transfer:
    case T::Capitals:
    case T::Deduction:
    case T::Addition:
    case T::CashRecDoc:
    case T::CashPayDoc:
    case T::FishRecDoc:
    case T::FishPayDoc:
    case T::CardRecDoc:
    case T::CardPayDoc:
        return true;
    default:
        return false;
    }
}

namespace {
bool isCashKind(TransType kind)
{
    return kind == TransType::CashPay || kind == TransType::CashRec;
}
bool isInOutKind(TransType kind)
{
    return kind == TransType::Income || kind == TransType::Outgo;
}
bool isChequeKind(TransType kind)
{
    return kind == TransType::ChequeRec || kind == TransType::ChequePay;
}

// Only success or the error message is carried over. The line inside is empty, because
// removeLineDocument builds the posted result around the line it was given.
template<typename T> ApiResult<Trans> asLineResult(const ApiResult<T> &result)
{
    if (apiResultHasNoError(result))
        return ApiResultData<Trans>();
    return ApiResultFailure<Trans>(errorMessageOf(result));
}

// Marked DEL (unless keepAction) and posted to the form's status, when the scope still lives.
template<typename T, typename P>
ApiResult<T> postRemoval(QPointer<ProviderContainer> scope, const P &status, ApiResult<T> result,
                         bool keepAction = false)
{
    if (!keepAction)
        result.actionType = ActionType::DEL;
    // publish and not setState, so that two equal outcomes in a row, such as the same error twice,
    // are both told to the watchers.
    if (scope)
        scope->notifier(status)->publish(result);
    return result;
}

// A record the repository removes by the record it is given, of which only the id counts.
template<typename R, typename Repository, typename P>
QCoro::Task<ApiResult<R>> removeRecordById(ProviderContainer &scope, qint64 id, const P &status)
{
    QPointer<ProviderContainer> alive(&scope);
    R record;
    record.id = id;
    ApiResult<R> result = co_await Repository().remove(record);
    co_return postRemoval(alive, status, std::move(result));
}
} // namespace

// With docRef 7 and idRef 3, a CashRecDoc line gives 7 and a ChequeRec line gives 3. A type
// outside these groups gives none, which removeLineDocument answers with the not-implemented text.
std::optional<qint64> removedDocumentId(const Trans &line)
{
    if (isJournalDocKind(line.type))
        return line.docRef;
    if (isTradeKind(line.type) || isCashKind(line.type) || isInOutKind(line.type)
        || isChequeKind(line.type))
        return line.idRef;
    return std::nullopt;
}

// Opens nothing itself: it posts the line marked GET, and a watcher of transResultProvider acts on
// it. A type without a route is posted with an error text instead, so the user's request still
// gets an answer.
ApiResult<Trans> openLineDocument(ProviderContainer &scope, const Trans &line, SourceType tag)
{
    const ApiResult<Trans> posted = documentRouteByType(line.type)
        ? ApiResult<Trans>(line, std::nullopt, std::nullopt, ActionType::GET, tag)
        : ApiResult<Trans>(line, std::nullopt, notImplementedText(), ActionType::GET, tag);
    scope.notifier(transResultProvider)->publish(posted);
    return posted;
}

QCoro::Task<ApiResult<ChequePay>> removeChequePay(ProviderContainer &scope, qint64 id)
{
    return removeRecordById<ChequePay, ChequePayRepository>(scope, id, chequePayStatusProvider);
}

QCoro::Task<ApiResult<ChequeRec>> removeChequeRec(ProviderContainer &scope, qint64 id)
{
    return removeRecordById<ChequeRec, ChequeRecRepository>(scope, id, chequeRecStatusProvider);
}

QCoro::Task<ApiResult<InOut>> removeInOut(ProviderContainer &scope, qint64 id)
{
    return removeRecordById<InOut, InOutRepository>(scope, id, inOutStatusProvider);
}

QCoro::Task<ApiResult<Cash>> removeCash(ProviderContainer &scope, qint64 id)
{
    QPointer<ProviderContainer> alive(&scope);
    // Cash is removed by its id alone, without a record around it. The last argument keeps the
    // action the source has set on the result, where the other removers have it replaced by DEL.
    ApiResult<Cash> result = co_await CashRemoteSource().remove(id);
    co_return postRemoval(alive, cashStatusProvider, std::move(result), true);
}

// Each document id has its own entry with its own loading state, so removals of different
// documents do not wait for each other.
const Family<DocRemoval, qint64> docRemoveProvider(
    u"docRemoveProvider"_s, [](Ref ref, qint64 id) -> QCoro::Task<ApiResult<Doc>> {
        // The shared pointer is held by the coroutine, so the repository lives until the removal
        // has answered.
        const std::shared_ptr<const DocRepository> documents
            = ref.read(featureServicesProvider).documents;
        if (!documents) {
            logError(u"docRemoveProvider: no document repository is set"_s);
            co_return ApiResultFailure<Doc>(u"no document repository is set"_s, ActionType::DEL);
        }
        QCoro::Task<ApiResult<Doc>> removal = documents->remove(id);
        ApiResult<Doc> result = co_await removal;
        result.actionType = ActionType::DEL;
        co_return result;
    });

// True means that a removal of this document is under way, not that it has succeeded. False means
// that the state has no scope to run it in.
bool removeDocumentById(const ScreenState &state, qint64 id)
{
    ProviderContainer *scope = state.reference();
    if (!scope) {
        logWarning(u"removeDocumentById: the state %1 is not mounted"_s.arg(state.name()));
        return false;
    }
    const DocRemoval &removal = docRemoveProvider(id);
    // A removal still running is left to finish, so a second click sends no second request.
    // contains comes first, so that read is used only on an entry that already exists.
    if (scope->contains(removal) && scope->read(removal).isLoading())
        return true;
    // An entry that has ended is run again, so a removal that failed can be tried once more.
    scope->refresh(removal);
    return true;
}

namespace {
// The outcome of the removal of that id once it is known; none when the scope goes first.
QCoro::Task<std::optional<ApiResult<Doc>>> docRemovalOutcome(QPointer<ProviderContainer> scope,
                                                             qint64 id)
{
    using Value = AsyncValue<ApiResult<Doc>>;
    const DocRemoval &removal = docRemoveProvider(id);
    if (!scope)
        co_return std::nullopt;
    // There is no await between this read and the listen below, so the removal cannot end
    // unnoticed in between. One that has already ended skips the wait.
    Value value = scope->read(removal);
    if (value.isLoading()) {
        // Told of the end of the removal, or of the end of the scope.
        auto *ended = new Notifier<Value>(value);
        const ListenId listening
            = scope->listen(removal, ended, [ended](const Value &, const Value &next) {
                  if (!next.isLoading())
                      ended->publish(next);
              });
        // A scope that is destroyed will report no end of the removal, and without this connection
        // the coroutine would wait forever. The error value only wakes it: the check of the scope
        // further down then answers none.
        QObject::connect(scope.data(), &QObject::destroyed, ended,
                         [ended] { ended->publish(Value::error(QString())); });
        co_await qCoro(ended, &NotifierBase::changed);
        value = ended->state();
        // Deleted later and not at once, since the coroutine may be resumed from within this
        // object's own signal.
        ended->deleteLater();
        // The listening belongs to the scope, so it is closed only while the scope lives.
        if (scope)
            scope->close(listening);
    }
    // None also stands for a removal that ended in an error without a result. A refused removal
    // does have a result and is returned with its message.
    if (!scope || !value.value())
        co_return std::nullopt;
    co_return *value.value();
}
} // namespace

QCoro::Task<ApiResult<Trans>> removeLineDocument(const ScreenState &state, Trans line,
                                                 SourceType tag)
{
    // The state may go while the removal runs: only its scope is kept, and only while it lives.
    QPointer<ProviderContainer> alive(state.reference());
    ApiResult<Trans> outcome;
    // The id is set for exactly the types the branches below handle, so the last branch is reached
    // by lines without a removable document.
    const std::optional<qint64> id = removedDocumentId(line);
    if (!alive) {
        const QString fault = u"removeLineDocument: the state %1 is not mounted"_s.arg(state.name());
        logWarning(fault);
        co_return ApiResult<Trans>(line, std::nullopt, fault, ActionType::DEL, tag);
    }
    ProviderContainer &scope = *alive;
    if (id && isTradeKind(line.type)) {
        // The invoice's one removal: its linked money, its stock and its tab go with it.
        outcome = asLineResult(co_await removeOrderById(&scope, *id));
    } else if (id && isCashKind(line.type)) {
        // The cash, in-out and cheque removers also post to their own form's status, so such a
        // removal is told twice: there and, for the line, in transResultProvider.
        outcome = asLineResult(co_await removeCash(scope, *id));
    } else if (id && isInOutKind(line.type)) {
        outcome = asLineResult(co_await removeInOut(scope, *id));
    } else if (id && line.type == TransType::ChequeRec) {
        outcome = asLineResult(co_await removeChequeRec(scope, *id));
    } else if (id && line.type == TransType::ChequePay) {
        outcome = asLineResult(co_await removeChequePay(scope, *id));
    } else if (id && isJournalDocKind(line.type)) {
        // The state is used here before the first await of this branch. After that only the
        // guarded pointer to its scope is needed.
        removeDocumentById(state, *id);
        QCoro::Task<std::optional<ApiResult<Doc>>> removal = docRemovalOutcome(alive, *id);
        const std::optional<ApiResult<Doc>> removed = co_await removal;
        // Without an outcome the scope is gone, and nothing is posted below.
        outcome = removed ? asLineResult(*removed) : ApiResultFailure<Trans>(QString());
    } else {
        outcome = ApiResultFailure<Trans>(notImplementedText());
    }
    // The result carries the line and the tag it was asked with, on success and on failure, so a
    // watcher can tell which line and which request the outcome belongs to.
    const ApiResult<Trans> posted = apiResultHasNoError(outcome)
        ? ApiResult<Trans>(line, std::nullopt, std::nullopt, ActionType::DEL, tag)
        : ApiResult<Trans>(line, std::nullopt, errorMessageOf(outcome), ActionType::DEL, tag);
    if (alive)
        alive->notifier(transResultProvider)->publish(posted);
    co_return posted;
}

} // namespace kv
