/*
 * Turns a click on an invoice row, card or detail view into work on the stored invoice.
 * orderCommands fills a set of functions for a surface, and a grid's signal or a card picks one
 * and hands it an Order. The view, edit and print coroutines take only its id, load the invoice
 * afresh and then show a page or dialog. Since the page may close while a load runs, they hold
 * widgets and routers in QPointers and test these after the wait.
 */
#include "features/invoices/lists/order_commands.h"

#include "core/language_profile.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/order_removal.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/navigation.h"
#include "features/route_declaration.h"
#include "features/route_screens.h"
#include "features/routes.h"
#include "widgets/error_message_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QCoro::Task<ApiResult<Order>> loadOrderById(qint64 id)
{
    // The repository is a local of the coroutine, so it stays alive until the awaited answer is
    // in; handing back the inner task without co_await would end it first.
    const OrderRepository repository;
    co_return co_await repository.get(id);
}

namespace {

bool loaded(const ApiResult<Order> &result)
{
    return apiResultHasNoError(result) && result.data().has_value();
}

} // namespace

QDialog *showOrderDetail(const PageContext &context, const Order &order)
{
    // The dialog is no route: it asks what the route would ask.
    if (context.scope && !mayOpen(orderDetailAccess(order), currentUserAccess(*context.scope)))
        return nullptr;
    QWidget *window = context.window;
    // A window 599 wide pushes the route and one 600 wide gets the dialog. A missing window also
    // goes to the route, and without a router nothing opens.
    if (!window || window->width() < kOrderDetailDialogMinWidth) {
        if (context.router)
            pushRoute(*context.router, routes::orderDetail, order);
        return nullptr;
    }
    auto *dialog = new QDialog(window);
    dialog->setObjectName(u"orderDetailDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setLayoutDirection(currentProfile().textDirection);
    // A window of 1000 by 800 gives a dialog of 700 by 760; one of 620 by 320 gives 620 by 300,
    // since 280 is below the least height.
    dialog->resize(qMin(window->width(), kOrderDetailDialogMaxWidth),
                   qMax(300, window->height() - 40));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // A page key of its own: the dialog's state is not that of a routed page.
    PageContext inside = context;
    inside.state.pageKey = u"orderDetailDialog#"_s + QString::number(order.id);
    inside.parent = dialog;
    layout->addWidget(new OrderDetailPage(inside, order, dialog));
    // open() returns at once, so the caller gets the pointer while the dialog is showing. The
    // dialog deletes itself on close, so a caller that keeps the pointer needs a QPointer.
    dialog->open();
    return dialog;
}

QCoro::Task<bool> viewOrderCommand(PageContext context, qint64 orderId)
{
    QPointer<QWidget> window(context.window);
    const ApiResult<Order> result = co_await loadOrderById(orderId);
    if (!loaded(result) || !window)
        co_return false;
    showOrderDetail(context, *result.data());
    co_return true;
}

QCoro::Task<bool> editOrderCommand(PageContext context, qint64 orderId, OrderEditWay way)
{
    if (!context.scope)
        co_return false;
    ProviderContainer *scope = context.scope;
    QPointer<Router> router(context.router);
    InvoiceController &controller = invoiceController(*scope);
    // The wait may outlast the controller, so it is tested before the scope is touched again. The
    // router has a guard of its own.
    QPointer<InvoiceController> alive(&controller);
    const ApiResult<Order> result = co_await controller.loadOrderForEdit(orderId);
    if (!alive || !apiResultHasNoError(result))
        co_return false;
    if (way == OrderEditWay::Card)
        scope->notifier(orderResultProvider)->publish(result);
    setCurrentPage(*scope, u"entry"_s);
    // Only the report the command stands on closes, when it is the page on top.
    if (way != OrderEditWay::Detail && router && router->stack().size() > 1)
        router->popIfCurrent(context.state.pageKey);
    co_return true;
}

QCoro::Task<bool> printOrderCommand(PageContext context, QWidget *parent, qint64 orderId,
                                    OrderPrintError errors)
{
    QPointer<QWidget> over(parent);
    QPointer<Router> router(context.router);
    const ApiResult<Order> result = co_await loadOrderById(orderId);
    if (!loaded(result)) {
        if (over) {
            if (errors == OrderPrintError::ResultDialog)
                showResultErrorDialog(over, result);
            else
                openErrorMessageDialog(over, errorMessageOf(result));
        }
        co_return false;
    }
    PrintRequest request = co_await prepareInvoicePrint(*result.data());
    // Two waits lie behind this point, and the router is not used before it, so one test here
    // covers both.
    if (!router)
        co_return false;
    pushRoute(*router, routes::printViewer, std::move(request));
    co_return true;
}

GridRowActions OrderCommands::gridActions() const
{
    GridRowActions actions;
    if (view)
        actions |= GridRowAction::View;
    if (edit)
        actions |= GridRowAction::Edit;
    if (remove)
        actions |= GridRowAction::Delete;
    if (print)
        actions |= GridRowAction::Print;
    return actions;
}

// The orders grid and the order card get all four commands. The lines grid gets view and edit, the
// line card view, edit and print, and the detail view edit and print. What is not set stays an
// empty function.
OrderCommands orderCommands(const PageContext &context, QWidget *parent,
                            OrderCommandSurface surface)
{
    using S = OrderCommandSurface;
    QPointer<QWidget> over(parent);
    OrderCommands commands;
    if (surface != S::DetailView) {
        // The returned task is dropped: a QCoro task starts at once and runs on without its
        // handle, so its answer goes unused here.
        commands.view = [context](const Order &o) { viewOrderCommand(context, o.id); };
    }
    const OrderEditWay way = surface == S::DetailView ? OrderEditWay::Detail
        : (surface == S::OrderCard || surface == S::OrderLineCard) ? OrderEditWay::Card
                                                                    : OrderEditWay::Grid;
    commands.edit = [context, way](const Order &o) { editOrderCommand(context, o.id, way); };
    if (surface != S::OrderLinesGrid) {
        const OrderPrintError errors = surface == S::OrdersGrid ? OrderPrintError::ResultDialog
                                                                : OrderPrintError::MessageDialog;
        commands.print = [context, over, errors](const Order &o) {
            printOrderCommand(context, over, o.id, errors);
        };
    }
    // Every removal goes through the one path, which loads the whole invoice and checks the
    // delete right on it and on its linked money. The detail view removes through the same
    // path itself, so that it can close once its invoice is gone.
    if (surface == S::OrdersGrid || surface == S::OrderCard) {
        ProviderContainer *scope = context.scope;
        Router *router = context.router;
        // An invoice that keeps its receipts opens its settlement, where they can be seen to.
        commands.remove = [scope, over, router](const Order &o) {
            if (!scope)
                return;
            // The lambda captures nothing and gets all it needs as parameters, which are copied
            // into the coroutine's frame. Captures would live in the temporary closure, which is
            // gone by the time the wait ends.
            [](QPointer<QWidget> page, ProviderContainer *in, QPointer<Router> to,
               Order order) -> QCoro::Task<void> {
                QCoro::Task<int> asked = confirmAndDeleteOrder(page, in, order.id, false);
                const int removed = co_await asked;
                if (removed == -1)
                    openInvoiceSettlement(in, to, page, order);
            }(QPointer<QWidget>(over), scope, QPointer<Router>(router), o);
        };
    }
    return commands;
}

namespace {

// The grid is the receiver, so the connection ends with it. pages is held as a bare pointer and
// must live as long as the grid can emit. orderOf may answer none, and then the click does
// nothing.
template<typename Pages, typename OrderOf>
void connectGrid(DataGrid *grid, Pages *pages, OrderCommands commands, OrderOf orderOf)
{
    QObject::connect(
        grid, &DataGrid::rowActionTriggered, grid,
        [pages, commands, orderOf](GridRowAction action, const GridCellContext &cell) {
            const auto record = pages->recordOf(cell.row);
            if (!record)
                return;
            const std::optional<Order> order = orderOf(*record);
            if (!order)
                return;
            // Stays null for an action not listed below; a listed one may still point to an empty
            // function. Both are tested before the call.
            const std::function<void(const Order &)> *command = nullptr;
            switch (action) {
            case GridRowAction::View:
                command = &commands.view;
                break;
            case GridRowAction::Edit:
                command = &commands.edit;
                break;
            case GridRowAction::Delete:
                command = &commands.remove;
                break;
            case GridRowAction::Print:
                command = &commands.print;
                break;
            }
            if (command && *command)
                (*command)(*order);
        });
}

} // namespace

void connectOrderGridCommands(DataGrid *grid, OrderGridPages *pages, OrderCommands commands)
{
    connectGrid(grid, pages, std::move(commands),
                [](const Order &o) { return std::optional<Order>(o); });
}

void connectOrderItemGridCommands(DataGrid *grid, OrderItemGridPages *pages,
                                  OrderCommands commands)
{
    connectGrid(grid, pages, std::move(commands), [](const OrderItem &line) {
        return line.order ? std::optional<Order>(*line.order) : std::nullopt;
    });
}

void runOnLineOrder(const std::function<void(const Order &)> &command, const OrderItem &line)
{
    if (command && line.order)
        command(*line.order);
}

} // namespace kv
