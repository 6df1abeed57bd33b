#include "widgets/widget_style.h"

#include "core/language_profile.h"

#include <QBoxLayout>
#include <QLabel>

namespace kv {

int scriptPixels(double pixelSize)
{
    return qMax(1, qRound(pixelSize * currentProfile().scriptSizeFactor));
}

QFont fontOfSize(double pixelSize, int weight)
{
    QFont font;
    font.setPixelSize(scriptPixels(pixelSize));
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    return font;
}

void setFontSize(QWidget *widget, double pixelSize, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(scriptPixels(pixelSize));
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

QLabel *plainLabel(QWidget *parent)
{
    return plainLabel(QString(), parent);
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void replaceChild(QPointer<QWidget> &current, QWidget *child, QBoxLayout *layout,
                  Qt::Alignment alignment)
{
    if (current == child)
        return;
    if (current) {
        layout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = child;
    if (child)
        layout->addWidget(child, 0, alignment);
}

void applyProfileLook(QWidget *widget)
{
    widget->setLayoutDirection(currentProfile().textDirection);
    QFont font = widget->font();
    font.setFamily(interfaceFontFamily());
    widget->setFont(font);
}

} // namespace kv
