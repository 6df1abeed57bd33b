#pragma once

// The customer import commands over a loaded sheet: add/edit, read info, apply the visitor
// percent. Rows are matched against the server's customers (by "idcustomer", then by code,
// and by name only when the row has no code), so a sheet imported twice creates nothing twice.

#include "api/catalogue_repositories.h"
#include "api/customer_repository.h"
#include "features/sheets/sheet_commands.h"

namespace kv {

class DocRepository;

// The extra columns of a customer sheet, found in any letter case.
SheetColumns customerSheetColumns();
// The grid title of a customer column key (looked up lower-cased); empty when it has none.
QString customerColumnTitle(const QString &header);

struct CustomerSheetServices
{
    CustomerRepository customers;
    CustomerRemoteSource remote;
    ItemGroupRepository groups;
    std::shared_ptr<const DocRepository> documents; // the opening balances
};

// The account a new customer starts with: "remain" when it reads as a number (above 0 a
// creditor, below 0 a debtor balance), else "debtor" and "creditor" (0 when unreadable) with
// remain = creditor - debtor.
Account accountFromSheetRow(const SheetTable &table, int row);
// The same over the customer's account, keeping what the row says nothing about; none when
// the row says nothing about the balance.
std::optional<Account> updateAccountFromSheetRow(const Account &current, const SheetTable &table,
                                                 int row);

QCoro::Task<SheetRunOutcome> addOrUpdateCustomersFromSheet(std::shared_ptr<SheetTable> table,
                                                           CustomerSheetServices services,
                                                           SheetProgress progress = {});
QCoro::Task<SheetRunOutcome> loadCustomerInfoFromSheet(std::shared_ptr<SheetTable> table,
                                                       CustomerSheetServices services);
QCoro::Task<SheetRunOutcome> applyVisitorPercentFromSheet(std::shared_ptr<SheetTable> table,
                                                          CustomerSheetServices services,
                                                          SheetProgress progress = {});

// The add/edit confirmation's title and question.
QString customerAddEditLabel();
QString customerAddEditQuestion();

} // namespace kv
