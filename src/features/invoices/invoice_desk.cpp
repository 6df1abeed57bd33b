/*
 * Builds the invoice widgets the application asks for, and starts or fills the open invoice, which
 * lives in the InvoiceController of the container passed in. Nothing is kept here between calls.
 * Starting a new invoice looks at two things first: a running payment, then unsaved lines.
 */
#include "features/invoices/invoice_desk.h"

#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_payment.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/product_order_quantity.h"
#include "widgets/wide_layout.h"

using namespace Qt::StringLiterals;

namespace kv {

QWidget *buildInvoiceDesk(const PageContext &context)
{
    if (isWideLayout(context.window))
        return new InvoiceFormPage(context, context.parent);
    return new CompactInvoicePage(context, context.parent);
}

HomePaneDeclarations invoicePanes()
{
    return {{u"entry"_s, &buildInvoiceDesk}};
}

void startNewInvoiceOnDesk(ProviderContainer &scope, TransType kind)
{
    // A recording of money keeps its invoice on the desk until it ends.
    if (paymentRunning(scope))
        return;
    InvoiceController &controller = invoiceController(scope);
    const Order &open = controller.order();
    // This must run before newDocumentOfType puts another document in front. A change without
    // lines is not set aside, nor are lines without a change.
    if (open.change && !open.items.isEmpty())
        controller.setOpenOrderAside();
    newDocumentOfType(scope, kind);
}

void addProductToInvoice(ProviderContainer &scope, const Product &product)
{
    addProductToOrder(scope, product);
}

QWidget *buildProductOrderQuantity(ProviderContainer &scope, const Product &product)
{
    return new ProductOrderQuantity(scope, product);
}

} // namespace kv
