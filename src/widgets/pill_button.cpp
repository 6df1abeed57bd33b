/*
 * Styles a push button once, in its constructor: the colours are palette roles named in a style
 * sheet, and the shadow is a graphics effect that the button owns.
 */
#include "widgets/pill_button.h"

#include "widgets/widget_style.h"

#include <QGraphicsDropShadowEffect>

using namespace Qt::StringLiterals;

namespace kv {

PillButton::PillButton(QWidget *parent)
    : QPushButton(parent)
{
    setFont(fontOfSize(20));
    setStyleSheet(
        u"QPushButton{background:palette(highlight);color:palette(highlighted-text);"
        u"border-radius:7px;padding:6px 40px;}"_s);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
}

} // namespace kv
