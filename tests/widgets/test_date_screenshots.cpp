// The date fields, the Jalali picker and the standard pickers under the Persian and the Kurdish profile, in the
// application's own theme: they read right to left, the typed date stays left to right, the
// Kurdish ones show no Persian text, and their PNGs are kept for a look.
#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/date_field.h"
#include "widgets/date_pickers.h"
#include "widgets/jalali_picker.h"
#include "widgets/widget_style.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

using kv::test::screenshotPath;

class TestDateScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void fields()
    {
        QFETCH(QString, profile);
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        kv::test::applyApplicationLook();
        QWidget window;
        window.resize(700, 260);
        applyProfileLook(&window);
        auto *column = new QVBoxLayout(&window);
        auto *masked = new MaskedDateField(&window);
        masked->setLabel(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str());
        masked->setValue(DateTime(2025, 3, 19, 0, 0, 0, 0, 0));
        column->addWidget(masked);
        DateTimePickerConfig dateConfig;
        dateConfig.initialValue = DateTime(2025, 3, 19, 9, 30, 0, 0, 0);
        auto *datePicker = new DateTimePickerField(&window);
        datePicker->setConfig(dateConfig);
        column->addWidget(datePicker);
        DateTimePickerConfig timeConfig = dateConfig;
        timeConfig.mode = DateTimeSelectionType::time;
        auto *timePicker = new DateTimePickerField(&window);
        timePicker->setConfig(timeConfig);
        column->addWidget(timePicker);
        column->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A narrow window stacks the label over the picker box once the field is shown.
        QTRY_VERIFY(masked->height() >= masked->minimumSizeHint().height());
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        if (masked->isJalali()) {
            // 19 March 2025 is the last day of the leap year 1403.
            QCOMPARE(masked->entry()->text(), u"۱۴۰۳/۱۲/۲۹"_s);
            QCOMPARE(masked->entry()->layoutDirection(), Qt::LeftToRight);
            // Label, entry and calendar button run from the right.
            QVERIFY(masked->calendarButton()->mapTo(&window, QPoint()).x()
                    < masked->entry()->mapTo(&window, QPoint()).x());
        }
        if (profile == u"en"_s) {
            const QStringList persian = kv::test::persianTextsShown(&window);
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u", "_s)));
        }
        // Every date and time shows the profile's digits, none Latin.
        for (const QLineEdit *entry : window.findChildren<QLineEdit *>()) {
            QVERIFY(!entry->text().isEmpty());
            QVERIFY2(!entry->text().contains(QRegularExpression(u"[0-9]"_s)),
                     qPrintable(entry->text()));
        }
        QVERIFY(window.grab().save(screenshotPath(u"date_fields_"_s + profile)));
        KV_VERIFY_LOOK(&window);
    }

    // The standard date and time pickers count in the profile's digits.
    void standardPickers_data() { fields_data(); }
    void standardPickers()
    {
        QFETCH(QString, profile);
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        kv::test::applyApplicationLook();
        GregorianDateDialog date;
        date.setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
        date.setSelectedDate(QDate(2025, 3, 19));
        date.show();
        QVERIFY(QTest::qWaitForWindowExposed(&date));
        QCOMPARE(date.calendar()->locale().zeroDigit(), currentProfile().digits.value(0));
        // The weekend is the profile's: Friday in Persian, Friday and Saturday in Kurdish, in
        // the theme's colour.
        const QCalendarWidget *calendar = date.calendar();
        const auto marked = [calendar](Qt::DayOfWeek day) {
            return calendar->weekdayTextFormat(day).foreground().color() == colourRoles().negative;
        };
        QVERIFY(marked(Qt::Friday));
        QCOMPARE(marked(Qt::Saturday), profile == u"en"_s);
        QVERIFY(!marked(Qt::Sunday));
        QVERIFY(!marked(Qt::Thursday));
        QVERIFY(date.grab().save(screenshotPath(u"date_picker_"_s + profile)));
        KV_VERIFY_LOOK(&date);
        TimeOfDayDialog time;
        time.setSelectedTime(QTime(9, 5));
        time.show();
        QVERIFY(QTest::qWaitForWindowExposed(&time));
        QVERIFY2(!time.editor()->text().contains(QRegularExpression(u"[0-9]"_s)),
                 qPrintable(time.editor()->text()));
        QVERIFY(time.grab().save(screenshotPath(u"time_picker_"_s + profile)));
        KV_VERIFY_LOOK(&time);
    }

    void picker_data() { fields_data(); }
    void picker()
    {
        QFETCH(QString, profile);
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        kv::test::applyApplicationLook();
        JalaliPickerDialog dialog;
        dialog.setOptions({{1403, 12, 20}, {1300, 1, 1}, {1450, 12, 29}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
        JalaliMonthGrid *grid = dialog.grid();
        QCOMPARE(grid->shownYear(), 1403);
        QCOMPARE(grid->shownMonth(), 12);
        // A leap Esfand has its 30th day; weeks run from Saturday on the right.
        QVERIFY(grid->dayButton(30));
        QVERIFY(grid->dayButton(30)->isVisible());
        QVERIFY(grid->dayButton(1)->mapTo(grid, QPoint()).x()
                > grid->dayButton(2)->mapTo(grid, QPoint()).x());
        if (profile == u"en"_s) {
            const QStringList persian = kv::test::persianTextsShown(&dialog);
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u", "_s)));
        }
        QVERIFY(dialog.grab().save(screenshotPath(u"jalali_picker_"_s + profile)));
        KV_VERIFY_LOOK(&dialog);
    }
};

QTEST_MAIN(TestDateScreenshots)
#include "test_date_screenshots.moc"
