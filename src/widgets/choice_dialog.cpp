/*
 * Asks a question through a row of buttons and hands back one numeric code, or no value when the
 * dialog is dismissed. setOptions() rebuilds the row and ties each button to its code. A click
 * ends in closeDialogWithResult(), while Escape and the window's close button end in reject();
 * both set m_finished, close the dialog, emit answered() and schedule the deletion. The free
 * functions build on each other: the build ones create and fill the dialog, the open ones also
 * show it, and the show ones are coroutines that wait for answered().
 */
#include "widgets/choice_dialog.h"
#include "widgets/signal_answer.h"
#include "widgets/widget_style.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/messages.h"
#include "widgets/wide_layout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QIcon checkIcon()
{
    return messageIcon(MessageIcon::Check);
}

QIcon cancelIcon()
{
    return messageIcon(MessageIcon::Cancel);
}

// A button with its icon above its label that Enter presses as well as Space, so the whole
// dialog works from the keyboard.
class ActionButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Qt reports the main key as Key_Return and the keypad key as Key_Enter. Returning here
        // leaves the event accepted, so it does not travel on to QDialog's own Enter handling.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

} // namespace

ChoiceDialog::ChoiceDialog(QWidget *parent)
    : QDialog(parent)
{
    setLayoutDirection(currentProfile().textDirection);
    setObjectName(u"choiceDialog"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    m_title = plainLabel(this);
    m_title->setObjectName(u"title"_s);
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setBold(true);
    m_title->setFont(font);
    layout->addWidget(m_title);
    m_message = plainLabel(this);
    m_message->setObjectName(u"message"_s);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    m_row = new QHBoxLayout;
    m_row->setSpacing(8);
    layout->addLayout(m_row);
    // Running the setters with empty values hides both labels and leaves a lone OK button, so
    // m_yesButton is set before any caller supplies options.
    setTitle({});
    setMessage({});
    setOptions({});
}

QString ChoiceDialog::title() const
{
    return m_title->text();
}

void ChoiceDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString ChoiceDialog::message() const
{
    return m_message->text();
}

void ChoiceDialog::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// May be called again at any time to replace the row. The buttons appear as Temp, Cancel, Yes, No,
// less those not asked for, and run from right to left under a right-to-left profile.
void ChoiceDialog::setOptions(const ChoiceDialogOptions &options)
{
    m_options = options;
    // Deleting a layout item frees the stretch or the wrapper, not the widget in it, so the
    // buttons themselves are deleted separately below.
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    if (options.tempButton)
        addButton(Temp, Tr {u"کاتی"_s, u"موقت"_s, u"Temp"_s}, cancelIcon());
    if (options.cancelButton)
        addButton(Cancel, Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, cancelIcon());
    // Without yesNo the label is OK and yesText is ignored, but the button still carries the code
    // Yes, so OK answers 1.
    const QString yesLabel = options.yesNo
        ? options.yesText.value_or(Tr {u"بەڵێ"_s, u"بله"_s, u"Yes"_s}.str())
        : Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str();
    m_yesButton
        = addButton(Yes, yesLabel, options.yesIcon.isNull() ? checkIcon() : options.yesIcon);
    if (options.yesNo)
        addButton(No, options.noText.value_or(Tr {u"نەخێر"_s, u"خیر"_s, u"No"_s}.str()),
                  options.noIcon.isNull() ? cancelIcon() : options.noIcon);

    // Equal stretches at both ends keep the buttons centred.
    m_row->addStretch();
    for (QAbstractButton *b : std::as_const(m_buttons))
        m_row->addWidget(b);
    m_row->addStretch();
}

QAbstractButton *ChoiceDialog::addButton(int code, const QString &label, const QIcon &icon)
{
    auto *button = new ActionButton(this);
    button->setText(label);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumWidth(72);
    // button() finds a button by this property.
    button->setProperty("choiceCode", code);
    connect(button, &QAbstractButton::clicked, this, [this, code] { closeDialogWithResult(code); });
    m_buttons.append(button);
    return button;
}

QAbstractButton *ChoiceDialog::button(int code) const
{
    for (QAbstractButton *b : m_buttons) {
        if (b->property("choiceCode").toInt() == code)
            return b;
    }
    return nullptr;
}

// The code is stored before done(), so a slot on finished() can already read answer(). QDialog's
// own result is coarser: No, Cancel and Temp all give Rejected, and only the code tells them
// apart.
void ChoiceDialog::closeDialogWithResult(int code)
{
    if (m_finished)
        return;
    m_finished = true;
    m_answer = code;
    // Slots run by done() may delete the dialog; the guarded pointer then turns null and no member
    // is touched afterwards.
    QPointer<ChoiceDialog> self(this);
    done(code == Yes ? Accepted : Rejected);
    if (self) {
        Q_EMIT answered(code);
        deleteLater();
    }
}

void ChoiceDialog::reject()
{
    // Once answered, a further reject only closes the window and emits no second answer. On a
    // first dismissal m_answer stays empty.
    if (m_finished) {
        QDialog::reject();
        return;
    }
    m_finished = true;
    QPointer<ChoiceDialog> self(this);
    QDialog::reject();
    if (self) {
        Q_EMIT answered(std::nullopt);
        deleteLater();
    }
}

void ChoiceDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus starts on the Yes or OK button, so Enter right after opening presses it.
    if (m_yesButton)
        m_yesButton->setFocus(Qt::OtherFocusReason);
}

ChoiceDialog *buildChoiceDialog(QWidget *context, const QString &title, const QString &message,
                                ChoiceDialogOptions options)
{
    auto *dialog = new ChoiceDialog(mediaWindow(context));
    dialog->setTitle(title);
    dialog->setMessage(message);
    dialog->setOptions(options);
    return dialog;
}

ChoiceDialog *buildYesNoDialog(QWidget *context, const QString &title, const QString &message,
                               YesNoDialogOptions options)
{
    ChoiceDialogOptions choice;
    // Cancel and Temp stay off, which limits the codes to 1 and 0.
    choice.yesNo = true;
    choice.yesText = std::move(options.yesText);
    return buildChoiceDialog(context, title, message, std::move(choice));
}

ChoiceDialog *openChoiceDialog(QWidget *context, const QString &title, const QString &message,
                               ChoiceDialogOptions options)
{
    ChoiceDialog *dialog = buildChoiceDialog(context, title, message, std::move(options));
    dialog->open();
    return dialog;
}

ChoiceDialog *openYesNoDialog(QWidget *context, const QString &title, const QString &message,
                              YesNoDialogOptions options)
{
    ChoiceDialog *dialog = buildYesNoDialog(context, title, message, std::move(options));
    dialog->open();
    return dialog;
}

QCoro::Task<std::optional<int>> showChoiceDialog(QWidget *context, QString title, QString message,
                                                 ChoiceDialogOptions options)
{
    ChoiceDialog *dialog = openChoiceDialog(context, title, message, std::move(options));
    co_return co_await answerOf(dialog, &ChoiceDialog::answered);
}

QCoro::Task<std::optional<int>> showYesNoDialog(QWidget *context, QString title, QString message,
                                                YesNoDialogOptions options)
{
    ChoiceDialog *dialog = openYesNoDialog(context, title, message, std::move(options));
    co_return co_await answerOf(dialog, &ChoiceDialog::answered);
}

} // namespace kv
