#pragma once

// What every journey stands on: the program started the way main starts it, its window, the
// development server on a loopback port of its own, the real SQLite file and preferences in a
// temporary folder, and the credential store that scripts/test gives every test. The steps
// are a user's: keys and clicks on the window's widgets.

#include "../app/start_options_fixture.h"
#include "../support/event_turns.h"
#include "../support/peer_server.h"
#include "api/connection_health.h"
#include "api/repository_rule.h"
#include "api/secret_store.h"
#include "api/session.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_list_screen.h"
#include "features/home/home_page.h"
#include "features/more/more_menu.h"
#include "features/signin/sign_in_page.h"
#include "features/signin/sign_in_state.h"
#include "features/session_data.h"
#include "localdb/local_database.h"
#include "models/connection_state.h"
#include "widgets/choice_dialog.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace kv::test {

class Journey
{
public:
    PeerServer peer;
    QTemporaryDir dir;
    std::unique_ptr<StartedApp> app;

    ~Journey()
    {
        app.reset();
        resetProcessState();
    }

    // What a new process starts from: nobody signed in, the server counted as reachable.
    static void resetProcessState()
    {
        // What the closed program left to delete goes first, as it would with its process.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::instance().reset();
        ConnectionState &state = connectionState();
        state.serverReachable.setValue(true);
        state.offlineFlag.setValue(false);
        state.currentSyncState = SyncState::ONLINE;
        reconnectWatch().resumeAfterSignIn();
    }

    // The server, then the program whose saved server is that server.
    bool begin(QString *error)
    {
        if (!peer.start()) {
            *error = peer.errorText();
            return false;
        }
        app = startApplication(serverStartOptions(dir, peer.address()));
        return open(error);
    }

    // begin(), then the user signed in through the sign-in page, the preload run to its end;
    // every journey needs the real credential store.
    bool beginSignedIn(const QString &user, const QString &password, QString *error)
    {
        if (!begin(error))
            return false;
        if (!keyringAvailable()) {
            *error = QStringLiteral("the credential store is not reachable");
            return false;
        }
        if (!signInThroughPage(user, password) || !waitForPreload()) {
            *error = QStringLiteral("%1 did not reach the home page").arg(user);
            return false;
        }
        return true;
    }

    // The program once more on the same folders, as a second run of the same user.
    bool restart(QString *error)
    {
        app.reset();
        resetProcessState();
        StartOptions options = temporaryStartOptions(dir);
        options.contactServer = true;
        app = startApplication(options);
        return open(error);
    }

    MainWindow *window() const { return app->window.get(); }

    // The window at that size (no smaller than its pages allow), its pages laid out for it;
    // false when the size does not come.
    bool resizeWindow(int width, int height) const
    {
        window()->resize(width, height);
        const auto settled = [this, width, height] {
            const QSize wanted = QSize(width, height)
                                     .expandedTo(window()->minimumSize())
                                     .boundedTo(window()->maximumSize());
            return window()->size() == wanted;
        };
        if (!QTest::qWaitFor(settled, 10000)) {
            qWarning("the window is %dx%d, not %dx%d (minimum %dx%d)", window()->width(),
                     window()->height(), width, height, window()->minimumWidth(),
                     window()->minimumHeight());
            return false;
        }
        QCoreApplication::sendPostedEvents();
        return true;
    }
    QWidget *page() const { return window()->currentPage(); }

    // Before a picture of a page or dialog built anew (after a language switch the pages are
    // built again at once): what their builds hand to later turns of the event loop (the home
    // page's statistics and then its side menu, one turn each) is let in, with the layouts it
    // asks for. Data a page loads is waited for where it is read.
    static void settleRebuiltPages(int turns = 3) { letTurnsPass(turns); }

    template<typename P> P *pageAs() const { return qobject_cast<P *>(page()); }

