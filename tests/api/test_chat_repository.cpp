// Chats and messages against the development server: the title of a new chat, the sender the
// server records, the message list, and the live feeds over the web socket.

#include "repository_fixture.h"

#include "api/chat_repository.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// QSignalSpy stores signal arguments as QVariant, and value<ChatMessage>() and value<Chat>() can
// take them out again only for types known to the meta-type system.
Q_DECLARE_METATYPE(kv::ChatMessage)
Q_DECLARE_METATYPE(kv::Chat)

namespace {

// Puts the same text in the plain field and under "ku" in the body. The sender stays 0 unless a
// test wants to claim one.
ChatMessage textMessage(qint64 chatId, const QString &text, qint64 senderId = 0)
{
    return initChatMessage({.text = text,
                            .chatId = chatId,
                            .body = QJsonObject {{u"ku"_s, text}},
                            .senderId = senderId,
                            .type = ChatMessageType::MESSAGE});
}

// Builds a control command that makes the server publish a ChatMessageAdded event without any
// client sending a message. Only the id and chat id vary, so a test can tell events apart and
// choose whether the chat is one of the user's.
QJsonObject messageEvent(qint64 id, qint64 chatId)
{
    return {{u"publish"_s,
             QJsonObject {{u"topic"_s, u"ChatMessageAdded"_s},
                          {u"payload"_s,
                           QJsonObject {{u"id"_s, id},
                                        {u"chatId"_s, chatId},
                                        {u"senderId"_s, 3},
                                        {u"type"_s, 0},
                                        {u"body"_s, QJsonObject {{u"ku"_s, u"x"_s}}},
                                        {u"createdAt"_s, u"2026-03-01T09:00:00.000Z"_s}}}}}};
}

} // namespace

// Each test waits for the repository's coroutines with QCoro::waitFor, which keeps the event loop
// running until the answer is in. The tests share one server and reset it between them.
class TestChatRepository : public QObject
{
    Q_OBJECT

private:
    // Must stay declared before m_peer, which is a reference into it; members are initialised in
    // order of declaration.
    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;

