/*
 * Runs the chat and message operations on the server and passes on what the server pushes. The
 * remote sources pair a GraphQL text with variables and a JSON reader, and leave the request to
 * the shared run functions, so their answers arrive as ApiResult. The two feeds each hold a client
 * and one subscription on it, turn its events into signals, and end the subscription before
 * letting go of the client. The message feed also filters by chat, so it needs setChats to follow
 * the chats of interest.
 */
#include "api/chat_repository.h"

#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/list_variables.h"
#include "api/record_repository.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// The texts go to the server as written, so "titel" has to keep this spelling here, in the
// mutations and in their variables.
const QString chatSel = u"id titel type status createdAt"_s;
const QString messageSel = u"id chatId senderId type createdAt body"_s;

// The default of 200 for $take applies when the variables leave it out; $page has no default. The
// filter is empty and the order ascending, whatever the caller passes.
QString chatsText()
{
    return u"query Chats($page: Int, $take: Int = 200) {\n  Chats(pagination: {page: $page, "_s
           u"take: $take}, filter: {}, orderby: {sortType: ASC}) { "_s
        + chatSel + u" }\n}\n"_s;
}

// The subscription's record, or none for an event with errors or without one.
template<typename R, typename Reader>
std::optional<R> eventRecord(const GraphQLResponse &event, const QString &name, Reader read)
{
    if (event.exception || !event.data)
        return std::nullopt;
    const QJsonValue value = event.data->value(name);
    if (!value.isObject())
        return std::nullopt;
    return read(value.toObject(), nullptr);
}

// The text a status strip shows for an event: empty for one without errors.
QString eventError(const GraphQLResponse &event)
{
    return event.exception ? errorMessageOf(event.exception, std::nullopt) : QString();
}

// The operation and its field get the same name, which is the key eventRecord later looks up in
// the event's data.
GraphQLSubscription *subscribeTo(GraphQLClient &client, const QString &name,
                                 const QString &selection, QObject *owner)
{
    const QString text = u"subscription "_s + name + u" {\n  "_s + name + u" { "_s + selection
        + u" }\n}\n"_s;
    return client.subscribe({text, {}, name, {}}, owner);
}

} // namespace

QCoro::Task<ApiResult<QList<Chat>>> ChatRemoteSource::list() const
{
    // Sent without variables, so the text's own defaults hold: no page is named and at most 200
    // chats are asked for.
    QCoro::Task<ApiResult<QList<Chat>>> task
        = runGraphQLListOperation(u"Chats"_s, chatsText(), QJsonObject(), &chatFromJson);
    co_return detail::serverList(co_await task);
}

QCoro::Task<ApiResult<QList<Chat>>> ChatRemoteSource::list(ListQueryArgs page) const
{
    QCoro::Task<ApiResult<QList<Chat>>> task
        = runGraphQLListOperation(u"Chats"_s, chatsText(),
                                  listQueryArgsVariables(page), &chatFromJson);
    co_return detail::serverList(co_await task);
}

// Not a coroutine itself: it hands on the task of runGraphQLOperation, as do the other
// single-record operations here.
QCoro::Task<ApiResult<Chat>> ChatRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Chat"_s,
                               u"query Chat($id: Int) {\n  Chat(id: $id) { "_s + chatSel
                                   + u" }\n}\n"_s,
                               {{u"id"_s, id}}, &chatFromJson);
}

// The text declares only $titel, so although the whole chat is turned into variables, the mutation
// passes on the title and neither type nor status.
QCoro::Task<ApiResult<Chat>> ChatRemoteSource::create(Chat chat) const
{
    return runGraphQLOperation(u"CreateChat"_s,
                               u"mutation CreateChat($titel: String!) {\n  CreateChat("_s
                               u"CreateChatInput: {titel: $titel}) { "_s
                                   + chatSel + u" }\n}\n"_s,
                               chatToJson(chat).toObject(), &chatFromJson);
}

// Only $id is required. The other three may be null, and one missing from the variables is left
// out of the input altogether.
QCoro::Task<ApiResult<Chat>> ChatRemoteSource::update(Chat chat) const
{
    return runGraphQLOperation(
        u"ChatUpdate"_s,
        u"mutation ChatUpdate($id: Int!, $titel: String, $type: Int, $status: Int) {\n  "_s
        u"ChatUpdate(updateChatData: {id: $id, titel: $titel, type: $type, status: $status}) { "_s
            + chatSel + u" }\n}\n"_s,
        chatToJson(chat).toObject(), &chatFromJson);
}

QCoro::Task<ApiResult<Chat>> ChatRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"ChatRemove"_s,
                               u"mutation ChatRemove($id: Int!) {\n  ChatRemove(id: $id) { "_s
                                   + chatSel + u" }\n}\n"_s,
                               {{u"id"_s, id}}, &chatFromJson);
}

