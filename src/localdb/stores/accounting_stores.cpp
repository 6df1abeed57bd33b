/*
 * Turns list filters into queries and runs the local reads and writes of journal lines, accounts,
 * codings, banks, bank accounts and cash boxes. Journal lines are stored as Transs and handed out
 * as Trans, so these methods convert on the way in and out, and the sync flag needs care at each
 * conversion. Accounts pass through storedAccount on both paths, so a stored row carries neither a
 * first line nor a flag. The remaining stores page through their rows and save with putAll. Work
 * inside guard answers with an ApiResult, and a row not found is a failure with an empty message.
 */
#include "localdb/stores/accounting_stores.h"

#include "localdb/stores/reference_stores.h"
#include "localdb/stores/store_paging.h"

#include <algorithm>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

Condition atLeast(const QString &property, QVariant value)
{
    return {Condition::Op::GreaterOrEqual, property, {}, {std::move(value)}, {}};
}
Condition atMost(const QString &property, QVariant value)
{
    return {Condition::Op::LessOrEqual, property, {}, {std::move(value)}, {}};
}

// A stored line as a Trans, with the flag it was stored with (a mirrored line stays NON).
Trans fromStored(const Transs &stored)
{
    Trans line = toTransRecord(stored);
    // Set after the conversion so that the stored flag wins over whatever the conversion chose.
    line.syncFlag = stored.syncFlag;
    return line;
}

// What the account store keeps of an account: no first line, no sync flag.
Account storedAccount(const Account &a)
{
    // Works on a copy, so the caller's account keeps its line and flag; update relies on this to
    // return them.
    Account row = a;
    row.transaction = Nested<Trans>();
    row.syncFlag = SyncFlag::NON;
    return row;
}

} // namespace

// ---- Conditions ----

Query transListQuery(const TransListFilter &f)
{
    // Each filter member that is set narrows the list further. Rows waiting for removal are left
    // out first, whatever the filter says.
    Query q;
    q.where(notRemovedLocally());
    if (f.accountRef != 0)
        q.where(Condition::equal(u"accountRef"_s, f.accountRef));
    if (f.currencyRef != 0)
        q.where(Condition::equal(u"currencyRef"_s, f.currencyRef));
    if (f.idRef != 0)
        q.where(Condition::equal(u"idRef"_s, f.idRef));
    if (f.ownerRef != 0)
        q.where(Condition::equal(u"ownerRef"_s, f.ownerRef));
    if (!f.typerefs.isEmpty()) {
        QVariantList kinds;
        for (const TransType t : f.typerefs)
            kinds << qint64(enumIndex(t));
        q.where(Condition::anyOf(u"type"_s, kinds));
    }
    // Optional rather than zero-means-any: a set codingRef of 0 is a real condition and lists the
    // lines with coding 0, while an unset one adds nothing.
    if (f.codingRef)
        q.where(Condition::equal(u"codingRef"_s, *f.codingRef));
    if (f.codingRefNot)
        q.where(Condition::notEqual(u"codingRef"_s, *f.codingRefNot));
    for (const qint64 coding : f.codingRefNots)
        q.where(Condition::notEqual(u"codingRef"_s, coding));
    // Dates are compared as microseconds since the epoch, the unit the query value must share with
    // the stored date.
    if (f.dateRange.from)
        q.where(atLeast(u"date"_s, f.dateRange.from->toUSecsSinceEpoch()));
    if (f.dateRange.to)
        q.where(atMost(u"date"_s, f.dateRange.to->toUSecsSinceEpoch()));
    if (!f.contain.isEmpty())
        q.where(Condition::contains(u"description"_s, f.contain));
    // The second argument asks for descending order. ASC in any letter case compares as 0 and
    // gives false, so oldest first; any other text, an empty one included, gives newest first.
    q.orderBy(u"date"_s, f.orderbyType.compare(u"ASC"_s, Qt::CaseInsensitive) != 0);
    return q;
}

Condition accountKindCondition(const QList<TransType> &kinds)
{
    // With no kinds listed, one comparison replaces the list. It depends on NON standing before
    // the other kinds in position, so a kind placed below it would drop out of unfiltered lists.
    if (kinds.isEmpty())
        return Condition::greater(u"refTable"_s, qint64(enumIndex(TransType::NON)));
    QVariantList positions;
    for (const TransType t : kinds)
        positions << qint64(enumIndex(t));
    return Condition::anyOf(u"refTable"_s, positions);
}

Condition accountCurrencyCondition(qint64 currencyRef)
{
    if (currencyRef == 0)
        return Condition::oneOf({Condition::equal(u"currencyRef"_s, qint64(0)),
                                 Condition::greater(u"currencyRef"_s, qint64(-1))});
    return Condition::equal(u"currencyRef"_s, currencyRef);
}

