/*
 * Edits one income or expense document and carries out its commands: saving, deleting, booking
 * cash and handing over to settlement. The document lives in inOutEditProvider rather than in the
 * widgets: a field's handler calls change, the notifier reports the new state and showDocument
 * fills the fields from it. The commands are coroutines, so the form may be gone after each wait;
 * they hold a QPointer to it and share m_writing, which keeps two writes from overlapping.
 * Settlement results flow back through onSettlementResult into the received amount. The page at
 * the end loads or creates the document before the form is shown.
 */
#include "features/finance/inout/inout_form.h"

#include "api/accounting_repositories.h"
#include "api/catalogue_cache.h"
#include "api/customer_list_notifier.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/finance/documents/doc_save.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/finance/inout/inout_records.h"
#include "features/app_state.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "features/selectors.h"
#include "features/session_data.h"
#include "features/settlement_state.h"
#include "models/cash_bank.h"
#include "models/market.h"
#include "models/person_account.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/entity_picker_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/in_sight.h"
#include "widgets/messages.h"
#include "widgets/selector_list_view.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr qint64 personCoding = 1103;
constexpr qint64 cashCoding = 1101;

QString customerText()
{
    return Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
}
QString groupText()
{
    return Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s};
}
QString tileText(const QString &label, const QString &value)
{
    return value.isEmpty() ? label : label + u" : "_s + value;
}

// The clock is read in milliseconds and scaled, so the last three digits are 0: 1700000000123 ms
// gives 1700000000123000.
qint64 microsNow()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

} // namespace

QString inOutKindText(bool income)
{
    return income ? QString(Tr {u"داهات"_s, u"درآمد"_s, u"Income"_s})
                  : QString(Tr {u"خه\u200Cرج"_s, u"هزینه"_s, u"Expense"_s});
}

// Builds the two lines first and then places them by kind. For an income of 250 the party is the
// from side, the cash box the to side, and both lines have creditor 250 and debtor 0. For an
// expense of 250 the sides swap and both lines have debtor 250 and creditor 0. Nothing is stored
// here; receiveCash passes the result on to be created.
Doc inOutCashDocument(const InOut &inOut, const CashBox &box, double amount)
{
    const DateTime now = DateTime::currentDateTime();
    Trans party;
    party.date = now;
    party.accountRef = personAccountId(inOut.customerRef, inOut.currencyRef);
    party.codingRef = personCoding;
    party.currencyRef = inOut.currencyRef;
    // Ties the party line to the income or expense through its DocID; the cash line carries no
    // such link.
    party.settleLocal = QList<Pairint> {{inOut.DocID, microsNow()}};
    Trans cash;
    cash.date = now;
    cash.accountRef = box.account.id;
    cash.codingRef = cashCoding;
    // The box holds the document's currency: both lines move the same money.
    cash.currencyRef = inOut.currencyRef;
    // Both lines get the same figure on the same side. The direction of the money is told by from
    // and to, not by opposite signs.
    for (Trans *line : {&party, &cash}) {
        line->creditor = inOut.type ? amount : 0;
        line->debtor = inOut.type ? 0 : amount;
    }
    Doc doc;
    doc.type = inOutCashKind(inOut);
    doc.date = inOut.date;
    doc.from = inOut.type ? party : cash;
    doc.to = inOut.type ? cash : party;
    // Taken from the placed lines, so these two must follow the choice of from and to above.
    doc.accountFromRef = doc.from.accountRef;
    doc.accountToRef = doc.to.accountRef;
    doc.creditor = inOut.type ? amount : 0;
    doc.debtor = inOut.type ? 0 : amount;
    // The list holds copies: a change to from or to after this point would not reach the items.
    doc.items = {doc.from, doc.to};
    return doc;
}

