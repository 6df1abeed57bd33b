/*
 * Shows one received cheque as an editable form and loads, starts, copies, saves and deletes it.
 * m_state->cheque is the working copy: show() puts a cheque there and hands it to the view, whose
 * builder makes the form from it, and edits flow back into it, some at once and the rest through
 * collect(). m_state->recorded holds the state the cheque came with, whatever has been chosen on
 * screen since. Methods that bring in another cheque therefore set the id and recorded first and
 * call show() last. Dialogs and requests are coroutines, and after each wait they check that the
 * page still exists.
 */
#include "features/cheques/cheque_rec_page.h"

#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/cheques/cheque_form_parts.h"
#include "features/cheques/cheque_handoff.h"
#include "features/cheques/cheque_providers.h"
#include "features/cheques/cheque_states.h"
#include "features/finance/accounts/account_picker.h"
#include "features/finance/documents/doc_form.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "features/shared_providers.h"
#include "widgets/amount_field.h"
#include "widgets/choice_dialog.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

using S = LastactCheqeType;

// Defined here, where account_picker.h is included, because destroying the owned picker needs its
// complete type.
ChequeRecFormState::~ChequeRecFormState() = default;

ChequeRecPage::ChequeRecPage(const PageContext &context, std::optional<qint64> id, QWidget *parent)
    : FeaturePage(context, u"ChequeRecPage"_s,
                  Tr {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s}, parent)
    , m_state(&pageState<ChequeRecFormState>(u"chequeRecForm"_s, context, this, [id] {
        // The picker keeps the address of the filter beside it, so the state is made on the heap
        // and must not be copied or moved to another place afterwards.
        auto made = std::make_unique<ChequeRecFormState>();
        made->id = id;
        made->picker = std::make_unique<AccountPickerNotifier>(&made->filter);
        return made;
    }))
{
    // The dialogs are reached through these three callables, so the methods below depend only on
    // their answers: a chosen record or nullopt, and yes or no.
    m_pickCustomer = programChequeCustomerPicker(&scope());
    m_confirmDelete = [this] { return confirmChequeDelete(this); };
    m_pickAccount = programChequeAccountPicker();
    // The builder ignores the view's value and reads m_state->cheque, so that must hold a cheque
    // before the view is given data.
    auto *view = loadView<ChequeRec>(
        [this](const ChequeRec &, QWidget *parent) { return buildBody(*m_state->cheque, parent); });
    m_view = view;
    setBody(view);
    // A page state that already holds a cheque is shown as it stands, without asking the server,
    // which keeps what was entered before.
    if (m_state->cheque)
        view->setValue(AsyncValue<ChequeRec>::data(*m_state->cheque));
    else
        refresh();
}

// Without an id there is nothing to fetch, so the form starts on a blank cheque.
void ChequeRecPage::refresh()
{
    if (!m_state->id) {
        startNew();
        return;
    }
    load(*m_state->id);
}

// Opens cheques that other screens hand over by id, taking only those of the received kind. The
// connection serves later ones, and the direct call at the end picks up an id that was already
// waiting when the page began to listen.
void ChequeRecPage::followHandedCheques()
{
    auto *handoff = scope().notifier(chequeHandoffProvider);
    const auto takeOne = [this, handoff] {
        if (const std::optional<qint64> id = handoff->take(TransType::ChequeRec))
            load(*id);
    };
    connect(handoff, &NotifierBase::changed, this, takeOne);
    takeOne();
}

void ChequeRecPage::startNew()
{
    m_state->id.reset();
    // Set before show(), since buildBody() fills the list of states from recorded.
    m_state->recorded = S::Rec7Rec;
    show(initChequeRec());
    // Told as NEW, which the form itself keeps silent.
    startChequeRec(&scope(), std::nullopt);
}

// Puts a given cheque on the form without a request. An id of 0 becomes nullopt, so a later
// refresh() starts a new cheque instead of loading number 0.
void ChequeRecPage::showCheque(const ChequeRec &cheque)
{
    m_state->id = cheque.id > 0 ? std::optional<qint64>(cheque.id) : std::nullopt;
    m_state->recorded = cheque.lastActRef;
    show(cheque);
}

