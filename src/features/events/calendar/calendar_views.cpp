/*
 * Shows the calendar's month, week and day views, each a header over a pager that holds one page
 * widget and builds it afresh on a page turn, a width change or a change in the store. The base
 * class wires these parts together, while each view converts between dates and page numbers and
 * builds its page. On a turn the pager replaces the page first and then signals; movedTo() updates
 * the view's date, the header is retitled, and the view's own pageChanged goes out. So buildPage()
 * must work from its page number, since the stored date is still the old one.
 */
#include "features/events/calendar/calendar_views.h"

#include "core/language_profile.h"

#include "core/date_format.h"
#include "features/events/calendar/calendar_dates.h"
#include "widgets/date_pickers.h"
#include "widgets/floating_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A horizontal drag at least this long turns the page.
constexpr double swipeDistance = 60;

// An invalid QDate compares as earlier than any valid one, so it becomes the first date.
QDate clampDate(QDate d, QDate first, QDate last)
{
    return std::clamp(d, first, last);
}

// Wraps a grid in a vertical scroll area that opens at an offset and reports scrolling back
// through store. With a null store nothing is remembered. The pointer is kept by the connections,
// so callers pass a member of the view, not a local.
QScrollArea *scrollingGrid(QWidget *grid, int offset, int *store, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(u"calendarScroll"_s);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(grid);
    // The offset is put back once the grid's height gives the bar its range.
    QScrollBar *bar = area->verticalScrollBar();
    // An offset of 0 needs no placing, so it counts as done from the start.
    auto placed = std::make_shared<bool>(offset == 0);
    // Acts once, on the first range above zero; later range changes, as on a resize, leave the
    // user's position alone. A 1008 px grid in a 600 px area has a maximum of 408, so an offset of
    // 546 lands on 408.
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [bar, offset, store, placed](int, int max) {
        if (*placed || max <= 0)
            return;
        *placed = true;
        // The view's offset of the moment: a day page turned since it was built asks for 0.
        bar->setValue(std::min(store ? *store : offset, max));
    });
    // Once the bar has its range, what the user scrolls to is kept for the next page.
    QObject::connect(bar, &QScrollBar::valueChanged, parent, [bar, store, placed](int v) {
        // Without a range the bar can report nothing but 0, which would overwrite the stored
        // offset before it is used.
        if (bar->maximum() <= 0)
            return;
        *placed = true;
        if (store)
            *store = v;
    });
    return area;
}

// Makes the white page that each view fills, and hands its layout back through box. The background
// must be auto-filled, or the palette colour would not be painted on a plain child widget.
QWidget *column(QWidget *parent, QVBoxLayout **box)
{
    auto *page = new QWidget(parent);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    *box = new QVBoxLayout(page);
    (*box)->setContentsMargins(0, 0, 0, 0);
    (*box)->setSpacing(0);
    return page;
}

} // namespace

// pageCount must be at least 1, or the clamp's bounds would cross. No page is built here: the
// builder first runs in rebuild(), once the view has finished wiring the pager.
CalendarPager::CalendarPager(int pageCount, int page, Builder build, QWidget *parent)
    : QWidget(parent)
    , m_count(pageCount)
    , m_page(std::clamp(page, 0, pageCount - 1))
    , m_build(std::move(build))
{
    setObjectName(u"calendarPager"_s);
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
}

void CalendarPager::rebuild()
{
    // A swipe turns the page from inside the old page's own events: it goes once they end.
    if (m_widget) {
        m_widget->hide();
        // Taking away the parent also removes the old page from the layout at once, so the new one
        // has the space to itself while deletion waits.
        m_widget->setParent(nullptr);
        m_widget->deleteLater();
    }
    m_widget = m_build(m_page);
    if (!m_widget)
        return;
    m_box->addWidget(m_widget);
    // Event filters belong to single widgets, so each new page has to be watched anew.
    watchDrags(m_widget);
}

