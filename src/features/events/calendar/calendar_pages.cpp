/*
 * Draws the calendar's pages with QPainter and turns taps on them into callbacks. The day, week
 * and month grids ask the controller for their entries at each paint and again at each tap instead
 * of keeping a copy, so a tap is matched against what the controller holds at that moment.
 * Painting and hit testing work out the same rectangles separately, which means that a change to
 * an offset or line height in one has to be made in the other. The clock polls the time and makes
 * the time grid repaint when the minute changes. The widgets change no entries themselves: they
 * pass entries, a day or an hour to the handlers their owner sets.
 */
#include "features/events/calendar/calendar_pages.h"

#include "core/language_profile.h"

#include "core/date_format.h"
#include "core/texts.h"
#include "features/events/calendar/calendar_dates.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QWheelEvent>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QColor lineColor(0xDD, 0xDD, 0xDD);
const QColor nowColor(0x44, 0x44, 0x44);
const QColor todayBlue(0x21, 0x96, 0xF3);
// A box too short to read is drawn at least this high.
constexpr double minimumBoxHeight = 18;
// Height plus gap is the distance from one line to the next, 26 px. Row height, painting and tap
// lookup of the full-day row all depend on it.
constexpr int fullDayLineHeight = 24;
constexpr int fullDayLineGap = 2;
// Month lines repeat every 18 px; linesPerCell(), painting, and tap lookup share this step.
constexpr int monthLineHeight = 16;
constexpr int monthLineGap = 2;
// The entry list starts under the day number: 5 px of margin, the 22 px circle of today, 5 px
// more. The circle's centre in paintEvent, 5 + 11 below the cell's top, follows the same numbers.
constexpr double monthListTop = 5 + 22 + 5;

// Works on a copy, so the base font stays as it was. A fractional size is cut to whole pixels.
QFont pixelFont(const QFont &base, double size, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(int(size));
    f.setBold(bold);
    return f;
}

// Halves the colour's present alpha instead of setting a fixed one, so a translucent colour
// becomes fainter still.
QColor faded(QColor c, bool pale)
{
    if (pale)
        c.setAlphaF(c.alphaF() * 0.5);
    return c;
}

// True when the midnight that starts the date lies more than hoursBack hours in the past. With 24,
// today is not yet past, since its midnight is less than 24 hours ago, while 0 counts every day
// that has begun.
bool beforeNow(QDate date, qint64 hoursBack)
{
    return QDateTime(date, QTime(0, 0)) < QDateTime::currentDateTime().addSecs(-hoursBack * 3600);
}

// The title in the largest size from 18 down to 12 that fits two lines of the box.
void drawTileTitle(QPainter &p, const QRectF &box, const QString &title, const QColor &color)
{
    if (title.isEmpty())
        return;
    // A box of the minimum height, 18 px, arrives here 16 px high after the caller's 1 px inset,
    // which leaves 10 px of room.
    const QRectF room = box.adjusted(3, 3, -3, -3);
    QFont font = p.font();
    for (int size = 18; size >= 12; --size) {
        font = pixelFont(p.font(), size);
        const QFontMetricsF m(font);
        const QRectF need = m.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, title);
        // The room counts as at least one line high, so a one-line title is accepted even in a box
        // lower than its text. The second test holds the title to two lines, with 1 px of slack
        // for rounding. When no size passes, the loop ends with the 12 px font still set.
        if (need.height() <= std::max(room.height(), m.lineSpacing()) && need.height() <= 2 * m.lineSpacing() + 1)
            break;
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, title);
}

} // namespace

// Turns a 24-hour value into a 12-hour one. Adding 12 before the second remainder keeps hour 0
// from going negative: -1 becomes 11, then 12, so 0 gives "12 am", and 13 gives "1 pm". With
// minutes other than 0 the label has no am or pm.
QString timeLineLabel(int hour, int minute)
{
    const int twelve = ((hour - 1) % 12 + 12) % 12 + 1;
    if (minute != 0)
        return u"%1:%2"_s.arg(twelve).arg(minute);
    return u"%1 %2"_s.arg(twelve).arg(hour >= 12 ? u"pm"_s : u"am"_s);
}

QColor contrastTextColor(const QColor &fill)
{
    return fill.red() == 255 || fill.green() == 255 || fill.blue() == 255 ? QColor(Qt::black)
                                                                          : QColor(Qt::white);
}