// Leaves id and recorded alone, which lets chooseState() redraw the form without losing the
// recorded state.
void ChequeRecPage::show(const ChequeRec &cheque)
{
    // Stored before the view gets its value, because the builder reads the cheque from here.
    m_state->cheque = cheque;
    // Kept in plain digits, such as "125", although the id field shows them in the digits of the
    // language; openById() passes it on with the typed text.
    m_lastId = cheque.id > 0 ? QString::number(cheque.id) : QString();
    static_cast<AsyncValueView<ChequeRec> *>(m_view)->setValue(AsyncValue<ChequeRec>::data(cheque));
}

// Checks the read right first, then fetches in a coroutine of its own, so the caller goes on at
// once.
void ChequeRecPage::load(qint64 id)
{
    if (!mayAct(scope(), TransType::ChequeRec, Act::Read)) {
        showMessage(chequeAccessDeniedText());
        return;
    }
    ++m_loads;
    auto *view = static_cast<AsyncValueView<ChequeRec> *>(m_view);
    // A first load shows its progress and error with Retry; a later one keeps the shown cheque.
    const bool first = !m_state->cheque;
    if (first)
        view->setValue(AsyncValue<ChequeRec>::loading());
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<ChequeRecPage> page, qint64 id, bool first) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<ChequeRec>> call = loadChequeRec(&page->scope(), id);
        const ApiResult<ChequeRec> loaded = co_await call;
        if (!page)
            co_return;
        // A success without data is treated as a failure, because the cheque is dereferenced
        // below.
        if (!apiResultHasNoError(loaded) || !loaded.data()) {
            if (first)
                static_cast<AsyncValueView<ChequeRec> *>(page->m_view)
                    ->setValue(AsyncValue<ChequeRec>::error(errorMessageOf(loaded)));
            else
                openErrorMessageDialog(page, errorMessageOf(loaded));
            co_return;
        }
        page->m_state->id = loaded.data()->id;
        page->m_state->recorded = loaded.data()->lastActRef;
        page->show(*loaded.data());
    }(QPointer<ChequeRecPage>(this), id, first);
}

// Runs when editing of the id field ends, by Enter or by loss of focus. chequeIdToOpen() gets the
// typed text and the shown id and decides whether there is anything to open.
void ChequeRecPage::openById(const QString &typed)
{
    const std::optional<qint64> id = chequeIdToOpen(typed, m_lastId);
    if (!id)
        return;
    // Keeps the typed texts in the working copy before the request. A refused account number does
    // not stop the opening, as the result is not looked at.
    collect();
    load(*id);
}

