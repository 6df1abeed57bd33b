#pragma once

// The product form: the quick form, or the four tabs (common, stock, pricing, info) one at a
// time in a narrow window and side by side under the units grid in a wide one; and its page on
// the route "productForm", which loads the product, saves, starts a new one and deletes.

#include "features/feature_page.h"
#include "features/products/product_form_state.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolButton;

namespace kv {

class AmountField;
class DataGrid;
class MaskedDateField;

// The models of a product as tags: a space, a comma or Enter ends the one being typed; each
// shows as "#" and the model with a button that drops it.
class ModelTagsField : public QWidget
{
    Q_OBJECT

public:
    explicit ModelTagsField(const QStringList &models, QWidget *parent = nullptr);
    QStringList models() const { return m_models; }
    QLineEdit *entry() const { return m_entry; }
    // Ends the tag being typed, if any.
    void takeTyped();

Q_SIGNALS:
    void modelsChanged(const QStringList &models);

private:
    void redraw();

    QStringList m_models;
    QLineEdit *m_entry;
    QWidget *m_chips;
};

class ProductForm : public QWidget
{
    Q_OBJECT

public:
    ProductForm(ProviderContainer *scope, ProductFormState *state, int width,
                QWidget *parent = nullptr);

    ProductFormLayout formLayout() const { return m_layout; }
    ProviderContainer *scope() const { return m_scope; }
    ProductFormState *state() const { return m_state; }
    // The edited product as the form started (immediate fields change the edited one at once).
    const Product &product() const { return m_product; }
    Product edited() const;
    // A change of an immediate field, written into the edited product at once.
    void change(const std::function<void(Product &)> &apply);

    // A field by its name ("name", "unit2ratio", "SalePrice"...); null when not in the layout.
    QWidget *field(const QString &name) const { return m_fields.value(name); }
    template<typename W> W *fieldAs(const QString &name) const
    {
        return qobject_cast<W *>(field(name));
    }
    void addField(const QString &name, QWidget *widget) { m_fields.insert(name, widget); }
    QTabBar *tabBar() const { return m_tabs; }
    QWidget *tabPage(int index) const { return m_tabPages.value(index); }
    DataGrid *unitsGrid() const { return m_grid; }
    QLabel *nameError() const { return m_nameError; }
    void setNameError(QLabel *label) { m_nameError = label; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *itemButton() const { return m_item; }

    // What the fields hold, read for a save. Takes the focus off a field first so that a
    // typed number is committed.
    ProductFormInput input();
    // The product Save would send, or why it stops.
    ProductForSave productToSave();
    // The required name and well-formed dates; false shows the messages beside the fields.
    bool validate();
    void selectTab(int index);

    // The scanner's code into "barcode": replacing the text, or after it with ";" between;
    // no code leaves the field as it was.
    void putScannedCode(const std::optional<QString> &code, bool append);
    // The category chosen in the picker: its name in "categoryname", its id for the save.
    void putCategory(const CategoryItem &category);

Q_SIGNALS:
    void saveRequested();
    void newRequested();
    void itemRequested();
    // The barcode buttons and the category picker button.
    void scanRequested(bool append);
    void categoryRequested();
    // The edit button of the picture.
    void imageRequested();

private:
    QWidget *buildTabs();
    QWidget *buildWide(int width);
    QWidget *buildButtons();

    ProviderContainer *m_scope;
    ProductFormState *m_state;
    ProductFormLayout m_layout;
    Product m_product;
    QHash<QString, QWidget *> m_fields;
    QHash<QString, QString> m_startTexts; // of the text fields whose text is read as a number
    QTabBar *m_tabs = nullptr;
    QList<QWidget *> m_tabPages;
    DataGrid *m_grid = nullptr;
    QLabel *m_nameError = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_item = nullptr;

    friend struct ProductFormSections;
};

// The tabs and the quick form; each adds its fields to the form.
struct ProductFormSections
{
    static QWidget *common(ProductForm &form, bool wide);
    static QWidget *stock(ProductForm &form, bool wide);
    static QWidget *pricing(ProductForm &form, bool wide);
    static QWidget *info(ProductForm &form);
    static QWidget *quick(ProductForm &form);
    // Keeps the start text of a field whose text is read as a number only once edited.
    static void keepStartText(ProductForm &form, const QString &name, const QString &text)
    {
        form.m_startTexts.insert(name, text);
    }
};

// "New Product" and the others the form's page shows.
Tr newProductTitle();
Tr idText();
Tr deleteText();

// The page of the route "productForm" for a user who may edit products: the product of the id
// (a new one without), loaded into the edited product, then the form.
class ProductEditPageAlt : public FeaturePage
{
    Q_OBJECT

public:
    ProductEditPageAlt(const PageContext &context, std::optional<qint64> productId,
                       bool forceQuick = false, QWidget *parent = nullptr);

    ProductFormState *state() const { return m_state; }
    // The form once the product has loaded.
    ProductForm *form() const;
    QToolButton *layoutToggle() const { return m_toggle; }
    // The last message the page showed (a toast, a stop, a failure), for the record.
    QString lastMessage() const { return m_lastMessage; }

    void refresh() override;
    // Save, New, Delete (after asking) and the scanner and picker buttons.
    QCoro::Task<void> save();
    QCoro::Task<void> startNew();
    QCoro::Task<void> deleteProduct();
    QCoro::Task<void> scan(bool append);
    QCoro::Task<void> pickCategory();
    void showItemMenu();
    // The product's pictures: the image upload page for its gallery.
    void openGallery();
    // Switches between the quick form and the tabs and keeps the choice.
    void toggleLayout();

private:
    void showProduct();
    void tell(const QString &message);
    int formWidth() const;

    std::optional<qint64> m_productId;
    ProductFormState *m_state;
    AsyncValueViewBase *m_view = nullptr;
    QToolButton *m_toggle = nullptr;
    QString m_lastMessage;
};

} // namespace kv
