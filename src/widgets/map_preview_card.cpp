/*
 * Draws a pinned position on a map made of 256-pixel tiles. Painting drives the loading:
 * paintEvent asks for the tiles in view, and one that is not in memory is read from disk or
 * requested over the network, with nothing drawn for it meanwhile. A finished request stores its
 * tile or the time of its failure and asks for a repaint, which looks again. Pan and zoom change
 * the view and repaint. The tile source and the count of writes between prunes are shared by the
 * cards of the process.
 */
#include "widgets/map_preview_card.h"

#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include "core/app_settings.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
const QString kDefaultTileUrl = u"https://tile.openstreetmap.org/{z}/{x}/{y}.png"_s;

// Pruning walks the folder: once at the first write of a run, then every so many writes.
constexpr int kWritesBetweenPrunes = 100;
int &writesSincePrune()
{
    // Starting at 100 makes the first write count 101 and prune; after the reset to 0, the
    // hundredth write prunes next.
    static int writes = kWritesBetweenPrunes;
    return writes;
}
} // namespace

MapTileSource &mapTileSource()
{
    // The folder is worked out on the first call and then kept, so the application's name, which
    // is part of the cache location, must be set before it.
    static MapTileSource source {kDefaultTileUrl,
                                 QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                     + u"/tiles"_s};
    return source;
}

void loadMapTileSource(const AppSettings &settings)
{
    mapTileSource().urlTemplate = settings.readString(u"mapTileUrl"_s, kDefaultTileUrl);
}

