/*
 * Two modal dialogs, one for a line of text and one for a pair of number texts, each with a
 * coroutine that opens it and waits for the answer. A confirm click runs the caller's checks on
 * the field texts: a refusal marks the field and keeps the dialog open, a pass stores the text and
 * accepts. The coroutines hand over the checks, open the dialog, wait for its finished signal and
 * copy the result out before they let the dialog go. Both dialogs take their fields, buttons and
 * frame from the same helpers.
 */
#include "widgets/text_entry_dialog.h"
#include "widgets/signal_answer.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/field_error.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kv {

QString cancelText()
{
    return Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}.str();
}

QString searchText()
{
    return Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s}.str();
}

// The check answers with the reason for a refusal, and the empty text means accepted. The rules
// are captured by value, so it may outlive this call. With emptyAllowed, "" is refused as Empty by
// the reader but still passes here, and the caller then receives an empty text instead of a
// number.
EntryCheck numberEntryCheck(NumberReadRules rules, bool emptyAllowed)
{
    return [rules, emptyAllowed](const QString &text) {
        const NumberRead read = readTypedNumber(text, rules);
        if (read.ok() || (emptyAllowed && read.refusal == NumberRefusal::Empty))
            return QString();
        return numberRefusalText(read.refusal);
    };
}

namespace {

// Whether the field's text passes its check; a refusal marks the field and says why.
bool passes(const EntryCheck &check, QLineEdit *field, QLabel *error)
{
    // Without a check every text passes. The error is set on a pass too, where the empty refusal
    // clears an earlier mark.
    const QString refusal = check ? check(field->text()) : QString();
    showFieldError(field, error, refusal);
    return refusal.isEmpty();
}

QString fieldStyle()
{
    // The kvError rule has the same weight as the focus rule and must stay after it, so that a
    // refused field keeps its error border while focused.
    return u"QLineEdit{background:palette(alternate-base);border:1px solid palette(mid);"
           "border-radius:12px;padding:8px 12px;}"
           "QLineEdit:focus{border:2px solid palette(highlight);}"
           "QLineEdit[kvError=\"true\"]{border:2px solid %1;}"_s.arg(
               colourRoles().negative.name());
}

QLineEdit *dialogField(QWidget *parent, const QString &hint, const QString &text)
{
    auto *field = new QLineEdit(text, parent);
    field->setPlaceholderText(hint);
    // Set on the field itself, so that it doesn't inherit a right-to-left direction from the
    // dialog; AlignLeft would be mirrored there.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setStyleSheet(fieldStyle());
    return field;
}

QLabel *dialogTitle(QWidget *parent, const QString &title)
{
    auto *label = plainLabel(title, parent);
    label->setFont(fontOfSize(22, 600));
    label->setWordWrap(true);
    return label;
}

// Cancel and confirm at the end of the line; neither is a default button, so Enter in a
// field confirms nothing.
QHBoxLayout *buttonRow(QWidget *parent, QPushButton *&cancel, QPushButton *&confirm,
                       const QString &confirmLabel)
{
    // The row has no parent yet: the caller's addLayout takes it over, while the buttons belong to
    // the dialog from the start.
    auto *row = new QHBoxLayout;
    row->addStretch();
    cancel = new QPushButton(cancelText(), parent);
    cancel->setFlat(true);
    confirm = new QPushButton(confirmLabel, parent);
    confirm->setStyleSheet(
        u"QPushButton{background:palette(highlight);color:palette(highlighted-text);"
        "border-radius:16px;padding:6px 18px;}"_s);
    for (QPushButton *b : {cancel, confirm}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in a field
        // would then press it.
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    return row;
}

void prepareDialog(QDialog *dialog)
{
    dialog->setLayoutDirection(currentProfile().textDirection);
    // 48 is the left and right margin of 24 each that both constructors set, which leaves at most
    // 400 for the content.
    dialog->setMaximumWidth(400 + 48);
    dialog->setModal(true);
    // The style sheet selects by this name, so that the radius applies to the dialog and not to
    // its children.
    dialog->setObjectName(u"roundedDialog"_s);
    dialog->setStyleSheet(u"#roundedDialog{border-radius:20px;}"_s);
}

} // namespace

// The title also serves as the field's placeholder, and a missing confirm label becomes the search
// text. The check is looked up at each confirm click, so it can be set after construction.
TextEntryDialog::TextEntryDialog(QWidget *parent, const QString &title,
                                 const std::optional<QString> &confirmLabel,
                                 const QString &initialText)
    : QDialog(parent)
{
    prepareDialog(this);
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    column->addWidget(dialogTitle(this, title));
    m_field = dialogField(this, title, initialText);
    column->addWidget(m_field);
    m_error = newFieldErrorLabel(u"entryError"_s, this);
    column->addWidget(m_error);
    // An edit takes the mark away until the next confirm.
    connect(m_field, &QLineEdit::textEdited, this,
            [this] { showFieldError(m_field, m_error, QString()); });
    column->addLayout(buttonRow(this, m_cancel, m_confirm, confirmLabel.value_or(searchText())));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!passes(m_check, m_field, m_error)) {
            m_field->setFocus();
            return;
        }
        // Stored before accept(), which emits finished, so that a listener already finds the
        // result. Cancel goes through reject and never writes it.
        m_result = m_field->text();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_field->setFocus();
}

