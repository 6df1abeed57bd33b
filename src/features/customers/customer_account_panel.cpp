/*
 * Shows a customer's balances as one card per account and, for administrators, a form for the
 * opening balance document. The status panel draws what the account list provider holds and draws
 * again when it changes. The form loads one document, edits it in memory row by row and sends it
 * whole on save. CustomerAccountPanel joins the two: a successful save makes the status panel ask
 * for the accounts again. Loading and saving are coroutines, and each checks after its wait that
 * the form still exists.
 */
#include "features/customers/customer_account_panel.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/customers/customer_rules.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/shared_providers.h"
#include "models/market.h"
#include "platform/state/provider_container.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Accounts with ids from 110300001 to 110399998, both ends included, go last and are marked true;
// inside each group the incoming order stays. Ids 110300005, 500, 110300002 come out as 500,
// 110300005, 110300002.
QList<std::pair<Account, bool>> customerStatusOrder(const QList<Account> &accounts)
{
    QList<std::pair<Account, bool>> others, own;
    for (const Account &a : accounts) {
        const bool mine = a.id >= 110300001 && a.id <= 110399998;
        (mine ? own : others).append({a, mine});
    }
    return others + own;
}

CustomerStatusPanel::CustomerStatusPanel(const PageContext &context, QWidget *parent)
    : QFrame(parent)
    , m_context(context)
{
    setObjectName(u"customerStatusPanel"_s);
    setFrameShape(QFrame::StyledPanel);
    setMaximumWidth(400);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(Tr {u"کۆتا حێساب"_s, u"حساب فعلی"_s, u"customer status"_s}, this);
    QFont f = header->font();
    f.setWeight(QFont::DemiBold);
    header->setFont(f);
    layout->addWidget(header);
    m_list = new QVBoxLayout;
    layout->addLayout(m_list);
    // The lambda serves later changes only, so the value returned now is drawn by hand below. An
    // answer that failed or has no data empties the panel.
    const ApiResult<QList<Account>> now = context.scope->watch(
        accountListNotifierProvider, this,
        [this](const ApiResult<QList<Account>> &next) {
            show(isSuccess(next) ? next.data().value_or(QList<Account>()) : QList<Account>());
        });
    show(isSuccess(now) ? now.data().value_or(QList<Account>()) : QList<Account>());
    // A journal document saved anywhere may have moved these balances.
    const std::shared_ptr<DocFormProviders> documents
        = context.scope->read(docFormProvidersProvider);
    // Any change of that result counts, whichever customer's document it was.
    connect(&documents->result(), &NotifierBase::changed, this, [this] { reload(); });
}

// The panel keeps no customer of its own, so the party is taken from the refID of the first
// account held. With no accounts held there is nothing to ask by and no request is made. Nothing
// is redrawn here; that waits for the watched provider to change.
void CustomerStatusPanel::reload()
{
    ProviderContainer *scope = m_context.scope;
    const ApiResult<QList<Account>> held = scope->read(accountListNotifierProvider);
    const QList<Account> accounts
        = isSuccess(held) ? held.data().value_or(QList<Account>()) : QList<Account>();
    if (accounts.isEmpty())
        return;
    AccountListFilter filter;
    applyAccountFilterType(filter, accounts.first().refID);
    loadAccountList(*scope, filter);
}