Query accountListQuery(AccountListFilter &f)
{
    // Sorts the caller's own list in place, which is why the filter is taken by non-const
    // reference; the caller sees the new order afterwards.
    std::sort(f.refTable.begin(), f.refTable.end(),
              [](TransType a, TransType b) { return enumIndex(a) < enumIndex(b); });
    Query q;
    q.where(accountKindCondition(f.refTable));
    q.where(accountCurrencyCondition(f.currencyRef));
    // Unset and 0 both mean any owner, unlike codingRef in the journal filter, where 0 is a value.
    if (f.refID && *f.refID != 0)
        q.where(Condition::equal(u"refID"_s, *f.refID));
    if (!f.contain.isEmpty())
        q.where(Condition::contains(u"name"_s, f.contain));
    q.where(notRemovedLocally());
    q.orderBy(u"id"_s, true);
    return q;
}

// ---- Journal lines ----

ApiResult<Trans> TranssLocalService::add(Trans line) const
{
    return guard<Trans>([&] {
        const Collection<Transs> c = collection();
        // A line that already has an id keeps it and is put under that id. The returned line
        // carries the final id and the Added flag.
        if (line.id == 0)
            line.id = c.nextId();
        line.syncFlag = SyncFlag::Added;
        c.database().write([&] { c.put(toTranssRecord(line)); });
        return ApiResultData<Trans>(line);
    });
}

ApiResult<Trans> TranssLocalService::update(Trans line, bool /*offlineMode*/) const
{
    // Decided before the lookup below, from the flag the caller passed in. Added has to survive an
    // edit, or a line that still waits to be created would be marked as a mere change.
    line.syncFlag = line.syncFlag == SyncFlag::Added ? SyncFlag::Added : SyncFlag::Updated;
    // Id 0 means the caller knows the line only by kind and reference. If a line with that kind
    // and reference is stored under id 7, this one takes id 7 and overwrites it; if none is found,
    // add gives it a new id and the Added flag.
    if (line.id == 0) {
        const ApiResult<Trans> stored = findByTypeAndRef(line.type, line.idRef);
        if (!stored.data())
            return add(line);
        line.id = stored.data()->id;
    }
    return guard<Trans>([&] {
        const Collection<Transs> c = collection();
        c.database().write([&] { c.put(toTranssRecord(line)); });
        return ApiResultData<Trans>(line);
    });
}

ApiResult<Trans> TranssLocalService::findByTypeAndRef(TransType type, qint64 idRef) const
{
    return guard<Trans>([&] {
        Query q;
        q.where(Condition::equal(u"type"_s, qint64(enumIndex(type))))
            .where(Condition::equal(u"idRef"_s, idRef));
        const std::optional<Transs> found = collection().findFirst(q);
        // Absence is a normal answer here: update and remove test for missing data to choose their
        // next step.
        if (!found)
            return ApiResultFailure<Trans>(QString());
        return ApiResultData<Trans>(fromStored(*found));
    });
}

ApiResult<Trans> TranssLocalService::get(qint64 id) const
{
    return guard<Trans>([&] {
        const std::optional<Transs> found = collection().get(id);
        if (!found)
            return ApiResultFailure<Trans>(QString());
        return ApiResultData<Trans>(fromStored(*found));
    });
}

ApiResult<Trans> TranssLocalService::delByID(qint64 id) const
{
    // Built before the deletion, so success and failure can both carry a line with the id. It is a
    // fresh line, not the content of the deleted row.
    const Trans removed = createTrans({.id = id});
    return guard<Trans>([&] {
        const Collection<Transs> c = collection();
        bool existed = false;
        c.database().write([&] { existed = c.remove(id); });
        if (!existed)
            return ApiResultFailure<Trans>(QString(), ActionType::NON, removed);
        return ApiResultData<Trans>(removed);
    });
}

ApiResult<Trans> TranssLocalService::remove(const Trans &line) const
{
    if (line.id != 0)
        return delByID(line.id);
    const ApiResult<Trans> stored = findByTypeAndRef(line.type, line.idRef);
    // Passes on the failed lookup itself, so the caller gets an empty message and no data, whereas
    // delByID would return a line with the id.
    if (!stored.data())
        return stored;
    return delByID(stored.data()->id);
}

ApiResult<QList<Trans>> TranssLocalService::gets(const TransListFilter &filter) const
{
    return guard<QList<Trans>>([&] {
        QList<Trans> lines;
        for (const Transs &stored :
             collection().find(pageOf(transListQuery(filter), filter.page, filter.take)))
            lines.append(fromStored(stored));
        return ApiResultData<QList<Trans>>(lines);
    });
}

ApiResult<QString> TranssLocalService::save(const QList<Trans> &lines) const
{
    return guard<QString>([&] {
        // An empty list succeeds without starting a transaction.
        if (lines.isEmpty())
            return ApiResultData<QString>(QString());
        const Collection<Transs> c = collection();
        c.database().write([&] {
            for (const Trans &line : lines) {
                // Skips a line whose stored row holds a local change not yet sent, which the
                // incoming copy would overwrite. The check runs inside the write, together with
                // the puts. A skipped line does not stop the others and is not reported in the
                // result.
                if (waitsToBeSent(c, line.id))
                    continue;
                Transs row = toTranssRecord(line);
                // The incoming flag is set again after the conversion, so the row is stored with
                // exactly the flag it came with.
                row.syncFlag = line.syncFlag;
                c.put(row);
            }
        });
        return ApiResultData<QString>(QString());
    });
}

