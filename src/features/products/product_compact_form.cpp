/*
 * Loads one product into a compact form, lets the user change it, and saves or deletes it. The
 * form is built from the product held by productEditProvider. Its two switches write to that
 * product at once, while the text fields are read only on saving. The picked category, the edited
 * models and the open tab are kept in the page state, so a form built anew still shows them. The
 * page's coroutines hold it through a QPointer and test that after waiting, because the page can
 * be closed in the meantime.
 */
#include "features/products/product_compact_form.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "features/page_state.h"
#include "features/products/category_picker.h"
#include "features/products/product_form.h"
#include "features/products/product_providers.h"
#include "features/routes.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Starts hidden; validate() decides when it is seen.
QLabel *messageLine(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setStyleSheet(u"color:#B00020;"_s);
    label->hide();
    return label;
}

QString digits(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

} // namespace

// The arrangement is settled once from the width given: 701 and more puts the panes side by side,
// 700 and less puts them behind tabs. A later resize does not switch it.
ProductFormPage::ProductFormPage(ProviderContainer *scope, ProductFormPageState *state, int width,
                                 QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(state)
    , m_wide(width > 700)
    , m_product(scope->notifier(productEditProvider)->state())
{
    setObjectName(u"productFormPage"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Comes first because it creates the fields, among them m_name, which gets the focus at the
    // end.
    QWidget *info = buildInfo();
    // A new product has id 0 and gets no gallery, so m_gallery has to be tested before each use
    // below.
    if (m_product.id > 0) {
        m_gallery = new QLabel(Tr {u"گەلەری"_s, u"گالری"_s, u"Gallery"_s});
        m_gallery->setObjectName(u"galleryPane"_s);
    }
    if (m_wide) {
        auto *row = new QHBoxLayout;
        // A quarter of the width, at most 400: a window of 1280 gives the fields 320, and from
        // 1600 on they stay at 400.
        info->setMaximumWidth(qMin(400, width / 4));
        row->addWidget(info);
        if (m_gallery)
            row->addWidget(m_gallery, 1);
        else
            row->addStretch(1);
        column->addLayout(row, 1);
    } else {
        column->addWidget(info, 1);
        if (m_gallery)
            column->addWidget(m_gallery, 1);
        m_tabs = new QTabBar;
        m_tabs->setObjectName(u"tabs"_s);
        m_tabs->addTab(u"ⓘ"_s);
        m_tabs->addTab(u"▣"_s);
        column->addWidget(m_tabs);
        const auto show = [this, info](int index) {
            m_state->tab = index;
            info->setVisible(index == 0);
            if (m_gallery)
                m_gallery->setVisible(index == 1);
        };
        // Connected only after the tabs are added. Adding the first tab makes it current and emits
        // currentChanged(0), which would overwrite the remembered tab with 0.
        connect(m_tabs, &QTabBar::currentChanged, this, show);
        m_tabs->setCurrentIndex(m_state->tab);
        // Called directly because setCurrentIndex() emits nothing when the index is already
        // current. With tab 0 remembered, both panes would otherwise stay visible.
        show(m_state->tab);
    }
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_save->setObjectName(u"save"_s);
    m_new = new QPushButton(Tr {u"نوێ"_s, u"جدید"_s, u"New"_s});
    m_new->setObjectName(u"new"_s);
    m_item = new QPushButton(Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s});
    m_item->setObjectName(u"item"_s);
    for (QPushButton *b : {m_save, m_new, m_item}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Index 2 is between New and Item, so Item is pushed to the far end.
    buttons->insertStretch(2);
    column->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &ProductFormPage::saveRequested);
    connect(m_new, &QPushButton::clicked, this, &ProductFormPage::newRequested);
    connect(m_item, &QPushButton::clicked, this, &ProductFormPage::itemRequested);
    m_name->setFocus();
}

// Builds the fields from m_product, except where the page state holds a newer choice, and returns
// them in a scroll area that owns them. The order of the calls is the order of the rows.
QWidget *ProductFormPage::buildInfo()
{
    auto *content = new QWidget;
    content->setObjectName(u"infoPane"_s);
    auto *column = new QVBoxLayout(content);
    auto *image = new QLabel;
    image->setPixmap(assetPixmap(u"assets/placeholder.png"_s, QSize(120, 120)));
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    auto *rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(rows);
    auto *id = new QLineEdit(u"ID:"_s + digits(m_product.id));
    id->setObjectName(u"id"_s);
    id->setReadOnly(true);
    id->setAlignment(Qt::AlignCenter);
    rows->addRow(id);
    // Adds a labelled row and returns its editor, so the caller can keep the pointer. No change
    // signal is connected: the text stays in the widget until productToSave() reads it.
    const auto line = [&](const QString &name, const Tr &label, const QString &text) {
        auto *edit = new QLineEdit(text);
        edit->setObjectName(name);
        rows->addRow(label.str(), edit);
        return edit;
    };
    m_name = line(u"name"_s, {u"ناو"_s, u"نام"_s, u"Name"_s}, m_product.name);
    m_nameError = messageLine(u"nameError"_s);
    rows->addRow(QString(), m_nameError);
    m_code = line(u"code"_s, {u"کۆد"_s, u"کد"_s, u"Code"_s}, m_product.code);
    // A category picked but not yet saved goes before the product's own. The field is read-only,
    // so its text changes only through putCategory().
    m_category = new QLineEdit(m_state->pickedCategory ? m_state->pickedCategory->name
                                                       : m_product.category.name);
    m_category->setObjectName(u"categoryname"_s);
    m_category->setReadOnly(true);
    auto *pickRow = new QWidget;
    auto *pick = new QHBoxLayout(pickRow);
    pick->setContentsMargins(0, 0, 0, 0);
    pick->addWidget(m_category, 1);
    auto *pickButton = new QToolButton;
    pickButton->setObjectName(u"pickCategory"_s);
    pickButton->setText(u"…"_s);
    connect(pickButton, &QToolButton::clicked, this, &ProductFormPage::categoryRequested);
    pick->addWidget(pickButton);
    rows->addRow(Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}.str(), pickRow);
    m_categoryError = messageLine(u"categoryError"_s);
    rows->addRow(QString(), m_categoryError);
    // An unset list in the state means the models were not touched, and the product's are shown.
    // Once edited, the state's list counts even if it is empty, so removing all models is not
    // undone by a rebuild.
    m_models = new ModelTagsField(m_state->models.value_or(m_product.models));
    connect(m_models, &ModelTagsField::modelsChanged, this,
            [this](const QStringList &m) { m_state->models = m; });
    rows->addRow(m_models);
    m_link = line(u"link"_s, {u"لینک"_s, u"لینک"_s, u"Link"_s}, m_product.link);
    m_description
        = line(u"description"_s, {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, m_product.description);
    m_active = new QCheckBox(Tr {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s});
    m_active->setObjectName(u"active"_s);
    // Set before the signal is connected. Otherwise just showing an active product would emit
    // toggled and switch its saleInApp on as well.
    m_active->setChecked(m_product.active);
    // This form has no sale-in-app switch: Active sets both.
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) {
        changeEditedProduct(*m_scope->notifier(productEditProvider), [on](Product &p) {
            p.active = on;
            p.saleInApp = on;
        });
    });
    rows->addRow(m_active);
    m_pin = new QCheckBox(u"pin"_s);
    m_pin->setObjectName(u"pin"_s);
    // A pin that was never set shows as unchecked. As the connection follows, it stays unset until
    // the user toggles the box.
    m_pin->setChecked(m_product.pin.value_or(false));
    connect(m_pin, &QCheckBox::toggled, this, [this](bool on) {
        changeEditedProduct(*m_scope->notifier(productEditProvider), [on](Product &p) { p.pin = on; });
    });
    rows->addRow(m_pin);
    column->addStretch();
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// Text of spaces only counts as empty. Both messages are updated on each call, so two missing
// fields are reported together and a filled one loses its message.
bool ProductFormPage::validate()
{
    const bool noName = m_name->text().trimmed().isEmpty();
    const bool noCategory = m_category->text().trimmed().isEmpty();
    m_nameError->setText(nameRequiredText());
    m_nameError->setVisible(noName);
    m_categoryError->setText(Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}.str() + u" ?"_s);
    m_categoryError->setVisible(noCategory);
    return !noName && !noCategory;
}

