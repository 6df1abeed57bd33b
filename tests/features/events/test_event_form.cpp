// The event form driven by keys and its pickers: what a save hands over (dates, times, repeat,
// step, week days, trimmed texts), the refused end time, the week-day chips, the counts of the
// repeat options, the checks, and a form that starts afresh only after a save went through.

#include "../../support/feature_fixture.h"
#include "../../widgets/modal_dialog_support.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/events/calendar/calendar_conversion.h"
#include "features/events/calendar/event_form.h"
#include "widgets/date_field.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::onNextDialog;

Q_DECLARE_METATYPE(kv::CalendarEntry)

namespace {

void clickOk(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
}

void pickDate(DateTimePickerField *field, QDate date)
{
    onNextDialog([date](QDialog *dialog) {
        dialog->findChild<QCalendarWidget *>()->setSelectedDate(date);
        clickOk(dialog);
    });
    QTest::mouseClick(field, Qt::LeftButton);
}

void pickTime(DateTimePickerField *field, QTime time)
{
    onNextDialog([time](QDialog *dialog) {
        dialog->findChild<QTimeEdit *>()->setTime(time);
        clickOk(dialog);
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
}

CalendarEntry saved(EventFormPage &form)
{
    QSignalSpy spy(&form, &EventFormPage::saveRequested);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    if (spy.size() != 1)
        return {};
    return spy.at(0).at(0).value<CalendarEntry>();
}

QString local(const QString &latin)
{
    return toLocalDigits(currentProfile(), latin);
}

} // namespace

class TestEventForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<kv::CalendarEntry>(); }
    void init() { test::useProfile(u"en"_s); }

    // Only a title: today, no times, no repeat, step 0 and today's week day; the title trimmed.
    void newFormWithOnlyATitle()
    {
        EventFormPage form(std::nullopt, false);
        form.show();
        QCOMPARE(form.saveButton()->text(), u"addEvent"_s);
        form.titleField()->setFocus();
        QTest::keyClicks(form.titleField(), u"  call the supplier  "_s);
        const CalendarEntry e = saved(form);
        const QDate today = QDate::currentDate();
        QCOMPARE(e.title, u"call the supplier"_s);
        QCOMPARE(e.date, today);
        QCOMPARE(e.endDate, std::optional<QDate>(today));
        QVERIFY(!e.startTime && !e.endTime);
        QCOMPARE(e.recurrenceSettings.frequency, RepeatFrequency::doNotRepeat);
        QCOMPARE(e.recurrenceSettings.repeatStep, 0);
        QCOMPARE(e.recurrenceSettings.weekdays, QList<int> {today.dayOfWeek() - 1});
        QCOMPARE(e.color, QColor::fromRgba(0xFF2196F3));
        QCOMPARE(e.description, std::optional<QString>(QString()));
    }

    void blankTitleIsRefused()
    {
        EventFormPage form(std::nullopt, false);
        form.show();
        QTest::keyClicks(form.titleField(), u"   "_s);
        QSignalSpy spy(&form, &EventFormPage::saveRequested);
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(form.titleErrorText(), u"Title"_s);
        QVERIFY(form.startDateErrorText().isEmpty());
        // Corrected, it saves and the error goes.
        QTest::keyClicks(form.titleField(), u"x"_s);
        QCOMPARE(saved(form).title, u"x"_s);
    }

    // The start-date field's own check, which the form gives it (the form always holds a
    // day, so the field never stands empty on screen).
    void startDateCheck()
    {
        EventFormPage form(std::nullopt, false);
        const auto &check = form.startDateField()->config().validator;
        QVERIFY(check);
        QCOMPARE(check(QString()), std::optional<QString>(u"Please select start date."_s));
        QVERIFY(!check(form.startDateField()->text()));
        QVERIFY(!form.startDateField()->validate());
    }

    // A Wednesday marks only Wednesday; weekly shows the chips, the other counts read "1" and
    // take no typing; taking off the last chip marks the start's day again.
    void weekDaysAndCounts()
    {
        CalendarEntry monday;
        monday.date = QDate(2024, 3, 4);
        monday.title = u"weekly"_s;
        monday.color = QColor(Qt::red);
        monday.recurrenceSettings.frequency = RepeatFrequency::weekly;
        monday.recurrenceSettings.repeatStep = 1;
        monday.recurrenceSettings.weekdays = {0, 4};
        EventFormPage form(monday, true);
        form.show();
        QVERIFY(form.weekdayChip(0)->isChecked() && form.weekdayChip(4)->isChecked());
        pickDate(form.startDateField(), QDate(2024, 3, 6));
        QCOMPARE(form.startDateField()->text(), local(u"06/03/2024"_s));
        for (int d = 0; d < 7; ++d)
            QCOMPARE(form.state().marks[size_t(d)], d == 2);
        QVERIFY(form.weekdayChip(2)->isVisible());
        QCOMPARE(form.countField(RepeatFrequency::daily)->text(), local(u"1"_s));
        QCOMPARE(form.countField(RepeatFrequency::monthly)->text(), local(u"1"_s));
        QVERIFY(!form.countField(RepeatFrequency::daily)->isEnabled());
        QVERIFY(form.countField(RepeatFrequency::weekly)->isEnabled());
        QTest::mouseClick(form.weekdayChip(2), Qt::LeftButton); // the last one off
        QVERIFY(form.weekdayChip(2)->isChecked());
        QTest::mouseClick(form.weekdayChip(5), Qt::LeftButton);
        QCOMPARE(saved(form).recurrenceSettings.weekdays, (QList<int> {2, 5}));

        QTest::mouseClick(form.repeatOption(RepeatFrequency::daily), Qt::LeftButton);
        QVERIFY(!form.weekdayChip(2)->isVisible());
        QCOMPARE(form.countField(RepeatFrequency::weekly)->text(), local(u"1"_s));
    }

