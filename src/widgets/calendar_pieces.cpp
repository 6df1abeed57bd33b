/*
 * Fills the values an event form starts from and builds three small calendar widgets.
 * openEventForm works on plain values and touches no widget: without an entry it keeps the
 * struct's defaults apart from the intervals and today's week day, with one it copies the entry
 * over them. The two buttons run a callback given at construction, and the view body builds its
 * single page in its constructor through the builder it is handed.
 */
#include "widgets/calendar_pieces.h"

#include "widgets/widget_style.h"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

EventFormValues openEventForm(const std::optional<CalendarEntryView> &entry, const QDate &today)
{
    EventFormValues form;
    form.dailyInterval = form.weeklyInterval = form.monthlyInterval = u"1"_s;
    if (!entry) {
        // Monday's 1 becomes index 0 and Sunday's 7 becomes index 6. The dates stay null in a new
        // form.
        form.weekdays[today.dayOfWeek() - 1] = true; // Qt counts Monday as 1
        return form;
    }
    form.startDate = form.endDate = entry->date;
    form.colour = entry->colour;
    if (entry->startTime)
        form.startTime = entry->startTime;
    if (entry->endTime)
        form.endTime = entry->endTime;
    form.title = entry->title;
    form.description = entry->description.value_or(QString());
    form.repeat = entry->recurrence.frequency;
    form.recurrenceEnd = RecurrenceEnd::never;
    form.recurrenceEndDate = entry->recurrence.endDate.value_or(form.startDate);
    // The entry has one interval and the form three fields, so an interval of 2 puts "2" in each.
    form.dailyInterval = form.weeklyInterval = form.monthlyInterval
        = QString::number(entry->recurrence.interval);
    for (int day : entry->recurrence.weekdays) {
        // A day such as -1 or 7 would write outside the seven flags, so it is dropped.
        if (day >= 0 && day < 7)
            form.weekdays[size_t(day)] = true;
    }
    return form;
}

ColoredButton::ColoredButton(const QColor &colour, std::function<void()> onPressed,
                             const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(
        u"QPushButton{background:%1;border-radius:10px;color:white;}"_s.arg(colour.name()));
    connect(this, &QPushButton::clicked, this, [onPressed] {
        // Calling an empty std::function throws, so a button without a callback does nothing.
        if (onPressed)
            onPressed();
    });
}

PillButton::PillButton(const QString &label, std::function<void()> onTap, QWidget *parent)
    : QPushButton(label, parent)
{
    setFont(fontOfSize(20));
    setStyleSheet(
        u"QPushButton{background:#2196F3;color:white;border-radius:7px;padding:6px 40px;}"_s);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    connect(this, &QPushButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

CalendarViewBody::CalendarViewBody(CalendarView view, const QDate &date, const PageBuilder &builder,
                                   QWidget *parent)
    : QWidget(parent)
{
    // Without this a plain child widget would not paint its palette's Window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    setPalette(p);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (builder) {
        m_page = builder(view, date, this);
        if (m_page)
            box->addWidget(m_page);
    }
}

} // namespace kv
