#pragma once

// The device's location: whether the service is on, the permission, one fix, a stream of
// positions with a distance filter, and the distance between two positions. Backed by Qt
// Positioning: the platform's default source, or an NMEA log replayed in simulation mode (a
// machine without a receiver, and the tests).
//
// The desktop has no permission prompt. The permission is what the sources have shown so far:
// undetermined until one answers, granted once one gave a fix, denied once one refused access
// (QGeoPositionInfoSource::AccessError). A request cannot ask the user; it tries a source once
// more, and a source that still refuses means the refusal stands until the user changes the
// system's settings: denied for good.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace kv {

enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

enum class LocationAccuracy { low, medium, high, best };

struct LocationSettings
{
    LocationAccuracy accuracy = LocationAccuracy::best;
    // Metres a position must lie from the last one reported before the stream reports it.
    double distanceFilter = 0;
    // How long one fix may take; none: as long as the source's own default.
    std::optional<std::chrono::milliseconds> timeLimit;
};

struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0; // metres; 0 when the source gives none
    QDateTime timestamp;
    bool operator==(const GeoPosition &) const = default;
};

enum class PositionError { none, serviceDisabled, accessDenied, timeout, closed, unknown };

// One fix: the position, or why there is none.
struct PositionReading
{
    std::optional<GeoPosition> position;
    PositionError error = PositionError::none;
    QString errorText; // English, for the log and the messages
};

// The running position stream of positionStream(). It reports until cancelled or until its
// source fails; after failed() it reports nothing more.
class PositionSubscription : public QObject
{
    Q_OBJECT

public:
    ~PositionSubscription() override;

    bool isActive() const { return m_active; }
    // Stops the source; nothing is reported afterwards. Safe inside its own signals.
    void cancel();

Q_SIGNALS:
    void positionChanged(const kv::GeoPosition &position);
    void failed(kv::PositionError error, const QString &text);

private:
    friend class LocationService;
    PositionSubscription(QGeoPositionInfoSource *source, double distanceFilter, QObject *parent);
    void take(const QGeoPositionInfo &info);
    void fail(PositionError error, const QString &text);

    QGeoPositionInfoSource *m_source = nullptr; // owned, a child
    double m_distanceFilter = 0;
    std::optional<GeoPosition> m_last;
    bool m_active = true;
};

class LocationService : public QObject
{
    Q_OBJECT

public:
    enum class SourceKind {
        Default, // QGeoPositionInfoSource::createDefaultSource
        NmeaSimulation, // an NMEA log (file or device) replayed at the pace of its time stamps
    };
    struct Options
    {
        SourceKind source = SourceKind::Default;
        QString nmeaPath; // NmeaSimulation only
    };

    explicit LocationService(QObject *parent = nullptr);
    explicit LocationService(Options options, QObject *parent = nullptr);
    ~LocationService() override;

    const Options &options() const { return m_options; }

    // A source can be made: the platform has one, or the NMEA log can be read.
    virtual bool isServiceEnabled() const;
    virtual LocationPermission checkPermission() const;
    virtual QCoro::Task<LocationPermission> requestPermission();
    virtual QCoro::Task<PositionReading> currentPosition(LocationSettings settings);
    // A stream that reports the first position and then each one at least the settings'
    // distance filter from the last reported. Without a source it fails at the next turn of
    // the event loop. The caller owns it (parent or delete).
    virtual PositionSubscription *positionStream(LocationSettings settings,
                                                 QObject *parent = nullptr);

    // Metres along the surface between two positions (Qt's great-circle distance).
    static double distanceBetween(double latitude1, double longitude1, double latitude2,
                                  double longitude2);

    static QString errorText(PositionError error);

private:
    QGeoPositionInfoSource *makeSource(LocationAccuracy accuracy, QObject *parent) const;
    void learnFrom(const PositionReading &reading);

    Options m_options;
    LocationPermission m_permission = LocationPermission::unableToDetermine;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::GeoPosition)
