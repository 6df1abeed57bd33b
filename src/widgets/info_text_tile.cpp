/*
 * Shows a title button with an information icon over a text that folds out beneath it. The
 * button's checked state is the only record of whether the tile is open, and the title and text
 * are kept in the two child widgets, which the getters and setters use directly.
 */
#include "widgets/info_text_tile.h"

#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

InfoTextTile::InfoTextTile(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new QToolButton(this);
    m_header->setIcon(materialIcon(IconCode::InfoOutline));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Set against the tile's own direction so that the icon follows the title; the direction is
    // read only at construction.
    m_header->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight
                                                                      : Qt::RightToLeft);
    m_header->setCheckable(true);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_header);
    m_detail = plainLabel(this);
    m_detail->setFont(fontOfSize(15));
    m_detail->setWordWrap(true);
    m_detail->setContentsMargins(16, 0, 16, 0);
    m_detail->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_detail->setVisible(false);
    column->addWidget(m_detail);
    // Opening from code works through header()->setChecked(true), which emits toggled as well.
    connect(m_header, &QToolButton::toggled, m_detail, &QWidget::setVisible);
}

QString InfoTextTile::title() const
{
    return m_header->text();
}

void InfoTextTile::setTitle(const QString &title)
{
    m_header->setText(title);
}

QString InfoTextTile::detailText() const
{
    return m_detail->text();
}

void InfoTextTile::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

} // namespace kv