void CalendarPager::setCurrentPage(int page, bool animated)
{
    page = std::clamp(page, 0, m_count - 1);
    // Asking past either end clamps to the current page and returns here without a signal: on page
    // 0, page -1 becomes 0. When no page has been built yet, the same number still builds one.
    if (page == m_page && m_widget)
        return;
    // Going from page 5 to 6 gives -1, so the old page leaves to the left; going back it leaves to
    // the right.
    const int direction = page > m_page ? -1 : 1;
    QLabel *leaving = nullptr;
    // The picture must be taken before rebuild() discards the live page. It is a plain label over
    // the new page, so the slide does not delay the turn.
    if (animated && m_widget && isVisible()) {
        leaving = new QLabel(this);
        leaving->setPixmap(m_widget->grab());
        leaving->setGeometry(m_widget->geometry());
    }
    m_page = page;
    rebuild();
    if (leaving) {
        leaving->show();
        leaving->raise();
        auto *slide = new QPropertyAnimation(leaving, "pos", leaving);
        slide->setDuration(300);
        QEasingCurve ease(QEasingCurve::BezierSpline);
        ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
        slide->setEasingCurve(ease);
        slide->setStartValue(leaving->pos());
        slide->setEndValue(leaving->pos() + QPoint(direction * width(), 0));
        // The animation is the label's child, so deleting the label frees both.
        connect(slide, &QPropertyAnimation::finished, leaving, &QObject::deleteLater);
        slide->start();
    }
    // Sent after the rebuild, because DayCalendarView::movedTo() looks up the new page's scroll
    // area.
    Q_EMIT pageChanged(m_page);
}

// Mouse events go to the innermost widget under the pointer, so the page and all its descendants
// are filtered. Widgets added to the page later are not covered.
void CalendarPager::watchDrags(QWidget *root)
{
    root->installEventFilter(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool CalendarPager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = static_cast<QMouseEvent *>(event)->globalPosition();
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressAt) {
        // Global positions keep the distance independent of which widget saw the event. A move of
        // (-80, 30) turns to the next page, as 80 is at least 60 and more than 2 × 30; (-80, 45)
        // does not, as 80 is less than 90.
        const QPointF d = static_cast<QMouseEvent *>(event)->globalPosition() - *m_pressAt;
        // A release that a child ignores travels on to its parents, which are filtered too;
        // clearing the press stops it being measured twice.
        m_pressAt.reset();
        if (std::abs(d.x()) >= swipeDistance && std::abs(d.x()) > 2 * std::abs(d.y())) {
            // Dragged to the left brings the following page, as a page turned by hand.
            setCurrentPage(m_page + (d.x() < 0 ? 1 : -1), true);
            // Swallows the release, so the widget under the pointer does not also treat the drag
            // as a tap.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The calendar system is read once here, so a view keeps the one it was built with. The focus
// policy lets the view take the keys handled in keyPressEvent().
CalendarViewBase::CalendarViewBase(CalendarEventController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_jalali(jalaliCalendarFlag())
    , m_clock(new CalendarClock(this))
{
    Q_ASSERT(controller);
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::StrongFocus);
}

// Runs from each view's constructor body rather than the base constructor, because it calls
// virtual methods of the view. The view's date and scroll offset must be set by then: the title
// and the first page are made from them.
void CalendarViewBase::setUp(int pageCount, int startPage)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_header = new CalendarPageHeader(this);
    m_pager = new CalendarPager(pageCount, startPage, [this](int k) { return buildPage(k); }, this);
    box->addWidget(m_header);
    box->addWidget(m_pager, 1);
    m_header->setTitle(toLocalDigits(currentProfile(), headerTitle()));
    connect(m_header, &CalendarPageHeader::previousRequested, this, &CalendarViewBase::showPreviousPage);
    connect(m_header, &CalendarPageHeader::nextRequested, this, &CalendarViewBase::showNextPage);
    connect(m_header, &CalendarPageHeader::titleRequested, this, &CalendarViewBase::pickDate);
    connect(m_pager, &CalendarPager::pageChanged, this, [this](int page) {
        // movedTo() must come before headerTitle(), which reads the date it sets.
        const QDate date = movedTo(page);
        m_header->setTitle(toLocalDigits(currentProfile(), headerTitle()));
        Q_EMIT pageChanged(date, page);
    });
    // A change in the store redraws the same page number, and no pageChanged follows.
    connect(m_controller, &CalendarEventController::changed, m_pager, &CalendarPager::rebuild);
    m_pager->rebuild();
}

// Also returns true when the date lies on the page already shown, though then nothing is rebuilt
// or signalled.
bool CalendarViewBase::jumpToDate(QDate date)
{
    if (!date.isValid() || date < firstDate() || date > lastDate()) {
        showFloatingMessage(this, invalidDateText());
        return false;
    }
    m_pager->setCurrentPage(pageOf(date));
    return true;
}

// The picker opens at the view's current date and is limited to its span; closing it without a
// choice leaves the page as it is.
void CalendarViewBase::pickDate()
{
    const std::optional<DateTime> picked
        = pickCalendarHeaderDate(this, CalendarHeaderView(headerKind()), DateTime(headerDate(), 0),
                                 firstDate(), lastDate(), m_jalali);
    if (picked)
        jumpToDate(picked->date());
}

// Pages are laid out with pixel widths worked out from width(), so a new width needs a new page,
// while a change of height alone does not. The pager is null until setUp() has run.
void CalendarViewBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pager && width() != m_builtWidth) {
        m_builtWidth = width();
        m_pager->rebuild();
    }
}

