/*
 * Resolves the server address and the work mode on each call, taking the first source that gives
 * an answer; an address slot that returns an empty text falls through like an unset one.
 */
#include "api/api_environment.h"

#include "core/app_settings.h"
#include "models/model_context.h"

using namespace Qt::StringLiterals;

namespace kv {

QString defaultServerAddress()
{
    return QStringLiteral(KV_DEFAULT_SERVER);
}

ApiEnvironment &apiEnvironment()
{
    static ApiEnvironment environment;
    return environment;
}

QString serverAddress()
{
    const auto &slot = apiEnvironment().serverAddress;
    QString address = slot ? slot() : QString();
    if (address.isEmpty())
        address = modelContext().serverAddress;
    if (address.isEmpty())
        address = settingValues().serverUrl;
    return address.isEmpty() ? defaultServerAddress() : address;
}

WorkMode currentWorkMode()
{
    const auto &slot = apiEnvironment().workMode;
    if (slot)
        return slot();
    const int index = settingValues().workMode;
    // A stored 3 or -1 is outside 0 to 2 and gives Online.
    return index >= 0 && index < 3 ? WorkMode(index) : WorkMode::Online;
}

} // namespace kv
