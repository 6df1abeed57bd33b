// Income and expense with the program as main starts it: the admin, on a narrow window in the
// Persian edition, taps "Expense" on the home page; Save asks for the party (Cab Traders) and
// then the group (Rent), the amount 250 is keyed in and saved: the server holds the expense
// and its settlement. "Settlement" opens the settlement page on that expense's settlement; in
// the Kurdish edition "cash" pays it from the cash box into that settlement. The expense
// tracker lists it with its sums in the grid and as a card; its card's edit opens it on the
// route "inout", and deleting it there removes it on the server.

#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/inout/inout_list.h"
#include "features/finance/settlement_route_page.h"
#include "features/home/home_menu.h"
#include "features/routes.h"
#include "desk_steps.h"
#include "journey.h"
#include "laptop_look.h"
#include "selector_steps.h"
#include "test_paths.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/choice_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/paged_list.h"
#include "widgets/report_page.h"
#include "widgets/selector_list_view.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template<typename D> D *modal()
{
    return qobject_cast<D *>(QApplication::activeModalWidget());
}

bool enterOnKeypad(QPushButton *button, const QString &keys)
{
    QTest::mouseClick(button, Qt::LeftButton);
    CalculatorSheet *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = modal<CalculatorSheet>()) != nullptr; }, 5000))
        return false;
    sheet->keypad()->press(u"AC"_s);
    for (const QChar c : keys)
        sheet->keypad()->press(QString(c));
    sheet->confirm();
    return true;
}

// The window under both profiles into the screenshots folder, each once the rebuilt page is
// `loaded`; the run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<bool()> &loaded)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 15000);
        // The notices of the steps before would hide the command bar.
        Messenger::of(j.window())->hideCurrentSnackBar();
        QCoreApplication::sendPostedEvents();
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(j.window()->grab().save(dir + u'/' + name + u'_' + edition + u".png"_s));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(), 15000);
}

// The tracker rebuilt by a language switch, with the rows it shows loaded again.
bool trackerLoaded(const test::Journey &j)
{
    InOutReportPage *tracker = j.pageAs<InOutReportPage>();
    if (!tracker)
        return false;
    InOutListView *list = tracker->list();
    return list->showsTable() ? list->grid()->loadedRows() >= 2
                              : list->cardModel()->recordCount() >= 2;
}

