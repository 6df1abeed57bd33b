/*
 * Turns a product into the texts and rectangles of a card or tile, paints it, and turns clicks and
 * keys on it into signals. The layout is worked out left to right and mirrored afterwards for
 * right-to-left views. Painting and hit testing both take their rectangles from that one mirrored
 * layout, so a button reacts where it is drawn. Pictures come from an image cache that may deliver
 * them later, which repaints the view.
 */
#include "features/products/product_cards.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/market.h"
#include "widgets/icons.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

// Cut, not rounded: 12.9 gives 12, and 0.9 passes the test but is still cut to 0. The negated
// comparison also sends a NaN to "0".
QString formatStockCount(double stock)
{
    if (!(stock > 0))
        return toLocalDigits(currentProfile(), u"0"_s);
    return toLocalDigits(currentProfile(), formatNumber(std::trunc(stock)));
}

// The negated test gives no badge for zero, negative and NaN discounts. The empty string is what
// tells paintRecord() to skip the badge.
QString discountBadgeText(double discount)
{
    if (!(discount > 0))
        return {};
    return toLocalDigits(currentProfile(), formatNumber(discount)) + u'%';
}

// Equal prices do not count: 1200 against a price of 1000 is shown, 1000 against 1000 is not.
bool consumerPriceShown(const Product &p)
{
    return p.priceBack > 0 && p.priceBack > priceInDefaultCurrency(p);
}

// With a price of 500 and a last unit sold at 5500, the line holds 500 in parentheses, then 5500.
// With no unit or just one, the price stands alone.
QString cardPriceText(const Product &p)
{
    const QString price = formatAmount(priceInDefaultCurrency(p));
    if (p.units.size() < 2)
        return toLocalDigits(currentProfile(), price);
    return toLocalDigits(currentProfile(),
                         u"("_s + price + u") "_s + formatAmount(p.units.constLast().salePrice));
}

// A started star counts as full: 3.5 is above 0, 1, 2 and 3 and fills four, while 3.0 fills three.
// Ratings of 0 or less fill none, and those above 5 stop at five.
int filledStars(double rating)
{
    int filled = 0;
    for (int i = 0; i < 5; ++i)
        if (rating > i)
            ++filled;
    return filled;
}

TileSize tileSizeFor(ListViewMode mode, int listWidth)
{
    // At most this wide across, this high along; as many across as fit.
    int most = 200, height = 260, image = 110;
    if (mode == ListViewMode::TILE2) {
        most = 400;
        height = 400;
        image = 250;
    } else if (mode == ListViewMode::TILE1) {
        most = 800;
        height = 800;
        image = 600;
    }
    // Division rounded up, so no tile is wider than the mode allows. A list 900 wide in the
    // smallest mode gives (900 + 199) / 200 = 5 across, each 900 / 5 - 1 = 179 wide. The pixel
    // taken off keeps the row's sum, 895, below the list's width. A width of 0 still counts as one
    // across, and no tile is narrower than 120, even in a narrower list.
    const int across = qMax(1, (listWidth + most - 1) / most);
    return {image, qMax(120, listWidth / across - 1), height};
}

