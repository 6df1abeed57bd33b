/*
 * Draws a tiled web map with lines and markers over it and turns mouse input into signals.
 * Positions pass through Mercator tile units: toScreen() and toGeo() measure from the centre tile
 * position, so painting and hit testing share one geometry. paintLayers() asks for missing tiles
 * through requestTile(), whose reply stores the pixmap and schedules another paint. Projected
 * lines are cached, and a change of lines, centre, zoom or widget size has to clear
 * m_projectedValid. Press, move and release share the drag and long-press flags, so that one
 * gesture ends as a drag, a long press or a tap.
 */
#include "platform/map/tile_map_view.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int kMinZoom = 2;
constexpr int kMaxZoom = 19;

QString tileKey(int z, int x, int y)
{
    return QString::number(z) + u'/' + QString::number(x) + u'/' + QString::number(y);
}

// Projects p onto the segment and keeps the foot between its ends. With a=(0,0), b=(10,0) and
// p=(13,4), t is 130/100, clamped to 1, so the nearest point is b and the distance is 5.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // Two equal points give a zero length; t=0 then avoids the division and measures to a.
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace

QPointF mercatorTilePosition(const GeoPoint &point, int zoom)
{
    const double n = std::pow(2.0, zoom);
    // At this latitude the projected world is a square, so y stays within 0 to n; nearer the poles
    // the tangent would run off towards infinity.
    const double latitude = std::clamp(point.latitude, -85.05112878, 85.05112878)
        * std::numbers::pi / 180.0;
    const double x = (point.longitude + 180.0) / 360.0 * n;
    // y grows southwards from the top edge. At zoom 2, n is 4 and the point 0°, 0° lands on (2,
    // 2).
    const double y = (1.0 - std::asinh(std::tan(latitude)) / std::numbers::pi) / 2.0 * n;
    return {x, y};
}

GeoPoint mercatorGeoPoint(const QPointF &tile, int zoom)
{
    const double n = std::pow(2.0, zoom);
    const double longitude = tile.x() / n * 360.0 - 180.0;
    const double latitude
        = std::atan(std::sinh(std::numbers::pi * (1 - 2 * tile.y() / n))) * 180.0 / std::numbers::pi;
    return {latitude, longitude};
}

TileMapView::TileMapView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"tileMapView"_s);
    // Without tracking, Qt sends move events only while a button is held, and linesHovered would
    // not fire.
    setMouseTracking(true);
    setMinimumSize(200, 200);
    setFocusPolicy(Qt::StrongFocus);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(600);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const QList<int> hits = linesAt(m_pressAt);
        // With no line under the press m_longPressed stays false, so the later release still
        // counts as a tap.
        if (hits.isEmpty() || m_dragged)
            return;
        m_longPressed = true;
        Q_EMIT linesPointed(MapPointerEvent::LongPress, hits, toGeo(m_pressAt));
    });
}

void TileMapView::setTileUrlTemplate(const QString &urlTemplate)
{
    m_urlTemplate = urlTemplate;
    // Tile keys hold only z/x/y, not the template, so pixmaps of the previous source would be
    // taken for the new one. m_asked has to go as well, or requestTile() would refuse to fetch
    // them again.
    m_tiles.clear();
    m_asked.clear();
    update();
}

void TileMapView::setCentre(const GeoPoint &centre, int zoom)
{
    m_centre = centre;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_projectedValid = false;
    update();
}

void TileMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Screen positions are measured from the middle of the widget, so a new size shifts every
    // projected point.
    m_projectedValid = false;
}

const QList<QPolygonF> &TileMapView::projectedLines() const
{
    // Entries run parallel to m_lines, with an empty polygon for a line without points, so callers
    // can use one index for both lists.
    if (!m_projectedValid) {
        m_projected.clear();
        for (const MapLine &line : m_lines) {
            QPolygonF screen;
            screen.reserve(line.points.size());
            for (const GeoPoint &p : line.points)
                screen.append(toScreen(p));
            m_projected.append(screen);
        }
        m_projectedValid = true;
    }
    return m_projected;
}

void TileMapView::setLines(QList<MapLine> lines)
{
    m_lines = std::move(lines);
    m_projectedValid = false;
    ++m_lineUpdates;
    update();
}

