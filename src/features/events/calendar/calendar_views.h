#pragma once

// The month, week and day views of the calendar: a header above a pager of the views' own
// over the span of 1 January 1970 to 1 January 2050, each page drawn from the one store of
// entries and drawn again when the store changes.

#include "features/events/calendar/calendar_pages.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kv {

// One page at a time of a fixed number; a horizontal drag of the page turns it.
class CalendarPager : public QWidget
{
    Q_OBJECT

public:
    using Builder = std::function<QWidget *(int page)>;
    CalendarPager(int pageCount, int page, Builder build, QWidget *parent = nullptr);

    int pageCount() const { return m_count; }
    int currentPage() const { return m_page; }
    QWidget *pageWidget() const { return m_widget; }
    // Moves to the page (clamped to the span) and announces it; an animated move slides the
    // page it leaves out of sight (300 ms, easing in and out) over the new one, which is in
    // place at once.
    void setCurrentPage(int page, bool animated = false);
    // Builds the page shown again.
    void rebuild();

Q_SIGNALS:
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchDrags(QWidget *root);

    int m_count;
    int m_page;
    Builder m_build;
    QVBoxLayout *m_box;
    QPointer<QWidget> m_widget;
    std::optional<QPointF> m_pressAt;
};

class CalendarViewBase : public QWidget
{
    Q_OBJECT

public:
    CalendarEventController *controller() const { return m_controller; }
    CalendarPageHeader *header() const { return m_header; }
    CalendarPager *pager() const { return m_pager; }
    int currentPage() const { return m_pager->currentPage(); }
    bool isJalali() const { return m_jalali; }

    void showNextPage() { m_pager->setCurrentPage(currentPage() + 1, true); }
    void showPreviousPage() { m_pager->setCurrentPage(currentPage() - 1, true); }
    // Moves at once to the page of the date; a date outside the view's span is refused with
    // "Invalid date selected." and the view stays on its page.
    bool jumpToDate(QDate date);

    virtual QDate firstDate() const = 0;
    virtual QDate lastDate() const = 0;

Q_SIGNALS:
    // The date the page stands for (a month's first day, a week's Saturday, the day).
    void pageChanged(QDate date, int page);
    void entriesTapped(const QList<kv::CalendarEntry> &entries, QDate date, int index);
    void slotTapped(const kv::DateTime &when);
    // A month page's day cell, away from its entries.
    void dayTapped(QDate day);

protected:
    CalendarViewBase(CalendarEventController *controller, QWidget *parent);
    // Builds the header and pager; called once by each view's constructor.
    void setUp(int pageCount, int startPage);
    virtual int pageOf(QDate date) const = 0;
    virtual QWidget *buildPage(int page) = 0;
    // The view's date moves with the page; returns the date to report.
    virtual QDate movedTo(int page) = 0;
    virtual QString headerTitle() const = 0;
    virtual int headerKind() const = 0; // a CalendarHeaderView
    virtual QDate headerDate() const = 0;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    CalendarClock *clock() const { return m_clock; }
    EntryTap entryTap();
    SlotTap slotTap();

private:
    void pickDate();

    CalendarEventController *m_controller;
    bool m_jalali;
    CalendarClock *m_clock;
    CalendarPageHeader *m_header = nullptr;
    CalendarPager *m_pager = nullptr;
    int m_builtWidth = 0;
};

class MonthCalendarView : public CalendarViewBase
{
    Q_OBJECT

public:
    MonthCalendarView(CalendarEventController *controller, QDate initial, QWidget *parent = nullptr);
    QDate currentDate() const { return m_current; }
    QDate firstDate() const override { return QDate(1970, 1, 1); }
    QDate lastDate() const override { return QDate(2050, 1, 1); }
    MonthGrid *grid() const;

protected:
    int pageOf(QDate date) const override;
    QWidget *buildPage(int page) override;
    QDate movedTo(int page) override;
    QString headerTitle() const override;
    int headerKind() const override;
    QDate headerDate() const override;

private:
    QDate m_current;
};

class DayCalendarView : public CalendarViewBase
{
    Q_OBJECT

public:
    DayCalendarView(CalendarEventController *controller, QDate initial, int scrollOffset = 0,
                    QWidget *parent = nullptr);
    QDate currentDate() const { return m_current; }
    QDate firstDate() const override { return QDate(1970, 1, 1); }
    QDate lastDate() const override { return QDate(2050, 1, 1); }
    double timeLineWidth() const { return 0.13 * width(); }
    TimeGrid *grid() const;
    QScrollArea *scrollArea() const;

protected:
    int pageOf(QDate date) const override;
    QWidget *buildPage(int page) override;
    QDate movedTo(int page) override;
    QString headerTitle() const override;
    int headerKind() const override;
    QDate headerDate() const override;

private:
    QDate m_current;
    int m_scroll = 0;
};

class WeekCalendarView : public CalendarViewBase
{
    Q_OBJECT

public:
    WeekCalendarView(CalendarEventController *controller, QDate initial, int scrollOffset = 0,
                     QWidget *parent = nullptr);
    QDate weekStart() const { return m_start; }
    QDate firstDate() const override;
    QDate lastDate() const override;
    double timeLineWidth() const { return 0.13 * width(); }
    double columnWidth() const { return (width() - timeLineWidth() - 5) / 7; }
    TimeGrid *grid() const;
    QScrollArea *scrollArea() const;

protected:
    int pageOf(QDate date) const override;
    QWidget *buildPage(int page) override;
    QDate movedTo(int page) override;
    QString headerTitle() const override;
    int headerKind() const override;
    QDate headerDate() const override;

private:
    QDate m_start;
    int m_scroll = 0;
};

} // namespace kv
