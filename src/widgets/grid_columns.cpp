/*
 * Builds the special columns of a grid, draws and handles the row-actions cell, and keeps column
 * layouts in a store. For the row-actions cell, layoutFor is the one source of geometry: paint
 * draws into its rectangles and editorEvent tests the mouse against them, so the two must go on
 * sharing it. For layouts, saveGridColumnState writes one JSON member per field name and
 * restoreGridColumnState reads them back, while GridLayoutSaver calls the save on a timer after
 * the grid announces a change.
 */
#include "widgets/grid_columns.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonValue>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

// A missing member, or one of the wrong type, takes the default given here. As "show" carries the
// hidden flag, an entry without it hides its column.
GridColumnSetting gridColumnSettingFromJson(const QJsonObject &json)
{
    GridColumnSetting s;
    s.width = json.value(u"width"_s).toDouble(0.0);
    s.show = json.value(u"show"_s).toBool(true);
    s.index = json.value(u"indx"_s).toInt(0);
    s.frozen = json.value(u"isFrozen"_s).toBool(false);
    return s;
}

GridColumn buildNumberGridColumn(const QString &field, const QString &title, bool hidden)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.type = GridColumnType::Number;
    c.numberPattern = currentProfile().numberPattern;
    c.hidden = hidden;
    // A null or non-numeric cell converts to 0 and is shown as that amount.
    c.formatter = [](const QVariant &v) { return formatAmount(v.toDouble()); };
    c.footer = GridFooterKind::Sum;
    return c;
}

GridColumn buildRowActionsGridColumn(GridRowActions actions)
{
    GridColumn c;
    c.type = GridColumnType::Text;
    c.rowActions = actions;
    // Counts the distinct actions asked for, which set the width: view and edit give 120 + 40 * 2
    // = 200.
    int given = 0;
    for (GridRowAction a : allGridRowActions())
        given += actions.testFlag(a) ? 1 : 0;
    c.width = c.minWidth = 120 + 40 * given;
    c.rowCheckBox = true;
    c.rowDragHandle = true;
    c.inFilterMenu = false;
    c.editable = false;
    buildGridRowCountFooter(c);
    return c;
}

void buildGridRowCountFooter(GridColumn &column)
{
    column.footer = GridFooterKind::Count;
}

// ---- row actions ----

int rowActionsColumnWidth(const GridColumn &column, const QFontMetrics &metrics, int digits)
{
    // As layoutFor places them: a gap of 4 before each piece and after the number.
    int width = 4;
    // Check box and two buttons come to 4 + 24 + 64 = 92 before the number. These sizes repeat
    // those in layoutFor and must change together with them.
    if (column.rowCheckBox)
        width += 20 + 4;
    for (GridRowAction action : allGridRowActions()) {
        if (column.rowActions.testFlag(action))
            width += 28 + 4;
    }
    // Measured in the digits of the current language, since their widths differ by script; the
    // zeros stand in for whatever number is drawn.
    const QString number = toLocalDigits(currentProfile(), QString(digits, u'0'));
    width += metrics.horizontalAdvance(number) + 8;
    // The header's title with its sort mark and padding.
    return qMax(width, metrics.horizontalAdvance(column.title) + 28);
}

RowActionsDelegate::RowActionsDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

// Narrows the column's buttons to those the row offers. The intersection means rowActionsOf can
// take buttons away but cannot add one the column lacks. The change is made on a copy, leaving the
// grid's column as it was.
RowActionsDelegate::Layout RowActionsDelegate::layoutFor(const QRect &cell,
                                                         const GridColumn &column,
                                                         const GridRowData &row) const
{
    if (!column.rowActionsOf)
        return layoutFor(cell, column);
    GridColumn offered = column;
    offered.rowActions = column.rowActions & column.rowActionsOf(row);
    offered.rowActionsOf = {};
    return layoutFor(cell, offered);
}

