#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace kv {

// The sizes of the texts are logical pixels, as the designs give them, grown by the profile's
// script factor so the Arabic-script texts read as large as Latin ones would.
QFont fontOfSize(double pixelSize, int weight = -1);
// A design's pixel size as set for the profile's script.
int scriptPixels(double pixelSize);
void setFontSize(QWidget *widget, double pixelSize, int weight = -1);

// A label that shows its text as it stands: texts from a server or a user are never read as
// rich text.
QLabel *plainLabel(QWidget *parent);
QLabel *plainLabel(const QString &text, QWidget *parent);

// The colour roles of the theme that QPalette has no place for. The theme sets them with the
// palette; until it does they follow the application palette.
struct ColourRoles
{
    QColor inverseSurface; // a snack bar's background
    QColor onInverseSurface; // its text
    QColor inversePrimary; // its action
    QColor positive; // an adding or confirming command, readable on the surfaces
    QColor negative; // a removing or deleting command, readable on the surfaces
    QColor errorContainer; // behind an error's mark
    QColor onErrorContainer; // the mark on it
};
const ColourRoles &colourRoles();
void setColourRoles(const ColourRoles &roles);

// The contrast ratio of two colours by their relative luminance: 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever reads better on the fill (at least 4.5:1 on any opaque fill).
QColor readableTextOn(const QColor &fill);

// Puts a child widget at the end of a box layout in place of the one before, which is deleted
// later (it may be the sender of the signal being handled); the layout's widget takes the child
// over. Nothing changes when the child is already the current one.
void replaceChild(QPointer<QWidget> &current, QWidget *child, QBoxLayout *layout,
                  Qt::Alignment alignment = {});

// Walks up to the window and applies the profile's direction and interface font to a form
// that is shown on its own (tests, screenshots, dialogs without a parent).
void applyProfileLook(QWidget *widget);

} // namespace kv
