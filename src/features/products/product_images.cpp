/*
 * Turns a product's gallery entries into server addresses and hands painting code the pixmaps
 * behind them. The cache keeps an address as loading, loaded or failed; when a load ends, the
 * address leaves the first state for one of the others and arrived is emitted, so a painter that
 * got null can ask again.
 */
#include "features/products/product_images.h"

#include "widgets/network_image.h"

#include "models/model_context.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kv {

QString productListImageAddress(const Product &product)
{
    if (product.images.isEmpty() || product.images.first().filename.isEmpty())
        return {};
    // An image marked local has no server address, so it gives an empty string too.
    const Imagex image = productImageRef(product);
    return image.isLocal ? QString() : image.address;
}

QString productGalleryAddress(const Product &product, int index)
{
    if (index < 0 || index >= product.images.size() || product.images.at(index).filename.isEmpty())
        return {};
    return modelContext().serverAddress + u"/public/gallery/"_s
        + QString::fromLatin1(QUrl::toPercentEncoding(product.images.at(index).filename));
}

ProductImageCache::ProductImageCache(QObject *parent)
    : QObject(parent)
{
}

QPixmap ProductImageCache::pixmap(const QString &address)
{
    if (address.isEmpty() || m_failed.contains(address))
        return {};
    if (const auto found = m_pixmaps.constFind(address); found != m_pixmaps.cend())
        return *found;
    if (!m_loading.contains(address)) {
        m_loading.insert(address);
        loadNetworkPixmap(address, this, [this, address](const QPixmap &picture) {
            // State is settled before the signal, so a slot asking again at once gets the final
            // answer.
            m_loading.remove(address);
            if (picture.isNull())
                m_failed.insert(address);
            else
                m_pixmaps.insert(address, picture);
            Q_EMIT arrived(address);
        });
    }
    return {};
}

} // namespace kv
