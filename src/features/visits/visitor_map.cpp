/*
 * Loads the positions recorded for one day and draws them as a single route line on a tile map.
 * The constructor sets the shared tracking filter to today, and loadDay then reads every page,
 * sorts the points, centres the map and starts the periodic timer. Each tick runs fetchNewPoints,
 * which asks only for what follows the last point held and appends it to m_points. Both paths end
 * in showLine, which rebuilds the line from m_points and drops the old highlight. The map's
 * pointer signals drive the rest: hovering highlights, pointing at a line opens a sheet, and
 * tapping the map or a marker adds a marker or names it.
 */
#include "features/visits/visitor_map.h"

#include "api/server_settings.h"
#include "core/texts.h"
#include "features/shared_providers.h"
#include "features/start_hooks.h"
#include "features/visits/visit_lists.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/map_preview_card.h"
#include "widgets/messages.h"
#include "widgets/text_entry_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Six decimals in plain notation, so 35.159652260066004 becomes "35.159652".
QString coordinate(double value)
{
    return QString::number(value, 'f', 6);
}

QString atPointText(const GeoPoint &at)
{
    return u"at point: ("_s + coordinate(at.latitude) + u", "_s + coordinate(at.longitude) + u")"_s;
}

// Only a point with both values at zero counts as having no position. One with latitude 0 and
// longitude 47.8 is still drawn.
bool hasPosition(const Tracking &t)
{
    return t.latitudes != 0 || t.longitudes != 0;
}

// The last instant of today, as the tracking filter's day range ends.
DateTime endOfToday()
{
    return DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59, 999)));
}

} // namespace

GeoPoint trackingMapStartCentre()
{
    return {35.159652260066004, 47.82330910098325};
}

// Skipped points stay in the caller's list, so their dates and ids still count when fetchNewPoints
// looks for newer ones. When no point has a position the result has no points, and showLine then
// draws nothing.
MapLine trackingRouteLine(const QList<Tracking> &points)
{
    MapLine line;
    for (const Tracking &t : points) {
        if (hasPosition(t))
            line.points.append({t.latitudes, t.longitudes});
    }
    line.strokeWidth = 3;
    line.borderWidth = 4;
    line.borderColour = QColor(0, 0, 0, 90);
    line.gradient = {Qt::red, Qt::blue, Qt::green};
    line.colour = Qt::blue;
    line.dashes = {50, 20, 30, 20};
    line.title = Tr {u"route"_s, u"مسیر"_s, u"route"_s};
    line.subtitle = Tr {u"شوێن"_s, u"موقعيت"_s, u"Location"_s};
    return line;
}

// The transparent stroke is as wide as the route's stroke and border together, 3 + 4 = 7, so the
// route shows through and the green border of 15 surrounds it.
MapLine trackingHighlightLine(const MapLine &line)
{
    MapLine highlight;
    highlight.points = line.points;
    highlight.strokeWidth = line.strokeWidth + line.borderWidth;
    highlight.colour = Qt::transparent;
    highlight.borderWidth = 15;
    highlight.borderColour = QColor(0, 160, 0, 160);
    highlight.title = line.title;
    highlight.subtitle = line.subtitle;
    return highlight;
}

// An event that is neither a tap nor a long press reads as a secondary tap.
QString mapPointerText(MapPointerEvent event, const GeoPoint &at)
{
    const QString word = event == MapPointerEvent::Tap ? u"Tapped"_s
        : event == MapPointerEvent::LongPress        ? u"Long pressed"_s
                                                     : u"Secondary tapped"_s;
    return word + u" "_s + atPointText(at);
}

VisitorMapPage::VisitorMapPage(const PageContext &context, Customer person, QWidget *parent)
    : FeaturePage(context, u"VisitorMapPage"_s, Tr {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s},
                  parent)
    , m_person(std::move(person))
{
    m_map = new TileMapView;
    m_map->setTileUrlTemplate(mapTileSource().urlTemplate);
    m_map->setCentre(trackingMapStartCentre(), 14);
    connect(m_map, &TileMapView::linesHovered, this,
            [this](const QList<int> &lines, const GeoPoint &) { hoverLines(lines); });
    connect(m_map, &TileMapView::linesPointed, this, &VisitorMapPage::showLineSheet);
    connect(m_map, &TileMapView::markerTapped, this, &VisitorMapPage::showMarker);
    connect(m_map, &TileMapView::mapTapped, this, [this](const GeoPoint &at) { addMarkerAt(at); });
    setBody(m_map);

    // A period of zero or less falls back to 15, so the timer never gets a value that is not
    // positive.
    const qint64 period = serverSettings().visitorTrackingPeriod;
    m_timer = new VisitorMapState(int(period > 0 ? period : 15), this);
    connect(m_timer, &VisitorMapState::rebuildRequested, this, [this] { fetchNewPoints(); });
    // The map shows today; the tracking report reads the same filter.
    TrackingFilter &filter = scope().notifier(trackingFilterProvider)->value;
    // This must come before loadDay, which copies the filter. Only the date range is replaced, so
    // the person the caller put into the filter stays.
    filter.dateRange = DateRange::thisDay();
    loadDay();
}

