#include "models/api_result.h"

#include "models/connection_state.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

ConnectionState &connectionState()
{
    static ConnectionState state;
    return state;
}

QString OperationException::describe() const
{
    QStringList parts;
    for (const GraphQLError &e : graphqlErrors)
        parts << e.message;
    if (linkException)
        parts << u"link: "_s + linkException->message;
    return u"OperationException("_s + parts.join(u"; "_s) + u')';
}

namespace detail {
void applyResultEffect(const std::optional<OperationException> &exception,
                       const std::optional<QString> &errorText)
{
    if (exception && exception->isSocketFailure()) {
        logError(exception->describe());
        connectionState().offlineFlag.setValue(true);
    }
    if (errorText)
        logError(*errorText);
}
} // namespace detail

} // namespace kv
