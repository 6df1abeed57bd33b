#pragma once

#include "models/imagex.h"

#include <optional>

namespace kv {

// The image reference of a record: the server folder of the kind followed by the file name,
// percent-encoded as one path segment; the placeholder address without a file name. Kinds
// without a folder point at the product avatar folder followed by the id and ".webp".
Imagex buildImageRef(qint64 id, const std::optional<QString> &filename, MediaFieldname kind);

// The reference of a product's first image (given by its file name), or the local
// placeholder when it has none.
Imagex productImageRef(qint64 productId, const QStringList &imageFilenames);

// The firm's logo under the given server: the profile picture "0.webp".
Imagex firmLogoRef(const QString &server);

} // namespace kv
