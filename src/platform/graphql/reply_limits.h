#pragma once

#include <QCoroTask>
#include <QtGlobal>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace kv {

// Every manager that carries credentials: a redirect is followed only within its origin
// (scheme, host and port), so neither the bearer token nor a request body ever reaches
// another host. A redirect elsewhere ends the reply with InsecureRedirectError.
void restrictRedirectsToOrigin(QNetworkAccessManager *network);

struct ReplyLimits
{
    // For the whole request, from sending to the last byte, however slowly bytes arrive.
    std::chrono::milliseconds deadline {40000};
    qint64 maxBytes = 32 * 1024 * 1024; // of the answer's body
};

enum class ReplyEnd { Finished, TimedOut, TooLarge };

// Waits for the reply, aborting it at the deadline or as soon as its answer (announced or
// received) passes the bound.
QCoro::Task<ReplyEnd> awaitReply(QNetworkReply *reply, ReplyLimits limits);

// The multipart file name as RFC 7578 wants it inside a quoted parameter: CR, LF, '"', '\\',
// '%' and every other control character percent-encoded, so the name can never end the
// header or start another one.
QString multipartFileName(const QString &name);

} // namespace kv