InOutForm::InOutForm(ProviderContainer *scope, Router *router, Placement placement, QWidget *parent,
                     const QWidget *measure)
    : QWidget(parent)
    , m_scope(scope)
    , m_router(router)
    , m_placement(placement)
    , m_measure(measure)
{
    setObjectName(u"InOutForm"_s);
    // The four functions set here are defaults that the setters can replace. This one looks the
    // service up at each call, and gives no choice when none is registered, which pickCustomer
    // treats like a cancelled pick.
    m_pickCustomer = [scope](QWidget *context) -> QCoro::Task<std::optional<Customer>> {
        // A local copy, so that the function stays alive in the coroutine's frame while its task
        // is awaited, even if the service is replaced meanwhile.
        const auto pick = scope->read(featureServicesProvider).pickCustomer;
        if (!pick)
            co_return std::nullopt;
        QCoro::Task<std::optional<Customer>> chosen = pick(context);
        co_return co_await chosen;
    };
    // Opens the picker on the shared coding list, the same one whose filter prepareGroupType sets;
    // pickGroup therefore sets the filter before calling this.
    m_pickGroup = [scope](QWidget *context) -> QCoro::Task<std::optional<Coding>> {
        QCoro::Task<std::optional<Coding>> chosen
            = openSelectorPicker(context, scope->notifier(codingPickerProvider));
        co_return co_await chosen;
    };
    m_askAmount = [](QWidget *context, double amount) { return showAmountDialog(context, amount); };
    m_confirmDelete = [](QWidget *context) { return confirmDeletion(context); };
    // Must come before showDocument, which uses the fields and command buttons without checking
    // that they exist.
    build();
    showDocument(document());
    // Every change is shown: the record's equality looks at a few fields only.
    connect(m_scope->notifier(inOutEditProvider), &NotifierBase::changed, this,
            [this] { showDocument(document()); });
    m_scope->listen(currentSettlementResultProvider, this,
                    [this](const ApiResult<Settle> &, const ApiResult<Settle> &next) {
                        onSettlementResult(next);
                    });
}

InOutForm::~InOutForm() = default;

// Refers to the provider's current state, not to a snapshot. Code that needs the same values after
// a co_await copies them first, as removeDocument and receiveCash do.
const InOut &InOutForm::document() const
{
    return m_scope->notifier(inOutEditProvider)->state();
}

bool InOutForm::isWide() const
{
    // m_measure is a QPointer: once the measured widget is destroyed it reads as null and the
    // parent's window decides instead.
    if (m_measure)
        return isWideLayout(m_measure.data());
    // Before the form stands in a window, the one it is built into decides.
    const QWidget *host = parentWidget() ? parentWidget()->window() : window();
    return isWideLayout(host);
}

