/*
 * Keeps one process-wide object that holds the session token in memory and passes the Jalali flag
 * straight through to the preferences store, uncached.
 */
#include "core/app_settings_auth.h"

#include "platform/prefs/preferences_store.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
std::unique_ptr<AuthPreferences> &processAuthPreferences()
{
    // Created on the first call, so it doesn't depend on the initialisation order of other files'
    // statics.
    static std::unique_ptr<AuthPreferences> instance;
    return instance;
}
} // namespace

AuthPreferences::AuthPreferences(std::shared_ptr<PreferencesStore> store)
    : m_store(std::move(store))
{
    // An older version's token leaves the file before anything else is done.
    if (m_store->contains(legacyTokenKey())) {
        m_store->remove(legacyTokenKey());
        m_store->flush();
    }
}

QString AuthPreferences::legacyTokenKey()
{
    return u"CurrentToken"_s;
}

bool AuthPreferences::jalali() const
{
    return m_store->getBool(u"jalali"_s).value_or(false);
}

bool AuthPreferences::setJalali(bool on)
{
    return m_store->setBool(u"jalali"_s, on);
}

void storeAuthPreferences(std::shared_ptr<PreferencesStore> store)
{
    // A second call destroys the previous object: its in-memory token goes, and pointers from
    // authPreferences dangle.
    processAuthPreferences() = std::make_unique<AuthPreferences>(std::move(store));
}

AuthPreferences *authPreferences()
{
    return processAuthPreferences().get();
}

} // namespace kv
