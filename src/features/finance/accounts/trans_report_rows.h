#pragma once

// What the account turnover and the database log take from the journal lines: the grid row of
// a line in each, their columns, the sign and amount a card shows, and the page fetch of both
// grids (the turnover asks "transactions", the log "transactionLogs").

#include "models/account_doc.h"
#include "models/list_filters.h"
#include "widgets/data_grid.h"
#include "widgets/report_page.h"

#include <QCoroTask>

namespace kv {

// The name of the currency, or its id when the currency list does not hold it.
QString transCurrencyName(qint64 currencyRef);

// "" (row number), id, idRef, account, type, date, creditor, debtor, the remains, currency,
// the base amounts and description.
GridRowData accountTurnoverRow(const Trans &line);
// The turnover row with dateAct, userAct and the action's text.
GridRowData databaseLogRow(const Trans &line);

// Creditor or debtor above 0: the lines a roll print keeps.
bool hasNonZeroAmount(const Trans &line);

// What a card shows as the line's amount: the first of creditor, debtor, creditorReserved and
// debtorReserved above 0 (0 when none is), and whether it takes from the account.
struct LineAmount
{
    double value = 0;
    bool decrease = false;
};
LineAmount lineAmountOf(const Trans &line);

// The account's status after the line: creditor unless only the debtor remain is above 0.
struct LineStatus
{
    bool creditor = true;
    double amount = 0;
};
LineStatus lineStatusOf(const Trans &line);

// The grid's columns: the log's 14 (17 with more than one currency), the turnover's 11 (14).
QList<GridColumn> transReportColumns(bool log, bool severalCurrencies);
// More than one currency is defined.
bool severalCurrencies();

// The records a grid has loaded, beside its rows: a page of 1 starts them again.
struct TransReportRecords
{
    QList<Trans> loaded;
    int generation = 0;
};

// One page of a report grid over the filter: page and take as the grid asks them, the log or
// the lines by the filter's log switch. A failed call is the page's error, never an empty last
// page.
QCoro::Task<ReportPageResult> fetchTransReportPage(TransListFilter filter,
                                                   ReportPageRequest request,
                                                   std::shared_ptr<TransReportRecords> records);

// The record of a grid row (its "id" cell) among the loaded ones.
std::optional<Trans> findTransRecordForRow(const QList<Trans> &loaded, const GridRowData &row);

} // namespace kv
