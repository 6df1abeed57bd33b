/*
 * Loads a product into the edited product of productEditProvider, shows it in a ProductForm and
 * sends it off again on Save. The page owns what outlives a form: ProductFormState with the layout
 * choice, tab, models and picked category. A form fixes its layout when built, so a changed layout
 * or product means a new form through showProduct(). The form's buttons only emit signals; the
 * page's coroutines do the work. Save runs validate(), then productToSave(), which reads the
 * fields through input(), then saveProduct(). After each wait the page may be gone, hence the
 * QPointer checks.
 */
#include "features/products/product_form.h"

#include "core/app_settings.h"
#include "models/model_context.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "features/page_state.h"
#include "features/page_title.h"
#include "features/products/category_picker.h"
#include "features/products/product_providers.h"
#include "features/route_extras.h"
#include "features/routes.h"
#include "widgets/amount_field.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/code_scanner_page.h"
#include "widgets/data_grid.h"
#include "widgets/grid_columns.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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

// Wraps content in a vertical scroll area. With a maxWidth, a holder takes the area's full width
// in place of the content, because a resizable scroll area stretches the widget it is given; the
// content inside then stops at maxWidth. Zero means no limit.
QScrollArea *scrolled(QWidget *content, int maxWidth = 0)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The content takes the area's width; only the height scrolls.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (maxWidth > 0) {
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        content->setMaximumWidth(maxWidth);
        row->addWidget(content);
        area->setWidget(holder);
    } else {
        area->setWidget(content);
    }
    return area;
}

// A field that is not in the layout reads as empty text, for callers that need no difference
// between missing and blank.
QString lineText(const ProductForm &form, const QString &name)
{
    auto *edit = form.fieldAs<QLineEdit>(name);
    return edit ? edit->text() : QString();
}

// Keeps "not in this layout" (nullopt) apart from "emptied by the user" (an empty string), which
// lineText() cannot tell apart.
std::optional<QString> textIn(const ProductForm &form, const QString &name)
{
    if (auto *edit = form.fieldAs<QLineEdit>(name))
        return edit->text();
    return std::nullopt;
}

// An editable number the layout shows; a read-only one never feeds the save.
std::optional<double> numberIn(const ProductForm &form, const QString &name)
{
    auto *amount = form.fieldAs<AmountField>(name);
    if (!amount || amount->isReadOnly())
        return std::nullopt;
    // A number still being typed (its entry not left yet) is what the user typed.
    if (amount->entry()->isEdited())
        return amount->entry()->typedValue().value_or(amount->value());
    return amount->value();
}

} // namespace

// The texts of a Tr stand in the order Kurdish, Persian, English. This one is both the page's
// first title and the title of a loaded product whose id is 0.
Tr newProductTitle()
{
    return {u"بەرهەمی نوێ"_s, u"محصول جدید"_s, u"New Product"_s};
}

// Stands before the saved product's id in the message after a save.
Tr idText()
{
    return {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
}

// Serves as the entry in the item menu and as the start of the message after a delete, where the
// product's id follows it.
Tr deleteText()
{
    return {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s};
}

ModelTagsField::ModelTagsField(const QStringList &models, QWidget *parent)
    : QWidget(parent)
    , m_models(models)
    , m_entry(new QLineEdit)
    , m_chips(new QWidget)
{
    setObjectName(u"models"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);
    m_entry->setObjectName(u"modelsEntry"_s);
    column->addWidget(m_entry);
    auto *note = new QLabel(u"Models ..."_s);
    column->addWidget(note);
    // textEdited fires for the user's typing only, so the clear() in takeTyped() does not come
    // back here.
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.endsWith(u' ') || text.endsWith(u','))
            takeTyped();
    });
    connect(m_entry, &QLineEdit::returnPressed, this, &ModelTagsField::takeTyped);
    redraw();
}

// Typing "A10," ends the tag and stores "A10": commas are removed and the ends trimmed. Blank
// input is cleared without adding a tag or emitting modelsChanged. A model entered twice is kept
// twice.
void ModelTagsField::takeTyped()
{
    QString typed = m_entry->text();
    typed.remove(u',');
    typed = typed.trimmed();
    m_entry->clear();
    if (typed.isEmpty())
        return;
    m_models.append(typed);
    redraw();
    Q_EMIT modelsChanged(m_models);
}

