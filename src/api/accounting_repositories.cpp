/*
 * Joins the local store and the GraphQL server for the accounting records. A repository method
 * wraps its local call and its server call in closures and hands both to ruleRead or ruleWrite
 * together with a rule or read options. Accounts, codings, banks, bank accounts and cash boxes
 * also pass a closure that brings the local store in line with the server's answer; journal lines,
 * documents and settlements pass none. The remote sources of cash documents, journal documents and
 * settlements call the server directly, with no rule or store. A removal without the server goes
 * through localRemove or removeForSync, which decide between erasing the row and keeping it marked
 * Deleted.
 */
#include "api/accounting_repositories.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "api/record_repository.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "localdb/local_database.h"
#include "localdb/stores/sync_marks.h"

namespace kv {

using namespace Qt::StringLiterals;

using detail::listCall;
using detail::saveAll;

namespace {

// The variables of the calls that name a record by its id alone: id 7 gives {"id": 7}. A removal
// sends nothing else, so the other fields of the record do not reach the server.
QJsonObject idVariables(qint64 id)
{
    return {{u"id"_s, id}};
}

// The removal without the server: outright in Offline mode, else kept Deleted unless the
// record never left this machine.
template<typename Store, typename R> ApiResult<R> localRemove(const Store &store, const R &record)
{
    // The work mode is read when the rule runs the local closure, not when remove() was called. In
    // Offline mode the row is erased whatever its syncFlag, so no Deleted mark stays behind.
    if (currentWorkMode() == WorkMode::Offline)
        return store.delByID(record.id);
    // The caller's copy goes to the store, not a fresh read, so the syncFlag it carries is the one
    // the safe delete sees. removeForSync differs here: it reads the stored row first.
    return store.delSafe(record);
}

// Read anew for each write, so a changed setting counts from the next call on. A write already
// begun keeps the value that was copied into its own WriteRule.
bool queueMode()
{
    return settingValues().ordersQueue;
}

// A removal of a document or settlement without the server. One made here goes at once, unless
// the server may hold it already (a create of it was sent); any other is kept Deleted until the
// synchronisation has told the server, also when this store never held it: a server record
// removed offline must not come back.
template<typename R, typename Filter>
ApiResult<R> removeForSync(const RecordStore<R, Filter> &store, QStringView kind, qint64 id,
                           R blank)
{
    // The stored row decides what happens, because the caller gives only an id and knows nothing
    // of the row's syncFlag.
    const ApiResult<R> stored = store.get(id);
    if (const auto &record = stored.data()) {
        // True only for an id made on this machine whose create may have reached the server. The
        // order of the tests matters: localDatabase() is touched only after hasLocalDatabase() has
        // said yes. For a server id this is false without looking at any mark.
        const bool sent = isLocalId(id) && hasLocalDatabase()
            && mayBeOnServer(localDatabase(), kind, id);
        // Erases a row the server does not know. A local id with no create sent is erased, and so
        // is a row still marked Added under a server id. A local id whose create was sent goes on
        // to the safe delete, and so does a server id with any other flag.
        if ((record->syncFlag == SyncFlag::Added || isLocalId(id)) && !sent)
            return store.delByID(id);
        // The flag is changed on a copy, so the record read from the store stays as it was. A row
        // can still be Added at this point only when it has a local id and its create was sent.
        R kept = *record;
        if (kept.syncFlag == SyncFlag::Added)
            kept.syncFlag = SyncFlag::NON; // the safe delete keeps it, Deleted
        return store.delSafe(kept);
    }
    // No row was found. A failure with an empty text means only that the store does not hold the
    // id, so a server id goes on to the code below; a failure with a text is a real error and goes
    // back to the caller.
    if (isLocalId(id) || !stored.errorText().value_or(QString()).isEmpty())
        return stored; // made here and already gone, or the store could not answer
    blank.id = id;
    blank.syncFlag = SyncFlag::NON;
    return store.delSafe(blank);
}

} // namespace

// ---- Accounts ----

QCoro::Task<ApiResult<Account>> AccountRepository::get(qint64 id) const
{
    // Copied so that the closures below hold their own store object and do not capture this. The
    // method itself is no coroutine: it returns the rule's task at once, and its locals are gone
    // while that task may still be running.
    const AccountsLocalService local = m_local;
    // The server's answer is stored with false as the second argument of update(), while a user's
    // own edit, as in CodingRepository::update, is stored without it. Keep the two forms apart
    // when adding a method.
    return ruleRead<Account>(
        {.id = id}, [=] { return local.get(id); },
        [=] {
            return runGraphQLOperation(u"Account"_s, gql::account(), idVariables(id),
                                       &accountFromJson);
        },
        [=](const Account &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<QList<Account>>> AccountRepository::list(AccountListFilter &filter) const
{
    const AccountsLocalService local = m_local;
    // Built before either closure runs, so the server is asked with the filter as it stood at the
    // call, before the offline list can reorder its kinds.
    const QJsonObject variables = accountListVariables(filter).toObject();
    // The closures copy this pointer, not the filter, so the caller must keep the filter alive
    // until the task has finished. Capturing the filter by value would give the closure a const
    // copy, which could not be reordered, and the caller would not see the new order.
    AccountListFilter *asked = &filter; // the offline list orders its kinds in place
    return ruleRead<QList<Account>>(
        {}, [=] { return local.gets(*asked); },
        listCall<Account>([=] {
            return runGraphQLListOperation(u"Accounts"_s, gql::accounts(), variables,
                                           &accountFromJson);
        }),
        saveAll<Account>([=](const QList<Account> &rows) { local.save(rows); }));
}

// ---- Codings ----

QCoro::Task<ApiResult<Coding>> CodingRepository::get(qint64 id) const
{
    const CodingsLocalService local = m_local;
    // The id goes into the read options as well as into both closures, so the rule can judge it
    // before choosing where to read.
    return ruleRead<Coding>(
        {.id = id}, [=] { return local.get(id); },
        [=] {
            return runGraphQLOperation(u"Codings"_s, gql::coding(), idVariables(id),
                                       &codingFromJson);
        },
        [=](const Coding &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<Coding>> CodingRepository::update(Coding coding) const
{
    const CodingsLocalService local = m_local;
    // The two ways store different things: the local closure saves the coding as edited, while
    // after a server update the record that the server sent back is saved.
    return ruleWrite<Coding>(
        codingWriteRule, WriteKind::Update, coding.id, [=] { return local.update(coding); },
        [=] {
            return runGraphQLOperation(u"CodingUpdate"_s, gql::codingUpdate(),
                                       codingToJson(coding).toObject(), &codingFromJson);
        },
        [=](const Coding &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<Coding>> CodingRepository::create(Coding coding) const
{
    const CodingsLocalService local = m_local;
    // Two copies are needed. The one marked Added goes only to the local store, where the flag
    // tells a row made here from one the server has; the unmarked one is turned into JSON for the
    // server.
    Coding added = coding;
    added.syncFlag = SyncFlag::Added;
    // A create has no id to judge yet, so the rule gets 0 whatever coding.id holds. After a server
    // create the answer is added as it came, without the Added flag being set.
    return ruleWrite<Coding>(
        codingWriteRule, WriteKind::Create, 0, [=] { return local.add(added); },
        [=] {
            return runGraphQLMutation(u"CodingCreate"_s, gql::codingCreate(),
                                      codingToJson(coding).toObject(), &codingFromJson);
        },
        [=](const Coding &answer) { local.add(answer); });
}

QCoro::Task<ApiResult<Coding>> CodingRepository::remove(Coding coding) const
{
    const CodingsLocalService local = m_local;
    // Once the server has removed the coding, the local row is erased by the id that was asked for
    // and the answer's content is ignored. No Deleted mark is needed then, as the server already
    // knows.
    return ruleWrite<Coding>(
        codingWriteRule, WriteKind::Remove, coding.id, [=] { return localRemove(local, coding); },
        [=] {
            return runGraphQLOperation(u"CodingRemove"_s, gql::codingRemove(),
                                       idVariables(coding.id), &codingFromJson);
        },
        [=](const Coding &) { local.delByID(coding.id); });
}

QCoro::Task<ApiResult<QList<Coding>>> CodingRepository::list(ListQueryArgs filter) const
{
    const CodingsLocalService local = m_local;
    // The same filter serves both sides, and the rows fetched from the server are saved so that a
    // later local read can find them.
    return ruleRead<QList<Coding>>(
        {}, [=] { return local.gets(filter); },
        listCall<Coding>([=] {
            return runGraphQLListOperation(u"Codings"_s, gql::codings(),
                                           codingListVariables(filter).toObject(),
                                           &codingFromJson);
        }),
        saveAll<Coding>([=](const QList<Coding> &rows) { local.save(rows); }));
}

// ---- Journal lines ----

QCoro::Task<ApiResult<QList<Trans>>> TransRepository::list(TransListFilter filter) const
{
    const TranssLocalService local = m_local;
    // The filter itself can ask for a local read through localOnly. No save closure is passed, so
    // lines fetched from the server are shown but not written to the local store by this call.
    return ruleRead<QList<Trans>>({.localOnly = filter.localOnly},
                                  [=] { return local.gets(filter); },
                                  listCall<Trans>([=] {
                                      return runGraphQLListOperation(
                                          u"transactions"_s, gql::transactions(),
                                          transListVariables(filter).toObject(), &transFromJson);
                                  }));
}

QCoro::Task<ApiResult<QList<Trans>>> TransRepository::logs(TransListFilter filter) const
{
    const TranssLocalService local = m_local;
    // The local closure is the same as in list(), so a local read gives the stored journal lines
    // for the filter and not a separate log. The options stay empty: localOnly is not handed to
    // the rule here.
    return ruleRead<QList<Trans>>({}, [=] { return local.gets(filter); },
                                  listCall<Trans>([=] {
                                      return runGraphQLListOperation(
                                          u"transactionLogs"_s, gql::transactionLogs(),
                                          transListVariables(filter).toObject(), &transFromJson);
                                  }));
}

QCoro::Task<ApiResult<Trans>> TransRepository::get(qint64 id) const
{
    const TranssLocalService local = m_local;
    // There is no server query for a single line: the server closure finishes at once with a
    // default result, so only the local store can supply one. The lambda captures nothing, which
    // matters for a coroutine, since captures live in the closure object and would be lost if that
    // went before the task ended.
    return ruleRead<Trans>({.id = id}, [=] { return local.get(id); },
                           []() -> QCoro::Task<ApiResult<Trans>> { co_return ApiResult<Trans>(); });
}

// ---- Banks ----

QCoro::Task<ApiResult<Bank>> BankRepository::get(qint64 id) const
{
    const BanksLocalService local = m_local;
    return ruleRead<Bank>(
        {.id = id}, [=] { return local.get(id); },
        [=] { return runGraphQLOperation(u"Bank"_s, gql::bank(), idVariables(id), &bankFromJson); },
        [=](const Bank &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<Bank>> BankRepository::update(Bank bank) const
{
    const BanksLocalService local = m_local;
    // Only the name and the id go to the server. A change to another field of the bank is seen by
    // the local closure alone, and after a server update the row is written from the answer.
    return ruleWrite<Bank>(
        bankWriteRule, WriteKind::Update, bank.id, [=] { return local.update(bank); },
        [=] {
            return runGraphQLOperation(u"BankUpdate"_s, gql::bankUpdate(),
                                       bankVariables(bank.name, bank.id).toObject(),
                                       &bankFromJson);
        },
        [=](const Bank &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<Bank>> BankRepository::create(Bank bank) const
{
    const BanksLocalService local = m_local;
    // The marked copy is for the local store only; the server call takes nothing but the name from
    // the original bank.
    Bank added = bank;
    added.syncFlag = SyncFlag::Added;
    return ruleWrite<Bank>(
        bankWriteRule, WriteKind::Create, 0, [=] { return local.add(added); },
        [=] {
            // Id 0 is passed in place of bank.id, so an id left over in the caller's record cannot
            // slip into the creation.
            return runGraphQLOperation(u"BankCreate"_s, gql::bankCreate(),
                                       bankVariables(bank.name, 0).toObject(), &bankFromJson);
        },
        [=](const Bank &answer) { local.add(answer); });
}

QCoro::Task<ApiResult<Bank>> BankRepository::remove(Bank bank) const
{
    const BanksLocalService local = m_local;
    return ruleWrite<Bank>(
        bankWriteRule, WriteKind::Remove, bank.id, [=] { return localRemove(local, bank); },
        [=] {
            return runGraphQLOperation(u"BankRemove"_s, gql::bankRemove(), idVariables(bank.id),
                                       &bankFromJson);
        },
        [=](const Bank &) { local.delByID(bank.id); });
}

QCoro::Task<ApiResult<QList<Bank>>> BankRepository::list(ListQueryArgs filter) const
{
    const BanksLocalService local = m_local;
    // The search text is not sent: the picker matches the banks it fetched, in any case.
    JsonMap variables;
    // Only these two values are sent: a filter with page 2, take 20 and a search text goes out as
    // page 2 and take 20.
    variables.insert(u"page"_s, filter.page);
    variables.insert(u"take"_s, filter.take);
    const QJsonObject sent = variables.toObject();
    // The local closure gets the whole filter, search text included, while the server closure gets
    // only the reduced variables built above.
    return ruleRead<QList<Bank>>(
        {}, [=] { return local.gets(filter); },
        listCall<Bank>([=] {
            return runGraphQLListOperation(u"Banks"_s, gql::banks(), sent, &bankFromJson);
        }),
        saveAll<Bank>([=](const QList<Bank> &rows) { local.save(rows); }));
}

// ---- Bank accounts ----

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::get(qint64 id) const
{
    const BankAccountsLocalService local = m_local;
    return ruleRead<BankAccount>(
        {.id = id}, [=] { return local.get(id); },
        [=] {
            return runGraphQLOperation(u"Bankaccount"_s, gql::bankAccount(), idVariables(id),
                                       &bankAccountFromJson);
        },
        [=](const BankAccount &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::update(BankAccount account) const
{
    const BankAccountsLocalService local = m_local;
    // The whole account is sent as JSON, unlike a bank, where just the name and id go out. The row
    // saved afterwards is the server's version.
    return ruleWrite<BankAccount>(
        bankAccountWriteRule, WriteKind::Update, account.id,
        [=] { return local.update(account); },
        [=] {
            return runGraphQLOperation(u"BankaccountUpdate"_s, gql::bankAccountUpdate(),
                                       bankAccountToJson(account).toObject(),
                                       &bankAccountFromJson);
        },
        [=](const BankAccount &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::create(BankAccount account) const
{
    const BankAccountsLocalService local = m_local;
    // The flag goes on a copy, so the account sent to the server keeps the syncFlag the caller
    // gave it.
    BankAccount added = account;
    added.syncFlag = SyncFlag::Added;
    return ruleWrite<BankAccount>(
        bankAccountWriteRule, WriteKind::Create, 0, [=] { return local.add(added); },
        [=] {
            return runGraphQLOperation(u"BankaccountCreate"_s, gql::bankAccountCreate(),
                                       bankAccountToJson(account).toObject(),
                                       &bankAccountFromJson);
        },
        [=](const BankAccount &answer) { local.add(answer); });
}

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::remove(BankAccount account) const
{
    const BankAccountsLocalService local = m_local;
    // localRemove is called inside the closure, so it runs only if the rule takes the local way.
    // After a server removal the row is erased outright.
    return ruleWrite<BankAccount>(
        bankAccountWriteRule, WriteKind::Remove, account.id,
        [=] { return localRemove(local, account); },
        [=] {
            return runGraphQLOperation(u"BankaccountRemove"_s, gql::bankAccountRemove(),
                                       idVariables(account.id), &bankAccountFromJson);
        },
        [=](const BankAccount &) { local.delByID(account.id); });
}

QCoro::Task<ApiResult<QList<BankAccount>>> BankAccountRepository::list() const
{
    const BankAccountsLocalService local = m_local;
    // The method has no filter, so the local read must ask for allRecordsTake, or it would need
    // some page size and could cut the list short. The server query is sent without variables.
    return ruleRead<QList<BankAccount>>(
        {}, [=] { return local.gets(ListQueryArgs(allRecordsTake)); },
        listCall<BankAccount>([] {
            return runGraphQLListOperation(u"Bankaccounts"_s, gql::bankAccounts(), QJsonObject(),
                                           &bankAccountFromJson);
        }),
        saveAll<BankAccount>([=](const QList<BankAccount> &rows) { local.save(rows); }));
}

// ---- Cash boxes ----

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::get(qint64 id) const
{
    const CashBoxesLocalService local = m_local;
    return ruleRead<CashBox>(
        {.id = id}, [=] { return local.get(id); },
        [=] {
            return runGraphQLOperation(u"Cashbox"_s, gql::cashBox(), idVariables(id),
                                       &cashBoxFromJson);
        },
        [=](const CashBox &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::update(CashBox box) const
{
    const CashBoxesLocalService local = m_local;
    // The id passed to the rule is the box's own, so that the rule can tell which record is being
    // changed before it picks the local or the server closure.
    return ruleWrite<CashBox>(
        cashBoxWriteRule, WriteKind::Update, box.id, [=] { return local.update(box); },
        [=] {
            return runGraphQLOperation(u"CashboxUpdate"_s, gql::cashBoxUpdate(),
                                       cashBoxToJson(box).toObject(), &cashBoxFromJson);
        },
        [=](const CashBox &answer) { local.update(answer, false); });
}

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::create(CashBox box) const
{
    const CashBoxesLocalService local = m_local;
    // Marked Added for the local store alone, as the row has not come from the server; a box
    // created on the server is stored from the answer instead.
    CashBox added = box;
    added.syncFlag = SyncFlag::Added;
    return ruleWrite<CashBox>(
        cashBoxWriteRule, WriteKind::Create, 0, [=] { return local.add(added); },
        [=] {
            return runGraphQLOperation(u"CashboxCreate"_s, gql::cashBoxCreate(),
                                       cashBoxToJson(box).toObject(), &cashBoxFromJson);
        },
        [=](const CashBox &answer) { local.add(answer); });
}

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::remove(CashBox box) const
{
    const CashBoxesLocalService local = m_local;
    // The box is captured by value, so its id is still there for the final delByID after the
    // server has answered.
    return ruleWrite<CashBox>(
        cashBoxWriteRule, WriteKind::Remove, box.id, [=] { return localRemove(local, box); },
        [=] {
            return runGraphQLOperation(u"CashboxRemove"_s, gql::cashBoxRemove(),
                                       idVariables(box.id), &cashBoxFromJson);
        },
        [=](const CashBox &) { local.delByID(box.id); });
}

QCoro::Task<ApiResult<QList<CashBox>>> CashBoxRepository::list() const
{
    const CashBoxesLocalService local = m_local;
    // The local store is read without a filter here, and the server query takes no variables, so
    // neither side is asked for a particular page.
    return ruleRead<QList<CashBox>>(
        {}, [=] { return local.gets(); },
        listCall<CashBox>([] {
            return runGraphQLListOperation(u"Cashboxs"_s, gql::cashBoxes(), QJsonObject(),
                                           &cashBoxFromJson);
        }),
        saveAll<CashBox>([=](const QList<CashBox> &rows) { local.save(rows); }));
}

// ---- Cash documents ----

QCoro::Task<ApiResult<Cash>> CashRemoteSource::create(Cash cash) const
{
    // Goes straight to the server: no work mode is checked and nothing is stored, so the caller
    // has to do both where they are needed.
    return runGraphQLOperation(u"CashCreate"_s, gql::cashCreate(), cashToJson(cash).toObject(),
                               &cashFromJson);
}
QCoro::Task<ApiResult<Cash>> CashRemoteSource::update(Cash cash) const
{
    return runGraphQLOperation(u"CashUpdate"_s, gql::cashUpdate(), cashToJson(cash).toObject(),
                               &cashFromJson);
}
QCoro::Task<ApiResult<Cash>> CashRemoteSource::remove(qint64 id) const
{
    // Takes the id alone, but the answer is still read as a full cash document, like those of the
    // other calls.
    return runGraphQLOperation(u"CashRemove"_s, gql::cashRemove(), idVariables(id),
                               &cashFromJson);
}
QCoro::Task<ApiResult<Cash>> CashRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Cash"_s, gql::cash(), idVariables(id), &cashFromJson);
}

// ---- Journal documents ----

QCoro::Task<ApiResult<QList<Doc>>> DocRemoteSource::list(DocListFilter filter) const
{
    // An untouched DocListFilter asks for 20 documents, and docListVariables sorts them by date,
    // newest first.
    return runGraphQLListOperation(u"Docs"_s, gql::docs(), docListVariables(filter).toObject(),
                                   &docFromJson);
}
QCoro::Task<ApiResult<Doc>> DocRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Doc"_s, gql::doc(), idVariables(id), &docFromJson);
}
QCoro::Task<ApiResult<Doc>> DocRemoteSource::create(Doc doc) const
{
    return runGraphQLOperation(u"DocCreate"_s, gql::docCreate(), docToJson(doc).toObject(),
                               &docFromJson);
}
QCoro::Task<ApiResult<Doc>> DocRemoteSource::update(Doc doc) const
{
    return runGraphQLOperation(u"DocUpdate"_s, gql::docUpdate(), docToJson(doc).toObject(),
                               &docFromJson);
}
QCoro::Task<ApiResult<Doc>> DocRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"DocRemove"_s, gql::docRemove(), idVariables(id), &docFromJson);
}

QCoro::Task<ApiResult<QList<Doc>>> DocRepository::list(DocListFilter filter) const
{
    // Copying the shared pointer keeps the store alive for as long as a closure holds it, even if
    // the repository goes away before the task ends.
    const std::shared_ptr<const DocStore> local = m_local;
    const DocRemoteSource remote = m_remote;
    // Documents fetched from the server are not saved here. This is why DocRepository::remove can
    // meet a server id that the local store has never held.
    return ruleRead<QList<Doc>>({}, [=] { return local->gets(filter); },
                                listCall<Doc>([=] { return remote.list(filter); }));
}

QCoro::Task<ApiResult<Doc>> DocRepository::get(qint64 id) const
{
    const std::shared_ptr<const DocStore> local = m_local;
    const DocRemoteSource remote = m_remote;
    return ruleRead<Doc>({.id = id}, [=] { return local->get(id); },
                         [=] { return remote.get(id); });
}

QCoro::Task<ApiResult<Doc>> DocRepository::update(Doc doc) const
{
    const std::shared_ptr<const DocStore> local = m_local;
    const DocRemoteSource remote = m_remote;
    // The rule is copied because docWriteRule is shared by other calls; the queue setting is put
    // only into this call's copy.
    WriteRule rule = docWriteRule;
    rule.queued = queueMode();
    return ruleWrite<Doc>(rule, WriteKind::Update, doc.id, [=] { return local->update(doc); },
                          [=] { return remote.update(doc); });
}

QCoro::Task<ApiResult<Doc>> DocRepository::create(Doc doc, WriteRule rule) const
{
    const std::shared_ptr<const DocStore> local = m_local;
    const DocRemoteSource remote = m_remote;
    // The caller chooses the rule, but its queued value is overwritten, so the setting wins over
    // whatever was passed in.
    rule.queued = queueMode();
    // The local closure stores the copy marked Added, the flag that removeForSync later reads to
    // tell whether the document can be erased. The server closure sends the document without that
    // change.
    Doc added = doc;
    added.syncFlag = SyncFlag::Added;
    return ruleWrite<Doc>(rule, WriteKind::Create, 0, [=] { return local->add(added); },
                          [=] { return remote.create(doc); });
}

QCoro::Task<ApiResult<Doc>> DocRepository::remove(qint64 id) const
{
    const std::shared_ptr<const DocStore> local = m_local;
    const DocRemoteSource remote = m_remote;
    // The rule is used as it stands, without the queue setting. Only an id is known, so initDoc()
    // supplies the blank record that removeForSync needs when the store has no row for it.
    return ruleWrite<Doc>(
        docWriteRule, WriteKind::Remove, id,
        [=] { return removeForSync(*local, idKinds::doc, id, initDoc()); },
        [=] { return remote.remove(id); });
}

// ---- Settlements ----

QCoro::Task<ApiResult<Settle>> SettlementRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Settlement"_s, gql::settlement(), idVariables(id),
                               &settleFromJson);
}
QCoro::Task<ApiResult<Settle>> SettlementRemoteSource::getByRef(TransType kind,
                                                                qint64 refID) const
{
    // The settlement is looked up by what it belongs to, not by its own id: the kind is sent as
    // its enum number in refTable, and refID is the id within that kind.
    return runGraphQLOperation(u"SettlementByRef"_s, gql::settlementByRef(),
                               {{u"refTable"_s, enumIndex(kind)}, {u"refID"_s, refID}},
                               &settleFromJson);
}
QCoro::Task<ApiResult<Settle>> SettlementRemoteSource::create(Settle settle) const
{
    return runGraphQLOperation(u"SettlementCreate"_s, gql::settlementCreate(),
                               settleToJson(settle).toObject(), &settleFromJson);
}
QCoro::Task<ApiResult<Settle>> SettlementRemoteSource::update(Settle settle) const
{
    return runGraphQLOperation(u"SettlementUpdate"_s, gql::settlementUpdate(),
                               settleToJson(settle).toObject(), &settleFromJson);
}
QCoro::Task<ApiResult<Settle>> SettlementRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"SettlementRemove"_s, gql::settlementRemove(), idVariables(id),
                               &settleFromJson);
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::get(qint64 id) const
{
    const std::shared_ptr<const SettleStore> local = m_local;
    const SettlementRemoteSource remote = m_remote;
    return ruleRead<Settle>({.id = id}, [=] { return local->get(id); },
                            [=] { return remote.get(id); });
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::getByRef(TransType kind, qint64 refID) const
{
    const std::shared_ptr<const SettleStore> local = m_local;
    const SettlementRemoteSource remote = m_remote;
    // Offline both the kind and the reference must match.
    const LocalCall<Settle> stored = [=] {
        // Reads all the stored settlements and goes through them one by one, so the cost grows
        // with the size of the store.
        const ApiResult<QList<Settle>> all = local->all();
        // A store failure keeps its text, so the caller can tell it from a plain miss, whose text
        // is empty.
        if (!all.data())
            return ApiResultFailure<Settle>(all.errorText().value_or(QString()));
        for (const Settle &s : *all.data()) {
            // Rows marked Deleted are passed over, since removeForSync keeps them only for the
            // synchronisation. If two rows match kind and refID 12 and the first is Deleted, the
            // second is returned; if both are live, the first in store order wins.
            if (s.type == kind && s.refID == refID && s.syncFlag != SyncFlag::Deleted)
                return ApiResultData<Settle>(s);
        }
        // No match is a failure with an empty text, the same form that removeForSync takes to mean
        // "not stored" and not an error.
        return ApiResultFailure<Settle>(QString());
    };
    // The read options carry no id, because refID names the record the settlement belongs to and
    // must not be judged as a settlement id.
    return ruleRead<Settle>({}, stored, [=] { return remote.getByRef(kind, refID); });
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::update(Settle settle) const
{
    const std::shared_ptr<const SettleStore> local = m_local;
    const SettlementRemoteSource remote = m_remote;
    // Uses the shared rule unchanged: the queue setting is applied when a settlement is created,
    // not when it is updated.
    return ruleWrite<Settle>(settleWriteRule, WriteKind::Update, settle.id,
                             [=] { return local->update(settle); },
                             [=] { return remote.update(settle); });
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::create(Settle settle) const
{
    const std::shared_ptr<const SettleStore> local = m_local;
    const SettlementRemoteSource remote = m_remote;
    // A copy again, so that setting queued for this create leaves settleWriteRule as it is for
    // update() and remove().
    WriteRule rule = settleWriteRule;
    rule.queued = queueMode();
    Settle added = settle;
    added.syncFlag = SyncFlag::Added;
    return ruleWrite<Settle>(rule, WriteKind::Create, 0, [=] { return local->add(added); },
                             [=] { return remote.create(settle); });
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::remove(qint64 id) const
{
    const std::shared_ptr<const SettleStore> local = m_local;
    const SettlementRemoteSource remote = m_remote;
    // Follows the document removal: a settlement the server may hold is kept Deleted, and
    // createSettle() gives the blank record for one that was never stored here, which can happen
    // because get() and getByRef() do not save what they fetch.
    return ruleWrite<Settle>(
        settleWriteRule, WriteKind::Remove, id,
        [=] { return removeForSync(*local, idKinds::settle, id, createSettle()); },
        [=] { return remote.remove(id); });
}

} // namespace kv
