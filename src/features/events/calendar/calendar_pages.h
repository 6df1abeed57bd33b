#pragma once

// The drawn parts of the calendar's pages: the header bar, the hour column and grid of a
// day, the entries of a column side by side, the full-day rows, the month grid, and the
// clock that redraws the current-time line once a minute.

#include "features/events/calendar/calendar_arrangement.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
#include <QAbstractButton>

class QScrollArea;
class QToolButton;

namespace kv {

// Texts and colours that the pages share.
QString timeLineLabel(int hour, int minute); // "9:5", "12 pm", "11 am"
QColor contrastTextColor(const QColor &fill); // black when a component is 255, else white

// The time of day the clock-driven parts follow; redraws at most once a minute.
class CalendarClock : public QObject
{
    Q_OBJECT

public:
    using TimeSource = std::function<QTime()>;
    explicit CalendarClock(QObject *parent = nullptr, TimeSource now = {});
    // Reads the time again; announces a new hour or minute, never a new second.
    void tick();
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }

Q_SIGNALS:
    void minuteChanged();

private:
    TimeSource m_now;
    QTimer m_timer;
    int m_hour = 0;
    int m_minute = 0;
};

// The header's title: a flat button whose text is drawn left to right in every profile, so a
// date keeps its order.
class HeaderTitleButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HeaderTitleButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The bar above every view: back arrow, title (a tap picks a date), forward arrow; laid out
// left to right in every profile.
class CalendarPageHeader : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarPageHeader(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QAbstractButton *titleButton() const { return m_title; }

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void titleRequested();

private:
    QToolButton *m_previous;
    QString m_titleText;
    HeaderTitleButton *m_title;
    QToolButton *m_next;
};

// What a tap on entries reports: the entries of the tapped box or row, the day, the index.
using EntryTap = std::function<void(const QList<CalendarEntry> &, QDate, int)>;
using SlotTap = std::function<void(const DateTime &)>;

// The full-day entries of a day, one 24 px line each, up to a height limit.
class FullDayEventRow : public QWidget
{
    Q_OBJECT

public:
    FullDayEventRow(const QList<CalendarEntry> &entries, QDate date, int heightLimit,
                    EntryTap onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<CalendarEntry> m_entries;
    QDate m_date;
    int m_limit;
    EntryTap m_onTap;
};

// The time grid of one day or of a week's days: hour column, hour lines, the columns' entries
// side by side and, when one of the days is today, the current-time line.
class TimeGrid : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QList<QDate> days; // one column each
        double pixelsPerMinute = 0.7;
        double timeLineWidth = 0;
        double lineOffset = 5; // hour lines start this far right of the time line
        double verticalLineOffset = 10;
        double columnWidth = 0; // each day's column, aligned to the right edge
        double nowLineOffset = 15;
    };
    TimeGrid(CalendarEventController *controller, CalendarClock *clock, Options options,
             QWidget *parent = nullptr);

    void setEntryTap(EntryTap tap) { m_entryTap = std::move(tap); }
    void setSlotTap(SlotTap tap) { m_slotTap = std::move(tap); }
    // Where the current-time line lies, or a negative value when it is not drawn.
    double nowLineY() const;
    // The column's boxes, in the column's own coordinates, as last drawn.
    QList<ArrangedEventBox> boxes(int column) const;
    QRectF columnRect(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CalendarEventController *m_controller;
    CalendarClock *m_clock;
    Options m_o;
    EntryTap m_entryTap;
    SlotTap m_slotTap;
};

// A month page: six weeks of day cells from Saturday, each listing its day's entries.
class MonthGrid : public QWidget
{
    Q_OBJECT

public:
    MonthGrid(CalendarEventController *controller, QDate pageDate, double width,
              QWidget *parent = nullptr);
    QSizeF cellSize() const { return m_cell; }
    const QList<QDate> &dates() const { return m_dates; }
    void setCellTap(EntryTap tap) { m_cellTap = std::move(tap); }
    void setEntryTap(std::function<void(const CalendarEntry &, QDate)> tap)
    {
        m_entryTap = std::move(tap);
    }
    QSize sizeHint() const override;
    // How many entry lines a cell shows at once, and the first one a cell shows.
    int linesPerCell() const;
    int firstLine(int cell) const { return m_firstLine.value(cell); }
    // How many of the cell's entries lie below its "+N more" line; 0 when all show.
    int hiddenCount(int cell) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Over a cell with more entries than it holds, the wheel scrolls that cell's list.
    void wheelEvent(QWheelEvent *event) override;

private:
    int cellAt(const QPointF &at) const;

    CalendarEventController *m_controller;
    QHash<int, int> m_firstLine;
    QDate m_pageDate;
    bool m_jalali;
    QList<QDate> m_dates;
    QSizeF m_cell;
    EntryTap m_cellTap;
    std::function<void(const CalendarEntry &, QDate)> m_entryTap;
};

// The row of week-day letters (ش … ج) above a month page, or as a week page's title with
// the day numbers.
class WeekdayTitleRow : public QWidget
{
    Q_OBJECT

public:
    WeekdayTitleRow(const QList<QDate> &days, double leadingWidth, double cellWidth,
                    bool withNumbers, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QDate> m_days;
    double m_leading;
    double m_cell;
    bool m_numbers;
    bool m_jalali;
};

} // namespace kv
