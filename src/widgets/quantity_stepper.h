#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class AmountLineEdit;
class LayoutModeWatcher;

// A bounded number with plus and minus buttons and a text entry (wide layout) or the
// calculator sheet (narrow layout). Reports each accepted value.
class QuantityStepper : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool isMoney = false;
        double fontSize = 20;
        bool bordered = true;
        QColor borderColour = QColor(0, 0, 0, 31);
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    QuantityStepper(const QString &name, std::function<void(double)> onChanged,
                    const QString &label, double maximum, double minimum, double value,
                    const Options &options, QWidget *parent = nullptr);
    QuantityStepper(const QString &name, std::function<void(double)> onChanged,
                    const QString &label, double maximum, double minimum, double value,
                    QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);

    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }
    AmountLineEdit *entry() const { return m_entry; }
    QPushButton *valueButton() const { return m_valueButton; }
    QLabel *label() const { return m_label; }
    bool labelAbove() const { return m_labelAbove; }

private:
    void rebuild();
    void relayout(bool wide);
    void stepFromText(int delta);
    void stepNarrow(int delta);
    void openSheet();
    QString valueText() const;

    std::function<void(double)> m_onChanged;
    double m_maximum;
    double m_minimum;
    double m_value;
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
