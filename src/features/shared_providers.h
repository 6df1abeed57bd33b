#pragma once

// The providers that several screens share: holders of list filters, notifiers that keep the
// last result or the current selection, the repositories every screen builds the same way,
// and the loads that fill those notifiers (each runs its repository call and stores the
// outcome; a screen calls it again to repeat the fetch).

#include "api/accounting_repositories.h"
#include "api/auth_operations.h"
#include "api/chat_repository.h"
#include "api/customer_repository.h"
#include "api/field_repositories.h"
#include "api/setting_repository.h"
#include "models/cash_bank.h"
#include "models/chat.h"
#include "models/cheque.h"
#include "models/inout.h"
#include "models/field_filters.h"
#include "models/list_filters.h"
#include "models/person_account.h"
#include "platform/state/future_provider.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

namespace kv {

class ScreenState;

// A list filter that readers change in place; notifyListeners() after a change that a
// watcher should hear.
template<typename F> class FilterHolder : public ChangeNotifier
{
public:
    FilterHolder()
        : value()
    {
    }
    explicit FilterHolder(F initial)
        : value(std::move(initial))
    {
    }
    F value;
};

// Page size 20 each.
// The number of lines of the open invoice: the invoice desk's controller keeps it, the cart of
// the list screens' command bar shows it.
extern const StateProvider<int> openInvoiceLinesProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> itemGroupFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> codingFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> bankFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> currencyFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> placeFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> profileFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ListQueryArgs>> chatFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ProductListFilter>> categoryItemFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productGroupFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<ProductListFilter>> productFilterProvider;
extern const ChangeNotifierProvider<FilterHolder<CustomerListFilter>> customerFilterProvider;
// The person whose tracks the tracking map shows; the screen that opens the map sets it.
extern const ChangeNotifierProvider<FilterHolder<TrackingFilter>> trackingFilterProvider;
// The product whose stock history the stock-history report shows; the product grid sets it.
extern const ChangeNotifierProvider<FilterHolder<CardexFilter>> cardexFilterProvider;

// What the bulk message screen sends and how, with the counts of the run in progress.
using SmsSettingsHolder = FilterHolder<SmsSettings>;
extern const ChangeNotifierProvider<SmsSettingsHolder> smsSettingsProvider;

// Results and selections; each starts with a successful result holding an empty record or
// list, or an empty record.
using AccountListNotifier = Notifier<ApiResult<QList<Account>>>;
using TransListNotifier = Notifier<ApiResult<QList<Trans>>>;
using TransResultNotifier = Notifier<ApiResult<Trans>>;
using ChatEditNotifier = Notifier<ApiResult<Chat>>;
using ChatNotifier = Notifier<Chat>;
using CustomerFormController = Notifier<Customer>;

class SelectedCustomerNotifier : public Notifier<Customer>
{
public:
    void set(Customer customer) { setState(std::move(customer)); }
};

extern const NotifierProvider<CustomerResultNotifier> customerResultProvider;
extern const NotifierProvider<AccountListNotifier> accountListNotifierProvider;
extern const NotifierProvider<TransListNotifier> transListNotifierProvider;
extern const NotifierProvider<SelectedCustomerNotifier> selectedCustomerProvider;
extern const NotifierProvider<CustomerFormController> customerFormProvider;
extern const NotifierProvider<ChatEditNotifier> chatEditProvider;
extern const NotifierProvider<ChatNotifier> chatProvider;
extern const NotifierProvider<TransResultNotifier> transResultProvider;

// The status of the cash, income and expense, and cheque forms: the outcome of the last
// removal of such a document, whichever screen asked for it.
extern const NotifierProvider<Notifier<ApiResult<Cash>>> cashStatusProvider;
extern const NotifierProvider<Notifier<ApiResult<InOut>>> inOutStatusProvider;
extern const NotifierProvider<Notifier<ApiResult<ChequePay>>> chequePayStatusProvider;
extern const NotifierProvider<Notifier<ApiResult<ChequeRec>>> chequeRecStatusProvider;
// The outcome of the last save, removal or load of an instalment plan, whichever page made it:
// the instalment lists follow it.
extern const NotifierProvider<InstalmentResultNotifier> instalmentResultProvider;

// The access rows of the roles: the server's, mirrored into the local store, and the stored
// ones offline.
class AccessRepository
{
public:
    QCoro::Task<ApiResult<QList<Access>>> list(ListQueryArgs args) const
    {
        return repoListAccesses(std::move(args));
    }
    QCoro::Task<ApiResult<Access>> update(Access row) const { return repoUpdateAccess(row); }
    // Every row into the rights table.
    QCoro::Task<ApiResult<QString>> loadRights() const { return loadAccessRights(); }
};

// The repositories built once per scope.
extern const Provider<SettingRepository> settingRepositoryProvider;
extern const Provider<TrackingRepository> trackingRepositoryProvider;
extern const Provider<AccessRepository> accessRepositoryProvider;
extern const Provider<ChatRemoteSource> chatRemoteSourceProvider;
extern const Provider<CustomersLocalService> customerLocalServiceProvider;

// Neither an exception nor an error text.
template<typename T> bool isSuccess(const ApiResult<T> &result)
{
    return apiResultHasNoError(result);
}

template<typename N> void setNotifierState(N &notifier, typename N::State value)
{
    notifier.setState(std::move(value));
}

// For one element of a held list: the element, or its replacement when the ids agree. By
// the repository's answer (nothing changes when it holds no record) or by the given item.
template<typename T> T replaceById(const T &element, qint64 editedId, const ApiResult<T> &answer)
{
    return element.id == editedId && answer.data() ? *answer.data() : element;
}
template<typename T> T replaceByIdValue(const T &element, const T &item)
{
    return element.id == item.id ? item : element;
}
template<typename T> void replaceAllById(QList<T> &list, qint64 editedId, const ApiResult<T> &answer)
{
    for (T &e : list)
        e = replaceById(e, editedId, answer);
}

// The accounts of a filter through the account repository; a result without error is also
// stored in accountListNotifierProvider, an error leaves it as it was.
QCoro::Task<ApiResult<QList<Account>>> loadAccountList(ProviderContainer &scope,
                                                       AccountListFilter filter);
// The same for journal lines and transListNotifierProvider.
QCoro::Task<ApiResult<QList<Trans>>> loadTransList(ProviderContainer &scope,
                                                   TransListFilter filter);
QCoro::Task<ApiResult<Account>> loadAccountById(qint64 id);
// Fetches a customer, marked GET; on success it becomes the selected customer. The result is
// stored in customerResultProvider whatever it holds.
QCoro::Task<ApiResult<Customer>> fetchCustomer(ProviderContainer &scope, qint64 id);
// The signed-in user's own customer: on success put on the current user and into
// customerFormProvider.
QCoro::Task<ApiResult<Customer>> fetchCurrentUserCustomer(ProviderContainer &scope, qint64 id);

// The accounts of persons: a customer's account id is its id plus 110300000, or that times ten
// plus a currency id (models/person_account.h).
inline bool isPersonAccountCode(const Account &account)
{
    return isPersonAccountId(account.id);
}

// Creates the chat through chatRemoteSourceProvider: on success the chat goes into
// chatProvider; the result, whatever it holds, into chatEditProvider.
QCoro::Task<ApiResult<Chat>> createChat(ProviderContainer &scope, Chat chat);

// The answer for a kind no action on a journal line serves.
QString notImplementedText();
bool isJournalDocKind(TransType kind);
// The id of the document removed for a line: docRef for the journal kinds, iDRef otherwise;
// none for a kind no removal serves.
std::optional<qint64> removedDocumentId(const Trans &line);

// Asks the lists to open the document behind the line: a GET with the line and the tag into
// transResultProvider, or, for a kind that has no screen to open it in, a GET failure with
// " not impelement ". Answers what it posted.
ApiResult<Trans> openLineDocument(ProviderContainer &scope, const Trans &line, SourceType tag);

// The removals of single documents. Each posts its result to the form's status provider and
// returns it; all but the cash removal mark it DEL.
QCoro::Task<ApiResult<ChequePay>> removeChequePay(ProviderContainer &scope, qint64 id);
QCoro::Task<ApiResult<ChequeRec>> removeChequeRec(ProviderContainer &scope, qint64 id);
QCoro::Task<ApiResult<InOut>> removeInOut(ProviderContainer &scope, qint64 id);
QCoro::Task<ApiResult<Cash>> removeCash(ProviderContainer &scope, qint64 id);

// The removal of the journal document of an id through the document repository (its road is
// the repository rule's), started by the first read in a scope; its value is the outcome,
// marked DEL.
using DocRemoval = FutureProvider<ApiResult<Doc>>;
extern const Family<DocRemoval, qint64> docRemoveProvider;

// Starts the removal of the journal document with that id in the state's provider scope and
// returns at once; the outcome reaches whoever watches docRemoveProvider(id) there. A removal
// of that id still under way is not started twice. False when the state is not mounted.
bool removeDocumentById(const ScreenState &state, qint64 id);

// Removes the document behind a journal line by its kind (invoice, cash document, income or
// expense, cheque, journal document through removeDocumentById) in the state's provider scope
// and posts the outcome with DEL and the tag to transResultProvider: the line on success; the
// line with the failure's message, or with " not impelement " for a kind no removal serves,
// otherwise. Answers what it posted.
QCoro::Task<ApiResult<Trans>> removeLineDocument(const ScreenState &state, Trans line,
                                                 SourceType tag);

// The account list emptied, then the selected customer's accounts (only when one is
// selected) and its opening-balance lines (customer 0 when none is).
QCoro::Task<void> loadSelectedCustomerAccounts(ProviderContainer &scope);

} // namespace kv
