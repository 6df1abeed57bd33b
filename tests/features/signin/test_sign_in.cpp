// The sign-in screen: its field checks, the copy and paste of the connection settings, the
// sign-in with its questions and failures, the start from the preferences, and the page
// driven by keys.

#include "../../support/feature_fixture.h"
#include "../../support/peer_server.h"
#include "features/signin/sign_in_page.h"
#include "features/signin/sign_in_state.h"
#include "models/connection_state.h"
#include "widgets/network_image.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Answers every question with a fixed code and records what was asked and shown.
struct PromptLog
{
    // The tests use 1 for yes and 0 for no. The value is read when a question is asked, so
    // changing it between two calls changes the next reply without setting the prompts again.
    std::optional<int> answer = 1;
    // One entry per question in the form "title | message", so a test can check the title with
    // startsWith and the end of the message with endsWith.
    QStringList asked;
    QStringList errors;
    QStringList notices;
    int waits = 0;
    int closes = 0;

    // The callbacks hold a pointer to this log, so it must stay alive and in place for as long as
    // a paste or sign-in can still call them.
    SignInPrompts prompts()
    {
        SignInPrompts p;
        // Title and message are taken by value, so the coroutine owns its own copies of them.
        p.ask = [this](QString title, QString message) -> QCoro::Task<std::optional<int>> {
            asked.append(title + u" | "_s + message);
            co_return answer;
        };
        // Showing and closing are counted apart, so a test can check that a wait that was opened
        // is also closed after a failure.
        p.showWait = [this] { ++waits; };
        p.closeWait = [this] { ++closes; };
        p.showError = [this](QString m) { errors.append(m); };
        p.notify = [this](QString m) { notices.append(m); };
        return p;
    }
};

