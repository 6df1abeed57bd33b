/*
 * Drives the real window from sign-in page to home page and back, and checks that a refused
 * password leaves the user where they were. Each case starts its own server and an application
 * over a fresh temporary folder, then waits for the page's state to report started before it fills
 * in the fields. The outcome is read both from the process-wide sign-in status and from the type
 * of the window's current page.
 */
#include "../support/peer_server.h"
#include "api/session.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "features/home/home_page.h"
#include "features/signin/sign_in_page.h"
#include "features/signin/sign_in_state.h"
#include "models/user.h"
#include "start_options_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// The road a newcomer takes: the application opens on the sign-in page, a sample account of the
// development server signs in by keys alone and reaches the home page, and signing out returns
// to the sign-in page.
class TestSignInPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInReachesHomeAndSignOutReturns()
    {
        // Server and folder are declared before the application, so they are destroyed after it
        // and stay usable through its teardown.
        test::PeerServer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errorText()));
        QTemporaryDir dir;
        auto app = startApplication(serverStartOptions(dir, peer.address()));
        MainWindow *window = app->window.get();
        window->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto *page = qobject_cast<SignInPage *>(window->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->state()->started());
        QCOMPARE(page->serverField()->text(), peer.address());

        page->userNameField()->setFocus();
        // Typing replaces a selection; without it, a name already in the field would be joined to
        // the typed one.
        page->userNameField()->selectAll();
        QTest::keyClicks(page->userNameField(), u"admin"_s);
        page->passwordField()->setFocus();
        QTest::keyClicks(page->passwordField(), u"admin-pass-26"_s);
        QTest::keyClick(page->passwordField(), Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(AuthStatusNotifier::instance().isAuthenticated(), 20000);
        QCOMPARE(currentUser().appRole, AppRoles::ADMIN);
        // Waited for separately, as the status can change before the page does.
        QTRY_VERIFY(qobject_cast<HomePage *>(window->currentPage()));

        // The status outlives this case's application, and the next case expects it to be
        // unauthenticated.
        setSignedOut();
        QTRY_VERIFY(qobject_cast<SignInPage *>(window->currentPage()));
        QVERIFY(Session::instance().token().accessToken.isEmpty());
    }

    void wrongPasswordStaysOnSignIn()
    {
        test::PeerServer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errorText()));
        QTemporaryDir dir;
        auto app = startApplication(serverStartOptions(dir, peer.address()));
        auto *page = qobject_cast<SignInPage *>(app->window->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->state()->started());
        page->userNameField()->setText(u"admin"_s);
        page->passwordField()->setText(u"not-the-password"_s);
        // Submitting directly sends no key events, so this case needs neither focus nor an exposed
        // window.
        page->submit();
        QTRY_VERIFY_WITH_TIMEOUT(!page->state()->signingIn(), 20000);
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());
        QVERIFY(qobject_cast<SignInPage *>(app->window->currentPage()));
    }
};

QTEST_MAIN(TestSignInPath)
#include "test_sign_in_path.moc"
