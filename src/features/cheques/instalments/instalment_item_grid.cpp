/*
 * Shows the items of the plan held by an InstalmentPlanState and sends edits back to it. Reloading
 * turns each item into a row that carries the item's key in a hidden column; a click, a key press
 * or an edited cell is traced from its display row through that key back to the item. Cell edits
 * go to the state after a delay, while the receipt box changes nothing itself and only calls
 * onAskReceive. Nothing here listens to the state, so the rows follow a changed plan only when
 * reload() is called.
 */
#include "features/cheques/instalments/instalment_item_grid.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "widgets/drag_scroll.h"
#include "widgets/in_sight.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

GridColumn textColumn(const QString &field, const QString &title, double width, bool editable)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.editable = editable;
    return c;
}

GridColumn amountColumn(const QString &field, const QString &title)
{
    GridColumn c = textColumn(field, title, 200, false);
    c.type = GridColumnType::Number;
    c.numberPattern = currentProfile().numberPattern;
    // The cell keeps the plain number, which the footer sum needs; symbol and compact form are
    // switched off so that the full figure is shown.
    c.formatter = [](const QVariant &v) {
        return toLocalDigits(currentProfile(),
                             formatAmount(v.toDouble(), {.symbol = false, .allowCompact = false}));
    };
    c.footer = GridFooterKind::Sum;
    return c;
}

GridColumn dateColumn(const QString &field, const QString &title, bool editable)
{
    GridColumn c = textColumn(field, title, 120, editable);
    // The cell holds ISO text, the form cellEdited reads back, and only the display is localised.
    // Text that does not parse, such as that of an unset date, is shown as blank.
    c.formatter = [](const QVariant &v) {
        const std::optional<DateTime> d = DateTime::fromIso(v.toString());
        return d ? toLocalDigits(currentProfile(), formatDate(*d)) : QString();
    };
    return c;
}

GridColumn wholeColumn(const QString &field, const QString &title, double width)
{
    GridColumn c = textColumn(field, title, width, false);
    c.type = GridColumnType::Number;
    c.numberPattern = u"#,###"_s;
    c.formatter = [](const QVariant &v) {
        return toLocalDigits(currentProfile(), QString::number(v.toLongLong()));
    };
    return c;
}

// The "collected" cell: a check box that shows whether the item is received.
class ReceiptBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The style option arrives with the cell's display text, which would appear behind the
        // box; with it cleared, this call draws just the cell's background and selection.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter);
        QStyleOptionButton box;
        // Centres a box of 20 by 20: with the cell's centre at (60, 15) its top left corner is
        // (50, 5).
        box.rect = QRect(option.rect.center() - QPoint(10, 10), QSize(20, 20));
        // Reads the edit role to get the stored flag, not the printed mark. The delegate only
        // paints; clicks and Space are handled by InstalmentItemsGrid.
        box.state = QStyle::State_Enabled
            | (index.data(Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    }
};

} // namespace

QList<GridColumn> instalmentItemColumns()
{
    GridColumn recive
        = textColumn(u"recive"_s, Tr {u"وەرگرت"_s, u"وصول شده"_s, u"collected"_s}, 120, false);
    recive.inFilterMenu = false;
    // Printed as a mark; drawn as a box (ReceiptBoxDelegate).
    recive.formatter = [](const QVariant &v) { return v.toBool() ? u"✓"_s : QString(); };
    // Never shown, but itemOfRow needs this field to find the item again; the id cannot serve, as
    // items not yet stored have none.
    GridColumn key = textColumn(u"key"_s, QString(), 80, false);
    key.hidden = true;
    key.inFilterMenu = false;
    return {
        wholeColumn(u"row"_s, Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s}, 70),
        wholeColumn(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 200),
        amountColumn(u"amount"_s, Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}),
        dateColumn(u"expireDate"_s,
                   Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s}, false),
        amountColumn(u"amountRecive"_s, Tr {u"وەرگرتوە"_s, u"دریافتی"_s, u"received"_s}),
        dateColumn(u"recDate"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, true),
        recive,
        textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 200, true),
        key,
    };
}

GridRowData buildInstalmentItemRow(const InstalmentItem &item, int position)
{
    return {
        {u"row"_s, position},
        {u"id"_s, item.id},
        {u"amount"_s, item.amount},
        {u"expireDate"_s, item.expireDate.toIso()},
        {u"amountRecive"_s, item.amountRecive},
        {u"recDate"_s, item.recDate ? item.recDate->toIso() : QString()},
        {u"recive"_s, item.recive},
        {u"description"_s, item.description},
        {u"key"_s, QString::number(item.rowKey.serial)},
    };
}