void CalendarViewBase::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        showNextPage();
        return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        showPreviousPage();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Setting the direction sends this event again; the comparison then fails, so the correction runs
// once and does not loop.
void CalendarViewBase::changeEvent(QEvent *event)
{
    // The views read left to right in every profile, whatever a page's direction asks of
    // its children.
    if (event->type() == QEvent::LayoutDirectionChange && layoutDirection() != Qt::LeftToRight)
        setLayoutDirection(Qt::LeftToRight);
    QWidget::changeEvent(event);
}

// The page's widgets keep this callback and are deleted late, so it checks that the view still
// exists before signalling.
EntryTap CalendarViewBase::entryTap()
{
    return [self = QPointer<CalendarViewBase>(this)](const QList<CalendarEntry> &entries,
                                                     QDate date, int index) {
        if (self)
            Q_EMIT self->entriesTapped(entries, date, index);
    };
}

SlotTap CalendarViewBase::slotTap()
{
    return [self = QPointer<CalendarViewBase>(this)](const DateTime &when) {
        if (self)
            Q_EMIT self->slotTapped(when);
    };
}

MonthCalendarView::MonthCalendarView(CalendarEventController *controller, QDate initial,
                                     QWidget *parent)
    : CalendarViewBase(controller, parent)
    , m_current(clampDate(initial, firstDate(), lastDate()))
{
    setObjectName(u"monthView"_s);
    setUp(monthPageCount(isJalali()), pageOf(m_current));
}

int MonthCalendarView::pageOf(QDate date) const
{
    return monthPageOf(date, isJalali());
}

QWidget *MonthCalendarView::buildPage(int page)
{
    QVBoxLayout *box = nullptr;
    QWidget *out = column(this, &box);
    const QDate pageDate = monthPageDate(page);
    // The floor of 70 leaves each of the seven columns at least 10 px while the view has no real
    // width yet; resizeEvent() rebuilds the page when it gets one.
    const double w = std::max(width(), 70);
    const std::array<QDate, 7> week = weekDatesOf(pageDate);
    box->addWidget(new WeekdayTitleRow(QList<QDate>(week.begin(), week.end()), 0, w / 7, false, out));
    auto *grid = new MonthGrid(controller(), pageDate, w, out);
    grid->setCellTap([self = QPointer<MonthCalendarView>(this)](const QList<CalendarEntry> &, QDate d, int) {
        if (self)
            Q_EMIT self->dayTapped(d);
    });
    // The month grid reports a single entry, so it is wrapped in a list of one at index 0 to fit
    // entriesTapped.
    grid->setEntryTap([tap = entryTap()](const CalendarEntry &e, QDate d) { tap({e}, d, 0); });
    // Zero offset and no store: each month page opens at the top and its scrolling is forgotten.
    box->addWidget(scrollingGrid(grid, 0, nullptr, out), 1);
    return out;
}

