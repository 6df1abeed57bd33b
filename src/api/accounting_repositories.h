#pragma once

// The repositories of the chart of accounts, the journal, banks, bank accounts, cash boxes,
// cash documents, journal documents and settlements. Each call takes the road of the
// repository rule (repository_rule.h); a failed server call is an error state, never an empty
// list.

#include "localdb/stores/accounting_stores.h"
#include "api/accounting_operations.h"
#include "api/repository_rule.h"
#include "models/settle.h"

#include <QCoroTask>
#include <memory>

namespace kv {

class AccountRepository
{
public:
    QCoro::Task<ApiResult<Account>> get(qint64 id) const;
    // Offline the filter's kinds come back ordered by position.
    QCoro::Task<ApiResult<QList<Account>>> list(AccountListFilter &filter) const;
    const AccountsLocalService &local() const { return m_local; }

private:
    AccountsLocalService m_local;
};

class CodingRepository
{
public:
    QCoro::Task<ApiResult<Coding>> get(qint64 id) const;
    QCoro::Task<ApiResult<Coding>> update(Coding coding) const;
    // Offline the coding is stored Added; id 0 takes a local id.
    QCoro::Task<ApiResult<Coding>> create(Coding coding) const;
    QCoro::Task<ApiResult<Coding>> remove(Coding coding) const;
    // The coding picker's filter: its page, page size and coding type.
    QCoro::Task<ApiResult<QList<Coding>>> list(ListQueryArgs filter) const;
    const CodingsLocalService &local() const { return m_local; }

private:
    CodingsLocalService m_local;
};

class TransRepository
{
public:
    QCoro::Task<ApiResult<QList<Trans>>> list(TransListFilter filter) const;
    // The local store keeps no log: offline the lines themselves answer.
    QCoro::Task<ApiResult<QList<Trans>>> logs(TransListFilter filter) const;
    // The server has no single-line query: connected, an empty result.
    QCoro::Task<ApiResult<Trans>> get(qint64 id) const;
    const TranssLocalService &local() const { return m_local; }

private:
    TranssLocalService m_local;
};

class BankRepository
{
public:
    QCoro::Task<ApiResult<Bank>> get(qint64 id) const;
    QCoro::Task<ApiResult<Bank>> update(Bank bank) const;
    QCoro::Task<ApiResult<Bank>> create(Bank bank) const;
    QCoro::Task<ApiResult<Bank>> remove(Bank bank) const;
    QCoro::Task<ApiResult<QList<Bank>>> list(ListQueryArgs filter) const;
    const BanksLocalService &local() const { return m_local; }

private:
    BanksLocalService m_local;
};

class BankAccountRepository
{
public:
    QCoro::Task<ApiResult<BankAccount>> get(qint64 id) const;
    QCoro::Task<ApiResult<BankAccount>> update(BankAccount account) const;
    QCoro::Task<ApiResult<BankAccount>> create(BankAccount account) const;
    QCoro::Task<ApiResult<BankAccount>> remove(BankAccount account) const;
    // Every bank account, offline as well.
    QCoro::Task<ApiResult<QList<BankAccount>>> list() const;
    const BankAccountsLocalService &local() const { return m_local; }

private:
    BankAccountsLocalService m_local;
};

class CashBoxRepository
{
public:
    QCoro::Task<ApiResult<CashBox>> get(qint64 id) const;
    QCoro::Task<ApiResult<CashBox>> update(CashBox box) const;
    QCoro::Task<ApiResult<CashBox>> create(CashBox box) const;
    QCoro::Task<ApiResult<CashBox>> remove(CashBox box) const;
    QCoro::Task<ApiResult<QList<CashBox>>> list() const;
    const CashBoxesLocalService &local() const { return m_local; }

private:
    CashBoxesLocalService m_local;
};

// Cash documents live on the server only: every call asks it, in every work mode.
class CashRemoteSource
{
public:
    QCoro::Task<ApiResult<Cash>> create(Cash cash) const;
    QCoro::Task<ApiResult<Cash>> update(Cash cash) const;
    QCoro::Task<ApiResult<Cash>> remove(qint64 id) const;
    QCoro::Task<ApiResult<Cash>> get(qint64 id) const;
};

// The server's journal documents; the offline synchronisation sends through it as well.
class DocRemoteSource
{
public:
    QCoro::Task<ApiResult<QList<Doc>>> list(DocListFilter filter) const;
    QCoro::Task<ApiResult<Doc>> get(qint64 id) const;
    // Sends all lines for kind Customer, the from- and to-line for every other kind.
    QCoro::Task<ApiResult<Doc>> create(Doc doc) const;
    QCoro::Task<ApiResult<Doc>> update(Doc doc) const;
    QCoro::Task<ApiResult<Doc>> remove(qint64 id) const;
};

// What the document and settlement repositories need of their local stores, which the
// journal-document and settlement collections provide.
template<typename R, typename Filter> class RecordStore
{
public:
    virtual ~RecordStore() = default;
    virtual ApiResult<QList<R>> gets(const Filter &filter) const = 0;
    virtual ApiResult<R> get(qint64 id) const = 0;
    // A record with id 0 takes the next local id.
    virtual ApiResult<R> add(R record) const = 0;
    virtual ApiResult<R> update(R record, bool offlineMode = true) const = 0;
    virtual ApiResult<R> delByID(qint64 id) const = 0;
    virtual ApiResult<R> delSafe(R record) const = 0;
    virtual ApiResult<QList<R>> all() const = 0;
};
using DocStore = RecordStore<Doc, DocListFilter>;
using SettleStore = RecordStore<Settle, ListQueryArgs>;

// The program builds one over the journal-document collection (LocalDocStore) at start-up;
// the store is required.
class DocRepository
{
public:
    explicit DocRepository(std::shared_ptr<const DocStore> local)
        : m_local(std::move(local))
    {
    }
    QCoro::Task<ApiResult<QList<Doc>>> list(DocListFilter filter) const;
    QCoro::Task<ApiResult<Doc>> get(qint64 id) const;
    // Without a connection in Both or Online mode the writes are refused with the connection
    // message; in queue mode they go to the local store even while connected.
    QCoro::Task<ApiResult<Doc>> update(Doc doc) const;
    // `rule`: how the document goes without a connection (heldInvoicePaymentRule for the
    // payment of an invoice kept on the device).
    QCoro::Task<ApiResult<Doc>> create(Doc doc, WriteRule rule = docWriteRule) const;
    // Offline a document made here goes at once; any other is kept Deleted for the
    // synchronisation, which removes it on the server.
    QCoro::Task<ApiResult<Doc>> remove(qint64 id) const;

private:
    std::shared_ptr<const DocStore> m_local;
    DocRemoteSource m_remote;
};

class SettlementRemoteSource
{
public:
    QCoro::Task<ApiResult<Settle>> get(qint64 id) const;
    QCoro::Task<ApiResult<Settle>> getByRef(TransType kind, qint64 refID) const;
    QCoro::Task<ApiResult<Settle>> create(Settle settle) const;
    QCoro::Task<ApiResult<Settle>> update(Settle settle) const;
    QCoro::Task<ApiResult<Settle>> remove(qint64 id) const;
};

// Built like DocRepository, over the settlement collection (LocalSettleStore).
class SettlementRepository
{
public:
    explicit SettlementRepository(std::shared_ptr<const SettleStore> local)
        : m_local(std::move(local))
    {
    }
    QCoro::Task<ApiResult<Settle>> get(qint64 id) const;
    // Offline: the first stored settlement of that kind and reference.
    QCoro::Task<ApiResult<Settle>> getByRef(TransType kind, qint64 refID) const;
    QCoro::Task<ApiResult<Settle>> update(Settle settle) const;
    QCoro::Task<ApiResult<Settle>> create(Settle settle) const;
    // Without the server, as the document's removal.
    QCoro::Task<ApiResult<Settle>> remove(qint64 id) const;

private:
    std::shared_ptr<const SettleStore> m_local;
    SettlementRemoteSource m_remote;
};

} // namespace kv
