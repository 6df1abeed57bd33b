// The chat against the development server, with a second signed-in client beside the screen's:
// pages of messages, a text that goes once and arrives live at the other side, a refused send
// marked failed and sent again, a blank input, the notice of another conversation, a user's own
// conversation, conversations that are not the user's, product cards, the broadcast chat, and
// the screen wide and narrow.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "other_chat_client.h"

#include "api/catalogue_operations.h"
#include "api/change_notices.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "features/events/chat/chat_page.h"
#include "features/events/chat/chat_state.h"
#include "features/shared_providers.h"
#include "models/connection_state.h"
#include "models/user.h"
#include "platform/graphql/graphql_client.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::ChatMessage)

namespace {

Profile user(qint64 id, const QString &name, AppRoles role)
{
    Profile p = guestProfile();
    p.id = id;
    p.username = name.toLower();
    p.name = name;
    p.appRole = role;
    p.role = enumName(role);
    return p;
}

using OtherClient = test::OtherChatClient;

int countText(const ChatState &state, const QString &text)
{
    int n = 0;
    for (const ChatItem &it : state.messages().items)
        n += it.message.text == text;
    return n;
}

} // namespace

class TestChat : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;
    test::PeerServer &m_peer = m_server.peer;
    std::unique_ptr<test::FeatureFixture> m_fixture;

    bool subscribed(int count) const { return m_peer.stats().value(u"activeSubscriptions"_s).toInt() >= count; }

    // The screen's client signed in as the sample user.
    void signInAs(const QString &username, const Profile &profile)
    {
        const QString token = m_peer.control({{u"chatToken"_s, username}}).value(u"token"_s).toString();
        sessionToken().setAccessToken(token);
        buildGraphQLClient();
        setCurrentUser(profile);
    }

    qint64 chatWithMessages(int count)
    {
        Chat c = initChat();
        c.titel = u"busy %1"_s.arg(count);
        const qint64 id = QCoro::waitFor(ChatRemoteSource().create(c)).data()->id;
        for (int i = 0; i < count; ++i)
            QCoro::waitFor(ChatMessageRemoteSource().send(
                initChatMessage({.text = {}, .chatId = id, .body = QJsonObject {{u"insert"_s, u"m%1"_s.arg(i)}}})));
        return id;
    }

    Chat chatOf(qint64 id) { return *QCoro::waitFor(ChatRemoteSource().get(id)).data(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_peer.errorText()));
        qRegisterMetaType<kv::ChatMessage>();
    }
    void init()
    {
        m_peer.reset();
        signInAs(u"admin"_s, user(1, u"Admin"_s, AppRoles::ADMIN));
        m_fixture = std::make_unique<test::FeatureFixture>();
        test::useProfile(u"en"_s);
    }
    void cleanup() { m_fixture.reset(); }

    // 20 messages give the next key 2 and 19 end the list; page 1 replaces, page 3 appends;
    // a live message at the top keeps the next key, so older pages still load.
    void pages()
    {
        ChatState state(*m_fixture->scope);
        const qint64 nineteen = chatWithMessages(19);
        QCoro::waitFor(state.openConversation(chatOf(nineteen)));
        QCOMPARE(state.messages().items.size(), 19);
        QVERIFY(!state.messages().nextKey);

        const qint64 busy = chatWithMessages(45);
        QCoro::waitFor(state.openConversation(chatOf(busy)));
        QCOMPARE(state.messages().nextKey, std::optional<int>(2));
        QCoro::waitFor(state.messageArrived(initChatMessage({.text = u"live"_s, .chatId = busy})));
        QCOMPARE(state.messages().items.size(), 21);
        QCOMPARE(state.messages().nextKey, std::optional<int>(2));
        QCoro::waitFor(state.loadMessagesPage(3));
        QCOMPARE(state.messages().items.size(), 26);
        QVERIFY(!state.messages().nextKey);
        QCoro::waitFor(state.loadMessagesPage(1));
        QCOMPARE(state.messages().items.size(), 20);
        // Newest first.
        QCOMPARE(state.messages().items.first().message.text, std::optional<QString>(u"m44"_s));
    }

    // A text goes as MESSAGE with {"insert": text}, arrives live at the other client and stands
    // once on the sender's side; a blank input sends nothing.
    void textGoesOnce()
    {
        OtherClient seller(m_peer, u"seller"_s);
        const qint64 chatId = seller.createChat(u"Seller"_s);
        ChatMessageFeed theirs(seller.client);
        theirs.addChat(chatId);
        QSignalSpy arrived(&theirs, &ChatMessageFeed::messageReceived);
        ChatState state(*m_fixture->scope);
        state.startLive();
        QTRY_VERIFY(subscribed(3));
        QCoro::waitFor(state.openConversation(chatOf(chatId)));

        const int sent = m_peer.requestCount(u"CreateChatMessage"_s);
        QCoro::waitFor(state.sendText(u"   "_s));
        QCOMPARE(m_peer.requestCount(u"CreateChatMessage"_s), sent);
        QVERIFY(state.messages().items.isEmpty());

        QCoro::waitFor(state.sendText(u"hello"_s));
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(arrived.at(0).at(0).value<ChatMessage>().text, std::optional<QString>(u"hello"_s));
        test::letTurnsPass();
        QTest::qWait(300); // the sender's own echo has come back by now: it comes on a subscription of its own, unordered with the other's
        QCOMPARE(countText(state, u"hello"_s), 1);
        QCOMPARE(state.messages().items.first().status, ChatSendStatus::sent);
        const QJsonObject stored = test::serverRows(m_peer, u"chatMessages"_s).last().toObject();
        QCOMPARE(stored.value(u"type"_s).toInt(), 0);
        QCOMPARE(stored.value(u"body"_s).toObject(), (QJsonObject {{u"insert"_s, u"hello"_s}}));
        QCOMPARE(stored.value(u"senderId"_s).toInt(), 1);

        // The other way: the seller writes, the screen shows it live.
        seller.send(chatId, u"hi back"_s);
        QTRY_COMPARE(countText(state, u"hi back"_s), 1);
    }

    // A message sent while the conversation's first page is on its way stays, once.
    void sentWhileLoadingStays()
    {
        ChatState state(*m_fixture->scope);
        state.startLive();
        QTRY_VERIFY(subscribed(2));
        QCoro::Task<void> opening = state.openConversation(chatOf(101));
        QCoro::waitFor(state.sendText(u"early"_s));
        QCoro::waitFor(std::move(opening));
        test::letTurnsPass();
        QTest::qWait(200); // a while in which no echo may double it
        QCOMPARE(countText(state, u"early"_s), 1);
        QCOMPARE(state.messages().items.first().message.text, std::optional<QString>(u"early"_s));
    }

    void refusedSendIsMarkedAndRetried()
    {
        ChatState state(*m_fixture->scope);
        QCoro::waitFor(state.openConversation(chatOf(101)));
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"CreateChatMessage"_s},
                                                  {u"message"_s, u"refused"_s}}}});
        QCoro::waitFor(state.sendText(u"try me"_s));
        QCOMPARE(state.messages().items.first().status, ChatSendStatus::failed);
        const qint64 key = state.messages().items.first().localKey;
        QCoro::waitFor(state.retry(key));
        QCOMPARE(state.messages().items.first().status, ChatSendStatus::sent);
        QVERIFY(state.messages().items.first().message.id > 0);
        QCOMPARE(countText(state, u"try me"_s), 1);
    }

    // A message of a conversation that is not open is a notice titled with its own chat; one in
    // a conversation made after the list loaded still arrives.
    void otherConversationIsANotice()
    {
        OtherClient seller(m_peer, u"seller"_s);
        ChatState state(*m_fixture->scope);
        state.startLive();
        QTRY_VERIFY(subscribed(2));
        QCoro::waitFor(state.loadChatsPage(1));
        QCoro::waitFor(state.openConversation(chatOf(101)));
        const qint64 later = seller.createChat(u"Later"_s);
        QTRY_VERIFY(std::any_of(state.chats().items.begin(), state.chats().items.end(),
                                [later](const Chat &c) { return c.id == later; }));
        QSignalSpy notices(&serverNotices(), &NotifierBase::changed);
        seller.send(later, u"are you there"_s);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(serverNotices().state().title, u"message: %1"_s.arg(later));
        QCOMPARE(serverNotices().state().body, u"are you there"_s);
        QCOMPARE(countText(state, u"are you there"_s), 0);
    }

    // A seller opening the chat twice has one conversation, titled with his name; the visitor's
    // conversations do not reach his list.
    void ownConversation()
    {
        signInAs(u"seller"_s, user(4, u"Seller"_s, AppRoles::SELLER));
        OtherClient visitor(m_peer, u"visitor"_s);
        for (int opening = 0; opening < 2; ++opening) {
            ChatState state(*m_fixture->scope);
            state.startLive();
            QTRY_VERIFY(subscribed(2));
            QCoro::waitFor(state.loadChatsPage(1));
            QSignalSpy results(&state, &ChatState::chatResult);
            QCoro::waitFor(state.startOwnChat());
            QCOMPARE(results.size(), 1);
            QCOMPARE(state.openChat().titel, u"Seller"_s);
            if (opening == 0) {
                visitor.createChat(u"Visitor's own"_s);
                test::letTurnsPass();
                QTest::qWait(300); // a while in which another's chat may not show
                for (const Chat &c : state.chats().items)
                    QVERIFY(c.titel != u"Visitor's own"_s);
            }
            QTRY_VERIFY(!subscribed(3)); // the state's feeds end with it
        }
        int sellers = 0;
        for (const QJsonValue &c : test::serverRows(m_peer, u"chats"_s))
            sellers += c[u"titel"_s].toString() == u"Seller"_s;
        QCOMPARE(sellers, 1);
    }

    // The screen's own 5-second step for a seller: his conversation opens, the toast names it,
    // and the screen stays where it is.
    void sellerScreenStaysOpen()
    {
        signInAs(u"seller"_s, user(4, u"Seller"_s, AppRoles::SELLER));
        auto *page = m_fixture->show(new ChatPage(m_fixture->context(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(page->state()->openChat().id > 0, 12000);
        QCOMPARE(page->state()->openChat().titel, u"Seller"_s);
        QVERIFY(page->isVisible());
        QCOMPARE(page->header()->text(), u"Seller : "_s + toLocalDigits(currentProfile(), QString::number(page->state()->openChat().id)));
        const Chat made = *m_fixture->scope->notifier(chatEditProvider)->state().data();
        QCOMPARE(made.id, page->state()->openChat().id);
        test::letTurnsPass();
        QTest::qWait(300); // a while in which the page may not close
        QVERIFY(page->isVisible());
        QCOMPARE(m_fixture->window->layout()->count(), 1);
    }

    // A product card carries the id and name only; the purchase price shows only with the cost
    // right; a card from the user with id 1 stands at the end for every reader.
    void productCard()
    {
        const Product product = *QCoro::waitFor(ProductRemoteSource().get(1)).data();
        ChatState state(*m_fixture->scope);
        QCoro::waitFor(state.openConversation(chatOf(101)));
        QCoro::waitFor(state.sendProduct(product));
        QCOMPARE(state.messages().items.first().status, ChatSendStatus::sent);
        const QJsonObject body = test::serverRows(m_peer, u"chatMessages"_s).last()[u"body"_s].toObject();
        const QJsonObject card = body.value(u"Products"_s).toArray().first().toObject();
        QCOMPARE(card.keys(), (QStringList {u"id"_s, u"name"_s}));
        QCOMPARE(card.value(u"name"_s).toString(), product.name);
        QCOMPARE(test::serverRows(m_peer, u"chatMessages"_s).last()[u"type"_s].toInt(), 1);

        const ChatItem &item = state.messages().items.first();
        // The Kurdish edition's "Purchase Price".
        QVERIFY(chatMessageLines(item, true, true).join(u' ').contains(u"نرخی کڕین"_s));
        QVERIFY(!chatMessageLines(item, true, false).join(u' ').contains(u"نرخی کڕین"_s));
        QCOMPARE(chatMessageLines(item, true, false).size(), 2); // name and price on one line
        QCOMPARE(chatMessageLines(item, false, false).size(), 3);
        // The prices in the profile's digits.
        QVERIFY(!chatMessageLines(item, true, true).join(u' ').contains(QRegularExpression(u"[0-9]"_s)));
        QCOMPARE(chatMessageAlignment(item.message, 1), Qt::AlignTrailing);
        QCOMPARE(chatMessageAlignment(item.message, 4), Qt::AlignTrailing);
        ChatMessage text = item.message;
        text.type = ChatMessageType::MESSAGE;
        QCOMPARE(chatMessageAlignment(text, 1), Qt::AlignLeading);
        QCOMPARE(chatMessageAlignment(text, 4), Qt::AlignTrailing);
    }

    // Only managers write in the broadcast chat; the server refuses anyone else.
    void broadcastChat()
    {
        ChatState admin(*m_fixture->scope);
        QCoro::waitFor(admin.openConversation(chatOf(1)));
        QVERIFY(admin.canWrite());
        QCoro::waitFor(admin.sendText(u"to all"_s));
        const QJsonObject stored = test::serverRows(m_peer, u"chatMessages"_s).last().toObject();
        QCOMPARE(stored.value(u"type"_s).toInt(), 2);
        QCOMPARE(stored.value(u"body"_s).toObject(),
                 (QJsonObject {{u"ku"_s, u"to all"_s}, {u"en"_s, u"to all"_s}}));

        setCurrentUser(user(3, u"Visitor"_s, AppRoles::VISITOR));
        ChatState visitor(*m_fixture->scope);
        QCoro::waitFor(visitor.openConversation(chatOf(1)));
        QVERIFY(!visitor.canWrite());
        auto *page = m_fixture->show(new ChatPage(m_fixture->context(), std::nullopt));
        QCoro::waitFor(page->state()->openConversation(chatOf(1)));
        QVERIFY(!page->input()->isVisible());
        OtherClient other(m_peer, u"visitor"_s);
        QVERIFY(other.send(1, u"me too"_s, 2).exception);
    }

    // The strips: a live event with errors shows its text until a good one; a busy indicator
    // while the connection is down.
    void liveStrips()
    {
        auto *page = m_fixture->show(new ChatPage(m_fixture->context(), std::nullopt));
        QTRY_VERIFY(subscribed(2));
        QCoro::waitFor(page->state()->openConversation(chatOf(1)));
        auto *strip = page->findChild<QLabel *>(u"chatMessageStatus"_s);
        auto *connecting = page->findChild<QProgressBar *>(u"chatMessageConnecting"_s);
        QVERIFY(strip && connecting);
        QVERIFY(!strip->isVisible() && !connecting->isVisible());

        // A message without its id breaks the event on the server.
        m_peer.control({{u"publish"_s, QJsonObject {{u"topic"_s, u"ChatMessageAdded"_s},
                                                   {u"payload"_s, QJsonObject {{u"id"_s, QJsonValue::Null},
                                                                              {u"chatId"_s, 1}}}}}});
        QTRY_VERIFY(strip->isVisible());
        QVERIFY2(strip->text().contains(u"null"_s, Qt::CaseInsensitive), qPrintable(strip->text()));
        QCoro::waitFor(page->state()->sendText(u"all well"_s));
        QTRY_VERIFY(!strip->isVisible());

        connectionState().socketConnected.setValue(false);
        QVERIFY(connecting->isVisible());
        QVERIFY(page->findChild<QProgressBar *>(u"chatAddedConnecting"_s)->isVisible());
        connectionState().socketConnected.setValue(true);
        QVERIFY(!connecting->isVisible());
    }

    // 700 px: the two tabs; 701 px: the two panes.
    void layouts()
    {
        auto *page = m_fixture->show(new ChatPage(m_fixture->context(), std::nullopt));
        m_fixture->window->resize(700, 700);
        QTRY_COMPARE(page->width(), 700);
        QVERIFY(!page->isWideLayout());
        QVERIFY(page->tabs()->isVisible());
        QVERIFY(page->conversationList()->isVisible() != page->messageList()->isVisible());
        m_fixture->window->resize(701, 700);
        QTRY_COMPARE(page->width(), 701);
        QVERIFY(page->isWideLayout());
        QVERIFY(!page->tabs()->isVisible());
        QVERIFY(page->conversationList()->isVisible() && page->messageList()->isVisible());
        QCOMPARE(page->header()->text(), u" : 0"_s.replace(u'0', toLocalDigits(currentProfile(), u"0"_s)));
        // A tap on a conversation on a narrow window shows its messages.
        m_fixture->window->resize(600, 700);
        QTRY_VERIFY(!page->isWideLayout());
        QTRY_VERIFY(page->state()->chats().loaded);
        page->openChatAt(0);
        QTRY_VERIFY(page->messageList()->isVisible());
        QTRY_COMPARE(page->state()->openChat().id, page->state()->chats().items.first().id);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("kurdish") << u"en"_s;
        QTest::newRow("persian") << u"fa"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        auto *page = m_fixture->show(new ChatPage(m_fixture->context(), 101));
        QTRY_COMPARE(page->state()->openChat().id, qint64(101));
        QTRY_VERIFY(page->state()->chats().loaded && page->state()->messages().loaded);
        const Product product = *QCoro::waitFor(ProductRemoteSource().get(1)).data();
        QCoro::waitFor(page->state()->sendProduct(product));
        // The card's picture is asked for once and comes, or the placeholder stays.
        QTRY_VERIFY_WITH_TIMEOUT(page->messageModel()->hasPicture(product.id), 10000);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"CreateChatMessage"_s},
                                                  {u"message"_s, u"refused"_s}}}});
        QCoro::waitFor(page->state()->sendText(u"not sent"_s));
        for (const QSize size : {QSize(1200, 760), QSize(600, 760)}) {
            m_fixture->window->resize(size);
            QTRY_COMPARE(page->width(), size.width());
            page->tabs()->setCurrentIndex(1);
            // The start toast shown and slid in to its place.
            test::letTurnsPass();
            QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(m_fixture->window->findChildren<Toast *>(),
                                                         [](const Toast *t) { return !t->isVisible() || t->slideOffset() == 0; }),
                                     5000);
            QVERIFY(m_fixture->window->grab().save(test::screenshotPath(
                u"chat_"_s + (size.width() > 700 ? u"wide_"_s : u"narrow_"_s) + profile)));
        }
    }
};

QTEST_MAIN(TestChat)
#include "test_chat.moc"
