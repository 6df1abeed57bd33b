#include "widgets/report_menu_tile.h"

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

ReportMenuTile::ReportMenuTile(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"reportMenuTile"_s);
    // One line of title in 64 + 8; a title on two lines makes the tile taller.
    setMinimumHeight(64 + 8);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(14);

    const QColor primary = palette().color(QPalette::Highlight);
    m_badge = plainLabel(this);
    QLabel *badge = m_badge;
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setAutoFillBackground(false);
    badge->setStyleSheet(
        u"background-color: rgba(%1, %2, %3, 51); border-radius: 10px;"_s.arg(primary.red())
            .arg(primary.green())
            .arg(primary.blue()));
    row->addWidget(badge);

    m_title = plainLabel(this);
    QFont font = m_title->font();
    font.setPixelSize(scriptPixels(16));
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    // A long title (some languages' names of a report are) goes on to a second line, whole.
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);

    // The forward arrow points along the text: left in a right-to-left row.
    auto *arrow = plainLabel(this);
    arrow->setObjectName(u"arrow"_s);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    arrow->setPixmap(materialIcon(rtl ? IconCode::Back : IconCode::Forward).pixmap(16, 16));
    row->addWidget(arrow);
}

QString ReportMenuTile::title() const
{
    return m_title->text();
}

void ReportMenuTile::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ReportMenuTile::setIcon(const QIcon &icon)
{
    m_icon = icon;
    m_badge->setPixmap(icon.pixmap(24, 24));
}

void ReportMenuTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void ReportMenuTile::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event))
        Q_EMIT tapped();
    else
        QFrame::keyPressEvent(event);
}

void ReportMenuTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(2, 3, -2, -5);
    // A light shadow under the card, then the card with its thin outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawRoundedRect(card.translated(0, 2), 16, 16);
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(QPen(withAlpha(palette().color(QPalette::Mid), 0.2), 1));
    p.drawRoundedRect(card, 16, 16);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card, 16, 16);
    }
}

} // namespace kv
