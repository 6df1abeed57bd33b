#include "widgets/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

struct ThemeName
{
    char32_t code;
    const char16_t *name;
};

// One line per role.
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
};

void ensureTheme()
{
    static const bool done = [] {
        // The platform may name a theme that is not installed (or none at all, offscreen).
        if (!QIcon::hasThemeIcon(u"edit-find"_s)) {
            QStringList paths = QIcon::themeSearchPaths();
            if (!paths.contains(u"/usr/share/icons"_s))
                paths.append(u"/usr/share/icons"_s);
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(u"breeze"_s);
        }
        return true;
    }();
    Q_UNUSED(done);
}

QString materialFontFamily()
{
    static const QString family = [] {
        const QString path
            = u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s;
        if (!QFile::exists(path))
            return QString();
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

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
    ensureTheme();
    const QString name = themeIconName(codePoint);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return glyphIcon(codePoint, glyphColour, 48);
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
