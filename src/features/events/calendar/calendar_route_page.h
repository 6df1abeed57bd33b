#pragma once

// The calendar reached from the home page: the month, week and day views under one view
// switch, over the run's store of entries, loading the month on screen from the server.

#include "features/feature_page.h"
#include "features/home_panes.h"
#include "features/events/calendar/calendar_notifier.h"
#include "models/enums.h"

class QToolButton;

namespace kv {

class CalendarViewBase;
class CalendarViewBody;

class CalendarRoutePage : public FeaturePage
{
    Q_OBJECT

public:
    explicit CalendarRoutePage(const PageContext &context, QWidget *parent = nullptr);

    CalendarNotifier *notifier() const { return m_notifier.get(); }
    CalendarView view() const { return m_view; }
    CalendarViewBase *calendarView() const;
    QToolButton *viewButton(CalendarView view) const;
    // Shows the view on the day; its month loads when it is not the one loaded.
    void showView(CalendarView view, QDate day);
    // Loads the selected day's month again.
    void refresh() override;

private:
    QWidget *buildView(CalendarView view, QDate day, QWidget *parent);
    void dayChanged(QDate day);
    void showLoadState();

    std::shared_ptr<CalendarNotifier> m_notifier;
    CalendarViewBody *m_body = nullptr;
    CalendarView m_view = CalendarView::month;
    QHash<int, QToolButton *> m_buttons;
    std::optional<std::pair<DateTime, DateTime>> m_loaded;
};

// The home page's "calendar" pane.
HomePaneDeclarations calendarPanes();

} // namespace kv
