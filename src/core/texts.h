#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <mutex>
#include <optional>
#include <type_traits>

namespace kv {

// The column of an interface text that a localisation shows.
enum class TextColumn { Kurdish, Persian, English, Arabic };

// One interface text in every language, written where it is used: Kurdish, Persian,
// English and, for a few, Arabic. The current localisation picks the column.
struct Tr
{
    QString ku;
    QString fa;
    QString en;
    QString ar = {};

    // The form under the current texts.
    QString str() const;
    // The form under the texts of the last sign-in (calendar screens, no-connection text).
    QString signInStr() const;
    operator QString() const { return str(); }
};

// Called with every text the interface asks for, while set: the screenshot tests use it to
// know the Persian column behind what a Kurdish screen shows. Unset in the application.
using TextWatcher = void (*)(const Tr &text);
void setTextWatcher(TextWatcher watcher);

// The localisation of the interface texts; one kind per supported language code.
class AppLocalizations
{
public:
    enum class Kind { Ku, Fa, En, Ar };

    explicit AppLocalizations(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    QString languageCode() const;
    // "fa" shows Persian; "ku" and "en" the Kurdish form; "ar" Arabic where given, else English.
    QString pick(const Tr &text) const;

    // The short entries that many screens share.
    QString items() const;
    QString from() const;
    QString row() const;
    QString number() const;
    QString title() const;
    QString type() const;
    QString update() const;
    QString server() const;
    QString view() const;
    QString add() const;

private:
    Kind m_kind;
};

// Maps old language codes the way the platform does ("iw" to "he", "in" to "id", ...).
QString canonicalLanguageCode(const QString &code);

// A new localisation for the locale's language ("ar", "en", "fa" or "ku"); nullopt and an
// error text naming the locale otherwise.
std::optional<AppLocalizations> lookupAppLocalizations(const QString &languageCode,
                                                       QString *error = nullptr);

// Loads the texts of a language and makes them the current texts. False, with the current
// texts unchanged, for a language that has none.
bool loadLocalizedTexts(const QString &languageCode, const QString &countryCode = {},
                        QString *error = nullptr);

const AppLocalizations &currentTexts();
const AppLocalizations &signInTexts();
void setCurrentTexts(const AppLocalizations &texts);
void setSignInTexts(const AppLocalizations &texts);

// A table of interface texts built once per language from its builder: a table kept from the
// first language asked would show that language after a change.
template <auto Build>
const auto &perLanguage()
{
    using Table = std::invoke_result_t<decltype(Build), const AppLocalizations &>;
    static std::array<std::optional<Table>, 4> tables;
    static std::array<std::once_flag, 4> built;
    const AppLocalizations &texts = currentTexts();
    const auto slot = std::size_t(texts.kind());
    std::call_once(built[slot], [&] { tables[slot] = Build(texts); });
    return *tables[slot];
}

} // namespace kv
