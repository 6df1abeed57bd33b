/*
 * Keeps an amount in two forms: Latin digits in m_previous, which the parsing and the formatter
 * work on, and the profile's digits in the visible text. A user edit runs from textEdited through
 * conversion and formatter into m_previous and back to the screen, while setProgramText fills both
 * forms directly and clears the edit mark. The text direction is fixed, so the alignment is worked
 * out anew from the parent whenever that may have changed.
 */
#include "widgets/amount_line_edit.h"

#include "core/language_profile.h"
#include "core/number_text.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace kv {

std::optional<double> parseDecimalText(const QString &input)
{
    return readTypedNumber(input, {.allowNegative = true}).value;
}

QString profileDigits(const QString &latin)
{
    return toLocalDigits(currentProfile(), latin);
}

AmountLineEdit::AmountLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setLayoutDirection(Qt::LeftToRight);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    updateAlignment();
    connect(this, &QLineEdit::textEdited, this, [this](const QString &next) {
        const auto formatter = currentProfilePtr()->amountInputFormatter;
        const QString latin = toLatinNumberText(next);
        const QString kept = formatter ? formatter->format(m_previous, latin) : latin;
        // Typing that the formatter undoes leaves kept equal to m_previous and does not count as
        // an edit; an earlier edit stays counted.
        m_edited = m_edited || kept != m_previous;
        // With no decimals allowed, "12." kept as "12" reports true.
        const bool refused = formatter && formatter->decimals() == 0 && latin.contains(u'.')
            && !kept.contains(u'.');
        m_previous = kept;
        const QString shown = profileDigits(kept);
        // Rewriting only on a difference, with signals blocked, spares listeners a second
        // textChanged for one keystroke.
        if (shown != next) {
            QSignalBlocker block(this);
            setText(shown);
        }
        setCursorPosition(int(shown.size()));
        Q_EMIT decimalSignRefusal(refused);
    });
}

void AmountLineEdit::setProgramText(const QString &text)
{
    // Stored before setText, whose textChanged runs slots at once: they already read the new
    // number and no edit.
    m_previous = toLatinNumberText(text);
    m_edited = false;
    setText(profileDigits(m_previous));
}

std::optional<double> AmountLineEdit::typedValue() const
{
    return parseDecimalText(m_previous);
}

bool AmountLineEdit::takeEdit()
{
    const bool edited = m_edited;
    m_edited = false;
    return edited;
}

void AmountLineEdit::setLocked(bool locked)
{
    setReadOnly(locked);
    setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
}

void AmountLineEdit::setTrailingAligned(bool on)
{
    m_trailing = on;
    updateAlignment();
}

void AmountLineEdit::updateAlignment()
{
    if (!m_trailing) {
        setAlignment(Qt::AlignCenter);
        return;
    }
    // The entry itself is always left to right; the column's direction is its parent's.
    const QWidget *holder = parentWidget();
    const Qt::LayoutDirection column = holder ? holder->layoutDirection() : Qt::LeftToRight;
    // The trailing edge is the left one in a right-to-left column.
    setAlignment((column == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
}

void AmountLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusLost();
}

void AmountLineEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        updateAlignment();
}

bool AmountLineEdit::event(QEvent *event)
{
    // The parent's direction reaches the entry only as this notice, since its own is fixed.
    if (event->type() == QEvent::ParentAboutToChange || event->type() == QEvent::Show
        || event->type() == QEvent::Polish)
        updateAlignment();
    return QLineEdit::event(event);
}

} // namespace kv
