#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace kv {

// The buttons a choice dialog offers; the pressed one is answered by its code.
struct ChoiceDialogOptions
{
    bool yesNo = false; // true: Yes (or yesText) and No; false: OK alone
    bool cancelButton = false;
    bool tempButton = false;
    std::optional<QString> yesText; // used only with yesNo
    std::optional<QString> noText;
    QIcon yesIcon; // a null icon means the check mark
    QIcon noIcon; // a null icon means the cancel mark
};

struct YesNoDialogOptions
{
    std::optional<QString> yesText;
};

// A modal question with up to four buttons, laid out in the current profile's direction.
// It answers once: the code of the pressed button, or no value when dismissed (Escape,
// the window's close button).
class ChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    enum Code { No = 0, Yes = 1, Cancel = -1, Temp = 2 };

    explicit ChoiceDialog(QWidget *parent = nullptr);

    // The title shows above the message, in the window's title too; each hidden when empty.
    QString title() const;
    void setTitle(const QString &title);
    QString message() const;
    void setMessage(const QString &message);
    const ChoiceDialogOptions &options() const { return m_options; }
    void setOptions(const ChoiceDialogOptions &options);

    // The button of a code, or null when that button is not offered.
    QAbstractButton *button(int code) const;
    // The buttons in the order shown.
    QList<QAbstractButton *> buttons() const { return m_buttons; }
    std::optional<int> answer() const { return m_answer; }

    void reject() override;

Q_SIGNALS:
    // Emitted once, after the dialog closed.
    void answered(std::optional<int> code);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAbstractButton *addButton(int code, const QString &label, const QIcon &icon);
    void closeDialogWithResult(int code);

    ChoiceDialogOptions m_options;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QHBoxLayout *m_row = nullptr;
    QList<QAbstractButton *> m_buttons;
    QAbstractButton *m_yesButton = nullptr;
    std::optional<int> m_answer;
    bool m_finished = false;
};

// Builders: the dialog, not yet shown, parented to the application window of the context.
ChoiceDialog *buildChoiceDialog(QWidget *context, const QString &title, const QString &message,
                                ChoiceDialogOptions options = {});
ChoiceDialog *buildYesNoDialog(QWidget *context, const QString &title, const QString &message,
                               YesNoDialogOptions options = {});

// Opens the dialog without blocking and returns it; connect to answered() for the code.
// The dialog deletes itself after answering.
ChoiceDialog *openChoiceDialog(QWidget *context, const QString &title, const QString &message,
                               ChoiceDialogOptions options = {});
ChoiceDialog *openYesNoDialog(QWidget *context, const QString &title, const QString &message,
                              YesNoDialogOptions options = {});

// 1 Yes or OK, 0 No, -1 Cancel, 2 Temp; no value when dismissed.
QCoro::Task<std::optional<int>> showChoiceDialog(QWidget *context, QString title, QString message,
                                                 ChoiceDialogOptions options = {});
// Only 1, 0 or no value.
QCoro::Task<std::optional<int>> showYesNoDialog(QWidget *context, QString title, QString message,
                                                YesNoDialogOptions options = {});

} // namespace kv
