/*
 * Checks how the stores for journal lines, accounts, codings, banks, bank accounts and cash boxes
 * write, mark, find, page and remove rows in a real database file. The file is deleted and
 * reopened before each test or table row, so every case begins empty and stores the rows it needs.
 * The store objects are short-lived and work over the one shared database, so a row written
 * through one of them is read back through the next. List checks mostly compare ids in order,
 * which tests the condition and the sorting together. Functions ending in _data supply the rows
 * for the test whose name they extend.
 */
#include "localdb/stores/accounting_stores.h"
#include "localdb/schemas/accounting_schemas.h"
#include "models/category.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The tests build records with designated initialisers and leave the rest at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// An id of 0 stands for a line that has none yet. Lines built here share one date, account, coding
// and currency, so a test changes just the field it is about.
Trans line(qint64 id, TransType type = TransType::Sell, qint64 idRef = 0)
{
    Trans t = createTrans({.id = id, .type = type, .idRef = idRef,
                           .date = DateTime(2025, 1, 1, 10, 0)});
    t.accountRef = 1;
    t.codingRef = 1103;
    t.currencyRef = 1;
    return t;
}

// The kind goes into refTable and the owner into refID. The name is built from the id, "acc 10"
// for 10, and the search test relies on that.
Account account(qint64 id, TransType kind, qint64 currency = 1, qint64 refID = 0)
{
    Account a = createAccount(id, u"acc %1"_s.arg(id));
    a.refTable = kind;
    a.currencyRef = currency;
    a.refID = refID;
    return a;
}

// Keeps the order of the rows, so comparing the result with a list also checks the sorting.
QList<qint64> idsOf(const auto &rows)
{
    QList<qint64> ids;
    for (const auto &r : rows)
        ids << r.id;
    return ids;
}

} // namespace

// addColumn() and QFETCH pass values through Qt's meta-type system, which needs to know these
// types. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(QList<TransType>)
Q_DECLARE_METATYPE(TransListFilter)

class TestAccountingStores : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The only owner of the database; stores receive the bare pointer. It is declared after m_dir,
    // so it is destroyed first and the file is closed before the folder is deleted.
    std::unique_ptr<LocalDatabase> m_db;

    // Makes a new store over the current database at each call. Do not keep one across init(),
    // which replaces the database the pointer refers to.
    TranssLocalService lines() const { return TranssLocalService(m_db.get()); }
    AccountsLocalService accounts() const { return AccountsLocalService(m_db.get()); }

    // Accounts of every kind the tables need: 1 NON, 2 Buy, 3 BankAccounts, 4 CashBox,
    // 5 Customer (owner 7), 6 Customer (owner 8), 7 CashBox in currency 7, 8 Customer in -1,
    // 9 Customer in currency 0, 10 Sell.
    void storeAccounts() const
    {
        accounts().save({account(1, TransType::NON), account(2, TransType::Buy),
                         account(3, TransType::BankAccounts), account(4, TransType::CashBox),
                         account(5, TransType::Customer, 1, 7),
                         account(6, TransType::Customer, 1, 8),
                         account(7, TransType::CashBox, 7), account(8, TransType::Customer, -1),
                         account(9, TransType::Customer, 0), account(10, TransType::Sell)});
    }