// Rectangles are for left-to-right reading; readingLayout() mirrors them. The edit rectangle stays
// null without the button, and that is what painting and clicks test for.
ProductItemLayout productItemLayout(const QRect &item, ListViewMode mode, bool editButton)
{
    ProductItemLayout l;
    // These margins must match those of the rounded card in paintRecord(), or the parts drift from
    // the frame.
    const QRect r = item.adjusted(5, 3, -5, -3);
    if (mode == ListViewMode::ITEM) {
        // A square as high as the card allows: a row 155 high leaves 149 inside the margins and an
        // image of 137 by 137.
        l.image = QRect(r.left() + 6, r.top() + 6, r.height() - 12, r.height() - 12);
        l.text = QRect(l.image.right() + 10, r.top() + 6, r.right() - l.image.right() - 16,
                       r.height() - 12);
        // Lies over the lower left corner of the image, so it takes no room from the text.
        l.add = QRect(r.left() + 8, r.bottom() - 34, 28, 28);
        if (editButton) {
            l.edit = QRect(r.right() - 34, r.bottom() - 34, 28, 28);
            // The text ends before the edit button; otherwise the price at its far end would run
            // under the button.
            l.text.setRight(l.edit.left() - 8);
        }
    } else {
        // Only the image height is used here, and it depends on the mode, not on the width passed
        // in. At least 130 pixels are kept for the text while the image can stay above its floor
        // of 40: a tile 260 high leaves 254, so the image gets min(110, 124) = 110.
        const int image = qMin(tileSizeFor(mode, r.width()).imageHeight, r.height() - 130);
        l.image = QRect(r.left() + 4, r.top() + 4, r.width() - 8, qMax(40, image));
        l.text = QRect(r.left() + 6, l.image.bottom() + 6, r.width() - 12,
                       r.bottom() - l.image.bottom() - 10);
        l.add = QRect(r.right() - 36, l.image.bottom() - 32, 28, 28);
        if (editButton)
            l.edit = QRect(r.left() + 8, l.image.bottom() - 32, 28, 28);
    }
    l.badge = QRect(r.left() + 4, r.top() + 4, 56, 22);
    return l;
}

namespace {

// The layout on the reading side of the view: mirrored for right-to-left profiles.
ProductItemLayout readingLayout(const QStyleOptionViewItem &option, ListViewMode mode, bool edit)
{
    ProductItemLayout l = productItemLayout(option.rect, mode, edit);
    const Qt::LayoutDirection direction
        = option.widget ? option.widget->layoutDirection() : option.direction;
    if (direction == Qt::RightToLeft) {
        for (QRect *r : {&l.image, &l.text, &l.badge, &l.edit, &l.add})
            if (!r->isNull())
                *r = QStyle::visualRect(direction, option.rect, *r);
    }
    return l;
}

} // namespace

ProductItemDelegate::ProductItemDelegate(const PagedListModel<Product> *model, ListViewMode mode,
                                         bool editButton, QObject *parent)
    : PagedItemDelegate(parent)
    , m_model(model)
    , m_mode(mode)
    , m_edit(editButton)
    , m_images(new ProductImageCache(this))
{
    // The repaint works only when the delegate's parent is the view; with another parent an
    // arriving picture waits for the next paint. The whole viewport is redrawn, as the signal is
    // not used to find the row.
    connect(m_images, &ProductImageCache::arrived, this, [this] {
        if (auto *view = qobject_cast<QAbstractItemView *>(this->parent()))
            view->viewport()->update();
    });
}

QSize ProductItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_mode == ListViewMode::ITEM) {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        return {qMax(200, (view ? view->viewport()->width() : option.rect.width()) - 2), 155};
    }
    // 20 pixels of the widget's width are left out before it is shared among tiles. A widget 1020
    // wide counts as 1000, which gives five tiles of 199.
    const TileSize t = tileSizeFor(m_mode, option.widget ? option.widget->width() - 20 : 600);
    return {t.width, t.height};
}

