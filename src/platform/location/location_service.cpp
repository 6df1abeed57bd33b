/*
 * Turns Qt Positioning sources into one awaited reading or a filtered stream. makeSource() builds
 * a new source for each request, either the platform's default or a replayed NMEA log, and gives
 * null when none can be made. currentPosition() waits for the source's first valid fix or error
 * and records what it shows about the permission; requestPermission() is built on top of it.
 * positionStream() hands its source to a PositionSubscription, which starts it from the event
 * loop. Both ways use the same helpers to convert positions and errors, and failures travel as
 * PositionError values.
 */
#include "platform/location/location_service.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// What a source reports for one fix, kept until the awaiting call reads it.
class FixWaiter : public QObject
{
    Q_OBJECT

public:
    PositionReading reading;
    bool finished = false;

    void finish(PositionReading r)
    {
        // The first result wins: a fix or error that comes later must not replace the reading the
        // awaiting call is about to take.
        if (finished)
            return;
        // Set before done() is emitted, so that currentPosition() can tell a result that came
        // before it began to wait.
        finished = true;
        reading = std::move(r);
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();
};

PositionError errorOf(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return PositionError::accessDenied;
    case QGeoPositionInfoSource::ClosedError:
        return PositionError::closed;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return PositionError::timeout;
    case QGeoPositionInfoSource::NoError:
        return PositionError::none;
    case QGeoPositionInfoSource::UnknownSourceError:
        break;
    }
    return PositionError::unknown;
}

GeoPosition positionOf(const QGeoPositionInfo &info)
{
    GeoPosition p;
    p.latitude = info.coordinate().latitude();
    p.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        p.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    p.timestamp = info.timestamp();
    return p;
}

PositionReading failure(PositionError error)
{
    PositionReading r;
    r.error = error;
    r.errorText = LocationService::errorText(error);
    return r;
}

} // namespace

PositionSubscription::PositionSubscription(QGeoPositionInfoSource *source, double distanceFilter,
                                           QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_distanceFilter(distanceFilter)
{
    // The failure is put off because the caller can connect to failed() only after it has the
    // object. Until the timer fires isActive() stays true, and a cancel() in between suppresses
    // the signal.
    if (!m_source) {
        QTimer::singleShot(0, this, [this] { fail(PositionError::serviceDisabled, {}); });
        return;
    }
    // makeSource() was given no parent for this source, so ownership is taken here.
    m_source->setParent(this);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &PositionSubscription::take);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                // A pause of regular updates is not the end: they resume by themselves.
                if (error == QGeoPositionInfoSource::NoError
                    || error == QGeoPositionInfoSource::UpdateTimeoutError)
                    return;
                fail(errorOf(error), {});
            });
    // An interval of 0 leaves the pace of the updates to the source.
    m_source->setUpdateInterval(0);
    // A source may report at once: the caller connects to this object first.
    QTimer::singleShot(0, this, [this] {
        // cancel() may have been called before this timer fires; without the check a cancelled
        // stream would start its source after all.
        if (m_active)
            m_source->startUpdates();
    });
}

PositionSubscription::~PositionSubscription() = default;

// Clearing the flag makes take() and fail() ignore whatever the source still delivers. The source
// is only stopped, not deleted, and a repeated call does no harm.
void PositionSubscription::cancel()
{
    m_active = false;
    if (m_source)
        m_source->stopUpdates();
}

void PositionSubscription::take(const QGeoPositionInfo &info)
{
    if (!m_active || !info.isValid())
        return;
    const GeoPosition position = positionOf(info);
    // The distance is measured from the last reported position, not the last received one, so slow
    // movement adds up. With a filter of 10, a position 6 m away is dropped and the next, 12 m
    // from the same reference, is reported. With 0 nothing is below the limit, and every valid
    // position passes.
    if (m_last
        && LocationService::distanceBetween(m_last->latitude, m_last->longitude, position.latitude,
                                            position.longitude)
            < m_distanceFilter)
        return;
    m_last = position;
    Q_EMIT positionChanged(position);
}

void PositionSubscription::fail(PositionError error, const QString &text)
{
    if (!m_active)
        return;
    // Cancelling first means that a slot of failed() already sees isActive() as false and that a
    // second error is not reported.
    cancel();
    Q_EMIT failed(error, text.isEmpty() ? LocationService::errorText(error) : text);
}

LocationService::LocationService(QObject *parent)
    : LocationService(Options(), parent)
{
}

LocationService::LocationService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    qRegisterMetaType<GeoPosition>();
}

LocationService::~LocationService() = default;

// Returns null when the NMEA file can't be opened or the platform has no source. With a null
// parent the caller must take ownership of the result.
QGeoPositionInfoSource *LocationService::makeSource(LocationAccuracy accuracy,
                                                    QObject *parent) const
{
    QGeoPositionInfoSource *source = nullptr;
    if (m_options.source == SourceKind::NmeaSimulation) {
        auto *file = new QFile(m_options.nmeaPath);
        if (!file->open(QIODevice::ReadOnly)) {
            // The file has no parent yet, so nothing else would delete it.
            delete file;
            return nullptr;
        }
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        // A child: the source's own destructor still finds its device.
        file->setParent(nmea);
        nmea->setDevice(file);
        source = nmea;
    } else {
        source = QGeoPositionInfoSource::createDefaultSource(parent);
        if (!source)
            return nullptr;
    }
    // Only high and best allow satellite positioning; low and medium keep to the other methods.
    source->setPreferredPositioningMethods(
        accuracy == LocationAccuracy::high || accuracy == LocationAccuracy::best
            ? QGeoPositionInfoSource::AllPositioningMethods
            : QGeoPositionInfoSource::NonSatellitePositioningMethods);
    return source;
}