Product ProductFormPage::productToSave()
{
    // Has to run before m_state->models is read below, since that list is filled by the tags
    // field's modelsChanged signal.
    m_models->takeTyped();
    CompactFormInput in;
    in.name = m_name->text();
    in.code = m_code->text();
    in.description = m_description->text();
    in.link = m_link->text();
    in.models = m_state->models;
    in.category = m_state->pickedCategory;
    // Starts from the notifier's present product, not from m_product, so that changes made by the
    // Active and pin boxes are part of what is saved.
    return compactFormProduct(m_scope->notifier(productEditProvider)->state(), in);
}

// Both writes are needed: the state's category is what gets saved, and the field's text is what
// validate() checks.
void ProductFormPage::putCategory(const CategoryItem &category)
{
    m_state->pickedCategory = category;
    m_category->setText(category.name);
    m_categoryError->hide();
}

ProductEditPage::ProductEditPage(const PageContext &context, std::optional<qint64> productId,
                                 QWidget *parent)
    : FeaturePage(context, u"productCompactPage"_s,
                  Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}, parent)
    , m_productId(productId)
    , m_state(&pageState<ProductFormPageState>(u"ProductFormPageState"_s, context, this,
                                               [] { return std::make_unique<ProductFormPageState>(); }))
{
    // The builder ignores the product it is handed, because the form reads productEditProvider
    // itself. That notifier must therefore hold the right product before the view is given a
    // value.
    auto *view = loadView<Product>([this](const Product &, QWidget *parent) -> QWidget * {
        // Without a window 1280 is assumed, which gives the wide arrangement.
        const int width = this->context().window ? this->context().window->width() : 1280;
        auto *form = new ProductFormPage(&scope(), m_state, width, parent);
        connect(form, &ProductFormPage::saveRequested, this, [this] { save(); });
        connect(form, &ProductFormPage::newRequested, this, [this] { startNew(); });
        connect(form, &ProductFormPage::categoryRequested, this, [this] { pickCategory(); });
        // Capturing the form is sound because it is also the sender: the connection ends when the
        // form is destroyed.
        connect(form, &ProductFormPage::itemRequested, this, [this, form] {
            auto *menu = new QMenu(this);
            // A menu is made for each press, so it has to delete itself on closing or they would
            // pile up under the page.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(Tr {u"کارتی کاڵا"_s, u"کاردکس"_s, u"Cardex"_s}.str(), this, [this] {
                if (router())
                    pushRoute(*router(), routes::reportCardex);
            });
            menu->addAction(deleteText().str(), this, [this] { deleteProduct(); });
            // popup() returns at once, unlike exec(); the chosen action runs later. The menu opens
            // from the button's top left corner.
            menu->popup(form->itemButton()->mapToGlobal(QPoint(0, 0)));
        });
        return form;
    });
    // Must be set before refresh(), which uses it. The casts of m_view elsewhere rely on it being
    // the AsyncValueView<Product> made here.
    m_view = view;
    setBody(view);
    refresh();
}

