// After an online sign-in against the development server: the preload loads its lists in its
// order, fills the catalogue before counting it, starts the cache timer and opens one set of
// change notices, which each server change reaches once; signing out stops both, and the
// next sign-in starts one set again. The stored catalogue is read with the event loop turning,
// and a first download of the catalogue shows its counts on the home page.

#include "../support/event_turns.h"
#include "../support/peer_credential.h"
#include "../support/peer_server.h"
#include "api/catalogue_cache.h"
#include "api/change_notices.h"
#include "api/graphql_clients.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "core/language_profile.h"
#include "features/home/catalogue_fill_bar.h"
#include "features/home/home_page.h"
#include "api/error_decoding.h"
#include "features/session_data.h"
#include "features/shared_providers.h"
#include "platform/state/provider_container.h"
#include "localdb/stores/catalogue_stores.h"
#include "models/market.h"
#include "start_options_fixture.h"

#include <QCoroTask>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace kv;

class TestSessionPreload : public QObject
{
    Q_OBJECT

    test::PeerServer m_peer;

    Credential admin() const
    {
        return test::peerCredential(m_peer, u"admin"_s, u"admin-pass-26"_s);
    }

    static SignInConfirmations agree()
    {
        SignInConfirmations ask;
        ask.serverChange = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
        ask.clearLocalData = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
        return ask;
    }

    // A run in the Both work mode whose saved user is admin, so the sign-in keeps the local
    // rows.
    std::unique_ptr<StartedApp> start(const QTemporaryDir &dir)
    {
        {
            AppSettings settings = loadPreferencesSafely(dir.path());
            settings.writeInt(u"workMode"_s, 0);
            settings.writeString(u"userName"_s, u"admin"_s);
        }
        return startApplication(serverStartOptions(dir, m_peer.address()));
    }

    static QList<PreloadStep> stepsOf(const QSignalSpy &spy)
    {
        QList<PreloadStep> steps;
        for (const QList<QVariant> &args : spy)
            steps << args.at(0).value<PreloadStep>();
        return steps;
    }

    bool signInAndPreload(QSignalSpy &steps)
    {
        steps.clear();
        const ApiResult<Token> result = QCoro::waitFor(signIn(admin(), agree()));
        if (!apiResultHasNoError(result))
            return false;
        return QTest::qWaitFor(
            [&] {
                return !steps.isEmpty()
                    && steps.constLast().at(0).value<PreloadStep>() == PreloadStep::finished;
            },
            60000); // generous: a sanitizer build on a loaded machine
    }

    int activeSubscriptions() const
    {
        return m_peer.stats().value(u"activeSubscriptions"_s).toInt();
    }

