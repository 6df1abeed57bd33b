/*
 * Sets up the database log as a TransReportPage with fixed constructor arguments and joins its
 * title from a translated word and fixed text.
 */
#include "features/reports/db_log_report.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

QString databaseLogTitle()
{
    return Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u" Database Log"_s;
}

DatabaseLogReportPage::DatabaseLogReportPage(const PageContext &context, QWidget *parent)
    : TransReportPage(context, true, false, u"DatabaseLogReportPage"_s, databaseLogTitle(), parent)
{
}

} // namespace kv
