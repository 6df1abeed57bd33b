/*
 * Shows the party held in the shared selected-account state and offers three actions on it. The
 * constructor builds the widgets and listens to that state; choosing and reloading write to the
 * state rather than to the labels, and its change signal brings the name and amounts back to the
 * card. The same signal ends a successful reload, so the button and the labels depend on one path.
 * Both coroutines can outlast the card, which is why they hold guarded pointers and test them
 * after waiting.
 */
#include "features/cheques/settlements/party_balance_card.h"

#include "api/accounting_repositories.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/money_forms.h"
#include "features/settlement_state.h"
#include "models/market.h"
#include "models/person_account.h"
#include "platform/log/logger.h"
#include "platform/state/provider_container.h"
#include "widgets/fit_label.h"
#include "widgets/icons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

PartyBalanceCard::PartyBalanceCard(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"partyBalanceCard"_s);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    // The direction is chosen once, from the window's width at construction: 701 gives a row, 700
    // a column. Without a window the row is used.
    const bool wide = context.window ? context.window->width() > 700 : true;
    auto *outer = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    outer->setContentsMargins(wide ? 10 : 0, 5, wide ? 10 : 0, 5);
    outer->setSpacing(5);

    auto *partyGroup = new QWidget;
    partyGroup->setMinimumHeight(60);
    auto *partyRow = new QHBoxLayout(partyGroup);
    partyRow->setContentsMargins(0, 0, 0, 0);
    m_party = new QToolButton;
    m_party->setObjectName(u"partyChoose"_s);
    m_party->setIcon(namedIcon(u"user-identity"_s));
    m_party->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_party->setAutoRaise(true);
    m_party->setText(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s});
    m_name = new QLabel;
    m_name->setObjectName(u"partyName"_s);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->addWidget(m_party);
    titles->addWidget(m_name);
    partyRow->addLayout(titles, 1);
    m_turnover = new QToolButton;
    m_turnover->setObjectName(u"partyTurnover"_s);
    m_turnover->setIcon(namedIcon(u"view-list-details"_s));
    m_turnover->setIconSize(QSize(32, 32));
    m_turnover->setAutoRaise(true);
    partyRow->addWidget(m_turnover);
    outer->addWidget(partyGroup, 2);

    auto *balanceGroup = new QWidget;
    balanceGroup->setMinimumHeight(55);
    auto *balanceRow = new QHBoxLayout(balanceGroup);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    m_debtor = new FitLabel;
    m_debtor->setObjectName(u"partyDebtor"_s);
    m_debtor->setPixelSizeRange(24, 10);
    m_creditor = new FitLabel;
    m_creditor->setObjectName(u"partyCreditor"_s);
    m_creditor->setPixelSizeRange(24, 10);
    m_reload = new QToolButton;
    m_reload->setObjectName(u"partyReload"_s);
    m_reload->setFixedSize(40, 40);
    m_reload->setIconSize(QSize(32, 32));
    m_reload->setAutoRaise(true);
    balanceRow->addWidget(m_debtor, 1);
    balanceRow->addWidget(m_creditor, 1);
    balanceRow->addWidget(m_reload);
    outer->addWidget(balanceGroup, 3);

    // The lambda drops the task that the coroutine returns. The coroutine runs on regardless, so
    // it has to watch the card's lifetime itself.
    connect(m_party, &QToolButton::clicked, this, [this] { chooseParty(); });
    connect(m_turnover, &QToolButton::clicked, this, &PartyBalanceCard::openTurnover);
    connect(m_reload, &QToolButton::clicked, this, [this] { reloadBalance(); });
    SelectedAccountNotifier *party = context.scope->notifier(selectedPartyAccountProvider);
    connect(party, &NotifierBase::changed, this, [this] {
        showParty();
        setReloadState(PartyReloadState::Success);
    });
    // The connection reports later changes only, so the party already selected is drawn here by
    // hand.
    showParty();
    setReloadState(PartyReloadState::Idle);
}

void PartyBalanceCard::showParty()
{
    const Account party = m_context.scope->read(selectedPartyAccountProvider);
    m_name->setText(party.name);
    m_name->setVisible(!party.name.isEmpty());
    const auto amount
        = [](double value) { return toLocalDigits(currentProfile(), formatAmount(value)); };
    m_debtor->setText(Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str() + u" : "_s
                      + amount(party.debtor));
    m_creditor->setText(Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str() + u" : "_s
                        + amount(party.creditor));
}

void PartyBalanceCard::setReloadState(PartyReloadState state)
{
    m_state = state;
    switch (state) {
    case PartyReloadState::Idle:
    case PartyReloadState::Success:
        m_reload->setIcon(namedIcon(u"view-refresh"_s));
        m_reload->setEnabled(true);
        break;
    case PartyReloadState::Loading:
        m_reload->setIcon(namedIcon(u"process-working"_s));
        // Disabled while a read is under way, so that a second press cannot start another one; the
        // other states enable it again.
        m_reload->setEnabled(false);
        break;
    case PartyReloadState::Fail:
        m_reload->setIcon(namedIcon(u"dialog-error"_s));
        m_reload->setEnabled(true);
        break;
    }
}

QCoro::Task<void> PartyBalanceCard::chooseParty()
{
    QPointer<PartyBalanceCard> self(this);
    const auto pick = m_context.scope->read(featureServicesProvider).pickCustomer;
    // The picker is an optional service; without one the button does nothing.
    if (!pick)
        co_return;
    QCoro::Task<std::optional<Customer>> picking = pick(this);
    const std::optional<Customer> customer = co_await picking;
    // The card may be gone by the time the picker answers. A cancelled choice leaves both the
    // settlement and the party as they were.
    if (!self || !customer)
        co_return;
    // A working settlement for the new party: its lines are the party's.
    m_context.scope->notifier(currentSettlementProvider)->set(createSettle());
    // The party comes second, after the settlement has been replaced, so the new party is at no
    // point paired with the previous party's lines.
    m_context.scope->notifier(selectedPartyAccountProvider)->set(accountOfCustomer(*customer));
}

void PartyBalanceCard::openTurnover()
{
    const Account party = m_context.scope->read(selectedPartyAccountProvider);
    showAccountTurnover(*m_context.scope, m_context.router, party.id, true);
}

QCoro::Task<void> PartyBalanceCard::reloadBalance()
{
    QPointer<PartyBalanceCard> self(this);
    QPointer<ProviderContainer> scope(m_context.scope);
    const Account party = scope->read(selectedPartyAccountProvider);
    setReloadState(PartyReloadState::Loading);
    if (party.id <= 0) {
        // Always a new object: the card hears of it and shows success.
        scope->notifier(selectedPartyAccountProvider)->publish(createAccount());
        co_return;
    }
    QCoro::Task<ApiResult<Account>> get = AccountRepository().get(party.id);
    const ApiResult<Account> loaded = co_await get;
    if (!self || !scope)
        co_return;
    // A reply without an error but also without an account counts as failed. The party is left
    // alone, so the last known amounts stay on display.
    if (!apiResultHasNoError(loaded) || !loaded.data()) {
        logError(u"faild account load"_s);
        setReloadState(PartyReloadState::Fail);
        co_return;
    }
    // Success is not set here but by the change signal. That signal is needed even when the
    // amounts are the same as before, or the button would stay disabled in Loading.
    scope->notifier(selectedPartyAccountProvider)->publish(*loaded.data());
}

} // namespace kv
