#pragma once

// The postal address and the map position that customers and visits carry.

#include "core/date_time.h"
#include "models/json_io.h"

#include <optional>

namespace kv {

struct Address
{
    std::optional<QString> country {}, province {}, city {}, street {}, state {}, zip {};
    std::optional<double> latitude {}, longitude {};

    // All eight parts absent.
    bool isEmpty() const
    {
        return !country && !province && !city && !street && !state && !zip && !latitude
            && !longitude;
    }
    bool operator==(const Address &) const = default;
};

// "country", "province", "city", "street", "state", "zip", "latitude", "longitude" (value or null).
JsonMap addressToJson(const Address &a);
// Texts absent when missing or the text "null"; "zip" absent when its text form is "null";
// latitude from "latitudes" and longitude from "longitudes" (number, or a decimal text).
std::optional<Address> addressFromJson(const QJsonObject &json, QString *error = nullptr);

// A device position (the location facility's fix), as customers and visits carry it. Stored
// locally as the embedded record `Pos`.
struct MapPosition
{
    double latitude = 0;
    double longitude = 0;
    DateTime timestamp;
    double altitude = 0;
    double altitudeAccuracy = 0;
    double accuracy = 0;
    double heading = 0;
    double headingAccuracy = 0;
    std::optional<qint64> floor;
    double speed = 0;
    double speedAccuracy = 0;
    bool isMocked = false;

    bool operator==(const MapPosition &) const = default;
};

// "longitude", "latitude", "timestamp" (milliseconds since the epoch), "accuracy", "altitude",
// "altitude_accuracy", "floor", "heading", "heading_accuracy", "speed", "speed_accuracy",
// "is_mocked".
JsonMap mapPositionToJson(const MapPosition &p);
// "latitude", "longitude" (mandatory, with the location facility's messages), "altitude",
// "accuracy", "heading", "speed", "speed_accuracy" required (number or decimal text); "floor"
// optional; "is_mocked" false; the timestamp is the time of reading; the two accuracies 0.
std::optional<MapPosition> mapPositionFromJson(const QJsonObject &json, QString *error = nullptr);

} // namespace kv
