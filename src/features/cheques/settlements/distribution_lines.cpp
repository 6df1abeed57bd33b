/*
 * Supplies the rules and grid data for distributions, which are documents or settlements of the
 * Distribution type assigned to a distributor. Tabs, distributor and date range shape a list
 * filter, and column and row builders turn the documents and their lines into grid cells joined by
 * field name. A single distribution is loaded into, or started fresh in, the shared settlement and
 * party account providers, and distributionToSave later combines those two kinds of value again.
 * The distributor is carried in creatorRef throughout.
 */
#include "features/cheques/settlements/distribution_lines.h"

#include "core/date_format.h"
#include "core/number_format.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/settlement_state.h"
#include "models/trans_type.h"
#include "widgets/grid_columns.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

const ChangeNotifierProvider<FilterHolder<DocListFilter>> distributionListFilterProvider(
    u"distributionListFilter"_s);

// The Delivered tab is offered only for the edition code "fa"; any other code, an empty one
// included, gets the four remaining tabs.
QList<DistributionTab> distributionTabs(const QString &editionCode)
{
    using D = DistributionTab;
    if (editionCode == u"fa"_s)
        return {D::All, D::InProgress, D::Send, D::Delivered, D::Archive};
    return {D::All, D::InProgress, D::Send, D::Archive};
}

// The labels are taken from distributionStateLabel, so a tab and the status column of the list
// show the same words.
QString distributionTabLabel(DistributionTab tab)
{
    switch (tab) {
    case DistributionTab::All:
        return Tr {u"هەمو"_s, u"همه"_s, u"All"_s};
    case DistributionTab::InProgress:
        return distributionStateLabel(1);
    case DistributionTab::Send:
        return distributionStateLabel(2);
    case DistributionTab::Delivered:
        return distributionStateLabel(3);
    case DistributionTab::Archive:
        return distributionStateLabel(4);
    }
    return {};
}

// All yields an empty list, which names no state; the other tabs yield exactly one.
QList<qint64> distributionTabStates(DistributionTab tab)
{
    switch (tab) {
    case DistributionTab::All:
        return {};
    case DistributionTab::InProgress:
        return {qint64(DistributionState::INPROGRESS)};
    case DistributionTab::Send:
        return {qint64(DistributionState::SENT)};
    case DistributionTab::Delivered:
        return {qint64(DistributionState::DELIVERED)};
    case DistributionTab::Archive:
        return {qint64(DistributionState::ARCHIVE)};
    }
    return {};
}

// These numbers are the states of a whole distribution. Lines use distributionItemStateLabel,
// where the same numbers mean other things: 2 is "Send" here but "returned" there, and "Delivered"
// is 3 here but 1 there.
QString distributionStateLabel(qint64 statusRef)
{
    switch (statusRef) {
    case 0:
        return Tr {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s};
    case 1:
        return Tr {u"لە جێبەجێکردن دایە"_s, u"در حال بررسی"_s, u"InProgress"_s};
    case 2:
        return Tr {u"ناردن"_s, u"ارسال"_s, u"Send"_s};
    case 3:
        return Tr {u"گەیندراوە"_s, u"تحویل شده"_s, u"Delivered"_s};
    case 4:
        return Tr {u"ئەرشیف"_s, u"آرشیو"_s, u"archive"_s};
    // An unknown state is shown as its number in local digits, so it stays visible instead of
    // leaving an empty cell.
    default:
        return toLocalDigits(currentProfile(), QString::number(statusRef));
    }
}

// States of one line within a distribution; not interchangeable with those of
// distributionStateLabel.
QString distributionItemStateLabel(qint64 statusRef)
{
    switch (statusRef) {
    case 0:
        return Tr {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s};
    case 1:
        return Tr {u"گەیندراوە"_s, u"تحویل شده"_s, u"Delivered"_s};
    case 2:
        return Tr {u"گەڕاندنەوە"_s, u"برگشتی"_s, u"returned"_s};
    default:
        return toLocalDigits(currentProfile(), QString::number(statusRef));
    }
}

