#include "platform/fonts/font_fallback.h"

#include <QSet>

#include <fontconfig/fontconfig.h>

namespace kv {

bool preferFallbackFamily(const QString &family, const QString &fallback)
{
    // Once a pair: the rule stays in the configuration for the run.
    static QSet<QString> added;
    const QString pair = family + u'\n' + fallback;
    if (added.contains(pair))
        return true;
    const auto xml = [](const QString &text) { return text.toHtmlEscaped().toUtf8(); };
    const QByteArray rule = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                            "<fontconfig><match target=\"pattern\"><test name=\"family\"><string>"
        + xml(family)
        + "</string></test><edit name=\"family\" mode=\"append\" binding=\"strong\"><string>"
        + xml(fallback) + "</string></edit></match></fontconfig>";
    // FcConfigGetCurrent loads the configuration when nothing has yet.
    if (!FcConfigParseAndLoadFromMemory(
            FcConfigGetCurrent(), reinterpret_cast<const FcChar8 *>(rule.constData()), FcFalse))
        return false;
    added.insert(pair);
    return true;
}

} // namespace kv
