/*
 * Lets a person pick a Jalali date from a month grid or by typing it, within given bounds. The
 * grid keeps the selected date apart from the month on view, so browsing leaves the selection
 * alone, and each change of month or selection ends in a refill of the same 42 cells. The dialog
 * puts the grid and the text field on two pages, and its header follows the grid. On acceptance
 * the page on view decides the result: the grid's date as it stands, or the typed text once it
 * parses and lies within the bounds.
 */
#include "widgets/jalali_picker.h"

#include "core/texts.h"

#include "widgets/date_pickers.h"
#include "widgets/widget_style.h"

#include "core/language_profile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString typedEntryText()
{
    return Tr {u"نووسینی بەروار"_s, u"ورود تاریخ"_s, u"Enter date"_s}.str();
}

// Saturday first, matching the column offset worked out in rebuild().
const QStringList weekHeads = {u"ش"_s, u"ی"_s, u"د"_s, u"س"_s, u"چ"_s, u"پ"_s, u"ج"_s};

// Expects first not to be after last; setBounds() sees to that for the grid.
YearMonthDay clampTo(const YearMonthDay &d, const YearMonthDay &first, const YearMonthDay &last)
{
    if (compareJalali(d, first) < 0)
        return first;
    if (compareJalali(d, last) > 0)
        return last;
    return d;
}
} // namespace

// Compares year, then month, then day, and returns -1, 0 or 1: 1403/12/30 comes before 1404/01/01.
// It does not check that either date exists.
int compareJalali(const YearMonthDay &a, const YearMonthDay &b)
{
    if (a.year != b.year)
        return a.year < b.year ? -1 : 1;
    if (a.month != b.month)
        return a.month < b.month ? -1 : 1;
    if (a.day != b.day)
        return a.day < b.day ? -1 : 1;
    return 0;
}

// Days and years in the profile's digits, as every number of the interface.
QString profileNumber(int number)
{
    return toLocalDigits(currentProfile(), QString::number(number));
}

JalaliMonthGrid::JalaliMonthGrid(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *navigation = new QHBoxLayout;
    m_previous = new QToolButton(this);
    m_previous->setObjectName(u"previousMonth"_s);
    m_previous->setAutoRaise(true);
    m_next = new QToolButton(this);
    m_next->setObjectName(u"nextMonth"_s);
    m_next->setAutoRaise(true);
    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(u"month"_s);
    for (int m = 1; m <= 12; ++m)
        m_monthBox->addItem(jalaliMonthNames().value(m - 1), m);
    m_yearBox = new QSpinBox(this);
    m_yearBox->setObjectName(u"year"_s);
    // The picker's words are Persian under every profile; its year is in the profile's digits.
    m_yearBox->setLocale(pickerLocale());
    // Room for four digits beside the arrows, whatever padding the theme gives the box.
    m_yearBox->setMinimumWidth(m_yearBox->fontMetrics().horizontalAdvance(u"0000"_s) + 64);
    navigation->addWidget(m_previous);
    navigation->addStretch();
    navigation->addWidget(m_monthBox);
    navigation->addWidget(m_yearBox);
    navigation->addStretch();
    navigation->addWidget(m_next);
    layout->addLayout(navigation);

    auto *days = new QGridLayout;
    days->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto *head = plainLabel(weekHeads[c], this);
        head->setAlignment(Qt::AlignCenter);
        head->setEnabled(false);
        days->addWidget(head, 0, c);
    }
    // Six weeks of seven always suffice: a month of 31 days starting in the last column needs 6 +
    // 31 = 37 cells.
    for (int i = 0; i < 42; ++i) {
        auto *cell = new QToolButton(this);
        cell->setCheckable(true);
        cell->setAutoRaise(true);
        cell->setMinimumSize(36, 32);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        days->addWidget(cell, 1 + i / 7, i % 7);
        m_cells.append(cell);
        // The cells are reused for every month, so the day is read at the click rather than
        // captured. The refill in setSelected() also checks the cell again if a click on the
        // selected day has just unchecked it.
        connect(cell, &QToolButton::clicked, this, [this, cell] {
            const int day = cell->property("day").toInt();
            setSelected({m_year, m_month, day});
            Q_EMIT selectedChanged(m_selected);
        });
    }
    layout->addLayout(days);

    connect(m_previous, &QToolButton::clicked, this, &JalaliMonthGrid::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &JalaliMonthGrid::showNextMonth);
    // activated comes only from the user's choice, while valueChanged below also follows changes
    // made by code; hence the signal blockers elsewhere.
    connect(m_monthBox, &QComboBox::activated, this,
            [this](int index) { showMonth(m_year, index + 1); });
    connect(m_yearBox, &QSpinBox::valueChanged, this,
            [this](int year) { showMonth(year, m_month); });
    setBounds(m_first, m_last);
}