QJsonObject serverRow(const test::Journey &j, const QString &path, qint64 id)
{
    for (const QJsonValue &v : j.serverRows(path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

} // namespace

class TestInOutJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::Journey::resetProcessState(); }

    void expenseSavedSettledAndTracked()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(900, 760));

        QVERIFY(test::tapHomeTile(j, Tr {u"خه\u200Cرج"_s, u"هزینه"_s, u"Expense"_s}));
        InOutPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<InOutPage>()) != nullptr);
        QTRY_VERIFY(page->form() != nullptr);
        InOutForm *form = page->form();
        QCOMPARE(page->title(), u"هزینه"_s);
        QCOMPARE(form->shownCommands(), (QStringList {u"save"_s, u"cancel"_s}));

        // Save asks for what is missing, one thing at a time.
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab Traders"_s));
        QTRY_COMPARE(form->document().customerRef, 4);
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Rent"_s));
        QTRY_COMPARE(form->document().subRef, 7301);
        const int before = int(j.serverRows(u"inouts"_s).size());
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(form->messageLabel()->isVisible());
        QCOMPARE(int(j.serverRows(u"inouts"_s).size()), before);

        QVERIFY(form->amountField()->sheetButton());
        QVERIFY(enterOnKeypad(form->amountField()->sheetButton(), u"250"_s));
        QTRY_COMPARE(form->document().amount, 250.0);
        form->descriptionField()->setFocus();
        typeText(form->descriptionField(), u"March rent"_s);
        QTest::mouseClick(form->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(form->document().id != 0);
        const qint64 id = form->document().id;
        const QJsonObject stored = serverRow(j, u"inouts"_s, id);
        QCOMPARE(stored.value(u"amount"_s).toDouble(), 250.0);
        QCOMPARE(stored.value(u"customerRef"_s).toInt(), 4);
        QCOMPARE(stored.value(u"subRef"_s).toInt(), 7301);
        QCOMPARE(stored.value(u"type"_s).toBool(), false);
        QCOMPARE(stored.value(u"description"_s).toString(), u"March rent"_s);
        QTRY_COMPARE(form->shownCommands(),
                     (QStringList {u"save"_s, u"new"_s, u"cash"_s, u"settlement"_s, u"delete"_s}));
        QCOMPARE(form->remainField()->value(), 250.0);
        grabUnderBothProfiles(j, u"inout_form"_s, [&j] {
            InOutPage *shown = j.pageAs<InOutPage>();
            return shown && shown->form();
        });
        // The rebuilt page kept the document.
        QTRY_VERIFY((page = j.pageAs<InOutPage>()) && page->form());
        QCOMPARE(page->form()->document().id, id);
        form = page->form();

        // "Settlement" opens the settlement of this expense.
        QTest::mouseClick(form->button(u"settlement"_s), Qt::LeftButton);
        SettlementRoutePage *settlement = nullptr;
        QTRY_VERIFY((settlement = j.pageAs<SettlementRoutePage>()) != nullptr);
        QTRY_VERIFY(settlement->outcome().has_value());
        QVERIFY(settlement->outcome()->data());
        QCOMPARE(settlement->outcome()->data()->refID, id);
        QCOMPARE(settlement->outcome()->data()->type, TransType::Outgo);
        QVERIFY(settlement->outcome()->data()->id > 0);
        QTest::keyClick(settlement, Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<InOutPage>() != nullptr);

        // The Kurdish edition books cash from the form: closing the keypad books nothing, its
        // confirmation pays the 250 from the main cash box and the party's line joins the
        // expense's settlement.
        switchLanguage(*j.window()->scope(), localeOf(u"en"_s));
        QTRY_VERIFY((page = j.pageAs<InOutPage>()) && page->form()
                    && page->form()->document().id == id);
        form = page->form();
        const int docsBefore = int(j.serverRows(u"accounting.docs"_s).size());
        QTest::mouseClick(form->button(u"cash"_s), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = modal<CalculatorSheet>()) != nullptr);
        QCOMPARE(sheet->value(), 250.0);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!modal<CalculatorSheet>());
        // A while in which nothing must be posted.
        test::letTurnsPass();
        QTest::qWait(200);
        QCOMPARE(int(j.serverRows(u"accounting.docs"_s).size()), docsBefore);
        QTest::mouseClick(form->button(u"cash"_s), Qt::LeftButton);
        QTRY_VERIFY((sheet = modal<CalculatorSheet>()) != nullptr);
        sheet->confirm();
        QTRY_COMPARE(form->document().recPayAmount, 250.0);
        QTRY_VERIFY(!form->isWriting());
        QCOMPARE(form->remainField()->value(), 0.0);
        QVERIFY(!form->shownCommands().contains(u"cash"_s));
        QTRY_COMPARE(serverRow(j, u"inouts"_s, id).value(u"recPayAmount"_s).toDouble(), 250.0);
        QCOMPARE(int(j.serverRows(u"accounting.docs"_s).size()), docsBefore + 1);
        QJsonObject settle;
        for (const QJsonValue &v : j.serverRows(u"accounting.settlements"_s))
            if (v.toObject().value(u"refTable"_s).toInt() == int(TransType::Outgo)
                && v.toObject().value(u"refID"_s).toInteger() == id)
                settle = v.toObject();
        QCOMPARE(settle.value(u"sumDebtor"_s).toDouble(), 250.0);
        const QJsonArray items = settle.value(u"items"_s).toArray();
        QCOMPARE(items.size(), 1);
        const QJsonObject line = serverRow(j, u"accounting.lines"_s,
                                           items.first().toObject().value(u"transactionRef"_s).toInteger());
        QCOMPARE(line.value(u"accountRef"_s).toInteger(), Q_INT64_C(1103000041));
        QCOMPARE(line.value(u"debtor"_s).toDouble(), 250.0);
        switchLanguage(*j.window()->scope(), localeOf(u"fa"_s));
        QTRY_VERIFY((page = j.pageAs<InOutPage>()) && page->form());

        // The tracker: the expense among the rows, its amount under "Debtor".
        pushRoute(*j.window()->router(), routes::reportInOut);
        InOutReportPage *tracker = nullptr;
        QTRY_VERIFY((tracker = j.pageAs<InOutReportPage>()) != nullptr);
        InOutListView *list = tracker->list();
        if (!list->showsTable())
            list->toggleView();
        QTRY_VERIFY(list->grid()->loadedRows() >= 2);
        QVERIFY(std::any_of(list->state().loaded.cbegin(), list->state().loaded.cend(),
                            [id](const InOut &d) { return d.id == id && d.amount == 250.0; }));
        DataGrid *grid = list->grid()->grid();
        QVERIFY(grid->model()->sum(grid->columnOf(u"debtor"_s)) >= 250.0);
        grabUnderBothProfiles(j, u"inout_tracker_grid"_s, [&j] { return trackerLoaded(j); });
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES_UNDER_BOTH_PROFILES(j, u"inout_tracker_grid"_s,
                                                           [&j] { return trackerLoaded(j); });
        QTRY_VERIFY((tracker = j.pageAs<InOutReportPage>()) != nullptr);
        list = tracker->list();
        list->toggleView();
        QVERIFY(!list->showsTable());
        QTRY_VERIFY(list->cardModel()->recordCount() >= 2);
        grabUnderBothProfiles(j, u"inout_tracker_cards"_s, [&j] { return trackerLoaded(j); });

        // Removed from its card: confirmed, gone from the server, the list loaded again.
        QTRY_VERIFY((tracker = j.pageAs<InOutReportPage>()) != nullptr);
        list = tracker->list();
        if (list->showsTable())
            list->toggleView();
        QTRY_VERIFY(list->cardModel()->recordCount() >= 2);
        std::optional<InOut> card;
        for (const InOut &d : list->cardModel()->records())
            if (d.id == id)
                card = d;
        QVERIFY(card);
        // Its edit opens the document on the route "inout", back to the tracker after.
        list->editDocument(*card);
        QTRY_VERIFY((page = j.pageAs<InOutPage>()) && page->form()
                    && page->form()->document().id == id);
        QCOMPARE(page->form()->document().recPayAmount, 250.0);
        QCOMPARE(j.window()->router()->current().name, u"inout"_s);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY((tracker = j.pageAs<InOutReportPage>()) != nullptr);
        list = tracker->list();
        QTRY_VERIFY(list->cardModel()->recordCount() >= 2);
        list->removeDocument(*card);
        ChoiceDialog *ask = nullptr;
        QTRY_VERIFY((ask = j.window()->findChild<ChoiceDialog *>()) != nullptr);
        QTest::mouseClick(ask->button(ChoiceDialog::Yes), Qt::LeftButton);
        QTRY_VERIFY(serverRow(j, u"inouts"_s, id).isEmpty());
        QTRY_VERIFY(std::none_of(list->cardModel()->records().cbegin(),
                                 list->cardModel()->records().cend(),
                                 [id](const InOut &d) { return d.id == id; }));
    }
};

QTEST_MAIN(TestInOutJourneys)
#include "test_inout_journeys.moc"