TextEntryDialog *buildTextEntryDialog(QWidget *parent, const QString &title,
                                      const std::optional<QString> &confirmLabel,
                                      const QString &initialText)
{
    return new TextEntryDialog(parent, title, confirmLabel, initialText);
}

// The context and the title are used only before the wait: the title is a reference that may be
// gone when the coroutine resumes.
QCoro::Task<std::optional<QString>> showTextInputDialog(QWidget *context, const QString &title,
                                                        std::optional<QString> confirmLabel,
                                                        QString initialText, EntryCheck check)
{
    // Guarded, because the parent window can be destroyed during the wait and take the dialog
    // along; the answer is then none.
    QPointer<TextEntryDialog> dialog = buildTextEntryDialog(context ? context->window() : nullptr,
                                                            title, confirmLabel, initialText);
    dialog->setCheck(std::move(check));
    dialog->open();
    dialog->field()->setFocus();
    co_await answerOf(dialog.data(), &QDialog::finished);
    // Released only once it has closed, whichever way.
    std::optional<QString> result = dialog ? dialog->result() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

// Both fields start with "10", and each label is also its field's placeholder.
TwoNumberDialog::TwoNumberDialog(QWidget *parent, const QString &firstLabel,
                                 const QString &confirmLabel, const QString &title,
                                 const QString &secondLabel)
    : QDialog(parent)
{
    prepareDialog(this);
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(dialogTitle(this, title));
    column->addWidget(plainLabel(firstLabel, this));
    m_first = dialogField(this, firstLabel, u"10"_s);
    column->addWidget(m_first);
    m_firstError = newFieldErrorLabel(u"firstError"_s, this);
    column->addWidget(m_firstError);
    column->addWidget(plainLabel(secondLabel, this));
    m_second = dialogField(this, secondLabel, u"10"_s);
    column->addWidget(m_second);
    m_secondError = newFieldErrorLabel(u"secondError"_s, this);
    column->addWidget(m_secondError);
    // An edit takes its field's mark away until the next confirm.
    connect(m_first, &QLineEdit::textEdited, this,
            [this] { showFieldError(m_first, m_firstError, QString()); });
    connect(m_second, &QLineEdit::textEdited, this,
            [this] { showFieldError(m_second, m_secondError, QString()); });
    column->addLayout(buttonRow(this, m_cancel, m_confirm, confirmLabel));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Accepting hides the dialog but it lives on until its deletion, so a late click must not
        // change the result. A click before the dialog is shown does nothing either.
        if (!isVisible())
            return;
        // Both checks run before either outcome is tested, so that two bad fields are marked at
        // once. The focus goes to the first refused one: the second field only when the first
        // passed.
        const bool first = passes(m_firstCheck, m_first, m_firstError);
        const bool second = passes(m_secondCheck, m_second, m_secondError);
        if (!first || !second) {
            (first ? m_second : m_first)->setFocus();
            return;
        }
        m_result = qMakePair(m_first->text(), m_second->text());
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The new checks count from the next confirm click; marks already shown stay as they are.
void TwoNumberDialog::setChecks(EntryCheck first, EntryCheck second)
{
    m_firstCheck = std::move(first);
    m_secondCheck = std::move(second);
}

// Gives both texts or none, just as typed, so the caller still has to read the numbers from them.
QCoro::Task<std::optional<QPair<QString, QString>>>
showTwoNumberDialog(QWidget *context, const QString &firstLabel, const QString &confirmLabel,
                    const QString &title, const QString &secondLabel, EntryCheck firstCheck,
                    EntryCheck secondCheck)
{
    QPointer<TwoNumberDialog> dialog = new TwoNumberDialog(
        context ? context->window() : nullptr, firstLabel, confirmLabel, title, secondLabel);
    dialog->setChecks(std::move(firstCheck), std::move(secondCheck));
    dialog->open();
    dialog->firstField()->setFocus();
    co_await answerOf(dialog.data(), &QDialog::finished);
    std::optional<QPair<QString, QString>> result = dialog ? dialog->result() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

} // namespace kv
