/*
 * Lets the user narrow a list to everything, a day, a week, a month or a free range, and reports
 * the choice as a start and an end moment. One state struct holds the chosen kind and the inputs
 * of all kinds. A user's action changes that state, rebuild copies it into the widgets, and
 * updateDateRangeBounds turns it into bounds and emits them. Setting a range from code stops after
 * rebuild and emits nothing. The field at the end frames the filter with a title and passes its
 * signal on.
 */
#include "widgets/date_range_filter.h"

#include "widgets/date_pickers.h"
#include "widgets/jalali_picker.h"
#include "widgets/widget_style.h"

#include "core/date_format.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The LL suffixes keep the products in 64 bits: a day is 86,400,000,000 microseconds, more than a
// 32-bit int can hold.
constexpr qint64 usecPerSecond = 1'000'000LL;
constexpr qint64 usecPerDay = 86'400LL * usecPerSecond;

// Whole days here are fixed durations of 24 hours, on the time line.
DateTime addDuration(const DateTime &moment, qint64 usecs)
{
    return DateTime::fromUSecsSinceEpoch(moment.toUSecsSinceEpoch() + usecs);
}

// The Gregorian months in the profile's language: Kurdish names in the Kurdish edition.
QStringList gregorianMonthNames()
{
    // The order is that of the month numbers, because callers index the list with month - 1. The
    // Persian slot holds the English names.
    return {Tr {u"کانوونی دووەم"_s, u"January"_s, u"January"_s},
            Tr {u"شوبات"_s, u"February"_s, u"February"_s},
            Tr {u"ئازار"_s, u"March"_s, u"March"_s},
            Tr {u"نیسان"_s, u"April"_s, u"April"_s},
            Tr {u"ئایار"_s, u"May"_s, u"May"_s},
            Tr {u"حوزەیران"_s, u"June"_s, u"June"_s},
            Tr {u"تەممووز"_s, u"July"_s, u"July"_s},
            Tr {u"ئاب"_s, u"August"_s, u"August"_s},
            Tr {u"ئەیلوول"_s, u"September"_s, u"September"_s},
            Tr {u"تشرینی یەکەم"_s, u"October"_s, u"October"_s},
            Tr {u"تشرینی دووەم"_s, u"November"_s, u"November"_s},
            Tr {u"کانوونی یەکەم"_s, u"December"_s, u"December"_s}};
}

QStringList monthNames(bool isJalali)
{
    return isJalali ? jalaliMonthNames() : gregorianMonthNames();
}

