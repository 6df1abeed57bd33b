#pragma once

#include <QDialog>
#include <QPair>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace kv {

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

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    std::optional<QString> m_result;
};

// The dialog's builder: the title, the confirm label ("Search" when none) and the initial text.
TextEntryDialog *buildTextEntryDialog(QWidget *parent, const QString &title,
                                      const std::optional<QString> &confirmLabel,
                                      const QString &initialText);

// Opens the dialog modally and completes with the confirmed text (possibly empty), or none.
QCoro::Task<std::optional<QString>> showTextInputDialog(QWidget *context, const QString &title,
                                                        std::optional<QString> confirmLabel,
                                                        QString initialText = {});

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

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    std::optional<QPair<QString, QString>> m_result;
};

// The texts as typed, first then second, or none on cancel.
QCoro::Task<std::optional<QPair<QString, QString>>>
showTwoNumberDialog(QWidget *context, const QString &firstLabel, const QString &confirmLabel,
                    const QString &title, const QString &secondLabel);

// The cancel label that the dialogs share.
QString cancelText();
// The shared "Search" text.
QString searchText();

} // namespace kv