// Finds a text field of the present form by its object name. Unknown names give nullptr, and
// collect() uses the result unchecked, so the names there must match the table in buildBody().
QLineEdit *ChequeRecPage::field(const QString &name) const
{
    for (QLineEdit *e : m_texts)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

// Makes the whole form from c. Amount and dates write to the working copy when they are committed,
// and the pickers when something is chosen. The text fields, the description and the registration
// status wait for collect(), so any step that rebuilds the form has to collect first or their text
// is lost.
QWidget *ChequeRecPage::buildBody(const ChequeRec &c, QWidget *parent)
{
    const bool full = mayAct(scope(), TransType::ChequeRec, Act::FULL);
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    scroll->setWidget(holder);
    auto *centre = new QHBoxLayout(holder);
    auto *card = new QFrame(holder);
    card->setObjectName(u"chequeRecCard"_s);
    card->setMaximumWidth(450);
    // As wide as the column allows, up to its most.
    centre->addStretch(1);
    // The stretch of 100 against 1 on each side gives the card nearly all the width until it
    // reaches its maximum. In 1000 pixels it stops at 450 and the sides share the rest.
    centre->addWidget(card, 100, Qt::AlignTop);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(card);

    const auto caption = [card, column](const QString &text, QWidget *buddy) {
        auto *label = plainLabel(text, card);
        label->setBuddy(buddy);
        column->addWidget(label);
        column->addWidget(buddy);
    };

    m_id = new QLineEdit(c.id > 0 ? toLocalDigits(currentProfile(), QString::number(c.id))
                                  : QString(),
                         card);
    m_id->setObjectName(u"searchid"_s);
    // Latin, Persian and Arabic digits are accepted, and so is an empty field, which therefore
    // also reaches openById().
    m_id->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9۰-۹٠-٩]*"_s), m_id));
    caption(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, m_id);
    connect(m_id, &QLineEdit::editingFinished, this, [this] { openById(m_id->text()); });

    m_customer = new IconTextTile(namedIcon(u"user-identity"_s), chequeCustomerLine(c.customerRef, c.customername));
    m_customer->setObjectName(u"customer"_s);
    m_customer->setParent(card);
    m_customer->setVisible(full);
    // The customer can be changed by tapping only while the cheque is unsaved; a stored one keeps
    // the customer it has.
    m_customer->setEnabled(c.id <= 0);
    connect(m_customer, &IconTextTile::tapped, this, [this] { chooseCustomer(); });
    column->addWidget(m_customer);

    m_amount = new AmountField(card);
    m_amount->setName(u"amount"_s);
    m_amount->setLabel(chequeAmountText());
    m_amount->setValue(c.amount);
    // The amount is open only in the state Rec7Rec. In any later state it can be read but not
    // typed over.
    m_amount->setReadOnly(c.lastActRef != S::Rec7Rec);
    // Connected after setValue(), so filling the field does not call the handler. It looks the
    // cheque up when called, because the working copy may have been replaced by then.
    connect(m_amount, &AmountField::valueCommitted, this, [this](double v) {
        if (m_state->cheque)
            m_state->cheque->amount = v;
    });
    column->addWidget(m_amount);

    // The pointers belong to the previous form; left in the list, they would be found first by
    // field().
    m_texts.clear();
    const ChequeTextSpec texts[] = {
        {u"bankName", {u"ناوی بانک"_s, u"نام بانک"_s, u"bankName"_s}},
        {u"toPerson", {u"پارەدان بۆ"_s, u"دروجه"_s, u"toPerson"_s}},
        {u"accountNumber", {u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s}},
        {u"accountOwner", {u"خاوەنی ئەکاونت"_s, u"صاحب حساب"_s, u"accountOwner"_s}},
        {u"serial", {u"ژمارهی ناسنامه"_s, u"سریال"_s, u"serial"_s}},
        {u"sayadNo", {u"sayadNo"_s, u"شناسه صیاد"_s, u"sayadNo"_s}},
    };
    // Must stay in the order of the table above, as both are read with the same index; a new field
    // needs an entry in each and a higher loop limit.
    const QStringList values {c.bankName, c.toPerson, c.accountNumber, c.accountOwner, c.serial,
                              c.sayadNo};
    for (int i = 0; i < 6; ++i) {
        auto *edit = new QLineEdit(values[i], card);
        // This name is the key by which field() and collect() find the edit again.
        edit->setObjectName(QString::fromUtf16(texts[i].name));
        m_texts << edit;
        caption(texts[i].label, edit);
        if (edit->objectName() == u"accountNumber"_s) {
            // Digits and dashes as typed: an account number is no amount.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(u"[-0-9۰-۹٠-٩]*"_s), edit));
            edit->setLayoutDirection(Qt::LeftToRight);
            // The bank follows the number's first digits while they are typed.
            connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
                QLineEdit *bank = field(u"bankName"_s);
                if (const std::optional<QString> found = detectCardBank(text);
                    found && bank && bank->text() != *found)
                    bank->setText(*found);
            });
        }
        if (edit->objectName() == u"serial"_s) {
            m_systemState = new QComboBox(card);
            m_systemState->setObjectName(u"systemState"_s);
            // The item text itself is what the cheque stores, so these two are not translated with
            // the language.
            m_systemState->addItems({u"ثبت شده"_s, u"ثبت نشده"_s});
            // A text that matches neither item gives -1 and leaves nothing selected; collect()
            // then writes an empty string.
            m_systemState->setCurrentIndex(m_systemState->findText(c.systemState));
            caption(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}, m_systemState);
        }
    }

    m_exportDate = new MaskedDateField(card);
    m_exportDate->setName(u"exportDate"_s);
    m_exportDate->setValue(c.exportDate);
    caption(Tr {u"بەرواری هەناردەکردن"_s, u"تاریخ صدور چک"_s, u"exportDate"_s}, m_exportDate);
    m_expireyDate = new MaskedDateField(card);
    m_expireyDate->setName(u"expireyDate"_s);
    m_expireyDate->setValue(c.expireyDate);
    caption(Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s}, m_expireyDate);

    m_lastAct = new QComboBox(card);
    // The choices follow from the recorded state, not from the one now selected. After a choice
    // that is not saved yet, the list is still that of the recorded state, so the user can pick
    // differently.
    m_lastAct->setObjectName(u"lastActRef"_s);
    for (S s : receivedChequeNextStates(m_state->recorded))
        m_lastAct->addItem(chequeStateLabel(s), int(s));
    // The state is looked up by its number, since the labels change with the language.
    m_lastAct->setCurrentIndex(m_lastAct->findData(int(c.lastActRef)));
    // A cheque gets a further state only once it is stored.
    m_lastAct->setEnabled(c.id > 0);
    caption(Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s}, m_lastAct);
    // activated reports a choice by the user and not setCurrentIndex(), so rebuilding the form
    // does not start another choice.
    connect(m_lastAct, &QComboBox::activated, this, [this](int index) {
        chooseState(S(m_lastAct->itemData(index).toInt()));
    });

    m_cashbox = new IconTextTile(namedIcon(u"wallet-open"_s),
                                 chequeSideLine(chequeCashboxText(), c.cashboxName));
    m_cashbox->setObjectName(u"cashbox"_s);
    m_cashbox->setParent(card);
    // This tile and the next two hold the other side of the last act. Which one is visible depends
    // on the selected state: cash box for Cashed8Rec, bank account for Recovered14Rec, person for
    // the two surrender states. Without the FULL right none of them appears.
    m_cashbox->setVisible(full && c.lastActRef == S::Cashed8Rec);
    connect(m_cashbox, &IconTextTile::tapped, this, [this] { chooseCashbox(); });
    column->addWidget(m_cashbox);
    m_bankAccount = new IconTextTile(namedIcon(u"bank"_s),
                                     chequeSideLine(chequeBankAccountText(), c.bankAccountName));
    m_bankAccount->setObjectName(u"bankAccount"_s);
    m_bankAccount->setParent(card);
    m_bankAccount->setVisible(full && c.lastActRef == S::Recovered14Rec);
    connect(m_bankAccount, &IconTextTile::tapped, this, [this] { chooseBankAccount(); });
    column->addWidget(m_bankAccount);
    m_person = new IconTextTile(namedIcon(u"user-identity"_s),
                                chequeSideLine(chequeCustomerText(), c.personName));
    m_person->setObjectName(u"person"_s);
    m_person->setParent(card);
    m_person->setVisible(full
                         && (c.lastActRef == S::SurrenderToBuyer11Rec
                             || c.lastActRef == S::SurrenderToSeller12Rec));
    connect(m_person, &IconTextTile::tapped, this, [this] { choosePerson(); });
    column->addWidget(m_person);

    m_dateLastAct = new MaskedDateField(card);
    m_dateLastAct->setName(u"dateLastAct"_s);
    // A cheque without this date shows the present moment. The handlers are connected further
    // down, so filling the field does not write to the cheque.
    m_dateLastAct->setValue(c.dateLastAct ? *c.dateLastAct : DateTime::currentDateTime());
    caption(Tr {u"بەرواری دوایین ستاتۆس"_s, u"تاریخ اخرین وضعیت"_s, u"date of the last status"_s}, m_dateLastAct);
    // chequeDateRule() gets the old and the new date and decides which one holds. With false as
    // its last argument the result is dereferenced at once, so it has to contain a date; with
    // true, for the date of the last act, an empty result is stored as such.
    connect(m_exportDate, &MaskedDateField::valueCommitted, this, [this](DateTime d) {
        if (m_state->cheque)
            m_state->cheque->exportDate = *chequeDateRule(m_state->cheque->exportDate, d, false);
    });
    connect(m_expireyDate, &MaskedDateField::valueCommitted, this, [this](DateTime d) {
        if (m_state->cheque)
            m_state->cheque->expireyDate = *chequeDateRule(m_state->cheque->expireyDate, d, false);
    });
    connect(m_dateLastAct, &MaskedDateField::valueCommitted, this, [this](DateTime d) {
        if (m_state->cheque)
            m_state->cheque->dateLastAct = chequeDateRule(m_state->cheque->dateLastAct, d, true);
    });

    m_description = new QPlainTextEdit(c.description, card);
    m_description->setObjectName(u"description"_s);
    // Room for six lines plus 12 pixels for the frame and margins: at a line spacing of 17 that is
    // 6 * 17 + 12 = 114.
    m_description->setFixedHeight(6 * m_description->fontMetrics().lineSpacing() + 12);
    caption(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, m_description);

    m_message = plainLabel(card);
    m_message->setObjectName(u"message"_s);
    m_message->setProperty("kvRole", u"error"_s);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);

    auto *bottom = new QHBoxLayout;
    m_save = new QPushButton(namedIcon(u"document-save"_s), Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s},
                             card);
    m_save->setObjectName(u"save"_s);
    // The returned task is dropped on purpose: a QCoro task has already started and runs on
    // without being awaited.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_add = new QPushButton(Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}, card);
    m_add->setObjectName(u"add"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { startNew(); });
    m_copy = new QPushButton(Tr {u"copy"_s, u"کپی"_s, u"copy"_s}, card);
    m_copy->setObjectName(u"copy"_s);
    m_copy->setVisible(c.id >= 1);
    connect(m_copy, &QPushButton::clicked, this, [this] { copyCheque(); });
    m_delete = new QPushButton(Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}, card);
    m_delete->setObjectName(u"delete"_s);
    m_delete->setVisible(c.id != 0);
    connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
    m_cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, card);
    m_cancel->setObjectName(u"cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { popRouteIfPossible(router()); });
    bottom->addWidget(m_save);
    bottom->addWidget(m_add);
    bottom->addWidget(m_copy);
    bottom->addWidget(m_delete);
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    column->addLayout(bottom);
    column->addStretch(1);
    return scroll;
}

