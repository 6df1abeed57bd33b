#pragma once

// The accounting collections: journal lines, accounts, codings, cash boxes, banks and bank
// accounts. Accounts are kept as Account records; their store writes them without a first
// line and without a sync flag.

#include "localdb/schema.h"
#include "models/account_doc.h"
#include "models/cash_bank.h"

namespace kv {

const CollectionSchema<Transs> &transsSchema();
const CollectionSchema<Account> &accountsSchema();
const CollectionSchema<Coding> &codingSchema();
const CollectionSchema<CashBox> &cashBoxSchema();
const CollectionSchema<Bank> &bankSchema();
const CollectionSchema<BankAccount> &bankAccountSchema();

} // namespace kv
