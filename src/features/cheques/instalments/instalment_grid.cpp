/*
 * Builds the column lists and row cells of two grids from Instalment records: one row for a plan,
 * or one row for each item inside it. A column and its cell meet only through the field name, so a
 * name such as "remainItem" has to be spelled alike in the column list and in the row builder.
 * Both grids open with planHeadColumns and take their shared cells from planCells; each row
 * builder then adds its key and the cells that differ. Titles become plain strings when the
 * columns are built, so a list built earlier keeps its wording.
 */
#include "features/cheques/instalments/instalment_grid.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/cheques/instalments/instalment_list_state.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "widgets/grid_columns.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

GridColumn textColumn(const QString &field, const QString &title, double width = 200)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

GridColumn idColumn(const QString &field)
{
    GridColumn c = textColumn(field, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 70);
    c.type = GridColumnType::Number;
    c.numberPattern = u"###"_s;
    return c;
}

GridColumn amountColumn(const QString &field, const QString &title)
{
    return buildNumberGridColumn(field, title, false);
}

// The minimum width equals the starting width, so the column is not meant to shrink below it; the
// two grids pass 175 and 100.
GridColumn editColumn(double width)
{
    GridColumn c = buildRowActionsGridColumn(GridRowAction::Edit);
    c.title.clear();
    c.width = width;
    c.minWidth = width;
    c.editable = false;
    c.inFilterMenu = false;
    c.rowDragHandle = true;
    return c;
}

QString owner()
{
    return Tr {u"خاوەن "_s, u"مالک"_s, u"owner"_s};
}
QString item()
{
    return Tr {u"شوقە"_s, u"ایتم"_s, u"item"_s};
}

// The last two titles are put together from separate words: in English they read "ID owner item"
// and "owner item".
QList<GridColumn> planHeadColumns(double editWidth)
{
    QList<GridColumn> columns {editColumn(editWidth), idColumn(u"id"_s),
                               textColumn(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, 70),
                               textColumn(u"startDate"_s, Tr {u"بەرواری دروستکردن"_s,
                                                              u"تاریخ ایجاد"_s, u"Date Create"_s}),
                               textColumn(u"customerRef"_s,
                                          Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u' ' + owner()
                                              + u' ' + item()),
                               textColumn(u"customerName"_s, owner() + u' ' + item())};
    return columns;
}

GridColumn countColumn(const QString &field, const QString &title)
{
    return textColumn(field, title);
}

GridColumn periodTypeColumn()
{
    GridColumn c = textColumn(u"periodType"_s, Tr {u"خول"_s, u"دوره"_s, u"Period Type"_s});
    // The cell keeps the raw period number, and the name is looked up when the cell is formatted.
    c.formatter = [](const QVariant &v) { return instalmentPeriodTypeName(v.toLongLong()); };
    return c;
}

QString received()
{
    return Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s};
}
QString remain()
{
    return Tr {u"بڕی ماوە"_s, u"باقیمانده"_s, u"Remain"_s};
}
QString amount()
{
    return Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s};
}

// The cells a plan gives to both grids.
GridRowData planCells(const Instalment &p)
{
    // startDate is not among these because plan rows show it with the time and item rows without;
    // the amounts are not, because the two grids use different fields for them.
    return {{QString(), p.id},
            {u"id"_s, p.id},
            {u"code"_s, p.code},
            {u"customerRef"_s, p.customerRef},
            {u"customerName"_s, p.customerName},
            {u"itemCount"_s, p.itemCount},
            {u"countPay"_s, p.countPay},
            {u"periodType"_s, p.periodType},
            {u"periodCount"_s, p.periodCount},
            {u"description"_s, p.description}};
}

} // namespace

QString instalmentAreaCell(const QString &area)
{
    // Cuts the text without rounding: "120.123456789" becomes "120.123456", and a text of ten
    // characters or fewer comes back whole.
    return area.left(10);
}

