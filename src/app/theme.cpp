#include "app/theme.h"

#include "core/language_profile.h"

#include <QApplication>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QRgb &themeColorHolder()
{
    static QRgb color = 0xFF2196F3;
    return color;
}

QColor tone(const QColor &seed, double saturation, double lightness)
{
    const double hue = seed.hslHueF() < 0 ? 0.0 : seed.hslHueF();
    const double sat = std::min(double(seed.hslSaturationF()), saturation);
    return QColor::fromHslF(float(hue), float(sat), float(lightness));
}

AppTheme buildTheme(bool dark)
{
    AppTheme theme;
    theme.dark = dark;
    const ColorScheme c = schemeFromSeed(themeColor(), dark);
    theme.scheme = c;

    QPalette p;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceContainer);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(QPalette::Button, c.surfaceContainer);
    p.setColor(QPalette::ButtonText, c.onSurface);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::ToolTipBase, c.surfaceContainer);
    p.setColor(QPalette::ToolTipText, c.onSurface);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::Mid, c.outlineVariant);
    p.setColor(QPalette::Disabled, QPalette::Text, c.onSurfaceVariant);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.onSurfaceVariant);
    theme.palette = p;

    // The profile's family first; the installed Arabic-script font stands in for it.
    theme.font = QFont(QStringList {currentProfile().fontFamily, interfaceFontFamily()});

    const auto css = [](const QColor &color) { return color.name(QColor::HexArgb); };
    QColor border = c.outline;
    border.setAlphaF(0.2f);
    theme.styleSheet = uR"(
QPushButton[kvRole="raised"] { background: %1; color: %2; padding: 12px 16px; border-radius: 10px; border: none; }
QPushButton[kvRole="outlined"] { color: %1; padding: 12px 16px; border-radius: 10px; border: 1px solid %1; background: transparent; }
QPushButton[kvRole="text"] { color: %1; border: none; background: transparent; padding: 8px; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox { background: %3; border: 1px solid %4; border-radius: 12px; padding: 8px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 2px solid %1; }
QLineEdit[kvError="true"] { border: 1px solid %5; }
QFrame[kvRole="card"] { background: %6; border-radius: 12px; }
QDialog { background: %7; }
)"_s.arg(css(c.primary), css(c.onPrimary), css(c.surface), css(border), css(c.error),
         css(dark ? c.surfaceContainer : c.surface), css(dark ? c.surfaceContainer : c.surface));
    return theme;
}
} // namespace

ColorScheme schemeFromSeed(QRgb seed, bool dark)
{
    const QColor s = QColor::fromRgba(seed);
    ColorScheme c;
    if (!dark) {
        c.primary = tone(s, 0.9, 0.40);
        c.onPrimary = Qt::white;
        c.surface = tone(s, 0.25, 0.98);
        c.onSurface = tone(s, 0.10, 0.10);
        c.onSurfaceVariant = tone(s, 0.10, 0.30);
        c.surfaceContainer = tone(s, 0.20, 0.93);
        c.outline = tone(s, 0.08, 0.48);
        c.outlineVariant = tone(s, 0.10, 0.80);
        c.error = QColor(0xBA, 0x1A, 0x1A);
    } else {
        c.primary = tone(s, 0.9, 0.80);
        c.onPrimary = tone(s, 0.9, 0.20);
        c.surface = tone(s, 0.15, 0.07);
        c.onSurface = tone(s, 0.10, 0.90);
        c.onSurfaceVariant = tone(s, 0.10, 0.78);
        c.surfaceContainer = tone(s, 0.15, 0.12);
        c.outline = tone(s, 0.08, 0.58);
        c.outlineVariant = tone(s, 0.10, 0.30);
        c.error = QColor(0xFF, 0xB4, 0xAB);
    }
    return c;
}

AppTheme buildLightTheme()
{
    return buildTheme(false);
}
AppTheme buildDarkTheme()
{
    return buildTheme(true);
}

void applyTheme(const AppTheme &theme, double scale)
{
    // The size the platform gives before any theme was applied.
    static const double basePointSize = QApplication::font().pointSizeF();
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    QApplication::setPalette(theme.palette);
    QFont font = theme.font;
    font.setPointSizeF(basePointSize / (scale > 0 ? scale : 1.0));
    QApplication::setFont(font);
    qApp->setStyleSheet(theme.styleSheet);
}

QRgb themeColor()
{
    return themeColorHolder();
}
void setThemeColor(QRgb color)
{
    themeColorHolder() = color;
}

QRgb themeColorFromMillisecond(int millisecond)
{
    return QRgb(0xFF000000u + quint32(qint64(millisecond) * 16777215 / 1000));
}

} // namespace kv
