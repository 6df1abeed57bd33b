#pragma once

#include "widgets/amount_line_edit.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class LayoutModeWatcher;

// Edits one amount or number. In the wide layout a text entry that commits on focus loss,
// Enter or the icon button, and only what the user typed; in the narrow layout a button that
// opens the calculator sheet and commits when it closes.
class AmountField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(bool money READ isMoney WRITE setMoney)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    // The look of the value.
    struct Options
    {
        double fontSize = 20;
        QColor colour = QColor(0x44, 0x8A, 0xFF);
        bool bordered = true;
        // Of the value inside the narrow-layout button.
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QIcon icon;
    };

    explicit AmountField(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // The owner's value: shown at once, an uncommitted edit dropped.
    void setValue(double value);
    // Money shows without its currency sign; otherwise as a number.
    bool isMoney() const { return m_isMoney; }
    void setMoney(bool money);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Commits only a value the user confirmed: the sheet's confirming key, or Enter and the icon
    // button in the entry; a sheet closed otherwise, or an entry left, keeps the value.
    bool isConfirmedOnly() const { return m_confirmedOnly; }
    void setConfirmedOnly(bool on) { m_confirmedOnly = on; }
    // Shown before the value followed by ": "; hidden when empty.
    QString label() const;
    void setLabel(const QString &label);
    // The form name of the entry ("amount", "rate", "sellprice"...).
    QString name() const { return objectName(); }
    void setName(const QString &name);
    Options options() const { return m_options; }
    void setOptions(const Options &options);

    QLabel *caption() const { return m_caption; }
    AmountLineEdit *entry() const { return m_entry; }
    QPushButton *sheetButton() const { return m_button; }
    QToolButton *iconButton() const { return m_iconButton; }
    // Beside the entry: why a typed decimal sign was not taken; hidden otherwise.
    QLabel *notice() const { return m_notice; }

Q_SIGNALS:
    void valueCommitted(double value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void commit();
    void openSheet();
    QString valueText() const;
    QString editText() const;

    QLabel *m_notice = nullptr;
    bool m_isMoney = true;
    bool m_readOnly = false;
    bool m_confirmedOnly = false;
    double m_value = 0;
    Options m_options;
    QLabel *m_caption = nullptr;
    AmountLineEdit *m_entry = nullptr;
    QToolButton *m_iconButton = nullptr;
    QPushButton *m_button = nullptr;
    LayoutModeWatcher *m_watcher = nullptr;
};

// The texts of a value in the shared fields: an amount without its currency sign.
QString plainAmountText(double value);
// The same never compact: the text an amount entry is edited in.
QString plainAmountTextInFull(double value);

// The style of a value's frame, shared by the numeric fields.
QString valueBorderStyle(bool bordered, const QColor &colour);
// The caption of a field ("label: "), hidden when the label is empty. Named so a form can
// move it into its label column.
QLabel *fieldCaption(const QString &label, double size, QWidget *parent);
void setFieldCaption(QLabel *caption, const QString &label);
// The text-align value of a button's style sheet for an alignment.
QString styleSheetAlignment(Qt::Alignment alignment);

} // namespace kv
