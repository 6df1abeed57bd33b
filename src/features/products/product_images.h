#pragma once

// The products' pictures as the lists and pages show them: the address of each of a product's
// gallery images on the server, and the pictures a list paints, loaded once per address.

#include "models/product.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>

namespace kv {

// The address of the picture a list shows of the product (its first image, in the folder of
// the view mode); empty when it has none.
QString productListImageAddress(const Product &product);
// The address of the product's gallery image at `index`; empty when there is no such image.
QString productGalleryAddress(const Product &product, int index);

// The pictures of the product lists by address: asked while painting, loaded once through the
// images' disk cache; a picture that could not be loaded is not asked for again.
class ProductImageCache : public QObject
{
    Q_OBJECT

public:
    explicit ProductImageCache(QObject *parent = nullptr);

    // The picture when it has come; null while it loads (the first ask starts it) or when it
    // could not be loaded.
    QPixmap pixmap(const QString &address);
    bool failed(const QString &address) const { return m_failed.contains(address); }

Q_SIGNALS:
    void arrived(const QString &address);

private:
    QHash<QString, QPixmap> m_pixmaps;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};

} // namespace kv
