/*
 * Shows the lines of the open invoice in an editable grid and turns edits into controller calls.
 * Free functions define the columns and turn an OrderItem into a row; both use the same field
 * names, and the hidden "_key" value links a row to its line. A cell edit or a click on + or −
 * works on a copy of the line, which is then committed to the controller. The controller's
 * notifiers lead back to reload() or onLineEvent(), which update the rows. Column layout is stored
 * per order type, and m_loading keeps the grid's own layout changes from being saved as the
 * user's.
 */
#include "features/invoices/screens/item_grid.h"

#include "api/server_settings.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_rights.h"
#include "features/invoices/screens/desk_messages.h"
#include "platform/state/provider_container.h"
#include "widgets/error_message_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString plainAmount(const QVariant &v)
{
    return deskAmountText(gridCellNumber(v));
}

// Starts from the shared number column and overrides its format, footer and sizes. The minimum
// width never exceeds the starting width: a column of 50 gets a minimum of 50, one of 200 gets 80.
GridColumn numberColumn(const QString &field, const Tr &title, bool hidden, bool editable,
                        double width = 200, const QString &pattern = {})
{
    GridColumn c = buildNumberGridColumn(field, title, hidden);
    if (!pattern.isEmpty())
        c.numberPattern = pattern;
    c.formatter = &plainAmount;
    c.footer = GridFooterKind::None;
    c.width = width;
    c.minWidth = std::min(80.0, width);
    c.editable = editable;
    return c;
}

GridColumn textColumn(const QString &field, const QString &title, bool hidden, bool editable,
                      double width = 200)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.hidden = hidden;
    c.editable = editable;
    c.width = width;
    c.minWidth = std::min(80.0, width);
    return c;
}

bool goodsIn(TransType type)
{
    return type == TransType::Buy || type == TransType::RevertSell;
}

} // namespace

// The order of the list matters: the InvoiceItemGrid constructor reaches the "fee" column by its
// index, 12. The optional profit column comes after it, so showProfit does not shift that index.
// Field names must match the keys written by invoiceGridRow() and tested in onCellChanged() and
// onClicked().
QList<GridColumn> invoiceGridColumns(bool showProfit, bool mayChangePrices)
{
    const QString quantity = u"#,##0.####"_s;
    GridColumn first;
    first.rowActions = GridRowAction::Delete;
    first.rowDragHandle = true;
    first.inFilterMenu = false;
    first.editable = false;
    first.width = first.minWidth = 80;
    // The up and down columns act as buttons. Their formatters ignore the cell's value and draw a
    // sign, and onClicked() recognises them by field name.
    GridColumn up = textColumn(u"up"_s, QString(), false, false, 80);
    up.formatter = [](const QVariant &) { return u"+"_s; };
    up.inFilterMenu = false;
    GridColumn down = textColumn(u"down"_s, QString(), false, false, 80);
    down.formatter = [](const QVariant &) { return u"−"_s; };
    down.inFilterMenu = false;
    GridColumn expire = textColumn(u"expireDate"_s,
                                   Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s},
                                   true, true, 120);
    // Writes a date in the yyyy-MM-dd form that onCellChanged() parses back; a value that is no
    // valid date is shown as its own text.
    expire.formatter = [](const QVariant &v) {
        return v.canConvert<QDate>() && v.toDate().isValid() ? v.toDate().toString(u"yyyy-MM-dd"_s)
                                                             : v.toString();
    };
    QList<GridColumn> columns {
        first,
        numberColumn(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, true, false, 50, u"#,###"_s),
        numberColumn(u"row"_s, Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s}, false, false, 50, u"#,###"_s),
        textColumn(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, true, false, 10),
        textColumn(u"product"_s, Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}, false, false,
                   150),
        numberColumn(u"stock"_s, Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s}, false, false),
        up,
        numberColumn(u"value"_s, Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, false, true, 200,
                     quantity),
        down,
        textColumn(u"unitName"_s, Tr {u"یەکە"_s, u"نام واحد"_s, u"Unit Name"_s}, false, false),
        numberColumn(u"unitRatio"_s, Tr {u"هاوکۆلکە"_s, u"ضریب واحد"_s, u"Unit Ratio"_s}, true,
                     false),
        numberColumn(u"buyPrice"_s, Tr {u"نرخی کرین"_s, u"قیمت خرید"_s, u"Buy Price"_s}, true,
                     false),
        numberColumn(u"fee"_s, Tr {u"نرخ"_s, u"فی واحد"_s, u"Per"_s}, false, mayChangePrices),
        numberColumn(u"lastCustomerPer"_s, Tr {u"دوا فرۆش"_s, u"آخرین فروش"_s, u"Last Sell"_s},
                     true, false, 120),
        numberColumn(u"sellPrice"_s, Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}, true, true),
        numberColumn(u"taxPrice"_s,
                     Tr {u"نرخی خستنەسەر"_s, u"قیمت با ارزش افزوده"_s, u"tax Price"_s}, true,
                     false),
        numberColumn(u"discountPercent"_s,
                     Tr {u"داشکاندن لەسەدا"_s, u"تخفیف %"_s, u"Discount Percent"_s}, true,
                     mayChangePrices, 200, quantity),
        numberColumn(u"discount"_s, Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s}, true,
                     mayChangePrices),
    };
    if (showProfit)
        columns.append(
            numberColumn(u"profit"_s, Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}, true, false));
    columns.append(numberColumn(u"sum"_s, Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s}, false, false));
    columns.append(expire);
    columns.append(
        textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, true, true));
    return columns;
}

