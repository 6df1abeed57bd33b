#pragma once

// Who may do what on the desk, and which commands an invoice offers: one rule per question,
// asked by the buttons, the keys and the editors alike, so that a key never does what its
// hidden button would not.

#include "features/feature_pages.h"
#include "models/order.h"

namespace kv {

// Prices, fees and discounts of lines, and the invoice discount and tax, on every editor:
// Create on Flags, a right only ADMIN holds unless the rights table grants it.
bool mayChangePrices(const UserAccess &access);

// Whether a stored invoice of that type may be opened (by its number, from a list).
bool mayOpenInvoice(const UserAccess &access, TransType type);

// The types the type menu offers, in its order, and whether one of them is offered.
QList<TransType> offeredInvoiceTypes(const UserAccess &access);
bool isInvoiceTypeOffered(const UserAccess &access, TransType type);

// The document that money taken on an invoice makes: receipts on goods out, payments on
// goods in.
TransType cashDocumentType(const Order &order);
TransType cardDocumentType(const Order &order);

// Cash and card are taken only on a stored invoice with nothing unsaved and something left
// to receive, by a user who may make the document it makes.
bool mayTakeCash(const UserAccess &access, const Order &order);
bool mayTakeCard(const UserAccess &access, const Order &order);

// A new invoice is stored with the create right on its type, a stored one with the update
// right (either also as the owner's).
bool maySaveInvoice(const UserAccess &access, const Order &order);

// The commands of the wide page's bar that this desk shows.
struct InvoiceCommands
{
    bool newInvoice = true; // F2
    bool save = false; // F3
    bool cancel = false; // F10
    bool cash = false; // F6
    bool card = false;
    bool toSell = false;
    bool print = false; // F7 and the template prints: a stored invoice
    bool remove = false; // F9: a stored invoice, with the delete right on its type
};
InvoiceCommands invoiceCommandsFor(const Order &order, const UserAccess &access);

} // namespace kv
