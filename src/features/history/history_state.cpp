/*
 * Holds the rules and the paging behind the history pages: which sections and kind labels are
 * offered, how a line becomes a table row, how a page reacts to an action's result, and how
 * journal lines are loaded. The functions keep no state of their own, apart from the filter shared
 * through a provider. HistoryPageState collects the rows page by page: loadNextPage asks for the
 * next page, load appends the answer, and reload starts again from page 1. A change to the filter
 * takes effect with the next request, so reload should follow it, or rows of two filters would
 * mix.
 */
#include "features/history/history_state.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/date_format.h"
#include "core/texts.h"
#include "features/navigation.h"
#include "platform/state/provider_container.h"
#include "models/market.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

// The cheque sections exist only in the "fa" edition and stand before INOUT: six sections there,
// four in any other edition.
QList<HistorySection> historySections(const QString &editionCode)
{
    QList<HistorySection> sections {
        {TabTransList::ALL, Tr {u"هەمو"_s, u"همه"_s, u"All"_s}},
        {TabTransList::RECPAY, Tr {u"وه رگرتن و پێدان"_s, u"دریافت و پرداخت"_s, u"Rec & Pay"_s}},
        {TabTransList::FACTORS, Tr {u"وەسڵ "_s, u"فاکتورها"_s, u"invoices"_s}}};
    if (editionCode == u"fa"_s) {
        sections.append({TabTransList::CHEQUEREC,
                         Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s}});
        sections.append({TabTransList::CHEQUEPAY,
                         Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s}});
    }
    sections.append(
        {TabTransList::INOUT, Tr {u"خەرجی داهات"_s, u"هزینه و درآمد"_s, u"Expense Tracker"_s}});
    return sections;
}

// Kept for the scope's life: the history pane is rebuilt with the home page (a language
// switch, each visit), its filter is not.
const Provider<std::shared_ptr<TransListFilter>> historyFilterProvider(
    u"historyFilterProvider"_s, [](Ref) { return std::make_shared<TransListFilter>(); });

// Callers in the same scope share one object, so a change made through this reference is seen by
// the others. It must not be used after the scope is gone.
TransListFilter &historyFilter(ProviderContainer &scope)
{
    return *scope.read(historyFilterProvider);
}

// Returned by value, so its holder can change it without touching the shared filter. The tab set
// here also makes historyPageTag answer List2 for it.
TransListFilter recPayHistoryFilter()
{
    TransListFilter filter;
    filter.typerefs = transTypesForFilter(TabTransList::RECPAY);
    filter.tab = TabTransList::RECPAY;
    return filter;
}

QList<qint64> excludedHistoryCodings()
{
    return {1102, 1101, 1104, 2101, 7202};
}

namespace {

// The English text serves as the key inside this code, while text.str() is what the user sees and
// picks.
struct KindLabel
{
    Tr text;
    QList<TransType> kinds;
};

// Each label with the kinds of the lines it selects: the lines of invoices' cash and card
// payments carry the plain kinds, those of receipt and payment documents the …Doc kinds.
const QList<KindLabel> &kindLabels()
{
    using T = TransType;
    // Built once, yet it follows a language switch, because each entry keeps all its translations
    // and str() is called at the time of use.
    static const QList<KindLabel> labels = {
        {Tr {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s}, {T::PreSell}},
        {Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s}, {T::Sell}},
        {Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s}, {T::Buy}},
        {Tr {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s}, {T::RevertSell}},
        {Tr {u"گەڕاوە له \u200Fکڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s},
         {T::RevertBuy}},
        {Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s}, {T::CashRec, T::CashRecDoc}},
        {Tr {u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s}, {T::CashPay, T::CashPayDoc}},
        {Tr {u"وه رگرتن به \u200Fکارت"_s, u"دریافت کارت"_s, u"Card receipts"_s},
         {T::CardRec, T::CardRecDoc}},
        {Tr {u"پێدان به کارت"_s, u"پرداخت کارت"_s, u"Card Pay"_s}, {T::CardPay, T::CardPayDoc}},
        {Tr {u"فیشی وەرگرتنی"_s, u"دریافت فیش"_s, u"Receipt Receive"_s},
         {T::FishRec, T::FishRecDoc}},
        {Tr {u"فیشی پێدان"_s, u"پرداخت فیش"_s, u"Payment Receipt"_s}, {T::FishPay, T::FishPayDoc}},
        {Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}, {T::Transfer}},
        {Tr {u"داهات"_s, u"درآمد"_s, u"Income"_s}, {T::Income}},
        {Tr {u"خهرج"_s, u"هزینه"_s, u"Expense"_s}, {T::Outgo}},
        {Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s}, {T::ChequeRec}},
        {Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s}, {T::ChequePay}},
    };
    return labels;
}

