/*
 * Turns the credential store module's callback into a coroutine result, with a promise carrying
 * the reply to the waiting caller.
 */
#include "platform/keyring.h"

#include "platform/module_loader.h"

#include <QCoroFuture>
#include <QPromise>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

QCoro::Task<KeyringReply> keyringRequest(KeyringAction action, QString service, QString key,
                                         QString value)
{
    // Looked up once, at the first request. A failed lookup is kept too, so later requests also
    // answer Unreachable.
    static const auto start = reinterpret_cast<KvStartKeyringRequest>(
        moduleEntry("kv_keyring", "kvStartKeyringRequest"));
    if (!start)
        co_return KeyringReply {KeyringOutcome::Unreachable,
                                u"the credential store module could not be loaded"_s, {}};
    // Shared because std::function needs a copyable callable, and a QPromise can only be moved.
    auto promise = std::make_shared<QPromise<KeyringReply>>();
    QFuture<KeyringReply> answered = promise->future();
    promise->start();
    KeyringRequest request {action, std::move(service), std::move(key), std::move(value),
                            [promise](const KeyringReply &reply) {
                                promise->addResult(reply);
                                promise->finish();
                            }};
    start(&request);
    co_return co_await answered;
}

} // namespace kv
