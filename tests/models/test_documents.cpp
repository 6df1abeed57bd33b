// Cheques received and paid (with the optional dateLastAct),
// income and expense documents, settlements and instalment plans.

#include "model_test_util.h"
#include "models/cheque.h"
#include "models/inout.h"
#include "models/instalment.h"
#include "models/market.h"
#include "models/settle.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {
// The JSON fragments here are left open on purpose: a row appends "}" or more keys and then the
// brace. Each one holds what its reader requires, except that plan still lacks "items". Adding an
// optional key to a fragment would change the rows that test its default.
const QByteArray rec
    = R"({"id":1,"customerRef":7,"exportDate":"2024-01-01","expireyDate":"2024-02-01","lastActRef":8)";
const QByteArray pay
    = R"({"id":1,"customerRef":7,"accountRef":3,"exportDate":"2024-01-01","expireyDate":"2024-02-01","lastActRef":3,"currentYear":true)";
const QByteArray settleBase = R"({"id":5,"date":"2024-01-01","refID":9)";
// "Customer" is part of the required keys, but "items" is left out so that one row can show it
// missing and the others can add their own list.
const QByteArray plan
    = R"({"id":1,"startDate":"2024-01-01","itemCount":2,"countPay":0,"periodType":1,"periodCount":1,"completed":false,"customerRef":7,"Customer":{"name":"Ali"},"docRef":4)";
const QByteArray item = R"({"id":3,"instalmentRef":1,"expireDate":"2024-02-01","recive":false)";
} // namespace