void TileMapView::setHighlightLines(QList<MapLine> lines)
{
    // The projection cache covers m_lines only; highlight lines are projected at each paint, so
    // nothing needs invalidating here.
    m_highlight = std::move(lines);
    update();
}

void TileMapView::setMarkers(QList<MapMarker> markers)
{
    m_markers = std::move(markers);
    update();
}

QPointF TileMapView::toScreen(const GeoPoint &point) const
{
    // The difference in tile units becomes pixels: a point half a tile east of the centre lies 128
    // pixels right of the middle.
    const QPointF offset = (mercatorTilePosition(point, m_zoom) - mercatorTilePosition(m_centre, m_zoom))
        * kTileSize;
    return QPointF(width() / 2.0, height() / 2.0) + offset;
}

GeoPoint TileMapView::toGeo(const QPointF &screen) const
{
    const QPointF tile = mercatorTilePosition(m_centre, m_zoom)
        + (screen - QPointF(width() / 2.0, height() / 2.0)) / kTileSize;
    return mercatorGeoPoint(tile, m_zoom);
}

QList<int> TileMapView::linesAt(const QPointF &screen, double tolerance) const
{
    QList<int> hits;
    const QList<QPolygonF> &projected = projectedLines();
    for (int i = 0; i < m_lines.size(); ++i) {
        const MapLine &line = m_lines.at(i);
        const QPolygonF &screenPoints = projected.at(i);
        // Half the stroke is added so that the tolerance counts from the line's edge: a width of 3
        // without border and a tolerance of 8 reach 9.5 pixels from its axis.
        const double reach = tolerance + (line.strokeWidth + line.borderWidth) / 2;
        bool hit = false;
        QPointF previous;
        // Each point from the second on closes a segment with the one before, and the loop ends at
        // the first hit. A line of one point is tested as a dot; an empty line never hits.
        for (int k = 0; k < line.points.size() && !hit; ++k) {
            const QPointF p = screenPoints.at(k);
            if (k > 0)
                hit = distanceToSegment(screen, previous, p) <= reach;
            else if (line.points.size() == 1)
                hit = std::hypot(screen.x() - p.x(), screen.y() - p.y()) <= reach;
            previous = p;
        }
        if (hit)
            hits.append(i);
    }
    return hits;
}

int TileMapView::markerAt(const QPointF &screen) const
{
    // Markers are painted in list order, so searching backwards finds the topmost of overlapping
    // ones.
    for (int i = int(m_markers.size()) - 1; i >= 0; --i) {
        const QPointF p = toScreen(m_markers.at(i).position);
        // The same 82 pixel square that paintLayers() lays out for pin and caption.
        if (QRectF(p.x() - 41, p.y() - 41, 82, 82).contains(screen))
            return i;
    }
    return -1;
}

void TileMapView::requestTile(int z, int x, int y)
{
    const QString key = tileKey(z, x, y);
    if (m_urlTemplate.isEmpty() || m_asked.contains(key))
        return;
    // Marked before the reply comes, so repaints in the meantime do not ask again. A failed tile
    // stays marked and keeps its placeholder until the template is set anew.
    m_asked.insert(key);
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    static const QString names[] = {u"a"_s, u"b"_s, u"c"_s};
    QString address = m_urlTemplate;
    // The server name depends on the tile alone, so a tile has the same address each time: 8192 +
    // 5461 leaves remainder 0 and gives "a".
    address.replace(u"{s}"_s, names[(x + y) % 3])
        .replace(u"{z}"_s, QString::number(z))
        .replace(u"{x}"_s, QString::number(x))
        .replace(u"{y}"_s, QString::number(y));
    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(address)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        // The reply is still emitting its signal here, so its deletion is left to the event loop.
        reply->deleteLater();
        QPixmap tile;
        if (reply->error() == QNetworkReply::NoError && tile.loadFromData(reply->readAll())) {
            m_tiles.insert(key, tile);
            update();
            Q_EMIT tileArrived();
        }
    });
}

void TileMapView::drawLine(QPainter &painter, const MapLine &line) const
{
    if (line.points.size() < 2)
        return;
    QPolygonF screen;
    screen.reserve(line.points.size());
    for (const GeoPoint &p : line.points)
        screen.append(toScreen(p));
    drawLine(painter, line, screen);
}

