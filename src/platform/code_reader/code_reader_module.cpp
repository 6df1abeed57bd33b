// The code reader over ZXing, built as a module the application loads with the first picture
// it reads.
#include "platform/code_reader.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

extern "C" Q_DECL_EXPORT bool kvDecodeCodeImage(const QImage *image, QString *text)
{
    const QImage grey = image->convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return false;
    *text = QString::fromStdString(result.text());
    return true;
}