// Most tests follow one path: JSON text is parsed by obj, read by a FromJson function that returns
// an empty optional and fills a message on failure, then written by the matching ToJson and
// compared as text. Rows with a non-empty error column stop after the message check. The other
// tests cover the copy functions, the create defaults and the equality rules, which tables of JSON
// rows do not show.
class TestDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so a default currency changed by one test cannot leak into
    // the next. The income and expense rows name no currency and expect currencyRef 1.
    void init() { setDefaultCurrencyById(1); }

    // ---- Cheques ----

    void chequeRec_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An empty error means the row must be read successfully. Otherwise this is a part of the
        // expected message, and the written column is not looked at.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        // The expected text runs from the opening to the closing brace, so here the contains()
        // check amounts to comparing the whole output. It shows the defaults: absent texts become
        // "", an absent amount 0, absent references null, and a bare date gains T00:00:00.000.
        QTest::newRow("defaults")
            << rec + "}" << QString()
            << QByteArray(
                   R"({"id":1,"serial":"","exportDate":"2024-01-01T00:00:00.000","expireyDate":"2024-02-01T00:00:00.000","amount":0,"bankName":"","description":"","customerRef":7,"lastActRef":8,"toPerson":"","accountNumber":"","sayadNo":"","systemState":"","dateLastAct":null,"bankAccountRef":null,"cashboxRef":null,"personRef":null,"accountOwner":""})");
        // An explicit null counts as absent for a cheque's amount. InOut is stricter: there the
        // same null is an error.
        QTest::newRow("amount null reads 0")
            << rec + R"(,"amount":null})" << QString() << QByteArray(R"("amount":0,)");
        QTest::newRow("date of last act and refs")
            << rec + R"(,"dateLastAct":"2024-01-05","cashboxRef":4})" << QString()
            << QByteArray(
                   R"("dateLastAct":"2024-01-05T00:00:00.000","bankAccountRef":null,"cashboxRef":4,)");
        // An unreadable optional date is dropped without an error, so the cheque is still
        // accepted.
        QTest::newRow("bad dateLastAct is none")
            << rec + R"(,"dateLastAct":"x"})" << QString() << QByteArray(R"("dateLastAct":null,)");
        // The codes of the last action have gaps: 8 is valid, 2 is not. An unknown code rejects
        // the whole cheque instead of being replaced by a default.
        QTest::newRow("lastActRef with no value") << QByteArray(
            R"({"id":1,"customerRef":7,"exportDate":"2024-01-01","expireyDate":"2024-02-01","lastActRef":2})")
                                                  << u"\"lastActRef\" 2 is the code of no LastactCheqeType"_s
                                                  << QByteArray();
        QTest::newRow("missing exportDate")
            << QByteArray(R"({"id":1,"customerRef":7,"expireyDate":"2024-02-01","lastActRef":8})")
            << u"missing required key \"exportDate\""_s << QByteArray();
    }
    void chequeRec()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QString err;
        const auto c = chequeRecFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!c);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(c, qPrintable(err));
        // The match is on text, so the order of the keys counts too. Reordering them in the writer
        // breaks the rows that span several keys, even though the JSON would mean the same.
        QVERIFY2(text(chequeRecToJson(*c)).contains(written),
                 text(chequeRecToJson(*c)).constData());
        // Holds because each successful row starts from rec with lastActRef 8. A new row with
        // another code would need its own expectation.
        QCOMPARE(c->lastActRef, LastactCheqeType::Cashed8Rec);
        // Round trip: what the writer produces must be accepted by the reader and give an equal
        // cheque, so a required key missing from the output would show up here.
        QCOMPARE(*chequeRecFromJson(chequeRecToJson(*c).toObject()), *c);
    }

    void chequeRecNames()
    {
        // The display names come from nested objects, each under its own key, and land in flat
        // fields of the cheque.
        const auto c = chequeRecFromJson(obj(
            rec
            + R"(,"Customer":{"name":"Ali"},"Bankaccount":{"name":"Main"},"Person":{"name":"Omar"},"Cashbox":{"name":"Till"}})"));
        QVERIFY(c);
        QCOMPARE(c->customername, u"Ali"_s);
        QCOMPARE(c->bankAccountName, u"Main"_s);
        QCOMPARE(c->personName, u"Omar"_s);
        QCOMPARE(c->cashboxName, u"Till"_s);
        // The names are for reading alone. The output carries the references but not the names, so
        // a cheque read back from its own output has lost them.
        QVERIFY(!text(chequeRecToJson(*c)).contains("Ali"));
        ChequeRec copy = chequeRecCopyWith(*c);
        QCOMPARE(copy, *c);
        // Compared separately, so that the copy is checked for these fields whether or not the
        // equality operator covers them.
        QCOMPARE(copy.syncFlag, c->syncFlag);
        QCOMPARE(copy.cashboxName, c->cashboxName);
    }

    // Absent reads as none (not the current time) and is written as null.
    void chequePay_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("without dateLastAct: none, written null")
            << pay + "}" << QString()
            << QByteArray(
                   R"({"id":1,"serial":"","exportDate":"2024-01-01T00:00:00.000","expireyDate":"2024-02-01T00:00:00.000","amount":0,"description":"","customerRef":7,"lastActRef":3,"toPerson":"","dateLastAct":null,"accountRef":3,"currentYear":true,"sayadNo":"","systemState":""})");
        QTest::newRow("bad dateLastAct: none") << pay + R"(,"dateLastAct":"soon"})" << QString()
                                               << QByteArray(R"("dateLastAct":null,)");
        // A full timestamp keeps its time of day and milliseconds through reading and writing.
        QTest::newRow("dateLastAct")
            << pay + R"(,"dateLastAct":"2024-01-03T10:00:00.000"})" << QString()
            << QByteArray(R"("dateLastAct":"2024-01-03T10:00:00.000",)");
        // Unlike the optional texts, currentYear has no default: leaving it out is an error, not
        // false.
        QTest::newRow("missing currentYear") << QByteArray(
            R"({"id":1,"customerRef":7,"accountRef":3,"exportDate":"2024-01-01","expireyDate":"2024-02-01","lastActRef":3})")
                                             << u"missing required key \"currentYear\""_s
                                             << QByteArray();
        QTest::newRow("missing accountRef") << QByteArray(
            R"({"id":1,"customerRef":7,"exportDate":"2024-01-01","expireyDate":"2024-02-01","lastActRef":3,"currentYear":true})")
                                            << u"missing required key \"accountRef\""_s
                                            << QByteArray();
    }
    void chequePay()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QString err;
        const auto c = chequePayFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!c);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(c, qPrintable(err));
        QVERIFY2(text(chequePayToJson(*c)).contains(written),
                 text(chequePayToJson(*c)).constData());
        // The same round trip as for received cheques; it also proves that accountRef and
        // currentYear, both required, are written.
        QCOMPARE(*chequePayFromJson(chequePayToJson(*c).toObject()), *c);
    }

    void chequePayCopy()
    {
        // The fragment already contains "currentYear":true, so the key appears twice in this
        // object. The later value has to win, which the check for false on the copy confirms.
        auto c = chequePayFromJson(obj(pay + R"(,"currentYear":false})"));
        QVERIFY(c);
        // Set to a value that a fresh cheque would not be expected to have, so that a copy which
        // forgets the flag can be told apart.
        c->syncFlag = SyncFlag::Updated;
        // The changes are passed as designated initialisers: fields named here are replaced, the
        // rest come from the original. So currentYear stays false and syncFlag stays Updated,
        // while lastActRef is written as 15.
        const ChequePay copy = chequePayCopyWith(
            *c,
            {.lastActRef = LastactCheqeType::Relapse15Pay, .dateLastAct = DateTime(2024, 3, 1)});
        QCOMPARE(copy.currentYear, false);
        QCOMPARE(copy.syncFlag, SyncFlag::Updated);
        QCOMPARE(copy.lastActRef, LastactCheqeType::Relapse15Pay);
        QCOMPARE(text(chequePayToJson(copy)).contains(R"("lastActRef":15,)"), true);
    }

    // ---- Income and expense ----

    void inOut_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        // The reader takes "docID" and the writer emits "DocID", so 9 moves from one spelling to
        // the other. "Category" is read for its name and not written.
        QTest::newRow("docID read, DocID written; projectRef both ways")
            << QByteArray(
                   R"({"id":1,"date":"2024-01-01","subRef":3,"customerRef":7,"type":true,"amount":5,"docID":9,"projectRef":4,"Category":{"name":"Rent"}})")
            << QString()
            << QByteArray(
                   R"({"visitorRef":0,"customerRef":7,"date":"2024-01-01T00:00:00.000","type":true,"description":"","amount":5,"id":1,"subRef":3,"projectRef":4,"DocID":9,"currencyRef":1,"currencyRatioM":1,"currencyRatioD":1,"recPayAmount":0})");
        // Two absent references with different defaults: no project is written as null, no
        // document as 0.
        QTest::newRow("no project: null") << QByteArray(
            R"({"id":1,"date":"2024-01-01","subRef":3,"customerRef":7,"type":false,"amount":5})")
                                          << QString()
                                          << QByteArray(R"("projectRef":null,"DocID":0,)");
        // For the required amount, null is treated as a missing key, and the message says so. It
        // does not become 0 as it does on a cheque.
        QTest::newRow("amount null fails") << QByteArray(
            R"({"id":1,"date":"2024-01-01","subRef":3,"customerRef":7,"type":true,"amount":null})")
                                           << u"InOut: missing required key \"amount\""_s
                                           << QByteArray();
        QTest::newRow("type required")
            << QByteArray(R"({"id":1,"date":"2024-01-01","subRef":3,"customerRef":7,"amount":1})")
            << u"InOut: missing required key \"type\""_s << QByteArray();
    }
    void inOut()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QString err;
        const auto i = inOutFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!i);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(i, qPrintable(err));
        QVERIFY2(text(inOutToJson(*i)).contains(written), text(inOutToJson(*i)).constData());
        // Rows that match just a fragment would not notice an extra or lost key; the fixed total
        // of 14 does.
        QCOMPARE(inOutToJson(*i).keys().size(), 14);
    }
    void inOutFields()
    {
        const auto i = inOutFromJson(obj(
            R"({"id":1,"date":"2024-01-01","subRef":3,"customerRef":7,"type":true,"amount":5,"Category":{"name":"Rent"},"Customer":{"name":"Ali"}})"));
        // The name inside "Category" fills subName, the text that goes with subRef.
        QCOMPARE(i->subName, u"Rent"_s);
        QCOMPARE(i->customerName, u"Ali"_s);
        QCOMPARE(i->currencyRef, 1);
        // Only the amount is replaced; type and DocID must survive the copy.
        const InOut copy = inOutCopyWith(*i, {.amount = 9});
        QCOMPARE(copy.type, true);
        QCOMPARE(copy.DocID, i->DocID);
        QCOMPARE(copy.amount, 9.0);
    }

    // ---- Settlements ----

    void settle_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // Number of lines expected after reading; error rows leave it at 0 and return before it is
        // used.
        QTest::addColumn<int>("items");
        QTest::newRow("no Settlements") << settleBase + "}" << QString() << 0;
        QTest::newRow("empty Settlements")
            << settleBase + R"(,"Settlements":[]})" << QString() << 0;
        // Both keys are present, but the lines are taken from "Settlements". Writing uses
        // "SettlementItems" instead, as settleWrite shows, so the two directions must not be
        // unified without care for whoever supplies or takes the JSON.
        QTest::newRow("lines from Settlements, not SettlementItems") << settleBase
                + R"(,"SettlementItems":[{"id":1}],"Settlements":[{"id":1,"row":1,"settlementHeaderRef":5,"statusRef":0,"transactionRef":33}]})"
                                                                     << QString() << 1;
        QTest::newRow("Settlements not maps") << settleBase + R"(,"Settlements":[1]})"
                                              << u"\"Settlements\" is not a list of maps"_s << 0;
        // A single bad line rejects the whole settlement. The message starts with the line's type,
        // which tells the level at which the key is missing.
        QTest::newRow("line missing transactionRef")
            << settleBase
                + R"(,"Settlements":[{"id":1,"row":1,"settlementHeaderRef":5,"statusRef":0}]})"
            << u"SettleItem: missing required key \"transactionRef\""_s << 0;
        QTest::newRow("refTable outside")
            << settleBase + R"(,"refTable":61})" << u"\"refTable\" 61"_s << 0;
        // The message gives the path of the nested object. An account must bring more than id and
        // name, whereas the next row shows that this is enough for a creator.
        QTest::newRow("AccountFrom without codingRef")
            << settleBase + R"(,"AccountFrom":{"id":1,"name":"A"}})" << u"Settle.AccountFrom"_s
            << 0;
        QTest::newRow("Creator of id and name only")
            << settleBase + R"(,"Creator":{"id":1,"name":"A"}})" << QString() << 0;
    }
    void settle()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(int, items);
        QString err;
        const auto s = settleFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!s);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(s, qPrintable(err));
        QCOMPARE(s->items.size(), items);
        // None of the rows gives a rate, so this is the default: both are 1, not 0.
        QCOMPARE(s->rateM, 1.0);
        QCOMPARE(s->rateD, 1.0);
        QCOMPARE(s->idLocal, 0);
        // One row has a line, and it refers to transaction 33 without embedding it. The reference
        // is kept and the embedded object stays a blank one with id 0.
        if (items) {
            QCOMPARE(s->items.first().trans.id, 0); // no "Transaction": a new empty line
            QCOMPARE(s->items.first().transactionRef, 33);
        }
    }

    // Shows that the output of the lines depends on the header's id. The settlement starts as new,
    // with id 0, and is then given id 5 and written again with the same line.
    void settleWrite()
    {
        Settle s = createSettle({.date = DateTime(2024, 1, 1)});
        SettleItem line;
        line.id = 3;
        line.row = 1;
        line.docRef = 5;
        line.transactionRef = 33;
        s.items = {line};
        // The line has id 3, yet no id is written for it while the header's id is 0. Its docRef of
        // 5 appears as "settlementHeaderRef", independent of the header's own id.
        QCOMPARE(
            text(settleToJson(s)),
            QByteArray(
                R"({"id":0,"refID":0,"accountFromRef":0,"accountToRef":0,"creatorRef":0,"confirmerRef":0,"refTable":0,"statusRef":0,"date":"2024-01-01T00:00:00.000","subject":"","sumDebtor":0,"sumCreditor":0,"rateD":1,"rateM":1,"SettlementItems":[{"row":1,"settlementHeaderRef":5,"statusRef":0,"debtor":0,"creditor":0,"transactionRef":33}]})"));
        // With a non-zero header id the line's own id is included, so its text now begins with
        // "id":3.
        s.id = 5;
        QVERIFY(text(settleToJson(s)).contains(R"("SettlementItems":[{"id":3,"row":1,)"));
        QCOMPARE(settleItemsToJson(s.items, false).keys(), QStringList {u"SettlementItems"_s});
        QCOMPARE(s.remain(), 0.0);
        // Lines compare by id and row.
        SettleItem other = line;
        // The amounts differ but id 3 and row 1 match, so the lines are equal. Comparing lines
        // with == therefore does not reveal a changed amount; such a check has to compare the
        // fields.
        other.debtor = 9;
        QCOMPARE(other, line);
    }

    void createSettleDefaults()
    {
        const Settle s = createSettle();
        QCOMPARE(s.type, TransType::NON);
        QCOMPARE(s.rateM, 1.0);
        // The subject is unset, which differs from an empty text in memory, although settleWrite
        // shows it written as "".
        QVERIFY(!s.subject);
        QCOMPARE(s.AccountConfirmer.id, 0);
        // Called without a date, createSettle still supplies a valid one.
        QVERIFY(s.date.isValid());
    }

    // ---- Instalment plans ----

    void instalment_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("info"); // "-": no "info" key
        QTest::addColumn<QString>("error");
        const QByteArray withItems = plan + R"(,"items":[]})";
        // An empty "info" text is accepted like an absent one; both leave the area empty. Once the
        // text holds an object, the missing floor two rows below is an error.
        QTest::newRow("info empty text") << withItems << QString() << QString();
        QTest::newRow("info absent") << withItems << u"-"_s << QString();
        // "info" is a string that itself contains JSON. The rows use single quotes to avoid
        // escaping, and the test swaps them for double quotes.
        QTest::newRow("info object text")
            << withItems << u"{'area':'North','floor':'2'}"_s << QString();
        // Well-formed JSON is not enough: an array is refused because the text must describe an
        // object.
        QTest::newRow("info not an object")
            << withItems << u"[1]"_s << u"is not the JSON text of an object"_s;
        QTest::newRow("info without floor")
            << withItems << u"{'area':'N'}"_s << u"missing required key"_s;
        QTest::newRow("items required")
            << plan + "}" << u"-"_s << u"missing required key \"items\""_s;
        QTest::newRow("Customer required") << QByteArray(
            R"({"id":1,"startDate":"2024-01-01","itemCount":2,"countPay":0,"periodType":1,"periodCount":1,"completed":false,"customerRef":7,"docRef":4,"items":[]})")
                                           << u"-"_s << u"missing required key \"Customer\""_s;
        QTest::newRow("item recive required")
            << plan + R"(,"items":[{"id":3,"instalmentRef":1,"expireDate":"2024-02-01"}]})"
            << u"-"_s << u"InstalmentItem: missing required key \"recive\""_s;
    }
    void instalment()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, info);
        QFETCH(QString, error);
        QJsonObject o = obj(json);
        // The key is inserted after parsing, so the inner quotes need no escaping by hand.
        // replace() changes a string in place, hence the temporary copy of info.
        if (info != u"-")
            o.insert(u"info"_s, QString(info).replace(u'\'', u'"'));
        QString err;
        const auto p = instalmentFromJson(o, &err);
        if (!error.isEmpty()) {
            QVERIFY(!p);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(p, qPrintable(err));
        QCOMPARE(p->customerName, u"Ali"_s);
        // Tells the one row with a real address apart by its content. The other successful rows
        // have empty or absent info and must give an empty area.
        if (info.contains(u"North"_s)) {
            QCOMPARE(p->info.area, u"North"_s);
            QCOMPARE(p->info.floor, u"2"_s);
        } else {
            QCOMPARE(p->info.area, QString());
        }
    }

    void instalmentWrite()
    {
        // Feeds values that are present but hold nothing usable: an empty code, an unreadable
        // recDate and a null docRef. In the output all three end up as null.
        const auto p = instalmentFromJson(
            obj(plan + ",\"code\":\"\",\"items\":[" + item + R"(,"recDate":"x","docRef":null}]})"));
        QVERIFY(p);
        QCOMPARE(p->items.size(), 1);
        QCOMPARE(p->items.first().recDate, std::nullopt);
        QCOMPARE(p->items.first().docRef, std::nullopt);
        const QByteArray w = text(instalmentToJson(*p));
        // Builds the expected "info" member with Qt's own escaping. An object with that one key is
        // printed compactly, then mid(1) drops the opening brace and chopped(1) the closing one,
        // leaving "info":"..." ready to be placed between the other keys.
        const QByteArray info
            = QJsonDocument(
                  QJsonObject {{u"info"_s, QString::fromUtf8(instalmentInfoToJson({}).toJson())}})
                  .toJson(QJsonDocument::Compact)
                  .mid(1)
                  .chopped(1);
        // The whole text is compared, so the key order is fixed here as well. The list is read
        // from "items" but written as "Items".
        QCOMPARE(
            w,
            QByteArray(
                R"({"id":1,"code":null,"type":0,"totalAmount":0,"preAmount":0,"receivedAmount":0,"discount":0,"itemAmount":0,"startDate":"2024-01-01T00:00:00.000","amount":0,"itemCount":2,"description":"","customerRef":7,"countPay":0,"periodType":1,"periodCount":1,"completed":false,"docRef":4,)"
                + info
                + R"(,"Items":[{"id":3,"instalmentRef":1,"amount":0,"amountRecive":0,"expireDate":"2024-02-01T00:00:00.000","recive":false,"recDate":null,"description":"","docRef":null}]})"));
        // "Customer" is not written: the plan's own output does not read back.
        QVERIFY(!instalmentFromJson(obj(w)));
    }

    void instalmentKeys()
    {
        const auto a = instalmentItemFromJson(obj(item + "}"));
        const auto b = instalmentItemFromJson(obj(item + "}"));
        QVERIFY(a && b);
        // Both items come from identical JSON with id 3, yet their row keys differ. A key belongs
        // to one reading and cannot be used to find the same item after loading it again.
        QVERIFY(!(a->rowKey == b->rowKey));
        InstalmentItem marked = *a;
        marked.syncFlag = SyncFlag::Updated;
        // The copy keeps the row key, so it still stands for the same row, but its syncFlag
        // returns to NON even though the source was Updated. chequePayCopyWith carries the flag
        // over, so the copy functions are not interchangeable in this respect.
        const InstalmentItem copy = copyInstalmentItemWith(marked, {.amountRecive = 5});
        QCOMPARE(copy.rowKey, a->rowKey);
        QCOMPARE(copy.syncFlag, SyncFlag::NON);
        QCOMPARE(copy.amountRecive, 5.0);
        Instalment p;
        p.type = 3;
        p.docRef = 4;
        // Sets the code alone; type 3 and docRef 4 have to come through from the source plan.
        const Instalment c = instalmentCopyWith(p, {.code = u"C1"_s});
        QCOMPARE(c.type, 3);
        QCOMPARE(c.docRef, 4);
        QCOMPARE(c.code, u"C1"_s);
    }
};

// Supplies this file's own main(), so it is built as a separate test program and cannot be linked
// together with another file that uses the same macro.
QTEST_GUILESS_MAIN(TestDocuments)
#include "test_documents.moc"
