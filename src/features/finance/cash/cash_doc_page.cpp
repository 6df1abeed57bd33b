/*
 * Shows one cash receipt or payment as a form, lets the user edit it and sends it to the server.
 * The record lives in the page's CashFormState: the constructor or refresh provides it, and
 * buildBody makes the widgets from it when the view shows data, so the record must be set first.
 * The amount field and the keypad write to the record at once and keep each other in step, while
 * the date and description are read from their widgets when save runs. Code that uses the page
 * after a wait first checks that it still exists.
 */
#include "features/finance/cash/cash_doc_page.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/finance/documents/doc_save.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "models/user.h"
#include "widgets/calculator_sheet.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// The fields not set here keep the defaults of Cash. The box and the currency both come from the
// default cash box, so the two agree.
Cash newCashRecord(bool receipt)
{
    Cash cash;
    cash.date = DateTime::currentDateTime();
    cash.type = receipt;
    cash.cashboxRef = defaultCashBox().id;
    cash.currencyRef = defaultCashBox().currencyRef;
    cash.visitorRef = currentUser().customerId;
    return cash;
}

QString cashIdLabel(bool receipt)
{
    return QString(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}) + u' '
        + (receipt ? QString(Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s})
                   : QString(Tr {u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s}));
}

namespace {

// A missing name and an empty one both show the generic word, so the tile is not left blank.
QString personText(const Cash &cash)
{
    const QString name = cash.customerName.value_or(QString());
    return name.isEmpty() ? QString(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}) : name;
}

} // namespace

// With an id the title is the general one, since the kind of a stored document is known only after
// loading; without one, receipt picks the title. A record already in the state is shown as it is,
// and refresh runs only when there is none.
CashDocPage::CashDocPage(const PageContext &context, std::optional<qint64> id, bool receipt,
                         QWidget *parent)
    : FeaturePage(context, u"CashDocPage"_s,
                  receipt && !id ? QString(Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s,
                                               u"Cash receipts"_s})
                  : !id          ? QString(Tr {u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s})
                                 : QString(Tr {u"نەقدی"_s, u"نقد"_s, u"Cash"_s}),
                  parent)
    , m_state(&pageState<CashFormState>(u"cashForm"_s, context, this, [id, receipt] {
        auto made = std::make_unique<CashFormState>();
        made->id = id;
        made->receipt = receipt;
        return made;
    }))
{
    m_pickCustomer = [s = &scope()](QWidget *context) -> QCoro::Task<std::optional<Customer>> {
        const auto pick = s->read(featureServicesProvider).pickCustomer;
        // Without a customer service nobody is chosen, which choosePerson treats like a cancelled
        // choice.
        if (!pick)
            co_return std::nullopt;
        QCoro::Task<std::optional<Customer>> chosen = pick(context);
        co_return co_await chosen;
    };
    // The builder ignores the value it is handed and reads the state's record. That record has to
    // be set before the view receives data, or an empty optional would be read here.
    auto *view = loadView<Cash>(
        [this](const Cash &, QWidget *parent) { return buildBody(*m_state->cash, parent); });
    m_view = view;
    setBody(view);
    if (m_state->cash)
        view->setValue(AsyncValue<Cash>::data(*m_state->cash));
    else
        refresh();
}

void CashDocPage::refresh()
{
    auto *view = static_cast<AsyncValueView<Cash> *>(m_view);
    // Without an id nothing is asked of the server: a blank record replaces whatever the form
    // held.
    if (!m_state->id) {
        m_state->cash = newCashRecord(m_state->receipt);
        view->setValue(AsyncValue<Cash>::data(*m_state->cash));
        return;
    }
    view->setValue(AsyncValue<Cash>::loading());
    // The page and the id are passed as parameters because those are copied into the coroutine's
    // frame. Captures would live in the lambda object, which is gone at the end of this statement
    // while the load may still be running.
    [](QPointer<CashDocPage> page, qint64 id) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<Cash>> load = CashRemoteSource().get(id);
        const ApiResult<Cash> loaded = co_await load;
        if (!page)
            co_return;
        auto *view = static_cast<AsyncValueView<Cash> *>(page->m_view);
        // A failure leaves the state's record alone. After a failed first load there is none, and
        // save and choosePerson then return at once.
        if (!apiResultHasNoError(loaded) || !loaded.data()) {
            view->setValue(AsyncValue<Cash>::error(errorMessageOf(loaded)));
            co_return;
        }
        page->m_state->cash = *loaded.data();
        view->setValue(AsyncValue<Cash>::data(*loaded.data()));
    }(QPointer<CashDocPage>(this), *m_state->id);
}