void DistributionGridState::selectTab(DocListFilter &filter, DistributionTab tab)
{
    tabIndex = int(tab);
    filter.statusRefs = distributionTabStates(tab);
    // Changing tab also drops the chosen distributor, so the new tab starts with everyone's
    // distributions.
    filter.creatorRef = 0;
}

// Looks only in the rows already loaded and asks no server. The result is a copy, or nothing when
// the id is not among them.
std::optional<Doc> DistributionGridState::findLoaded(qint64 id) const
{
    for (const Doc &d : loaded)
        if (d.id == id)
            return d;
    return std::nullopt;
}

// Takes the filter by value, so the page, size and type set here do not leak into the shared
// filter. Any types already in it are replaced, which keeps other documents out of this list.
DocListFilter distributionPageFilter(DocListFilter filter, int page, int take)
{
    filter.page = page;
    filter.take = take;
    filter.typerefs = {TransType::Distribution};
    return filter;
}

namespace {

GridColumn textColumn(const QString &field, const QString &title, double width = 140)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

// A number that counts or names something: its digits, no currency, no sum.
GridColumn plainNumberColumn(const QString &field, const QString &title, const QString &pattern,
                             double width, bool hidden)
{
    GridColumn c = buildNumberGridColumn(field, title, hidden);
    c.numberPattern = pattern;
    c.width = width;
    c.footer = GridFooterKind::None;
    // Writes bare digits whatever pattern was passed: 1234 becomes its four local digits with no
    // group separator, as suits an id or a row number.
    c.formatter = [](const QVariant &v) {
        return toLocalDigits(currentProfile(), QString::number(v.toLongLong()));
    };
    return c;
}

// For amounts, where a total at the foot makes sense; plainNumberColumn switches the footer off
// for ids and counts.
GridColumn sumColumn(const QString &field, const QString &title)
{
    GridColumn c = buildNumberGridColumn(field, title, false);
    c.footer = GridFooterKind::Sum;
    return c;
}

} // namespace

// The field names must match the keys in buildDistributionGridRow, since a cell finds its column
// by that name. Rename them in both places.
QList<GridColumn> distributionListColumns()
{
    GridColumn actions = buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Delete);
    actions.width = 200;
    actions.minWidth = 200;
    const GridColumn id = plainNumberColumn(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, u"###"_s, 70, false);
    return {actions,
            id,
            textColumn(u"date"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}),
            textColumn(u"distributor"_s, Tr {u"دابەشکەر"_s, u"توزیع کننده"_s, u"Distributor"_s}, 180),
            textColumn(u"statusRef"_s, Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}),
            textColumn(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}),
            sumColumn(u"creditor"_s, Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}),
            sumColumn(u"debtor"_s, Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}),
            textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 220)};
}

// State, type and date are already text here, while creditor and debtor stay numbers so that their
// columns can sum them. The distributor's name is filled only when creatorRef is above 0.
GridRowData buildDistributionGridRow(const Doc &d)
{
    return {{QString(), d.id},
            {u"id"_s, d.id},
            {u"date"_s, toLocalDigits(currentProfile(), formatDateTime(d.date))},
            {u"distributor"_s, d.creatorRef > 0 ? d.AccountCreator.name : QString()},
            {u"statusRef"_s, distributionStateLabel(d.statusRef)},
            {u"type"_s, transTypeName(d.type)},
            {u"creditor"_s, d.creditor},
            {u"debtor"_s, d.debtor},
            {u"description"_s, d.subject.value_or(QString())}};
}