// Takes the time from the given source, or from the system clock when the source is empty. The
// first reading is stored before the timer starts, so the first tick does not announce a time that
// was already known.
CalendarClock::CalendarClock(QObject *parent, TimeSource now)
    : QObject(parent)
    , m_now(now ? std::move(now) : TimeSource([] { return QTime::currentTime(); }))
{
    const QTime t = m_now();
    m_hour = t.hour();
    m_minute = t.minute();
    // Checking each second keeps the announcement within about a second of the real change of
    // minute, whatever second the clock was created in.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CalendarClock::tick);
    m_timer.start();
}

void CalendarClock::tick()
{
    const QTime t = m_now();
    if (t.hour() == m_hour && t.minute() == m_minute)
        return;
    // Both values are stored before the signal, because TimeGrid reads hour() and minute() when it
    // repaints.
    m_hour = t.hour();
    m_minute = t.minute();
    Q_EMIT minuteChanged();
}

HeaderTitleButton::HeaderTitleButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Leaves 10 px on each side of the text and 6 px above and below it.
QSize HeaderTitleButton::sizeHint() const
{
    const QFontMetrics m(font());
    return QSize(m.horizontalAdvance(text()) + 20, m.height() + 12);
}

// QAbstractButton draws nothing of its own, so the focus frame has to be drawn here for keyboard
// users. The half-pixel inset puts the 1 px line fully inside the widget.
void HeaderTitleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setLayoutDirection(Qt::LeftToRight);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(Qt::LeftToRight);
    p.setPen(Qt::black);
    p.drawText(QRectF(rect()), text(), option);
}

// Builds the bar and forwards the clicks of its three buttons as signals; it does not change the
// page or the title itself. The owner answers a signal and calls setTitle().
CalendarPageHeader::CalendarPageHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"calendarHeader"_s);
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xDC, 0xF0, 0xFF));
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    const auto arrow = [this](const QString &name, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(30, 30));
        b->setAutoRaise(true);
        return b;
    };
    m_previous = arrow(u"previousPage"_s, QStyle::SP_ArrowLeft);
    m_previous->setToolTip(Tr {u"پێشوو"_s, u"قبلی"_s, u"Previous"_s}.str());
    m_next = arrow(u"nextPage"_s, QStyle::SP_ArrowRight);
    m_next->setToolTip(Tr {u"دواتر"_s, u"بعدی"_s, u"Next"_s}.str());
    m_title = new HeaderTitleButton(this);
    m_title->setObjectName(u"headerTitle"_s);
    m_title->setFont(pixelFont(font(), 18, true));
    row->addWidget(m_previous);
    // The stretch of 1 gives the title all the width the arrows leave, so the whole middle of the
    // bar can be tapped.
    row->addWidget(m_title, 1);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, &CalendarPageHeader::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &CalendarPageHeader::nextRequested);
    connect(m_title, &QAbstractButton::clicked, this, &CalendarPageHeader::titleRequested);
}

void CalendarPageHeader::setTitle(const QString &title)
{
    // Kept without the direction marks added below, so title() returns exactly what was set.
    m_titleText = title;
    // Embedded left to right, so "5 - 10 - 2024" keeps its order in a right-to-left profile;
    // a left-to-right mark after each blank keeps Arabic-Indic numbers in that order too.
    QString shown;
    for (QChar c : title) {
        shown += c;
        if (c == u' ')
            shown += QChar(0x200E);
    }
    m_title->setText(QChar(0x202A) + shown + QChar(0x202C));
}

QString CalendarPageHeader::title() const
{
    return m_titleText;
}

FullDayEventRow::FullDayEventRow(const QList<CalendarEntry> &entries, QDate date,
                                 int heightLimit, EntryTap onTap, QWidget *parent)
    : QWidget(parent)
    , m_entries(entries)
    , m_date(date)
    , m_limit(heightLimit)
    , m_onTap(std::move(onTap))
{
    setObjectName(u"fullDayRow"_s);
    // The entries never change after construction, so the height can be fixed once. Called from
    // the constructor, sizeHint() is this class's own version, and the members it reads are
    // already set.
    setFixedHeight(sizeHint().height());
}

// Three entries need 3 * 24 + 2 * 2 + 4 = 80 px, and no entries leave just the 4 px of margin.
// Above the limit the height is cut, and the lines beyond it are not visible.
QSize FullDayEventRow::sizeHint() const
{
    const int lines = int(m_entries.size());
    const int h = lines * fullDayLineHeight + std::max(0, lines - 1) * fullDayLineGap + 4;
    return QSize(100, std::min(h, m_limit));
}

void FullDayEventRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setLayoutDirection(Qt::LeftToRight); // the painter starts in the application's direction
    p.setRenderHint(QPainter::Antialiasing);
    const bool pale = beforeNow(m_date, 24);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const CalendarEntry &e = m_entries[i];
        const QRectF line(2, 2 + i * (fullDayLineHeight + fullDayLineGap), width() - 4,
                          fullDayLineHeight);
        p.setPen(Qt::NoPen);
        // An entry is pale when the row's day is past or when the entry's own date is, so one that
        // began earlier is pale on today's row too.
        p.setBrush(faded(e.color, pale || beforeNow(e.date, 24)));
        p.drawRoundedRect(line, 5, 5);
        p.setPen(contrastTextColor(e.color));
        p.setFont(pixelFont(font(), 16));
        // The 10 px taken off the width for eliding match the insets of 6 and 4 px, so the dots
        // still fit within the line.
        p.drawText(line.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(e.title, Qt::ElideRight, int(line.width()) - 10));
    }
}

void FullDayEventRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Reverses the line positions of paintEvent: y = 30 gives 28 / 26, index 1. The cut towards
    // zero gives the 2 px top margin to the first line, and each gap belongs to the line above it.
    const int index = int((event->position().y() - 2) / (fullDayLineHeight + fullDayLineGap));
    if (m_onTap && index >= 0 && index < m_entries.size())
        m_onTap(m_entries, m_date, index);
}

// The height covers the 1440 minutes of a day, 1008 px at 0.7 px a minute. The clock is used
// without a null check and has to outlive the grid, as does the controller.
TimeGrid::TimeGrid(CalendarEventController *controller, CalendarClock *clock, Options options,
                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_clock(clock)
    , m_o(std::move(options))
{
    setObjectName(u"timeGrid"_s);
    setFixedHeight(qRound(1440 * m_o.pixelsPerMinute));
    connect(m_clock, &CalendarClock::minuteChanged, this, qOverload<>(&QWidget::update));
}

QSize TimeGrid::sizeHint() const
{
    return QSize(400, qRound(1440 * m_o.pixelsPerMinute));
}

// Columns are counted from the right edge, so spare width stays on the left for the hour labels.
// In a 740 px grid with seven columns of 100 px, column 0 starts at 40 and column 6 at 640.
QRectF TimeGrid::columnRect(int column) const
{
    const qsizetype n = m_o.days.size();
    return QRectF(width() - m_o.columnWidth * double(n - column), 0, m_o.columnWidth,
                  1440 * m_o.pixelsPerMinute);
}

// Arranged afresh on each call, for painting as well as for taps. A column outside the list of
// days gives a null date instead of an out-of-range access.
QList<ArrangedEventBox> TimeGrid::boxes(int column) const
{
    return arrangeDayColumn(m_controller->entriesOnDay(m_o.days.value(column), false),
                            1440 * m_o.pixelsPerMinute, m_o.columnWidth, m_o.pixelsPerMinute);
}

double TimeGrid::nowLineY() const
{
    if (!m_o.days.contains(QDate::currentDate()))
        return -1;
    // 13:30 is minute 810, which lies at 567 px with 0.7 px a minute.
    return (m_clock->hour() * 60 + m_clock->minute()) * m_o.pixelsPerMinute;
}

void TimeGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setLayoutDirection(Qt::LeftToRight); // the painter starts in the application's direction
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const double ppm = m_o.pixelsPerMinute;
    const double hourHeight = 60 * ppm;
    const double x0 = m_o.timeLineWidth + m_o.lineOffset;
    p.setPen(QPen(lineColor, ppm));
    for (int h = 1; h < 24; ++h)
        p.drawLine(QPointF(x0, h * hourHeight), QPointF(width(), h * hourHeight));
    p.drawLine(QPointF(x0 + m_o.verticalLineOffset, 0), QPointF(x0 + m_o.verticalLineOffset, height()));

    p.setPen(Qt::black);
    p.setFont(pixelFont(font(), 15));
    // Each label starts 9.5 px above its hour line, so the 15 px text sits about centred on it.
    // Hour 0 has neither label nor line, as it would be cut off at the top edge.
    for (int h = 1; h < 24; ++h)
        p.drawText(QRectF(0, h * hourHeight - 7.5 - 2, m_o.timeLineWidth - 7, hourHeight),
                   Qt::AlignRight | Qt::AlignTop, timeLineLabel(h, 0));

    const bool columns = m_o.days.size() > 1;
    for (int c = 0; c < m_o.days.size(); ++c) {
        const QRectF col = columnRect(c);
        if (columns) {
            p.setPen(QPen(lineColor, ppm));
            p.drawLine(col.topRight(), col.bottomRight());
        }
        const QList<ArrangedEventBox> arranged = boxes(c);
        for (const ArrangedEventBox &b : arranged) {
            const CalendarEntry &e = b.entries.first();
            // The box's right and bottom are distances from the column's far edges, not
            // coordinates. In a 100 px column, left 50 and right 0 give a box 50 px wide in the
            // right half.
            QRectF r(col.left() + b.left, b.top, m_o.columnWidth - b.left - b.right,
                     col.height() - b.top - b.bottom);
            r.setHeight(std::max(r.height(), minimumBoxHeight));
            r.adjust(1, 1, -1, -1);
            p.setPen(Qt::NoPen);
            p.setBrush(faded(e.color, beforeNow(e.date, 0)));
            p.drawRoundedRect(r, 10, 10);
            drawTileTitle(p, r, e.title, contrastTextColor(e.color));
        }
    }

    // Drawn after the entries so that the line and its dot stay visible on top of them.
    const double y = nowLineY();
    if (y >= 0) {
        const double x = m_o.timeLineWidth + m_o.nowLineOffset;
        p.setPen(QPen(nowColor, ppm));
        p.drawLine(QPointF(x, y), QPointF(width(), y));
        p.setPen(Qt::NoPen);
        p.setBrush(nowColor);
        p.drawEllipse(QPointF(x, y), 5, 5);
    }
}

