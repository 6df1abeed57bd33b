/*
 * Creates chats and chat messages and converts them to and from JSON. A message carries its
 * content as a raw body plus a decoded form, either a product or a text, and the type decides
 * which one the reader fills. When writing, the body is rebuilt from the product if a non-text
 * message has one; otherwise the raw body is sent. Unreadable required fields reject a whole
 * record, but an unreadable product is only logged.
 */
#include "models/chat.h"

#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

Chat initChat(qint64 type)
{
    Chat c;
    c.createdAt = DateTime::currentDateTime();
    c.type = type;
    return c;
}

JsonMap chatToJson(const Chat &c)
{
    JsonMap m;
    m.insert(u"status"_s, c.status);
    m.insert(u"createdAt"_s, c.createdAt.toIso());
    m.insert(u"type"_s, c.type);
    m.insert(u"titel"_s, c.titel);
    m.insert(u"id"_s, c.id);
    return m;
}

std::optional<Chat> chatFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Chat");
    Chat c;
    c.id = in.reqInt(u"id"_s);
    c.type = in.reqInt(u"type"_s);
    c.status = in.reqInt(u"status"_s);
    c.createdAt = in.reqDate(u"createdAt"_s);
    c.titel = in.reqStr(u"titel"_s);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

Chat chatWithTitle(const Chat &c, const QString &title)
{
    // Only the id is taken from the source. The creation time is new and takes part in equality,
    // so the result does not normally compare equal to the original, even with the same title.
    Chat copy = initChat(0);
    copy.id = c.id;
    copy.titel = title;
    return copy;
}

ChatMessage initChatMessage(const ChatMessageArgs &a)
{
    ChatMessage m;
    m.body = a.body.value_or(QJsonObject());
    m.createdAt = DateTime::currentDateTime();
    m.type = a.type.value_or(ChatMessageType::MESSAGE);
    m.chatId = a.chatId.value_or(0);
    m.senderId = a.senderId.value_or(0);
    // The text is not copied into the body, and the writer sends the body for MESSAGE, so text
    // meant to be written has to be in the body as well.
    m.text = a.text;
    return m;
}

namespace {

bool isProductType(ChatMessageType t)
{
    return t == ChatMessageType::PRODUCT || t == ChatMessageType::BROADCAST_PRODUCT;
}

std::optional<Product> productOfBody(const QJsonObject &body, QString *error)
{
    const QJsonValue products = body.value(u"Products"_s);
    // The order matters: the array must be known to be non-empty before its first element is
    // looked at.
    if (!products.isArray() || products.toArray().isEmpty()
        || !products.toArray().first().isObject())
        return failRead<Product>(error, u"ChatMessage: the body has no \"Products\" element"_s);
    QJsonObject element = products.toArray().first().toObject();
    // The shape the writer sends: {"Product": {...}}.
    if (element.value(u"Product"_s).isObject())
        element = element.value(u"Product"_s).toObject();
    return productRefFromJson(element, error);
}

} // namespace

std::optional<ChatMessage> chatMessageFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"ChatMessage");
    ChatMessage m;
    const qint64 type = in.intOr(u"type"_s, 0);
    // The range is checked before the cast, so that no enum value without an enumerator is ever
    // stored.
    if (type < 0 || type >= enumCount<ChatMessageType>())
        in.fail(u"ChatMessage: \"type\" %1 is not a ChatMessageType index"_s.arg(type));
    else
        m.type = ChatMessageType(int(type));
    m.id = in.reqInt(u"id"_s);
    m.chatId = in.reqInt(u"chatId"_s);
    m.senderId = in.reqInt(u"senderId"_s);
    m.createdAt = in.reqDate(u"createdAt"_s);
    m.body = in.reqObj(u"body"_s);
    // The body is interpreted only once all the required fields have been read, because a failed
    // read leaves nothing worth decoding.
    if (!in.failed()) {
        if (isProductType(m.type)) {
            QString err;
            m.product = productOfBody(m.body, &err);
            // This does not fail the message: it is returned without a product, and its raw body
            // is kept.
            if (!m.product)
                logError(err);
        } else if (!m.body.isEmpty()) {
            // QJsonObject iterates in key order, not in the order of the incoming text, so {"b":
            // "x", "a": "y"} yields "y".
            m.text = jsonTextForm(m.body.begin().value());
        } else {
            logError(u"ChatMessage: the body has no text"_s);
            in.fail(u"ChatMessage: \"body\" is an empty map, not a text"_s);
        }
    }
    if (!in.finish(error))
        return std::nullopt;
    return m;
}

JsonMap productMessageBody(const Product &p)
{
    JsonMap m;
    m.insert(u"ku"_s, p.name);
    m.insert(u"insert"_s, p.name);
    JsonList products;
    products.append(wrapProductJson(p));
    m.insert(u"Products"_s, products);
    return m;
}

JsonNode chatMessageJsonBody(const ChatMessage &m)
{
    // A product type without a product falls through to the raw body, so a message whose product
    // could not be read is written back with the body it arrived with.
    if (m.type != ChatMessageType::MESSAGE && m.type != ChatMessageType::BROADCAST_MESSAGE
        && m.product)
        return productMessageBody(*m.product);
    return m.body;
}

JsonMap chatMessageToJson(const ChatMessage &m)
{
    JsonMap j;
    j.insert(u"chatId"_s, m.chatId);
    j.insert(u"senderId"_s, m.senderId);
    j.insert(u"createdAt"_s, m.createdAt.toIso());
    j.insert(u"type"_s, enumIndex(m.type));
    j.insert(u"body"_s, chatMessageJsonBody(m));
    j.insert(u"id"_s, m.id);
    return j;
}

ChatMessage chatMessageCopyWith(const ChatMessage &m, std::optional<Product> product)
{
    ChatMessage copy = m;
    // An empty argument means keep, so this function cannot remove a product.
    if (product)
        copy.product = std::move(product);
    return copy;
}

} // namespace kv
