#include "api/api_environment.h"

using namespace Qt::StringLiterals;

namespace kv {

QString defaultServerAddress() { return QStringLiteral(KV_DEFAULT_SERVER); }

ApiEnvironment &apiEnvironment()
{
    static ApiEnvironment environment;
    return environment;
}

QString serverAddress()
{
    const auto &slot = apiEnvironment().serverAddress;
    const QString address = slot ? slot() : QString();
    return address.isEmpty() ? defaultServerAddress() : address;
}

WorkMode currentWorkMode()
{
    const auto &slot = apiEnvironment().workMode;
    return slot ? slot() : WorkMode::Online;
}

} // namespace kv
