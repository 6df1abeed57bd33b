/*
 * Declares which rights, screen name and widget belong to each of three invoice routes. Two of
 * them take no value; the detail route takes an Order and passes it to its rights check, its
 * screen and its page alike.
 */
#include "features/invoices/invoices_routes.h"

#include "features/history/history_routes.h"
#include "features/invoices/invoice_desk.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations invoiceRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::invoice,
            .access =
                [](NoValue) {
                    return RouteAccess {{}, invoiceRights(false)};
                },
            .screen = [](NoValue, bool) { return opens(u"InvoicePage"_s); },
            .page = [](const PageContext &c, NoValue) { return buildInvoiceDesk(c); },
        }),
        declareRoute<NoValue>({
            .route = routes::orders,
            .access =
                [](NoValue) {
                    return RouteAccess {{}, invoiceRights(true)};
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"OrdersPage"_s, {{u"filter"_s, u"TransListFilter"_s}});
                },
            .page = [](const PageContext &c, NoValue) { return buildOrdersPage(c); },
        }),
        declareRoute<Order>({
            .route = routes::orderDetail,
            .access = [](const Order &order) { return orderDetailAccess(order); },
            .expected = u"Order"_s,
            .screen =
                [](const Order &order, bool) {
                    // Only the id is put in the screen's arguments, while the page below gets the
                    // whole Order. showOrderDetail asks the same orderDetailAccess for its dialog,
                    // so both ways in follow one rule.
                    return opens(u"OrderDetailPage"_s, {{u"orderId"_s, order.id}});
                },
            .page = [](const PageContext &c, const Order &order) -> QWidget * {
                return new OrderDetailPage(c, order);
            },
        }),
    };
}

} // namespace kv