// Null when the view's content is not a form, so callers test the result.
ProductFormPage *ProductEditPage::form() const
{
    return qobject_cast<ProductFormPage *>(m_view->content());
}

void ProductEditPage::refresh()
{
    auto *view = static_cast<AsyncValueView<Product> *>(m_view);
    view->setValue(AsyncValue<Product>::loading());
    // The lambda captures nothing and takes all it needs as parameters. The closure is a temporary
    // that is gone after this statement, whereas parameters are kept in the coroutine's frame
    // until it ends. No id, or an id of 0, loads a new product.
    [](QPointer<ProductEditPage> page, std::optional<qint64> id) -> QCoro::Task<void> {
        ProviderContainer *scope = &page->scope();
        // A named task: g++ 12 frees a temporary one of a conditional twice.
        QCoro::Task<ApiResult<Product>> load
            = id && *id != 0 ? loadProductById(scope, *id) : loadNewProduct(scope);
        const ApiResult<Product> loaded = co_await load;
        if (!page)
            co_return;
        auto *v = static_cast<AsyncValueView<Product> *>(page->m_view);
        // An answer without an error but also without data is shown as an error too, so data() is
        // never dereferenced when empty.
        if (apiResultHasNoError(loaded) && loaded.data())
            v->setValue(AsyncValue<Product>::data(*loaded.data()));
        else
            v->setValue(AsyncValue<Product>::error(errorMessageOf(loaded)));
    }(QPointer<ProductEditPage>(this), m_productId);
}

