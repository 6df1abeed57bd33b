/*
 * Small shared helpers that read yes/no texts, shorten enumeration names, build the GraphQL
 * address and pass on the session token.
 */
#include "core/shared_ops.h"

#include "core/app_settings.h"
#include "core/app_settings_auth.h"

using namespace Qt::StringLiterals;

namespace kv {

std::optional<bool> parseYesNo(QStringView text)
{
    const QString lower = text.toString().toLower();
    if (lower == u"yes"_s || lower == u"true"_s)
        return true;
    if (lower == u"no"_s || lower == u"false"_s)
        return false;
    return std::nullopt;
}

QString enumValueName(QStringView textForm)
{
    // Without a dot lastIndexOf gives -1, so mid starts at 0 and returns the whole text.
    const qsizetype dot = textForm.lastIndexOf(u'.');
    return textForm.mid(dot + 1).toString();
}

QString buildGraphqlEndpoint()
{
    return settingValues().serverUrl + u"/graphql"_s;
}

void saveAuthToken(AuthPreferences &preferences, const QString &token)
{
    preferences.setToken(token);
}

} // namespace kv
