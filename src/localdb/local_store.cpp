#include "localdb/local_store.h"

#include "platform/log/logger.h"

namespace kv {

void logLocalStoreError(const QString &message)
{
    logError(message);
}

} // namespace kv
