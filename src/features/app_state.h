#pragma once

// The language and theme of the run, as every screen sees them. The root of the window
// listens to both and rebuilds the open pages when one changes.

#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QLocale>
#include <QMargins>

namespace kv {

// The application's locale: made from the current profile at its first read, replaced by
// switchLanguage.
extern const StateProvider<QLocale> localeProvider;

enum class ThemeMode { light, dark };

struct ThemeChoice
{
    ThemeMode mode = ThemeMode::light;
    quint32 color = 0xFF2196F3; // ARGB
    // Counts the rebuilds asked for with the same choice (reapplyThemeMode).
    int revision = 0;
    bool operator==(const ThemeChoice &) const = default;
};

// The theme mode and colour of the run. Dark when the preference "darkMode" is set.
class ThemeSettingsState : public Notifier<ThemeChoice>
{
public:
    ThemeSettingsState();
    bool isDark() const { return state().mode == ThemeMode::dark; }
};
extern const NotifierProvider<ThemeSettingsState> themeSettingsProvider;

// The locale of a profile's code and country.
QLocale localeOf(const QString &localeCode, const QString &countryCode = {});

// Loads the texts of the locale's language, selects the profile of its code and publishes
// the locale, so the pages rebuilt for it read the new texts. False, with nothing changed,
// for a code that has no profile.
bool switchLanguage(ProviderContainer &scope, const QLocale &locale);

// The preference "darkMode", the dark flag and the theme mode.
void setDarkMode(ProviderContainer &scope, bool dark);
// Rebuilds the theme from the current colour settings, the mode unchanged.
void reapplyThemeMode(ProviderContainer &scope);
// The preference "themecolor", the theme colour, and a rebuild.
void setThemeColor(ProviderContainer &scope, quint32 argb);
// The preference "useRandomThemeColor"; the colour itself is drawn at the next start.
void setRandomThemeColor(ProviderContainer &scope, bool on);

// The connection chip's text: "Online" or "Offline" (Persian words in the Persian edition).
QString connectionStatusText(bool reachable);

// "Ver: " with the application's version (the build's when the application names none) and,
// in parentheses, its build number (the last part of the version).
QString appVersionLine();

// 40 logical pixels on the right, none elsewhere, around the action rows of forms.
QMargins sharedEndPadding();

} // namespace kv
