#include "api/accounting_repositories.h"

#include "api/accounting_repository_support.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "models/connection_state.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

QJsonObject idVariables(qint64 id)
{
    return {{u"id"_s, id}};
}

template<typename T> bool mirrorable(const ApiResult<T> &result)
{
    return mirrorsAnswers() && isCleanAnswer(result) && result.data();
}

template<typename T> bool mirrorableList(const ApiResult<QList<T>> &result)
{
    return mirrorable(result) && !result.data()->isEmpty();
}

// A list call's server answer: its list, or the error state of a failed call.
template<typename T> ApiResult<QList<T>> serverList(ApiResult<QList<T>> result)
{
    if (isCleanAnswer(result) && !result.data())
        return ApiResultFailure<QList<T>>(u"the server answered without a list"_s);
    return result;
}

// The removal without the server: outright in Offline mode, else kept Deleted unless the
// record never left this machine.
template<typename Store, typename R> ApiResult<R> localRemove(const Store &store, const R &record)
{
    if (inOfflineMode())
        return store.delByID(record.id);
    return store.delSafe(record);
}

} // namespace

// ---- Accounts ----

QCoro::Task<ApiResult<Account>> AccountRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local.get(id);
    auto task = runGraphQLOperation(u"Account"_s, gql::account(), idVariables(id),
                                    &accountFromJson);
    ApiResult<Account> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<QList<Account>>> AccountRepository::list(AccountListFilter &filter) const
{
    if (!usesServer())
        co_return m_local.gets(filter);
    auto task = runGraphQLListOperation(u"Accounts"_s, gql::accounts(),
                                        accountListVariables(filter).toObject(), &accountFromJson);
    ApiResult<QList<Account>> result = serverList(co_await task);
    if (mirrorableList(result))
        m_local.save(*result.data());
    co_return result;
}

// ---- Codings ----

QCoro::Task<ApiResult<Coding>> CodingRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local.get(id);
    auto task = runGraphQLOperation(u"Codings"_s, gql::coding(), idVariables(id), &codingFromJson);
    ApiResult<Coding> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<Coding>> CodingRepository::update(Coding coding) const
{
    if (!usesServer() || isLocalOnly(coding.id, coding.syncFlag))
        co_return m_local.update(coding);
    auto task = runGraphQLOperation(u"CodingUpdate"_s, gql::codingUpdate(),
                                    codingToJson(coding).toObject(), &codingFromJson);
    ApiResult<Coding> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data(), false);
    co_return result;
}

QCoro::Task<ApiResult<Coding>> CodingRepository::create(Coding coding) const
{
    if (!usesServer()) {
        coding.syncFlag = SyncFlag::Added;
        co_return m_local.add(coding);
    }
    auto task = runGraphQLMutation(u"CodingCreate"_s, gql::codingCreate(),
                                   codingToJson(coding).toObject(), &codingFromJson);
    ApiResult<Coding> result = co_await task;
    if (mirrorable(result))
        m_local.add(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<Coding>> CodingRepository::remove(Coding coding) const
{
    if (!usesServer() || isLocalOnly(coding.id, coding.syncFlag))
        co_return localRemove(m_local, coding);
    auto task = runGraphQLOperation(u"CodingRemove"_s, gql::codingRemove(),
                                    idVariables(coding.id), &codingFromJson);
    ApiResult<Coding> result = co_await task;
    if (mirrorsAnswers() && isCleanAnswer(result))
        m_local.delByID(coding.id);
    co_return result;
}

QCoro::Task<ApiResult<QList<Coding>>> CodingRepository::list(ListQueryArgs filter) const
{
    if (!usesServer())
        co_return m_local.gets(filter);
    auto task = runGraphQLListOperation(u"Codings"_s, gql::codings(),
                                        codingListVariables(filter).toObject(), &codingFromJson);
    ApiResult<QList<Coding>> result = serverList(co_await task);
    if (mirrorableList(result))
        m_local.save(*result.data());
    co_return result;
}

// ---- Journal lines ----

QCoro::Task<ApiResult<QList<Trans>>> TransRepository::list(TransListFilter filter) const
{
    if (!usesServer())
        co_return m_local.gets(filter);
    auto task = runGraphQLListOperation(u"transactions"_s, gql::transactions(),
                                        transListVariables(filter).toObject(), &transFromJson);
    co_return serverList(co_await task);
}

QCoro::Task<ApiResult<QList<Trans>>> TransRepository::logs(TransListFilter filter) const
{
    if (!usesServer())
        co_return m_local.gets(filter);
    auto task = runGraphQLListOperation(u"transactionLogs"_s, gql::transactionLogs(),
                                        transListVariables(filter).toObject(), &transFromJson);
    co_return serverList(co_await task);
}

QCoro::Task<ApiResult<Trans>> TransRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local.get(id);
    co_return ApiResult<Trans>();
}

// ---- Banks ----

QCoro::Task<ApiResult<Bank>> BankRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local.get(id);
    auto task = runGraphQLOperation(u"Bank"_s, gql::bank(), idVariables(id), &bankFromJson);
    ApiResult<Bank> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<Bank>> BankRepository::update(Bank bank) const
{
    if (!usesServer() || isLocalOnly(bank.id, bank.syncFlag))
        co_return m_local.update(bank);
    auto task = runGraphQLOperation(u"BankUpdate"_s, gql::bankUpdate(),
                                    bankVariables(bank.name, bank.id).toObject(), &bankFromJson);
    ApiResult<Bank> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data(), false);
    co_return result;
}

