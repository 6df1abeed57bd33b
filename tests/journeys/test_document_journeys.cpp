// Receipts, payments and transfers with the program as main starts it: the admin, on a narrow
// window, takes a receipt from a customer into the main cash box from the home page's
// "receive", edits it (the guard asks when a side changes) and prints its 80 mm receipt; a
// transfer between a cash box and a bank account; a receipt made offline that reaches the
// server once; the quick cash form; and bad input refused with a word, nothing stored.

#include "api/local_record_stores.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/finance/cash/cash_doc_page.h"
#include "features/finance/documents/doc_form.h"
#include "features/history/history_tab.h"
#include "features/home/home_menu.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/money_forms.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "desk_steps.h"
#include "journey.h"
#include "../support/preview_pages.h"
#include "selector_steps.h"
#include "models/market.h"
#include "models/person_account.h"
#include "test_paths.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/choice_dialog.h"
#include "widgets/currency_fields.h"
#include "widgets/data_grid.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/icon_text_tile.h"
#include "widgets/item_list_sheet.h"
#include "widgets/selector_list_view.h"

#include <QBuffer>
#include <QDir>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QPdfDocument>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

// Sends one key click per character with Qt::Key_unknown, so the event's text alone carries the
// character: "120" arrives as three clicks. A widget that reads key codes instead of the text
// would see nothing useful.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Gives nullptr both when no modal widget is open and when the open one is of another type, so
// callers can poll it. Asking for plain QDialog matches whichever dialog is open, which is why
// those callers also compare the object name.
template<typename D> D *modal()
{
    return qobject_cast<D *>(QApplication::activeModalWidget());
}

// Reads the newest toast, the last in the host's list, and falls back to the snack bar's text when
// that list is empty. A notice is therefore found whichever of the two ways it was shown.
QString latestToast(const test::Journey &j)
{
    const QList<Toast *> toasts = ToastHost::of(j.window())->toasts();
    return toasts.isEmpty() ? j.snackBarText() : toasts.last()->message();
}

// The window under both profiles into the screenshots folder; the run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    // Remembered before the loop, because switchLanguage changes the profile for the whole window
    // and the steps after the pictures compare texts in the run's own language.
    const QString before = currentProfile().localeCode;
    // Toasts still on show from earlier steps would otherwise end up in the pictures.
    for (Toast *t : ToastHost::of(j.window())->toasts())
        delete t;
    // The profile with code "en" is the one whose pictures are filed as "ku": the name
    // journey_doc_receipt_narrow gives journey_doc_receipt_narrow_fa.png and
    // journey_doc_receipt_narrow_ku.png.
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        // The language switch rebuilds the pages, so page pointers taken before this call must not
        // be used after it. Callers fetch theirs again with docPage() or pageAs().
        test::Journey::settleRebuiltPages();
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(j.window()->grab().save(dir + u'/' + name + u'_' + edition + u".png"_s));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    test::Journey::settleRebuiltPages();
}

void grabWidget(QWidget *w, const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + u'/' + name + u".png"_s));
}

// The window with the form scrolled down to its keypad, in Persian and in Kurdish (the page is
// built again for each, so its keypad is asked for anew); the run's profile after.
void grabKeypadUnderBothProfiles(test::Journey &j, const std::function<QWidget *()> &keypad,
                                 const QString &name)
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        test::Journey::settleRebuiltPages();
        // The keypad comes through a function, not as a pointer, because the widget of the
        // previous round is gone after the rebuild. A null result fails here, before the parent
        // walk uses it.
        QWidget *shown = keypad();
        QVERIFY(shown);
        // Climbs to the nearest QScrollArea around the keypad and stops there. If there is none
        // the window is pictured as it stands.
        for (QWidget *w = shown->parentWidget(); w; w = w->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                scroll->ensureWidgetVisible(shown);
                break;
            }
        test::Journey::settleRebuiltPages();
        grabWidget(j.window(), name + u'_' + (code == u"fa"_s ? u"fa"_s : u"ku"_s));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    test::Journey::settleRebuiltPages();
}

