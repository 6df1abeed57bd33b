/*
 * Shows an accounting document with its two sides, rates and amount, and takes it through loading,
 * editing, saving, copying, printing and messaging. The widgets are built once; an edit makes a
 * changed copy of the document and passes it to setDoc, which stores it in the shared holder and
 * redraws the form through showDocument. The page state decides what is possible: save needs both
 * loaded and editing, and rights are checked again when an act runs. Dialogs and server calls are
 * coroutines, so the page is held by a QPointer and tested after a wait before it is used.
 */
#include "features/finance/documents/doc_form.h"

#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/finance/documents/doc_message.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/app_state.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "features/visits/sms_settings.h"
#include "models/market.h"
#include "models/person_account.h"
#include "platform/router/router.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/choice_dialog.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"
#include "widgets/searchable_dropdown.h"
#include "widgets/selector_list_view.h"
#include "widgets/widget_style.h"

#include <QCoroSignal>
#include <QDialog>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// An empty result covers both a dialog that gave nothing and an entry whose id is 0 or below, so
// callers need only one test.
QCoro::Task<std::optional<Account>> pickAccountDialog(QWidget *context,
                                                      AccountPickerNotifier *picker)
{
    // One account is chosen: no "All" entry, and nothing here edits an account.
    SelectorListOptions options;
    options.showAll = false;
    options.showEditButton = false;
    QCoro::Task<std::optional<Account>> pick = openSelectorPicker(context, picker, options);
    std::optional<Account> chosen = co_await pick;
    // The "NONE" and "All" entries carry no account.
    if (chosen && chosen->id <= 0)
        chosen.reset();
    co_return chosen;
}

QString editCheckTitle()
{
    return Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s};
}

QString editCheckQuestion()
{
    return Tr {u"ئەم بڕگەیە پێشتر تۆمار کراوە. دەتەوێت دەستکاری بکەیت?"_s,
               u"  این ایتم قبلا ثبت شده است . مایل به ويرايش این ایتم هستید?"_s,
               u"are you sure you want to Edit this?"_s};
}

namespace {

// The label above its field.
QWidget *captioned(QLabel *caption, QWidget *field, QWidget *parent)
{
    // The box becomes the parent of both widgets, including captions made without one. A row can
    // then be hidden as a whole, as showDocument does with the side and currency rows.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    caption->setParent(box);
    caption->setBuddy(field);
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

// Goes on once the dialog has finished or is gone, in the next turn of the event loop.
QCoro::Task<void> dialogClosed(QPointer<QDialog> dialog)
{
    struct Closed
    {
        QPointer<QDialog> dialog;
        // A dialog that is already gone will send no signal, so the coroutine goes straight on
        // instead of waiting forever.
        bool await_ready() const { return !dialog; }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            // A dialog can report finished and later destroyed. Resuming a coroutine twice is
            // undefined, so both handlers share this flag and only the first one to run schedules
            // the resume.
            auto resumed = std::make_shared<bool>(false);
            const auto resume = [waiting, resumed] {
                if (!std::exchange(*resumed, true))
                    QTimer::singleShot(0, [waiting] { waiting.resume(); });
            };
            // Both signals are needed: finished covers a normal end, and destroyed covers a dialog
            // deleted without one, for example together with its parent window.
            QObject::connect(dialog.data(), &QDialog::finished, resume);
            QObject::connect(dialog.data(), &QObject::destroyed, resume);
        }
        void await_resume() const {}
    };
    const Closed closed {dialog};
    co_await closed;
}

QString digits(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

} // namespace

// The state's holder comes from a provider of the scope, so other screens can reach the document
// shown here. The id and the document given are written to that holder only when the state is
// first made; a page that finds a loaded state shows it without asking the server again.
DocPage::DocPage(const PageContext &context, qint64 id, std::optional<Doc> doc, QWidget *parent)
    : FeaturePage(context, u"DocPage"_s, Tr {u"بەڵگە"_s, u"سند"_s, u"Document"_s}, parent)
    , m_state(&pageState<DocFormState>(u"docForm"_s, context, this, [this, id, doc] {
        auto made = std::make_unique<DocFormState>();
        made->holder = scope().read(docFormProvidersProvider);
        made->holder->id = id;
        made->holder->doc = doc;
        // The picker keeps the address of the filter. Both belong to the same heap object, so the
        // address stays valid when the unique_ptr is handed on, and openSide can change the filter
        // in place.
        made->picker = std::make_unique<AccountPickerNotifier>(&made->filter);
        return made;
    }))
{
    // The function is stored and may be called late, so it holds the page weakly. A page that is
    // gone counts as a refusal.
    m_confirmEdit = [page = QPointer<DocPage>(this)]() -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        QCoro::Task<std::optional<int>> ask
            = showYesNoDialog(page, editCheckTitle(), editCheckQuestion());
        const std::optional<int> answer = co_await ask;
        // Only Yes confirms: Escape or closing the dialog refuses, as No does.
        co_return answer && *answer == 1;
    };
    m_pickSide = [page = QPointer<DocPage>(this)](DocSide,
                                                  bool accounts) -> QCoro::Task<std::optional<Account>> {
        if (!page)
            co_return std::nullopt;
        // The side is not needed here, because openSide has already set the filter for it. The
        // flag picks the source: the account list, or the customer picker, whose person is then
        // turned into an account.
        if (accounts) {
            QCoro::Task<std::optional<Account>> pick
                = pickAccountDialog(page, page->m_state->picker.get());
            co_return co_await pick;
        }
        const auto pickCustomer = page->scope().read(featureServicesProvider).pickCustomer;
        // Without a customer service there is nobody to offer, which accountChosen takes as no
        // choice.
        if (!pickCustomer)
            co_return std::nullopt;
        QCoro::Task<std::optional<Customer>> pick = pickCustomer(page);
        const std::optional<Customer> customer = co_await pick;
        if (!customer)
            co_return std::nullopt;
        co_return accountOfCustomer(*customer);
    };
    buildForm();
    // Another screen asks the open form to show a document: it is loaded, read-only.
    connect(&m_state->holder->result(), &NotifierBase::changed, this, [this] {
        const ApiResult<Doc> &result = m_state->holder->result().state();
        // Only a LOAD with data asks for another document; other outcomes on this notifier are
        // left to their own handlers.
        if (result.actionType != ActionType::LOAD || !result.data())
            return;
        m_state->editing = false;
        // While loaded is false save does nothing, so the old document cannot be sent under the
        // new id before refresh has brought the new one.
        m_state->loaded = false;
        m_state->holder->id = result.data()->id;
        refresh();
    });
    if (m_state->loaded) {
        // A rebuilt page (a language switch) shows what the state holds.
        m_fields->show();
        showDocument();
    } else {
        refresh();
    }
}