Tr chipText(DateRangeType type)
{
    switch (type) {
    case DateRangeType::all:
        return {u"هەمو"_s, u"همه"_s, u"All"_s};
    case DateRangeType::day:
        return {u"رۆژ"_s, u"روز"_s, u"day"_s};
    case DateRangeType::week:
        return {u"هەفتە"_s, u"هفته"_s, u"هەفتە"_s};
    case DateRangeType::month:
        return {u"مانگ"_s, u"ماه"_s, u"month"_s};
    case DateRangeType::range:
        return {u"مەودا"_s, u"بازه"_s, u"Date Range"_s};
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// A month number stands for that month of the current year, counted in the chosen calendar. On 10
// May 2024, month 2 starts on 2024-02-01 in the Gregorian calendar and on 1403/02/01, which is 20
// April 2024, in the Jalali one. The month must lie in 1 to 12.
QDate monthStart(int month, bool isJalali, QDate today)
{
    if (!isJalali)
        return QDate(today.year(), month, 1);
    const int jy = gregorianToJalali(today.year(), today.month(), today.day()).year;
    return jalaliToQDate(jy, month, 1);
}

// The Gregorian end is the day before the next month's first, which handles leap years: 2024-02-01
// becomes 2024-03-01, then 2024-02-29. The Jalali length depends on the year too, since the
// twelfth month has 29 or 30 days.
QDate monthEnd(int month, bool isJalali, QDate today)
{
    if (!isJalali)
        return QDate(today.year(), month, 1).addMonths(1).addDays(-1);
    const int jy = gregorianToJalali(today.year(), today.month(), today.day()).year;
    return jalaliToQDate(jy, month, jalaliMonthLength(jy, month));
}

// Gives 23:59:59 with no fraction, as 86,399 seconds after midnight.
DateTime endOfDayToSecond(QDate date)
{
    return DateTime(date, usecPerDay - usecPerSecond);
}

// A row of items that wraps into further lines, right to left when the widget is.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget *parent, int spacing)
        : QLayout(parent)
        , m_spacing(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // QLayout's destructor leaves the items to the subclass. Only the layout items are deleted
    // here; the widgets inside them belong to their parent widget.
    ~FlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // An index out of range gives null, which is how Qt's own code finds the end of a layout.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    // Hands the item's ownership to the caller, and returns null past the end, which stops the
    // destructor's loop.
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the placement that moves nothing, so the height asked for matches what
    // setGeometry later uses.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // Asks for no more width than the widest item; the real height for a given width comes from
    // heightForWidth.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Places the items line by line and returns the height used. x counts from the leading edge,
    // whichever side that is. With width 200, spacing 10 and items 90, 90 and 60 wide, all 30
    // high, the first two start at 0 and 100; the third would reach 260, so it wraps to y 40 and
    // the height is 70.
    int arrange(const QRect &rect, bool apply) const
    {
        const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        int x = 0;
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem *item : m_items) {
            // Hidden widgets take neither space nor spacing.
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            // The x > 0 test leaves an item wider than the line where it is; without it, such an
            // item at the start of a line would put an empty line above itself.
            if (x > 0 && x + hint.width() > rect.width()) {
                x = 0;
                y += lineHeight + m_spacing;
                lineHeight = 0;
            }
            if (apply) {
                // QRect::right() is one less than the true edge, hence the + 1. In a rectangle
                // from 0 with width 200, a first item 90 wide starts at 110 when laid out right to
                // left.
                const int left = rtl ? rect.right() + 1 - x - hint.width() : rect.x() + x;
                item->setGeometry(QRect(QPoint(left, y), hint));
            }
            x += hint.width() + m_spacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem *> m_items;
    int m_spacing;
};

// Each entry carries its month number, 1 to 12, as data. The handlers and rebuild go by that
// number and not by the entry's position.
QComboBox *makeMonthBox(QWidget *parent, bool isJalali)
{
    auto *box = new QComboBox(parent);
    const QStringList names = monthNames(isJalali);
    for (int m = 1; m <= 12; ++m)
        box->addItem(names[m - 1], m);
    return box;
}

// Made without text; rebuild fills in the date.
QToolButton *makeDateButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// The day falls back to now when there is no start, and the month follows that day: for 10 May
// 2024 it is 5, or 2 in the Jalali calendar. The range ends stay absent when not given, so the
// range kind reports nothing until both are set.
DateRangeFilterState initialDateRangeFilterState(std::optional<DateTime> from,
                                                 std::optional<DateTime> to, DateRangeType type,
                                                 bool isJalali, const DateTime &now)
{
    DateRangeFilterState s;
    s.type = type;
    s.dayDate = from.value_or(now);
    s.month = monthOf(s.dayDate.date(), isJalali);
    s.week = 1;
    s.rangeFrom = from;
    s.rangeTo = to;
    return s;
}

int monthOf(QDate date, bool isJalali)
{
    if (!isJalali)
        return date.month();
    return gregorianToJalali(date.year(), date.month(), date.day()).month;
}

// Counts blocks of seven days from day 1 of the month, whatever the weekday: days 1 to 7 give 1,
// day 8 gives 2, and days 29 to 31 give 5, the highest week on offer.
int weekOfMonth(QDate date, bool isJalali)
{
    const int day
        = isJalali ? gregorianToJalali(date.year(), date.month(), date.day()).day : date.day();
    return (day + 6) / 7;
}

// Depends only on its arguments, with today supplying the year for week and month. Both bounds
// belong to the period. Returns nullopt when a range lacks one of its ends.
std::optional<DateRangeReport> computeDateRangeBounds(const DateRangeFilterState &s, bool isJalali,
                                                      QDate today)
{
    switch (s.type) {
    case DateRangeType::all:
        return DateRangeReport {DateTime(2000, 1, 1), DateTime(2100, 12, 31, 23, 59, 59), s.type};
    case DateRangeType::day:
        return DateRangeReport {DateTime(s.dayDate.date(), 0), endOfDayToSecond(s.dayDate.date()),
                                s.type};
    case DateRangeType::week: {
        const DateTime first(monthStart(s.month, isJalali, today), 0);
        const DateTime start = addDuration(first, qint64(s.week - 1) * 7 * usecPerDay);
        // The end is seven days less one second after the start. For May 2024, week 2 runs from 8
        // May 00:00:00 to 14 May 23:59:59. Week 5 starts on 29 May and runs on into June, as it
        // isn't cut at the month's end.
        const DateTime end = addDuration(start, 604'799LL * usecPerSecond);
        return DateRangeReport {start, end, s.type};
    }
    case DateRangeType::month:
        return DateRangeReport {DateTime(monthStart(s.month, isJalali, today), 0),
                                computeEndOfDay(monthEnd(s.month, isJalali, today)), s.type};
    // Times of day are dropped from both ends, so the same date twice gives that whole day.
    case DateRangeType::range:
        if (!s.rangeFrom || !s.rangeTo)
            return std::nullopt;
        return DateRangeReport {DateTime(s.rangeFrom->date(), 0),
                                endOfDayToSecond(s.rangeTo->date()), s.type};
    }
    return std::nullopt;
}

// An absent or invalid date shows the word for a date instead. 10 May 2024 reads as year 2024, the
// name of month 5, day 10; in Jalali as 1403, the name of month 2, day 21.
QString dateButtonText(const std::optional<DateTime> &date, bool isJalali)
{
    if (!date || !date->isValid())
        return Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str();
    const QDate d = date->date();
    YearMonthDay ymd {d.year(), d.month(), d.day()};
    if (isJalali)
        ymd = gregorianToJalali(d.year(), d.month(), d.day());
    // The date is isolated left to right and the month name isolated within it: otherwise, in
    // a right-to-left form, the bidirectional algorithm reverses the parts, and a day after a
    // Persian month name counts as an Arabic number and changes places with that name.
    // Each number in the profile's digits stands in an isolate of its own as well: Arabic-Indic
    // digits count as Arabic numbers, which the algorithm would lay out at a level of their own.
    const LanguageProfile &profile = currentProfile();
    const auto number = [&profile](const QString &digits) {
        return u"\u2066"_s + toLocalDigits(profile, digits) + u"\u2069"_s;
    };
    // U+2066 opens a left-to-right isolate, U+2068 one that takes its direction from its own first
    // strong letter, and each needs its closing U+2069. Passing the three parts in a single arg
    // call inserts them in one pass, so no part is searched for place markers.
    return u"\u2066%1/\u2068%2\u2069/%3\u2069"_s.arg(
        number(u"%1"_s.arg(ymd.year, 4, 10, QChar(u'0'))), monthNames(isJalali).value(ymd.month - 1),
        number(padTwoDigits(ymd.day)));
}

// The calendar is chosen here from the edition and decides the month names put in the boxes. The
// state is set before any widget exists, ready for the rebuild at the end.
DateRangeFilter::DateRangeFilter(QWidget *parent)
    : QWidget(parent)
    , m_isJalali(currentProfile().editionCode == u"fa")
{
    setObjectName(u"dateRangeFilter"_s);
    m_state = initialDateRangeFilterState(std::nullopt, std::nullopt, DateRangeType::all,
                                          m_isJalali, DateTime::currentDateTime());
    auto *flow = new FlowLayout(this, 10);
    const QColor tintColour = tint();
    // Written out as rgba because QColor::name() leaves out the alpha by default.
    const QString border = u"rgba(%1,%2,%3,%4)"_s.arg(tintColour.red())
                               .arg(tintColour.green())
                               .arg(tintColour.blue())
                               .arg(tintColour.alpha());
    // The index serves as enumerator value, position in m_chips and part of the object names, so
    // the enumerators must stay numbered 0 to 4.
    for (int i = 0; i < 5; ++i) {
        const auto chipType = DateRangeType(i);
        Chip &chip = m_chips[i];
        chip.frame = new QFrame(this);
        chip.frame->setObjectName(u"chip%1"_s.arg(i));
        // The first arg call fills in both places marked %1 with the chip's number, and the second
        // puts the border colour in %2. The "selected" property is set in rebuild.
        chip.frame->setStyleSheet(u"QFrame#chip%1 { border: 1px solid %2; border-radius: 16px; }"
                                  u"QFrame#chip%1[selected=\"true\"] { background: palette(alternate-base); }"_s.arg(i)
                                      .arg(border));
        auto *row = new QHBoxLayout(chip.frame);
        row->setContentsMargins(10, 2, 10, 2);
        row->setSpacing(6);
        chip.label = new QToolButton(chip.frame);
        chip.label->setObjectName(u"chipLabel%1"_s.arg(i));
        chip.label->setAutoRaise(true);
        chip.label->setText(chipText(chipType).str());
        chip.label->setFont(fontOfSize(17));
        row->addWidget(chip.label);
        // One wrapper for a chip's inputs lets rebuild show or hide them together.
        chip.inputs = new QWidget(chip.frame);
        auto *inputs = new QHBoxLayout(chip.inputs);
        inputs->setContentsMargins(0, 0, 0, 0);
        inputs->setSpacing(4);
        row->addWidget(chip.inputs);
        connect(chip.label, &QToolButton::clicked, this,
                [this, chipType] { selectType(chipType); });

        switch (chipType) {
        case DateRangeType::all:
            break;
        case DateRangeType::day:
            m_dayButton = makeDateButton(chip.inputs, u"dayButton"_s);
            inputs->addWidget(m_dayButton);
            connect(m_dayButton, &QToolButton::clicked, this, &DateRangeFilter::pickDay);
            break;
        case DateRangeType::week: {
            m_weekMonthBox = makeMonthBox(chip.inputs, m_isJalali);
            m_weekMonthBox->setObjectName(u"weekMonth"_s);
            m_weekBox = new QComboBox(chip.inputs);
            m_weekBox->setObjectName(u"week"_s);
            const Tr weekWord {u"هەفتە"_s, u"هفته"_s, u"هەفتە"_s};
            for (int w = 1; w <= 5; ++w)
                m_weekBox->addItem(
                    weekWord.str() + u' ' + toLocalDigits(currentProfile(), QString::number(w)), w);
            inputs->addWidget(m_weekMonthBox);
            inputs->addWidget(m_weekBox);
            // The activated signal comes from the user's choice only, not from setCurrentIndex, so
            // rebuild can't set off another report. It also comes when the same entry is chosen
            // again.
            connect(m_weekMonthBox, &QComboBox::activated, this,
                    [this](int index) { chooseMonth(m_weekMonthBox->itemData(index).toInt()); });
            connect(m_weekBox, &QComboBox::activated, this,
                    [this](int index) { chooseWeek(m_weekBox->itemData(index).toInt()); });
            break;
        }
        case DateRangeType::month:
            m_monthBox = makeMonthBox(chip.inputs, m_isJalali);
            m_monthBox->setObjectName(u"month"_s);
            inputs->addWidget(m_monthBox);
            connect(m_monthBox, &QComboBox::activated, this,
                    [this](int index) { chooseMonth(m_monthBox->itemData(index).toInt()); });
            break;
        case DateRangeType::range: {
            m_fromButton = makeDateButton(chip.inputs, u"fromButton"_s);
            m_toButton = makeDateButton(chip.inputs, u"toButton"_s);
            auto *word = plainLabel(Tr {u"بۆ"_s, u"به"_s, u"To"_s}.str(), chip.inputs);
            inputs->addWidget(m_fromButton);
            inputs->addWidget(word);
            inputs->addWidget(m_toButton);
            connect(m_fromButton, &QToolButton::clicked, this, &DateRangeFilter::pickRangeFrom);
            connect(m_toButton, &QToolButton::clicked, this, &DateRangeFilter::pickRangeTo);
            break;
        }
        }
        flow->addWidget(chip.frame);
    }
    // Must follow the loop, since rebuild uses every box and button without a null check. The
    // bounds call after it is silent, so construction emits nothing.
    rebuild();
    updateDateRangeBounds(true);
}

// Replaces the whole state, including the inputs of the kinds not selected. It emits no signal, so
// an owner can call it while handling `changed` without starting a loop.
void DateRangeFilter::setRange(std::optional<DateTime> from, std::optional<DateTime> to,
                               DateRangeType type)
{
    m_state = initialDateRangeFilterState(from, to, type, m_isJalali, DateTime::currentDateTime());
    rebuild();
}

QToolButton *DateRangeFilter::chip(DateRangeType type) const
{
    return m_chips[int(type)].label;
}

// Any type other than week gets the month chip's box. Both boxes show the same month from the
// state.
QComboBox *DateRangeFilter::monthBox(DateRangeType type) const
{
    return type == DateRangeType::week ? m_weekMonthBox : m_monthBox;
}

// Copies the state into the widgets and never the other way round, so every change has to be made
// in m_state before this runs.
void DateRangeFilter::rebuild()
{
    const QColor primary = palette().color(QPalette::Highlight);
    for (int i = 0; i < 5; ++i) {
        Chip &chip = m_chips[i];
        const bool selected = int(m_state.type) == i;
        chip.frame->setProperty("selected", selected);
        // Style sheet rules that test a property are matched when the widget is polished. Without
        // this step the chip would keep its former background.
        chip.frame->style()->unpolish(chip.frame);
        chip.frame->style()->polish(chip.frame);
        chip.label->setStyleSheet(selected ? u"color: %1;"_s.arg(primary.name()) : QString());
        chip.inputs->setVisible(selected && i != int(DateRangeType::all));
    }
    // The week and month chips share one month, so both boxes are set, the hidden one too.
    // findData gives -1 for an unknown number, which leaves a box with nothing selected.
    for (QComboBox *box : {m_weekMonthBox, m_monthBox}) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(box->findData(m_state.month));
    }
    {
        const QSignalBlocker blocker(m_weekBox);
        m_weekBox->setCurrentIndex(m_weekBox->findData(m_state.week));
    }
    m_dayButton->setText(dateButtonText(m_state.dayDate, m_isJalali));
    m_fromButton->setText(dateButtonText(m_state.rangeFrom, m_isJalali));
    m_toButton->setText(dateButtonText(m_state.rangeTo, m_isJalali));
    // Showing other inputs changes the chips' widths and perhaps the number of lines, so the
    // parent layout has to ask for the size again.
    updateGeometry();
}

// Takes the current date on each call, so weeks and months move to the new year without a rebuild.
// A range with an end missing emits nothing, and listeners keep the last report they had.
void DateRangeFilter::updateDateRangeBounds(bool silent)
{
    const auto report = computeDateRangeBounds(m_state, m_isJalali, QDate::currentDate());
    if (!report || silent)
        return;
    Q_EMIT changed(report->start, report->end, report->type);
}

// Clicking the selected chip again does nothing. Choosing day goes back to today; choosing week
// takes today's week number but keeps the month already in the state. On 10 May 2024 the week is
// 2, or 3 in the Jalali calendar, where the day is 21.
void DateRangeFilter::selectType(DateRangeType type)
{
    if (type == m_state.type)
        return;
    m_state.type = type;
    const DateTime now = DateTime::currentDateTime();
    if (type == DateRangeType::day)
        m_state.dayDate = now;
    else if (type == DateRangeType::week)
        m_state.week = weekOfMonth(now.date(), m_isJalali);
    rebuild();
    updateDateRangeBounds();
}

// Serves the boxes of both the week and the month chip. An entry without data converts to 0 and is
// refused here.
void DateRangeFilter::chooseMonth(int month)
{
    if (month < 1 || month > 12)
        return;
    m_state.month = month;
    rebuild();
    updateDateRangeBounds();
}

// The limits match the five entries of the box and the results of weekOfMonth.
void DateRangeFilter::chooseWeek(int week)
{
    if (week < 1 || week > 5)
        return;
    m_state.week = week;
    rebuild();
    updateDateRangeBounds();
}

// Runs the edition's picker and returns the chosen date at midnight, or nullopt when dismissed. A
// given `first` is the lower bound in both calendars; without it the Jalali picker starts at
// 1360/01/01 and the Gregorian one at 2000-01-01.
std::optional<DateTime> DateRangeFilter::pickDate(const DateTime &initial,
                                                  std::optional<DateTime> first)
{
    const QDate start = initial.date();
    if (m_isJalali) {
        const QDate firstDate = first ? first->date() : QDate(2000, 1, 1);
        JalaliPickOptions options;
        options.initial = gregorianToJalali(start.year(), start.month(), start.day());
        options.first = first
            ? gregorianToJalali(firstDate.year(), firstDate.month(), firstDate.day())
            : YearMonthDay {1360, 1, 1};
        options.last = {1450, 1, 1};
        options.entryMode = JalaliEntryMode::calendar;
        const auto picked = pickJalaliDate(this, options);
        if (!picked)
            return std::nullopt;
        return DateTime(jalaliToQDate(picked->year, picked->month, picked->day), 0);
    }
    const QDate firstDate = first ? first->date() : QDate(2000, 1, 1);
    const auto picked = pickGregorianDate(this, start, firstDate, QDate(2100, 1, 1));
    if (!picked)
        return std::nullopt;
    return DateTime(*picked, 0);
}

// Moves the month along with the day, so the week and month chips later open on the month of the
// picked day.
void DateRangeFilter::pickDay()
{
    const auto picked = pickDate(m_state.dayDate, std::nullopt);
    if (!picked)
        return;
    m_state.dayDate = *picked;
    m_state.month = monthOf(picked->date(), m_isJalali);
    rebuild();
    updateDateRangeBounds();
}

void DateRangeFilter::pickRangeFrom()
{
    const auto picked
        = pickDate(m_state.rangeFrom.value_or(DateTime::currentDateTime()), std::nullopt);
    if (!picked)
        return;
    m_state.rangeFrom = picked;
    // Keeps the end from lying before the start, and makes a first pick a complete one-day range
    // that can be reported. With 3 to 8 May set, a new start of 12 May moves the end to 12 May; a
    // new start of 5 May leaves it at the 8th.
    if (!m_state.rangeTo || *m_state.rangeTo < *picked)
        m_state.rangeTo = picked;
    rebuild();
    updateDateRangeBounds();
}

void DateRangeFilter::pickRangeTo()
{
    // The standard picker opens on the end, else the day, else today; the Jalali one on the
    // end, else the start, else today.
    DateTime initial;
    if (m_state.rangeTo)
        initial = *m_state.rangeTo;
    else if (m_isJalali)
        initial = m_state.rangeFrom.value_or(DateTime::currentDateTime());
    else
        initial = m_state.dayDate.isValid() ? m_state.dayDate : DateTime::currentDateTime();
    // Always passes a lower bound, so with no start set the Jalali picker begins at 1 January 2000
    // (1378/10/11) and not at its usual 1360/01/01.
    const DateTime first = m_state.rangeFrom.value_or(DateTime(2000, 1, 1));
    const auto picked = pickDate(initial, first);
    if (!picked)
        return;
    // The start isn't filled in here: if it is still absent, the button shows the new end but no
    // report goes out until a start is picked.
    m_state.rangeTo = picked;
    rebuild();
    updateDateRangeBounds();
}

DateRangeField::DateRangeField(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"dateRangeField"_s);
    setStyleSheet(u"QFrame#dateRangeField { background: rgba(255,152,0,13);"
                  u" border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }"
                  u"QLabel#dateRangeTitle[header=\"true\"] { background: rgba(255,152,0,26); }"_s);
    m_title = plainLabel(this);
    m_title->setObjectName(u"dateRangeTitle"_s);
    m_filter = new DateRangeFilter(this);
    setTitle({});
    setHeaderShown(false);
    connect(m_filter, &DateRangeFilter::changed, this,
            [this](const DateTime &start, const DateTime &end, DateRangeType reported) {
                // Stored before the signal is passed on, so a handler that looks at the field
                // finds the new type.
                m_type = reported;
                Q_EMIT changed(start, end, reported);
            });
}

void DateRangeField::setRange(std::optional<DateTime> from, std::optional<DateTime> to,
                              DateRangeType type)
{
    // Set directly, because the filter's setRange emits no signal that would update it.
    m_type = type;
    m_filter->setRange(from, to, type);
}

QString DateRangeField::title() const
{
    return m_title->text();
}

// An empty title is replaced by the default text, which title() then returns.
void DateRangeField::setTitle(const QString &title)
{
    m_title->setText(title.isEmpty() ? Tr {u"مەودا"_s, u"بازه"_s, u"Date Range"_s}.str() : title);
}

void DateRangeField::setHeaderShown(bool shown)
{
    // The check for a layout lets the constructor's first call through, whatever value
    // m_headerShown starts with; otherwise the field could be left with no layout.
    if (layout() && shown == m_headerShown)
        return;
    m_headerShown = shown;
    // A widget takes a new layout only once the old one is gone. Deleting the layout leaves the
    // title and the filter alive, as they are children of the field.
    delete layout();
    m_title->setProperty("header", shown);
    m_title->setAlignment(shown ? Qt::AlignCenter : Qt::AlignLeading | Qt::AlignVCenter);
    m_title->setFont(shown ? fontOfSize(14, QFont::Bold) : font());
    if (shown) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 6);
        layout->addWidget(m_title);
        layout->addWidget(m_filter);
    } else {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(10);
        layout->addWidget(m_title);
        // The stretch gives spare width to the filter, so its chips wrap as late as possible.
        layout->addWidget(m_filter, 1);
    }
    // Applies the title's background rule again, now that the "header" property has changed.
    style()->unpolish(m_title);
    style()->polish(m_title);
}

} // namespace kv
