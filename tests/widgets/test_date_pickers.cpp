/*
 * Qt Test cases for the Jalali month grid, the picker dialog built around it, and the function
 * that picks a date for a calendar header. The grid tests drive the widget directly and read the
 * result back from its day buttons. The dialog tests click and type as a user would, then compare
 * the header, the entry field and the picked date. The header function returns its result only
 * after its dialog has closed, so each handler for that dialog is installed before the call.
 */
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "modal_dialog_support.h"
#include "widgets/date_pickers.h"
#include "widgets/jalali_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::onNextDialog;

// Lets YearMonthDay travel in a QVariant, which is how a test data column stores its values.
Q_DECLARE_METATYPE(kv::YearMonthDay)

namespace {

// Types text through key events; QTest::keyClicks takes Latin-1 only.
void typeText(QWidget *widget, const QString &text)
{
    // Works one UTF-16 unit at a time, which is enough for the digits used here because each of
    // them is a single unit.
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // These characters have no key code of their own, so the event's text carries the
        // character and a line edit inserts that text.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Gives the logical column in the layout, counted from 0, so mirroring for right-to-left does not
// change the result. The day must be one that the grid shows.
int columnOf(JalaliMonthGrid &grid, int day)
{
    auto *layout = grid.findChild<QGridLayout *>();
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    layout->getItemPosition(layout->indexOf(grid.dayButton(day)), &row, &column, &rowSpan,
                            &columnSpan);
    return column;
}

// Counts upwards until dayButton() returns null, so it relies on the grid having no button past
// the month's last day: in a 30-day month dayButton(31) ends the loop at 30.
int daysShown(JalaliMonthGrid &grid)
{
    int days = 0;
    while (grid.dayButton(days + 1))
        ++days;
    return days;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the slot of
// the same name then runs once per row.
class TestDatePickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthGrid_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("firstColumn");
        // 1403/1/1 was a Wednesday: the fifth column counting from Saturday.
        QTest::newRow("1403/1") << 1403 << 1 << 31 << 4;
        QTest::newRow("1403/12 leap") << 1403 << 12 << 30 << 4;
        QTest::newRow("1402/12") << 1402 << 12 << 29 << 3;
        // 1402/7/1 was 2023-09-23, a Saturday. Qt numbers it 6, and (6 + 1) % 7 = 0 is the first
        // column; the last row uses the same formula.
        QTest::newRow("1402/7") << 1402 << 7 << 30 << 0;
        // Past 1436 the grid follows our arithmetic, not the platform's Jalali calendar.
        QTest::newRow("1436/12 leap")
            << 1436 << 12 << 30 << (jalaliToQDate(1436, 12, 1).dayOfWeek() + 1) % 7;
    }
    void monthGrid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QFETCH(int, firstColumn);
        JalaliMonthGrid grid;
        // Wide enough to hold every row's month, so the selection below is not clamped and the
        // grid shows the month under test.
        grid.setBounds({1300, 1, 1}, {1450, 12, 29});
        grid.setSelected({year, month, 1});
        QCOMPARE(daysShown(grid), days);
        QCOMPARE(columnOf(grid, 1), firstColumn);
        QCOMPARE(grid.dayButton(1)->text(), u"۱"_s);
        QVERIFY(grid.dayButton(1)->isChecked());
    }

    void boundsLimitTheGrid()
    {
        JalaliMonthGrid grid;
        grid.setBounds({1385, 8, 1}, {1450, 9, 1});
        // A day before the lower bound is moved to the bound itself, which also decides the month
        // shown.
        grid.setSelected({1380, 1, 1});
        QCOMPARE(grid.selected(), (YearMonthDay {1385, 8, 1}));
        QCOMPARE(grid.shownMonth(), 8);
        QVERIFY(!grid.findChild<QToolButton *>(u"previousMonth"_s)->isEnabled());
        // 1450/9/20 lies past the upper bound and becomes 1450/9/1. The month keeps its later days
        // as buttons, but they are disabled.
        grid.setSelected({1450, 9, 20});
        QCOMPARE(grid.selected(), (YearMonthDay {1450, 9, 1}));
        QVERIFY(grid.dayButton(1)->isEnabled());
        QVERIFY(!grid.dayButton(2)->isEnabled());
        QVERIFY(!grid.findChild<QToolButton *>(u"nextMonth"_s)->isEnabled());
        grid.showPreviousMonth();
        QCOMPARE(grid.shownMonth(), 8);
        QCOMPARE(grid.shownYear(), 1450);
        // Stepping on from month 12 must carry into the next year: 1449/12 becomes 1450/1.
        grid.showMonth(1449, 12);
        grid.showNextMonth();
        QCOMPARE(grid.shownYear(), 1450);
        QCOMPARE(grid.shownMonth(), 1);
    }

    void dialogPicksADay()
    {
        JalaliPickerDialog dialog;
        dialog.setOptions({.initial = {1402, 7, 5},
                                   .first = {1360, 1, 1},
                                   .last = {1450, 1, 1},
                                   .entryMode = JalaliEntryMode::calendar});
        QCOMPARE(dialog.findChild<QLabel *>(u"header"_s)->text(), u"۵ مهر ۱۴۰۲"_s);
        // The header follows the click at once, before the dialog is accepted.
        QTest::mouseClick(dialog.grid()->dayButton(12), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QLabel *>(u"header"_s)->text(), u"۱۲ مهر ۱۴۰۲"_s);
        dialog.accept();
        QCOMPARE(dialog.pickedDate(), (YearMonthDay {1402, 7, 12}));
    }

