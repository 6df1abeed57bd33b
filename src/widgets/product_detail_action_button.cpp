/*
 * Draws a round icon button by itself and turns a left-button release inside the widget, or an
 * activation key, into tapped(), reading its colours from the palette at each paint.
 */
#include "widgets/product_detail_action_button.h"

#include "widgets/icons.h"
#include "widgets/tile_support.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

using namespace tiles;

ProductDetailActionButton::ProductDetailActionButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"productDetailActionButton"_s);
    // Room around the 50 by 50 circle for its soft shadow.
    setFixedSize(50 + 2 * 8, 50 + 2 * 8);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ProductDetailActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release here even when the pointer has left after the press, so the position
    // check lets the user slide off to cancel. The whole square counts, shadow margin included.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void ProductDetailActionButton::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event))
        Q_EMIT tapped();
    else
        QWidget::keyPressEvent(event);
}

void ProductDetailActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor shared = palette().color(QPalette::Highlight);
    const QRectF circle(8, 8, 50, 50);
    // A soft shadow in the icon's colour: a few widening rings of falling strength.
    for (int i = 8; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(shared, 0.03));
        // At i = 8 the ring is 66 wide, at i = 1 it is 52; the overlapping layers add up towards
        // the circle, and the 2 shifts each one down.
        p.drawEllipse(circle.adjusted(-i, -i + 2, i, i + 2));
    }
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(hasFocus() ? QPen(shared, 1.5) : QPen(Qt::NoPen));
    p.drawEllipse(circle);
    const QPixmap icon = tintedIcon(IconCode::ProductAction, shared, 20).pixmap(20, 20);
    p.drawPixmap(QPointF(circle.center().x() - 10, circle.center().y() - 10), icon);
}

} // namespace kv
