// Money taken on an invoice against the development server: a card receipt on a sale and a
// cash payment on a purchase (their lines, accounts and currencies, the settlement's new line,
// the received amount and the saved invoice), nothing for no amount, the refusal without the
// server in Both mode for an invoice the server holds and without a money account, the local
// document in Offline mode (and in Both mode for an invoice made while the server was away) that
// the synchronisation then sends with its settlement line, two quick recordings that add up, the
// typed amounts the dialogs refuse, the wide page's amount dialog and the narrow page's keypad
// and "Recive" field.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/sync_documents.h"
#include "api/local_record_stores.h"
#include "api/offline_sync.h"
#include "api/order_repository.h"
#include "api/repository_rule.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_payment.h"
#include "features/invoices/invoice_desk.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/navigation.h"
#include "features/session_data.h"
#include "localdb/stores/settle_doc_stores.h"
#include "models/cash_bank.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/messages.h"
#include "widgets/text_entry_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// QFETCH reads the WorkMode column of offlineTheDocumentIsKeptAndSentLater through the meta-type
// system, so the type has to be declared to it. The macro specialises a Qt template and must stand
// at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(kv::WorkMode)

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Runs a nested event loop until the coroutine has finished, so timers, replies and queued slots
// are handled while a test seems to stand still on this call. The task is taken by value and moved
// on, which is why a stored task has to be passed with std::move.
template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

UserAccess admin(const QString &edition)
{
    return test::accessOf(edition, AppRoles::ADMIN);
}

// The comparison is one of JSON values, type included: a numeric field must be asked for with a
// number, which is why callers convert ids and enum indexes to double. A row without the key does
// not match a number. Rows keep the order in which the server lists them, and callers rely on that
// when they take last() as the newest.
QList<QJsonObject> rowsWhere(const test::PeerServer &peer, const QString &path, const QString &key,
                             const QJsonValue &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue &row : test::serverRows(peer, path))
        if (row.toObject().value(key) == value)
            out.append(row.toObject());
    return out;
}

// Null means that no such dialog is on the screen, so tests poll it both for the opening and for
// the closing. A dialog that is hidden but not yet deleted counts as closed because of the
// visibility test.
TextEntryDialog *openTextDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TextEntryDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}


} // namespace

