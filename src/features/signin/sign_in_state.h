#pragma once

// What the sign-in screen edits and does, without its widgets: the credential, the field
// checks, the copy and paste of the connection settings, and the sign-in with its questions.

#include "features/feature_pages.h"
#include "platform/state/notifier.h"

#include <QPointer>
#include <QSet>

namespace kv {

// The questions and notices of the sign-in, which the page shows with its dialogs and tests
// answer themselves.
struct SignInPrompts
{
    // A yes/no question: 1 Yes, 0 No, nothing when dismissed.
    std::function<QCoro::Task<std::optional<int>>(QString title, QString message)> ask;
    std::function<void()> showWait;
    std::function<void()> closeWait;
    std::function<void(QString message)> showError;
    std::function<void(QString message)> notify;
};

// The start steps' calls out, replaceable by tests.
struct SignInEnvironment
{
    std::function<void()> checkHealth; // the connection check
    std::function<void()> checkAppVersion;
    std::function<void()> rebuildClient; // a client for the new server address
};

class SignInState : public ChangeNotifier
{
    Q_OBJECT

public:
    explicit SignInState(ProviderContainer *scope, SignInEnvironment environment = {});

    // Field checks: the message to show, or nothing when the text is good.
    static std::optional<QString> validateServer(const QString &text);
    static std::optional<QString> validateUserName(const QString &text);
    static std::optional<QString> validatePassword(const QString &text);

    // The clipboard form of the connection settings: company, server, user name and an empty
    // password part, each with "%" and "&" escaped, joined by "&".
    static QString encodeSettings(const QStringList &parts);
    // The four parts of a copied text, or nothing when it is not one.
    static std::optional<QStringList> decodeSettings(const QString &text);

    // Builds the credential from the preferences and starts the connection and version
    // checks; afterwards a change of the offline flag may sign in by itself.
    QCoro::Task<void> start();
    bool started() const { return m_started; }

    const Credential &credential() const { return m_credential; }
    bool obscure() const { return m_obscure; }
    void toggleObscure();
    bool savePassword() const { return m_savePassword; }
    void setSavePassword(bool on);
    QString versionText() const;

    // Each change of a field writes the credential.
    void setServerText(const QString &text); // the credential's dns
    void setUserName(const QString &text);
    void setPassword(const QString &text);
    // The server field lost focus: the typed address becomes the server in use.
    void commitServer();
    // The paste button of the password field.
    void pastePassword(const QString &clipboardText);

    QString copySettingsText() const;
    // Checks a pasted text, shows the address it names and asks before using it. False when
    // nothing was taken.
    QCoro::Task<bool> pasteSettings(QString clipboardText);
    // Set after a paste whose password part was empty: the page moves to the password field.
    bool passwordWanted() const { return m_passwordWanted; }

    // The "Login" button, after the fields validated.
    QCoro::Task<void> signInFromScreen(QString server, QString userName, QString password);
    // The automatic sign-in when the offline flag changes.
    void autoSignInCheck();
    bool signingIn() const { return m_signingIn; }

    void setPrompts(SignInPrompts prompts) { m_prompts = std::move(prompts); }
    const SignInPrompts &prompts() const { return m_prompts; }

Q_SIGNALS:
    // The credential was replaced from outside the fields (start, paste).
    void credentialReset();

private:
    void useServer(const QString &address);
    void onSignInResult(const ApiResult<Token> &result);

    ProviderContainer *m_scope;
    SignInEnvironment m_environment;
    SignInPrompts m_prompts;
    Credential m_credential;
    bool m_obscure = true;
    bool m_savePassword = true;
    bool m_started = false;
    bool m_signingIn = false;
    bool m_passwordWanted = false;
};

// The sign-in screen's state; goes with the last page that watches it.
extern const ChangeNotifierProvider<SignInState> signInStateProvider;

// Whether a server address names this machine.
bool isLoopbackServer(const QString &address);

} // namespace kv