// Turns the form into a new cheque with the same details. From number 125 it keeps the texts and
// dates but sets id and amount to 0, so the next save creates a cheque. A refused account number
// stops the copy.
void ChequeRecPage::copyCheque()
{
    if (!m_state->cheque || !collect())
        return;
    ChequeRec copy = *m_state->cheque;
    copy.id = 0;
    copy.amount = 0;
    showCheque(copy);
    startChequeRec(&scope(), copy);
}

// Asks first, then checks the right to delete, and runs the request behind a wait dialog. The id
// is tested at the start because a cheque that was never stored has nothing to remove.
QCoro::Task<void> ChequeRecPage::remove()
{
    if (!m_state->cheque || m_state->cheque->id <= 0 || m_writing)
        co_return;
    QPointer<ChequeRecPage> self(this);
    QCoro::Task<bool> ask = m_confirmDelete();
    const bool yes = co_await ask;
    // The page or its cheque may have gone while the question was open, so both are tested again
    // before use.
    if (!self || !yes || !m_state->cheque)
        co_return;
    if (!mayAct(scope(), TransType::ChequeRec, Act::Delete)) {
        showMessage(chequeAccessDeniedText());
        co_return;
    }
    // A copy, because its id is still needed for the notice after the request.
    const ChequeRec record = *m_state->cheque;
    m_writing = true;
    // The inner lambda captures the scope and the id by value, not the page, which may close
    // before the request ends.
    QCoro::Task<ApiResult<ChequeRec>> call = runBehindWaitDialog<ChequeRec>(
        this, [scope = &scope(), id = record.id] { return removeChequeRec(*scope, id); });
    ApiResult<ChequeRec> result = co_await call;
    if (!self)
        co_return;
    // Reset only after the check above, as the flag lives in the page; failures pass here too, so
    // the buttons work again.
    m_writing = false;
    if (!apiResultHasNoError(result)) {
        showMessage(errorMessageOf(result));
        co_return;
    }
    showResultToast(this, chequeOrderIdText(record.id));
    // The form stays, on a new blank cheque.
    startNew();
}

