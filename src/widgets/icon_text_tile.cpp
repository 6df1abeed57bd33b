/*
 * Draws a bordered tile with a 20 px icon and a shrinking label side by side, and turns mouse and
 * keyboard input into one tapped() signal. The constructor builds the children and takes the label
 * colour from the palette's highlight. The frame is painted by hand in that role's colour, thicker
 * while the tile has focus.
 */
#include "widgets/icon_text_tile.h"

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

IconTextTile::IconTextTile(const QIcon &icon, const QString &label, std::optional<double> width,
                           std::optional<double> height, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"iconTextTile"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (width)
        setFixedWidth(qRound(*width));
    if (height)
        setFixedHeight(qRound(*height));
    auto *row = new QHBoxLayout(this);
    // A tile of given width gets margins of 10 at the sides and 0 above and below; one sized by
    // its content gets 15 and 5.
    const int spacing = width ? 0 : 5;
    row->setContentsMargins(spacing + 10, spacing, spacing + 10, spacing);
    row->addStretch();
    auto *mark = plainLabel(this);
    mark->setPixmap(icon.pixmap(20, 20));
    row->addWidget(mark);
    m_label = new FitLabel(this);
    m_label->setPixelSizeRange(17, 12);
    m_label->setText(label);
    m_label->setObjectName(u"label"_s);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    m_label->setPalette(labelPalette);
    row->addWidget(m_label);
    row->addStretch();
}

QString IconTextTile::label() const
{
    return m_label->text();
}

void IconTextTile::setLabel(const QString &label)
{
    m_label->setText(label);
}

void IconTextTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the tile cancels the tap, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void IconTextTile::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event))
        Q_EMIT tapped();
    else
        QFrame::keyPressEvent(event);
}

void IconTextTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 below leaves room for the focused pen, whose 2 px reach 1 px beyond the
    // outline.
    p.setPen(QPen(palette().color(QPalette::Highlight), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
}

} // namespace kv