// Bounds given in the wrong order shrink to the single day `first`. A selection outside the new
// bounds moves to the nearer one without a signal, and the view turns to its month.
void JalaliMonthGrid::setBounds(const YearMonthDay &first, const YearMonthDay &last)
{
    m_first = first;
    m_last = compareJalali(last, first) < 0 ? first : last;
    {
        // Narrowing the range can change the box's value, which would call showMonth() before the
        // selection has been clamped.
        const QSignalBlocker blocker(m_yearBox);
        m_yearBox->setRange(m_first.year, m_last.year);
    }
    m_selected = clampTo(m_selected, m_first, m_last);
    showMonth(m_selected.year, m_selected.month);
}

// Clamps silently and does not emit selectedChanged; only a click on a day does, so callers
// refresh what depends on the selection themselves.
void JalaliMonthGrid::setSelected(const YearMonthDay &date)
{
    m_selected = clampTo(date, m_first, m_last);
    showMonth(m_selected.year, m_selected.month);
}

void JalaliMonthGrid::showMonth(int year, int month)
{
    // Keep the shown month inside the bounds.
    const YearMonthDay firstMonth {m_first.year, m_first.month, 1};
    const YearMonthDay lastMonth {m_last.year, m_last.month, 1};
    const YearMonthDay wanted = clampTo({year, month, 1}, firstMonth, lastMonth);
    m_year = wanted.year;
    m_month = wanted.month;
    rebuild();
}

void JalaliMonthGrid::showPreviousMonth()
{
    if (m_month == 1)
        showMonth(m_year - 1, 12);
    else
        showMonth(m_year, m_month - 1);
}

void JalaliMonthGrid::showNextMonth()
{
    if (m_month == 12)
        showMonth(m_year + 1, 1);
    else
        showMonth(m_year, m_month + 1);
}

bool JalaliMonthGrid::inBounds(const YearMonthDay &date) const
{
    return compareJalali(date, m_first) >= 0 && compareJalali(date, m_last) <= 0;
}

// Cells outside the month carry day 0, so a request for 0 must not match them. A day beyond the
// bounds is still returned, as a disabled button.
QAbstractButton *JalaliMonthGrid::dayButton(int day) const
{
    for (QToolButton *cell : m_cells) {
        if (day > 0 && cell->property("day").toInt() == day)
            return cell;
    }
    return nullptr;
}

void JalaliMonthGrid::rebuild()
{
    {
        // Writing the month and year back would otherwise re-enter showMonth() through the year
        // box.
        const QSignalBlocker monthBlocker(m_monthBox);
        const QSignalBlocker yearBlocker(m_yearBox);
        m_monthBox->setCurrentIndex(m_month - 1);
        m_yearBox->setValue(m_year);
    }
    // The navigation row is mirrored in a right-to-left layout, so the arrows are swapped to keep
    // pointing outwards.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_previous->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    m_next->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
    m_previous->setEnabled(compareJalali({m_year, m_month, 1}, {m_first.year, m_first.month, 1})
                           > 0);
    m_next->setEnabled(compareJalali({m_year, m_month, 1}, {m_last.year, m_last.month, 1}) < 0);

    const QDate firstDay = jalaliToQDate(m_year, m_month, 1);
    // Qt numbers Monday 1 to Sunday 7: Saturday gives 7 % 7 = 0, Sunday 8 % 7 = 1 and Friday 6.
    const int offset = (firstDay.dayOfWeek() + 1) % 7; // Saturday is column 0
    const int length = jalaliMonthLength(m_year, m_month);
    const QDate today = QDate::currentDate();
    const YearMonthDay todayJalali = gregorianToJalali(today.year(), today.month(), today.day());
    for (int i = 0; i < m_cells.size(); ++i) {
        QToolButton *cell = m_cells[i];
        // With an offset of 2, cell 0 yields day -1 and stays blank, and cell 2 yields day 1.
        const int day = i - offset + 1;
        const bool inMonth = day >= 1 && day <= length;
        cell->setProperty("day", inMonth ? day : 0);
        cell->setObjectName(inMonth ? u"day-%1"_s.arg(day) : QString());
        cell->setText(inMonth ? profileNumber(day) : QString());
        const YearMonthDay date {m_year, m_month, day};
        cell->setEnabled(inMonth && inBounds(date));
        cell->setChecked(inMonth && date == m_selected);
        QFont font = cell->font();
        font.setBold(inMonth && date == todayJalali);
        cell->setFont(font);
    }
}

