// A shop's ordinary day with the program as main starts it: the first sign-in and a walk
// through the home page, the second start of the same program, and a visitor whom the
// location check turns away.

#include "../support/nmea_log.h"
#include "api/session_token.h"
#include "app/route_error_page.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "features/history/history_tab.h"
#include "features/settings/settings_page.h"
#include "features/accounts/sign_up_pages.h"
#include "features/location_tracking.h"
#include "journey.h"
#include "widgets/choice_dialog.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QSlider>

using namespace Qt::StringLiterals;
using namespace kv;

class TestDailyJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstDay()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");

        // Sign in as the administrator: the home page.
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());

        // The history shows the shop's journal lines.
        QVERIFY(j.click(u"destination_history"_s));
        const auto shownLines = [&j]() -> TransListPage * {
            for (TransListPage *p : j.page()->findChildren<TransListPage *>()) {
                if (p->isVisible())
                    return p;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownLines() && !shownLines()->lines().isEmpty(), 15000);
        TransListPage *lines = shownLines();
        QVERIFY(lines->errorText().isEmpty());

        // Settings: a new scale shows on the open pages at once.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(j.clickMore(MoreEntry::settings));
        QTRY_VERIFY(j.pageAs<SettingsPage>());
        QWidget *home = j.window()->findChild<HomePage *>();
        QVERIFY(home);
        const qreal homeSize = home->font().pointSizeF();
        const qreal settingsSize = j.page()->font().pointSizeF();
        auto *slider = j.page()->findChild<QSlider *>(u"scaleSlider"_s);
        QVERIFY(slider);
        slider->setFocus();
        QTest::keyClick(slider, slider->value() + 1 <= slider->maximum() ? Qt::Key_Up : Qt::Key_Down);
        QTRY_VERIFY(j.page()->font().pointSizeF() != settingsSize);
        QTRY_VERIFY(home->font().pointSizeF() != homeSize);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // More → "Account": the signed-in user's account page.
        QVERIFY(j.clickMore(MoreEntry::account));
        QTRY_VERIFY(j.pageAs<SignUpInfoPage>());
        QVERIFY(!j.pageAs<RouteErrorPage>());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // Sign out: the sign-in page.
        QVERIFY(j.clickMore(MoreEntry::exit));
        QTRY_VERIFY(j.pageAs<SignInPage>());
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());
    }

    void secondRun()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        const int logins = j.peer.requestCount(u"login"_s);

        // The same program started again on the same folders.
        QVERIFY2(j.restart(&error), qPrintable(error));
        SignInPage *signIn = j.waitForSignInPage();
        QVERIFY(signIn);
        QCOMPARE(signIn->serverField()->text(), j.peer.address());
        QCOMPARE(signIn->userNameField()->text(), u"manager"_s);
        QTRY_COMPARE_WITH_TIMEOUT(signIn->passwordField()->text(), u"manager-pass-26"_s, 10000);

        // "Login" alone signs in, at the server.
        QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
        QVERIFY(j.waitForHome());
        QCOMPARE(j.peer.requestCount(u"login"_s), logins + 1);
        QVERIFY(connectionState().serverReachable.value());
        QVERIFY(j.waitForPreload());
    }

    void visitorRefusedByTheLocationCheck()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
        j.peer.setSettingRow(u"visitorTracking"_s, u"true"_s);
        QTemporaryDir logs;
        LocationService location({.source = LocationService::SourceKind::NmeaSimulation,
                                  .nmeaPath = logs.filePath(u"no-receiver.nmea"_s)});
        setDeviceLocation(&location);

        SignInPage *signIn = j.waitForSignInPage();
        QVERIFY(signIn);
        test::Journey::retype(signIn->userNameField(), u"visitor"_s);
        test::Journey::retype(signIn->passwordField(), u"visitor-pass-26"_s);
        QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);

        // The location question: the user agrees, and there is still no position source.
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = j.window()->findChild<ChoiceDialog *>()), 20000);
        QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Session::instance().loginResult().errorText().value_or(QString()),
                                  u"GPS required"_s, 20000);
        QTRY_VERIFY(!Session::instance().signingIn());
        QVERIFY(j.pageAs<SignInPage>());
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());

        // No token stays, in memory or in the credential store.
        QVERIFY(Session::instance().token().accessToken.isEmpty());
        QVERIFY(sessionToken().accessToken().isEmpty());
        const std::optional<QString> stored = QCoro::waitFor(secretStore().read(secretTokenKey()));
        QVERIFY(!stored || stored->isEmpty());
        setDeviceLocation(nullptr);
        j.peer.setSettingRow(u"visitorTracking"_s, u"false"_s);
    }

};

QTEST_MAIN(TestDailyJourneys)
#include "test_daily_journeys.moc"