// Copies the fields that do not write by themselves into the working copy. Returns false when no
// form has been built or the account number is refused. In the second case the other fields are
// already copied and only the account number keeps its former value.
bool ChequeRecPage::collect()
{
    if (!m_state->cheque || !m_id)
        return false;
    ChequeRec &c = *m_state->cheque;
    c.bankName = field(u"bankName"_s)->text().trimmed();
    c.toPerson = field(u"toPerson"_s)->text().trimmed();
    c.accountOwner = field(u"accountOwner"_s)->text().trimmed();
    c.serial = field(u"serial"_s)->text().trimmed();
    c.sayadNo = field(u"sayadNo"_s)->text().trimmed();
    c.description = m_description->toPlainText();
    c.systemState = m_systemState->currentIndex() >= 0 ? m_systemState->currentText() : QString();
    const std::optional<QString> account = chequeAccountNumber(field(u"accountNumber"_s)->text());
    if (!account) {
        showMessage(chequeBankAccountText());
        return false;
    }
    c.accountNumber = *account;
    return true;
}

// Which tiles are visible and whether the amount is open depend on the state, so the form is built
// anew. Typed texts are collected first, or the rebuilt fields would show the old ones. recorded
// stays as it was.
void ChequeRecPage::chooseState(LastactCheqeType state)
{
    if (!m_state->cheque)
        return;
    collect();
    show(applyChequeStateChoice(*m_state->cheque, state));
}

