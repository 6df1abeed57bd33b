#include "widgets/widget_style.h"

#include "core/language_profile.h"

namespace kv {

QFont fontOfSize(double pixelSize, int weight)
{
    QFont font;
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    return font;
}

void setFontSize(QWidget *widget, double pixelSize, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

void applyProfileLook(QWidget *widget)
{
    widget->setLayoutDirection(currentProfile().textDirection);
    QFont font = widget->font();
    font.setFamily(interfaceFontFamily());
    widget->setFont(font);
}

} // namespace kv
