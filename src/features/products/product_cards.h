#pragma once

// One product in the product list: a card (one a line) or a tile (in a grid of three sizes),
// painted by one delegate over the paged list's model, with an edit button for those who may
// change products and the product's discount in a corner badge.

#include "models/enums.h"
#include "features/products/product_images.h"
#include "models/product.h"
#include "widgets/paged_list.h"

#include <QRect>

namespace kv {

// The stock figure: a stock above 0 cut to a whole number, else "0".
QString formatStockCount(double stock);
// "12.5%" for a discount above 0; empty (no badge) otherwise.
QString discountBadgeText(double discount);
// Whether the consumer price is shown: above 0 and above the price in the default currency.
bool consumerPriceShown(const Product &product);
// The price line: the price in the default currency; with two units or more, in parentheses
// and followed by the last unit's sale price.
QString cardPriceText(const Product &product);
// How many of the five stars are filled: star i is when the rating is above i.
int filledStars(double rating);

// The sizes of a tile by view mode: its image height and its width in a list `width` wide.
struct TileSize
{
    int imageHeight = 110;
    int width = 200;
    int height = 260;
};
TileSize tileSizeFor(ListViewMode mode, int listWidth);

// Where the parts of a card or tile stand within its rectangle.
struct ProductItemLayout
{
    QRect image;
    QRect text;
    QRect badge;
    QRect edit; // empty without the edit button
    QRect add;
};
ProductItemLayout productItemLayout(const QRect &item, ListViewMode mode, bool editButton);

class ProductItemDelegate : public PagedItemDelegate
{
    Q_OBJECT

public:
    ProductItemDelegate(const PagedListModel<Product> *model, ListViewMode mode, bool editButton,
                        QObject *parent = nullptr);
    // The pictures of the products; a picture that arrives repaints the view.
    ProductImageCache *images() const { return m_images; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void editPressed(const kv::Product &product);
    void addPressed(const kv::Product &product);
    void opened(const kv::Product &product);

protected:
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const override;

private:
    const PagedListModel<Product> *m_model;
    ListViewMode m_mode;
    bool m_edit;
    ProductImageCache *m_images;
};

} // namespace kv