void CustomerStatusPanel::show(const QList<Account> &accounts)
{
    // Deleting a card also takes it out of the layout. The list is cleared with it, or
    // cardCurrencies() would read freed cards.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const auto &[account, own] : customerStatusOrder(accounts)) {
        auto *card = new QFrame(this);
        card->setObjectName(own ? u"customerOwnAccount"_s : u"customerOtherAccount"_s);
        card->setFrameShape(QFrame::StyledPanel);
        // Without this a child frame does not paint its Window colour, and the shade set below
        // would not show.
        card->setAutoFillBackground(true);
        QPalette p = card->palette();
        p.setColor(QPalette::Window, own ? p.color(QPalette::AlternateBase).darker(110)
                                         : p.color(QPalette::AlternateBase));
        card->setPalette(p);
        auto *grid = new QGridLayout(card);
        const QString currency = currencyTable().nameOf(account.currencyRef);
        // An account whose currency has no name in the table still gets its card.
        auto *name = new QLabel(currency.isEmpty() ? u"Unknown"_s : currency, card);
        name->setObjectName(u"currencyName"_s);
        grid->addWidget(name, 0, 0, 1, 2);
        grid->addWidget(new QLabel(Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}, card), 1, 0);
        grid->addWidget(new QLabel(Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}, card), 1, 1);
        auto *creditor = new QLabel(toLocalDigits(currentProfile(), formatAmount(account.creditor)), card);
        auto *debtor = new QLabel(toLocalDigits(currentProfile(), formatAmount(account.debtor)), card);
        creditor->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        debtor->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        creditor->setObjectName(u"creditorAmount"_s);
        debtor->setObjectName(u"debtorAmount"_s);
        grid->addWidget(creditor, 2, 0);
        grid->addWidget(debtor, 2, 1);
        m_list->addWidget(card);
        m_cards << card;
    }
}

// Reads the names back from the labels in display order, so own accounts come last and a nameless
// currency reads "Unknown". It relies on show() giving every card a label with this object name.
QStringList CustomerStatusPanel::cardCurrencies() const
{
    QStringList names;
    for (QFrame *card : m_cards)
        names << card->findChild<QLabel *>(u"currencyName"_s)->text();
    return names;
}

// idle breaks out of the switch instead of returning, so the plain "Save" text also covers a value
// outside the enum.
Tr saveStatusText(SaveStatus status)
{
    switch (status) {
    case SaveStatus::loading:
        return Tr {u"تکایە چاوەڕوان بن..."_s, u"صبور باشید..."_s, u"Plase wait..."_s};
    case SaveStatus::fail:
        return Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s};
    case SaveStatus::success:
        return Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s};
    case SaveStatus::idle:
        break;
    }
    return Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s};
}

// Makes one row per currency. The row number is the shared index into m_currencies, m_sides and
// m_amounts and is captured by the handlers, so the three lists must keep the same length and
// order.
FirstBalanceForm::FirstBalanceForm(const PageContext &context, Customer customer, QWidget *parent)
    : QFrame(parent)
    , m_context(context)
    , m_customer(std::move(customer))
    , m_currencies(currencyTable().list())
{
    setObjectName(u"firstBalanceForm"_s);
    setFrameShape(QFrame::StyledPanel);
    setMaximumWidth(400);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(
        Tr {u"بونی دەسپێک"_s, u"اولیه حساب"_s, u"Customer Account First Balance"_s}, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto *rows = new QGridLayout;
    for (int i = 0; i < m_currencies.size(); ++i) {
        auto *name = new QLabel(m_currencies.at(i).name, this);
        auto *side = new QComboBox(this);
        side->setObjectName(QString::number(i) + u"_side"_s);
        // The side travels as item data, so the handler and showRows() go by value and the order
        // of the items is free to change.
        side->addItem(balanceClassText(BalanceClass::untold), int(BalanceSide::none));
        side->addItem(balanceClassText(BalanceClass::creditor), int(BalanceSide::creditor));
        side->addItem(balanceClassText(BalanceClass::debtor), int(BalanceSide::debtor));
        auto *amount = new QLineEdit(this);
        amount->setObjectName(QString::number(i) + u"_amount"_s);
        amount->setPlaceholderText(toLocalDigits(currentProfile(), u"0.00"_s));
        amount->setAlignment(Qt::AlignCenter);
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        rows->addWidget(name, i, 0);
        rows->addWidget(side, i, 1);
        rows->addWidget(amount, i, 2);
        rows->setColumnStretch(1, 2);
        rows->setColumnStretch(2, 3);
        // activated comes from the user's choice only, not from setCurrentIndex(), so showRows()
        // can set the box without ending up here again.
        connect(side, &QComboBox::activated, this, [this, i](int index) {
            const BalanceSide chosen = BalanceSide(m_sides.at(i)->itemData(index).toInt());
            // The amount comes from the document, not from the field: with 500 held as creditor,
            // choosing debtor passes 500 on with the new side.
            const double shown = firstBalanceSideOf(m_document, m_currencies.at(i).id).second;
            chooseFirstBalanceSide(m_document, m_currencies.at(i).id, chosen, shown);
            showRows();
        });
        // The amount is taken on Return or on leaving the field, not at each keystroke, so a
        // half-typed number raises no message.
        connect(amount, &QLineEdit::editingFinished, this, [this, i] { takeAmount(i); });
        m_sides << side;
        m_amounts << amount;
    }
    layout->addLayout(rows);
    m_message = new QLabel(this);
    m_message->setObjectName(u"firstBalanceMessage"_s);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"firstBalanceSave"_s);
    m_save->setMinimumHeight(56);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    layout->addWidget(m_save);
    m_backToIdle = new QTimer(this);
    m_backToIdle->setSingleShot(true);
    m_backToIdle->setInterval(2000);
    connect(m_backToIdle, &QTimer::timeout, this, [this] { setStatus(SaveStatus::idle); });
    setStatus(SaveStatus::idle);
    showRows();
    // Has to come last: the coroutine runs at once up to its first wait and may already write to
    // the message label. The returned task is dropped and the loading goes on without it.
    startFirstBalanceForm();
}

