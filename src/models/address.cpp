/*
 * Turns postal addresses and device positions into JSON maps and back. Each reading function runs
 * one JsonIn over the object, and a bad field is noted with in.fail while the fields after it are
 * still read. Only in.finish at the end decides whether the caller gets a record or nullopt with
 * the error. The helpers in the unnamed namespace hold the leniency for texts and numbers.
 */
#include "models/address.h"

using namespace Qt::StringLiterals;

namespace kv {

JsonMap addressToJson(const Address &a)
{
    JsonMap m;
    m.insert(u"country"_s, a.country);
    m.insert(u"province"_s, a.province);
    m.insert(u"city"_s, a.city);
    m.insert(u"street"_s, a.street);
    m.insert(u"state"_s, a.state);
    m.insert(u"zip"_s, a.zip);
    m.insert(u"latitude"_s, a.latitude);
    m.insert(u"longitude"_s, a.longitude);
    return m;
}

namespace {

// The text "null" counts as absent, so {"city": "null"} and a missing city give the same result.
// The comparison is case-sensitive: "Null" stays a text.
std::optional<QString> textOrNullText(JsonIn &in, const QString &key)
{
    const auto text = in.optStr(key);
    if (!text || *text == u"null")
        return std::nullopt;
    return text;
}

// A number, or any other value turned into text and parsed as a decimal number.
std::optional<double> lenientNumber(JsonIn &in, const QString &key, bool required)
{
    const QJsonValue v = in.raw(key);
    // With required set, only a missing key stops here; a required null goes on to the text parse
    // and fails there with the other message.
    if (v.isUndefined() || (v.isNull() && !required)) {
        if (required)
            in.fail(u"The supplied map doesn't contain the mandatory key `%1`."_s.arg(key));
        return std::nullopt;
    }
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = jsonTextForm(v).trimmed().toDouble(&ok);
    if (!ok) {
        in.fail(u"key \"%1\" is not a decimal number: %2"_s.arg(key, jsonTextForm(v)));
        return std::nullopt;
    }
    return d;
}

} // namespace

std::optional<Address> addressFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Address");
    Address a;
    a.province = textOrNullText(in, u"province"_s);
    a.city = textOrNullText(in, u"city"_s);
    a.street = textOrNullText(in, u"street"_s);
    a.state = textOrNullText(in, u"state"_s);
    a.country = textOrNullText(in, u"country"_s);
    const QJsonValue zip = in.raw(u"zip"_s);
    // A zip sent as a number, such as 12345, fails the whole address instead of being turned into
    // text.
    if (!zip.isUndefined() && !zip.isNull() && jsonTextForm(zip) != u"null") {
        if (zip.isString())
            a.zip = zip.toString();
        else
            in.fail(u"Address: key \"zip\" is not a text"_s);
    }
    a.latitude = lenientNumber(in, u"latitudes"_s, false);
    a.longitude = lenientNumber(in, u"longitudes"_s, false);
    if (!in.finish(error))
        return std::nullopt;
    return a;
}

JsonMap mapPositionToJson(const MapPosition &p)
{
    JsonMap m;
    m.insert(u"longitude"_s, p.longitude);
    m.insert(u"latitude"_s, p.latitude);
    const qint64 usecs = p.timestamp.isValid() ? p.timestamp.toUSecsSinceEpoch() : 0;
    // Integer division truncates towards zero, so times before 1970 are rounded down by hand:
    // -1500 microseconds give -((1500 + 999) / 1000) = -2 ms, and -1000 give -1 ms. An invalid
    // timestamp is written as 0.
    m.insert(u"timestamp"_s, qint64(usecs >= 0 ? usecs / 1000 : -((-usecs + 999) / 1000)));
    m.insert(u"accuracy"_s, p.accuracy);
    m.insert(u"altitude"_s, p.altitude);
    m.insert(u"altitude_accuracy"_s, p.altitudeAccuracy);
    m.insert(u"floor"_s, p.floor);
    m.insert(u"heading"_s, p.heading);
    m.insert(u"heading_accuracy"_s, p.headingAccuracy);
    m.insert(u"speed"_s, p.speed);
    m.insert(u"speed_accuracy"_s, p.speedAccuracy);
    m.insert(u"is_mocked"_s, p.isMocked);
    return m;
}

std::optional<MapPosition> mapPositionFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"MapPosition");
    MapPosition p;
    // The 0 is only a filler: a missing or unreadable number has already been noted as a failure,
    // which finish reports.
    p.latitude = lenientNumber(in, u"latitude"_s, true).value_or(0);
    p.longitude = lenientNumber(in, u"longitude"_s, true).value_or(0);
    p.altitude = lenientNumber(in, u"altitude"_s, true).value_or(0);
    p.accuracy = lenientNumber(in, u"accuracy"_s, true).value_or(0);
    p.heading = lenientNumber(in, u"heading"_s, true).value_or(0);
    p.speed = lenientNumber(in, u"speed"_s, true).value_or(0);
    p.speedAccuracy = lenientNumber(in, u"speed_accuracy"_s, true).value_or(0);
    p.floor = in.optInt(u"floor"_s);
    p.isMocked = in.boolOr(u"is_mocked"_s, false);
    p.timestamp = DateTime::currentDateTime();
    p.altitudeAccuracy = 0;
    p.headingAccuracy = 0;
    if (!in.finish(error))
        return std::nullopt;
    return p;
}

} // namespace kv