// A text without an entry comes back unchanged, so a misspelt key shows up as an English label and
// selects no kinds.
QString labelOf(const QString &english)
{
    for (const KindLabel &label : kindLabels())
        if (label.text.en == english)
            return label.text.str();
    return english;
}

} // namespace

// The section's labels are gathered by their English keys and translated at the end, so the keys
// must match the table exactly. The result starts with "All".
QStringList historyKindLabels(TabTransList section, const UserAccess &access)
{
    QStringList english;
    switch (section) {
    case TabTransList::FACTORS:
        english = {u"Order"_s, u"Sell"_s, u"Buy"_s, u"Returned"_s, u"Back from shopping"_s};
        break;
    case TabTransList::RECPAY: {
        english = {u"Cash receipts"_s, u"Cash pay"_s, u"Card receipts"_s, u"Card Pay"_s};
        const bool kurdish = access.editionCode == u"ku"_s;
        // The right to create the document kind decides whether its label is offered, not the
        // right to see such lines.
        const auto may = [&access](TransType kind) { return access.holds(kind, Act::Create); };
        if (!kurdish && may(TransType::FishRecDoc))
            english << u"Receipt Receive"_s;
        if (!kurdish && may(TransType::FishPayDoc))
            english << u"Payment Receipt"_s;
        english << u"Transfer"_s;
        break;
    }
    case TabTransList::INOUT:
        english = {u"Income"_s, u"Expense"_s};
        break;
    // These sections add nothing, so "All" is their only label.
    case TabTransList::CHEQUEREC:
    case TabTransList::CHEQUEPAY:
        break;
    case TabTransList::ALL:
        english = {u"Order"_s,         u"Sell"_s,     u"Buy"_s,    u"Returned"_s,
                   u"Back from shopping"_s, u"Cash receipts"_s, u"Cash pay"_s,
                   u"Card receipts"_s, u"Card Pay"_s, u"Transfer"_s, u"Income"_s,
                   u"Expense"_s,       u"Cheque receipts"_s, u"Cheque Pays"_s};
        break;
    }
    QStringList labels {Tr {u"هەمو"_s, u"همه"_s, u"All"_s}.str()};
    for (const QString &e : std::as_const(english))
        labels << labelOf(e);
    return labels;
}

// Expects texts in the current language, as historyKindLabels gives them. "All" has no entry in
// the table, so it adds no kinds and alone gives an empty list. In English, "Sell" and "Cash
// receipts" give Sell, CashRec and CashRecDoc.
QList<TransType> kindsOfHistoryLabels(const QStringList &labels)
{
    QList<TransType> kinds;
    for (const QString &text : labels) {
        for (const KindLabel &label : kindLabels()) {
            if (label.text.str() != text)
                continue;
            // A kind is added once even if a label is repeated, and kinds keep the order in which
            // the labels were given.
            for (TransType kind : label.kinds)
                if (!kinds.contains(kind))
                    kinds.append(kind);
            break;
        }
    }
    return kinds;
}

// The tag by which historyReaction tells a page's own results from those of others. A filter
// without a tab counts as ALL.
SourceType historyPageTag(const TransListFilter &filter)
{
    return !filter.tab || *filter.tab == TabTransList::ALL ? SourceType::NON : SourceType::List2;
}

namespace {
QString plainNumber(double value)
{
    // Whole values are written without decimals, others with two: 1500 gives "1500" and 12.5 gives
    // "12.50".
    return QString::number(value, 'f', value == qint64(value) ? 0 : 2);
}
} // namespace

