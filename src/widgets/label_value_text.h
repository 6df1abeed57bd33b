#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

namespace kv {

// A bordered line with a label at its start and a bold value at its end.
class LabelValueText : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QString value READ value WRITE setValue)
public:
    struct Options
    {
        double fontSize = 15;
        QColor borderColour = Qt::gray;
        QColor valueColour; // the text colour when invalid
    };

    explicit LabelValueText(QWidget *parent = nullptr);

    QString label() const;
    void setLabel(const QString &label);
    QString value() const;
    void setValue(const QString &value);
    Options options() const { return m_options; }
    void setOptions(const Options &options);

    QLabel *valueLabel() const { return m_value; }

private:
    Options m_options;
    QLabel *m_caption;
    QLabel *m_value;
};

} // namespace kv