bool DocPage::mayCreate(TransType kind) const
{
    return mayAct(scope(), kind, Act::Create);
}

// Gathers what the document functions need from this page's scope. The account lookup captures
// nothing and so does not depend on the page, which may close while a call is running.
DocCalls DocPage::calls() const
{
    DocCalls calls;
    calls.documents = scope().read(featureServicesProvider).documents;
    calls.customers = scope().notifier(customerResultProvider);
    calls.accountById = [](qint64 id) -> QCoro::Task<ApiResult<Account>> {
        QCoro::Task<ApiResult<Account>> get = AccountRepository().get(id);
        co_return co_await get;
    };
    return calls;
}

// Loads the holder's document, or prepares a new one when its id is 0, and then decides whether
// the form starts in editing. The busy mark is removed before the outcome is looked at, so a
// failure does not leave it standing.
void DocPage::refresh()
{
    setBusy(true);
    showError(QString());
    [](QPointer<DocPage> page) -> QCoro::Task<void> {
        // The coroutine shares the holder, so the holder lasts until the call has ended even if
        // the page is closed meanwhile.
        std::shared_ptr<DocFormProviders> holder = page->m_state->holder;
        QCoro::Task<ApiResult<Doc>> load
            = holder->id != 0 ? docForForm(page->calls(), holder) : newDocForForm(holder);
        const ApiResult<Doc> result = co_await load;
        if (!page)
            co_return;
        page->setBusy(false);
        // On a failure the fields are hidden and only the error is shown. After a failed first
        // load the state also stays not loaded, which keeps save from running.
        if (!apiResultHasNoError(result) || !result.data()) {
            page->m_fields->hide();
            page->showError(errorMessageOf(result));
            co_return;
        }
        DocFormState &state = *page->m_state;
        state.loaded = true;
        Doc doc = *result.data();
        // A new document of a kind the user may not create takes the first allowed kind; a
        // stored one keeps its kind (and stays read-only without the right to change it).
        const QList<TransType> allowed = allowedDocKinds(currentUserAccess(page->scope()));
        // If only receipts are allowed and a new payment arrives, it becomes a receipt. A document
        // of kind NON keeps it here, since the chooser below asks for the kind, and with no
        // allowed kind there is nothing to change to.
        if (doc.id == 0 && !allowed.contains(doc.type) && doc.type != TransType::NON
            && !allowed.isEmpty())
            doc = docWithKind(doc, allowed.first());
        holder->edit().setState(doc);
        // Only a document without an id opens for editing; a stored one waits for startEditing.
        state.editing = doc.id == 0;
        page->m_fields->show();
        page->showDocument();
        // The narrow form asks for the kind by itself, and chooserShown limits that to once per
        // page state, so a later refresh does not bring the dialog back. The flag is set before
        // the wait, while the dialog is still open.
        if (!page->isWide() && doc.type == TransType::NON && !state.chooserShown) {
            state.chooserShown = true;
            co_await page->openKindChooser();
        }
    }(QPointer<DocPage>(this));
}

