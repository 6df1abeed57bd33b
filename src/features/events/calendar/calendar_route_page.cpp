/*
 * Puts the calendar screen together: a body showing a month, week or day page, view switches and a
 * reload button in the title, and a floating add button. Taps narrow the view: a month cell opens
 * its week, a week slot its day, and a day slot the add sheet. showView() swaps the page; it and
 * the page's own pageChanged signal both lead to dayChanged(), which passes the selection to the
 * notifier and starts a load when the range differs from the last one requested. Load progress
 * returns through the notifier's stateChanged signal to showLoadState().
 */
#include "features/events/calendar/calendar_route_page.h"

#include "core/date_format.h"
#include "core/texts.h"
#include "features/events/calendar/calendar_dates.h"
#include "features/events/calendar/calendar_views.h"
#include "features/events/calendar/event_sheets.h"
#include "widgets/calendar_view_body.h"
#include "widgets/floating_message.h"

#include <QCoroTask>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

// At hour 9 with 60 px an hour this gives 480, the top of 08:00. At hour 0 the product is -60 and
// is held at 0.
int calendarOpeningOffset(int hour, int hourHeight)
{
    return std::max(0, (hour - 1) * hourHeight);
}

CalendarRoutePage::CalendarRoutePage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"calendarPage"_s, Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s}.str(),
                  parent)
    , m_notifier(scope().read(calendarNotifierProvider))
{
    // The Kurdish edition shows these in their English column.
    const auto addSwitch = [this](CalendarView view, const QString &name, const Tr &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text.str());
        b->setAutoRaise(true);
        // The date is read at the click, so the switch goes to today, whatever day the page shows
        // and however long it has been open.
        connect(b, &QToolButton::clicked, this,
                [this, view] { switchCalendarView(view, QDate::currentDate()); });
        // Keyed by the enum's number, which showView() compares with the view shown to hide that
        // view's button.
        m_buttons.insert(int(view), b);
        addTitleAction(b);
    };
    addSwitch(CalendarView::month, u"calendarMonth"_s, Tr {u"Month View"_s, u"نمایش ماه"_s, u"Month View"_s});
    addSwitch(CalendarView::week, u"calendarWeek"_s, Tr {u"هەفتانە"_s, u"هفتگی"_s, u"هەفتانە"_s});
    addSwitch(CalendarView::day, u"calendarDay"_s, Tr {u"بینینی ڕۆژ"_s, u"نمایش روز"_s, u"بینینی ڕۆژ"_s});
    m_reload = new QToolButton(this);
    m_reload->setObjectName(u"calendarReload"_s);
    m_reload->setIcon(QIcon::fromTheme(u"view-refresh"_s));
    m_reload->setToolTip(Tr {u"نوێکردنەوە"_s, u"بارگذاری دوباره"_s, u"Reload"_s}.str());
    m_reload->setAutoRaise(true);
    connect(m_reload, &QToolButton::clicked, this, &CalendarRoutePage::refresh);
    addTitleAction(m_reload);

    m_body = new CalendarViewBody;
    // Must be in place before showView() runs at the end of this constructor, because the body's
    // pages come from it.
    m_body->setPageBuilder(
        [this](CalendarView view, const QDate &day, QWidget *parent) { return buildView(view, day, parent); });
    setBody(m_body);
    // The add button floats over the page's corner.
    m_add = new QToolButton(this);
    m_add->setObjectName(u"calendarAdd"_s);
    m_add->setIcon(QIcon::fromTheme(u"list-add"_s));
    m_add->setText(u"+"_s);
    m_add->setToolTip(Tr {u"addEvent"_s, u"افزودن رویداد"_s, u"addEvent"_s}.str());
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(u"QToolButton#calendarAdd { background: #2196F3; color: white; border-radius: 28px; font-size: 24px; }"_s);
    connect(m_add, &QToolButton::clicked, this, [this] { openAddSheet(); });
    // Connected before the first load starts, so that its busy state and any failure are seen.
    connect(m_notifier.get(), &CalendarNotifier::stateChanged, this, &CalendarRoutePage::showLoadState);

    // The calendar opens on this month.
    const QDate today = QDate::currentDate();
    m_notifier->setSelectedDay(DateTime(today, 0));
    m_notifier->setLoadedOnce(true);
    // Goes straight to showView(): m_view already says month, so switchCalendarView() would return
    // without showing a page. m_loaded holds no range yet, so the first range the notifier reports
    // starts a load.
    showView(CalendarView::month, today);
}

// Null while the body has no page, or when its page is not one of the calendar views.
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
    // Read at each build, so a grid opens near the time of the switch rather than the time the
    // screen was made.
    const int hour = QTime::currentTime().hour();
    CalendarViewBase *out = nullptr;
    switch (view) {
    case CalendarView::month: {
        auto *month = new MonthCalendarView(controller, day, parent);
        connect(month, &CalendarViewBase::dayTapped, this,
                [this](QDate d) { switchCalendarView(CalendarView::week, d); });
        out = month;
        break;
    }
    case CalendarView::week: {
        auto *week = new WeekCalendarView(controller, day, calendarOpeningOffset(hour, weekHourHeight), parent);
        connect(week, &CalendarViewBase::slotTapped, this,
                [this](const DateTime &when) { switchCalendarView(CalendarView::day, when.date()); });
        out = week;
        break;
    }
    case CalendarView::day:
        out = new DayCalendarView(controller, day, calendarOpeningOffset(hour, dayHourHeight), parent);
        // A slot opens an empty add sheet; its time is not passed on.
        connect(out, &CalendarViewBase::slotTapped, this, [this](const DateTime &) { openAddSheet(); });
        break;
    }
    connect(out, &CalendarViewBase::pageChanged, this, [this](QDate date, int) { dayChanged(date); });
    connect(out, &CalendarViewBase::entriesTapped, this,
            [this](const QList<CalendarEntry> &entries, QDate, int index) {
                // The signal carries the whole list with a position in it; a position outside the
                // list opens nothing.
                if (index >= 0 && index < entries.size())
                    openEventSheet(entries[index]);
            });
    return out;
}

