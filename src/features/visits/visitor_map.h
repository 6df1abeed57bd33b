#pragma once

// The tracking map ("trackmap"): the day of the person the tracking filter names, as one
// route line through the day's points in their order, extended every tracking period by the
// points that came since. The user points at the line, taps it for what lies there, and adds
// markers of his own, which stay on screen only.

#include "features/feature_page.h"
#include "models/customer.h"
#include "models/visit.h"
#include "platform/map/tile_map_view.h"

#include <QPointer>

namespace kv {

class VisitorMapState;

// Where the map starts without a point, at zoom 14.
GeoPoint trackingMapStartCentre();
// The route line of the points (in the order given, those without a position left out).
MapLine trackingRouteLine(const QList<Tracking> &points);
// The highlight drawn over a line under the pointer.
MapLine trackingHighlightLine(const MapLine &line);
// "Tapped at point: (35.159652, 47.823309)"
QString mapPointerText(MapPointerEvent event, const GeoPoint &at);

class VisitorMapPage : public FeaturePage
{
    Q_OBJECT

public:
    VisitorMapPage(const PageContext &context, Customer person, QWidget *parent = nullptr);
    ~VisitorMapPage() override;

    TileMapView *map() const { return m_map; }
    const QList<Tracking> &points() const { return m_points; }
    VisitorMapState *timerState() const { return m_timer; }
    // How often the page drew a new highlight (a hover over other lines).
    int hoverRebuilds() const { return m_hoverRebuilds; }
    // The sheet of a tap on the line while it is open.
    QWidget *lineSheet() const { return m_sheet; }

    // The day's points anew.
    void refresh() override;
    // One tick of the period: the points that came since the last one.
    QCoro::Task<void> fetchNewPoints();
    // What the pointer does (the map's signals; the tests call them too).
    void hoverLines(const QList<int> &lines);
    QCoro::Task<void> addMarkerAt(GeoPoint at);
    void showLineSheet(MapPointerEvent event, const QList<int> &lines, const GeoPoint &at);
    void showMarker(int marker);

Q_SIGNALS:
    void pointsLoaded();

private:
    QCoro::Task<void> loadDay();
    void showLine();

    Customer m_person;
    TileMapView *m_map = nullptr;
    VisitorMapState *m_timer = nullptr;
    QList<Tracking> m_points;
    QList<int> m_previousHits;
    QList<MapMarker> m_markers;
    QPointer<QWidget> m_sheet;
    int m_hoverRebuilds = 0;
    bool m_loading = false;
};

} // namespace kv
