/*
 * Builds the form of one wastage entry and keeps its widgets in step with a WastageFormState. User
 * edits go into the state; its setters emit changed(), and showState() then writes the derived
 * texts, choices and stock lines back. The typed quantity is the exception: showState() may empty
 * it but never fills it. Saving and deleting lock the buttons, await the state's call, check that
 * the page still exists and then report in a floating message. A product arrives from the typing
 * field or from an optional picker service, and both ways end in applyProduct().
 */
#include "features/events/wastage/wastage_page.h"

#include "api/catalogue_repositories.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/page_state.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/date_field.h"
#include "widgets/entity_picker_field.h"
#include "widgets/field_error.h"
#include "widgets/floating_message.h"
#include "widgets/search_field.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
PickerCalls<Product, ProductListFilter> productCalls()
{
    PickerCalls<Product, ProductListFilter> calls;
    calls.list = [](ProductListFilter f) { return ProductRepository().repoListProducts(f); };
    return calls;
}

QString stockLabel()
{
    return Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s};
}

QString shown(double v)
{
    return profileDigits(formatNumber(v));
}
} // namespace

WastageProductList::WastageProductList()
    : PickerNotifierBase(productCalls())
{
}

PickerEntry WastageProductList::entryOf(const Product &p) const
{
    PickerEntry e;
    e.id = p.id;
    e.name = p.name;
    return e;
}

