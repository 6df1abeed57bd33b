#pragma once

// The party of the settlement screen with its account's debtor and creditor: choosing another
// customer starts a new, unsaved settlement for it; the turnover opens its account's report;
// reload reads the account again (a failed read shows its fail state and may be pressed again).

#include "features/feature_pages.h"
#include "models/account_doc.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kv {

class FitLabel;

enum class PartyReloadState { Idle, Loading, Success, Fail };

class PartyBalanceCard : public QWidget
{
    Q_OBJECT

public:
    PartyBalanceCard(const PageContext &context, QWidget *parent = nullptr);

    QToolButton *partyButton() const { return m_party; }
    QLabel *partyName() const { return m_name; }
    QToolButton *turnoverButton() const { return m_turnover; }
    QToolButton *reloadButton() const { return m_reload; }
    FitLabel *debtorLabel() const { return m_debtor; }
    FitLabel *creditorLabel() const { return m_creditor; }
    PartyReloadState reloadState() const { return m_state; }

    QCoro::Task<void> chooseParty();
    void openTurnover();
    QCoro::Task<void> reloadBalance();

private:
    void showParty();
    void setReloadState(PartyReloadState state);

    PageContext m_context;
    PartyReloadState m_state = PartyReloadState::Idle;
    QToolButton *m_party = nullptr;
    QLabel *m_name = nullptr;
    QToolButton *m_turnover = nullptr;
    QToolButton *m_reload = nullptr;
    FitLabel *m_debtor = nullptr;
    FitLabel *m_creditor = nullptr;
};

} // namespace kv
