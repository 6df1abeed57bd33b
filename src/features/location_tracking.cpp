/*
 * Follows the signed-in visitor's position and sends it to the server as tracking points. A start
 * ends the earlier stream, takes one checked position, reports it or the refusal, and then opens a
 * stream whose fixes are sent with the distance from the fix before. The location service, run
 * counter, subscription, settings and last position are function-local statics shared by the whole
 * process. Starting and stopping both advance the counter, which is how a start still waiting for
 * its first fix learns that it is out of date. ensureGpsForTracking is a separate check that
 * explains in dialogs what is missing.
 */
#include "features/location_tracking.h"

#include "api/server_settings.h"
#include "models/user.h"
#include "platform/log/logger.h"
#include "widgets/choice_dialog.h"
#include "widgets/messages.h"

#include <QCoreApplication>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Returns a reference to the pointer so that setDeviceLocation can write through it; null means
// the platform's own service.
LocationService *&chosenLocation()
{
    static LocationService *service = nullptr;
    return service;
}

// Counts starts and stops: a start whose first fix arrives after a newer start or a stop
// opens no stream.
quint64 &trackingRun()
{
    static quint64 run = 0;
    return run;
}

// Does nothing when no stream runs. The object is deleted later, not at once, because this can be
// called from the stream's own failed signal.
void endSubscription()
{
    QPointer<PositionSubscription> &slot = trackingSubscription();
    if (PositionSubscription *running = slot.data()) {
        running->cancel();
        running->deleteLater();
    }
    slot = nullptr;
}

// Repository and point are taken by value, since the save outlives the call that started it.
QCoro::Task<void> savePoint(TrackingRepository repository, Tracking point)
{
    // The point is not sent again: what the server refused is only logged.
    QCoro::Task<ApiResult<Tracking>> task = repository.saveTrackingPoint(std::move(point));
    const ApiResult<Tracking> saved = co_await task;
    if (!apiResultHasNoError(saved))
        logError(u"A tracking point was not saved: "_s + saved.errorText().value_or(QString()));
}

// Started without waiting: several saves may be in flight at once.
void sendPoint(const TrackingRepository &repository, Tracking point)
{
    [[maybe_unused]] QCoro::Task<void> run = savePoint(repository, std::move(point));
}

// Gives false whatever the user answers, so ensureGpsForTracking can return its result directly as
// "not ready".
QCoro::Task<bool> explainRefusal(QWidget *context, const QString &title, const QString &message)
{
    YesNoDialogOptions options;
    options.yesText = u"OK"_s;
    QCoro::Task<std::optional<int>> dialog = showYesNoDialog(context, title, message, options);
    co_await dialog;
    co_return false;
}

} // namespace

LocationService &deviceLocation()
{
    if (LocationService *chosen = chosenLocation())
        return *chosen;
    static LocationService platformDefault;
    return platformDefault;
}

// The service is not owned: whoever sets it must keep it alive until another, or null, is set. A
// stream already open stays with the service that opened it.
void setDeviceLocation(LocationService *service)
{
    chosenLocation() = service;
}

// The distance of 50 holds only until the first start, which overwrites all three settings with
// the server's distance.
LocationSettings &trackingLocationSettings()
{
    static LocationSettings settings {.accuracy = LocationAccuracy::high,
                                      .distanceFilter = 50,
                                      .timeLimit = std::nullopt};
    return settings;
}

// The guarded pointer turns null by itself if the stream is destroyed elsewhere.
QPointer<PositionSubscription> &trackingSubscription()
{
    static QPointer<PositionSubscription> subscription;
    return subscription;
}

// Empty until a fix is recorded and again after a stop. A new start does not clear it.
std::optional<GeoPosition> &lastTrackedPosition()
{
    static std::optional<GeoPosition> position;
    return position;
}

QString locationServicesDisabledText()
{
    return u"Location services are disabled."_s;
}

QString locationPermissionsDeniedText()
{
    return u"Location permissions are denied"_s;
}

QString locationPermissionsPermanentlyDeniedText()
{
    return u"Location permissions are permanently denied, we cannot request permissions."_s;
}

QString trackCanceledText(const QString &error)
{
    return u"track canceled: "_s + error;
}

// typeRef is either a SubscriptionPositionEnum value or the code of a refusal. The date is the
// moment of this call, not a time taken from the fix.
Tracking initTrackingPoint(qint64 typeRef, qint64 visitorRef, double latitude, double longitude,
                           double distance)
{
    Tracking point;
    point.id = 0;
    point.date = DateTime::currentDateTime();
    point.typeRef = typeRef;
    // The fraction is cut off, not rounded: 74.9 is stored as 74.
    point.distance = qint64(std::trunc(distance));
    point.visitorRef = visitorRef;
    point.visitorName = QString();
    point.latitudes = latitude;
    point.longitudes = longitude;
    point.description = QString();
    point.syncFlag = SyncFlag::NON;
    return point;
}