void DocPage::buildForm()
{
    // Made under the widgets that hold them, so that the form is styled once: added to them
    // afterwards, all of it was styled again with each.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll->viewport());
    auto *centre = new QHBoxLayout(holder);
    auto *card = new QFrame(holder);
    card->setObjectName(u"docFormCard"_s);
    card->setMaximumWidth(640);
    // The card stands for all the fields: it is hidden at the end of this method and shown once a
    // document is loaded.
    m_fields = card;
    auto *column = new QVBoxLayout(card);

    auto *top = new QHBoxLayout;
    m_number = plainLabel(card);
    m_number->setObjectName(u"number"_s);
    top->addWidget(m_number);
    m_date = new MaskedDateField(card);
    m_date->setLabel(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s});
    connect(m_date, &MaskedDateField::valueCommitted, this, [this](const DateTime &date) {
        setDoc(docCopyWith(doc(), {.date = date}));
    });
    top->addWidget(m_date, 1);
    column->addLayout(top);

    const QString typeLabel = Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s};
    // Only one of the two kind controls is made, so the other pointer stays null and showDocument
    // tests each before using it.
    if (isWide()) {
        m_kind = new SearchableDropdown(card);
        m_kind->setObjectName(u"kind"_s);
        m_kind->setCaption(typeLabel);
        // The dropdown reports a label, so the kind is found by comparing labels over the same
        // allowed list that showDocument filled it from.
        connect(m_kind, &SearchableDropdown::picked, this, [this](const QString &label) {
            for (TransType kind : allowedDocKinds(currentUserAccess(scope())))
                if (docKindLabel(kind) == label)
                    chooseKind(kind);
        });
        column->addWidget(m_kind);
    } else {
        m_kindButton = new QPushButton(card);
        m_kindButton->setObjectName(u"kind"_s);
        connect(m_kindButton, &QPushButton::clicked, this, [this] {
            if (m_state->editing)
                openKindChooser();
        });
        column->addWidget(captioned(plainLabel(typeLabel, nullptr), m_kindButton, card));
    }

    const QString currencyLabel = Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s};
    m_currency = new CurrencyAmountField({.label = currencyLabel}, card);
    m_currency->setObjectName(u"currency"_s);
    m_currencyRow = captioned(plainLabel(currencyLabel, nullptr), m_currency, card);
    connect(m_currency, &CurrencyAmountField::changed, this,
            [this](double m, double d, const Currency &currency) {
                const Doc &now = doc();
                // showDocument writes the document's values back into this field. Returning when
                // nothing differs ends the round there, should the field report such a write as a
                // change.
                if (m == now.rateM && d == now.rateD && currency.id == now.from.currencyRef)
                    return;
                // The new rates go in first, and the currency is then applied to the document that
                // already has them.
                Doc next = docCopyWith(now, {.rateM = m, .rateD = d});
                setDoc(docWithPaymentAccount(next, currency.id));
            });
    column->addWidget(m_currencyRow);

    // Makes one side's row and hands the button and caption back through the reference parameters.
    // The row itself is returned because showDocument hides it for kinds that have no such side.
    const auto sideRow = [this, card](DocSide side, QPushButton *&button, QLabel *&caption) {
        button = new QPushButton(card);
        button->setObjectName(side == DocSide::From ? u"fromSide"_s : u"toSide"_s);
        caption = plainLabel(card);
        connect(button, &QPushButton::clicked, this, [this, side] {
            // Checked on each click, not when the row is built, since the same widgets serve both
            // viewing and editing.
            if (m_state->editing)
                openSide(side);
        });
        return captioned(caption, button, card);
    };
    m_fromRow = sideRow(DocSide::From, m_fromSide, m_fromCaption);
    column->addWidget(m_fromRow);

    m_lineRows = new QWidget(card);
    auto *lines = new QVBoxLayout(m_lineRows);
    lines->setContentsMargins(0, 0, 0, 0);
    m_fromLine = new CurrencyRatioField(m_lineRows);
    m_fromLine->setName(u"to"_s);
    connect(m_fromLine, &CurrencyRatioField::changed, this,
            [this](double amount, double m, double d, const Currency &currency) {
                Doc next = doc();
                // The currency and its ratio are put on the line before the amount, so
                // docWithFromLineAmount works with the newly chosen currency.
                next.from = transCopyWith(next.from, {.currencyRef = currency.id,
                                                      .currencyRatioM = m,
                                                      .currencyRatioD = d});
                setDoc(docWithFromLineAmount(next, amount));
            });
    lines->addWidget(captioned(plainLabel(currencyLabel, nullptr), m_fromLine, m_lineRows));
    auto *rateRow = new QHBoxLayout;
    m_rate = new AmountField(m_lineRows);
    m_rate->setName(u"rate"_s);
    m_rate->setMoney(false);
    connect(m_rate, &AmountField::valueCommitted, this,
            [this](double rate) { setDoc(docWithRateValue(doc(), rate)); });
    rateRow->addWidget(m_rate, 1);
    auto *toFromRate = new QPushButton(namedIcon(u"go-down"_s), QString(), m_lineRows);
    toFromRate->setObjectName(u"rateToLine"_s);
    // The from amount is set to the value it already has, which sends it through
    // docWithFromLineAmount once more with the present rate.
    connect(toFromRate, &QPushButton::clicked, this,
            [this] { setDoc(docWithFromLineAmount(doc(), docFromLineAmount(doc()))); });
    auto *fromFromRate = new QPushButton(namedIcon(u"go-up"_s), QString(), m_lineRows);
    fromFromRate->setObjectName(u"rateFromLine"_s);
    connect(fromFromRate, &QPushButton::clicked, this, [this] {
        const Doc &now = doc();
        // The opposite direction: the from amount is worked out from the to line. With a to amount
        // of 3000, rateM 1500 and rateD 1 it is 3000 / 1500 * 1 = 2; the to line and the rate stay
        // as they are.
        const double amount = docToLineAmount(now) / now.rateM * now.rateD;
        setDoc(docCopyWith(now, {.from = lineWithAmount(now.from, isFromLineDebtor(now.type),
                                                        amount)}));
    });
    rateRow->addWidget(toFromRate);
    rateRow->addWidget(fromFromRate);
    lines->addLayout(rateRow);
    column->addWidget(m_lineRows);

    m_toRow = sideRow(DocSide::To, m_toSide, m_toCaption);
    column->addWidget(m_toRow);

    m_toLine = new CurrencyRatioField(card);
    m_toLine->setName(u"from"_s);
    connect(m_toLine, &CurrencyRatioField::changed, this,
            [this](double amount, double m, double d, const Currency &currency) {
                // Two versions are needed: next carries the new currency and ratio of the line,
                // while the rate below is worked out on the unchanged document.
                Doc next = doc();
                next.to = transCopyWith(next.to, {.currencyRef = currency.id,
                                                  .currencyRatioM = m,
                                                  .currencyRatioD = d});
                // The rate follows from the currencies as they were before this change.
                Doc rated = docWithToLineAmount(doc(), amount);
                rated.to = lineWithAmount(next.to, isToLineDebtor(next.type), amount);
                // The list repeats the two lines, so it is rebuilt after the to line has been
                // replaced; otherwise it would still hold the earlier one.
                rated.items = {rated.from, rated.to};
                setDoc(rated);
            });
    m_toLineRow = captioned(plainLabel(currencyLabel, nullptr), m_toLine, card);
    column->addWidget(m_toLineRow);

    const QString amountLabel = Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s};
    m_amount = new AmountField(card);
    m_amount->setName(u"amount"_s);
    m_amount->setLabel(amountLabel);
    connect(m_amount, &AmountField::valueCommitted, this,
            [this](double amount) { setDoc(docWithAmount(doc(), amount)); });
    column->addWidget(m_amount);

    const QString refLabel = Tr {u"ژ پسوڵەی دەستی"_s, u"مرجع"_s, u"Ref"_s};
    m_reference = new QLineEdit(card);
    m_reference->setObjectName(u"attachref"_s);
    column->addWidget(captioned(plainLabel(refLabel, nullptr), m_reference, card));
    const QString descriptionLabel = Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s};
    m_description = new QLineEdit(card);
    m_description->setObjectName(u"description"_s);
    column->addWidget(captioned(plainLabel(descriptionLabel, nullptr), m_description, card));

    // The narrow form's own keypad below the fields: each value it shows is the amount of
    // both lines, as the Amount field sets it.
    if (!isWide()) {
        m_keypad = new CalculatorKeypad(card);
        m_keypad->setObjectName(u"keypad"_s);
        m_keypad->setMaxDigits(10);
        m_keypad->setTheme(buildFormKeypadTheme(this));
        const QWidget *screen = window();
        // At least 420 high, otherwise 55 percent of the window: 1000 gives 550, while 600 would
        // give 330 and so gets 420.
        m_keypad->setFixedHeight(qMax(420, int((screen ? screen->height() : 0) * 0.55)));
        connect(m_keypad, &CalculatorKeypad::valueChanged, this, [this](double value) {
            if (!m_state->editing)
                return;
            // setDoc redraws the whole form, keypad included. The flag tells showDocument that the
            // value came from the keypad, so it is not written back while the user is still
            // keying. It has to be cleared right after, or later changes would no longer reach the
            // keypad.
            m_keyed = true;
            setDoc(docWithAmount(doc(), value));
            m_keyed = false;
        });
        column->addWidget(m_keypad);
    }

    m_message = plainLabel(card);
    m_message->setObjectName(u"message"_s);
    m_message->setProperty("kvRole", u"error"_s);
    m_message->hide();
    column->addWidget(m_message);
    column->addStretch(1);

    auto *bar = new QHBoxLayout;
    bar->setObjectName(u"actionRow"_s);
    bar->setContentsMargins(sharedEndPadding());
    const auto button = [card](const QString &name, const QString &icon, const QString &text) {
        auto *b = new QPushButton(namedIcon(icon), text, card);
        b->setObjectName(name);
        return b;
    };
    m_save = button(u"save"_s, u"document-save"_s, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_cancel = button(u"cancel"_s, u"dialog-cancel"_s, Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s});
    m_add = button(u"add"_s, u"list-add"_s, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s});
    m_copy = button(u"copy"_s, u"edit-copy"_s, Tr {u"copy"_s, u"کپی"_s, u"copy"_s});
    m_edit = button(u"edit"_s, u"document-edit"_s, Tr {u"گۆڕین"_s, u"ویرایش"_s, u"Edit"_s});
    m_item = button(u"item"_s, u"view-more-symbolic"_s, Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s});
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancel, &QPushButton::clicked, this, &DocPage::cancel);
    connect(m_add, &QPushButton::clicked, this, &DocPage::addNew);
    connect(m_copy, &QPushButton::clicked, this, &DocPage::copyDocument);
    connect(m_edit, &QPushButton::clicked, this, &DocPage::startEditing);
    // The sheet and its tiles are made anew with each click, so what it offers fits the document
    // shown at that moment.
    connect(m_item, &QPushButton::clicked, this, [this] {
        auto *print = new IconTextTile(namedIcon(u"document-print"_s),
                                       Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s});
        print->setObjectName(u"itemPrint"_s);
        // A message goes to the document's person; without one there is nobody to send it to.
        IconTextTile *sms = nullptr;
        if (docSmsCustomerId(doc())) {
            sms = new IconTextTile(materialIcon(0xe0c9), Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s});
            sms->setObjectName(u"itemSms"_s);
        }
        ItemListSheet *sheet = showItemListSheet(this, sms ? QList<QWidget *> {print, sms}
                                                           : QList<QWidget *> {print});
        // The sheet may already have gone when the tile reports the tap, so it is held weakly. It
        // is closed before printing starts, which leaves no sheet open above the print view.
        connect(print, &IconTextTile::tapped, this, [this, sheet = QPointer<ItemListSheet>(sheet)] {
            if (sheet)
                sheet->close();
            DocPage::print();
        });
        if (sms)
            connect(sms, &IconTextTile::tapped, this, [this, sheet = QPointer<ItemListSheet>(sheet)] {
                if (sheet)
                    sheet->close();
                sendSms();
            });
    });
    for (QPushButton *b : {m_save, m_cancel, m_add, m_copy, m_edit})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(m_item);
    column->addLayout(bar);
    m_save->setDefault(true);
    connect(m_description, &QLineEdit::returnPressed, this, [this] { save(); });

    centre->addWidget(card, 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(holder);
    // Nothing is shown before there is a document; refresh or the constructor brings the card
    // back.
    card->hide();
    setBody(scroll);
}

