#pragma once

#include <QColor>
#include <QPushButton>

namespace kv {

// A wide raised button, 50 high, rounded 10, in its colour; a press is `clicked`.
class ColoredButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    explicit ColoredButton(QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

private:
    QColor m_colour {0x21, 0x96, 0xF3};
};

} // namespace kv
