/*
 * Provides a calculator keypad and a sheet that slides no value out until it is confirmed. Buttons
 * and keyboard both end in CalculatorKeypad::press, which changes the typed entry, the accumulator
 * and the pending operator, then refreshes the display and emits valueChanged. All state is held
 * in Latin digits and converted for display only. CalculatorSheet wraps the keypad, emits
 * confirmed once and then closes; showAmountDialog awaits that closing and returns the confirmed
 * number, or nothing.
 */
#include "widgets/calculator_sheet.h"
#include "widgets/signal_answer.h"

#include "core/language_profile.h"
#include "core/texts.h"

#include "widgets/widget_style.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// The sheet built last. The pointer turns null by itself when that sheet is deleted, so it never
// dangles.
QPointer<CalculatorSheet> g_current;

// Text for a number with at most six decimals and no idle zeros: 2.5 becomes "2.500000" and then
// "2.5", and 3 loses its point too. Infinity and NaN give "0", so the entry always holds text that
// can be edited further.
QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    QString text = QString::number(value, 'f', 6);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
    return text == u"-0"_s ? u"0"_s : text;
}

QString css(const QColor &c)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
} // namespace

CalculatorTheme buildCalculatorTheme(const QWidget *context)
{
    CalculatorTheme theme;
    const QPalette palette = context ? context->palette() : QApplication::palette();
    // Qt has no primary container role: the highlight's light variant stands for it.
    theme.operatorBackground = palette.color(QPalette::Highlight).lighter(160);
    // The highlight follows the theme's seed, which may be any hue: black on a dark one could
    // not be read.
    theme.operatorText = readableTextOn(theme.operatorBackground);
    // White on the translucent grey of the number keys and the display could hardly be read
    // (about 2:1); the window's text colour stands out on it.
    theme.numberText = palette.color(QPalette::WindowText);
    theme.displayText = palette.color(QPalette::WindowText);
    return theme;
}

// Changes sizes only; the colours keep following the context's palette as in the sheet.
CalculatorTheme buildFormKeypadTheme(const QWidget *context)
{
    CalculatorTheme theme = buildCalculatorTheme(context);
    theme.displaySize = 48;
    theme.numberSize = 30;
    theme.operatorSize = 24;
    theme.commandSize = 24;
    return theme;
}

CalculatorKeypad::CalculatorKeypad(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_expressionLine = plainLabel(this);
    m_expressionLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display = plainLabel(this);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_expressionLine);
    column->addWidget(m_display, 2);
    m_refusal = plainLabel(this);
    m_refusal->setObjectName(u"calculatorRefusal"_s);
    m_refusal->setAlignment(Qt::AlignCenter);
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(u"background:palette(base);color:#B3261E;padding:4px 8px;"_s);
    m_refusal->hide();
    column->addWidget(m_refusal);

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    column->addLayout(grid, 5);
    // The Latin faces double as the commands press understands and as the keys of m_keys, so a
    // face changed here must change in press and setTheme too.
    const QStringList rows[] = {{u"AC"_s, u"⌫"_s, u"÷"_s, u"×"_s},
                                {u"7"_s, u"8"_s, u"9"_s, u"-"_s},
                                {u"4"_s, u"5"_s, u"6"_s, u"+"_s},
                                {u"1"_s, u"2"_s, u"3"_s, u"="_s},
                                {u"0"_s, u"."_s}};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString face = rows[r].at(c);
            // The face in the profile's digits; the key is still known by its Latin face. Beside
            // a Persian or Arabic zero, itself a dot, the point is drawn as the decimal sign.
            const bool latin = currentProfile().digits.value(0) == u"0"_s;
            const QString shown
                = face == u"."_s && !latin ? u"٫"_s : toLocalDigits(currentProfile(), face);
            auto *button = new QPushButton(shown, this);
            button->setFocusPolicy(Qt::NoFocus);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            connect(button, &QPushButton::clicked, this, [this, face] { press(face); });
            m_keys.insert(face, button);
            // The zero covers columns 0 and 1, so the point, second in its list, has to go to
            // column 2.
            const int span = face == u"0"_s ? 2 : 1;
            grid->addWidget(button, r, face == u"."_s ? 2 : c, 1, span);
        }
    }
    // Comes after the grid because setTheme styles the buttons found in m_keys.
    setTheme(m_theme);
    refresh();
}

