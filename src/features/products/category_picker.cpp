/*
 * Lets the user choose a product group, category or product from selector lists and gives the
 * choice back to awaiting code. The group and category lists read filters kept in the provider
 * container, so choosing a group writes its id there and then reloads the categories. A chosen
 * category is copied into the dialog before it accepts, and the coroutine that opened the dialog
 * reads it after the finished signal. The category page uses the same notifier, and so the same
 * filter, as the dialog. The product picker shares neither: it makes a list for each call and
 * drops it with its dialog.
 */
#include "features/products/category_picker.h"
#include "widgets/signal_answer.h"

#include "core/language_profile.h"
#include "features/shared_providers.h"
#include "widgets/category_editor.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Tr groupTitle()
{
    return {u"گروپ"_s, u"گروه"_s, u"Group"_s};
}

} // namespace

// The notifier gets the address of the filter's value, not a copy. A change made to that value in
// place is therefore seen by the next reload, and the filter must live as long as this notifier.
const NotifierProvider<CategoryItemPickerNotifier> categoryItemPickerProvider(
    u"categoryItemPickerProvider"_s, [](Ref ref) {
        return std::make_unique<CategoryItemPickerNotifier>(
            &ref.read(categoryItemFilterProvider)->value);
    });

const NotifierProvider<ProductGroupPickerNotifier> productGroupPickerProvider(
    u"productGroupPickerProvider"_s, [](Ref ref) {
        return std::make_unique<ProductGroupPickerNotifier>(
            &ref.read(productGroupFilterProvider)->value);
    });

ProductCategoryPickerDialog::ProductCategoryPickerDialog(ProviderContainer *scope,
                                                         bool showSubImages, QWidget *parent)
    : QDialog(parent)
    , m_scope(scope)
{
    setObjectName(u"productCategoryPicker"_s);
    // Right to left in every edition, as the shop's lists read.
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(groupTitle());
    resize(900, 600);
    // The group last set on the product lists gives the category list its first title;
    // chooseGroup() replaces it later.
    const ProductListFilter &products = scope->notifier(productFilterProvider)->value;
    m_groups = new SelectorListView(scope->notifier(productGroupPickerProvider),
                                    {.showAll = false,
                                     .showCancelButton = false,
                                     .showImage = showSubImages,
                                     .imageKind = MediaFieldname::productgroup,
                                     .showEditButton = false,
                                     .title = groupTitle()});
    m_groups->setObjectName(u"groups"_s);
    m_categories = new SelectorListView(scope->notifier(categoryItemPickerProvider),
                                        {.showAll = false,
                                         .showImage = showSubImages,
                                         .imageKind = MediaFieldname::productcategory,
                                         .showEditButton = false,
                                         .title = products.groupName});
    m_categories->setObjectName(u"categories"_s);
    auto *row = new QHBoxLayout(this);
    // Stretch 1 to 2: of the 900 pixels about 300 go to the groups and 600 to the categories, less
    // margins and spacing.
    row->addWidget(m_groups, 1);
    row->addWidget(m_categories, 2);
    connect(m_groups, &SelectorListView::chosen, this, &ProductCategoryPickerDialog::chooseGroup);
    // m_chosen has to be set before accept(), because closing wakes the coroutine that reads it. A
    // row outside the loaded items is ignored and the dialog stays open.
    connect(m_categories, &SelectorListView::chosen, this, [this](int row) {
        CategoryItemPickerNotifier *list = m_scope->notifier(categoryItemPickerProvider);
        if (row < 0 || row >= list->state().items.size())
            return;
        m_chosen = list->state().items.at(row);
        accept();
    });
    connect(m_categories, &SelectorListView::cancelRequested, this, &QDialog::reject);
}

void ProductCategoryPickerDialog::chooseGroup(int row)
{
    ProductGroupPickerNotifier *groups = m_scope->notifier(productGroupPickerProvider);
    if (row < 0 || row >= groups->state().items.size())
        return;
    const ProductGroup group = groups->state().items.at(row);
    // The product lists show that group the next time they load.
    ProductListFilter &products = m_scope->notifier(productFilterProvider)->value;
    // Set in place through the reference, so nothing is reloaded at this point.
    products.groupId = group.id;
    products.groupName = group.name;
    // Must be written before the reload below: the category notifier reads this same value through
    // its pointer.
    m_scope->notifier(categoryItemFilterProvider)->value.groupId = group.id;
    if (auto *title = m_categories->findChild<QLabel *>(u"title"_s))
        title->setText(group.name);
    m_categories->reload();
}

// The context is used only before the await, so it may be destroyed while the dialog is open. The
// dialog itself can go with its parent window, hence the QPointer and the empty answer when it is
// gone. A rejected dialog also gives none, as m_chosen was never set.
QCoro::Task<std::optional<CategoryItem>> openGroupPickerDialog(QWidget *context,
                                                              ProviderContainer *scope,
                                                              bool showSubImages)
{
    QPointer<ProductCategoryPickerDialog> dialog = new ProductCategoryPickerDialog(
        scope, showSubImages, context ? context->window() : nullptr);
    dialog->open();
    // Not deleted on closing: its finished signal is what this waits for.
    co_await answerOf(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    // chosen() returns a reference into the dialog, so the value is copied before the dialog is
    // deleted.
    const std::optional<CategoryItem> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

CategoryListPage::CategoryListPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"categoryListPage"_s, Tr {u"هاوپۆل"_s, u"دسته بندی"_s, u"Category"_s},
                  parent)
{
    CategoryItemPickerNotifier *categories = scope().notifier(categoryItemPickerProvider);
    m_list = new SelectorListView(categories, {.showAll = false, .showNewButton = true});
    m_list->setObjectName(u"categoryList"_s);
    connect(m_list, &SelectorListView::cancelRequested, this, &FeaturePage::handleBack);
    ProviderContainer *scopePtr = &scope();
    // The filter is read each time the function runs, not when the page is built. With group 7 in
    // the filter the new category gets 7; with 0 it gets 1.
    editEntriesOf<CategoryItemPickerNotifier>(m_list, categories, [scopePtr] {
        // A new category of the group the list shows (the first group for all of them).
        const qint64 group = scopePtr->notifier(categoryItemFilterProvider)->value.groupId;
        return initCategoryItem(0, QString(), group > 0 ? group : 1);
    });
    setBody(m_list);
    m_list->searchField()->setFocus();
}

QCoro::Task<std::optional<Product>> pickProductFromList(QWidget *context)
{
    auto *products = new ProductPagedNotifier();
    QPointer<SelectorPickerDialog> dialog = new SelectorPickerDialog(
        products, {.showAll = true, .showEditButton = false}, context ? context->window() : nullptr);
    // The list goes with the dialog.
    products->setParent(dialog.data());
    dialog->setObjectName(u"productPicker"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the handler and this coroutine: the dialog deletes itself on closing, so the
    // answer must live outside it.
    auto chosen = std::make_shared<std::optional<Product>>();
    // The raw products pointer is good here because the list is a child of the dialog that holds
    // the handler. A row out of range leaves the answer empty.
    dialog->setChoiceHandler([chosen, products](int row) {
        if (row >= 0 && row < products->state().records.size())
            *chosen = products->state().records.at(row);
    });
    co_await runSelectorDialog(dialog);
    co_return *chosen;
}

} // namespace kv