    // Start 10:00 then end 09:30: refused with the message, the field shows the kept end.
    // End 09:00 then start 10:00: the end moves to 10:01.
    void endTimes()
    {
        EventFormPage form(std::nullopt, false);
        form.show();
        QTest::keyClicks(form.titleField(), u"t"_s);
        pickTime(form.startTimeField(), QTime(10, 0));
        pickTime(form.endTimeField(), QTime(9, 30));
        QCOMPARE(form.messageText(), u"End time is less then start time."_s);
        QCOMPARE(form.endTimeField()->text(), QString());
        QVERIFY(!saved(form).endTime);
        pickTime(form.endTimeField(), QTime(11, 0));
        pickTime(form.endTimeField(), QTime(9, 0));
        QCOMPARE(form.endTimeField()->text(), local(u"11:00 AM"_s));
        QCOMPARE(minutesOfDay(*saved(form).endTime), 11 * 60);

        EventFormPage second(std::nullopt, false);
        second.show();
        QTest::keyClicks(second.titleField(), u"t"_s);
        pickTime(second.endTimeField(), QTime(9, 0));
        pickTime(second.startTimeField(), QTime(10, 0));
        QCOMPARE(second.endTimeField()->text(), local(u"10:01 AM"_s));
        const CalendarEntry e = saved(second);
        QCOMPARE(minutesOfDay(*e.startTime), 600);
        QCOMPARE(minutesOfDay(*e.endTime), 601);
    }

    // An every-2-weeks event saved after changing only its title keeps step 2; a count typed
    // for the chosen option is the step.
    void editKeepsTheStep()
    {
        CalendarEntry e;
        e.date = QDate(2024, 3, 2);
        e.title = u"supplier"_s;
        e.color = QColor(Qt::green);
        e.recurrenceSettings.frequency = RepeatFrequency::weekly;
        e.recurrenceSettings.repeatStep = 2;
        e.recurrenceSettings.weekdays = {5};
        EventFormPage form(e, true);
        form.show();
        QCOMPARE(form.saveButton()->text(), u"Update "_s);
        QCOMPARE(form.countField(RepeatFrequency::weekly)->text(), local(u"2"_s));
        form.titleField()->selectAll();
        QTest::keyClicks(form.titleField(), u"call the supplier"_s);
        CalendarEntry out = saved(form);
        QCOMPARE(out.title, u"call the supplier"_s);
        QCOMPARE(out.recurrenceSettings.repeatStep, 2);
        QCOMPARE(out.color, QColor(Qt::green));
        QTest::mouseClick(form.repeatOption(RepeatFrequency::monthly), Qt::LeftButton);
        QLineEdit *monthly = form.countField(RepeatFrequency::monthly);
        monthly->selectAll();
        QTest::keyClicks(monthly, u"3"_s);
        out = saved(form);
        QCOMPARE(out.recurrenceSettings.frequency, RepeatFrequency::monthly);
        QCOMPARE(out.recurrenceSettings.repeatStep, 3);
        monthly->selectAll();
        QTest::keyClicks(monthly, u"x"_s);
        QCOMPARE(saved(form).recurrenceSettings.repeatStep, 0);
    }

    // What was typed stays until the owner reports the save went through.
    void resetsOnlyAfterSuccess()
    {
        EventFormPage form(std::nullopt, false);
        form.show();
        QTest::keyClicks(form.titleField(), u"kept"_s);
        pickTime(form.startTimeField(), QTime(8, 15));
        QCOMPARE(saved(form).title, u"kept"_s);
        QCOMPARE(form.titleField()->text(), u"kept"_s);
        QVERIFY(!form.startTimeField()->text().isEmpty());
        form.saveSucceeded();
        QCOMPARE(form.titleField()->text(), QString());
        QCOMPARE(form.startTimeField()->text(), QString());
        QCOMPARE(form.state().frequency, RepeatFrequency::doNotRepeat);
    }

    void persianCaptions()
    {
        test::useProfile(u"fa"_s);
        EventFormPage add(std::nullopt, false);
        QCOMPARE(add.saveButton()->text(), u"افزودن رویداد"_s);
        EventFormPage edit(std::nullopt, true);
        QCOMPARE(edit.saveButton()->text(), u"بهروزرسانی"_s);
    }
};

QTEST_MAIN(TestEventForm)
#include "test_event_form.moc"
