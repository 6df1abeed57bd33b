#pragma once

#include "models/enums.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

// The sign of an account balance with its amount. Reports (creditor, debtor, state) on every
// change of the state or of the amount.
class AccountStateAmountField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double amount READ amount)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(bool labelAbove READ labelAbove WRITE setLabelAbove)
public:
    explicit AccountStateAmountField(QWidget *parent = nullptr);

    double amount() const { return m_amount; }
    AccountStateType state() const { return m_state; }
    // The owner's values, shown at once.
    void setValues(double amount, AccountStateType state);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QString label() const { return m_labelText; }
    void setLabel(const QString &label);
    // Above the row, centred (100 pixels high), or before it (50).
    bool labelAbove() const { return m_labelAbove; }
    void setLabelAbove(bool above);

    QLabel *caption() const { return m_caption; }
    QComboBox *stateList() const { return m_states; }
    QPushButton *amountButton() const { return m_amountButton; }

Q_SIGNALS:
    void changed(double creditor, double debtor, kv::AccountStateType state);

private:
    void redraw();
    void relayout();
    void report();

    double m_amount = 0;
    AccountStateType m_state = AccountStateType::UNTOLD;
    bool m_readOnly = false;
    bool m_labelAbove = false;
    QString m_labelText;
    QLabel *m_caption;
    QComboBox *m_states;
    QPushButton *m_amountButton;
};

// The state texts in list order, in the current language (read anew at every call).
QStringList accountStateTexts();

} // namespace kv