void CalculatorKeypad::setTheme(const CalculatorTheme &theme)
{
    m_theme = theme;
    m_expressionLine->setStyleSheet(
        u"background:%1;color:%2;font-size:%3px;padding:2px 8px;"_s
            .arg(css(theme.expressionBackground), css(theme.expressionText))
            .arg(theme.expressionSize));
    m_display->setStyleSheet(u"background:%1;color:%2;font-size:%3px;padding:0 8px;"_s
                                 .arg(css(theme.displayBackground), css(theme.displayText))
                                 .arg(theme.displaySize));
    const QString border
        = u"border:%1px solid %2;"_s.arg(theme.borderWidth).arg(css(theme.borderColour));
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        const QString &face = it.key();
        QColor bg = theme.numberBackground, fg = theme.numberText;
        int size = theme.numberSize;
        if (face == u"AC"_s || face == u"⌫"_s) {
            bg = theme.commandBackground, fg = theme.commandText, size = theme.commandSize;
        } else if (!face.at(0).isDigit() && face != u"."_s) {
            // The equals key lands here as well and looks like an operator.
            bg = theme.operatorBackground, fg = theme.operatorText, size = theme.operatorSize;
        }
        it.value()->setStyleSheet(
            u"QPushButton{background:%1;color:%2;font-size:%3px;%4}"_s.arg(css(bg), css(fg))
                .arg(size)
                .arg(border));
    }
}

// Starts a fresh calculation with the value as its entry. No valueChanged is emitted, so an owner
// can set a value without hearing it back.
void CalculatorKeypad::setValue(double value)
{
    m_entry = plainNumber(value);
    m_accumulator = 0;
    m_pending.clear();
    m_expression.clear();
    refresh();
}

QPushButton *CalculatorKeypad::key(const QString &face) const
{
    return m_keys.value(face);
}

double CalculatorKeypad::entryValue() const
{
    bool ok = false;
    const double v = m_entry.toDouble(&ok);
    return ok ? v : 0.0;
}

// The entry is empty right after an operator, and the running result stands in for it: "12", "+"
// still gives 12 until the next digit.
double CalculatorKeypad::value() const
{
    return m_entry.isEmpty() ? m_accumulator : entryValue();
}

QString CalculatorKeypad::displayText() const
{
    return m_entry.isEmpty() ? plainNumber(m_accumulator) : m_entry;
}

QString CalculatorKeypad::expressionText() const
{
    return m_expression;
}

// Folds the entry into the accumulator with the waiting operator, or starts the accumulator from
// the entry when none waits. Operators therefore work strictly left to right: in 2 + 3 × 4 the "×"
// first makes 5 and "=" then gives 20. Division by zero yields 0, which keeps infinity out of
// later steps.
void CalculatorKeypad::applyPending()
{
    const double right = entryValue();
    if (m_pending == u"+"_s)
        m_accumulator += right;
    else if (m_pending == u"-"_s)
        m_accumulator -= right;
    else if (m_pending == u"×"_s)
        m_accumulator *= right;
    else if (m_pending == u"÷"_s)
        m_accumulator = right == 0 ? 0 : m_accumulator / right;
    else
        m_accumulator = right;
    m_pending.clear();
}