// Looks the grid up in the current page, so the pointer holds good only until the next rebuild.
MonthGrid *MonthCalendarView::grid() const
{
    return pager()->pageWidget() ? pager()->pageWidget()->findChild<MonthGrid *>() : nullptr;
}

// The day given at construction lasts until the first turn; from then on the date is the one the
// page stands for.
QDate MonthCalendarView::movedTo(int page)
{
    m_current = monthPageReportedDate(page, isJalali());
    return m_current;
}

QString MonthCalendarView::headerTitle() const
{
    return monthHeaderTitle(m_current, isJalali());
}

int MonthCalendarView::headerKind() const
{
    return int(CalendarHeaderView::month);
}

QDate MonthCalendarView::headerDate() const
{
    return m_current;
}

DayCalendarView::DayCalendarView(CalendarEventController *controller, QDate initial,
                                 int scrollOffset, QWidget *parent)
    : CalendarViewBase(controller, parent)
    , m_current(clampDate(initial, firstDate(), lastDate()))
    , m_scroll(scrollOffset)
{
    setObjectName(u"dayView"_s);
    setUp(dayPageCount(), int(dayPageOf(m_current)));
}

int DayCalendarView::pageOf(QDate date) const
{
    return int(dayPageOf(date));
}

QWidget *DayCalendarView::buildPage(int page)
{
    QVBoxLayout *box = nullptr;
    QWidget *out = column(this, &box);
    // Pages count days from 1 January 1970: page 0 is that day and page 31 is 1 February 1970.
    const QDate date = firstDate().addDays(page);
    const QList<CalendarEntry> fullDay = controller()->fullDayEntriesOnDay(date);
    if (!fullDay.isEmpty())
        box->addWidget(new FullDayEventRow(fullDay, date, 100, entryTap(), out));
    const double w = width();
    TimeGrid::Options o;
    o.days = {date};
    // 0.7 px a minute is 42 px an hour and must agree with dayHourHeight, from which the opening
    // offset is worked out.
    o.pixelsPerMinute = 0.7;
    o.timeLineWidth = 0.13 * w;
    o.lineOffset = 5;
    o.verticalLineOffset = 10;
    // At 400 px wide the time line takes 52, leaving 400 - 52 - 5 - 10 = 333 for the day. Below
    // about 18 px the result would turn negative, so it is held at 0.
    o.columnWidth = std::max(0.0, w - o.timeLineWidth - 5 - 10);
    o.nowLineOffset = 15;
    auto *grid = new TimeGrid(controller(), clock(), o, out);
    grid->setEntryTap(entryTap());
    grid->setSlotTap(slotTap());
    box->addWidget(scrollingGrid(grid, m_scroll, &m_scroll, out), 1);
    return out;
}

TimeGrid *DayCalendarView::grid() const
{
    return pager()->pageWidget() ? pager()->pageWidget()->findChild<TimeGrid *>() : nullptr;
}

QScrollArea *DayCalendarView::scrollArea() const
{
    return pager()->pageWidget() ? pager()->pageWidget()->findChild<QScrollArea *>() : nullptr;
}

