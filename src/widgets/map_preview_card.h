#pragma once

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QWidget>

class QNetworkAccessManager;
class QToolButton;

namespace kv {

class AppSettings;

// Where map tiles come from: an address with {z}, {x} and {y} (a setting), and the folder of
// the tiles kept on disk, kept under a size.
struct MapTileSource
{
    QString urlTemplate;
    QString cacheDir;
    qint64 cacheLimitBytes = 64 * 1024 * 1024;
    // A tile that could not be had is asked for again after this long.
    int retryAfterMs = 30000;
};
// The process-wide source.
MapTileSource &mapTileSource();
// Reads the address from the setting "mapTileUrl" (the public tile server by default).
void loadMapTileSource(const AppSettings &settings);

// Removes the least recently written tiles of a cache folder until it holds at most `limit`
// bytes; returns how many were removed.
int pruneTileCache(const QString &dir, qint64 limit);

// Spherical Mercator ("EPSG:3857"): the position in tile units at a zoom level.
QPointF tilePosition(const QGeoCoordinate &location, int zoom);

// The caption of the pin: at most two lines, shrunk from `size` down to `minSize` before it is
// cut with an ellipsis. Returns the font size and the text to draw.
QPair<int, QString> fitCaption(const QString &caption, const QFont &font, int width, int size = 14,
                               int minSize = 10);

// One position on a small map with a pin, a caption and a round close button.
class MapPreviewCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinZoom = 5;
    static constexpr int kMaxZoom = 18;

    MapPreviewCard(const QGeoCoordinate &location, const QString &caption,
                   QWidget *parent = nullptr);

    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    void zoomIn() { setZoom(m_zoom + 1); }
    void zoomOut() { setZoom(m_zoom - 1); }
    QGeoCoordinate location() const { return m_location; }
    QToolButton *closeButton() const { return m_close; }
    // True while no tile of the view could be had: the plain placeholder is drawn.
    bool showsPlaceholder() const;
    int tilesFromDisk() const { return m_fromDisk; }
    // The tile requests sent so far.
    int tileRequests() const { return m_requests; }
    QString placeholderText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString tileKey(int z, int x, int y) const;
    const QPixmap *tile(int z, int x, int y);
    void fetch(int z, int x, int y);

    QGeoCoordinate m_location;
    QString m_caption;
    int m_zoom = 15;
    QPointF m_panPixels; // the view's offset from the location, in pixels
    QPoint m_dragStart;
    QHash<QString, QPixmap> m_tiles;
    QHash<QString, QElapsedTimer> m_failed; // since when each tile has failed
    QSet<QString> m_pending;
    int m_fromDisk = 0;
    int m_requests = 0;
    QToolButton *m_close;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace kv
