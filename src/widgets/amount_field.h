#pragma once

#include <QColor>
#include <QIcon>
#include <QLineEdit>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

// A line edit for amounts: left to right whatever the language, and every edit passed through
// the current profile's amount input formatter.
class AmountLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountLineEdit(QWidget *parent = nullptr);
    // Sets the text as the program's own (not passed through the formatter).
    void setProgramText(const QString &text);

Q_SIGNALS:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_previous;
};

// Watches the window width: wide (text entries) or narrow (buttons that open the calculator
// sheet). Calls `changed` whenever the layout may have flipped.
class LayoutModeWatcher : public QObject
{
    Q_OBJECT
public:
    LayoutModeWatcher(QWidget *field, std::function<void()> changed);
    bool isWide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_field;
    QWidget *m_window = nullptr;
    std::function<void()> m_changed;
};

// Edits one amount or number. Commits on focus loss, Enter or the icon button in the wide
// layout, when the calculator sheet closes in the narrow layout.
class AmountField : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double fontSize = 20;
        QColor colour = QColor(0x44, 0x8A, 0xFF);
        bool bordered = true;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QIcon icon;
    };

    AmountField(bool isMoney, const QString &name, std::function<void(double)> onChanged,
                bool readOnly, const QString &label, double value, const Options &options,
                QWidget *parent = nullptr);
    AmountField(bool isMoney, const QString &name, std::function<void(double)> onChanged,
                bool readOnly, const QString &label, double value, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // The owner's rebuild: takes the owner's value and drops an uncommitted edit.
    void setValue(double value);
    QString name() const { return objectName(); }

    AmountLineEdit *entry() const { return m_entry; }
    QPushButton *sheetButton() const { return m_button; }
    QToolButton *iconButton() const { return m_iconButton; }

private:
    void rebuild();
    void commit();
    void openSheet();
    QString valueText() const;

    bool m_isMoney;
    std::function<void(double)> m_onChanged;
    bool m_readOnly;
    double m_value;
    Options m_options;
    QLabel *m_label = nullptr;
    AmountLineEdit *m_entry = nullptr;
    QToolButton *m_iconButton = nullptr;
    QPushButton *m_button = nullptr;
    LayoutModeWatcher *m_watcher = nullptr;
};

// A percentage of a base together with the amount it gives. Reports (amount, percent) when
// the focus leaves the row or the calculator sheet closes.
class PercentField : public QWidget
{
    Q_OBJECT
public:
    PercentField(const QString &name, std::function<void(double, double)> onChanged, bool readOnly,
                 const QString &label, double textSize, double percent, double base, double amount,
                 QColor colour = QColor(0x44, 0x8A, 0xFF), QWidget *parent = nullptr);

    double amount() const { return m_amount; }
    double percent() const { return m_percent; }
    double base() const { return m_base; }
    // The owner's rebuild.
    void setValues(double percent, double base, double amount);

    // The form validation of the percent entry: empty, not a number or above 100 fails.
    std::optional<QString> validatePercent() const;

    AmountLineEdit *percentEntry() const { return m_percentEntry; }
    AmountLineEdit *amountEntry() const { return m_amountEntry; }
    QPushButton *percentButton() const { return m_percentButton; }
    QPushButton *amountButton() const { return m_amountButton; }

private:
    void rebuild();
    void apply(double a, double p);
    void commitRow();
    void report();
    void onFocusChanged(QWidget *old, QWidget *now);

    std::function<void(double, double)> m_onChanged;
    bool m_readOnly;
    double m_percent;
    double m_base;
    double m_amount;
    QColor m_colour;
    AmountLineEdit *m_percentEntry = nullptr;
    AmountLineEdit *m_amountEntry = nullptr;
    QWidget *m_wideRow = nullptr;
    QWidget *m_narrowRow = nullptr;
    QPushButton *m_percentButton = nullptr;
    QPushButton *m_amountButton = nullptr;
    LayoutModeWatcher *m_watcher = nullptr;
};

// Reads a typed number the way every numeric entry does: Latin digits, the first point and a
// leading minus are kept, everything else dropped; nothing when no number is left.
std::optional<double> parseDecimalText(const QString &text);

// The texts of a value in the shared fields: an amount without its currency sign, a number.
QString plainAmountText(double value);

} // namespace kv
