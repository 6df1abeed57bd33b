/*
 * Fetches two reports from the server, the daily history and the six-month account report, and
 * turns each JSON row into a struct. Each query function pairs its operation text with the reader
 * of its rows, so a field renamed in one must be renamed in the other. The monthly report checks
 * the connection itself before it builds the query; the daily history goes straight to the runner.
 */
#include "api/report_queries.h"

#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "api/repository_rule.h"
#include "models/json_io.h"

namespace kv {

using namespace Qt::StringLiterals;

std::optional<DailyHistoryRow> dailyHistoryRowFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Infohistori");
    DailyHistoryRow r;
    // The day is required, while the amounts are read with numOr. The keys, "recive" included, are
    // spelled as in the selection of dailyHistory.
    r.day = in.reqStr(u"day"_s);
    r.sell = in.numOr(u"sell"_s);
    r.profit = in.numOr(u"profit"_s);
    r.recive = in.numOr(u"recive"_s);
    r.income = in.numOr(u"income"_s);
    r.outgo = in.numOr(u"outgo"_s);
    // Asked after all the reads, so a row is handed out only when the reader accepts it as a
    // whole.
    if (!in.finish(error))
        return std::nullopt;
    return r;
}

std::optional<MonthlyAccountRow> monthlyAccountRowFromJson(const QJsonObject &json,
                                                           QString *error)
{
    JsonIn in(json, u"accountMonthlyReport");
    MonthlyAccountRow r;
    r.accountId = in.reqInt(u"accountId"_s);
    r.accountName = in.strOr(u"accountName"_s);
    const auto labels = in.listOr(u"monthLabels"_s);
    // A label that is not a string becomes an empty one instead of being skipped, so the later
    // labels keep their positions.
    for (const QJsonValue &label : labels)
        r.monthLabels << label.toString();
    r.lastCreditorDate = in.strOr(u"lastCreditorDate"_s);
    // The arrays count from 0 and the JSON fields from 1: month 0 reads debitMonth1 and
    // creditMonth1, month 5 reads debitMonth6 and creditMonth6.
    for (int month = 0; month < 6; ++month) {
        r.debit[month] = in.numOr(u"debitMonth"_s + QString::number(month + 1));
        r.credit[month] = in.numOr(u"creditMonth"_s + QString::number(month + 1));
    }
    if (!in.finish(error))
        return std::nullopt;
    return r;
}

QJsonObject monthlyReportVariables(const MonthlyReportFilter &filter)
{
    // The outer "filter" is the operation's $filter variable, the inner object its value.
    return {{u"filter"_s, QJsonObject {{u"currencyRef"_s, filter.currencyRef}}}};
}

QString monthlyReportOfflineText()
{
    return u"گزارش ماهانه فقط در حالت آنلاین در دسترس است."_s;
}

QCoro::Task<ApiResult<QList<DailyHistoryRow>>> dailyHistory(StatisticsQuery query)
{
    const QString text
        = u"query Infohistoris($page: Int, $take: Int = 30, $orderbyField: InfohistoriField! = date, "_s
          u"$orderbyType: OrderDirection = ASC, $from: DateTime2 = null, $to: DateTime2 = null) {\n  "_s
          u"Infohistoris(pagination: {page: $page, take: $take}, "_s
          u"orderby: {field: $orderbyField, sortType: $orderbyType}, "_s
          u"filter: {range: {from: $from, to: $to}}) { day sell profit recive income outgo }\n}\n"_s;
    return runGraphQLListOperation(
        u"Infohistoris"_s, text,
        infoHistoryVariables(query.page, query.take, query.range, DateTime::currentDateTime())
            .toObject(),
        &dailyHistoryRowFromJson);
}

QCoro::Task<ApiResult<QList<MonthlyAccountRow>>> accountMonthlyReport(MonthlyReportFilter filter)
{
    // One snapshot serves both tests, and a refusal returns before anything is sent.
    const CallState state = CallState::now();
    if (!state.connected || state.mode == WorkMode::Offline)
        co_return ApiResultFailure<QList<MonthlyAccountRow>>(monthlyReportOfflineText());
    QString months;
    // arg replaces both %1 marks with the same number, so month 2 adds " debitMonth2
    // creditMonth2". The leading space keeps the first pair apart from lastCreditorDate. The bound
    // of 6 must agree with the loop in monthlyAccountRowFromJson.
    for (int month = 1; month <= 6; ++month)
        months += u" debitMonth%1 creditMonth%1"_s.arg(month);
    const QString text = u"query accountMonthlyReport($filter: FilterAccountOptionsArgs) {\n  "_s
                         u"accountMonthlyReport(filter: $filter) { accountId accountName "_s
                         u"monthLabels lastCreditorDate"_s
        + months + u" }\n}\n"_s;
    QCoro::Task<ApiResult<QList<MonthlyAccountRow>>> task
        = runGraphQLListOperation(u"accountMonthlyReport"_s, text,
                                  monthlyReportVariables(filter), &monthlyAccountRowFromJson);
    co_return co_await task;
}

} // namespace kv
