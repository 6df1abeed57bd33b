/*
 * Builds a frameless modal box, a rounded surface with a painted badge, a title, the message and
 * one OK button, and reports how it was left. The button's slot and reject() share m_finished:
 * whichever runs first sets it before closing, so answered is emitted at most once, after the
 * dialog has closed, and deletion is then queued. The badge looks its colours up at each paint,
 * while the label and button colours are set once in the constructor.
 */
#include "widgets/error_message_dialog.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/messages.h"
#include "widgets/wide_layout.h"

#include "widgets/widget_style.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The error roles of the theme.
struct ErrorColours
{
    // Colours the title; the other two are the badge's fill and its mark.
    QColor error;
    QColor container;
    QColor onContainer;
};

ErrorColours errorColours()
{
    const ColourRoles &roles = colourRoles();
    return {roles.negative, roles.errorContainer, roles.onErrorContainer};
}

// The surface with rounded corners (radius 24) that the whole dialog is drawn on.
class RoundedPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(rect(), 24, 24);
    }
};

// The error mark: the icon in a filled circle of radius 28.
class ErrorBadge : public QWidget
{
public:
    explicit ErrorBadge(QWidget *parent)
        : QWidget(parent)
    {
        // Twice the radius of 28; the square shape is what makes drawEllipse() give a circle.
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ErrorColours colours = errorColours();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colours.container);
        p.drawEllipse(rect());
        // The mark itself: an exclamation sign of size 24, drawn rather than tinted so it
        // stays legible whatever icon set the desktop has.
        QFont font = p.font();
        font.setPixelSize(scriptPixels(24));
        font.setWeight(QFont::Black);
        p.setFont(font);
        // The circle was filled with no pen, and text is drawn with the pen, so one must be set
        // again here.
        p.setPen(colours.onContainer);
        p.drawText(rect(), Qt::AlignCenter, u"!"_s);
    }
};

} // namespace

ErrorMessageDialog::ErrorMessageDialog(const QString &message, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_message(message)
{
    setObjectName(u"errorMessageDialog"_s);
    // Child widgets inherit this direction, and the leading alignment of the message follows it.
    setLayoutDirection(currentProfile().textDirection);
    // Leaves the pixels outside the panel's rounded corners see-through; otherwise the window
    // would show as a full rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    const QString title = Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}.str();
    setWindowTitle(title);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel(this);
    outer->addWidget(panel);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    column->addWidget(new ErrorBadge(panel), 0, Qt::AlignHCenter);

    const ErrorColours colours = errorColours();
    auto *titleLabel = plainLabel(title, panel);
    titleLabel->setObjectName(u"title"_s);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::Bold);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    titleLabel->setFont(bold);
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, colours.error);
    titleLabel->setPalette(titlePalette);
    column->addWidget(titleLabel);

    auto *messageLabel = plainLabel(message, panel);
    messageLabel->setObjectName(u"message"_s);
    // Shows angle brackets in a message as they are instead of letting the label guess that it is
    // rich text.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QPalette messagePalette = messageLabel->palette();
    QColor onSurface = messagePalette.color(QPalette::WindowText);
    onSurface.setAlphaF(0.87f);
    messagePalette.setColor(QPalette::WindowText, onSurface);
    messageLabel->setPalette(messagePalette);
    column->addWidget(messageLabel);

    auto *ok = new QPushButton(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str(), panel);
    ok->setObjectName(u"okButton"_s);
    ok->setIcon(messageIcon(MessageIcon::CheckCircle));
    ok->setIconSize(QSize(32, 32));
    ok->setDefault(true);
    ok->setMinimumSize(140, 48);
    // Filled in the primary container colours of the theme.
    QPalette buttonPalette = ok->palette();
    const QColor primary = buttonPalette.color(QPalette::Highlight);
    // Lighter multiplies the HSV value by 1.85, and what passes the maximum comes off the
    // saturation: a value of 240 would give 444, so it stops at 255 and saturation drops by 189.
    // Darker divides by 2.5, so 240 becomes 96 for the text.
    buttonPalette.setColor(QPalette::Button, primary.lighter(185));
    buttonPalette.setColor(QPalette::ButtonText, primary.darker(250));
    ok->setPalette(buttonPalette);
    m_ok = ok;
    column->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &ErrorMessageDialog::closeDialogButton);

    setMinimumWidth(320);
}

void ErrorMessageDialog::closeDialogButton()
{
    if (m_finished)
        return;
    m_finished = true;
    // Slots run by done() may delete the dialog; the guarded pointer tells whether its members can
    // still be touched.
    QPointer<ErrorMessageDialog> self(this);
    // The result code is Rejected for OK as well as for a dismissal, so only the value of answered
    // tells them apart: false here, empty from reject().
    done(Rejected);
    if (self) {
        Q_EMIT answered(false);
        // Deferred, because this slot is still running inside the button's clicked signal and the
        // button is a child of the dialog.
        deleteLater();
    }
}

void ErrorMessageDialog::reject()
{
    // Already answered: only the base class's closing is wanted, without a second signal.
    if (m_finished) {
        QDialog::reject();
        return;
    }
    m_finished = true;
    QPointer<ErrorMessageDialog> self(this);
    QDialog::reject();
    if (self) {
        Q_EMIT answered(std::nullopt);
        deleteLater();
    }
}

ErrorMessageDialog *openErrorMessageDialog(QWidget *context, const QString &message)
{
    auto *dialog = new ErrorMessageDialog(message, mediaWindow(context));
    // Window modal and returning at once. The dialog deletes itself after answering, so a caller
    // that keeps the pointer needs a guarded one.
    dialog->open();
    return dialog;
}

} // namespace kv
