/*
 * Holds the process-wide connection state and the side effects that run whenever an ApiResult is
 * built from its parts.
 */
#include "models/api_result.h"

#include "models/connection_state.h"
#include "platform/graphql/redaction.h"
#include "platform/log/logger.h"

namespace kv {

ConnectionState &connectionState()
{
    static ConnectionState state;
    return state;
}

namespace detail {
void applyResultEffect(const std::optional<OperationException> &exception,
                       const std::optional<QString> &errorText)
{
    if (exception && exception->isSocketFailure()) {
        logError(exception->describe());
        // The flag is only raised here; a later successful result does not lower it.
        connectionState().offlineFlag.setValue(true);
    }
    if (errorText && !errorText->isEmpty())
        logError(redactSecrets(*errorText));
}
} // namespace detail

} // namespace kv
