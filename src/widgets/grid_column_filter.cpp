/*
 * Filters a grid's rows by what is typed under its column headers. A change of text or kind
 * restarts one shared timer; when it runs out, apply compiles the cells' texts into
 * GridColumnFilter values, keeps those with text and hands the model a function that tests a row
 * against them. Cells are tied to columns by logical number, which lets place keep them under
 * their sections while the header is resized, reordered or scrolled. A change in the set of
 * columns needs rebuild, because columnsChanged only moves the fields that exist.
 */
#include "widgets/grid_column_filter.h"

#include "core/texts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

QString gridFilterKindText(GridFilterKind kind)
{
    switch (kind) {
    case GridFilterKind::Contains:
        return Tr {u"لەخۆگرتن"_s, u"شامل"_s, u"Contains"_s};
    case GridFilterKind::Equals:
        return Tr {u"یەکسان"_s, u"برابر"_s, u"Equals"_s};
    case GridFilterKind::StartsWith:
        return Tr {u"دەست پێدەکات بە"_s, u"شروع با"_s, u"Starts with"_s};
    case GridFilterKind::EndsWith:
        return Tr {u"کۆتایی دێت بە"_s, u"پایان با"_s, u"Ends with"_s};
    case GridFilterKind::GreaterThan:
        return Tr {u"گەورەتر لە"_s, u"بزرگتر از"_s, u"Greater than"_s};
    case GridFilterKind::GreaterThanOrEqual:
        return Tr {u"گەورەتر یان یەکسان"_s, u"بزرگتر یا برابر"_s, u"Greater than or equal"_s};
    case GridFilterKind::LessThan:
        return Tr {u"بچوکتر لە"_s, u"کوچکتر از"_s, u"Less than"_s};
    case GridFilterKind::LessThanOrEqual:
        return Tr {u"بچوکتر یان یەکسان"_s, u"کوچکتر یا برابر"_s, u"Less than or equal"_s};
    case GridFilterKind::Regex:
        return Tr {u"Regex"_s, u"Regex"_s, u"Regex"_s};
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new kind has no name here.
    return {};
}

namespace {

// Dates are recognised by field name alone. The "Date" ending is case-sensitive: "invoiceDate"
// counts as a date, "update" does not, while "date" by itself counts in any letter case.
bool isDateField(const QString &field)
{
    return field.compare(u"date"_s, Qt::CaseInsensitive) == 0 || field.endsWith(u"Date"_s)
           || field == u"day"_s;
}

QString cellString(const QVariant &cell)
{
    // A typed null must not reach toString: a null int would read as "0" and match a filter for 0.
    return cell.isNull() ? QString() : cell.toString();
}

} // namespace

GridFilterKind resolveDefaultColumnFilter(const GridColumn &column)
{
    if (column.type == GridColumnType::Number || isDateField(column.field))
        return GridFilterKind::Equals;
    return GridFilterKind::Contains;
}

// Does the costly or fallible work once, so that matching can run for many rows: the pattern is
// compiled and the number parsed here. The text is kept as typed, because the text kinds need it
// even on number columns.
GridColumnFilter compileGridColumnFilter(const QString &field, GridFilterKind kind,
                                         const QString &text, bool numberColumn)
{
    GridColumnFilter f;
    f.field = field;
    f.kind = kind;
    f.text = text;
    f.number = numberColumn;
    if (kind == GridFilterKind::Regex) {
        // Letter case counts in a pattern, unlike in the text kinds. The option makes classes such
        // as \w and \d follow Unicode, so they also match Arabic-script letters and digits.
        f.pattern = QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
        f.invalid = !f.pattern.isValid();
        return f;
    }
    if (numberColumn) {
        bool ok = false;
        // Spaces around the number are dropped for parsing, so " 5 " gives 5. Text that is no
        // number leaves valueIsNumber false, and the match then compares texts.
        f.value = text.trimmed().toDouble(&ok);
        f.valueIsNumber = ok;
    }
    return f;
}

bool matchGridColumnFilter(const GridColumnFilter &f, const QVariant &cell)
{
    // Comes before the other tests, so a cleared field passes rows whatever its kind.
    if (f.text.isEmpty())
        return true;
    if (f.invalid)
        return false;
    const QString text = cellString(cell);
    // The pattern may match anywhere in the cell's text, and on a number column it reads the
    // number's text too.
    if (f.kind == GridFilterKind::Regex)
        return f.pattern.match(text).hasMatch();
    // Numeric comparison needs both a number column and a parsed value. With 5 typed, Equals
    // accepts a cell of 5.0, whereas Contains leaves this switch and finds the "5" in 15 by text.
    if (f.number && f.valueIsNumber) {
        const double v = gridCellNumber(cell);
        switch (f.kind) {
        case GridFilterKind::Equals:
            return v == f.value;
        case GridFilterKind::GreaterThan:
            return v > f.value;
        case GridFilterKind::GreaterThanOrEqual:
            return v >= f.value;
        case GridFilterKind::LessThan:
            return v < f.value;
        case GridFilterKind::LessThanOrEqual:
            return v <= f.value;
        default:
            break; // the text kinds read the number's text
        }
    }
    // The sign gives the alphabetical order, not the numeric one: "10" sorts before "9", so
    // Greater than 9 rejects "10" here although the numeric branch above accepts it.
    const int order = text.compare(f.text, Qt::CaseInsensitive);
    switch (f.kind) {
    case GridFilterKind::Contains:
        return text.contains(f.text, Qt::CaseInsensitive);
    case GridFilterKind::Equals:
        return order == 0;
    case GridFilterKind::StartsWith:
        return text.startsWith(f.text, Qt::CaseInsensitive);
    case GridFilterKind::EndsWith:
        return text.endsWith(f.text, Qt::CaseInsensitive);
    case GridFilterKind::GreaterThan:
        return order > 0;
    case GridFilterKind::GreaterThanOrEqual:
        return order >= 0;
    case GridFilterKind::LessThan:
        return order < 0;
    case GridFilterKind::LessThanOrEqual:
        return order <= 0;
    case GridFilterKind::Regex:
        break;
    }
    return true;
}

// The filters are joined by "and": the first failing one ends the test, and an empty list passes
// the row.
bool matchGridColumnFilters(const QList<GridColumnFilter> &filters, const GridRowData &row)
{
    for (const GridColumnFilter &f : filters) {
        if (!matchGridColumnFilter(f, row.value(f.field)))
            return false;
    }
    return true;
}

GridFilterRow::GridFilterRow(DataGrid *grid, int delayMs, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(u"gridFilterRow"_s);
    // A throwaway line edit gives the height a field needs in the current style and font; place
    // later takes 4 of it back as margins.
    setFixedHeight(qMax(40, QLineEdit().sizeHint().height() + 6));
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    connect(&m_delay, &QTimer::timeout, this, &GridFilterRow::apply);
    QHeaderView *header = grid->view()->horizontalHeader();
    // These signals change where sections are drawn, without touching the typed text or the
    // filters, so moving the fields is enough.
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::place);
    connect(grid->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &GridFilterRow::place);
    connect(grid, &DataGrid::columnsChanged, this, &GridFilterRow::place);
    rebuild();
}

