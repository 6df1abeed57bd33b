#pragma once

#include <QColor>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class AmountLineEdit;
class LayoutModeWatcher;

// A bounded number with plus and minus buttons and a text entry (wide layout) or the
// calculator sheet (narrow layout). Every value it takes lies within the bounds; it reports
// each accepted change.
class QuantityStepper : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(double minimum READ minimum)
    Q_PROPERTY(double maximum READ maximum)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    struct Options
    {
        bool isMoney = false;
        bool bordered = true;
        QColor borderColour = QColor(0, 0, 0, 31);
        // Of the value inside the narrow-layout button.
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QuantityStepper(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // The owner's value, shown at once (kept within the bounds).
    void setValue(double value);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    QString label() const { return m_labelText; }
    // A label of 24 characters or more stands above the buttons in the narrow layout.
    void setLabel(const QString &label);
    QString name() const { return objectName(); }
    void setName(const QString &name);
    Options options() const { return m_options; }
    void setOptions(const Options &options);

    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }
    AmountLineEdit *entry() const { return m_entry; }
    QPushButton *valueButton() const { return m_valueButton; }
    QLabel *caption() const { return m_label; }
    bool labelAbove() const { return m_labelAbove; }

Q_SIGNALS:
    void valueCommitted(double value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void relayout(bool wide);
    void step(int delta);
    void openSheet();
    void take(double value);
    QString valueText() const;
    double bounded(double value) const;

    double m_maximum = 100;
    double m_minimum = 0;
    double m_value = 0;
    QString m_labelText;
    Options m_options;
    QLabel *m_label;
    QToolButton *m_plus;
    QToolButton *m_minus;
    AmountLineEdit *m_entry;
    QPushButton *m_valueButton;
    QBoxLayout *m_outer;
    LayoutModeWatcher *m_watcher = nullptr;
    int m_builtFor = -1;
    bool m_labelAbove = false;
};

} // namespace kv
