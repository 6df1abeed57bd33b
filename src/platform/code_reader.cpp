/*
 * Reads a code's text through a module function looked up once, at the first non-null image; a
 * failed lookup is kept too.
 */
#include "platform/code_reader.h"

#include "platform/module_loader.h"

namespace kv {

std::optional<QString> decodeCodeImage(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    static const auto decode
        = reinterpret_cast<KvDecodeCodeImage>(moduleEntry("kv_code_reader", "kvDecodeCodeImage"));
    QString text;
    if (!decode || !decode(&image, &text))
        return std::nullopt;
    return text;
}

} // namespace kv