// Finds a command by its object name and gives null for an unknown one. showCommands uses the
// result unchecked, so a name changed in build must be changed there too.
QPushButton *InOutForm::button(const QString &name) const
{
    for (QPushButton *b : m_commands)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QStringList InOutForm::shownCommands() const
{
    QStringList out;
    // isHidden tells whether the button itself was hidden, so the answer also holds before the
    // window is shown, when isVisible would be false for all of them.
    for (QPushButton *b : m_commands)
        if (!b->isHidden())
            out.append(b->objectName());
    return out;
}

// Creates the widgets once and chooses between tiles and in-place pickers by the width at this
// moment. A later resize does not rebuild the form, so other methods test the picker pointers to
// learn which layout was built.
void InOutForm::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    auto *card = new QWidget(holder);
    card->setObjectName(u"inOutCard"_s);
    card->setMaximumWidth(450);
    centre->addWidget(card, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 40, 20, 100);
    scroll->setWidget(holder);

    m_title = plainLabel(card);
    m_title->setObjectName(u"inOutTitle"_s);
    m_title->setProperty("kvRole", u"title"_s);
    // On its own page the kind already stands in the page's title, which InOutPage keeps up to
    // date.
    m_title->setVisible(m_placement == Embedded);
    column->addWidget(m_title);

    auto *row = new QHBoxLayout;
    auto *idBox = new QVBoxLayout;
    auto *idCaption = plainLabel(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, card);
    m_id = new QLineEdit(card);
    m_id->setObjectName(u"id"_s);
    // The id shows which document is open; another is opened from the lists.
    m_id->setReadOnly(true);
    idCaption->setBuddy(m_id);
    idBox->addWidget(idCaption);
    idBox->addWidget(m_id);
    row->addLayout(idBox, 1);
    // The Jalali field's own caption would make it 500 wide: its caption stands above, as the
    // id's; the Gregorian field shows its caption above itself.
    auto *dateBox = new QVBoxLayout;
    m_date = new MaskedDateField(card);
    m_date->setName(u"date"_s);
    if (currentProfile().editionCode == u"fa"_s)
        dateBox->addWidget(plainLabel(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, card));
    dateBox->addWidget(m_date);
    row->addLayout(dateBox, 1);
    column->addLayout(row);

    // Both tiles are created in either layout, so showDocument can set their labels without a
    // check; the wide layout merely hides them.
    m_customer = new IconTextTile(namedIcon(u"user-identity"_s), customerText());
    m_customer->setObjectName(u"customer"_s);
    m_customer->setParent(card);
    connect(m_customer, &IconTextTile::tapped, this, [this] { pickCustomer(); });
    column->addWidget(m_customer);
    m_group = new IconTextTile(namedIcon(u"view-list-details"_s), groupText());
    m_group->setObjectName(u"group"_s);
    m_group->setParent(card);
    connect(m_group, &IconTextTile::tapped, this, [this] { pickGroup(); });
    column->addWidget(m_group);
    if (isWide()) {
        // Wide: both are searched in place, the party in a customer list of the form's own.
        m_customer->hide();
        m_group->hide();
        m_customers = std::make_unique<CustomerListNotifier>();
        EntityPickerOptions party;
        party.label = customerText();
        m_customerPicker = new EntityPickerField(m_customers.get(), party, card);
        m_customerPicker->setObjectName(u"customerPicker"_s);
        m_customerPicker->setFixedHeight(50);
        connect(m_customerPicker, &EntityPickerField::entityChosen, this,
                [this](const PickerEntry &entry) {
                    change({.customerRef = entry.id, .customerName = entry.name});
                });
        // A search typed while the local copy of the customers was still filling found
        // nothing; it is asked again once the copy is there.
        connect(&customerCacheStored(), &NotifierBase::changed, m_customerPicker,
                [picker = m_customerPicker] { picker->refresh(); });
        column->addWidget(m_customerPicker);
        EntityPickerOptions group;
        group.label = groupText();
        // Unlike the customer picker, this one works on the shared coding list, so its filter has
        // to follow the document's kind; showDocument sees to that through prepareGroupType.
        m_groupPicker
            = new EntityPickerField(m_scope->notifier(codingPickerProvider), group, card);
        m_groupPicker->setObjectName(u"groupPicker"_s);
        m_groupPicker->setFixedHeight(50);
        connect(m_groupPicker, &EntityPickerField::entityChosen, this,
                [this](const PickerEntry &entry) {
                    change({.subRef = entry.id, .subName = entry.name});
                });
        column->addWidget(m_groupPicker);
    }

    auto *caption = plainLabel(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, card);
    m_description = new QLineEdit(card);
    m_description->setObjectName(u"description"_s);
    caption->setBuddy(m_description);
    column->addWidget(caption);
    column->addWidget(m_description);

    m_currencyRow = new QWidget(card);
    auto *currencyLine = new QVBoxLayout(m_currencyRow);
    currencyLine->setContentsMargins(0, 0, 0, 0);
    const QString currencyLabel = Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s};
    m_currency = new CurrencyAmountField({.label = currencyLabel}, m_currencyRow);
    m_currency->setObjectName(u"currency"_s);
    currencyLine->addWidget(plainLabel(currencyLabel, m_currencyRow));
    currencyLine->addWidget(m_currency);
    // A report equal to the document is dropped, so values that showDocument has just put into the
    // field do not start another round of change and showDocument. A new currency or ratio is
    // written in one change, which keeps the three values together.
    connect(m_currency, &CurrencyAmountField::changed, this,
            [this](double m, double d, const Currency &currency) {
                const InOut &now = document();
                if (m == now.currencyRatioM && d == now.currencyRatioD
                    && currency.id == now.currencyRef)
                    return;
                change({.currencyRef = currency.id, .currencyRatioM = m, .currencyRatioD = d});
            });
    column->addWidget(m_currencyRow);

    // The amount, what was paid of it and what remains stand side by side: one row of the
    // form, so that the three are in sight on a laptop's window.
    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    column->addLayout(figures);
    // Takes the pointer by reference because it assigns the member itself; the name serves both as
    // field name and as object name.
    const auto amountRow = [&](AmountField *&field, const QString &name, const Tr &label) {
        field = new AmountField(card);
        field->setName(name);
        field->setObjectName(name);
        field->setLabel(label);
        field->setMoney(true);
        // Its caption above its entry: the three share the row's width.
        if (auto *box = qobject_cast<QBoxLayout *>(field->layout()))
            box->setDirection(QBoxLayout::TopToBottom);
        figures->addWidget(field, 1);
    };
    amountRow(m_amount, u"amount"_s, Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s});
    // A committed 0 or negative value still goes into the document, and save refuses it there. The
    // message is cleared only by a value above 0, so a hint to enter an amount stays until it is
    // answered.
    connect(m_amount, &AmountField::valueCommitted, this, [this](double value) {
        change({.amount = value});
        if (value > 0)
            showMessage(QString());
    });
    amountRow(m_received, u"recPayAmount"_s, Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s});
    // Not for typing: the figure changes through receiveCash and onSettlementResult, or with the
    // document itself.
    m_received->setReadOnly(true);
    m_received->setProperty("kvRole", u"positive"_s);
    amountRow(m_remain, u"remainAmount"_s, Tr {u"بڕی ماوە"_s, u"باقیمانده"_s, u"Remain"_s});
    m_remain->setReadOnly(true);
    m_remain->setProperty("kvRole", u"negative"_s);
    // The amount, what was paid and what remains are what the form is filled for.
    for (QWidget *figure : {static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_received),
                            static_cast<QWidget *>(m_remain)})
        markInSight(figure);

    m_message = plainLabel(card);
    m_message->setObjectName(u"message"_s);
    m_message->setProperty("kvRole", u"error"_s);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
    column->addStretch(1);

    auto *bar = new QHBoxLayout;
    bar->setObjectName(u"actionRow"_s);
    bar->setContentsMargins(sharedEndPadding());
    // Buttons are appended to m_commands in the order of these calls, which is the order in the
    // bar and in shownCommands.
    const auto command = [&](const QString &name, const QString &icon, const Tr &label,
                             auto &&run) {
        auto *b = new QPushButton(namedIcon(icon), label, card);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, run);
        bar->addWidget(b);
        m_commands.append(b);
        return b;
    };
    // The handlers drop the task that the command returns. A QCoro coroutine starts at once and
    // runs on without its task object, which is why the commands guard themselves with a QPointer.
    command(u"save"_s, u"document-save"_s, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s},
            [this] { save(); })
        ->setDefault(true);
    // Leaves the page and resets nothing here. The router is held by a QPointer and may be null.
    command(u"cancel"_s, u"dialog-cancel"_s, Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, [this] {
        if (m_router)
            popRouteIfPossible(m_router);
    });
    command(u"new"_s, u"document-new"_s, Tr {u"نوێ"_s, u"جدید"_s, u"New"_s},
            [this] { startNew(); });
    command(u"cash"_s, u"wallet-open"_s, Tr {u"پارە"_s, u"نقد"_s, u"cash"_s},
            [this] { receiveCash(); });
    command(u"settlement"_s, u"view-bank"_s, Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s},
            [this] { openSettlement(); });
    command(u"delete"_s, u"edit-delete"_s, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s},
            [this] { removeDocument(); });
    bar->addStretch(1);
    outer->addLayout(bar);
    connect(m_description, &QLineEdit::returnPressed, this, [this] { save(); });
}

