/*
 * Lets the user create, edit, save and remove a bank account. BankAccountFormState holds the
 * record and, apart from it, the texts typed so far; the page writes edits there and joins the two
 * when it saves. Loading puts the record into the state before the view gets it, because the body
 * is built from the state. A successful save goes the other way: the stored record replaces the
 * state and the fields are filled from it. Loads and picks are asynchronous, so the page checks
 * that it still exists before it uses their results.
 */
#include "features/finance/bank/bank_account_form.h"

#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "features/finance/bank/bank_account_records.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "features/selectors.h"
#include "widgets/account_state_field.h"
#include "widgets/selector_list_view.h"
#include "widgets/widget_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Lays the typed texts over the loaded account, or over a blank one if nothing is loaded. A key
// missing from typed leaves the account's text alone, while a key present with an empty text
// clears it. The name is trimmed, the description goes out as typed.
BankAccount BankAccountFormState::accountToSave() const
{
    BankAccount out = account.value_or(newBankAccountRecord());
    if (const auto name = typed.constFind(u"name"_s); name != typed.constEnd())
        out.name = name->trimmed();
    if (const auto text = typed.constFind(u"description"_s); text != typed.constEnd())
        out.description = *text;
    return out;
}

// Id and name change together so that the button's caption matches the id that is saved. Before an
// account is loaded the choice is dropped.
void BankAccountFormState::setBank(const Bank &bank)
{
    if (!account)
        return;
    account->bankRef = bank.id;
    account->bankName = bank.name;
}

void BankAccountFormState::setFirstBalance(double creditor, double debtor)
{
    if (account)
        account->firstTransaction = withFirstBalance(account->firstTransaction, creditor, debtor);
}

void BankAccountFormState::setDate(const DateTime &date)
{
    if (account)
        account->date = date;
}

// The id is taken too, so after a new account's first save a refresh loads that account instead of
// a blank one. Clearing typed keeps old texts from covering the stored ones in the next body or
// save.
void BankAccountFormState::takeStored(const BankAccount &stored)
{
    account = stored;
    id = stored.id;
    typed.clear();
}

BankAccountFormPage::BankAccountFormPage(const PageContext &context, std::optional<qint64> id,
                                         QWidget *parent)
    : MoneyRecordPage(context, u"BankAccountFormPage"_s,
                      Tr {u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s}, parent)
    , m_state(&pageState<BankAccountFormState>(u"bankAccountForm"_s, context, this, [id] {
        auto made = std::make_unique<BankAccountFormState>();
        made->id = id;
        return made;
    }))
{
    // The default picker, which setBankPicker can replace. It captures the scope and not the page,
    // so it does not depend on the page while the picker is open.
    m_pickBank = [scope = context.scope](QWidget *over) -> QCoro::Task<std::optional<Bank>> {
        BankSelectorNotifier *banks = scope->notifier(bankSelectorProvider);
        // A bank account needs a real bank: no "All" entry, and nothing here edits banks.
        SelectorListOptions options;
        options.showAll = false;
        options.showEditButton = false;
        options.title = Tr {u"bank"_s, u"بانک"_s, u"Bank"_s};
        QCoro::Task<std::optional<Bank>> pick = openSelectorPicker(over, banks, options);
        co_return co_await pick;
    };
    // The builder ignores the value it is handed and dereferences the state's account, so that
    // account must be set before the view receives data.
    auto *view = loadView<BankAccount>([this](const BankAccount &, QWidget *parent) {
        return buildBody(*m_state->account, parent);
    });
    m_view = view;
    setBody(view);
    // A page state that already holds an account is shown as it is, with its unsaved edits; a load
    // here would overwrite them.
    if (m_state->account)
        view->setValue(AsyncValue<BankAccount>::data(*m_state->account));
    else
        refresh();
}

void BankAccountFormPage::refresh()
{
    auto *view = static_cast<AsyncValueView<BankAccount> *>(m_view);
    view->setValue(AsyncValue<BankAccount>::loading());
    // The lambda captures nothing: page and id are parameters, which are copied into the
    // coroutine, whereas captures would be gone with the temporary lambda after the first
    // suspension.
    [](QPointer<BankAccountFormPage> page, std::optional<qint64> id) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<BankAccount>> load = loadBankAccountForForm(id);
        const ApiResult<BankAccount> loaded = co_await load;
        // The page may have been closed during the load; the QPointer is then null and the result
        // is dropped.
        if (!page)
            co_return;
        auto *view = static_cast<AsyncValueView<BankAccount> *>(page->m_view);
        // A reply without an error but without a record counts as a failure too, since the body
        // needs an account to show.
        if (!apiResultHasNoError(loaded) || !loaded.data()) {
            view->setValue(AsyncValue<BankAccount>::error(errorMessageOf(loaded)));
            co_return;
        }
        // Set before setValue because buildBody reads it. The typed texts are left alone, so an
        // unsaved name or note survives a refresh, while bank, date and first balance return to
        // the loaded values.
        page->m_state->account = *loaded.data();
        view->setValue(AsyncValue<BankAccount>::data(*loaded.data()));
    }(QPointer<BankAccountFormPage>(this), m_state->id);
}

