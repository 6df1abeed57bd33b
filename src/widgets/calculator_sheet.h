#pragma once

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QWidget>
#include <functional>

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

// A calculator keypad: digits, the point, the four operations, equals, clear and back. It
// reports its shown value after every key. The entry holds at most `maxDigits` digits.
class CalculatorKeypad : public QWidget
{
    Q_OBJECT
public:
    explicit CalculatorKeypad(double value, const CalculatorTheme &theme, int maxDigits = 10,
                              QWidget *parent = nullptr);

    double value() const;
    QString displayText() const;
    QString expressionText() const;

    // Keys by their face: "0"-"9", ".", "+", "-", "×", "÷", "=", "AC", "⌫".
    void press(const QString &key);
    QPushButton *key(const QString &face) const;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    double entryValue() const;
    void applyPending();

    QString m_entry; // the number being keyed, empty when none
    double m_accumulator = 0;
    QString m_pending; // the operator waiting for its right side
    QString m_expression;
    int m_maxDigits;
    QLabel *m_display = nullptr;
    QLabel *m_expressionLine = nullptr;
    QHash<QString, QPushButton *> m_keys;
};

// The keypad in a sheet along the bottom of the window; a click outside or Escape closes it.
class CalculatorSheet : public QDialog
{
    Q_OBJECT
public:
    CalculatorSheet(QWidget *context, double value);
    CalculatorKeypad *keypad() const { return m_keypad; }

    // The sheet that is open now, if any (one at a time: it is modal).
    static CalculatorSheet *current();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CalculatorKeypad *m_keypad;
};

// Opens the sheet seeded with `value`; onValue receives every value the keypad shows and
// onClosed runs once the sheet has closed, however it closed. Returns at once.
CalculatorSheet *calculatorSheet(QWidget *context, double value,
                                 std::function<void(double)> onValue,
                                 std::function<void()> onClosed);

} // namespace kv