// The one way in for every key. A refused key returns early, leaving number and message as they
// are; an accepted one clears the message, refreshes and emits valueChanged, even if the value
// stayed the same. Unknown faces do nothing.
void CalculatorKeypad::press(const QString &key)
{
    if (key.size() == 1 && (key.at(0).isDigit() || key == u"."_s)) {
        if (key == u"."_s && m_entry.contains(u'.')) {
            refuse(Tr {u"ژمارەکە یەک نیشانەی دەیی هەیە"_s, u"عدد فقط یک ممیز دارد"_s,
                       u"The number already has its decimal sign"_s});
            return;
        }
        int digits = 0;
        // Only digits count towards the limit, so a minus or a point takes none of it.
        for (QChar ch : std::as_const(m_entry))
            digits += ch.isDigit() ? 1 : 0;
        if (key != u"."_s && digits >= m_maxDigits) {
            refuse(Tr {u"ژمارەکە زۆر درێژە"_s, u"عدد بیش از حد طولانی است"_s,
                       u"The number has as many digits as it may"_s});
            return;
        }
        // A lone zero is replaced by the next digit, so "0", "5" reads "5", but it stays before a
        // point to give "0.". An empty entry gets that zero first for the same reason.
        if (m_entry == u"0"_s && key != u"."_s)
            m_entry.clear();
        if (m_entry.isEmpty() && key == u"."_s)
            m_entry = u"0"_s;
        m_entry += key;
        m_expression += key;
    } else if (key == u"AC"_s) {
        m_entry = u"0"_s;
        m_accumulator = 0;
        m_pending.clear();
        m_expression.clear();
    } else if (key == u"⌫"_s) {
        // Right after an operator there is no entry, and backspace then leaves the operator in
        // place.
        if (!m_entry.isEmpty()) {
            m_entry.chop(1);
            // Removing the only digit of "-5" would leave a bare minus, which is no number, so the
            // entry falls back to "0".
            if (m_entry.isEmpty() || m_entry == u"-"_s)
                m_entry = u"0"_s;
            if (!m_expression.isEmpty())
                m_expression.chop(1);
        }
    } else if (key == u"="_s) {
        // Without a waiting operator the entry already is the result, so confirming a plain number
        // does not alter it.
        if (!m_pending.isEmpty()) {
            applyPending();
            // The result becomes the entry, so that a following operator takes it as its left
            // side.
            m_entry = plainNumber(m_accumulator);
            m_expression.clear();
        }
    } else if (key == u"+"_s || key == u"-"_s || key == u"×"_s || key == u"÷"_s) {
        // A second operator straight after the first finds no entry and only replaces the pending
        // one; the accumulator stays.
        if (!m_entry.isEmpty())
            applyPending();
        else if (m_pending.isEmpty())
            m_accumulator = value();
        m_pending = key;
        // After setValue or "=" the expression is empty although a number is showing, so that
        // number is written first: 12 and "+" give "12+".
        if (m_expression.isEmpty())
            m_expression = plainNumber(m_accumulator);
        m_expression += key;
        m_entry.clear();
    } else {
        return;
    }
    m_refusal->hide();
    m_refusal->clear();
    refresh();
    Q_EMIT valueChanged(value());
}

// Shows why a key was not taken. The number is untouched, and the message stays until a key is
// accepted.
void CalculatorKeypad::refuse(const QString &reason)
{
    m_refusal->setText(reason);
    m_refusal->show();
    Q_EMIT refused(reason);
}

QString CalculatorKeypad::refusalText() const
{
    return m_refusal->isVisible() || !m_refusal->text().isEmpty() ? m_refusal->text() : QString();
}

void CalculatorKeypad::refresh()
{
    m_display->setText(toLocalDigits(currentProfile(), displayText()));
    m_expressionLine->setText(toLocalDigits(currentProfile(), m_expression));
}

void CalculatorKeypad::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Finishes a waiting operation first, so that what gets confirmed is the result and not
        // just its right-hand number.
        press(u"="_s);
        Q_EMIT confirmRequested();
        return;
    case Qt::Key_Backspace:
        press(u"⌫"_s);
        return;
    case Qt::Key_Delete:
        press(u"AC"_s);
        return;
    // The keyboard's signs differ from the keypad's faces "×" and "÷", so they are translated by
    // key code.
    case Qt::Key_Asterisk:
        press(u"×"_s);
        return;
    case Qt::Key_Slash:
        press(u"÷"_s);
        return;
    default:
        break;
    }
    // The Persian decimal sign and the comma key the point.
    if (text == u"٫"_s || text == u","_s) {
        press(u"."_s);
        return;
    }
    if (text.size() == 1
        && (text.at(0).isDigit() || text == u"."_s || text == u"+"_s || text == u"-"_s)) {
        // Digits of other scripts key their Latin value.
        const int digit = text.at(0).digitValue();
        // digitValue is -1 for the point and the signs, which pass unchanged, while "۵" becomes
        // "5".
        press(digit >= 0 ? QString::number(digit) : text);
        return;
    }
    // A letter or a sign the keypad does not have is refused where it can be seen.
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()) {
        refuse(Tr {u"تەنها ژمارە دەنوسرێت"_s, u"فقط عدد وارد کنید"_s, u"Only digits can be typed here"_s});
        return;
    }
    // Control keys and spaces get here. The base class can pass them on to the dialog, so Escape
    // still reaches it.
    QWidget::keyPressEvent(event);
}

