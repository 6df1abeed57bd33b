#pragma once

#include "core/jalali_date.h"

#include <QDialog>
#include <QList>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace kv {

// Calendar first with a switch to typed entry, calendar only, or typed entry first.
enum class JalaliEntryMode { calendar, calendarOnly, input };

struct JalaliPickOptions
{
    YearMonthDay initial {1400, 1, 1};
    YearMonthDay first {1300, 1, 1};
    YearMonthDay last {1500, 12, 29};
    JalaliEntryMode entryMode = JalaliEntryMode::calendar;
};

// -1, 0 or 1 in calendar order.
int compareJalali(const YearMonthDay &a, const YearMonthDay &b);
// A number in the current profile's digits.
QString profileNumber(int number);

// One Jalali month as a grid of days, weeks from Saturday, drawn from our own arithmetic (the
// platform's Jalali calendar disagrees with it after 1436).
class JalaliMonthGrid : public QWidget
{
    Q_OBJECT

public:
    explicit JalaliMonthGrid(QWidget *parent = nullptr);

    void setBounds(const YearMonthDay &first, const YearMonthDay &last);
    // Selects a day (clamped to the bounds) and shows its month.
    void setSelected(const YearMonthDay &date);
    YearMonthDay selected() const { return m_selected; }
    void showMonth(int year, int month);
    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    // The button of a day of the shown month, for tests and accessibility.
    QAbstractButton *dayButton(int day) const;

    void showPreviousMonth();
    void showNextMonth();

Q_SIGNALS:
    void selectedChanged(kv::YearMonthDay date);
    void activated(kv::YearMonthDay date);

private:
    void rebuild();
    bool inBounds(const YearMonthDay &date) const;

    YearMonthDay m_first {1300, 1, 1};
    YearMonthDay m_last {1500, 12, 29};
    YearMonthDay m_selected {1400, 1, 1};
    int m_year = 1400;
    int m_month = 1;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QComboBox *m_monthBox = nullptr;
    QSpinBox *m_yearBox = nullptr;
    QList<QToolButton *> m_cells; // 6 weeks of 7 days
};

// The Jalali date picker: Persian texts and digits, right to left, whatever the profile.
class JalaliPickerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit JalaliPickerDialog(QWidget *parent = nullptr);

    // The opening day, the bounds and the entry mode.
    void setOptions(const JalaliPickOptions &options);
    const JalaliPickOptions &options() const { return m_options; }

    JalaliMonthGrid *grid() const { return m_grid; }
    QLineEdit *entry() const { return m_entry; }
    bool isTypedEntryShown() const;
    void showTypedEntry(bool typed);
    std::optional<YearMonthDay> pickedDate() const { return m_picked; }

    void accept() override;

private:
    void updateHeader();

    JalaliPickOptions m_options;
    JalaliMonthGrid *m_grid = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_entry = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_entryError = nullptr;
    QToolButton *m_modeButton = nullptr;
    std::optional<YearMonthDay> m_picked;
};

// Runs the dialog; nothing when it is dismissed.
std::optional<YearMonthDay> pickJalaliDate(QWidget *parent, const JalaliPickOptions &options);

} // namespace kv
