#pragma once

// Chats and chat messages.

#include "core/date_time.h"
#include "models/enums.h"
#include "models/json_io.h"
#include "models/product.h"

#include <QJsonObject>
#include <optional>

namespace kv {

struct Chat
{
    qint64 id = 0;
    QString titel; // the title (spelled so)
    DateTime createdAt;
    qint64 type = 0;
    qint64 status = 0;

    // Equality fields: id, titel, type, createdAt.
    bool operator==(const Chat &o) const
    {
        return id == o.id && titel == o.titel && type == o.type && createdAt == o.createdAt;
    }
};
// id 0, empty title, now, the given type, status 0.
Chat initChat(qint64 type = 0);
// "status", "createdAt", "type", "titel", "id".
JsonMap chatToJson(const Chat &c);
// "id", "type", "status", "createdAt" (strict), "titel" required.
std::optional<Chat> chatFromJson(const QJsonObject &json, QString *error = nullptr);
// Same id, the given title, now, type 0, status 0.
Chat chatWithTitle(const Chat &c, const QString &title);

struct ChatMessage
{
    qint64 id = 0;
    QJsonObject body;
    DateTime createdAt;
    ChatMessageType type = ChatMessageType::MESSAGE;
    qint64 chatId = 0;
    qint64 senderId = 0;
    std::optional<Product> product; // product types: only id and name are known
    std::optional<QString> text; // text types
    bool operator==(const ChatMessage &) const = default;
};

struct ChatMessageArgs
{
    std::optional<QString> text {};
    std::optional<qint64> chatId {};
    std::optional<QJsonObject> body {};
    std::optional<qint64> senderId {};
    std::optional<ChatMessageType> type {};
};
// id 0, an empty body, now, MESSAGE, chat 0, sender 0, no product, the given text or none.
ChatMessage initChatMessage(const ChatMessageArgs &args = {});
// "type" index (0 when absent; 4 or more fails); "id", "chatId", "senderId", "createdAt",
// "body" (a map) required; the product of the product types from the first element of
// "Products", read as the writer writes it ({"Product": {...}}) or as
// {"id", "name"}; the text of the text types from the body's first value.
std::optional<ChatMessage> chatMessageFromJson(const QJsonObject &json, QString *error = nullptr);
// "chatId", "senderId", "createdAt", "type", "body", "id"; a product message with a product
// writes the product body.
JsonMap chatMessageToJson(const ChatMessage &m);
// The body of a product message: {"ku": name, "insert": name, "Products": [wrapProductJson]}.
JsonMap productMessageBody(const Product &p);
// The body actually written for a message (`chatMessageJsonBody`).
JsonNode chatMessageJsonBody(const ChatMessage &m);
ChatMessage chatMessageCopyWith(const ChatMessage &m, std::optional<Product> product = {});

} // namespace kv
