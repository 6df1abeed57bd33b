#pragma once

// Chats and their messages: server calls in every work mode (chat has no local store), and
// the live feeds of new chats and new messages over the main client's web socket.

#include "core/list_query_args.h"
#include "models/api_result.h"
#include "models/chat.h"
#include "models/field_filters.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>

namespace kv {

class GraphQLClient;
class GraphQLSubscription;

class ChatRemoteSource
{
public:
    // The server's first page of up to 200 chats.
    QCoro::Task<ApiResult<QList<Chat>>> list() const;
    // One page of the chat list; an answer without a list is a failure.
    QCoro::Task<ApiResult<QList<Chat>>> list(ListQueryArgs page) const;
    QCoro::Task<ApiResult<Chat>> get(qint64 id) const;
    // The chat is made with its own title.
    QCoro::Task<ApiResult<Chat>> create(Chat chat) const;
    // Its title, type and status; only a member (or a manager) may change or remove a chat.
    QCoro::Task<ApiResult<Chat>> update(Chat chat) const;
    // The chat with its messages.
    QCoro::Task<ApiResult<Chat>> remove(qint64 id) const;
};

class ChatMessageRemoteSource
{
public:
    // Newest first; an answer without a list is a failure.
    QCoro::Task<ApiResult<QList<ChatMessage>>> list(ChatListFilter filter) const;
    // The server records the signed-in user as the sender.
    QCoro::Task<ApiResult<ChatMessage>> send(ChatMessage message) const;
    QCoro::Task<ApiResult<ChatMessage>> get(qint64 id) const;
};

// New chats (ChatAdded) for as long as the feed lives. Events with errors or without a chat
// are ignored.
class ChatAddedFeed : public QObject
{
    Q_OBJECT

public:
    // Over the given client's socket; the main client's when none is given.
    explicit ChatAddedFeed(std::shared_ptr<GraphQLClient> client = {}, QObject *parent = nullptr);
    ~ChatAddedFeed() override;

Q_SIGNALS:
    void chatAdded(const kv::Chat &chat);
    // After each event: its error text, empty for a good one.
    void statusChanged(const QString &error);

private:
    std::shared_ptr<GraphQLClient> m_client;
    QPointer<GraphQLSubscription> m_subscription;
};

// New messages (ChatMessageAdded) of the chats the user belongs to, for as long as the feed
// lives. The server may deliver a message of any chat: one of a chat that is not among the
// user's chats is dropped, as are events with errors or without a message.
class ChatMessageFeed : public QObject
{
    Q_OBJECT

public:
    explicit ChatMessageFeed(std::shared_ptr<GraphQLClient> client = {},
                             QObject *parent = nullptr);
    ~ChatMessageFeed() override;

    // The user's chats, as the chat list loaded them.
    void setChats(const QList<Chat> &chats);
    // A chat the user made or joined since.
    void addChat(qint64 chatId) { m_chats.insert(chatId); }
    bool belongs(qint64 chatId) const { return m_chats.contains(chatId); }

Q_SIGNALS:
    void messageReceived(const kv::ChatMessage &message);
    // After each event: its error text, empty for a good one.
    void statusChanged(const QString &error);

private:
    QSet<qint64> m_chats;
    std::shared_ptr<GraphQLClient> m_client;
    QPointer<GraphQLSubscription> m_subscription;
};

} // namespace kv