QList<GridColumn> distributionLineColumns()
{
    GridColumn actions = buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Delete);
    actions.width = 175;
    actions.minWidth = 175;
    actions.editable = false;
    // Wraps plainNumberColumn to make the column read-only as well: the ids and row numbers
    // identify a line and are not for the user to change.
    const auto number = [](const QString &field, const QString &title, double width, bool hidden) {
        GridColumn c = plainNumberColumn(field, title, u"#,###"_s, width, hidden);
        c.editable = false;
        return c;
    };
    // The line's amount is held in debtor but titled as a sum. It has its own formatter, because
    // plainNumberColumn would drop the amount format and the total.
    GridColumn debtor = buildNumberGridColumn(u"debtor"_s, Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s}, false);
    debtor.footer = GridFooterKind::Sum;
    debtor.formatter = [](const QVariant &v) { return toLocalDigits(currentProfile(), formatAmount(v.toDouble())); };
    return {actions,
            number(u"row"_s, Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s}, 70, false),
            number(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 20, true),
            number(u"idref"_s, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}, 70, false),
            number(u"transid"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 20, true),
            textColumn(u"date"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, 130),
            textColumn(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}),
            textColumn(u"account"_s, Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}, 180),
            debtor,
            textColumn(u"status"_s, Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}),
            textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 200)};
}

// Joins three numbers, since one alone may not tell lines apart: lines not yet stored can share
// the same id. Id 0, transaction 51 and row 2 give "0-51-2". The row is part of the key, so
// renumbering a line changes its key.
QString distributionLineKey(const SettleItem &item)
{
    return u"%1-%2-%3"_s.arg(item.id).arg(item.trans.id).arg(item.row);
}

// The key cell holds distributionLineKey, so a row can be traced back to its line; the remaining
// named cells pair with distributionLineColumns.
GridRowData distributionLineGridRow(const SettleItem &i)
{
    return {{u"key"_s, distributionLineKey(i)},
            {QString(), i.id},
            {u"row"_s, i.row},
            {u"id"_s, i.id},
            {u"transid"_s, i.trans.id},
            {u"idref"_s, i.trans.idRef},
            {u"date"_s, toLocalDigits(currentProfile(), formatDateTime(i.trans.date))},
            {u"type"_s, transTypeName(i.trans.type)},
            {u"debtor"_s, i.debtor},
            {u"status"_s, distributionItemStateLabel(i.statusRef)},
            {u"account"_s, i.trans.account.name},
            {u"description"_s, i.trans.description}};
}

void setDistributionFilterDistributor(DocListFilter &filter, const std::optional<Customer> &customer,
                                      QString *name)
{
    // A narrower list may have fewer pages, so it starts again at the first. Staying on page 5
    // could show nothing although matches exist.
    filter.page = 1;
    filter.take = 20;
    *name = customer ? customer->name : QString();
    // The filter compares accounts, so it takes the customer's accountRef and not the customer's
    // own id. With no customer it becomes 0, the same value selectTab uses to clear it. The name
    // pointer is written in either case and must not be null.
    filter.creatorRef = customer ? customer->accountRef : 0;
}

void setDistributionFilterRange(DocListFilter &filter, DateTime start, DateTime end,
                                DateRangeType type)
{
    filter.dateRange.type = type;
    // For all dates both ends are cleared and the start and end passed in are ignored, so an
    // earlier range cannot linger.
    if (type == DateRangeType::all) {
        filter.dateRange.from.reset();
        filter.dateRange.to.reset();
        return;
    }
    filter.dateRange.from = start;
    // The end is moved to the close of its day. With an end of 10:00 on the 5th, a document of
    // 15:00 on the 5th is still inside the range.
    filter.dateRange.to = computeEndOfDay(end);
}

bool maySaveDistribution(const UserAccess &access, const Settle &distribution)
{
    // An id above 0 means the distribution is already stored and needs the update right; a new one
    // needs the create right.
    return access.holds(TransType::Distribution, distribution.id > 0 ? Act::Update : Act::Create);
}

bool mayDeleteDistribution(const UserAccess &access)
{
    return access.holds(TransType::Distribution, Act::Delete);
}

// Viewing is always offered, and deletion is added only for users who hold that right.
GridRowActions buildDistributionRowActions(const UserAccess &access)
{
    GridRowActions offered = GridRowAction::View;
    if (mayDeleteDistribution(access))
        offered |= GridRowAction::Delete;
    return offered;
}

