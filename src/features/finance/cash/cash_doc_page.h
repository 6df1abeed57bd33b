#pragma once

// The quick cash form of the routes "cash" (a stored document by its id), "cashrec" and
// "cashpay" (a new receipt or payment): the person, the id and date, a description, the cash
// box with the amount and its rate. Saved as the server's cash record, always on the server
// (cash records have no local copy).

#include "features/feature_page.h"
#include "models/api_result.h"
#include "models/cash_bank.h"
#include "models/customer.h"

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AmountWithRatesField;
class CalculatorKeypad;
class IconTextTile;
class MaskedDateField;

struct CashFormState
{
    std::optional<qint64> id;
    bool receipt = true;
    std::optional<Cash> cash;
};

// A blank document: now, the default cash box and its currency, rates 1, nobody, the
// signed-in user's person as the visitor.
Cash newCashRecord(bool receipt);
// The label of the id field: "ID", a blank and "Cash receipts" or "Cash pay".
QString cashIdLabel(bool receipt);

class CashDocPage : public FeaturePage
{
    Q_OBJECT

public:
    CashDocPage(const PageContext &context, std::optional<qint64> id, bool receipt,
                QWidget *parent = nullptr);

    CashFormState &state() { return *m_state; }
    void setCustomerPicker(
        std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> picker)
    {
        m_pickCustomer = std::move(picker);
    }

    void refresh() override;
    QCoro::Task<void> save();
    QCoro::Task<void> choosePerson();

    IconTextTile *personField() const { return m_person; }
    QLabel *idCaption() const { return m_idCaption; }
    QLineEdit *idField() const { return m_id; }
    MaskedDateField *dateField() const { return m_date; }
    QLineEdit *descriptionField() const { return m_description; }
    AmountWithRatesField *amountField() const { return m_amount; }
    CalculatorKeypad *keypad() const { return m_keypad; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isWriting() const { return m_writing; }

private:
    QWidget *buildBody(const Cash &cash, QWidget *parent);
    void showMessage(const QString &text);

    CashFormState *m_state = nullptr;
    QWidget *m_view = nullptr;
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> m_pickCustomer;
    bool m_writing = false;
    IconTextTile *m_person = nullptr;
    QLabel *m_idCaption = nullptr;
    QLineEdit *m_id = nullptr;
    MaskedDateField *m_date = nullptr;
    QLineEdit *m_description = nullptr;
    AmountWithRatesField *m_amount = nullptr;
    CalculatorKeypad *m_keypad = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace kv