QDate DayCalendarView::movedTo(int page)
{
    m_current = firstDate().addDays(page);
    // A new day starts at midnight.
    if (QScrollArea *area = scrollArea()) {
        // The new page opens where the old one stood and runs back to midnight.
        QScrollBar *bar = area->verticalScrollBar();
        // Has an effect only if the new bar already has a range. If not, scrollingGrid() places
        // the page later and finds the 0 stored below.
        bar->setValue(m_scroll);
        auto *back = new QPropertyAnimation(bar, "value", bar);
        back->setDuration(200);
        back->setStartValue(m_scroll);
        back->setEndValue(0);
        back->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Cleared last, because the animation above takes its start from the old offset.
    m_scroll = 0;
    return m_current;
}

QString DayCalendarView::headerTitle() const
{
    return dayHeaderTitle(m_current, isJalali());
}

int DayCalendarView::headerKind() const
{
    return int(CalendarHeaderView::day);
}

QDate DayCalendarView::headerDate() const
{
    return m_current;
}

// The date is clamped before it is moved back to its week's start, so the start comes from a date
// inside the span.
WeekCalendarView::WeekCalendarView(CalendarEventController *controller, QDate initial,
                                   int scrollOffset, QWidget *parent)
    : CalendarViewBase(controller, parent)
    , m_start(weekStartOf(clampDate(initial, weekFirstDate(), weekLastDate())))
    , m_scroll(scrollOffset)
{
    setObjectName(u"weekView"_s);
    setUp(weekPageCount(), int(weekPageOf(m_start)));
}

QDate WeekCalendarView::firstDate() const
{
    return weekFirstDate();
}

QDate WeekCalendarView::lastDate() const
{
    return weekLastDate();
}

int WeekCalendarView::pageOf(QDate date) const
{
    return int(weekPageOf(date));
}

QWidget *WeekCalendarView::buildPage(int page)
{
    QVBoxLayout *box = nullptr;
    QWidget *out = column(this, &box);
    // Page 2 covers days 14 to 20 after the first date. 7LL makes the product 64-bit, the type
    // addDays() takes.
    const std::array<QDate, 7> dates = weekDatesOf(weekFirstDate().addDays(7LL * page));
    const QList<QDate> days(dates.begin(), dates.end());
    const double tl = timeLineWidth();
    const double cw = std::max(0.0, columnWidth());
    // The titles begin after the time line and the same 5 px that columnWidth() subtracts. At 800
    // px wide that is 104 + 5, leaving about 98.7 px for each day.
    box->addWidget(new WeekdayTitleRow(days, tl + 5, cw, true, out));
    auto *divider = new QFrame(out);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    box->addWidget(divider);

    auto *fullDay = new QWidget(out);
    fullDay->setObjectName(u"weekFullDay"_s);
    auto *row = new QHBoxLayout(fullDay);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(0);
    // The gap is whatever the seven columns leave over, so the full-day cells start where the
    // grid's columns do.
    row->addSpacing(int(width() - 7 * cw));
    for (const QDate &d : days) {
        const QList<CalendarEntry> entries = controller()->fullDayEntriesOnDay(d);
        // A day without full-day entries still gets an empty cell, or the days after it would move
        // into its column.
        QWidget *cell = entries.isEmpty() ? new QWidget(fullDay)
                                          : new FullDayEventRow(entries, d, 65, entryTap(), fullDay);
        cell->setFixedWidth(int(cw));
        row->addWidget(cell, 0, Qt::AlignTop);
    }
    box->addWidget(fullDay);

    TimeGrid::Options o;
    o.days = days;
    // 1 px a minute is 60 px an hour and must agree with weekHourHeight, used for the opening
    // offset.
    o.pixelsPerMinute = 1.0;
    o.timeLineWidth = tl;
    o.lineOffset = 5;
    o.verticalLineOffset = 0;
    o.columnWidth = cw;
    o.nowLineOffset = 5;
    auto *grid = new TimeGrid(controller(), clock(), o, out);
    grid->setEntryTap(entryTap());
    grid->setSlotTap(slotTap());
    box->addWidget(scrollingGrid(grid, m_scroll, &m_scroll, out), 1);
    return out;
}

TimeGrid *WeekCalendarView::grid() const
{
    return pager()->pageWidget() ? pager()->pageWidget()->findChild<TimeGrid *>() : nullptr;
}

QScrollArea *WeekCalendarView::scrollArea() const
{
    return pager()->pageWidget() ? pager()->pageWidget()->findChild<QScrollArea *>() : nullptr;
}

// Unlike the day view, this leaves m_scroll alone, so the next week opens at the hours the user
// was looking at.
QDate WeekCalendarView::movedTo(int page)
{
    m_start = weekFirstDate().addDays(7LL * page);
    return m_start;
}

QString WeekCalendarView::headerTitle() const
{
    return weekHeaderTitle(m_start, weekEndOf(m_start), isJalali());
}

int WeekCalendarView::headerKind() const
{
    return int(CalendarHeaderView::week);
}

QDate WeekCalendarView::headerDate() const
{
    return m_start;
}

} // namespace kv