// Supplies three callbacks that do nothing, so a state under test can call its environment without
// any effect outside the test.
SignInEnvironment quietEnvironment()
{
    return {[] {}, [] {}, [] {}};
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. The connection state is
    // shared, and signInFlow and autoSignIn change it, so each run has to start again from
    // reachable and not offline.
    void init()
    {
        test::useProfile(u"fa"_s);
        connectionState().serverReachable.setValue(true);
        connectionState().offlineFlag.setValue(false);
    }

    void fields_data()
    {
        // Selects the validator: 0 is the server, 1 the user name and 2 the password. The "good"
        // column is true when no error is expected.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        QTest::newRow("user plain") << 1 << u"Manager_2"_s << true;
        QTest::newRow("user blank") << 1 << u"man ager"_s << false;
        QTest::newRow("user hyphen") << 1 << u"man-ager"_s << false;
        QTest::newRow("user Persian") << 1 << u"مدیر"_s << false;
        QTest::newRow("user empty") << 1 << QString() << false;
        // The two password rows sit on either side of the limit: five characters are refused and
        // six are accepted.
        QTest::newRow("password 5") << 2 << u"12345"_s << false;
        QTest::newRow("password 6") << 2 << u"123456"_s << true;
        QTest::newRow("server https") << 0 << u"https://shop.example:8443"_s << true;
        QTest::newRow("server http") << 0 << u"http://127.0.0.1:4000"_s << true;
        QTest::newRow("server ftp") << 0 << u"ftp://files.example"_s << false;
        QTest::newRow("server no scheme") << 0 << u"shop.example"_s << false;
        QTest::newRow("server empty") << 0 << QString() << false;
        // The scheme and host are fine here, so only the length can cause the refusal: 18
        // characters of address plus 2070 of padding make 2088.
        QTest::newRow("server too long")
            << 0 << (u"https://a.example/"_s + QString(2070, u'x')) << false;
    }
    void fields()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, good);
        // A validator returns no value for good input and an error text for bad input, which is
        // why "good" is compared with the absence of a value.
        const std::optional<QString> error = field == 0 ? SignInState::validateServer(text)
            : field == 1                                ? SignInState::validateUserName(text)
                                                        : SignInState::validatePassword(text);
        QCOMPARE(!error.has_value(), good);
        // A refusal must also carry a text, since an empty one would give the user nothing to
        // read.
        if (error)
            QVERIFY(!error->isEmpty());
    }

    void settingsTextRoundTrip()
    {
        // The parts are company name, server, user name and password. They contain the separator
        // and the percent sign themselves, and the last one is empty, so both escaping and empty
        // parts are exercised.
        const QStringList parts
            = {u"Ali & Sons 100%"_s, u"https://x.example/a?b=1&c=2"_s, u"ali"_s, QString()};
        const QString text = SignInState::encodeSettings(parts);
        // Four parts need three separators. The company name and the address each hold one more
        // "&", so without escaping the count would be five and the text would split in the wrong
        // places.
        QCOMPARE(text.count(u'&'), 3);
        QCOMPARE(SignInState::decodeSettings(text), std::optional(parts));
        // Exactly four parts are required: three, five or an empty text give no result rather than
        // a partly filled list.
        QCOMPARE(SignInState::decodeSettings(u"a&b&c"_s), std::nullopt);
        QCOMPARE(SignInState::decodeSettings(u"a&b&c&d&e"_s), std::nullopt);
        QCOMPARE(SignInState::decodeSettings(QString()), std::nullopt);
        // The number of parts is right here, so it is the invalid percent escape that makes the
        // decoding fail.
        QCOMPARE(SignInState::decodeSettings(u"a&b%zz&c&d"_s), std::nullopt);
    }

    void copyKeepsThePasswordOff()
    {
        // The fixture is declared before the state because the state works on its scope; locals
        // are destroyed in reverse order, so the scope outlives the state.
        test::FeatureFixture f;
        SignInState state(f.scope.get(), quietEnvironment());
        state.setServerText(u"https://shop.example"_s);
        state.commitServer();
        state.setUserName(u"ali"_s);
        state.setPassword(u"secret99"_s);
        settingValues().companyName = u"A&B"_s;
        const QString copied = state.copySettingsText();
        QVERIFY(!copied.contains(u"secret99"_s));
        // The password part is left empty but not dropped, so the copied text still has four parts
        // and can be pasted again.
        QCOMPARE(
            SignInState::decodeSettings(copied),
            std::optional(QStringList {u"A&B"_s, u"https://shop.example"_s, u"ali"_s, QString()}));
        // The setting values are shared between tests, so the company name is taken out again.
        settingValues().companyName.clear();
    }

    void pasteAsksAndFillsTheFields()
    {
        test::FeatureFixture f;
        SignInState state(f.scope.get(), quietEnvironment());
        PromptLog log;
        state.setPrompts(log.prompts());
        // A password is already present, so the later check for an empty one proves that the paste
        // replaces it instead of keeping it beside a new server and user.
        state.setPassword(u"typedBefore"_s);
        const QString text = SignInState::encodeSettings(
            {u"x"_s, u"https://other.example"_s, u"bob"_s, QString()});
        auto paste = state.pasteSettings(text);
        // The paste is a coroutine, so the test runs the event loop until its task has finished
        // before looking at the result.
        QTRY_VERIFY(paste.isReady());
        QCOMPARE(log.asked.size(), 1);
        // The question has to name the new server, so the user can see where the sign-in would go
        // before agreeing.
        QVERIFY(log.asked.first().contains(u"https://other.example"_s));
        QCOMPARE(state.credential().server, u"https://other.example"_s);
        // A paste carries one address, and it fills both the server and the dns of the credential.
        QCOMPARE(state.credential().dns, u"https://other.example"_s);
        QCOMPARE(state.credential().username, u"bob"_s);
        // An empty password part leaves the password to be typed.
        QCOMPARE(state.credential().password, QString());
        QVERIFY(state.passwordWanted());
        QCOMPARE(settingValues().serverUrl, u"https://other.example"_s);

        // Declined: nothing changes.
        log.answer = 0;
        // This text is valid and even has a password, so only the refusal can keep the credential
        // as it was.
        auto declined = state.pasteSettings(SignInState::encodeSettings(
            {u"x"_s, u"https://third.example"_s, u"eve"_s, u"pw1234"_s}));
        QTRY_VERIFY(declined.isReady());
        QCOMPARE(state.credential().username, u"bob"_s);

        // A bad paste and an ftp server are reported and change nothing.
        auto bad = state.pasteSettings(u"just some text"_s);
        QTRY_VERIFY(bad.isReady());
        auto ftp = state.pasteSettings(u"x&ftp://files.example&eve&pw1234"_s);
        QTRY_VERIFY(ftp.isReady());
        // Each of the two bad texts gives one notice. The questions stay at two, from the accepted
        // and the declined paste, which shows that the text is checked before the user is asked.
        QCOMPARE(log.notices.size(), 2);
        QCOMPARE(log.asked.size(), 2);
        QCOMPARE(state.credential().server, u"https://other.example"_s);
    }

    void startReadsThePreferencesWithoutBuiltInPassword()
    {
        FeatureServices services;
        // Only "ali" has a stored password, so "fromStore" can appear only if the lookup was made
        // with the user name from the preferences.
        services.savedPassword = [](QString, QString user) -> QCoro::Task<QString> {
            co_return user == u"ali"_s ? u"fromStore"_s : QString();
        };
        test::FeatureFixture f(services);
        SignInState fresh(f.scope.get(), quietEnvironment());
        auto started = fresh.start();
        QTRY_VERIFY(started.isReady());
        // Nothing built in: no user name, no password.
        QCOMPARE(fresh.credential().username, QString());
        QCOMPARE(fresh.credential().password, QString());
        QVERIFY(fresh.savePassword());

        // Written after the first state has started. A second state on the same scope then has to
        // pick the values up in its own start().
        f.settings.writeString(u"userName"_s, u"ali"_s);
        f.settings.writeString(u"dns"_s, u"https://dns.example"_s);
        SignInState saved(f.scope.get(), quietEnvironment());
        auto again = saved.start();
        QTRY_VERIFY(again.isReady());
        QCOMPARE(saved.credential().username, u"ali"_s);
        QCOMPARE(saved.credential().dns, u"https://dns.example"_s);
        QCOMPARE(saved.credential().password, u"fromStore"_s);

        saved.setSavePassword(false);
        // The fallback passed to the read is true, so a result of false proves that the setter
        // really stored the choice.
        QCOMPARE(f.settings.readBool(u"savePassword"_s, true), false);
    }

    void signInFlow()
    {
        QList<Credential> sent;
        bool fail = true;
        FeatureServices services;
        // Stands in for the server. It records each credential and follows the fail flag, so one
        // service can refuse the early attempts and accept the later ones. The captured locals are
        // declared before the fixture and outlive it.
        services.signIn = [&](Credential c) -> QCoro::Task<ApiResult<Token>> {
            sent.append(c);
            if (fail)
                co_return ApiResultFailure<Token>(u"offline connect faild"_s);
            co_return ApiResultData<Token>(Token {u"t"_s, {}, {}, {}, u"ADMIN"_s});
        };
        test::FeatureFixture f(services);
        SignInState state(f.scope.get(), quietEnvironment());
        PromptLog log;
        state.setPrompts(log.prompts());

        // Unreachable server: the offline question; No abandons.
        connectionState().serverReachable.setValue(false);
        log.answer = 0;
        auto abandoned = state.signInFromScreen(u"http://127.0.0.1:4000"_s, u"ali"_s, u"123456"_s);
        QTRY_VERIFY(abandoned.isReady());
        QCOMPARE(sent.size(), 0);
        // The address is plain http but loopback, so the offline question is the only one asked.
        QCOMPARE(log.asked.size(), 1);
        QVERIFY(log.asked.first().startsWith(u"ارتباط اینترنت را چک کنید!"_s));
        QVERIFY(log.asked.first().endsWith(u"ورود آفلاین"_s));

        // Yes goes on; the offline failure is shown all the same.
        log.answer = 1;
        auto offline = state.signInFromScreen(u"http://127.0.0.1:4000"_s, u"ali"_s, u"123456"_s);
        QTRY_VERIFY(offline.isReady());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().dns, u"http://127.0.0.1:4000"_s);
        // Two attempts have been made but only one wait was shown: the abandoned one ended before
        // the wait, and the failed one closed its own.
        QCOMPARE(log.waits, 1);
        QCOMPARE(log.closes, 1);
        QCOMPARE(log.errors.size(), 1);
        QVERIFY(log.errors.first().contains(u"offline connect faild"_s));

        // The Offline work mode asks nothing: it means to work without the server.
        const int modeBefore = settingValues().workMode;
        settingValues().workMode = int(WorkMode::Offline);
        log.asked.clear();
        auto unasked = state.signInFromScreen(u"http://127.0.0.1:4000"_s, u"ali"_s, u"123456"_s);
        QTRY_VERIFY(unasked.isReady());
        // The work mode is a shared setting, so it is restored before the checks below, which
        // could end the test early.
        settingValues().workMode = modeBefore;
        QCOMPARE(log.asked.size(), 0);
        QCOMPARE(sent.size(), 2);
        // With the server reachable again, any question from here on can only be about plain http.
        connectionState().serverReachable.setValue(true);

        // Plain http to another machine asks once; a refusal sends nothing.
        log.asked.clear();
        log.answer = 0;
        auto refused = state.signInFromScreen(u"http://shop.example"_s, u"ali"_s, u"123456"_s);
        QTRY_VERIFY(refused.isReady());
        QCOMPARE(sent.size(), 2);
        QCOMPARE(log.asked.size(), 1);
        log.answer = 1;
        fail = false;
        auto accepted = state.signInFromScreen(u"http://shop.example"_s, u"ali"_s, u"123456"_s);
        QTRY_VERIFY(accepted.isReady());
        QCOMPARE(sent.size(), 3);
        // The second sign-in to the same address adds no question. The two recorded are the
        // refused and the accepted one, so an acceptance is remembered while a refusal is asked
        // again.
        auto second = state.signInFromScreen(u"http://shop.example"_s, u"ali"_s, u"123456"_s);
        QTRY_VERIFY(second.isReady());
        QCOMPARE(log.asked.size(), 2);
        // A success keeps the user name and the server for the next start.
        QCOMPARE(f.settings.readString(u"userName"_s), u"ali"_s);
        QCOMPARE(f.settings.readString(u"server"_s), u"http://shop.example"_s);
        // Both errors come from the two failed offline attempts; neither the abandoned, the
        // refused nor the successful sign-ins add one.
        QCOMPARE(log.errors.size(), 2);
    }

    void autoSignIn()
    {
        int calls = 0;
        AuthenticateStatus status = AuthenticateStatus::unauthenticated;
        FeatureServices services;
        services.signIn = [&](Credential) -> QCoro::Task<ApiResult<Token>> {
            ++calls;
            co_return ApiResultFailure<Token>(u"no"_s);
        };
        // Reads the local variable on each call, so the test can switch the status while the state
        // is in use.
        services.authStatus = [&] { return status; };
        test::FeatureFixture f(services);
        SignInState state(f.scope.get(), quietEnvironment());
        PromptLog log;
        state.setPrompts(log.prompts());
        auto started = state.start();
        QTRY_VERIFY(started.isReady());
        state.setUserName(u"ali"_s);
        state.setPassword(u"123456"_s);
        // A loopback server never signs in by itself.
        state.setServerText(u"http://127.0.0.1:4000"_s);
        state.commitServer();
        state.autoSignInCheck();
        QCOMPARE(calls, 0);
        state.setServerText(u"https://shop.example"_s);
        state.commitServer();
        // After a deliberate sign-out, a change of the connection must not sign the user in again,
        // even though the server and both fields are now filled in.
        status = AuthenticateStatus::unauthenticatedFromSignout;
        connectionState().offlineFlag.setValue(true);
        QCOMPARE(calls, 0);
        status = AuthenticateStatus::unauthenticated;
        // With the plain unauthenticated status, the change of the flag alone starts the sign-in;
        // the test does not call autoSignInCheck() here.
        connectionState().offlineFlag.setValue(false);
        QTRY_COMPARE(calls, 1);
        // A failed automatic sign-in is reported to the user just like one started by hand.
        QTRY_COMPARE(log.errors.size(), 1);
    }

    void pageValidatesAndSubmitsWithEnter()
    {
        QList<Credential> sent;
        FeatureServices services;
        services.signIn = [&](Credential c) -> QCoro::Task<ApiResult<Token>> {
            sent.append(c);
            co_return ApiResultData<Token>(Token {});
        };
        test::FeatureFixture f(services, 1000);
        auto *page = f.show(new SignInPage(f.context()));
        // Keyboard focus needs an active window; without it the hasFocus() checks below would
        // fail.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The start is asynchronous and sets the user name and password, so the fields are checked
        // and typed into only after it is done.
        QTRY_VERIFY(page->state()->started());
        QCOMPARE(page->userNameField()->text(), QString());
        QCOMPARE(page->passwordField()->echoMode(), QLineEdit::Password);
        // The footer names the version before the shell has set it.
        QVERIFY(page->state()->versionText().size() > u"Ver: "_s.size());
        page->userNameField()->setFocus();
        page->userNameField()->selectAll();
        QTest::keyClicks(page->userNameField(), u"bad name"_s);
        QTest::keyClick(page->userNameField(), Qt::Key_Tab);
        QVERIFY(page->passwordField()->hasFocus());
        QTest::keyClicks(page->passwordField(), u"12345"_s);
        // Return submits from the password field. Both inputs are bad, the name for its blank and
        // the password for having five characters, so both get an error at once and nothing is
        // sent.
        QTest::keyClick(page->passwordField(), Qt::Key_Return);
        QCOMPARE(sent.size(), 0);
        QVERIFY(!page->fieldError(page->userNameField()).isEmpty());
        QVERIFY(!page->fieldError(page->passwordField()).isEmpty());
        QVERIFY(page->fieldError(page->serverField()).isEmpty());
        // Focus was in the password field when Return was pressed, so this shows it moving back to
        // the first field in error.
        QVERIFY(page->userNameField()->hasFocus());

        page->userNameField()->selectAll();
        QTest::keyClicks(page->userNameField(), u"ali"_s);
        page->passwordField()->setFocus();
        // The field still holds "12345", so one more character makes the valid "123456" that the
        // service receives.
        QTest::keyClicks(page->passwordField(), u"6"_s);
        // Key_Enter is the key on the number pad, a different code from Key_Return above, and both
        // must submit.
        QTest::keyClick(page->passwordField(), Qt::Key_Enter);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.first().username, u"ali"_s);
        QCOMPARE(sent.first().password, u"123456"_s);
        QVERIFY(page->fieldError(page->passwordField()).isEmpty());

        // The eye shows the password; the clipboard never gets it.
        page->findChild<QAction *>(u"obscure"_s)->trigger();
        QCOMPARE(page->passwordField()->echoMode(), QLineEdit::Normal);
        // Copied while the password is readable on screen, so the check covers the case where
        // showing it might also have let it into the copied text.
        page->findChild<QPushButton *>(u"copySettings"_s)->click();
        QVERIFY(!QGuiApplication::clipboard()->text().contains(u"123456"_s));
    }

    // The bundled logo shows while the server's loads; the server's takes its place once it
    // is there, and a server without one (404) leaves the bundled logo.
    void logoOfTheServer_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("the server has a logo") << true;
        QTest::newRow("the server has none") << false;
    }
    void logoOfTheServer()
    {
        QFETCH(bool, onServer);
        test::PeerServer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errorText()));
        if (onServer) {
            // A single flat colour makes the picture easy to tell from the bundled logo by its
            // centre pixel. Lossless saving keeps the colour exact, which the comparison below
            // depends on.
            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QBuffer file;
            file.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&file, "WEBP", 100)); // lossless
            peer.control({{u"publicFile"_s,
                           QJsonObject {{u"path"_s, u"avatar/profile/0.webp"_s},
                                        {u"base64"_s, QString::fromLatin1(file.data().toBase64())},
                                        {u"mimetype"_s, u"image/webp"_s}}}});
        }
        test::FeatureFixture f;
        FeatureServices services;
        // The page has to reach the peer for its logo, so contact is switched on and the override
        // put in place before the page is created.
        services.contactServer = true;
        f.scope->overrideWithValue(featureServicesProvider, services);
        // Both addresses point at the peer and are stored before the page exists, so its start
        // finds them.
        f.settings.writeString(u"server"_s, peer.address());
        f.settings.writeString(u"dns"_s, peer.address());

        auto *page = f.show(new SignInPage(f.context()));
        const QImage bundled = SignInPage::bundledLogo().toImage();
        QVERIFY(!bundled.isNull());
        QCOMPARE(page->logo()->pixmap().toImage(), bundled);
        auto *loader = page->findChild<NetworkImage *>();
        QVERIFY(loader);
        // The loader must reach its final state before the picture is read, since until then the
        // bundled logo shows in both cases.
        QTRY_COMPARE(loader->state(),
                     onServer ? NetworkImage::State::Loaded : NetworkImage::State::Failed);
        const QImage shown = page->logo()->pixmap().toImage();
        if (onServer)
            QCOMPARE(shown.pixelColor(shown.rect().center()), QColor(Qt::darkGreen));
        else
            QCOMPARE(shown, bundled);
    }

    void pageKeepsTypedTextAcrossARebuild()
    {
        test::FeatureFixture f({}, 1000);
        auto *page = f.show(new SignInPage(f.context()));
        QTRY_VERIFY(page->state()->started());
        QTest::keyClicks(page->passwordField(), u"abcdef"_s);
        // Kept from before the page is deleted, so the new page can be shown to use the very same
        // state and not an equal copy.
        SignInState *state = page->state();
        delete page;
        auto *again = f.show(new SignInPage(f.context()));
        QCOMPARE(again->state(), state);
        // The password was never submitted, so it can only have come back from the state, which
        // has to take in the text as it is typed.
        QCOMPARE(again->passwordField()->text(), u"abcdef"_s);
    }
};

// Provides main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSignIn)
#include "test_sign_in.moc"