WastagePage::WastagePage(const PageContext &context, std::optional<WastageRecord> entry,
                         QWidget *parent)
    : FeaturePage(context, u"wastagePage"_s,
                  Tr {u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s}, parent)
    , m_products(std::make_unique<WastageProductList>())
{
    // 0 stands for an entry not stored yet. The matching lambda below compares it with a state's
    // id, so a page opened for entry 7 fits only a state of entry 7, and a new page only a state
    // whose id is absent or 0.
    const qint64 opened = entry && entry->id ? *entry->id : 0;
    m_state = &pageState<WastageFormState>(
        u"wastageFormState"_s, context, this,
        [entry] { return std::make_unique<WastageFormState>(entry); },
        [opened](const WastageFormState &s) { return s.id.value_or(0) == opened; });
    // From here on changed() runs showState(), which uses nearly all the widgets built below, so
    // nothing in this constructor may call a setter that emits it before they exist.
    connect(m_state, &WastageFormState::changed, this, [this] { showState(); });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setMaximumWidth(480);
    auto *outer = new QHBoxLayout;
    auto *column = new QVBoxLayout(content);

    auto *top = new QHBoxLayout;
    m_number = new SearchField;
    m_number->setText(QString::number(m_state->id.value_or(0)));
    m_date = new MaskedDateField;
    m_date->setValue(m_state->date);
    connect(m_date, &MaskedDateField::valueCommitted, this,
            [this](const DateTime &d) { m_state->date = d; });
    top->addWidget(m_number, 1);
    top->addWidget(m_date, 1);
    column->addLayout(top);

    EntityPickerOptions productOptions;
    productOptions.label = Tr {u"بەرهەم"_s, u"کالا"_s, u"Goods"_s};
    productOptions.initialText = m_state->product.name;
    // The service may be empty; the extra button is then left out and typing is the only way to
    // choose.
    const std::function<QCoro::Task<std::optional<Product>>(QWidget *)> pick
        = scope().read(featureServicesProvider).pickProduct;
    if (pick) {
        auto *more = new QPushButton(u"…"_s);
        more->setObjectName(u"pickProduct"_s);
        more->setAccessibleName(Tr {u"هەڵبژاردنی بەرهەم"_s, u"انتخاب کالا"_s, u"Choose goods"_s});
        connect(more, &QPushButton::clicked, this, [this] { pickFromProducts(); });
        productOptions.trailingButtons << more;
    }
    m_product = new EntityPickerField(m_products.get(), productOptions);
    connect(m_product, &EntityPickerField::entityChosen, this, [this](const PickerEntry &e) {
        // The chosen entry carries only id and name, so the full product is taken from the loaded
        // items. If the list has moved on and no longer holds it, nothing changes.
        for (const Product &p : m_products->state().items) {
            if (p.id == e.id) {
                applyProduct(p);
                return;
            }
        }
    });
    column->addWidget(m_product);
    m_stockNow = new QLabel;
    m_stockNow->setObjectName(u"stockNow"_s);
    column->addWidget(m_stockNow);

    auto *form = new QFormLayout;
    m_kind = new QComboBox;
    m_kind->setObjectName(u"kind"_s);
    m_kind->addItems(wastageKindChoices());
    m_kind->setPlaceholderText(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s});
    // activated comes only from the user's choice, not from setCurrentIndex(), so showState() can
    // set the box without calling back into the state. The unit box relies on the same.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_state->chooseKind(m_kind->itemText(index)); });
    form->addRow(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, m_kind);

    auto *quantityRow = new QHBoxLayout;
    m_quantity = new QLineEdit;
    m_quantity->setObjectName(u"quantity"_s);
    m_quantity->setLayoutDirection(Qt::LeftToRight);
    m_quantity->setAccessibleName(Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s});
    // textEdited is not emitted by setText() or clear(), so filling the field from code leaves the
    // state's value alone. Typing also takes away the error of the last save.
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &t) {
        showFieldError(m_quantity, m_quantityError, QString());
        m_state->setQuantityText(t);
    });
    m_unit = new QComboBox;
    m_unit->setObjectName(u"unit"_s);
    m_unit->setAccessibleName(Tr {u"یەکە"_s, u"واحد"_s, u"unit"_s});
    connect(m_unit, &QComboBox::activated, this,
            [this](int index) { m_state->chooseUnit(m_unit->itemText(index)); });
    quantityRow->addWidget(m_quantity, 3);
    quantityRow->addWidget(m_unit, 2);
    form->addRow(Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, quantityRow);
    m_quantityError = newFieldErrorLabel(u"quantityError"_s);
    form->addRow(QString(), m_quantityError);
    column->addLayout(form);

    m_stockAfter = new QLabel;
    m_stockAfter->setObjectName(u"stockAfter"_s);
    column->addWidget(m_stockAfter);

    auto *money = new QFormLayout;
    // The amount is the quantity times the fee: shown, not typed.
    m_amount = new QLineEdit;
    m_amount->setObjectName(u"amount"_s);
    m_amount->setReadOnly(true);
    m_amount->setLayoutDirection(Qt::LeftToRight);
    money->addRow(Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}, m_amount);
    m_description = new QPlainTextEdit;
    m_description->setObjectName(u"description"_s);
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 16);
    m_description->setPlainText(m_state->description);
    // Unlike textEdited, textChanged also fires for setPlainText(), hence the connection after the
    // first fill.
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_state->description = m_description->toPlainText(); });
    money->addRow(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, m_description);
    column->addLayout(money);
    column->addSpacing(20);

    if (m_state->isStored()) {
        m_delete = new QPushButton(Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        m_delete->setObjectName(u"delete"_s);
        connect(m_delete, &QPushButton::clicked, this, [this] { pressDelete(); });
        column->addWidget(m_delete);
    }
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_save->setObjectName(u"save"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { pressSave(); });
    m_close = new QPushButton(Tr {u"close"_s, u"بستن"_s, u"close"_s});
    m_close->setObjectName(u"close"_s);
    connect(m_close, &QPushButton::clicked, this, [this] { handleBack(); });
    buttons->addWidget(m_save, 1);
    buttons->addWidget(m_close, 1);
    column->addLayout(buttons);
    column->addStretch();

    outer->addStretch();
    outer->addWidget(content, 1);
    outer->addStretch();
    auto *holder = new QWidget;
    holder->setLayout(outer);
    scroll->setWidget(holder);
    setBody(scroll);
    showState();
    // A stored quantity is written here once, when the page is built. The state already holds the
    // exact value, and it is not replaced by a reading of the shown text.
    if (m_state->value != 0)
        m_quantity->setText(profileDigits(formatNumberInFull(m_state->value)));
    m_product->setFocus();
}

void WastagePage::applyProduct(const Product &p)
{
    m_state->chooseProduct(p);
    // The name is written here because showState() only ever empties the product field.
    m_product->setText(p.name);
}

QCoro::Task<void> WastagePage::pickFromProducts()
{
    QPointer<WastagePage> self(this);
    const auto pick = scope().read(featureServicesProvider).pickProduct;
    if (!pick)
        co_return;
    QCoro::Task<std::optional<Product>> asked = pick(this);
    const std::optional<Product> chosen = co_await asked;
    if (self && chosen)
        applyProduct(*chosen);
}

