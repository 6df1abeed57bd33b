#pragma once

#include "models/enums.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace kv {

enum class EventRepeat { doNotRepeat, daily, weekly, monthly, yearly };
enum class RecurrenceEnd { never, onDate, afterCount };

// What the event form reads of the calendar entry it edits.
struct CalendarEntryRecurrence
{
    EventRepeat frequency = EventRepeat::doNotRepeat;
    std::optional<QDate> endDate;
    int interval = 1;
    QList<int> weekdays; // 0 = Monday
};
struct CalendarEntryView
{
    QDate date;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    QString title;
    std::optional<QString> description;
    QColor colour;
    CalendarEntryRecurrence recurrence;
};

// The values the event form opens with.
struct EventFormValues
{
    QDate startDate;
    QDate endDate;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    QColor colour = QColor(0x21, 0x96, 0xF3);
    QDate recurrenceEndDate;
    std::array<bool, 7> weekdays {}; // 0 = Monday
    EventRepeat repeat = EventRepeat::doNotRepeat;
    RecurrenceEnd recurrenceEnd = RecurrenceEnd::never;
    QString title;
    QString description;
    QString dailyInterval;
    QString weeklyInterval;
    QString monthlyInterval;
};

// Fills a new form (today's week day set) or one that edits an entry.
EventFormValues openEventForm(const std::optional<CalendarEntryView> &entry, const QDate &today);

// A wide raised button, 50 high, rounded 10, in the given colour.
class ColoredButton : public QPushButton
{
    Q_OBJECT
public:
    ColoredButton(const QColor &colour, std::function<void()> onPressed, const QString &text,
                  QWidget *parent = nullptr);
};

// A blue pill with white 20-pixel text and a soft shadow.
class PillButton : public QPushButton
{
    Q_OBJECT
public:
    PillButton(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
};

// Shows the month, week or day page of the calendar for a date; the pages come from the
// events screens through the page builder.
class CalendarViewBody : public QWidget
{
    Q_OBJECT
public:
    using PageBuilder
        = std::function<QWidget *(CalendarView view, const QDate &date, QWidget *parent)>;
    CalendarViewBody(CalendarView view, const QDate &date, const PageBuilder &builder,
                     QWidget *parent = nullptr);
    QWidget *page() const { return m_page; }

private:
    QWidget *m_page = nullptr;
};

} // namespace kv
