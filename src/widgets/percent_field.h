#pragma once

#include "widgets/amount_line_edit.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace kv {

class LayoutModeWatcher;

// A percentage of a base together with the amount it gives. In the wide layout two entries
// that commit once per edit, when the focus leaves the row or on Enter; a typed amount wins
// over the percent, a typed percent recomputes the amount. In the narrow layout two buttons
// that open the calculator sheet and commit when it closes.
class PercentField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double percent READ percent)
    Q_PROPERTY(double amount READ amount)
    Q_PROPERTY(double base READ base WRITE setBase)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    struct Options
    {
        // Of the label and the values.
        double textSize = 16;
        // Of the values in the narrow layout.
        QColor colour = QColor(0x44, 0x8A, 0xFF);
    };

    explicit PercentField(QWidget *parent = nullptr);

    double amount() const { return m_amount; }
    double percent() const { return m_percent; }
    double base() const { return m_base; }
    void setBase(double base) { m_base = base; }
    // The owner's values, shown at once.
    void setValues(double percent, double base, double amount);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QString label() const;
    void setLabel(const QString &label);
    // The form name of the amount entry; the percent entry's is the same followed by "percent".
    QString name() const { return objectName(); }
    void setName(const QString &name);
    Options options() const { return m_options; }
    void setOptions(const Options &options);

    // The form validation of the percent entry: empty, not a number or above 100 fails.
    std::optional<QString> validatePercent() const;

    QLabel *caption() const { return m_caption; }
    AmountLineEdit *percentEntry() const { return m_percentEntry; }
    AmountLineEdit *amountEntry() const { return m_amountEntry; }
    QPushButton *percentButton() const { return m_percentButton; }
    QPushButton *amountButton() const { return m_amountButton; }

Q_SIGNALS:
    void valuesCommitted(double amount, double percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void apply(double a, double p);
    void commitRow();
    void onFocusChanged(QWidget *old, QWidget *now);
    void openSheet(bool forPercent);

    bool m_readOnly = false;
    double m_percent = 0;
    double m_base = 0;
    double m_amount = 0;
    Options m_options;
    QLabel *m_caption = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_equals = nullptr;
    AmountLineEdit *m_percentEntry = nullptr;
    AmountLineEdit *m_amountEntry = nullptr;
    QWidget *m_wideRow = nullptr;
    QWidget *m_narrowRow = nullptr;
    QPushButton *m_percentButton = nullptr;
    QPushButton *m_amountButton = nullptr;
    LayoutModeWatcher *m_watcher = nullptr;
};

} // namespace kv