// The path for edits: the holder gets the document first, because showDocument reads it from
// there.
void DocPage::setDoc(const Doc &next)
{
    m_state->holder->edit().setState(next);
    showDocument();
}

// Brings every control in line with the document and the editing flag. It reads the state and does
// not change it, so it can be called after any change, and also to put a control back after a
// refused edit.
void DocPage::showDocument()
{
    const Doc &d = doc();
    const bool editing = m_state->editing;
    const TransType kind = d.type;
    m_number->setText(d.id == 0 ? QString(Tr {u"نوێ"_s, u"جدید"_s, u"New"_s}) : digits(d.id));
    m_date->setValue(d.date);
    m_date->setReadOnly(!editing);
    const QList<TransType> allowed = allowedDocKinds(currentUserAccess(scope()));
    const QString label = docKindLabel(kind);
    if (m_kind) {
        QStringList labels;
        for (TransType k : allowed)
            labels.append(docKindLabel(k));
        m_kind->setItems(labels);
        m_kind->setValue(label);
        m_kind->setEnabled(editing);
    }
    if (m_kindButton) {
        m_kindButton->setText(label);
        m_kindButton->setEnabled(editing);
    }
    // The separate currency row belongs to the Kurdish edition, and there not to a transfer or a
    // capital document.
    const bool kurdish = isKurdishEdition(currentProfile());
    m_currencyRow->setVisible(kurdish && kind != TransType::Transfer
                              && kind != TransType::Capitals);
    // A currency missing from the table is replaced by one made from its id, so the row can still
    // be filled and the document opened.
    const Currency *currency = currencyTable().find(d.from.currencyRef);
    m_currency->setValues(currency ? *currency : initCurrency(d.from.currencyRef), d.rateM,
                          d.rateD);
    m_currency->setEnabled(editing);

    const auto showSide = [&](DocSide side, QPushButton *button, QLabel *caption) {
        // An account without a name shows as "…", which leaves the button something to click.
        const Account &account = side == DocSide::From ? d.AccountFrom : d.AccountTo;
        caption->setText(docSideLabel(kind, side));
        button->setText(account.name.isEmpty() ? u"…"_s : account.name);
        button->setEnabled(editing);
    };
    showSide(DocSide::From, m_fromSide, m_fromCaption);
    showSide(DocSide::To, m_toSide, m_toCaption);
    // A deduction has no from side to choose and an addition no to side. The other kinds show
    // both.
    m_fromRow->setVisible(kind != TransType::Deduction);
    m_toRow->setVisible(kind != TransType::Addition);

    // The form has two layouts. With line currencies each line has its own amount and the rate
    // stands between them; without them a single amount, and the keypad if there is one, serves
    // both lines.
    const bool lineCurrencies = showsLineCurrencies(d);
    m_lineRows->setVisible(lineCurrencies);
    m_toLineRow->setVisible(lineCurrencies);
    if (lineCurrencies) {
        // Worked out once from the two currencies and given to both lines, so that they read the
        // rate in the same direction.
        const bool multiplies = conversionMultiplies(d.from.currencyRef, d.to.currencyRef);
        const auto currencyOf = [](qint64 id) {
            const Currency *c = currencyTable().find(id);
            return c ? *c : initCurrency(id);
        };
        m_fromLine->setRate(currencyOf(d.from.currencyRef), d.from.currencyRatioM,
                            d.from.currencyRatioD, multiplies);
        m_fromLine->setAmount(docFromLineAmount(d));
        m_toLine->setRate(currencyOf(d.to.currencyRef), d.to.currencyRatioM, d.to.currencyRatioD,
                          multiplies);
        m_toLine->setAmount(docToLineAmount(d));
        m_rate->setValue(docRateShown(d));
        m_fromLine->setReadOnly(!editing);
        m_toLine->setReadOnly(!editing);
        m_rate->setReadOnly(!editing);
    }
    m_amount->setVisible(!lineCurrencies);
    m_amount->setValue(docAmount(d));
    m_amount->setReadOnly(!editing);
    if (m_keypad) {
        // Shown only while both lines are in one currency; what it keys stays as keyed.
        m_keypad->setVisible(!lineCurrencies);
        m_keypad->setEnabled(editing);
        // Outside of keying the keypad follows the document, but is written only when the number
        // differs, so an unchanged amount does not disturb it.
        if (!m_keyed && m_keypad->value() != docAmount(d))
            m_keypad->setValue(docAmount(d));
    }
    if (!m_reference->hasFocus())
        m_reference->setText(d.attachRef.value_or(QString()));
    if (!m_description->hasFocus())
        m_description->setText(d.description);
    m_reference->setReadOnly(!editing);
    m_description->setReadOnly(!editing);

    const bool stored = d.id > 0;
    // Cancel is not switched here: it also leaves a document that is only being viewed.
    m_save->setVisible(editing);
    // Each act is offered with the right it needs: Edit with Update on the document's kind,
    // copy with Create on it, Add with Create on some kind.
    m_add->setVisible(!editing && !allowed.isEmpty());
    m_copy->setVisible(!editing && stored && mayCreate(kind));
    m_edit->setVisible(!editing && stored && mayAct(scope(), kind, Act::Update));
    m_item->setVisible(stored);
}

