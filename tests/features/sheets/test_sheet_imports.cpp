/*
 * Runs the customer and product sheet commands against a test server and checks both what they
 * write back and what the server then holds. Each test builds a table from literal rows, hands it
 * to a command, waits for the coroutine, and reads the per-row status texts and the counts of the
 * outcome. The server's own rows are then read to confirm them. The peer server, the signed-in
 * manager and the currency table are set up once and shared, so a test that changes the server's
 * behaviour has to put it back. Smaller tests cover the parsing of numbers, booleans and opening
 * balances.
 */
#include "../../api/repository_fixture.h"
#include "api/accounting_repositories.h"
#include "api/local_record_stores.h"
#include "core/texts.h"
#include "features/sheets/customer_sheet_import.h"
#include "features/sheets/product_sheet_import.h"
#include "models/market.h"
#include "models/user.h"

#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Builds a table in the state a finished load leaves it in; the loaded flag is set separately, as
// the conversion from rows is only the first half. It is shared because the commands take it by
// shared pointer and write their statuses into it, which the test reads afterwards.
std::shared_ptr<SheetTable> tableOf(const SheetRows &rows, const SheetColumns &columns)
{
    auto table = std::make_shared<SheetTable>(sheetTableFromRows(rows, columns));
    table->loaded = true;
    return table;
}

// Reads the status a command left in a data row, counted from 0 without the header. An empty text
// means that the run wrote nothing there.
QString status(const SheetTable &table, int row)
{
    return sheetText(table, row, u"status"_s);
}

// Looks the customer up in the server's rows and not in the local copy, so a change that never
// reached the server is noticed. With no match the empty object makes toInteger() give 0, which
// the checks for a positive id catch.
QJsonObject serverCustomer(const test::PeerServer &peer, const QString &code)
{
    for (const QJsonValue &v : test::serverRows(peer, u"customers"_s)) {
        if (v.toObject().value(u"code"_s).toString() == code)
            return v.toObject();
    }
    return {};
}

int serverCustomersWithCode(const test::PeerServer &peer, const QString &code)
{
    int n = 0;
    // The comparison adds 1 or 0, so the result tells a missing customer (0) from one made twice
    // (2).
    for (const QJsonValue &v : test::serverRows(peer, u"customers"_s))
        n += v.toObject().value(u"code"_s).toString() == code;
    return n;
}

// Collects every product whose field has the given text, so a test can also count namesakes.
QList<QJsonObject> serverProducts(const test::PeerServer &peer, const QString &key,
                                  const QString &value)
{
    QList<QJsonObject> found;
    for (const QJsonValue &v : test::serverRows(peer, u"products"_s)) {
        // Going through QVariant turns a number into text as well, so one helper serves keys that
        // hold numbers and keys that hold strings.
        if (v.toObject().value(key).toVariant().toString() == value)
            found.append(v.toObject());
    }
    return found;
}

// Starts from the guest profile and changes only the name and the role, so the commands run with a
// manager signed in.
Profile managerUser()
{
    Profile user = guestProfile();
    user.username = u"manager"_s;
    user.appRole = AppRoles::MANAGER;
    return user;
}

// Makes a new set of services for each run, so a second run in the same test does not lean on
// repository objects of the first.
CustomerSheetServices customerServices()
{
    return {CustomerRepository(), CustomerRemoteSource(), ItemGroupRepository(),
            std::make_shared<DocRepository>(std::make_shared<LocalDocStore>())};
}

} // namespace

class TestSheetImports : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;

