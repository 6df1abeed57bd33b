#include "app/theme.h"

#include "core/language_profile.h"
#include "platform/fonts/font_fallback.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPair>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Qt's own drawing of a push button with an icon and a text, right to left, puts the text
// against the button's left edge and past it; here the icon leads from the right with the text
// after it, the pair centred, as a tool button draws them.
class ButtonLabelStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (element != CE_PushButtonLabel || !button || option->direction != Qt::RightToLeft
            || button->icon.isNull() || button->text.isEmpty()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const QIcon::Mode mode = !enabled ? QIcon::Disabled
            : (option->state & State_HasFocus) ? QIcon::Active
                                                : QIcon::Normal;
        const QIcon::State state = (option->state & State_On) ? QIcon::On : QIcon::Off;
        const QSize iconSize = button->iconSize;
        constexpr int gap = 4;
        const int textWidth = option->fontMetrics.horizontalAdvance(button->text);
        const int total = qMin(option->rect.width(), iconSize.width() + gap + textWidth);
        const int right = option->rect.center().x() + (total + 1) / 2;
        const QRect iconRect(right - iconSize.width() + 1,
                             option->rect.center().y() - iconSize.height() / 2 + 1,
                             iconSize.width(), iconSize.height());
        const QRect textRect(right - total + 1, option->rect.top(),
                             total - iconSize.width() - gap, option->rect.height());
        button->icon.paint(painter, iconRect, Qt::AlignCenter, mode, state);
        proxy()->drawItemText(painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic,
                              option->palette, enabled, button->text, QPalette::ButtonText);
    }
};

QRgb &themeColorHolder()
{
    static QRgb color = 0xFF2196F3;
    return color;
}

QColor tone(const QColor &seed, double saturation, double lightness)
{
    const double hue = seed.hslHueF() < 0 ? 0.0 : seed.hslHueF();
    const double sat = std::min(double(seed.hslSaturationF()), saturation);
    return QColor::fromHslF(float(hue), float(sat), float(std::clamp(lightness, 0.0, 1.0)));
}

// Moves a tone's lightness by steps (down when `darker`) until every pair it must stand out
// against reaches its ratio; the ends of the range always do.
QColor toneAgainst(const QColor &seed, double saturation, double lightness, bool darker,
                   const QList<QPair<QColor, double>> &against)
{
    const auto enough = [&](const QColor &c) {
        return std::all_of(against.cbegin(), against.cend(), [&](const QPair<QColor, double> &a) {
            return contrastRatio(c, a.first) >= a.second;
        });
    };
    QColor c = tone(seed, saturation, lightness);
    while (!enough(c) && lightness > 0.0 && lightness < 1.0) {
        lightness += darker ? -0.01 : 0.01;
        c = tone(seed, saturation, lightness);
    }
    return c;
}