bool LocationService::isServiceEnabled() const
{
    if (m_options.source == SourceKind::NmeaSimulation) {
        const QFileInfo file(m_options.nmeaPath);
        return file.exists() && file.isReadable();
    }
    // There is no parent, so the pointer deletes this trial source on return. Being able to create
    // one says nothing about the permission.
    const std::unique_ptr<QGeoPositionInfoSource> source(
        QGeoPositionInfoSource::createDefaultSource(nullptr));
    return source != nullptr;
}

LocationPermission LocationService::checkPermission() const
{
    return m_permission;
}

// Tries for one fix and reads the permission from the outcome. A fix gives whileInUse through
// learnFrom(), a refusal is raised from denied to deniedForever, and a timeout or other error
// leaves the earlier state.
QCoro::Task<LocationPermission> LocationService::requestPermission()
{
    // The service may be destroyed while the coroutine is suspended; this pointer then turns null,
    // and the members must not be touched.
    const QPointer<LocationService> self(this);
    if (!isServiceEnabled())
        co_return m_permission;
    LocationSettings probe;
    // Bounds the request: a source that stays silent ends it with a timeout after 10 seconds.
    probe.timeLimit = std::chrono::seconds(10);
    QCoro::Task<PositionReading> task = currentPosition(probe);
    const PositionReading reading = co_await task;
    if (!self)
        co_return LocationPermission::unableToDetermine;
    // No prompt can be shown again: a refusal now is the user's standing choice.
    if (reading.error == PositionError::accessDenied)
        self->m_permission = LocationPermission::deniedForever;
    co_return self->m_permission;
}

// Only a fix or a refusal says something about the permission; other errors leave it alone. A fix
// also lifts an earlier denial, while always is not lowered to whileInUse.
void LocationService::learnFrom(const PositionReading &reading)
{
    if (reading.position && m_permission != LocationPermission::always)
        m_permission = LocationPermission::whileInUse;
    else if (reading.error == PositionError::accessDenied)
        m_permission = LocationPermission::denied;
}

QCoro::Task<PositionReading> LocationService::currentPosition(LocationSettings settings)
{
    const QPointer<LocationService> self(this);
    const auto waiter = std::make_unique<FixWaiter>();
    // The waiter is the source's parent, so both go when the coroutine ends, whichever way it
    // returns.
    QGeoPositionInfoSource *source = makeSource(settings.accuracy, waiter.get());
    if (!source)
        co_return failure(PositionError::serviceDisabled);
    FixWaiter *w = waiter.get();
    connect(source, &QGeoPositionInfoSource::positionUpdated, w,
            [w](const QGeoPositionInfo &info) {
                // An invalid update doesn't end the wait; a valid fix or an error still can.
                if (!info.isValid())
                    return;
                PositionReading r;
                r.position = positionOf(info);
                w->finish(r);
            });
    connect(source, &QGeoPositionInfoSource::errorOccurred, w,
            [w](QGeoPositionInfoSource::Error error) {
                if (error != QGeoPositionInfoSource::NoError)
                    w->finish(failure(errorOf(error)));
            });
    // The connections must exist by now, because a source may answer within this call. A limit of
    // 1500 ms is passed as 1500, no limit as 0.
    source->requestUpdate(settings.timeLimit ? int(settings.timeLimit->count()) : 0);
    // If the answer has already come, done() has been emitted and won't come again, so waiting for
    // it would never end.
    if (!w->finished) {
        auto done = qCoro(w, &FixWaiter::done);
        co_await done;
    }
    const PositionReading reading = w->reading;
    // Without the service there is nothing left to update, but the caller still gets its reading.
    if (self)
        self->learnFrom(reading);
    co_return reading;
}

// A null source is passed on as well; the subscription reports it as serviceDisabled. The
// settings' timeLimit plays no part in a stream.
PositionSubscription *LocationService::positionStream(LocationSettings settings, QObject *parent)
{
    QGeoPositionInfoSource *source = makeSource(settings.accuracy, nullptr);
    return new PositionSubscription(source, settings.distanceFilter, parent);
}

double LocationService::distanceBetween(double latitude1, double longitude1, double latitude2,
                                        double longitude2)
{
    // Qt gives 0 when either coordinate is invalid, such as a latitude of 91.
    return QGeoCoordinate(latitude1, longitude1).distanceTo(QGeoCoordinate(latitude2, longitude2));
}

QString LocationService::errorText(PositionError error)
{
    switch (error) {
    case PositionError::none:
        return {};
    case PositionError::serviceDisabled:
        return u"the location service is not available"_s;
    case PositionError::accessDenied:
        return u"access to the location service was refused"_s;
    case PositionError::timeout:
        return u"no position came in time"_s;
    case PositionError::closed:
        return u"the location service was closed"_s;
    case PositionError::unknown:
        break;
    }
    return u"the location service failed"_s;
}

} // namespace kv

#include "location_service.moc"
