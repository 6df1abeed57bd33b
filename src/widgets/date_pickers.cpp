/*
 * Builds the modal Gregorian date and time dialogs and chooses which date picker the calendar
 * header opens. Each dialog first takes direction, font, locale and button texts from the current
 * profile; the pick functions then set its bounds and start value, run it, and return the choice
 * or nullopt. The header function calls either the Gregorian or the Jalali picker and converts
 * Jalali dates on the way in and out, so its caller handles Gregorian dates alone.
 */
#include "widgets/date_pickers.h"
#include "widgets/widget_style.h"

#include "widgets/jalali_picker.h"

#include "core/language_profile.h"
#include "core/texts.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Ends a dialog's layout with the two buttons. Tr takes its texts in the order Kurdish, Persian,
// English.
void addButtons(QDialog *dialog, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(Tr {u"باشە"_s, u"تأیید"_s, u"OK"_s}.str(),
                                         QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"ok"_s);
    // Enter then accepts the dialog.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(Tr {u"پاشگەزبوونەوە"_s, u"لغو"_s, u"Cancel"_s}.str(),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancel"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Runs before the child widgets are made; they inherit direction and font from the dialog unless
// they set their own.
void applyLook(QDialog *dialog)
{
    dialog->setLayoutDirection(currentProfile().textDirection);
    QFont font = dialog->font();
    font.setFamily(interfaceFontFamily());
    dialog->setFont(font);
}
} // namespace

// The country matters as well as the language, because the calendar takes its working days from
// this locale. Any edition other than "fa" and "ku" gets US English.
QLocale pickerLocale()
{
    const QString edition = currentProfile().editionCode;
    if (edition == u"fa")
        return QLocale(QLocale::Persian, QLocale::Iran);
    if (edition == u"ku")
        return QLocale(QLocale::CentralKurdish, QLocale::Iraq);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

GregorianDateDialog::GregorianDateDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"datePicker"_s);
    applyLook(this);
    setWindowTitle(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str());
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    // The standard picker counts in the Gregorian calendar, in the profile's names and digits.
    m_calendar->setLocale(pickerLocale());
    // The weekend is the locale's (Friday in Iran, Friday and Saturday in Iraq), not Qt's
    // Saturday and Sunday, and in the theme's colour of a marked day.
    const QList<Qt::DayOfWeek> working = m_calendar->locale().weekdays();
    // Visits all seven days, so Qt's own weekend colour is also replaced on days that are working
    // days here: in Iran, Saturday and Sunday go back to the plain text colour.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        QTextCharFormat format = m_calendar->weekdayTextFormat(Qt::DayOfWeek(day));
        format.setForeground(working.contains(Qt::DayOfWeek(day))
                                 ? palette().color(QPalette::Text)
                                 : colourRoles().negative);
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), format);
    }
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    addButtons(this, layout);
    // A double click or Enter on a day accepts at once, without the OK button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

void GregorianDateDialog::setDateRange(QDate first, QDate last)
{
    m_calendar->setDateRange(first, last);
}

// Clamps against the range the calendar holds now, so setDateRange has to come first. With a range
// from 2000-01-01 to 2100-01-01, the date 1999-05-03 selects 2000-01-01.
void GregorianDateDialog::setSelectedDate(QDate date)
{
    m_calendar->setSelectedDate(qBound(m_calendar->minimumDate(), date, m_calendar->maximumDate()));
}

QDate GregorianDateDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

TimeOfDayDialog::TimeOfDayDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"timePicker"_s);
    applyLook(this);
    setWindowTitle(Tr {u"کات"_s, u"زمان"_s, u"Time"_s}.str());
    auto *layout = new QVBoxLayout(this);
    m_editor = new QTimeEdit(this);
    m_editor->setLocale(pickerLocale());
    // Keeps the hour left of the minute in a right-to-left profile, whose direction the editor
    // would otherwise inherit.
    m_editor->setLayoutDirection(Qt::LeftToRight);
    m_editor->setDisplayFormat(u"hh:mm AP"_s);
    layout->addWidget(m_editor);
    addButtons(this, layout);
}

void TimeOfDayDialog::setSelectedTime(QTime time)
{
    m_editor->setTime(time);
}

// Drops seconds, which the editor doesn't display: a start value of 14:05:37 comes back as 14:05.
QTime TimeOfDayDialog::selectedTime() const
{
    const QTime t = m_editor->time();
    return QTime(t.hour(), t.minute());
}

std::optional<QDate> pickGregorianDate(QWidget *parent, QDate initial, QDate first, QDate last)
{
    GregorianDateDialog dialog(parent);
    dialog.setDateRange(first, last);
    dialog.setSelectedDate(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedDate();
}

std::optional<QTime> pickTimeOfDay(QWidget *parent, QTime initial)
{
    TimeOfDayDialog dialog(parent);
    dialog.setSelectedTime(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedTime();
}

namespace {
YearMonthDay pickerJalaliOf(QDate d)
{
    return gregorianToJalali(d.year(), d.month(), d.day());
}
} // namespace

// The view kind affects only the Jalali picker's start date; the Gregorian picker opens on the
// view's date in each view.
std::optional<DateTime> pickCalendarHeaderDate(QWidget *parent, CalendarHeaderView view,
                                               const DateTime &viewDate, QDate firstDate,
                                               QDate lastDate, bool jalaliCalendar)
{
    if (!jalaliCalendar) {
        const auto picked = pickGregorianDate(parent, viewDate.date(), firstDate, lastDate);
        if (!picked)
            return std::nullopt;
        return DateTime(*picked, 0);
    }
    const QDate today = QDate::currentDate();
    const QDate shown = viewDate.date();
    YearMonthDay initial = gregorianToJalali(shown.year(), shown.month(), shown.day());
    // The test compares whole dates, not months. A month view dated 10 May 2024 (1403/02/21) on
    // any other day opens on 1403/02/01, even if today lies in the same Jalali month.
    if (view == CalendarHeaderView::month && shown != today)
        initial.day = 1;
    else if (view == CalendarHeaderView::month)
        initial = gregorianToJalali(today.year(), today.month(), today.day());
    const auto picked = pickJalaliDate(parent,
                                       {.initial = initial,
                                        .first = pickerJalaliOf(firstDate),
                                        .last = pickerJalaliOf(lastDate),
                                        .entryMode = JalaliEntryMode::calendarOnly});
    if (!picked)
        return std::nullopt;
    return DateTime(jalaliToQDate(picked->year, picked->month, picked->day), 0);
}

} // namespace kv