void CalendarRoutePage::switchCalendarView(CalendarView view, QDate day)
{
    if (view == m_view)
        return;
    showView(view, day);
}

void CalendarRoutePage::showView(CalendarView view, QDate day)
{
    // Set before dayChanged() runs below, which chooses between a span and a single day by it.
    m_view = view;
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setVisible(it.key() != int(view));
    m_body->showPage(view, day);
    // The views turn pages on the arrow and Page Up/Down keys, which reach them only with the
    // focus.
    if (QWidget *page = m_body->page())
        page->setFocus();
    // The new page may lie above the button, so it is raised again.
    placeAddButton();
    // A week page begins at its week's start whatever day was asked for, so the selection takes
    // that date. Otherwise the seven-day span would run past the days on screen.
    if (auto *week = qobject_cast<WeekCalendarView *>(calendarView()))
        dayChanged(week->weekStart());
    else
        dayChanged(day);
}

// Called on each view switch and page turn. A week starting 27 January selects 27 January to 2
// February, six days added to the first.
void CalendarRoutePage::dayChanged(QDate day)
{
    // A week across a month's end shows days of both months: both load.
    if (m_view == CalendarView::week)
        m_notifier->setSelectedSpan(DateTime(day, 0), day.addDays(6));
    else
        m_notifier->setSelectedDay(DateTime(day, 0));
    if (m_loaded != m_notifier->loadRange())
        refresh();
}

void CalendarRoutePage::refresh()
{
    // Recorded before the load ends, so turning pages within the same range does not request it
    // again. This also holds after a failure; the reload button calls here directly and asks anew.
    m_loaded = m_notifier->loadRange();
    // The callback is empty because results arrive through stateChanged; passing this ties the
    // callback to the page's lifetime.
    QCoro::connect(m_notifier->loadCalendarEvents(), this, [] {});
}

// The message appears on the step into failed, not on each signal while the state stays failed. A
// retry that passes through loading and fails again shows it again. m_lastLoad is therefore
// updated after the comparison.
void CalendarRoutePage::showLoadState()
{
    const CalendarState &state = m_notifier->state();
    setBusy(state.load == CalendarLoadStatus::loading);
    // A failed load keeps the empty views and the reload button, and says so; an empty
    // month says nothing.
    if (state.load == CalendarLoadStatus::failed && m_lastLoad != CalendarLoadStatus::failed)
        showFloatingMessage(this, calendarSaveFailedText());
    m_lastLoad = state.load;
    placeAddButton();
}

// The button is in no layout, so it is placed by hand 24 px from the edges. In a 400 by 600 page
// it sits at x 320, y 520; right to left, x is 24.
void CalendarRoutePage::placeAddButton()
{
    const int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - m_add->width() - 24;
    m_add->move(x, height() - m_add->height() - 24);
    m_add->raise();
}

void CalendarRoutePage::resizeEvent(QResizeEvent *event)
{
    FeaturePage::resizeEvent(event);
    placeAddButton();
}

// open() does not wait for the sheet to close, so the caller gets a sheet that is still showing.
EventEditorSheet *CalendarRoutePage::openAddSheet()
{
    auto *sheet = new EventEditorSheet(m_notifier, false, std::nullopt, this);
    m_addSheet = sheet;
    sheet->open();
    return sheet;
}

EventBox *CalendarRoutePage::openEventSheet(const CalendarEntry &entry)
{
    auto *box = new EventBox(m_notifier, entry, true);
    auto *sheet = new CalendarSheet(this, 2.0, box, false);
    sheet->setObjectName(u"eventSheet"_s);
    m_box = box;
    m_eventSheet = sheet;
    // The sheet may be gone when the signal comes, hence the QPointer; the reload happens either
    // way.
    connect(box, &EventBox::removed, this, [this, sheet = QPointer<CalendarSheet>(sheet)] {
        refresh();
        if (sheet)
            sheet->accept();
    });
    // An update comes from the editor opened over the box, so the editor closes first and the
    // event sheet after it.
    connect(box, &EventBox::updated, this, [this, box = QPointer<EventBox>(box), sheet = QPointer<CalendarSheet>(sheet)] {
        refresh();
        if (box && box->editor())
            box->editor()->accept();
        if (sheet)
            sheet->accept();
    });
    sheet->open();
    return box;
}

HomePaneDeclarations calendarPanes()
{
    return {{u"calendar"_s, [](const PageContext &c) -> QWidget * { return new CalendarRoutePage(c); }}};
}

} // namespace kv