// The keys are those of historyColumnKeys. The base amounts are filled in for each line, whether
// or not their columns are shown.
QHash<QString, QString> historyRow(const Trans &line)
{
    return {
        {QString(), QString::number(line.id)},
        {u"id"_s, QString::number(line.id)},
        {u"idRef"_s, QString::number(line.idRef)},
        {u"docRef"_s, QString::number(line.docRef)},
        {u"account"_s, line.account.name},
        {u"type"_s, transTypeName(line.type)},
        {u"date"_s, formatDateTime(line.date)},
        {u"creditor"_s, plainNumber(line.creditor)},
        {u"debtor"_s, plainNumber(line.debtor)},
        {u"currencyRef"_s, currencyTable().nameOf(line.currencyRef)},
        {u"creditorBase"_s, plainNumber(amountInDefaultCurrency(line.currencyRef, line.creditor))},
        {u"debtorBase"_s, plainNumber(amountInDefaultCurrency(line.currencyRef, line.debtor))},
    };
}

// A key added here also needs a value in historyRow and a title in historyColumnTitle, which
// returns an empty text for keys it does not know.
QStringList historyColumnKeys(bool multiCurrency)
{
    QStringList keys {u"id"_s,   u"idRef"_s,    u"docRef"_s,  u"account"_s,
                      u"type"_s, u"date"_s,     u"creditor"_s, u"debtor"_s};
    if (multiCurrency)
        keys << u"currencyRef"_s << u"creditorBase"_s << u"debtorBase"_s;
    return keys;
}

QString historyColumnTitle(const QString &key)
{
    // The default currency's name is used only when it has both an id and a name; otherwise a
    // general wording stands in. With a currency named "Dinar" the English title is
    // "Creditor(Dinar)".
    const QString base = defaultCurrency().id != 0 && !defaultCurrency().name.isEmpty()
        ? defaultCurrency().name
        : Tr {u"دراوی بنەڕەت"_s, u"ارز پایه"_s, u"base Currency"_s}.str();
    const Tr creditor {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
    const Tr debtor {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
    if (key == u"id")
        return Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
    if (key == u"idRef")
        return Tr {u"ژ پسوڵەی دەستی"_s, u"مرجع"_s, u"Ref"_s};
    if (key == u"docRef")
        return Tr {u"ژمارەی بهڵگه"_s, u"سند"_s, u"Doc Ref"_s};
    if (key == u"account")
        return Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s};
    if (key == u"type")
        return Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s};
    if (key == u"date")
        return Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s};
    if (key == u"creditor")
        return creditor;
    if (key == u"debtor")
        return debtor;
    if (key == u"currencyRef")
        return Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s};
    if (key == u"creditorBase")
        return creditor.str() + u'(' + base + u')';
    if (key == u"debtorBase")
        return debtor.str() + u'(' + base + u')';
    return {};
}

HistoryDocument historyDocumentOf(const Trans &line)
{
    HistoryDocument document;
    // The line's own reference comes first, the document's is the fallback: idRef 0 with docRef 57
    // gives 57.
    document.id = line.idRef != 0 ? line.idRef : line.docRef;
    const std::optional<QString> route = documentRouteByType(line.type);
    // A kind without a route, or one leading to "home", leaves the route unassigned, so callers
    // must check it before opening anything.
    if (route && *route != u"home"_s)
        document.route = route;
    return document;
}