    // Waits for the sign-in page, types what it is given over what the fields hold (an empty
    // text keeps the field), and presses "Login".
    bool signInThroughPage(const QString &user, const QString &password)
    {
        SignInPage *signIn = waitForSignInPage();
        if (!signIn)
            return false;
        if (!user.isEmpty())
            retype(signIn->userNameField(), user);
        if (!password.isEmpty())
            retype(signIn->passwordField(), password);
        QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
        if (waitForHome())
            return true;
        // A request the previous program of this test process left on its own server's closed
        // port can count this server unreachable at the first press; a person presses Login
        // once more when the connection shows again.
        if (pageAs<SignInPage>() == signIn && peer.isRunning()
            && QTest::qWaitFor([] { return connectionState().serverReachable.value(); }, 15000)) {
            // The first press may have asked whether to sign in offline; the person answers
            // No before pressing again, so no question is left open over the later pages.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *asked = qobject_cast<ChoiceDialog *>(top); asked && asked->isVisible()) {
                    if (QAbstractButton *no = asked->button(ChoiceDialog::No))
                        QTest::mouseClick(no, Qt::LeftButton);
                    else
                        asked->reject();
                }
            (void)QTest::qWaitFor([] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (qobject_cast<ChoiceDialog *>(top) && top->isVisible())
                        return false;
                return true;
            }, 5000);
            QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
            if (waitForHome())
                return true;
        }
        const ApiResult<Token> &result = Session::instance().loginResult();
        qWarning("sign-in did not reach the home page: page %s, server \"%s\", user \"%s\", "
                 "result \"%s\", field errors \"%s\" \"%s\" \"%s\"",
                 page() ? page()->metaObject()->className() : "none",
                 qPrintable(signIn->serverField()->text()), qPrintable(signIn->userNameField()->text()),
                 qPrintable(result.errorText().value_or(
                     result.exception() ? result.exception()->describe() : QString())),
                 qPrintable(signIn->fieldError(signIn->serverField())),
                 qPrintable(signIn->fieldError(signIn->userNameField())),
                 qPrintable(signIn->fieldError(signIn->passwordField())));
        return false;
    }

    // "Login" pressed on the sign-in page as it stands; while the server cannot be reached the
    // page asks whether to sign in offline, and the person who must sell answers Yes. True
    // once the home page is up. A lost answer is given up only after the requests' 40 s, and a
    // sign-in may meet two on a line that drops or loses every request: hence the long bound.
    bool signInOfflineIfAsked(SignInPage *signIn, int timeoutMs = 90000) const
    {
        const auto offlineQuestion = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *asked = qobject_cast<ChoiceDialog *>(top); asked && asked->isVisible()
                    && asked->title() == connectionRefusalText().str())
                    return asked;
            return static_cast<ChoiceDialog *>(nullptr);
        };
        const auto home = [this] {
            return pageAs<HomePage>() && AuthStatusNotifier::instance().isAuthenticated();
        };
        // The page may have asked by itself, when the connection was found gone while the
        // saved sign-in was on it; its question is modal, so the button is not pressed then.
        if (!offlineQuestion())
            QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return home() || offlineQuestion(); }, timeoutMs))
            return false;
        if (ChoiceDialog *asked = offlineQuestion())
            QTest::mouseClick(asked->button(ChoiceDialog::Yes), Qt::LeftButton);
        return waitForHome(timeoutMs);
    }

    // The sign-in page once it has shown the saved sign-in (its start may rebuild it in the
    // saved language first); null when none came.
    SignInPage *waitForSignInPage() const
    {
        const auto ready = [this] {
            SignInPage *p = pageAs<SignInPage>();
            return p && p->state() && p->state()->started();
        };
        if (!QTest::qWaitFor(ready, 30000))
            return nullptr;
        // The start rebuilt the page synchronously. A running server is heard from first, as a
        // person sees the connection before pressing Login.
        if (peer.isRunning())
            (void)QTest::qWaitFor([] { return connectionState().serverReachable.value(); }, 15000);
        return ready() ? pageAs<SignInPage>() : nullptr;
    }

    // Generous: a sanitizer build on a busy machine signs in slowly, and the wait ends as soon
    // as the home page is up.
    bool waitForHome(int timeoutMs = 45000) const
    {
        return QTest::qWaitFor(
            [this] { return pageAs<HomePage>() && AuthStatusNotifier::instance().isAuthenticated(); },
            timeoutMs);
    }

    // The preload of the sign-in has run to its end.
    bool waitForPreload(int timeoutMs = 45000) const
    {
        SessionData *session = app->session.get();
        bool finished = false;
        const QMetaObject::Connection watch = QObject::connect(
            session, &SessionData::stepDone, session,
            [&finished](PreloadStep step) { finished |= step == PreloadStep::finished; });
        const bool done = QTest::qWaitFor([&finished] { return finished; }, timeoutMs);
        QObject::disconnect(watch); // a later preload must not reach this frame
        return done;
    }

    // The server stops; the program finds out through the calls it makes.
    bool loseServer(int timeoutMs = 30000)
    {
        peer.stop();
        return QTest::qWaitFor([] { return !connectionState().serverReachable.value(); },
                               timeoutMs);
    }

    // The server starts again on its port, from its seed anew (or the one given).
    bool bringServerBack(const QString &seedFile = {})
    {
        return peer.start(peer.port(), seedFile);
    }

    // A click on a visible widget of the current page by its object name; false when none.
    bool click(const QString &objectName) const
    {
        for (QWidget *w : page()->findChildren<QWidget *>(objectName)) {
            if (w->isVisible()) {
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
                return true;
            }
        }
        return false;
    }

    // The customers' pane on the page in sight; null while none shows.
    CustomerListScreen *shownCustomerList() const
    {
        CustomerListScreen *shown = nullptr;
        for (CustomerListScreen *s : page()->findChildren<CustomerListScreen *>())
            if (s->isVisible())
                shown = s;
        return shown;
    }

    // The customers' pane, as the day starts: shown with its first page of customers, the
    // device's copy of them; false when that does not come.
    bool openCustomersPane() const
    {
        if (!click(QStringLiteral("destination_account")))
            return false;
        return QTest::qWaitFor(
            [this] {
                for (CustomerListScreen *s : page()->findChildren<CustomerListScreen *>())
                    if (s->isVisible() && s->customers() && s->customers()->entryCount() > 0)
                        return true;
                return false;
            },
            20000);
    }

    // The entry of the home page's side menu ("more" menu), once the menu is there: a home
    // page built anew fills its side menu a few turns after its tiles. False when the menu
    // has no such entry.
    bool clickMore(MoreEntry entry) const
    {
        const auto menus = [this] {
            QList<MoreMenuPage *> shown;
            for (MoreMenuPage *menu : page()->findChildren<MoreMenuPage *>())
                if (menu->isVisible())
                    shown.append(menu);
            return shown;
        };
        (void)QTest::qWaitFor([&] { return !menus().isEmpty(); }, 10000);
        for (MoreMenuPage *menu : menus()) {
            if (MenuTile *tile = menu->tile(entry); tile && tile->isVisible()) {
                QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
                return true;
            }
        }
        return false;
    }

    // The message line the window shows now, empty when none.
    QString snackBarText() const
    {
        Messenger *messenger = Messenger::app();
        SnackBar *bar = messenger ? messenger->currentSnackBar() : nullptr;
        return bar ? bar->text() : QString();
    }

    static bool keyringAvailable() { return secretStore().isAvailable(); }

    static qint64 documentsWaiting()
    {
        return hasLocalDatabase() ? localDatabase().rowsWaitingToBeSent() : -1;
    }

    // The rows of a collection of the server's store.
    QJsonArray serverRows(const QString &path) const { return test::serverRows(peer, path); }

    static void retype(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

private:
    bool open(QString *error)
    {
        if (!app) {
            *error = QStringLiteral("the program did not start");
            return false;
        }
        // Wide enough for the home page's rail and side menu.
        window()->resize(1280, 800);
        if (!QTest::qWaitForWindowExposed(window())) {
            *error = QStringLiteral("the window was not shown");
            return false;
        }
        return true;
    }
};

// A seed of the development server in which one user's password is another: the sample data
// with that user's digest made anew by the server's own scheme.
inline QString seedWithPassword(const QTemporaryDir &dir, const QString &user,
                                const QString &password)
{
    const QString script = QStringLiteral(R"(
const fs = require('fs'), path = require('path'), crypto = require('crypto');
const [peerDir, out, user, password] = process.argv.slice(1);
const seed = JSON.parse(fs.readFileSync(path.join(peerDir, 'seed.json'), 'utf8'));
const auth = JSON.parse(fs.readFileSync(path.join(peerDir, 'seed.d', 'auth.json'), 'utf8'));
const salt = crypto.randomBytes(16).toString('hex');
seed.users = auth.users.map((u) => u.username === user
  ? { ...u, password: `scrypt:${salt}:${crypto.scryptSync(password, salt, 32).toString('hex')}` } : u);
fs.writeFileSync(out, JSON.stringify(seed));
)");
    const QString out = dir.filePath(QStringLiteral("seed-changed.json"));
    QProcess node;
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral("-e"), script, peerDir(), out, user, password});
    node.waitForFinished(20000);
    return node.exitCode() == 0 ? out : QString();
}

} // namespace kv::test