// Works on its own copy. The distributor's account id goes into creatorRef, where loadDistribution
// reads it back, and the type is set whatever the settlement held before.
Settle distributionToSave(Settle distribution, const Account &distributor)
{
    distribution.creatorRef = distributor.id;
    distribution.type = TransType::Distribution;
    return distribution;
}

QCoro::Task<ApiResult<Settle>> loadDistribution(ProviderContainer &scope, qint64 id)
{
    QPointer<ProviderContainer> alive(&scope);
    const SettlementCalls calls = scope.read(settlementCallsProvider);
    QCoro::Task<ApiResult<Settle>> get = calls.settlements->get(id);
    ApiResult<Settle> result = co_await get;
    // Marked before the first liveness check, so the caller gets a GET result even if the scope
    // has gone.
    result.actionType = ActionType::GET;
    if (!alive)
        co_return result;
    if (apiResultHasNoError(result) && result.data()) {
        const Settle loaded = *result.data();
        Account distributor = createAccount();
        if (loaded.creatorRef > 0 && calls.accountById) {
            QCoro::Task<ApiResult<Account>> read = calls.accountById(loaded.creatorRef);
            const ApiResult<Account> account = co_await read;
            // Reading the account is a second wait, so the scope has to be checked again before
            // the providers are used.
            if (!alive)
                co_return result;
            // If the account cannot be read, a blank one with just the id is used. With creatorRef
            // 42 the distributor has no name but keeps id 42, so saving through distributionToSave
            // writes 42 back instead of losing the assignment.
            if (apiResultHasNoError(account) && account.data())
                distributor = *account.data();
            else
                distributor.id = loaded.creatorRef;
        }
        // Settlement and distributor are set before the result is published below, so a listener
        // on the result finds both in place. After a failed load they keep their earlier values
        // and only the result changes.
        scope.notifier(currentSettlementProvider)->set(loaded);
        scope.notifier(selectedPartyAccountProvider)->set(distributor);
    }
    scope.notifier(currentSettlementResultProvider)->setResult(result);
    co_return result;
}

void startNewDistribution(ProviderContainer &scope)
{
    Settle fresh = createSettle({.type = TransType::Distribution});
    scope.notifier(currentSettlementProvider)->set(fresh);
    // The party account is reset together with the settlement; otherwise the distributor of the
    // previous distribution would be carried into the new one.
    scope.notifier(selectedPartyAccountProvider)->set(createAccount());
}

// Fetches one line for each invoice, one after another, so the lines keep the order of the
// invoices. The invoice list and skipped are used after each wait, so the caller must keep both
// alive until the task ends, and skipped must not be null.
QCoro::Task<QList<Trans>> invoiceLines(ProviderContainer &scope, const QList<Order> &invoices,
                                       QList<qint64> *skipped)
{
    // The calls are copied out of the scope before the first wait, and the scope is not used after
    // that.
    const SettlementCalls calls = scope.read(settlementCallsProvider);
    QList<Trans> lines;
    for (const Order &invoice : invoices) {
        if (!calls.sourceLines) {
            skipped->append(invoice.id);
            continue;
        }
        QCoro::Task<ApiResult<QList<Trans>>> read = calls.sourceLines(invoice.type, invoice.id);
        const ApiResult<QList<Trans>> got = co_await read;
        // An error, missing data and an empty list are treated alike: the invoice's id is noted
        // for the caller and the loop goes on, so one bad invoice does not stop the others.
        if (!apiResultHasNoError(got) || !got.data() || got.data()->isEmpty()) {
            skipped->append(invoice.id);
            continue;
        }
        // Only the first line stands for the invoice. Three invoices with 4, 0 and 2 lines give
        // two lines in the result and one skipped id.
        lines.append(got.data()->first());
    }
    co_return lines;
}

} // namespace kv