QList<GridColumn> instalmentPlanGridColumns()
{
    QList<GridColumn> columns = planHeadColumns(175);
    GridColumn completed = textColumn(u"completed"_s, Tr {u"یه کلاکردن"_s, u"کامل"_s, u"Completed"_s});
    // Shown as a box that cannot be ticked: the grid never changes a plan.
    completed.formatter = [](const QVariant &v) { return v.toBool() ? u"☑"_s : u"☐"_s; };
    completed.editable = false;
    columns << amountColumn(u"amount"_s, amount()) << amountColumn(u"payed"_s, received())
            << amountColumn(u"remain"_s, remain())
            << countColumn(u"itemCount"_s, Tr {u"ژمارەی قیستەکان"_s, u"تعداد اقساط"_s,
                                               u"instalment Count"_s})
            << countColumn(u"countPay"_s,
                           Tr {u"قیسته وەرگیراو"_s, u"اقساط پرداختی"_s, u"instalment Pay"_s})
            << periodTypeColumn()
            << countColumn(u"periodCount"_s,
                           Tr {u"خولی قیستەکان"_s, u"طول دوره"_s, u"period Count"_s})
            << completed << textColumn(u"area"_s, Tr {u"ڕووبەر"_s, u"مساحت"_s, u"area"_s})
            << textColumn(u"floor"_s, Tr {u"نهۆم"_s, u"طبقه"_s, u"floor"_s})
            << textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    return columns;
}

// The amounts here belong to the item and use the fields ending in "Item"; area, floor and
// completed have no column in this grid.
QList<GridColumn> instalmentItemGridColumns()
{
    QList<GridColumn> columns = planHeadColumns(100);
    columns << countColumn(u"itemCount"_s, Tr {u"ژمارەی قیستەکان"_s, u"تعداد اقساط"_s,
                                               u"instalment Count"_s})
            << countColumn(u"countPay"_s,
                           Tr {u"قیسته وەرگیراو"_s, u"اقساط پرداختی"_s, u"instalment Pay"_s})
            << periodTypeColumn()
            << countColumn(u"periodCount"_s,
                           Tr {u"خولی قیستەکان"_s, u"طول دوره"_s, u"period Count"_s})
            << textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s})
            << idColumn(u"idItem"_s)
            << textColumn(u"expireDateItem"_s,
                          Tr {u"کاتی بەسەرچون"_s, u"تاریخ انقضا"_s, u"expire Date"_s}, 70)
            << amountColumn(u"amountItem"_s, amount()) << amountColumn(u"reciveItem"_s, received())
            << amountColumn(u"remainItem"_s, remain());
    return columns;
}

GridRowData buildInstalmentPlanGridRow(const Instalment &p)
{
    GridRowData row = planCells(p);
    row.insert(QString::fromUtf16(instalmentRowKeyField), QString::number(p.id));
    row.insert(u"amount"_s, p.amount);
    row.insert(u"payed"_s, p.receivedAmount);
    row.insert(u"remain"_s, instalmentRemainder(p));
    row.insert(u"startDate"_s, formatDateTime(p.startDate));
    row.insert(u"completed"_s, p.completed);
    row.insert(u"area"_s, instalmentAreaCell(p.info.area));
    row.insert(u"floor"_s, p.info.floor);
    return row;
}

// A plan with no items gives an empty list, so it has no row at all in the item grid; one with
// three items gives three rows with the same plan cells.
QList<GridRowData> buildInstalmentItemGridRows(const Instalment &p)
{
    QList<GridRowData> rows;
    for (qsizetype i = 0; i < p.items.size(); ++i) {
        const InstalmentItem &it = p.items[i];
        GridRowData row = planCells(p);
        // An item not yet stored has no id: its place in the plan stands for it.
        const qint64 itemKey = it.id != 0 ? it.id : i + 1;
        // Plan 12 with a stored item 345 gives "12-345"; if its first item has id 0, that one
        // gives "12-1". The plan's id is needed because positions start from 1 again in each plan.
        row.insert(QString::fromUtf16(instalmentRowKeyField),
                   QString::number(p.id) + u'-' + QString::number(itemKey));
        row.insert(u"startDate"_s, formatDate(p.startDate));
        // The real id goes in even when the key uses the position, so an item not yet stored holds
        // 0 here.
        row.insert(u"idItem"_s, it.id);
        row.insert(u"expireDateItem"_s, formatDate(it.expireDate));
        row.insert(u"amountItem"_s, it.amount);
        row.insert(u"reciveItem"_s, it.amountRecive);
        // Worked out from this item alone, with no part of the plan's discount: 500 with 200
        // received leaves 300. Nothing limits it, so a receipt above the amount gives a negative
        // figure.
        row.insert(u"remainItem"_s, it.amount - it.amountRecive);
        rows.append(row);
    }
    return rows;
}

} // namespace kv