QWidget *BankAccountFormPage::buildBody(const BankAccount &account, QWidget *parent)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    // The Kurdish edition writes the caption in lower case.
    QLabel *caption = plainLabel(Tr {u"bank"_s, u"بانک"_s, u"Bank"_s}, row);
    // At the start of the line in either direction, whatever the script of the word.
    caption->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                          | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(caption);
    m_bank = new QPushButton(row);
    m_bank->setObjectName(u"bankSelector"_s);
    connect(m_bank, &QPushButton::clicked, this, [this] { chooseBank(); });
    column->addWidget(m_bank);

    // Typed texts win over the account's, so rebuilding the body does not lose what the user
    // wrote.
    MoneyRecordView shown {account.id, account.date,
                           m_state->typed.value(u"name"_s, account.name),
                           m_state->typed.value(u"description"_s, account.description),
                           account.firstTransaction, account.account};
    QWidget *form = buildForm(shown, row);
    form->setParent(parent);
    showBank();
    return form;
}

// Reads the state, not the button, so it has to be called after each change of the bank. A bankRef
// of 0 means that no bank is chosen.
void BankAccountFormPage::showBank()
{
    const bool chosen = m_state->account && m_state->account->bankRef != 0;
    m_bank->setText(chosen && !m_state->account->bankName.isEmpty() ? m_state->account->bankName
                                                                     : u"Select Bank"_s);
    // Highlighted once a bank is chosen.
    m_bank->setStyleSheet(
        chosen ? u"QPushButton{background:palette(highlight);color:palette(highlighted-text);}"_s
               : QString());
}

QCoro::Task<void> BankAccountFormPage::chooseBank()
{
    if (!m_pickBank || !m_state->account)
        co_return;
    QPointer<BankAccountFormPage> self(this);
    QCoro::Task<std::optional<Bank>> pick = m_pickBank(this);
    const std::optional<Bank> bank = co_await pick;
    // The page may be gone after the wait, the picker may have been closed without a choice, and
    // an id of 0 or less is no real bank. In these cases the earlier choice stays.
    if (!self || !bank || bank->id <= 0)
        co_return;
    m_state->setBank(*bank);
    showBank();
}

void BankAccountFormPage::keepTyped(const QString &key, const QString &text)
{
    // Stored untrimmed and even when blank, so that an emptied field overrides the loaded text on
    // save.
    m_state->typed.insert(key, text);
    // The name message goes away as soon as the name holds more than spaces; typing in the note
    // does not touch it.
    if (key == u"name"_s && !text.trimmed().isEmpty())
        nameMessage()->hide();
}

void BankAccountFormPage::dateChosen(const DateTime &date)
{
    m_state->setDate(date);
}

void BankAccountFormPage::firstBalanceChanged(double creditor, double debtor)
{
    m_state->setFirstBalance(creditor, debtor);
}

bool BankAccountFormPage::mayDelete() const
{
    // A new account has id 0, so there is nothing to delete until it has been saved.
    return m_state->account && m_state->account->id != 0
        && mayAct(scope(), TransType::BankAccounts, Act::Delete);
}

void BankAccountFormPage::openTurnover()
{
    showAccountTurnover(scope(), router(), m_state->account ? m_state->account->account.id : 0,
                        true);
}

// Needs an account in the state, which it dereferences unchecked; save calls it right after
// takeStored. The number and the balances are refreshed here because the stored record may differ
// from what was sent.
void BankAccountFormPage::showStored()
{
    const BankAccount &account = *m_state->account;
    idField()->setText(toLocalDigits(currentProfile(), QString::number(account.id)));
    const BalanceShown first = firstBalanceShown(account.firstTransaction);
    firstBalanceField()->setValues(first.amount, first.side);
    const BalanceShown present = presentStateShown(account.account);
    lastSituationField()->setValues(present.amount, present.side);
    showBank();
}

QCoro::Task<void> BankAccountFormPage::save()
{
    // m_writing turns away a second save while a write is running, which could otherwise create a
    // new account twice.
    if (!m_state->account || m_writing || !checkName())
        co_return;
    // Without a bank the picker opens and nothing is sent; the next Save sends.
    if (m_state->account->bankRef == 0) {
        QCoro::Task<void> choice = chooseBank();
        co_await choice;
        co_return;
    }
    ProviderContainer *s = &scope();
    QCoro::Task<void> saving = runSave<BankAccount>(
        TransType::BankAccounts, m_state->accountToSave(),
        [s](BankAccount account) { return saveBankAccountRecord(*s, account); },
        [this](const BankAccount &stored) {
            // The state is updated first, since showStored reads the fields' values from it.
            m_state->takeStored(stored);
            showStored();
        });
    co_await saving;
}

QCoro::Task<void> BankAccountFormPage::remove()
{
    if (!m_state->account)
        co_return;
    // The removal takes the account from the state without the typed name and note, which do not
    // matter for a delete.
    ProviderContainer *s = &scope();
    QCoro::Task<void> removing = runRemoval<BankAccount>(
        *m_state->account,
        [s](BankAccount account) { return removeBankAccountRecord(*s, account); });
    co_await removing;
}

} // namespace kv
