/*
 * Turns journal lines into the rows and columns of a report grid and fetches them page by page. A
 * fetched line becomes a map of values whose keys must equal the field names of the columns built
 * here. The fetch also keeps the lines themselves in a shared record list, through which a grid
 * row is traced back to its line by id. A generation number in that list keeps answers to an
 * outdated request out of it. Small helpers reduce a line to one amount or one balance with its
 * side.
 */
#include "features/finance/accounts/trans_report_rows.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/log_action.h"
#include "models/market.h"
#include "models/trans_type.h"
#include "widgets/grid_columns.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <map>

using namespace Qt::StringLiterals;

namespace kv {

QString transCurrencyName(qint64 currencyRef)
{
    for (const Currency &c : currencyTable().list())
        if (c.id == currencyRef)
            return c.name;
    // An id missing from the currency table is shown as its number, so 7 reads "7" and the cell is
    // not blank.
    return QString::number(currencyRef);
}

GridRowData accountTurnoverRow(const Trans &line)
{
    // Put in key order, each after the one before: a load-all makes a hundred thousand rows,
    // and a map filled in order compares no keys.
    std::map<QString, QVariant> row;
    // The end hint is right only while keys ascend, so a new key belongs at its sorted place
    // below. One out of order would still be stored, just more slowly; a repeated key would be
    // ignored and the first value kept.
    const auto put = [&row](const QString &key, QVariant value) {
        row.emplace_hint(row.end(), key, std::move(value));
    };
    put(QString(), QString());
    put(u"account"_s, line.account.name);
    put(u"creditor"_s, line.creditor);
    put(u"creditorBase"_s, amountInDefaultCurrency(line.currencyRef, line.creditor));
    put(u"creditorRemain"_s, line.creditorRemain);
    put(u"currency"_s, transCurrencyName(line.currencyRef));
    put(u"date"_s, formatDateTime(line.date));
    put(u"debtor"_s, line.debtor);
    put(u"debtorBase"_s, amountInDefaultCurrency(line.currencyRef, line.debtor));
    put(u"debtorRemain"_s, line.debtorRemain);
    put(u"description"_s, line.description);
    put(u"id"_s, line.id);
    put(u"idRef"_s, line.idRef);
    put(u"type"_s, transTypeName(line.type));
    return GridRowData(std::move(row));
}

GridRowData databaseLogRow(const Trans &line)
{
    // Starts from the turnover row, so both reports share its keys, and adds the three log fields.
    // An absent date or user becomes empty text.
    GridRowData row = accountTurnoverRow(line);
    row.insert(u"dateAct"_s, line.dateAct ? formatDateTime(*line.dateAct) : QString());
    row.insert(u"userAct"_s, line.userAct ? QString::number(*line.userAct) : QString());
    row.insert(u"action"_s, actionCodeText(line.action.value_or(QString())));
    return row;
}

bool hasNonZeroAmount(const Trans &line)
{
    // Reserved amounts are not considered: a line that holds nothing else answers false.
    return line.creditor > 0 || line.debtor > 0;
}

LineAmount lineAmountOf(const Trans &line)
{
    LineAmount a;
    // Must follow the same precedence as the loop below: creditor, debtor, reserved creditor,
    // reserved debtor. The flag is true when the first positive one is on the debtor side. Debtor
    // 50 with reserved creditor 30 gives 50 and a decrease; reserved creditor 30 with reserved
    // debtor 10 gives 30 and no decrease. With nothing positive it stays false.
    a.decrease = !(line.creditor > 0)
        && (line.debtor > 0 || (!(line.creditorReserved > 0) && line.debtorReserved > 0));
    for (double v : {line.creditor, line.debtor, line.creditorReserved, line.debtorReserved}) {
        if (v > 0) {
            a.value = v;
            break;
        }
    }
    return a;
}

LineStatus lineStatusOf(const Trans &line)
{
    LineStatus s;
    // The creditor remainder wins if both are positive, and a settled line counts as creditor with
    // amount 0. A debtor remainder of 40 alone gives the debtor side and 40.
    s.creditor = line.creditorRemain > 0 || !(line.debtorRemain > 0);
    s.amount = line.creditorRemain > 0 ? line.creditorRemain
        : line.debtorRemain > 0        ? line.debtorRemain
                                       : 0;
    return s;
}

bool severalCurrencies()
{
    return currencyTable().size() > 1;
}

namespace {

const Tr creditorText {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
const Tr debtorText {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
const Tr remainText {u"ماوە"_s, u"باقیمانده"_s, u"Remain"_s};

GridColumn textColumn(const QString &field, const QString &title, double width = 200)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    // The minimum never exceeds the width asked for: a 200 px column can shrink to 80, a 64 px one
    // stays at 64.
    c.minWidth = qMin(80.0, width);
    return c;
}

// A date or a user number held as text reads in the profile's digits; sorting and the sheet
// export keep the row's own text.
GridColumn digitsColumn(const QString &field, const QString &title, double width = 200)
{
    GridColumn c = textColumn(field, title, width);
    c.formatter = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
    return c;
}

GridColumn idColumn(const QString &field, const QString &title)
{
    // The 70 is a starting width; transReportColumns passes both id columns through titled, which
    // sets its own.
    GridColumn c = textColumn(field, title, 70);
    c.type = GridColumnType::Number;
    c.numberPattern = u"#,###"_s;
    c.formatter = [](const QVariant &v) { return formatWithPattern(v.toDouble(), u"#,###"_s); };
    return c;
}

GridColumn amountColumn(const QString &field, const QString &title, bool sum)
{
    GridColumn c = buildNumberGridColumn(field, title, false);
    c.width = 200;
    // The caller decides on the footer: the report sums the amounts and their base currency
    // values, but not the remainders.
    c.footer = sum ? GridFooterKind::Sum : GridFooterKind::None;
    return c;
}

QString baseCurrencyName()
{
    const Currency &base = defaultCurrency();
    // A default currency with id 0 or without a name gives the generic caption, so the column
    // titles never end in empty brackets.
    if (base.id != 0 && !base.name.isEmpty())
        return base.name;
    return Tr {u"دراوی بنەڕەت"_s, u"ارز پایه"_s, u"base Currency"_s};
}

} // namespace

QList<GridColumn> transReportColumns(bool log, bool several)
{
    // Each column takes what its values (and a short title) need, a long name or title cut
    // with "…", so that the summed amounts, the base currency's too, stay in sight at 1 280 px.
    const QFontMetrics metrics(QGuiApplication::font());
    // Measured in the profile's digits, since the cells show those and their widths can differ
    // from Latin ones.
    const auto textWidth = [&metrics](const QString &text) {
        return double(metrics.horizontalAdvance(toLocalDigits(currentProfile(), text)));
    };
    const auto titled = [&textWidth](GridColumn c) {
        // The title plus 20 px, held between 60 and 64: a 30 px title gets 60, a 42 px one 62, an
        // 80 px one 64.
        c.width = qBound(60.0, textWidth(c.title) + 20, 64.0);
        c.minWidth = 60;
        return c;
    };
    // Sample values set these widths: a date with two digits in each part, and an amount of eight
    // digits. They follow the application font and the profile.
    const double dateWidth = textWidth(formatDateTime(DateTime(2026, 12, 28, 23, 59))) + 12;
    const double amountWidth = textWidth(formatAmount(99999999.0)) + 14;
    const auto amount = [&](const QString &field, const QString &title, bool sum) {
        GridColumn c = amountColumn(field, title, sum);
        c.width = amountWidth;
        c.minWidth = 60;
        return c;
    };

    // Log lines can just be viewed; ordinary lines can be edited too.
    GridColumn actions = buildRowActionsGridColumn(
        log ? GridRowActions(GridRowAction::View) : (GridRowAction::Edit | GridRowAction::View));
    actions.width = actions.minWidth = rowActionsColumnWidth(actions, metrics);
    QList<GridColumn> columns {actions};
    if (log)
        columns << digitsColumn(u"dateAct"_s, Tr {u"dateAct"_s, u"تاریخ انجام"_s, u"dateAct"_s},
                                dateWidth)
                << titled(
                       digitsColumn(u"userAct"_s, Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s}))
                << textColumn(u"action"_s, Tr {u"action"_s, u"نوع عملیات"_s, u"action"_s}, 64);
    // The field names are the keys accountTurnoverRow fills; a name changed on one side alone
    // leaves the column empty.
    columns << titled(idColumn(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}))
            << titled(idColumn(u"idRef"_s, Tr {u"ژ پسوڵەی دەستی"_s, u"مرجع"_s, u"Ref"_s}))
            << textColumn(u"account"_s, Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s}, 90)
            << textColumn(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, 80)
            << digitsColumn(u"date"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, dateWidth)
            << amount(u"creditor"_s, creditorText, true) << amount(u"debtor"_s, debtorText, true)
            << amount(u"debtorRemain"_s, remainText.str() + u' ' + debtorText.str(), false)
            << amount(u"creditorRemain"_s, remainText.str() + u' ' + creditorText.str(), false);
    if (several) {
        const QString base = baseCurrencyName();
        columns << titled(textColumn(u"currency"_s, Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}))
                << amount(u"creditorBase"_s, creditorText.str() + u'(' + base + u')', true)
                << amount(u"debtorBase"_s, debtorText.str() + u'(' + base + u')', true);
    }
    columns << textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    return columns;
}