    // A change made by another user of the server, with a session of its own.
    QJsonObject mutate(const QString &name, const QString &text)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_peer.address() + u"/graphql"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("authorization", "Bearer " + test::PeerServer::token().toUtf8());
        const QJsonObject body {{u"query"_s, text}, {u"operationName"_s, name}};
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value(u"data"_s).toObject().value(name).toObject();
    }

    qint64 createOrder()
    {
        return mutate(u"OrderCreate"_s,
                      u"mutation OrderCreate { OrderCreate(newOrderData: {date: "_s
                      u"\"2026-03-01T10:00:00\", customerRef: 1, type: 3, realsum: 1500, "_s
                      u"items: []}) { id } }"_s)
            .value(u"id"_s)
            .toInteger();
    }

    // Waits until the server is quiet, then answers the notices seen.
    static QList<ServerNotice> settled(const QList<ServerNotice> &seen, qsizetype expected)
    {
        (void)QTest::qWaitFor([&] { return seen.size() >= expected; }, 10000);
        kv::test::letTurnsPass();
        QTest::qWait(400); // a second set would deliver its copies within this
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<PreloadStep>();
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
    }

    void init() { m_peer.reset(); }

    void preloadTimerAndNoticesOncePerSession()
    {
        QTemporaryDir dir;
        auto app = start(dir);
        QSignalSpy steps(app->session.get(), &SessionData::stepDone);
        QList<ServerNotice> seen;
        QObject listening;
        connect(&serverNotices(), &NotifierBase::changed, &listening,
                [&seen] { seen << serverNotices().state(); });

        QVERIFY(signInAndPreload(steps));
        const QList<PreloadStep> expected {
            PreloadStep::listsLoaded,       PreloadStep::invoicePrepared,
            PreloadStep::catalogueFilled,   PreloadStep::cacheMarksChecked,
            PreloadStep::syncStarted,       PreloadStep::cacheTimerStarted,
            PreloadStep::noticesOpened,     PreloadStep::printAssetsLoaded,
            PreloadStep::finished};
        QCOMPARE(stepsOf(steps), expected);

        // The lists of the server, all of them.
        const QJsonArray boxes
            = m_peer.control({{u"rows"_s, u"accounting.cashboxes"_s}}).value(u"rows"_s).toArray();
        const QJsonArray accounts = m_peer.control({{u"rows"_s, u"accounting.bankaccounts"_s}})
                                        .value(u"rows"_s)
                                        .toArray();
        const QJsonArray markets
            = m_peer.control({{u"rows"_s, u"markets"_s}}).value(u"rows"_s).toArray();
        QVERIFY(!boxes.isEmpty() && !accounts.isEmpty() && !markets.isEmpty());
        QCOMPARE(knownCashBoxes().size(), boxes.size());
        QCOMPARE(bankAccountList().size(), accounts.size());
        QCOMPARE(defaultBankAccount().id, bankAccountList().constFirst().id);
        QCOMPARE(marketRates().size(), markets.size());
        QCOMPARE(newOrderState().state().customer.id, 0); // no default customer chosen

        CacheTimer *timer = app->session->cacheTimer();
        QVERIFY(timer->running());
        QCOMPARE(timer->findChild<QTimer *>()->interval(), 10000);

        QTRY_COMPARE_WITH_TIMEOUT(activeSubscriptions(), 4, 10000);
        const qint64 id = createOrder();
        QVERIFY(id > 0);
        mutate(u"OrderUpdate"_s,
               u"mutation OrderUpdate { OrderUpdate(updateOrderData: {id: %1, date: "_s
               u"\"2026-03-01T10:00:00\", customerRef: 1, type: 3, realsum: 1700, items: []}) "_s
               u"{ id } }"_s.arg(id));
        mutate(u"DocCreate"_s,
               u"mutation DocCreate { DocCreate(newdocData: {date: \"2026-03-01T10:00:00\", "_s
               u"refID: 0, refTable: 11, Transactions: []}) { id } }"_s);
        mutate(u"OrderRemove"_s, u"mutation OrderRemove { OrderRemove(id: %1) { id } }"_s.arg(id));
        QList<ServerNotice> once = settled(seen, 4);
        QCOMPARE(once.size(), 4);
        // The id in the profile's digits, as the notice shows it.
        const QString idText = toLocalDigits(currentProfile(), QString::number(id)) + u" - "_s;
        QVERIFY(once.at(0).body.startsWith(idText));
        QVERIFY(once.at(3).body.startsWith(idText));

        // Signing out ends the timer and the notices.
        setSignedOut();
        QVERIFY(!timer->running());
        QVERIFY(!orderChangeSubscriptionsOpen());
        QTRY_COMPARE_WITH_TIMEOUT(activeSubscriptions(), 0, 10000);
        seen.clear();
        QVERIFY(createOrder() > 0);
        QCOMPARE(settled(seen, 0).size(), 0);

        // The next sign-in opens one set again.
        QVERIFY(signInAndPreload(steps));
        QVERIFY(timer->running());
        QTRY_COMPARE_WITH_TIMEOUT(activeSubscriptions(), 4, 10000);
        kv::test::letTurnsPass();
        QTest::qWait(300); // a while in which no other set may open
        QCOMPARE(activeSubscriptions(), 4);
        QVERIFY(createOrder() > 0);
        QCOMPARE(settled(seen, 1).size(), 1);

        setSignedOut();
        QTRY_VERIFY_WITH_TIMEOUT(timer->idle(), 20000);
    }

    // The preload puts the user's own customer on the user and into the customer form, and
    // makes the default customer of the settings the selected one, the new invoice's as well.
    void preloadChoosesTheOwnAndDefaultCustomers()
    {
        QTemporaryDir dir;
        {
            AppSettings settings = loadPreferencesSafely(dir.path());
            settings.writeInt(u"workMode"_s, 0);
            settings.writeString(u"userName"_s, u"visitor"_s);
            settings.writeInt(u"selectDefaultCustomerId"_s, 4);
            settings.writeBool(u"selectDefaultCustomer"_s, true);
        }
        auto app = startApplication(serverStartOptions(dir, m_peer.address()));
        QSignalSpy steps(app->session.get(), &SessionData::stepDone);
        const ApiResult<Token> result = QCoro::waitFor(
            signIn(test::peerCredential(m_peer, u"visitor"_s, u"visitor-pass-26"_s), agree()));
        QVERIFY2(apiResultHasNoError(result), qPrintable(errorMessageOf(result)));
        QTRY_VERIFY_WITH_TIMEOUT(
            !steps.isEmpty() && steps.constLast().at(0).value<PreloadStep>() == PreloadStep::finished,
            20000);
        ProviderContainer &scope = *app->scope;
        QCOMPARE(scope.notifier(selectedCustomerProvider)->state().id, qint64(4));
        const ApiResult<Customer> fetched = scope.notifier(customerResultProvider)->state();
        QCOMPARE(fetched.actionType, ActionType::GET);
        QVERIFY(fetched.data() && fetched.data()->id == 4);
        QCOMPARE(newOrderState().state().customer.id, qint64(4));
        QCOMPARE(currentUser().customer.id, qint64(2));
        QCOMPARE(scope.notifier(customerFormProvider)->state().id, qint64(2));
        setSignedOut();
        // A fill still on its way would write the server's products into the next case's store.
        QTRY_VERIFY_WITH_TIMEOUT(app->session->cacheTimer()->idle(), 20000);
    }

    // The catalogue is filled before it is counted: a full local copy keeps the cache marks.
    void catalogueCountedAfterItsFill_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("reset");
        QTest::newRow("999 products: everything again") << 999 << true;
        QTest::newRow("1000 products: marks kept") << 1000 << false;
    }
    void catalogueCountedAfterItsFill()
    {
        QFETCH(int, stored);
        QFETCH(bool, reset);
        QTemporaryDir dir;
        const QDateTime mark = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
        auto app = start(dir);
        app->settings->setProductLastCacheDate(mark);
        app->settings->setCustomerLastCacheDate(mark);
        QList<Product> products;
        for (int i = 1; i <= stored; ++i) {
            products << createProductWith(100000 + i, u"local %1"_s.arg(i));
        }
        ProductCatalog().clear();
        QVERIFY(apiResultHasNoError(ProductsLocalService().save(products)));
        QCOMPARE(ProductCatalog().count(), 0);

        QSignalSpy steps(app->session.get(), &SessionData::stepDone);
        qint64 counted = -1;
        QDateTime productMark, customerMark;
        connect(app->session.get(), &SessionData::stepDone, this, [&](PreloadStep step) {
            if (step != PreloadStep::cacheMarksChecked)
                return;
            counted = countCachedRecords();
            productMark = app->settings->readProductLastCacheDate();
            customerMark = app->settings->readCustomerLastCacheDate();
        });
        QVERIFY(signInAndPreload(steps));
        QVERIFY(counted >= stored);
        const QDateTime expected = reset ? QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()) : mark;
        QCOMPARE(productMark.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(customerMark.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());

        setSignedOut();
        QTRY_VERIFY_WITH_TIMEOUT(app->session->cacheTimer()->idle(), 20000);
    }

    // The stored catalogue is read after sign-in in steps, each followed by a turn of the event
    // loop: a timer keeps firing while it is read, and the catalogue ends up with the products
    // that one read of the whole store gives, in its order.
    void storedCatalogueReadLeavesTheLoopTurning()
    {
        constexpr int stored = 12'000;
        QTemporaryDir dir;
        auto app = start(dir);
        QList<Product> products;
        for (int i = 1; i <= stored; ++i)
            products << createProductWith(100000 + i, u"local %1"_s.arg(i));
        QVERIFY(apiResultHasNoError(ProductsLocalService().save(products)));
        const ApiResult<QList<Product>> oneRead = ProductsLocalService().all();
        QVERIFY(oneRead.data() && oneRead.data()->size() == stored);
        ProductCatalog().clear();

        int turns = 0;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
        ticker.start();
        int turnsBefore = -1, turnsAfter = -1;
        QList<Product> filled;
        QSignalSpy steps(app->session.get(), &SessionData::stepDone);
        connect(app->session.get(), &SessionData::stepDone, this, [&](PreloadStep step) {
            if (step == PreloadStep::invoicePrepared)
                turnsBefore = turns; // the step right before the read starts
            if (step == PreloadStep::catalogueFilled) {
                turnsAfter = turns;
                filled = ProductCatalog().all();
            }
        });
        QVERIFY(signInAndPreload(steps));
        ticker.stop();
        QVERIFY(turnsBefore >= 0);
        // A turn at least after every step of the read but the last.
        QVERIFY2(turnsAfter - turnsBefore >= stored / ProductRepository::fillStepRows - 1,
                 qPrintable(QString::number(turnsAfter - turnsBefore)));
        QCOMPARE(filled.size(), stored);
        QVERIFY(filled == *oneRead.data());

        setSignedOut();
        QTRY_VERIFY_WITH_TIMEOUT(app->session->cacheTimer()->idle(), 20000);
    }

    // A first sign-in on an empty local copy downloads the whole catalogue: while it runs the
    // home page shows a determinate bar with the counts against the server's total and stays in
    // use; the bar goes once the download has ended, at total / total.
    void firstFillShowsItsCountsOnTheHomePage()
    {
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, 3000}}}});
        // The count and the first page come at once, the second page late: a moment in the
        // middle of the download that the test can look at.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s}, {u"ms"_s, 3000},
                                                  {u"operation"_s, u"Products"_s},
                                                  {u"after"_s, 2}}}});
        QTemporaryDir dir;
        auto app = start(dir);
        MainWindow *window = app->window.get();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSignalSpy progress(app->session->productCache(), &ProductCache::progress);
        QSignalSpy steps(app->session.get(), &SessionData::stepDone);
        QVERIFY(signInAndPreload(steps));
        QTRY_VERIFY(qobject_cast<HomePage *>(window->currentPage()));
        auto *home = qobject_cast<HomePage *>(window->currentPage());
        CatalogueFillBar *fill = home->fillBar();

        QTRY_VERIFY_WITH_TIMEOUT(fill->isVisible() && fill->bar()->value() == 1000, 20000);
        QCOMPARE(fill->bar()->maximum(), 3000);
        QCOMPARE(fill->countText(), u"\u200F۱,۰۰۰ / ۳,۰۰۰"_s); // right to left: 1000 first
        // The page answers meanwhile.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(home->state()->tabName(), u"history"_s);
        QVERIFY(fill->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!fill->isVisible(), 30000);
        const CacheProgress first = progress.first().first().value<CacheProgress>();
        const CacheProgress last = progress.last().first().value<CacheProgress>();
        QCOMPARE(first, (CacheProgress {0, 0, 3000, false}));
        QCOMPARE(last.stored, 3000);
        QCOMPARE(last.total, 3000);
        QVERIFY(last.finished);
        QCOMPARE(catalogueFillState().state(), last);

        setSignedOut();
        QTRY_VERIFY_WITH_TIMEOUT(app->session->cacheTimer()->idle(), 20000);
    }
};

QTEST_MAIN(TestSessionPreload)
#include "test_session_preload.moc"
