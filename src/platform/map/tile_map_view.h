#pragma once

// A web map of square tiles in the usual z/x/y scheme (web Mercator), with a layer of lines
// and a layer of named markers over it, which reports what lies under the pointer: the lines
// near it (hover, tap, long press, secondary tap), a marker, or the map itself. Where a tile
// is not (yet) there the view draws a placeholder grid, and the lines and markers stand in
// place all the same. It knows nothing of what the lines and markers stand for.

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QSet>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;
class QTimer;

namespace kv {

// A position in degrees.
struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint &) const = default;
};

// Spherical Mercator: the position in tile units at a zoom level, and back.
QPointF mercatorTilePosition(const GeoPoint &point, int zoom);
GeoPoint mercatorGeoPoint(const QPointF &tilePosition, int zoom);

struct MapLine
{
    QList<GeoPoint> points;
    double strokeWidth = 3;
    double borderWidth = 0;
    QColor borderColour;
    QColor colour = Qt::blue;
    QList<QColor> gradient; // graded along the line when given
    QList<double> dashes; // segment lengths, empty for a solid line
    // What a hit reports of the line.
    QString title;
    QString subtitle;
};

struct MapMarker
{
    QString name;
    GeoPoint position;
};

enum class MapPointerEvent { Tap, LongPress, SecondaryTap };

class TileMapView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTileSize = 256;

    explicit TileMapView(QWidget *parent = nullptr);

    // "{z}", "{x}", "{y}" and, for servers with several names, "{s}" (a, b or c); empty draws
    // only the placeholder grid.
    void setTileUrlTemplate(const QString &urlTemplate);
    QString tileUrlTemplate() const { return m_urlTemplate; }

    void setCentre(const GeoPoint &centre, int zoom);
    GeoPoint centre() const { return m_centre; }
    int zoom() const { return m_zoom; }

    // The lines below, then the highlight lines over them.
    void setLines(QList<MapLine> lines);
    const QList<MapLine> &lines() const { return m_lines; }
    void setHighlightLines(QList<MapLine> lines);
    const QList<MapLine> &highlightLines() const { return m_highlight; }
    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker> &markers() const { return m_markers; }

    // Where a position stands on the widget, and which position a widget point shows.
    QPointF toScreen(const GeoPoint &point) const;
    GeoPoint toGeo(const QPointF &screen) const;
    // The lines within a few pixels of the widget point, by index; the marker there, or -1.
    QList<int> linesAt(const QPointF &screen, double tolerance = 8) const;
    int markerAt(const QPointF &screen) const;

    // Tiles drawn from the server, and tiles drawn as the placeholder, at the last paint.
    int tilesDrawn() const { return m_tilesDrawn; }
    int placeholdersDrawn() const { return m_placeholdersDrawn; }
    int tilesLoaded() const { return int(m_tiles.size()); }
    // How often the lines were handed over (each is a new drawing of the layer).
    int lineUpdates() const { return m_lineUpdates; }

    // Draws the layers onto a painter of the given size (the benchmark draws without a window).
    void paintLayers(class QPainter &painter, const QSize &size) const;

Q_SIGNALS:
    // The lines under the pointer while it moves over the map (empty when it left them).
    void linesHovered(const QList<int> &lines, const kv::GeoPoint &at);
    void linesPointed(kv::MapPointerEvent event, const QList<int> &lines, const kv::GeoPoint &at);
    void markerTapped(int marker);
    // A tap where no line or marker is.
    void mapTapped(const kv::GeoPoint &at);
    void tileArrived();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The lines' points on the widget, worked out once for the centre, zoom and size in force.
    const QList<QPolygonF> &projectedLines() const;
    void requestTile(int z, int x, int y);
    void drawLine(class QPainter &painter, const MapLine &line) const;
    void drawLine(class QPainter &painter, const MapLine &line, const QPolygonF &screen) const;

    QString m_urlTemplate;
    GeoPoint m_centre;
    int m_zoom = 14;
    QList<MapLine> m_lines;
    QList<MapLine> m_highlight;
    mutable QList<QPolygonF> m_projected;
    mutable bool m_projectedValid = false;
    QList<MapMarker> m_markers;
    QHash<QString, QPixmap> m_tiles;
    QSet<QString> m_asked;
    QNetworkAccessManager *m_network = nullptr;
    QTimer *m_longPress = nullptr;
    QPointF m_pressAt;
    QPointF m_dragFrom;
    bool m_dragged = false;
    bool m_longPressed = false;
    mutable int m_tilesDrawn = 0;
    mutable int m_placeholdersDrawn = 0;
    int m_lineUpdates = 0;
};

} // namespace kv
