// The report page under the Persian and the Kurdish profile, in the application's own theme:
// a small sales report's grid with its filter row and footers, its summary cards, the filter
// bar, and the filter form in its dialog. Each picture is kept for a look and checked.

// The options are written with designated initialisers, naming only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "../support/screen_look.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/trans_type_filter_panel.h"
#include "widgets/widget_style.h"

#include <QCoroTimer>
#include <QGridLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Draws the report widgets under two language profiles, saves a picture of each and runs the look
// check on it. One long slot does all the work and runs once per profile. columns() and fetcher()
// feed both the light and the dark grid, so the field names in the two have to agree. The profile,
// the texts, the layout direction and the dark mode are shared by the whole process: the first
// three are set before any widget is made, and the dark mode is put back at the end for the next
// run.
QList<GridColumn> columns()
{
    GridColumn customer;
    customer.field = u"customerName"_s;
    customer.title = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    GridColumn product;
    product.field = u"productName"_s;
    product.title = Tr {u"بەرهەم"_s, u"محصول"_s, u"Product"_s};
    GridColumn amount = buildNumberGridColumn(u"amount"_s, Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}, false);
    // The fetched amounts run from 150000 to 1350000 and add up to 6750000, which gives the footer
    // a long figure to fit.
    amount.footer = GridFooterKind::Sum;
    return {customer, product, amount};
}

// Gives a coroutine that ignores the request and returns the same nine rows each time. The lambda
// captures nothing, which matters because captures live in the closure and not in the coroutine's
// frame, and the frame may outlast the closure.
ReportPageFetcher fetcher()
{
    return [](ReportPageRequest) -> QCoro::Task<ReportPageResult> {
        // The short sleep suspends the task, so the rows arrive through the event loop as they
        // would from a real source. A caller has to wait for them.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        const QStringList customers = {u"کاوە ئەحمەد"_s, u"مریم رضایی"_s, u"Cab Traders"_s};
        const QStringList products = {u"چای"_s, u"قهوه"_s, u"برنج"_s};
        QList<GridRowData> rows;
        // Names repeat every three rows, so Kurdish, Persian and Latin texts all appear. For i = 4
        // the row has id 5, the second customer and product, and the amount 750000.
        for (int i = 0; i < 9; ++i)
            rows.append({{u"id"_s, i + 1},
                         {u"customerName"_s, customers.at(i % 3)},
                         {u"productName"_s, products.at(i % 3)},
                         {u"amount"_s, 150000.0 * (i + 1)}});
        co_return ReportPageResult {rows, true, std::nullopt};
    };
}

} // namespace

class TestReportScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screens_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        // The Kurdish profile goes by the code "en", which also ends up in its picture names.
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screens()
    {
        QFETCH(QString, profile);
        // The profile has to be chosen first, since currentProfile() is read for the layout
        // direction just below.
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        QApplication::setLayoutDirection(currentProfile().textDirection);
        kv::test::applyApplicationLook();

        QWidget window;
        window.resize(1280, 760);
        applyProfileLook(&window);
        auto *column = new QVBoxLayout(&window);
        // The bar here and the dialog form further down get a pointer to this same filter, so both
        // show and write one set of values.
        ReportFilter filter(true, true, true, true, std::nullopt, true);
        auto *bar = new ReportView({.filter = &filter, .barLayout = true});
        PagedGridView *page = new PagedGridView(
            {.reportKey = u"OrderItemReport"_s,
             .title = Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' '
                      + Tr {u"کڕین و فرۆش"_s, u"خرید و فروش"_s, u"Buy and Sell"_s}.str(),
             .columns = columns(),
             .fetch = fetcher(),
             .showHeader = true,
             .header = bar},
            &window);
        column->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The rows come in asynchronously. Without this wait the picture could show an empty grid.
        QTRY_COMPARE(page->grid()->model()->rowCount(), 9);
        QCOMPARE(page->layoutDirection(), currentProfile().textDirection);
        // The profile code is part of the file name, so the second run does not overwrite the
        // pictures of the first.
        QVERIFY(window.grab().save(test::screenshotPath(u"report_grid_"_s + profile)));
        KV_VERIFY_LOOK(page);

        // The summary cards of a report's card view.
        QWidget cards;
        cards.resize(900, 300);
        applyProfileLook(&cards);
        auto *tiles = new QGridLayout(&cards);
        const QList<std::pair<Tr, qint64>> figures = {
            {{u"فرۆش"_s, u"فروش"_s, u"Sell"_s}, 12},
            {{u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}, 9},
            {{u"پێدان"_s, u"پرداخت"_s, u"pay"_s}, 0}};
        // The index is both the grid column and the divisor, so the amounts are 2500000, 1250000
        // and about 833333.33. The last has a fraction for formatAmount to deal with, and its
        // count of 0 shows how an empty figure looks.
        int i = 0;
        for (const auto &[caption, count] : figures) {
            // Both kinds of tile get the same figures, one kind above the other, so that they can
            // be compared in one picture.
            tiles->addWidget(new ReportSummaryTile({formatAmount(2500000.0 / (i + 1)), caption.str(), count}), 0, i);
            tiles->addWidget(new SummaryTile({formatAmount(2500000.0 / (i + 1)), caption.str(), count, QColor(u"#1565c0"_s)}), 1, i);
            ++i;
        }
        cards.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cards));
        QVERIFY(cards.grab().save(test::screenshotPath(u"report_cards_"_s + profile)));
        KV_VERIFY_LOOK(&cards);

        // The filter form in its dialog.
        auto *form = new ReportView({.filter = &filter});
        // The task is kept and not waited for yet: it finishes only when the dialog closes, and
        // the dialog must stay open for its picture.
        auto answer = showFilterDialog(&window, form, FilterBoxKind::Responsive);
        QTRY_VERIFY(form->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        QVERIFY(form->window()->grab().save(test::screenshotPath(u"report_filter_form_"_s + profile)));
        KV_VERIFY_LOOK(form->window());
        // Escape has to come before the wait below, which would otherwise run without end. A
        // dismissed dialog answers false.
        QTest::keyClick(form->window(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(answer)), false);

        // The kind panel with a group chosen: both rows of chips.
        TransTypeSelection kinds;
        TransListFilter lines;
        TransTypeFilterPanel panel(&kinds, &lines);
        panel.resize(900, 160);
        applyProfileLook(&panel);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The group is chosen before the kind, since the second row of chips goes with a chosen
        // group.
        QTest::mouseClick(panel.groupChip(MainFilterType::FACTORS), Qt::LeftButton);
        QTest::mouseClick(panel.typeChip(SubFilterType::Sell), Qt::LeftButton);
        QVERIFY(panel.grab().save(test::screenshotPath(u"report_kind_panel_"_s + profile)));
        KV_VERIFY_LOOK(&panel);

        // The grid in its dark colours.
        settingValues().darkMode = true;
        QWidget dark;
        dark.resize(1000, 460);
        applyProfileLook(&dark);
        auto *darkColumn = new QVBoxLayout(&dark);
        // This page has no header and no title, so the picture is of the grid's own colours.
        auto *darkPage = new PagedGridView(
            {.reportKey = u"OrderItemReport"_s, .columns = columns(), .fetch = fetcher()}, &dark);
        darkColumn->addWidget(darkPage);
        dark.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dark));
        QTRY_COMPARE(darkPage->grid()->model()->rowCount(), 9);
        QVERIFY(dark.grab().save(test::screenshotPath(u"report_grid_dark_"_s + profile)));
        KV_VERIFY_LOOK(darkPage);
        // The setting outlives this run, and the next profile would otherwise have its first
        // pictures in dark colours.
        settingValues().darkMode = false;
    }
};

QTEST_MAIN(TestReportScreenshots)
#include "test_report_screenshots.moc"
