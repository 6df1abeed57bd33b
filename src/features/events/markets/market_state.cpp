/*
 * Reads typed exchange ratios strictly and carries rates and currencies between the screens and
 * the repositories. A reload runs through MarketListNotifier, whose published page MarketListState
 * turns into a loading, data or error value. Typed texts are held apart from the loaded rates and
 * become numbers only when update() or save() is called, so a refusal stops the call before
 * anything is sent. Coroutines that touch an object again after an await first check a QPointer to
 * it.
 */
#include "features/events/markets/market_state.h"

#include "core/number_text.h"
#include "core/texts.h"
#include "models/user.h"
#include "widgets/amount_line_edit.h"
#include "widgets/error_message_dialog.h"
#include "widgets/selector_list_view.h"
#include "widgets/text_entry_dialog.h"

#include <QCoroTimer>
#include <QLocale>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString notANumberText(const QString &typed)
{
    return Tr {u"ڕێژەکە ژمارەیەک نییە: %1"_s, u"نسبت یک عدد نیست: %1"_s,
               u"The ratio is not a number: %1"_s}
        .str()
        .arg(typed);
}

QString notAboveZeroText()
{
    return Tr {u"ڕێژەکە دەبێت لە سفر زیاتر بێت"_s, u"نسبت باید بیشتر از صفر باشد"_s,
               u"The ratio must be above 0"_s}
        .str();
}

} // namespace

// Two tests give two different refusals. Negative numbers are allowed in the reading, so "-2" is
// told that it must be above 0 and not that it is no number.
RatioReading readRatio(const QString &typed)
{
    const NumberRead read = readTypedNumber(typed, {.allowNegative = true});
    if (!read.ok())
        return {std::nullopt, notANumberText(typed)};
    if (*read.value <= 0)
        return {std::nullopt, notAboveZeroText()};
    return {*read.value, {}};
}

QString shownRatio(double ratio)
{
    // Format 'f' never switches to an exponent, and the shortest precision gives just the digits
    // that read back to the same double. The C locale adds no group separators, so only
    // profileDigits() adapts the text to the profile.
    return profileDigits(QLocale::c().toString(ratio, 'f', QLocale::FloatingPointShortest));
}

// ---- The list ----

MarketListNotifier::MarketListNotifier(MarketRepository repository)
    : m_repository(std::move(repository))
{
    m_args.page = 1;
    m_args.take = 20;
}

QCoro::Task<void> MarketListNotifier::fetchPage(int pageKey, int pageSize)
{
    QPointer<MarketListNotifier> self(this);
    m_args.page = pageKey;
    m_args.take = pageSize;
    QCoro::Task<ApiResult<QList<Market>>> task = m_repository.repoListMarkets();
    const ApiResult<QList<Market>> answer = co_await task;
    if (!self)
        co_return;
    // Copied after the await, so whatever was published while the request ran is kept. On a
    // failure the earlier items also stay, since only the key and the error change.
    MarketRatePagedState next = state();
    next.requestedKeys.append(pageKey);
    if (!apiResultHasNoError(answer) || !answer.data()) {
        next.error = errorMessageOf(answer);
        publish(next);
        co_return;
    }
    // The lookup gets the new rates before publish(), so a listener that reacts to the new page
    // does not look up old ones.
    setMarketRates(*answer.data());
    next.items = *answer.data();
    next.error.clear();
    next.nextPageKey = std::nullopt;
    publish(next);
}

QCoro::Task<void> resetMarketForm(QPointer<MarketEditNotifier> edited)
{
    const Market fresh = initMarket();
    // A zero sleep hands control back to the event loop, so the publish happens after the running
    // handler has returned. The notifier may be gone by then, which is why the pointer is tested
    // afterwards.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (edited)
        edited->publish(fresh);
}

const NotifierProvider<MarketResultNotifier> marketResultProvider(
    u"marketResultProvider"_s,
    [](Ref) { return std::make_unique<MarketResultNotifier>(ApiResultData<Market>(initMarket())); },
    Lifetime::AutoDispose);
const NotifierProvider<MarketEditNotifier> marketEditProvider(
    u"marketEditProvider"_s, [](Ref) { return std::make_unique<MarketEditNotifier>(initMarket()); },
    Lifetime::AutoDispose);

MarketListState::MarketListState(MarketResultNotifier *results, MarketRepository repository)
    : m_results(results)
    , m_repository(repository)
    , m_list(repository)
{
}