// The order of the checks matters: first whether the result belongs to this page, then a refresh,
// then errors, and only then the success of a delete or a get. A result with another tag returns
// with `concerned` not set by this code.
HistoryReaction historyReaction(const ApiResult<Trans> &result, SourceType pageTag,
                                bool tableView)
{
    HistoryReaction reaction;
    if (result.sourceType() != pageTag)
        return reaction;
    reaction.concerned = true;
    // Answered before the errors are looked at; the table view is told not to reload here.
    if (result.actionType == ActionType::REFRESH) {
        reaction.reload = !tableView;
        return reaction;
    }
    // Returning here keeps a failed delete from reloading the page or announcing a removal.
    if (result.exception() || result.errorText()) {
        reaction.error = errorMessageOf(result);
        return reaction;
    }
    const Tr deleted {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s};
    if (result.actionType == ActionType::DEL) {
        // The reload is asked for even when the result carries no data; the toast then shows just
        // the word, without a number.
        reaction.reload = true;
        // An invoice tells its removal as it does from every other place: its own id.
        if (result.data() && isTradeKind(result.data()->type))
            reaction.toast = Tr {u"داواکاری سڕاوەتەوە:"_s, u"سفارش حذف شد:"_s, u"Order deleted:"_s}
                                 .str()
                + toLocalDigits(currentProfile(), QString::number(result.data()->idRef));
        else
            reaction.toast = tableView || !result.data()
                ? deleted.str()
                : deleted.str() + toLocalDigits(currentProfile(), QString::number(result.data()->id));
    } else if (result.actionType == ActionType::GET && result.data()) {
        reaction.open = historyDocumentOf(*result.data());
    }
    return reaction;
}

// The filter is borrowed, not owned: it must outlive the state, and load writes the page number,
// order and excluded codings into it.
HistoryPageState::HistoryPageState(TransListFilter *filter, QObject *parent)
    : QObject(parent)
    , m_filter(filter)
{
}

void HistoryPageState::loadNextPage()
{
    // One request at a time, and none after the last page, so it can be called freely whenever the
    // end of the list is reached.
    if (m_lines.isLoading() || m_lastPage)
        return;
    m_started = true;
    const QList<Trans> before = linesLoaded();
    // At least 1, since the page number is found by dividing by it.
    const int take = qMax(1, m_filter->take);
    // Set before the signal goes out, so a listener that calls loadNextPage again is turned away.
    // The rows so far are kept during the load.
    m_lines = AsyncValue<QList<Trans>>::loading(before);
    Q_EMIT changed();
    // The next page follows from the rows held: 40 rows at 20 a page give 40 / 20 + 1 = 3. This
    // holds only while the page size stays the same, so a change of `take` needs a reload. The
    // task is not awaited; load reports through the signals.
    [[maybe_unused]] QCoro::Task<void> run
        = load(int(before.size()) / take + 1, take, m_generation);
}

void HistoryPageState::reload()
{
    // Makes the answer of a request still under way stale. Replacing the loading value below is
    // needed too, or loadNextPage would return at once.
    ++m_generation;
    m_lastPage = false;
    m_lines = AsyncValue<QList<Trans>>::data({});
    loadNextPage();
}

QCoro::Task<void> HistoryPageState::load(int page, int take, int generation)
{
    // The state may be destroyed during the wait, so this pointer is tested before any member is
    // touched afterwards.
    const QPointer<HistoryPageState> self(this);
    // Overwritten on each load, so values set elsewhere for these three fields do not last.
    m_filter->codingRefNots = excludedHistoryCodings();
    m_filter->page = page;
    m_filter->orderbyType = u"DESC"_s;
    QCoro::Task<ApiResult<QList<Trans>>> task = TransRepository().list(*m_filter);
    const ApiResult<QList<Trans>> result = co_await task;
    // A reload while this page loaded, or the state gone with its pages: the answer is stale.
    if (!self || generation != m_generation)
        co_return;
    QList<Trans> lines = linesLoaded();
    // A failure keeps the rows and does not mark the last page, so the next call asks for the same
    // page again.
    if (!apiResultHasNoError(result)) {
        m_lines = AsyncValue<QList<Trans>>::error(errorMessageOf(result), lines);
    } else {
        const QList<Trans> fresh = result.data().value_or(QList<Trans>());
        // A short page is the last one. When the total is an exact multiple, one more request is
        // needed: 40 lines at 20 a page end with an empty page 3.
        m_lastPage = fresh.size() < take;
        lines += fresh;
        m_lines = AsyncValue<QList<Trans>>::data(lines);
    }
    Q_EMIT changed();
    // Sent after a failed load as well, but not for a stale answer.
    Q_EMIT pageLoaded(page);
}

} // namespace kv
