// The chat with the program as main starts it, signed in as the administrator, beside a second
// program signed in as the sample seller: the home menu's "chat" tile opens the chat; the
// seller's new conversation shows up live; a message typed and sent with Enter arrives live at
// the seller once and stands once here; the seller's answer arrives live; a message of a
// conversation that is not open comes as a toast; a product card goes out picked from the
// product list, with its id and name only.

#include "../features/events/other_chat_client.h"
#include "../support/screen_look.h"
#include "api/chat_repository.h"
#include "features/app_state.h"
#include "features/events/chat/chat_page.h"
#include "features/home/home_menu.h"
#include "journey.h"
#include "widgets/selector_list_view.h"

#include <QJsonArray>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::ChatMessage)

namespace {

ChatPage *shownChat(test::Journey &j)
{
    for (ChatPage *p : j.window()->findChildren<ChatPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

int rowOfChat(ChatPage *page, qint64 id)
{
    const auto &items = page->state()->chats().items;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return i;
    return -1;
}

int shownTimes(ChatPage *page, const QString &text)
{
    int n = 0;
    for (const ChatItem &it : page->state()->messages().items)
        n += it.message.text == text;
    return n;
}

bool toastSays(test::Journey &j, const QString &text)
{
    for (Toast *t : ToastHost::of(j.window())->toasts())
        if (t->isVisible() && (t->title().contains(text) || t->message().contains(text)))
            return true;
    return false;
}

} // namespace

class TestChatJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<kv::ChatMessage>(); }

    void chatBetweenTwoClients_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("kurdish") << u"en"_s;
        QTest::newRow("persian") << u"fa"_s;
    }
    void chatBetweenTwoClients()
    {
        QFETCH(QString, profile);
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
        switchLanguage(*j.window()->scope(), localeOf(profile));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());

        // The home menu's chat tile.
        QVERIFY(j.click(u"destination_home"_s));
        HomeMenu *menu = j.page()->findChild<HomeMenu *>();
        QVERIFY(menu);
        qsizetype tile = -1;
        for (qsizetype i = 0; i < menu->entries().size(); ++i)
            if (menu->entries()[i].label == u"chat"_s)
                tile = i;
        QVERIFY(tile >= 0);
        QVERIFY(j.click(u"menuTile%1"_s.arg(tile)));
        ChatPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = shownChat(j)) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page->state()->chats().loaded, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(j.peer.stats().value(u"activeSubscriptions"_s).toInt() >= 2, 10000);

        // The seller starts a conversation: it shows up here live.
        test::OtherChatClient seller(j.peer, u"seller"_s);
        const qint64 chatId = seller.createChat(u"Seller"_s);
        QVERIFY(chatId > 0);
        QTRY_VERIFY_WITH_TIMEOUT(rowOfChat(page, chatId) >= 0, 10000);
        ChatMessageFeed theirs(seller.client);
        theirs.addChat(chatId);
        QSignalSpy arrived(&theirs, &ChatMessageFeed::messageReceived);
        QTRY_VERIFY_WITH_TIMEOUT(j.peer.stats().value(u"activeSubscriptions"_s).toInt() >= 3, 10000);

        // Opened with a click, a message typed and sent with Enter.
        QListView *list = page->conversationList();
        const QRect row = list->visualRect(list->model()->index(rowOfChat(page, chatId), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE(page->state()->openChat().id, chatId);
        page->input()->setFocus();
        QTest::keyClicks(page->input(), u"hello seller"_s);
        QTest::keyClick(page->input(), Qt::Key_Return);
        QCOMPARE(page->input()->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 10000);
        QCOMPARE(arrived.at(0).at(0).value<ChatMessage>().text, std::optional<QString>(u"hello seller"_s));
        // A while in which it must not arrive twice.
        test::letTurnsPass();
        QTest::qWait(300);
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(shownTimes(page, u"hello seller"_s), 1);
        const QJsonObject stored = j.serverRows(u"chatMessages"_s).last().toObject();
        QCOMPARE(stored.value(u"body"_s).toObject(), (QJsonObject {{u"insert"_s, u"hello seller"_s}}));

        // The seller answers: it arrives live, once.
        seller.send(chatId, u"hello admin"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shownTimes(page, u"hello admin"_s), 1, 10000);

        // A message of another conversation is a toast.
        const qint64 other = seller.createChat(u"Another"_s);
        QTRY_VERIFY_WITH_TIMEOUT(rowOfChat(page, other) >= 0, 10000);
        seller.send(other, u"second thread"_s);
        QTRY_VERIFY_WITH_TIMEOUT(toastSays(j, u"message: %1"_s.arg(other)), 10000);
        QCOMPARE(shownTimes(page, u"second thread"_s), 0);

        // A product card, picked from the product list.
        QTest::mouseClick(page->productButton(), Qt::LeftButton);
        SelectorPickerDialog *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget())) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(picker->view()->list()->model()->rowCount() > 0, 10000);
        QListView *tiles = picker->view()->list();
        tiles->setFocus();
        // The first row is "All"; the second the first product.
        tiles->setCurrentIndex(tiles->model()->index(1, 0));
        QTest::keyClick(tiles, Qt::Key_Return);
        // The seller hears his own answer too, then the card.
        const auto cardArrived = [&arrived] {
            for (const QList<QVariant> &a : arrived)
                if (a.at(0).value<ChatMessage>().type == ChatMessageType::PRODUCT)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cardArrived(), 10000);
        const QJsonObject body = j.serverRows(u"chatMessages"_s).last()[u"body"_s].toObject();
        QCOMPARE(body.value(u"Products"_s).toArray().first().toObject().keys(), (QStringList {u"id"_s, u"name"_s}));
        QTRY_COMPARE(page->state()->messages().items.first().status, ChatSendStatus::sent);
        QCoreApplication::sendPostedEvents();
        QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_chat_"_s + profile)));
    }
};

QTEST_MAIN(TestChatJourneys)
#include "test_chat_journeys.moc"