// Builds the whole row of chips anew after each change, because a chip remembers the index it was
// made with and removing a model shifts the ones after it. The placeholder text shows only while
// there are no models.
void ModelTagsField::redraw()
{
    auto *row = static_cast<QHBoxLayout *>(m_chips->layout());
    // The stretch at the end of the row has no widget, so item->widget() is null there and
    // deleting it does nothing.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_models.size(); ++i) {
        auto *chip = new QToolButton;
        chip->setObjectName(u"modelChip%1"_s.arg(i));
        chip->setText(u"#"_s + m_models.at(i) + u"  ✕"_s);
        connect(chip, &QToolButton::clicked, this, [this, i] {
            if (i < m_models.size())
                m_models.removeAt(i);
            redraw();
            Q_EMIT modelsChanged(m_models);
        });
        row->addWidget(chip);
    }
    row->addStretch();
    m_chips->setVisible(!m_models.isEmpty());
    m_entry->setPlaceholderText(m_models.isEmpty() ? u"Enter Model ..."_s : QString());
}

// Copies the edited product into m_product before any section is built, since the sections and the
// units grid start from it. The layout follows from the quick flag and the width given here and
// stays the same for the life of the form. The sections register their fields through addField(),
// so the name field can take the focus only once they are built.
ProductForm::ProductForm(ProviderContainer *scope, ProductFormState *state, int width,
                         QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(state)
    , m_layout(productFormLayout(state->quick(), width))
    , m_product(scope->notifier(productEditProvider)->state())
{
    setObjectName(u"productForm"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    switch (m_layout) {
    case ProductFormLayout::Quick:
        column->addWidget(scrolled(ProductFormSections::quick(*this), 450), 1);
        break;
    case ProductFormLayout::Narrow:
        column->addWidget(buildTabs(), 1);
        break;
    case ProductFormLayout::Wide:
        column->addWidget(buildWide(width), 1);
        break;
    }
    // The buttons stand outside the scrolled part, so they stay in view however long the form is.
    column->addWidget(buildButtons());
    if (auto *name = fieldAs<QLineEdit>(u"name"_s))
        name->setFocus();
}

// Reads the provider on each call, so it includes the changes made since the form was built;
// product() stays at the starting values.
Product ProductForm::edited() const
{
    return m_scope->notifier(productEditProvider)->state();
}

void ProductForm::change(const std::function<void(Product &)> &apply)
{
    changeEditedProduct(*m_scope->notifier(productEditProvider), apply);
}

QWidget *ProductForm::buildTabs()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The connection to selectTab() is made further down, after the tabs are added: a QTabBar
    // emits currentChanged for its first tab, and that would overwrite the remembered tab with 0.
    m_tabs = new QTabBar;
    m_tabs->setObjectName(u"tabs"_s);
    for (const Tr &t : {Tr {u"گشتی"_s, u"عمومی"_s, u"Common"_s}, Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s},
                        Tr {u"نرخدانان"_s, u"قیمت گذاری"_s, u"Pricing"_s},
                        Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s}})
        m_tabs->addTab(t.str());
    auto *tabRow = new QHBoxLayout;
    tabRow->addStretch();
    tabRow->addWidget(m_tabs);
    tabRow->addStretch();
    column->addLayout(tabRow);
    // Every tab stays built, so what is typed in a hidden one is kept and read at Save.
    m_tabPages = {ProductFormSections::common(*this, false), ProductFormSections::stock(*this, false),
                  ProductFormSections::pricing(*this, false), ProductFormSections::info(*this)};
    auto *pages = new QWidget;
    auto *stack = new QVBoxLayout(pages);
    stack->setContentsMargins(0, 0, 0, 0);
    // All four pages share one column, and selectTab() hides all but one; a hidden widget takes no
    // room in a layout.
    for (QWidget *page : std::as_const(m_tabPages))
        stack->addWidget(page);
    column->addWidget(scrolled(pages, 450), 1);
    connect(m_tabs, &QTabBar::currentChanged, this, &ProductForm::selectTab);
    // The remembered tab is held to 0 to 3, so 7 would open the last tab and -1 the first.
    const int tab = qBound(0, m_state->tab(), 3);
    m_tabs->setCurrentIndex(tab);
    // Called directly as well, because setCurrentIndex() emits nothing when the index is already
    // current, as with tab 0, and all pages would then stay visible.
    selectTab(tab);
    return box;
}

