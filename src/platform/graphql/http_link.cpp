#include "platform/graphql/http_link.h"

#include "platform/worker_threads.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThreadPool>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

LinkException linkFailure(LinkException::Kind kind, QString message, int status = 0,
                          QJsonObject body = {})
{
    return LinkException {kind, std::move(message), status, std::move(body)};
}

// A request body that can be read once. When the connection closes before the answer, Qt
// sends the request again on its own; for a mutation the server may already have carried
// out, that would carry it out twice. With this body the second send fails instead, and the
// caller's own retry (which carries what makes it safe) decides.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_data.size() - m_read + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_data.size()) - m_read);
        std::memcpy(out, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

GraphQLResponse failed(LinkException link)
{
    GraphQLResponse response;
    response.exception = OperationException {{}, std::move(link)};
    return response;
}

// Errors that mean the server was never reached or the connection broke under us.
bool isSocketError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// Errors of the transport (below 100 in Qt's numbering), as opposed to HTTP statuses.
bool isConnectionError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

void setAtPath(QJsonObject &root, const QStringList &path, const QJsonValue &value)
{
    if (path.isEmpty())
        return;
    if (path.size() == 1) {
        root.insert(path.first(), value);
        return;
    }
    QJsonObject child = root.value(path.first()).toObject();
    setAtPath(child, path.mid(1), value);
    root.insert(path.first(), child);
}

QJsonObject operationJson(const GraphQLRequest &request)
{
    QJsonObject body {{u"query"_s, request.query}, {u"variables"_s, request.variables}};
    if (!request.operationName.isEmpty())
        body.insert(u"operationName"_s, request.operationName);
    return body;
}

} // namespace

GraphQLResponse decodeGraphQLAnswer(int httpStatus, const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject object = document.object();
    if (httpStatus >= 300) {
        return failed(linkFailure(LinkException::Kind::ServerResponse,
                                  u"HTTP status "_s + QString::number(httpStatus), httpStatus,
                                  object));
    }
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failed(
            linkFailure(LinkException::Kind::Parse, u"the answer is not JSON"_s, httpStatus));

    const QJsonValue errors = object.value(u"errors"_s);
    const QJsonValue data = object.value(u"data"_s);
    GraphQLResponse response;
    if (data.isObject())
        response.data = data.toObject();
    if (errors.isArray() && !errors.toArray().isEmpty()) {
        response.exception = OperationException {graphQLErrorsFromJson(errors), std::nullopt};
    } else if (!data.isObject()) {
        response.exception = OperationException {
            {},
            linkFailure(LinkException::Kind::ServerResponse,
                        u"the answer holds neither data nor errors"_s, httpStatus, object)};
    }
    return response;
}

HttpLink::HttpLink(QNetworkAccessManager *network, HttpLinkOptions options)
    : m_network(network)
    , m_options(std::move(options))
{
}

QCoro::Task<GraphQLResponse> HttpLink::execute(GraphQLRequest request) const
{
    QNetworkRequest http(m_options.endpoint);
    http.setRawHeader("Accept", "application/json");
    if (m_options.authorization)
        http.setRawHeader("Authorization", m_options.authorization().toUtf8());

    QNetworkReply *raw = nullptr;
    if (request.files.isEmpty()) {
        http.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        QByteArray body = QJsonDocument(operationJson(request)).toJson(QJsonDocument::Compact);
        if (request.query.trimmed().startsWith(u"mutation")) {
            http.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            http.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            auto *once = new OneShotBody(std::move(body));
            raw = m_network->post(http, once);
            once->setParent(raw);
        } else {
            raw = m_network->post(http, body);
        }
    } else {
        // The GraphQL multipart request: the operation with null in each file's place, the map
        // from form fields to those places, then the files.
        QJsonObject operations = operationJson(request);
        QJsonObject map;
        for (const UploadFile &file : request.files) {
            setAtPath(operations, file.variablePath.split(u'.'), QJsonValue::Null);
            QJsonArray paths = map.value(file.formField).toArray();
            paths.append(file.variablePath);
            map.insert(file.formField, paths);
        }
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart operationsPart;
        operationsPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                                 u"form-data; name=\"operations\""_s);
        operationsPart.setBody(QJsonDocument(operations).toJson(QJsonDocument::Compact));
        multi->append(operationsPart);
        QHttpPart mapPart;
        mapPart.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"map\""_s);
        mapPart.setBody(QJsonDocument(map).toJson(QJsonDocument::Compact));
        multi->append(mapPart);
        for (const UploadFile &file : request.files) {
            QHttpPart part;
            part.setHeader(
                QNetworkRequest::ContentDispositionHeader,
                u"form-data; name=\"%1\"; filename=\"%2\""_s.arg(multipartFileName(file.formField),
                                                                 multipartFileName(file.fileName)));
            part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
            part.setBody(file.content);
            multi->append(part);
        }
        raw = m_network->post(http, multi);
        multi->setParent(raw);
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });
    auto sent = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(),
                     [sent] { *sent = true; });
    QCoro::Task<ReplyEnd> finished
        = awaitReply(reply.get(), {m_options.timeout, m_options.maxAnswerBytes});
    const ReplyEnd end = co_await finished;

    // The request never left within the deadline: no connection could be made, as when the
    // line is down and nothing answers at all. The server cannot have acted on it.
    if (end == ReplyEnd::TimedOut && !*sent)
        co_return failed(linkFailure(
            LinkException::Kind::Socket,
            u"no connection to the server within %1 ms"_s.arg(m_options.timeout.count())));
    if (end == ReplyEnd::TimedOut)
        co_return failed(linkFailure(
            LinkException::Kind::Timeout,
            u"timed out: no whole answer within %1 ms"_s.arg(m_options.timeout.count())));
    if (end == ReplyEnd::TooLarge)
        co_return failed(
            linkFailure(LinkException::Kind::TooLarge,
                        u"the answer is larger than %1 bytes"_s.arg(m_options.maxAnswerBytes)));
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A failure of the connection itself counts even when headers had arrived: an answer cut
    // short is no answer.
    if (error != QNetworkReply::NoError && (status == 0 || isConnectionError(error))) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            co_return failed(linkFailure(LinkException::Kind::Timeout, reply->errorString()));
        if (error == QNetworkReply::InsecureRedirectError)
            co_return failed(linkFailure(LinkException::Kind::Other,
                                         u"the server redirected the request to another origin"_s,
                                         status));
        // Qt's second send of a mutation after the connection closed under it, refused by its
        // one-shot body: the connection broke, as much as when nothing was sent again.
        const bool brokeBeforeResend = error == QNetworkReply::ContentReSendError && status == 0;
        co_return failed(linkFailure(isSocketError(error) || brokeBeforeResend
                                         ? LinkException::Kind::Socket
                                         : LinkException::Kind::Other,
                                     reply->errorString()));
    }
    QByteArray body = reply->readAll();
    if (body.size() < decodeAwayFrom)
        co_return decodeGraphQLAnswer(status, body);
    // A page of a thousand products is a megabyte or more of JSON: parsed on the interface
    // thread it held the cashier's keys 10 to 20 ms a page all through a first fill.
    auto promise = std::make_shared<QPromise<GraphQLResponse>>();
    QFuture<GraphQLResponse> decoded = promise->future();
    promise->start();
    workerThreads().start([promise, status, body = std::move(body)] {
        promise->addResult(decodeGraphQLAnswer(status, body));
        promise->finish();
    });
    GraphQLResponse response = co_await decoded;
    co_return response;
}

} // namespace kv