void DocPage::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        showResultToast(this, text);
}

// Asks once before a stored document is changed. A document with an id below 1 needs no question,
// and a Yes is kept in editConfirmed until save, addNew or copyDocument clears it. A refusal is
// not kept, so the next attempt asks again.
QCoro::Task<bool> DocPage::editGuard()
{
    if (doc().id < 1 || m_state->editConfirmed)
        co_return true;
    QPointer<DocPage> self(this);
    QCoro::Task<bool> ask = m_confirmEdit();
    const bool yes = co_await ask;
    // With the page gone the state must not be touched, and the answer no longer matters.
    if (!self)
        co_return false;
    if (yes)
        m_state->editConfirmed = true;
    co_return yes;
}

QCoro::Task<void> DocPage::openSide(DocSide side)
{
    QPointer<DocPage> self(this);
    // The narrow form asks for consent before the picker opens; the wide one asks in
    // accountChosen, after the choice. The user is thus questioned once in either layout.
    if (!isWide()) {
        QCoro::Task<bool> guard = editGuard();
        if (!co_await guard || !self)
            co_return;
    }
    const bool accounts = sideListsAccounts(doc().type, side, currentUserAccess(scope()).role);
    if (accounts) {
        // The picker reads this filter, so it is set for the document and side first and the
        // picker is restarted afterwards. Restarted earlier, it would list the accounts of the
        // previous filter.
        prepareSideFilter(m_state->filter, doc(), side);
        m_state->picker->restart();
    }
    QCoro::Task<std::optional<Account>> pick = m_pickSide(side, accounts);
    const std::optional<Account> chosen = co_await pick;
    if (!self)
        co_return;
    QCoro::Task<void> take = accountChosen(side, chosen);
    co_await take;
}

