// What a user's action on a notification does: silent kinds show nothing, any other opens the
// notification page over the application's router once, also when it comes from a worker
// thread through the named port or from the notification facility's signal.

#include "app/notification_controller.h"
#include "../support/event_turns.h"
#include "app/route_table.h"
#include "api/session.h"
#include "features/notification/notification_page.h"
#include "models/user.h"
#include "platform/notify/local_notifications.h"

#include <QCoroTask>
#include <QLabel>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

ReceivedAction actionOf(NotificationActionType type, const QString &title)
{
    ReceivedAction action;
    action.actionType = type;
    action.title = title;
    action.body = u"body of "_s + title;
    action.payload = u"{\"id\":7}"_s;
    return action;
}

int notificationPages(const Router &router)
{
    int count = 0;
    for (const RouterState &state : router.stack())
        count += state.matchedLocation == u"/notification-page"_s ? 1 : 0;
    return count;
}

} // namespace

class TestNotificationController : public QObject
{
    Q_OBJECT

    std::unique_ptr<Router> m_router;

private Q_SLOTS:
    void initTestCase()
    {
        Profile user = guestProfile();
        user.username = u"user"_s;
        user.appRole = AppRoles::SELLER;
        setCurrentUser(user);
        setAuthenticated();
    }
    void init()
    {
        m_router.reset(buildAppRouter());
        m_router->push(u"/about"_s);
        NotificationController::setNavigator(m_router.get());
        NotificationController::setSilentWait(std::chrono::milliseconds(300));
        removeActionPort(QString::fromUtf16(notificationActionPortName));
    }
    void cleanup()
    {
        NotificationController::setNavigator(nullptr);
        m_router.reset();
    }

    // A silent action waits its time and ends; nothing is shown then or after.
    void silentActionShowsNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("silent") << int(NotificationActionType::SilentAction);
        QTest::newRow("silent background") << int(NotificationActionType::SilentBackgroundAction);
    }
    void silentActionShowsNothing()
    {
        QFETCH(int, type);
        const qsizetype before = m_router->stack().size();
        QCoro::Task<void> handled
            = NotificationController::onActionReceivedMethod(actionOf(NotificationActionType(type), u"quiet"_s));
        QVERIFY(!handled.isReady()); // it is waiting
        QCoro::waitFor(std::move(handled));
        kv::test::letTurnsPass(); // the turns in which a page would open
        QCOMPARE(m_router->stack().size(), before);
        QCOMPARE(notificationPages(*m_router), 0);
    }

    // A normal action pushes the page once with the action; a second one replaces the page on
    // top instead of stacking another.
    void actionsOpenOnePage()
    {
        const qsizetype before = m_router->stack().size();
        const ReceivedAction first = actionOf(NotificationActionType::Default, u"first"_s);
        QCoro::waitFor(NotificationController::onActionReceivedMethod(first));
        QCOMPARE(m_router->stack().size(), before + 1);
        QCOMPARE(m_router->current().name, u"notificationPage"_s);
        QCOMPARE(m_router->current().extra.value<ReceivedAction>(), first);

        const ReceivedAction second = actionOf(NotificationActionType::Default, u"second"_s);
        QCoro::waitFor(NotificationController::onActionReceivedMethod(second));
        QCOMPARE(m_router->stack().size(), before + 1);
        QCOMPARE(notificationPages(*m_router), 1);
        QCOMPARE(m_router->current().extra.value<ReceivedAction>(), second);
        // The page below stays.
        QCOMPARE(m_router->stack().at(before - 1).matchedLocation, u"/about"_s);
    }

    // A notification page that is the only page is not taken off: the next one goes on top.
    void theFirstPageStays()
    {
        m_router->go(u"/notification-page"_s,
                     QVariant::fromValue(actionOf(NotificationActionType::Default, u"a"_s)));
        QCOMPARE(m_router->stack().size(), 1);
        QCoro::waitFor(NotificationController::openNotificationPage(
            actionOf(NotificationActionType::Default, u"b"_s)));
        QCOMPARE(m_router->stack().size(), 2);
    }

    void noNavigatorDoesNothing()
    {
        NotificationController::setNavigator(nullptr);
        const QList<RouterState> before = m_router->stack();
        QCoro::waitFor(NotificationController::onActionReceivedMethod(
            actionOf(NotificationActionType::Default, u"lost"_s)));
        QCoro::waitFor(NotificationController::openNotificationPage(
            actionOf(NotificationActionType::Default, u"lost"_s)));
        QCOMPARE(m_router->stack().size(), before.size());
        QCOMPARE(notificationPages(*m_router), 0);
    }

    // From a worker thread the action goes through the port to the interface thread, which
    // opens the page.
    void workerThreadGoesThroughThePort()
    {
        QObject receiver;
        installNotificationActions(&receiver, m_router.get());
        const ReceivedAction action = actionOf(NotificationActionType::Default, u"worker"_s);
        QThread *worker = QThread::create([action] {
            QCoro::waitFor(NotificationController::onActionReceivedMethod(action));
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QCOMPARE(notificationPages(*m_router), 0); // not opened on the worker
        QTRY_COMPARE(notificationPages(*m_router), 1);
        QCOMPARE(m_router->current().extra.value<ReceivedAction>(), action);

        // A port whose receiver is gone is no port: the handler opens the page itself.
        removeActionPort(QString::fromUtf16(notificationActionPortName));
        {
            QObject shortLived;
            registerActionPort(QString::fromUtf16(notificationActionPortName), &shortLived,
                               [](ReceivedAction) { QFAIL("the receiver is gone"); });
        }
        QVERIFY(!sendToActionPort(QString::fromUtf16(notificationActionPortName), action));
    }

    // The facility's click reaches the handler through the start-up wiring, and the route's
    // page shows the notification.
    void facilityClickOpensThePage()
    {
        QObject receiver;
        installNotificationActions(&receiver, m_router.get());
        Q_EMIT LocalNotifications::instance().actionReceived(u"order:12"_s);
        QTRY_COMPARE(notificationPages(*m_router), 1);
        const ReceivedAction shown = m_router->current().extra.value<ReceivedAction>();
        QCOMPARE(shown.payload, u"order:12"_s);
        QCOMPARE(shown.channelKey, u"alerts"_s);

        NotificationPage page({nullptr, m_router.get(), m_router->current(), nullptr},
                              u"Add : Sell"_s, u"12 - today"_s, shown.payload);
        QCOMPARE(page.findChild<QLabel *>(u"title"_s)->text(), u"Add : Sell"_s);
        QCOMPARE(page.findChild<QLabel *>(u"body"_s)->text(), u"12 - today"_s);
        QCOMPARE(page.findChild<QLabel *>(u"payload"_s)->text(), u"order:12"_s);
    }
};

QTEST_MAIN(TestNotificationController)
#include "test_notification_controller.moc"