QCoro::Task<ApiResult<QList<ChatMessage>>> ChatMessageRemoteSource::list(ChatListFilter filter) const
{
    // The defaults fill in what the filter's variables leave out: 200 messages a page, descending
    // order, no bounds on the date. With a take of 50 in the variables, 50 is used. An explicit
    // null is not replaced by a default.
    const QString text
        = u"query ChatMessages($page: Int, $take: Int = 200, $orderbyType: OrderDirection = DESC, "_s
          u"$contain: String, $chatId: Int, $senderId: Int, $type: [Int!], "_s
          u"$from: DateTime2 = null, $to: DateTime2 = null) {\n  ChatMessages("_s
          u"pagination: {page: $page, take: $take}, filter: {chatId: $chatId, "_s
          u"senderId: $senderId, contain: $contain, type: $type, range: {from: $from, to: $to}}, "_s
          u"orderby: {sortType: $orderbyType}) { "_s
        + messageSel + u" }\n}\n"_s;
    QCoro::Task<ApiResult<QList<ChatMessage>>> task = runGraphQLListOperation(
        u"ChatMessages"_s, text, chatListVariables(filter).toObject(), &chatMessageFromJson);
    co_return detail::serverList(co_await task);
}

// chatId, senderId and type fall back to 0 when the variables lack them; body has no default and
// travels as a JSON object, not as text.
QCoro::Task<ApiResult<ChatMessage>> ChatMessageRemoteSource::send(ChatMessage message) const
{
    return runGraphQLOperation(
        u"CreateChatMessage"_s,
        u"mutation CreateChatMessage($body: JSONObject, $chatId: Int = 0, $senderId: Int = 0, "_s
        u"$type: Int = 0) {\n  CreateChatMessage(CreateChatMessageInput: {chatId: $chatId, "_s
        u"senderId: $senderId, type: $type, body: $body}) { "_s
            + messageSel + u" }\n}\n"_s,
        chatMessageToJson(message).toObject(), &chatMessageFromJson);
}

QCoro::Task<ApiResult<ChatMessage>> ChatMessageRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"ChatMessage"_s,
                               u"query ChatMessage($id: Int) {\n  ChatMessage(id: $id) { "_s
                                   + messageSel + u" }\n}\n"_s,
                               {{u"id"_s, id}}, &chatMessageFromJson);
}

// The subscription's initialiser dereferences m_client, so the class must declare m_client before
// m_subscription: members are initialised in the order of their declaration.
ChatAddedFeed::ChatAddedFeed(std::shared_ptr<GraphQLClient> client, QObject *parent)
    : QObject(parent)
    , m_client(client ? std::move(client) : currentGraphQLClient())
    , m_subscription(
          subscribeTo(*m_client, u"ChatAdded"_s, u"id type createdAt status titel"_s, this))
{
    connect(m_subscription, &GraphQLSubscription::next, this, [this](const GraphQLResponse &e) {
        if (const auto chat = eventRecord<Chat>(e, u"ChatAdded"_s, &chatFromJson))
            Q_EMIT chatAdded(*chat);
        // Sent for each event, also after chatAdded: an event without errors sends an empty text,
        // which lets a listener clear an earlier error.
        Q_EMIT statusChanged(eventError(e));
    });
}

// The subscription ends before the client it runs on may go.
ChatAddedFeed::~ChatAddedFeed()
{
    delete m_subscription;
}

// The subscription takes no chat id, so the choice of chats is made on this side, for each event
// as it arrives. The order of m_client and m_subscription matters as in ChatAddedFeed.
ChatMessageFeed::ChatMessageFeed(std::shared_ptr<GraphQLClient> client, QObject *parent)
    : QObject(parent)
    , m_client(client ? std::move(client) : currentGraphQLClient())
    , m_subscription(subscribeTo(*m_client, u"ChatMessageAdded"_s, messageSel, this))
{
    connect(m_subscription, &GraphQLSubscription::next, this, [this](const GraphQLResponse &e) {
        const auto message
            = eventRecord<ChatMessage>(e, u"ChatMessageAdded"_s, &chatMessageFromJson);
        // A message of a chat that belongs() refuses is dropped silently, while its status is
        // still sent below.
        if (message && belongs(message->chatId))
            Q_EMIT messageReceived(*message);
        Q_EMIT statusChanged(eventError(e));
    });
}

// The subscription is deleted while m_client is still held, as members go only after this body.
ChatMessageFeed::~ChatMessageFeed()
{
    delete m_subscription;
}

// Replaces the whole selection and keeps only the ids: after chats 1 and 2, a list of 2 and 3
// leaves 2 and 3. The running subscription is untouched, so the new set applies from the next
// event.
void ChatMessageFeed::setChats(const QList<Chat> &chats)
{
    m_chats.clear();
    for (const Chat &c : chats)
        m_chats.insert(c.id);
}

} // namespace kv