QCoro::Task<void> DocPage::accountChosen(DocSide side, std::optional<Account> account)
{
    if (!account)
        co_return;
    QPointer<DocPage> self(this);
    if (isWide()) {
        QCoro::Task<bool> guard = editGuard();
        const bool yes = co_await guard;
        if (!self)
            co_return;
        // The redraw puts the side back to the document's account, since the choice was not taken
        // over.
        if (!yes) {
            showDocument();
            co_return;
        }
    }
    setDoc(docWithChosenAccount(doc(), side, *account, isKurdishEdition(currentProfile())));
    // Two currencies with no rate between them: the user is asked for it at once.
    const Doc &chosen = doc();
    // Accounts in the same currency need no rate. For two currencies a rateM of 0 brings the
    // message, but the account has already been taken, so only the rate remains to be entered.
    if (chosen.from.currencyRef != chosen.to.currencyRef && !(chosen.rateM > 0))
        showMessage(docEnterRateText());
}

// The common end of the dropdown and the chooser. The right is tested again here, and choosing the
// present kind changes nothing, so the lines are not rebuilt for it.
void DocPage::chooseKind(TransType kind)
{
    if (!m_state->editing || kind == doc().type || !mayCreate(kind))
        return;
    setDoc(docWithKind(doc(), kind));
}

QCoro::Task<void> DocPage::openKindChooser()
{
    QPointer<DocPage> self(this);
    // A chooser function that has been set takes the place of the dialog; its answer passes
    // through the same chooseKind checks.
    if (m_chooseKind) {
        QCoro::Task<std::optional<TransType>> choose = m_chooseKind();
        const std::optional<TransType> kind = co_await choose;
        if (self && kind)
            chooseKind(*kind);
        co_return;
    }
    QList<TransType> kinds;
    QList<MenuEntry> entries;
    for (TransType kind : allowedDocKinds(currentUserAccess(scope()))) {
        if (!mayCreate(kind))
            continue;
        kinds.append(kind);
        MenuEntry entry;
        entry.icon = namedIcon(isReceivingDocKind(kind) ? u"go-down"_s : u"go-up"_s);
        entry.label = docKindLabel(kind);
        // The value is the entry's position, taken before it is appended, and kinds grows in step.
        // The third entry thus gets 2 and leads back to kinds.at(2); an entry added to one list
        // only would shift the rest.
        entry.value = int(entries.size());
        entry.selected = kind == doc().type;
        entry.showLabel = true;
        entries.append(entry);
    }
    auto *dialog = new QDialog(window());
    dialog->setObjectName(u"kindChooser"_s);
    // The dialog leaves 40 of the window's width free and takes half its height, with 200 as the
    // least for both. A window of 400 by 700 gives 360 by 350; one of 300 by 300 gives 260 by 200.
    dialog->resize(std::max(200, window()->width() - 40), std::max(200, window()->height() / 2));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *strip = new IconChoiceStrip(dialog);
    strip->setEntries(entries);
    // The handler below closes the dialog after it has stored the choice, so the strip must not
    // close anything by itself.
    strip->setCloseOnChoice(false);
    layout->addWidget(strip);
    // Shared between the handler and this coroutine, so the choice can still be read after the
    // dialog has gone.
    auto chosen = std::make_shared<std::optional<int>>();
    connect(strip, &IconChoiceStrip::tapped, dialog, [chosen, dialog](int entry) {
        *chosen = entry;
        dialog->accept();
    });
    dialog->open();
    QPointer<QDialog> alive(dialog);
    // Waiting makes sense only for a dialog that is open; one already closed would not send
    // finished again.
    if (alive && alive->isVisible()) {
        QCoro::Task<void> closed = dialogClosed(alive);
        co_await closed;
    }
    // Deleted only once its end has been heard: a dialog that deletes itself on closing
    // would never report it.
    if (alive)
        alive->deleteLater();
    // A dialog closed without a choice leaves the value empty and the kind unchanged. The bounds
    // are checked before the position is used in kinds.
    if (self && *chosen && **chosen >= 0 && **chosen < kinds.size())
        chooseKind(kinds.at(**chosen));
}

