#pragma once

#include <QLineEdit>
#include <optional>

namespace kv {

// A line edit for amounts: left to right whatever the language, digits of any script taken and
// shown in the profile's digits, every edit passed through the profile's amount input
// formatter. It remembers whether the user edited it since the program last set its text, so
// a field that is only entered and left commits nothing.
class AmountLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountLineEdit(QWidget *parent = nullptr);

    // Sets the text as the program's own (Latin digits; not passed through the formatter) and
    // forgets any edit.
    void setProgramText(const QString &text);
    // The text in Latin digits, as the formatter left it.
    QString latinText() const { return m_previous; }
    // The number the text reads as; nothing when it holds none.
    std::optional<double> typedValue() const;

    // True from the user's first edit until the program sets the text again or the edit is
    // taken (`takeEdit`).
    bool isEdited() const { return m_edited; }
    // True once, for an edit not yet taken; the owner commits only then.
    bool takeEdit();

    // A read-only entry of a field takes no pointer input and no focus.
    void setLocked(bool locked);

    // Numbers sit at the trailing edge of their column (the start of the line stays free for
    // the caption); off for entries centred between buttons.
    void setTrailingAligned(bool on);

Q_SIGNALS:
    void focusLost();
    // After every edit: whether it typed a decimal sign ("." or "٫") that the profile's whole
    // amounts refused, so the entry kept its number without it.
    void decimalSignRefusal(bool refused);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateAlignment();

    QString m_previous;
    bool m_edited = false;
    bool m_trailing = true;
};

// A typed number, a minus allowed, through the one reader (`readTypedNumber`); nothing when
// the text is not exactly one number.
std::optional<double> parseDecimalText(const QString &text);

// The text a number shows in: the current profile's digits.
QString profileDigits(const QString &latin);

} // namespace kv