int pruneTileCache(const QString &dir, qint64 limit)
{
    QList<QFileInfo> files;
    qint64 total = 0;
    QDirIterator it(dir, {u"*.png"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.append(info);
        total += info.size();
    }
    if (total <= limit)
        return 0;
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    int removed = 0;
    // Oldest first. Three files of 30 bytes with a limit of 50 go from 90 to 60 to 30, so two are
    // removed. A file that cannot be removed still counts, and the next newer one is tried.
    for (const QFileInfo &file : std::as_const(files)) {
        if (total <= limit)
            break;
        if (QFile::remove(file.filePath())) {
            total -= file.size();
            ++removed;
        }
    }
    return removed;
}

QPointF tilePosition(const QGeoCoordinate &location, int zoom)
{
    const double n = std::pow(2.0, zoom);
    // The clamp keeps y between 0 and n; at a pole the tangent would run off towards infinity.
    // Latitude 0, longitude 0 at zoom 1 gives (1, 1), the corner where the four tiles meet.
    const double lat = qBound(-85.05112878, location.latitude(), 85.05112878) * M_PI / 180.0;
    const double x = (location.longitude() + 180.0) / 360.0 * n;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * n;
    return {x, y};
}

namespace {
// The text as at most two lines at the font; empty when it does not fit.
QString twoLines(const QString &text, const QFont &font, int width, bool elide)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // A third line exists, so the text is too long for two.
        if (lines.size() == 2) {
            layout.endLayout();
            if (!elide)
                return {};
            const QFontMetrics fm(font);
            // The joined length less the last line is where the second line starts: with lines of
            // 10 and 8 characters, 18 - 8 = 10. Everything from there is cut to one line's width.
            const QString rest = text.mid(lines.join(QString()).size() - lines.last().size());
            lines[1] = fm.elidedText(rest, Qt::ElideRight, width);
            return lines.join(u'\n');
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines.join(u'\n');
}
} // namespace

QPair<int, QString> fitCaption(const QString &caption, const QFont &font, int width, int size,
                               int minSize)
{
    QFont f = font;
    // The first size that fits wins, and an empty caption returns at once at the full size. The
    // size returned is the one before scriptPixels, so the caller must apply that again to draw
    // what was measured here.
    for (int s = size; s >= minSize; --s) {
        f.setPixelSize(scriptPixels(s));
        const QString fitted = twoLines(caption, f, width, false);
        if (!fitted.isEmpty() || caption.isEmpty())
            return {s, fitted};
    }
    f.setPixelSize(scriptPixels(minSize));
    return {minSize, twoLines(caption, f, width, true)};
}

MapPreviewCard::MapPreviewCard(const QGeoCoordinate &location, const QString &caption,
                               QWidget *parent)
    : QWidget(parent)
    , m_location(location)
    , m_caption(caption)
{
    setFixedHeight(300);
    setMinimumWidth(120);
    // Move events then arrive only while a button is held, which lets mouseMoveEvent treat each
    // one as a drag.
    setMouseTracking(false);
    m_close = new QToolButton(this);
    m_close->setFixedSize(32, 32);
    m_close->setIcon(tintedIcon(IconCode::Close, palette().color(QPalette::WindowText), 20));
    m_close->setIconSize(QSize(20, 20));
    m_close->setStyleSheet(
        u"QToolButton{background:palette(base);border-radius:16px;border:1px solid palette(mid);}"_s);
    connect(m_close, &QToolButton::clicked, this, [this] {
        // The card sits in a dialog: closing the route closes the dialog, without a result.
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->reject();
    });
}

void MapPreviewCard::setZoom(int zoom)
{
    const int bounded = qBound(kMinZoom, zoom, kMaxZoom);
    if (bounded == m_zoom)
        return;
    // A level doubles the pixels per distance, so the pan is scaled to keep the same point at the
    // centre: 100 pixels at zoom 15 become 200 at 16 or 50 at 14.
    const double scale = std::pow(2.0, bounded - m_zoom);
    m_panPixels *= scale;
    m_zoom = bounded;
    update();
}

QString MapPreviewCard::tileKey(int z, int x, int y) const
{
    return u"%1/%2/%3"_s.arg(z).arg(x).arg(y);
}

// Looks in memory, then at running and failed requests, then on disk, and last asks the network.
// The pointer leads into m_tiles, where a later insert may move the pixmap, so use it before the
// next call.
const QPixmap *MapPreviewCard::tile(int z, int x, int y)
{
    const QString key = tileKey(z, x, y);
    auto it = m_tiles.constFind(key);
    if (it != m_tiles.constEnd())
        return &it.value();
    if (m_pending.contains(key))
        return nullptr;
    if (auto failed = m_failed.constFind(key); failed != m_failed.constEnd()) {
        if (!failed->hasExpired(mapTileSource().retryAfterMs))
            return nullptr;
        m_failed.remove(key);
        fetch(z, x, y);
        return nullptr;
    }
    const QString path = QDir(mapTileSource().cacheDir).filePath(key + u".png"_s);
    QPixmap pixmap;
    // A file that exists but does not load falls through to a new request, whose result replaces
    // it.
    if (QFile::exists(path) && pixmap.load(path)) {
        ++m_fromDisk;
        return &m_tiles.insert(key, pixmap).value();
    }
    fetch(z, x, y);
    return nullptr;
}

void MapPreviewCard::fetch(int z, int x, int y)
{
    const QString key = tileKey(z, x, y);
    const QString url = mapTileSource().urlTemplate;
    if (url.isEmpty()) {
        // Starting the timer here makes tile() wait before it tries again, as after a failed
        // request.
        m_failed[key].start();
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QString address = url;
    address.replace(u"{z}"_s, QString::number(z))
        .replace(u"{x}"_s, QString::number(x))
        .replace(u"{y}"_s, QString::number(y));
    QNetworkRequest request {QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Kelvoran"_s);
    // A stalled request ends as an error after 10 seconds; otherwise its key would stay pending
    // and block another try.
    request.setTransferTimeout(10000);
    m_pending.insert(key);
    ++m_requests;
    QNetworkReply *reply = m_network->get(request);
    // With the card as context, a reply that finishes after the card is gone does not run this
    // code.
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        m_pending.remove(key);
        const QByteArray data = reply->readAll();
        QPixmap pixmap;
        // A reply without a network error that does not decode as an image is a failure too.
        if (reply->error() != QNetworkReply::NoError || !pixmap.loadFromData(data, "PNG")) {
            m_failed[key].start();
            // Drawn again once the tile may be asked for again.
            QTimer::singleShot(mapTileSource().retryAfterMs + 1, this,
                               qOverload<>(&QWidget::update));
        } else {
            m_tiles.insert(key, pixmap);
            const QString path = QDir(mapTileSource().cacheDir).filePath(key + u".png"_s);
            // The key contains slashes, so the zoom and column folders must exist before the file
            // is opened.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The data reaches the tile's name only at commit, so a broken write leaves no partial
            // tile there.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(data);
                file.commit();
            }
            if (++writesSincePrune() >= kWritesBetweenPrunes) {
                writesSincePrune() = 0;
                pruneTileCache(mapTileSource().cacheDir, mapTileSource().cacheLimitBytes);
            }
        }
        update();
    });
}

