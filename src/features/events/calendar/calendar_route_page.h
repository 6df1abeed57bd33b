#pragma once

// The calendar screen: the month, week and day pages under one view switch over the run's
// store of entries, loading the month on screen from the server; each page offers the other
// two views, a reload and an add button; an event opens in its sheet, a new one in the editor.

#include "features/feature_page.h"
#include "features/home_panes.h"
#include "features/events/calendar/calendar_notifier.h"
#include "features/events/calendar/event_sheets.h"
#include "models/enums.h"

#include <QPointer>

class QToolButton;

namespace kv {

class CalendarViewBase;
class CalendarViewBody;

// Where a day or week grid opens: an hour before the present hour, never above midnight (the
// scroll bar holds it below the largest scroll).
int calendarOpeningOffset(int hour, int hourHeight);
inline constexpr int dayHourHeight = 42; // 0.7 px a minute
inline constexpr int weekHourHeight = 60;

class CalendarRoutePage : public FeaturePage
{
    Q_OBJECT

public:
    explicit CalendarRoutePage(const PageContext &context, QWidget *parent = nullptr);

    CalendarNotifier *notifier() const { return m_notifier.get(); }
    CalendarView view() const { return m_view; }
    CalendarViewBase *calendarView() const;
    // The switch to a view; only the two other views' buttons show.
    QToolButton *viewButton(CalendarView view) const;
    QToolButton *reloadButton() const { return m_reload; }
    QToolButton *addButton() const { return m_add; }
    // Shows the view on the day and loads the day's month; asking for the view shown does
    // nothing.
    void switchCalendarView(CalendarView view, QDate day);
    // Loads the selected day's month again.
    void refresh() override;

    EventEditorSheet *openAddSheet();
    EventBox *openEventSheet(const CalendarEntry &entry);
    // The sheets open now, null when none is.
    EventEditorSheet *addSheet() const { return m_addSheet; }
    EventBox *eventBox() const { return m_box; }
    CalendarSheet *eventSheet() const { return m_eventSheet; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAddButton();
    void showView(CalendarView view, QDate day);
    QWidget *buildView(CalendarView view, QDate day, QWidget *parent);
    void dayChanged(QDate day);
    void showLoadState();

    std::shared_ptr<CalendarNotifier> m_notifier;
    CalendarViewBody *m_body = nullptr;
    CalendarView m_view = CalendarView::month;
    bool m_shown = false;
    QHash<int, QToolButton *> m_buttons;
    QToolButton *m_reload = nullptr;
    QToolButton *m_add = nullptr;
    std::optional<std::pair<DateTime, DateTime>> m_loaded;
    CalendarLoadStatus m_lastLoad = CalendarLoadStatus::idle;
    QPointer<EventEditorSheet> m_addSheet;
    QPointer<CalendarSheet> m_eventSheet;
    QPointer<EventBox> m_box;
};

// The home page's "calendar" pane.
HomePaneDeclarations calendarPanes();

} // namespace kv