private Q_SLOTS:
    // Runs once before all tests. The server has to be up first, then the user and the currencies
    // are set. Making currency 2 the default matters later: the opening balance checks expect
    // currencyRef 2 and account numbers that end in 2.
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText()));
        setCurrentUser(managerUser());
        // The currency table the sign-in loads: the default currency is the second one.
        Currency rial = initCurrency(1);
        // Two currencies are given so that the default is not simply the first in the table; a
        // command that took the first one would fail the balance checks.
        Currency dollar = initCurrency(2);
        setCurrencyTable({rial, dollar});
        setDefaultCurrencyById(2);
    }
    // Qt Test calls this before every test function and again before every data row, so one case
    // does not start with the database of the previous one.
    void init() { m_fixture.freshDatabase(); }

    // An empty optional stands for a refused text. It is kept apart from 0, so a cell that cannot
    // be read is never taken for a zero price or percent.
    void numbersFromCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("number");
        QTest::newRow("trimmed") << u" 12 "_s << std::optional<double>(12);
        QTest::newRow("negative") << u"-3"_s << std::optional<double>(-3);
        QTest::newRow("decimal") << u"1.50"_s << std::optional<double>(1.5);
        QTest::newRow("persian digits and point") << u"۱۲٫۵"_s << std::optional<double>(12.5);
        QTest::newRow("comma is refused, not 125") << u"12,5"_s << std::optional<double>();
        QTest::newRow("two points") << u"1.5.2"_s << std::optional<double>();
        QTest::newRow("a unit after it") << u"12 kg"_s << std::optional<double>();
        QTest::newRow("empty") << u"  "_s << std::optional<double>();
    }
    void numbersFromCells()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, number);
        // Compares the optionals themselves: " 12 " must give 12, while "12 kg" must give no value
        // at all and not 12.
        QCOMPARE(sheetNumber(text), number);
    }

    // Case does not matter for the words, and 1 and 0 count as well. An unknown word gives no
    // value, which leaves the choice of a default to the caller.
    void sheetBooleans()
    {
        for (const QString &yes : {u"TRUE"_s, u"Yes"_s, u"1"_s})
            QCOMPARE(parseSheetBool(yes), std::optional<bool>(true));
        for (const QString &no : {u"No"_s, u"0"_s, u"false"_s})
            QCOMPARE(parseSheetBool(no), std::optional<bool>(false));
        QCOMPARE(parseSheetBool(u"maybe"_s), std::nullopt);
    }

    // The sign rule is remain = creditor - debtor. A remain of -250 becomes debtor 250, and a
    // remain of 40 becomes creditor 40.
    void accountsFromRows_data()
    {
        QTest::addColumn<QString>("remain");
        QTest::addColumn<QString>("debtor");
        QTest::addColumn<QString>("creditor");
        QTest::addColumn<QList<double>>("expected"); // debtor, creditor, remain
        QTest::newRow("remain -250")
            << u"-250"_s << QString() << QString() << QList<double> {250, 0, -250};
        // The debtor cell holds 9 but the result has debtor 0: when remain is given it decides
        // alone, and the debtor and creditor cells are not mixed in.
        QTest::newRow("remain 40") << u"40"_s << u"9"_s << QString() << QList<double> {0, 40, 40};
        QTest::newRow("remain 0") << u"0"_s << QString() << QString() << QList<double> {0, 0, 0};
        // With remain empty the debtor cell is used, and remain is derived from it as 0 - 100 =
        // -100.
        QTest::newRow("debtor 100")
            << QString() << u"100"_s << QString() << QList<double> {100, 0, -100};
        QTest::newRow("nothing") << QString() << QString() << QString() << QList<double> {0, 0, 0};
    }
    void accountsFromRows()
    {
        QFETCH(QString, remain);
        QFETCH(QString, debtor);
        QFETCH(QString, creditor);
        QFETCH(QList<double>, expected);
        const auto table = tableOf({{u"name"_s, u"remain"_s, u"debtor"_s, u"creditor"_s},
                                    {u"x"_s, remain, debtor, creditor}},
                                   customerSheetColumns());
        const Account a = accountFromSheetRow(*table, 0);
        // All three figures are compared as one list, so a failure in any of them fails the row.
        QCOMPARE((QList<double> {a.debtor, a.creditor, a.remain}), expected);
    }

    // The add/edit command row by row: skips, statuses, matching by id and by code, the
    // "active" texts, one new group for two spellings, the opening balance; run again it
    // creates nothing.
    void customerAddEdit()
    {
        // The numbers in the row remarks are data row indexes, as used by status() below; the
        // header is not counted. The order matters, because row 5 relies on the customer that row
        // 3 creates in the same run.
        const SheetRows rows {
            {u"code"_s, u"name"_s, u"idcustomer"_s, u"active"_s, u"remain"_s, u"debtor"_s,
             u"group"_s, u"mobile"_s},
            {u""_s, u""_s, {}, {}, {}, {}, {}, {}}, // 0 Code is empty
            {u"K1"_s, u""_s, {}, {}, {}, {}, {}, {}}, // 1 skipped
            {u"N1"_s, u"New one"_s, {}, u"No"_s, u"-250"_s, {}, {}, u"0912345678"_s}, // 2
            {u"N2"_s, u"Two"_s, {}, u"TRUE"_s, {}, u"100"_s, u"Bulk buyers"_s, {}}, // 3
            {u"N3"_s, u"Three"_s, {}, u"maybe"_s, {}, {}, u"BULK BUYERS"_s, {}}, // 4
            {u"N2"_s, u"Two again"_s, {}, {}, {}, {}, {}, {}}, // 5 updates row 3's
            {u"ZZZ"_s, u"Renamed shop"_s, u"4"_s, {}, {}, {}, {}, {}}, // 6 id 4 whatever its code
        };
        auto table = tableOf(rows, customerSheetColumns());
        // Waits in a local event loop until the coroutine is done, so the statuses and the
        // server's rows are final when the checks begin.
        const SheetRunOutcome first
            = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, customerServices()));
        QVERIFY2(first.ran, qPrintable(first.message));
        QCOMPARE(status(*table, 0), codeIsEmptyText());
        // A row with a code but no name is passed over silently: it gets no status and is in none
        // of the three counts.
        QCOMPARE(status(*table, 1), QString());
        // Row 4 is added although its active text is "maybe"; an unreadable boolean is no error
        // for the row.
        for (int r : {2, 3, 4})
            QCOMPARE(status(*table, r), addSuccessText());
        // N2 was not on the server when the run began, so this update shows that a row is matched
        // against customers made earlier in the run too.
        QCOMPARE(status(*table, 5), updateSuccessText());
        QCOMPARE(status(*table, 6), updateSuccessText());
        // Seven data rows: 2, 3 and 4 added, 5 and 6 updated, 0 an error, and row 1 not counted,
        // which gives 3, 2 and 1.
        QCOMPARE(first.added, 3);
        QCOMPARE(first.updated, 2);
        QCOMPARE(first.errors, 1);
        QCOMPARE(first.message, addUpdateSummaryText(3, 2, 1));

        const QJsonObject n1 = serverCustomer(m_fixture.peer, u"N1"_s);
        // The fallback is the opposite of the expected value, so a missing field fails the check
        // instead of passing by accident. The check of N3 below does the same with false.
        QCOMPARE(n1.value(u"active"_s).toBool(true), false);
        QCOMPARE(n1.value(u"mobile"_s).toString(), u"0912345678"_s);
        QCOMPARE(serverCustomer(m_fixture.peer, u"N2"_s).value(u"name"_s).toString(),
                 u"Two again"_s);
        // "maybe" could not be read as a boolean, and the new customer became active.
        QCOMPARE(serverCustomer(m_fixture.peer, u"N3"_s).value(u"active"_s).toBool(false), true);
        // The id column wins over the code: customer 4 was found by its id and then took over the
        // code ZZZ and the new name from the row.
        QCOMPARE(serverCustomer(m_fixture.peer, u"ZZZ"_s).value(u"id"_s).toInt(), 4);
        QCOMPARE(serverCustomer(m_fixture.peer, u"ZZZ"_s).value(u"name"_s).toString(),
                 u"Renamed shop"_s);
        // One group for both spellings, and both customers in it.
        int groups = 0;
        qint64 groupId = 0;
        for (const QJsonValue &v : test::serverRows(m_fixture.peer, u"itemgroups"_s)) {
            // Compared in lower case, so two groups that differ only in spelling would both be
            // counted and the total would be 2.
            if (v.toObject().value(u"name"_s).toString().toLower() == u"bulk buyers") {
                ++groups;
                groupId = v.toObject().value(u"id"_s).toInteger();
            }
        }
        QCOMPARE(groups, 1);
        // Row 5 updated N2 with an empty group cell, and the group set by row 3 is still there: an
        // empty cell does not clear it.
        QCOMPARE(serverCustomer(m_fixture.peer, u"N2"_s).value(u"groupRef"_s).toInteger(), groupId);
        QCOMPARE(serverCustomer(m_fixture.peer, u"N3"_s).value(u"groupRef"_s).toInteger(), groupId);

        // N1's opening balance: a first-balance line on the customer's account in the default
        // currency, debtor 250.
        const qint64 id = n1.value(u"id"_s).toInteger();
        // The comparisons below sit inside the loop and would not run at all if no line matched;
        // this flag makes that case fail.
        bool line = false;
        for (const QJsonValue &v : test::serverRows(m_fixture.peer, u"accounting.lines"_s)) {
            const QJsonObject l = v.toObject();
            // The account number is 110300000 plus the customer id, with the currency id as its
            // last digit. For id 7 and currency 2 it is 110300007 * 10 + 2 = 1103000072.
            if (l.value(u"accountRef"_s).toInteger() == (110300000 + id) * 10 + 2) {
                line = true;
                QCOMPARE(l.value(u"codingRef"_s).toInteger(), 310105);
                // The remain cell was -250, so the amount stands on the debtor side as a positive
                // 250 and the creditor side is 0.
                QCOMPARE(l.value(u"debtor"_s).toDouble(), 250.0);
                QCOMPARE(l.value(u"creditor"_s).toDouble(), 0.0);
                QCOMPARE(l.value(u"currencyRef"_s).toInteger(), 2);
            }
        }
        QVERIFY(line);

        // Again: every named row updates, nothing is made twice.
        table = tableOf(rows, customerSheetColumns());
        // A new table is built from the same rows, so no status of the first run is carried into
        // this one.
        const SheetRunOutcome second
            = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, customerServices()));
        QCOMPARE(second.added, 0);
        // Rows 2 to 6 are the five with a name. Row 0 still has no code and row 1 still has no
        // name, so neither of them adds to this count.
        QCOMPARE(second.updated, 5);
        for (const QString &code : {u"N1"_s, u"N2"_s, u"N3"_s})
            QCOMPARE(serverCustomersWithCode(m_fixture.peer, code), 1);
    }

    // A server that opens each new customer's document itself: the opening balance is the
    // first-balance line of that document, no second document is made; a refused write of it
    // is that row's status and the next row runs.
    void openingBalanceInTheServersDocument()
    {
        // From here on the server makes the opening document itself when a customer is created,
        // and the command has to write into that document.
        m_fixture.peer.control({{u"customers"_s, QJsonObject {{u"openingDocuments"_s, true}}}});
        // The fault refuses a single DocUpdate. The rows run in order, so OD1 meets it and OD2
        // goes through.
        m_fixture.peer.control({{u"fault"_s,
                                 QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                              {u"operation"_s, u"DocUpdate"_s},
                                              {u"message"_s, u"document is closed"_s},
                                              {u"count"_s, 1}}}});
        auto table = tableOf({{u"code"_s, u"name"_s, u"remain"_s},
                              {u"OD1"_s, u"Refused one"_s, u"-40"_s},
                              {u"OD2"_s, u"Opened one"_s, u"-250"_s}},
                             customerSheetColumns());
        const SheetRunOutcome outcome
            = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, customerServices()));
        // Both settings are undone before the first check, because a failed check leaves the
        // function at once and would otherwise pass the changed server on to the next test.
        m_fixture.peer.control({{u"customers"_s, QJsonObject {{u"openingDocuments"_s, false}}}});
        m_fixture.peer.reset();
        QVERIFY2(outcome.ran, qPrintable(outcome.message));
        // The server's own message has to come through in the row's status, while the run as a
        // whole still counts as having run.
        QCOMPARE(status(*table, 0), errorStatusText(u"document is closed"_s));
        QCOMPARE(status(*table, 1), addSuccessText());

        const QJsonObject customer = serverCustomer(m_fixture.peer, u"OD2"_s);
        const qint64 id = customer.value(u"id"_s).toInteger();
        // The id of the document the server opened for this customer. It has to be positive before
        // it is used to pick out lines, as a missing field would read as 0.
        const qint64 docId = customer.value(u"docID"_s).toInteger();
        QVERIFY(docId > 0);
        int docs = 0;
        // Counts the documents that refer to this customer. One made by the command beside the
        // server's own would bring this to 2.
        for (const QJsonValue &v : test::serverRows(m_fixture.peer, u"accounting.docs"_s))
            docs += v.toObject().value(u"refID"_s).toInteger() == id;
        QCOMPARE(docs, 1);
        QList<QJsonObject> lines;
        for (const QJsonValue &v : test::serverRows(m_fixture.peer, u"accounting.lines"_s))
            if (v.toObject().value(u"docRef"_s).toInteger() == docId)
                lines.append(v.toObject());
        // Exactly one line: the balance is in the server's document once, neither missing nor
        // added a second time.
        QCOMPARE(lines.size(), 1);
        // Same numbering as for a customer without a server-made document: base plus id, then the
        // currency digit 2.
        QCOMPARE(lines[0].value(u"accountRef"_s).toInteger(), (110300000 + id) * 10 + 2);
        QCOMPARE(lines[0].value(u"codingRef"_s).toInteger(), 310105);
        QCOMPARE(lines[0].value(u"debtor"_s).toDouble(), 250.0);
    }

    // Without the server nothing runs, and the summary says why.
    void customerAddEditNeedsServer()
    {
        auto table
            = tableOf({{u"code"_s, u"name"_s}, {u"Q1"_s, u"Quiet"_s}}, customerSheetColumns());
        // The server answers with status 503, and the road is set to down as well, before the
        // command starts. Both are put back before the checks.
        m_fixture.peer.control(
            {{u"fault"_s,
              QJsonObject {{u"kind"_s, u"status"_s}, {u"status"_s, 503}, {u"count"_s, -1}}}});
        m_fixture.setRoad(WorkMode::Both, false);
        const SheetRunOutcome outcome
            = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, customerServices()));
        m_fixture.peer.reset();
        m_fixture.setRoad(WorkMode::Both, true);
        // The run did not take place, which is different from a run whose rows all failed: here no
        // row is given a status.
        QVERIFY(!outcome.ran);
        // Only the first ten characters are compared, since the rest of the text can depend on the
        // reason that is filled in.
        QVERIFY(outcome.message.startsWith(serverNeededText(QString()).left(10)));
        // The row is untouched and the customer was not made, so the same table can be run again
        // once the server is back.
        QCOMPARE(status(*table, 0), QString());
        QCOMPARE(serverCustomersWithCode(m_fixture.peer, u"Q1"_s), 0);
    }

    // The server goes midway: every row says what happened to it, and a second run finishes
    // the rest without making any customer twice. The local copy (Both mode) holds, after each
    // run, exactly the customers the server made, under their server ids, none waiting to be
    // sent.
    void customerRunCutOff()
    {
        // True when the local store holds these customers and no others. It first compares the
        // number of records and the queue of unsent rows, then checks each code one by one.
        const auto localCopyIs = [this](const QStringList &codes) {
            const CustomersLocalService local;
            if (local.count() != codes.size() || localDatabase().rowsWaitingToBeSent() != 0)
                return false;
            for (const QString &code : codes) {
                // The id comes from the server's row and is then used to look in the local store,
                // so a customer kept locally under a temporary id is not found.
                const qint64 id = serverCustomer(m_fixture.peer, code).value(u"id"_s).toInteger();
                const std::optional<Customer> stored = local.getbyid(id);
                // An id of 0 means the server has no such code. Otherwise the stored record must
                // exist, carry the same code and have no pending sync flag.
                if (id <= 0 || !stored || stored->code != code || stored->syncFlag != SyncFlag::NON)
                    return false;
            }
            return true;
        };
        const SheetRows rows {{u"code"_s, u"name"_s},
                              {u"M1"_s, u"One"_s},
                              {u"M2"_s, u"Two"_s},
                              {u"M3"_s, u"Three"_s},
                              {u"M4"_s, u"Four"_s}};
        auto table = tableOf(rows, customerSheetColumns());
        // The fault counts only CustomerCreate requests and lets two of them pass. M1 and M2 are
        // therefore made, and the trouble starts with M3.
        m_fixture.peer.control({{u"fault"_s,
                                 QJsonObject {{u"kind"_s, u"status"_s},
                                              {u"status"_s, 503},
                                              {u"operation"_s, u"CustomerCreate"_s},
                                              {u"after"_s, 2},
                                              {u"count"_s, -1}}}});
        const SheetRunOutcome cut
            = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, customerServices()));
        m_fixture.peer.control({{u"reset"_s, true}});
        // Two rows added and two failed make up all four: the rows after the break are reported as
        // errors and not left blank.
        QCOMPARE(cut.added, 2);
        QCOMPARE(cut.errors, 2);
        QCOMPARE(status(*table, 0), addSuccessText());
        // Only the fixed opening of the error text is checked, as the detail after it need not be
        // the same for both rows.
        for (int r : {2, 3})
            QVERIFY2(status(*table, r).startsWith(errorStatusText(QString())),
                     qPrintable(status(*table, r)));
        // Customers that failed must not be left behind in the local store as records waiting to
        // be sent; the next run would then make them twice.
        QVERIFY(localCopyIs({u"M1"_s, u"M2"_s}));

        // The road is set to up again before the second run, since the command refuses to run
        // without the server.
        m_fixture.setRoad(WorkMode::Both, true);
        // The same table is used, with the statuses of the first run still in it. Old texts do not
        // stop a row: M1 and M2 are now updated, M3 and M4 are added.
        const SheetRunOutcome rest
            = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, customerServices()));
        QCOMPARE(rest.added, 2);
        QCOMPARE(rest.updated, 2);
        for (const QString &code : {u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s})
            QCOMPARE(serverCustomersWithCode(m_fixture.peer, code), 1);
        QVERIFY(localCopyIs({u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s}));
    }

    // Each data row gives a percent text, the status it must lead to, and whether the row counts
    // as a success. A cell that cannot be used and an empty cell have different texts.
    void applyVisitorPercent_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("success");
        QTest::newRow("negative") << u"-5"_s << invalidPriceText() << false;
        QTest::newRow("comma") << u"12,5"_s << invalidPriceText() << false;
        QTest::newRow("empty") << u""_s << codeOrPriceEmptyText() << false;
        // 0 is the percent the customer already has. The row gets its own text for that and still
        // counts as a success.
        QTest::newRow("current") << u"0"_s
                                 << Tr {u"ڕێژەی سەردانکەر بەبێ گۆڕان"_s,
                                        u"درصد ویزیتور بدون تغییر"_s,
                                        u"Visitor percent unchanged"_s}
                                        .str()
                                 << true;
        QTest::newRow("new") << u"7"_s
                             << Tr {u"ڕێژەی سەردانکەر بە سەرکەوتوویی نوێکرایەوە"_s,
                                    u"درصد ویزیتور با موفقیت بهروز شد"_s,
                                    u"Visitor percent updated successfully"_s}
                                    .str()
                             << true;
    }
    void applyVisitorPercent()
    {
        QFETCH(QString, percent);
        QFETCH(QString, expected);
        QFETCH(bool, success);
        // C-2 is a customer the server already knows, so the percent cell alone decides the
        // result.
        auto table = tableOf({{u"code"_s, u"visitorpercent"_s}, {u"C-2"_s, percent}},
                             customerSheetColumns());
        const SheetRunOutcome outcome
            = QCoro::waitFor(applyVisitorPercentFromSheet(table, customerServices()));
        // Also holds for the refused percents: a bad cell is the row's result, not a reason for
        // the command not to run.
        QVERIFY(outcome.ran);
        QCOMPARE(status(*table, 0), expected);
        QCOMPARE(outcome.succeeded, success ? 1 : 0);
        // With a single row the summary has either one success and no failure or the reverse.
        QCOMPARE(outcome.message, completedText(success ? 1 : 0, success ? 0 : 1));
    }

    // Units, prices, groups and categories of new and stored products; matching by code only
    // when a code is given; a product the server knows is updated.
    void productAddEdit()
    {
        // Prices and units are chosen so that each row shows one rule: a ratio above 1, a ratio of
        // 1, no unit cells at all, a stored product, and a new code with a name that is already in
        // use.
        const SheetRows rows {
            {u"code"_s, u"name"_s, u"price"_s, u"unitratio"_s, u"unitname"_s, u"group"_s,
             u"category"_s},
            {u"P1"_s, u"Boxed tea"_s, u"10"_s, u"12"_s, u""_s, {}, {}}, // 0 two units
            {u"P2"_s, u"Loose tea"_s, u"-4"_s, u"1"_s, u"Box"_s, {}, {}}, // 1 one unit Box, price 0
            {u"P3"_s, u"Filters"_s, u"5"_s, {}, {}, u"Paper goods"_s, u"Coffee filters"_s}, // 2
            {u"A200"_s, u"Coffee"_s, u"-1"_s, {}, {}, {}, {}}, // 3 stored: price kept
            {u"P4"_s, u"Coffee"_s, u"9"_s, {}, {}, {}, {}}, // 4 a namesake, new code
        };
        auto table = tableOf(rows, productSheetColumns());
        const SheetRunOutcome outcome
            = QCoro::waitFor(addOrUpdateProductsFromSheet(table, ProductSheetServices()));
        QVERIFY2(outcome.ran, qPrintable(outcome.message));
        // P1, P2, P3 and P4 are new and A200 is updated. The negative prices of P2 and A200 are
        // not counted as errors here.
        QCOMPARE(outcome.added, 4);
        QCOMPARE(outcome.updated, 1);
        QCOMPARE(outcome.errors, 0);

        // value(0) gives an empty object when the product was not found, so the comparisons fail
        // in the ordinary way instead of reading past the end of the list.
        const QJsonObject p1 = serverProducts(m_fixture.peer, u"code"_s, u"P1"_s).value(0);
        // The unitname cell of P1 is empty, so the base unit gets the default name.
        QCOMPARE(p1.value(u"unitName"_s).toString(), baseUnitText());
        const QJsonArray units = p1.value(u"units"_s).toArray();
        QCOMPARE(units.size(), 2);
        QCOMPARE(units.at(0)[u"ratio"_s].toDouble(), 1.0);
        // The price in the sheet belongs to the base unit, whose ratio is 1. The second unit's
        // price follows from its ratio: 12 * 10 = 120.
        QCOMPARE(units.at(0)[u"salePrice"_s].toDouble(), 10.0);
        QCOMPARE(units.at(1)[u"name"_s].toString(), secondUnitText());
        QCOMPARE(units.at(1)[u"ratio"_s].toDouble(), 12.0);
        QCOMPARE(units.at(1)[u"salePrice"_s].toDouble(), 120.0);

        const QJsonObject p2 = serverProducts(m_fixture.peer, u"code"_s, u"P2"_s).value(0);
        // A new product has no earlier price to fall back on, so -4 becomes 0. For the stored A200
        // below, a negative price leaves the old one in place.
        QCOMPARE(p2.value(u"price"_s).toDouble(), 0.0);
        QCOMPARE(p2.value(u"unitName"_s).toString(), u"Box"_s);
        // A ratio of 1 would only repeat the base unit, so no second unit is made, and the name
        // Box goes to the base unit itself.
        QCOMPARE(p2.value(u"units"_s).toArray().size(), 1);

        // The stored product keeps its price under a negative one, and gains its base unit.
        const QJsonObject coffee = serverProducts(m_fixture.peer, u"code"_s, u"A200"_s).value(0);
        // The sheet says -1 and the server still has 250, so the update did not overwrite the
        // price.
        QCOMPARE(coffee.value(u"price"_s).toDouble(), 250.0);
        QCOMPARE(coffee.value(u"units"_s).toArray().size(), 1);
        // A200 and P4 are both named Coffee. Since P4 came with a code of its own, the equal name
        // did not turn its row into an update of A200.
        QCOMPARE(serverProducts(m_fixture.peer, u"name"_s, u"Coffee"_s).size(), 2);

        // The group first, then the category under it.
        const QJsonArray groups = test::serverRows(m_fixture.peer, u"productGroups"_s);
        qint64 groupId = 0;
        for (const QJsonValue &g : groups)
            if (g[u"name"_s].toString() == u"Paper goods")
                groupId = g[u"id"_s].toInteger();
        // An id of 0 means that the loop found no such group, so the parent check below would
        // compare with nothing real.
        QVERIFY(groupId > 0);
        qint64 categoryId = 0;
        for (const QJsonValue &c : test::serverRows(m_fixture.peer, u"productSubs"_s))
            if (c[u"name"_s].toString() == u"Coffee filters") {
                categoryId = c[u"id"_s].toInteger();
                // The category has to hang under the group from the same row, which requires the
                // group's id to be known before the category is made.
                QCOMPARE(c[u"parentId"_s].toInteger(), groupId);
            }
        // The parent comparison runs only when the category is found; this check covers the case
        // where it is not.
        QVERIFY(categoryId > 0);
        // The product refers to the category by the id the server gave it.
        QCOMPARE(serverProducts(m_fixture.peer, u"code"_s, u"P3"_s)
                     .value(0)
                     .value(u"categoryId"_s)
                     .toInteger(),
                 categoryId);
    }

    // The stored column is the price the server must hold afterwards. A100 starts at 100, so the
    // refused rows expect 100 again.
    void applyPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("success");
        QTest::addColumn<double>("stored");
        // The spaces around the number are dropped, so " 12 " is stored as 12.
        QTest::newRow("spaces") << u" 12 "_s << true << 12.0;
        QTest::newRow("negative") << u"-3"_s << false << 100.0;
        // A comma is not read as a decimal sign or dropped: neither 12.5 nor 125 may be stored,
        // and the old price stays.
        QTest::newRow("comma") << u"12,5"_s << false << 100.0;
        // The price already is 100. Applying it again changes nothing and still counts as a
        // success.
        QTest::newRow("current") << u"100"_s << true << 100.0;
    }
    void applyPrice()
    {
        QFETCH(QString, price);
        QFETCH(bool, success);
        QFETCH(double, stored);
        auto table = tableOf({{u"code"_s, u"price"_s}, {u"A100"_s, price}}, productSheetColumns());
        const SheetRunOutcome outcome
            = QCoro::waitFor(applyPriceFromSheet(table, ProductSheetServices()));
        // True for the refused prices as well: the command ran, and the failure belongs to the
        // row.
        QVERIFY(outcome.ran);
        QCOMPARE(outcome.succeeded, success ? 1 : 0);
        // The status text is checked only for refused prices; for the accepted ones the count and
        // the stored price are the proof.
        if (!success)
            QCOMPARE(status(*table, 0), invalidPriceText());
        // Read back from the server in both cases, so a row reported as refused must not have
        // changed the price there either.
        QCOMPARE(serverProducts(m_fixture.peer, u"code"_s, u"A100"_s)
                     .value(0)
                     .value(u"price"_s)
                     .toDouble(),
                 stored);
    }
};

QTEST_MAIN(TestSheetImports)
#include "test_sheet_imports.moc"
