/*
 * Stacks a tinted heading band and a replaceable child in one column without gaps, the setters
 * acting directly on the band or the column.
 */
#include "widgets/colored_label.h"

#include "widgets/widget_style.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

ColoredLabel::ColoredLabel(QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_band = plainLabel(this);
    m_band->setAlignment(Qt::AlignCenter);
    m_band->setFont(fontOfSize(14, 700));
    m_column->addWidget(m_band);
    setColour(m_colour);
}

QString ColoredLabel::label() const
{
    return m_band->text();
}

void ColoredLabel::setLabel(const QString &label)
{
    m_band->setText(label);
}

void ColoredLabel::setColour(const QColor &colour)
{
    m_colour = colour;
    // The colour's own alpha is not used; the default blue becomes rgba(0,0,255,0.10).
    m_band->setStyleSheet(
        u"background:rgba(%1,%2,%3,0.10);border-top-left-radius:8px;border-top-right-radius:8px;padding:4px;"_s
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue()));
}

bool ColoredLabel::isBandShown() const
{
    // isHidden() reads the band's own flag, so the answer holds even before the window is shown,
    // when isVisible() would still be false.
    return !m_band->isHidden();
}

void ColoredLabel::setBandShown(bool shown)
{
    m_band->setVisible(shown);
}

void ColoredLabel::setChild(QWidget *child)
{
    replaceChild(m_child, child, m_column);
}

} // namespace kv
