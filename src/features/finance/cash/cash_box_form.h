#pragma once

// The cash-box form of the route "cashbox": a new box without an id, the box of the id
// otherwise; its name, date, currency, description and first balance, with its account's
// present state, a removal and the account turnover from "Item".

#include "features/finance/forms/money_record_page.h"
#include "models/cash_bank.h"
#include "models/market.h"

#include <QHash>

namespace kv {

class CurrencyAmountField;

// What the form edits, kept in the page's scope: the box as loaded and changed by the
// controls, and the texts typed since.
struct CashBoxFormState
{
    std::optional<qint64> id;
    std::optional<CashBox> box;
    QHash<QString, QString> typed;

    // The box to save: the edited one with the typed name and description.
    CashBox boxToSave() const;
    // The currency of the box and of its opening line, in one change.
    void setCurrency(const Currency &currency);
    void setFirstBalance(double creditor, double debtor);
    void setDate(const DateTime &date);
    // A stored box from a save: it replaces the edited one, and what was typed is in it.
    void takeStored(const CashBox &stored);
};

class CashboxPage : public MoneyRecordPage
{
    Q_OBJECT

public:
    CashboxPage(const PageContext &context, std::optional<qint64> id, QWidget *parent = nullptr);

    CashBoxFormState &state() { return *m_state; }
    CurrencyAmountField *currencyField() const { return m_currency; }
    QLabel *currencyCaption() const { return m_currencyCaption; }

    void refresh() override;
    QCoro::Task<void> save() override;
    QCoro::Task<void> remove() override;

protected:
    void keepTyped(const QString &key, const QString &text) override;
    void dateChosen(const DateTime &date) override;
    void firstBalanceChanged(double creditor, double debtor) override;
    bool mayDelete() const override;
    void openTurnover() override;

private:
    QWidget *buildBody(const CashBox &box, QWidget *parent);
    void showStored();

    CashBoxFormState *m_state = nullptr;
    QWidget *m_view = nullptr;
    CurrencyAmountField *m_currency = nullptr;
    QLabel *m_currencyCaption = nullptr;
};

} // namespace kv