// Fills the whole form from the document, at construction and after each change of the provider.
// Text fields are set only when they differ, because QLineEdit::setText moves the cursor to the
// end even for the same text.
void InOutForm::showDocument(const InOut &inOut)
{
    m_title->setText(inOutKindText(inOut.type));
    m_id->setText(toLocalDigits(currentProfile(), QString::number(inOut.id)));
    // Compared as optionals, so an empty field counts as different and is filled.
    if (m_date->value() != std::optional<DateTime>(inOut.date))
        m_date->setValue(inOut.date);
    m_customer->setLabel(tileText(customerText(), inOut.customerName));
    m_group->setLabel(tileText(groupText(), inOut.subName));
    // build makes both pickers together or neither, so this one test covers the group picker as
    // well.
    if (m_customerPicker) {
        if (m_customerPicker->text() != inOut.customerName)
            m_customerPicker->setText(inOut.customerName);
        if (m_groupPicker->text() != inOut.subName)
            m_groupPicker->setText(inOut.subName);
        // The group list in place shows the codings of the document's kind.
        prepareGroupType();
    }
    if (m_description->text() != inOut.description)
        m_description->setText(inOut.description);
    m_currencyRow->setVisible(currencyTable().size() > 1);
    if (currencyTable().size() > 1) {
        // A currency that the table does not know is shown as a blank one that keeps the
        // document's id, so the field still carries the document's reference.
        Currency currency;
        if (const Currency *known = currencyTable().find(inOut.currencyRef))
            currency = *known;
        else
            currency.id = inOut.currencyRef;
        m_currency->setValues(currency, inOut.currencyRatioM, inOut.currencyRatioD,
                              inOut.currencyRatioM != 1);
    }
    m_amount->setValue(inOut.amount);
    m_received->setValue(inOut.recPayAmount);
    // Derived on each showing and not stored: an amount of 1000 with 400 received shows 600. More
    // received than the amount gives a negative figure.
    m_remain->setValue(inOut.amount - inOut.recPayAmount);
    showCommands(inOut);
}

