#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;

#include "widgets/amount_line_edit.h"

namespace kv {

// A labelled drop-down list of texts.
class ChoiceSettingTile : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue)
    Q_PROPERTY(QString label READ label WRITE setLabel)
public:
    explicit ChoiceSettingTile(QWidget *parent = nullptr);

    // The texts to choose from, each shown with the icon.
    void setItems(const QStringList &items, const QIcon &icon = {});
    QString value() const { return m_value; }
    void setValue(const QString &value);
    QString label() const;
    void setLabel(const QString &label);
    QComboBox *list() const { return m_list; }

Q_SIGNALS:
    void picked(const QString &value);

private:
    QString m_value;
    QLabel *m_label;
    QComboBox *m_list;
};

// An on/off switch whose knob shows a check mark when on and a cross when off.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A labelled on/off switch that reports every change at once.
class SwitchSettingTile : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue)
    Q_PROPERTY(QString label READ label WRITE setLabel)
public:
    struct Options
    {
        bool bordered = false;
        QColor borderColour = QColor(0, 0, 0, 31);
    };

    explicit SwitchSettingTile(QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool on);
    QString label() const;
    void setLabel(const QString &label);
    Options options() const { return m_options; }
    void setOptions(const Options &options);
    ToggleSwitch *toggle() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The label stands at the tile's leading edge whatever the script of its text.
    void alignLabel();

    bool m_value = false;
    Options m_options;
    QFrame *m_frame;
    QLabel *m_label;
    ToggleSwitch *m_switch;
};

// A number between limits, typed in any of the three digit scripts and shown in the profile's
// digits. Each number typed within the limits is reported at once; leaving the field with a
// number outside them shows the nearest limit and reports it, with no number the last value.
class NumberSettingTile : public AmountLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)

public:
    explicit NumberSettingTile(QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    // Shows the value as the program's own; reports nothing.
    void setValue(double value);

Q_SIGNALS:
    void valueChanged(double value);

private:
    void settle();

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
};

// A label of at most `lines` lines, cut with an ellipsis; plain text. A size of 0 keeps the
// font of the form it stands in.
QLabel *elidedLabel(const QString &text, double size, int lines, QWidget *parent);

} // namespace kv