// Shows the text in the form and as a toast. An empty text only hides the label, which save() uses
// to clear an earlier message.
void ChequeRecPage::showMessage(const QString &text)
{
    if (!m_message)
        return;
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        showResultToast(this, text);
}

// Stores the id and name of the chosen customer together and changes only the tile's label, so
// typed texts need no collecting. Closing the dialog without a choice leaves the cheque as it was.
QCoro::Task<void> ChequeRecPage::chooseCustomer()
{
    if (!m_state->cheque)
        co_return;
    QPointer<ChequeRecPage> self(this);
    QCoro::Task<std::optional<Customer>> pick = m_pickCustomer(this);
    const std::optional<Customer> chosen = co_await pick;
    if (!self || !chosen || !m_state->cheque)
        co_return;
    m_state->cheque->customerRef = chosen->id;
    m_state->cheque->customername = chosen->name;
    m_customer->setLabel(chequeCustomerLine(m_state->cheque->customerRef, m_state->cheque->customername));
}

// Uses the same customer dialog but fills personRef and personName, the party a cheque is
// surrendered to, and leaves the cheque's own customer alone.
QCoro::Task<void> ChequeRecPage::choosePerson()
{
    if (!m_state->cheque)
        co_return;
    QPointer<ChequeRecPage> self(this);
    QCoro::Task<std::optional<Customer>> pick = m_pickCustomer(this);
    const std::optional<Customer> chosen = co_await pick;
    if (!self || !chosen || !m_state->cheque)
        co_return;
    m_state->cheque->personRef = chosen->id;
    m_state->cheque->personName = chosen->name;
    m_person->setLabel(chequeSideLine(chequeCustomerText(), chosen->name));
}

// Shared by the cash box and bank account tiles. Returns an account only if
// chequeAccountReference() accepts its id; a refused one is reported here, so callers just stop on
// nullopt.
QCoro::Task<std::optional<Account>> ChequeRecPage::pickAccount(TransType kind)
{
    // Set before the dialog opens: the picker holds a pointer to this filter, and the kind left by
    // the previous choice would otherwise still apply.
    m_state->filter.refTable = {kind};
    QPointer<ChequeRecPage> self(this);
    QCoro::Task<std::optional<Account>> pick = m_pickAccount(this, m_state->picker.get());
    const std::optional<Account> chosen = co_await pick;
    if (!self || !chosen)
        co_return std::nullopt;
    if (!chequeAccountReference(chosen->id)) {
        showMessage(chequeAccountRefusedText());
        co_return std::nullopt;
    }
    co_return chosen;
}

