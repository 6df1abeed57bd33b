/*
 * Bounds a network reply in time and size, and prepares file names for multipart headers. The
 * waiting coroutine and its signal handlers share one outcome: the first limit to be passed
 * records its reason there and aborts the reply, which ends the wait.
 */
#include "platform/graphql/reply_limits.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

void restrictRedirectsToOrigin(QNetworkAccessManager *network)
{
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QCoro::Task<ReplyEnd> awaitReply(QNetworkReply *reply, ReplyLimits limits)
{
    auto end = std::make_shared<ReplyEnd>(ReplyEnd::Finished);
    auto stop = [reply, end](ReplyEnd why) {
        // The first reason stands, and a reply that finished by itself keeps Finished.
        if (*end != ReplyEnd::Finished || reply->isFinished())
            return;
        *end = why;
        // The reason is stored before this call, since abort() emits finished and can resume the
        // waiting coroutine at once.
        reply->abort();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [stop] { stop(ReplyEnd::TimedOut); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, limits] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            stop(ReplyEnd::TooLarge);
    });
    // Received bytes are counted too, because an answer may come without a Content-Length. Exactly
    // maxBytes still passes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [stop, limits](qint64 received, qint64) {
                         if (received > limits.maxBytes)
                             stop(ReplyEnd::TooLarge);
                     });
    if (!reply->isFinished()) {
        deadline.start(limits.deadline);
        auto awaitable = qCoro(reply);
        // Named: g++ 12 mishandles temporaries inside a co_await expression.
        QCoro::Task<bool> finished = awaitable.waitForFinished();
        co_await finished;
    }
    co_return *end;
}

QString multipartFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A quote becomes %22. A line feed is 10, "A" in hexadecimal, and the padding makes it
        // %0A.
        if (u < 0x20 || u == 0x7F || u == u'"' || u == u'\\' || u == u'%')
            out += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

} // namespace kv