QCoro::Task<void> MarketListState::reload()
{
    QPointer<MarketListState> self(this);
    // Loading carries the rates already held, so rateOf() and the screen still find them while the
    // request runs.
    m_rates = AsyncValue<QList<Market>>::loading(m_rates.value());
    Q_EMIT changed();
    QCoro::Task<void> fetch = m_list.fetchPage(1, 20);
    co_await fetch;
    if (!self)
        co_return;
    const MarketRatePagedState &s = m_list.state();
    // Both outcomes drop the typed texts, including those typed while the request ran; a later
    // update() then sends the ratios as loaded. After an error the earlier rates stay as the value
    // beside the message.
    m_typedM.clear();
    m_typedD.clear();
    m_rates = s.error.isEmpty() ? AsyncValue<QList<Market>>::data(s.items)
                                : AsyncValue<QList<Market>>::error(s.error, m_rates.value());
    Q_EMIT changed();
}

void MarketListState::typeRatio(qint64 id, bool multiplier, const QString &text)
{
    (multiplier ? m_typedM : m_typedD).insert(id, text);
}

// An emptied field still has an entry, with an empty text, and so differs from an untouched one:
// update() reads the first and skips the second.
std::optional<QString> MarketListState::typedRatio(qint64 id, bool multiplier) const
{
    const QHash<qint64, QString> &typed = multiplier ? m_typedM : m_typedD;
    const auto it = typed.constFind(id);
    return it == typed.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<Market> MarketListState::rateOf(qint64 id) const
{
    const auto rates = m_rates.value().value_or(QList<Market>());
    for (const Market &m : rates) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

// Both ratios are checked before anything is sent. With 1.5 and 2 stored and only the second field
// edited to "3", the call carries 1.5 and 3.
QCoro::Task<QString> MarketListState::update(qint64 id)
{
    const std::optional<Market> rate = rateOf(id);
    if (!rate)
        co_return QString();
    MarketChanges changes;
    for (const bool multiplier : {true, false}) {
        const std::optional<QString> typed = typedRatio(id, multiplier);
        if (!typed)
            continue; // sent as stored: a shown text is never read back
        const RatioReading reading = readRatio(*typed);
        if (!reading.value)
            co_return reading.refusal;
        (multiplier ? changes.currencyRatioM : changes.currencyRatioD) = *reading.value;
    }
    QCoro::Task<void> sent = updateMarket(m_repository, marketCopyWith(*rate, changes), m_results);
    co_await sent;
    co_return QString();
}

QCoro::Task<void> MarketListState::remove(qint64 id)
{
    QCoro::Task<void> sent = removeMarket(m_repository, id, m_results);
    co_await sent;
}

// ---- The form ----

MarketFormState::MarketFormState(MarketEditNotifier *edited, MarketResultNotifier *results,
                                 MarketRepository repository)
    : ratioMText(startingRatioText())
    , ratioDText(startingRatioText())
    , m_edited(edited)
    , m_results(results)
    , m_repository(std::move(repository))
{
}

Market MarketFormState::edited() const
{
    return m_edited ? m_edited->state() : initMarket();
}

void MarketFormState::chooseFrom(const Currency &c)
{
    // Id and name change in one publish, so no listener sees the one without the other. Choosing
    // the same currency on both sides is possible here; save() refuses it.
    if (m_edited)
        m_edited->publish(marketCopyWith(
            edited(), {.currencyFromRef = c.id, .currencyFromName = c.name}));
    Q_EMIT changed();
}

void MarketFormState::chooseTo(const Currency &c)
{
    if (m_edited)
        m_edited->publish(
            marketCopyWith(edited(), {.currencyToRef = c.id, .currencyToName = c.name}));
    Q_EMIT changed();
}

QCoro::Task<QString> MarketFormState::save()
{
    const Market rate = edited();
    // This test comes before the equality test, so two currencies not yet chosen, 0 and 0, ask for
    // both and are not called equal.
    if (rate.currencyFromRef <= 0 || rate.currencyToRef <= 0)
        co_return Tr {u"هەردوو دراوەکە هەڵبژێرە"_s, u"هر دو ارز را انتخاب کنید"_s,
                      u"Choose both currencies"_s}
            .str();
    if (rate.currencyFromRef == rate.currencyToRef)
        co_return Tr {u"دوو دراوی جیاواز هەڵبژێرە"_s, u"دو ارز متفاوت انتخاب کنید"_s,
                      u"Choose two different currencies"_s}
            .str();
    const RatioReading m = readRatio(ratioMText);
    if (!m.value)
        co_return m.refusal;
    const RatioReading d = readRatio(ratioDText);
    if (!d.value)
        co_return d.refusal;
    // The numbers go into a copy; the edited rate keeps its own ratios, and the form stays filled
    // until clear() is called.
    const Market sent = marketCopyWith(rate, {.currencyRatioM = *m.value, .currencyRatioD = *d.value});
    if (sent.id != 0) {
        QCoro::Task<void> update = updateMarket(m_repository, sent, m_results);
        co_await update;
    } else {
        QCoro::Task<void> create = createMarket(m_repository, sent, m_results);
        co_await create;
    }
    co_return QString();
}

QString MarketFormState::startingRatioText()
{
    return profileDigits(u"1"_s);
}

void MarketFormState::clear()
{
    ratioMText = startingRatioText();
    ratioDText = startingRatioText();
    if (m_edited)
        m_edited->publish(initMarket());
    Q_EMIT changed();
}

// ---- The currency picker ----

namespace {
// The lambdas hold their own copies of the repository, since they outlive the reference passed in.
// Without the right to change, create, update and remove stay unset.
PickerCalls<Currency> currencyCalls(const CurrencyRepository &repository, bool mayChange)
{
    PickerCalls<Currency> calls;
    // The repository answers every currency at once; the paging arguments are not sent.
    calls.list = [repository](ListQueryArgs) { return repository.repoListCurrencies(); };
    if (mayChange) {
        calls.create = [repository](Currency c) { return repository.create(std::move(c)); };
        calls.update = [repository](Currency c) { return repository.update(std::move(c)); };
        calls.remove = [repository](Currency c) { return repository.remove(std::move(c)); };
    }
    return calls;
}

QString newText()
{
    return Tr {u"نوێ"_s, u"جدید"_s, u"New"_s};
}

QString editText()
{
    return Tr {u"دەستکاری"_s, u"ویرایش"_s, u"Edit"_s};
}

// The parameters are taken by value because the signal handlers start this and return without
// waiting; a reference would dangle once they had returned. An entry given in existing is renamed,
// and none means a new one is added.
QCoro::Task<void> askAndChange(QPointer<QWidget> over, QPointer<CurrencySelectorNotifier> list,
                               std::optional<Currency> existing)
{
    const QString title = existing ? editText() : newText();
    QCoro::Task<std::optional<QString>> ask
        = showTextInputDialog(over, title, title, existing ? existing->name : QString());
    const std::optional<QString> name = co_await ask;
    // Cancelling, a blank name or a list that went away during the dialog ends here without a
    // call.
    if (!name || name->trimmed().isEmpty() || !list)
        co_return;
    ApiResult<Currency> outcome;
    if (existing) {
        QCoro::Task<ApiResult<Currency>> update
            = list->updateEntry(currencyWithName(*existing, name->trimmed()));
        outcome = co_await update;
    } else {
        QCoro::Task<ApiResult<Currency>> add = list->addEntry(initCurrency(0, name->trimmed()));
        outcome = co_await add;
    }
    if (!apiResultHasNoError(outcome) && over)
        showResultErrorDialog(over, outcome);
}
} // namespace

CurrencySelectorNotifier::CurrencySelectorNotifier(CurrencyRepository repository, bool mayChange)
    : PickerNotifierBase(currencyCalls(repository, mayChange))
    , m_mayChange(mayChange)
{
}

bool CurrencySelectorNotifier::matches(const Currency &entry) const
{
    return entry.name.contains(filter().contain, Qt::CaseSensitive);
}

int CurrencySelectorNotifier::pageSizeFor(int) const
{
    // Every currency comes in the first answer: no answer is ever a full page.
    return std::numeric_limits<int>::max();
}

QCoro::Task<std::optional<Currency>> openCurrencyPicker(QWidget *context)
{
    const bool mayChange = isManagerRole(currentUser().appRole);
    // The list is owned by this coroutine and lives until the dialog has ended; the handlers reach
    // it through the guarded pointer.
    auto list = std::make_unique<CurrencySelectorNotifier>(CurrencyRepository(), mayChange);
    QPointer<CurrencySelectorNotifier> alive(list.get());
    SelectorListOptions options;
    options.showAll = false;
    options.showNewButton = mayChange;
    options.showEditButton = mayChange;
    QPointer<SelectorPickerDialog> dialog = new SelectorPickerDialog(
        list.get(), std::move(options), context ? context->window() : nullptr);
    dialog->setObjectName(u"currencyPicker"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared with the choice handler, because the dialog deletes itself on close and the answer
    // must outlast it.
    auto answer = std::make_shared<std::optional<Currency>>();
    // The row is checked against the loaded items, and the currency is copied at once, so later
    // changes to the list do not alter the answer.
    dialog->setChoiceHandler([answer, alive](int row) {
        if (alive && row >= 0 && row < alive->state().items.size())
            *answer = alive->state().items.at(row);
    });
    if (mayChange) {
        QObject::connect(dialog->view(), &SelectorListView::newRequested, dialog, [dialog, alive] {
            askAndChange(QPointer<QWidget>(dialog.data()), alive, std::nullopt);
        });
        QObject::connect(dialog->view(), &SelectorListView::editRequested, dialog,
                         [dialog, alive](int row) {
                             if (alive && row >= 0 && row < alive->state().items.size())
                                 askAndChange(QPointer<QWidget>(dialog.data()), alive,
                                              alive->state().items.at(row));
                         });
    }
    QCoro::Task<void> run = runSelectorDialog(dialog);
    co_await run;
    co_return *answer;
}

} // namespace kv
