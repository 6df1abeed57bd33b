#pragma once

// The account panel of an existing customer in the customer form: the opening balance per
// currency (administrators and managers) and the balances of the customer's accounts.

#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/customer.h"
#include "models/market.h"

#include <QFrame>

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kv {

// The accounts a status panel shows, in its order: the others first, then the customer's own
// (110300001 to 110399998), each part in list order; the second of the pair says whether the
// account is the customer's own.
QList<std::pair<Account, bool>> customerStatusOrder(const QList<Account> &accounts);

// The balances of the selected customer's accounts (accountListNotifierProvider), one card per
// account with its currency, creditor and debtor; reloaded whenever a journal document is
// saved (the document form's result, the opening balance).
class CustomerStatusPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CustomerStatusPanel(const PageContext &context, QWidget *parent = nullptr);
    // The currency names of the cards shown, in order.
    QStringList cardCurrencies() const;
    QList<QFrame *> cards() const { return m_cards; }
    // The same customer's accounts asked for again; nothing while the list is empty.
    void reload();

private:
    void show(const QList<Account> &accounts);

    PageContext m_context;
    QVBoxLayout *m_list = nullptr;
    QList<QFrame *> m_cards;
};

enum class SaveStatus { idle, loading, fail, success };
Tr saveStatusText(SaveStatus status);

// The opening balance of a customer in every currency of the currency table, written into the
// customer's own first-balance document (the Doc whose id is its docID) and saved with the
// document update. Save stays off until that document is loaded; a failed save shows its
// reason and keeps the edits.
class FirstBalanceForm : public QFrame
{
    Q_OBJECT

public:
    FirstBalanceForm(const PageContext &context, Customer customer, QWidget *parent = nullptr);

    const Doc &document() const { return m_document; }
    bool documentLoaded() const { return m_loaded; }
    SaveStatus status() const { return m_status; }
    QPushButton *saveButton() const { return m_save; }
    QComboBox *sideChooser(int row) const { return m_sides.value(row); }
    QLineEdit *amountField(int row) const { return m_amounts.value(row); }
    // The load or save failure or the bad-amount message shown; empty when none.
    QString messageText() const;

    QCoro::Task<void> save();

Q_SIGNALS:
    void documentShown();
    void saveFinished(bool ok);

private:
    // Keeps the known currencies (made at construction) and loads the journal document the
    // customer holds; once it comes the form shows it.
    QCoro::Task<void> startFirstBalanceForm();
    void showRows();
    void setStatus(SaveStatus status);
    void showMessage(const QString &text);
    bool takeAmount(int row);

    PageContext m_context;
    Customer m_customer;
    QList<Currency> m_currencies;
    Doc m_document;
    bool m_loaded = false;
    SaveStatus m_status = SaveStatus::idle;
    QList<QComboBox *> m_sides;
    QList<QLineEdit *> m_amounts;
    QPushButton *m_save = nullptr;
    QLabel *m_message = nullptr;
    QTimer *m_backToIdle = nullptr;
};

class CustomerAccountPanel : public QWidget
{
    Q_OBJECT

public:
    // loadAccounts: the panel asks for the customer's accounts itself (the wide form's start
    // asks for them instead).
    CustomerAccountPanel(const PageContext &context, const Customer &customer, bool administrator,
                         QWidget *parent = nullptr, bool loadAccounts = true);
    FirstBalanceForm *firstBalance() const { return m_firstBalance; }
    CustomerStatusPanel *status() const { return m_status; }

private:
    FirstBalanceForm *m_firstBalance = nullptr;
    CustomerStatusPanel *m_status = nullptr;
};

} // namespace kv
