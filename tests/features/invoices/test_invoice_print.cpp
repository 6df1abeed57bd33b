// Printing an invoice by its template: the print-only loads against the development server,
// the direct print of the 80 mm roll with its printer and busy flag, and the print of what a
// journal line refers to.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/print/receipt_print.h"
#include "models/instalment.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"

#include <QCoroTask>
#include <QPdfDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Builds the order in memory without storing it. It carries an id, a customer and that customer's
// account, which is what the line lookup goes by; there are no items, and the customer is filled
// by hand.
Order peerOrder()
{
    Order o;
    o.id = 100; // the seed's line 5001 refers to it in account 110300001
    o.type = TransType::Sell;
    o.date = DateTime::currentDateTime();
    o.customerRef = 1;
    o.customer.accountRef = 110300001;
    o.customer.name = u"Rahim Shop"_s;
    return o;
}

// Changes the current print template, which the code under test reads as well. init() puts the
// default template back before each test, so a row switched off here does not reach the next one.
// A key that no row has changes nothing.
void showDetail(InfoPrintNames key, bool show)
{
    for (PrintTemplateSettings &item : currentPrintTemplate().printInfosDetails)
        if (item.key == key)
            item.show = show;
}

// Replaces the whole current template, so the page size and the printer name have to be set after
// the defaults are assigned; set earlier, they would be overwritten.
void useRollTemplate(const QString &printer)
{
    setCurrentPrintTemplate(0);
    currentPrintTemplate() = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
    setPrintPageSize(currentPrintTemplate(), PrintPageSize::roll8cm);
    currentPrintTemplate().printername = printer;
    // No previous balance: the print needs no server.
    showDetail(InfoPrintNames::previousAccountStatus, false);
}

// One call of the fake printer, kept so that the test can check the chosen printer, the job name
// and the PDF bytes after the print has finished.
struct Printed
{
    QString printer;
    QString job;
    QByteArray pdf;
};

