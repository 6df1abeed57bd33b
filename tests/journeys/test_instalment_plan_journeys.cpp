// An instalment plan with the program as main starts it: the admin opens a new plan from the
// home menu, adds a customer through "New Customer", then makes the plan for Cab Traders
// (1 200 000 with 200 000 down, monthly, four instalments), saves it, sends its text message,
// takes the first instalment in cash (a cash receipt on the customer's account that joins the
// plan's settlement), then the pre-payment; Delete is refused while money was received, and the
// printout lists the four items under the customer's name.

#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/cheques/instalments/instalment_item_grid.h"
#include "features/cheques/instalments/instalment_list_page.h"
#include "features/cheques/instalments/instalment_plan_editor.h"
#include "features/cheques/instalments/instalment_plan_page.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "features/cheques/instalments/instalment_receipt.h"
#include "features/command_menu.h"
#include "features/customers/customer_form.h"
#include "features/customers/customer_picker.h"
#include "features/finance/settlement_route_page.h"
#include "features/home/home_menu.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/money_forms.h"
#include "features/shared_providers.h"
#include "journey.h"
#include "laptop_look.h"
#include "platform/sms/sms_sender.h"
#include "test_paths.h"
#include "widgets/button_row.h"
#include "widgets/choice_dialog.h"
#include "widgets/selector_list_view.h"

#include <QBuffer>
#include <QCheckBox>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QListView>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Each character goes out as a press and release with Qt::Key_unknown, and the character itself is
// carried as the event's text. That way letters and digits need no Qt key code of their own.
// Nothing here sets the focus, so callers that need it set it first.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Empties the field by selecting all and pressing Backspace, so the edit reaches the line edit as
// a user's keystrokes. QLineEdit::setText would not emit textEdited. The focus stays in the field
// afterwards, and no Return is sent.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// A QVERIFY that fails here leaves only this helper: the failure is recorded, but the calling test
// runs on.
void grab(QWidget *w, const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + u'/' + name + u".png"_s));
}

// Waits up to 10 seconds for a visible question, presses Yes, then up to 5 seconds until the
// window holds no ChoiceDialog at all. Waiting for it to be gone, not just hidden, keeps a later
// call from finding the old question. False means one of the two waits ran out.
bool answerYes(test::Journey &j)
{
    // Set anew on each poll, because the dialog may not exist yet when the wait begins; it is read
    // only after the wait succeeded.
    ChoiceDialog *dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (dialog = j.window()->findChild<ChoiceDialog *>()) && dialog->isVisible();
            },
            10000))
        return false;
    QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
    return QTest::qWaitFor([&] { return !j.window()->findChild<ChoiceDialog *>(); }, 5000);
}