// Gives the view the product already held by the notifier, without asking the server through
// refresh().
void ProductEditPage::showProduct()
{
    static_cast<AsyncValueView<Product> *>(m_view)->setValue(
        AsyncValue<Product>::data(scope().notifier(productEditProvider)->state()));
}

QCoro::Task<void> ProductEditPage::save()
{
    ProductFormPage *f = form();
    // Validation comes last, so a press during a running request leaves the messages as they are.
    // The missing form is tested first because the other steps need it.
    if (!f || isBusy() || !f->validate())
        co_return;
    const Product product = f->productToSave();
    // Taken from the product as sent, since the answer carries the id it was given. An id of 0
    // that comes back as 57 is announced as added; a product that was already 57 gets the plain id
    // text.
    const bool creating = product.id == 0;
    QPointer<ProductEditPage> self(this);
    // Set before the await, so a second press finds the page busy and is dropped.
    setBusy(true);
    const ApiResult<Product> saved = co_await saveProduct(&scope(), product);
    if (!self)
        co_return;
    setBusy(false);
    // On failure the form is left alone, and what the user typed stays there for another try.
    if (!apiResultHasNoError(saved) || !saved.data()) {
        m_lastMessage = errorMessageOf(saved);
        showResultErrorDialog(this, saved);
        co_return;
    }
    m_lastMessage = creating
        ? Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}.str() + u' ' + digits(saved.data()->id)
        : idText().str() + digits(saved.data()->id);
    showResultToast(this, m_lastMessage);
    showProduct();
}

QCoro::Task<void> ProductEditPage::startNew()
{
    if (isBusy())
        co_return;
    QPointer<ProductEditPage> self(this);
    co_await loadNewProduct(&scope());
    if (!self)
        co_return;
    // Cleared before showProduct(), because a form prefers these two over the product's own
    // values. Left in place, the previous product's category and models would turn up in the new
    // one.
    m_state->pickedCategory.reset();
    m_state->models.reset();
    showProduct();
}

QCoro::Task<void> ProductEditPage::deleteProduct()
{
    QPointer<ProductEditPage> self(this);
    const std::optional<int> yes = co_await showChoiceDialog(
        this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s},
        {.yesNo = true});
    // Closing the dialog without an answer gives an empty optional, which is unequal to Yes, so
    // only a clear Yes deletes.
    if (!self || yes != ChoiceDialog::Yes)
        co_return;
    // Read after the dialog, so it is the product held at that moment. It is kept for the message
    // below, which needs the id once the removal is done.
    const Product product = scope().notifier(productEditProvider)->state();
    setBusy(true);
    const ApiResult<Product> removed = co_await removeProduct(&scope(), product);
    if (!self)
        co_return;
    setBusy(false);
    if (!apiResultHasNoError(removed)) {
        m_lastMessage = errorMessageOf(removed);
        showResultErrorDialog(this, removed);
        co_return;
    }
    m_lastMessage = deleteText().str() + digits(product.id);
    showResultToast(this, m_lastMessage);
    handleBack();
}

QCoro::Task<void> ProductEditPage::pickCategory()
{
    QPointer<ProductEditPage> self(this);
    const auto settings = scope().read(appSettingsProvider);
    // Without settings the sub-images are shown.
    const std::optional<CategoryItem> chosen = co_await openGroupPickerDialog(
        this, &scope(), settings ? settings->loadShowProductSubImage() : true);
    // The form is looked up again after the wait, as a reload may have replaced it while the
    // dialog was open; a pointer taken earlier could dangle.
    if (self && chosen && form())
        form()->putCategory(*chosen);
}

} // namespace kv
