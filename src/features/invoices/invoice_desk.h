#pragma once

// The invoice desk as the rest of the application reaches it: the home page's "entry" pane
// (the wide page or the narrow one, by the window's width), a new invoice of a kind, and a
// product put onto the open invoice.

#include "features/home_panes.h"
#include "models/product.h"
#include "models/trans_type.h"

namespace kv {

class ProviderContainer;

// The desk for the context's window: InvoiceFormPage when wide, else CompactInvoicePage.
QWidget *buildInvoiceDesk(const PageContext &context);

// The home page's "entry" pane.
HomePaneDeclarations invoicePanes();

// A new invoice of the kind becomes the open one; one left with unsaved lines stays among the
// open invoices with its changes.
void startNewInvoiceOnDesk(ProviderContainer &scope, TransType kind);
// One more of the product on the open invoice (a line of its own while Shift is held).
void addProductToInvoice(ProviderContainer &scope, const Product &product);
// The editor of the product's lines on the open invoice, one row per unit.
QWidget *buildProductOrderQuantity(ProviderContainer &scope, const Product &product);

} // namespace kv
