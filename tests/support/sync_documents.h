#pragma once

// The documents the synchronisation tests make offline: invoices of the walk-in customer of the
// development server's sample data, and cash receipts between two of its accounts. The
// description (and a document's subject) carries a number, so a test can find each document on the
// server.

#include "models/account_doc.h"
#include "models/order.h"

namespace kv::test {

inline constexpr qint64 sampleCustomerId = 1;
inline constexpr qint64 sampleCustomerAccount = 110300001;

inline QString sampleName(int number, const QString &tag = {})
{
    return tag + QStringLiteral("doc-%1").arg(number);
}

inline Order sampleInvoice(int number, const QString &tag = {}, double amount = 1000)
{
    Customer customer = createCustomer({.id = sampleCustomerId});
    customer.name = QStringLiteral("Walk-in customer");
    customer.account = createAccount(sampleCustomerAccount, customer.name);
    customer.accountRef = sampleCustomerAccount;
    Order o = createOrder({.customer = customer, .type = TransType::Sell});
    o.date = DateTime(2026, 12, 1, 10, 0);
    o.currencyRef = 1;
    o.sumPrice = amount;
    o.realsum = amount;
    o.recAmount = amount / 2;
    o.remainAmount = amount / 2;
    o.description = sampleName(number, tag);
    OrderItem item;
    item.productRef = 5;
    item.row = 1;
    item.type = TransType::Sell;
    item.productQuantity.quantity = 2;
    item.productQuantity.per = amount / 2;
    item.productQuantity.sum = amount;
    item.productQuantity.sellPrice = amount / 2;
    item.productQuantity.unitName = QStringLiteral("pc");
    item.productQuantity.unitRatio = 1;
    o.items = {item};
    return o;
}

inline Doc sampleCashDoc(int number, const QString &tag = {}, double amount = 250)
{
    const DateTime date(2026, 12, 1, 11, 0);
    Trans from = createTrans({.type = TransType::CashRecDoc,
                              .date = date,
                              .accountRef = sampleCustomerAccount,
                              .codingRef = 1103,
                              .creditor = amount,
                              .debtor = 0.0,
                              .currencyRef = 1});
    Trans to = createTrans({.type = TransType::CashRecDoc,
                            .date = date,
                            .accountRef = 1101000001,
                            .codingRef = 1101,
                            .creditor = 0.0,
                            .debtor = amount,
                            .currencyRef = 1});
    Doc d = initDoc({.date = date,
                     .type = TransType::CashRecDoc,
                     .description = sampleName(number, tag),
                     .from = from,
                     .to = to,
                     .accountFromRef = sampleCustomerAccount,
                     .accountToRef = 1101000001,
                     .debtor = amount,
                     .creditor = amount});
    d.subject = sampleName(number, tag); // the server keeps the subject, not the description
    d.items = {from, to};
    d.syncFlag = SyncFlag::Added;
    return d;
}

} // namespace kv::test