// Builds the whole row from one line without touching the grid, so reload(), refreshRow() and the
// adding of a line all get their cells the same way.
GridRowData invoiceGridRow(const OrderItem &line,
                           const QHash<QString, std::optional<double>> &lastPrices,
                           const Order &order, bool lastPriceShown, double priceTax)
{
    const ProductQuantity &q = line.productQuantity;
    // Prices are looked up under customer and product: customer 12 and product 340 give "12_340".
    // A line whose productRef is 0 uses the id of its product instead. No entry, or a column that
    // is not shown, ends up as 0 in the cell.
    const std::optional<double> last = lastPriceShown
        ? lastPrices.value(u"%1_%2"_s.arg(order.customerRef)
                               .arg(line.productRef ? line.productRef : line.product.id))
        : std::nullopt;
    // "_key" carries the line's serial, by which rowOfLine() and lineOfRow() match rows and lines.
    // The taxed price adds priceTax as a percentage: a sell price of 200 with a tax of 9 gives 200
    // + 9 * 200 / 100 = 218.
    return {
        {u"_key"_s, QVariant::fromValue(line.key.serial)},
        {u""_s, line.id},
        {u"id"_s, line.id},
        {u"row"_s, line.row},
        {u"code"_s, line.product.code},
        {u"product"_s, line.product.name},
        {u"stock"_s, line.product.value},
        {u"up"_s, 0},
        {u"value"_s, q.quantity},
        {u"down"_s, 0},
        {u"unitName"_s, q.unitName},
        {u"unitRatio"_s, q.unitRatio},
        {u"buyPrice"_s, q.buyPrice},
        {u"fee"_s, q.per},
        {u"lastCustomerPer"_s, last.value_or(0)},
        {u"sellPrice"_s, q.sellPrice},
        {u"taxPrice"_s, q.sellPrice + priceTax * q.sellPrice / 100},
        {u"discountPercent"_s, q.discountPercent},
        {u"discount"_s, q.discount},
        {u"profit"_s, q.profit},
        {u"sum"_s, q.sum},
        {u"expireDate"_s, line.expireDate ? QVariant(line.expireDate->date()) : QVariant()},
        {u"description"_s, q.description},
    };
}

