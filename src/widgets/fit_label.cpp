/*
 * Draws one line of text at the largest size that fits the widget. Size and elision are worked out
 * from the current width at each paint and nothing is cached, so a resize needs no handling of its
 * own. Both size hints take their height from the largest size, so the row keeps its height while
 * the text shrinks.
 */
#include "widgets/fit_label.h"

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

FitLabel::FitLabel(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FitLabel::setPixelSizeRange(int maxPixelSize, int minPixelSize)
{
    m_max = maxPixelSize;
    m_min = minPixelSize;
    updateGeometry();
    update();
}

void FitLabel::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

int FitLabel::shownPixelSize() const
{
    // With 16 and 14, sizes 16 and 15 are measured and 14 is returned unmeasured.
    for (int size = m_max; size > m_min; --size) {
        if (QFontMetrics(fontOfPixels(font(), size)).horizontalAdvance(m_text) <= width())
            return size;
    }
    return m_min;
}

QString FitLabel::shownText() const
{
    const QFontMetrics metrics(fontOfPixels(font(), shownPixelSize()));
    // Measured again because the smallest size may still be too wide.
    if (metrics.horizontalAdvance(m_text) <= width())
        return m_text;
    return metrics.elidedText(m_text, Qt::ElideRight, width());
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics metrics(fontOfPixels(font(), m_max));
    // A little room beyond the advance: shaping may round a pixel wider when drawn.
    return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
}

QSize FitLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label, which then shrinks or elides.
    return {0, QFontMetrics(fontOfPixels(font(), m_max)).height()};
}

void FitLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(fontOfPixels(font(), shownPixelSize()));
    p.setPen(palette().color(foregroundRole()));
    // Turns leading into left or right for the layout direction.
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), m_alignment)), shownText());
}

} // namespace kv
