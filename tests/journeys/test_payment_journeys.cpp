// Money taken on an invoice at the desk, with the program as main starts it: a sale made from
// the home page's "Sell" tile and saved with F3, part of it taken with the card button's amount
// dialog under the Persian profile (a mistyped amount refused where it is seen, the server
// holding one card receipt, the settlement its new line, the invoice saved with what it
// received), and refused with the server stopped; the same kind of sale paid with "cash F6"
// under the Kurdish profile; and the narrow desk of a window 599 wide, whose keypad records only
// what is confirmed and whose "Recive" field records what it is raised by.

#include "api/api_environment.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_payment.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "../support/screen_look.h"
#include "desk_steps.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/text_entry_dialog.h"

#include <QDir>
#include <QPainter>
#include <QListView>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

template<typename P> P *shown(const test::Journey &j)
{
    for (P *p : j.window()->findChildren<P *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

TextEntryDialog *amountDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TextEntryDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// What the window's snack bar says now.
QString snack(const test::Journey &j)
{
    Messenger *m = Messenger::of(j.window());
    SnackBar *bar = m ? m->currentSnackBar() : nullptr;
    return bar ? bar->text() : j.snackBarText();
}

int serverDocsOf(const test::Journey &j, TransType type)
{
    int n = 0;
    for (const QJsonValue &row : j.serverRows(u"accounting.docs"_s))
        n += row.toObject().value(u"refTable"_s).toInt() == enumIndex(type) ? 1 : 0;
    return n;
}

QJsonObject serverRow(const test::Journey &j, const QString &path, qint64 id)
{
    for (const QJsonValue &row : j.serverRows(path))
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    return {};
}

int settlementLines(const test::Journey &j, qint64 settlementId)
{
    return int(serverRow(j, u"accounting.settlements"_s, settlementId)
                   .value(u"items"_s)
                   .toArray()
                   .size());
}

// The window with the toasts of the change notices gone, and the dialog over it where it
// stands.
QPixmap windowWith(const test::Journey &j, QWidget *dialog = nullptr)
{
    for (Toast *t : ToastHost::of(j.window())->toasts())
        delete t;
    QApplication::processEvents();
    QPixmap shot = j.window()->grab();
    if (dialog) {
        QPainter painter(&shot);
        painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - j.window()->mapToGlobal(QPoint(0, 0)),
                           dialog->grab());
    }
    return shot;
}

QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

void useLanguage(const test::Journey &j, const QString &code)
{
    switchLanguage(*j.window()->scope(), localeOf(code));
    // The pages are rebuilt already; the layouts they asked for.
    QCoreApplication::sendPostedEvents();
}

// A keyboard scanner's code and its Enter, in one burst as a scanner sends them: a wait
// between the characters could, on a busy machine, outlast the gap that tells a scanner from a
// hand, and the code would be typed instead of scanned.
void scan(QWidget *target, const QString &code)
{
    typeText(target, code);
    QTest::keyClick(target, Qt::Key_Return);
}

// The customer picked by typing in the picker the save (or the customer bar) opened.
void pickCustomerByTyping(const test::Journey &j, const QString &typed, const QString &name)
{
    CustomerPicker *picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picker->notifier()->entryCount() > 1, 40000);
    typeText(picker->searchField(), typed, 80);
    QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, name, 5000);
}

// A new Sell from the home page's tile on the wide desk: a customer, the tea scanned twice,
// stored with F3.
InvoiceFormPage *makeAndSaveWideSale(test::Journey &j)
{
    InvoiceFormPage *page = nullptr;
    [&] {
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        QTRY_VERIFY_WITH_TIMEOUT((page = shown<InvoiceFormPage>(j)), 10000);
        QPushButton *bar = page->header()->customerBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Space);
        pickCustomerByTyping(j, u"Cab"_s, u"Cab Traders"_s);
        QWidget *grid = page->itemGrid()->grid()->view();
        for (int i = 0; i < 2; ++i) {
            grid->setFocus();
            scan(grid, u"00123"_s);
            QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.value(0).productQuantity.quantity,
                                      double(i + 1), 10000);
        }
        QTest::keyClick(grid, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 10000);
        QVERIFY(desk(j).order().docRef > 0);
        QVERIFY(desk(j).order().remainAmount > 0);
    }();
    return shown<InvoiceFormPage>(j);
}

// The command's dialog, opened and answered with the text: OK, or Cancel.
void answerAmountDialog(const test::Journey &j, const QString &command, const QString &text,
                        bool cancel = false)
{
    InvoiceFormPage *page = shown<InvoiceFormPage>(j);
    QVERIFY(page);
    QPushButton *button = page->command(command);
    QVERIFY2(button && button->isVisible(), qPrintable(command));
    QTest::mouseClick(button, Qt::LeftButton);
    TextEntryDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = amountDialog()), 5000);
    dialog->field()->setFocus();
    dialog->field()->selectAll();
    QTest::keyClick(dialog->field(), Qt::Key_Backspace);
    typeText(dialog->field(), text);
    QTest::mouseClick(cancel ? dialog->cancelButton() : dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!amountDialog());
}

