// The options are written with designated initialisers, naming only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The report filter view: which fields each report shows, what the fields write into the
// filter, and what its apply button does in a dialog and in the bar.

#include "core/texts.h"
#include "models/enums.h"
#include "widgets/date_range_filter.h"
#include "widgets/entity_picker_field.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_view.h"
#include "widgets/report_filter_dialogs.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Drives the report filter view through its signals, buttons and dialogs, and checks what ends up
// in the ReportFilter it points to. The view writes into that filter as soon as a field changes,
// and confirming a dialog only decides whether callbacks run and values are copied further.
// sectionOf() turns a table's section name into its place in the list, so "FACTORS" gives 2, and
// an empty name into no section at all. Dialogs answer through tasks, so each test waits for the
// form to show, acts on it, and only then waits for the answer.
std::optional<int> sectionOf(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QStringList names = {u"ALL"_s, u"RECPAY"_s, u"FACTORS"_s, u"CHEQUEREC"_s, u"CHEQUEPAY"_s, u"INOUT"_s};
    return int(names.indexOf(name));
}

} // namespace

class TestReportView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The texts are loaded once, before any form is made.
    void initTestCase() { QVERIFY(kv::loadLocalizedTexts(u"fa"_s)); }

    // The screens' filters as they make them, and the fields the form shows, in its order.
    void fieldsOfEachReport_data()
    {
        QTest::addColumn<QList<bool>>("shown"); // date range, customer, products, visitor, user
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("fields");
        // Fixes the column order and types in one place, so each call below gives only the values
        // of its report.
        auto row = [](const char *name, QList<bool> shown, const QString &section, QStringList fields) {
            QTest::newRow(name) << shown << section << fields;
        };
        // The flags stand for the customer and the user, and the user's field has the role
        // "profile". The section adds "type" in front.
        row("chequePayReport", {false, true, false, false, true}, u"CHEQUEPAY"_s,
            {u"type"_s, u"customer"_s, u"profile"_s});
        row("chequeRecReport", {false, true, false, false, true}, u"CHEQUEREC"_s,
            {u"type"_s, u"customer"_s, u"profile"_s});
        row("reportInOut", {true, true, false, false, true}, u"INOUT"_s,
            {u"type"_s, u"dateRange"_s, u"customer"_s, u"profile"_s});
        // With everything switched on, this row shows the full order of the fields. The other rows
        // keep that order and leave some out.
        row("orderItemsAggReport", {true, true, true, true, true}, u"FACTORS"_s,
            {u"type"_s, u"dateRange"_s, u"products"_s, u"customer"_s, u"profile"_s, u"visitor"_s});
        row("ordersReport", {true, true, false, true, true}, u"FACTORS"_s,
            {u"type"_s, u"dateRange"_s, u"customer"_s, u"profile"_s, u"visitor"_s});
        // Without a section there is no "type" field.
        row("reportCardex", {true, false, true, false, true}, QString(),
            {u"dateRange"_s, u"products"_s, u"profile"_s});
        // The stock report shows no date range: nothing would apply it.
        row("reportStock", {false, false, false, false, false}, QString(), {});
        row("reportLogTrans", {true, true, false, false, true}, u"ALL"_s,
            {u"type"_s, u"dateRange"_s, u"customer"_s, u"profile"_s});
        row("reportTrans", {true, true, false, false, true}, u"ALL"_s,
            {u"type"_s, u"dateRange"_s, u"customer"_s, u"profile"_s});
        row("reportHistory", {true, false, false, false, true}, QString(), {u"dateRange"_s, u"profile"_s});
        row("reportTracking", {true, false, false, true, true}, QString(),
            {u"dateRange"_s, u"profile"_s, u"visitor"_s});
        row("reportVisit", {true, true, false, true, true}, QString(),
            {u"dateRange"_s, u"customer"_s, u"profile"_s, u"visitor"_s});
        row("monthly account report", {false, false, false, false, false}, QString(), {});
    }
    void fieldsOfEachReport()
    {
        QFETCH(QList<bool>, shown);
        QFETCH(QString, section);
        QFETCH(QStringList, fields);
        // The section comes before the last flag, so shown[4], the user, is passed after it.
        ReportFilter filter(shown[0], shown[1], shown[2], shown[3], sectionOf(section), shown[4]);
        // The type starts at 0 whether or not the report has a section.
        QCOMPARE(filter.type, std::optional<int>(0));
        ReportView form({.filter = &filter});
        QCOMPARE(form.fieldRoles(), fields);
        QVERIFY(form.applyButton()); // always there, the only item of an empty form
        // The same filter in the bar must give the same fields in the same order: the layout
        // changes only how they are placed.
        ReportView bar({.filter = &filter, .barLayout = true});
        QCOMPARE(bar.fieldRoles(), fields);
    }

    void dateRangeEnds()
    {
        ReportFilter filter(true, false, false, false, std::nullopt, false);
        ReportView form({.filter = &filter});
        const DateTime start(2026, 3, 1);
        const DateTime end(2026, 3, 9, 10, 30);
        // The field's signal is emitted directly, which tests what the view does with a range
        // without opening a calendar.
        Q_EMIT form.dateRangeField()->changed(start, end, DateRangeType::range);
        QCOMPARE(filter.dateRange.type, DateRangeType::range);
        QCOMPARE(filter.dateRange.from, std::optional<DateTime>(start));
        // The end day is included whole: 10:30 on 9 March is moved to the last microsecond of that
        // day. The start stays as given.
        QCOMPARE(filter.dateRange.to,
                 std::optional<DateTime>(DateTime(2026, 3, 9, 23, 59, 59, 999, 999)));
        // The kind decides, not the dates: for "all" both ends are cleared although the signal
        // still carries two dates.
        Q_EMIT form.dateRangeField()->changed(start, end, DateRangeType::all);
        QCOMPARE(filter.dateRange.type, DateRangeType::all);
        QVERIFY(!filter.dateRange.from && !filter.dateRange.to);
    }

    // The bar's customer field searches in place; a text typed there without a choice is
    // replaced by the filter's customer once the bar shows its fields again after a change.
    void barCustomerFieldShowsItsValueAgain()
    {
        ReportFilter filter(true, true, false, false, std::nullopt, false);
        // Set before the bar is made, so that the field shows the name from the start.
        filter.customerId = 2;
        filter.customerName = u"Karwan"_s;
        ReportView bar({.filter = &filter, .barLayout = true});
        bar.show();
        EntityPickerField *field = bar.customerPicker();
        QVERIFY(field);
        QCOMPARE(field->text(), u"Karwan"_s);
        // The old text is selected so that the typed letters replace it and are not added to it.
        field->bar()->selectAll();
        QTest::keyClicks(field->bar(), u"Kaw"_s);
        QCOMPARE(field->text(), u"Kaw"_s);
        // Any change made through the bar will do here; the date range has nothing to do with the
        // customer.
        bar.setDateRange(DateTime(2026, 3, 1), DateTime(2026, 3, 9), DateRangeType::range);
        QCOMPARE(field->text(), u"Kaw"_s); // until the end of the change's event
        QTRY_COMPARE(field->text(), u"Karwan"_s);
        // The typed letters alone never changed the choice: the id is still that of the first
        // customer.
        QCOMPARE(filter.customerId, std::optional<qint64>(2));
    }

    void customerPickedAndCleared()
    {
        ReportFilter filter(false, true, false, true, std::nullopt, false);
        int asked = 0;
        // The picker reads this variable by reference on each call, so changing it later changes
        // what the next click brings.
        std::optional<PickedRecord> answer = PickedRecord {2, u"Karwan"_s, 110300002};
        ReportViewPickers pickers;
        pickers.customer = [&](QWidget *) -> QCoro::Task<std::optional<PickedRecord>> {
            ++asked;
            std::optional<PickedRecord> copy = answer; // the task takes what it returns
            co_return copy;
        };
        // Both fields share one picker, so the counter adds up the clicks of both: one for the
        // customer and two for the visitor.
        pickers.visitor = pickers.customer;
        ReportView form({.filter = &filter, .pickers = pickers});
        form.show();
        auto *pick = form.findChild<QPushButton *>(u"reportPick_customer"_s);
        QTest::mouseClick(pick, Qt::LeftButton);
        // The picker is a task, so its result is waited for. The name, the id and the account
        // reference must all arrive from the one record.
        QTRY_COMPARE(filter.customerName, std::optional<QString>(u"Karwan"_s));
        QCOMPARE(filter.customerId, std::optional<qint64>(2));
        QCOMPARE(filter.customerAccountRef, std::optional<qint64>(110300002));
        QCOMPARE(pick->text(), u"Karwan"_s);
        auto *clear = form.findChild<QToolButton *>(u"reportClear_customer"_s);
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        // The three values belong together. If only the name were cleared, the report would still
        // be limited to a customer nobody can see.
        QVERIFY(!filter.customerName && !filter.customerId && !filter.customerAccountRef);
        // The clear button is shown only while there is something to clear.
        QVERIFY(!clear->isVisible());

        // A picker closed without a choice changes nothing.
        QTest::mouseClick(form.findChild<QPushButton *>(u"reportPick_visitor"_s), Qt::LeftButton);
        QTRY_COMPARE(filter.visitorName.value_or(QString()), u"Karwan"_s);
        answer.reset();
        QTest::mouseClick(form.findChild<QPushButton *>(u"reportPick_visitor"_s), Qt::LeftButton);
        // A count of 3 proves that the picker was really asked again, so the unchanged name below
        // comes from its empty answer and not from a click that missed.
        QTRY_COMPARE(asked, 3);
        QCOMPARE(filter.visitorName.value_or(u"none"_s), u"Karwan"_s);
    }

    void applyInADialogAndInTheBar()
    {
        QWidget window;
        window.resize(1200, 800);
        window.show();
        ReportFilter filter(true, true, false, false, std::nullopt, false);
        QStringList steps;
        // Declared before it is made, because the callback captures it by reference and reads it
        // only when the button is pressed.
        ReportView *form = nullptr;
        form = new ReportView({.filter = &filter,
                                     .onApply = [&] {
                                         // Inside a dialog the form's top-level window is not the
                                         // page's window. The step's text therefore records that
                                         // onApply ran while the form was still in its dialog.
                                         steps.append(form->window() != &window ? u"apply in dialog"_s
                                                                                : u"apply"_s);
                                     },
                                     .onApplied = [&] { steps.append(u"applied"_s); }});
        auto answer = showFilterDialog(&window, form, FilterBoxKind::Responsive);
        QTRY_VERIFY(form->isVisible());
        QTest::mouseClick(form->applyButton(), Qt::LeftButton);
        // Applying closes the dialog with true.
        QCOMPARE(QCoro::waitFor(std::move(answer)), true);
        // The order matters: onApply runs first and onApplied after it.
        QCOMPARE(steps, (QStringList {u"apply in dialog"_s, u"applied"_s}));

        // Dismissed: no callback, and what the fields wrote stays in the filter.
        steps.clear();
        auto *again = new ReportView({.filter = &filter, .onApply = [&] { steps.append(u"apply"_s); }});
        auto dismissed = showFilterDialog(&window, again, FilterBoxKind::TwoThirds);
        QTRY_VERIFY(again->isVisible());
        // Chooses the customer without opening a picker. The filter is changed at once, before the
        // dialog is answered.
        again->chooseCustomer(PickedRecord {3, u"Maryam"_s, std::nullopt});
        QTest::keyClick(again->window(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(dismissed)), false);
        QVERIFY(steps.isEmpty());
        // Dismissing undoes nothing: a caller that needs the former values has to keep its own
        // copy.
        QCOMPARE(filter.customerName, std::optional<QString>(u"Maryam"_s));

        // The bar on a page: its apply runs the callbacks and leaves the page open.
        auto *bar = new ReportView({.filter = &filter, .barLayout = true,
                                    .onApply = [&] { steps.append(u"apply"_s); }}, &window);
        bar->show();
        QTest::mouseClick(bar->applyButton(), Qt::LeftButton);
        QCOMPARE(steps, QStringList {u"apply"_s});
        QVERIFY(window.isVisible() && bar->isVisible());
    }

    // What each report's dialog copies when confirmed, and that a dismissed one copies nothing.
    void filterDialogsCopy_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("confirm");
        // Four dialogs, each confirmed and dismissed, make eight rows with names such as "cheque
        // dismissed".
        for (const char *d : {"report", "cheque", "inOut", "orderItems"})
            for (const bool confirm : {true, false})
                QTest::addRow("%s %s", d, confirm ? "confirmed" : "dismissed") << QString::fromLatin1(d) << confirm;
    }
    void filterDialogsCopy()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, confirm);
        QWidget window;
        window.resize(1200, 800);
        window.show();
        ReportFilter filter(true, true, false, false, std::nullopt, false);
        auto *form = new ReportView({.filter = &filter});
        StatisticsFilter statistics = initStatisticsFilter(DateRangeArgsType::thisDay);
        // A copy from before the dialog, to prove that a dismissed one leaves every compared value
        // as it was.
        const StatisticsFilter before = statistics;
        InOutListFilter list;
        // Any page but the first, so that going back to page 0 can be seen.
        list.page = 3;
        TransListFilter history;
        int reloads = 0;
        const StatisticsReload reload = [&](const StatisticsFilter &f) {
            ++reloads;
            // Addresses are compared: the callback must get the caller's own filter and not a copy
            // of it.
            QCOMPARE(&f, &statistics);
        };
        // The order items dialog is given neither the statistics nor a callback, so confirming it
        // can change only the form's own filter. The in-out dialog also takes the list, the number
        // 77 and the history to fill.
        QCoro::Task<bool> answer = dialog == u"report"_s ? showReportFilterDialog(&window, form, &statistics, reload)
            : dialog == u"cheque"_s ? showChequeReportFilterDialog(&window, form, &statistics, reload)
            : dialog == u"inOut"_s  ? showInOutReportFilterDialog(&window, form, &statistics, &list, 77, &history, reload)
                                    : showOrderItemsReportFilterDialog(&window, form);
        QTRY_VERIFY(form->isVisible());
        const DateTime start(2026, 3, 1);
        // The range and the customer are set in both cases. Only the button or the key that
        // follows decides whether they go further than the form's filter.
        Q_EMIT form->dateRangeField()->changed(start, DateTime(2026, 3, 2), DateRangeType::range);
        form->chooseCustomer(PickedRecord {4, u"Cab Traders"_s, 110300004});
        if (confirm)
            QTest::mouseClick(form->applyButton(), Qt::LeftButton);
        else
            QTest::keyClick(form->window(), Qt::Key_Escape);
        // Each dialog answers true when confirmed, the order items one included, although it
        // copies nothing.
        QCOMPARE(QCoro::waitFor(std::move(answer)), confirm);
        const bool copies = confirm && dialog != u"orderItems"_s;
        // The callback must run exactly once, so that one confirmation does not load the figures
        // twice.
        QCOMPARE(reloads, copies ? 1 : 0);
        if (!copies) {
            QCOMPARE(statistics, before);
            QCOMPARE(list.page, 3);
            QVERIFY(!history.dateRange.from);
            return;
        }
        QCOMPARE(statistics.range, filter.dateRange);
        // The record's id 4 is copied, not its account reference 110300004.
        QCOMPARE(statistics.customerRef, 4);
        if (dialog == u"inOut"_s) {
            // A new filter gives a new list, so the page goes from 3 back to 0.
            QCOMPARE(list.page, 0);
            QCOMPARE(list.dateRange, filter.dateRange);
            QCOMPARE(list.customerRef, 4);
            // The 77 handed to the dialog is passed on to the list unchanged.
            QCOMPARE(list.subref, 77);
            QCOMPARE(history.dateRange, filter.dateRange);
        }
        // No customer chosen: 0 goes in.
        if (dialog == u"report"_s) {
            // A new form over the same filter, which still holds customer 4 from the first round.
            // The reload callback is left out here.
            auto *again = new ReportView({.filter = &filter});
            auto second = showReportFilterDialog(&window, again, &statistics);
            QTRY_VERIFY(again->isVisible());
            again->chooseCustomer(std::nullopt);
            QTest::mouseClick(again->applyButton(), Qt::LeftButton);
            QVERIFY(QCoro::waitFor(std::move(second)));
            // The reference goes from 4 to 0. Leaving it alone would keep the old customer in the
            // statistics.
            QCOMPARE(statistics.customerRef, 0);
        }
    }
};

QTEST_MAIN(TestReportView)
#include "test_report_view.moc"
