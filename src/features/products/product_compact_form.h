#pragma once

// The compact product form: one information pane (name, code, category, models, link,
// description, the active and pin switches) and the product's gallery; no prices, stock or
// units, which a save leaves as they are. The desktop build serves the tabbed form instead.

#include "features/feature_page.h"
#include "features/products/product_form_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace kv {

class ModelTagsField;

// Whether the route "productForm" shows the compact form; a build-time switch, off on the
// desktop.
#ifdef KV_COMPACT_PRODUCT_FORM
inline constexpr bool compactProductFormBuild = true;
#else
inline constexpr bool compactProductFormBuild = false;
#endif

class ProductFormPage : public QWidget
{
    Q_OBJECT

public:
    ProductFormPage(ProviderContainer *scope, ProductFormPageState *state, int width,
                    QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    const Product &product() const { return m_product; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *categoryField() const { return m_category; }
    QLineEdit *linkField() const { return m_link; }
    QLineEdit *descriptionField() const { return m_description; }
    QCheckBox *activeSwitch() const { return m_active; }
    QCheckBox *pinSwitch() const { return m_pin; }
    ModelTagsField *modelsField() const { return m_models; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *categoryError() const { return m_categoryError; }
    // The gallery pane, shown for a stored product; null for a new one.
    QWidget *galleryPane() const { return m_gallery; }
    QTabBar *tabBar() const { return m_tabs; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *itemButton() const { return m_item; }

    // Name and category present; false shows the messages.
    bool validate();
    // The product Save sends.
    Product productToSave();
    void putCategory(const CategoryItem &category);

Q_SIGNALS:
    void saveRequested();
    void newRequested();
    void itemRequested();
    void categoryRequested();

private:
    QWidget *buildInfo();

    ProviderContainer *m_scope;
    ProductFormPageState *m_state;
    bool m_wide;
    Product m_product;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_category = nullptr;
    QLineEdit *m_link = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_active = nullptr;
    QCheckBox *m_pin = nullptr;
    ModelTagsField *m_models = nullptr;
    QLabel *m_nameError = nullptr;
    QLabel *m_categoryError = nullptr;
    QWidget *m_gallery = nullptr;
    QTabBar *m_tabs = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_item = nullptr;
};

// The page of the compact form: the product of the id (a new one without), then the form.
class ProductEditPage : public FeaturePage
{
    Q_OBJECT

public:
    ProductEditPage(const PageContext &context, std::optional<qint64> productId,
                    QWidget *parent = nullptr);
    ProductFormPage *form() const;
    QString lastMessage() const { return m_lastMessage; }

    void refresh() override;
    QCoro::Task<void> save();
    QCoro::Task<void> startNew();
    QCoro::Task<void> deleteProduct();
    QCoro::Task<void> pickCategory();

private:
    void showProduct();

    std::optional<qint64> m_productId;
    ProductFormPageState *m_state;
    AsyncValueViewBase *m_view = nullptr;
    QString m_lastMessage;
};

} // namespace kv
