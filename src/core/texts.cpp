/*
 * Holds two process-wide localisations, the current one and the one of the sign-in, and picks the
 * language column of each text through them. A text first reports itself to the watcher, if one is
 * set, and then asks the matching holder. Loading a language maps its code, looks it up and
 * replaces the current texts only on success; the sign-in texts change through their own setter
 * alone.
 */
#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Start-up loads the Persian texts before the interface exists; until then (and in tests
// that never start the application) the default profile's texts are current.
AppLocalizations &currentHolder()
{
    // Built on first use, so a text asked for during static initialisation already finds it.
    static AppLocalizations texts(AppLocalizations::Kind::Fa);
    return texts;
}
AppLocalizations &signInHolder()
{
    static AppLocalizations texts(AppLocalizations::Kind::Fa);
    return texts;
}
} // namespace

namespace {
TextWatcher g_textWatcher = nullptr;
} // namespace

void setTextWatcher(TextWatcher watcher)
{
    g_textWatcher = watcher;
}

QString Tr::str() const
{
    // The watcher gets the whole text, with all its columns. It must read the fields directly:
    // calling str() there would come back here without end.
    if (g_textWatcher)
        g_textWatcher(*this);
    return currentTexts().pick(*this);
}

QString Tr::signInStr() const
{
    if (g_textWatcher)
        g_textWatcher(*this);
    return signInTexts().pick(*this);
}

QString AppLocalizations::languageCode() const
{
    switch (m_kind) {
    case Kind::Ku:
        return u"ku"_s;
    case Kind::Fa:
        return u"fa"_s;
    case Kind::En:
        return u"en"_s;
    case Kind::Ar:
        return u"ar"_s;
    }
    return {};
}

QString AppLocalizations::pick(const Tr &text) const
{
    switch (m_kind) {
    case Kind::Fa:
        return text.fa;
    case Kind::Ku:
    case Kind::En:
        return text.ku;
    case Kind::Ar:
        return text.ar.isEmpty() ? text.en : text.ar;
    }
    return text.ku;
}

QString AppLocalizations::items() const
{
    return pick({u"بابەتەکان"_s, u"آیتمها"_s, u"Items"_s});
}
QString AppLocalizations::from() const
{
    return pick({u"له"_s, u"از"_s, u"From"_s});
}
QString AppLocalizations::row() const
{
    return pick({u"ریز"_s, u"ردیف"_s, u"Row"_s});
}
QString AppLocalizations::number() const
{
    return pick({u"ژمارە"_s, u"شماره"_s, u"ID"_s});
}
QString AppLocalizations::title() const
{
    return pick({u"سەردێڕ"_s, u"عنوان"_s, u"Title"_s, u"العنوان"_s});
}
QString AppLocalizations::type() const
{
    return pick({u"جۆر"_s, u"نوع"_s, u"Type"_s});
}
QString AppLocalizations::update() const
{
    return pick({u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s});
}
QString AppLocalizations::server() const
{
    return pick({u"سێرڤەر"_s, u"سرور"_s, u"Server"_s});
}
QString AppLocalizations::view() const
{
    return pick({u"نیشاندان"_s, u"نمایش"_s, u"View"_s});
}
QString AppLocalizations::add() const
{
    return pick({u"زیادکردن"_s, u"اضافه"_s, u"Add"_s});
}

QString canonicalLanguageCode(const QString &code)
{
    static const QHash<QString, QString> replaced = {
        {u"iw"_s, u"he"_s}, {u"in"_s, u"id"_s}, {u"ji"_s, u"yi"_s},
        {u"jw"_s, u"jv"_s}, {u"mo"_s, u"ro"_s}, {u"tl"_s, u"fil"_s},
    };
    // A code not in the table comes back unchanged. The comparison is exact, so "FA" stays "FA"
    // and the lookup finds no texts for it.
    return replaced.value(code, code);
}

std::optional<AppLocalizations> lookupAppLocalizations(const QString &languageCode, QString *error)
{
    const QString code = canonicalLanguageCode(languageCode);
    if (code == u"ar")
        return AppLocalizations(AppLocalizations::Kind::Ar);
    if (code == u"en")
        return AppLocalizations(AppLocalizations::Kind::En);
    if (code == u"fa")
        return AppLocalizations(AppLocalizations::Kind::Fa);
    if (code == u"ku")
        return AppLocalizations(AppLocalizations::Kind::Ku);
    // The message names the code as the caller gave it, not its mapped form.
    if (error)
        *error = u"AppLocalizations has no texts for the unsupported locale \"%1\"."_s.arg(
            languageCode);
    return std::nullopt;
}

bool loadLocalizedTexts(const QString &languageCode, const QString &, QString *error)
{
    auto texts = lookupAppLocalizations(languageCode, error);
    if (!texts)
        return false;
    setCurrentTexts(*texts);
    return true;
}

const AppLocalizations &currentTexts()
{
    return currentHolder();
}
const AppLocalizations &signInTexts()
{
    return signInHolder();
}
void setCurrentTexts(const AppLocalizations &texts)
{
    // Assigns into the same object, so references handed out by currentTexts() stay valid and show
    // the new language.
    currentHolder() = texts;
}
void setSignInTexts(const AppLocalizations &texts)
{
    signInHolder() = texts;
}

} // namespace kv
