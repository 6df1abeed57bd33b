#pragma once

#include "platform/graphql/graphql_response.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>

class QWebSocket;

namespace kv {

class WebSocketLink;

enum class SocketState { Connecting, Handshake, Connected, NotConnected };

struct WebSocketLinkOptions
{
    QUrl url;
    // "graphql-transport-ws", or the older "graphql-ws" protocol of the session client.
    QString subProtocol = QStringLiteral("graphql-transport-ws");
    bool reconnect = true;
    // graphql-transport-ws: a ping after this long without traffic; graphql-ws: the connection
    // is closed when no keep-alive arrives for this long.
    std::chrono::milliseconds inactivityTimeout {30000};
    std::chrono::milliseconds queryTimeout {10000}; // queries and mutations sent over the socket
    std::chrono::milliseconds reconnectDelay {5000};
    // After the server refuses the connection ("connection_error") the delay doubles at each
    // refusal up to this.
    std::chrono::milliseconds maxReconnectDelay {300000};
    qint64 maxMessageBytes = 32 * 1024 * 1024; // larger messages close the connection
    // Built anew at each connection and sent in "connection_init".
    std::function<QJsonObject()> connectionPayload;
    QList<QPair<QByteArray, QByteArray>> headers; // of the upgrade request
};

// One operation running over the socket. Emits `next` for every event and `completed` once
// it is over; destroying it (or its owner) stops the operation on the server.
class GraphQLSubscription : public QObject
{
    Q_OBJECT

public:
    ~GraphQLSubscription() override;
    QString id() const { return m_id; }
    bool isFinished() const { return m_finished; }
    void cancel();

Q_SIGNALS:
    void next(const kv::GraphQLResponse &response);
    void completed();

private:
    friend class WebSocketLink;
    GraphQLSubscription(WebSocketLink *link, QString id, GraphQLRequest request, QObject *owner);
    void finish();

    QPointer<WebSocketLink> m_link;
    QString m_id;
    GraphQLRequest m_request;
    bool m_finished = false;
};

// A GraphQL client link over one web socket. Opens the socket at the first operation, keeps
// it open, and after a loss connects again after the reconnect delay and subscribes anew.
class WebSocketLink : public QObject
{
    Q_OBJECT

public:
    explicit WebSocketLink(WebSocketLinkOptions options, QObject *parent = nullptr);
    ~WebSocketLink() override;

    // A subscription whose lifetime is bound to `owner` (parented to it); with no owner the
    // caller deletes it.
    GraphQLSubscription *subscribe(GraphQLRequest request, QObject *owner);
    // A query or mutation over the socket: its last event, or a timeout after queryTimeout.
    QCoro::Task<GraphQLResponse> execute(GraphQLRequest request);

    SocketState state() const { return m_state; }
    bool wasOpened() const { return m_opened; }
    const WebSocketLinkOptions &options() const { return m_options; }
    void close();

Q_SIGNALS:
    void stateChanged(kv::SocketState state);
    // Once for a run of refusals: the server answered "connection_error" (its payload's text,
    // or a general one). Connecting again after success reports a new refusal again.
    void connectionRefused(const QString &reason);

private:
    friend class GraphQLSubscription;
    bool legacy() const;
    void open();
    void setState(SocketState state);
    void onConnected();
    void onDisconnected();
    void onMessage(const QString &text);
    void sendJson(const QJsonObject &message);
    void sendSubscribe(GraphQLSubscription *subscription);
    void stop(GraphQLSubscription *subscription);

    WebSocketLinkOptions m_options;
    QWebSocket *m_socket = nullptr;
    QTimer m_reconnectTimer;
    QTimer m_inactivityTimer;
    QHash<QString, GraphQLSubscription *> m_active;
    SocketState m_state = SocketState::NotConnected;
    bool m_opened = false;
    bool m_closing = false;
    int m_refusals = 0; // connection_error answers since the last acknowledged connection
    quint64 m_nextId = 0;
};

} // namespace kv
