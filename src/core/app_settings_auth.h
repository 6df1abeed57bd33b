#pragma once

#include <QString>
#include <memory>

namespace kv {

class PreferencesStore;

// The session's token and the Jalali flag. The token is kept in memory only and never
// written to the preferences: a file in clear is no place for a bearer token. Whoever keeps
// it across runs hands it to the credential store.
class AuthPreferences
{
public:
    // Removes a token that an older version left in the preferences.
    explicit AuthPreferences(std::shared_ptr<PreferencesStore> store);
    // The key under which older versions kept the token.
    static QString legacyTokenKey();

    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }
    void clearToken() { m_token.clear(); }

    // The preference "jalali", false when unset.
    bool jalali() const;
    bool setJalali(bool on);

private:
    std::shared_ptr<PreferencesStore> m_store;
    QString m_token;
};

// The process-wide wrapper, kept from start-up on; null before storeAuthPreferences.
void storeAuthPreferences(std::shared_ptr<PreferencesStore> store);
AuthPreferences *authPreferences();

} // namespace kv
