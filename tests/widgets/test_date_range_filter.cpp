/*
 * Qt Test cases for the date range filter, from the plain functions that compute its bounds and
 * button texts up to the widget and the field that wraps it. The function tests use fixed dates,
 * while several widget tests work out their expected values from the current date. The widget
 * tests set a range, attach a signal spy, then click chips, buttons and drop-downs and check both
 * the filter's state and the start, end and type it reports. Language profile, texts and layout
 * direction are application-wide, so they are set again before each test or restored after it.
 * Clicks that open a picker need their dialog handler installed first.
 */
#include "../support/test_paths.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "modal_dialog_support.h"
#include "widgets/date_range_filter.h"
#include "widgets/jalali_picker.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::onNextDialog;

// Needed for DateTime as a test data column and for reading it back from the QVariants in which
// QSignalSpy keeps signal arguments.
Q_DECLARE_METATYPE(kv::DateTime)

namespace kv {
// QCOMPARE finds this overload through the namespace of DateTime and prints the ISO text when a
// comparison fails. The returned string is newly allocated and QCOMPARE frees it, so it must not
// point to static or shared memory.
char *toString(const DateTime &d)
{
    return QTest::toString(d.toIso());
}
} // namespace kv

namespace {

// Where a piece of a button's text is drawn in a paragraph of the given direction: the x of
// a cursor inside the piece, clear of the edges it shares with other runs.
qreal drawnX(const QToolButton *button, const QString &piece, Qt::LayoutDirection direction)
{
    const QString text = button->text();
    const int at = int(text.indexOf(piece));
    // QVERIFY cannot be used here, since it leaves the function with a plain return and this one
    // has to return a value.
    if (at < 0)
        qFatal("\"%s\" is not in \"%s\"", qPrintable(piece), qPrintable(text));
    QTextLayout layout(text, button->font());
    QTextOption option;
    // The base direction decides how runs are ordered, so the caller passes it instead of leaving
    // it to be guessed from the text.
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // One character into the piece: a year found at index 2, after two control characters, gives
    // cursor 3, between its first and second digits. A cursor on the edge between two runs could
    // belong to either side. Pieces therefore need at least two characters.
    return line.cursorToX(at + 1);
}

// Picks a day of the month the Jalali picker shows.
void pickJalaliDay(int day)
{
    // Only installs the handler, so call it before the click that opens the picker. The day is
    // captured by value because the handler runs after this function has returned.
    onNextDialog([day](QDialog *dialog) {
        auto *picker = qobject_cast<JalaliPickerDialog *>(dialog);
        QVERIFY(picker);
        QTest::mouseClick(picker->grid()->dayButton(day), Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
    });
}

DateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0, int us = 0)
{
    return DateTime(y, m, d, h, min, s, ms, us);
}

} // namespace

class TestDateRangeFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. Some tests switch to the other profile and its
    // texts, and without this reset the next test would start with them.
    void init()
    {
        selectLanguageProfile(u"fa"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }

    // In the week and month rows, today supplies only the year, read in the calendar that the
    // jalali column selects. The enum travels as an int and is cast back in the test.
    void bounds_data()
    {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("week");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DateTime>("start");
        QTest::addColumn<DateTime>("end");
        const auto week = int(DateRangeType::week);
        const auto month = int(DateRangeType::month);
        QTest::newRow("all") << false << int(DateRangeType::all) << 1 << 1 << QDate(2024, 5, 10)
                             << at(2000, 1, 1) << at(2100, 12, 31, 23, 59, 59);
        // Weeks are blocks of seven days counted from the first of the month, so week 1 covers
        // days 1 to 7 whatever weekday the month begins on.
        QTest::newRow("week 1") << false << week << 5 << 1 << QDate(2024, 5, 10) << at(2024, 5, 1)
                                << at(2024, 5, 7, 23, 59, 59);
        // Week 5 starts on day 1 + 4 * 7 = 29 and always lasts seven days: 29 January plus 6 days
        // is 4 February.
        QTest::newRow("week 5 runs into the next month")
            << false << week << 1 << 5 << QDate(2024, 5, 10) << at(2024, 1, 29)
            << at(2024, 2, 4, 23, 59, 59);
        // 1402/12 has 29 days, so its fifth week starts on the last day of the year, 2024-03-19,
        // and runs into 1403.
        QTest::newRow("jalali week 5 of the last month")
            << true << week << 12 << 5 << QDate(2023, 6, 1) << at(2024, 3, 19)
            << at(2024, 3, 25, 23, 59, 59);
        // A month ends on its last microsecond, unlike a week, which ends on the whole second.
        QTest::newRow("gregorian february of a leap year")
            << false << month << 2 << 1 << QDate(2024, 7, 1) << at(2024, 2, 1)
            << at(2024, 2, 29, 23, 59, 59, 999, 999);
        // 1403/12/1 is 2025-02-19, and the leap year's 30 days end the month on 2025-03-20. The
        // next row has only 29 days.
        QTest::newRow("jalali month 12 of leap 1403")
            << true << month << 12 << 1 << QDate(2024, 6, 1) << at(2025, 2, 19)
            << at(2025, 3, 20, 23, 59, 59, 999, 999);
        QTest::newRow("jalali month 12 of common 1402")
            << true << month << 12 << 1 << QDate(2023, 6, 1) << at(2024, 2, 20)
            << at(2024, 3, 19, 23, 59, 59, 999, 999);
        // Months 1 to 6 have 31 days and months 7 to 11 have 30. This row and the next check both
        // sides of that change.
        QTest::newRow("jalali month 6 ends on 31")
            << true << month << 6 << 1 << QDate(2024, 6, 1) << at(2024, 8, 22)
            << at(2024, 9, 21, 23, 59, 59, 999, 999);
        QTest::newRow("jalali month 7 ends on 30")
            << true << month << 7 << 1 << QDate(2024, 6, 1) << at(2024, 9, 22)
            << at(2024, 10, 21, 23, 59, 59, 999, 999);
    }
    void bounds()
    {
        QFETCH(bool, jalali);
        QFETCH(int, type);
        QFETCH(int, month);
        QFETCH(int, week);
        QFETCH(QDate, today);
        QFETCH(DateTime, start);
        QFETCH(DateTime, end);
        DateRangeFilterState state;
        state.type = DateRangeType(type);
        state.month = month;
        state.week = week;
        const auto report = computeDateRangeBounds(state, jalali, today);
        QVERIFY(report);
        QCOMPARE(report->start, start);
        QCOMPARE(report->end, end);
        QCOMPARE(int(report->type), type);
    }

    void dayAndRangeBounds()
    {
        DateRangeFilterState state;
        state.type = DateRangeType::day;
        // The time of day is dropped: 14:30:12 still gives a start at midnight.
        state.dayDate = at(2024, 3, 5, 14, 30, 12, 5);
        auto report = computeDateRangeBounds(state, true, QDate(2024, 3, 5));
        // A day ends on the second, without a fraction.
        QCOMPARE(report->start, at(2024, 3, 5));
        QCOMPARE(report->end, at(2024, 3, 5, 23, 59, 59));

        state.type = DateRangeType::range;
        state.rangeFrom = at(2024, 3, 1, 9);
        // A range with only one end set has no bounds, so nothing is returned until both are
        // there.
        QVERIFY(!computeDateRangeBounds(state, true, QDate(2024, 3, 5)));
        state.rangeTo = at(2024, 3, 9, 9);
        report = computeDateRangeBounds(state, true, QDate(2024, 3, 5));
        // The 9 o'clock on both ends is ignored, and the range covers the first and the last day
        // in full.
        QCOMPARE(report->start, at(2024, 3, 1));
        QCOMPARE(report->end, at(2024, 3, 9, 23, 59, 59));
    }

    // The week number is (day - 1) / 7 + 1 in whole numbers, so day 7 is in week 1, day 8 in week
    // 2, and days 29 to 31 in week 5. The calendar flag matters because the same date has another
    // day number: 31 May is day 31, but day 11 of the Jalali month, which is week 2.
    void weeksAndMonths()
    {
        QCOMPARE(weekOfMonth(QDate(2024, 5, 1), false), 1);
        QCOMPARE(weekOfMonth(QDate(2024, 5, 7), false), 1);
        QCOMPARE(weekOfMonth(QDate(2024, 5, 8), false), 2);
        QCOMPARE(weekOfMonth(QDate(2024, 5, 29), false), 5);
        QCOMPARE(weekOfMonth(QDate(2024, 5, 31), false), 5);
        // 2024-05-31 is 1403/3/11 in the Jalali calendar.
        QCOMPARE(weekOfMonth(QDate(2024, 5, 31), true), 2);
        QCOMPARE(monthOf(QDate(2024, 5, 31), true), 3);
        QCOMPARE(monthOf(QDate(2024, 5, 31), false), 5);
    }

    // The escapes are Unicode direction isolates. The outer pair, U+2066 to U+2069, holds the
    // whole date left to right, and the inner pairs keep the year, month and day from reordering
    // each other. The month uses U+2068, which takes its direction from the text, because the name
    // may be in Latin or Arabic script.
    void buttonTexts()
    {
        // In the profile's digits.
        QCOMPARE(dateButtonText(at(2023, 9, 27), true),
                 u"\u2066\u2066۱۴۰۲\u2069/\u2068مهر\u2069/\u2066۰۵\u2069\u2069"_s);
        QCOMPARE(dateButtonText(at(2023, 9, 7), false),
                 u"\u2066\u2066۲۰۲۳\u2069/\u2068September\u2069/\u2066۰۷\u2069\u2069"_s);
        // The Kurdish edition names the month in Kurdish.
        QVERIFY(selectLanguageProfile(u"en"_s));
        // Digits come with the profile and names with the texts, so both are switched before the
        // comparisons.
        QVERIFY(loadLocalizedTexts(u"en"_s));
        QCOMPARE(dateButtonText(at(2023, 9, 7), false),
                 u"\u2066\u2066٢٠٢٣\u2069/\u2068ئەیلوول\u2069/\u2066٠٧\u2069\u2069"_s);
        QCOMPARE(dateButtonText(at(2026, 12, 19), false),
                 u"\u2066\u2066٢٠٢٦\u2069/\u2068کانوونی یەکەم\u2069/\u2066١٩\u2069\u2069"_s);
        // Without a date the button shows a word from the current texts, here the Kurdish one.
        QCOMPARE(dateButtonText(std::nullopt, true), u"بەروار"_s);
    }

    void openingReportsNothing()
    {
        DateRangeFilter filter;
        // 2023-09-27 is 1402/7/5, so the start date alone gives month 7 and week 1. The spy is
        // attached afterwards, so the count covers only what showing the widget causes.
        filter.setRange(at(2023, 9, 27), std::nullopt, DateRangeType::month);
        QVERIFY(filter.isJalali());
        QCOMPARE(filter.state().month, 7);
        QCOMPARE(filter.state().week, 1);
        QCOMPARE(filter.state().dayDate, at(2023, 9, 27));
        QSignalSpy spy(&filter, &DateRangeFilter::changed);
        filter.show();
        // Lets pending events run first, so that a report sent late would still be counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        // The selected chip shows its inputs; the others do not.
        QVERIFY(filter.monthBox(DateRangeType::month)->isVisible());
        QVERIFY(!filter.weekBox()->isVisible());
        QCOMPARE(filter.monthBox(DateRangeType::month)->currentText(), u"مهر"_s);
    }

    void chipsReport()
    {
        DateRangeFilter filter;
        filter.setRange(std::nullopt, std::nullopt, DateRangeType::month);
        filter.show();
        QSignalSpy spy(&filter, &DateRangeFilter::changed);
        // The chip of the current mode does nothing.
        QTest::mouseClick(filter.chip(DateRangeType::month), Qt::LeftButton);
        QCOMPARE(spy.count(), 0);

        QTest::mouseClick(filter.chip(DateRangeType::all), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The signal's arguments are start, end and type, in that order.
        QCOMPARE(spy.at(0).at(0).value<DateTime>(), at(2000, 1, 1));
        QCOMPARE(spy.at(0).at(1).value<DateTime>(), at(2100, 12, 31, 23, 59, 59));
        QCOMPARE(spy.at(0).at(2).value<DateRangeType>(), DateRangeType::all);

        QTest::mouseClick(filter.chip(DateRangeType::week), Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        // No start date was given, so the week comes from the current date, and the expected
        // bounds are computed from the filter's own state.
        QCOMPARE(filter.state().week, weekOfMonth(QDate::currentDate(), true));
        const auto expected = computeDateRangeBounds(filter.state(), true, QDate::currentDate());
        QCOMPARE(spy.at(1).at(0).value<DateTime>(), expected->start);
        QCOMPARE(spy.at(1).at(1).value<DateTime>(), expected->end);

        // A week chosen with the keyboard in its drop-down.
        QComboBox *weeks = filter.weekBox();
        weeks->setFocus();
        // Home picks the first entry. In the first seven days of a month week 1 is already
        // selected, so the checks look at the last report and do not count a new one.
        QTest::keyClick(weeks, Qt::Key_Home);
        QCOMPARE(filter.state().week, 1);
        QCOMPARE(weeks->currentText(), u"هفته ۱"_s);
        QCOMPARE(spy.last().at(2).value<DateRangeType>(), DateRangeType::week);

        QTest::mouseClick(filter.chip(DateRangeType::day), Qt::LeftButton);
        QCOMPARE(spy.last().at(0).value<DateTime>().date(), QDate::currentDate());
        // 86,399 seconds after midnight is 23:59:59, in microseconds.
        QCOMPARE(spy.last().at(1).value<DateTime>().usecOfDay(), 86'399'000'000LL);
    }

    void monthChoice()
    {
        DateRangeFilter filter;
        filter.setRange(at(2023, 9, 27), std::nullopt, DateRangeType::month);
        filter.show();
        QSignalSpy spy(&filter, &DateRangeFilter::changed);
        QComboBox *months = filter.monthBox(DateRangeType::month);
        months->setFocus();
        // End picks the last entry, month 12, and the change must be reported exactly once.
        QTest::keyClick(months, Qt::Key_End);
        QCOMPARE(filter.state().month, 12);
        QCOMPARE(spy.count(), 1);
        // The reported month lies in the current Jalali year, not in the year of the date given to
        // setRange().
        const int jy = gregorianToJalali(QDate::currentDate().year(), QDate::currentDate().month(),
                                         QDate::currentDate().day())
                           .year;
        QCOMPARE(spy.at(0).at(0).value<DateTime>(), DateTime(jalaliToQDate(jy, 12, 1), 0));
        // Only the date is compared, because a month's end also carries a fraction of a second.
        QCOMPARE(spy.at(0).at(1).value<DateTime>().date(),
                 jalaliToQDate(jy, 12, isJalaliLeapYear(jy) ? 30 : 29));
    }

    void customRange()
    {
        DateRangeFilter filter;
        filter.setRange(std::nullopt, std::nullopt, DateRangeType::all);
        filter.show();
        QSignalSpy spy(&filter, &DateRangeFilter::changed);
        QTest::mouseClick(filter.chip(DateRangeType::range), Qt::LeftButton);
        QCOMPARE(spy.count(), 0); // no bounds yet
        QCOMPARE(filter.fromButton()->text(), u"تاریخ"_s);

        const QDate today = QDate::currentDate();
        const YearMonthDay j = gregorianToJalali(today.year(), today.month(), today.day());
        // With no date set yet, the picker opens on the current Jalali month. Days 10, 20 and 25
        // exist in every month, so the test does not depend on when it runs.
        pickJalaliDay(10);
        QTest::mouseClick(filter.fromButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        const DateTime tenth(jalaliToQDate(j.year, j.month, 10), 0);
        QCOMPARE(*filter.state().rangeFrom, tenth);
        QCOMPARE(*filter.state().rangeTo, tenth); // the end follows an empty end
        QCOMPARE(spy.last().at(1).value<DateTime>(), DateTime(tenth.date(), 86'399'000'000LL));

        pickJalaliDay(20);
        // The end is now after the start, so the start stays on the 10th and only the end changes.
        QTest::mouseClick(filter.toButton(), Qt::LeftButton);
        QCOMPARE(filter.state().rangeTo->date(), jalaliToQDate(j.year, j.month, 20));

        // A start after the end moves the end to it.
        pickJalaliDay(25);
        QTest::mouseClick(filter.fromButton(), Qt::LeftButton);
        // Each of the three picks is reported once, even this one, which changes both ends.
        QCOMPARE(filter.state().rangeTo->date(), jalaliToQDate(j.year, j.month, 25));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last().at(2).value<DateRangeType>(), DateRangeType::range);

        // A dismissed picker changes nothing.
        onNextDialog([](QDialog *dialog) { dialog->reject(); });
        QTest::mouseClick(filter.fromButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 3);
    }

    void gregorianEdition()
    {
        // The profile decides the calendar: the same date that gave month 7 under "fa" gives month
        // 9 here, with Kurdish names and a Gregorian picker.
        selectLanguageProfile(u"en"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Ku));
        DateRangeFilter filter;
        filter.setRange(at(2023, 9, 27), std::nullopt, DateRangeType::month);
        QVERIFY(!filter.isJalali());
        QCOMPARE(filter.state().month, 9);
        QCOMPARE(filter.monthBox(DateRangeType::month)->currentText(), u"ئەیلوول"_s);
        QCOMPARE(filter.chip(DateRangeType::all)->text(), u"هەمو"_s);
        filter.show();
        QSignalSpy spy(&filter, &DateRangeFilter::changed);
        QTest::mouseClick(filter.chip(DateRangeType::day), Qt::LeftButton);
        onNextDialog([](QDialog *dialog) {
            auto *calendar = dialog->findChild<QCalendarWidget *>();
            // Selects the day in code and leaves the OK button to confirm it.
            calendar->setSelectedDate(QDate(2024, 2, 29));
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
        });
        QTest::mouseClick(filter.dayButton(), Qt::LeftButton);
        QCOMPARE(spy.last().at(0).value<DateTime>(), at(2024, 2, 29));
        // Picking a day also updates the month in the state, here from 9 to 2.
        QCOMPARE(filter.state().month, 2);
        QCOMPARE(filter.dayButton()->text(), dateButtonText(at(2024, 2, 29), false));
        QVERIFY(filter.dayButton()->text().contains(u"٢٠٢٤"_s));
    }

    // A date reads year, month, day from left to right as a whole, also in a right-to-left
    // form, and a range reads from its start, on the right, to its end.
    void datesInRightToLeftForms_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("from"); // year, month, day as the button shows them
        // Both rows show the same start date: 2024-02-19 is 1402/11/30.
        QTest::newRow("persian") << u"fa"_s << QStringList {u"۱۴۰۲"_s, u"بهمن"_s, u"۳۰"_s};
        QTest::newRow("kurdish") << u"en"_s << QStringList {u"٢٠٢٤"_s, u"شوبات"_s, u"١٩"_s};
    }
    void datesInRightToLeftForms()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, from);
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        // As start-up sets it: the painters of the buttons take their direction from here.
        QApplication::setLayoutDirection(currentProfile().textDirection);
        // The layout direction belongs to the whole application. The guard puts it back even when
        // a failed check leaves the test early.
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        QWidget window;
        window.resize(760, 120);
        applyProfileLook(&window);
        // The window owns the filter through its parent and deletes it at the end of the test.
        auto *filter = new DateRangeFilter(&window);
        filter->setRange(at(2024, 2, 19), at(2024, 3, 19), DateRangeType::range);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(filter);
        column->addStretch();
        window.show();
        // Positions and the screenshot below depend on a window that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(filter->layoutDirection(), Qt::RightToLeft);

        QToolButton *start = filter->fromButton();
        QCOMPARE(start->text(), u"\u2066\u2066%1\u2069/\u2068%2\u2069/\u2066%3\u2069\u2069"_s.arg(
                                    from[0], from[1], from[2]));
        // The order has to come from the isolates in the text, so it must hold for both base
        // directions: year leftmost, then month, then day.
        for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            QVERIFY(drawnX(start, from[0], direction) < drawnX(start, from[1], direction));
            QVERIFY(drawnX(start, from[1], direction) < drawnX(start, from[2], direction));
        }
        // Both positions are mapped to the window so that they can be compared whatever widgets
        // the buttons sit in. A larger x is further right, so the start comes first for a
        // right-to-left reader.
        QVERIFY(start->mapTo(&window, QPoint()).x()
                > filter->toButton()->mapTo(&window, QPoint()).x());

        const QString dir = kv::test::binaryDir() + u"/screenshots"_s;
        QVERIFY(QDir().mkpath(dir));
        // The profile is part of the name, so the two rows write separate images, such as
        // date_range_fa.png.
        QVERIFY(window.grab().save(dir + u"/date_range_"_s + profile + u".png"_s));
    }

    void fieldReportsWithType()
    {
        DateRangeField field;
        field.setRange(std::nullopt, std::nullopt, DateRangeType::month);
        field.setHeaderShown(true);
        QCOMPARE(field.titleLabel()->text(), u"بازه"_s);
        field.show();
        QSignalSpy spy(&field, &DateRangeField::changed);
        // The click lands on the inner filter, and the field passes the change on once through its
        // own signal and takes over the new type.
        QTest::mouseClick(field.filter()->chip(DateRangeType::all), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(field.type(), DateRangeType::all);
        DateRangeField titled;
        titled.setTitle(u"تاریخ سند"_s);
        QCOMPARE(titled.titleLabel()->text(), u"تاریخ سند"_s);
        // Setting a title does not show the header; that takes setHeaderShown(true), as on the
        // first field.
        QVERIFY(!titled.isHeaderShown());
    }
};

// Each of these test sources builds its own program, since this macro defines main().
QTEST_MAIN(TestDateRangeFilter)
#include "test_date_range_filter.moc"
