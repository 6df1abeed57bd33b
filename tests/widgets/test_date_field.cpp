/*
 * Drives the masked date entry and the dialog-based date and time picker through real key, mouse
 * and focus events, and compares what they show, hold and report. Typed input goes through
 * typeText and is judged when focus moves to a second entry; picker input goes through a handler
 * registered with onNextDialog before the click or key that opens the dialog. Signal spies record
 * the committed values. The language profile and the current texts are state shared by the whole
 * process, and they decide calendar, digits and wording, so init() resets both before a test runs.
 */
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "modal_dialog_support.h"
#include "widgets/date_field.h"
#include "widgets/date_pickers.h"
#include "widgets/jalali_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::onNextDialog;

// Lets DateTime travel inside a QVariant, which is how the data tables store their columns and how
// the signal spies keep the arguments they recorded.
Q_DECLARE_METATYPE(kv::DateTime)

namespace kv {
// Found by argument-dependent lookup when a QCOMPARE on two DateTime values fails, so the report
// prints both as ISO text. It has to stay in the namespace of DateTime for that. The returned
// buffer is allocated and QTest frees it.
char *toString(const DateTime &d)
{
    return QTest::toString(d.toIso());
}
} // namespace kv

namespace {

// Types text through key events; QTest::keyClicks takes Latin-1 only.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        // ASCII goes through the ordinary key click. Other characters, such as Persian digits,
        // have no key code here, so the press and release carry Qt::Key_unknown and the character
        // as the event's text, which is what a line edit inserts.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Expected texts are written with Latin digits and converted here, so the same literal serves
// whichever profile is selected at the moment of the call.
QString local(const QString &latin)
{
    return toLocalDigits(currentProfile(), latin);
}

// The dialog must contain a push button with the object name "ok"; the search goes by that name,
// so the button's translated caption does not matter.
void clickOk(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
}

// A window with the field and a second entry to move the focus to.
struct Form
{
    // Takes ownership of the field by making it a child of the window, which deletes it when the
    // Form goes. The field therefore has to come from new, not from the stack.
    explicit Form(MaskedDateField *field)
    {
        auto *layout = new QVBoxLayout(&window);
        field->setParent(&window);
        layout->addWidget(field);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus changes reach the widgets only while their window is active, and the tests that
        // use this form depend on the entry gaining and losing focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit *other = nullptr;
};

} // namespace

// The private slots are run by QTest as tests, except init() and those ending in _data, which fill
// the table for the test of the same name. A test with a table runs once per row.
class TestDateField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test function and again before every data row. Tests may
    // therefore switch to the "en" profile or other texts and leave them that way without
    // affecting the next one.
    void init()
    {
        selectLanguageProfile(u"fa"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }

    void mask_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full date") << u"14020101"_s << u"1402/01/01"_s;
        QTest::newRow("year only") << u"1402"_s << u"1402"_s;
        // The slash appears only once a digit follows it: four digits stay "1402", and the fifth
        // turns them into "1402/1". Month and day are not padded while typing.
        QTest::newRow("separator as typed") << u"14021"_s << u"1402/1"_s;
        // Characters that are not digits vanish before the grouping: "14ab02x11" leaves 140211,
        // shown as "1402/11".
        QTest::newRow("letters dropped") << u"14ab02x11"_s << u"1402/11"_s;
        // Eight digits are the limit. Of 1402010199 the first eight make 1402/01/01 and the final
        // 99 is ignored.
        QTest::newRow("too long") << u"1402010199"_s << u"1402/01/01"_s;
        // Digits of the three scripts are read; the entry shows the profile's.
        QTest::newRow("persian digits") << u"۱۴۰۲۰۱۰۱"_s << u"1402/01/01"_s;
        QTest::newRow("arabic-indic digits") << u"١٤٠٢٠١٠١"_s << u"1402/01/01"_s;
        QTest::newRow("mixed scripts") << u"1402۰۱٠1"_s << u"1402/01/01"_s;
    }
    void mask()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        MaskedDateField field;
        field.show();
        field.entry()->setFocus();
        typeText(field.entry(), typed);
        // Checked twice: once in the profile's own digits, and once converted back to Latin, which
        // proves that the displayed text can be read back to the same number whatever script was
        // typed.
        QCOMPARE(field.entry()->text(), toLocalDigits(currentProfile(), shown));
        QCOMPARE(toLatinNumberText(field.entry()->text()), shown);
    }

    void typedDateOnFocusLoss_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<DateTime>("reported");
        QTest::newRow("1402/01/01") << u"14020101"_s << true << DateTime(2023, 3, 21);
        QTest::newRow("leap day 1403/12/30") << u"14031230"_s << true << DateTime(2025, 3, 20);
        // The twelfth Jalali month has a 30th day only in leap years. 1403 is one, so 1403/12/30
        // becomes 20 March 2025, while the same day in 1402 does not exist and must be refused
        // rather than rolled over into the next year.
        QTest::newRow("1402/12/30 not a leap year") << u"14021230"_s << false << DateTime();
        QTest::newRow("month 13") << u"14021301"_s << false << DateTime();
        QTest::newRow("day 0") << u"14020100"_s << false << DateTime();
        // Six digits give "1402/11", a year and a month without a day. That is accepted while
        // typing but is an error once the entry loses focus.
        QTest::newRow("partly typed") << u"140211"_s << false << DateTime();
        QTest::newRow("persian digits") << u"۱۴۰۲۰۱۰۱"_s << true << DateTime(2023, 3, 21);
        QTest::newRow("arabic-indic digits") << u"١٤٠٣١٢٣٠"_s << true << DateTime(2025, 3, 20);
    }
    void typedDateOnFocusLoss()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(DateTime, reported);
        auto *field = new MaskedDateField;
        field->setLabel(u"تاریخ"_s);
        Form form(field);
        QSignalSpy spy(field, &MaskedDateField::valueCommitted);
        field->entry()->setFocus();
        typeText(field->entry(), typed);
        QCOMPARE(spy.count(), 0); // typing alone reports nothing
        form.other->setFocus();
        // Waits for the focus to leave, because the typed date is parsed and reported at that
        // moment. A commit must then have happened exactly once, with the value at midnight.
        QTRY_VERIFY(!field->entry()->hasFocus());
        if (valid) {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).value<DateTime>(), reported);
            QCOMPARE(field->value(), reported);
            QVERIFY(field->errorText().isEmpty());
        } else {
            QCOMPARE(spy.count(), 0);
            // Invalid input emits no signal and leaves only the error text. The text stands alone,
            // without the caption set above.
            QCOMPARE(field->errorText(), u"مقدار نامعتبر"_s);
        }
    }

    // Inside a dialog the row follows the application window, as every field's layout does:
    // on a wide window the caption and the entry share one row.
    void rowFollowsTheApplicationWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("oneRow");
        // The dialog is 560 wide in both rows and only the window behind it changes, so a layout
        // that measured the dialog or the field itself would give the same answer twice and fail
        // one row.
        QTest::newRow("wide window") << 1200 << true;
        QTest::newRow("narrow window") << 900 << false;
    }
    void rowFollowsTheApplicationWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, oneRow);
        QVERIFY(selectLanguageProfile(u"en"_s));
        QWidget window;
        window.resize(windowWidth, 700);
        window.show();
        QDialog dialog(&window);
        auto *layout = new QVBoxLayout(&dialog);
        auto *field = new MaskedDateField(&dialog);
        field->setLabel(u"Date"_s);
        layout->addWidget(field);
        dialog.resize(560, 300);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Read now but checked only after the Persian profile is back, so a failing check does not
        // leave the "en" profile selected.
        const bool jalali = field->isJalali();
        QVERIFY(selectLanguageProfile(u"fa"_s));
        QVERIFY(!jalali);
        auto *caption = field->findChild<QLabel *>(u"dateLabel"_s);
        QVERIFY(caption);
        // Both centres are mapped into the field's coordinates so that they can be compared. On
        // one row they differ by less than 4 pixels, which leaves room for different heights and
        // rounding; stacked, they lie further apart.
        const int captionY = caption->mapTo(field, caption->rect().center()).y();
        const int entryY = field->entry()->mapTo(field, field->entry()->rect().center()).y();
        QCOMPARE(qAbs(captionY - entryY) < 4, oneRow);
    }

    // Passing through a field that holds a date commits nothing: the day typed at midnight
    // would drop the value's time of day.
    void untouchedFieldCommitsNothing()
    {
        auto *field = new MaskedDateField;
        field->setValue(DateTime(2023, 9, 27, 15, 0));
        Form form(field);
        QSignalSpy spy(field, &MaskedDateField::valueCommitted);
        field->entry()->setFocus();
        // Confirms that the entry really had the focus first. Without this wait, the later check
        // that the focus is gone could pass at once and the test would prove nothing.
        QTRY_VERIFY(field->entry()->hasFocus());
        form.other->setFocus();
        QTRY_VERIFY(!field->entry()->hasFocus());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(field->value(), DateTime(2023, 9, 27, 15, 0));
    }

    // The standard pickers count in the profile's digits.
    void pickersShowTheProfilesDigits_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("zero");
        // The two zeros look alike but are different characters, U+06F0 for "fa" and U+0660 for
        // "en", so a picker using the wrong script of the two is caught.
        QTest::newRow("persian") << u"fa"_s << u"۰"_s;
        QTest::newRow("kurdish") << u"en"_s << u"٠"_s;
    }
    void pickersShowTheProfilesDigits()
    {
        QFETCH(QString, profile);
        QFETCH(QString, zero);
        QVERIFY(selectLanguageProfile(profile));
        QCOMPARE(pickerLocale().zeroDigit(), zero);
        DateTimePickerConfig config;
        config.initialValue = DateTime(2024, 3, 5, 10, 0);
        DateTimePickerField field;
        field.setConfig(config);
        QCOMPARE(field.text(), local(u"05/03/2024"_s));
        // The day is 05, so the first character of the text is itself the zero digit and can be
        // compared directly.
        QVERIFY(field.text().startsWith(zero));
        field.show();
        // The handler has to be in place before the click, since the click returns only after the
        // dialog has closed. The other picker tests follow the same order.
        onNextDialog([&](QDialog *dialog) {
            auto *calendar = dialog->findChild<QCalendarWidget *>();
            QCOMPARE(calendar->locale().zeroDigit(), zero);
            dialog->reject();
        });
        QTest::mouseClick(&field, Qt::LeftButton);
    }

    void correctingClearsTheError()
    {
        auto *field = new MaskedDateField;
        Form form(field);
        field->entry()->setFocus();
        QTest::keyClicks(field->entry(), u"14021230"_s);
        form.other->setFocus();
        QTRY_COMPARE(field->errorText(), u"مقدار نامعتبر"_s);
        field->entry()->setFocus();
        QTest::keyClick(field->entry(), Qt::Key_Backspace);
        QTest::keyClicks(field->entry(), u"9"_s);
        // The entry still has the focus here, so it is the edit itself that removes the error, not
        // another check on focus loss.
        QVERIFY(field->errorText().isEmpty());
        // Empty is valid too.
        field->entry()->clear();
        QVERIFY(field->validate());
    }

    void valueTextAndHint()
    {
        MaskedDateField empty;
        QVERIFY(empty.entry()->text().isEmpty());
        // The hint is tied to the value: a field without one shows no placeholder, and a field
        // holding a date hints at today's date in the Jalali calendar, with month and day padded
        // to two digits.
        QVERIFY(empty.entry()->placeholderText().isEmpty());
        QCOMPARE(empty.name(), u"date"_s);

        MaskedDateField field;
        field.setName(u"docDate"_s);
        field.setValue(DateTime(2023, 9, 27, 15, 0));
        QCOMPARE(field.objectName(), u"docDate"_s);
        QCOMPARE(field.entry()->text(), u"۱۴۰۲/۰۷/۰۵"_s);
        const QDate today = QDate::currentDate();
        const YearMonthDay j = gregorianToJalali(today.year(), today.month(), today.day());
        QCOMPARE(toLatinNumberText(field.entry()->placeholderText()),
                 u"%1/%2/%3"_s.arg(j.year)
                     .arg(j.month, 2, 10, QChar(u'0'))
                     .arg(j.day, 2, 10, QChar(u'0')));
        // The owner's value drops what was typed.
        field.entry()->setText(u"1399/01"_s);
        // 20 March 2024 is the first day of 1403. The half-typed 1399/01 must disappear even
        // though it was never committed, and setting no value afterwards empties both the text and
        // the hint.
        field.setValue(DateTime(2024, 3, 20));
        QCOMPARE(field.entry()->text(), u"۱۴۰۳/۰۱/۰۱"_s);
        field.setValue(std::nullopt);
        QVERIFY(field.entry()->text().isEmpty());
        QVERIFY(field.entry()->placeholderText().isEmpty());
    }

    void calendarPickCarriesTheClock()
    {
        MaskedDateField field;
        field.setValue(DateTime(2023, 9, 27));
        field.show();
        QSignalSpy spy(&field, &MaskedDateField::valueCommitted);
        onNextDialog([](QDialog *dialog) {
            auto *picker = qobject_cast<JalaliPickerDialog *>(dialog);
            QVERIFY(picker);
            // 27 September 2023 is 1402/07/05, so the picker opens on the field's current value.
            // Clicking day 9 moves four days on, to 1 October 2023.
            QCOMPARE(picker->grid()->selected(), (YearMonthDay {1402, 7, 5}));
            QTest::mouseClick(picker->grid()->dayButton(9), Qt::LeftButton);
            clickOk(dialog);
        });
        // Taken on both sides of the click, because the Jalali picker supplies only a day and the
        // field adds the present time of day, which the test can only bound, not predict.
        const DateTime before = DateTime::currentDateTime();
        QTest::mouseClick(field.calendarButton(), Qt::LeftButton);
        const DateTime after = DateTime::currentDateTime();
        QCOMPARE(spy.count(), 1);
        const DateTime picked = spy.at(0).at(0).value<DateTime>();
        QCOMPARE(picked.date(), QDate(2023, 10, 1));
        // Compared in whole seconds, so a value without its fraction still fits. With 10:15:30.9
        // before and 10:15:31.2 after, 36930 and 36931 are both accepted. If midnight passes in
        // between, the range would be reversed, so the check is skipped.
        const qint64 secondOfDay = picked.usecOfDay() / 1'000'000;
        QVERIFY(before.date() != after.date()
                || (secondOfDay >= before.usecOfDay() / 1'000'000
                    && secondOfDay <= after.usecOfDay() / 1'000'000));
        QCOMPARE(field.entry()->text(), u"۱۴۰۲/۰۷/۰۹"_s);
        QCOMPARE(field.value(), picked);

        // A dismissed picker changes nothing.
        onNextDialog([](QDialog *dialog) { dialog->reject(); });
        QTest::mouseClick(field.calendarButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    // Read-only closes both ways of changing the date: the calendar button is disabled and the
    // entry refuses edits, while the value set beforehand stays.
    void readOnlyIgnoresTouches()
    {
        MaskedDateField field;
        field.setValue(DateTime(2023, 9, 27));
        field.setReadOnly(true);
        field.show();
        QVERIFY(!field.calendarButton()->isEnabled());
        QVERIFY(field.entry()->isReadOnly());
    }

    void gregorianEdition()
    {
        selectLanguageProfile(u"en"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Ku));
        MaskedDateField field;
        field.setValue(DateTime(2023, 9, 27, 10, 0));
        QVERIFY(!field.isJalali());
        QCOMPARE(field.entry()->text(), u"٢٠٢٣-٠٩-٢٧"_s);
        // No caption was set, so the label falls back to the one from the current texts, which are
        // the Kurdish ones here.
        QCOMPARE(field.findChild<QLabel *>(u"dateLabel"_s)->text(), u"بەروار"_s);
        field.show();
        QSignalSpy spy(&field, &MaskedDateField::valueCommitted);
        onNextDialog([](QDialog *dialog) {
            auto *calendar = dialog->findChild<QCalendarWidget *>();
            QCOMPARE(calendar->selectedDate(), QDate(2023, 9, 27));
            calendar->setSelectedDate(QDate(2024, 1, 31));
            clickOk(dialog);
        });
        QTest::mouseClick(field.calendarButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The Gregorian calendar commits the picked day at midnight: the 10:00 of the old value is
        // dropped and, unlike with the Jalali picker, the present time is not added.
        QCOMPARE(spy.at(0).at(0).value<DateTime>(), DateTime(2024, 1, 31));
    }

    // The Kurdish date stands on the caption's side of its entry, the reading side, so a form
    // cut off at the far side still shows it whole; the Persian entry is typed left to right.
    void dateStandsBesideTheCaption_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("atRight");
        QTest::newRow("kurdish") << u"en"_s << int(AppLocalizations::Kind::Ku) << true;
        QTest::newRow("persian") << u"fa"_s << int(AppLocalizations::Kind::Fa) << false;
    }
    void dateStandsBesideTheCaption()
    {
        QFETCH(QString, profile);
        QFETCH(int, kind);
        QFETCH(bool, atRight);
        selectLanguageProfile(profile);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind(kind)));
        QWidget window;
        window.setLayoutDirection(currentProfile().textDirection);
        auto *layout = new QVBoxLayout(&window);
        auto *field = new MaskedDateField;
        layout->addWidget(field);
        field->setValue(DateTime(2026, 12, 18, 9, 0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Where the text is drawn: the columns that differ from the entry's background.
        const QImage picture = field->entry()->grab().toImage();
        // A pixel near the corner stands for the background. Only differences of more than 80 grey
        // levels count as text, so faint shading does not widen the measured span.
        const int background = qGray(picture.pixel(2, 2));
        // The bounds start crossed, left at the full width and right at -1. If no pixel counts as
        // text they stay that way and the check that right exceeds left fails.
        int left = picture.width();
        int right = -1;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (std::abs(qGray(picture.pixel(x, y)) - background) > 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right > left);
        // The text must fill less than half of the entry, otherwise it could touch both edges and
        // the side would mean nothing. In an entry 300 wide, text ending at column 290 leaves 10,
        // under the limit of 16, and counts as standing at the right.
        QVERIFY((right - left) * 2 < picture.width());
        if (atRight)
            QVERIFY2(picture.width() - right < 16,
                     qPrintable(u"%1 of %2"_s.arg(right).arg(picture.width())));
        else
            QVERIFY2(left < 16, qPrintable(QString::number(left)));
    }

    void pickerMinimumCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<DateTime>("minimum");
        QTest::addColumn<DateTime>("initial");
        QTest::addColumn<bool>("refused");
        const int date = int(DateTimeSelectionType::date);
        const int time = int(DateTimeSelectionType::time);
        // In date mode only the calendar day counts: 4 March 23:00 lies before 5 March and is
        // refused, while 08:00 on the minimum's own day passes although the minimum says 12:00.
        QTest::newRow("date before")
            << date << DateTime(2024, 3, 5) << DateTime(2024, 3, 4, 23) << true;
        QTest::newRow("same day earlier hour")
            << date << DateTime(2024, 3, 5, 12) << DateTime(2024, 3, 5, 8) << false;
        // In time mode only the time of day counts: 09:59 is refused against 10:00 although its
        // day is four days later. Exactly 10:00 passes in the next row, even on an earlier day, so
        // the bound itself is allowed.
        QTest::newRow("time earlier on a later day")
            << time << DateTime(2024, 3, 5, 10, 0) << DateTime(2024, 3, 9, 9, 59) << true;
        QTest::newRow("time later on an earlier day")
            << time << DateTime(2024, 3, 5, 10, 0) << DateTime(2024, 3, 1, 10, 0) << false;
        // An invalid DateTime in this column means that the configuration keeps its default
        // minimum, which must let even the first day of year 1 through.
        QTest::newRow("default minimum") << date << DateTime() << DateTime(1, 1, 1) << false;
    }
    void pickerMinimumCheck()
    {
        QFETCH(int, mode);
        QFETCH(DateTime, minimum);
        QFETCH(DateTime, initial);
        QFETCH(bool, refused);
        DateTimePickerConfig config;
        config.mode = DateTimeSelectionType(mode);
        if (minimum.isValid())
            config.minimum = minimum;
        config.initialValue = initial;
        const auto error = checkDateTimePickerConfig(config);
        QCOMPARE(error.has_value(), refused);
        if (refused) {
            QCOMPARE(*error, u"InitialDate is smaller than Minimum date"_s);
            DateTimePickerField field;
            field.setConfig(config);
            QCOMPARE(field.configError(), *error);
            // A refused configuration leaves the field without a value and exposes the reason
            // through configError(), the same text that the free check function returns.
            QVERIFY(!field.value());
        }
    }

    void pickerDateMode()
    {
        DateTimePickerConfig config;
        config.mode = DateTimeSelectionType::date;
        config.minimum = DateTime(2024, 3, 1);
        config.initialValue = DateTime(2024, 3, 5, 10, 0);
        config.validator = [](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return u"required"_s;
            return std::nullopt;
        };
        DateTimePickerField field;
        field.setConfig(config);
        QCOMPARE(field.text(), local(u"05/03/2024"_s));
        // The validator returns no error for a text that is not empty, so a false result here
        // means accepted. MaskedDateField::validate() works the other way round and returns true
        // for valid input.
        QVERIFY(!field.validate());
        field.show();
        QSignalSpy spy(&field, &DateTimePickerField::valueCommitted);
        onNextDialog([](QDialog *dialog) {
            auto *calendar = dialog->findChild<QCalendarWidget *>();
            QCOMPARE(calendar->minimumDate(), QDate(2024, 3, 1));
            // The configuration sets only a minimum, so this upper end is the picker's default.
            QCOMPARE(calendar->maximumDate(), QDate(2050, 1, 1));
            calendar->setSelectedDate(QDate(2024, 3, 9));
            clickOk(dialog);
        });
        QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // Picking in date mode gives midnight of the new day; the 10:00 of the initial value is
        // not carried over.
        QCOMPARE(spy.at(0).at(0).value<DateTime>(), DateTime(2024, 3, 9));
        QCOMPARE(field.text(), local(u"09/03/2024"_s));

        onNextDialog([](QDialog *dialog) { dialog->reject(); });
        QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(field.text(), local(u"09/03/2024"_s));

        QSignalSpy saved(&field, &DateTimePickerField::saved);
        field.save();
        // save() emits the current value as an optional, a different argument type from
        // valueCommitted, which carries a plain DateTime.
        QCOMPARE(saved.at(0).at(0).value<std::optional<DateTime>>(), DateTime(2024, 3, 9));
    }

    void pickerTimeModeKeepsTheDate()
    {
        DateTimePickerConfig config;
        config.mode = DateTimeSelectionType::time;
        config.initialValue = DateTime(2024, 3, 5, 10, 15, 30, 500);
        DateTimePickerField field;
        field.setConfig(config);
        QCOMPARE(field.text(), local(u"10:15 AM"_s));
        field.show();
        QSignalSpy spy(&field, &DateTimePickerField::valueCommitted);
        onNextDialog([](QDialog *dialog) {
            auto *editor = dialog->findChild<QTimeEdit *>();
            // The editor works in hours and minutes, so it opens at 10:15 without the 30.5
            // seconds. Those, like the date, come from the held value: 14:45 becomes 5 March
            // 14:45:30.500.
            QCOMPARE(editor->time(), QTime(10, 15));
            editor->setTime(QTime(14, 45));
            clickOk(dialog);
        });
        field.setFocus();
        // Opens the picker from the keyboard. The field needs the focus first, and Return has to
        // do what a click does in the other tests.
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<DateTime>(), DateTime(2024, 3, 5, 14, 45, 30, 500));
        QCOMPARE(field.text(), local(u"2:45 PM"_s));
    }

    // A time field without a value opens at the present hour and minute and gives today at
    // the picked time, with the seconds of the moment it opened; one holding 3 May 09:00
    // gives 3 May 14:05; a dismissed picker keeps the text and reports nothing.
    void pickerTimeCases()
    {
        DateTimePickerField empty;
        DateTimePickerConfig config;
        config.mode = DateTimeSelectionType::time;
        empty.setConfig(config);
        empty.show();
        QSignalSpy spy(&empty, &DateTimePickerField::valueCommitted);
        const DateTime before = DateTime::currentDateTime();
        QTime opened;
        onNextDialog([&opened](QDialog *dialog) {
            auto *editor = dialog->findChild<QTimeEdit *>();
            opened = editor->time();
            editor->setTime(QTime(14, 5));
            clickOk(dialog);
        });
        QTest::mouseClick(&empty, Qt::LeftButton);
        const DateTime after = DateTime::currentDateTime();
        // The clock may move to the next minute between taking the first time and opening the
        // dialog, so either reading is accepted. The same holds for the date and the seconds
        // below.
        QVERIFY(opened == QTime(before.hour(), before.minute()) || opened == QTime(after.hour(), after.minute()));
        QCOMPARE(spy.size(), 1);
        const DateTime picked = spy.at(0).at(0).value<DateTime>();
        QVERIFY(picked.date() == before.date() || picked.date() == after.date());
        QCOMPARE(picked.hour(), 14);
        QCOMPARE(picked.minute(), 5);
        QVERIFY(picked.second() == before.second() || picked.second() == after.second());
        QCOMPARE(empty.text(), local(u"2:05 PM"_s));

        onNextDialog([](QDialog *dialog) { dialog->reject(); });
        QTest::mouseClick(&empty, Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(empty.text(), local(u"2:05 PM"_s));

        DateTimePickerField held;
        // The configuration is reused, so time mode is still set and only the initial value is
        // new.
        config.initialValue = DateTime(2024, 5, 3, 9, 0);
        held.setConfig(config);
        held.show();
        QSignalSpy heldSpy(&held, &DateTimePickerField::valueCommitted);
        onNextDialog([](QDialog *dialog) {
            dialog->findChild<QTimeEdit *>()->setTime(QTime(14, 5));
            clickOk(dialog);
        });
        QTest::mouseClick(&held, Qt::LeftButton);
        QCOMPARE(heldSpy.at(0).at(0).value<DateTime>(), DateTime(2024, 5, 3, 14, 5));
    }

    // A minimum of 1 January 1970 00:00 refuses no start value: no time of day lies before it.
    void midnightMinimumAcceptsEveryTime_data()
    {
        QTest::addColumn<DateTime>("initial");
        QTest::newRow("midnight") << DateTime(1970, 1, 1, 0, 0);
        // The day lies years before the minimum's day, yet it passes, because time mode compares
        // 07:30 with 00:00 and leaves the dates out.
        QTest::newRow("an earlier day") << DateTime(1950, 6, 1, 7, 30);
        QTest::newRow("last minute") << DateTime(2030, 12, 31, 23, 59);
    }
    void midnightMinimumAcceptsEveryTime()
    {
        QFETCH(DateTime, initial);
        DateTimePickerConfig config;
        config.mode = DateTimeSelectionType::time;
        config.minimum = DateTime(1970, 1, 1);
        config.initialValue = initial;
        QVERIFY(!checkDateTimePickerConfig(config));
        DateTimePickerField field;
        field.setConfig(config);
        QCOMPARE(field.value(), std::optional<DateTime>(initial));
    }

    void pickerRebuild()
    {
        DateTimePickerConfig config;
        config.initialValue = DateTime(2024, 3, 5);
        DateTimePickerField field;
        field.setConfig(config);
        // Same value and minimum: a new configuration keeps the value.
        DateTimePickerConfig next = config;
        next.initialValue = DateTime(2024, 4, 1);
        field.setConfig(next);
        // The field held 5 March, exactly the first configuration's initial value, so the new
        // initial value of 1 April is stored but not applied.
        QCOMPARE(*field.value(), DateTime(2024, 3, 5));
        // The value moved off the previous initial value: start again.
        field.setConfig(next);
        QCOMPARE(*field.value(), DateTime(2024, 4, 1));
        QCOMPARE(field.text(), local(u"01/04/2024"_s));
        // A new minimum starts again as well.
        DateTimePickerConfig third = next;
        third.initialValue = DateTime(2024, 5, 1);
        third.minimum = DateTime(2024, 1, 1);
        // Here the held value equals the previous initial value, which alone would keep 1 April.
        // The changed minimum is what forces the restart at 1 May.
        field.setConfig(third);
        QCOMPARE(*field.value(), DateTime(2024, 5, 1));
        QCOMPARE(field.minimum(), DateTime(2024, 1, 1));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_MAIN(TestDateField)
#include "test_date_field.moc"
