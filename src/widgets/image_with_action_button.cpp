/*
 * Shows an image with a round button overlapping its lower edge. The image sits in the layout
 * while the button floats outside it, so resizeEvent() places the button by hand from the image's
 * geometry.
 */
#include "widgets/image_with_action_button.h"

#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

ImageWithActionButton::ImageWithActionButton(QWidget *parent)
    : QWidget(parent)
{
    auto *box = new QHBoxLayout(this);
    // The 20 px below the image make room for the lower half of the 40 px button.
    box->setContentsMargins(0, 0, 0, 20);
    m_button = new QToolButton(this);
    m_button->setFixedSize(40, 40);
    m_button->setIconSize(QSize(20, 20));
    m_button->setStyleSheet(u"QToolButton{background:palette(mid);border-radius:20px;padding:3px;"
                            "color:palette(highlight);}"_s);
    connect(m_button, &QToolButton::clicked, this, &ImageWithActionButton::triggered);
}

void ImageWithActionButton::setImage(QWidget *image)
{
    replaceChild(m_image, image, static_cast<QBoxLayout *>(layout()), Qt::AlignCenter);
    // A newly added child is stacked above its siblings and would cover the button.
    m_button->raise();
}

QIcon ImageWithActionButton::icon() const
{
    return m_button->icon();
}

void ImageWithActionButton::setIcon(const QIcon &icon)
{
    m_button->setIcon(icon);
}

bool ImageWithActionButton::isButtonShown() const
{
    return !m_button->isHidden();
}

void ImageWithActionButton::setButtonShown(bool shown)
{
    m_button->setVisible(shown);
}

void ImageWithActionButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_image)
        return;
    const QRect r = m_image->geometry();
    // Centres the button on the image's bottom edge. For a 200 by 200 image at the origin, right
    // and bottom are 199, so the button goes to 112, 179.
    m_button->move(r.right() - 87, r.bottom() - m_button->height() / 2);
    m_button->raise();
}

ImageWithActionButton *buildEditableImage(QWidget *image, QWidget *parent)
{
    auto *editable = new ImageWithActionButton(parent);
    editable->setImage(image);
    // The highlight colour is read once, when the widget is built.
    editable->setIcon(
        tintedIcon(IconCode::Edit, QGuiApplication::palette().color(QPalette::Highlight), 20));
    return editable;
}

} // namespace kv