void GridFilterRow::rebuild()
{
    // Deleting the button also deletes its menu, which is its child. The cells are cleared next,
    // before new ones are added for the same columns.
    for (Cell &cell : m_cells) {
        delete cell.edit;
        delete cell.kindButton;
    }
    m_cells.clear();
    for (int i = 0; i < m_grid->model()->columnCount(); ++i) {
        const GridColumn &column = m_grid->column(i);
        // A column with no field has no value to look up in a row, and action or check box columns
        // hold controls instead of data.
        if (column.field.isEmpty() || column.rowActions.toInt() != 0 || column.rowCheckBox)
            continue;
        Cell cell;
        cell.field = column.field;
        // The logical number stays the same when the user drags the section elsewhere, so the cell
        // keeps its column.
        cell.logical = i;
        cell.kind = resolveDefaultColumnFilter(column);
        cell.edit = new QLineEdit(this);
        cell.edit->setObjectName(u"filter_"_s + column.field);
        cell.edit->setPlaceholderText(gridFilterKindText(cell.kind));
        cell.edit->setClearButtonEnabled(true);
        // Starting a running timer restarts it: with a delay of 300, keys at 0 and 200 ms cause
        // one apply at 500 ms.
        connect(cell.edit, &QLineEdit::textChanged, this, [this] { m_delay.start(); });
        cell.kindButton = new QToolButton(this);
        cell.kindButton->setText(u"▾"_s);
        cell.kindButton->setAutoRaise(true);
        cell.kindButton->setFocusPolicy(Qt::NoFocus);
        cell.kindButton->setToolTip(gridFilterKindText(cell.kind));
        auto *menu = new QMenu(cell.kindButton);
        // The cast relies on the enum running from 0 without gaps; a new kind must also raise
        // gridFilterKindCount to appear in the menu.
        for (int k = 0; k < gridFilterKindCount; ++k) {
            const auto kind = GridFilterKind(k);
            menu->addAction(gridFilterKindText(kind), this,
                            [this, field = column.field, kind] { setKind(field, kind); });
        }
        cell.kindButton->setMenu(menu);
        cell.kindButton->setPopupMode(QToolButton::InstantPopup);
        m_cells.append(cell);
    }
    m_applied.clear();
    // Also makes the new fields visible: children added to a widget already on screen stay hidden
    // until shown explicitly.
    place();
}

