#pragma once

// The database log of route "reportLogTrans": the server's log of journal lines inserted,
// changed and removed, by action letters ("I", "U", "D"), the filter panel and a search.

#include "features/reports/account_turnover_report.h"

namespace kv {

class DatabaseLogReportPage : public TransReportPage
{
    Q_OBJECT

public:
    explicit DatabaseLogReportPage(const PageContext &context, QWidget *parent = nullptr);
};

// "Report" of the profile's language, then " Database Log".
QString databaseLogTitle();

} // namespace kv
