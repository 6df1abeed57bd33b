#pragma once

#include "core/date_time.h"

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace kv {

// The locale whose digits and names the standard pickers show under the current profile.
QLocale pickerLocale();

// The standard (Gregorian) date picker: a month calendar between two dates, in the profile's
// digits.
class GregorianDateDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate)

public:
    explicit GregorianDateDialog(QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }
    void setDateRange(QDate first, QDate last);
    // Clamped to the range.
    void setSelectedDate(QDate date);
    QDate selectedDate() const;

private:
    QCalendarWidget *m_calendar = nullptr;
};

// The standard time picker: hour and minute.
class TimeOfDayDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QTime selectedTime READ selectedTime WRITE setSelectedTime)

public:
    explicit TimeOfDayDialog(QWidget *parent = nullptr);
    QTimeEdit *editor() const { return m_editor; }
    void setSelectedTime(QTime time);
    QTime selectedTime() const;

private:
    QTimeEdit *m_editor = nullptr;
};

// Run the dialogs; nothing when dismissed. An initial date outside the bounds opens on the
// nearest bound.
std::optional<QDate> pickGregorianDate(QWidget *parent, QDate initial, QDate first, QDate last);
std::optional<QTime> pickTimeOfDay(QWidget *parent, QTime initial);

// The date picker behind the header of the calendar's day, week and month views. With the
// Jalali calendar setting on: the Jalali picker, calendar only, bounded to the view's first
// and last dates, so it offers nothing the view would refuse, opening on the view's date (the month view: today when the view shows today, else day 1 of
// the view's Jalali month). Otherwise the standard picker between the view's own first and
// last dates. The picked date comes back as a Gregorian date at midnight; moving the view
// (and refusing a date outside it) is the view's.
enum class CalendarHeaderView { day, week, month };
std::optional<DateTime> pickCalendarHeaderDate(QWidget *parent, CalendarHeaderView view,
                                               const DateTime &viewDate, QDate firstDate,
                                               QDate lastDate, bool jalaliCalendar);

} // namespace kv