VisitorMapPage::~VisitorMapPage()
{
    m_timer->dispose();
}

void VisitorMapPage::refresh()
{
    loadDay();
}

// Reads the whole day again and replaces m_points. A call made while another load runs returns at
// once, so a refresh during loading is dropped. The timer is started only after a load that
// succeeded.
QCoro::Task<void> VisitorMapPage::loadDay()
{
    if (m_loading)
        co_return;
    m_loading = true;
    // The page can be destroyed while a request is awaited, so self is tested after the await,
    // before any member is touched.
    QPointer<VisitorMapPage> self(this);
    QPointer<FilterHolder<TrackingFilter>> holder(scope().notifier(trackingFilterProvider));
    const std::optional<qint64> own = ownVisitorRef(currentUserAccess(scope()).role, currentUser());
    QList<Tracking> day;
    // The copy lives as long as the coroutine, so the pointer passed to loadTrackingPage stays
    // valid across the awaits. Changes made to the shared filter meanwhile do not reach the later
    // pages.
    TrackingFilter asked = holder->value;
    for (int page = 1;; ++page) {
        auto loading = loadTrackingPage(&asked, page, 100, own);
        const ApiResult<QList<Tracking>> result = co_await loading;
        if (!self)
            co_return;
        // m_loading has to be released here too, otherwise later refreshes and ticks would all
        // return at once. The points already held stay as they were.
        if (!apiResultHasNoError(result) || !result.data()) {
            m_loading = false;
            showError(result.errorText().value_or(QString()));
            co_return;
        }
        day.append(*result.data());
        // A page shorter than 100 is the last one. With 250 points the pages hold 100, 100 and 50;
        // with exactly 200 a third, empty page ends the loop.
        if (result.data()->size() < 100)
            break;
    }
    showError(QString());
    setBody(m_map);
    // The route joins the points in list order, and fetchNewPoints takes the last one as the
    // latest, so the list must run by date. The id settles equal dates.
    std::sort(day.begin(), day.end(), [](const Tracking &a, const Tracking &b) {
        return a.date < b.date || (a.date == b.date && a.id < b.id);
    });
    m_points = day;
    showLine();
    QList<GeoPoint> shown;
    for (const Tracking &t : m_points) {
        if (hasPosition(t))
            shown.append({t.latitudes, t.longitudes});
    }
    if (shown.isEmpty()) {
        m_map->setCentre(trackingMapStartCentre(), 14);
    } else {
        // The centre is the middle of the bounding box, not the average of the points: latitudes
        // 35.10, 35.11 and 35.20 give 35.15. The zoom stays 14 however far the route reaches.
        double minLat = shown.first().latitude, maxLat = minLat;
        double minLng = shown.first().longitude, maxLng = minLng;
        for (const GeoPoint &p : shown) {
            minLat = std::min(minLat, p.latitude);
            maxLat = std::max(maxLat, p.latitude);
            minLng = std::min(minLng, p.longitude);
            maxLng = std::max(maxLng, p.longitude);
        }
        m_map->setCentre({(minLat + maxLat) / 2, (minLng + maxLng) / 2}, 14);
    }
    m_loading = false;
    m_timer->start();
    Q_EMIT pointsLoaded();
}

// Adds newer points without moving the map, so the user's view stays where it is. A failed request
// is passed over silently; m_points is unchanged, so the next tick asks from the same moment
// again.
QCoro::Task<void> VisitorMapPage::fetchNewPoints()
{
    if (m_loading)
        co_return;
    QPointer<VisitorMapPage> self(this);
    TrackingFilter asked = scope().notifier(trackingFilterProvider)->value;
    // The points after the last one shown, to the end of today.
    if (!m_points.isEmpty())
        asked.dateRange.from = m_points.last().date.addUSecs(1000);
    // Set anew on each tick, so a page left open past midnight goes on asking up to the end of the
    // current day.
    asked.dateRange.to = endOfToday();
    const std::optional<qint64> own = ownVisitorRef(currentUserAccess(scope()).role, currentUser());
    auto loading = loadTrackingPage(&asked, 1, 100, own);
    const ApiResult<QList<Tracking>> result = co_await loading;
    if (!self || !apiResultHasNoError(result) || !result.data())
        co_return;
    QList<Tracking> arrived;
    for (const Tracking &t : *result.data()) {
        // The ids are compared because a point may already be in the list, for instance when a
        // refresh finished while this request was awaited.
        const bool known = std::any_of(m_points.cbegin(), m_points.cend(),
                                       [&t](const Tracking &p) { return p.id == t.id; });
        if (!known)
            arrived.append(t);
    }
    if (arrived.isEmpty())
        co_return;
    std::sort(arrived.begin(), arrived.end(),
              [](const Tracking &a, const Tracking &b) { return a.date < b.date; });
    m_points.append(arrived);
    showLine();
    Q_EMIT pointsLoaded();
}

