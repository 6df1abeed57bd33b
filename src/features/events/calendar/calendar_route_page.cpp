#include "features/events/calendar/calendar_route_page.h"

#include "core/date_format.h"
#include "core/texts.h"
#include "features/events/calendar/calendar_dates.h"
#include "features/events/calendar/calendar_views.h"
#include "widgets/calendar_view_body.h"

#include <QCoroTask>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

CalendarRoutePage::CalendarRoutePage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"calendarPage"_s, Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s}.str(),
                  parent)
    , m_notifier(scope().read(calendarNotifierProvider))
{
    const auto addSwitch = [this](CalendarView view, const QString &name, const Tr &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text.str());
        b->setCheckable(true);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, view] {
            showView(view, m_notifier->selectedDay().date());
        });
        m_buttons.insert(int(view), b);
        addTitleAction(b);
    };
    addSwitch(CalendarView::month, u"calendarMonth"_s, Tr {u"مانگ"_s, u"ماه"_s, u"Month"_s});
    addSwitch(CalendarView::week, u"calendarWeek"_s, Tr {u"هەفتە"_s, u"هفته"_s, u"Week"_s});
    addSwitch(CalendarView::day, u"calendarDay"_s, Tr {u"ڕۆژ"_s, u"روز"_s, u"Day"_s});

    m_body = new CalendarViewBody;
    m_body->setPageBuilder(
        [this](CalendarView view, const QDate &day, QWidget *parent) { return buildView(view, day, parent); });
    setBody(m_body);
    connect(m_notifier.get(), &CalendarNotifier::stateChanged, this, &CalendarRoutePage::showLoadState);

    // The calendar opens on this month.
    const QDate today = QDate::currentDate();
    m_notifier->setSelectedDay(DateTime(today, 0));
    m_notifier->setLoadedOnce(true);
    showView(CalendarView::month, today);
}

CalendarViewBase *CalendarRoutePage::calendarView() const
{
    return qobject_cast<CalendarViewBase *>(m_body->page());
}

QToolButton *CalendarRoutePage::viewButton(CalendarView view) const
{
    return m_buttons.value(int(view));
}

QWidget *CalendarRoutePage::buildView(CalendarView view, QDate day, QWidget *parent)
{
    CalendarEventController *controller = m_notifier->controller();
    CalendarViewBase *out = nullptr;
    switch (view) {
    case CalendarView::month:
        out = new MonthCalendarView(controller, day, parent);
        break;
    case CalendarView::week: {
        // The grid opens on the present hour.
        auto *week = new WeekCalendarView(controller, day, QTime::currentTime().hour() * 60, parent);
        connect(week, &CalendarViewBase::slotTapped, this,
                [this](const DateTime &when) { showView(CalendarView::day, when.date()); });
        out = week;
        break;
    }
    case CalendarView::day:
        out = new DayCalendarView(controller, day, int(QTime::currentTime().hour() * 42), parent);
        break;
    }
    connect(out, &CalendarViewBase::pageChanged, this, [this](QDate date, int) { dayChanged(date); });
    return out;
}

void CalendarRoutePage::showView(CalendarView view, QDate day)
{
    m_view = view;
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setChecked(it.key() == int(view));
    m_body->showPage(view, day);
    if (QWidget *page = m_body->page())
        page->setFocus();
    dayChanged(day);
}

void CalendarRoutePage::dayChanged(QDate day)
{
    m_notifier->setSelectedDay(DateTime(day, 0));
    if (m_loaded != monthRangeOf(day, jalaliCalendarFlag()))
        refresh();
}

void CalendarRoutePage::refresh()
{
    m_loaded = monthRangeOf(m_notifier->selectedDay().date(), jalaliCalendarFlag());
    QCoro::connect(m_notifier->loadCalendarEvents(), this, [] {});
}

void CalendarRoutePage::showLoadState()
{
    const CalendarState &state = m_notifier->state();
    setBusy(state.load == CalendarLoadStatus::loading);
    if (state.load == CalendarLoadStatus::failed)
        showError(eventFailureText(state.loadFailure.value_or(EventFailure::EventServerFailure)));
    else if (state.load == CalendarLoadStatus::loaded)
        showError({});
}

HomePaneDeclarations calendarPanes()
{
    return {{u"calendar"_s, [](const PageContext &c) -> QWidget * { return new CalendarRoutePage(c); }}};
}

} // namespace kv
