#pragma once

// What the product forms keep and how a save is made from them: the layout chosen by the
// quick-form flag and the width, the category picked, the models typed, and the product a
// save sends, built from the edited product with only what the layout shows and the user
// changed put into it.

#include "features/products/product_units.h"

#include <QObject>

namespace kv {

enum class ProductFormLayout { Quick, Narrow, Wide };

// The layout for a width: quick whenever the flag is set, else wide above 700.
ProductFormLayout productFormLayout(bool quick, int width);

// What the fields of a layout hold at Save. A field the layout does not show, or a number
// the user did not edit, is none: the edited product keeps its value.
struct ProductFormInput
{
    ProductFormLayout layout = ProductFormLayout::Quick;
    QString name;
    std::optional<QString> code;
    std::optional<QString> barcode;
    std::optional<QString> description;
    std::optional<QString> link;
    std::optional<double> firstValue;
    std::optional<double> lastPurchasePrice; // the quick form's "PurchasePrice"
    std::optional<double> salePrice; // quick form
    std::optional<double> firstPurchasePrice;
    std::optional<double> discount;
    std::optional<double> visitorPercent;
    std::optional<double> orderPoint;
    std::optional<QStringList> models;
    std::optional<qint64> categoryId;
    std::optional<CategoryItem> category;
    NarrowUnitFields narrowUnits; // the narrow layout
    QList<ProductUnit> gridRows; // the wide layout, in grid order
};

struct ProductForSave
{
    Product product;
    QString stop; // why the save stops; empty when it goes on
    bool ok() const { return stop.isEmpty(); }
};

// The product a save sends: the edited product with the input put into it and the units of
// the layout (stored units keep what the layout does not edit).
ProductForSave productForSave(const Product &edited, const ProductFormInput &input);

// A ratio typed as text: Latin, Persian or Arabic-Indic digits and one decimal sign; none
// for anything else ("1.5.2", "12a", "").
std::optional<double> parseRatioText(const QString &text);
// The text a ratio or quantity starts as: every decimal kept, the profile's digits.
QString plainNumberText(double value);

// A change of the edited product, always kept: a product's equality leaves out the switches
// and flags, so a plain update would drop a change of only those.
void changeEditedProduct(ProductEditNotifier &edited, const std::function<void(Product &)> &apply);

// A showFlag with the visitor (bit 2) or price (bit 4) switch set on or off; the other bits
// stay.
qint64 showFlagWith(qint64 showFlag, qint64 bit, bool shown);

// The state of one product form page: the layout flag, the tab, the category picked and the
// models typed.
class ProductFormState : public QObject
{
    Q_OBJECT

public:
    explicit ProductFormState(bool forceQuick, bool quickPreference);

    bool quick() const { return m_quick; }
    void setQuick(bool quick) { m_quick = quick; }
    int tab() const { return m_tab; }
    void setTab(int tab) { m_tab = tab; }
    // The category chosen in the picker; none until one is chosen (the product's own stays).
    const std::optional<CategoryItem> &pickedCategory() const { return m_category; }
    void pickCategory(const CategoryItem &category) { m_category = category; }
    // The models of the tags field; none until the user changes them.
    const std::optional<QStringList> &models() const { return m_models; }
    void setModels(const QStringList &models) { m_models = models; }
    // A new product (New, after ADD): what the last product had picked and typed goes.
    void startOver()
    {
        m_category.reset();
        m_models.reset();
    }

private:
    bool m_quick;
    int m_tab = 0;
    std::optional<CategoryItem> m_category;
    std::optional<QStringList> m_models;
};

// The compact form's state: its tab, the category picked and the models.
class ProductFormPageState : public QObject
{
    Q_OBJECT

public:
    int tab = 0;
    std::optional<CategoryItem> pickedCategory;
    std::optional<QStringList> models;
};

// The compact form's save: name, code, description, link, the models and the category from
// the form; everything else (prices, stock, units, barcode) as the edited product has it.
struct CompactFormInput
{
    QString name;
    QString code;
    QString description;
    QString link;
    std::optional<QStringList> models;
    std::optional<CategoryItem> category;
};
Product compactFormProduct(const Product &edited, const CompactFormInput &input);

} // namespace kv