double &platformPointSize()
{
    // The size the platform gives before any theme was applied.
    static double size = QApplication::font().pointSizeF();
    return size;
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

    // The profile's family when it is installed, then the Arabic-script font we install, whose
    // Latin companion draws what it lacks: naming fonts that are there spares the font matching
    // a search for substitutes at every new text (a tenth of start-up when the profile's font
    // was missing).
    // (families() reads the list; hasFamily() would ask the font matching for an alias of a
    // missing family, which costs what it spares)
    // Before the installed fonts are first read: one engine of it then draws both the common
    // characters and the Arabic script.
    declareLatinLanguage(interfaceFontFamily());
    QStringList families;
    if (QFontDatabase::families().contains(currentProfile().fontFamily, Qt::CaseInsensitive))
        families << currentProfile().fontFamily;
    families << interfaceFontFamily();
    if (!preferFallbackFamily(interfaceFontFamily(), u"Noto Sans"_s) || families.size() > 1)
        families << u"Noto Sans"_s;
    theme.font = QFont(families);

    const auto css = [](const QColor &color) { return color.name(QColor::HexArgb); };
    QColor border = c.outline;
    border.setAlphaF(0.2f);
    theme.styleSheet = uR"(
QPushButton[kvRole="raised"] { background: %1; color: %2; padding: 12px 16px; border-radius: 10px; border: none; }
QPushButton[kvRole="outlined"] { color: %1; padding: 12px 16px; border-radius: 10px; border: 1px solid %1; background: transparent; }
QPushButton[kvRole="text"] { color: %1; border: none; background: transparent; padding: 8px; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox { background: %3; border: 1px solid %4; border-radius: 12px; padding: 8px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 2px solid %1; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 18px; border: none; }
QComboBox::down-arrow { image: url(:/resources/icons/kelvoran/scalable/go-down.svg); width: 12px; height: 12px; }
QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 20px; border: none; }
QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 20px; border: none; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/resources/icons/kelvoran/scalable/go-up.svg); width: 10px; height: 10px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/resources/icons/kelvoran/scalable/go-down.svg); width: 10px; height: 10px; }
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
    constexpr double text = 4.5;
    constexpr double graphic = 3.0;
    const QColor s = QColor::fromRgba(seed);
    // The confirming colour keeps its green whatever the seed.
    const QColor green(0x4C, 0xAF, 0x50);
    ColorScheme c;
    if (!dark) {
        c.surface = tone(s, 0.25, 0.98);
        c.surfaceContainer = tone(s, 0.20, 0.93);
        c.onPrimary = Qt::white;
        // Darkened until white text reads on it and it reads as text on both surfaces.
        c.primary
            = toneAgainst(s, 0.9, 0.40, true,
                          {{c.onPrimary, text}, {c.surface, text}, {c.surfaceContainer, text}});
        c.onSurface = toneAgainst(s, 0.10, 0.10, true, {{c.surfaceContainer, text}});
        c.onSurfaceVariant = toneAgainst(s, 0.10, 0.30, true, {{c.surfaceContainer, text}});
        c.outline = toneAgainst(s, 0.08, 0.48, true,
                                {{c.surface, graphic}, {c.surfaceContainer, graphic}});
        c.outlineVariant = tone(s, 0.10, 0.80);
        c.error = QColor(0xBA, 0x1A, 0x1A);
        c.inverseSurface = tone(s, 0.08, 0.19);
        c.onInverseSurface = toneAgainst(s, 0.10, 0.95, false, {{c.inverseSurface, text}});
        c.inversePrimary = toneAgainst(s, 0.9, 0.80, false, {{c.inverseSurface, text}});
        c.positive = toneAgainst(green, 0.6, 0.35, true,
                                 {{c.surface, text}, {c.surfaceContainer, text}});
        c.errorContainer = QColor(0xF9, 0xDE, 0xDC);
        c.onErrorContainer = QColor(0x41, 0x0E, 0x0B);
    } else {
        c.surface = tone(s, 0.15, 0.07);
        c.surfaceContainer = tone(s, 0.15, 0.12);
        // Lightened until it reads as text on both surfaces; its text is then darkened to it.
        c.primary
            = toneAgainst(s, 0.9, 0.80, false, {{c.surface, text}, {c.surfaceContainer, text}});
        c.onPrimary = toneAgainst(s, 0.9, 0.20, true, {{c.primary, text}});
        c.onSurface = toneAgainst(s, 0.10, 0.90, false, {{c.surfaceContainer, text}});
        c.onSurfaceVariant = toneAgainst(s, 0.10, 0.78, false, {{c.surfaceContainer, text}});
        c.outline = toneAgainst(s, 0.08, 0.58, false,
                                {{c.surface, graphic}, {c.surfaceContainer, graphic}});
        c.outlineVariant = tone(s, 0.10, 0.30);
        c.error = QColor(0xFF, 0xB4, 0xAB);
        c.inverseSurface = tone(s, 0.10, 0.90);
        c.onInverseSurface = toneAgainst(s, 0.10, 0.20, true, {{c.inverseSurface, text}});
        c.inversePrimary = toneAgainst(s, 0.9, 0.40, true, {{c.inverseSurface, text}});
        c.positive = toneAgainst(green, 0.5, 0.70, false,
                                 {{c.surface, text}, {c.surfaceContainer, text}});
        c.errorContainer = QColor(0x8C, 0x1D, 0x18);
        c.onErrorContainer = QColor(0xF9, 0xDE, 0xDC);
    }
    c.negative = c.error;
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

double interfacePointSize(double scale)
{
    const double base = platformPointSize() * currentProfile().scriptSizeFactor * kDefaultScale;
    return base / (scale > 0 ? scale : 1.0);
}

void applyTheme(const AppTheme &theme, double scale)
{
    platformPointSize();
    const double before = QApplication::font().pointSizeF();
    const double after = interfacePointSize(scale);
    // Widgets that set a point size of their own made it from the size of their time (a title
    // at 1.3 times the text): they keep that proportion to the new size. Read before the
    // application font changes, since those that only inherit follow it at once.
    QList<std::pair<QPointer<QWidget>, double>> ownSizes;
    if (before > 0 && std::abs(after - before) > 1e-6) {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->testAttribute(Qt::WA_SetFont) && widget->font().pointSizeF() > 0)
                ownSizes.append({widget, widget->font().pointSizeF()});
        }
    }
    QApplication::setStyle(new ButtonLabelStyle(QStyleFactory::create(u"Fusion"_s)));
    QApplication::setPalette(theme.palette);
    const ColorScheme &c = theme.scheme;
    setColourRoles({c.inverseSurface, c.onInverseSurface, c.inversePrimary, c.positive, c.negative,
                    c.errorContainer, c.onErrorContainer});
    QFont font = theme.font;
    font.setPointSizeF(after);
    QApplication::setFont(font);
    // After the style sheet: applying it puts back the fonts the widgets had.
    qApp->setStyleSheet(theme.styleSheet);
    for (const auto &[widget, size] : std::as_const(ownSizes)) {
        if (!widget)
            continue;
        QFont own = widget->font();
        own.setPointSizeF(size * after / before);
        widget->setFont(own);
    }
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
