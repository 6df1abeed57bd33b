/*
 * Gives widgets their text sizes, theme colours and profile look. Font sizes pass through
 * scriptPixels, so the current profile scales them alike. Colour roles live in one shared slot
 * that setColourRoles fills; until then colourRoles derives them from the application palette.
 */
#include "widgets/widget_style.h"

#include "core/language_profile.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv {

int scriptPixels(double pixelSize)
{
    // With a factor of 1.2, 14 becomes 16.8 and is set as 17. The floor of 1 is there because
    // QFont rejects pixel sizes of zero or less.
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
    // Starts from the widget's own font, so its family stays, and its weight too unless a positive
    // one is given.
    QFont font = widget->font();
    font.setPixelSize(scriptPixels(pixelSize));
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

namespace {
std::optional<ColourRoles> &setRoles()
{
    static std::optional<ColourRoles> roles;
    return roles;
}
} // namespace

namespace {
double channel(double v)
{
    // Undoes the sRGB curve, since luminance must be summed from linear light.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter; white on black gives 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor &fill)
{
    // Pure red has luminance 0.2126: black gives about 5.3 and white about 4.0, so black is
    // chosen. A tie also goes to black.
    return contrastRatio(fill, Qt::black) >= contrastRatio(fill, Qt::white) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
}

const ColourRoles &colourRoles()
{
    if (setRoles())
        return *setRoles();
    // Before a theme: the palette's own roles stand in.
    static ColourRoles fallback;
    // Read again on each call, so a palette change shows before a theme is set.
    const QPalette palette = QGuiApplication::palette();
    fallback.inverseSurface = palette.color(QPalette::WindowText);
    fallback.onInverseSurface = palette.color(QPalette::Window);
    fallback.inversePrimary = palette.color(QPalette::Window);
    fallback.positive = palette.color(QPalette::Highlight);
    fallback.negative = palette.color(QPalette::WindowText);
    fallback.errorContainer = palette.color(QPalette::AlternateBase);
    fallback.onErrorContainer = palette.color(QPalette::WindowText);
    return fallback;
}

void setColourRoles(const ColourRoles &roles)
{
    setRoles() = roles;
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
    // Without this check, passing the current child again would delete the widget meant to stay.
    if (current == child)
        return;
    if (current) {
        layout->removeWidget(current);
        // Deletion waits for the event loop, so the old child is hidden now to keep it from
        // showing beside the new one.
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
