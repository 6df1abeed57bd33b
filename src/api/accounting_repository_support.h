#pragma once

// The repository rule as the accounting repositories use it, until the shared rule of all
// repositories takes its place: which road a call takes, when a server answer is copied to
// the local store, the queue of documents, and the refusal without a connection.

#include "models/api_result.h"

#include <QString>

namespace kv {

// The work mode is Offline.
bool inOfflineMode();
// The server can be reached and the work mode is not Offline: the call goes to the server.
bool usesServer();
// Server answers are copied to the local store: the synchronisation state is ONLINE and the
// work mode is not Online.
bool mirrorsAnswers();
// The preference that sends documents to the local store first, also while connected.
bool queueMode();
// Starts the synchronisation of what the queue stored.
void flipSyncTrigger();
// A record made here and not yet on the server (Added, or under a local id): its update and
// removal stay in the local store even while connected, so a local id never reaches the
// server.
bool isLocalOnly(qint64 id, SyncFlag flag = SyncFlag::NON);
// The localised "check Internet connection !".
QString connectionMessage();

template<typename T> ApiResult<T> connectionRefusal()
{
    return ApiResultFailure<T>(connectionMessage());
}

// A result with neither server errors nor a failure text.
template<typename T> bool isCleanAnswer(const ApiResult<T> &result)
{
    return !result.exception() && !result.errorText();
}

// A local store's result, or a failure for a list the server answered without one.
template<typename T> ApiResult<QList<T>> listOrError(const ApiResult<QList<T>> &result)
{
    if (isCleanAnswer(result) && result.data())
        return result;
    if (!isCleanAnswer(result))
        return result;
    return ApiResultFailure<QList<T>>(QStringLiteral("the server answered without a list"));
}

} // namespace kv