// Shows one page and remembers its index in the state, so that a form built later opens on the
// same tab. Only the narrow layout fills m_tabPages; in the others this returns without touching
// the state.
void ProductForm::selectTab(int index)
{
    if (m_tabPages.isEmpty())
        return;
    m_state->setTab(index);
    // For calls from code rather than from the bar. Moving the bar re-enters this method through
    // currentChanged, and that inner call finds the index equal and goes no further down this
    // path.
    if (m_tabs && m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    for (int i = 0; i < m_tabPages.size(); ++i)
        m_tabPages.at(i)->setVisible(i == index);
    // The second unit's price follows its name, typed in the stock tab.
    if (auto *price = fieldAs<AmountField>(u"unit2price"_s)) {
        // Read at each tab change, not while typing. A blank name hides the price; in English the
        // name "Box" gives the label "Price Box".
        const QString name = lineText(*this, u"unit2name"_s).trimmed();
        price->setVisible(!name.isEmpty());
        price->setLabel(Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}.str() + u' ' + name);
    }
}

// Puts the common section in a column of fixed width and gives the rest to the units grid, with
// the stock, pricing and info sections side by side below it.
QWidget *ProductForm::buildWide(int width)
{
    // A width of 1280 gives 284 and a width of 800 gives 177, which is raised to 200.
    const int column = qMax(200, int(width / 4.5));
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    // Columns this narrow stand each label above its field.
    const auto labelsAbove = [](QWidget *part) {
        for (QFormLayout *rows : part->findChildren<QFormLayout *>())
            rows->setRowWrapPolicy(QFormLayout::WrapAllRows);
        return part;
    };
    // A column is a quarter and a bit of the width, or what its fields need, whichever is
    // more: a field is never cut off.
    const auto fitted = [column](QWidget *part) {
        QScrollArea *area = scrolled(part);
        // With a column of 284, a part that needs 300 gets 316, while one that needs 250 stays at
        // 284.
        area->setMinimumWidth(qMax(column, part->minimumSizeHint().width() + 16));
        return area;
    };
    QWidget *common = labelsAbove(ProductFormSections::common(*this, true));
    QScrollArea *commonArea = fitted(common);
    // Maximum equals minimum, so this column keeps its width and extra room goes to the right
    // side, the only one with a stretch.
    commonArea->setMaximumWidth(commonArea->minimumWidth());
    row->addWidget(commonArea);
    row->addSpacing(20);
    auto *right = new QVBoxLayout;
    m_grid = new DataGrid;
    m_grid->setObjectName(u"unitsGrid"_s);
    m_grid->setFixedHeight(185);
    m_grid->setColumns(productUnitGridColumns());
    // The rows come from the product as the form started. Later edits in the grid reach the save
    // through input(), which reads the displayed rows.
    m_grid->model()->setRows(initialUnitRows(m_product));
    followUnitRules(*m_grid, *m_scope->notifier(productEditProvider));
    // The columns as the user left them; a change saved a while after the last one.
    const auto settings = m_scope->read(appSettingsProvider);
    GridStateStore store;
    // The settings are captured by value because the saver keeps using the store after this
    // function has returned. Without settings, reading gives an empty object and writing does
    // nothing.
    store.read = [settings](const QString &key) -> std::optional<QJsonObject> {
        return settings ? settings->readJsonSetting(key) : QJsonObject();
    };
    store.write = [settings](const QString &key, const QJsonObject &value) {
        if (settings)
            settings->writeJsonSetting(key, value);
    };
    // Restored before the saver is created, so the saver does not see the restoring as a change by
    // the user. The saver then belongs to the grid and goes with it.
    restoreGridColumnState(*m_grid, store, u"productUnitList"_s);
    (new GridLayoutSaver(m_grid, store, u"productUnitList"_s))->setParent(m_grid);
    right->addWidget(m_grid);
    auto *tabs = new QHBoxLayout;
    for (QWidget *part : {ProductFormSections::stock(*this, true), ProductFormSections::pricing(*this, true),
                          ProductFormSections::info(*this)})
        tabs->addWidget(fitted(labelsAbove(part)), 1);
    right->addLayout(tabs, 1);
    row->addLayout(right, 1);
    return box;
}