QCoro::Task<ReportPageResult> fetchTransReportPage(TransListFilter filter,
                                                   ReportPageRequest request,
                                                   std::shared_ptr<TransReportRecords> records)
{
    filter.page = request.page;
    filter.take = request.take;
    // Remembered before the wait, to tell afterwards whether the records were started anew
    // meanwhile. The parameters are taken by value, so the coroutine's frame keeps the filter and
    // the records alive until the answer comes.
    const int generation = records->generation;
    const TransRepository repository;
    QCoro::Task<ApiResult<QList<Trans>>> call
        = filter.logs ? repository.logs(filter) : repository.list(filter);
    const ApiResult<QList<Trans>> answer = co_await call;
    // A failure gives no rows and the error's message, and leaves the loaded records as they were.
    if (!apiResultHasNoError(answer) || !answer.data())
        co_return ReportPageResult {{}, false, errorMessageOf(answer)};
    // An outdated answer still returns its rows to its caller but neither clears nor extends the
    // records. In a current one, page 1 starts the list again and later pages add to it.
    const bool current = generation == records->generation;
    if (current && request.page == 1)
        records->loaded.clear();
    QList<GridRowData> rows;
    rows.reserve(answer.data()->size());
    for (const Trans &line : *answer.data()) {
        rows.append(filter.logs ? databaseLogRow(line) : accountTurnoverRow(line));
        if (current)
            records->loaded.append(line);
    }
    // A page shorter than asked for is the last. With 40 lines and a take of 20, page 2 is full
    // and it is the empty page 3 that ends the list.
    co_return ReportPageResult {rows, answer.data()->size() < request.take, std::nullopt};
}

std::optional<Trans> findTransRecordForRow(const QList<Trans> &loaded, const GridRowData &row)
{
    // A row without an id reads as 0 and so matches only a line whose id is 0. The first match is
    // returned as a copy, which stays valid when the loaded list is cleared.
    const qint64 id = row.value(u"id"_s).toLongLong();
    for (const Trans &line : loaded)
        if (line.id == id)
            return line;
    return std::nullopt;
}

} // namespace kv
