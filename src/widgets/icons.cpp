#include "widgets/icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

// The resources of a static library are registered by hand, once, before the first icon.
static void initWidgetResources()
{
    Q_INIT_RESOURCE(widgets);
}

namespace kv {

namespace {

struct ThemeName
{
    char32_t code;
    const char16_t *name;
};

// One line per role; each name has an SVG in the bundled theme.
constexpr ThemeName kThemeNames[] = {
    {IconCode::ArrowUpward, u"go-up"},
    {IconCode::Refresh, u"view-refresh"},
    {IconCode::Info, u"dialog-information"},
    {IconCode::InfoOutline, u"help-about"},
    {IconCode::CheckCircle, u"dialog-ok-apply"},
    {IconCode::EmptyCircle, u"draw-circle"},
    {IconCode::LocationPin, u"mark-location"},
    {IconCode::Close, u"window-close"},
    {IconCode::Back, u"go-previous"},
    {IconCode::Forward, u"go-next"},
    {IconCode::Search, u"edit-find"},
    {IconCode::QrScanner, u"view-barcode-qr"},
    {IconCode::Clear, u"edit-clear"},
    {IconCode::Edit, u"document-edit"},
    {IconCode::View, u"document-preview"},
    {IconCode::Delete, u"edit-delete"},
    {IconCode::Print, u"document-print"},
    {IconCode::Add, u"list-add"},
    {IconCode::Remove, u"list-remove"},
    {IconCode::Money, u"wallet-open"},
    {IconCode::Flash, u"flashlight-on"},
    {IconCode::Camera, u"camera-photo"},
    {IconCode::Image, u"image-x-generic"},
    {IconCode::Calendar, u"view-calendar"},
    {IconCode::Upload, u"cloud-upload"},
    {IconCode::Check, u"dialog-ok"},
    {IconCode::Cancel, u"dialog-cancel"},
    {IconCode::Error, u"dialog-error"},
    {IconCode::Done, u"checkmark"},
};

constexpr auto kBundledTheme = u"kelvoran";

QIcon glyphIcon(char32_t codePoint, const QColor &colour, int size)
{
    const QString family = materialFontFamily();
    if (family.isEmpty())
        return {};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(family);
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(colour.isValid() ? colour : QColor(Qt::black));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    return QIcon(pixmap);
}

} // namespace

void setUpIconTheme()
{
    static const bool done = [] {
        initWidgetResources();
        QStringList paths = QIcon::themeSearchPaths();
        const QString bundled = u":/resources/icons"_s;
        if (!paths.contains(bundled))
            paths.append(bundled);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QString::fromUtf16(kBundledTheme));
        // Offscreen and on Windows the platform names no theme, or one that is not there.
        const QString name = QIcon::themeName();
        if (name.isEmpty() || name == u"hicolor"_s || !QIcon::hasThemeIcon(u"edit-find"_s))
            QIcon::setThemeName(QString::fromUtf16(kBundledTheme));
        return true;
    }();
    Q_UNUSED(done);
}

QString materialFontFamily()
{
    static const QString family = [] {
        initWidgetResources();
        const int id
            = QFontDatabase::addApplicationFont(u":/resources/fonts/MaterialIcons-Regular.ttf"_s);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QString themeIconName(char32_t codePoint)
{
    for (const ThemeName &entry : kThemeNames) {
        if (entry.code == codePoint)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

QIcon materialIcon(char32_t codePoint, const QColor &glyphColour)
{
    setUpIconTheme();
    const QString name = themeIconName(codePoint);
    if (!name.isEmpty()) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return glyphIcon(codePoint, glyphColour, 48);
}

QIcon namedIcon(const QString &themeName)
{
    setUpIconTheme();
    return QIcon::fromTheme(themeName);
}

QIcon tintedIcon(char32_t codePoint, const QColor &colour, int size)
{
    const QIcon base = materialIcon(codePoint, colour);
    if (base.isNull())
        return base;
    QPixmap pixmap = base.pixmap(size, size);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    return QIcon(pixmap);
}

} // namespace kv
