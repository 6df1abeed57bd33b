/*
 * Turns one day of history into the keyed cells a grid shows, and flips a list screen between its
 * two views.
 */
#include "widgets/report_rows.h"

#include "core/date_format.h"
#include "core/date_time.h"

using namespace Qt::StringLiterals;

namespace kv {

GridRowData buildDailyHistoryGridRow(const DailyHistoryRow &row)
{
    const QDateTime day = QDateTime::fromString(row.day, Qt::ISODateWithMs);
    // A day text that does not parse still gets a date cell, filled with the raw text.
    return {{QString(), day},
            {u"key"_s, row.day},
            {u"date"_s, day.isValid() ? formatDate(day) : row.day},
            {u"sell"_s, row.sell},
            {u"profit"_s, row.profit},
            {u"recive"_s, row.recive},
            {u"income"_s, row.income},
            {u"outgo"_s, row.outgo}};
}

ListViewMode toggleListViewMode(ListViewMode mode)
{
    return mode == ListViewMode::TILE ? ListViewMode::TABLE : ListViewMode::TILE;
}

} // namespace kv