// The kind chooser's entry of the kind.
bool chooseKind(TransType kind)
{
    QDialog *chooser = nullptr;
    // Polls for up to five seconds. The assignment inside the condition leaves the found dialog in
    // chooser for the lines below, and the name check keeps another open dialog from being taken
    // for it.
    if (!QTest::qWaitFor([&] {
            return (chooser = modal<QDialog>()) && chooser->objectName() == u"kindChooser"_s;
        }, 5000))
        return false;
    auto *strip = chooser->findChild<IconChoiceStrip *>();
    // The entry is found by its label in the current language, then clicked through the cell at
    // the same index, so entries() and cells() must run in the same order.
    for (int i = 0; i < strip->entries().size(); ++i)
        if (strip->entries().at(i).label == docKindLabel(kind)) {
            QTest::mouseClick(strip->cells().at(i), Qt::LeftButton);
            return true;
        }
    // The kind is not on offer. Nothing was clicked, so the chooser is still open when the caller
    // gets false.
    return false;
}

// The amount on the calculator sheet the narrow field opens.
bool enterOnKeypad(QPushButton *button, const QString &keys, QString *refusal = nullptr)
{
    QTest::mouseClick(button, Qt::LeftButton);
    CalculatorSheet *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = modal<CalculatorSheet>()) != nullptr; }, 5000))
        return false;
    // Clears what the sheet opened with, so the new keys replace the old amount and are not added
    // to it: editing 120 to 130 must not begin from 120.
    sheet->keypad()->press(u"AC"_s);
    // Two ways in: with a refusal wanted, the keys go as keyboard events, and without one they are
    // pressed as the keypad's own buttons.
    if (refusal) {
        // Typed as the keyboard sends it, each refusal said at once.
        for (const QChar c : keys) {
            typeText(sheet->keypad(), QString(c));
            // Read after every single character and kept, so a refusal in the middle is not lost
            // if a later key clears it. In "1..2" the word is expected after the second point,
            // while one more key follows.
            if (!sheet->keypad()->refusalText().isEmpty())
                *refusal = sheet->keypad()->refusalText();
        }
    } else {
        for (const QChar c : keys)
            sheet->keypad()->press(QString(c));
    }
    // The sheet is accepted even when a key was refused. True therefore means that the sheet
    // opened and was accepted, not that the amount was a good one; callers check the amount or the
    // refusal themselves.
    sheet->accept();
    return true;
}

// Looks through the server's rows for the id. With no match it returns an empty object, whose
// fields read as 0, so a comparison with a real account number then fails.
QJsonObject serverRow(const test::Journey &j, const QString &path, qint64 id)
{
    for (const QJsonValue &v : j.serverRows(path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

// Collects the booked lines that point to the document through docRef, in the server's order. An
// unknown document gives an empty list.
QList<QJsonObject> linesOf(const test::Journey &j, qint64 docId)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : j.serverRows(u"accounting.lines"_s))
        if (v.toObject().value(u"docRef"_s).toInteger() == docId)
            out.append(v.toObject());
    return out;
}

// Counts by adding the comparison's 0 or 1 for each row. The argument is the number as the server
// stores it, so for Cab Traders it is cabAccount * 10 + 1, not cabAccount.
int docsFrom(const test::Journey &j, qint64 accountFromRef)
{
    int n = 0;
    for (const QJsonValue &v : j.serverRows(u"accounting.docs"_s))
        n += v.toObject().value(u"accountFromRef"_s).toInteger() == accountFromRef;
    return n;
}

// Waits up to ten seconds for a document page whose state has loaded and gives nullptr otherwise.
// The pointer is good only until the page is closed or rebuilt, so it is asked for again after
// each language switch.
DocPage *docPage(test::Journey &j)
{
    DocPage *page = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] { return (page = j.pageAs<DocPage>()) && page->state().loaded; }, 10000);
    return loaded ? page : nullptr;
}

// Cab Traders' account as the form's document holds it. The server's documents hold it times ten
// plus one: 110300004 becomes 1103000041.
const qint64 cabAccount = 110300004;

} // namespace

