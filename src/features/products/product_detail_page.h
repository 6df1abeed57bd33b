#pragma once

// A product read-only ("productDetail", and "productForm" for those who may not edit
// products): its pictures, name, prices, rating and description, and "ADD TO CART"; and the
// catalogue ("catalog"): the products one at a time, full screen, leafed through by buttons
// and vertical swipes.

#include "features/feature_page.h"
#include "platform/state/async_value.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kv {

class ProductImageSlider;
class SwipeDetector;

// The rating row: five stars, filled where the rating is above their index, and " (5)".
QString ratingStarsText(double rating);

struct ProductDetailState
{
    qint64 productId = 0;
    AsyncValue<Product> product = AsyncValue<Product>::loading();
};

class ProductDetailPage : public FeaturePage
{
    Q_OBJECT

public:
    ProductDetailPage(const PageContext &context, const Product &product, QWidget *parent = nullptr);

    const ProductDetailState &state() const { return *m_state; }
    void refresh() override;
    // "ADD TO CART": the order sheet for the product (its line on the open invoice).
    void addToCart();

private:
    QWidget *buildView(const Product &product);

    ProductDetailState *m_state = nullptr;
};

// The order sheet of a product: "OK" closes it, "Order" closes it and shows the invoice pane.
QDialog *openProductOrderSheet(const PageContext &context, QWidget *over, const Product &product);

struct CatalogState
{
    QList<Product> products;
    int index = 0;
    // The image area's page; a product with fewer pictures shows its last.
    int imageIndex = 0;
};

// The index after a step of `by` within the list's bounds (the same index at either end).
int catalogStep(int index, int by, int count);

class CatalogPage : public FeaturePage
{
    Q_OBJECT

public:
    CatalogPage(const PageContext &context, const QList<Product> &products,
                QWidget *parent = nullptr);

    const CatalogState &state() const { return *m_state; }
    Product shownProduct() const;
    QToolButton *button(int position) const; // 1 to 5
    SwipeDetector *swipes() const { return m_swipes; }
    // The shown product's pictures, paged sideways; built anew for each product.
    ProductImageSlider *slider() const { return m_slider; }
    void showProduct(int by);

private:
    void showShown();

    CatalogState *m_state = nullptr;
    QList<QToolButton *> m_buttons;
    QLabel *m_name = nullptr;
    QVBoxLayout *m_column = nullptr;
    ProductImageSlider *m_slider = nullptr;
    SwipeDetector *m_swipes = nullptr;
};

} // namespace kv
