/*
 * Builds image references by joining a server base, a folder chosen by the image kind and an
 * encoded file name. Record images use the current server address, read again for each
 * server-based reference, while the logo uses the address its caller passes.
 */
#include "api/image_address.h"

#include "api/api_environment.h"
#include "models/model_context.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString withoutTrailingSlash(QString server)
{
    while (server.endsWith(u'/'))
        server.chop(1);
    return server;
}

QString serverBase()
{
    return withoutTrailingSlash(serverAddress());
}

QString folderOf(MediaFieldname kind)
{
    const QString path = imageKindPath(kind);
    // An empty path stays empty instead of becoming the bare server base, since buildImageRef
    // recognises a kind without a folder by that.
    return path.isEmpty() ? QString() : serverBase() + path;
}

QString segment(const QString &name)
{
    // Slashes are encoded too, so "a/b 1.webp" becomes "a%2Fb%201.webp" and cannot add a path
    // level.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

Imagex buildImageRef(qint64 id, const std::optional<QString> &filename, MediaFieldname kind)
{
    Imagex image;
    image.id = id;
    image.filename = filename.value_or(QString());
    image.altText = u"no image"_s;
    image.isLocal = false;
    if (!filename) {
        image.address = u"assets/placeholder.png"_s;
        return image;
    }
    const QString folder = folderOf(kind);
    if (folder.isEmpty()) {
        image.address
            = serverBase() + u"/public/avatar/product/"_s + QString::number(id) + u".webp"_s;
        return image;
    }
    image.address = folder + segment(*filename);
    return image;
}

Imagex productImageRef(qint64 productId, const QStringList &imageFilenames)
{
    if (imageFilenames.isEmpty())
        return placeholderImage();
    return buildImageRef(productId, imageFilenames.first(), MediaFieldname::product);
}

Imagex firmLogoRef(const QString &server)
{
    return initImagex(0, withoutTrailingSlash(server) + imageKindPath(MediaFieldname::profile),
                      u"0.webp"_s);
}

} // namespace kv