CalculatorSheet::CalculatorSheet(QWidget *context)
    : QDialog(context ? context->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    // The sheet deletes itself once closed; callers must not keep a plain pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_keypad = new CalculatorKeypad(this);
    m_keypad->setTheme(buildCalculatorTheme(context));
    column->addWidget(m_keypad, 1);
    m_confirm = new QPushButton(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}, this);
    m_confirm->setObjectName(u"calculatorConfirm"_s);
    // The button never takes the focus, so typing keeps going to the keypad after a click.
    m_confirm->setFocusPolicy(Qt::NoFocus);
    m_confirm->setMinimumHeight(48);
    m_confirm->setStyleSheet(u"QPushButton{background:palette(highlight);color:palette(highlighted-text);"
                             "font-size:22px;font-weight:600;border:none;}"_s);
    column->addWidget(m_confirm);
    setFocusProxy(m_keypad);
    connect(m_keypad, &CalculatorKeypad::valueChanged, this, &CalculatorSheet::valueChanged);
    connect(m_keypad, &CalculatorKeypad::confirmRequested, this, &CalculatorSheet::confirm);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // As with Enter, a waiting operation is finished before the value is read.
        m_keypad->press(u"="_s);
        confirm();
    });
    g_current = this;
}

void CalculatorSheet::confirm()
{
    // Enter and the button can both arrive before the sheet is gone; only the first counts.
    if (m_confirmed)
        return;
    m_confirmed = true;
    // Must come before accept, which emits finished: showAmountDialog reads its answer at that
    // point and would otherwise find none.
    Q_EMIT confirmed(value());
    accept();
}

CalculatorSheet *CalculatorSheet::current()
{
    return g_current.data();
}

void CalculatorSheet::showEvent(QShowEvent *event)
{
    // Full width of the window, 0.55 of its height but at least 420, on its bottom edge.
    const QWidget *host = parentWidget();
    const QRect area = host ? host->geometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    // Never shorter than its keys and confirming button need, so its bottom stays on the
    // window's bottom edge.
    const int height = qMax(qMax(420, int(area.height() * 0.55)), minimumSizeHint().height());
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
    QDialog::showEvent(event);
    m_keypad->setFocus();
}

double CalculatorSheet::value() const
{
    return m_keypad->value();
}

void CalculatorSheet::setValue(double value)
{
    m_keypad->setValue(value);
}

// Opens the sheet and returns at once. The value is set before opening, so the sheet first appears
// with it.
CalculatorSheet *calculatorSheet(QWidget *context, double value)
{
    auto *sheet = new CalculatorSheet(context);
    sheet->setValue(value);
    sheet->open();
    return sheet;
}

QCoro::Task<std::optional<double>> showAmountDialog(QWidget *context, double amount)
{
    CalculatorSheet *sheet = calculatorSheet(context, amount);
    // Shared with the slot, so the answer lives on independently of the sheet, which is deleted on
    // closing. It stays empty when the sheet closes without confirmation.
    auto chosen = std::make_shared<std::optional<double>>();
    QObject::connect(sheet, &CalculatorSheet::confirmed, sheet,
                     [chosen](double value) { *chosen = value; });
    // From here on the sheet may be gone, so only the shared answer is read.
    co_await answerOf(sheet, &QDialog::finished);
    co_return *chosen;
}

} // namespace kv