    // Asks the server, not the client, how many subscriptions are active, and is meant to be
    // polled with QTRY_VERIFY.
    bool subscribed(int count)
    {
        return m_peer.stats().value(u"activeSubscriptions"_s).toInt() >= count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so the server's own error text is
        // reported.
        QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText()));
        qRegisterMetaType<kv::ChatMessage>();
        qRegisterMetaType<kv::Chat>();
    }
    // Runs before each test function. Several tests use chat 101 without creating it, so it has to
    // exist after a reset.
    void init() { m_peer.reset(); }

    void newChatKeepsItsTitle()
    {
        Chat chat = initChat();
        // The double quotes are deliberate: a title pasted unescaped into a query string would
        // break it or come back changed.
        chat.titel = u"Order 17 \"urgent\""_s;
        const auto made = QCoro::waitFor(ChatRemoteSource().create(chat));
        QVERIFY2(apiResultHasNoError(made), qPrintable(made.errorText().value_or(QString())));
        QCOMPARE(made.data()->titel, chat.titel);
        // Reads the chat back by id, so an answer that merely echoed the input would not be
        // enough.
        QCOMPARE(QCoro::waitFor(ChatRemoteSource().get(made.data()->id)).data()->titel, chat.titel);
    }

    // A chat changed keeps its new title; a chat removed goes with its messages.
    void chatUpdateAndRemove()
    {
        const ChatRemoteSource chats;
        Chat chat = initChat();
        chat.titel = u"Support"_s;
        // Continues with the server's copy, because the update, the message and the removal below
        // all need the id it assigned.
        chat = *QCoro::waitFor(chats.create(chat)).data();
        const auto sent
            = QCoro::waitFor(ChatMessageRemoteSource().send(textMessage(chat.id, u"hello"_s)));
        QVERIFY(apiResultHasNoError(sent));
        chat.titel = u"Support, renamed"_s;
        chat.status = 1;
        const auto changed = QCoro::waitFor(chats.update(chat));
        QVERIFY2(apiResultHasNoError(changed), qPrintable(changed.errorText().value_or(QString())));
        QCOMPARE(QCoro::waitFor(chats.get(chat.id)).data()->titel, u"Support, renamed"_s);
        QCOMPARE(QCoro::waitFor(chats.get(chat.id)).data()->status, chat.status);

        const auto removed = QCoro::waitFor(chats.remove(chat.id));
        QVERIFY(apiResultHasNoError(removed));
        QCOMPARE(removed.data()->id, chat.id);
        QVERIFY(!QCoro::waitFor(chats.get(chat.id)).data());
        QVERIFY(!QCoro::waitFor(ChatMessageRemoteSource().get(sent.data()->id)).data());
        // Removing the same chat a second time must report an error, not succeed quietly.
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(chats.remove(chat.id))));
    }

    // The server records the signed-in user, whatever sender the client names.
    void senderIsTheSignedInUser()
    {
        const auto sent
            = QCoro::waitFor(ChatMessageRemoteSource().send(textMessage(101, u"hello"_s, 999)));
        QVERIFY2(apiResultHasNoError(sent), qPrintable(sent.errorText().value_or(QString())));
        // The message was sent with sender 999, yet the record must carry 1, the signed-in user.
        QCOMPARE(sent.data()->senderId, qint64(1));
        QCOMPARE(sent.data()->text, std::optional<QString>(u"hello"_s));
        // No chat of that id: refused.
        const auto refused
            = QCoro::waitFor(ChatMessageRemoteSource().send(textMessage(9999, u"lost"_s)));
        QVERIFY(!apiResultHasNoError(refused));
    }

    void messagesNewestFirst()
    {
        ChatListFilter filter;
        filter.chatId = 101;
        filter.take = 2;
        const auto listed = QCoro::waitFor(ChatMessageRemoteSource().list(filter));
        QVERIFY(apiResultHasNoError(listed));
        // The filter takes 2 and exactly 2 are expected, so chat 101 needs at least two messages
        // on the server.
        QCOMPARE(listed.data()->size(), 2);
        // Messages with equal times are accepted in either order.
        QVERIFY(listed.data()->at(0).createdAt >= listed.data()->at(1).createdAt);
        for (const ChatMessage &m : *listed.data())
            QCOMPARE(m.chatId, qint64(101));
        const auto chats = QCoro::waitFor(ChatRemoteSource().list());
        QVERIFY(apiResultHasNoError(chats));
        QVERIFY(chats.data()->size() >= 2);
    }

    // A message sent by one client reaches the feed of another; one of a chat the user is not
    // in is dropped.
    void messagesReachTheOtherClient()
    {
        // The feeds are given this client explicitly, so they stay on it when another becomes the
        // current one below.
        const auto listening = buildGraphQLClient();
        ChatMessageFeed feed(listening);
        ChatAddedFeed chats(listening);
        QSignalSpy received(&feed, &ChatMessageFeed::messageReceived);
        QSignalSpy added(&chats, &ChatAddedFeed::chatAdded);
        // Both subscriptions must be active before anything is sent, since an event published
        // earlier would not reach them.
        QTRY_VERIFY(subscribed(2));
        // The feed passes on messages only of chats it has been told about, so it needs the list
        // before the first message arrives.
        feed.setChats(*QCoro::waitFor(ChatRemoteSource().list()).data());
        QVERIFY(feed.belongs(101));

        buildGraphQLClient(); // the sender: a client of its own
        QVERIFY(currentGraphQLClient() != listening);
        const auto sent
            = QCoro::waitFor(ChatMessageRemoteSource().send(textMessage(101, u"to you"_s)));
        QVERIFY(apiResultHasNoError(sent));
        QTRY_COMPARE(received.size(), 1);
        const ChatMessage got = received.at(0).at(0).value<ChatMessage>();
        QCOMPARE(got.id, sent.data()->id);
        QCOMPARE(got.text, std::optional<QString>(u"to you"_s));

        // The foreign message goes first so that the test need not wait for something not to
        // happen. If 5001 were let through, it would be the second entry and the id check for 5002
        // would fail.
        m_peer.control(messageEvent(5001, 9999)); // not one of the user's chats
        m_peer.control(messageEvent(5002, 101));
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).value<ChatMessage>().id, qint64(5002));

        Chat chat = initChat();
        chat.titel = u"New"_s;
        const auto made = QCoro::waitFor(ChatRemoteSource().create(chat));
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(added.at(0).at(0).value<Chat>().id, made.data()->id);
    }
};

// Network and timers need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestChatRepository)
#include "test_chat_repository.moc"