QCoro::Task<void> ChequeRecPage::chooseCashbox()
{
    QPointer<ChequeRecPage> self(this);
    QCoro::Task<std::optional<Account>> pick = pickAccount(TransType::CashBox);
    const std::optional<Account> chosen = co_await pick;
    if (!self || !chosen || !m_state->cheque)
        co_return;
    // pickAccount() has already tested this id, so the reference stored here is not empty.
    m_state->cheque->cashboxRef = chequeAccountReference(chosen->id);
    m_state->cheque->cashboxName = chosen->name;
    m_cashbox->setLabel(chequeSideLine(chequeCashboxText(), chosen->name));
}

QCoro::Task<void> ChequeRecPage::chooseBankAccount()
{
    QPointer<ChequeRecPage> self(this);
    QCoro::Task<std::optional<Account>> pick = pickAccount(TransType::BankAccounts);
    const std::optional<Account> chosen = co_await pick;
    if (!self || !chosen || !m_state->cheque)
        co_return;
    m_state->cheque->bankAccountRef = chequeAccountReference(chosen->id);
    m_state->cheque->bankAccountName = chosen->name;
    m_bankAccount->setLabel(chequeSideLine(chequeBankAccountText(), chosen->name));
}

// The order matters: texts are collected, a missing customer is asked for, the cheque is checked,
// then the right to write, and only then is it sent. Each step that fails ends the save and leaves
// the form open.
QCoro::Task<void> ChequeRecPage::save()
{
    if (!m_state->cheque || m_writing)
        co_return;
    QPointer<ChequeRecPage> self(this);
    if (!collect())
        co_return;
    // Instead of refusing, the save opens the customer dialog and goes on by itself if one is
    // chosen; without a choice it ends silently.
    if (m_state->cheque->customerRef <= 0) {
        QCoro::Task<void> pick = chooseCustomer();
        co_await pick;
        if (!self || !m_state->cheque || m_state->cheque->customerRef <= 0)
            co_return;
    }
    const QString refusal = receivedChequeSaveRefusal(*m_state->cheque);
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        co_return;
    }
    // The request works on this copy, so it sends the cheque as it was checked, even if the form
    // changes meanwhile.
    ChequeRec record = *m_state->cheque;
    const bool stored = record.id > 0;
    if (!mayAct(scope(), TransType::ChequeRec, stored ? Act::Update : Act::Create)) {
        showMessage(chequeAccessDeniedText());
        co_return;
    }
    showMessage(QString());
    // Blocks a second save or a delete until the answer is there, so a double click does not
    // create two cheques.
    m_writing = true;
    // Named: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<ApiResult<ChequeRec>> call = runBehindWaitDialog<ChequeRec>(
        this, [scope = &scope(), record] { return storeChequeRec(scope, record); });
    ApiResult<ChequeRec> result = co_await call;
    if (!self)
        co_return;
    m_writing = false;
    if (!apiResultHasNoError(result) || !result.data()) {
        // The cheque stays on screen as typed.
        showMessage(errorMessageOf(result));
        co_return;
    }
    // A further notifier, told in addition to the result notifier that storeChequeRec() has
    // already informed.
    scope().notifier(chequeRecStatusProvider)->publish(result);
    showResultToast(this, chequeOrderIdText(result.data()->id));
    // Takes over what the server returned. A new cheque goes out with id 0 and may come back as
    // 125; from then on saving updates 125, and the list of states starts from the one now
    // recorded.
    m_state->id = result.data()->id;
    m_state->recorded = result.data()->lastActRef;
    show(*result.data());
    // Comes after show(), because buildBody() makes a new, hidden label and a text set earlier
    // would be lost with the old one.
    if (m_message) {
        m_message->setProperty("kvRole", u"notice"_s);
        m_message->setText(chequeOrderIdText(result.data()->id));
        m_message->show();
    }
}

} // namespace kv
