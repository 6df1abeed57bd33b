#pragma once

// The pickers of the products: the product groups beside the categories of the chosen group
// (the form's category), the category list of the route "CategoryList" with its editor, and
// the product picker that other screens await.

#include "api/product_group_picker.h"
#include "features/feature_page.h"
#include "features/products/product_paged_notifier.h"
#include "widgets/selector_list_view.h"

#include <QDialog>

namespace kv {

// Over the category picker's own filter (categoryItemFilterProvider).
extern const NotifierProvider<CategoryItemPickerNotifier> categoryItemPickerProvider;
// Over the group picker's filter (productGroupFilterProvider).
extern const NotifierProvider<ProductGroupPickerNotifier> productGroupPickerProvider;

// The groups (a third of the width) beside the categories of the group chosen there; right to
// left in every edition. Choosing a group sets the group of the product lists' filter and of
// the category list, and shows that group's categories; choosing a category closes it.
class ProductCategoryPickerDialog : public QDialog
{
    Q_OBJECT

public:
    ProductCategoryPickerDialog(ProviderContainer *scope, bool showSubImages,
                                QWidget *parent = nullptr);
    SelectorListView *groups() const { return m_groups; }
    SelectorListView *categories() const { return m_categories; }
    const std::optional<CategoryItem> &chosen() const { return m_chosen; }
    void chooseGroup(int row);

private:
    ProviderContainer *m_scope;
    SelectorListView *m_groups;
    SelectorListView *m_categories;
    std::optional<CategoryItem> m_chosen;
};

// Opens the picker over the context; the category chosen, or none when it was closed.
QCoro::Task<std::optional<CategoryItem>> openGroupPickerDialog(QWidget *context,
                                                              ProviderContainer *scope,
                                                              bool showSubImages);

// The page of "CategoryList": the categories with New; administrators and managers edit an
// entry, or make one, in the editor.
class CategoryListPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit CategoryListPage(const PageContext &context, QWidget *parent = nullptr);
    SelectorListView *list() const { return m_list; }

private:
    SelectorListView *m_list;
};

// The product picker: a paged product list of its own (its own filter, so the product
// lists' search stays) as tiles with "All" on top; the chosen product ("All" is a product of
// id 0), or none when it was closed.
QCoro::Task<std::optional<Product>> pickProductFromList(QWidget *context);

} // namespace kv
