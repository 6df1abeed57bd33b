#pragma once

// What the order rows, cards and the order detail view do with an invoice: show its detail,
// open it for editing on the desk, print it. Every command loads the stored invoice by its id
// first (the lists hold invoices without their lines) and does nothing when that fails, but
// print, which says why. orderCommands is the one place they are put together for each
// surface that offers them.

#include "features/feature_pages.h"
#include "features/invoices/lists/order_lists.h"
#include "widgets/data_grid.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class QDialog;

namespace kv {

// Windows at least this wide show an invoice's detail in a dialog, at most 700 wide; narrower
// ones push the route "orderDetail".
inline constexpr int kOrderDetailDialogMinWidth = 600;
inline constexpr int kOrderDetailDialogMaxWidth = 700;

// The stored invoice with its lines.
QCoro::Task<ApiResult<Order>> loadOrderById(qint64 id);

// The detail of the invoice: the dialog it opened in, or null when the route was pushed (or
// the user may not read invoices of its kind).
QDialog *showOrderDetail(const PageContext &context, const Order &order);

// The detail of the invoice of that id, once loaded; false when it could not be.
QCoro::Task<bool> viewOrderCommand(PageContext context, qint64 orderId);

// Where the edit was asked from. Every way opens the invoice through the desk's
// loadOrderForEdit, which sets an open invoice with unsaved changes aside, and shows the desk;
// the grid and card ways then close the report they stand on, the card way also publishes the
// load on orderResultProvider, and the detail view stays where it is.
enum class OrderEditWay { Grid, Card, Detail };
QCoro::Task<bool> editOrderCommand(PageContext context, qint64 orderId, OrderEditWay way);

// How a print that cannot load its invoice says so: the result's error dialog (grids), or the
// "Error Message" dialog with the error text (cards, the detail view).
enum class OrderPrintError { ResultDialog, MessageDialog };
// The invoice's printout in the preview (route "printViewer"); false when it could not load.
QCoro::Task<bool> printOrderCommand(PageContext context, QWidget *parent, qint64 orderId,
                                    OrderPrintError errors);

// The surfaces that offer order commands.
enum class OrderCommandSurface { OrdersGrid, OrderLinesGrid, OrderCard, OrderLineCard, DetailView };

// The commands a surface offers, each on the invoice it is given; an empty one is not offered.
struct OrderCommands
{
    std::function<void(const Order &)> view;
    std::function<void(const Order &)> edit;
    std::function<void(const Order &)> print;
    std::function<void(const Order &)> remove;

    // The row-action buttons of a grid for the commands offered.
    GridRowActions gridActions() const;
};

// The commands of a surface, assembled here once: view, edit and print as the surface does
// them. The removal of an invoice (`remove`) is set here too, for the orders grid, the order
// cards and the detail view, by the one removal path of the invoices.
OrderCommands orderCommands(const PageContext &context, QWidget *parent,
                            OrderCommandSurface surface);

// The grid's row actions run the commands on the row's record: the loaded invoice of the row,
// or for an order line the invoice it carries (none: nothing happens).
void connectOrderGridCommands(DataGrid *grid, OrderGridPages *pages, OrderCommands commands);
void connectOrderItemGridCommands(DataGrid *grid, OrderItemGridPages *pages,
                                  OrderCommands commands);

// A card's command on an order line: the invoice it carries, else nothing.
void runOnLineOrder(const std::function<void(const Order &)> &command, const OrderItem &line);

} // namespace kv
