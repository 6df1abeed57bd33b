/*
 * Answers what a user may do with an invoice from the access rights passed in and, where it
 * matters, from the state of the order. The cash and card checks pick a document type by the
 * direction of the goods and ask for the right to create it; invoiceCommandsFor joins them with
 * the stored and changed state into one set of flags. No answer is kept, so it must be asked for
 * again once the order or the rights change.
 */
#include "features/invoices/core/invoice_rights.h"

#include "features/invoices/core/open_tabs.h"
#include "models/user.h"

namespace kv {

bool mayChangePrices(const UserAccess &access)
{
    return access.holds(TransType::Flags, Act::Create, true);
}

bool mayOpenInvoice(const UserAccess &access, TransType type)
{
    return access.holds(type, Act::Read);
}

QList<TransType> offeredInvoiceTypes(const UserAccess &access)
{
    using T = TransType;
    const QList<std::pair<T, Act>> menu {{T::PreSell, Act::CreateOwner},
                                         {T::Sell, Act::Create},
                                         {T::Buy, Act::Create},
                                         {T::RevertSell, Act::CreateOwner},
                                         {T::RevertBuy, Act::CreateOwner}};
    QList<T> offered;
    for (const auto &[type, act] : menu)
        if (access.holds(type, act))
            offered.append(type);
    return offered;
}

bool isInvoiceTypeOffered(const UserAccess &access, TransType type)
{
    return offeredInvoiceTypes(access).contains(type);
}

TransType cashDocumentType(const Order &order)
{
    return order.inc() ? TransType::CashPayDoc : TransType::CashRecDoc;
}

TransType cardDocumentType(const Order &order)
{
    return order.inc() ? TransType::CardPayDoc : TransType::CardRecDoc;
}

namespace {
bool takesMoney(const Order &order)
{
    // An order with id 0, with unsaved changes or with exactly 0 remaining is turned down here,
    // before any right is looked at.
    return order.id >= 1 && !order.change && order.remainAmount > 0;
}
} // namespace

bool mayTakeCash(const UserAccess &access, const Order &order)
{
    return takesMoney(order) && access.holds(cashDocumentType(order), Act::Create);
}

bool mayTakeCard(const UserAccess &access, const Order &order)
{
    return takesMoney(order) && access.holds(cardDocumentType(order), Act::Create);
}

bool maySaveInvoice(const UserAccess &access, const Order &order)
{
    // Only id 0 counts as new; every other id, a negative one included, needs an update right.
    if (order.id == 0)
        return access.holds(order.type, Act::Create) || access.holds(order.type, Act::CreateOwner);
    return access.holds(order.type, Act::Update) || access.holds(order.type, Act::UpdateOwner);
}

InvoiceCommands invoiceCommandsFor(const Order &order, const UserAccess &access)
{
    InvoiceCommands c;
    const bool stored = order.id >= 1;
    c.save = order.change;
    c.cancel = order.change && invoiceKey(order) >= 1;
    c.cash = mayTakeCash(access, order);
    // The edition limits only this command: mayTakeCard itself does not look at it.
    c.card = mayTakeCard(access, order) && access.editionCode == QStringLiteral("fa");
    c.toSell
        = stored && order.type == TransType::PreSell && access.holds(TransType::Sell, Act::Create);
    c.print = stored;
    c.remove = stored && access.mayDelete(order.type, order.ownerRef, currentUser().id);
    return c;
}

} // namespace kv