private Q_SLOTS:
    // Qt Test runs this before every test and again for every row of a table, so no row sees what
    // another one stored.
    void init()
    {
        // The old database has to be closed before its file is removed and a new one opened under
        // the same name. On the first run there is nothing to close or remove, and the result of
        // remove() is ignored.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
    }
    // Closes the database while its folder still exists; m_dir deletes the folder when the test
    // object is destroyed.
    void cleanupTestCase() { m_db.reset(); }

    // ---- Journal lines ----

    void addStoresAddedUnderItsIdOrANewOne()
    {
        // The line arrives marked Updated and with tempType and settleLocal filled. add() has to
        // replace the mark with Added and keep the other two out of the database.
        Trans fortyTwo = line(42);
        fortyTwo.syncFlag = SyncFlag::Updated;
        fortyTwo.tempType = true;
        fortyTwo.settleLocal = QList<Pairint> {{1, 2}};
        const ApiResult<Trans> added = lines().add(fortyTwo);
        QCOMPARE(added.data()->id, 42);
        QCOMPARE(added.data()->syncFlag, SyncFlag::Added);
        const Trans stored = *lines().get(42).data();
        // This passes although the mark, tempType and settleLocal differ between the two, so
        // equality of lines does not cover them. That is why they are checked separately below.
        QCOMPARE(stored, fortyTwo);
        QCOMPARE(stored.syncFlag, SyncFlag::Added);
        QVERIFY(!stored.tempType && !stored.settleLocal);

        // With id 0 the store picks the id itself, above localIdBase, and returns it in the
        // result. The caller must take the id from there to find the line again.
        const ApiResult<Trans> fresh = lines().add(line(0));
        QVERIFY(fresh.data()->id > localIdBase);
        QCOMPARE(lines().get(fresh.data()->id).data()->syncFlag, SyncFlag::Added);
    }

    // Added is the one mark that survives an edit. The other three end as Updated, and that
    // includes Deleted.
    void updateSetsTheFlag_data()
    {
        QTest::addColumn<SyncFlag>("before");
        QTest::addColumn<SyncFlag>("after");
        QTest::newRow("Added stays") << SyncFlag::Added << SyncFlag::Added;
        QTest::newRow("NON") << SyncFlag::NON << SyncFlag::Updated;
        QTest::newRow("Updated") << SyncFlag::Updated << SyncFlag::Updated;
        QTest::newRow("Deleted") << SyncFlag::Deleted << SyncFlag::Updated;
    }
    // Nothing is stored beforehand, so update() also has to write a line that is not there yet.
    // The mark can only come from the argument, since there is no stored row to take it from.
    void updateSetsTheFlag()
    {
        QFETCH(SyncFlag, before);
        QFETCH(SyncFlag, after);
        Trans t = line(5);
        t.syncFlag = before;
        QCOMPARE(lines().update(t).data()->syncFlag, after);
        QCOMPARE(lines().get(5).data()->syncFlag, after);
    }

    void updateWithoutIdOverwritesTheLineOfItsReference()
    {
        lines().add(line(17, TransType::Sell, 5));
        lines().add(line(18, TransType::Buy, 5));
        Trans edited = line(0, TransType::Sell, 5);
        edited.debtor = 250;
        const ApiResult<Trans> result = lines().update(edited);
        QCOMPARE(result.data()->id, 17);
        QCOMPARE(lines().get(17).data()->debtor, 250.0);
        QCOMPARE(lines().count(), 2);
        // With no line of that reference the line is kept as a new one.
        QVERIFY(lines().update(line(0, TransType::Sell, 99)).data()->id > localIdBase);
        QCOMPARE(lines().count(), 3);
    }

    // Two lines share a kind and a reference here, and 9 is stored before 3. The lookup must
    // return 3, the lowest id, not the line stored first.
    void findRemoveAndMissingLines()
    {
        lines().add(line(9, TransType::Sell, 5));
        lines().add(line(3, TransType::Sell, 5));
        QCOMPARE(lines().findByTypeAndRef(TransType::Sell, 5).data()->id, 3);
        QVERIFY(!lines().findByTypeAndRef(TransType::Buy, 5).data());

        // A missing line is not reported as a failure with a message: the error text is present
        // but empty, and the data is null. Callers have to test the data before using it.
        const ApiResult<Trans> missing = lines().get(77);
        QCOMPARE(missing.errorText(), std::optional<QString>(QString()));
        QVERIFY(!missing.data());
        // Deleting an id that does not exist gives the same empty error text, but here the data is
        // set and carries the id asked for.
        const ApiResult<Trans> notDeleted = lines().delByID(77);
        QCOMPARE(notDeleted.errorText(), std::optional<QString>(QString()));
        QCOMPARE(notDeleted.data()->id, 77);

        // A line without an id is removed by its kind and reference.
        QVERIFY(apiResultHasNoError(lines().remove(line(0, TransType::Sell, 5))));
        // Of the two lines that fit, only 3 was removed, the one the lookup had found; 9 must
        // still be there.
        QCOMPARE(idsOf(*lines().gets(TransListFilter()).data()), QList<qint64> {9});
    }

    // Pages count from 1. Page 3 of 40 skips 2 x 40 = 80 of the 100 lines and returns the last 20,
    // ids 81 to 100. Page 4 would skip 120 and gives an empty list, not null data.
    void pagesInTheFiltersOrder()
    {
        for (int i = 1; i <= 100; ++i)
            lines().add(line(i));
        TransListFilter f;
        f.orderbyType = u"ASC"_s;
        f.page = 3;
        f.take = 40;
        QList<qint64> expected;
        for (int i = 81; i <= 100; ++i)
            expected << i;
        QCOMPARE(idsOf(*lines().gets(f).data()), expected);
        f.page = 4;
        QVERIFY(lines().gets(f).data()->isEmpty());
    }

    void listAppliesEveryCondition_data()
    {
        QTest::addColumn<TransListFilter>("filter");
        QTest::addColumn<QList<qint64>>("expected");
        // Starts from a default filter in ascending order and lets each row change just what it
        // tests, so a wrong list points at that one condition.
        const auto with = [](auto change) {
            TransListFilter f;
            f.orderbyType = u"ASC"_s;
            change(f);
            return f;
        };
        QTest::newRow("no condition") << with([](auto &) {}) << QList<qint64> {1, 2, 3, 4, 5, 6};
        QTest::newRow("account") << with([](auto &f) { f.accountRef = 20; })
                                 << QList<qint64> {4, 5};
        QTest::newRow("kinds") << with([](auto &f) {
            f.typerefs = {TransType::Buy, TransType::CashRecDoc};
        }) << QList<qint64> {2, 3};
        QTest::newRow("reference") << with([](auto &f) { f.idRef = 30; }) << QList<qint64> {3};
        QTest::newRow("owner") << with([](auto &f) { f.ownerRef = 2; }) << QList<qint64> {6};
        QTest::newRow("currency") << with([](auto &f) { f.currencyRef = 2; })
                                  << QList<qint64> {5};
        QTest::newRow("coding") << with([](auto &f) { f.codingRef = 1101; })
                                << QList<qint64> {4};
        // Exclusion by coding leaves 4 (1101) and 6 (6101). The list form in the next row excludes
        // 1101 as well, so only 6 remains.
        QTest::newRow("coding not") << with([](auto &f) { f.codingRefNot = 1103; })
                                    << QList<qint64> {4, 6};
        QTest::newRow("codings not") << with([](auto &f) { f.codingRefNots = {1103, 1101}; })
                                     << QList<qint64> {6};
        QTest::newRow("dates, bounds included") << with([](auto &f) {
            f.dateRange = DateRange(DateTime(2025, 2, 1, 9, 0), DateTime(2025, 4, 1, 9, 0));
        }) << QList<qint64> {2, 3, 4};
        // The search ignores case and finds the text anywhere in the description: "shop rent" and
        // "rent in dollars" both match "RENT".
        QTest::newRow("text") << with([](auto &f) { f.contain = u"RENT"_s; })
                              << QList<qint64> {2, 5};
        QTest::newRow("newest first") << with([](auto &f) {
            f.orderbyType = u"DESC"_s;
            f.accountRef = 10;
        }) << QList<qint64> {3, 2, 1};
    }
    void listAppliesEveryCondition()
    {
        QFETCH(TransListFilter, filter);
        QFETCH(QList<qint64>, expected);
        // id, account, kind, reference, month, coding, currency, owner, description
        const struct
        {
            qint64 id, account;
            TransType kind;
            qint64 ref;
            int month;
            qint64 coding, currency, owner;
            const char16_t *text;
        } rows[] = {{1, 10, TransType::Sell, 10, 1, 1103, 1, 0, u"sale"},
                    {2, 10, TransType::Buy, 20, 2, 1103, 1, 0, u"shop rent"},
                    {3, 10, TransType::CashRecDoc, 30, 3, 1103, 1, 0, u"receipt"},
                    {4, 20, TransType::Sell, 40, 4, 1101, 1, 0, u"cash"},
                    {5, 20, TransType::Sell, 50, 5, 1103, 2, 0, u"rent in dollars"},
                    {6, 30, TransType::Sell, 60, 6, 6101, 1, 2, u"income"}};
        // The month equals the id, so ordering by date and ordering by id give the same sequence
        // in every row of the table.
        for (const auto &r : rows) {
            Trans t = line(r.id, r.kind, r.ref);
            t.accountRef = r.account;
            t.date = DateTime(2025, r.month, 1, 9, 0);
            t.codingRef = r.coding;
            t.currencyRef = r.currency;
            t.ownerRef = r.owner;
            t.description = QString::fromUtf16(r.text);
            t.syncFlag = SyncFlag::NON;
            QVERIFY(apiResultHasNoError(lines().save({t})));
        }
        // Stored with save(), which keeps the mark it is given; add() would have stored the line
        // as Added. It fits the unconditioned filter and the one for account 10, so only its mark
        // can keep it out.
        Trans gone = line(7);
        gone.accountRef = 10;
        gone.syncFlag = SyncFlag::Deleted;
        lines().save({gone}); // waiting for its removal on the server: never listed
        QCOMPARE(idsOf(*lines().gets(filter).data()), expected);
    }

    void balanceSumsTheAccountsLinesOnly()
    {
        Trans a = line(1);
        a.debtor = 100;
        Trans b = line(2);
        b.creditor = 30.5;
        Trans other = line(3);
        other.accountRef = 2;
        other.debtor = 1000;
        lines().save({a, b, other});
        QCOMPARE(*lines().balance(1).data(), 69.5);
        QCOMPARE(*lines().balance(5).data(), 0.0);
    }

    // ---- Accounts ----

    void kindCondition_data()
    {
        // "expected" lists the ids from highest to lowest, the order accounts are returned in.
        // "ordered" is what the filter's own list of kinds must look like after the call.
        QTest::addColumn<QList<TransType>>("kinds");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<QList<TransType>>("ordered");
        QTest::newRow("cash boxes and bank accounts")
            << QList<TransType> {TransType::CashBox, TransType::BankAccounts}
            << QList<qint64> {7, 4, 3}
            << QList<TransType> {TransType::BankAccounts, TransType::CashBox};
        // Account 3, a bank account, must stay out: each kind is matched for itself, not as a span
        // from the lowest to the highest kind asked for.
        QTest::newRow("the listed kinds, not the range between them")
            << QList<TransType> {TransType::CashBox, TransType::Buy} << QList<qint64> {7, 4, 2}
            << QList<TransType> {TransType::Buy, TransType::CashBox};
        QTest::newRow("one kind") << QList<TransType> {TransType::Sell} << QList<qint64> {10}
                                  << QList<TransType> {TransType::Sell};
        // Account 1 is left out for its kind, and account 8 for its currency of -1, which a filter
        // with an untouched currency does not let through either.
        QTest::newRow("none: every kind but NON")
            << QList<TransType> {} << QList<qint64> {10, 9, 7, 6, 5, 4, 3, 2} << QList<TransType> {};
    }
    // gets() sorts the kinds inside the filter it is handed, so the caller's object is changed.
    // Code that reuses a filter or compares it afterwards has to expect the new order.
    void kindCondition()
    {
        QFETCH(QList<TransType>, kinds);
        QFETCH(QList<qint64>, expected);
        QFETCH(QList<TransType>, ordered);
        storeAccounts();
        AccountListFilter f;
        f.take = 100;
        f.refTable = kinds;
        QCOMPARE(idsOf(*accounts().gets(f).data()), expected);
        QCOMPARE(f.refTable, ordered);
    }

    // An owner of 0 in this table means that no owner condition is set. All rows ask for customers
    // only, which are accounts 5, 6, 8 and 9.
    void currencyAndOwnerConditions_data()
    {
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<qint64>("owner");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("0: zero or positive, -1 left out") << qint64(0) << qint64(0)
                                                          << QList<qint64> {9, 6, 5};
        // The only account in currency 7 is a cash box, so no customer is left. The check at the
        // end of the test finds that account once the kind is cleared.
        QTest::newRow("7 only") << qint64(7) << qint64(0) << QList<qint64> {};
        QTest::newRow("1") << qint64(1) << qint64(0) << QList<qint64> {6, 5};
        QTest::newRow("one customer's accounts") << qint64(0) << qint64(7) << QList<qint64> {5};
    }
    void currencyAndOwnerConditions()
    {
        QFETCH(qint64, currency);
        QFETCH(qint64, owner);
        QFETCH(QList<qint64>, expected);
        storeAccounts();
        AccountListFilter f;
        f.take = 100;
        f.refTable = {TransType::Customer};
        f.currencyRef = currency;
        // The owner condition is optional. Assigning 0 would set a condition on owner 0, which is
        // not the same as leaving it unset.
        if (owner != 0)
            f.refID = owner;
        QCOMPARE(idsOf(*accounts().gets(f).data()), expected);
        // The currency condition alone, over every kind.
        f.refTable.clear();
        // Clearing the kinds is not enough: an owner left over from the last table row would still
        // narrow the list and hide account 7.
        f.refID.reset();
        f.currencyRef = 7;
        QCOMPARE(idsOf(*accounts().gets(f).data()), QList<qint64> {7});
    }

    // With the highest id first, page 1 of 40 holds 100 to 61 and page 2 holds 60 to 21. The page
    // is set back to 1 before the search, since two matches do not reach a second page.
    void accountPagesAndSearch()
    {
        QList<Account> many;
        for (int i = 1; i <= 100; ++i)
            many << account(i, TransType::Customer);
        accounts().save(many);
        AccountListFilter f;
        f.page = 2;
        f.take = 40;
        f.refTable = {TransType::Customer};
        const QList<qint64> ids = idsOf(*accounts().gets(f).data());
        QCOMPARE(ids.first(), 60);
        QCOMPARE(ids.last(), 21);
        f.page = 1;
        // A match on part of the name: both "acc 10" and "acc 100" contain the text, while "acc 1"
        // does not.
        f.contain = u"acc 10"_s;
        QCOMPARE(idsOf(*accounts().gets(f).data()), (QList<qint64> {100, 10}));
    }

    // In offline mode the returned account is marked as an edited journal line would be: Added
    // stays and NON becomes Updated. Without it the mark comes back as it was passed in.
    void accountsAreStoredWithoutLineOrFlag_data()
    {
        QTest::addColumn<SyncFlag>("flag");
        QTest::addColumn<bool>("offlineMode");
        QTest::addColumn<SyncFlag>("returned");
        QTest::newRow("Added") << SyncFlag::Added << true << SyncFlag::Added;
        QTest::newRow("NON") << SyncFlag::NON << true << SyncFlag::Updated;
        QTest::newRow("unmarked") << SyncFlag::Deleted << false << SyncFlag::Deleted;
    }
    // The returned account and the stored one differ on purpose. The caller gets the mark, while
    // the stored copy has NON and no transaction whatever was passed in, so neither can be
    // recovered by reading the account again.
    void accountsAreStoredWithoutLineOrFlag()
    {
        QFETCH(SyncFlag, flag);
        QFETCH(bool, offlineMode);
        QFETCH(SyncFlag, returned);
        Account a = account(4, TransType::Customer);
        a.transaction = line(3);
        a.syncFlag = flag;
        QCOMPARE(accounts().update(a, offlineMode).data()->syncFlag, returned);
        const Account stored = *accounts().get(4).data();
        QCOMPARE(stored.syncFlag, SyncFlag::NON);
        QVERIFY(!stored.transaction);
        QCOMPARE(stored.name, a.name);

        // Saving an empty list succeeds and writes nothing, so the count is still the one account
        // stored above.
        QCOMPARE(accounts().save({}).data(), std::optional<QString>(QString()));
        QCOMPARE(accounts().count(), 1);
        QVERIFY(!accounts().get(5).data());
        QCOMPARE(accounts().get(5).errorText(), std::optional<QString>(QString()));
    }

    // ---- Codings ----

    void codingsStoredForm()
    {
        // Both codings leave several fields unset, to show what the database then holds for them.
        CodingsLocalService codings(m_db.get());
        codings.save({Coding {.id = 1101, .type = 1, .account = 11, .name = u"Cash"_s},
                      Coding {.id = 7201, .type = 7, .account = 72, .name = {}}});
        const Coding back = *codings.get(7201).data();
        QCOMPARE(back.type, 7);
        QCOMPARE(back.name, u""_s);
        const Collection<Coding> c = codings.collection();
        // propertyValues() takes the position of a property and returns its stored value for each
        // row, here two. An unset subtitel stays null, while the count is stored as 0 and the
        // colour as opaque white. Position 10 is refused with an exception.
        QCOMPARE(c.propertyValues(4), (QVariantList {QVariant(), QVariant()})); // subtitel
        QCOMPARE(c.propertyValues(7), (QVariantList {qint64(0), qint64(0)})); // itemCount
        QCOMPARE(c.propertyValues(8), (QVariantList {opaqueWhite, opaqueWhite})); // color
        QVERIFY_THROWS_EXCEPTION(ArgumentError, c.propertyValues(10));

        ListQueryArgs picker;
        picker.type = 7;
        QCOMPARE(idsOf(*codings.gets(picker).data()), QList<qint64> {7201});
    }

    // Contrasts the two outcomes of delSafe(): a row made locally disappears, while one that came
    // from the server stays as a row marked Deleted.
    void softRemovalKeepsServerRowsUnlisted()
    {
        CodingsLocalService codings(m_db.get());
        const Coding fromServer {.id = 1101, .type = 1, .account = 11, .name = u"Cash"_s};
        codings.save({fromServer});
        // The store assigns the id, so the returned copy is kept; the object passed in has no
        // usable id for the removal.
        Coding made = *codings.add(Coding {.name = u"new"_s, .syncFlag = SyncFlag::Added}).data();
        QVERIFY(made.id > localIdBase);

        const ApiResult<Coding> removed = codings.delSafe(made);
        QCOMPARE(removed.data()->id, made.id);
        QVERIFY(!codings.get(made.id).data());
        QCOMPARE(codings.delSafe(fromServer).data()->syncFlag, SyncFlag::Deleted);
        QCOMPARE(codings.get(1101).data()->syncFlag, SyncFlag::Deleted);
        // get() still finds the row marked Deleted, but the list does not show it. Code that reads
        // by id has to look at the mark itself.
        QVERIFY(codings.gets(ListQueryArgs()).data()->isEmpty());
    }

    // ---- Banks, bank accounts, cash boxes ----

    void moneyHoldersRoundTrip()
    {
        BanksLocalService banks(m_db.get());
        BankAccountsLocalService bankAccounts(m_db.get());
        CashBoxesLocalService boxes(m_db.get());

        const Bank bank {.id = 3, .name = u"Melli"_s, .syncFlag = SyncFlag::Updated};
        banks.save({bank});
        QCOMPARE(*banks.get(3).data(), bank);

        BankAccount ba = createBankAccount();
        ba.id = 5;
        ba.bankRef = 3;
        ba.name = u"current"_s;
        ba.cardNumber = u"6037"_s;
        // The account and the first transaction are saved inside the bank account and must come
        // back with it, unlike the transaction of an Account, which its store drops.
        ba.account = account(1102001, TransType::BankAccounts);
        ba.firstTransaction = line(9);
        ba.syncFlag = SyncFlag::Added;
        bankAccounts.save({ba});
        const BankAccount baBack = *bankAccounts.get(5).data();
        QCOMPARE(baBack, ba);
        QCOMPARE(baBack.account, ba.account);
        QCOMPARE(baBack.firstTransaction, ba.firstTransaction);
        QCOMPARE(baBack.syncFlag, SyncFlag::Added);
        QCOMPARE(bankAccounts.collection().propertyValues(13), QVariantList {opaqueWhite});

        CashBox box = createCashBox();
        box.id = 2;
        box.name = u"main"_s;
        box.currencyRef = 1;
        box.account = account(1101001, TransType::CashBox);
        box.firstTransaction = line(8);
        boxes.save({box});
        const CashBox boxBack = *boxes.get(2).data();
        QCOMPARE(boxBack, box);
        // createCashBox() leaves the type unset, and it must come back unset, not as some default
        // kind.
        QVERIFY(!boxBack.type);
        QCOMPARE(boxBack.firstTransaction, box.firstTransaction);

        const ApiResult<BankAccount> missing = bankAccounts.delByID(77);
        QCOMPARE(missing.errorText(), std::optional<QString>(QString()));
        QCOMPARE(missing.data()->id, 77);
    }

    // Covers the same soft removal for banks and cash boxes, then the paging of bank accounts.
    void softRemovedHoldersAreNotListed()
    {
        BanksLocalService banks(m_db.get());
        CashBoxesLocalService boxes(m_db.get());
        BankAccountsLocalService bankAccounts(m_db.get());
        banks.save({initBank(1, u"a"_s), initBank(2, u"b"_s)});
        const Bank local = *banks.add(Bank {.name = u"new"_s, .syncFlag = SyncFlag::Added}).data();
        QVERIFY(local.id > localIdBase);
        // For a row removed outright the returned bank is a blank one, whereas a soft removal
        // returns the bank with its new mark.
        QCOMPARE(banks.delSafe(local).data()->name, u""_s); // removed outright
        QCOMPARE(banks.delSafe(*banks.get(1).data()).data()->syncFlag, SyncFlag::Deleted);
        QCOMPARE(idsOf(*banks.gets(ListQueryArgs()).data()), QList<qint64> {2});
        QCOMPARE(banks.get(1).data()->syncFlag, SyncFlag::Deleted);

        QList<CashBox> many;
        for (int i = 1; i <= 30; ++i) {
            CashBox b = createCashBox();
            b.id = i;
            many << b;
        }
        boxes.save(many);
        QCOMPARE(boxes.delSafeByID(4).data()->syncFlag, SyncFlag::Deleted);
        // Called without arguments, the list is not cut into pages: 30 boxes less the removed one
        // make 29.
        QCOMPARE(boxes.gets().data()->size(), 29); // every box, however many, but the removed
        QCOMPARE(boxes.delSafeByID(99).data()->id, 99);
        QCOMPARE(boxes.delSafeByID(99).errorText(), std::optional<QString>(QString()));

        // This local list hides the accounts() helper for the rest of the function.
        QList<BankAccount> accounts;
        for (int i = 1; i <= 45; ++i) {
            BankAccount a = createBankAccount();
            a.id = i;
            accounts << a;
        }
        bankAccounts.save(accounts);
        ListQueryArgs second;
        second.page = 2;
        second.take = 20;
        // Bank accounts are listed with the lowest id first, the reverse of accounts. Page 2 of 20
        // skips 1 to 20 and runs from 21 to 40.
        QCOMPARE(bankAccounts.gets(second).data()->first().id, 21);
        QCOMPARE(bankAccounts.gets(second).data()->last().id, 40);
    }
};

// The stores need no window system, so the generated main() creates only a QCoreApplication. The
// .moc include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccountingStores)
#include "test_accounting_stores.moc"
