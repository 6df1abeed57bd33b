/*
 * Draws a push button of fixed height in one colour, with setColour() rebuilding the style sheet
 * from the stored colour.
 */
#include "widgets/colored_button.h"

using namespace Qt::StringLiterals;

namespace kv {

ColoredButton::ColoredButton(QWidget *parent)
    : QPushButton(parent)
{
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setColour(m_colour);
}

void ColoredButton::setColour(const QColor &colour)
{
    m_colour = colour;
    // name() gives the form #rrggbb, so an alpha value has no effect.
    setStyleSheet(
        u"QPushButton{background:%1;border-radius:10px;color:white;}"_s.arg(colour.name()));
}

} // namespace kv
