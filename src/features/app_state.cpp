/*
 * Holds the app's language and theme in providers and offers the functions that change them. A
 * theme change is written to the stored settings, then to settingValues(), and last to the
 * notifier, so that listeners already find the new value. Without a settings object the change
 * still applies, but is not stored. A language change follows the same idea, with the locale
 * published last. A few small shared texts and a padding complete it.
 */
#include "features/app_state.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "platform/log/logger.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace kv {

const StateProvider<QLocale> localeProvider(u"localeProvider"_s, [](Ref) {
    return localeOf(currentProfile().localeCode, currentProfile().countryCode);
});

// The starting choice is copied from settingValues(), so the stored settings must be in there
// before this object is built.
ThemeSettingsState::ThemeSettingsState()
    : Notifier<ThemeChoice>({settingValues().darkMode ? ThemeMode::dark : ThemeMode::light,
                             settingValues().themeColor, 0})
{
}

const NotifierProvider<ThemeSettingsState> themeSettingsProvider(u"ThemeSettingsState"_s);

QLocale localeOf(const QString &localeCode, const QString &countryCode)
{
    // "fa" with "IR" gives fa_IR; without a country the language code stands alone, with no
    // trailing underscore.
    return QLocale(countryCode.isEmpty() ? localeCode : localeCode + u'_' + countryCode);
}

bool switchLanguage(ProviderContainer &scope, const QLocale &locale)
{
    const QString code = canonicalLanguageCode(QLocale::languageToCode(locale.language()));
    const QString country = locale.territory() == QLocale::AnyTerritory
        ? QString()
        : QLocale::territoryToCode(locale.territory());
    // The profile and texts go first: the locale's listeners rebuild the pages at once.
    if (!selectLanguageProfile(code)) {
        // Neither the texts nor the locale provider has been touched at this point, so both stay
        // as they were.
        logError(u"No language profile for the locale %1"_s.arg(locale.name()));
        return false;
    }
    loadLocalizedTexts(code, country);
    scope.setState(localeProvider, locale);
    return true;
}

namespace {
std::shared_ptr<AppSettings> settingsOf(ProviderContainer &scope)
{
    return scope.read(appSettingsProvider);
}
} // namespace

void setDarkMode(ProviderContainer &scope, bool dark)
{
    if (auto settings = settingsOf(scope))
        settings->writeBool(u"darkMode"_s, dark);
    settingValues().darkMode = dark;
    scope.notifier(themeSettingsProvider)->update([dark](ThemeChoice &choice) {
        choice.mode = dark ? ThemeMode::dark : ThemeMode::light;
    });
}

void reapplyThemeMode(ProviderContainer &scope)
{
    // The same mode twice over comes back to where it was; the revision makes it a change.
    const bool dark = scope.read(themeSettingsProvider).mode == ThemeMode::dark;
    // In dark mode the first call stores false and the second true again, so stored and in-memory
    // values end where they began.
    setDarkMode(scope, !dark);
    setDarkMode(scope, dark);
    scope.notifier(themeSettingsProvider)->update([](ThemeChoice &choice) { ++choice.revision; });
}

void setThemeColor(ProviderContainer &scope, quint32 argb)
{
    if (auto settings = settingsOf(scope))
        settings->writeInt(u"themecolor"_s, qint64(argb));
    settingValues().themeColor = argb;
    scope.notifier(themeSettingsProvider)->update([argb](ThemeChoice &choice) {
        choice.color = argb;
    });
}

void setRandomThemeColor(ProviderContainer &scope, bool on)
{
    if (auto settings = settingsOf(scope))
        settings->writeBool(u"useRandomThemeColor"_s, on);
    settingValues().useRandomThemeColor = on;
    // The flag is not part of ThemeChoice, so listeners would not hear of it; reapplying the mode
    // raises the revision and wakes them. It must follow the assignment above.
    reapplyThemeMode(scope);
}

QString connectionStatusText(bool reachable)
{
    return reachable ? Tr {u"Online"_s, u"آنلاین"_s, u"Online"_s}.str()
                     : Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s}.str();
}

QString appVersionLine()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(KV_VERSION);
    if (version.isEmpty())
        return u"Ver: "_s;
    // The part after the last dot is repeated in brackets: 1.4.27 gives "Ver: 1.4.27 (27)". A
    // version without dots is repeated whole.
    return u"Ver: "_s + version + u" ("_s + version.section(u'.', -1) + u')';
}

QMargins sharedEndPadding()
{
    return QMargins(0, 0, 40, 0);
}

} // namespace kv
