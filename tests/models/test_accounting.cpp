// Accounts, journal lines, journal documents
// and codings; cash boxes, banks, bank accounts and cash documents; currencies, rates and the
// conversions.

#include "core/texts.h"
#include "model_test_util.h"
#include "models/account_doc.h"
#include "models/cash_bank.h"
#include "models/format_bridge.h"
#include "models/market.h"
#include "models/user.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

// Checks how accounting models travel between JSON, memory and stored lines, and how amounts,
// payment accounts and exchange rates are worked out from them. The reading tests turn JSON text
// into an object with obj() and hand it to a reader: a refusal gives no value and a message that
// names the cause, while accepted values are often written back and compared as text, so the order
// of the keys counts too. Several functions under test consult global tables of currencies, rates,
// cash boxes, the bank account and the user, which init() sets anew before each test. The two
// journal lines at the top are spliced into larger JSON texts.
const QByteArray lineA
    = R"({"id":1,"date":"2024-01-02T03:04:05.000","typeRef":48,"accountRef":10,"codingRef":2,"debtor":50,"description":"from"})";
// The counterpart of lineA: the same date and kind, with 50 as creditor on account 20 against 50
// as debtor on account 10. docReadFields() relies on the two account numbers to tell the lines
// apart.
const QByteArray lineB
    = R"({"id":2,"date":"2024-01-02T03:04:05.000","typeRef":48,"accountRef":20,"codingRef":3,"creditor":50})";

// A currency of 0 means that the account names none; createTrans() then falls back on the given
// currency or the default one.
Account account(qint64 id, const QString &name, qint64 coding = 1, qint64 currency = 0)
{
    Account a = createAccount(id, name);
    a.codingRef = coding;
    a.currencyRef = currency;
    return a;
}

// Every field, not only those of the line's own equality.
bool sameLine(const TransFields &a, const TransFields &b)
{
    // The operator works on whole Trans objects, so each side's shared base part is copied into a
    // fresh one first. The local names hide the JSON texts of the same name above.
    Trans lineA, lineB;
    static_cast<TransFields &>(lineA) = a;
    static_cast<TransFields &>(lineB) = b;
    return lineA == lineB && a.dateAct == b.dateAct && a.userAct == b.userAct
        && a.action == b.action && a.docRef == b.docRef && a.ownerRef == b.ownerRef
        && a.row == b.row && a.account == b.account && a.syncFlag == b.syncFlag
        && a.tempType == b.tempType && a.settleLocal == b.settleLocal;
}

} // namespace