// Places the pieces one after another from the leading edge: check box, buttons, then the number
// in what is left.
RowActionsDelegate::Layout RowActionsDelegate::layoutFor(const QRect &cell,
                                                         const GridColumn &column) const
{
    Layout layout;
    const bool rtl = m_grid->layoutDirection() == Qt::RightToLeft;
    // Distance from the leading edge, whichever side that is; place moves it on past each piece
    // and a gap of 4.
    int x = 4;
    const auto place = [&](int w) {
        // QRect::right() is the last pixel inside, hence the + 1. In a cell from 0 to 199 the
        // check box covers 4 to 23 left to right, and 176 to 195 right to left.
        const QRect r(rtl ? cell.right() - x - w + 1 : cell.left() + x,
                      cell.top() + (cell.height() - 24) / 2, w, 24);
        x += w + 4;
        return r;
    };
    if (column.rowCheckBox)
        layout.checkBox = place(20);
    for (GridRowAction action : allGridRowActions()) {
        if (!column.rowActions.testFlag(action))
            continue; // an absent button takes no room
        layout.buttons.append(place(28));
        layout.actions.append(action);
    }
    // The argument is worked out before place advances x, so the number gets the remaining width
    // less a margin of 4. In a cell too narrow it still gets 10 and may reach past the edge.
    layout.number = place(qMax(10, cell.width() - x - 4));
    return layout;
}

void RowActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const GridColumn &column = m_grid->column(index.column());
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The style draws the background and selection only; the cell's own text would otherwise lie
    // under the buttons.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter);
    const Layout layout
        = layoutFor(option.rect, column, m_grid->model()->displayedRow(index.row()));
    if (column.rowCheckBox) {
        QStyleOptionButton box;
        box.rect = layout.checkBox;
        box.state = QStyle::State_Enabled
            | (index.data(GridModel::CheckedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    }
    // This list and the icons below are indexed by an action's position in allGridRowActions. A
    // new action needs an entry in both at the same position, or the lookup reads past their end.
    // The invalid last colour means the palette's button text colour.
    const QColor colours[] = {option.palette.color(QPalette::Highlight), colourRoles().positive,
                              colourRoles().negative, QColor()};
    static const char32_t icons[]
        = {IconCode::View, IconCode::Edit, IconCode::Delete, IconCode::Print};
    for (int i = 0; i < layout.buttons.size(); ++i) {
        // The position among all actions, not among this row's buttons: a row that offers only
        // delete has it at i = 0, yet must use delete's colour and icon.
        const int slot = int(allGridRowActions().indexOf(layout.actions.at(i)));
        const QColor colour
            = colours[slot].isValid() ? colours[slot] : option.palette.color(QPalette::ButtonText);
        const QRect r = layout.buttons.at(i);
        // Drawn from a pixmap made once per icon and colour: every row paints the same ones.
        // A grid may draw its own glyph for an action: its "kvRowActionGlyphs" property maps
        // the action's number to a code point of the icon set.
        const QVariant own = m_grid->property("kvRowActionGlyphs")
                                 .toMap()
                                 .value(QString::number(int(layout.actions.at(i))));
        const char32_t glyph = own.isValid() ? char32_t(own.toUInt()) : icons[slot];
        // The glyph fills the upper 32 bits and the colour the lower 32, so a new palette colour
        // makes a new pixmap and never reuses one of the old colour.
        const quint64 key = (quint64(glyph) << 32) | colour.rgba();
        auto it = m_icons.constFind(key);
        if (it == m_icons.cend())
            it = m_icons.insert(key, tintedIcon(glyph, colour, 24).pixmap(24, 24));
        // Centres the 24 wide icon in its 28 wide button.
        painter->drawPixmap(r.x() + 2, r.y(), *it);
    }
    // The number is the row's current place in the view counted from 1, not something stored in
    // the record.
    painter->drawText(layout.number, Qt::AlignVCenter | Qt::AlignLeading,
                      toLocalDigits(currentProfile(), QString::number(index.row() + 1)));
}

// Acts on the release and reports other events as unhandled. The row's own layout is used, so a
// button the row does not offer cannot be hit.
bool RowActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const GridColumn &column = m_grid->column(index.column());
    const Layout layout
        = layoutFor(option.rect, column, m_grid->model()->displayedRow(index.row()));
    const QPoint pos = mouse->position().toPoint();
    if (layout.checkBox.contains(pos)) {
        m_grid->model()->setChecked(index.row(), !m_grid->model()->isChecked(index.row()));
        return true;
    }
    for (int i = 0; i < layout.buttons.size(); ++i) {
        if (!layout.buttons.at(i).contains(pos))
            continue;
        m_grid->triggerRowAction(layout.actions.at(i), index.row());
        return true;
    }
    return false;
}