// The amount dialog of the command, opened under each profile, grabbed and cancelled.
void grabAmountDialog(test::Journey &j, const QString &command, const QString &name)
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        useLanguage(j, code);
        InvoiceFormPage *page = nullptr;
        QTRY_VERIFY((page = shown<InvoiceFormPage>(j)));
        QPushButton *button = page->command(command);
        if (!button || !button->isVisible())
            continue; // the card button is the Persian edition's only
        QTest::mouseClick(button, Qt::LeftButton);
        TextEntryDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = amountDialog()) && dialog->isVisible(), 5000);
        QCoreApplication::sendPostedEvents();
        QVERIFY(dialog->layoutDirection() == currentProfile().textDirection
                || dialog->layoutDirection() == Qt::RightToLeft);
        QVERIFY(windowWith(j, dialog).save(shotPath(name + u"_window"_s)));
        QVERIFY(dialog->grab().save(shotPath(name)));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!amountDialog());
    }
    useLanguage(j, before);
}

} // namespace

class TestPaymentJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Persian: part of the sale taken by card; a mistyped amount refused; with the server
    // stopped in Both mode the card receipt is refused and nothing changes.
    void partOfASaleTakenByCard()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        useLanguage(j, u"fa"_s);
        QCOMPARE(currentProfile().editionCode, u"fa"_s);
        makeAndSaveWideSale(j);
        const Order sale = desk(j).order();
        const int cards = serverDocsOf(j, TransType::CardRecDoc);
        const int lines = settlementLines(j, sale.docRef);
        QVERIFY(lines >= 1);

        grabAmountDialog(j, u"Card"_s, u"journey_payment_card_dialog"_s);
        grabAmountDialog(j, u"Cash"_s, u"journey_payment_cash_dialog"_s);

        // Mistyped: refused where it is seen, nothing recorded.
        for (const QString &bad : {u"12x"_s, u"1.5.2"_s}) {
            answerAmountDialog(j, u"Card"_s, bad);
            QTRY_COMPARE(snack(j), u"مبلغ وارد شده یک عدد نیست"_s);
            // A while in which nothing must be recorded.
            test::letTurnsPass();
            QTest::qWait(300);
            QCOMPARE(serverDocsOf(j, TransType::CardRecDoc), cards);
            QCOMPARE(desk(j).order().recAmount, sale.recAmount);
        }

        // 100 by card: one receipt, the settlement's line, the received amount, the save.
        answerAmountDialog(j, u"Card"_s, u"100"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().recAmount, sale.recAmount + 100, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverRow(j, u"orders"_s, sale.id).value(u"recAmount"_s).toDouble(),
                                  sale.recAmount + 100, 10000);
        QCOMPARE(serverDocsOf(j, TransType::CardRecDoc), cards + 1);
        QCOMPARE(settlementLines(j, sale.docRef), lines + 1);
        QCOMPARE(desk(j).order().remainAmount, sale.remainAmount - 100);
        QVERIFY(!desk(j).order().change);
        QVERIFY(windowWith(j).save(shotPath(u"journey_payment_card_taken"_s)));

        // The server stopped: refused with the connection message, nothing changes.
        QVERIFY(j.loseServer());
        QCOMPARE(currentWorkMode(), WorkMode::Both);
        answerAmountDialog(j, u"Card"_s, u"50"_s);
        QTRY_COMPARE_WITH_TIMEOUT(snack(j), u"ارتباط اینترنت را چک کنید!"_s, 10000);
        // A while in which nothing must be recorded or queued.
        test::letTurnsPass();
        QTest::qWait(300);
        QCOMPARE(desk(j).order().recAmount, sale.recAmount + 100);
        QCOMPARE(test::Journey::documentsWaiting(), qint64(0));
    }

    // Kurdish: "cash F6" asks, and Cancel, an emptied field and 0 record nothing without a
    // message; F6 takes what remains.
    void aSalePaidWithCashF6()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        useLanguage(j, u"en"_s);
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        InvoiceFormPage *page = makeAndSaveWideSale(j);
        QVERIFY(page);
        QVERIFY(!page->command(u"Card"_s)->isVisible());
        QCOMPARE(page->command(u"Cash"_s)->text(), u"پارە F6"_s);
        const Order sale = desk(j).order();
        const int cash = serverDocsOf(j, TransType::CashRecDoc);

        answerAmountDialog(j, u"Cash"_s, u"70"_s, true);
        answerAmountDialog(j, u"Cash"_s, QString());
        answerAmountDialog(j, u"Cash"_s, u"0"_s);
        // A while in which nothing must be recorded.
        test::letTurnsPass();
        QTest::qWait(500);
        QCOMPARE(serverDocsOf(j, TransType::CashRecDoc), cash);
        QCOMPARE(desk(j).order().recAmount, sale.recAmount);
        QVERIFY(snack(j) != notANumberText());

        answerAmountDialog(j, u"Cash"_s, u"70"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().recAmount, sale.recAmount + 70, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashRecDoc), cash + 1, 10000);

        // F6: the rest at once.
        QTRY_VERIFY(!desk(j).order().change);
        QTest::keyClick(shown<InvoiceFormPage>(j)->itemGrid()->grid()->view(), Qt::Key_F6);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().remainAmount, 0.0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CashRecDoc), cash + 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverRow(j, u"orders"_s, sale.id).value(u"recAmount"_s).toDouble(),
                                  sale.realsum, 10000);
        QVERIFY(!shown<InvoiceFormPage>(j)->command(u"Cash"_s)->isVisible());
        QVERIFY(windowWith(j).save(shotPath(u"journey_payment_cash_taken"_s)));
    }

    // The narrow desk of a window 599 wide: the keypad of the card button records only when
    // confirmed; the "Recive" field records what it is raised by.
    void theNarrowDesksKeypad()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY(j.resizeWindow(599, 800));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        useLanguage(j, u"fa"_s);
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        CompactInvoicePage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = shown<CompactInvoicePage>(j)), 10000);
        // The tea scanned, then Save asks for the customer.
        page->numberField()->setFocus();
        page->typeButton()->setFocus();
        scan(page->typeButton(), u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QTRY_VERIFY(page->command(u"Save"_s)->isVisible());
        QTest::mouseClick(page->command(u"Save"_s), Qt::LeftButton);
        pickCustomerByTyping(j, u"Cab"_s, u"Cab Traders"_s);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 10000);
        const Order sale = desk(j).order();
        const int cards = serverDocsOf(j, TransType::CardRecDoc);

        // The keypad sheet under both profiles (the cash button is the Kurdish edition's).
        for (const QString &code : {u"en"_s, u"fa"_s}) {
            useLanguage(j, code);
            QTRY_VERIFY((page = shown<CompactInvoicePage>(j)));
            const QString command = code == u"fa"_s ? u"Card"_s : u"Cash"_s;
            QTRY_VERIFY(page->command(command) && page->command(command)->isVisible());
            QTest::mouseClick(page->command(command), Qt::LeftButton);
            CalculatorSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
            QCOMPARE(sheet->value(), sale.remainAmount);
            QCoreApplication::sendPostedEvents();
            QVERIFY(windowWith(j, sheet).save(shotPath(u"journey_payment_keypad_window"_s)));
            QVERIFY(sheet->grab().save(shotPath(u"journey_payment_keypad"_s)));
            KV_VERIFY_LOOK(sheet);
            // Closed without its OK: nothing.
            QTest::keyClick(sheet->keypad(), Qt::Key_Escape);
            QTRY_VERIFY(!CalculatorSheet::current());
        }
        // A while in which nothing must be recorded.
        test::letTurnsPass();
        QTest::qWait(300);
        QCOMPARE(serverDocsOf(j, TransType::CardRecDoc), cards);
        QCOMPARE(desk(j).order().recAmount, sale.recAmount);

        // 100 on the keypad, confirmed with its OK.
        QTest::mouseClick(page->command(u"Card"_s), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
        QTest::keyClick(sheet->keypad(), Qt::Key_Delete);
        for (const QString &key : {u"1"_s, u"0"_s, u"0"_s})
            QTest::mouseClick(sheet->keypad()->key(key), Qt::LeftButton);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().recAmount, sale.recAmount + 100, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CardRecDoc), cards + 1, 10000);
        // Something received: the button is gone.
        QTRY_VERIFY(!page->command(u"Card"_s)->isVisible());

        // "Recive" raised from 100 to 250 by the keypad: 150 more.
        AmountField *received = page->receivedField();
        QTRY_COMPARE(received->value(), sale.recAmount + 100);
        QTRY_VERIFY(received->sheetButton()->isVisible() && received->sheetButton()->isEnabled());
        QTest::mouseClick(received->sheetButton(), Qt::LeftButton);
        QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
        QTest::keyClick(sheet->keypad(), Qt::Key_Delete);
        typeText(sheet->keypad(), QString::number(sale.recAmount + 250));
        QTest::keyClick(sheet->keypad(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().recAmount, sale.recAmount + 250, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverDocsOf(j, TransType::CardRecDoc), cards + 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverRow(j, u"orders"_s, sale.id).value(u"recAmount"_s).toDouble(),
                                  sale.recAmount + 250, 10000);
        QVERIFY(windowWith(j).save(shotPath(u"journey_payment_narrow_received"_s)));
    }
};

QTEST_MAIN(TestPaymentJourneys)
#include "test_payment_journeys.moc"