// isVisible() asks for the parents too, so the text is also empty while the form itself is not on
// screen.
QString FirstBalanceForm::messageText() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

void FirstBalanceForm::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

// The save button's text and enabled state are set nowhere else. Since m_loaded takes part, this
// must be called again after that flag changes.
void FirstBalanceForm::setStatus(SaveStatus status)
{
    m_status = status;
    m_save->setText(saveStatusText(status));
    m_save->setEnabled(m_loaded && status != SaveStatus::loading);
}

// Fetches the document the customer's docID points to. Every early way out leaves m_loaded false,
// so saving stays off and an empty document can't be sent.
QCoro::Task<void> FirstBalanceForm::startFirstBalanceForm()
{
    QPointer<FirstBalanceForm> self(this);
    const qint64 docId = m_customer.docID;
    if (docId <= 0) {
        showMessage(Tr {u"ئەم کڕیارە بەڵگەی بونی دەسپێکی نییە"_s,
                        u"این مشتری سند افتتاحیه ندارد"_s,
                        u"This customer has no opening balance document"_s});
        co_return;
    }
    // The coroutine's own shared pointer keeps the repository alive through the wait, even if the
    // form goes away.
    const std::shared_ptr<const DocRepository> documents
        = m_context.scope->read(featureServicesProvider).documents;
    if (!documents)
        co_return;
    const ApiResult<Doc> answer = co_await documents->get(docId);
    // The form may have been destroyed during the wait; from here on members are touched, so this
    // check must come first.
    if (!self)
        co_return;
    // Only the customer's own document is taken.
    if (!isSuccess(answer) || !answer.data() || answer.data()->id != docId) {
        // A success without data or with another id reads as nothing found; only a failed call
        // shows its own error.
        showMessage(isSuccess(answer) ? QString(Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s,
                                                   u"No items Found!"_s})
                                    : errorMessageOf(answer));
        co_return;
    }
    m_document = *answer.data();
    // Must be set before setStatus(), which reads it to enable the button.
    m_loaded = true;
    showMessage({});
    setStatus(SaveStatus::idle);
    showRows();
    Q_EMIT documentShown();
}

// Draws every row from m_document and changes nothing in it. The field with the focus keeps its
// text, so a redraw does not overwrite what is being typed. An amount of 0 shows as an empty field
// with its placeholder, and a row without a side can't take an amount.
void FirstBalanceForm::showRows()
{
    for (int i = 0; i < m_currencies.size(); ++i) {
        const auto [side, amount] = firstBalanceSideOf(m_document, m_currencies.at(i).id);
        m_sides.at(i)->setCurrentIndex(m_sides.at(i)->findData(int(side)));
        QLineEdit *field = m_amounts.at(i);
        if (!field->hasFocus())
            field->setText(amount > 0 ? toLocalDigits(currentProfile(), formatNumberInFull(amount)) : QString());
        field->setEnabled(side != BalanceSide::none);
        const QString tint = side == BalanceSide::creditor ? u"#e6f4ea"_s
            : side == BalanceSide::debtor                  ? u"#fce8e6"_s
                                                           : QString();
        // The text is fixed to black along with the tint, as a dark palette's light text would be
        // hard to read on these pale grounds.
        field->setStyleSheet(tint.isEmpty() ? QString()
                                            : u"QLineEdit { background: %1; color: black; }"_s.arg(tint));
    }
}

