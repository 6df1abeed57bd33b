#pragma once

#include "core/date_range.h"
#include "core/date_time.h"

#include <QColor>
#include <QFrame>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QToolButton;

namespace kv {

// What the date range filter remembers between the user's choices.
struct DateRangeFilterState
{
    DateRangeType type = DateRangeType::all;
    DateTime dayDate;
    int month = 1; // of the active calendar
    int week = 1; // 1 to 5
    std::optional<DateTime> rangeFrom;
    std::optional<DateTime> rangeTo;

    bool operator==(const DateRangeFilterState &) const = default;
};

struct DateRangeReport
{
    DateTime start;
    DateTime end;
    DateRangeType type = DateRangeType::all;
};

DateRangeFilterState initialDateRangeFilterState(std::optional<DateTime> from,
                                                 std::optional<DateTime> to, DateRangeType type,
                                                 bool isJalali, const DateTime &now);

// The interval of the state's mode; month and week count in the current year (of `today`)
// of the active calendar. Nothing for a custom range that lacks a bound.
std::optional<DateRangeReport> computeDateRangeBounds(const DateRangeFilterState &state,
                                                      bool isJalali, QDate today);

// The week of the month that holds a day: the 1st to 7th give 1, the 29th to 31st give 5.
int weekOfMonth(QDate date, bool isJalali);
// The month of a date in the active calendar.
int monthOf(QDate date, bool isJalali);

// "year/month name/day" in the active calendar, isolated left to right (U+2066 … U+2069)
// with the month name in a first-strong isolate (U+2068 … U+2069), so that it reads the same
// in a right-to-left form; "Date" when there is none.
QString dateButtonText(const std::optional<DateTime> &date, bool isJalali);

// The chips All, Day, Week, Month and Date Range with the inputs of the selected one. Every
// choice reports its interval through `changed`; opening reports nothing. Jalali under the
// Persian edition, Gregorian otherwise.
class DateRangeFilter : public QWidget
{
    Q_OBJECT

public:
    explicit DateRangeFilter(QWidget *parent = nullptr);

    // The owner's interval and mode; reports nothing.
    void setRange(std::optional<DateTime> from, std::optional<DateTime> to, DateRangeType type);

    const DateRangeFilterState &state() const { return m_state; }
    bool isJalali() const { return m_isJalali; }
    static QColor tint() { return QColor(0, 0, 0, 26); }

    // The user's actions, as the chips, drop-downs and buttons run them.
    void selectType(DateRangeType type);
    void chooseMonth(int month);
    void chooseWeek(int week);
    void pickDay();
    void pickRangeFrom();
    void pickRangeTo();

    QToolButton *chip(DateRangeType type) const;
    QComboBox *monthBox(DateRangeType type) const;
    QComboBox *weekBox() const { return m_weekBox; }
    QToolButton *dayButton() const { return m_dayButton; }
    QToolButton *fromButton() const { return m_fromButton; }
    QToolButton *toButton() const { return m_toButton; }

Q_SIGNALS:
    void changed(kv::DateTime start, kv::DateTime end, kv::DateRangeType type);

private:
    void rebuild();
    void updateDateRangeBounds(bool silent = false);
    std::optional<DateTime> pickDate(const DateTime &initial, std::optional<DateTime> first);

    bool m_isJalali = false;
    DateRangeFilterState m_state;
    struct Chip
    {
        QFrame *frame = nullptr;
        QToolButton *label = nullptr;
        QWidget *inputs = nullptr;
    };
    Chip m_chips[5];
    QComboBox *m_weekMonthBox = nullptr;
    QComboBox *m_weekBox = nullptr;
    QComboBox *m_monthBox = nullptr;
    QToolButton *m_dayButton = nullptr;
    QToolButton *m_fromButton = nullptr;
    QToolButton *m_toButton = nullptr;
};

// A date range filter in a titled, tinted box; reports the interval with its type.
class DateRangeField : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool headerShown READ isHeaderShown WRITE setHeaderShown)

public:
    explicit DateRangeField(QWidget *parent = nullptr);

    // The owner's interval and mode; reports nothing.
    void setRange(std::optional<DateTime> from, std::optional<DateTime> to, DateRangeType type);
    DateRangeType type() const { return m_type; }
    // "Date Range" when empty.
    QString title() const;
    void setTitle(const QString &title);
    // The title as a tinted band above the chips, else beside them.
    bool isHeaderShown() const { return m_headerShown; }
    void setHeaderShown(bool shown);
    DateRangeFilter *filter() const { return m_filter; }
    QLabel *titleLabel() const { return m_title; }

Q_SIGNALS:
    void changed(kv::DateTime start, kv::DateTime end, kv::DateRangeType type);

private:
    DateRangeType m_type = DateRangeType::all;
    bool m_headerShown = false;
    DateRangeFilter *m_filter = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace kv
