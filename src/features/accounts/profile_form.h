#pragma once

// The user profile form: registration of a new account, the edit of an existing one, and for
// administrators the type, the active flag, the account messages and the removal.

#include "features/feature_pages.h"
#include "features/accounts/profile_form_state.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

// Shows, once, a password that the form gave an account without anybody seeing it, with a
// button that copies it; no message can carry it to the account's user in this build.
class GeneratedPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    GeneratedPasswordDialog(const QString &userName, const QString &password,
                            QWidget *parent = nullptr);
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *copyButton() const { return m_copy; }

private:
    QLineEdit *m_password;
    QPushButton *m_copy;
};

class ProfileForm : public QWidget
{
    Q_OBJECT

public:
    ProfileForm(const PageContext &context, const Profile &profile, const Customer &customer,
                ProfileOperations operations = {}, QWidget *parent = nullptr);

    ProfileFormState *state() const { return m_state; }
    QLineEdit *field(const QString &name) const;
    QPlainTextEdit *addressField() const { return m_address; }
    QComboBox *typeChoice() const { return m_type; }
    QCheckBox *activeSwitch() const { return m_active; }
    QPushButton *saveButton() const { return m_save; }
    QString fieldError(const QString &name) const;
    ProfileFormFields fields() const;

    // The save button: validates, then saves; the messages of bad fields show beside them.
    void submit();
    void deleteAccount();

Q_SIGNALS:
    // A registration for a signed-in user went through: the page shows the account anew.
    void registered();
    void removed();

private:
    void showErrors(const QHash<QString, QString> &errors);
    void showGeneratedPassword(const QString &userName);
    void openPicturePicker();
    void showState();
    void goBackOrHome();

    PageContext m_context;
    ProfileFormState *m_state;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QLabel *> m_errors;
    QPlainTextEdit *m_address = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_location = nullptr;
    QPushButton *m_save = nullptr;
    bool m_busy = false;
};

} // namespace kv