bool MapPreviewCard::showsPlaceholder() const
{
    for (auto it = m_tiles.constBegin(); it != m_tiles.constEnd(); ++it) {
        if (it.key().startsWith(QString::number(m_zoom) + u'/'))
            return false;
    }
    return true;
}

QString MapPreviewCard::placeholderText() const
{
    return u"%1, %2"_s.arg(m_location.latitude(), 0, 'f', 6).arg(m_location.longitude(), 0, 'f', 6);
}

void MapPreviewCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::AlternateBase));
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0);
    const QPointF origin
        = tilePosition(m_location, m_zoom) * 256.0 + m_panPixels; // world px at centre
    const int count = 1 << m_zoom;
    // Rounding down matters left of column 0: -0.5 must give column -1, where a plain cast gives
    // 0. With a width of 400 and the origin at 1000, the columns run from 3 (800 / 256) to 4 (1200
    // / 256).
    const int firstX = int(std::floor((origin.x() - width() / 2.0) / 256.0));
    const int lastX = int(std::floor((origin.x() + width() / 2.0) / 256.0));
    const int firstY = int(std::floor((origin.y() - height() / 2.0) / 256.0));
    const int lastY = int(std::floor((origin.y() + height() / 2.0) / 256.0));
    for (int tx = firstX; tx <= lastX; ++tx) {
        for (int ty = firstY; ty <= lastY; ++ty) {
            if (ty < 0 || ty >= count)
                continue;
            // Columns wrap around the globe while rows end at the poles. With 32 columns at zoom
            // 5, -1 becomes 31 and 32 becomes 0; the drawing position keeps the unwrapped column.
            const int wrapped = ((tx % count) + count) % count;
            const QPointF at = centre + QPointF(tx * 256.0, ty * 256.0) - origin;
            if (const QPixmap *pixmap = tile(m_zoom, wrapped, ty))
                p.drawPixmap(at, *pixmap);
        }
    }
    // Checked after the loop, because tiles read from disk there already count.
    if (showsPlaceholder()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.setFont(fontOfSize(14));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignHCenter,
                   placeholderText());
    }

    // The marker: a 100 by 100 box centred on the location.
    const QPointF pin = centre - m_panPixels;
    const QRectF box(pin.x() - 50, pin.y() - 50, 100, 100);
    const QPixmap pinIcon
        = tintedIcon(IconCode::LocationPin, colourRoles().negative, 50).pixmap(50, 50);
    // The icon fills the top 50 pixels of the box, so its bottom edge sits on the location.
    p.drawPixmap(QPointF(box.center().x() - 25, box.top()), pinIcon);
    QFont captionFont = font();
    captionFont.setWeight(QFont::Medium);
    // 84 pixels is the box width less the 8 pixels of padding left on each side when the text is
    // drawn.
    const auto [size, text] = fitCaption(m_caption, captionFont, 100 - 16);
    captionFont.setPixelSize(scriptPixels(size));
    const QFontMetrics fm(captionFont);
    const int lines = text.isEmpty() ? 1 : int(text.count(u'\n')) + 1;
    const QRectF captionBox(box.left(), box.top() + 54, 100, lines * fm.lineSpacing() + 8);
    p.setPen(Qt::NoPen);
    // A faint shadow one pixel lower, drawn first so that the caption box covers all but its edge.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawRoundedRect(captionBox.translated(0, 1), 8, 8);
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(captionBox, 8, 8);
    p.setPen(palette().color(QPalette::Text));
    p.setFont(captionFont);
    p.drawText(captionBox.adjusted(8, 4, -8, -4), Qt::AlignCenter, text);
}

void MapPreviewCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_close->move(width() - 8 - m_close->width(), height() - 8 - m_close->height());
}

void MapPreviewCard::wheelEvent(QWheelEvent *event)
{
    // One level per event, whatever the size of the turn; a purely sideways turn changes nothing.
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    event->accept();
}

void MapPreviewCard::mousePressEvent(QMouseEvent *event)
{
    m_dragStart = event->position().toPoint();
}

void MapPreviewCard::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint now = event->position().toPoint();
    // Dragging right by 10 lowers the pan by 10, so the map follows the pointer. Moving the start
    // along makes each event add just its own step.
    m_panPixels -= QPointF(now - m_dragStart);
    m_dragStart = now;
    update();
}

void MapPreviewCard::mouseDoubleClickEvent(QMouseEvent *)
{
    zoomIn();
}

} // namespace kv