QWidget *ProductForm::buildButtons()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"formButtons"_s);
    auto *row = new QHBoxLayout(bar);
    m_save = new QPushButton(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_save->setObjectName(u"save"_s);
    m_new = new QPushButton(Tr {u"نوێ"_s, u"جدید"_s, u"New"_s});
    m_new->setObjectName(u"new"_s);
    m_item = new QPushButton(Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s});
    m_item->setObjectName(u"item"_s);
    // In a dialog, Enter presses an auto-default button, but here Enter also ends a tag in the
    // models entry.
    for (QPushButton *b : {m_save, m_new, m_item})
        b->setAutoDefault(false);
    row->addWidget(m_save);
    row->addSpacing(10);
    row->addWidget(m_new);
    row->addStretch();
    row->addWidget(m_item);
    connect(m_save, &QPushButton::clicked, this, &ProductForm::saveRequested);
    connect(m_new, &QPushButton::clicked, this, &ProductForm::newRequested);
    connect(m_item, &QPushButton::clicked, this, &ProductForm::itemRequested);
    return bar;
}

// A name of spaces alone counts as missing. The date is checked even then, so both messages can
// show at once; a field the layout lacks is not checked.
bool ProductForm::validate()
{
    bool ok = true;
    const bool nameMissing = lineText(*this, u"name"_s).trimmed().isEmpty();
    if (m_nameError) {
        m_nameError->setText(nameRequiredText());
        m_nameError->setVisible(nameMissing);
    }
    if (nameMissing) {
        ok = false;
        if (QWidget *name = field(u"name"_s))
            name->setFocus();
    }
    for (const QString &date : {u"expireDate"_s}) {
        if (auto *f = fieldAs<MaskedDateField>(date); f && !f->validate())
            ok = false;
    }
    return ok;
}

// Collects the fields of whichever layout is shown; those it lacks stay nullopt, or empty for text
// read through lineText(). The order matters: the focus goes first, then the open tag is ended,
// and only then are the edited product and the models read, so that what those steps commit is
// included.
ProductFormInput ProductForm::input()
{
    // A number being typed is committed when its entry loses the focus.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    if (auto *tags = fieldAs<ModelTagsField>(u"models"_s))
        tags->takeTyped();
    const Product edited = this->edited();
    ProductFormInput in;
    in.layout = m_layout;
    in.name = lineText(*this, u"name"_s);
    in.code = textIn(*this, u"code"_s);
    in.barcode = textIn(*this, u"barcode"_s);
    in.description = textIn(*this, u"description"_s);
    in.link = textIn(*this, u"link"_s);
    in.firstValue = numberIn(*this, u"firstValue"_s);
    in.firstPurchasePrice = numberIn(*this, u"firstPurchasePrice"_s);
    in.discount = numberIn(*this, u"discountPercent"_s);
    in.visitorPercent = numberIn(*this, u"visitorPercent"_s);
    in.orderPoint = numberIn(*this, u"orderPoint"_s);
    in.models = m_state->models();
    in.category = m_state->pickedCategory();
    // The same field can feed different places: "SalePrice" goes to the product-level price in the
    // quick form and to the first unit's price in the narrow one.
    switch (m_layout) {
    case ProductFormLayout::Quick:
        in.lastPurchasePrice = numberIn(*this, u"PurchasePrice"_s);
        in.salePrice = numberIn(*this, u"SalePrice"_s);
        break;
    case ProductFormLayout::Narrow: {
        NarrowUnitFields &u = in.narrowUnits;
        u.unit1Name = textIn(*this, u"unit1name"_s);
        u.salePrice = numberIn(*this, u"SalePrice"_s);
        u.priceBack = numberIn(*this, u"PriceBack"_s);
        u.unit2Name = lineText(*this, u"unit2name"_s);
        // The stored ratio is used only if the text equals its start text and the product has a
        // second unit, at index 1. With fewer than two units there is nothing stored, so the text
        // is parsed.
        const QString ratio = lineText(*this, u"unit2ratio"_s);
        // An untouched ratio is the stored one, decimals and all.
        if (ratio == m_startTexts.value(u"unit2ratio"_s) && edited.units.size() > 1)
            u.unit2Ratio = edited.units.at(1).ratio;
        else
            u.unit2Ratio = parseRatioText(ratio);
        u.unit2Price = numberIn(*this, u"unit2price"_s);
        break;
    }
    case ProductFormLayout::Wide:
        if (m_grid) {
            // Units are taken from the rows as displayed, in that order, each converted with the
            // edited product at hand.
            for (int r = 0; r < m_grid->model()->displayedCount(); ++r)
                in.gridRows.append(gridRowToProductUnit(m_grid->model()->displayedRow(r), edited));
        }
        break;
    }
    return in;
}