InvoiceItemGrid::InvoiceItemGrid(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_priceTax(serverSettings().priceTax)
{
    setObjectName(u"invoiceItemGrid"_s);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"invoiceGrid"_s);
    box->addWidget(m_grid);
    const UserAccess access = currentUserAccess(*m_context.scope);
    QList<GridColumn> columns = invoiceGridColumns(access.holds(TransType::Flags, Act::Read, true),
                                                   mayChangePrices(access));
    // Must stay the position of "fee" in invoiceGridColumns(): a column inserted before it there
    // would get this background instead.
    GridColumn &fee = columns[12];
    // The order type is asked for on each call, so the same columns serve purchases and sales
    // without being rebuilt.
    fee.background = [this](const GridRowData &row) {
        const double per = gridCellNumber(row.value(u"fee"_s));
        const double cost = gridCellNumber(row.value(u"buyPrice"_s));
        const bool in = goodsIn(controller().order().type);
        // A price at a loss: on a purchase at or above cost is flagged as the sale below cost is.
        return (in && per >= cost) || (!in && per < cost) ? QColor(Qt::red) : QColor();
    };
    // The unit is chosen among the line's product units; a product without units offers none.
    for (GridColumn &c : columns)
        if (c.field == u"unitName"_s) {
            c.editable = true;
            // Units are looked up in the controller's order through "_key", because the row itself
            // holds only the name of the current unit.
            c.choices = [this](const GridRowData &row) {
                QStringList names;
                const quint64 key = row.value(u"_key"_s).toULongLong();
                for (const OrderItem &line : controller().order().items)
                    if (line.key.serial == key)
                        for (const ProductUnit &u : line.product.units)
                            names << u.name;
                return names;
            };
        }
    m_grid->setColumns(columns);
    m_grid->footer()->hide();
    m_grid->setCellEditing(true);

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(layoutSaveMs);
    // A timer that runs out while the grid is not visible writes nothing.
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        saveGridColumnState(*m_grid, store(), invoiceGridKey(controller().order().type));
        ++m_saves;
    });
    // Restoring or fitting columns also changes them. m_loading is set during that work, so that
    // it does not schedule a save.
    connect(m_grid, &DataGrid::columnsChanged, this, [this] {
        if (!m_loading)
            scheduleLayoutSave();
    });
    connect(m_grid, &DataGrid::cellChanged, this, &InvoiceItemGrid::onCellChanged);
    connect(m_grid->view(), &QAbstractItemView::clicked, this, &InvoiceItemGrid::onClicked);
    connect(m_grid, &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                // The row is not taken out here. The controller removes the line, and the grid
                // follows when the DEL event reaches onLineEvent().
                if (action != GridRowAction::Delete)
                    return;
                if (const std::optional<OrderItem> line = lineOfRow(cell.rowIndex))
                    controller().removeOrderLine(*line);
            });
    connect(m_grid, &DataGrid::rowMoved, this,
            [this](int from, int to) { controller().moveOrderLine(from, to); });
    connect(m_context.scope->notifier(orderLineEventProvider), &NotifierBase::changed, this,
            &InvoiceItemGrid::onLineEvent);
    // An outcome for the whole order: after a deletion the grid is emptied, after anything else it
    // is rebuilt from the controller's order.
    connect(m_context.scope->notifier(orderResultProvider), &NotifierBase::changed, this, [this] {
        const ApiResult<Order> &result = m_context.scope->notifier(orderResultProvider)->state();
        if (result.actionType == ActionType::DEL)
            m_grid->model()->setRows({});
        else
            reload();
    });
    // Installed on the application because, while a cell is being edited, Enter goes to the editor
    // widget inside the view, which a filter on the view alone would not see.
    qApp->installEventFilter(this);
    reload();
}

InvoiceItemGrid::~InvoiceItemGrid()
{
    qApp->removeEventFilter(this);
}

InvoiceController &InvoiceItemGrid::controller() const
{
    return invoiceController(*m_context.scope);
}

// The two functions hold the settings by shared pointer, not through this object, so the store can
// be passed on by value. Without settings, reading yields nothing and writing is skipped.
GridStateStore InvoiceItemGrid::store() const
{
    const std::shared_ptr<AppSettings> settings = m_context.scope->read(appSettingsProvider);
    GridStateStore s;
    s.read = [settings](const QString &key) -> std::optional<QJsonObject> {
        return settings ? settings->readJsonSetting(key) : std::optional<QJsonObject>();
    };
    s.write = [settings](const QString &key, const QJsonObject &value) {
        if (settings)
            settings->writeJsonSetting(key, value);
    };
    return s;
}

