#include "widgets/choice_dialog.h"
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
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

} // namespace

ChoiceDialog::ChoiceDialog(const QString &title, const QString &message,
                           ChoiceDialogOptions options, QWidget *parent)
    : QDialog(parent)
{
    setLayoutDirection(currentProfile().textDirection);
    setWindowTitle(title);
    setObjectName(u"choiceDialog"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    if (!title.isEmpty()) {
        auto *titleLabel = plainLabel(title, this);
        titleLabel->setObjectName(u"title"_s);
        titleLabel->setTextFormat(Qt::PlainText);
        QFont font = titleLabel->font();
        font.setPointSizeF(font.pointSizeF() * 1.35);
        font.setBold(true);
        titleLabel->setFont(font);
        layout->addWidget(titleLabel);
    }
    if (!message.isEmpty()) {
        auto *messageLabel = plainLabel(message, this);
        messageLabel->setObjectName(u"message"_s);
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setWordWrap(true);
        layout->addWidget(messageLabel);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    layout->addLayout(row);

    if (options.onTemp)
        addButton(Temp, Tr {u"کاتی"_s, u"موقت"_s, u"Temp"_s}, cancelIcon(), options.onTemp);
    if (options.onCancel)
        addButton(Cancel, Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, cancelIcon(),
                  options.onCancel);
    const QString yesLabel = options.yesNo
        ? options.yesText.value_or(Tr {u"بەڵێ"_s, u"بله"_s, u"Yes"_s}.str())
        : Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str();
    m_yesButton = addButton(Yes, yesLabel, options.yesIcon.isNull() ? checkIcon() : options.yesIcon,
                            options.onYes);
    if (options.yesNo)
        addButton(No, options.noText.value_or(Tr {u"نەخێر"_s, u"خیر"_s, u"No"_s}.str()),
                  options.noIcon.isNull() ? cancelIcon() : options.noIcon, options.onNo);

    for (QAbstractButton *b : std::as_const(m_buttons))
        row->addWidget(b);
    row->addStretch();
}

QAbstractButton *ChoiceDialog::addButton(int code, const QString &label, const QIcon &icon,
                                         std::function<void()> callback)
{
    auto *button = new ActionButton(this);
    button->setText(label);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumWidth(72);
    button->setProperty("choiceCode", code);
    connect(button, &QAbstractButton::clicked, this, [this, code, callback = std::move(callback)] {
        closeDialogWithResult(code, callback);
    });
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

void ChoiceDialog::closeDialogWithResult(int code, const std::function<void()> &callback)
{
    if (m_finished)
        return;
    m_finished = true;
    m_answer = code;
    // Keep the callback alive past the dialog's own end: it may delete the dialog's parent.
    const std::function<void()> run = callback;
    QPointer<ChoiceDialog> self(this);
    done(code == Yes ? Accepted : Rejected);
    if (run)
        run();
    if (self) {
        Q_EMIT answered(code);
        deleteLater();
    }
}

void ChoiceDialog::reject()
{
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
    if (m_yesButton)
        m_yesButton->setFocus(Qt::OtherFocusReason);
}

ChoiceDialog *buildChoiceDialog(QWidget *context, const QString &title, const QString &message,
                                ChoiceDialogOptions options)
{
    return new ChoiceDialog(title, message, std::move(options), mediaWindow(context));
}

ChoiceDialog *buildYesNoDialog(QWidget *context, const QString &title, const QString &message,
                               YesNoDialogOptions options)
{
    ChoiceDialogOptions choice;
    choice.yesNo = true;
    choice.onYes = std::move(options.onYes);
    choice.onNo = std::move(options.onNo);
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
    co_return co_await qCoro(dialog, &ChoiceDialog::answered);
}

QCoro::Task<std::optional<int>> showYesNoDialog(QWidget *context, QString title, QString message,
                                                YesNoDialogOptions options)
{
    ChoiceDialog *dialog = openYesNoDialog(context, title, message, std::move(options));
    co_return co_await qCoro(dialog, &ChoiceDialog::answered);
}

} // namespace kv