QLineEdit *GridFilterRow::field(const QString &column) const
{
    for (const Cell &cell : m_cells) {
        if (cell.field == column)
            return cell.edit;
    }
    return nullptr;
}

GridFilterKind GridFilterRow::kind(const QString &column) const
{
    for (const Cell &cell : m_cells) {
        if (cell.field == column)
            return cell.kind;
    }
    return GridFilterKind::Contains;
}

// Changes the kind of every cell with this field name and schedules an apply, even if the kind is
// the same. An unknown name changes nothing and starts no timer.
void GridFilterRow::setKind(const QString &column, GridFilterKind kind)
{
    for (Cell &cell : m_cells) {
        if (cell.field != column)
            continue;
        cell.kind = kind;
        cell.edit->setPlaceholderText(gridFilterKindText(kind));
        cell.kindButton->setToolTip(gridFilterKindText(kind));
        m_delay.start();
    }
}

void GridFilterRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void GridFilterRow::place()
{
    QTableView *view = m_grid->view();
    QHeaderView *header = view->horizontalHeader();
    // Section positions count from the viewport's edge, so the frame and a visible vertical header
    // must be added to reach this row's coordinates.
    const int offset = view->frameWidth()
                       + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
    for (Cell &cell : m_cells) {
        // The header gives the section's place as it is drawn, mirrored already when the
        // grid reads right to left.
        int x = header->sectionViewportPosition(cell.logical);
        // Right to left, the vertical header is on the right, so the shift is what remains on the
        // left. With a row 800 wide, a viewport of 760 and an offset of 31, it is 9. This holds
        // while the row is as wide as the view.
        x += layoutDirection() == Qt::RightToLeft ? width() - view->viewport()->width() - offset
                                                  : offset;
        const int w = header->sectionSize(cell.logical);
        // A column scrolled partly out of the grid's sight has its filter shown once it is
        // scrolled in: the filter would stand outside the row, and the window.
        const bool shown = !header->isSectionHidden(cell.logical) && x >= 0 && x + w <= width();
        cell.edit->setVisible(shown);
        cell.kindButton->setVisible(shown);
        if (!shown)
            continue;
        const int button = 20;
        // For x = 100 and w = 120 the edit covers 101 to 198 and the button starts at 200, both
        // inside the section.
        cell.edit->setGeometry(x + 1, 2, qMax(10, w - button - 2), height() - 4);
        cell.kindButton->setGeometry(x + w - button, 2, button, height() - 4);
    }
}

// Rebuilds the filter list from scratch out of the fields' current texts, marking bad patterns on
// the way.
void GridFilterRow::apply()
{
    m_applied.clear();
    for (Cell &cell : m_cells) {
        const QString text = cell.edit->text();
        const bool number = m_grid->column(cell.logical).type == GridColumnType::Number;
        GridColumnFilter f = compileGridColumnFilter(cell.field, cell.kind, text, number);
        cell.edit->setProperty("invalid", f.invalid);
        cell.edit->setStyleSheet(f.invalid ? u"QLineEdit { border: 1px solid #d32f2f; }"_s
                                           : QString());
        cell.edit->setToolTip(f.invalid ? QString(Tr {u"نمونەی هەڵە"_s, u"الگوی نامعتبر"_s,
                                                      u"Invalid pattern"_s})
                                        : QString());
        // An invalid pattern is kept too, and since it matches no cell the grid shows no rows
        // until it is corrected. The move is the last use of f.
        if (!text.isEmpty())
            m_applied.append(std::move(f));
    }
    // An empty function takes the filter off the model. Otherwise the function holds its own copy
    // of the list, so clearing m_applied later does not disturb it.
    if (m_applied.isEmpty())
        m_grid->model()->setFilter({});
    else
        m_grid->model()->setFilter(
            [filters = m_applied](const GridRowData &row) { return matchGridColumnFilters(filters, row); });
    Q_EMIT filtersApplied();
}

} // namespace kv