void InvoiceItemGrid::scheduleLayoutSave()
{
    // One save for the changes of the next three seconds; later changes do not restart it.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

// Restores the layout kept for this order type, replaces all rows, then sets the widths. The
// widths come last because resizeColumnsToContents() needs the new cells. In a window narrower
// than 700 the columns take the size of their contents; otherwise fitColumns() spreads them over
// the view.
void InvoiceItemGrid::reload()
{
    const Order &order = controller().order();
    m_loading = true;
    restoreGridColumnState(*m_grid, store(), invoiceGridKey(order.type));
    m_loading = false;
    const bool lastShown = controller().isLastPriceColumnShown();
    QList<GridRowData> rows;
    rows.reserve(order.items.size());
    for (const OrderItem &line : order.items)
        rows.append(
            invoiceGridRow(line, controller().lastCustomerPrices(), order, lastShown, m_priceTax));
    m_grid->model()->setRows(rows);
    m_loading = true;
    if (window() && window()->width() < 700)
        m_grid->view()->resizeColumnsToContents();
    else
        fitColumns();
    m_loading = false;
}

// Widens the shown columns in proportion until they fill the view. With 1200 of room and 800 taken
// the scale is 1.5, so a column of 200 becomes 300. Cutting the results to whole pixels keeps the
// total within the room.
void InvoiceItemGrid::fitColumns()
{
    QHeaderView *header = m_grid->view()->horizontalHeader();
    const int room = m_grid->view()->viewport()->width();
    int taken = 0;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            taken += header->sectionSize(i);
    // Columns are only widened, never squeezed: if they already fill the view, their widths stay.
    // The test also rules out a division by zero and a view that has no width yet.
    if (taken <= 0 || room <= 0 || taken >= room)
        return;
    // The former value is put back rather than false, because reload() calls this with m_loading
    // already set and clears it itself.
    const bool wasLoading = std::exchange(m_loading, true);
    const double scale = double(room) / taken;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            header->resizeSection(i, int(header->sectionSize(i) * scale));
    m_loading = wasLoading;
}

void InvoiceItemGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the same limit of 700 as reload(), so that in a narrow window the widths taken from the
    // contents are left alone.
    if (!window() || window()->width() >= 700)
        fitColumns();
}

// Gives the displayed position of the line, or -1 if no displayed row carries its key.
int InvoiceItemGrid::rowOfLine(const OrderItem &line) const
{
    const GridModel *model = m_grid->model();
    for (int r = 0; r < model->displayedCount(); ++r)
        if (model->displayedRow(r).value(u"_key"_s).toULongLong() == line.key.serial)
            return r;
    return -1;
}

// Goes from the displayed row through "_key" to the order, since a row's position on screen need
// not be its position in the order. The result is a copy, so changing it leaves the order as it
// was. It is empty for a row out of range or a line that is no longer in the order.
std::optional<OrderItem> InvoiceItemGrid::lineOfRow(int displayRow) const
{
    if (displayRow < 0 || displayRow >= m_grid->model()->displayedCount())
        return std::nullopt;
    const quint64 key = m_grid->model()->displayedRow(displayRow).value(u"_key"_s).toULongLong();
    for (const OrderItem &line : controller().order().items)
        if (line.key.serial == key)
            return line;
    return std::nullopt;
}

// Compares the listed fields one by one and writes the row back once, only if something differs;
// an update that changes none of them leaves the model untouched.
void InvoiceItemGrid::refreshRow(int displayRow, const OrderItem &line)
{
    const GridRowData fresh
        = invoiceGridRow(line, controller().lastCustomerPrices(), controller().order(),
                         controller().isLastPriceColumnShown(), m_priceTax);
    GridRowData row = m_grid->model()->displayedRow(displayRow);
    bool changed = false;
    for (const QString &field :
         {u"id"_s, u"row"_s, u"product"_s, u"value"_s, u"unitName"_s, u"unitRatio"_s, u"buyPrice"_s,
          u"sellPrice"_s, u"discountPercent"_s, u"discount"_s, u"fee"_s, u"lastCustomerPer"_s,
          u"expireDate"_s, u"profit"_s, u"sum"_s, u"description"_s}) {
        if (row.value(field) != fresh.value(field)) {
            row.insert(field, fresh.value(field));
            changed = true;
        }
    }
    if (changed)
        m_grid->model()->setRow(displayRow, row);
}

