#pragma once

#include "features/feature_page.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv {

class NetworkImage;
class SignInState;

// The screen of the "login" route: server, user name and password, the copy and paste of
// the connection settings, the theme and language sheets. Untitled: nothing lies behind it.
class SignInPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit SignInPage(const PageContext &context, QWidget *parent = nullptr);
    ~SignInPage() override;

    SignInState *state() const { return m_state; }
    QLineEdit *serverField() const { return m_server; }
    QLineEdit *userNameField() const { return m_userName; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *loginButton() const { return m_login; }
    // The firm's logo: the server's picture once it has loaded, the bundled one before and
    // when it cannot be had.
    QLabel *logo() const { return m_logo; }
    static QPixmap bundledLogo();
    // Checks the three fields and shows their messages; true when all are good.
    bool validate();
    // The "Login" button.
    void submit();
    QString fieldError(const QLineEdit *field) const;
    // Escape leaves only for a page below, as any page without a way back of its own.
    void handleBack() override;

private:
    void showCredential();
    void showState();
    void installPrompts();
    // Loads the logo of the credential's server when that server changed.
    void showLogo();
    QLabel *errorLabelOf(const QLineEdit *field) const;

    SignInState *m_state = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_obscureAction = nullptr;
    QLabel *m_serverError = nullptr;
    QLabel *m_userNameError = nullptr;
    QLabel *m_passwordError = nullptr;
    QCheckBox *m_save = nullptr;
    QPushButton *m_login = nullptr;
    QLabel *m_logo = nullptr;
    NetworkImage *m_logoLoader = nullptr;
    QString m_logoAddress;
    QLabel *m_connection = nullptr;
    QLabel *m_company = nullptr;
    QLabel *m_version = nullptr;
    QToolButton *m_theme = nullptr;
    QPointer<QWidget> m_wait;
};

} // namespace kv
