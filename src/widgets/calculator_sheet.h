#pragma once

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace kv {

// The fixed colours and sizes of the keypad; the operator keys take the theme's primary
// container colour.
struct CalculatorTheme
{
    QColor borderColour {0, 0, 0, 66};
    int borderWidth = 1;
    QColor displayBackground {0, 0, 0, 97};
    QColor displayText {Qt::white};
    int displaySize = 80;
    QColor expressionBackground {Qt::white};
    QColor expressionText {Qt::black};
    int expressionSize = 20;
    QColor operatorBackground;
    QColor operatorText {Qt::black};
    int operatorSize = 30;
    QColor commandBackground {0xFF, 0xE0, 0xB2};
    QColor commandText {Qt::black};
    int commandSize = 30;
    QColor numberBackground {0, 0, 0, 66};
    QColor numberText {Qt::white};
    int numberSize = 50;
};
CalculatorTheme buildCalculatorTheme(const QWidget *context);
// The same with smaller faces, for a keypad laid into a form under its fields.
CalculatorTheme buildFormKeypadTheme(const QWidget *context);

// A calculator keypad: digits, the point, the four operations, equals, clear and back. It
// reports its shown value after every key. The entry holds at most `maxDigits` digits.
class CalculatorKeypad : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int maxDigits READ maxDigits WRITE setMaxDigits)
public:
    explicit CalculatorKeypad(QWidget *parent = nullptr);

    double value() const;
    // Starts again from the value; reports nothing.
    void setValue(double value);
    int maxDigits() const { return m_maxDigits; }
    void setMaxDigits(int digits) { m_maxDigits = digits; }
    const CalculatorTheme &theme() const { return m_theme; }
    void setTheme(const CalculatorTheme &theme);
    QString displayText() const;
    QString expressionText() const;
    // Why the last key was refused (a letter, a second decimal sign, a digit past the limit),
    // shown under the display until an accepted key; empty when none was.
    QString refusalText() const;

    // Keys by their face: "0"-"9", ".", "+", "-", "×", "÷", "=", "AC", "⌫".
    void press(const QString &key);
    QPushButton *key(const QString &face) const;

Q_SIGNALS:
    void valueChanged(double value);
    void refused(const QString &reason);
    // Enter: the value is meant (after "=" has been applied).
    void confirmRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    double entryValue() const;
    void applyPending();
    void refuse(const QString &reason);

    QString m_entry; // the number being keyed, empty when none
    double m_accumulator = 0;
    QString m_pending; // the operator waiting for its right side
    QString m_expression;
    int m_maxDigits = 10;
    CalculatorTheme m_theme;
    QLabel *m_display = nullptr;
    QLabel *m_expressionLine = nullptr;
    QLabel *m_refusal = nullptr;
    QHash<QString, QPushButton *> m_keys;
};

// The keypad in a sheet along the bottom of the window of its context, in the context's theme;
// a click outside or Escape closes it (`finished`). Reports every value the keypad shows. Its
// confirming key (the "OK" button, or Enter) applies a pending operation, reports `confirmed`
// and closes it; a sheet closed any other way is not confirmed.
class CalculatorSheet : public QDialog
{
    Q_OBJECT
public:
    explicit CalculatorSheet(QWidget *context);
    CalculatorKeypad *keypad() const { return m_keypad; }
    QPushButton *confirmButton() const { return m_confirm; }
    double value() const;
    void setValue(double value);
    // Whether the sheet was closed by its confirming key.
    bool isConfirmed() const { return m_confirmed; }
    void confirm();

    // The sheet that is open now, if any (one at a time: it is modal).
    static CalculatorSheet *current();

Q_SIGNALS:
    void valueChanged(double value);
    void refused(const QString &reason);
    void confirmed(double value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CalculatorKeypad *m_keypad;
    QPushButton *m_confirm;
    bool m_confirmed = false;
};

// Opens a sheet seeded with `value` without blocking; it deletes itself once closed.
CalculatorSheet *calculatorSheet(QWidget *context, double value);

// The amount keypad in its sheet, starting at `amount`: the value confirmed, none when the
// sheet was closed without its confirming key.
QCoro::Task<std::optional<double>> showAmountDialog(QWidget *context, double amount);

} // namespace kv
