#pragma once

// The column filters of report grids: nine kinds of test on a cell, the row of filter fields
// over the grid's columns, and the test of a row against all of them.

#include "widgets/data_grid.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kv {

enum class GridFilterKind {
    Contains,
    Equals,
    StartsWith,
    EndsWith,
    GreaterThan,
    GreaterThanOrEqual,
    LessThan,
    LessThanOrEqual,
    Regex,
};
inline constexpr int gridFilterKindCount = 9;

// The kind's name in the language of the moment.
QString gridFilterKindText(GridFilterKind kind);
// Equals on number and date columns, Contains on the others.
GridFilterKind resolveDefaultColumnFilter(const GridColumn &column);

// One column's test, ready to run: a number column compares numbers, the others texts without
// regard to letter case. An empty text passes every row; a pattern that does not compile
// passes none and is marked invalid.
struct GridColumnFilter
{
    QString field;
    GridFilterKind kind = GridFilterKind::Contains;
    QString text;
    bool number = false;
    bool invalid = false;
    double value = 0; // the text as a number, for number columns
    bool valueIsNumber = false;
    QRegularExpression pattern;
};
GridColumnFilter compileGridColumnFilter(const QString &field, GridFilterKind kind,
                                         const QString &text, bool numberColumn);
bool matchGridColumnFilter(const GridColumnFilter &filter, const QVariant &cell);
bool matchGridColumnFilters(const QList<GridColumnFilter> &filters, const GridRowData &row);

// The row of filter fields over a grid's columns, each under its column, with its kind chosen
// from a small menu. What is typed applies to the grid `delayMs` after the last key.
class GridFilterRow : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterRow(DataGrid *grid, int delayMs = 300, QWidget *parent = nullptr);

    // The field under a column; null for none (row-action columns have none).
    QLineEdit *field(const QString &column) const;
    GridFilterKind kind(const QString &column) const;
    void setKind(const QString &column, GridFilterKind kind);
    // The filters in force (applied), the empty ones left out.
    const QList<GridColumnFilter> &applied() const { return m_applied; }
    bool isPending() const { return m_delay.isActive(); }
    // Builds the fields again for the grid's columns, keeping nothing typed.
    void rebuild();

Q_SIGNALS:
    void filtersApplied();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void apply();

    struct Cell
    {
        QString field;
        int logical = 0;
        QPointer<QLineEdit> edit;
        QPointer<QToolButton> kindButton;
        GridFilterKind kind = GridFilterKind::Contains;
    };
    DataGrid *m_grid;
    QList<Cell> m_cells;
    QList<GridColumnFilter> m_applied;
    QTimer m_delay;
};

} // namespace kv
