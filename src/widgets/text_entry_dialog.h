#pragma once

#include "core/number_text.h"

#include <QDialog>
#include <QPair>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

// What a dialog asks of a text before it closes with it: empty to take it, else the reason,
// which the dialog shows at the field, marked, with the text kept for putting right.
using EntryCheck = std::function<QString(const QString &text)>;
// A number through the one reader under the rules; an empty text passes when `emptyAllowed`.
EntryCheck numberEntryCheck(NumberReadRules rules, bool emptyAllowed = false);

// Asks for one line of text: a title, a field that keeps left-to-right text and two buttons.
// Enter in the field does not confirm.
class TextEntryDialog : public QDialog
{
    Q_OBJECT
public:
    TextEntryDialog(QWidget *parent, const QString &title,
                    const std::optional<QString> &confirmLabel, const QString &initialText);

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The text confirmed, none after cancel or dismissal.
    std::optional<QString> result() const { return m_result; }
    void setCheck(EntryCheck check) { m_check = std::move(check); }
    QLabel *errorLabel() const { return m_error; }

private:
    EntryCheck m_check;
    QLabel *m_error;
    QLineEdit *m_field;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    std::optional<QString> m_result;
};

// The dialog's builder: the title, the confirm label ("Search" when none) and the initial text.
TextEntryDialog *buildTextEntryDialog(QWidget *parent, const QString &title,
                                      const std::optional<QString> &confirmLabel,
                                      const QString &initialText);

// Opens the dialog modally and completes with the confirmed text (possibly empty), or none;
// with a check, only a text that passes it closes the dialog.
QCoro::Task<std::optional<QString>> showTextInputDialog(QWidget *context, const QString &title,
                                                        std::optional<QString> confirmLabel,
                                                        QString initialText = {},
                                                        EntryCheck check = {});

// Asks for two texts at once; both fields start at "10".
class TwoNumberDialog : public QDialog
{
    Q_OBJECT
public:
    TwoNumberDialog(QWidget *parent, const QString &firstLabel, const QString &confirmLabel,
                    const QString &title, const QString &secondLabel);
    QLineEdit *firstField() const { return m_first; }
    QLineEdit *secondField() const { return m_second; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    std::optional<QPair<QString, QString>> result() const { return m_result; }
    void setChecks(EntryCheck first, EntryCheck second);
    QLabel *firstError() const { return m_firstError; }
    QLabel *secondError() const { return m_secondError; }

private:
    EntryCheck m_firstCheck, m_secondCheck;
    QLabel *m_firstError;
    QLabel *m_secondError;
    QLineEdit *m_first;
    QLineEdit *m_second;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    std::optional<QPair<QString, QString>> m_result;
};

// The texts as typed, first then second, or none on cancel; with checks, only texts that pass
// them close the dialog.
QCoro::Task<std::optional<QPair<QString, QString>>>
showTwoNumberDialog(QWidget *context, const QString &firstLabel, const QString &confirmLabel,
                    const QString &title, const QString &secondLabel, EntryCheck firstCheck = {},
                    EntryCheck secondCheck = {});

// The cancel label that the dialogs share.
QString cancelText();
// The shared "Search" text.
QString searchText();

} // namespace kv
