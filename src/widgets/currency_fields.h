#pragma once

#include "models/cash_bank.h"
#include "models/market.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class AmountLineEdit;
class LayoutModeWatcher;

// The currencies of the choice lists: the table's entries, then id 0 "All".
QList<Currency> currencyChoiceList();

// Edits the shown number of a rate pair on the calculator sheet: the multiplier when
// `multiplier` is set, else the divisor. Values not above 0 are ignored. `done` runs when the
// sheet closes.
void editRateOnSheet(QWidget *context, bool multiplier, double *ratioM, double *ratioD,
                     std::function<void()> changed, std::function<void()> done);

// A currency choice with its rate: buttons for up to two currencies, a list for more.
class CurrencyAmountField : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(double ratioM, double ratioD, const Currency &currency)>;

    CurrencyAmountField(const Currency &currency, const QString &label, bool rateIsMultiplier,
                        double ratioM, double ratioD, Callback onChanged, bool showRate = true,
                        bool rateDirection = true, QWidget *parent = nullptr);

    bool isButtonVariant() const { return m_buttonVariant; }
    QList<QPushButton *> currencyButtons() const { return m_buttons; }
    QComboBox *currencyList() const { return m_list; }
    QWidget *rateRow() const { return m_rateRow; }
    QPushButton *rateButton() const { return m_rateButton; }
    double ratioM() const { return m_ratioM; }
    double ratioD() const { return m_ratioD; }
    // The owner's rebuild with the currency and pair it keeps.
    void setValues(const Currency &currency, double ratioM, double ratioD);

private:
    void choose(const Currency &currency);
    void redraw();

    Currency m_currency;
    bool m_rateIsMultiplier;
    double m_ratioM;
    double m_ratioD;
    Callback m_onChanged;
    bool m_showRate;
    bool m_rateDirection;
    bool m_buttonVariant;
    int m_chosenButton = -1;
    QList<QPushButton *> m_buttons;
    QList<Currency> m_choices;
    QComboBox *m_list = nullptr;
    QWidget *m_rateRow = nullptr;
    QPushButton *m_rateButton = nullptr;
};

// An amount with its (locked) currency and rate in one row.
class CurrencyRatioField : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(double amount, double ratioM, double ratioD,
                                        const Currency &currency)>;

    CurrencyRatioField(const QString &name, const QString &label, const Currency &currency,
                       double amount, double ratioM, double ratioD, bool rateIsMultiplier,
                       bool readOnly, Callback onChanged, QWidget *parent = nullptr);

    AmountLineEdit *entry() const { return m_entry; }
    QPushButton *amountButton() const { return m_amountButton; }
    QComboBox *currencyList() const { return m_list; }
    QPushButton *rateButton() const { return m_rateButton; }
    double amount() const { return m_amount; }

private:
    void redraw();
    void report();

    Currency m_currency;
    double m_amount;
    double m_ratioM;
    double m_ratioD;
    bool m_rateIsMultiplier;
    bool m_readOnly;
    Callback m_onChanged;
    AmountLineEdit *m_entry;
    QPushButton *m_amountButton;
    QComboBox *m_list;
    QPushButton *m_rateButton;
    LayoutModeWatcher *m_watcher;
};

// An amount, a cash box and the rate of the cash box's currency.
class AmountWithRatesField : public QWidget
{
    Q_OBJECT
public:
    using Callback
        = std::function<void(double amount, double ratioM, double ratioD, const CashBox &cashBox)>;

    AmountWithRatesField(double amount, double ratioM, double ratioD, const CashBox &cashBox,
                         Callback onChanged, QWidget *parent = nullptr);

    QPushButton *amountButton() const { return m_amountButton; }
    QComboBox *cashBoxList() const { return m_list; }
    QPushButton *rateButton() const { return m_rateButton; }
    double ratioM() const { return m_ratioM; }
    double ratioD() const { return m_ratioD; }

private:
    void redraw();

    double m_amount;
    double m_ratioM;
    double m_ratioD;
    CashBox m_cashBox;
    Callback m_onChanged;
    QList<CashBox> m_boxes;
    QPushButton *m_amountButton;
    QComboBox *m_list;
    QPushButton *m_rateButton;
};

} // namespace kv