// Save is never hidden. A new document with id 0 shows save and cancel; a stored one of 1000 with
// 400 received shows save, new, cash, settlement and delete, as far as the user's rights allow.
// Once nothing remains, cash goes.
void InOutForm::showCommands(const InOut &inOut)
{
    const bool stored = inOut.id != 0;
    // Paying creates a cash document, so the right asked for is that of the cash kind, not of the
    // income or expense itself.
    const bool payable = mayAct(*m_scope, inOutCashKind(inOut), Act::Create);
    button(u"cancel"_s)->setVisible(!stored);
    button(u"new"_s)->setVisible(stored);
    button(u"cash"_s)->setVisible(inOut.amount - inOut.recPayAmount > 0 && inOut.id > 0 && payable);
    button(u"settlement"_s)->setVisible(inOut.id > 0 && payable);
    button(u"delete"_s)->setVisible(stored && mayAct(*m_scope, inOutKind(inOut), Act::Delete));
}

// Writes to the provider and leaves the widgets alone; the notifier's signal brings the new values
// back through showDocument. References obtained from document() should not be relied on to hold
// the old values afterwards.
void InOutForm::change(const InOutChanges &changes)
{
    m_scope->notifier(inOutEditProvider)->set(inOutCopyWith(document(), changes));
}

// Empty text clears and hides the line without a toast; other text appears both in the form and as
// a toast.
void InOutForm::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        showResultToast(this, text);
}

// Returns early when the filter already fits. In the wide layout showDocument calls this after
// each change, and without that check each edit would restart the list.
void InOutForm::prepareGroupType()
{
    const int type = document().type ? 6 : 7;
    ListQueryArgs &filter = m_scope->read(codingFilterProvider)->value;
    if (filter.type == type)
        return;
    // The page goes back to 1 because a page number reached in the other type's list means nothing
    // in this one.
    filter.type = type;
    filter.page = 1;
    CodingPickerNotifier *picker = m_scope->notifier(codingPickerProvider);
    picker->restart();
}

// Changes nothing when the pick is cancelled or the form is destroyed while the picker is open.
QCoro::Task<void> InOutForm::pickCustomer()
{
    QPointer<InOutForm> self(this);
    QCoro::Task<std::optional<Customer>> pick = m_pickCustomer(this);
    const std::optional<Customer> chosen = co_await pick;
    if (!self || !chosen)
        co_return;
    change({.customerRef = chosen->id, .customerName = chosen->name});
}

QCoro::Task<void> InOutForm::pickGroup()
{
    // The filter must be right before the picker opens, or it would offer the codings of the other
    // kind.
    prepareGroupType();
    QPointer<InOutForm> self(this);
    QCoro::Task<std::optional<Coding>> pick = m_pickGroup(this);
    const std::optional<Coding> chosen = co_await pick;
    if (!self || !chosen)
        co_return;
    change({.subRef = chosen->id, .subName = chosen->name});
}

// Checks party, group and amount in that order and stops at the first one missing, then checks the
// right and writes. A call during a running write does nothing.
QCoro::Task<void> InOutForm::save()
{
    if (m_writing)
        co_return;
    QPointer<InOutForm> self(this);
    const InOut &edited = document();
    // A missing party opens its picker and ends this save, whether or not one is chosen: the user
    // presses save again. The missing group below is handled the same way.
    if (edited.customerRef == 0) {
        QCoro::Task<void> pick = pickCustomer();
        co_await pick;
        co_return;
    }
    if (edited.subRef == 0) {
        QCoro::Task<void> pick = pickGroup();
        co_await pick;
        co_return;
    }
    // An amount not above 0 is no income or expense.
    if (!(edited.amount > 0)) {
        // The negated comparison also catches NaN, which a plain test for amount <= 0 would let
        // through.
        showMessage(docEnterAmountText());
        co_return;
    }
    // A copy, so that the date and description taken from the fields go into the record to be
    // written without touching the provider's document first.
    InOut record = edited;
    // An empty date field leaves the date the document already had.
    if (m_date->value())
        record.date = *m_date->value();
    record.description = m_description->text();
    if (!mayAct(*m_scope, inOutKind(record), record.id != 0 ? Act::Update : Act::Create)) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    showMessage(QString());
    // From here until the reply the flag blocks save, removeDocument and receiveCash alike. Each
    // path on which the form survives has to clear it, or these commands would stay blocked.
    m_writing = true;
    ProviderContainer *scope = m_scope;
    // The action captures the scope and the record by value and not the form, so it does not
    // depend on the form still being there.
    QCoro::Task<ApiResult<InOut>> call = runBehindWaitDialog<InOut>(
        this, [scope, record] { return saveInOutAction(*scope, record); });
    const ApiResult<InOut> result = co_await call;
    // The first thing after the wait: with the form gone, not even m_writing may be touched.
    if (!self)
        co_return;
    m_writing = false;
    // A reply without data counts as a failure here, since the notice below needs the stored id.
    if (!apiResultHasNoError(result) || !result.data()) {
        // What was typed stays; an unsaved document keeps id 0.
        openErrorMessageDialog(this, errorMessageOf(result));
        co_return;
    }
    showResultToast(this, savedNoticeText(result.data()->id));
}

