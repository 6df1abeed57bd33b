#pragma once

// The exchange rates as the market screens keep them: the rate being edited, the list of
// every rate, the outcome channel of their changes, the currency picker, and the strict
// reading of a typed ratio. The states drive the screens and are tested without them.

#include "api/catalogue_repositories.h"
#include "api/picker_notifier.h"
#include "models/market.h"
#include "platform/state/async_value.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

class QWidget;

namespace kv {

// A typed ratio: the number, or why it is refused (in the profile's language). Digits of the
// three scripts count, a group separator ("," or "٬") may stand between digits, one decimal
// sign ("." or "٫"); any other character, or a second decimal sign ("1.5.2"), is no number.
// A ratio must be above 0.
struct RatioReading
{
    std::optional<double> value;
    QString refusal;
};
RatioReading readRatio(const QString &typed);
// A ratio in full, in the profile's digits: a stored 0.0004 shows as 0.0004, never rounded.
QString shownRatio(double ratio);

// The rate the exchange form edits.
using MarketEditNotifier = Notifier<Market>;

// The market screen's list: the whole list in one page, never a second one.
struct MarketRatePagedState
{
    QList<Market> items;
    QString error;
    std::optional<int> nextPageKey = 1;
    QList<int> requestedKeys;

    bool operator==(const MarketRatePagedState &) const = default;
};

class MarketListNotifier : public Notifier<MarketRatePagedState>
{
public:
    explicit MarketListNotifier(MarketRepository repository = MarketRepository());
    // Asks every rate again; the answer replaces the list and the rates of the lookup.
    QCoro::Task<void> fetchPage(int pageKey, int pageSize);
    const ListQueryArgs &queryArgs() const { return m_args; }

private:
    MarketRepository m_repository;
    ListQueryArgs m_args;
};

// A new rate in the edited one after the current event.
QCoro::Task<void> resetMarketForm(QPointer<MarketEditNotifier> edited);

// The outcome of the last create, update or remove, and the rate being edited, for the
// screens of one scope.
extern const NotifierProvider<MarketResultNotifier> marketResultProvider;
extern const NotifierProvider<MarketEditNotifier> marketEditProvider;

// The market list screen: the rates as they load, what the user typed into a card (only
// that is sent), and the card's update and removal.
class MarketListState : public QObject
{
    Q_OBJECT

public:
    MarketListState(MarketResultNotifier *results, MarketRepository repository = MarketRepository());

    const AsyncValue<QList<Market>> &rates() const { return m_rates; }
    QCoro::Task<void> reload();

    // The card's text as the user left it; a field not edited has none.
    void typeRatio(qint64 id, bool multiplier, const QString &text);
    std::optional<QString> typedRatio(qint64 id, bool multiplier) const;

    // Sends the id and the edited ratios (an untouched one as stored); refused with the
    // reason and nothing sent when a typed ratio is not a number or not above 0. The outcome
    // arrives on the result channel as UPDATE.
    QCoro::Task<QString> update(qint64 id);
    // The outcome arrives as DEL.
    QCoro::Task<void> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    std::optional<Market> rateOf(qint64 id) const;

    QPointer<MarketResultNotifier> m_results;
    MarketRepository m_repository;
    MarketListNotifier m_list;
    AsyncValue<QList<Market>> m_rates;
    QHash<qint64, QString> m_typedM;
    QHash<qint64, QString> m_typedD;
};

// The exchange form: two different chosen currencies and two ratios above 0 make a new rate.
class MarketFormState : public QObject
{
    Q_OBJECT

public:
    MarketFormState(MarketEditNotifier *edited, MarketResultNotifier *results,
                    MarketRepository repository = MarketRepository());

    Market edited() const;
    void chooseFrom(const Currency &c);
    void chooseTo(const Currency &c);
    QString ratioMText;
    QString ratioDText;

    // The refusal, or the empty text once the create or update was sent (its outcome on the
    // result channel as ADD or UPDATE).
    QCoro::Task<QString> save();
    // The starting values again, for the next rate.
    void clear();

    // "1" in the profile's digits.
    static QString startingRatioText();

Q_SIGNALS:
    void changed();

private:
    QPointer<MarketEditNotifier> m_edited;
    QPointer<MarketResultNotifier> m_results;
    MarketRepository m_repository;
};

// The currency picker's list: every currency in one answer (the list has no second page),
// searched in the loaded entries by the name, letter case kept. Changes are offered only to
// the shop's managers; for other roles the list has no add, edit or remove.
class CurrencySelectorNotifier : public PickerNotifierBase<Currency>
{
public:
    explicit CurrencySelectorNotifier(CurrencyRepository repository = CurrencyRepository(),
                                      bool mayChange = false);
    bool mayChange() const { return m_mayChange; }

protected:
    bool matches(const Currency &entry) const override;
    int pageSizeFor(int) const override;

private:
    bool m_mayChange;
};

// Opens the picker over the screen; the chosen currency, or none.
QCoro::Task<std::optional<Currency>> openCurrencyPicker(QWidget *context);

} // namespace kv
