#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "widgets/widget_style.h"

namespace kv {

// The colour roles of a scheme seeded by one colour.
struct ColorScheme
{
    QColor primary, onPrimary, surface, onSurface, onSurfaceVariant, surfaceContainer, outline,
        outlineVariant, error;
    // What the palette has no role for: the inverse surface of a snack bar with its text and
    // action, and the colours of a confirming and of a removing command.
    QColor inverseSurface, onInverseSurface, inversePrimary, positive, negative, errorContainer,
        onErrorContainer;
};

// Tones derived from the seed's hue so that, whatever the seed: every text role reaches 4.5:1
// on the surfaces it is drawn on (the primary colour included, which also colours links and
// text buttons), text on the primary colour 4.5:1, and the focus indicator and the outline
// 3:1 against the surfaces.
ColorScheme schemeFromSeed(QRgb seed, bool dark);

struct AppTheme
{
    bool dark = false;
    ColorScheme scheme;
    QPalette palette;
    QFont font;
    QString styleSheet;
};

// Both themes follow the current theme colour and the current profile's font.
AppTheme buildLightTheme();
AppTheme buildDarkTheme();
inline constexpr double kDefaultScale = 1.1;

// The interface is laid out as if the window were `scale` times as wide, so a scale above 1
// shows everything smaller (1.1 at about 91 %). The base of that scale is the platform's
// font size grown by the profile's script factor and the default scale, so the default shows
// the profile's script at least as legible as the platform's own text. A new scale takes
// effect at once on the widgets that exist, their own larger or smaller sizes in proportion.
void applyTheme(const AppTheme &theme, double scale = kDefaultScale);

// The point size the application font takes under a scale.
double interfacePointSize(double scale);

// The theme colour of the run (ARGB); start-up may replace it with one drawn from the clock.
QRgb themeColor();
void setThemeColor(QRgb color);
// 0xFF000000 + floor(m × 16777215 / 1000) for the millisecond m of the start time.
QRgb themeColorFromMillisecond(int millisecond);

} // namespace kv
