/*
 * Runs GraphQL operations over one web socket, in either graphql-transport-ws or the older
 * graphql-ws protocol. An operation is entered in m_active under its id and sent once the server
 * has acknowledged connection_init; incoming messages find it again by that id. Entries survive a
 * lost connection, so each acknowledgement sends all of them anew. Two timers drive the rest: one
 * watches for silence on the socket, the other delays the next attempt to connect.
 */
#include "platform/graphql/web_socket_link.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

GraphQLResponse responseFromPayload(const QJsonObject &payload)
{
    GraphQLResponse response;
    const QJsonValue data = payload.value(u"data"_s);
    if (data.isObject())
        response.data = data.toObject();
    // Data and errors are read independently, so a partial answer keeps both. A missing or empty
    // error list leaves the exception unset.
    const QJsonArray errors = payload.value(u"errors"_s).toArray();
    if (!errors.isEmpty())
        response.exception = OperationException {graphQLErrorsFromJson(errors), std::nullopt};
    return response;
}

GraphQLResponse errorResponse(const QJsonValue &payload)
{
    // graphql-transport-ws sends a list of errors; the older protocol one error object.
    QJsonArray errors = payload.isArray() ? payload.toArray() : QJsonArray {payload};
    GraphQLResponse response;
    response.exception = OperationException {graphQLErrorsFromJson(errors), std::nullopt};
    return response;
}

} // namespace

// ---- GraphQLSubscription ----

GraphQLSubscription::GraphQLSubscription(WebSocketLink *link, QString id, GraphQLRequest request,
                                         QObject *owner)
    : QObject(owner)
    , m_link(link)
    , m_id(std::move(id))
    , m_request(std::move(request))
{
}

GraphQLSubscription::~GraphQLSubscription()
{
    // A finished operation has already left m_active, and m_link is null when the link was
    // destroyed first.
    if (!m_finished && m_link)
        m_link->stop(this);
}

void GraphQLSubscription::cancel()
{
    if (m_finished)
        return;
    if (m_link)
        m_link->stop(this);
    finish();
}

void GraphQLSubscription::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a handler that calls cancel() does not complete the operation a
    // second time.
    m_finished = true;
    Q_EMIT completed();
}

// ---- WebSocketLink ----

WebSocketLink::WebSocketLink(WebSocketLinkOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &WebSocketLink::open);
    m_inactivityTimer.setSingleShot(true);
    connect(&m_inactivityTimer, &QTimer::timeout, this, [this] {
        if (legacy()) {
            // No keep-alive for too long: the connection is dead; drop it and connect again.
            if (m_socket)
                m_socket->abort();
            return;
        }
        sendJson({{u"type"_s, u"ping"_s}});
        m_inactivityTimer.start(m_options.inactivityTimeout);
    });
}

