#pragma once

// Reading QR and bar codes from pictures. The reader (ZXing) lives in a module of its own,
// loaded with the first picture read: every start would otherwise load it, and the first
// frame reads no code.

#include <QImage>
#include <QString>
#include <optional>

namespace kv {

// The text of the first QR or bar code in the picture, if any; none too when the reader's
// module cannot be loaded.
std::optional<QString> decodeCodeImage(const QImage &image);

} // namespace kv

// What the module exports: whether a code was found in the picture, and its text.
using KvDecodeCodeImage = bool (*)(const QImage *image, QString *text);
