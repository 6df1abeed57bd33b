#pragma once

// The bank-account form of the route "bankAccounts": a new account without an id, the account
// of the id otherwise; its bank (chosen in the bank picker), title, date, first balance and
// note, with its ledger account's present state, a removal and the account turnover from
// "Item".

#include "features/finance/forms/money_record_page.h"
#include "models/cash_bank.h"

#include <QHash>

namespace kv {

struct BankAccountFormState
{
    std::optional<qint64> id;
    std::optional<BankAccount> account;
    QHash<QString, QString> typed;

    BankAccount accountToSave() const;
    void setBank(const Bank &bank);
    void setFirstBalance(double creditor, double debtor);
    void setDate(const DateTime &date);
    void takeStored(const BankAccount &stored);
};

class BankAccountFormPage : public MoneyRecordPage
{
    Q_OBJECT

public:
    BankAccountFormPage(const PageContext &context, std::optional<qint64> id,
                        QWidget *parent = nullptr);

    BankAccountFormState &state() { return *m_state; }
    QPushButton *bankButton() const { return m_bank; }

    // The bank picker; a chosen bank goes into the account.
    using BankPicker = std::function<QCoro::Task<std::optional<Bank>>(QWidget *)>;
    void setBankPicker(BankPicker picker) { m_pickBank = std::move(picker); }
    QCoro::Task<void> chooseBank();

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
    QWidget *buildBody(const BankAccount &account, QWidget *parent);
    void showBank();
    void showStored();

    BankAccountFormState *m_state = nullptr;
    QWidget *m_view = nullptr;
    QPushButton *m_bank = nullptr;
    BankPicker m_pickBank;
};

} // namespace kv