// Gives the visible choice dialog, or null while none is up, so callers poll it with QTRY_VERIFY.
// The visibility check skips a dialog that was answered but not yet deleted.
ChoiceDialog *openChoice()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestInvoicePrint : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // Persian is chosen for the whole run: noPrinter() looks for a Persian word in the
        // dialog's message.
        test::useProfile(u"fa"_s);
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
    }
    void init()
    {
        m_server.freshDatabase();
        setCurrentPrintTemplate(0);
        currentPrintTemplate() = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
    }

    // The order's line in its customer's account is found; a server that fails gives none,
    // and so does a template that prints no previous balance, which asks nothing.
    void orderTransaction()
    {
        // Not const, because loadOrderTransaction() also writes its result into the order's
        // linkedTrans.
        Order o = peerOrder();
        std::optional<Trans> line = QCoro::waitFor(loadOrderTransaction(o));
        QVERIFY(line);
        QCOMPARE(line->idRef, 100);
        QVERIFY(o.linkedTrans);

        // Three ways to fail: an error inside a GraphQL reply, an HTTP status 500 and a dropped
        // connection. In the first round the order still holds the line loaded above, so the empty
        // linkedTrans shows that a failed load clears the earlier result.
        for (const QJsonObject &fault :
             {QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"operation"_s, u"transactions"_s}, {u"message"_s, u"no"_s}},
              QJsonObject {{u"kind"_s, u"status"_s}, {u"operation"_s, u"transactions"_s}, {u"status"_s, 500}},
              QJsonObject {{u"kind"_s, u"drop"_s}, {u"operation"_s, u"transactions"_s}, {u"count"_s, -1}}}) {
            m_server.peer.control({{u"fault"_s, fault}});
            QVERIFY2(!QCoro::waitFor(loadOrderTransaction(o)), qPrintable(fault.value(u"kind"_s).toString()));
            QVERIFY(!o.linkedTrans);
            m_server.peer.reset();
        }

        // Off: the queued failure stays unasked, so the next asking meets it.
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                        {u"operation"_s, u"transactions"_s},
                                                        {u"message"_s, u"no"_s}}}});
        showDetail(InfoPrintNames::previousAccountStatus, false);
        // An empty line is put in beforehand, so the check below shows that linkedTrans is cleared
        // even when no query is sent.
        o.linkedTrans = Trans();
        QVERIFY(!QCoro::waitFor(loadOrderTransaction(o)));
        QVERIFY(!o.linkedTrans);
        showDetail(InfoPrintNames::previousAccountStatus, true);
        // The first call with the row shown uses up the queued failure and gives nothing; the
        // second reaches the server normally and succeeds. Had the call with the row hidden sent a
        // query, the failure would have gone there and this call would have found the line.
        QVERIFY(!QCoro::waitFor(loadOrderTransaction(o)));
        QVERIFY(QCoro::waitFor(loadOrderTransaction(o)));
    }

    // The customer's instalment items, asked only when the template prints instalments and
    // its previous balance; none on a failure.
    void instalmentItems()
    {
        const Order o = peerOrder();
        // The default template has instalments switched off, so the result is an empty optional,
        // which means not asked. An answer without items is instead an optional holding an empty
        // list.
        QVERIFY(!QCoro::waitFor(loadOrderInstalmentItems(o)));
        currentPrintTemplate().printInstalmentOnOff = true;
        const std::optional<QList<InstalmentItem>> items = QCoro::waitFor(loadOrderInstalmentItems(o));
        QVERIFY(items); // asked: the server's answer (none of the seed's items falls due now)
        showDetail(InfoPrintNames::previousAccountStatus, false);
        QVERIFY(!QCoro::waitFor(loadOrderInstalmentItems(o)));
        showDetail(InfoPrintNames::previousAccountStatus, true);
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s},
                                                        {u"operation"_s, u"InstalmentItems"_s},
                                                        {u"status"_s, 503}}}});
        const std::optional<QList<InstalmentItem>> failed = QCoro::waitFor(loadOrderInstalmentItems(o));
        QVERIFY(!failed || failed->isEmpty());
        m_server.peer.reset();

        // The request carries them, and the invoice prints them.
        const PrintRequest request = QCoro::waitFor(prepareInvoicePrint(o));
        // prepareInvoicePrint() leaves the order it prepared in currentPrintOrder(), and the
        // instalment items are found there; the const order passed in stays as it was.
        QVERIFY(currentPrintOrder().instalmentItems);
        QCOMPARE(request.kind, TransTypePrint::order);
        QCOMPARE(request.pageSize, currentPrintTemplate().pageSize);
        QVERIFY(request.templatePaper);
        // The page format is handed to build() by the caller, so the document can be made for A5
        // while request.pageSize keeps the template's own size.
        QVERIFY(!request.build(pageFormatOf(PrintPageSize::a5)).isEmpty());
    }

    // With no printer at all the print says so and offers the preview; it prints nothing.
    // (First: the run's list of printers is still empty.)
    void noPrinter()
    {
        useRollTemplate({});
        test::FeatureFixture fixture;
        int asked = 0;
        // The print callback would report success, so the Failed outcome below can come from the
        // empty printer list alone. The counter shows that the list is asked for once.
        DirectPrinter printer {[&asked] { ++asked; return QStringList(); },
                               [](const QByteArray &, const QString &, const QString &, QString *) {
                                   return true;
                               }};
        std::optional<InvoicePrintOutcome> outcome;
        // The print is started without blocking, since it stays suspended until its dialog is
        // answered, and this test has to click the button. The optional outcome tells "not
        // finished yet" from a result.
        QCoro::connect(printInvoiceWithTemplate(fixture.window.get(), fixture.context(), peerOrder(), 0, printer),
                       fixture.window.get(), [&outcome](InvoicePrintOutcome o) { outcome = o; });
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openChoice()));
        QVERIFY(dialog->message().contains(u"چاپگر"_s));
        QTest::mouseClick(dialog->button(ChoiceDialog::No), Qt::LeftButton);
        QTRY_VERIFY(outcome);
        QCOMPARE(*outcome, InvoicePrintOutcome::Failed);
        QCOMPARE(asked, 1);
    }

    // A printer name that matches none: the first printer, under the job name "Document";
    // a second press while the first prints is not a second print.
    void directPrint()
    {
        useRollTemplate(u"Kitchen"_s);
        test::FeatureFixture fixture;
        QList<Printed> printed;
        TemplatePrintCommand command;
        std::optional<bool> second;
        DirectPrinter printer;
        printer.printerNames = [] { return QStringList {u"Front"_s, u"Back"_s}; };
        // Pressing from inside the callback puts the second press at a moment when the first
        // cannot have finished, with no timing involved. Were it let through, the callback would
        // be entered again and printed would hold more than one entry.
        printer.print = [&](const QByteArray &pdf, const QString &name, const QString &job, QString *) {
            printed.append({name, job, pdf});
            // A quick second press lands while this one is still printing.
            QCoro::connect(command.press(fixture.window.get(), fixture.context(), peerOrder(), 0, printer),
                           fixture.window.get(), [&second](bool ran) { second = ran; });
            return true;
        };
        std::optional<bool> first;
        QCoro::connect(command.press(fixture.window.get(), fixture.context(), peerOrder(), 0, printer),
                       fixture.window.get(), [&first](bool ran) { first = ran; });
        QTRY_VERIFY(first && second);
        QVERIFY(*first);
        QVERIFY(!*second);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().printer, u"Front"_s);
        QCOMPARE(printed.first().job, u"Document"_s);
        QVERIFY(!command.isBusy());
        // The bytes, the buffer and the document are declared in this order because each reads
        // from the one before; they are destroyed in reverse, so the document goes first.
        QByteArray pdf = printed.first().pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.pageCount(), 1);
        // The roll's width in points: 80 mm / 25.4 mm per inch * 72 points per inch = 226.7717.
        // The tolerance allows for rounding in the PDF.
        QVERIFY(qAbs(document.pagePointSize(0).width() - 226.7717) < 0.05);

        // A name that matches is the one printed on.
        currentPrintTemplate().printername = u"Back"_s;
        // "Back" is second in the list, so getting it shows a match by name and not the fallback
        // to the first printer.
        QCOMPARE(directPrinterName(availablePrinters(printer), currentPrintTemplate().printername), u"Back"_s);
    }

    // A print that fails says so, offers the preview, and clears the busy flag.
    void failingPrint()
    {
        useRollTemplate({});
        test::FeatureFixture fixture;
        TemplatePrintCommand command;
        DirectPrinter printer {[] { return QStringList {u"Front"_s}; },
                               [](const QByteArray &, const QString &, const QString &, QString *error) {
                                   *error = u"out of paper"_s;
                                   return false;
                               }};
        std::optional<bool> done;
        QCoro::connect(command.press(fixture.window.get(), fixture.context(), peerOrder(), 0, printer),
                       fixture.window.get(), [&done](bool ran) { done = ran; });
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openChoice()));
        // The busy flag covers the question as well as the print: the callback has already
        // returned false, yet the command stays busy until the dialog is answered.
        QVERIFY(command.isBusy());
        QVERIFY(dialog->message().contains(u"out of paper"_s));
        QTest::mouseClick(dialog->button(ChoiceDialog::No), Qt::LeftButton);
        QTRY_VERIFY(done);
        QVERIFY(!command.isBusy());
    }

    void transactionKinds_data()
    {
        // The enums travel as int, which QFETCH handles without registering them as meta-types.
        // The height counts for the Receipt rows alone; the other rows carry 0 and are not checked
        // against it.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("height");
        QTest::newRow("Sell") << int(TransType::Sell) << int(TransactionPrint::Kind::Invoice) << 0;
        QTest::newRow("CashRecDoc") << int(TransType::CashRecDoc) << int(TransactionPrint::Kind::Receipt) << 380;
        QTest::newRow("Transfer") << int(TransType::Transfer) << int(TransactionPrint::Kind::Receipt) << 380;
        QTest::newRow("CashRec") << int(TransType::CashRec) << int(TransactionPrint::Kind::Receipt) << 500;
        QTest::newRow("ChequePay") << int(TransType::ChequePay) << int(TransactionPrint::Kind::Error) << 0;
        QTest::newRow("FishRec") << int(TransType::FishRec) << int(TransactionPrint::Kind::Error) << 0;
        QTest::newRow("FishPay") << int(TransType::FishPay) << int(TransactionPrint::Kind::Error) << 0;
    }
    void transactionKinds()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(int, height);
        Trans line;
        line.type = TransType(type);
        // The two references differ so that the recorded calls show which one was used: an invoice
        // asks the order source for 100, a receipt asks the document source for 900.
        line.idRef = 100;
        line.docRef = 900;
        QList<qint64> orders, docs;
        TransactionSources sources;
        // This lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine's frame. The sources therefore have to stay alive until the task has finished,
        // which waitFor() below ensures.
        sources.order = [&orders](qint64 id) -> QCoro::Task<ApiResult<Order>> {
            orders.append(id);
            Order o = peerOrder();
            o.id = id;
            co_return ApiResultData<Order>(o, ActionType::GET);
        };
        sources.doc = [&docs](qint64 id) -> QCoro::Task<ApiResult<Doc>> {
            docs.append(id);
            Doc d;
            d.id = id;
            // The document has the same type in every row, so the taller receipt of the CashRec
            // row (500 against 380) follows from the line's type and not from the document's.
            d.type = TransType::CashRecDoc;
            co_return ApiResultData<Doc>(d, ActionType::GET);
        };
        const TransactionPrint print = QCoro::waitFor(transactionPrint(line, sources));
        QCOMPARE(int(print.kind), kind);
        if (print.kind == TransactionPrint::Kind::Invoice) {
            QCOMPARE(orders, QList<qint64> {100});
            QVERIFY(print.request);
            QCOMPARE(currentPrintOrder().id, 100);
        } else if (print.kind == TransactionPrint::Kind::Receipt) {
            QCOMPARE(docs, QList<qint64> {900});
            QCOMPARE(print.receipt->pageHeight, height);
            // The font goes with the height: 15 on the receipt of height 500, 10 on the one of
            // 380.
            QCOMPARE(print.receipt->fontSize, height == 500 ? 15.0 : 10.0);
        } else {
            QCOMPARE(print.error, u" not impelement "_s);
            // An unprintable kind is settled from the line's type before either source is asked.
            QVERIFY(orders.isEmpty() && docs.isEmpty());
        }
    }

    // A kind that cannot be printed shows " not impelement " and prints nothing.
    void cannotPrintShowsTheError()
    {
        test::FeatureFixture fixture;
        Trans line;
        line.type = TransType::ChequePay;
        const QString before = fixture.router->current().pageKey;
        std::optional<TransactionPrint> print;
        // Sources with nothing set are enough here, because a ChequePay line asks neither of them.
        QCoro::connect(printTransactionSource(fixture.window.get(), fixture.context(), line, TransactionSources {}),
                       fixture.window.get(), [&print](const TransactionPrint &p) { print = p; });
        QTRY_VERIFY(print);
        ErrorMessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = fixture.window->findChild<ErrorMessageDialog *>()) != nullptr);
        QCOMPARE(dialog->message(), u" not impelement "_s);
        // The same page key as before means that no preview page was opened behind the error.
        QCOMPARE(fixture.router->current().pageKey, before);
        dialog->close();
    }
};

} // namespace kv

QTEST_MAIN(kv::TestInvoicePrint)
#include "test_invoice_print.moc"
