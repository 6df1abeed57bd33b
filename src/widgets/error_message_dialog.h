#pragma once

#include "api/error_decoding.h"

#include <QDialog>
#include <QString>
#include <optional>

class QAbstractButton;

namespace kv {

// The modal "Error Message" dialog over the user message of a failed result. OK closes it
// with false; Escape or the window's close gives no value.
class ErrorMessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ErrorMessageDialog(const QString &message, QWidget *parent = nullptr);

    QString message() const { return m_message; }
    QAbstractButton *okButton() const { return m_ok; }

    void reject() override;

Q_SIGNALS:
    void answered(std::optional<bool> result);

private:
    void closeDialogButton();

    QString m_message;
    QAbstractButton *m_ok = nullptr;
    bool m_finished = false;
};

// Opens the dialog over the application window of the context without waiting for it; it
// deletes itself once closed.
ErrorMessageDialog *openErrorMessageDialog(QWidget *context, const QString &message);

// The dialog over a failed result (any payload type): its user message as the server
// client words it.
template<typename T>
ErrorMessageDialog *openErrorMessageDialog(QWidget *context, const ApiResult<T> &result)
{
    return openErrorMessageDialog(context, errorMessageOf(result));
}

// Opens the error dialog of a result and returns at once, without waiting for it to close.
template<typename T> void showResultErrorDialog(QWidget *context, const ApiResult<T> &result)
{
    openErrorMessageDialog(context, result);
}

} // namespace kv