// Moves the row's typed text into the document and returns whether it was accepted. save() uses
// the result to stop.
bool FirstBalanceForm::takeAmount(int row)
{
    QLineEdit *field = m_amounts.at(row);
    if (!takeFirstBalanceAmount(m_document, m_currencies.at(row).id, field->text())) {
        // The typed text stays for the user to mend.
        showMessage(Tr {u"تکایە ژمارەیەک بنووسە"_s, u"لطفا یک عدد وارد کنید"_s,
                        u"Please enter one number"_s});
        return false;
    }
    showMessage({});
    const double amount = firstBalanceSideOf(m_document, m_currencies.at(row).id).second;
    // Written here directly because showRows() skips the field with the focus, which is the case
    // when Return ended the typing.
    field->setText(amount > 0 ? toLocalDigits(currentProfile(), formatNumberInFull(amount)) : QString());
    showRows();
    return true;
}

// Sends the whole document, not only the changed rows. It does nothing before the document has
// loaded or while the status is loading.
QCoro::Task<void> FirstBalanceForm::save()
{
    if (!m_loaded || m_status == SaveStatus::loading)
        co_return;
    // The amount being typed counts first; a bad one stops the save.
    for (int i = 0; i < m_amounts.size(); ++i) {
        // Disabled fields are rows without a side and are passed over. If row 2 is bad, rows 0 and
        // 1 are already in the document, but nothing is sent.
        if (m_amounts.at(i)->isEnabled() && !takeAmount(i))
            co_return;
    }
    QPointer<FirstBalanceForm> self(this);
    const std::shared_ptr<const DocRepository> documents
        = m_context.scope->read(featureServicesProvider).documents;
    if (!documents)
        co_return;
    setStatus(SaveStatus::loading);
    ApiResult<Doc> answer = co_await documents->update(m_document);
    if (!self)
        co_return;
    answer.actionType = ActionType::UPDATE;
    const bool ok = isSuccess(answer);
    if (ok) {
        // The returned copy replaces the edited one only when its id matches; a success without
        // such a copy keeps the document as it was sent.
        if (answer.data() && answer.data()->id == m_document.id)
            m_document = *answer.data();
        showMessage({});
        setStatus(SaveStatus::success);
        m_backToIdle->start();
    } else {
        // The edits stay; the reason is shown.
        showMessage(errorMessageOf(answer));
        setStatus(SaveStatus::fail);
    }
    showRows();
    // Sent once an answer has come, good or bad. The early exits above send nothing, so a listener
    // must not count on one signal per click.
    Q_EMIT saveFinished(ok);
}

// Without administrator rights there is no opening balance form, hence the check before connecting
// to it. With loadAccounts false the panel shows what the provider already holds and starts no
// loading itself.
CustomerAccountPanel::CustomerAccountPanel(const PageContext &context, const Customer &customer,
                                           bool administrator, QWidget *parent,
                                           bool loadAccounts)
    : QWidget(parent)
{
    setObjectName(u"customerAccountPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (administrator) {
        m_firstBalance = new FirstBalanceForm(context, customer, this);
        layout->addWidget(m_firstBalance);
    }
    m_status = new CustomerStatusPanel(context, this);
    layout->addWidget(m_status);
    // The opening balance is a journal document of its own.
    if (m_firstBalance)
        connect(m_firstBalance, &FirstBalanceForm::saveFinished, m_status, [this](bool ok) {
            // A failed save changed no balances, so the cards are left as they are.
            if (ok)
                m_status->reload();
        });
    layout->addStretch();
    // Loading starts after the status panel exists, so its watch is in place when the accounts
    // arrive. The load takes no id and works on the selected customer; without the comparison the
    // cards could fill with someone else's accounts.
    ProviderContainer *scope = context.scope;
    // The selected customer is the one the form shows; its accounts fill the status panel.
    if (loadAccounts && scope->read(selectedCustomerProvider).id == customer.id)
        loadSelectedCustomerAccounts(*scope);
}

} // namespace kv