// Great-circle distance by the haversine formula, from degrees to metres. One degree of latitude
// along a meridian gives about 111,319.
double haversineDistance(double latitude1, double longitude1, double latitude2,
                         double longitude2)
{
    constexpr double radius = 6378137.0;
    constexpr double toRadians = std::numbers::pi / 180.0;
    const double phi1 = latitude1 * toRadians;
    const double phi2 = latitude2 * toRadians;
    const double dPhi = (latitude2 - latitude1) * toRadians;
    const double dLambda = (longitude2 - longitude1) * toRadians;
    // The cosines shrink the longitude part away from the equator: at latitude 60 one degree of
    // longitude counts about half of what it does at latitude 0.
    const double a = std::pow(std::sin(dPhi / 2), 2)
        + std::pow(std::sin(dLambda / 2), 2) * std::cos(phi1) * std::cos(phi2);
    // Rounding can lift a just above 1 for antipodal points.
    return 2 * radius * std::asin(std::sqrt(std::min(1.0, a)));
}

// One fix with its own settings, finer than the stream's and limited to 30 seconds, so a start
// cannot wait for it without end.
QCoro::Task<PositionReading> readCurrentPosition()
{
    QCoro::Task<PositionReading> fix = deviceLocation().currentPosition(
        {.accuracy = LocationAccuracy::best,
         .distanceFilter = 0,
         .timeLimit = std::chrono::seconds(30)});
    co_return co_await fix;
}

QCoro::Task<LocationPermission> requestLocationPermission()
{
    QCoro::Task<LocationPermission> request = deviceLocation().requestPermission();
    co_return co_await request;
}

// Ends in one of three ways: a refusal, already shown in the snack bar; a position; or neither,
// with the error text of the reading. Callers must tell the last from a refusal.
QCoro::Task<CheckedPosition> getCheckedPosition()
{
    // The codes 3, 4 and 5 passed here become the type of the point that startLocationTracking
    // sends, so changing one changes what the server receives.
    const auto refuse = [](int code, const QString &message) {
        showLongSnackBar(message);
        CheckedPosition refused;
        refused.refusal = PositionRefusal {code, message};
        return refused;
    };
    LocationService &location = deviceLocation();
    if (!location.isServiceEnabled())
        co_return refuse(3, locationServicesDisabledText());
    LocationPermission permission = location.checkPermission();
    // Only a plain denial is asked about again. The answer can itself be deniedForever, which the
    // next test catches.
    if (permission == LocationPermission::denied) {
        QCoro::Task<LocationPermission> request = requestLocationPermission();
        permission = co_await request;
        if (permission == LocationPermission::denied)
            co_return refuse(4, locationPermissionsDeniedText());
    }
    if (permission == LocationPermission::deniedForever)
        co_return refuse(5, locationPermissionsPermanentlyDeniedText());
    QCoro::Task<PositionReading> fix = readCurrentPosition();
    const PositionReading reading = co_await fix;
    CheckedPosition checked;
    checked.position = reading.position;
    checked.error = reading.errorText;
    co_return checked;
}