// Paints from back to front: card, picture, texts, then badge and buttons, which lie over the
// picture. Rows at or past recordCount() have no product, so nothing is drawn for them.
void ProductItemDelegate::paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (index.row() >= m_model->recordCount())
        return;
    const Product &p = m_model->record(index.row());
    const ProductItemLayout l = readingLayout(option, m_mode, m_edit);
    const QPalette &pal = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(option.rect.adjusted(5, 3, -5, -3)), 8, 8);
    painter->fillPath(card, pal.color(QPalette::Base));
    painter->setPen(QPen(option.state & QStyle::State_HasFocus ? pal.color(QPalette::Highlight)
                                                              : pal.color(QPalette::Mid),
                         option.state & QStyle::State_HasFocus ? 2 : 1));
    painter->drawPath(card);
    // The product's picture, scaled into its place; the placeholder until it has come, and
    // for a product without one.
    painter->fillRect(l.image, pal.color(QPalette::AlternateBase));
    const QPixmap picture = m_images->pixmap(productListImageAddress(p));
    if (!picture.isNull()) {
        // The picture keeps its proportions and is centred, so strips of the background filled
        // above can show beside it.
        const QPixmap fitted = picture.scaled(l.image.size(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation);
        painter->drawPixmap(l.image.center() - fitted.rect().center(), fitted);
    } else {
        // A third is taken off each side, leaving the icon the middle ninth of the area.
        namedIcon(u"image-x-generic"_s).paint(painter, l.image.adjusted(l.image.width() / 3,
                                                                        l.image.height() / 3,
                                                                        -l.image.width() / 3,
                                                                        -l.image.height() / 3));
    }
    // The painter of a right-to-left view mirrors these itself.
    const Qt::Alignment start = Qt::AlignLeft;
    const Qt::Alignment end = Qt::AlignRight;
    QFont bold = option.font;
    bold.setBold(true);
    painter->setPen(pal.color(QPalette::Text));
    painter->setFont(bold);
    const int lineH = option.fontMetrics.height();
    QRect name = l.text;
    // Room for two lines on a card and three on a tile; a longer name is clipped.
    name.setHeight(lineH * (m_mode == ListViewMode::ITEM ? 2 : 3) + 4);
    painter->drawText(name, int(start | Qt::AlignTop | Qt::TextWordWrap), p.name);
    painter->setFont(option.font);
    QRect bottom = l.text;
    // A strip two lines high at the foot of the text. Stock and price share its last line, and the
    // consumer price goes on the line above, at the same end as the price.
    bottom.setTop(l.text.bottom() - 2 * lineH - 4);
    painter->drawText(bottom, int(start | Qt::AlignBottom), formatStockCount(p.value));
    painter->setFont(bold);
    painter->drawText(bottom, int(end | Qt::AlignBottom), cardPriceText(p));
    if (consumerPriceShown(p)) {
        painter->setFont(option.font);
        painter->setPen(pal.color(QPalette::PlaceholderText));
        const QString back = toLocalDigits(currentProfile(), formatAmount(p.priceBack));
        painter->drawText(bottom, int(end | Qt::AlignTop), back);
        // Measured with the font and flags just used for drawing, so the strike-through covers
        // exactly the figure and not the whole strip.
        const QRect mark = painter->boundingRect(bottom, int(end | Qt::AlignTop), back);
        painter->drawLine(mark.left(), mark.center().y(), mark.right(), mark.center().y());
    }
    const QString badge = discountBadgeText(p.discount);
    if (!badge.isEmpty()) {
        painter->fillRect(l.badge, pal.color(QPalette::Highlight));
        painter->setPen(pal.color(QPalette::HighlightedText));
        painter->drawText(l.badge, Qt::AlignCenter, badge);
    }
    namedIcon(u"list-add"_s).paint(painter, l.add);
    if (!l.edit.isNull())
        namedIcon(u"document-edit"_s).paint(painter, l.edit);
    painter->restore();
}

// A release on the edit or add button emits that button's signal, and a release elsewhere in the
// item opens the product. Returning true marks the event as handled; other events give false.
bool ProductItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (index.row() >= m_model->recordCount())
        return false;
    const Product &p = m_model->record(index.row());
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Has to be the mirrored layout used for painting, or in right-to-left views the buttons
        // would react on the wrong side.
        const ProductItemLayout l = readingLayout(option, m_mode, m_edit);
        if (!l.edit.isNull() && l.edit.contains(at)) {
            Q_EMIT editPressed(p);
            return true;
        }
        if (l.add.contains(at)) {
            Q_EMIT addPressed(p);
            return true;
        }
        Q_EMIT opened(p);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT opened(p);
            return true;
        }
    }
    return false;
}

} // namespace kv