void InvoiceItemGrid::onLineEvent()
{
    const ApiResult<OrderItem> &event = m_context.scope->notifier(orderLineEventProvider)->state();
    // Tested before the data, because a refresh concerns the whole order and needs no line.
    if (event.actionType == ActionType::REFRESH) {
        reload();
        return;
    }
    if (!event.data() || !apiResultHasNoError(event))
        return;
    const OrderItem &line = *event.data();
    switch (event.actionType) {
    case ActionType::ADD: {
        // The order's own copy of the line is preferred to the one in the event, matched by key;
        // the event's line is used if the order does not have it.
        std::optional<OrderItem> added;
        for (const OrderItem &i : controller().order().items)
            if (i.key == line.key)
                added = i;
        m_grid->model()->appendRows({invoiceGridRow(
            added.value_or(line), controller().lastCustomerPrices(), controller().order(),
            controller().isLastPriceColumnShown(), m_priceTax)});
        const int last = m_grid->model()->displayedCount() - 1;
        // Opens the quantity for typing straight after a line is added.
        m_grid->editCell(last, u"value"_s);
        m_grid->view()->scrollTo(m_grid->model()->index(last, 0));
        break;
    }
    case ActionType::UPDATE:
        // A line that has no displayed row is passed over without an error.
        if (const int r = rowOfLine(line); r >= 0)
            refreshRow(r, line);
        break;
    case ActionType::DEL:
        // Reads all lines again, so the remaining rows show the row numbers the order holds now.
        reload();
        break;
    default:
        // Leaves before setFocus(), so an action not handled above does not pull the focus to the
        // grid.
        return;
    }
    m_grid->setFocus();
}

void InvoiceItemGrid::onCellChanged(const GridCellChange &change)
{
    const QString text = change.value.toString();
    // Ten characters are just enough for a date as yyyy-MM-dd; free text in the description has no
    // such limit.
    if (change.value.isValid() && change.field != u"description"_s && text.size() > 10) {
        // Refused: the cell shows what it held.
        m_grid->model()->setCell(change.rowIndex, change.field, change.previous, false);
        return;
    }
    std::optional<OrderItem> found = lineOfRow(change.rowIndex);
    if (!found) {
        showResultErrorDialog(this,
                              ApiResultFailure<Order>(Tr {u"item not found"_s, u"item not found"_s,
                                                          u"item not found"_s}));
        return;
    }
    // Changes go into this copy. The order hears of them only through commitLineQuantityChange()
    // at the end, so each early return above that call leaves the order without a commit.
    OrderItem line = *found;
    ProductQuantity &q = line.productQuantity;
    const double v = gridCellNumber(change.value);
    const QString &f = change.field;
    if (f == u"value"_s)
        controller().setItemQuantity(line, v, q.unitRatio);
    else if (f == u"fee"_s)
        setItemPer(q, v);
    else if (f == u"discount"_s)
        setItemDiscount(q, v);
    else if (f == u"discountPercent"_s)
        setItemDiscountPercentAndRecalc(q, v);
    else if (f == u"sellPrice"_s)
        q.sellPrice = v;
    else if (f == u"expireDate"_s) {
        const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
        // A text that does not parse leaves the old expiry date in place; the line is committed
        // all the same.
        if (date.isValid())
            line.expireDate = DateTime(date, 0);
    } else if (f == u"description"_s)
        q.description = text;
    else if (f == u"unitName"_s) {
        // A unit that is unknown, short of stock or cannot be priced gives nothing back, and the
        // cell returns to its former unit.
        std::optional<OrderItem> changed = lineInUnit(line, text);
        if (!changed) {
            m_grid->model()->setCell(change.rowIndex, change.field, change.previous, false);
            return;
        }
        line = *changed;
    } else
        return;
    // After the grid has finished its own change of the cell.
    QTimer::singleShot(0, this, [this, line] { controller().commitLineQuantityChange(line); });
}

