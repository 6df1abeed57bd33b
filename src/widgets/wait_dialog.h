#pragma once

// The wait dialog of a save or a removal: a modal "Plase wait..." that the user cannot
// dismiss, closed by the one who opened it, through its handle, and by no one else.

#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace kv {

class WaitDialogHandle
{
public:
    WaitDialogHandle() = default;
    explicit WaitDialogHandle(QDialog *dialog);
    // Closes this dialog, if it is still open; closing twice does nothing.
    void close();
    bool isOpen() const;
    QDialog *dialog() const { return m_dialog; }

private:
    QPointer<QDialog> m_dialog;
};

// Opens the dialog over the window of the context and returns at once.
WaitDialogHandle showWaitDialog(QWidget *context, const QString &text = {});

} // namespace kv
