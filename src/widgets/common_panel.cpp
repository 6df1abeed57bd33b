/*
 * Wraps a given widget in side padding and paints a rounded background behind it.
 */
#include "widgets/common_panel.h"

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

CommonPanel::CommonPanel(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(u"commonPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    // The layout makes the panel the child's parent; a null child leaves the panel empty.
    if (child)
        layout->addWidget(child);
}

void CommonPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    // Just the rounded shape is filled; this method paints nothing in the corners outside it.
    p.fillPath(path, palette().color(QPalette::Window));
}

} // namespace kv
