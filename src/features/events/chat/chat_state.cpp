/*
 * Merges three sources into one message list: pages fetched from the server, the user's own sends
 * and the live feed. m_messages has the newest at the front, so sends and arrivals are prepended
 * and older pages appended. The open conversation is no field here but the state of chatProvider,
 * which loads and sends read when they begin. m_added stamps what was sent or came live and
 * m_messageLoad numbers the loads, so a late page can be merged or dropped. Coroutines that use
 * members after a co_await first test a QPointer to this, since the screen may have closed
 * meanwhile.
 */
#include "features/events/chat/chat_state.h"

#include "api/catalogue_operations.h"
#include "api/change_notices.h"
#include "features/feature_pages.h"
#include "features/shared_providers.h"
#include "models/user.h"
#include "platform/notify/local_notifications.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

bool isProductType(ChatMessageType type)
{
    return type == ChatMessageType::PRODUCT || type == ChatMessageType::BROADCAST_PRODUCT;
}

} // namespace

// The name stands under "insert", the key sendText uses for an ordinary conversation, and under
// "ku", one of its two broadcast keys, so the same body serves either kind of card.
QJsonObject productCardBody(const Product &product)
{
    return {{u"ku"_s, product.name},
            {u"insert"_s, product.name},
            {u"Products"_s, QJsonArray {QJsonObject {{u"id"_s, product.id}, {u"name"_s, product.name}}}}};
}

// Text "hello" in chat 7 gives the title "message: 7" and the body "hello"; a message without a
// text gives an empty body.
ChatNotice chatMessageNotice(const ChatMessage &message)
{
    return {u"message: "_s + QString::number(message.chatId), message.text.value_or(QString())};
}