void DocPage::startEditing()
{
    // Changing a stored document asks for the right on its kind, when it is asked.
    if (!mayAct(scope(), doc().type, Act::Update)) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        return;
    }
    // Editing begins with the document as it is; the question about changing a stored one comes
    // later, from editGuard, when a side is changed.
    m_state->editing = true;
    showDocument();
}

// Turns the open page into a new document instead of opening another page. The id and the document
// in the holder are cleared before newDocForForm runs, since it is given that same holder.
void DocPage::addNew()
{
    if (allowedDocKinds(currentUserAccess(scope())).isEmpty()) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        return;
    }
    m_state->holder->id = 0;
    m_state->holder->doc.reset();
    m_state->editConfirmed = false;
    // Until the new document has arrived save does nothing, so the one still on screen is not sent
    // with the cleared holder.
    m_state->loaded = false;
    [](QPointer<DocPage> page) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<Doc>> fresh = newDocForForm(page->m_state->holder);
        const ApiResult<Doc> result = co_await fresh;
        if (!page || !result.data())
            co_return;
        page->m_state->loaded = true;
        // Set before the chooser opens, because chooseKind ignores a choice while the page is not
        // editing.
        page->m_state->editing = true;
        page->setDoc(docWithPaymentAccount(*result.data()));
        co_await page->openKindChooser();
    }(QPointer<DocPage>(this));
}

// Puts the settlement's person on the proper side of a document. With a paying kind and a party of
// id 12, the to line, accountToRef and AccountTo all name account 12; with a receiving kind the
// from side does. A kind that is neither, or a party without an id, gives the document back
// unchanged.
Doc docForSettlementParty(const Doc &d, const Account &party)
{
    const bool paying = isPayingDocKind(d.type);
    if (party.id <= 0 || (!paying && !isReceivingDocKind(d.type)))
        return d;
    // The party stands on the side it pays from or is paid on; the money side follows it.
    Doc out = d;
    // A reference into the result, so the assignment below changes the line inside it and not a
    // copy.
    Trans &side = paying ? out.to : out.from;
    side = transCopyWith(side,
                         {.account = party, .accountRef = party.id, .codingRef = party.codingRef});
    if (paying) {
        out.accountToRef = party.id;
        out.AccountTo = party;
    } else {
        out.accountFromRef = party.id;
        out.AccountFrom = party;
    }
    // The currency handed on is that of the opposite line, the money side, and not that of the
    // party's line.
    return docWithPaymentAccount(out, (paying ? out.from : out.to).currencyRef);
}

// Builds a new document from the one shown and opens it for editing. It has no id, so a later save
// creates a document and leaves the first one alone.
void DocPage::copyDocument()
{
    const Doc &d = doc();
    if (!mayCreate(d.type)) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        return;
    }
    // The copy keeps the document's two sides; only the totals and the text start again.
    Doc copy = initDoc({.date = d.date,
                        .type = d.type,
                        .description = QString(),
                        .from = createTrans({.type = d.type,
                                             .account = d.AccountFrom,
                                             .accountRef = d.from.accountRef,
                                             .codingRef = d.from.codingRef,
                                             .currencyRef = d.from.currencyRef,
                                             .currencyRatioM = d.from.currencyRatioM,
                                             .currencyRatioD = d.from.currencyRatioD}),
                        .to = createTrans({.type = d.type,
                                           .account = d.AccountTo,
                                           .accountRef = d.to.accountRef,
                                           .codingRef = d.to.codingRef,
                                           .currencyRef = d.to.currencyRef,
                                           .currencyRatioM = d.to.currencyRatioM,
                                           .currencyRatioD = d.to.currencyRatioD}),
                        .accountFromRef = d.AccountFrom.id != 0 ? d.AccountFrom.id
                                                                : d.accountFromRef,
                        .accountToRef = d.AccountTo.id != 0 ? d.AccountTo.id : d.accountToRef,
                        .AccountFrom = d.AccountFrom,
                        .AccountTo = d.AccountTo});
    // The rate between the two lines belongs to the document, not to a line, so it is copied
    // separately.
    copy.rateM = d.rateM;
    copy.rateD = d.rateD;
    // On a settlement the person being settled replaces the one copied, as far as the kind has a
    // place for a party.
    if (m_state->onSettlement)
        copy = docForSettlementParty(copy, scope().read(selectedPartyAccountProvider));
    m_state->holder->id = 0;
    // The copy is put into the holder before newDocForForm is called on it, and the form shows
    // what that call returns.
    m_state->holder->doc = copy;
    m_state->editConfirmed = false;
    [](QPointer<DocPage> page) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<Doc>> fresh = newDocForForm(page->m_state->holder);
        const ApiResult<Doc> result = co_await fresh;
        if (!page || !result.data())
            co_return;
        // Set before setDoc, whose redraw decides from it which fields and buttons are open.
        page->m_state->editing = true;
        page->setDoc(*result.data());
    }(QPointer<DocPage>(this));
}

// The form becomes read-only before the route is left, so a page with nothing to go back to stays
// open as a plain view.
void DocPage::cancel()
{
    m_state->editing = false;
    showDocument();
    popRouteIfPossible(router());
}

