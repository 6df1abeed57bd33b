// A visitor's sign-in with tracking switched on at the server, through the application's own
// start-up: without a location service the GPS dialog shows and the sign-in fails with
// "GPS required", starting nothing; with one, the preload starts tracking and the start point
// reaches the server; signing out ends the stream, and the next sign-in runs one again.

#include "../support/event_turns.h"
#include "../support/peer_credential.h"
#include "../support/nmea_log.h"
#include "../support/peer_server.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "features/location_tracking.h"
#include "features/session_data.h"
#include "start_options_fixture.h"
#include "widgets/choice_dialog.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// One development server serves the whole class, while each test starts an application of its own
// on a fresh settings folder. Tracking is judged from three sides: the steps the session signals,
// the subscriptions alive in the process, and the requests and rows the server counted.
class TestVisitorTracking : public QObject
{
    Q_OBJECT

    test::PeerServer m_peer;
    QTemporaryDir m_logs;

    Credential visitor() const
    {
        return test::peerCredential(m_peer, u"visitor"_s, u"visitor-pass-26"_s);
    }

    // The inner block ends the life of the settings object before the application starts on the
    // same directory, so start-up finds the work mode and user name already written.
    std::unique_ptr<StartedApp> start(const QTemporaryDir &dir)
    {
        {
            AppSettings settings = loadPreferencesSafely(dir.path());
            settings.writeInt(u"workMode"_s, 0);
            settings.writeString(u"userName"_s, u"visitor"_s);
        }
        return startApplication(serverStartOptions(dir, m_peer.address()));
    }

    // Asks the server for its stored rows, so a test sees what was kept there and not only what
    // was sent.
    QJsonArray storedPoints() const
    {
        return m_peer.control({{u"rows"_s, u"trackings"_s}}).value(u"rows"_s).toArray();
    }

    // Searches all descendants of the application object; a subscription that still exists but has
    // stopped is not counted.
    int activeStreams() const
    {
        const auto streams = qApp->findChildren<PositionSubscription *>();
        return int(std::count_if(streams.begin(), streams.end(),
                                 [](PositionSubscription *s) { return s->isActive(); }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The signal spies keep each step as a QVariant and the tests convert it back, so the type
        // is registered before the first spy exists.
        qRegisterMetaType<PreloadStep>();
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        m_peer.setSettingRow(u"visitorTracking"_s, u"true"_s);
    }
    // The tests compare absolute request counts, so each one begins from a reset server.
    void init() { m_peer.reset(); }
    // The tests hand over the address of a local LocationService. This runs after a failed check
    // too, so the next test does not begin with a pointer to a destroyed object.
    void cleanup() { setDeviceLocation(nullptr); }

    void withoutGpsTheSignInFails()
    {
        QTemporaryDir dir;
        auto app = start(dir);
        LocationService location({.source = LocationService::SourceKind::NmeaSimulation,
                                  .nmeaPath = m_logs.filePath(u"no-receiver.nmea"_s)});
        setDeviceLocation(&location);
        QSignalSpy steps(app->session.get(), &SessionData::stepDone);

        // Started but not awaited here: the sign-in ends only after the dialog is answered, and
        // that happens below in this same function.
        QCoro::Task<ApiResult<Token>> signingIn = signIn(visitor());
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = app->window->findChild<ChoiceDialog *>()), 20000);
        QCOMPARE(dialog->title(), u"GPS Required"_s);
        QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
        const ApiResult<Token> result = QCoro::waitFor(signingIn);
        QCOMPARE(result.errorText().value_or(QString()), u"GPS required"_s);
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());
        kv::test::letTurnsPass();
        QTest::qWait(300); // a while in which no tracking may start
        QCOMPARE(steps.size(), 0);
        QVERIFY(!trackingSubscription());
        QCOMPARE(m_peer.requestCount(u"TrackingCreate"_s), 0);
    }

    void trackingRunsOncePerSession()
    {
        QTemporaryDir dir;
        auto app = start(dir);
        LocationService location({.source = LocationService::SourceKind::NmeaSimulation,
                                  .nmeaPath = test::writeNmeaLog(m_logs, {{35.56, 45.43}})});
        setDeviceLocation(&location);
        QSignalSpy steps(app->session.get(), &SessionData::stepDone);
        // Points may already be stored, so the final check counts from this number.
        const qsizetype seeded = storedPoints().size();

        // The second round shows that signing out leaves nothing behind that would block or double
        // the stream. Request counts add up over the rounds: 2 after the first, 4 after the
        // second.
        for (int session = 1; session <= 2; ++session) {
            steps.clear();
            const ApiResult<Token> result = QCoro::waitFor(signIn(visitor()));
            QVERIFY2(apiResultHasNoError(result), qPrintable(result.errorText().value_or(QString())));
            QTRY_VERIFY_WITH_TIMEOUT(
                !steps.isEmpty()
                    && steps.constLast().at(0).value<PreloadStep>() == PreloadStep::finished,
                20000);
            QVERIFY(steps.contains(QVariantList {QVariant::fromValue(PreloadStep::trackingStarted)}));
            // The start point and the stream's first fix, for the visitor's person record.
            QTRY_COMPARE_WITH_TIMEOUT(m_peer.requestCount(u"TrackingCreate"_s), 2 * session,
                                      10000);
            QVERIFY(trackingSubscription());
            QCOMPARE(activeStreams(), 1);

            // The subscription must be gone as soon as the call returns, while its stream may take
            // some turns of the event loop to stop.
            setSignedOut();
            QVERIFY(!trackingSubscription());
            QTRY_COMPARE(activeStreams(), 0);
        }
        const QJsonArray points = storedPoints();
        // Two sessions with two points each give the 4 new rows.
        QCOMPARE(points.size(), seeded + 4);
        for (qsizetype i = seeded; i < points.size(); ++i)
            QCOMPARE(points.at(i).toObject().value(u"visitorRef"_s).toInteger(), 2);
        // Lets the cache timer come to rest before the application is destroyed at the end of the
        // test.
        QTRY_VERIFY_WITH_TIMEOUT(app->session->cacheTimer()->idle(), 20000);
    }
};

QTEST_MAIN(TestVisitorTracking)
#include "test_visitor_tracking.moc"
