#pragma once

#include "models/cash_bank.h"
#include "models/market.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class AmountLineEdit;
class LayoutModeWatcher;

// The currencies of the choice lists: the table's entries, then id 0 "All".
QList<Currency> currencyChoiceList();

// What a currency choice starts with; changes are reported by the field's `changed` signal.
struct CurrencyAmountOptions
{
    // The rate edits (and shows) the multiplier; else the divisor.
    bool rateIsMultiplier = false;
    std::optional<Currency> currency; // unset: the default currency
    QString label; // the caption beside the list of three or more currencies
    double ratioD = 1;
    double ratioM = 1;
    bool showRate = true;
    // True: a chosen currency's rate is read from the default currency to it; false: back.
    bool rateDirection = true;
};

// A currency choice with its rate: buttons for up to two currencies, a list for more (decided
// by the currency table when it is built).
class CurrencyAmountField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(bool showRate READ showsRate WRITE setShowRate)
    Q_PROPERTY(bool rateDirection READ rateDirection WRITE setRateDirection)
public:
    explicit CurrencyAmountField(QWidget *parent = nullptr);
    explicit CurrencyAmountField(const CurrencyAmountOptions &options, QWidget *parent = nullptr);

    // The owner's currency and pair; the rate edits the multiplier when it is not 1.
    void setValues(const Currency &currency, double ratioM, double ratioD);
    // As above with the edited side given.
    void setValues(const Currency &currency, double ratioM, double ratioD, bool rateIsMultiplier);
    Currency currency() const { return m_currency; }
    double ratioM() const { return m_ratioM; }
    double ratioD() const { return m_ratioD; }
    QString label() const { return m_labelText; }
    void setLabel(const QString &label);
    // Whether the rate shows for a currency other than the default.
    bool showsRate() const { return m_showRate; }
    void setShowRate(bool show);
    // True: a chosen currency's rate is read from the default currency to it; false: back.
    bool rateDirection() const { return m_rateDirection; }
    void setRateDirection(bool fromDefault) { m_rateDirection = fromDefault; }

    bool isButtonVariant() const { return m_buttonVariant; }
    QList<QPushButton *> currencyButtons() const { return m_buttons; }
    QComboBox *currencyList() const { return m_list; }
    QWidget *rateRow() const { return m_rateRow; }
    QPushButton *rateButton() const { return m_rateButton; }

Q_SIGNALS:
    // A currency chosen (with its market rate) or the rate edited.
    void changed(double ratioM, double ratioD, const kv::Currency &currency);

private:
    void choose(const Currency &currency);
    void redraw();

    Currency m_currency;
    bool m_rateIsMultiplier = false;
    double m_ratioM = 1;
    double m_ratioD = 1;
    QString m_labelText;
    bool m_showRate = true;
    bool m_rateDirection = true;
    bool m_buttonVariant;
    int m_chosenButton = -1;
    QList<QPushButton *> m_buttons;
    QList<Currency> m_choices;
    QLabel *m_caption = nullptr;
    QComboBox *m_list = nullptr;
    QWidget *m_rateRow = nullptr;
    QPushButton *m_rateButton = nullptr;
};

// An amount with its (locked) currency and rate in one row. The amount commits what the user
// typed, once per edit; an entry only passed through commits nothing.
class CurrencyRatioField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double amount READ amount WRITE setAmount)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    explicit CurrencyRatioField(QWidget *parent = nullptr);

    double amount() const { return m_amount; }
    void setAmount(double amount);
    // The owner's currency and pair, and which side of the pair the rate edits.
    void setRate(const Currency &currency, double ratioM, double ratioD, bool rateIsMultiplier);
    double ratioM() const { return m_ratioM; }
    double ratioD() const { return m_ratioD; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QString name() const { return objectName(); }
    void setName(const QString &name);

    AmountLineEdit *entry() const { return m_entry; }
    QPushButton *amountButton() const { return m_amountButton; }
    QComboBox *currencyList() const { return m_list; }
    QPushButton *rateButton() const { return m_rateButton; }

Q_SIGNALS:
    void changed(double amount, double ratioM, double ratioD, const kv::Currency &currency);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    void report();
    void commitEntry();

    Currency m_currency;
    double m_amount = 0;
    double m_ratioM = 1;
    double m_ratioD = 1;
    bool m_rateIsMultiplier = false;
    bool m_readOnly = false;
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
    explicit AmountWithRatesField(QWidget *parent = nullptr);

    // The owner's values.
    void setValues(double amount, double ratioM, double ratioD, const CashBox &cashBox);
    double amount() const { return m_amount; }
    double ratioM() const { return m_ratioM; }
    double ratioD() const { return m_ratioD; }
    CashBox cashBox() const { return m_cashBox; }

    QPushButton *amountButton() const { return m_amountButton; }
    QComboBox *cashBoxList() const { return m_list; }
    QPushButton *rateButton() const { return m_rateButton; }

Q_SIGNALS:
    void changed(double amount, double ratioM, double ratioD, const kv::CashBox &cashBox);

private:
    void redraw();

    double m_amount = 0;
    double m_ratioM = 1;
    double m_ratioD = 1;
    CashBox m_cashBox;
    QList<CashBox> m_boxes;
    QPushButton *m_amountButton;
    QComboBox *m_list;
    QPushButton *m_rateButton;
};

} // namespace kv
