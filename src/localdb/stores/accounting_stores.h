#pragma once

// The local stores of the accounting records: journal lines, accounts, codings, banks, bank
// accounts and cash boxes. Offline lists apply every condition of their filter that a stored
// row can answer, and never list a row waiting to be removed on the server (Deleted).

#include "localdb/local_store.h"
#include "localdb/query.h"
#include "models/account_doc.h"
#include "models/cash_bank.h"
#include "models/list_filters.h"

namespace kv {

// The conditions of an offline journal-line list: account, currency, reference, owner,
// kinds, codings (equal, not equal, none of), dates (bounds included) and the search text
// in the description; 0 and empty lists stand for "any". Sorted by date in the filter's
// direction, ties in id order, as the server sorts.
Query transListQuery(const TransListFilter &filter);

// The kind condition of an account list: any of the listed kinds, or every kind but NON when
// none is listed.
Condition accountKindCondition(const QList<TransType> &kinds);
// The currency condition: 0 keeps every row whose currency is zero or positive; another id
// keeps that currency only.
Condition accountCurrencyCondition(qint64 currencyRef);
// Both conditions, the owner (refID, when set and not 0) and the search text in the name;
// newest id first, as the server sends accounts. Orders the filter's kinds by position.
Query accountListQuery(AccountListFilter &filter);

class TranssLocalService : private LocalStore<Transs>
{
public:
    explicit TranssLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Transs>(QStringLiteral("Transs"), db)
    {
    }

    // Stores the line Added; id 0 takes the next local id.
    ApiResult<Trans> add(Trans line) const;
    // Added stays Added, any other flag becomes Updated. A line with id 0 overwrites the
    // stored line of the same kind and reference; with none stored it is added.
    ApiResult<Trans> update(Trans line, bool offlineMode = true) const;
    // The first line of that kind and reference in id order; a failure with no data.
    ApiResult<Trans> findByTypeAndRef(TransType type, qint64 idRef) const;
    ApiResult<Trans> get(qint64 id) const;
    // The data is a new line carrying the id, deleted or not.
    ApiResult<Trans> delByID(qint64 id) const;
    // A line with an id by that id; one without by its kind and reference.
    ApiResult<Trans> remove(const Trans &line) const;
    ApiResult<QList<Trans>> gets(const TransListFilter &filter) const;
    // Lines as the server sent them, their flags kept, in one transaction; a line waiting to
    // be sent is not replaced.
    ApiResult<QString> save(const QList<Trans> &lines) const;
    // The account's balance over its stored lines: debits less credits.
    ApiResult<double> balance(qint64 accountRef) const;

    using LocalStore<Transs>::count;
    using LocalStore<Transs>::collection;
};

class AccountsLocalService : private LocalStore<Account>
{
public:
    explicit AccountsLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Account>(QStringLiteral("Accounts"), db)
    {
    }

    ApiResult<QList<Account>> gets(AccountListFilter &filter) const;
    ApiResult<Account> get(qint64 id) const;
    // The flag is set on the returned account only: every stored row is NON, without a line.
    ApiResult<Account> update(Account account, bool offlineMode = true) const;
    // Every account as it comes, in one transaction; deletes nothing.
    ApiResult<QString> save(const QList<Account> &accounts) const;

    using LocalStore<Account>::count;
};

class CodingsLocalService : public LocalStore<Coding>
{
public:
    explicit CodingsLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Coding>(QStringLiteral("Coding"), db)
    {
    }
    // One page in id order, of the filter's coding type when it names one.
    ApiResult<QList<Coding>> gets(const ListQueryArgs &filter) const;
    // Every coding as it comes, in one transaction; deletes nothing.
    ApiResult<QString> save(const QList<Coding> &codings) const;
    // The data: a coding with that id, name "", type 0, account 0.
    ApiResult<Coding> delByID(qint64 id) const;
    ApiResult<Coding> del(const Coding &coding) const { return delByID(coding.id); }
    ApiResult<Coding> delSafe(Coding coding) const;
};

class BanksLocalService : public LocalStore<Bank>
{
public:
    explicit BanksLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Bank>(QStringLiteral("Bank"), db)
    {
    }
    ApiResult<QList<Bank>> gets(const ListQueryArgs &filter) const;
    ApiResult<QString> save(const QList<Bank> &banks) const;
    ApiResult<Bank> delByID(qint64 id) const;
    ApiResult<Bank> del(const Bank &bank) const { return delByID(bank.id); }
    ApiResult<Bank> delSafe(Bank bank) const;
};

class BankAccountsLocalService : public LocalStore<BankAccount>
{
public:
    explicit BankAccountsLocalService(LocalDatabase *db = nullptr)
        : LocalStore<BankAccount>(QStringLiteral("BankAccount"), db)
    {
    }
    ApiResult<QList<BankAccount>> gets(const ListQueryArgs &filter) const;
    ApiResult<QString> save(const QList<BankAccount> &accounts) const;
    ApiResult<BankAccount> delByID(qint64 id) const;
    ApiResult<BankAccount> del(const BankAccount &account) const { return delByID(account.id); }
    ApiResult<BankAccount> delSafe(BankAccount account) const;
    ApiResult<BankAccount> delSafeByID(qint64 id) const;
};

class CashBoxesLocalService : public LocalStore<CashBox>
{
public:
    explicit CashBoxesLocalService(LocalDatabase *db = nullptr)
        : LocalStore<CashBox>(QStringLiteral("CashBox"), db)
    {
    }
    // Every cash box in id order.
    ApiResult<QList<CashBox>> gets() const;
    ApiResult<QString> save(const QList<CashBox> &boxes) const;
    ApiResult<CashBox> delByID(qint64 id) const;
    ApiResult<CashBox> del(const CashBox &box) const { return delByID(box.id); }
    ApiResult<CashBox> delSafe(CashBox box) const;
    ApiResult<CashBox> delSafeByID(qint64 id) const;
};

} // namespace kv