    void typedEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Compared only in accepted rows; the refused ones carry an empty value.
        QTest::addColumn<YearMonthDay>("date");
        QTest::newRow("day/month/year") << u"05/07/1402"_s << true << YearMonthDay {1402, 7, 5};
        QTest::newRow("persian digits") << u"۳۰/۱۲/۱۴۰۳"_s << true << YearMonthDay {1403, 12, 30};
        QTest::newRow("arabic-indic digits") << u"٣٠/١٢/١٤٠٣"_s << true << YearMonthDay {1403, 12, 30};
        // 1402 is a common year whose month 12 has 29 days, so day 30 does not exist, while the
        // same day in leap 1403 above is valid.
        QTest::newRow("not a leap year") << u"30/12/1402"_s << false << YearMonthDay {};
        QTest::newRow("before the first date") << u"01/01/1359"_s << false << YearMonthDay {};
        QTest::newRow("year first") << u"1402/07/05"_s << false << YearMonthDay {};
    }
    void typedEntry()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(YearMonthDay, date);
        JalaliPickerDialog dialog;
        dialog.setOptions({.initial = {1402, 7, 5},
                                   .first = {1360, 1, 1},
                                   .last = {1450, 1, 1},
                                   .entryMode = JalaliEntryMode::calendar});
        dialog.show();
        // The dialog opens on the calendar, and this button switches it to the text field, which
        // starts out filled with the initial date.
        QTest::mouseClick(dialog.findChild<QToolButton *>(u"entryMode"_s), Qt::LeftButton);
        QVERIFY(dialog.isTypedEntryShown());
        QCOMPARE(dialog.entry()->text(), u"۰۵/۰۷/۱۴۰۲"_s);
        QCOMPARE(dialog.entry()->placeholderText(), u"##/##/####"_s);
        // Without this the typed text would be added to the date already in the field.
        dialog.entry()->clear();
        typeText(dialog.entry(), typed);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        // Accepting hides the dialog, while a refused entry leaves it open with the error text so
        // that the user can correct it.
        QCOMPARE(dialog.isVisible(), !accepted);
        if (accepted)
            QCOMPARE(*dialog.pickedDate(), date);
        else
            QCOMPARE(dialog.findChild<QLabel *>(u"typedError"_s)->text(), u"مقدار نامعتبر"_s);
    }

    void calendarOnlyHasNoTypedEntry()
    {
        JalaliPickerDialog dialog;
        dialog.setOptions({.initial = {1402, 7, 5},
                                   .first = {1385, 8, 1},
                                   .last = {1450, 9, 1},
                                   .entryMode = JalaliEntryMode::calendarOnly});
        // A child of a hidden dialog is never visible, so the check on the button means something
        // only once the dialog is shown.
        dialog.show();
        QVERIFY(!dialog.findChild<QToolButton *>(u"entryMode"_s)->isVisible());
        // The mode also holds against a call from code, not just by hiding the button.
        dialog.showTypedEntry(true);
        QVERIFY(!dialog.isTypedEntryShown());
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
    }

    void calendarHeader()
    {
        // The month view opens on day 1 of its Jalali month unless it shows today.
        onNextDialog([](QDialog *dialog) {
            auto *picker = qobject_cast<JalaliPickerDialog *>(dialog);
            QVERIFY(picker);
            QCOMPARE(picker->grid()->selected(), (YearMonthDay {1402, 7, 1}));
            // Bounded to the view's span: nothing beyond it is offered.
            QCOMPARE(picker->options().first, (YearMonthDay {1378, 10, 11}));
            QCOMPARE(picker->options().last, (YearMonthDay {1428, 10, 12}));
            QVERIFY(!picker->findChild<QToolButton *>(u"entryMode"_s)->isVisible());
            // Day 3 of 1402/7 is 2023-09-25. The result below is at midnight, so the 8 o'clock
            // passed in is not carried over.
            QTest::mouseClick(picker->grid()->dayButton(3), Qt::LeftButton);
            picker->accept();
        });
        auto picked
            = pickCalendarHeaderDate(nullptr, CalendarHeaderView::month, DateTime(2023, 9, 27, 8),
                                     QDate(2000, 1, 1), QDate(2050, 1, 1), true);
        QVERIFY(picked);
        QCOMPARE(*picked, DateTime(2023, 9, 25));

        // The day view opens on the very day passed in, 2023-09-27 or 1402/7/5, and rejecting the
        // dialog yields an empty result.
        onNextDialog([](QDialog *dialog) {
            auto *picker = qobject_cast<JalaliPickerDialog *>(dialog);
            QCOMPARE(picker->grid()->selected(), (YearMonthDay {1402, 7, 5}));
            picker->reject();
        });
        QVERIFY(!pickCalendarHeaderDate(nullptr, CalendarHeaderView::day, DateTime(2023, 9, 27),
                                        QDate(2000, 1, 1), QDate(2050, 1, 1), true));

        // With the last argument false the dialog holds a Gregorian QCalendarWidget with the same
        // kind of bounds.
        onNextDialog([](QDialog *dialog) {
            auto *calendar = dialog->findChild<QCalendarWidget *>();
            QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
            QCOMPARE(calendar->selectedDate(), QDate(2023, 9, 27));
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
        });
        picked = pickCalendarHeaderDate(nullptr, CalendarHeaderView::week, DateTime(2023, 9, 27, 8),
                                        QDate(2020, 1, 1), QDate(2030, 1, 1), false);
        QCOMPARE(*picked, DateTime(2023, 9, 27));
    }
};

// Provides main() with a QApplication, which widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDatePickers)
#include "test_date_pickers.moc"