// Gives a copy of the line in the named unit, or nothing if the change is refused. The quantity
// keeps its number and is not converted: 5 in a unit of ratio 1 becomes 5 in a unit of ratio 12.
// The caller commits the result.
std::optional<OrderItem> InvoiceItemGrid::lineInUnit(const OrderItem &line, const QString &unitName)
{
    const QList<ProductUnit> &units = line.product.units;
    const auto unit = std::find_if(units.begin(), units.end(),
                                   [&](const ProductUnit &u) { return u.name == unitName; });
    if (unit == units.end())
        return std::nullopt;
    const ProductQuantity &q = line.productQuantity;
    // The quantity in the new unit must be in stock; refused, the shortage is shown and the
    // line keeps its unit.
    OrderItem checked = line;
    // Tried on a throwaway copy, as only the answer matters here; the final quantities come from
    // the newly priced line.
    if (!controller().setItemQuantity(checked, q.quantity, unit->ratio, true))
        return std::nullopt;
    // Priced as a new line of that unit is: the customer's price type, the cost on purchases,
    // the cost taken again for the new ratio.
    std::optional<OrderItem> priced = newOrderLine(controller().order(), line.product, q.quantity,
                                                   std::nullopt, *unit, controller().rules());
    if (!priced)
        return std::nullopt;
    // Starting from the old line keeps its key, id and expiry date. The quantity block is replaced
    // as a whole, so the description and discount percent are carried over by hand, and the
    // percent is applied last, on the new prices.
    OrderItem out = line;
    const double discountPercent = q.discountPercent;
    const QString description = q.description;
    out.productQuantity = priced->productQuantity;
    out.productQuantity.description = description;
    setItemDiscountPercentAndRecalc(out.productQuantity, discountPercent);
    return out;
}

// Takes the same two steps as a typed quantity, setting it on a copy and then committing. The
// commit needs no timer here, because no cell edit is being finished.
void InvoiceItemGrid::step(int displayRow, double by)
{
    std::optional<OrderItem> line = lineOfRow(displayRow);
    if (!line)
        return;
    // The grid never steps a line below 1.
    if (by < 0 && line->productQuantity.quantity <= 1)
        return;
    controller().setItemQuantity(*line, line->productQuantity.quantity + by,
                                 line->productQuantity.unitRatio);
    controller().commitLineQuantityChange(*line);
}

void InvoiceItemGrid::onClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Found by field name, so moving or hiding columns does not change which cells act as buttons.
    const QString &field = m_grid->column(index.column()).field;
    if (field == u"up"_s)
        step(index.row(), 1);
    else if (field == u"down"_s)
        step(index.row(), -1);
}

// Watches for Enter pressed twice in a row in the last shown column and then starts the product
// search. It returns false on every path, so the key still does its normal work in the grid or the
// editor.
bool InvoiceItemGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole application; only those for the view or a widget
    // inside it count.
    if (!widget || (widget != m_grid->view() && !m_grid->view()->isAncestorOf(widget)))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QModelIndex current = m_grid->view()->currentIndex();
    if (!current.isValid())
        return false;
    // Works with visual positions, because the user may have moved columns. The search runs from
    // the end, past the hidden ones, to the last column that is shown.
    const QHeaderView *header = m_grid->view()->horizontalHeader();
    int lastShown = -1;
    for (int visual = header->count() - 1; visual >= 0 && lastShown < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastShown = visual;
    const int i = header->visualIndex(current.column());
    // With 14 as the last shown position, the first Enter there stores 14 and the second finds it
    // and starts the search. An Enter in another column overwrites the stored position, so the
    // count starts over.
    if (i == lastShown && m_lastEnterColumn == i) {
        m_lastEnterColumn = 0;
        // Put off until the key event has been dealt with, so the search does not open in the
        // middle of the grid's own handling of Enter.
        QTimer::singleShot(0, this, [this] {
            if (onProductSearch)
                onProductSearch();
        });
    } else {
        m_lastEnterColumn = i;
    }
    return false;
}

} // namespace kv
