#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace kv {

// The colour roles of a scheme seeded by one colour.
struct ColorScheme
{
    QColor primary, onPrimary, surface, onSurface, onSurfaceVariant, surfaceContainer, outline,
        outlineVariant, error;
};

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
// The interface is laid out as if the window were `scale` times as wide, so a scale above 1
// shows everything smaller (1.1 at about 91 %).
void applyTheme(const AppTheme &theme, double scale = 1.1);

// The theme colour of the run (ARGB); start-up may replace it with one drawn from the clock.
QRgb themeColor();
void setThemeColor(QRgb color);
// 0xFF000000 + floor(m × 16777215 / 1000) for the millisecond m of the start time.
QRgb themeColorFromMillisecond(int millisecond);

} // namespace kv