ProductForSave ProductForm::productToSave()
{
    // Kept as a step of its own: input() may still commit changes to the edited product, and C++
    // does not fix the order in which the arguments of one call are evaluated.
    const ProductFormInput in = input();
    return productForSave(edited(), in);
}

// With "111" in the field, a scan of "222" gives "111;222" when appending and "222" otherwise.
void ProductForm::putScannedCode(const std::optional<QString> &code, bool append)
{
    auto *barcode = fieldAs<QLineEdit>(u"barcode"_s);
    if (!barcode || !code || code->isEmpty())
        return;
    barcode->setText(append ? barcode->text() + u';' + *code : *code);
}

// The choice lives in the state, and input() takes it from there; the text field only displays the
// name.
void ProductForm::putCategory(const CategoryItem &category)
{
    m_state->pickCategory(category);
    if (auto *name = fieldAs<QLineEdit>(u"categoryname"_s))
        name->setText(category.name);
}

// Gets its state through pageState(), then builds the toggle and the view and loads the product
// last, because refresh() needs m_view. Without settings the form starts as the quick one.
ProductEditPageAlt::ProductEditPageAlt(const PageContext &context, std::optional<qint64> productId,
                                       bool forceQuick, QWidget *parent)
    : FeaturePage(context, u"productEditPage"_s, newProductTitle(), parent)
    , m_productId(productId)
    , m_state(&pageState<ProductFormState>(u"ProductFormState"_s, context, this, [&] {
        const auto settings = context.scope->read(appSettingsProvider);
        return std::make_unique<ProductFormState>(forceQuick,
                                                  settings ? settings->loadProductMiniForm() : true);
    }))
{
    m_toggle = new QToolButton;
    m_toggle->setObjectName(u"layoutToggle"_s);
    m_toggle->setCheckable(true);
    m_toggle->setChecked(m_state->quick());
    m_toggle->setIcon(materialIcon(0xe8f1, palette().color(QPalette::ButtonText)));
    m_toggle->setToolTip(Tr {u"فۆرمی کورت"_s, u"فرم کوتاه"_s, u"Quick form"_s});
    // Connected to clicked, not toggled, so the setChecked() in toggleLayout() does not call it
    // again.
    connect(m_toggle, &QToolButton::clicked, this, &ProductEditPageAlt::toggleLayout);
    addTitleAction(m_toggle);

    // Makes the form for each product the view is given. The width is measured at that moment, and
    // the state is shared by all forms of this page.
    auto *view = loadView<Product>([this](const Product &, QWidget *parent) -> QWidget * {
        auto *form = new ProductForm(&scope(), m_state, formWidth(), parent);
        connect(form, &ProductForm::saveRequested, this, [this] { save(); });
        connect(form, &ProductForm::newRequested, this, [this] { startNew(); });
        connect(form, &ProductForm::itemRequested, this, &ProductEditPageAlt::showItemMenu);
        connect(form, &ProductForm::scanRequested, this, [this](bool append) { scan(append); });
        connect(form, &ProductForm::categoryRequested, this, [this] { pickCategory(); });
        connect(form, &ProductForm::imageRequested, this, &ProductEditPageAlt::openGallery);
        const Product &p = form->product();
        setTitle(p.id != 0 ? p.name : newProductTitle().str());
        return form;
    });
    m_view = view;
    setBody(view);
    refresh();
}

