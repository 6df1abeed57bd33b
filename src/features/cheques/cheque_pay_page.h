#pragma once

// The paid-cheque form of the route "chequePay" (a stored cheque by its id, or a new one): the
// party, the firm's bank account it is drawn on, the amount, the payee, the serial and tracking
// number, the dates, the state and the description. Saved on the server only: without it the
// save is refused and what was typed stays.

#include "features/feature_page.h"
#include "models/api_result.h"
#include "models/cheque.h"
#include "models/customer.h"
#include "features/cheques/cheque_rec_page.h"
#include "models/list_filters.h"

#include <QCoroTask>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class AccountPickerNotifier;
class AmountField;
class IconTextTile;
class MaskedDateField;
struct Account;

struct ChequePayFormState
{
    std::optional<qint64> id;
    std::optional<ChequePay> cheque;
    // The state the next states are offered from: the one the cheque was opened in.
    LastactCheqeType recorded = LastactCheqeType::Payment3Pay;
    AccountListFilter filter;
    std::unique_ptr<AccountPickerNotifier> picker;
    ~ChequePayFormState();
};

class ChequePayPage : public FeaturePage
{
    Q_OBJECT

public:
    ChequePayPage(const PageContext &context, std::optional<qint64> id, QWidget *parent = nullptr);

    ChequePayFormState &state() { return *m_state; }
    // The pickers; the program's own unless a test answers them.
    void setCustomerPicker(std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> picker)
    {
        m_pickCustomer = std::move(picker);
    }
    void setAccountPicker(
        std::function<QCoro::Task<std::optional<Account>>(QWidget *, AccountPickerNotifier *)>
            picker)
    {
        m_pickAccount = std::move(picker);
    }

    // The Delete question; the Yes/No dialog unless a test answers it.
    void setDeleteConfirmation(std::function<QCoro::Task<bool>()> confirm)
    {
        m_confirmDelete = std::move(confirm);
    }

    void refresh() override;
    // From now on shows each stored cheque of its kind that a report hands over (the
    // settlement screen's tab).
    void followHandedCheques();
    QCoro::Task<void> save();
    // A new cheque from the shown one: id 0, amount 0, its own customer, serial and state.
    void copyCheque();
    QCoro::Task<void> remove();
    // Loads the stored cheque of the id; nothing for an id that is not a number above 0.
    void openById(const QString &typed);
    // A new blank cheque.
    void startNew();
    // Shows the cheque, its state recorded as the one the next states are offered from.
    void showCheque(const ChequePay &cheque);
    // The state picked from "the last situation".
    void chooseState(LastactCheqeType state);
    QCoro::Task<void> chooseCustomer();
    QCoro::Task<void> chooseBankAccount();

    QLineEdit *idField() const { return m_id; }
    IconTextTile *customerField() const { return m_customer; }
    AmountField *amountField() const { return m_amount; }
    QLineEdit *field(const QString &name) const;
    QComboBox *systemStateField() const { return m_systemState; }
    QComboBox *stateField() const { return m_lastAct; }
    IconTextTile *bankAccountLine() const { return m_bankAccount; }
    MaskedDateField *dateLastActField() const { return m_dateLastAct; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *deleteButton() const { return m_delete; }
    bool isWriting() const { return m_writing; }
    // How many loads by id this page has started.
    int loadsStarted() const { return m_loads; }

private:
    QWidget *buildBody(const ChequePay &cheque, QWidget *parent);
    void show(const ChequePay &cheque);
    // What the fields hold, into the cheque; false (and the message) for a refused field.
    bool collect();
    void showMessage(const QString &text);
    QCoro::Task<std::optional<Account>> pickAccount(TransType kind);
    void load(qint64 id);

    ChequePayFormState *m_state = nullptr;
    QWidget *m_view = nullptr;
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> m_pickCustomer;
    std::function<QCoro::Task<std::optional<Account>>(QWidget *, AccountPickerNotifier *)>
        m_pickAccount;
    bool m_writing = false;
    int m_loads = 0;
    QString m_lastId;
    QLineEdit *m_id = nullptr;
    IconTextTile *m_customer = nullptr;
    AmountField *m_amount = nullptr;
    QList<QLineEdit *> m_texts;
    QComboBox *m_systemState = nullptr;
    MaskedDateField *m_exportDate = nullptr;
    MaskedDateField *m_expireyDate = nullptr;
    QComboBox *m_lastAct = nullptr;
    IconTextTile *m_bankAccount = nullptr;
    MaskedDateField *m_dateLastAct = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_delete = nullptr;
    std::function<QCoro::Task<bool>()> m_confirmDelete;
};

} // namespace kv