QWidget *CashDocPage::buildBody(const Cash &cash, QWidget *parent)
{
    // The keypad makes the form taller than a short window: it scrolls.
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(u"cashFormScroll"_s);
    scroll->setWidgetResizable(true);
    // The card fits the narrowest window: it scrolls up and down only.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    auto *card = new QFrame(holder);
    card->setObjectName(u"cashFormCard"_s);
    card->setMaximumWidth(400);
    centre->addWidget(card, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto *column = new QVBoxLayout(card);

    m_person = new IconTextTile(namedIcon(u"user-identity"_s), personText(cash));
    m_person->setObjectName(u"person"_s);
    m_person->setParent(card);
    connect(m_person, &IconTextTile::tapped, this, [this] { choosePerson(); });
    column->addWidget(m_person);

    auto *idBox = new QVBoxLayout;
    // The caption follows the record's own type: for a stored document the state's receipt flag is
    // only what the page was opened with.
    m_idCaption = plainLabel(cashIdLabel(cash.type), card);
    m_idCaption->setObjectName(u"idCaption"_s);
    m_id = new QLineEdit(toLocalDigits(currentProfile(), QString::number(cash.id)), card);
    m_id->setObjectName(u"id"_s);
    m_id->setReadOnly(true);
    m_id->setFixedWidth(100);
    m_idCaption->setBuddy(m_id);
    idBox->addWidget(m_idCaption);
    idBox->addWidget(m_id);
    column->addLayout(idBox);
    // The date under the id: beside it, a date field and its caption are wider than a narrow
    // card. A captioned Jalali field is 500 wide: its caption stands above it, as the id's
    // does (the Gregorian field shows "Date" by itself unasked).
    auto *dateBox = new QVBoxLayout;
    m_date = new MaskedDateField(card);
    m_date->setName(u"date"_s);
    m_date->setValue(cash.date);
    if (currentProfile().editionCode == u"fa"_s)
        dateBox->addWidget(plainLabel(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, card));
    dateBox->addWidget(m_date);
    column->addLayout(dateBox);

    auto *caption = plainLabel(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, card);
    m_description = new QLineEdit(cash.description, card);
    m_description->setObjectName(u"description"_s);
    caption->setBuddy(m_description);
    column->addWidget(caption);
    column->addWidget(m_description);

    m_amount = new AmountWithRatesField(card);
    m_amount->setObjectName(u"amount"_s);
    // A box missing from the cache (not loaded) shows by its id; the form still opens.
    CashBox box = knownCashBoxes().value(cash.cashboxRef);
    // An id of 0 means that the box was not found. The record's own id and currency are filled in,
    // so the amount field keeps the record's box instead of reporting box 0 with the next change.
    if (box.id == 0) {
        box.id = cash.cashboxRef;
        box.currencyRef = cash.currencyRef;
    }
    m_amount->setValues(cash.amount, cash.currencyRatioM, cash.currencyRatioD, box);
    connect(m_amount, &AmountWithRatesField::changed, this,
            [this](double amount, double m, double d, const CashBox &chosen) {
                if (!m_state->cash)
                    return;
                // The whole choice goes into the record, so picking another box changes the
                // currency and the rates along with the amount.
                Cash &c = *m_state->cash;
                c.cashboxRef = chosen.id;
                c.amount = amount;
                c.currencyRef = chosen.currencyRef;
                c.currencyRatioM = m;
                c.currencyRatioD = d;
                m_amount->setValues(c.amount, c.currencyRatioM, c.currencyRatioD, chosen);
                // The keypad is written only when it shows another number, so a value that began
                // there is not sent back to it. It is created after this connection is made, hence
                // the null check.
                if (m_keypad && m_keypad->value() != amount)
                    m_keypad->setValue(amount);
                if (amount > 0)
                    showMessage(QString());
            });
    column->addWidget(m_amount);

    // The form's own keypad for the amount: every value it shows is the document's amount.
    m_keypad = new CalculatorKeypad(card);
    m_keypad->setObjectName(u"keypad"_s);
    m_keypad->setMaxDigits(10);
    m_keypad->setTheme(buildFormKeypadTheme(this));
    m_keypad->setValue(cash.amount);
    const QWidget *screen = window();
    // The keypad takes 55 percent of the window's height, but at least 420: a window 1000 high
    // gives 550, while one 600 high gives 330 and so 420.
    m_keypad->setFixedHeight(qMax(420, int((screen ? screen->height() : 0) * 0.55)));
    connect(m_keypad, &CalculatorKeypad::valueChanged, this, [this](double value) {
        if (!m_state->cash)
            return;
        Cash &c = *m_state->cash;
        c.amount = value;
        // Keying changes the amount alone. The box and the rates shown beside it come from the
        // record, with the same replacement as above for a box that is not known.
        CashBox shown = knownCashBoxes().value(c.cashboxRef);
        if (shown.id == 0) {
            shown.id = c.cashboxRef;
            shown.currencyRef = c.currencyRef;
        }
        m_amount->setValues(c.amount, c.currencyRatioM, c.currencyRatioD, shown);
        if (value > 0)
            showMessage(QString());
    });
    column->addWidget(m_keypad);

    m_message = plainLabel(card);
    m_message->setObjectName(u"message"_s);
    m_message->setProperty("kvRole", u"error"_s);
    m_message->hide();
    column->addWidget(m_message);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    m_save = new QPushButton(namedIcon(u"document-save"_s),
                             Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}, card);
    m_save->setObjectName(u"save"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, card);
    m_cancel->setObjectName(u"cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { popRouteIfPossible(router()); });
    bottom->addWidget(m_save);
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    column->addLayout(bottom);
    connect(m_description, &QLineEdit::returnPressed, this, [this] { save(); });
    scroll->setWidget(holder);
    return scroll;
}

void CashDocPage::showMessage(const QString &text)
{
    // The amount handlers are connected before the label is made, so on a first build this can be
    // reached without one.
    if (!m_message)
        return;
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        showResultToast(this, text);
}

QCoro::Task<void> CashDocPage::choosePerson()
{
    if (!m_state->cash)
        co_return;
    QPointer<CashDocPage> self(this);
    QCoro::Task<std::optional<Customer>> pick = m_pickCustomer(this);
    const std::optional<Customer> chosen = co_await pick;
    // The wait may end with the page gone, nobody chosen or no record to write to; the person then
    // stays as it was.
    if (!self || !chosen || !m_state->cash)
        co_return;
    m_state->cash->customerRef = chosen->id;
    m_state->cash->customerName = chosen->name;
    m_person->setLabel(personText(*m_state->cash));
}

QCoro::Task<void> CashDocPage::save()
{
    // The flag stops a second click, or Return in the description, from sending the record again
    // while the first call is running.
    if (!m_state->cash || m_writing)
        co_return;
    QPointer<CashDocPage> self(this);
    // Without a person, saving turns into choosing one and ends there. The user saves again
    // afterwards.
    if (m_state->cash->customerRef == 0) {
        QCoro::Task<void> pick = choosePerson();
        co_await pick;
        co_return;
    }
    // An amount not above 0 is no receipt or payment: refused, as the document form does.
    if (!(m_state->cash->amount > 0)) {
        showMessage(docEnterAmountText());
        co_return;
    }
    if (!m_date->value()) {
        showMessage(Tr {u"بەروار دیاریبکەن"_s, u"تاریخ را وارد کنید"_s, u"Enter the date"_s});
        co_return;
    }
    // The date and the description go into a copy, since edits of those two fields are not written
    // to the state's record. The call below works on this copy, whatever the form does meanwhile.
    Cash record = *m_state->cash;
    record.date = *m_date->value();
    record.description = m_description->text();
    // The right is checked for the record's own kind: Update when it has an id, Create when the id
    // is 0.
    const bool stored = record.id != 0;
    const TransType kind = record.type ? TransType::CashRecDoc : TransType::CashPayDoc;
    if (!mayAct(scope(), kind, stored ? Act::Update : Act::Create)) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    showMessage(QString());
    m_writing = true;
    // Named: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<ApiResult<Cash>> call = runBehindWaitDialog<Cash>(this, [record, stored] {
        return stored ? CashRemoteSource().update(record) : CashRemoteSource().create(record);
    });
    ApiResult<Cash> result = co_await call;
    if (!self)
        co_return;
    // Cleared before the result is examined, so that a failed save can be tried again.
    m_writing = false;
    if (!apiResultHasNoError(result) || !result.data()) {
        // The document stays on screen, unsaved.
        openErrorMessageDialog(this, errorMessageOf(result));
        co_return;
    }
    // The action set here tells the listeners of cashStatusProvider whether a record was changed
    // or added.
    result.actionType = stored ? ActionType::UPDATE : ActionType::ADD;
    scope().notifier(cashStatusProvider)->publish(result);
    showResultToast(this, savedNoticeText(result.data()->id));
    auto *view = static_cast<AsyncValueView<Cash> *>(m_view);
    if (m_state->id) {
        // The server's version replaces the edited one first, because the view builds its widgets
        // from the state.
        m_state->cash = *result.data();
        view->setValue(AsyncValue<Cash>::data(*m_state->cash));
        co_return;
    }
    // A form opened for a new document starts the next one of the same kind.
    m_state->cash = newCashRecord(m_state->receipt);
    view->setValue(AsyncValue<Cash>::data(*m_state->cash));
}

} // namespace kv