ChatState::ChatState(ProviderContainer &scope, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
{
}

ChatState::~ChatState() = default;

// Returns a copy, so a caller that suspends afterwards keeps the conversation it began with even
// when another is opened.
Chat ChatState::openChat() const
{
    return m_scope.notifier(chatProvider)->state();
}

bool ChatState::isManager() const
{
    return isManagerRole(currentUserAccess(m_scope).role);
}

bool ChatState::canWrite() const
{
    return openChat().id != broadcastChatId || isManager();
}

bool ChatState::showsCost() const
{
    return currentUserAccess(m_scope).holds(TransType::Flags, Act::Read, true);
}

qint64 ChatState::userId() const
{
    return currentUser().id;
}

QCoro::Task<void> ChatState::loadChatsPage(int pageKey)
{
    QPointer<ChatState> self(this);
    ListQueryArgs args(pageSize);
    args.page = pageKey;
    const ChatRemoteSource source = m_scope.read(chatRemoteSourceProvider);
    const ApiResult<QList<Chat>> result = co_await source.list(args);
    if (!self)
        co_return;
    // A failure keeps the conversations already listed but drops the next key, so there is no
    // further page to ask for until a load succeeds.
    if (!isSuccess(result) || !result.data()) {
        m_chats.error = result.errorText().value_or(u"Error"_s);
        m_chats.nextKey.reset();
        Q_EMIT chatsChanged();
        co_return;
    }
    const QList<Chat> &got = *result.data();
    // Cleared only now that page 1 is here, so a failed reload leaves the old list standing.
    if (pageKey == 1)
        m_chats.items.clear();
    // insertChat may have put a conversation at the front before its page was loaded; it is not
    // listed twice.
    for (const Chat &c : got)
        if (std::none_of(m_chats.items.begin(), m_chats.items.end(), [&c](const Chat &o) { return o.id == c.id; }))
            m_chats.items << c;
    // A short page counts as the last: 20 conversations on page 2 give the key 3, 19 give none.
    // When the total is a multiple of 20, one more page comes back empty and ends the list.
    m_chats.nextKey = got.size() < pageSize ? std::nullopt : std::optional<int>(pageKey + 1);
    m_chats.error.clear();
    m_chats.loaded = true;
    // Before startLive there is no feed to tell; startLive then registers what is listed by that
    // time.
    if (m_messageFeed)
        for (const Chat &c : got)
            m_messageFeed->addChat(c.id);
    Q_EMIT chatsChanged();
}

QCoro::Task<void> ChatState::loadMessagesPage(int pageKey)
{
    QPointer<ChatState> self(this);
    // Both are taken before the wait. The number shows afterwards whether a later load has begun,
    // in which case this answer is dropped; the mark separates items added before the request from
    // those added during it.
    const quint64 number = ++m_messageLoad;
    const quint64 mark = m_added;
    const qint64 chatId = openChat().id;
    ChatListFilter filter;
    filter.chatId = openChat().id;
    filter.page = pageKey;
    filter.take = pageSize;
    const ApiResult<QList<ChatMessage>> result = co_await ChatMessageRemoteSource().list(filter);
    // A conversation opened since has its own load.
    if (!self || number != m_messageLoad)
        co_return;
    if (!isSuccess(result) || !result.data()) {
        m_messages.error = result.errorText().value_or(u"Error"_s);
        m_messages.nextKey.reset();
        Q_EMIT messagesChanged();
        co_return;
    }
    const QList<ChatMessage> &got = *result.data();
    if (pageKey == 1) {
        // What was sent or arrived while the page was on its way stays above it, once.
        QList<ChatItem> kept;
        // With a mark of 4, a message stamped 5 stays unless the page contains it, and one stamped
        // 3 gives way to the page. Fetched items carry the stamp 0 and so are never kept. An item
        // with id 0 is not compared with the page.
        for (const ChatItem &it : m_messages.items) {
            const bool fetched = it.message.id != 0
                && std::any_of(got.begin(), got.end(), [&it](const ChatMessage &m) { return m.id == it.message.id; });
            if (it.added > mark && it.message.chatId == chatId && !fetched)
                kept << it;
        }
        m_messages.items = kept;
    }
    for (const ChatMessage &m : got)
        m_messages.items << ChatItem {m, ChatSendStatus::sent, 0};
    m_messages.nextKey = got.size() < pageSize ? std::nullopt : std::optional<int>(pageKey + 1);
    m_messages.error.clear();
    m_messages.loaded = true;
    Q_EMIT messagesChanged();
}

// The provider is set first because loadMessagesPage reads the open conversation from it.
// openChatChanged goes out before the load, so listeners need not wait for the server.
QCoro::Task<void> ChatState::openConversation(Chat chat)
{
    m_scope.notifier(chatProvider)->setState(chat);
    if (m_messageFeed)
        m_messageFeed->addChat(chat.id);
    Q_EMIT openChatChanged();
    co_await loadMessagesPage(1);
}

// Rows shift whenever a message is prepended, so a send holds its key and looks the row up when
// needed. Returns -1 when the item has gone. Keys start at 1; 0 is shared by the items from the
// server and must not be looked up.
qsizetype ChatState::indexOfLocal(qint64 localKey) const
{
    for (qsizetype i = 0; i < m_messages.items.size(); ++i)
        if (m_messages.items[i].localKey == localKey)
            return i;
    return -1;
}

QCoro::Task<void> ChatState::sendText(QString text)
{
    // Trimming serves the test only; the text itself goes out with its spaces.
    if (text.trimmed().isEmpty() || !canWrite())
        co_return;
    const Chat chat = openChat();
    const bool broadcast = chat.id == broadcastChatId;
    ChatMessage m = initChatMessage({.text = text,
                                     .chatId = chat.id,
                                     .body = broadcast ? QJsonObject {{u"ku"_s, text}, {u"en"_s, text}}
                                                       : QJsonObject {{u"insert"_s, text}},
                                     .senderId = userId(),
                                     .type = broadcast ? ChatMessageType::BROADCAST_MESSAGE
                                                       : ChatMessageType::MESSAGE});
    const qint64 key = ++m_nextLocal;
    // Listed before the request starts, so the message shows at once as pending; the stamp lets it
    // survive a page 1 that is already on its way.
    m_messages.items.prepend(ChatItem {m, ChatSendStatus::pending, key, ++m_added});
    Q_EMIT messagesChanged();
    co_await send(key);
}

QCoro::Task<void> ChatState::sendProduct(Product product)
{
    if (!canWrite())
        co_return;
    const Chat chat = openChat();
    const bool broadcast = chat.id == broadcastChatId;
    // The card carries the product's id and name; the full record stays on this screen only.
    ChatMessage m = initChatMessage({.text = u""_s,
                                     .chatId = broadcast ? broadcastChatId : chat.id,
                                     .body = productCardBody(product),
                                     .senderId = userId(),
                                     .type = broadcast ? ChatMessageType::BROADCAST_PRODUCT
                                                       : ChatMessageType::PRODUCT});
    m.product = product;
    const qint64 key = ++m_nextLocal;
    m_messages.items.prepend(ChatItem {m, ChatSendStatus::pending, key, ++m_added});
    Q_EMIT messagesChanged();
    co_await send(key);
}

QCoro::Task<void> ChatState::retry(qint64 localKey)
{
    const qsizetype i = indexOfLocal(localKey);
    // A second press finds the item pending and does nothing, so one failure is not sent twice.
    if (i < 0 || m_messages.items[i].status != ChatSendStatus::failed)
        co_return;
    m_messages.items[i].status = ChatSendStatus::pending;
    Q_EMIT messagesChanged();
    co_await send(localKey);
}

// Sends the item with this key and settles it: failed, replaced by the server's copy, or removed
// when its echo already stands in the list.
QCoro::Task<void> ChatState::send(qint64 localKey)
{
    QPointer<ChatState> self(this);
    qsizetype i = indexOfLocal(localKey);
    if (i < 0)
        co_return;
    ChatMessage out = m_messages.items[i].message;
    const std::optional<Product> full = out.product;
    out.product.reset(); // the body above goes as it is
    const ApiResult<ChatMessage> result = co_await ChatMessageRemoteSource().send(out);
    if (!self)
        co_return;
    // The row found before the wait may hold another message by now, or the item may have gone
    // when page 1 of another conversation replaced the list.
    i = indexOfLocal(localKey);
    if (i < 0)
        co_return;
    if (!isSuccess(result) || !result.data()) {
        m_messages.items[i].status = ChatSendStatus::failed;
        Q_EMIT messagesChanged();
        co_return;
    }
    ChatMessage stored = *result.data();
    // Puts the sender's full record back on the stored message, since it was taken off the
    // outgoing copy.
    if (full && isProductType(stored.type))
        stored.product = full;
    // The live echo may have come first: the message then stands once, as the server's.
    const bool echoed = std::any_of(m_messages.items.begin(), m_messages.items.end(), [&stored](const ChatItem &it) {
        return it.localKey == 0 && it.message.id == stored.id;
    });
    // The replacement gets the local key 0, by which messageArrived recognises a later echo. It
    // keeps its stamp, so a page requested before the send does not push it out.
    if (echoed)
        m_messages.items.removeAt(i);
    else
        m_messages.items[i] = ChatItem {stored, ChatSendStatus::sent, 0, m_messages.items[i].added};
    Q_EMIT messagesChanged();
}

void ChatState::startLive()
{
    // The message feed doubles as the sign that live mode is on, so a second call neither replaces
    // the feeds nor connects them twice.
    if (m_messageFeed)
        return;
    m_chatFeed = std::make_unique<ChatAddedFeed>();
    m_messageFeed = std::make_unique<ChatMessageFeed>();
    for (const Chat &c : m_chats.items)
        m_messageFeed->addChat(c.id);
    // The open conversation may lie outside the pages loaded so far, and the broadcast one is
    // followed whatever the user's role.
    m_messageFeed->addChat(openChat().id);
    m_messageFeed->addChat(broadcastChatId);
    connect(m_messageFeed.get(), &ChatMessageFeed::messageReceived, this,
            [this](const ChatMessage &m) { QCoro::connect(messageArrived(m), this, [] {}); });
    connect(m_chatFeed.get(), &ChatAddedFeed::chatAdded, this,
            [this](const Chat &c) { QCoro::connect(chatArrived(c), this, [] {}); });
    connect(m_chatFeed.get(), &ChatAddedFeed::statusChanged, this, [this](const QString &error) {
        m_chatFeedError = error;
        Q_EMIT liveStatusChanged();
    });
    connect(m_messageFeed.get(), &ChatMessageFeed::statusChanged, this, [this](const QString &error) {
        m_messageFeedError = error;
        Q_EMIT liveStatusChanged();
    });
    QCoro::connect(loadMembership(), this, [] {});
}

QCoro::Task<void> ChatState::loadMembership()
{
    QPointer<ChatState> self(this);
    // Every conversation of the user, however many pages: a message of any of them is his.
    const ChatRemoteSource source = m_scope.read(chatRemoteSourceProvider);
    // A server that went on giving full pages would be asked at most 999 times.
    for (int page = 1; page < 1000; ++page) {
        ListQueryArgs args(200);
        args.page = page;
        const ApiResult<QList<Chat>> result = co_await source.list(args);
        // A failed page ends the walk; the conversations registered before it stay registered.
        if (!self || !m_messageFeed || !isSuccess(result) || !result.data())
            co_return;
        for (const Chat &c : *result.data())
            m_messageFeed->addChat(c.id);
        // 450 conversations come as 200, 200 and 50, and the short third page ends the walk.
        if (result.data()->size() < 200)
            co_return;
    }
}

QCoro::Task<void> ChatState::messageArrived(ChatMessage message)
{
    QPointer<ChatState> self(this);
    // The full product is fetched by its id; if that fails, the message keeps the product it came
    // with.
    if (isProductType(message.type) && message.product) {
        const ApiResult<Product> full = co_await ProductRemoteSource().get(message.product->id);
        if (!self)
            co_return;
        if (isSuccess(full) && full.data())
            message.product = *full.data();
    }
    // Read after the product fetch, so a conversation opened during that wait already counts as
    // the open one.
    if (message.chatId != openChat().id) {
        const ChatNotice notice = chatMessageNotice(message);
        serverNotices().setState({notice.title, notice.body});
        LocalNotifications &tray = LocalNotifications::instance();
        // The in-app notice above is set in either case; the system tray gets one only once it is
        // initialised.
        if (tray.isInitialised())
            tray.show(u"alerts"_s, notice.title, notice.body);
        co_return;
    }
    // A message already here (its send was answered first) stands once.
    for (const ChatItem &it : m_messages.items)
        if (it.message.id == message.id && it.localKey == 0)
            co_return;
    // An own send still pending has a local key and was passed over above, so its echo is added
    // beside it; send removes the pending item when its answer comes.
    m_messages.items.prepend(ChatItem {message, ChatSendStatus::sent, 0, ++m_added});
    Q_EMIT messagesChanged();
}

void ChatState::insertChat(const Chat &chat)
{
    // Done before the duplicate test, so a conversation that is already listed is followed too.
    if (m_messageFeed)
        m_messageFeed->addChat(chat.id);
    if (std::any_of(m_chats.items.begin(), m_chats.items.end(), [&chat](const Chat &c) { return c.id == chat.id; }))
        return;
    // The list's next page key stays: older pages still load.
    m_chats.items.prepend(chat);
    Q_EMIT chatsChanged();
}

QCoro::Task<void> ChatState::chatArrived(Chat chat)
{
    QPointer<ChatState> self(this);
    if (isManager()) {
        insertChat(chat);
        co_return;
    }
    // Anyone else takes only a conversation the server answers for him.
    const ChatRemoteSource source = m_scope.read(chatRemoteSourceProvider);
    const ApiResult<Chat> mine = co_await source.get(chat.id);
    if (!self)
        co_return;
    // What goes into the list is the server's answer, not the record the feed brought.
    if (isSuccess(mine) && mine.data())
        insertChat(*mine.data());
}

// Looks only through the conversations already in m_chats, so the list should be loaded before
// this is called.
QCoro::Task<void> ChatState::startOwnChat()
{
    QPointer<ChatState> self(this);
    if (isManager())
        co_return;
    for (const Chat &c : m_chats.items) {
        if (c.id != broadcastChatId) {
            // An existing conversation is wrapped as a successful GET, so listeners get the same
            // kind of result as for a created one.
            const ApiResult<Chat> result = ApiResultData<Chat>(c, ActionType::GET);
            m_scope.notifier(chatEditProvider)->setState(result);
            co_await openConversation(c);
            if (self)
                Q_EMIT chatResult(result);
            // The loop must not go on after the wait above, because m_chats.items may have changed
            // in the meantime.
            co_return;
        }
    }
    Chat own = initChat(0);
    own.titel = currentUser().name.isEmpty() ? currentUser().username : currentUser().name;
    const ApiResult<Chat> result = co_await createChat(m_scope, own);
    if (!self)
        co_return;
    if (isSuccess(result) && result.data()) {
        insertChat(*result.data());
        Q_EMIT openChatChanged();
        co_await loadMessagesPage(1);
        if (!self)
            co_return;
    }
    // Sent on failure as well; on success it follows the loading of the messages.
    Q_EMIT chatResult(result);
}

} // namespace kv