void VisitorMapPage::showLine()
{
    const MapLine line = trackingRouteLine(m_points);
    m_map->setLines(line.points.isEmpty() ? QList<MapLine>() : QList<MapLine> {line});
    m_previousHits.clear();
    m_map->setHighlightLines({});
}

void VisitorMapPage::hoverLines(const QList<int> &lines)
{
    if (lines.isEmpty()) {
        if (!m_previousHits.isEmpty()) {
            m_previousHits.clear();
            m_map->setHighlightLines({});
        }
        return;
    }
    // Moving along the same line reports the same indexes again and again. Returning here keeps
    // the highlight from being rebuilt each time and keeps m_hoverRebuilds a count of real
    // changes.
    if (lines == m_previousHits)
        return;
    m_previousHits = lines;
    QList<MapLine> highlight;
    for (int i : lines) {
        if (i >= 0 && i < m_map->lines().size())
            highlight.append(trackingHighlightLine(m_map->lines().at(i)));
    }
    ++m_hoverRebuilds;
    m_map->setHighlightLines(highlight);
}

// Lists the lines under the pointer in the order given, leaving out indexes the map no longer has.
void VisitorMapPage::showLineSheet(MapPointerEvent event, const QList<int> &lines,
                                   const GeoPoint &at)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(u"routeSheet"_s);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(Tr {u"route"_s, u"مسیر"_s, u"route"_s}, sheet);
    title->setObjectName(u"routeSheetTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(16);
    title->setFont(bold);
    layout->addWidget(title);
    auto *where = new QLabel(mapPointerText(event, at), sheet);
    where->setObjectName(u"routeSheetPoint"_s);
    where->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(where);
    layout->addSpacing(8);
    auto *list = new QListWidget(sheet);
    list->setObjectName(u"routeSheetLines"_s);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const int i = lines.at(k);
        if (i < 0 || i >= m_map->lines().size())
            continue;
        const MapLine &line = m_map->lines().at(i);
        auto *item = new QListWidgetItem(line.title + u" — "_s + line.subtitle, list);
        // The first entry is tested first, so a single line gets only the first icon. Entries
        // between the first and the last get none.
        if (k == 0)
            item->setIcon(materialIcon(0xe25a)); // to the top
        else if (k == lines.size() - 1)
            item->setIcon(materialIcon(0xe258)); // to the bottom
    }
    list->setMaximumHeight(120);
    layout->addWidget(list);
    layout->addSpacing(8);
    auto *close = new QPushButton(Tr {u"close"_s, u"بستن"_s, u"close"_s}, sheet);
    close->setObjectName(u"routeSheetClose"_s);
    connect(close, &QPushButton::clicked, sheet, [sheet] { DialogRoute::closeWith(sheet, false); });
    layout->addWidget(close);
    // The QPointer becomes null by itself when the sheet is deleted, so lineSheet() never returns
    // a dangling pointer.
    m_sheet = sheet;
    openDialogRoute(this, sheet);
}

void VisitorMapPage::showMarker(int marker)
{
    if (marker < 0 || marker >= m_markers.size())
        return;
    const MapMarker &m = m_markers.at(marker);
    Messenger::of(this)->showSnackBar(QIcon(), m.name + u"    "_s + atPointText(m.position), 1000,
                                      false, Messenger::Placement::ReplaceCurrent);
}

// The point is taken by value because the coroutine uses it after the dialog closes, when a
// reference from the signal could be gone.
QCoro::Task<void> VisitorMapPage::addMarkerAt(GeoPoint at)
{
    QPointer<VisitorMapPage> self(this);
    const QString title = Tr {u"ناو"_s, u"نام"_s, u"Name"_s}.str() + u" "_s
        + Tr {u"شوێن"_s, u"موقعيت"_s, u"Location"_s}.str();
    const std::optional<QString> name = co_await showTextInputDialog(
        this, title, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}.str());
    // Only a missing value stops here; an empty name would still make a marker.
    if (!self || !name)
        co_return;
    // m_markers and the map's list keep the same order, since showMarker uses the map's index to
    // look into m_markers. Reloading the day leaves the markers alone.
    m_markers.append({*name, at});
    m_map->setMarkers(m_markers);
}

} // namespace kv
