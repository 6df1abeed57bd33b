#pragma once

// What the chat screen holds and does, without a widget: the conversations and the messages of
// the open one, page by page; the sending of texts and product cards, each shown as pending
// until the server's copy replaces it, or as failed with a retry; what arrives live; and the
// start that opens (or, when there is none, creates) a user's own conversation.

#include "api/chat_repository.h"
#include "models/chat.h"
#include "models/enums.h"
#include "platform/state/providers.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>

namespace kv {

enum class ChatSendStatus { sent, pending, failed };

struct ChatItem
{
    ChatMessage message;
    ChatSendStatus status = ChatSendStatus::sent;
    qint64 localKey = 0; // a message of this screen not yet answered (0: from the server)
    quint64 added = 0; // when it came onto the list, sent or live
};

// A paged list: the items, the next page key (none at the end) and the last failure.
template<typename T> struct ChatPaged
{
    QList<T> items;
    std::optional<int> nextKey;
    QString error;
    bool loaded = false;
};

// The body of a product card: its name, and the product's id and name, all that a reader
// takes from it (its prices and costs stay with the sender).
QJsonObject productCardBody(const Product &product);

// The notice a message of a conversation that is not open gives: "message: " and its chat.
struct ChatNotice
{
    QString title;
    QString body;
};
ChatNotice chatMessageNotice(const ChatMessage &message);

class ChatState : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 20;
    static constexpr qint64 broadcastChatId = 1;

    // The state of one screen in the scope: the open conversation is the scope's chatProvider,
    // the result of a conversation made or loaded its chatEditProvider.
    explicit ChatState(ProviderContainer &scope, QObject *parent = nullptr);
    ~ChatState() override;

    const ChatPaged<Chat> &chats() const { return m_chats; }
    const ChatPaged<ChatItem> &messages() const { return m_messages; }
    Chat openChat() const;
    bool isManager() const;
    // Whether the user may write in the open conversation: only managers in the broadcast one.
    bool canWrite() const;
    // The error text of the latest event of each live feed; empty while they go well.
    QString chatFeedError() const { return m_chatFeedError; }
    QString messageFeedError() const { return m_messageFeedError; }
    // Whether product cards show the purchase price.
    bool showsCost() const;
    qint64 userId() const;

    // Page 1 replaces the list; later pages append.
    QCoro::Task<void> loadChatsPage(int pageKey);
    QCoro::Task<void> loadMessagesPage(int pageKey);
    QCoro::Task<void> openConversation(Chat chat);

    // A blank text sends nothing.
    QCoro::Task<void> sendText(QString text);
    QCoro::Task<void> sendProduct(Product product);
    QCoro::Task<void> retry(qint64 localKey);

    // The live feeds, for as long as the screen shows; the user's conversations are known to
    // the message feed page after page.
    void startLive();
    bool isLive() const { return m_messageFeed != nullptr; }
    ChatMessageFeed *messageFeed() const { return m_messageFeed.get(); }
    // What the feeds hand on.
    QCoro::Task<void> messageArrived(ChatMessage message);
    QCoro::Task<void> chatArrived(Chat chat);

    // The step 5 seconds after the screen opens: a user who is neither ADMIN nor MANAGER gets
    // his own conversation: the first of the list (other than the broadcast one), else a new one
    // titled with his name. Its result goes to chatEditProvider.
    QCoro::Task<void> startOwnChat();

Q_SIGNALS:
    void chatsChanged();
    void messagesChanged();
    void openChatChanged();
    // The result of a conversation made or loaded by the start step.
    void chatResult(const kv::ApiResult<kv::Chat> &result);
    void liveStatusChanged();

private:
    QCoro::Task<void> send(qint64 localKey);
    QCoro::Task<void> loadMembership();
    void insertChat(const Chat &chat);
    qsizetype indexOfLocal(qint64 localKey) const;

    ProviderContainer &m_scope;
    ChatPaged<Chat> m_chats;
    ChatPaged<ChatItem> m_messages;
    qint64 m_nextLocal = 0;
    quint64 m_messageLoad = 0;
    quint64 m_added = 0;
    std::unique_ptr<ChatAddedFeed> m_chatFeed;
    std::unique_ptr<ChatMessageFeed> m_messageFeed;
    QString m_chatFeedError;
    QString m_messageFeedError;
};

} // namespace kv