WebSocketLink::~WebSocketLink()
{
    m_closing = true;
    // Subscriptions belong to their owners and may outlive the link, so they are detached here.
    // They get no completed signal from this.
    for (GraphQLSubscription *subscription : std::as_const(m_active))
        subscription->m_link = nullptr;
    m_active.clear();
    if (m_socket) {
        // Disconnected before the abort, so that the resulting state change does not reach
        // onDisconnected() and plan a reconnect for a link that is going away.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool WebSocketLink::legacy() const
{
    return m_options.subProtocol == u"graphql-ws"_s;
}

GraphQLSubscription *WebSocketLink::subscribe(GraphQLRequest request, QObject *owner)
{
    const QString id = QString::number(++m_nextId);
    auto *subscription = new GraphQLSubscription(this, id, std::move(request), owner);
    m_active.insert(id, subscription);
    // A new operation lifts an earlier close(), so reconnecting is allowed again.
    m_closing = false;
    // While the socket is connecting or shaking hands, the entry in m_active is enough:
    // connection_ack sends it. A running reconnect timer is left alone, so new operations do not
    // cut the delay short.
    if (m_state == SocketState::Connected)
        sendSubscribe(subscription);
    else if (m_state == SocketState::NotConnected && !m_reconnectTimer.isActive())
        open();
    return subscription;
}

QCoro::Task<GraphQLResponse> WebSocketLink::execute(GraphQLRequest request)
{
    // With no owner the coroutine holds the subscription itself. Leaving on a timeout destroys it
    // unfinished, and its destructor then stops the operation on the server.
    std::unique_ptr<GraphQLSubscription> subscription(subscribe(std::move(request), nullptr));
    auto last = std::make_shared<std::optional<GraphQLResponse>>();
    connect(subscription.get(), &GraphQLSubscription::next, subscription.get(),
            [last](const GraphQLResponse &response) { *last = response; });
    // The wait is for completed, not for the first event, so a later event replaces an earlier one
    // in `last`. Connecting and the handshake count against queryTimeout as well.
    auto waiting
        = qCoro(subscription.get(), &GraphQLSubscription::completed, m_options.queryTimeout);
    const auto done = co_await waiting;
    GraphQLResponse response;
    // The result is empty when the time ran out before completed was emitted.
    if (!done) {
        response.exception = OperationException {
            {},
            LinkException {
                LinkException::Kind::Timeout, u"no answer over the socket in time"_s, 0, {}}};
    } else if (*last) {
        response = **last;
    } else {
        response.exception
            = OperationException {{},
                                  LinkException {LinkException::Kind::ServerResponse,
                                                 u"the operation ended without an answer"_s,
                                                 0,
                                                 {}}};
    }
    co_return response;
}

void WebSocketLink::open()
{
    // The socket and its handlers are made once and reused for every later connection.
    if (!m_socket) {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_socket, &QWebSocket::stateChanged, this,
                [this](QAbstractSocket::SocketState state) {
                    if (state == QAbstractSocket::ConnectedState)
                        onConnected();
                    else if (state == QAbstractSocket::UnconnectedState)
                        onDisconnected();
                    else if (state == QAbstractSocket::ConnectingState
                             || state == QAbstractSocket::HostLookupState)
                        setState(SocketState::Connecting);
                });
        connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketLink::onMessage);
        m_socket->setMaxAllowedIncomingMessageSize(quint64(m_options.maxMessageBytes));
        m_socket->setMaxAllowedIncomingFrameSize(quint64(m_options.maxMessageBytes));
    }
    QNetworkRequest request(m_options.url);
    for (const auto &[name, value] : std::as_const(m_options.headers))
        request.setRawHeader(name, value);
    QWebSocketHandshakeOptions handshake;
    handshake.setSubprotocols({m_options.subProtocol});
    m_opened = true;
    m_socket->open(request, handshake);
}

void WebSocketLink::close()
{
    // Keeps onDisconnected() from planning a new attempt, while stopping the timer cancels one
    // already planned. Active operations stay in m_active and are sent again if the link is
    // reopened.
    m_closing = true;
    m_reconnectTimer.stop();
    if (m_socket)
        m_socket->close();
}