// Each slot starts its own Journey and signs in anew. Within a slot the steps build on one
// another, with ids, request counts and open pages carried forward, so a step cannot be moved or
// dropped without looking at those after it.
class TestDocumentJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void receiptsTransfersAndQuickCash()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        // The transfer into the dollar box further down needs a second currency, so a table with
        // fewer than two entries is filled with a pair.
        if (currencyTable().size() < 2)
            setCurrencyTable({initCurrency(1, u"دینار"_s), initCurrency(2, u"دلار"_s)});
        // At this width the document form takes its narrow layout, with the kind chooser and its
        // own keypad; wideForm() uses 1280 for the other layout.
        QVERIFY(j.resizeWindow(900, 760));

        // "receive" opens "doc"; the narrow form asks for the kind.
        QVERIFY(test::tapHomeTile(j, Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}));
        QTRY_VERIFY(j.pageAs<DocPage>());
        QDialog *chooser = nullptr;
        QTRY_VERIFY((chooser = modal<QDialog>()) && chooser->objectName() == u"kindChooser"_s);
        grabWidget(chooser, u"journey_doc_kind_chooser_fa"_s);
        QVERIFY(chooseKind(T::CashRecDoc));
        DocPage *page = docPage(j);
        QVERIFY(page);
        // Retried, as the chosen kind may reach the page's document a moment after the page counts
        // as loaded.
        QTRY_COMPARE(page->doc().type, T::CashRecDoc);

        // Cab Traders on the from side by its search; the main cash box fills the to side.
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_COMPARE(page->doc().accountFromRef, cabAccount);
        // The test has not touched the to side, so this holds only if the form filled in the cash
        // box by itself.
        QCOMPARE(page->doc().AccountTo.name, u"Main cash box"_s);
        // The narrow form's own keypad, under its fields.
        QVERIFY(page->keypad() && page->keypad()->isVisible());
        page->keypad()->setFocus();
        typeText(page->keypad(), u"120"_s);
        QTRY_COMPARE(docAmount(page->doc()), 120.0);
        // The function asks docPage() afresh on each call, since both language switches replace
        // the page and the keypad with it.
        grabKeypadUnderBothProfiles(
            j, [&j]() -> QWidget * { return docPage(j) ? docPage(j)->keypad() : nullptr; },
            u"journey_doc_keypad_narrow"_s);
        // The earlier pointer belongs to a page that the language switches have replaced. The same
        // holds after the next pictures.
        page = docPage(j);
        grabUnderBothProfiles(j, u"journey_doc_receipt_narrow"_s);
        page = docPage(j);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // A document has id 0 until it is stored, so a non-zero id is the sign that the save has
        // gone through.
        QTRY_VERIFY_WITH_TIMEOUT(page->doc().id != 0, 10000);
        const qint64 id = page->doc().id;
        QTRY_COMPARE(latestToast(j), savedNoticeText(id));
        const QJsonObject row = serverRow(j, u"accounting.docs"_s, id);
        // The server's number for the customer side is worked out from the form's: 110300004 * 10
        // + 1 = 1103000041. The cash box is stored as 1101001.
        QCOMPARE(row.value(u"accountFromRef"_s).toInteger(), cabAccount * 10 + 1);
        QCOMPARE(row.value(u"accountToRef"_s).toInteger(), Q_INT64_C(1101001));
        // Booked on their sides: Cab Traders credited, the cash box debited.
        QList<QJsonObject> lines = linesOf(j, id);
        // The count comes first, because the loop below would pass without comparing anything on
        // an empty list.
        QCOMPARE(lines.size(), 2);
        for (const QJsonObject &line : lines) {
            // The lines may come in either order, so each is recognised by its account. The box
            // line has debtor 120 and creditor 0, the other line debtor 0 and creditor 120.
            const bool box = line.value(u"accountRef"_s).toInteger() == 1101001;
            QCOMPARE(line.value(u"creditor"_s).toDouble(), box ? 0.0 : 120.0);
            QCOMPARE(line.value(u"debtor"_s).toDouble(), box ? 120.0 : 0.0);
        }

        // Edit: the to side again, the guard answered "Yes", 130, the same id updated.
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        ChoiceDialog *ask = nullptr;
        // The account selector comes up only once this question is answered, so the pick must
        // follow the click on the answer.
        QTRY_VERIFY((ask = modal<ChoiceDialog>()) != nullptr);
        QTest::mouseClick(ask->button(1), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Main"_s));
        // This time the amount goes in through the calculator sheet behind the amount field, not
        // through the keypad on the form.
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"130"_s));
        QTRY_COMPARE(docAmount(page->doc()), 130.0);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // One update, and below still one create, show together that the edit changed the stored
        // receipt and did not add a second one.
        QTRY_COMPARE_WITH_TIMEOUT(j.peer.requestCount(u"DocUpdate"_s), 1, 10000);
        QCOMPARE(page->doc().id, id);
        QCOMPARE(j.peer.requestCount(u"DocCreate"_s), 1);
        // On each line one of the two sides is 0, so their sum is the line's amount whichever side
        // it is booked on: 130 + 0 or 0 + 130.
        for (const QJsonObject &line : linesOf(j, id))
            QCOMPARE(line.value(u"creditor"_s).toDouble() + line.value(u"debtor"_s).toDouble(),
                     130.0);

        // "Item" → "Print": the 80 mm receipt in the preview, with the party and the amount.
        QTest::mouseClick(page->itemButton(), Qt::LeftButton);
        ItemListSheet *sheet = nullptr;
        // The sheet is looked for among the window's children and must also be visible, since
        // findChild finds hidden widgets too.
        QTRY_VERIFY((sheet = j.window()->findChild<ItemListSheet *>()) && sheet->isVisible());
        QVERIFY(sheet->findChild<QWidget *>(u"itemSms"_s)); // Cab Traders is the person side
        QTest::mouseClick(sheet->findChild<QWidget *>(u"itemPrint"_s), Qt::LeftButton);
        PrintViewerPage *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(preview->document()->pageCount() >= 1, 10000);
        // PDF pages are measured in points, 72 to an inch of 25.4 mm: 80 / 25.4 * 72 = 226.77. The
        // small tolerance covers rounding.
        QVERIFY(qAbs(preview->document()->pagePointSize(0).width() - 226.77) < 0.05);
        // Kept in a named variable because QBuffer works on this array without copying it, and the
        // PDF document reads through the buffer. Both the array and the buffer must outlive the
        // text extraction below.
        QByteArray bytes = preview->shownBytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        QString text;
        for (int p = 0; p < pdf.pageCount(); ++p)
            text += pdf.getAllText(p).text();
        QVERIFY2(text.contains(u"Cab"_s), qPrintable(text.left(300)));
        // The receipt may print its figures in Latin digits or in those of the current profile,
        // and either form is accepted.
        QVERIFY2(text.contains(u"130"_s) || text.contains(toLocalDigits(currentProfile(), u"130"_s)),
                 qPrintable(text.left(300)));
        QVERIFY(test::waitForPreviewPages(j.window()));
        grabWidget(j.window(), u"journey_doc_receipt_print_fa"_s);
        // The first Escape goes back from the preview to the document, the second leaves the
        // document for the home page, where the next tile is tapped.
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<DocPage>());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<DocPage>());

        // A transfer from the main cash box to the Sepah bank account.
        QVERIFY(test::tapHomeTile(j, Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}));
        page = docPage(j);
        QVERIFY(page);
        // This tile settles the kind by itself, so no chooser is answered here, unlike after
        // "receive".
        QCOMPARE(page->doc().type, T::Transfer);
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Main"_s));
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Sepah"_s));
        QTRY_COMPARE(page->doc().accountToRef, Q_INT64_C(1102001));
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"50"_s));
        grabUnderBothProfiles(j, u"journey_doc_transfer_narrow"_s);
        page = docPage(j);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->doc().id != 0, 10000);
        const QJsonObject transfer = serverRow(j, u"accounting.docs"_s, page->doc().id);
        QCOMPARE(transfer.value(u"accountFromRef"_s).toInteger(), Q_INT64_C(1101001));
        QCOMPARE(transfer.value(u"accountToRef"_s).toInteger(), Q_INT64_C(1102001));
        lines = linesOf(j, page->doc().id);
        QCOMPARE(lines.size(), 2);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<DocPage>());

        // A transfer from the toman box into the dollar box: the server's one rate runs dollar
        // to toman (60 000 : 1), so the form takes it turned round and 6 000 000 toman book
        // 100 dollars, never 6 000 000.
        QVERIFY(test::tapHomeTile(j, Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}));
        page = docPage(j);
        QVERIFY(page);
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Main"_s));
        QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Dollar"_s));
        QTRY_COMPARE(page->doc().accountToRef, Q_INT64_C(1101002));
        // The currency follows from the chosen box, as the test never picks one; the rate checked
        // next depends on it.
        QCOMPARE(page->doc().to.currencyRef, 2);
        QCOMPARE(page->doc().rateM, 1.0);
        QCOMPARE(page->doc().rateD, 60000.0);
        QTRY_VERIFY(page->rateField()->isVisible());
        QCOMPARE(page->rateField()->value(), 60000.0);
        // With two currencies the amount is entered on the from line. The to line is worked out
        // from it by the rate: 6 000 000 * 1 / 60 000 = 100.
        QVERIFY(enterOnKeypad(page->fromLineField()->amountButton(), u"6000000"_s));
        QTRY_COMPARE(docFromLineAmount(page->doc()), 6000000.0);
        QCOMPARE(docToLineAmount(page->doc()), 100.0);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->doc().id != 0, 10000);
        lines = linesOf(j, page->doc().id);
        QCOMPARE(lines.size(), 2);
        for (const QJsonObject &line : lines) {
            const bool dollar = line.value(u"accountRef"_s).toInteger() == 1101002;
            QCOMPARE(line.value(u"currencyRef"_s).toInteger(), dollar ? 2 : 1);
            QCOMPARE(line.value(dollar ? u"debtor"_s : u"creditor"_s).toDouble(),
                     dollar ? 100.0 : 6000000.0);
        }
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<DocPage>());

        // Bad input: no party opens its list (closed, nothing changes), 0 and a second decimal
        // sign are refused with their words; nothing is stored.
        const int createsBefore = j.peer.requestCount(u"DocCreate"_s);
        QVERIFY(test::tapHomeTile(j, Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}));
        QVERIFY(chooseKind(T::CashRecDoc));
        page = docPage(j);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        // Waits until the picker is destroyed and not just hidden, because findChild would still
        // find a hidden one.
        QTRY_VERIFY(!j.window()->findChild<CustomerPicker *>());
        QCOMPARE(page->doc().accountFromRef, 0);
        QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QString refusal;
        // The third character is the one to be refused. Whatever the sheet leaves behind is
        // cleared by the next call before it enters 0.
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"1..2"_s, &refusal));
        QVERIFY(!refusal.isEmpty());
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"0"_s));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->messageLabel()->isVisible());
        QCOMPARE(page->messageLabel()->text(),
                 QString(Tr {u"بڕێک دیاریبکەن"_s, u"مبلغی را مشخص نمایید"_s, u"Plase Enter Amount"_s}));
        QCOMPARE(j.peer.requestCount(u"DocCreate"_s), createsBefore);

        // Offline, a second receipt is kept here as Added with a local id, and reaches the
        // server once at the next synchronisation.
        settingValues().workMode = int(WorkMode::Offline);
        // A failed check returns from the test at once, and the guard then still puts the work
        // mode back.
        auto backToBoth = qScopeGuard([] { settingValues().workMode = int(WorkMode::Both); });
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"45"_s));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->doc().id != 0, 10000);
        const qint64 keptId = page->doc().id;
        // Offline the saved document also gets a non-zero id, so the id must be looked at to tell
        // a receipt kept here from one stored by the server.
        QVERIFY(isLocalId(keptId));
        const ApiResult<Doc> kept = LocalDocStore().get(keptId);
        QVERIFY(kept.data() && kept.data()->syncFlag == SyncFlag::Added);
        QCOMPARE(j.peer.requestCount(u"DocCreate"_s), createsBefore);
        // Taken while the new receipt exists only in the local store, so the synchronisation must
        // raise this count by exactly one.
        const int fromCabBefore = docsFrom(j, cabAccount * 10 + 1);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<DocPage>());
        // The fault is set before the work mode goes back to Both. In the other order the receipt
        // could be sent before the connection was ever seen to fail.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"drop"_s}, {u"count"_s, -1}}}});
        settingValues().workMode = int(WorkMode::Both);
        // Seeing the server as unreachable first makes the later success a real return of the
        // connection and not a leftover state.
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 30000);
        // Lifts the fault. The server's rows have to survive this call, because the count below
        // still builds on the documents stored before it.
        j.peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(docsFrom(j, cabAccount * 10 + 1), fromCabBefore + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value(), 10000);
        test::letTurnsPass();
        QTest::qWait(3500); // another check of the connection, which must send nothing again
        // A receipt sent twice would show here as two more documents than before the
        // synchronisation, not one.
        QCOMPARE(docsFrom(j, cabAccount * 10 + 1), fromCabBefore + 1);

        // The quick cash form through the router: a receipt from Cab Traders.
        pushRoute(*j.window()->router(), routes::cashrec);
        CashDocPage *cash = nullptr;
        // Waits for the save button as well as the page, so the fields used below belong to a form
        // that has been built.
        QTRY_VERIFY_WITH_TIMEOUT((cash = j.pageAs<CashDocPage>()) && cash->saveButton(), 10000);
        QCOMPARE(cash->idCaption()->text(),
                 QString(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}) + u' '
                     + QString(Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s}));
        QTest::mouseClick(cash->personField(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        // The cash form keeps the customer's own number, 4, where the document form above held the
        // account 110300004.
        QTRY_COMPARE(cash->state().cash->customerRef, 4);
        // The quick form's own keypad.
        QVERIFY(cash->keypad() && cash->keypad()->isVisible());
        cash->keypad()->setFocus();
        typeText(cash->keypad(), u"75"_s);
        QTRY_COMPARE(cash->state().cash->amount, 75.0);
        grabKeypadUnderBothProfiles(
            j,
            [&j]() -> QWidget * {
                CashDocPage *p = j.pageAs<CashDocPage>();
                return p ? p->keypad() : nullptr;
            },
            u"journey_cash_keypad"_s);
        grabUnderBothProfiles(j, u"journey_cash_quick_form"_s);
        // The pictures rebuilt the page, so the old pointer is replaced before the save button is
        // used.
        cash = j.pageAs<CashDocPage>();
        const int cashBefore = int(j.serverRows(u"accounting.cashes"_s).size());
        QTest::mouseClick(cash->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(int(j.serverRows(u"accounting.cashes"_s).size()), cashBefore + 1, 10000);
        // Takes the last row as the new one, which rests on the server listing rows in the order
        // they were added; the customer and amount below confirm it.
        const QJsonObject saved = j.serverRows(u"accounting.cashes"_s).last().toObject();
        QCOMPARE(saved.value(u"customerRef"_s).toInt(), 4);
        QCOMPARE(saved.value(u"amount"_s).toDouble(), 75.0);
        QCOMPARE(saved.value(u"type"_s).toBool(), true);
        QTRY_COMPARE(latestToast(j), savedNoticeText(saved.value(u"id"_s).toInteger()));
        // After the save the form turns back to an unsaved document with id 0. That is why the
        // stored id is read from the server's row and not from the page.
        QTRY_COMPARE(cash->state().cash->id, 0);
        const qint64 cashId = saved.value(u"id"_s).toInteger();
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<CashDocPage>());

        // Its line in the history opens "cash" with that document.
        QVERIFY(j.click(u"destination_history"_s));
        TransListPage *history = nullptr;
        qsizetype cashRow = -1;
        // The function is called on the spot and runs again at each retry. It takes a visible
        // history list, looks for the receipt and asks for a refresh while it is absent; history
        // and cashRow keep what it found for the lines after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (TransListPage *p : j.page()->findChildren<TransListPage *>())
                    if (p->isVisible())
                        history = p;
                if (!history)
                    return false;
                const QList<Trans> shown = history->lines();
                // Both the kind and the id must match, since an id alone could also belong to a
                // document of another kind.
                for (qsizetype i = 0; i < shown.size(); ++i)
                    if (shown[i].type == T::CashRec && shown[i].idRef == cashId)
                        cashRow = i;
                if (cashRow < 0)
                    history->refresh();
                return cashRow >= 0;
            }(),
            20000);
        // The index found in lines() is used as the grid's row, so both must keep the same order.
        QVERIFY(history->grid()->triggerRowAction(GridRowAction::Edit, int(cashRow)));
        // The conditions are ordered so that each pointer is tested before it is used, while the
        // page is still loading its document.
        QTRY_VERIFY_WITH_TIMEOUT((cash = j.pageAs<CashDocPage>()) && cash->idField()
                                     && cash->state().cash && cash->state().cash->id == cashId,
                                 10000);
        QCOMPARE(cash->state().cash->amount, 75.0);
        QCOMPARE(cash->idField()->text(), toLocalDigits(currentProfile(), QString::number(cashId)));
    }

    // The wide form of a receipt, under both profiles.
    void wideForm()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(1280, 800));
        // The document goes along with the route and already has its kind, so the form opens
        // without a chooser.
        pushRoute(*j.window()->router(), routes::doc,
                  docWithPaymentAccount(initDoc({.type = T::CashRecDoc})));
        DocPage *page = docPage(j);
        QVERIFY(page);
        QVERIFY(page->isWide());
        QVERIFY(page->kindDropdown());
        grabUnderBothProfiles(j, u"journey_doc_receipt_wide"_s);

        // The two side pickers of a receipt under both profiles: the customers, the cash boxes.
        const QString before = currentProfile().localeCode;
        // Page and pickers are opened again for each profile, because a language switch rebuilds
        // the page that they were opened from.
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            switchLanguage(*j.window()->scope(), localeOf(code));
            test::Journey::settleRebuiltPages();
            const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
            page = docPage(j);
            QVERIFY(page);
            QTest::mouseClick(page->sideButton(DocSide::From), Qt::LeftButton);
            CustomerPicker *customers = nullptr;
            // Waits for at least one entry, so that the picture does not show a list still being
            // filled.
            QTRY_VERIFY_WITH_TIMEOUT((customers = j.window()->findChild<CustomerPicker *>())
                                         && customers->isVisible()
                                         && customers->notifier()->entryCount() > 0,
                                     10000);
            test::Journey::settleRebuiltPages();
            grabWidget(customers, u"journey_doc_customer_picker_"_s + edition);
            QTest::keyClick(customers->searchField(), Qt::Key_Escape);
            QTRY_VERIFY(!j.window()->findChild<CustomerPicker *>());
            QTest::mouseClick(page->sideButton(DocSide::To), Qt::LeftButton);
            // The account picker is a modal dialog and is found through modal(), while the
            // customer picker is looked up among the window's children.
            SelectorPickerDialog *accounts = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((accounts = modal<SelectorPickerDialog>()) != nullptr, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(accounts->view()->list()->model()->rowCount() > 0, 10000);
            QVERIFY(QTest::qWaitForWindowExposed(accounts));
            test::Journey::settleRebuiltPages();
            grabWidget(accounts, u"journey_doc_account_picker_"_s + edition);
            QTest::keyClick(accounts->view()->searchField(), Qt::Key_Escape);
            QTRY_VERIFY(!modal<SelectorPickerDialog>());
            // A closed picker changes nothing.
            QCOMPARE(page->doc().accountFromRef, 0);
        }
        switchLanguage(*j.window()->scope(), localeOf(before));
        test::Journey::settleRebuiltPages();
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<DocPage>());

        // The kind chooser of the narrow form under the other profile.
        switchLanguage(*j.window()->scope(), localeOf(u"en"_s));
        test::Journey::settleRebuiltPages();
        QVERIFY(j.resizeWindow(900, 760));
        // The Kurdish edition's tile starts a cash receipt; its kind field opens the chooser.
        QVERIFY(test::tapHomeTile(j, Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s}));
        page = docPage(j);
        QVERIFY(page);
        // This tile brings its kind with it, so the chooser has to be opened through the kind
        // field to be pictured.
        QCOMPARE(page->doc().type, T::CashRecDoc);
        QTest::mouseClick(page->kindButton(), Qt::LeftButton);
        QDialog *chooser = nullptr;
        QTRY_VERIFY((chooser = modal<QDialog>()) && chooser->objectName() == u"kindChooser"_s);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        test::Journey::settleRebuiltPages();
        grabWidget(chooser, u"journey_doc_kind_chooser_ku"_s);
        QVERIFY(chooseKind(T::CashPayDoc));
        QTRY_COMPARE(docPage(j)->doc().type, T::CashPayDoc);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<DocPage>());
        switchLanguage(*j.window()->scope(), localeOf(before));
        test::Journey::settleRebuiltPages();
        QVERIFY(j.resizeWindow(1280, 800));

        // A transfer from the dinar box to the dollar box: the two line currencies and the
        // rate row.
        Doc transfer = initDoc({.type = T::Transfer});
        transfer = docWithChosenAccount(transfer, DocSide::From, knownCashBoxes().value(1).account,
                                        false);
        transfer = docWithChosenAccount(transfer, DocSide::To, knownCashBoxes().value(2).account,
                                        false);
        transfer = docWithFromLineAmount(transfer, 100);
        pushRoute(*j.window()->router(), routes::doc, transfer);
        page = docPage(j);
        QVERIFY(page);
        // With two currencies the form shows the from line and the rate in place of the single
        // amount field, which must stay hidden.
        QVERIFY(page->fromLineField()->isVisible());
        QVERIFY(page->rateField()->isVisible());
        QVERIFY(!page->amountField()->isVisible());
        grabUnderBothProfiles(j, u"journey_doc_transfer_currencies_wide"_s);
    }
};

// Supplies main() and runs the private slots as tests. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDocumentJourneys)
#include "test_document_journeys.moc"
