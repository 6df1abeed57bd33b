/*
 * Turns icon roles and theme names into QIcon objects, falling back from the current theme to the
 * bundled one and, for roles, to a glyph of the bundled font. The public lookups first call
 * setUpIconTheme(), because search paths and fallback must be in place before a name is resolved.
 * While the bundled theme is current, an icon with build-time renderings gets an engine that
 * copies raw pixels from the resources and asks the theme only for what they do not cover. Tinting
 * works on the finished result of that chain.
 */
#include "widgets/icons.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <cstring>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// The resources of a static library are registered by hand, once, before the first icon.
static void initWidgetResources()
{
    // The macro declares the resource's initialiser in the enclosing scope, so it cannot be used
    // inside a namespace; this is why the function stands outside kv.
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

// Returns a reference, so the setter and namedIcon() work on the same slot.
IconNameWatcher &iconNameWatcher()
{
    static IconNameWatcher watcher = nullptr;
    return watcher;
}

bool themeIsBundled()
{
    return QIcon::themeName() == QString::fromUtf16(kBundledTheme);
}

QIcon glyphIcon(char32_t codePoint, const QColor &colour, int size)
{
    const QString family = materialFontFamily();
    // An empty family means the font did not load. The null icon tells the caller so, where
    // drawing would show a character of some other font.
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

// The bundled theme's icon, drawn at the sizes rendered at build time from those renderings
// (the same pixels the SVG gives), and from the theme otherwise: the sign-in page's icons then
// need neither Qt Svg nor an image decoder before the first frame.
class RenderedIconEngine : public QIconEngine
{
public:
    explicit RenderedIconEngine(QString name)
        : m_name(std::move(name))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Renderings exist for squares and for the bundled theme only. The theme is compared at
        // each call, since its name can change after the engine was made.
        if (size.width() == size.height() && themeIsBundled()) {
            const QPixmap rendered = cachedRendering(size.width());
            if (!rendered.isNull()) {
                if (mode == QIcon::Normal)
                    return rendered;
                // As the theme's own icons derive a disabled or selected look.
                QStyleOption option(0);
                option.palette = QGuiApplication::palette();
                return QApplication::style()->generatedIconPixmap(mode, rendered, &option);
            }
        }
        // Reached for a size without a rendering, an oblong size or another current theme.
        return themed().pixmap(size, 1.0, mode, state);
    }

    // A screen of another scale asks through this hook: the theme picks its drawing for it.
    void virtual_hook(int id, void *data) override
    {
        if (id != QIconEngine::ScaledPixmapHook) {
            QIconEngine::virtual_hook(id, data);
            return;
        }
        // For this hook Qt passes a ScaledPixmapArgument, and the answer goes back in its pixmap
        // field.
        auto &argument = *static_cast<QIconEngine::ScaledPixmapArgument *>(data);
        if (argument.scale == 1.0) {
            argument.pixmap = pixmap(argument.size, argument.mode, argument.state);
            return;
        }
        // The size is divided by the scale because the theme applies the scale again: 48 at scale
        // 2 asks for 24 at ratio 2.
        argument.pixmap = themed().pixmap(argument.size / argument.scale, argument.scale,
                                          argument.mode, argument.state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A rendering has one pixel per unit, so it is drawn only at ratio 1. At ratio 2 a 24-unit
        // square covers 48 device pixels, and the theme draws it at full sharpness.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (ratio == 1.0 && rect.width() == rect.height() && themeIsBundled()
            && !cachedRendering(rect.width()).isNull()) {
            painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
            return;
        }
        themed().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return themed().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return themed().availableSizes(mode, state);
    }
    QString iconName() override { return m_name; }
    QString key() const override { return u"kvRendered"_s; }
    // The copy carries the name alone and fills its own caches when first used.
    QIconEngine *clone() const override { return new RenderedIconEngine(m_name); }

    // The rendering of a bundled icon at a size, or a null pixmap when none was made.
    static QPixmap renderedPixmap(const QString &name, int size)
    {
        // The size fills both %1 places: go-up at 24 is read from 24x24/go-up.argb.
        QFile file(u":/resources/rendered_icons/%1x%1/%2.argb"_s.arg(size).arg(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray pixels = file.readAll();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The copy below needs exactly as many bytes as the image holds, 4 per pixel: 24 by 24
        // takes 2304. Rows of 32-bit pixels have no padding, so the file's rows line up with the
        // image's. Any other length counts as no rendering, and the caller turns to the theme.
        if (pixels.size() != image.sizeInBytes())
            return {};
        std::memcpy(image.bits(), pixels.constData(), size_t(pixels.size()));
        return QPixmap::fromImage(std::move(image));
    }

    static bool hasRendering(const QString &name)
    {
        // The 16 px rendering stands for the whole set. A name that has it but lacks another size
        // still works, as pixmap() and paint() fall back to the theme for that size.
        return QFile::exists(u":/resources/rendered_icons/16x16/%1.argb"_s.arg(name));
    }

private:
    // Read once per size: an icon is painted again at every repaint of its widget.
    QPixmap cachedRendering(int size)
    {
        for (const auto &[at, pixmap] : m_renderings) {
            if (at == size)
                return pixmap;
        }
        // A null result is stored too, so a missing size costs one file lookup and not one per
        // repaint.
        m_renderings.emplace_back(size, renderedPixmap(m_name, size));
        return m_renderings.back().second;
    }

    QIcon &themed()
    {
        // The theme is asked only when a rendering does not serve. The separate flag is needed
        // because a null icon is a possible answer, which would otherwise be looked up again each
        // time.
        if (!m_themedMade) {
            m_themed = QIcon::fromTheme(m_name);
            m_themedMade = true;
        }
        return m_themed;
    }

    QString m_name;
    std::vector<std::pair<int, QPixmap>> m_renderings;
    QIcon m_themed;
    bool m_themedMade = false;
};

// The theme's icon of a name, through the renderings when the bundled theme draws it.
QIcon themeIcon(const QString &name)
{
    // The QIcon takes ownership of the engine.
    if (themeIsBundled() && RenderedIconEngine::hasRendering(name))
        return QIcon(new RenderedIconEngine(name));
    return QIcon::fromTheme(name);
}

} // namespace

void setUpIconTheme()
{
    // The static's initialiser runs once; later calls pass straight through.
    static const bool done = [] {
        initWidgetResources();
        QStringList paths = QIcon::themeSearchPaths();
        const QString bundled = u":/resources/icons"_s;
        // Appended, so the platform's own paths are searched first.
        if (!paths.contains(bundled))
            paths.append(bundled);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QString::fromUtf16(kBundledTheme));
        // Offscreen and on Windows the platform names no theme, or one that is not there.
        const QString name = QIcon::themeName();
        // The bundled theme becomes the current one when there is no name, when the name is
        // hicolor, the base that other themes fall back on, or when a common icon cannot be found.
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
        // A failed load gives the id -1, for which Qt lists no families, so the result is an empty
        // name. It is kept for the life of the process and the load is not tried again. Qt's font
        // database needs the application object, so the first call must come after that exists.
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
    // ProductAction, for one, has no entry, so materialIcon() draws its glyph.
    return {};
}

QIcon materialIcon(char32_t codePoint, const QColor &glyphColour)
{
    setUpIconTheme();
    const QString name = themeIconName(codePoint);
    if (!name.isEmpty()) {
        const QIcon icon = themeIcon(name);
        if (!icon.isNull())
            return icon;
    }
    // The requested colour matters only here; an icon found in a theme keeps its own colours. Use
    // tintedIcon() where the colour must hold for both.
    return glyphIcon(codePoint, glyphColour, 48);
}

void setIconNameWatcher(IconNameWatcher watcher)
{
    iconNameWatcher() = watcher;
}

bool bundledIconExists(const QString &themeName)
{
    setUpIconTheme();
    // Looks at the bundled file itself, whichever theme is current, so a desktop icon of the same
    // name does not count.
    return QFile::exists(u":/resources/icons/%1/scalable/%2.svg"_s.arg(
        QString::fromUtf16(kBundledTheme), themeName));
}

QIcon namedIcon(const QString &themeName)
{
    setUpIconTheme();
    // Told before the lookup, so names that turn out to have no icon are reported too. Lookups by
    // role through materialIcon() do not pass here.
    if (IconNameWatcher watcher = iconNameWatcher())
        watcher(themeName);
    return themeIcon(themeName);
}

QIcon tintedIcon(char32_t codePoint, const QColor &colour, int size)
{
    const QIcon base = materialIcon(codePoint, colour);
    if (base.isNull())
        return base;
    QPixmap pixmap = base.pixmap(size, size);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour: a half-transparent edge pixel stays
    // half transparent in the new colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace kv