// The state is not owned, and reload and itemOfRow use it unchecked, so it has to outlive any use
// of this grid.
InstalmentItemsGrid::InstalmentItemsGrid(InstalmentPlanState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_grid(new DataGrid(this))
{
    setObjectName(u"InstalmentItemsGrid"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setObjectName(u"instalmentItemsGrid"_s);
    m_grid->setColumns(instalmentItemColumns());
    m_grid->setCellEditing(true);
    connect(m_grid, &DataGrid::cellChanged, this, &InstalmentItemsGrid::cellEdited);
    // The columns must be set before this lookup. The click handler keeps the index by value, so
    // replacing or reordering the columns later would leave it and the delegate on the old one.
    const int box = m_grid->columnOf(u"recive"_s);
    // The view does not take ownership of a column delegate, so the view is made its parent to
    // have it deleted.
    m_grid->view()->setItemDelegateForColumn(box, new ReceiptBoxDelegate(m_grid->view()));
    connect(m_grid->view(), &QAbstractItemView::clicked, this, [this, box](const QModelIndex &i) {
        if (i.column() == box)
            boxTapped(i.row());
    });
    m_grid->view()->installEventFilter(this);
    // Scrolled by dragging, as every grid of the program; a tap still edits or ticks.
    enableGridDragScroll(m_grid);
    // The cashier takes an instalment by its date, its amount and its box.
    keepColumnsInSight(m_grid, {u"amount"_s, u"expireDate"_s, u"recive"_s});
    reload();
}

void InstalmentItemsGrid::reload()
{
    // Filling the model or resizing columns may lead back here; such a call returns at once and is
    // not counted in m_reloads.
    if (m_loading)
        return;
    m_loading = true;
    ++m_reloads;
    QList<GridRowData> rows;
    const QList<InstalmentItem> &items = m_state->current().items;
    for (int i = 0; i < items.size(); ++i)
        rows.append(buildInstalmentItemRow(items.at(i), i + 1));
    m_grid->model()->setRows(rows);
    if (m_fit)
        m_grid->view()->resizeColumnsToContents();
    m_loading = false;
}

std::optional<InstalmentItem> InstalmentItemsGrid::itemOfRow(int displayRow) const
{
    if (displayRow < 0 || displayRow >= m_grid->model()->displayedCount())
        return std::nullopt;
    // The display row is not used as an index into the plan, since sorting or filtering can put
    // another item there. If the third item is displayed first, row 0 still carries the third
    // item's key and finds it.
    const QString key = m_grid->model()->displayedRow(displayRow).value(u"key"_s).toString();
    return m_state->itemOfKey(key.toULongLong());
}

void InstalmentItemsGrid::cellEdited(const GridCellChange &change)
{
    const std::optional<InstalmentItem> item = itemOfRow(change.rowIndex);
    if (!item)
        return;
    // Only the field that was edited is filled in; the rest of the item comes from the state's
    // present copy. A change in any other column ends here without touching the plan.
    InstalmentItemChanges changes;
    if (change.field == u"description"_s)
        changes.description = change.value.toString();
    else if (change.field == u"amountRecive"_s)
        changes.amountRecive = gridCellNumber(change.value);
    else if (change.field == u"recDate"_s)
        changes.recDate = DateTime::fromIso(change.value.toString());
    else
        return;
    InstalmentItem copy = copyInstalmentItemWith(*item, changes);
    // An unset recDate in the changes also stands for "not edited", so the copy alone cannot
    // express a removed date. When the typed text is empty or does not parse, the date is cleared
    // here.
    if (change.field == u"recDate"_s && !changes.recDate)
        copy.recDate.reset();
    // The edited copy is made now and applied 1000 ms later. The state may be destroyed in
    // between, which the QPointer detects; the lambda does not use the grid, so the edit does not
    // depend on it still existing.
    m_state->later(1000, [state = QPointer<InstalmentPlanState>(m_state), copy] {
        if (state)
            state->applyEditedItem(copy);
    });
}

bool InstalmentItemsGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = m_grid->view()->currentIndex();
        if (current.isValid() && current.column() == m_grid->columnOf(u"recive"_s)) {
            boxTapped(current.row());
            // Consumes the key press so that the view does not also act on Space; in other columns
            // the key goes on as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Clicks and Space both end here, so the checks hold for either. The box stays as it is until a
// reload brings the item back as received.
void InstalmentItemsGrid::boxTapped(int displayRow)
{
    const std::optional<InstalmentItem> item = itemOfRow(displayRow);
    // A received item stays received: its box takes no tap.
    if (!item || item->recive || !onAskReceive)
        return;
    onAskReceive(*item);
}

} // namespace kv