void TileMapView::drawLine(QPainter &painter, const MapLine &line, const QPolygonF &screen) const
{
    if (screen.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(screen);
    // Painted first and wider, so the border shows on both sides of the stroke: width 4 with
    // border 1 gives a 6 pixel band under it.
    if (line.borderWidth > 0 && line.borderColour.alpha() > 0) {
        QPen border(line.borderColour, line.strokeWidth + 2 * line.borderWidth);
        border.setCapStyle(Qt::RoundCap);
        border.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, border);
    }
    // A fully transparent line without gradient shows its border only.
    if (line.colour.alpha() == 0 && line.gradient.isEmpty())
        return;
    QPen pen(line.colour, line.strokeWidth);
    // The stops are spread evenly, three colours at 0, 0.5 and 1; a single colour would divide by
    // zero. The gradient runs straight from the first point to the last, not along the bends.
    if (line.gradient.size() > 1) {
        QLinearGradient grade(path.pointAtPercent(0), path.pointAtPercent(1));
        for (qsizetype i = 0; i < line.gradient.size(); ++i)
            grade.setColorAt(double(i) / double(line.gradient.size() - 1), line.gradient.at(i));
        pen.setBrush(grade);
    }
    if (!line.dashes.isEmpty()) {
        // The pattern stretched to fit the whole line.
        double total = 0;
        for (double d : line.dashes)
            total += d;
        // A whole number of repeats is chosen, at least one. For dashes 10 and 5 on a path of 100,
        // 6.67 rounds to 7 repeats.
        const double repeats = std::max(1.0, std::round(path.length() / total));
        // QPen counts dashes in pen widths, hence the last division. In that example, at width 4,
        // the pattern becomes about 2.38 and 1.19, or 9.52 and 4.76 pixels, and seven repeats fill
        // the 100.
        const double scale = path.length() / (repeats * total) / line.strokeWidth;
        QList<qreal> pattern;
        for (double d : line.dashes)
            pattern.append(std::max(0.1, d * scale));
        pen.setDashPattern(pattern);
    }
    // Flat ends keep each dash at its computed length; other caps would reach into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}

void TileMapView::paintLayers(QPainter &painter, const QSize &size) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    m_tilesDrawn = 0;
    m_placeholdersDrawn = 0;
    const QPointF centreTile = mercatorTilePosition(m_centre, m_zoom);
    const QPointF topLeft = centreTile - QPointF(size.width() / 2.0, size.height() / 2.0) / kTileSize;
    const int n = 1 << m_zoom;
    // Tile range touched by the view, partly visible tiles included. A width of 512 centred on
    // x=8192.5 starts at 8191.5 and takes columns 8191 to 8193, the first drawn at -128.
    const int firstX = int(std::floor(topLeft.x()));
    const int firstY = int(std::floor(topLeft.y()));
    const int lastX = int(std::floor(topLeft.x() + double(size.width()) / kTileSize));
    const int lastY = int(std::floor(topLeft.y() + double(size.height()) / kTileSize));
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0xf2, 0xef, 0xe9));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const QPointF at = (QPointF(tx, ty) - topLeft) * kTileSize;
            const QRectF box(at, QSizeF(kTileSize, kTileSize));
            // The world has no rows beyond its poles, so only the background shows there; columns
            // repeat instead.
            if (ty < 0 || ty >= n)
                continue;
            // The second modulo is for negative columns, whose remainder is negative in C++: with
            // n=4, column -1 becomes 3 and column 4 becomes 0.
            const int wrapped = ((tx % n) + n) % n;
            const auto tile = m_tiles.constFind(tileKey(m_zoom, wrapped, ty));
            if (tile != m_tiles.constEnd()) {
                painter.drawPixmap(box, *tile, QRectF(tile->rect()));
                ++m_tilesDrawn;
                continue;
            }
            // The placeholder: the tile's edges and a finer grid inside.
            painter.setPen(QPen(QColor(0xd0, 0xcc, 0xc4), 1));
            painter.drawRect(box);
            painter.setPen(QPen(QColor(0xe0, 0xdc, 0xd4), 1, Qt::DotLine));
            for (int k = 1; k < 4; ++k) {
                painter.drawLine(QPointF(box.left() + k * kTileSize / 4.0, box.top()),
                                 QPointF(box.left() + k * kTileSize / 4.0, box.bottom()));
                painter.drawLine(QPointF(box.left(), box.top() + k * kTileSize / 4.0),
                                 QPointF(box.right(), box.top() + k * kTileSize / 4.0));
            }
            ++m_placeholdersDrawn;
            // Painting is const but a fetch changes the tile records, hence the cast. m_asked
            // keeps repeated paints from asking twice.
            const_cast<TileMapView *>(this)->requestTile(m_zoom, wrapped, ty);
        }
    }
    const QList<QPolygonF> &projected = projectedLines();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        drawLine(painter, m_lines.at(i), projected.at(i));
    for (const MapLine &line : m_highlight)
        drawLine(painter, line);
    // Markers: a pin above the name, centred on the position.
    for (const MapMarker &marker : m_markers) {
        const QPointF p = toScreen(marker.position);
        const QRectF box(p.x() - 41, p.y() - 41, 82, 82);
        QPainterPath pin;
        const QPointF tip(p.x(), p.y() + 8);
        pin.moveTo(tip);
        pin.cubicTo(p.x() - 26, p.y() - 20, p.x() - 14, p.y() - 40, p.x(), p.y() - 40);
        pin.cubicTo(p.x() + 14, p.y() - 40, p.x() + 26, p.y() - 20, tip.x(), tip.y());
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0xc6, 0x28, 0x28));
        painter.drawPath(pin);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(p.x(), p.y() - 26), 6, 6);
        painter.setPen(Qt::black);
        const QRectF caption(box.left(), p.y() + 10, box.width(), box.bottom() - p.y() - 10);
        // Twice the caption width, since the name may wrap onto a second line.
        const QString text = painter.fontMetrics().elidedText(marker.name, Qt::ElideRight,
                                                               int(caption.width()) * 2);
        painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

void TileMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintLayers(painter, size());
}

void TileMapView::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->position();
    // m_dragFrom moves along with a drag, while m_pressAt stays for the long press.
    m_dragFrom = event->position();
    m_dragged = false;
    m_longPressed = false;
    if (event->button() == Qt::LeftButton)
        m_longPress->start();
}

void TileMapView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPointF delta = event->position() - m_dragFrom;
        // Small jitter stays a tap: a move of (3,3) sums to 6 and is ignored, (4,3) starts a drag.
        // After that each move counts, however small.
        if (m_dragged || delta.manhattanLength() > 6) {
            m_dragged = true;
            m_longPress->stop();
            // The centre moves against the pointer, so the map follows it: 128 pixels to the right
            // take the centre half a tile west.
            const QPointF tile = mercatorTilePosition(m_centre, m_zoom) - delta / kTileSize;
            m_centre = mercatorGeoPoint(tile, m_zoom);
            m_projectedValid = false;
            m_dragFrom = event->position();
            update();
        }
        return;
    }
    Q_EMIT linesHovered(linesAt(event->position()), toGeo(event->position()));
}

void TileMapView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress->stop();
    // A drag or a reported long press has used up the gesture; going on would add a tap to it.
    if (m_dragged || m_longPressed)
        return;
    const QPointF at = event->position();
    const QList<int> hits = linesAt(at);
    if (event->button() == Qt::RightButton) {
        if (!hits.isEmpty())
            Q_EMIT linesPointed(MapPointerEvent::SecondaryTap, hits, toGeo(at));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Markers are painted above the lines, so they win the tap; the secondary tap above looks at
    // lines only.
    if (const int marker = markerAt(at); marker >= 0) {
        Q_EMIT markerTapped(marker);
        return;
    }
    if (!hits.isEmpty()) {
        Q_EMIT linesPointed(MapPointerEvent::Tap, hits, toGeo(at));
        return;
    }
    Q_EMIT mapTapped(toGeo(at));
}

void TileMapView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The empty list lets listeners drop their hover state; the centre fills in for a pointer
    // position, as there is none.
    Q_EMIT linesHovered({}, m_centre);
}

void TileMapView::wheelEvent(QWheelEvent *event)
{
    const int step = event->angleDelta().y() > 0 ? 1 : -1;
    // setCentre() clamps the zoom and drops the projections. The centre stays fixed, not the point
    // under the pointer.
    setCentre(m_centre, m_zoom + step);
}

} // namespace kv