// One development server serves the whole run, while the feature fixture is rebuilt before each
// data row. Documents and invoices of earlier rows may still be on the server, so the tests take
// counts before they act and compare the difference, or look rows up by id or by the amount
// received.
class TestInvoicePayment : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    // Declared after the server, so it is destroyed before it. It is replaced within a test that
    // needs another width, edition or set of rights, so nothing obtained from an earlier fixture
    // may be kept across makeFixture.
    std::unique_ptr<test::FeatureFixture> m_f;

    // The signed-in user's rights, asked each time a screen or a recording asks.
    UserAccess m_access;

    void makeFixture(const QString &edition, int width = 1280)
    {
        makeFixtureFor(admin(edition), width);
    }
    // The old fixture is dropped before the new one is built, so two never exist side by side. The
    // access is stored first, so it is already the right one if it is asked for during
    // construction.
    void makeFixtureFor(const UserAccess &access, int width)
    {
        m_f.reset();
        m_access = access;
        FeatureServices services;
        // The lambda captures this and not the access value. A test can therefore assign m_access
        // while a screen is open, and the next question about rights gets the new answer.
        services.userAccess = [this] { return m_access; };
        m_f = std::make_unique<test::FeatureFixture>(services, width);
        invoiceController(*m_f->scope).setRules({});
        setCurrentPage(*m_f->scope, u"entry"_s);
    }

    // Looked up through the current fixture's scope on each call, so it stays right after a test
    // has replaced the fixture that init() made.
    InvoiceController &controller() { return invoiceController(*m_f->scope); }

    // An invoice of the sample customer stored by the repository of the moment (the server,
    // or the local store offline), made the open one.
    Order openStored(TransType type, double sum, double received, qint64 currency = 1)
    {
        Order o = test::sampleInvoice(1, {}, sum);
        o.type = type;
        // The sample's lines carry a type of their own, which has to follow the invoice's;
        // otherwise a purchase would be stored with lines of the sample's type.
        for (OrderItem &line : o.items)
            line.type = type;
        o.currencyRef = currency;
        o.recAmount = received;
        // Kept consistent with the two amounts given: a sum of 1000 with 400 received leaves 600,
        // the figure the card and F6 tests then take.
        o.remainAmount = sum - received;
        const ApiResult<Order> stored = waited(OrderRepository().create(o));
        if (!stored.data())
            qWarning("the invoice was not stored: %s",
                     qPrintable(stored.errorText().value_or(QString())));
        // When storing failed, the unsaved invoice is opened instead and the warning above tells
        // why; the test then fails on its own checks and does not crash here.
        Order open = stored.data().value_or(o);
        // The invoice starts as unchanged, so a change mark found after a recording comes from the
        // recording and not from this preparation.
        open.change = false;
        controller().setOrderAndRefresh(open, true);
        // The controller's copy is returned, not the stored reply, so a test starts from the
        // invoice exactly as the refresh left it.
        return controller().order();
    }

    // An empty text stands both for no messenger and for no bar being shown, so a caller can
    // compare the result without checking for either.
    QString snackText() const
    {
        Messenger *m = Messenger::of(m_f->window.get());
        SnackBar *bar = m ? m->currentSnackBar() : nullptr;
        return bar ? bar->text() : QString();
    }

    // A document's kind is stored on the server in refTable as the index of its TransType, hence
    // the conversion to a number before the comparison.
    int docsOf(TransType type) const
    {
        return int(rowsWhere(m_server.peer, u"accounting.docs"_s, u"refTable"_s,
                             double(enumIndex(type)))
                       .size());
    }

    int serverDocs() const { return int(test::serverRows(m_server.peer, u"accounting.docs"_s).size()); }

    // An unknown id gives an empty object, whose "items" reads as an empty array. Counting the
    // lines of a missing settlement thus yields 0 and does not crash.
    QJsonObject serverSettlement(qint64 id) const
    {
        const QList<QJsonObject> s
            = rowsWhere(m_server.peer, u"accounting.settlements"_s, u"id"_s, double(id));
        return s.isEmpty() ? QJsonObject() : s.first();
    }

    // An order that is not there reads as an empty object and its amounts as 0.0, so a check for
    // an amount above zero also proves that the row exists.
    QJsonObject serverOrder(qint64 id) const
    {
        const QList<QJsonObject> s = rowsWhere(m_server.peer, u"orders"_s, u"id"_s, double(id));
        return s.isEmpty() ? QJsonObject() : s.first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs none of the test functions when initTestCase fails, so a server that does
        // not start is reported once, with its own error text.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
    }

    // Called before each data row, not once per function. The order matters: the database and the
    // language profile are set before the fixture is built on them, and the money holders are
    // loaded last. This loading also refills what withoutAMoneyAccountNothingIsRecorded empties.
    void init()
    {
        m_server.freshDatabase();
        test::useProfile(u"fa"_s);
        makeFixture(u"fa"_s);
        // The money holders as the preload loads them after the sign-in.
        QVERIFY(waited(loadBankAccounts()));
        QVERIFY(waited(loadCashBoxes()));
        // Several tests compare against this id. If it were 0, a document without a bank account
        // could pass as one on the default account.
        QVERIFY(defaultBankAccount().account.id != 0);
    }

    // Also called after a row that failed, so the next one does not start with this one's window
    // and controller.
    void cleanup() { m_f.reset(); }

    // ---- Recording ----

    void cardReceiptOnASale()
    {
        Order sale = openStored(TransType::Sell, 1000, 400, 2);
        QVERIFY(sale.id > 0 && sale.docRef > 0);
        // Set on the open invoice only, not stored. The recording has to use the account of the
        // order it is handed: account 75 in currency 2 becomes 75 * 10 + 2 = 752, the number
        // expected on the document and on its customer line below.
        sale.customer.accountRef = 75;
        controller().setOrderAndRefresh(sale, true);
        const int itemsBefore = int(serverSettlement(sale.docRef).value(u"items"_s).toArray().size());
        const int cardDocs = docsOf(TransType::CardRecDoc);

        const PaymentOutcome out = waited(recordCardPayment(*m_f->scope, controller().order(), 600));
        QVERIFY2(out.recorded(), qPrintable(out.message));

        QCOMPARE(docsOf(TransType::CardRecDoc), cardDocs + 1);
        // value(0) gives an empty object when the document is not found, so the comparisons below
        // fail with readable values where an index would assert.
        const QJsonObject doc
            = rowsWhere(m_server.peer, u"accounting.docs"_s, u"id"_s, double(out.doc->id)).value(0);
        const qint64 bank = defaultBankAccount().account.id;
        QCOMPARE(doc.value(u"accountFromRef"_s).toInteger(), 752);
        QCOMPARE(doc.value(u"accountToRef"_s).toInteger(), bank);
        // The document bears the invoice's date and not the moment of the recording.
        QCOMPARE(DateTime::fromIso(doc.value(u"date"_s).toString()), std::optional(sale.date));
        const QList<QJsonObject> lines
            = rowsWhere(m_server.peer, u"accounting.lines"_s, u"docRef"_s, doc.value(u"id"_s));
        // This has to come before the indexing: a failed QCOMPARE leaves the function, so lines[0]
        // and lines[1] are not touched when they are missing.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value(u"accountRef"_s).toInteger(), 752);
        QCOMPARE(lines[0].value(u"codingRef"_s).toInteger(), 1103);
        QCOMPARE(lines[1].value(u"accountRef"_s).toInteger(), bank);
        QCOMPARE(lines[1].value(u"codingRef"_s).toInteger(), 1102);
        // On their sides: the customer credited, the bank account debited.
        QCOMPARE(lines[0].value(u"creditor"_s).toDouble(), 600.0);
        QCOMPARE(lines[0].value(u"debtor"_s).toDouble(), 0.0);
        QCOMPARE(lines[1].value(u"creditor"_s).toDouble(), 0.0);
        QCOMPARE(lines[1].value(u"debtor"_s).toDouble(), 600.0);
        for (const QJsonObject &line : lines)
            QCOMPARE(line.value(u"currencyRef"_s).toInteger(), 2);

        QCOMPARE(controller().order().recAmount, 1000.0);
        QCOMPARE(controller().order().remainAmount, 0.0);
        const QJsonArray items = serverSettlement(sale.docRef).value(u"items"_s).toArray();
        QCOMPARE(items.size(), itemsBefore + 1);
        // The settlement's new line points to the journal line and not to the document. On a
        // receipt that is the customer's line, the document's from side.
        QCOMPARE(items.last()[u"transactionRef"_s].toInteger(), lines[0].value(u"id"_s).toInteger());
        QCOMPARE(items.last()[u"creditor"_s].toDouble(), 600.0);
        // The invoice was saved with what it has received.
        QVERIFY(out.saved && apiResultHasNoError(*out.saved));
        QCOMPARE(serverOrder(sale.id).value(u"recAmount"_s).toDouble(), 1000.0);
        QVERIFY(!controller().order().change);
    }

    // A payment runs the other way from a receipt: the cash box is the from side and the customer
    // the to side, so the box's line comes first. Paying 250 of 1000 leaves 750.
    void cashPaymentOnAPurchaseLeadsWithTheMoneyLine()
    {
        const Order buy = openStored(TransType::Buy, 1000, 0);
        const PaymentOutcome out = waited(recordCashPayment(*m_f->scope, buy, 250));
        QVERIFY2(out.recorded(), qPrintable(out.message));
        QCOMPARE(out.doc->type, TransType::CashPayDoc);
        const qint64 box = findCashboxById(1).account.id;
        QVERIFY(box != 0);
        QCOMPARE(out.doc->accountFromRef, box);
        // The invoice is in currency 1, so the customer's account ends in 1 by the same rule that
        // gave 752 in the card test.
        QCOMPARE(out.doc->accountToRef, test::sampleCustomerAccount * 10 + 1);

        const QList<QJsonObject> lines = rowsWhere(m_server.peer, u"accounting.lines"_s,
                                                   u"docRef"_s, double(out.doc->id));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value(u"accountRef"_s).toInteger(), box);
        QCOMPARE(lines[0].value(u"codingRef"_s).toInteger(), 1101);
        QCOMPARE(lines[1].value(u"accountRef"_s).toInteger(), test::sampleCustomerAccount * 10 + 1);
        // On their sides: the cash box credited, the customer debited.
        QCOMPARE(lines[0].value(u"creditor"_s).toDouble(), 250.0);
        QCOMPARE(lines[0].value(u"debtor"_s).toDouble(), 0.0);
        QCOMPARE(lines[1].value(u"creditor"_s).toDouble(), 0.0);
        QCOMPARE(lines[1].value(u"debtor"_s).toDouble(), 250.0);
        QCOMPARE(controller().order().recAmount, 250.0);
        QCOMPARE(controller().order().remainAmount, 750.0);
    }

    void noAmountRecordsNothing_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -50.0;
    }
    // An amount of zero or below ends as Nothing, a status apart from Refused. The server's
    // document count and the 400 already received both stay as they were.
    void noAmountRecordsNothing()
    {
        QFETCH(double, amount);
        const Order sale = openStored(TransType::Sell, 1000, 400);
        const int docs = serverDocs();
        const PaymentOutcome out = waited(recordCashPayment(*m_f->scope, sale, amount));
        QCOMPARE(out.status, PaymentOutcome::Status::Nothing);
        QCOMPARE(serverDocs(), docs);
        QCOMPARE(controller().order().recAmount, 400.0);
    }

    // The invoice was stored while the server could be reached, so the server holds it and a
    // document kept locally would not do. Both places must be untouched: no document in the local
    // store, and unchanged document and settlement line counts on the server once the road is open
    // again.
    void withoutTheServerInBothModeNothingIsRecorded()
    {
        const Order sale = openStored(TransType::Sell, 1000, 400);
        const int docs = serverDocs();
        const int items = int(serverSettlement(sale.docRef).value(u"items"_s).toArray().size());
        m_server.setRoad(WorkMode::Both, false);
        const PaymentOutcome out = waited(recordCardPayment(*m_f->scope, sale, 600));
        QCOMPARE(out.status, PaymentOutcome::Status::Refused);
        QCOMPARE(out.message, connectionRefusalText().str());
        QCOMPARE(controller().order().recAmount, 400.0);
        QVERIFY(DocsLocalService().all().data()->isEmpty());
        m_server.setRoad(WorkMode::Both, true);
        QCOMPARE(serverDocs(), docs);
        QCOMPARE(int(serverSettlement(sale.docRef).value(u"items"_s).toArray().size()), items);
    }

    // The two texts differ so that the card row proves the bank account was missed and the cash
    // row the cash box. They are Persian because init() chooses the "fa" profile.
    void withoutAMoneyAccountNothingIsRecorded_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("missing");
        QTest::newRow("card") << true << u"حساب بانکی هنوز بارگذاری نشده است"_s;
        QTest::newRow("cash") << false << u"صندوق هنوز بارگذاری نشده است"_s;
    }
    void withoutAMoneyAccountNothingIsRecorded()
    {
        QFETCH(bool, card);
        QFETCH(QString, missing);
        const Order sale = openStored(TransType::Sell, 1000, 0);
        const int docs = serverDocs();
        // The bank account and the cash box are replaced by newly created ones, and the list of
        // known boxes is emptied too, so that neither the list nor the default can supply a box.
        // init() loads them again for the next row.
        defaultBankAccount() = createBankAccount();
        knownCashBoxes().clear();
        defaultCashBox() = createCashBox();
        // Only the chosen branch is evaluated, so a single recording is started. That matters
        // because a call starts its work before anyone waits for it.
        const PaymentOutcome out
            = waited(card ? recordCardPayment(*m_f->scope, sale, 100)
                          : recordCashPayment(*m_f->scope, sale, 100));
        QCOMPARE(out.status, PaymentOutcome::Status::Refused);
        QCOMPARE(out.message, missing);
        QCOMPARE(serverDocs(), docs);
        QCOMPARE(controller().order().recAmount, 0.0);
    }

    // Offline, or in Both mode while the server is away for an invoice made meanwhile (kept
    // here too), the document is kept here with its settlement line, and the synchronisation
    // sends both, the line linked to the server's own journal line.
    void offlineTheDocumentIsKeptAndSentLater_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::newRow("offline mode") << WorkMode::Offline;
        QTest::newRow("both mode, server away") << WorkMode::Both;
    }
    // Follows one receipt of 300 through three stages: kept in the local stores, sent by the
    // synchronisation, and found on the server with its settlement line. The road is closed before
    // the invoice is made, which gives the invoice a local id.
    void offlineTheDocumentIsKeptAndSentLater()
    {
        QFETCH(WorkMode, mode);
        const int cashDocs = docsOf(TransType::CashRecDoc);
        m_server.setRoad(mode, false);
        const Order sale = openStored(TransType::Sell, 1000, 0);
        QVERIFY(isLocalId(sale.id));
        QVERIFY(sale.docRef != 0);
        const SettlesLocalService settles;
        const ApiResult<Settle> first = settles.get(sale.docRef);
        QVERIFY(first.data());
        // Counted from the local settlement before the recording, since the invoice's own line may
        // already be in it; the payment must add exactly one.
        const qsizetype before = first.data()->items.size();
        const PaymentOutcome out = waited(recordCashPayment(*m_f->scope, sale, 300));
        QVERIFY2(out.recorded(), qPrintable(out.message));
        // The list is copied out here because the service and its result are temporaries that end
        // with this statement.
        const QList<Doc> kept = *DocsLocalService().all().data();
        QCOMPARE(kept.size(), qsizetype(1));
        // Added marks a row that was made here and still has to be sent.
        QCOMPARE(kept.first().syncFlag, SyncFlag::Added);
        QCOMPARE(kept.first().type, TransType::CashRecDoc);
        const ApiResult<Settle> after = settles.get(sale.docRef);
        QVERIFY(after.data());
        const Settle settle = *after.data();
        QCOMPARE(settle.items.size(), before + 1);
        // Until the synchronisation the link uses the local id of the kept document's from line.
        // Further down the same link is checked with the server's id.
        QCOMPARE(settle.items.last().transactionRef, kept.first().from.id);
        QCOMPARE(controller().order().recAmount, 300.0);
        const ApiResult<Order> local = OrderRepository().local().get(sale.id);
        QVERIFY(local.data());
        QCOMPARE(local.data()->recAmount, 300.0);

        m_server.setRoad(WorkMode::Both, true);
        waited(runOfflineSync());
        // Polled and not checked once, so that rows still on their way when runOfflineSync returns
        // get time to arrive. Only an empty queue makes the server counts below meaningful.
        QTRY_COMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QCOMPARE(docsOf(TransType::CashRecDoc), cashDocs + 1);
        const QJsonObject sent = test::serverRows(m_server.peer, u"accounting.docs"_s).last().toObject();
        QCOMPARE(sent[u"refTable"_s].toInt(), enumIndex(TransType::CashRecDoc));
        const QList<QJsonObject> lines
            = rowsWhere(m_server.peer, u"accounting.lines"_s, u"docRef"_s, sent[u"id"_s]);
        QCOMPARE(lines.size(), 2);
        // The newest such sale: the server keeps those of the rows before.
        const QList<QJsonObject> paid = rowsWhere(m_server.peer, u"orders"_s, u"recAmount"_s, 300.0);
        QVERIFY(!paid.isEmpty());
        const QJsonObject order = paid.last();
        // The settlement is reached through the docID of the server's own order row and not
        // through sale.docRef, which was given while the server was away.
        const QJsonArray items = serverSettlement(order[u"docID"_s].toInteger())[u"items"_s].toArray();
        bool linked = false;
        for (const QJsonValue &item : items)
            linked |= item[u"transactionRef"_s] == lines[0][u"id"_s];
        QVERIFY(linked);
    }

    // A payment's settlement line names the document's from line, its money line, whether
    // the payment reached the server at once or was kept here and sent later.
    void aPaymentsSettlementLineNamesItsMoneyLine_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online") << false;
        QTest::newRow("offline, sent later") << true;
    }
    // A purchase is used because its money line is the from line, whereas on a receipt the from
    // line is the customer's. A link that simply took the customer's line would pass the receipt
    // tests and fail here. The amount 275 appears in no other test of this class, so it finds the
    // order on the server.
    void aPaymentsSettlementLineNamesItsMoneyLine()
    {
        QFETCH(bool, offline);
        if (offline)
            m_server.setRoad(WorkMode::Offline, false);
        const Order buy = openStored(TransType::Buy, 1000, 0);
        const PaymentOutcome out = waited(recordCashPayment(*m_f->scope, buy, 275));
        QVERIFY2(out.recorded(), qPrintable(out.message));
        const qint64 box = out.doc->from.accountRef;
        QCOMPARE(box, findCashboxById(1).account.id);
        if (offline) {
            const ApiResult<Settle> kept = SettlesLocalService().get(buy.docRef);
            QVERIFY(kept.data());
            QCOMPARE(kept.data()->items.last().transactionRef, out.doc->from.id);
            m_server.setRoad(WorkMode::Both, true);
            waited(runOfflineSync());
            QTRY_COMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        }
        const QList<QJsonObject> payments
            = rowsWhere(m_server.peer, u"accounting.docs"_s, u"refTable"_s,
                        double(enumIndex(TransType::CashPayDoc)));
        QVERIFY(!payments.isEmpty());
        qint64 moneyLine = 0, customerLine = 0;
        // The conditional expression chooses which variable is assigned: the line on the box's
        // account gives moneyLine, the other one customerLine. Both must be nonzero afterwards, or
        // the check that the customer's line is not named would prove nothing.
        for (const QJsonObject &line : rowsWhere(m_server.peer, u"accounting.lines"_s,
                                                 u"docRef"_s, payments.last()[u"id"_s]))
            (line[u"accountRef"_s].toInteger() == box ? moneyLine : customerLine)
                = line[u"id"_s].toInteger();
        QVERIFY(moneyLine != 0 && customerLine != 0);
        // The latest purchase that took 275: this one, whichever row ran before.
        const QList<QJsonObject> orders = rowsWhere(m_server.peer, u"orders"_s, u"recAmount"_s, 275.0);
        QVERIFY(!orders.isEmpty());
        const QJsonObject order = orders.last();
        QList<qint64> named;
        for (const QJsonValue &item :
             serverSettlement(order[u"docID"_s].toInteger())[u"items"_s].toArray())
            named.append(item[u"transactionRef"_s].toInteger());
        QVERIFY(named.contains(moneyLine));
        QVERIFY(!named.contains(customerLine));
    }

    // Both calls get the same copy of the sale with 0 received. If each added its amount to that
    // copy, the later one would leave 200; the expected 300 received and 200 remaining require the
    // second to build on what the first has left.
    void twoQuickRecordingsAddUp()
    {
        const Order sale = openStored(TransType::Sell, 500, 0);
        const int items = int(serverSettlement(sale.docRef).value(u"items"_s).toArray().size());
        // Both started from the same invoice, before either has stored its document.
        QCoro::Task<PaymentOutcome> first = recordCashPayment(*m_f->scope, sale, 100);
        QCoro::Task<PaymentOutcome> second = recordCashPayment(*m_f->scope, sale, 200);
        // A QCoro task starts running when it is called, not when it is awaited, so the recordings
        // are already under way here although nothing has waited for them yet.
        QVERIFY(paymentRunning(*m_f->scope));
        QVERIFY(waited(std::move(first)).recorded());
        QVERIFY(waited(std::move(second)).recorded());
        QVERIFY(!paymentRunning(*m_f->scope));
        QCOMPARE(controller().order().recAmount, 300.0);
        QCOMPARE(controller().order().remainAmount, 200.0);
        QCOMPARE(serverOrder(sale.id).value(u"recAmount"_s).toDouble(), 300.0);
        QCOMPARE(int(serverSettlement(sale.docRef).value(u"items"_s).toArray().size()), items + 2);
    }

    // While a recording runs the desk keeps its invoice: another is not opened, no new one
    // started.
    void theDeskKeepsItsInvoiceWhileMoneyIsRecorded()
    {
        const Order other = openStored(TransType::Sell, 300, 0);
        const Order sale = openStored(TransType::Sell, 500, 0);
        QCoro::Task<PaymentOutcome> running = recordCashPayment(*m_f->scope, sale, 100);
        QVERIFY(paymentRunning(*m_f->scope));
        // Opening another invoice reports its refusal as an error result. Starting a new one
        // returns nothing to check, so its refusal shows in the open invoice's unchanged id.
        const ApiResult<Order> refused = waited(controller().loadOrderForEdit(other.id));
        QVERIFY(!apiResultHasNoError(refused));
        startNewInvoiceOnDesk(*m_f->scope, TransType::Buy);
        QCOMPARE(controller().order().id, sale.id);
        QVERIFY(waited(std::move(running)).recorded());
        QCOMPARE(controller().order().recAmount, 100.0);
        // Afterwards it moves again.
        waited(controller().loadOrderForEdit(other.id));
        QCOMPARE(controller().order().id, other.id);
    }

    // An invoice left by a way around the desk's commands while its recording ran takes the
    // amount on its stored copy; the invoice open now is not touched.
    void anInvoiceLeftMeanwhileTakesTheAmountWhereItIsStored()
    {
        const Order other = openStored(TransType::Sell, 300, 0);
        const Order sale = openStored(TransType::Sell, 500, 0);
        QCoro::Task<PaymentOutcome> running = recordCashPayment(*m_f->scope, sale, 100);
        // Setting the order directly does not pass through loadOrderForEdit, the way the previous
        // test sees refused. The recording must therefore find its invoice by itself and may not
        // assume that the open one is still its own.
        controller().setOrderAndRefresh(other, true);
        const PaymentOutcome out = waited(std::move(running));
        QVERIFY(out.recorded());
        QCOMPARE(controller().order().id, other.id);
        QCOMPARE(controller().order().recAmount, 0.0);
        QCOMPARE(serverOrder(sale.id).value(u"recAmount"_s).toDouble(), 100.0);
        QCOMPARE(serverOrder(other.id).value(u"recAmount"_s).toDouble(), 0.0);
    }

    // ---- Typed amounts ----

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        // The kinds travel as int because no meta-type is declared here for the enum. Text that is
        // not a number must also read as 0.0, and a typed "0" is a Number, distinct from an empty
        // field.
        const int empty = int(TypedAmount::Kind::Empty), number = int(TypedAmount::Kind::Number),
                  bad = int(TypedAmount::Kind::NotNumber);
        QTest::newRow("letter after digits") << u"12x"_s << bad << 0.0;
        QTest::newRow("two points") << u"1.5.2"_s << bad << 0.0;
        QTest::newRow("misplaced group") << u"12,34"_s << bad << 0.0;
        QTest::newRow("inner blank") << u"12 34"_s << bad << 0.0;
        QTest::newRow("emptied") << u""_s << empty << 0.0;
        QTest::newRow("blanks") << u"   "_s << empty << 0.0;
        QTest::newRow("plain") << u"250"_s << number << 250.0;
        QTest::newRow("grouped") << u"1,000"_s << number << 1000.0;
        QTest::newRow("decimal") << u"12.5"_s << number << 12.5;
        // Persian digits with the Persian group and decimal signs read like their Latin
        // counterparts: 1234.5.
        QTest::newRow("persian digits") << u"۱٬۲۳۴٫۵"_s << number << 1234.5;
        QTest::newRow("zero") << u"0"_s << number << 0.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        const TypedAmount read = readTypedAmount(text);
        QCOMPARE(int(read.kind), kind);
        QCOMPARE(read.value, value);
    }

    // ---- The wide page's amount dialog ----

    void theCashDialogRecordsOnlyOneNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<double>("received");
        QTest::addColumn<bool>("message");
        QTest::newRow("not a number") << u"12x"_s << false << 0.0 << true;
        QTest::newRow("two points") << u"1.5.2"_s << false << 0.0 << true;
        QTest::newRow("zero") << u"0"_s << false << 0.0 << false;
        QTest::newRow("emptied") << u""_s << false << 0.0 << false;
        QTest::newRow("cancel") << u"250"_s << true << 0.0 << false;
        QTest::newRow("250") << u"250"_s << false << 250.0 << false;
    }
    void theCashDialogRecordsOnlyOneNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(double, received);
        QFETCH(bool, message);
        openStored(TransType::Sell, 1000, 0);
        const int docs = serverDocs();
        auto *page = m_f->show(new InvoiceFormPage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        QPushButton *cash = page->command(u"Cash"_s);
        QVERIFY(cash && cash->isVisible());
        QCOMPARE(cash->text(), u"نقد F6"_s);
        QTest::mouseClick(cash, Qt::LeftButton);
        TextEntryDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openTextDialog()));
        // The dialog opens with the remainder already filled in: 1000 with nothing received.
        QCOMPARE(readTypedAmount(dialog->field()->text()).value, 1000.0);
        // The proposed amount is removed by key presses, so in the "emptied" row, where no key
        // follows, the field really is empty when it is confirmed.
        dialog->field()->selectAll();
        QTest::keyClick(dialog->field(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->field(), typed);
        QTest::mouseClick(cancel ? dialog->cancelButton() : dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!openTextDialog());
        // Polling helps only where an amount is due. Where 0.0 is expected the comparison would
        // hold at once and prove nothing, so the fixed wait below gives a wrong receipt time to
        // show.
        if (received > 0)
            QTRY_COMPARE(controller().order().recAmount, received);
        test::letTurnsPass();
        QTest::qWait(300); // a while in which no second receipt may come
        QCOMPARE(controller().order().recAmount, received);
        QCOMPARE(serverDocs(), docs + (received > 0 ? 1 : 0));
        // Compares two truths, so the row fails both when the message is missing and when it
        // appears unasked.
        QCOMPARE(snackText() == notANumberText(), message);
    }

    // F6 takes the whole remainder in cash, through the hook the page sets; pressed again while
    // that runs it takes nothing more.
    void f6TakesTheRemainder()
    {
        openStored(TransType::Sell, 1000, 400);
        const int cashDocs = docsOf(TransType::CashRecDoc);
        auto *page = m_f->show(new InvoiceFormPage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        // The hook must be set before the key is pressed; without it the key would have nothing to
        // call.
        QVERIFY(page->keys()->takeCash);
        QVERIFY(page->keys()->press(Qt::Key_F6));
        // Sent straight after the first press, with no wait between them. If it were accepted, a
        // second document would break the count below; the result of this press is not checked.
        page->keys()->press(Qt::Key_F6);
        QTRY_COMPARE(controller().order().recAmount, 1000.0);
        test::letTurnsPass();
        QTest::qWait(500); // a while in which no second receipt may come
        QCOMPARE(controller().order().recAmount, 1000.0);
        QCOMPARE(docsOf(TransType::CashRecDoc), cashDocs + 1);
    }

    // ---- The narrow page ----

    void theReceivedFieldRecordsWhatIsAbove_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<double>("received");
        QTest::newRow("1000 confirmed") << u"1000"_s << true << 1000.0;
        QTest::newRow("300 is lower") << u"300"_s << true << 400.0;
        QTest::newRow("1000 not confirmed") << u"1000"_s << false << 400.0;
    }
    void theReceivedFieldRecordsWhatIsAbove()
    {
        QFETCH(QString, keys);
        QFETCH(bool, confirm);
        QFETCH(double, received);
        // Replaces the 1280 wide fixture from init() and has to come before openStored, which
        // opens the invoice in the current fixture's controller.
        makeFixture(u"fa"_s, 599);
        openStored(TransType::Sell, 1000, 400);
        const int cardDocs = docsOf(TransType::CardRecDoc);
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        AmountField *field = page->receivedField();
        QCOMPARE(field->value(), 400.0);
        QTRY_VERIFY(field->sheetButton()->isVisible());
        QVERIFY(field->sheetButton()->isEnabled());
        QTest::mouseClick(field->sheetButton(), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
        // Clears the 400 the keypad starts from, so that the digits pressed next form a number of
        // their own.
        sheet->keypad()->press(u"AC"_s);
        for (const QChar c : keys)
            sheet->keypad()->press(QString(c));
        if (confirm)
            QTest::keyClick(sheet->keypad(), Qt::Key_Return);
        else
            QTest::keyClick(sheet->keypad(), Qt::Key_Escape);
        QTRY_VERIFY(!CalculatorSheet::current());
        if (received != 400.0)
            QTRY_COMPARE(controller().order().recAmount, received);
        test::letTurnsPass();
        QTest::qWait(300); // a while in which no second receipt may come
        QCOMPARE(controller().order().recAmount, received);
        QCOMPARE(docsOf(TransType::CardRecDoc), cardDocs + (received > 400 ? 1 : 0));
        if (received > 400) {
            const QJsonObject doc
                = test::serverRows(m_server.peer, u"accounting.docs"_s).last().toObject();
            const QList<QJsonObject> lines
                = rowsWhere(m_server.peer, u"accounting.lines"_s, u"docRef"_s, doc[u"id"_s]);
            // The document carries the difference, 1000 - 400 = 600, and not the total that was
            // typed.
            QCOMPARE(lines.first().value(u"creditor"_s).toDouble(), 600.0);
        }
        QTRY_COMPARE(field->value(), received);
    }

    // The "Recive" field of the Persian edition takes card money only from a user who may take
    // it: one who holds only the cash right takes cash; the rights are asked again when the
    // recording runs, so a right gone meanwhile records nothing.
    void theReceivedFieldTakesOnlyMoneyTheUserMayTake_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("revoked"); // the rights gone while the keypad is open
        QTest::addColumn<int>("cardDocs");
        QTest::addColumn<int>("cashDocs");
        QTest::newRow("card and cash rights") << true << false << 1 << 0;
        QTest::newRow("the cash right only") << false << false << 0 << 1;
        QTest::newRow("the rights gone meanwhile") << false << true << 0 << 0;
    }
    void theReceivedFieldTakesOnlyMoneyTheUserMayTake()
    {
        QFETCH(bool, card);
        QFETCH(bool, revoked);
        QFETCH(int, cardDocs);
        QFETCH(int, cashDocs);
        // The common base is the cash receipt and reading and updating sales. The card right is
        // added for the first row only, so the revoked row holds the cash right until the keypad
        // is open.
        QList<std::pair<TransType, Act>> rights {{TransType::CashRecDoc, Act::Create},
                                                 {TransType::Sell, Act::Read},
                                                 {TransType::Sell, Act::Update}};
        if (card)
            rights.append({TransType::CardRecDoc, Act::Create});
        makeFixtureFor(test::accessOf(u"fa"_s, AppRoles::CASHER, rights), 599);
        openStored(TransType::Sell, 1000, 400);
        const int cardBefore = docsOf(TransType::CardRecDoc);
        const int cashBefore = docsOf(TransType::CashRecDoc);
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        AmountField *field = page->receivedField();
        QTRY_VERIFY(field->sheetButton()->isVisible() && field->sheetButton()->isEnabled());
        QTest::mouseClick(field->sheetButton(), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
        sheet->keypad()->press(u"AC"_s);
        for (const QChar c : u"1000"_s)
            sheet->keypad()->press(QString(c));
        // The same role without the listed rights. The replacement comes after the digits and
        // before Return, so the field was opened with the right and the recording is asked without
        // it.
        if (revoked)
            m_access = test::accessOf(u"fa"_s, AppRoles::CASHER);
        QTest::keyClick(sheet->keypad(), Qt::Key_Return);
        QTRY_VERIFY(!CalculatorSheet::current());
        // The amount does not change in this case, so the message is what can be waited for. The
        // extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        if (revoked)
            QTRY_COMPARE(snackText(), (Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s,
                                          u"Access denied"_s}.str()));
        else
            QTRY_COMPARE(controller().order().recAmount, 1000.0);
        QCOMPARE(docsOf(TransType::CardRecDoc), cardBefore + cardDocs);
        QCOMPARE(docsOf(TransType::CashRecDoc), cashBefore + cashDocs);
        QCOMPARE(controller().order().recAmount, revoked ? 400.0 : 1000.0);
    }

    // The narrow "cash" button's keypad: closed untouched records nothing; its OK records
    // the amount shown.
    void theKeypadRecordsOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<double>("received");
        QTest::newRow("closed") << false << 0.0;
        QTest::newRow("confirmed") << true << 1000.0;
    }
    void theKeypadRecordsOnlyWhenConfirmed()
    {
        QFETCH(bool, confirm);
        QFETCH(double, received);
        // The profile is changed before the fixture is built again, as in init(). With this
        // edition the narrow page offers the cash command and not the card one, which is checked
        // before the click.
        test::useProfile(u"en"_s);
        makeFixture(u"ku"_s, 599);
        openStored(TransType::Sell, 1000, 0);
        auto *page = m_f->show(new CompactInvoicePage(m_f->context()));
        QVERIFY(QTest::qWaitForWindowExposed(m_f->window.get()));
        QVERIFY(page->shownCommands().contains(u"Cash"_s));
        QVERIFY(!page->shownCommands().contains(u"Card"_s));
        QTest::mouseClick(page->command(u"Cash"_s), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
        // The keypad starts with the whole remainder, so confirming it untouched records 1000.
        QCOMPARE(sheet->value(), 1000.0);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        if (confirm)
            QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        else
            sheet->reject();
        QTRY_VERIFY(!CalculatorSheet::current());
        test::letTurnsPass();
        QTest::qWait(300); // a while in which nothing may be recorded
        // On a timeout the bar's text is printed, which can tell why the recording was refused.
        if (received > 0)
            QTRY_VERIFY2(controller().order().recAmount == received, qPrintable(snackText()));
        QCOMPARE(controller().order().recAmount, received);
        // Once something is received the button is gone.
        QCOMPARE(page->shownCommands().contains(u"Cash"_s), received == 0);
    }
};

// Provides main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInvoicePayment)
#include "test_invoice_payment.moc"
