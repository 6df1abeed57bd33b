#pragma once

// Where visitors and distributors are while the application runs. After a sign-in one fix
// marks the start of the run (or the device's refusal: service off, permission refused), and
// the position stream then reports each move of at least visitorTrackingInterval metres; each
// becomes a Tracking point sent to the server, or kept locally without one. The same checks
// guard the sign-in of a visitor (ensureGpsForTracking) and fill position fields of forms
// (getCheckedPosition).
//
// One stream runs at a time: a new start ends the running one, and signing out ends tracking.

#include "api/field_repositories.h"
#include "models/visit.h"
#include "platform/location/location_service.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class QWidget;

namespace kv {

// Why there is no position: the code is the point kind made of it (3 disabled, 4 denied,
// 5 permissions), the message the English text shown.
struct PositionRefusal
{
    int code = 0;
    QString message;
    bool operator==(const PositionRefusal &) const = default;
};

// What getCheckedPosition yields: a fix, a refusal, or (neither) a fix that failed otherwise,
// with its error text.
struct CheckedPosition
{
    std::optional<GeoPosition> position;
    std::optional<PositionRefusal> refusal;
    QString error;
};

// The device's location service for the run: the platform's default source until start-up or
// a test sets another (not owned; null returns to the default).
LocationService &deviceLocation();
void setDeviceLocation(LocationService *service);

// The process-wide values of tracking, shared by every start.
LocationSettings &trackingLocationSettings();
// The running stream, or null.
QPointer<PositionSubscription> &trackingSubscription();
// The fix the next distance is measured from; unset until a start point (or, after a refused
// start, the first stream fix) has been taken.
std::optional<GeoPosition> &lastTrackedPosition();

// A new point built now, for the signed-in person: id 0, the distance truncated to whole
// metres, no name or description, sync flag NON.
Tracking initTrackingPoint(qint64 typeRef, qint64 visitorRef, double latitude, double longitude,
                           double distance = 0);

// Great-circle distance in metres on a sphere of radius 6378137.
double haversineDistance(double latitude1, double longitude1, double latitude2,
                         double longitude2);

// The three refusals, each shown on the long snack bar, or the fix.
QCoro::Task<CheckedPosition> getCheckedPosition();
// One fix: best accuracy, no distance filter, 30 seconds at most.
QCoro::Task<PositionReading> readCurrentPosition();
QCoro::Task<LocationPermission> requestLocationPermission();

// Started without waiting by the preload after sign-in; ends any stream already running.
QCoro::Task<void> startLocationTracking(TrackingRepository repository);
// Ends the stream, and forgets the last position (the next session measures afresh).
void stopLocationTracking();

// A visitor's sign-in (and invoice save) needs the location service on and permission
// granted; otherwise a dialog over `context` says why, and the answer is false once it closes.
QCoro::Task<bool> ensureGpsForTracking(QWidget *context);

// The English texts of the refusals and the stream's end.
QString locationServicesDisabledText();
QString locationPermissionsDeniedText();
QString locationPermissionsPermanentlyDeniedText();
QString trackCanceledText(const QString &error);

} // namespace kv