JalaliPickerDialog::JalaliPickerDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"jalaliPicker"_s);
    // The Jalali picker speaks Persian (locale "fa", region "IR") under every profile.
    setLayoutDirection(Qt::RightToLeft);
    setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    QFont font = this->font();
    font.setFamily(interfaceFontFamily());
    setFont(font);
    setWindowTitle(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str());

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_header = plainLabel(this);
    m_header->setObjectName(u"header"_s);
    setFontSize(m_header, 20, QFont::DemiBold);
    top->addWidget(m_header, 1);
    m_modeButton = new QToolButton(this);
    m_modeButton->setObjectName(u"entryMode"_s);
    m_modeButton->setAutoRaise(true);
    top->addWidget(m_modeButton);
    layout->addLayout(top);

    m_pages = new QStackedWidget(this);
    m_grid = new JalaliMonthGrid(m_pages);
    // The order of adding fixes the page numbers: 0 is the grid and 1 the typed entry, as
    // isTypedEntryShown() expects.
    m_pages->addWidget(m_grid);

    auto *typed = new QWidget(m_pages);
    auto *typedLayout = new QVBoxLayout(typed);
    auto *entryLabel = plainLabel(typedEntryText(), typed);
    m_entry = new QLineEdit(typed);
    m_entry->setObjectName(u"typedDate"_s);
    m_entry->setPlaceholderText(u"##/##/####"_s);
    // Set apart from the dialog's direction so that day, month and year read from left to right.
    m_entry->setLayoutDirection(Qt::LeftToRight);
    m_entryError = plainLabel(typed);
    m_entryError->setObjectName(u"typedError"_s);
    m_entryError->setStyleSheet(u"color: %1;"_s.arg(colourRoles().negative.name()));
    typedLayout->addWidget(entryLabel);
    typedLayout->addWidget(m_entry);
    typedLayout->addWidget(m_entryError);
    typedLayout->addStretch();
    m_pages->addWidget(typed);
    layout->addWidget(m_pages);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(Tr {u"باشە"_s, u"تأیید"_s, u"OK"_s}.str(),
                                         QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"ok"_s);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(Tr {u"پاشگەزبوونەوە"_s, u"لغو"_s, u"Cancel"_s}.str(),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancel"_s);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &JalaliPickerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &JalaliPickerDialog::reject);
    connect(m_grid, &JalaliMonthGrid::selectedChanged, this, &JalaliPickerDialog::updateHeader);
    connect(m_modeButton, &QToolButton::clicked, this,
            [this] { showTypedEntry(!isTypedEntryShown()); });
    setOptions(m_options);
}

// The bounds go in before the initial date, which is clamped to them. The typed page follows
// because it copies the grid's selection, and the header is refreshed by hand because
// setSelected() emits nothing.
void JalaliPickerDialog::setOptions(const JalaliPickOptions &options)
{
    m_options = options;
    m_modeButton->setVisible(options.entryMode != JalaliEntryMode::calendarOnly);
    m_grid->setBounds(options.first, options.last);
    m_grid->setSelected(options.initial);
    showTypedEntry(options.entryMode == JalaliEntryMode::input);
    updateHeader();
}

bool JalaliPickerDialog::isTypedEntryShown() const
{
    return m_pages->currentIndex() == 1;
}

// Entering the typed page fills the field from the grid, for example 05/03/1404. Going back does
// not carry typed text over: the grid keeps its own selection. Old errors are cleared either way.
void JalaliPickerDialog::showTypedEntry(bool typed)
{
    if (typed && m_options.entryMode == JalaliEntryMode::calendarOnly)
        return;
    if (typed) {
        const YearMonthDay d = m_grid->selected();
        m_entry->setText(toLocalDigits(currentProfile(),
                                       u"%1/%2/%3"_s.arg(d.day, 2, 10, QChar(u'0'))
                                           .arg(d.month, 2, 10, QChar(u'0'))
                                           .arg(d.year, 4, 10, QChar(u'0'))));
    }
    m_entryError->clear();
    m_pages->setCurrentIndex(typed ? 1 : 0);
    // The button names the page it leads to, not the one on view.
    m_modeButton->setText(typed ? Tr {u"ڕۆژژمێر"_s, u"تقویم"_s, u"Calendar"_s}.str()
                                : typedEntryText());
}

void JalaliPickerDialog::updateHeader()
{
    const YearMonthDay d = m_grid->selected();
    m_header->setText(u"%1 %2 %3"_s.arg(profileNumber(d.day), jalaliMonthNames().value(d.month - 1),
                                        profileNumber(d.year)));
}

// Replaces QDialog's accept(), so OK closes the dialog only with a usable date. A refused entry
// shows the error and leaves the field as typed.
void JalaliPickerDialog::accept()
{
    if (!isTypedEntryShown()) {
        m_picked = m_grid->selected();
        QDialog::accept();
        return;
    }
    // Typed as day/month/year, in any of the three scripts' digits.
    QString text = toLatinNumberText(m_entry->text().trimmed());
    const QStringList parts = text.split(u'/');
    std::optional<YearMonthDay> date;
    // The parts are turned round for the parser: 05/03/1404 goes in as 1404/03/05. Anything but
    // three parts leaves the date empty.
    if (parts.size() == 3)
        date = parseMaskedJalaliDate(parts[2] + u'/' + parts[1] + u'/' + parts[0]);
    // A typed date beyond the bounds is refused, where the grid would have moved it to the nearest
    // bound.
    if (!date || compareJalali(*date, m_options.first) < 0
        || compareJalali(*date, m_options.last) > 0) {
        m_entryError->setText(u"مقدار نامعتبر"_s);
        return;
    }
    m_picked = date;
    QDialog::accept();
}

// Blocks in the dialog's own event loop until it closes; cancelling gives an empty result.
std::optional<YearMonthDay> pickJalaliDate(QWidget *parent, const JalaliPickOptions &options)
{
    JalaliPickerDialog dialog(parent);
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.pickedDate();
}

} // namespace kv