class TestAccounting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, because tests leave their own values behind:
    // cashBox() empties the currency table, conversions() loads rates, and paymentAccount()
    // changes the default boxes and the user.
    void init()
    {
        setCurrencyTable({initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s)});
        // Currency 1 is the default for all tests, which is why JSON texts without a currency are
        // written back with "currencyRef":1.
        setDefaultCurrencyById(1);
        setMarketRates({});
        // These functions hand out references to the shared objects, so clearing and assigning
        // here changes what the model functions see.
        knownCashBoxes().clear();
        defaultCashBox() = createCashBox();
        defaultBankAccount() = createBankAccount();
        setCurrentUser(guestProfile());
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Ar)); // the English column
    }

    // ---- Account ----

    void accountRead_data()
    {
        // An empty error means that the reading succeeds and written is compared. Otherwise error
        // is a part of the expected message and written stays unused. The lenient column picks the
        // reader.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("lenient");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        // Balances and references that are absent come out as 0, but an absent currencyRef comes
        // out as 1, the default currency from init().
        QTest::newRow("defaults")
            << QByteArray(R"({"id":3,"name":"Cash","codingRef":7})") << false << QString()
            << QByteArray(
                   R"({"id":3,"name":"Cash","first":0,"debtor":0,"creditor":0,"remain":0,"codingRef":7,"refTable":0,"refID":0,"currencyRef":1})");
        QTest::newRow("without codingRef rejected")
            << QByteArray(R"({"id":3,"name":"Cash"})") << false
            << u"Account: missing required key \"codingRef\""_s << QByteArray();
        // The same JSON as in the row before, refused by the strict reader and accepted here with
        // codingRef 0.
        QTest::newRow("without codingRef, lenient: 0")
            << QByteArray(R"({"id":3,"name":"Cash"})") << true << QString()
            << QByteArray(
                   R"({"id":3,"name":"Cash","first":0,"debtor":0,"creditor":0,"remain":0,"codingRef":0,"refTable":0,"refID":0,"currencyRef":1})");
        QTest::newRow("refTable out of range")
            << QByteArray(R"({"id":3,"name":"C","codingRef":1,"refTable":99})") << false
            << u"key \"refTable\": 99"_s << QByteArray();
        // An empty list must not become a transaction full of zeros; accountRead() checks that
        // none is set.
        QTest::newRow("empty Transactions is no transaction (mended)")
            << QByteArray(R"({"id":3,"name":"C","codingRef":1,"Transactions":[]})") << false
            << QString()
            << QByteArray(
                   R"({"id":3,"name":"C","first":0,"debtor":0,"creditor":0,"remain":0,"codingRef":1,"refTable":0,"refID":0,"currencyRef":1})");
        // Being lenient covers codingRef but not name: this row goes through the lenient reader
        // and is still refused.
        QTest::newRow("missing name") << QByteArray(R"({"id":3,"codingRef":1})") << true
                                      << u"missing required key \"name\""_s << QByteArray();
    }
    void accountRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, lenient);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QString err;
        const auto a
            = lenient ? lenientAccountFromJson(obj(json), &err) : accountFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!a);
            // Searching for a part lets the rows name just the telling piece of the message; the
            // full message is printed when the check fails.
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(a, qPrintable(err));
        QCOMPARE(text(accountToJson(*a)), written);
        QVERIFY(!a->transaction);
    }

    void accountTransactions()
    {
        const auto a
            = accountFromJson(obj("{\"id\":10,\"name\":\"C\",\"codingRef\":1,\"Transactions\":["
                                  + lineA + "," + lineB + "]}"));
        QVERIFY(a && a->transaction);
        // The list has two lines, and the account keeps the first.
        QCOMPARE(a->transaction->id, 1);
        // A null value stands for an empty account with id 0, while a value of the wrong kind,
        // here the number 5, gives no account at all.
        QCOMPARE(accountFromJsonOrEmpty(QJsonValue())->id, 0);
        QVERIFY(!accountFromJsonOrEmpty(QJsonValue(5)));
        const Account named = accountWithName(*a, u"N"_s);
        QCOMPARE(named.name, u"N"_s);
        // Renaming does not carry the transaction over, although the source account has one.
        QVERIFY(!named.transaction);
        // The first number is the creditor side. The remainder is not worked out from the two
        // balances: it stays as it was unless a fourth argument gives it, as the 9 below does.
        const Account balanced = accountWithBalances(*a, 5, 6);
        QCOMPARE(balanced.creditor, 5.0);
        QCOMPARE(balanced.remain, a->remain);
        QCOMPARE(accountWithBalances(*a, 5, 6, 9).remain, 9.0);
    }

    // ---- Trans ----

    void transRead_data()
    {
        // The written column is used twice: as the expected output, and as input that must read
        // back to an equal line.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        // Missing amounts are 0, but missing ratios are 1, the factor that leaves an amount
        // unchanged.
        QTest::newRow("keys and defaults")
            << lineA << QString()
            << QByteArray(
                   R"({"id":1,"debtor":50,"creditor":0,"currencyRef":1,"date":"2024-01-02T03:04:05.000","iDRef":0,"ownerRef":0,"docRef":0,"typeRef":48,"accountRef":10,"codingRef":2,"currencyRatioM":1,"currencyRatioD":1,"description":"from"})");
        // A date without a time is read as midnight and written with its time down to
        // milliseconds. The given currency 2 is kept instead of the default.
        QTest::newRow("iDRef both ways")
            << QByteArray(
                   R"({"id":1,"date":"2024-01-02","typeRef":3,"accountRef":1,"codingRef":1,"iDRef":77,"currencyRef":2,"currencyRatioD":1300})")
            << QString()
            << QByteArray(
                   R"({"id":1,"debtor":0,"creditor":0,"currencyRef":2,"date":"2024-01-02T00:00:00.000","iDRef":77,"ownerRef":0,"docRef":0,"typeRef":3,"accountRef":1,"codingRef":1,"currencyRatioM":1,"currencyRatioD":1300,"description":""})");
        QTest::newRow("missing typeRef")
            << QByteArray(R"({"id":1,"date":"2024-01-02","accountRef":1,"codingRef":1})")
            << u"Trans: missing required key \"typeRef\""_s << QByteArray();
        QTest::newRow("missing accountRef")
            << QByteArray(R"({"id":1,"date":"2024-01-02","typeRef":1,"codingRef":1})")
            << u"Trans: missing required key \"accountRef\""_s << QByteArray();
        // Well-formed text, but there is no month 13.
        QTest::newRow("bad date") << QByteArray(
            R"({"id":1,"date":"2024-13-02","typeRef":1,"accountRef":1,"codingRef":1})")
                                  << u"Trans: key \"date\" is not a date"_s << QByteArray();
        // JSON with an unknown kind is refused. A database row with the same number reads as NON
        // instead, as accessRows() in test_user_stores.cpp expects.
        QTest::newRow("typeRef 61") << QByteArray(
            R"({"id":1,"date":"2024-01-02","typeRef":61,"accountRef":1,"codingRef":1})")
                                    << u"key \"typeRef\": 61"_s << QByteArray();
    }
    void transRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QString err;
        const auto t = transFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!t);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(t, qPrintable(err));
        QCOMPARE(text(transToJson(*t)), written);
        // The row number is not part of the JSON, so a line that has just been read has 0 there.
        QCOMPARE(t->row, 0);
        // The writer's output reads back equal.
        QCOMPARE(*transFromJson(obj(written)), *t);
    }

    // The nested account has no codingRef, which the strict account reader refuses. Inside a line
    // it is accepted with 0, so a short account object does not cost the whole line.
    void transNestedAccountIsLenient()
    {
        QByteArray json = lineA;
        // Takes off the closing brace so that another key can be added to the object.
        json.chop(1);
        json += R"(,"Account":{"id":10,"name":"Till"}})";
        const auto t = transFromJson(obj(json));
        QVERIFY(t);
        QCOMPARE(t->account.name, u"Till"_s);
        QCOMPARE(t->account.codingRef, 0);
    }

    void createTransDefaults()
    {
        Trans t = createTrans();
        QCOMPARE(t.type, TransType::NON);
        QCOMPARE(t.currencyRef, 1);
        QCOMPARE(t.currencyRatioM, 1.0);
        QCOMPARE(t.currencyRatioD, 1.0);
        QCOMPARE(t.account.id, 0);
        QVERIFY(t.date.isValid());
        // The account supplies both accountRef and codingRef, 5 and 9, without their being given
        // separately.
        t = createTrans({.account = account(5, u"A"_s, 9, 0), .currencyRef = 2});
        QCOMPARE(t.accountRef, 5);
        QCOMPARE(t.codingRef, 9);
        QCOMPARE(t.currencyRef, 2); // the account's currency is 0: the given one
        t = createTrans({.account = account(5, u"A"_s, 9, 0)});
        QCOMPARE(t.currencyRef, 1); // ... else the default currency
        // The account's own currency comes first: 3 wins over the given 2. The order is thus the
        // account, then the argument, then the default.
        t = createTrans({.account = account(5, u"A"_s, 9, 3), .currencyRef = 2});
        QCOMPARE(t.currencyRef, 3);
        // Without an account the references are taken as given. A single settle pair ends up as a
        // list with one entry.
        t = createTrans({.accountRef = 8, .codingRef = 4, .settle = Pairint {1, 2}});
        QCOMPARE(t.accountRef, 8);
        QCOMPARE(t.codingRef, 4);
        QCOMPARE(t.settleLocal, std::optional(QList<Pairint> {{1, 2}}));
    }

    void transCopy()
    {
        Trans t = createTrans({.tempType = true});
        t.row = 5;
        t.ownerRef = 3;
        // A copy is not a full duplicate: row falls back to 0 and tempType to unset, while
        // ownerRef is carried over.
        const Trans c = transCopyWith(t, {.debtor = 9});
        QCOMPARE(c.row, 0);
        QCOMPARE(c.tempType, std::nullopt);
        QCOMPARE(c.ownerRef, 3);
        QCOMPARE(c.debtor, 9.0);
        // An explicit false is kept as a value and is not the same as unset.
        QCOMPARE(transCopyWith(t, {.tempType = false}).tempType, std::optional(false));
        // Equality: docRef and ownerRef do not decide.
        Trans d = t;
        d.docRef = 4;
        d.ownerRef = 9;
        QCOMPARE(d, t);
        d.debtor = 1;
        QVERIFY(!(d == t));
    }

    // The stored line and back: every field kept but row, the flag, tempType and settleLocal.
    void storedLineCopy_data()
    {
        QTest::addColumn<SyncFlag>("flag");
        QTest::addColumn<SyncFlag>("copied");
        QTest::addColumn<qint64>("row");
        // NON is the one flag that changes on the way; the other three pass through. The row
        // number varies from case to case because the copy must reset it to 0 whatever it was.
        QTest::newRow("NON becomes Added") << SyncFlag::NON << SyncFlag::Added << qint64(7);
        QTest::newRow("Added kept") << SyncFlag::Added << SyncFlag::Added << qint64(0);
        QTest::newRow("Updated kept") << SyncFlag::Updated << SyncFlag::Updated << qint64(3);
        QTest::newRow("Deleted kept") << SyncFlag::Deleted << SyncFlag::Deleted << qint64(-1);
    }
    void storedLineCopy()
    {
        QFETCH(SyncFlag, flag);
        QFETCH(SyncFlag, copied);
        QFETCH(qint64, row);
        Account owner = account(40, u"Customer 40"_s, 6, 2);
        owner.transaction = createTrans({.id = 99, .debtor = 1});
        // Every field away from its default, so a field left out of the copy shows.
        Trans source;
        source.id = 11;
        // The time goes below the millisecond, so a copy that rounds it would be noticed.
        source.date = DateTime(2024, 3, 4, 5, 6, 7, 8, 9);
        source.dateAct = DateTime(2024, 3, 5, 8);
        source.userAct = 12;
        source.action = u"edit"_s;
        source.type = TransType::Sell;
        source.idRef = 13;
        source.docRef = 14;
        source.ownerRef = 15;
        source.row = row;
        source.accountRef = 40;
        source.account = owner;
        source.codingRef = 6;
        source.creditorReserved = 1.5;
        source.debtorReserved = 2.5;
        source.creditor = 3.5;
        source.debtor = 4.5;
        source.creditorRemain = 5.5;
        source.debtorRemain = 6.5;
        source.currencyRef = 2;
        source.currencyRatioM = 7.5;
        source.currencyRatioD = 8.5;
        source.description = u"line"_s;
        source.syncFlag = flag;
        source.tempType = true;
        source.settleLocal = QList<Pairint> {{1, 2}};

        // Starts as a full copy and then names the four differences, so a field lost by the
        // conversion shows up as a mismatch in sameLine().
        Trans expected = source;
        expected.row = 0;
        expected.syncFlag = copied;
        expected.tempType.reset();
        expected.settleLocal.reset();

        QVERIFY(sameLine(toTranssRecord(source), expected));
        // Transs and Trans are separate types over the same TransFields part, so that part is
        // assigned through a cast. It takes the source with its row and flag unchanged, and the
        // way back has to apply the same four changes.
        Transs stored;
        static_cast<TransFields &>(stored) = source;
        QVERIFY(sameLine(toTransRecord(stored), expected));
    }

    void describeTransText_data()
    {
        // The shown amount is the creditor if it is positive, else the debtor if that is positive,
        // else 0. The number after # is idRef, or the line's own id 12 when idRef is 0.
        QTest::addColumn<double>("creditor");
        QTest::addColumn<double>("debtor");
        QTest::addColumn<qint64>("idRef");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("debtor 500") << 0.0 << 500.0 << qint64(0) << 500.0 << u"#12 : Cash ( "_s;
        QTest::newRow("creditor first") << 7.0 << 500.0 << qint64(3) << 7.0 << u"#3 : Cash ( "_s;
        QTest::newRow("nothing positive") << -1.0 << 0.0 << qint64(0) << 0.0 << u"#12 : Cash ( "_s;
        // Each ordering comparison with NaN is false, so the creditor is passed over and the
        // debtor's 4 is shown.
        QTest::newRow("NaN is not positive")
            << qQNaN() << 4.0 << qint64(0) << 4.0 << u"#12 : Cash ( "_s;
    }
    void describeTransText()
    {
        QFETCH(double, creditor);
        QFETCH(double, debtor);
        QFETCH(qint64, idRef);
        QFETCH(double, shown);
        QFETCH(QString, prefix);
        Trans t = createTrans({.id = 12, .idRef = idRef, .account = account(1, u"Cash"_s)});
        t.creditor = creditor;
        t.debtor = debtor;
        // The expected text uses amountText() itself: the choice of amount and the layout are
        // checked here, not the number format.
        QCOMPARE(describeTrans(t), prefix + detail::amountText(shown) + u" )"_s);
    }

    // ---- Doc ----

    void docRead_data()
    {
        // Rows with an empty error must be readable; the others give the part of the message that
        // has to appear.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing id") << QByteArray(R"({"date":"2024-01-01","refID":1})")
                                    << u"Doc: missing required key \"id\""_s;
        QTest::newRow("missing refID") << QByteArray(R"({"id":1,"date":"2024-01-01"})")
                                       << u"Doc: missing required key \"refID\""_s;
        // A number in place of a text gets a different message from a text that is no date, which
        // transRead_data() covers.
        QTest::newRow("bad date") << QByteArray(R"({"id":1,"date":5,"refID":1})")
                                  << u"Doc: key \"date\" is not a text"_s;
        QTest::newRow("refTable outside")
            << QByteArray(R"({"id":1,"date":"2024-01-01","refID":1,"refTable":70})")
            << u"key \"refTable\": 70"_s;
        QTest::newRow("Transactions not maps")
            << QByteArray(R"({"id":1,"date":"2024-01-01","refID":1,"Transactions":[1]})")
            << u"\"Transactions\" is not a list of maps"_s;
        // The counter accounts are read strictly: this object without codingRef is refused. The
        // same object under "Creator" in the next row is accepted with codingRef 0.
        QTest::newRow("AccountFrom without codingRef") << QByteArray(
            R"({"id":1,"date":"2024-01-01","refID":1,"AccountFrom":{"id":1,"name":"A"}})")
                                                       << u"Doc.AccountFrom"_s;
        QTest::newRow("Creator without codingRef is read")
            << QByteArray(R"({"id":1,"date":"2024-01-01","refID":1,"Creator":{"id":1,"name":"A"}})")
            << QString();
    }
    void docRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString err;
        const auto d = docFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!d);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(d, qPrintable(err));
        QCOMPARE(d->AccountCreator.codingRef, 0);
    }

    void docReadFields()
    {
        // Without lines, from, to and creator are still there as empty lines with id 0, so callers
        // need no check for a missing line.
        auto d = docFromJson(obj(R"({"id":1,"date":"2024-01-01","refID":4})"));
        QVERIFY(d);
        QVERIFY(d->items.isEmpty());
        QCOMPARE(d->from.id, 0);
        QCOMPARE(d->to.id, 0);
        QCOMPARE(d->creator.id, 0);
        QCOMPARE(d->rateM, 1.0); // a missing rate is 1.0, not 0.0
        QCOMPARE(d->rateD, 1.0);
        QCOMPARE(d->subject, std::optional(QString()));
        QCOMPARE(d->type, TransType::NON);
        QCOMPARE(d->attachRef, std::nullopt);
        QCOMPARE(d->AccountFrom.id, 0);
        // Lines are assigned by account number: 10 finds lineA for from, 20 finds lineB for to,
        // and creatorRef 10 finds lineA once more. attachRef is read from inside "info".
        d = docFromJson(obj("{\"id\":1,\"date\":\"2024-01-01\",\"refID\":4,\"refTable\":48,"
                            "\"accountFromRef\":10,\"accountToRef\":20,\"creatorRef\":10,\"info\":{"
                            "\"attachRef\":\"f.pdf\"},\"Transactions\":["
                            + lineA + "," + lineB + "]}"));
        QVERIFY(d);
        QCOMPARE(d->from.id, 1);
        QCOMPARE(d->to.id, 2);
        QCOMPARE(d->creator.id, 1);
        QCOMPARE(d->description, u"from"_s); // absent: the from-line's
        QCOMPARE(d->attachRef, std::optional(u"f.pdf"_s));
        // Both references name account 10, so the single line serves as both sides.
        d = docFromJson(obj("{\"id\":1,\"date\":\"2024-01-01\",\"refID\":4,\"accountFromRef\":10,"
                            "\"accountToRef\":10,\"Transactions\":["
                            + lineA + "]}"));
        QCOMPARE(d->from, d->to);
        // No line belongs to account 99. The to side is then the empty line, not whichever line
        // happens to be there.
        d = docFromJson(obj("{\"id\":1,\"date\":\"2024-01-01\",\"refID\":4,\"accountFromRef\":10,"
                            "\"accountToRef\":99,\"Transactions\":["
                            + lineA + "]}"));
        QCOMPARE(d->to.id, 0);
    }

    void docWrite()
    {
        Doc d = initDoc({.id = 5,
                         .date = DateTime(2024, 1, 2),
                         .type = TransType::Transfer,
                         .AccountFrom = account(10, u"A"_s),
                         .AccountTo = account(20, u"B"_s)});
        d.idempotencyKey = u"k"_s;
        // An unset attachment must appear as an explicit null inside "info", not as a missing key.
        d.attachRef.reset();
        QByteArray w = text(docToJson(d));
        // Pins the order of the document's own keys up to its first line. accountFromRef and
        // accountToRef are 0 although both accounts were given: initDoc() puts an account's id on
        // the line, not into the document's reference.
        QVERIFY2(
            w.startsWith(
                R"({"id":5,"refID":0,"refTable":45,"date":"2024-01-02T00:00:00.000","subject":"","debtor":0,"creditor":0,"rateD":1,"rateM":1,"accountFromRef":0,"accountToRef":0,"creatorRef":0,"confirmerRef":0,"addTransactionOnly":false,"idempotencyKey":"k","info":{"attachRef":null},"Transactions":[{"id":0,)"),
            w.constData());
        // For a transfer these two are the from and to lines.
        QCOMPARE(docToJson(d).value(u"Transactions"_s).list().size(), 2);
        // A customer document sends all its lines.
        d.type = TransType::Customer;
        // Three items, so that the count cannot be mistaken for the from and to pair.
        d.items = {createTrans(), createTrans(), createTrans()};
        QCOMPARE(docToJson(d).value(u"Transactions"_s).list().size(), 3);
        // These keys are left out altogether, not sent with an empty value.
        QVERIFY(!docToJson(d).contains(u"description"_s));
        QVERIFY(!docToJson(d).contains(u"statusRef"_s));
    }

    void initDocDefaults()
    {
        // Only the from side is given. Its line takes account number 10 and currency 2 from the
        // account, while the to side stays an empty account with reference 0.
        const Doc d = initDoc({.AccountFrom = account(10, u"A"_s, 4, 2)});
        QCOMPARE(d.rateM, 1.0);
        QCOMPARE(d.rateD, 1.0);
        // New and read documents differ here. A new one has an empty attachRef and no subject; one
        // read from JSON without these keys has an empty subject and no attachRef, as
        // docReadFields() shows.
        QCOMPARE(d.attachRef, std::optional(QString()));
        QVERIFY(!d.idempotencyKey.isEmpty());
        QCOMPARE(d.from.accountRef, 10);
        QCOMPARE(d.from.currencyRef, 2);
        QCOMPARE(d.to.accountRef, 0);
        QCOMPARE(d.AccountTo.id, 0);
        QCOMPARE(d.AccountCreator.id, 0);
        QVERIFY(!d.subject);
    }

    void docCopy()
    {
        Doc d = initDoc();
        d.items = {createTrans({.id = 1})};
        const Trans from = createTrans({.id = 7});
        const Trans to = createTrans({.id = 8});
        // The item list follows what is given. One new side leaves the items alone, both sides
        // together replace them with exactly that pair, and an explicit list wins over both sides,
        // even when it is empty.
        QCOMPARE(docCopyWith(d, {.from = from}).items.size(), 1);
        QCOMPARE(docCopyWith(d, {.from = from, .to = to}).items, (QList<Trans> {from, to}));
        QCOMPARE(docCopyWith(d, {.from = from, .to = to, .items = QList<Trans> {}}).items.size(),
                 0);
        // The key belongs to the document and survives a copy; a copy with a new key would count
        // as another document wherever the key is used to recognise repeats.
        QCOMPARE(docCopyWith(d).idempotencyKey, d.idempotencyKey);
    }

    // Every money document kind: which line is debtor, and the two lines written.
    void moneyKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fromDebtor");
        QTest::addColumn<bool>("toDebtor");
        // The two flags tell which field holds the amount of the from line and of the to line.
        // Receiving kinds and Deduction use creditor on both, paying kinds and Addition debtor on
        // both. Transfer has creditor on from and debtor on to; Capitals and the two cheque kinds
        // have it the other way round.
        const QList<std::tuple<TransType, bool, bool>> kinds = {
            {TransType::CashRecDoc, false, false}, {TransType::CardRecDoc, false, false},
            {TransType::FishRecDoc, false, false}, {TransType::CashPayDoc, true, true},
            {TransType::CardPayDoc, true, true},   {TransType::FishPayDoc, true, true},
            {TransType::Transfer, false, true},    {TransType::Capitals, true, false},
            {TransType::Deduction, false, false},  {TransType::Addition, true, true},
            {TransType::ChequeRec, true, false},   {TransType::ChequePay, true, false},
        };
        for (const auto &[kind, from, to] : kinds)
            QTest::newRow(qPrintable(enumName(kind))) << int(kind) << from << to;
    }
    void moneyKinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, fromDebtor);
        QFETCH(bool, toDebtor);
        const auto type = TransType(kind);
        QCOMPARE(isFromLineDebtor(type), fromDebtor);
        QCOMPARE(isToLineDebtor(type), toDebtor);
        Doc d = initDoc({.type = type});
        // Four different numbers, so the result shows which field of which line it came from. A
        // Transfer gives 11 from from.creditor and 20 from to.debtor.
        d.from.debtor = 10;
        d.from.creditor = 11;
        d.to.debtor = 20;
        d.to.creditor = 21;
        QCOMPARE(docFromLineAmount(d), fromDebtor ? 10.0 : 11.0);
        QCOMPARE(docToLineAmount(d), toDebtor ? 20.0 : 21.0);
        // Read back as the server booked it, each line's amount on the other field.
        Doc booked = initDoc({.type = type});
        (fromDebtor ? booked.from.creditor : booked.from.debtor) = 12;
        (toDebtor ? booked.to.creditor : booked.to.debtor) = 22;
        QCOMPARE(docFromLineAmount(booked), 12.0);
        QCOMPARE(docToLineAmount(booked), 22.0);
        const JsonNode lines = docToJson(d).value(u"Transactions"_s);
        QCOMPARE(lines.list().size(), 2);
        // The first line written is from and the second is to, for each kind, and both fields keep
        // their numbers whichever of them the kind prefers.
        QCOMPARE(lines.list().at(0).map().value(u"debtor"_s).toValue().toDouble(), 10.0);
        QCOMPARE(lines.list().at(1).map().value(u"creditor"_s).toValue().toDouble(), 21.0);
        // The written document reads back with the same two lines.
        d.accountFromRef = 10;
        d.accountToRef = 20;
        // Each line needs the account number that the document refers to, because docFromJson()
        // picks the from and to lines by it.
        d.from.accountRef = 10;
        d.to.accountRef = 20;
        // A midnight date comes through the text form unchanged. The lines would otherwise keep
        // the dates they were made with, which may be finer than the written milliseconds.
        d.date = DateTime(2024, 1, 1);
        d.from.date = d.date;
        d.to.date = d.date;
        const auto back = docFromJson(docToJson(d).toObject());
        QVERIFY(back);
        QCOMPARE(back->type, type);
        QCOMPARE(back->from, d.from);
        QCOMPARE(back->to, d.to);
    }

    void amounts()
    {
        Doc d = initDoc();
        d.to.debtorReserved = 3;
        // A reserved amount counts when no other amount is set, even on the to side. Once the from
        // line has an amount, that one is taken, although 2 is less than 3. With nothing set the
        // result is 0.
        QCOMPARE(docAmount(d), 3.0);
        d.from.debtor = 2;
        QCOMPARE(docAmount(d), 2.0);
        QCOMPARE(docAmount(initDoc()), 0.0);
    }

    void describeDocText()
    {
        Doc d = initDoc({.id = 9,
                         .type = TransType::CashRecDoc,
                         .AccountFrom = account(1, u"Ali"_s),
                         .AccountTo = account(2, u"Till"_s)});
        d.from.creditor = 100;
        d.to.debtor = 100;
        // The amount and the name of the kind come from the same helpers the program uses, so the
        // check is about the layout and the order of the parts.
        const QString amount = detail::amountText(100);
        QCOMPARE(describeDoc(d),
                 u"#9 : "_s + transTypeName(TransType::CashRecDoc) + u"  \r\n Debtor : Ali  ( "_s
                     + amount + u" ) \r\n Creditor : Till ( "_s + amount + u" )"_s);
    }

    void paymentAccount_data()
    {
        // Accounts 10 and 20 are the document's own. A receiving kind has its to side replaced and
        // a paying kind its from side: 900 is the default cash box, 902 the box of currency 2, and
        // 800 the bank account.
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("fromRef");
        QTest::addColumn<qint64>("toRef");
        QTest::newRow("CashRecDoc, currency without a cash box: default box on the to side")
            << int(TransType::CashRecDoc) << qint64(10) << qint64(900);
        QTest::newRow("CashPayDoc, box of currency 2 on the from side")
            << int(TransType::CashPayDoc) << qint64(902) << qint64(20);
        QTest::newRow("FishRecDoc: the selected bank account on the to side")
            << int(TransType::FishRecDoc) << qint64(10) << qint64(800);
        QTest::newRow("CardPayDoc: the selected bank account on the from side")
            << int(TransType::CardPayDoc) << qint64(800) << qint64(20);
        QTest::newRow("Transfer: only currency and creator change")
            << int(TransType::Transfer) << qint64(10) << qint64(20);
    }
    void paymentAccount()
    {
        QFETCH(int, kind);
        QFETCH(qint64, fromRef);
        QFETCH(qint64, toRef);
        defaultCashBox().account = account(900, u"Default box"_s, 5);
        CashBox dollarBox = createCashBox();
        dollarBox.id = 2;
        dollarBox.currencyRef = 2;
        dollarBox.account = account(902, u"Dollar box"_s, 6);
        // The default box is not entered here, so currency 2 is the only one with a known box.
        knownCashBoxes().insert(2, dollarBox);
        defaultBankAccount().account = account(800, u"Bank"_s, 7);
        Profile user = guestProfile();
        // The creator of the resulting document is the account of the current user's customer,
        // hence the 55 expected below.
        user.customer.accountRef = 55;
        setCurrentUser(user);
        // CashPayDoc asks for currency 2, which has box 902. The other kinds ask for 3, for which
        // no box is known, so CashRecDoc has to fall back on the default box 900.
        const std::optional<qint64> currency = TransType(kind) == TransType::CashPayDoc
            ? std::optional<qint64>(2)
            : std::optional<qint64>(3);
        Doc d = initDoc({.type = TransType(kind),
                         .AccountFrom = account(10, u"F"_s),
                         .AccountTo = account(20, u"T"_s)});
        d.accountFromRef = 10;
        d.accountToRef = 20;
        const Doc r = docWithPaymentAccount(d, currency);
        QCOMPARE(r.accountFromRef, fromRef);
        QCOMPARE(r.accountToRef, toRef);
        QCOMPARE(r.from.accountRef, fromRef);
        QCOMPARE(r.to.accountRef, toRef);
        QCOMPARE(r.creatorRef, 55);
        // The chosen currency must reach both lines, also for a Transfer, whose accounts stay as
        // they are.
        QCOMPARE(r.from.currencyRef, *currency);
        QCOMPARE(r.to.currencyRef, *currency);
        QCOMPARE(r.items.size(), 2);
        // For these kinds the replaced side must get the whole account object, not only its
        // number; otherwise the document would show one account and book on another.
        if (isPayingDocKind(TransType(kind))) {
            QCOMPARE(r.AccountFrom.id, fromRef);
            QCOMPARE(r.from.type, TransType(kind));
            QCOMPARE(r.from.idRef, 0);
        }
        if (isReceivingDocKind(TransType(kind)))
            QCOMPARE(r.AccountTo.id, toRef);
    }

    // ---- Coding ----

    void coding()
    {
        const Coding c;
        // A new coding has type 7, not 0, and the writer sends it like any other value.
        QCOMPARE(c.type, 7);
        QCOMPARE(text(codingToJson(c)), QByteArray(R"({"name":"","type":7,"account":0,"id":0})"));
        QVERIFY(codingFromJson(obj(R"({"id":1,"name":"A","type":2,"account":3})")));
        QString err;
        // The reader insists on "account"; it does not fall back on the 0 that a new coding would
        // have.
        QVERIFY(!codingFromJson(obj(R"({"id":1,"name":"A","type":2})"), &err));
        QVERIFY(err.contains(u"\"account\""_s));
        Coding a {1, 2, 3, u"A"_s, SyncFlag::Updated};
        // Renaming clears the sync flag, so a caller who needs the mark must set it again on the
        // result.
        const Coding b = codingWithName(a, u"B"_s);
        QCOMPARE(b.type, 2);
        QCOMPARE(b.syncFlag, SyncFlag::NON);
        // Equality does not look at account: two codings that differ only there count as the same.
        Coding e = a;
        e.account = 9;
        QCOMPARE(e, a);
    }

    // ---- Cash box, bank, bank account, cash ----

    void cashBox()
    {
        // Not const, because the currency number in the text is replaced further down.
        QByteArray json
            = R"({"id":3,"date":"2024-01-01T00:00:00.000","currencyRef":2,"name":"Till","type":1,"account":{"id":30,"name":"Till","codingRef":4}})";
        auto c = cashBoxFromJson(obj(json));
        QVERIFY(c);
        // The JSON holds only the number of the currency; the name comes from the table that
        // init() filled.
        QCOMPARE(c->currencyName, u"dollar"_s);
        QCOMPARE(c->firstTransaction.id, 0);
        QCOMPARE(c->account.id, 30);
        const QByteArray w = text(cashBoxToJson(*c));
        QVERIFY2(
            w.startsWith(
                R"({"description":"","name":"Till","type":1,"id":3,"currencyRef":2,"date":"2024-01-01T00:00:00.000","account":{"id":30,)"),
            w.constData());
        // The opening line is written under "transaction" but read from "FirstTransaction", so the
        // writer's output does not bring it back.
        QVERIFY(w.contains(R"("transaction":{"id":0,)"));
        // An unknown currency, or no currencies loaded, reads with an empty name.
        json.replace("\"currencyRef\":2", "\"currencyRef\":9");
        c = cashBoxFromJson(obj(json));
        QVERIFY(c);
        QCOMPARE(c->currencyName, QString());
        setCurrencyTable({});
        QVERIFY(cashBoxFromJson(obj(json)));
        QString err;
        QVERIFY(!cashBoxFromJson(obj(R"({"id":3,"date":"2024-01-01","currencyRef":2})"), &err));
        QVERIFY(err.contains(u"\"name\""_s));
        // The opening line is read from "FirstTransaction".
        c = cashBoxFromJson(obj("{\"id\":3,\"date\":\"2024-01-01\",\"currencyRef\":2,\"name\":"
                                "\"T\",\"FirstTransaction\":"
                                + lineA + "}"));
        QCOMPARE(c->firstTransaction.id, 1);
        // Fields that are not named in the changes keep their value, here the type.
        QCOMPARE(cashBoxCopyWith(*c, {.name = u"N"_s}).type, c->type);
        QCOMPARE(cashBoxWithName(*c, u"N"_s).name, u"N"_s);
    }

    void bankAccount()
    {
        // Left without its closing brace so that each case can add keys of its own.
        const QByteArray base
            = R"({"id":3,"date":"2024-01-01","bankRef":2,"name":"Main","Bank":{"name":"Melli"})";
        QString err;
        // A bank account must come with its opening line, whereas a cash box without one is read
        // with an empty line.
        QVERIFY(!bankAccountFromJson(obj(base + "}"), &err));
        QVERIFY2(err.contains(u"\"FirstTransaction\""_s), qPrintable(err));
        const auto b = bankAccountFromJson(obj(base + ",\"FirstTransaction\":" + lineA + "}"));
        QVERIFY(b);
        QCOMPARE(b->bankName, u"Melli"_s);
        QCOMPARE(b->firstTransaction.id, 1);
        QVERIFY(
            text(bankAccountToJson(*b))
                .startsWith(
                    R"({"description":"","cardNumber":"","name":"Main","type":"","id":3,"bankRef":2,"date":"2024-01-01T00:00:00.000","account":)"));
        // This text lacks both the bank object and the opening line.
        QVERIFY(
            !bankAccountFromJson(obj(R"({"id":3,"date":"2024-01-01","bankRef":2,"name":"Main"})")));
        BankAccount edited = bankAccountCopyWith(*b, {.name = u"N"_s});
        QCOMPARE(edited.cardNumber, b->cardNumber);
        QCOMPARE(text(bankToJson(initBank(4, u"Melli"_s))),
                 QByteArray(R"({"id":4,"name":"Melli"})"));
        QVERIFY(!bankFromJson(obj(R"({"id":4})")));
        Bank bank = initBank(4, u"M"_s);
        bank.syncFlag = SyncFlag::Added;
        // A new id keeps the sync flag, unlike codingWithName(), which clears it.
        QCOMPARE(bankWithId(bank, 9).syncFlag, SyncFlag::Added);
    }

    void cashDocument()
    {
        // The customer's name lies in a nested object, and visitorRef is an explicit null, which
        // reads as unset and is written as null again.
        const QByteArray json
            = R"({"id":1,"date":"2024-01-01T00:00:00.000","type":true,"amount":5,"cashboxRef":2,"currencyRef":1,"currencyRatioM":1,"currencyRatioD":1,"customerRef":7,"Customer":{"name":"Ali"},"visitorRef":null,"description":"d"})";
        auto c = cashFromJson(obj(json));
        QVERIFY(c);
        QCOMPARE(c->customerName, std::optional(u"Ali"_s));
        QCOMPARE(c->visitorRef, std::nullopt);
        const QByteArray w = text(cashToJson(*c));
        QCOMPARE(
            w,
            QByteArray(
                R"({"visitorRef":null,"customerRef":7,"date":"2024-01-01T00:00:00.000","type":true,"description":"d","amount":5,"cashboxRef":2,"currencyRef":1,"currencyRatioM":1,"currencyRatioD":1,"id":1})"));
        // The writer leaves out "Customer", so the name is empty after the round trip. The two
        // records still compare equal, which means that equality does not look at the customer's
        // name.
        const auto back = cashFromJson(obj(w));
        QVERIFY(back);
        QCOMPARE(back->customerName, std::optional(QString()));
        QCOMPARE(*back, *c);
        QCOMPARE(cashCopyWith(*c, {.amount = 9}).type, true);
        // The text lacks "description", which is required here, while a journal line does without
        // it.
        QVERIFY(!cashFromJson(obj(
            R"({"id":1,"date":"2024-01-01","type":true,"amount":5,"cashboxRef":2,"currencyRef":1,"currencyRatioM":1,"currencyRatioD":1,"customerRef":7})")));
        // A missing "Customer" is accepted, as the round trip above shows, but one that is not an
        // object refuses the whole record.
        QVERIFY(!cashFromJson(obj(
            R"({"id":1,"date":"2024-01-01","type":true,"amount":5,"cashboxRef":2,"currencyRef":1,"currencyRatioM":1,"currencyRatioD":1,"customerRef":7,"description":"d","Customer":5})")));
    }

    // ---- Currency and market ----

    void currencies_data()
    {
        // The character is derived from the name and does not appear in the JSON. Three spellings
        // of dollar give "$", rial gives an empty text and euro gives "d".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("character");
        QTest::newRow("dollar") << u"dollar"_s << u"$"_s;
        QTest::newRow("Kurdish dollar") << u"دۆلار"_s << u"$"_s;
        QTest::newRow("Persian dollar") << u"دولار"_s << u"$"_s;
        QTest::newRow("rial") << u"rial"_s << QString();
        QTest::newRow("euro") << u"euro"_s << u"d"_s;
    }
    void currencies()
    {
        QFETCH(QString, name);
        QFETCH(QString, character);
        QJsonObject json {{u"id"_s, 3}, {u"name"_s, name}, {u"golobalName"_s, u"X"_s}};
        const auto c = currencyFromJson(json);
        QVERIFY(c);
        QCOMPARE(c->character, character);
        QCOMPARE(text(currencyToJson(*c)),
                 (u"{\"id\":3,\"name\":\""_s + name + u"\",\"golobalName\":\"X\"}"_s).toUtf8());
        // Only reading works the character out; a copy with another id has it empty.
        QCOMPARE(currencyWithId(*c, 4).character, QString());
        // "golobalName" is missing, and the reader does not do without it.
        QVERIFY(!currencyFromJson(obj(R"({"id":3,"name":"x"})")));
    }

    void market()
    {
        const auto m = marketFromJson(obj(
            R"({"id":1,"currencyFromRef":2,"currencyToRef":1,"currencyRatioM":1,"datetime":"2024-01-01T00:00:00.000","CurrencyFrom":{"name":"dollar"},"CurrencyTo":{"name":"dinar"}})"));
        QVERIFY(m);
        // The JSON has no "currencyRatioD"; a missing one counts as 1.
        QCOMPARE(m->currencyRatioD, 1.0);
        QCOMPARE(m->currencyFromName, u"dollar"_s);
        // An absent "visable" is unset and is written as null below, so it stays distinct from
        // false.
        QCOMPARE(m->visable, std::nullopt);
        const QByteArray w = text(marketToJson(*m));
        QCOMPARE(
            w,
            QByteArray(
                R"({"id":1,"currencyFromRef":2,"currencyToRef":1,"currencyRatioM":1,"currencyRatioD":1,"datetime":"2024-01-01T00:00:00.000","visable":null})"));
        // The writer leaves out the currency objects, so its output does not read back.
        QString err;
        QVERIFY(!marketFromJson(obj(w), &err));
        QVERIFY(err.contains(u"CurrencyFrom"_s));
        // Refused although both currency objects are present: "currencyRatioM" is missing and
        // "datetime" is no date.
        QVERIFY(!marketFromJson(obj(
            R"({"id":1,"currencyFromRef":2,"currencyToRef":1,"datetime":"x","CurrencyFrom":{"name":"a"},"CurrencyTo":{"name":"b"}})")));
        Market s = *m;
        s.syncFlag = SyncFlag::Updated;
        QCOMPARE(marketCopyWith(s), s);
        // The flag is checked on its own, so the test does not depend on whether equality compares
        // it.
        QCOMPARE(marketCopyWith(s).syncFlag, SyncFlag::Updated);
        QCOMPARE(marketCopyWith(s, {.currencyRatioD = 1300.0}).currencyRatioD, 1300.0);
        // The ratio comes out as 1300 whichever side holds the larger number. mOrd() keeps the
        // direction and is true for 2 against 1, where M is the larger.
        QCOMPARE(initMarket(1, 1300).ratio(), 1300.0);
        QCOMPARE(initMarket(1300, 1).ratio(), 1300.0);
        // Without ratios there is nothing to convert by, and isValid() has to say so.
        QVERIFY(!initMarket().isValid());
        QVERIFY(initMarket(2, 1).mOrd());
        // With the ratio 1 to 1300, an amount of 2 becomes 2 * 1300 = 2600.
        QCOMPARE(initMarket(1, 1300).from(2), 2600.0);
    }

    void conversions_data()
    {
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        QTest::newRow("default currency unchanged") << qint64(1) << 2600.0 << 2600.0;
        // 2600 * 1 / 1300 = 2: the amount is divided by the D side.
        QTest::newRow("(1, 1300) from currency 2") << qint64(2) << 2600.0 << 2.0;
        QTest::newRow("no rate: 1:1") << qint64(3) << 2600.0 << 2600.0;
    }
    void conversions()
    {
        QFETCH(qint64, currency);
        QFETCH(double, amount);
        QFETCH(double, expected);
        Market first = initMarket(1, 1300);
        first.currencyFromRef = 2;
        first.currencyToRef = 1;
        // A second rate for the same pair shows that the earlier one in the list decides. With
        // this one the result would be 2600 / 5 = 520.
        Market second = initMarket(1, 5);
        second.currencyFromRef = 2;
        second.currencyToRef = 1;
        // Currency 3 has a rate, but towards 2 and not towards the default currency 1. It counts
        // as having none, since no chain through 2 is tried, and the amount stays 2600.
        Market other = initMarket(1, 7);
        other.currencyFromRef = 3;
        other.currencyToRef = 2;
        setMarketRates({other, first, second});
        QCOMPARE(amountInDefaultCurrency(currency, amount), expected);
    }

    void exchangeRates()
    {
        // Both rates lead to the default currency 1; there is none directly between 2 and 3, which
        // is what the cross rate cases below need.
        Market dollar = initMarket(1, 1300); // 2 -> 1
        dollar.id = 1;
        dollar.currencyFromRef = 2;
        dollar.currencyToRef = 1;
        Market euro = initMarket(1, 1500); // 3 -> 1
        euro.id = 2;
        euro.currencyFromRef = 3;
        euro.currencyToRef = 1;
        setMarketRates({dollar, euro});
        Market r = findExchangeRate(std::nullopt, std::nullopt);
        QCOMPARE(r.currencyRatioM, 1.0);
        QCOMPARE(r.currencyRatioD, 1.0);
        // A side that is not given stands for the default currency, so this finds the stored rate
        // from 2 to 1.
        r = findExchangeRate(2, std::nullopt);
        QCOMPARE(r.currencyRatioD, 1300.0);
        // The stored rate runs from 2 to 1 and is not turned round for the opposite question.
        r = findExchangeRate(1, 2); // none found, one side default: 1:1
        QCOMPARE(r.currencyRatioD, 1.0);
        r = findExchangeRate(2, 3); // cross rate through the default currency
        // Id 0 marks a rate that was worked out and is not one of the stored rows.
        QCOMPARE(r.id, 0);
        QCOMPARE(r.currencyRatioM, 1500.0 * 1 / (1300.0 * 1)); // 2600 of currency 2 is 3000 of 3
        QCOMPARE(r.currencyRatioD, 1.0);
        // The opposite question gives the same quotient, 1500 / 1300, or about 1.15, now on the D
        // side with M at 1. The larger number thus moves to the other side and is not replaced by
        // a fraction below 1.
        r = findExchangeRate(3, 2);
        QCOMPARE(r.currencyRatioM, 1.0);
        QCOMPARE(r.currencyRatioD, 1500.0 / 1300.0);
        // Currency 4 has no rate to the default currency, so no cross rate can be formed and the
        // answer falls back to 1:1.
        r = findExchangeRate(2, 4); // a row is missing
        QCOMPARE(r.currencyRatioD, 1.0);
    }
};

// The models need no window system, so a core application is enough to run these tests.
QTEST_GUILESS_MAIN(TestAccounting)
#include "test_accounting.moc"