// ---- layout ----

void saveGridColumnState(const DataGrid &grid, const GridStateStore &store, const QString &key)
{
    QJsonObject state;
    const QList<int> order = grid.columnOrder();
    for (int position = 0; position < order.size(); ++position) {
        // The order lists logical numbers by position: with {2, 0, 1}, column 2 is saved with
        // "indx" 0. Members are keyed by field, so of two columns sharing one field the later
        // replaces the earlier.
        const int logical = order.at(position);
        state.insert(grid.column(logical).field,
                     QJsonObject {{u"width"_s, grid.columnWidth(logical)},
                                  {u"show"_s, grid.isHidden(logical)},
                                  {u"isFrozen"_s, false},
                                  {u"indx"_s, position}});
    }
    // A store may come without a writer, and calling an empty std::function would throw.
    if (store.write)
        store.write(u"state."_s + key, state);
}

void restoreGridColumnState(DataGrid &grid, const GridStateStore &store, const QString &key)
{
    // Without a reader an empty object stands in, which applies nothing. That differs from a
    // reader returning none, which makes the current layout overwrite the stored one.
    const std::optional<QJsonObject> stored
        = store.read ? store.read(u"state."_s + key) : std::optional<QJsonObject>(QJsonObject());
    if (!stored) {
        saveGridColumnState(grid, store, key);
        return;
    }
    QHash<int, int> storedIndex; // logical column -> stored index
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        const int logical = grid.columnOf(it.key());
        // The stored layout may name a field this grid does not have; its entry is passed over.
        if (logical < 0)
            continue;
        const GridColumnSetting setting = gridColumnSettingFromJson(it.value().toObject());
        if (grid.isHidden(logical) != setting.show)
            grid.hideColumn(logical, setting.show);
        // The lower bound keeps a column visible and easy to grab when its stored width is missing
        // and so reads as 0.
        grid.resizeColumn(logical, qMax(10.0, setting.width));
        storedIndex.insert(logical, setting.index);
    }
    // Columns with a stored index are ordered by it, stably, in the positions they hold
    // among themselves; a column without one stays where it is.
    QList<int> order = grid.columnOrder();
    // Example: the order is A, B, C, D, and C has no entry. A, B and D hold positions 0, 1 and 3;
    // with stored indexes 3, 1 and 0 they sort to D, B, A, and the result is D, B, C, A.
    QList<int> positions, stored_;
    for (int p = 0; p < order.size(); ++p) {
        if (storedIndex.contains(order.at(p))) {
            positions.append(p);
            stored_.append(order.at(p));
        }
    }
    // Stability matters for equal indexes, such as entries without "indx", which all read as 0:
    // they keep their present order.
    std::stable_sort(stored_.begin(), stored_.end(),
                     [&](int a, int b) { return storedIndex.value(a) < storedIndex.value(b); });
    for (int i = 0; i < positions.size(); ++i)
        order[positions.at(i)] = stored_.at(i);
    grid.setColumnOrder(order);
}

// Being a child of the grid, the saver is destroyed with it, so m_grid stays valid whenever the
// timer fires.
GridLayoutSaver::GridLayoutSaver(DataGrid *grid, GridStateStore store, QString key, int delayMs)
    : QObject(grid)
    , m_grid(grid)
    , m_store(std::move(store))
    , m_key(std::move(key))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(grid, &DataGrid::columnsChanged, this, [this] {
        // A running timer is left alone, so steady changes cannot put the save off. With the
        // default delay, changes at 0 and 4 seconds give one save at 5 seconds holding both.
        if (!m_timer.isActive())
            m_timer.start();
    });
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Counts timer runs, including those where the store has no writer.
        ++m_saves;
        saveGridColumnState(*m_grid, m_store, m_key);
    });
}

} // namespace kv