QCoro::Task<void> startLocationTracking(TrackingRepository repository)
{
    // The number is taken before the first wait. If a stop comes while run 1 awaits its fix, the
    // counter becomes 2, and run 1 returns without sending a point or opening a stream.
    const quint64 run = ++trackingRun();
    endSubscription();
    trackingLocationSettings() = {.accuracy = LocationAccuracy::high,
                                  .distanceFilter = double(serverSettings().visitorTrackingInterval),
                                  .timeLimit = std::nullopt};

    QCoro::Task<CheckedPosition> first = getCheckedPosition();
    const CheckedPosition checked = co_await first;
    if (run != trackingRun())
        co_return; // signed out, or started again, meanwhile

    // Read after the wait, so the point carries the user signed in now.
    const qint64 visitor = currentUser().customerId;
    if (checked.refusal) {
        // The refusal itself is reported as a point, with its code as the type and 0 for both
        // coordinates. The stream is still opened afterwards.
        sendPoint(repository, initTrackingPoint(checked.refusal->code, visitor, 0, 0));
    } else if (checked.position && checked.position->latitude > 0) {
        sendPoint(repository,
                  initTrackingPoint(qint64(SubscriptionPositionEnum::start), visitor,
                                    checked.position->latitude, checked.position->longitude));
        lastTrackedPosition() = checked.position;
    } else if (!checked.position) {
        // Neither a fix nor a refusal (the time limit passed, the source failed): no point
        // tells of it; the stream may still bring positions.
        logWarning(u"The first position of tracking failed: "_s + checked.error);
    }

    PositionSubscription *stream = deviceLocation().positionStream(
        trackingLocationSettings(), QCoreApplication::instance());
    const QPointer<PositionSubscription> held(stream);
    // The stream is also the context of both connections, so they end with it. The repository is
    // captured by value because this coroutine has finished by the time fixes arrive.
    QObject::connect(stream, &PositionSubscription::positionChanged, stream,
                     [repository](const GeoPosition &fix) {
                         // Without a start there is nothing to measure from: this fix starts
                         // the chain.
                         const std::optional<GeoPosition> previous = lastTrackedPosition();
                         const double distance = previous
                             ? haversineDistance(previous->latitude, previous->longitude,
                                                 fix.latitude, fix.longitude)
                             : 0.0;
                         // Moved on before the save is known to succeed, so a point that fails to
                         // save does not lengthen the next distance. A fix 62.7 metres from the
                         // last is sent as 62.
                         lastTrackedPosition() = fix;
                         sendPoint(repository,
                                   initTrackingPoint(qint64(SubscriptionPositionEnum::move),
                                                     currentUser().customerId, fix.latitude,
                                                     fix.longitude, distance));
                     });
    QObject::connect(stream, &PositionSubscription::failed, stream,
                     [held](PositionError, const QString &text) {
                         showLongSnackBar(trackCanceledText(text));
                         // Only the stream in the shared slot may clear it. A late failure of an
                         // older stream cancels just that stream and leaves the newer one running.
                         if (trackingSubscription() == held)
                             endSubscription();
                         else if (held) {
                             held->cancel();
                             held->deleteLater();
                         }
                     });
    trackingSubscription() = stream;
}

// Clearing the last position keeps the next session from measuring its first distance from where
// this one ended.
void stopLocationTracking()
{
    ++trackingRun();
    endSubscription();
    lastTrackedPosition().reset();
}

// True means the service is on and permission is not denied; no position is read and no tracking
// started. A permission that cannot be determined passes as well.
QCoro::Task<bool> ensureGpsForTracking(QWidget *context)
{
    // The dialogs show over the application window when the caller names none.
    const QPointer<QWidget> over(context ? context
                                         : (Messenger::app() ? Messenger::app()->window()
                                                             : nullptr));
    bool serviceOn = false;
    LocationPermission permission = LocationPermission::unableToDetermine;
    bool failed = false;
    // Problems are only noted in the flags here; the one dialog that fits is chosen below, with a
    // failed check first, since the other flags mean nothing then.
    try {
        LocationService &location = deviceLocation();
        serviceOn = location.isServiceEnabled();
        if (serviceOn) {
            permission = location.checkPermission();
            if (permission == LocationPermission::denied) {
                QCoro::Task<LocationPermission> request = requestLocationPermission();
                permission = co_await request;
            }
        }
    } catch (const std::exception &e) {
        logError(u"Checking the location service failed: "_s + QString::fromUtf8(e.what()));
        failed = true;
    } catch (...) {
        failed = true;
    }
    // The dialogs are awaited outside the try: a co_await inside a handler is not allowed.
    if (failed) {
        QCoro::Task<bool> shown = explainRefusal(
            over, u"GPS Error"_s,
            u"Error checking GPS status. Please ensure GPS is enabled and try again."_s);
        co_return co_await shown;
    }
    // Comes before the permission tests, because with the service off the permission was not read.
    if (!serviceOn) {
        QCoro::Task<bool> shown = explainRefusal(
            over, u"GPS Required"_s,
            u"Visitor tracking is enabled. Please turn on GPS to continue."_s);
        co_return co_await shown;
    }
    if (permission == LocationPermission::denied) {
        QCoro::Task<bool> shown = explainRefusal(
            over, u"Location Permission Required"_s,
            u"Visitor tracking is enabled. Please allow location permission to continue."_s);
        co_return co_await shown;
    }
    if (permission == LocationPermission::deniedForever) {
        QCoro::Task<bool> shown
            = explainRefusal(over, u"Location Permission Required"_s,
                             u"Location permissions are permanently denied. Please enable "
                             u"location permissions in settings to continue."_s);
        co_return co_await shown;
    }
    co_return true;
}

} // namespace kv