QCoro::Task<ApiResult<Bank>> BankRepository::create(Bank bank) const
{
    if (!usesServer()) {
        bank.syncFlag = SyncFlag::Added;
        co_return m_local.add(bank);
    }
    auto task = runGraphQLOperation(u"BankCreate"_s, gql::bankCreate(),
                                    bankVariables(bank.name, bank.id).toObject(), &bankFromJson);
    ApiResult<Bank> result = co_await task;
    if (mirrorable(result))
        m_local.add(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<Bank>> BankRepository::remove(Bank bank) const
{
    if (!usesServer() || isLocalOnly(bank.id, bank.syncFlag))
        co_return localRemove(m_local, bank);
    auto task = runGraphQLOperation(u"BankRemove"_s, gql::bankRemove(), idVariables(bank.id),
                                    &bankFromJson);
    ApiResult<Bank> result = co_await task;
    if (mirrorsAnswers() && isCleanAnswer(result))
        m_local.delByID(bank.id);
    co_return result;
}

QCoro::Task<ApiResult<QList<Bank>>> BankRepository::list(ListQueryArgs filter) const
{
    if (!usesServer())
        co_return m_local.gets(filter);
    JsonMap variables;
    variables.insert(u"page"_s, filter.page);
    variables.insert(u"take"_s, filter.take);
    variables.insert(u"contain"_s, filter.contain);
    auto task = runGraphQLListOperation(u"Banks"_s, gql::banks(), variables.toObject(),
                                        &bankFromJson);
    ApiResult<QList<Bank>> result = serverList(co_await task);
    if (mirrorableList(result))
        m_local.save(*result.data());
    co_return result;
}

// ---- Bank accounts ----

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local.get(id);
    auto task = runGraphQLOperation(u"Bankaccount"_s, gql::bankAccount(), idVariables(id),
                                    &bankAccountFromJson);
    ApiResult<BankAccount> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::update(BankAccount account) const
{
    if (!usesServer() || isLocalOnly(account.id, account.syncFlag))
        co_return m_local.update(account);
    auto task = runGraphQLOperation(u"BankaccountUpdate"_s, gql::bankAccountUpdate(),
                                    bankAccountToJson(account).toObject(),
                                    &bankAccountFromJson);
    ApiResult<BankAccount> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data(), false);
    co_return result;
}

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::create(BankAccount account) const
{
    if (!usesServer()) {
        account.syncFlag = SyncFlag::Added;
        co_return m_local.add(account);
    }
    auto task = runGraphQLOperation(u"BankaccountCreate"_s, gql::bankAccountCreate(),
                                    bankAccountToJson(account).toObject(),
                                    &bankAccountFromJson);
    ApiResult<BankAccount> result = co_await task;
    if (mirrorable(result))
        m_local.add(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<BankAccount>> BankAccountRepository::remove(BankAccount account) const
{
    if (!usesServer() || isLocalOnly(account.id, account.syncFlag))
        co_return localRemove(m_local, account);
    auto task = runGraphQLOperation(u"BankaccountRemove"_s, gql::bankAccountRemove(),
                                    idVariables(account.id), &bankAccountFromJson);
    ApiResult<BankAccount> result = co_await task;
    if (mirrorsAnswers() && isCleanAnswer(result))
        m_local.delByID(account.id);
    co_return result;
}

QCoro::Task<ApiResult<QList<BankAccount>>> BankAccountRepository::list() const
{
    if (!usesServer()) {
        ListQueryArgs every(allRecordsTake);
        co_return m_local.gets(every);
    }
    auto task = runGraphQLListOperation(u"Bankaccounts"_s, gql::bankAccounts(), QJsonObject(),
                                        &bankAccountFromJson);
    ApiResult<QList<BankAccount>> result = serverList(co_await task);
    if (mirrorableList(result))
        m_local.save(*result.data());
    co_return result;
}

// ---- Cash boxes ----

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local.get(id);
    auto task = runGraphQLOperation(u"Cashbox"_s, gql::cashBox(), idVariables(id),
                                    &cashBoxFromJson);
    ApiResult<CashBox> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::update(CashBox box) const
{
    if (!usesServer() || isLocalOnly(box.id, box.syncFlag))
        co_return m_local.update(box);
    auto task = runGraphQLOperation(u"CashboxUpdate"_s, gql::cashBoxUpdate(),
                                    cashBoxToJson(box).toObject(), &cashBoxFromJson);
    ApiResult<CashBox> result = co_await task;
    if (mirrorable(result))
        m_local.update(*result.data(), false);
    co_return result;
}

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::create(CashBox box) const
{
    if (!usesServer()) {
        box.syncFlag = SyncFlag::Added;
        co_return m_local.add(box);
    }
    auto task = runGraphQLOperation(u"CashboxCreate"_s, gql::cashBoxCreate(),
                                    cashBoxToJson(box).toObject(), &cashBoxFromJson);
    ApiResult<CashBox> result = co_await task;
    if (mirrorable(result))
        m_local.add(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<CashBox>> CashBoxRepository::remove(CashBox box) const
{
    if (!usesServer() || isLocalOnly(box.id, box.syncFlag))
        co_return localRemove(m_local, box);
    auto task = runGraphQLOperation(u"CashboxRemove"_s, gql::cashBoxRemove(),
                                    idVariables(box.id), &cashBoxFromJson);
    ApiResult<CashBox> result = co_await task;
    if (mirrorsAnswers() && isCleanAnswer(result))
        m_local.delByID(box.id);
    co_return result;
}

QCoro::Task<ApiResult<QList<CashBox>>> CashBoxRepository::list() const
{
    if (!usesServer())
        co_return m_local.gets();
    auto task = runGraphQLListOperation(u"Cashboxs"_s, gql::cashBoxes(), QJsonObject(),
                                        &cashBoxFromJson);
    ApiResult<QList<CashBox>> result = serverList(co_await task);
    if (mirrorableList(result))
        m_local.save(*result.data());
    co_return result;
}

// ---- Cash documents ----

QCoro::Task<ApiResult<Cash>> CashRemoteSource::create(Cash cash) const
{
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

ApiResult<Doc> DocRepository::localCreate(Doc doc) const
{
    doc.syncFlag = SyncFlag::Added;
    ApiResult<Doc> result = m_local->add(doc);
    if (queueMode())
        flipSyncTrigger();
    return result;
}

QCoro::Task<ApiResult<QList<Doc>>> DocRepository::list(DocListFilter filter) const
{
    if (!usesServer())
        co_return m_local->gets(filter);
    auto task = m_remote.list(filter);
    co_return serverList(co_await task);
}

QCoro::Task<ApiResult<Doc>> DocRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local->get(id);
    auto task = m_remote.get(id);
    co_return co_await task;
}

QCoro::Task<ApiResult<Doc>> DocRepository::update(Doc doc) const
{
    if (!inOfflineMode() && !connectionState().serverReachable.value())
        co_return connectionRefusal<Doc>();
    if (!usesServer() || queueMode() || isLocalOnly(doc.id, doc.syncFlag))
        co_return m_local->update(doc);
    auto task = m_remote.update(doc);
    co_return co_await task;
}

QCoro::Task<ApiResult<Doc>> DocRepository::create(Doc doc) const
{
    if (!inOfflineMode() && !connectionState().serverReachable.value())
        co_return connectionRefusal<Doc>();
    if (!usesServer() || queueMode())
        co_return localCreate(doc);
    auto task = m_remote.create(doc);
    co_return co_await task;
}

QCoro::Task<ApiResult<Doc>> DocRepository::remove(qint64 id) const
{
    if (!inOfflineMode() && !connectionState().serverReachable.value())
        co_return connectionRefusal<Doc>();
    if (!usesServer() || isLocalOnly(id))
        co_return m_local->delByID(id);
    auto task = m_remote.remove(id);
    co_return co_await task;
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

ApiResult<Settle> SettlementRepository::localCreate(Settle settle) const
{
    settle.syncFlag = SyncFlag::Added;
    ApiResult<Settle> result = m_local->add(settle);
    if (queueMode())
        flipSyncTrigger();
    return result;
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::get(qint64 id) const
{
    if (!usesServer())
        co_return m_local->get(id);
    auto task = m_remote.get(id);
    co_return co_await task;
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::getByRef(TransType kind, qint64 refID) const
{
    if (!usesServer()) {
        const ApiResult<QList<Settle>> stored = m_local->all();
        if (!stored.data())
            co_return ApiResultFailure<Settle>(stored.errorText().value_or(QString()));
        for (const Settle &s : *stored.data()) {
            if (s.type == kind && s.refID == refID && s.syncFlag != SyncFlag::Deleted)
                co_return ApiResultData<Settle>(s);
        }
        co_return ApiResultFailure<Settle>(QString());
    }
    auto task = m_remote.getByRef(kind, refID);
    co_return co_await task;
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::update(Settle settle) const
{
    if (!usesServer() || isLocalOnly(settle.id, settle.syncFlag))
        co_return m_local->update(settle);
    auto task = m_remote.update(settle);
    co_return co_await task;
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::create(Settle settle) const
{
    if (!usesServer() || queueMode())
        co_return localCreate(settle);
    auto task = m_remote.create(settle);
    co_return co_await task;
}

QCoro::Task<ApiResult<Settle>> SettlementRepository::remove(qint64 id) const
{
    if (!usesServer() || isLocalOnly(id)) {
        if (inOfflineMode())
            co_return m_local->delByID(id);
        const ApiResult<Settle> stored = m_local->get(id);
        if (!stored.data())
            co_return stored;
        co_return m_local->delSafe(*stored.data());
    }
    auto task = m_remote.remove(id);
    co_return co_await task;
}

} // namespace kv