void WebSocketLink::setState(SocketState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void WebSocketLink::onConnected()
{
    // Not Connected yet: operations must wait for connection_ack, and until then subscribe() only
    // records them.
    setState(SocketState::Handshake);
    const QJsonObject payload
        = m_options.connectionPayload ? m_options.connectionPayload() : QJsonObject();
    sendJson({{u"type"_s, u"connection_init"_s}, {u"payload"_s, payload}});
    // This also covers the wait for the acknowledgement: a graphql-ws server that stays silent is
    // dropped after the timeout.
    m_inactivityTimer.start(m_options.inactivityTimeout);
}

void WebSocketLink::onDisconnected()
{
    m_inactivityTimer.stop();
    setState(SocketState::NotConnected);
    if (m_options.reconnect && !m_closing && !m_reconnectTimer.isActive()) {
        // With the defaults of 5 s and 300 s, a plain loss waits 5 s, one refusal 10 s and three
        // refusals 40 s. Six give 320 s, where the doubling stops and the bound below cuts it to
        // 300 s.
        std::chrono::milliseconds delay = m_options.reconnectDelay;
        for (int i = 0; i < m_refusals && delay < m_options.maxReconnectDelay; ++i)
            delay *= 2;
        // The inner max() matters when reconnectDelay is set above maxReconnectDelay: the base
        // delay is then kept, not shortened.
        m_reconnectTimer.start(
            std::min(delay, std::max(m_options.reconnectDelay, m_options.maxReconnectDelay)));
    }
}

void WebSocketLink::onMessage(const QString &text)
{
    // In graphql-transport-ws any message shows the connection is alive; graphql-ws restarts the
    // timer only on "connection_ack" and "ka".
    if (!legacy())
        m_inactivityTimer.start(m_options.inactivityTimeout);
    // Text that is not a JSON object gives an empty message, whose empty type matches no branch
    // below.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(u"type"_s).toString();
    const QString id = message.value(u"id"_s).toString();
    // Null for an unknown id, such as that of an event still on its way when the operation was
    // stopped.
    GraphQLSubscription *subscription = m_active.value(id);

    if (type == u"connection_ack"_s) {
        m_refusals = 0;
        setState(SocketState::Connected);
        if (legacy())
            m_inactivityTimer.start(m_options.inactivityTimeout);
        // Serves both operations that waited for the handshake and those left from a lost
        // connection; they keep their ids.
        const auto active = m_active.values();
        for (GraphQLSubscription *s : active)
            sendSubscribe(s);
    } else if (type == u"ping"_s) {
        sendJson({{u"type"_s, u"pong"_s}});
    } else if (type == u"ka"_s) {
        m_inactivityTimer.start(m_options.inactivityTimeout);
    } else if (type == u"next"_s || type == u"data"_s) {
        if (subscription)
            Q_EMIT subscription->next(responseFromPayload(message.value(u"payload"_s).toObject()));
    } else if (type == u"error"_s) {
        if (subscription) {
            // Removed before the signals, so a handler that cancels the operation sends no stop
            // for something the server has already ended.
            m_active.remove(id);
            Q_EMIT subscription->next(errorResponse(message.value(u"payload"_s)));
            subscription->finish();
        }
    } else if (type == u"complete"_s) {
        if (subscription) {
            m_active.remove(id);
            subscription->finish();
        }
    } else if (type == u"connection_error"_s) {
        // Every refusal counts towards the reconnect delay, but only the first of a run is
        // reported.
        if (++m_refusals == 1) {
            const QJsonValue payload = message.value(u"payload"_s);
            QString reason = payload.isString() ? payload.toString()
                                                : payload.toObject().value(u"message"_s).toString();
            if (reason.isEmpty())
                reason = u"the server refused the connection"_s;
            Q_EMIT connectionRefused(reason);
        }
        // The abort leads to onDisconnected(), which plans the next attempt with the count raised
        // above.
        if (m_socket)
            m_socket->abort();
    }
}

void WebSocketLink::sendJson(const QJsonObject &message)
{
    // Without a connection the message is dropped, not queued. Operations are not lost by this, as
    // they stay in m_active until the next acknowledgement.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WebSocketLink::sendSubscribe(GraphQLSubscription *subscription)
{
    QJsonObject payload {{u"query"_s, subscription->m_request.query},
                         {u"variables"_s, subscription->m_request.variables}};
    if (!subscription->m_request.operationName.isEmpty())
        payload.insert(u"operationName"_s, subscription->m_request.operationName);
    sendJson({{u"id"_s, subscription->id()},
              {u"type"_s, legacy() ? u"start"_s : u"subscribe"_s},
              {u"payload"_s, payload}});
}

void WebSocketLink::stop(GraphQLSubscription *subscription)
{
    // remove() finds nothing for an operation already ended or stopped, so no second stop goes
    // out. Before Connected, removal alone is enough, because the operation has not been sent on
    // this connection.
    if (m_active.remove(subscription->id()) && m_state == SocketState::Connected)
        sendJson(
            {{u"id"_s, subscription->id()}, {u"type"_s, legacy() ? u"stop"_s : u"complete"_s}});
}

} // namespace kv