void WastagePage::showState()
{
    // A widget set below may signal back into the state; should that lead to changed() again, the
    // nested run ends here.
    if (m_showing)
        return;
    m_showing = true;
    const WastageFormState &s = *m_state;
    const QString unit = s.product.unitName;
    Product onShelf = s.product;
    onShelf.value = s.stockNow();
    m_stockNow->setText(stockLabel() + u" : "_s + profileDigits(formatQuantityInUnits(onShelf))
                        + u" | ("_s + shown(s.stockNow()) + u' ' + unit + u')');
    m_stockAfter->setText(stockLabel() + u" : ("_s + shown(s.stockAfter()) + u' ' + unit + u')');
    // Without a kind the index is -1 and the placeholder shows. The index is found by text, as the
    // order of the choices is not that of the codes.
    m_kind->setCurrentIndex(s.type ? int(wastageKindChoices().indexOf(wastageKindText(*s.type)))
                                   : -1);
    const QStringList units = s.unitChoices();
    QStringList current;
    for (int i = 0; i < m_unit->count(); ++i)
        current << m_unit->itemText(i);
    // Refilling drops the current selection, so it is done only when the choices differ. A unit
    // name not among them gives index -1.
    if (current != units) {
        m_unit->clear();
        m_unit->addItems(units);
    }
    m_unit->setCurrentIndex(int(units.indexOf(s.unitName)));
    m_amount->setText(shown(s.amount));
    // A new entry starts empty; a text that is no number stays for the user to put right.
    if (s.value == 0 && s.quantityRefusal == NumberRefusal::Empty && !m_quantity->hasFocus())
        m_quantity->clear();
    if (m_product->text() != s.product.name && s.product.id == 0)
        m_product->setText(QString());
    // setPlainText() puts the cursor back at the start, so it must not run while the user types
    // and the texts already agree.
    if (m_description->toPlainText() != s.description)
        m_description->setPlainText(s.description);
    m_date->setValue(s.date);
    m_number->setText(QString::number(s.id.value_or(0)));
    m_showing = false;
}

// Calls come in pairs around an await. A path that resumes on a living page has to pass false, or
// the buttons stay locked.
void WastagePage::setCalling(bool calling)
{
    m_save->setEnabled(!calling);
    if (m_delete)
        m_delete->setEnabled(!calling);
    setBusy(calling);
}

QCoro::Task<void> WastagePage::pressSave()
{
    QPointer<WastagePage> self(this);
    if (m_state->isBusy())
        co_return;
    // The quantity says its own refusal where it was typed; nothing is sent.
    const QString quantity = m_state->quantityProblem();
    // An empty text clears an earlier error. This test runs before the state's own refusal(), so
    // with product and quantity both missing the quantity is named first.
    showFieldError(m_quantity, m_quantityError, quantity);
    if (!quantity.isEmpty()) {
        m_quantity->setFocus();
        showFloatingMessage(this, quantity);
        co_return;
    }
    setCalling(true);
    QCoro::Task<QString> sent = m_state->save();
    const QString failure = co_await sent;
    if (!self)
        co_return;
    setCalling(false);
    // An empty failure is not proof of success, because save() also answers with it when a call is
    // already running; the status must be Done as well.
    if (failure.isEmpty() && m_state->status().save == CallStatus::Done) {
        showFloatingMessage(this, Tr {u"پەیامی سەرکەوتوویی"_s, u"پیام موفقیت"_s, u"Success Message"_s});
        m_quantity->clear();
        showState();
        m_product->setFocus();
        co_return;
    }
    showFloatingMessage(this, failure);
}

QCoro::Task<void> WastagePage::pressDelete()
{
    QPointer<WastagePage> self(this);
    if (m_state->isBusy())
        co_return;
    QCoro::Task<std::optional<int>> ask = showYesNoDialog(
        this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    const std::optional<int> answer = co_await ask;
    // Only 1 is a yes; a dialog closed without an answer gives no value, which also differs from 1
    // and stops here.
    if (!self || answer != 1)
        co_return;
    setCalling(true);
    QCoro::Task<QString> sent = m_state->remove();
    const QString failure = co_await sent;
    if (!self)
        co_return;
    setCalling(false);
    if (failure.isEmpty() && m_state->status().remove == CallStatus::Done) {
        // Shown on the window and not on this page, since handleBack() is called right after.
        showFloatingMessage(window(), Tr {u"پەیامی سەرکەوتوویی"_s, u"پیام موفقیت"_s, u"Success Message"_s});
        handleBack();
        co_return;
    }
    showFloatingMessage(this, failure);
}

} // namespace kv
