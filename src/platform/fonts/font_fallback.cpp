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

bool declareLatinLanguage(const QString &family)
{
    static QSet<QString> declared;
    if (declared.contains(family))
        return true;
    FcConfig *config = FcConfigGetCurrent();
    const QByteArray name = family.toUtf8();
    // The rule applies when a file is read for the configuration: to the files added below.
    const QByteArray rule = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                            "<fontconfig><match target=\"scan\"><test name=\"family\"><string>"
        + family.toHtmlEscaped().toUtf8()
        + "</string></test><edit name=\"lang\" mode=\"assign\"><plus><name>lang</name>"
          "<langset><string>en</string></langset></plus></edit></match></fontconfig>";
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rule.constData()),
                                        FcFalse))
        return false;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Qt keeps the languages per family, not per style: one file of it is enough (reading a
    // file costs about as much as a tenth of a font engine).
    bool added = false;
    for (int i = 0; fonts && i < fonts->nfont && !added; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            added = FcConfigAppFontAddFile(config, file);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (added)
        declared.insert(family);
    return added;
}

} // namespace kv
