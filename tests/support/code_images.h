#pragma once

// Pictures of codes for the tests that read them, drawn by zint (which the application links
// to draw codes) rather than by the reader under test.

#include <QByteArray>
#include <QImage>
#include <cstring>
#include <zint.h>

namespace kv::test {

// An EAN-13 symbol, as a label printer would print it; null when zint refuses the digits.
inline QImage ean13Image(const QByteArray &digits)
{
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_EANX;
    symbol->scale = 3;
    symbol->whitespace_width = 10;
    const auto *data = reinterpret_cast<const unsigned char *>(digits.constData());
    if (ZBarcode_Encode_and_Buffer(symbol, data, int(digits.size()), 0) >= ZINT_ERROR) {
        ZBarcode_Delete(symbol);
        return {};
    }
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
    for (int y = 0; y < symbol->bitmap_height; ++y)
        std::memcpy(image.scanLine(y), symbol->bitmap + y * symbol->bitmap_width * 3,
                    size_t(symbol->bitmap_width) * 3);
    ZBarcode_Delete(symbol);
    return image;
}

} // namespace kv::test