void DocPage::print()
{
    const auto receipt = scope().read(featureServicesProvider).documentReceipt;
    // Printing needs a receipt builder, a router and a stored document. If one of them is missing,
    // nothing happens.
    if (!receipt || !router() || doc().id <= 0)
        return;
    pushRoute(*router(), routes::printViewer, receipt(doc()));
}

// Reads the document's person from the repository, checks for a usable number and only then
// composes the message. Each failure before that point is both shown on the page and returned, so
// a caller can tell that nothing was sent.
QCoro::Task<ApiResult<bool>> DocPage::sendSms()
{
    QPointer<DocPage> self(this);
    // A copy, so the message describes the document that was on screen when it was asked for, even
    // if the form changes during the waits.
    const Doc shown = doc();
    const std::optional<qint64> customerId = docSmsCustomerId(shown);
    if (!customerId) {
        showMessageSnackBar(this, noSmsNumberText());
        co_return ApiResultFailure<bool>(noSmsNumberText());
    }
    QCoro::Task<ApiResult<Customer>> reading = CustomerRepository().repoGetCustomer(*customerId);
    const ApiResult<Customer> customer = co_await std::move(reading);
    // With the page gone there is nowhere to show a text, so the failure carries none.
    if (!self)
        co_return ApiResultFailure<bool>(QString());
    if (!apiResultHasNoError(customer) || !customer.data()) {
        showMessageSnackBar(this, errorMessageOf(customer));
        co_return ApiResultFailure<bool>(errorMessageOf(customer));
    }
    const SmsSettings settings = scope().read(smsSettingsProvider)->value;
    // The settings decide which of the person's numbers is used. If none is left after cleaning,
    // the sending stops here and the user is told.
    if (cleanSmsNumbers({smsNumberOf(settings, *customer.data())}).isEmpty()) {
        showMessageSnackBar(this, noSmsNumberText());
        co_return ApiResultFailure<bool>(noSmsNumberText());
    }
    // Every message of the program leaves through the messaging application.
    const QPointer<QWidget> screen(this);
    QCoro::Task<ApiResult<bool>> sending = sendDocumentSms(
        settings, shown, *customer.data(), [screen](QString text, QStringList numbers) {
            return sendSmsMessage(screen, std::move(text), std::move(numbers), MessageType::recive);
        });
    co_return co_await std::move(sending);
}

QCoro::Task<void> DocPage::save()
{
    // Nothing is sent while viewing, during another save or before a document is loaded. Return in
    // the description comes here too, even when the Save button is hidden.
    if (!m_state->editing || m_writing || !m_state->loaded)
        co_return;
    const Doc edited = doc();
    const bool stored = edited.id != 0;
    // Checked when the act runs: the right may have changed since the page opened.
    if (!mayAct(scope(), edited.type, stored ? Act::Update : Act::Create)
        && edited.type != TransType::NON) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    // The decision is kept apart from the page: the step says whether to refuse, to ask for a
    // missing side or to send, and carries the document to be sent. The current time is passed in
    // as an argument.
    const DocSaveStep step = prepareDocSave(edited, m_description->text(), m_reference->text(),
                                            DateTime::currentDateTime());
    QPointer<DocPage> self(this);
    switch (step.kind) {
    case DocSaveStep::Kind::Refuse:
        showMessage(step.message);
        co_return;
    // A missing side opens its picker and ends this save. The user saves again once the account
    // has been chosen.
    case DocSaveStep::Kind::OpenFromSide: {
        QCoro::Task<void> open = openSide(DocSide::From);
        co_await open;
        co_return;
    }
    case DocSaveStep::Kind::OpenToSide: {
        QCoro::Task<void> open = openSide(DocSide::To);
        co_await open;
        co_return;
    }
    case DocSaveStep::Kind::Send:
        break;
    }
    showMessage(QString());
    std::shared_ptr<DocFormProviders> holder = m_state->holder;
    // The prepared document goes into the holder, because the create and update calls receive only
    // the holder.
    holder->doc = step.doc;
    // The consent given covers this save; a later change of a stored document is asked about
    // again.
    m_state->editConfirmed = false;
    m_writing = true;
    const DocCalls c = calls();
    // Named: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<ApiResult<Doc>> call = runBehindWaitDialog<Doc>(this, [c, holder, stored] {
        return stored ? updateDocForForm(c, holder) : createDocForForm(c, holder);
    });
    const ApiResult<Doc> result = co_await call;
    if (!self)
        co_return;
    // Cleared before the outcome is handled, so after a failure the user can save again from the
    // form, which is still in editing.
    m_writing = false;
    afterResult(result);
}

// Ends a save. A failure opens the error and leaves the form in editing, with its content kept.
// After a success the page either returns the document to its opener or stays and shows it
// read-only.
void DocPage::afterResult(const ApiResult<Doc> &result)
{
    if (!apiResultHasNoError(result) || !result.data()) {
        openErrorMessageDialog(this, errorMessageOf(result));
        return;
    }
    // The holder takes the stored id, so that a refresh after creating a document loads it instead
    // of starting a new one.
    m_state->holder->id = result.data()->id;
    showResultToast(this, savedNoticeText(result.data()->id));
    if (m_state->returnResult) {
        // Emitted before the route is left, while the page still exists to send it.
        Q_EMIT saved(*result.data());
        popRouteIfPossible(router());
        return;
    }
    m_state->editing = false;
    showDocument();
}

} // namespace kv