// Without a window the width counts as 1280.
int ProductEditPageAlt::formWidth() const
{
    return context().window ? context().window->width() : 1280;
}

// Null while the view's content is something other than a form, such as before the product has
// loaded, so callers check it.
ProductForm *ProductEditPageAlt::form() const
{
    return qobject_cast<ProductForm *>(m_view->content());
}

// Shows the loading state and fetches the product; a missing id and an id of 0 both mean a new
// one. A result without errors but also without data is shown as an error.
void ProductEditPageAlt::refresh()
{
    auto *view = static_cast<AsyncValueView<Product> *>(m_view);
    view->setValue(AsyncValue<Product>::loading());
    QPointer<ProductEditPageAlt> self(this);
    // The page and id are passed as parameters rather than captured. Parameters are copied into
    // the coroutine and live as long as it does, while the captures of this temporary lambda would
    // be gone after the first suspension.
    [](QPointer<ProductEditPageAlt> page, std::optional<qint64> id) -> QCoro::Task<void> {
        ProviderContainer *scope = &page->scope();
        // A named task: g++ 12 frees a temporary one of a conditional twice.
        QCoro::Task<ApiResult<Product>> load
            = id && *id != 0 ? loadProductById(scope, *id) : loadNewProduct(scope);
        const ApiResult<Product> loaded = co_await load;
        if (!page)
            co_return;
        auto *v = static_cast<AsyncValueView<Product> *>(page->m_view);
        if (apiResultHasNoError(loaded) && loaded.data())
            v->setValue(AsyncValue<Product>::data(*loaded.data()));
        else
            v->setValue(AsyncValue<Product>::error(errorMessageOf(loaded)));
    }(self, m_productId);
}

// Gives the view the current edited product without loading it again, which leads to a fresh form
// in the layout the state now asks for.
void ProductEditPageAlt::showProduct()
{
    auto *view = static_cast<AsyncValueView<Product> *>(m_view);
    view->setValue(AsyncValue<Product>::data(scope().notifier(productEditProvider)->state()));
}

// Only records the message for lastMessage(); showing it is left to the caller.
void ProductEditPageAlt::tell(const QString &message)
{
    m_lastMessage = message;
}

// Stops early when no form is shown or the page is busy, so a second click during a save does
// nothing. A failed save leaves the form and its fields in place. After a success the form is
// built anew: with a blank product if this one was new, otherwise with the edited product.
QCoro::Task<void> ProductEditPageAlt::save()
{
    ProductForm *f = form();
    if (!f || isBusy())
        co_return;
    if (!f->validate()) {
        tell(nameRequiredText());
        co_return;
    }
    const ProductForSave toSave = f->productToSave();
    if (!toSave.ok()) {
        tell(toSave.stop);
        Messenger::of(this)->showSnackBar(messageIcon(MessageIcon::Error), toSave.stop, 4000);
        co_return;
    }
    QPointer<ProductEditPageAlt> self(this);
    // Noted before the save, from the product that is sent: an id of 0 means it does not exist
    // yet.
    const bool creating = toSave.product.id == 0;
    setBusy(true);
    const ApiResult<Product> saved = co_await saveProduct(&scope(), toSave.product);
    // The page can be closed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    setBusy(false);
    if (!apiResultHasNoError(saved) || !saved.data()) {
        // What was typed stays on screen.
        tell(errorMessageOf(saved));
        showResultErrorDialog(this, saved);
        co_return;
    }
    const QString message = idText().str() + toLocalDigits(currentProfile(),
                                                          QString::number(saved.data()->id));
    tell(message);
    showResultToast(this, message);
    if (creating) {
        // Ready for the next product.
        co_await loadNewProduct(&scope());
        if (!self)
            co_return;
        // Resets the form's state before showProduct(), so the new form does not start with the
        // last product's choices.
        m_state->startOver();
    }
    showProduct();
    tell(message);
}

// Puts a new product in place of the edited one. A form that fails validate() is left as it is,
// with its messages showing.
QCoro::Task<void> ProductEditPageAlt::startNew()
{
    ProductForm *f = form();
    if (!f || isBusy() || !f->validate())
        co_return;
    QPointer<ProductEditPageAlt> self(this);
    co_await loadNewProduct(&scope());
    if (!self)
        co_return;
    m_state->startOver();
    showProduct();
}

