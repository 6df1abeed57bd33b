/*
 * Removes the document behind a journal line, publishes the outcome on an object shared by the
 * process, then answers the caller with that same outcome.
 */
#include "features/home/history_actions.h"

namespace kv {

TransActionResults &TransActionResults::instance()
{
    static TransActionResults results;
    return results;
}

QCoro::Task<ApiResult<Trans>> deleteTransDocument(ProviderContainer &scope, Trans line,
                                                  SourceType tag)
{
    const ApiResult<Trans> published = co_await removeLineDocument(scope, std::move(line), tag);
    TransActionResults::instance().publish(published);
    co_return published;
}

} // namespace kv
