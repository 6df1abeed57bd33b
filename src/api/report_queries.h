#pragma once

// The report queries that belong to no document domain: the daily history and the monthly
// account statement. They read only, and have no local answer.

#include "core/date_range.h"
#include "models/api_result.h"

#include <QCoroTask>
#include <QStringList>
#include <array>

namespace kv {

struct DailyHistoryRow
{
    QString day;
    double sell = 0;
    double profit = 0;
    double recive = 0;
    double income = 0;
    double outgo = 0;
};
std::optional<DailyHistoryRow> dailyHistoryRowFromJson(const QJsonObject &json,
                                                       QString *error = nullptr);

struct StatisticsQuery
{
    DateRange range = DateRange::thisDay();
    int page = 1;
    int take = 10;
};

// One account of the monthly statement: six months, debit and credit of each.
struct MonthlyAccountRow
{
    qint64 accountId = 0;
    QString accountName;
    QStringList monthLabels;
    QString lastCreditorDate;
    std::array<double, 6> debit {};
    std::array<double, 6> credit {};
};
std::optional<MonthlyAccountRow> monthlyAccountRowFromJson(const QJsonObject &json,
                                                           QString *error = nullptr);

struct MonthlyReportFilter
{
    qint64 currencyRef = 0;
};
// {"filter": {"currencyRef": id}}: the currency travels inside the filter the query declares.
QJsonObject monthlyReportVariables(const MonthlyReportFilter &filter);
// "گزارش ماهانه فقط در حالت آنلاین در دسترس است." in every language.
QString monthlyReportOfflineText();

// The daily history of the query's range; asks the server whatever the connection.
QCoro::Task<ApiResult<QList<DailyHistoryRow>>> dailyHistory(StatisticsQuery query);
// The monthly statement; without the server (unreachable, or Offline mode) a failure with
// the text above.
QCoro::Task<ApiResult<QList<MonthlyAccountRow>>> accountMonthlyReport(MonthlyReportFilter filter);

} // namespace kv