QCoro::Task<void> ProductEditPageAlt::deleteProduct()
{
    ProductForm *f = form();
    if (!f || isBusy())
        co_return;
    QPointer<ProductEditPageAlt> self(this);
    const std::optional<int> yes = co_await showYesNoDialog(
        this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    // Closing the question without an answer gives nullopt, which differs from Yes and so cancels
    // the delete. The page is checked first, since it may have gone while the dialog was open.
    if (!self || yes != ChoiceDialog::Yes)
        co_return;
    const Product product = scope().notifier(productEditProvider)->state();
    setBusy(true);
    const ApiResult<Product> removed = co_await removeProduct(&scope(), product);
    if (!self)
        co_return;
    setBusy(false);
    if (!apiResultHasNoError(removed)) {
        tell(errorMessageOf(removed));
        showResultErrorDialog(this, removed);
        co_return;
    }
    const QString message
        = deleteText().str() + toLocalDigits(currentProfile(), QString::number(product.id));
    tell(message);
    showResultToast(this, message);
    // The product no longer exists, so the page is left; after a failed delete it stays open.
    handleBack();
}

QCoro::Task<void> ProductEditPageAlt::scan(bool append)
{
    QPointer<ProductEditPageAlt> self(this);
    const std::optional<QString> code = co_await openQrScanPage(this);
    // The form is asked for again after the scan, because it may have been replaced in the
    // meantime.
    if (self && form())
        form()->putScannedCode(code, append);
}

QCoro::Task<void> ProductEditPageAlt::pickCategory()
{
    QPointer<ProductEditPageAlt> self(this);
    const auto settings = scope().read(appSettingsProvider);
    // Without settings the picker is opened with true for its last argument. A cancelled choice
    // leaves the category as it was.
    const std::optional<CategoryItem> chosen = co_await openGroupPickerDialog(
        this, &scope(), settings ? settings->loadShowProductSubImage() : true);
    if (self && chosen && form())
        form()->putCategory(*chosen);
}

// The gallery entry appears only for a product with an id above 0, as pictures are sent under the
// product's id.
void ProductEditPageAlt::showItemMenu()
{
    ProductForm *f = form();
    if (!f)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(u"productItemMenu"_s);
    // popup() returns at once, so the menu has to free itself on closing; otherwise each click
    // would leave one more menu on the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (f->edited().id > 0) {
        menu->addAction(Tr {u"گەلەری"_s, u"گالری"_s, u"Gallery"_s}.str(), this,
                        &ProductEditPageAlt::openGallery);
    }
    menu->addAction(Tr {u"کارتی کاڵا"_s, u"کاردکس"_s, u"Cardex"_s}.str(), this, [this] {
        if (router())
            pushRoute(*router(), routes::reportCardex);
    });
    menu->addAction(deleteText().str(), this, [this] { deleteProduct(); });
    menu->popup(f->itemButton()->mapToGlobal(QPoint(0, 0)));
}

void ProductEditPageAlt::openGallery()
{
    ProductForm *f = form();
    if (!f || !router())
        return;
    // Taken from the edited product, not the starting one, so the pictures match the current edit.
    const Product product = f->edited();
    UploadRequest request;
    request.ownerId = product.id;
    request.flag = true;
    request.kind = MediaFieldname::productgallery;
    request.images = product.images;
    request.folder = modelContext().serverAddress + u"/public/gallery/"_s;
    request.quality = 1;
    pushRoute(*router(), routes::imagePicker, request);
}

// Writes the opposite choice to the settings and reads it back, so the state follows what is
// stored; without settings the choice lasts only as long as the state. If no form is shown yet,
// the change takes effect when the product has loaded.
void ProductEditPageAlt::toggleLayout()
{
    const auto settings = scope().read(appSettingsProvider);
    if (settings) {
        settings->writeBool(u"productminiform"_s, !m_state->quick());
        m_state->setQuick(settings->loadProductMiniForm());
    } else {
        m_state->setQuick(!m_state->quick());
    }
    // A click has already flipped the checkable button; this sets it to the state, also when the
    // method is called from code.
    m_toggle->setChecked(m_state->quick());
    if (form())
        showProduct();
}

} // namespace kv