// A tap on a box goes to the entry handler, and one on free space to the slot handler. The boxes
// are tried first, since each lies over a slot.
void TimeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    for (int c = 0; c < m_o.days.size(); ++c) {
        const QRectF col = columnRect(c);
        // The right edge belongs to the next column, so a tap on a border falls into one column
        // only.
        if (at.x() < col.left() || at.x() >= col.right())
            continue;
        const QList<ArrangedEventBox> arranged = boxes(c);
        for (int i = 0; i < arranged.size(); ++i) {
            const ArrangedEventBox &b = arranged[i];
            QRectF r(col.left() + b.left, b.top, m_o.columnWidth - b.left - b.right,
                     col.height() - b.top - b.bottom);
            // The same minimum as in paintEvent, so the whole drawn part of a very short entry can
            // be tapped.
            r.setHeight(std::max(r.height(), minimumBoxHeight));
            if (r.contains(at)) {
                // The box's own entries, the first of them tapped.
                if (m_entryTap)
                    m_entryTap(b.entries, m_o.days[c], 0);
                return;
            }
        }
    }
    // The tapped hour of the column under the tap; the day view's slots span the whole width.
    int column = -1;
    for (int c = 0; c < m_o.days.size(); ++c)
        if (at.x() >= columnRect(c).left() && at.x() < columnRect(c).right())
            column = c;
    // With one day, a tap on the hour labels counts as well, although it lies left of the column.
    if (m_o.days.size() == 1)
        column = 0;
    if (column < 0 || !m_slotTap)
        return;
    // At 0.7 px a minute an hour is 42 px high, so y = 567 gives slot 13, that is 13:00. The clamp
    // keeps a release on or beyond the bottom edge in hour 23.
    const int slot = std::clamp(int(at.y() / (60 * m_o.pixelsPerMinute)), 0, 23);
    m_slotTap(DateTime(m_o.days[column], slot * 3'600'000'000LL));
}

// The calendar flag is read once and used for the dates, the month test and the day numbers, so a
// page stays consistent; a change of calendar needs a new grid. m_jalali is declared before
// m_dates, whose initializer reads it.
MonthGrid::MonthGrid(CalendarEventController *controller, QDate pageDate, double width,
                     QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_pageDate(pageDate)
    , m_jalali(jalaliCalendarFlag())
    , m_dates(monthPageDates(pageDate, m_jalali))
{
    setObjectName(u"monthGrid"_s);
    const double cellWidth = width / 7;
    // A width of 700 gives cells of 100 by about 181.8 px. The total height is rounded up so that
    // the last row is not cut.
    m_cell = QSizeF(cellWidth, cellWidth / 0.55);
    setFixedSize(int(width), int(std::ceil(m_cell.height() * 6)));
}

QSize MonthGrid::sizeHint() const
{
    return QSize(int(m_cell.width() * 7), int(m_cell.height() * 6));
}

void MonthGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setLayoutDirection(Qt::LeftToRight); // the painter starts in the application's direction
    p.setRenderHint(QPainter::Antialiasing);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < m_dates.size(); ++i) {
        const QDate d = m_dates[i];
        const QRectF cell((i % 7) * m_cell.width(), (i / 7) * m_cell.height(), m_cell.width(),
                          m_cell.height());
        const bool inMonth = inShownMonth(d, m_pageDate, m_jalali);
        p.fillRect(cell, inMonth ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
        p.setPen(QPen(lineColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell);
        // Days of the neighbouring months get a grey cell without a number, but their entries are
        // still listed below.
        if (inMonth) {
            const QPointF centre(cell.center().x(), cell.top() + 5 + 11);
            const bool isToday = d == today;
            if (isToday) {
                p.setPen(Qt::NoPen);
                p.setBrush(todayBlue);
                p.drawEllipse(centre, 11, 11);
            }
            p.setPen(isToday ? QColor(Qt::white) : QColor(Qt::black));
            p.setFont(pixelFont(font(), 12));
            p.drawText(QRectF(centre.x() - 11, centre.y() - 11, 22, 22), Qt::AlignCenter,
                       toLocalDigits(currentProfile(), QString::number(dayNumber(d, m_jalali))));
        }
        const QList<CalendarEntry> entries = m_controller->entriesOnDay(d);
        const bool pale = beforeNow(d, 24);
        p.setFont(pixelFont(font(), 12));
        // The first line is the cell's scroll position, set by wheelEvent and 0 for a cell that
        // was never scrolled.
        const int first = firstLine(i);
        const int hidden = hiddenCount(i);
        // A crowded day keeps its last line for how many more it holds below.
        const int shown = hidden > 0 ? linesPerCell() - 1 : int(entries.size()) - first;
        if (hidden > 0) {
            const QRectF line(cell.left() + 3,
                              cell.top() + monthListTop + shown * (monthLineHeight + monthLineGap),
                              cell.width() - 6, monthLineHeight);
            p.setPen(QColor(0x42, 0x42, 0x42));
            p.drawText(line.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       toLocalDigits(currentProfile(), u"+%1 more"_s.arg(hidden)));
        }
        for (int k = first; k < entries.size() && k - first < shown; ++k) {
            const QRectF line(cell.left() + 3,
                              cell.top() + monthListTop + (k - first) * (monthLineHeight + monthLineGap),
                              cell.width() - 6, monthLineHeight);
            // linesPerCell() reports at least 1 even for a cell too low for a line, so this check
            // keeps entries from running into the cell below.
            if (line.bottom() > cell.bottom() - 2)
                break;
            p.setPen(Qt::NoPen);
            p.setBrush(faded(entries[k].color, pale));
            p.drawRoundedRect(line, 4, 4);
            p.setPen(contrastTextColor(entries[k].color));
            // ElideNone returns the title whole, and drawText cuts it at the line's edge without
            // dots, which leaves room for more letters in a narrow cell.
            p.drawText(line.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(p.font()).elidedText(entries[k].title, Qt::ElideNone,
                                                         int(line.width()) - 5));
        }
    }
}

// Gives the index into m_dates, or -1 outside the cells. Negative positions need their own test
// because the cast cuts towards zero and would put x = -5 in column 0. Without the test for column
// 6, a point past the right edge would land in the next row.
int MonthGrid::cellAt(const QPointF &at) const
{
    const int col = int(at.x() / m_cell.width());
    const int row = int(at.y() / m_cell.height());
    const int i = row * 7 + col;
    if (at.x() < 0 || at.y() < 0 || col > 6 || i >= m_dates.size())
        return -1;
    return i;
}

// The "+N more" line takes the place of one entry, so that entry counts as hidden too. With 12
// entries, 8 lines and no scrolling, 7 entries show and 5 are hidden. Exactly 8 remaining entries
// all fit, and the result is 0.
int MonthGrid::hiddenCount(int cell) const
{
    if (cell < 0 || cell >= m_dates.size())
        return 0;
    const int below = int(m_controller->entriesOnDay(m_dates[cell]).size()) - firstLine(cell);
    return below > linesPerCell() ? below - (linesPerCell() - 1) : 0;
}

int MonthGrid::linesPerCell() const
{
    // The last line needs no gap after it, so one gap is added to the room before dividing. A cell
    // 181.8 px high has 149.8 / 18, which is 8 lines.
    return std::max(1, int((m_cell.height() - monthListTop - 2 + monthLineGap)
                           / (monthLineHeight + monthLineGap)));
}

void MonthGrid::wheelEvent(QWheelEvent *event)
{
    const int i = cellAt(event->position());
    // A usual wheel notch is 120 units, positive when turned away from the user, which moves back
    // to earlier entries. Smaller movements give 0 steps and are left to the parent.
    const int steps = event->angleDelta().y() / 120;
    if (i < 0 || steps == 0) {
        event->ignore();
        return;
    }
    const int count = int(m_controller->entriesOnDay(m_dates[i]).size());
    const int last = std::max(0, count - linesPerCell());
    const int first = std::clamp(firstLine(i) - steps, 0, last);
    if (first == firstLine(i)) {
        event->ignore(); // nothing more in the cell: the page scrolls
        return;
    }
    m_firstLine.insert(i, first);
    update();
    event->accept();
}

void MonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const int i = cellAt(at);
    if (i < 0)
        return;
    const int row = i / 7;
    const QDate d = m_dates[i];
    const QList<CalendarEntry> entries = m_controller->entriesOnDay(d);
    // Negative over the day number. That case is tested before the division, since the cast would
    // otherwise turn -3 / 18 into 0 and open the first entry.
    const double inCell = at.y() - row * m_cell.height() - monthListTop;
    const int line = inCell >= 0 ? firstLine(i) + int(inCell / (monthLineHeight + monthLineGap)) : -1;
    // The "+N more" line opens the day's week, as the cell does.
    const bool onMore = hiddenCount(i) > 0 && line >= firstLine(i) + linesPerCell() - 1;
    if (!onMore && line >= 0 && line < entries.size() && m_entryTap) {
        m_entryTap(entries[line], d);
        return;
    }
    // Reached for the day number, for free space, for the "+N more" line, and for an entry when no
    // entry handler is set. The list may be empty, so the handler must not rely on index 0.
    if (m_cellTap)
        m_cellTap(entries, d, 0);
}

WeekdayTitleRow::WeekdayTitleRow(const QList<QDate> &days, double leadingWidth, double cellWidth,
                                 bool withNumbers, QWidget *parent)
    : QWidget(parent)
    , m_days(days)
    , m_leading(leadingWidth)
    , m_cell(cellWidth)
    , m_numbers(withNumbers)
    , m_jalali(jalaliCalendarFlag())
{
    setObjectName(u"weekdayTitles"_s);
    setFixedHeight(sizeHint().height());
}

// With numbers, the 50 px hold the letter's 22 px and the circle from 23 to 48. The leading width
// counts only here; painting aligns the cells to the right edge.
QSize WeekdayTitleRow::sizeHint() const
{
    return QSize(int(m_leading + m_cell * 7), m_numbers ? 50 : 17 + 20 + 4);
}

void WeekdayTitleRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setLayoutDirection(Qt::LeftToRight); // the painter starts in the application's direction
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // Measured from the right, as in TimeGrid::columnRect(), so with equal widths and column
    // counts the titles stand exactly above the columns.
    const double start = width() - m_cell * double(m_days.size());
    for (int i = 0; i < m_days.size(); ++i) {
        const QDate d = m_days[i];
        const QRectF cell(start + i * m_cell, 0, m_cell, height());
        p.setPen(QPen(lineColor, 0.5));
        p.setBrush(Qt::NoBrush);
        if (!m_numbers)
            p.drawRect(cell);
        p.setPen(Qt::black);
        p.setFont(pixelFont(font(), m_numbers ? 14 : 17));
        if (!m_numbers) {
            p.drawText(cell, Qt::AlignCenter, weekdayLetter(d.dayOfWeek()));
            continue;
        }
        p.drawText(QRectF(cell.left(), 0, cell.width(), 22), Qt::AlignCenter, weekdayLetter(d.dayOfWeek()));
        const QRectF circle(cell.center().x() - 12.5, 23, 25, 25);
        const bool isToday = d == QDate::currentDate();
        if (isToday) {
            p.setPen(Qt::NoPen);
            p.setBrush(todayBlue);
            p.drawEllipse(circle);
        }
        p.setPen(isToday ? QColor(Qt::white) : QColor(Qt::black));
        p.setFont(pixelFont(font(), 12));
        p.drawText(circle, Qt::AlignCenter, toLocalDigits(currentProfile(), QString::number(dayNumber(d, m_jalali))));
    }
}

} // namespace kv