// Scans the server's rows for the id and gives an empty object when there is none. Numbers read
// from an empty object come out as 0, so a comparison with a non-zero value fails instead of
// crashing.
QJsonObject rowOf(const test::Journey &j, const QString &path, qint64 id)
{
    for (const QJsonValue &v : j.serverRows(path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

// Matches the kind of document and its id together, since ids of different tables may be equal.
// The first match is returned; an empty object means that the plan has no settlement.
QJsonObject planSettlement(const test::Journey &j, qint64 plan)
{
    for (const QJsonValue &v : j.serverRows(u"accounting.settlements"_s)) {
        const QJsonObject s = v.toObject();
        if (s.value(u"refTable"_s).toInt() == int(TransType::Instalment)
            && s.value(u"refID"_s).toInteger() == plan)
            return s;
    }
    return {};
}

} // namespace

// One long test carries a single plan from creation to printout. Each step builds on the state the
// one before it left, both on the page and on the server, so steps can't be reordered or dropped
// without changing the expected sums and counts.
class TestInstalmentPlanJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function, so a journey doesn't start with process-wide
    // state left by another.
    void init() { test::Journey::resetProcessState(); }

    // The sums hang together: 1 200 000 less 200 000 down leaves 1 000 000, in four items of 250
    // 000. One item received makes 250 000, and the pre-payment then brings the received amount to
    // 450 000. A change to the typed figures has to be carried through all later checks.
    void planMadeSavedReceivedAndPrinted()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));

        // A new plan opens from the instalment list's "Add".
        QVERIFY(test::tapHomeTile(j, Tr {u"لیستی"_s, u"لیست"_s, u"List"_s}.str() + u' '
                                         + Tr {u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}.str()));
        // The list is either inside the current page or is the page itself. findChild looks only
        // at descendants, so the second case needs its own lookup.
        InstalmentListPage *list = nullptr;
        QTRY_VERIFY((list = j.page()->findChild<InstalmentListPage *>()) != nullptr
                    || (list = j.pageAs<InstalmentListPage>()) != nullptr);
        // findChild returns hidden widgets too, and a click needs a shown one.
        QTRY_VERIFY(list->isVisible());
        // "Add" stands at a different place in each menu: index 0 over the grid, index 2 over the
        // cards.
        if (list->showsGrid())
            QTest::mouseClick(list->gridCommands()->buttons().at(0), Qt::LeftButton);
        else
            QTest::mouseClick(list->cardMenu()->commands()->buttons().at(2), Qt::LeftButton);
        InstalmentPlanPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<InstalmentPlanPage>()) != nullptr);
        QTRY_COMPARE(page->state().current().type, 1);
        // Nothing to spread yet: the empty schedule covers it.
        QCOMPARE(page->shownButtons(),
                 (QStringList {u"newCustomer"_s, u"instalments"_s, u"save"_s, u"cancel"_s}));
        InstalmentFormPanel *editor = page->editor();

        // "New Customer" opens the program's customer page; the customer saved there becomes
        // the plan's once the page is closed.
        QTest::mouseClick(page->button(u"newCustomer"_s), Qt::LeftButton);
        CustomerPage *customerPage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (customerPage = j.pageAs<CustomerPage>()) && customerPage->field(u"name"_s), 15000);
        customerPage->field(u"name"_s)->setFocus();
        typeText(customerPage->field(u"name"_s), u"Dara Build"_s);
        QTest::keyClick(customerPage->field(u"name"_s), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            customerPage->state().customer && customerPage->state().customer->id > 0, 10000);
        // The id is copied before Escape closes the customer page, after which its pointer may no
        // longer be valid.
        const qint64 daraId = customerPage->state().customer->id;
        QTest::keyClick(j.window(), Qt::Key_Escape);
        // Compares pointers: the same plan page must come back, not a new one, so `editor` taken
        // from it earlier can still be used.
        QTRY_COMPARE_WITH_TIMEOUT(j.pageAs<InstalmentPlanPage>(), page, 10000);
        QTRY_COMPARE(page->state().current().customerRef, daraId);
        QCOMPARE(page->state().current().customerName, u"Dara Build"_s);
        QVERIFY(editor->ownerRow()->text().contains(u"Dara Build"_s));

        // The plan is Cab Traders' after all: the owner row of a new plan picks another.
        QTest::mouseClick(editor->ownerRow(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_COMPARE(page->state().current().customerName, u"Cab Traders"_s);
        // The picker has gone: the window takes the keys and the focus again.
        j.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j.window()));
        retype(editor->field(u"totalAmount"_s), u"1200000"_s);
        retype(editor->field(u"preAmount"_s), u"200000"_s);
        // 1 200 000 - 200 000 = 1 000 000. The text passes through toLatinNumberText because the
        // field may show the profile's own digits.
        QCOMPARE(toLatinNumberText(editor->field(u"amount"_s)->text()), u"1,000,000"_s);
        QTest::mouseClick(editor->findChild<QRadioButton *>(u"periodType0"_s), Qt::LeftButton);
        retype(editor->field(u"itemCount"_s), u"4"_s);
        // Moves the focus out of itemCount; the item amount is then awaited as 1 000 000 / 4 = 250
        // 000.
        editor->field(u"itemAmount"_s)->setFocus();
        QTRY_COMPARE(toLatinNumberText(editor->field(u"itemAmount"_s)->text()), u"250,000"_s);
        QTest::mouseClick(page->button(u"instalments"_s), Qt::LeftButton);
        QTRY_COMPARE(page->state().current().items.size(), 4);
        for (const InstalmentItem &item : page->state().current().items)
            QCOMPARE(item.amount, 250000.0);
        // The state has the four items already; this checks that the grid shows them as well.
        QCOMPARE(page->itemsGrid()->grid()->model()->displayedCount(), 4);
        QVERIFY(page->button(u"save"_s)->isVisible());

        // An unsaved plan takes no money.
        const int box = page->itemsGrid()->grid()->columnOf(u"recive"_s);
        QTableView *view = page->itemsGrid()->grid()->view();
        // Space acts on the view's current cell, so the view gets the focus and the row's box
        // becomes current before the key is sent.
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, box));
        QTest::keyClick(view, Qt::Key_Space);
        QTRY_COMPARE(j.snackBarText(), instalmentSaveFirstText().str());
        QVERIFY(!page->itemsGrid()->itemOfRow(0)->recive);
        // Checked after the message has appeared, when the refusal has already happened: no
        // receipt was asked of the server.
        QCOMPARE(j.peer.requestCount(u"DocCreate"_s), 0);

        QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().current().id > 0, 10000);
        const qint64 id = page->state().current().id;
        // The id can be there while the page is still writing; the steps below start only when
        // that has ended.
        QTRY_VERIFY(!page->isWriting());
        // Titles and messages are gathered together, so the check holds whichever of the two
        // carries the saved notice.
        QStringList notices;
        for (Toast *t : ToastHost::of(j.window())->toasts())
            notices << t->message() << t->title();
        QVERIFY2(notices.contains(savedNoticeText(id)), qPrintable(notices.join(u'|')));
        // The lists of plans hear of it.
        const ApiResult<Instalment> heard = j.window()->scope()->notifier(instalmentResultProvider)->state();
        QVERIFY(heard.data());
        QCOMPARE(heard.data()->id, id);
        // With an id the plan offers more: "newCustomer" is gone, and new, print, receive, sms and
        // delete have joined.
        QCOMPARE(page->shownButtons(),
                 (QStringList {u"instalments"_s, u"save"_s, u"cancel"_s, u"new"_s, u"print"_s,
                               u"receive"_s, u"sms"_s, u"delete"_s}));
        // isNull() on `code` is true only for a stored null. A missing key would read as undefined
        // and fail the check.
        const QJsonObject stored = rowOf(j, u"instalments"_s, id);
        QCOMPARE(stored.value(u"items"_s).toArray().size(), 4);
        QVERIFY(stored.value(u"code"_s).isNull());
        QCOMPARE(stored.value(u"customerRef"_s).toInt(), 4);
        // Saving alone already gives the plan a settlement, before any money is received; the
        // receipts below join it.
        QVERIFY(!planSettlement(j, id).isEmpty());
        grab(j.window(), u"journey_instalment_plan_saved"_s);
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES(j.window(), u"journey_instalment_plan_saved"_s);

        // "sms" hands the plan's text to the messaging application for Cab Traders' mobile.
        QList<std::pair<QString, QStringList>> handed;
        setSmsHandOver(
            [&handed](const QString &text, const QStringList &numbers) -> std::optional<QString> {
                handed.append({text, numbers});
                return std::nullopt;
            });
        // The hand-over function outlives this test unless it is reset, and it holds a reference
        // to `handed`. Declared after `handed`, the guard runs first on every way out, failed
        // checks included.
        const auto restoreSender = qScopeGuard([] { setSmsHandOver({}); });
        QTest::mouseClick(page->button(u"sms"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, 10000);
        QVERIFY(handed.first().first.startsWith(u"Cab Traders"_s));
        QCOMPARE(handed.first().second, QStringList {u"07701234567"_s});

        // The first instalment in cash, after the question.
        view->setFocus();
        // The same key that was refused on the unsaved plan now brings up a question first.
        view->setCurrentIndex(view->model()->index(0, box));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(answerYes(j));
        QTRY_COMPARE_WITH_TIMEOUT(page->state().current().countPay, 1, 15000);
        QTRY_VERIFY(!page->isWriting());
        QCOMPARE(page->state().current().receivedAmount, 250000.0);
        QVERIFY(page->state().current().items[0].recive);
        QCOMPARE(page->itemsGrid()->grid()->model()->displayedRow(0).value(u"recive"_s),
                 QVariant(true));
        // The server's row is polled apart from the page's state, as the two need not change at
        // the same moment.
        QTRY_COMPARE(rowOf(j, u"instalments"_s, id).value(u"countPay"_s).toInt(), 1);
        QCOMPARE(rowOf(j, u"instalments"_s, id).value(u"receivedAmount"_s).toDouble(), 250000.0);
        // Finds the receipt's line on the account and keeps its id for the settlement check; it
        // stays 0 when no such line exists.
        qint64 receiptLine = 0;
        int receipts = 0;
        for (const QJsonValue &v : j.serverRows(u"accounting.docs"_s)) {
            const QJsonObject d = v.toObject();
            if (d.value(u"refTable"_s).toInt() != int(TransType::CashRecDoc))
                continue;
            ++receipts;
            for (const QJsonValue &l : j.serverRows(u"accounting.lines"_s)) {
                const QJsonObject line = l.toObject();
                // A line counts only if it belongs to this receipt and to this account, so the
                // receipt's other lines are passed over.
                if (line.value(u"docRef"_s).toInteger() == d.value(u"id"_s).toInteger()
                    && line.value(u"accountRef"_s).toInteger() == 1103000041) {
                    QCOMPARE(line.value(u"creditor"_s).toDouble(), 250000.0);
                    receiptLine = line.value(u"id"_s).toInteger();
                }
            }
        }
        // Exactly one: a single Space and a single Yes must not make two receipts.
        QCOMPARE(receipts, 1);
        QVERIFY(receiptLine > 0);
        const QJsonArray settled = planSettlement(j, id).value(u"items"_s).toArray();
        QCOMPARE(settled.size(), 1);
        // The settlement refers to the id of the receipt's line, not to that of the document.
        QCOMPARE(settled.first().toObject().value(u"transactionRef"_s).toInteger(), receiptLine);

        // The pre-payment, which the items' money did not take.
        QCheckBox *pre = editor->prePaymentBox();
        QTRY_VERIFY(pre->isVisible());
        // 250 000 received would cover the 200 000 down, yet the box stays unchecked: money taken
        // for an item is not counted as the pre-payment.
        QVERIFY(!pre->isChecked());
        QVERIFY(pre->isEnabled());
        QTest::mouseClick(pre, Qt::LeftButton);
        // 250 000 for the item + 200 000 down = 450 000.
        QTRY_COMPARE_WITH_TIMEOUT(page->state().current().receivedAmount, 450000.0, 15000);
        QTRY_VERIFY(!page->isWriting());
        QTRY_COMPARE(rowOf(j, u"instalments"_s, id).value(u"receivedAmount"_s).toDouble(),
                     450000.0);
        QVERIFY(pre->isChecked());
        // Once received, the pre-payment can't be taken a second time from this box.
        QVERIFY(!pre->isEnabled());
        QCOMPARE(planSettlement(j, id).value(u"items"_s).toArray().size(), 2);

        // "receive" opens the plan's settlement; closed unchanged, its total marks the items
        // again and the plan is saved.
        const int updates = j.peer.requestCount(u"InstalmentUpdate"_s);
        QTest::mouseClick(page->button(u"receive"_s), Qt::LeftButton);
        SettlementRoutePage *settlement = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settlement = j.pageAs<SettlementRoutePage>()) != nullptr, 10000);
        // The settlement is closed only after it has an outcome, as the plan page works with its
        // total on return.
        QTRY_VERIFY_WITH_TIMEOUT(settlement->outcome().has_value(), 10000);
        QVERIFY(j.window()->router()->pop());
        QTRY_VERIFY(j.pageAs<InstalmentPlanPage>() == page);
        // One more than the count taken before the click: closing the settlement saves the plan
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(j.peer.requestCount(u"InstalmentUpdate"_s), updates + 1, 10000);
        QTRY_VERIFY(!page->isWriting());
        // Still 1, as the pre-payment is no instalment. The 450 000 hold 200 000 down and 250 000
        // for one item, so item 0 is marked and item 1 is not.
        QCOMPARE(page->state().current().countPay, 1);
        QCOMPARE(page->state().current().receivedAmount, 450000.0);
        QVERIFY(page->state().current().items[0].recive);
        QVERIFY(!page->state().current().items[1].recive);

        // Under both profiles on both laptop windows: the items' amount, date and box in sight.
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES_UNDER_BOTH_PROFILES(
            j, u"journey_instalment_plan_received"_s, [&j, id] {
                // Looked up on each call and recognised by the plan's id, not by the old pointer,
                // since the page may be another object under the other profile.
                auto *shown = j.pageAs<InstalmentPlanPage>();
                return shown && shown->isVisible() && shown->state().current().id == id
                    && shown->itemsGrid()->grid()->model()->rowCount() == 4;
            });
        // `page` is fetched again for the same reason. `editor`, `view` and `pre` came from the
        // earlier page and must not be used from here on.
        QTRY_VERIFY((page = j.pageAs<InstalmentPlanPage>()) != nullptr);

        // Money was received: the plan stays.
        QTest::mouseClick(page->button(u"delete"_s), Qt::LeftButton);
        // The question comes first even for a plan that can't be deleted; the refusal follows the
        // Yes.
        QVERIFY(answerYes(j));
        QTRY_COMPARE(j.snackBarText(), instalmentHaveRecPayText().str());
        // The refusal is made in the program: no removal request reaches the server.
        QCOMPARE(j.peer.requestCount(u"InstalmentRemove"_s), 0);
        QVERIFY(j.pageAs<InstalmentPlanPage>());

        // The printout of the items, read back.
        QTest::mouseClick(page->button(u"print"_s), Qt::LeftButton);
        PrintViewerPage *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
        QTRY_VERIFY(preview->document()->pageCount() >= 1);
        QStringList opened;
        // Replaced before the click on "printSave", so the path of the saved file is caught here
        // and no outside viewer is started.
        preview->state().openFile = [&opened](const QString &path) {
            opened.append(path);
            return true;
        };
        QVERIFY(j.click(u"printSave"_s));
        QTRY_COMPARE(opened.size(), 1);
        QFile file(opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // The buffer reads straight from `bytes` and the document from the buffer. Declared in
        // this order, they are destroyed in reverse, so neither loses its source while in use.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QVERIFY(document.pageCount() >= 1);
        QString text;
        for (int p = 0; p < document.pageCount(); ++p)
            text += document.getAllText(p).text();
        // The title opens with the customer's whole name; read back from a right-to-left page
        // its two words may come in the order they are drawn.
        const QString opening = text.trimmed().section(u" - "_s, 0, 0).trimmed();
        // Only the text before the first " - " is compared. Without that separator section() gives
        // the whole text, and the check fails.
        QVERIFY2(opening == u"Cab Traders"_s || opening == u"Traders Cab"_s,
                 qPrintable(text.left(300)));
        // At least four, not exactly four, because the same amount may also be printed outside the
        // item rows.
        const QString amounts = toLatinNumberText(text);
        // Four items of 250 000, one of them received.
        QVERIFY2(amounts.count(u"250,000"_s) >= 4, qPrintable(amounts));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in
// a header.
QTEST_MAIN(TestInstalmentPlanJourneys)
#include "test_instalment_plan_journeys.moc"
