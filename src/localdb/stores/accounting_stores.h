#pragma once

// The local stores of the accounting records: journal lines, accounts, codings, banks, bank
// accounts and cash boxes. Offline lists apply every condition of their filter that a stored
// row can answer, and never list a row waiting to be removed on the server (Deleted).

#include "localdb/query.h"
#include "localdb/stores/removable_store.h"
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

class CodingsLocalService : public RemovableStore<Coding>
{
public:
    // A removal answers with a coding carrying the id: name "", type 0, account 0.
    explicit CodingsLocalService(LocalDatabase *db = nullptr)
        : RemovableStore<Coding>(QStringLiteral("Coding"), db, [](qint64 id) {
            return Coding {.id = id, .type = 0, .account = 0, .name = {}};
        })
    {
    }
    // One page in id order, of the filter's coding type when it names one.
    ApiResult<QList<Coding>> gets(const ListQueryArgs &filter) const;
    // Every coding as it comes, in one transaction; deletes nothing.
    ApiResult<QString> save(const QList<Coding> &codings) const;
};

class BanksLocalService : public RemovableStore<Bank>
{
public:
    explicit BanksLocalService(LocalDatabase *db = nullptr)
        : RemovableStore<Bank>(QStringLiteral("Bank"), db, [](qint64 id) { return initBank(id); })
    {
    }
    ApiResult<QList<Bank>> gets(const ListQueryArgs &filter) const;
    ApiResult<QString> save(const QList<Bank> &banks) const;
};

class BankAccountsLocalService : public RemovableStore<BankAccount>
{
public:
    explicit BankAccountsLocalService(LocalDatabase *db = nullptr)
        : RemovableStore<BankAccount>(QStringLiteral("BankAccount"), db, [](qint64 id) {
            BankAccount blank = createBankAccount();
            blank.id = id;
            return blank;
        })
    {
    }
    ApiResult<QList<BankAccount>> gets(const ListQueryArgs &filter) const;
    ApiResult<QString> save(const QList<BankAccount> &accounts) const;
    // An id no row has: a failure carrying a new bank account with that id.
    ApiResult<BankAccount> delSafeByID(qint64 id) const { return delSafeById(id, Missing::Blank); }
};

class CashBoxesLocalService : public RemovableStore<CashBox>
{
public:
    explicit CashBoxesLocalService(LocalDatabase *db = nullptr)
        : RemovableStore<CashBox>(QStringLiteral("CashBox"), db, [](qint64 id) {
            CashBox blank = createCashBox();
            blank.id = id;
            return blank;
        })
    {
    }
    // Every cash box in id order.
    ApiResult<QList<CashBox>> gets() const;
    ApiResult<QString> save(const QList<CashBox> &boxes) const;
    // An id no row has: a failure carrying a new cash box with that id.
    ApiResult<CashBox> delSafeByID(qint64 id) const { return delSafeById(id, Missing::Blank); }
};

} // namespace kv
