#pragma once

#include <QFont>
#include <QWidget>

namespace kv {

// The sizes of the texts are logical pixels, as the designs give them.
QFont fontOfSize(double pixelSize, int weight = -1);
void setFontSize(QWidget *widget, double pixelSize, int weight = -1);

// The colours that the shared controls name.
namespace Colours {
inline const QColor blueAccent {0x44, 0x8A, 0xFF};
inline const QColor blue {0x21, 0x96, 0xF3};
inline const QColor green {0x4C, 0xAF, 0x50};
inline const QColor red {0xF4, 0x43, 0x36};
inline const QColor amber {0xFF, 0xC1, 0x07};
} // namespace Colours

// Walks up to the window and applies the profile's direction and interface font to a form
// that is shown on its own (tests, screenshots, dialogs without a parent).
void applyProfileLook(QWidget *widget);

} // namespace kv