// The new document takes over the kind of the present one: after an expense comes a blank expense.
void InOutForm::startNew()
{
    showMessage(QString());
    newInOutAction(*m_scope, document().type);
}

// Asks first, then checks the right, then removes. A document that was never stored has id 0 and
// there is nothing to remove.
QCoro::Task<void> InOutForm::removeDocument()
{
    // Copied because the provider may hold another document by the time the question or the
    // removal is answered; the id and kind used below must remain those the user confirmed.
    const InOut doomed = document();
    if (doomed.id == 0 || m_writing)
        co_return;
    QPointer<InOutForm> self(this);
    QCoro::Task<bool> ask = m_confirmDelete(this);
    const bool yes = co_await ask;
    if (!self || !yes)
        co_return;
    if (!mayAct(*m_scope, inOutKind(doomed), Act::Delete)) {
        showMessage(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    m_writing = true;
    ProviderContainer *scope = m_scope;
    const qint64 id = doomed.id;
    QCoro::Task<ApiResult<InOut>> call = runBehindWaitDialog<InOut>(
        this, [scope, id] { return removeInOut(*scope, id); });
    const ApiResult<InOut> result = co_await call;
    if (!self)
        co_return;
    m_writing = false;
    // Only the error is tested, unlike in save: a removal may succeed without returning a record.
    if (!apiResultHasNoError(result)) {
        openErrorMessageDialog(this, errorMessageOf(result));
        co_return;
    }
    // Shown on the window and not on the form, because the form's page may close just below.
    showResultToast(window(), savedNoticeText(id));
    // The removed document is no longer there to edit: a blank one of its kind follows.
    if (document().id == id)
        newInOutAction(*m_scope, doomed.type);
    // Comes last because InOutPage answers by leaving the route, which can take the form with it.
    if (m_placement == OwnPage)
        Q_EMIT closeRequested();
}

// Identifies the settlement by the document's kind and id together, so only a stored document has
// one to open. The wide layout loads it and switches the current page; the narrow one passes the
// same key along with the route.
void InOutForm::openSettlement()
{
    const InOut &inOut = document();
    if (inOut.id <= 0)
        return;
    Settle key;
    key.date = DateTime::currentDateTime();
    key.refID = inOut.id;
    key.type = inOutKind(inOut);
    if (isWide()) {
        ProviderContainer *scope = m_scope;
        // Captures nothing and takes its values as parameters: these are kept in the coroutine's
        // frame, while captures would vanish with the temporary lambda at the end of the
        // statement. The load is not waited for, so the page switches at once.
        [](QPointer<ProviderContainer> scope, Settle key) -> QCoro::Task<void> {
            QCoro::Task<ApiResult<Settle>> load = loadSettlementByRefAction(*scope, key);
            co_await load;
        }(QPointer<ProviderContainer>(scope), key);
        setCurrentPage(*m_scope, u"settlement"_s, TransType::Income);
        return;
    }
    if (m_router)
        pushRoute(*m_router, routes::settlement, SettleTarget(key));
}

// In the Kurdish edition, asks for an amount and books it in steps: create the cash document,
// raise the received amount, add the party line to the settlement if one is stored, then save the
// income or expense. In other editions the command leads to the settlement instead.
QCoro::Task<void> InOutForm::receiveCash()
{
    if (m_writing)
        co_return;
    if (!isKurdishEdition(currentProfile())) {
        openSettlement();
        co_return;
    }
    const InOut start = document();
    // Tested again here, because the method is public and can be called without its button being
    // shown.
    if (start.id <= 0 || !mayAct(*m_scope, inOutCashKind(start), Act::Create))
        co_return;
    QPointer<InOutForm> self(this);
    // The dialog starts from what remains: 600 for an amount of 1000 with 400 received.
    QCoro::Task<std::optional<double>> ask = m_askAmount(this, start.amount - start.recPayAmount);
    const std::optional<double> asked = co_await ask;
    // Only a confirmed amount books money.
    if (!self || !asked || !(*asked > 0))
        co_return;
    const double amount = *asked;
    // The currency's number is used as the box id, so the box found must prove that it fits. With
    // currency 2, box 2 is taken only if it holds currency 2 and has an account for the cash line.
    const CashBox box = findCashboxById(start.currencyRef);
    if (box.id == 0 || box.currencyRef != start.currencyRef || box.account.id == 0) {
        showMessage(Tr {u"هیچ سندوقێک بەم دراوە نییە"_s, u"صندوقی با این ارز وجود ندارد"_s,
                        u"No cash box holds this currency"_s});
        co_return;
    }
    ProviderContainer *scope = m_scope;
    m_writing = true;
    // Stays open over all the steps below, so each return from here on has to close it first.
    WaitDialogHandle wait = showWaitDialog(this);
    DocCalls calls;
    calls.documents = scope->read(featureServicesProvider).documents;
    calls.customers = scope->notifier(customerResultProvider);
    calls.accountById = [](qint64 id) -> QCoro::Task<ApiResult<Account>> {
        QCoro::Task<ApiResult<Account>> get = AccountRepository().get(id);
        co_return co_await get;
    };
    auto holder = std::make_shared<DocFormProviders>(0, inOutCashDocument(start, box, amount));
    QCoro::Task<ApiResult<Doc>> create = createDocForForm(calls, holder);
    const ApiResult<Doc> saved = co_await create;
    if (!self) {
        wait.close();
        co_return;
    }
    if (!apiResultHasNoError(saved) || !saved.data()) {
        wait.close();
        m_writing = false;
        openErrorMessageDialog(this, errorMessageOf(saved));
        co_return;
    }
    // Raised only after the cash document is stored: 400 received plus 250 paid gives 650, and the
    // remainder of 1000 drops to 350. Setting the provider refreshes the form at once.
    InOut paid = document();
    paid.recPayAmount += amount;
    scope->notifier(inOutEditProvider)->set(paid);

    // The line on the party's account joins the document's settlement.
    const qint64 party = personAccountId(start.customerRef, start.currencyRef);
    // Looks for the party's line in the stored reply, since it stands in from for an income and in
    // to for an expense. A matching item replaces the default, the last match winning; to is used
    // when no item matched and from is another account.
    Trans line = saved.data()->from;
    for (const Trans &t : saved.data()->items)
        if (t.accountRef == party)
            line = t;
    if (saved.data()->to.accountRef == party && line.accountRef != party)
        line = saved.data()->to;
    const std::shared_ptr<const SettlementRepository> settlements
        = settlementCalls(*scope).settlements;
    // Without a settlement service this step is skipped and the document is still saved below.
    if (settlements) {
        QCoro::Task<ApiResult<Settle>> find = settlements->getByRef(inOutKind(start), start.id);
        const ApiResult<Settle> found = co_await find;
        // Only a settlement that is already stored, with an id above 0, gets the line; none is
        // created here.
        if (self && apiResultHasNoError(found) && found.data() && found.data()->id > 0) {
            Settle settle = *found.data();
            SettleItem item;
            // Rows count from 1: after two items the new one is row 3.
            item.row = settle.items.size() + 1;
            item.docRef = settle.id;
            item.debtor = line.debtor;
            item.creditor = line.creditor;
            // A line that came back without an id gets a number from the clock, so that the
            // reference is not 0.
            item.transactionRef = line.id != 0 ? line.id : microsNow();
            item.trans = line;
            settle.items.append(item);
            // Summed anew over all items, the appended one included, rather than added to the old
            // totals: credits of 400 and 250 give 650. onSettlementResult compares this kind of
            // sum with the received amount.
            settle.sumDebtor = 0;
            settle.sumCreditor = 0;
            for (const SettleItem &i : settle.items) {
                settle.sumDebtor += i.debtor;
                settle.sumCreditor += i.creditor;
            }
            QCoro::Task<ApiResult<Settle>> store = updateSettlementAction(*scope, settle);
            co_await store;
        }
    }
    if (!self) {
        wait.close();
        co_return;
    }
    // Takes the document as it stands now and not the copy made above, so a received amount
    // corrected by onSettlementResult in the meantime is saved too.
    QCoro::Task<ApiResult<InOut>> update = saveInOutAction(*scope, document());
    const ApiResult<InOut> updated = co_await update;
    wait.close();
    if (!self)
        co_return;
    m_writing = false;
    if (!apiResultHasNoError(updated)) {
        openErrorMessageDialog(this, errorMessageOf(updated));
        co_return;
    }
    // The notice names the id of the cash document, not that of the income or expense.
    showResultToast(this, savedNoticeText(saved.data()->id));
}

// Takes over the settled sum as the received amount. Failed results, results without data and
// plain loads (GET) are ignored, as is a settlement whose kind or refID belongs to another
// document.
void InOutForm::onSettlementResult(const ApiResult<Settle> &result)
{
    if (!apiResultHasNoError(result) || result.actionType == ActionType::GET || !result.data())
        return;
    const Settle &settle = *result.data();
    const InOut &inOut = document();
    if (inOut.id <= 0 || settle.type != inOutKind(inOut) || settle.refID != inOut.id)
        return;
    // An income is settled by the creditor side and an expense by the debtor side, matching the
    // side that inOutCashDocument fills. An expense whose settlement has debtor items of 100 and
    // 200 gets 300 received.
    const double settled = inOut.type ? settle.sumCreditor : settle.sumDebtor;
    if (settled != inOut.recPayAmount)
        change({.recPayAmount = settled});
}

// The income flag gives the first title and the kind of a new document; after a load the title
// follows the document's own type.
InOutPage::InOutPage(const PageContext &context, std::optional<qint64> id, bool income,
                     QWidget *parent)
    : FeaturePage(context, u"InOutPage"_s, inOutKindText(income), parent)
    , m_id(id)
    , m_income(income)
{
    // The builder ignores the value it is given, because the form reads the document from
    // inOutEditProvider.
    auto *view = loadView<InOut>([this](const InOut &, QWidget *parent) {
        m_form = new InOutForm(&scope(), router(), InOutForm::OwnPage, parent);
        connect(m_form, &InOutForm::closeRequested, this, [this] {
            if (router())
                popRouteIfPossible(router());
        });
        // Bound to the form's lifetime, so the connection ends with that form and does not pile up
        // if the view builds another.
        connect(scope().notifier(inOutEditProvider), &NotifierBase::changed, m_form,
                [this] { setTitle(inOutKindText(scope().read(inOutEditProvider).type)); });
        return m_form.data();
    });
    m_view = view;
    setBody(view);
    // A page built again (a language switch) shows the document as it was left.
    m_shown = &pageState<bool>(u"inOutPage"_s, context, this, [] { return std::make_unique<bool>(false); });
    // When the flag is already set, the provider's document is shown without a load, which would
    // replace edits not yet saved. refresh writes through m_shown, so the pointer must be set
    // before it is called.
    if (*m_shown) {
        setTitle(inOutKindText(scope().read(inOutEditProvider).type));
        view->setValue(AsyncValue<InOut>::data(scope().read(inOutEditProvider)));
    }
    else
        refresh();
}

// Without an id this starts a blank document of the page's kind in place of the one being edited;
// with an id it loads that document.
void InOutPage::refresh()
{
    auto *view = static_cast<AsyncValueView<InOut> *>(m_view);
    if (!m_id) {
        const ApiResult<InOut> blank = newInOutAction(scope(), m_income);
        *m_shown = true;
        view->setValue(AsyncValue<InOut>::data(*blank.data()));
        return;
    }
    view->setValue(AsyncValue<InOut>::loading());
    // Captures nothing, as the coroutine outlives this statement; the page is passed as a QPointer
    // and checked after the load, since the user may have left by then.
    [](QPointer<InOutPage> page, qint64 id) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<InOut>> load = loadInOutAction(page->scope(), id);
        const ApiResult<InOut> loaded = co_await load;
        if (!page)
            co_return;
        auto *view = static_cast<AsyncValueView<InOut> *>(page->m_view);
        if (!apiResultHasNoError(loaded) || !loaded.data()) {
            view->setValue(AsyncValue<InOut>::error(errorMessageOf(loaded)));
            co_return;
        }
        // The title and the flag change only after a successful load. After a failure the flag is
        // left as it was, so a page that has not yet shown its document tries the load again when
        // it is rebuilt.
        page->setTitle(inOutKindText(loaded.data()->type));
        *page->m_shown = true;
        view->setValue(AsyncValue<InOut>::data(*loaded.data()));
    }(QPointer<InOutPage>(this), *m_id);
}

} // namespace kv