ApiResult<double> TranssLocalService::balance(qint64 accountRef) const
{
    return guard<double>([&] {
        const Collection<Transs> c = collection();
        Query q;
        q.where(Condition::equal(u"accountRef"_s, accountRef)).where(notRemovedLocally());
        // whereSql fills this list while it builds the condition text, so it has to run before the
        // values are bound.
        QVariantList parameters;
        const QString where = q.whereSql(c.info(), parameters);
        // SQLite's total gives 0.0 over no rows, where sum would give NULL, so an account without
        // lines has balance 0. Debits of 100 and 50 with a credit of 30 give 120.
        auto s = c.database().statement(u"SELECT total(\"debtor\") - total(\"creditor\") FROM "
                                        u"\"Transs\""_s
                                        + where);
        // SQLite numbers its parameters from 1, the list from 0.
        for (qsizetype i = 0; i < parameters.size(); ++i)
            detail::bindVariant(*s, int(i + 1), parameters[i]);
        return ApiResultData<double>(s->step() ? s->columnDouble(0) : 0.0);
    });
}

// ---- Accounts ----

ApiResult<QList<Account>> AccountsLocalService::gets(AccountListFilter &filter) const
{
    return guard<QList<Account>>([&] {
        QList<Account> accounts
            = collection().find(pageOf(accountListQuery(filter), filter.page, filter.take));
        // Stripped on reading as well, so a listed account has no line or flag even if its row
        // holds them.
        for (Account &a : accounts)
            a = storedAccount(a);
        return ApiResultData<QList<Account>>(accounts);
    });
}

ApiResult<Account> AccountsLocalService::get(qint64 id) const
{
    // The base class is named explicitly, since a plain get would call this method again without
    // end.
    ApiResult<Account> stored = LocalStore<Account>::get(id);
    if (!stored.data())
        return stored;
    return ApiResultData<Account>(storedAccount(*stored.data()));
}

ApiResult<Account> AccountsLocalService::update(Account account, bool offlineMode) const
{
    // With offlineMode false the account's flag is returned as it came in. Either way the stored
    // row has NON.
    if (offlineMode)
        account.syncFlag
            = account.syncFlag == SyncFlag::Added ? SyncFlag::Added : SyncFlag::Updated;
    return guard<Account>([&] {
        const Collection<Account> c = collection();
        // Only the stored copy is stripped; the account returned below keeps its first line and
        // the flag set above.
        c.database().write([&] { c.put(storedAccount(account)); });
        return ApiResultData<Account>(account);
    });
}

ApiResult<QString> AccountsLocalService::save(const QList<Account> &accounts) const
{
    // The rows are stripped into a new list first, so that putAll receives them ready to store.
    QList<Account> rows;
    rows.reserve(accounts.size());
    for (const Account &a : accounts)
        rows.append(storedAccount(a));
    return detail::putAll<Account>(*this, rows);
}

// ---- Codings ----

ApiResult<QList<Coding>> CodingsLocalService::gets(const ListQueryArgs &filter) const
{
    Query q;
    // Type 0 stands for any type, so codings of type 0 cannot be asked for on their own.
    if (filter.type != 0)
        q.where(Condition::equal(u"type"_s, qint64(filter.type)));
    return page(filter.page, filter.take, q);
}

ApiResult<QString> CodingsLocalService::save(const QList<Coding> &codings) const
{
    return detail::putAll(*this, codings);
}

// ---- Banks ----

ApiResult<QList<Bank>> BanksLocalService::gets(const ListQueryArgs &filter) const
{
    Query q;
    if (!filter.contain.isEmpty())
        q.where(Condition::contains(u"name"_s, filter.contain));
    return page(filter.page, filter.take, q);
}

ApiResult<QString> BanksLocalService::save(const QList<Bank> &banks) const
{
    return detail::putAll(*this, banks);
}

// ---- Bank accounts ----

ApiResult<QList<BankAccount>> BankAccountsLocalService::gets(const ListQueryArgs &filter) const
{
    return page(filter.page, filter.take);
}

ApiResult<QString> BankAccountsLocalService::save(const QList<BankAccount> &accounts) const
{
    return detail::putAll(*this, accounts);
}

// ---- Cash boxes ----

ApiResult<QList<CashBox>> CashBoxesLocalService::gets() const
{
    // Asks for the first page with the largest possible size, so one call returns all the boxes.
    return page(1, std::numeric_limits<qint64>::max());
}

ApiResult<QString> CashBoxesLocalService::save(const QList<CashBox> &boxes) const
{
    return detail::putAll(*this, boxes);
}

} // namespace kv
