#pragma once

// Visits, tracking points and places.

#include "core/date_time.h"
#include "models/address.h"
#include "models/enums.h"
#include "models/json_io.h"

#include <QHash>
#include <optional>

namespace kv {

class AppLocalizations;

struct Visit
{
    qint64 id = 0;
    DateTime date;
    std::optional<DateTime> dateNext;
    qint64 stayingTime = 0;
    std::optional<qint64> typeRef;
    qint64 status = 0;
    QString typeName;
    qint64 visitorRef = 0;
    QString visitorName;
    qint64 customerRef = 0;
    QString customerName;
    QString description;
    double latitudes = 0;
    double longitudes = 0;
    SyncFlag syncFlag = SyncFlag::NON;
    std::optional<MapPosition> position; // stored locally as `Pos`

    // Equality fields: id, date, stayingTime, visitorRef, description.
    bool operator==(const Visit &o) const
    {
        return id == o.id && date == o.date && stayingTime == o.stayingTime
            && visitorRef == o.visitorRef && description == o.description;
    }
};

// "id", "date", "dateNext" (ISO or null), "stayingTime", "typeRef" (or null), "status",
// "visitorRef", "customerRef", "description", "latitudes", "longitudes", "position" (the JSON
// text of the position, the empty text when there is none).
JsonMap visitToJson(const Visit &v);
// "id", "stayingTime", "status", "visitorRef", "customerRef", "date", "latitudes",
// "longitudes" required; "dateNext" null, absent or not a date gives none;
// names from the nested "Type", "Visitor", "Customer"; "position" not read.
std::optional<Visit> visitFromJson(const QJsonObject &json, QString *error = nullptr);

struct Tracking
{
    qint64 id = 0;
    DateTime date;
    qint64 typeRef = 0; // a SubscriptionPositionEnum index
    qint64 distance = 0;
    qint64 visitorRef = 0;
    QString visitorName;
    double latitudes = 0;
    double longitudes = 0;
    QString description;
    SyncFlag syncFlag = SyncFlag::NON;

    SubscriptionPositionEnum kind() const
    {
        return enumFromIndex<SubscriptionPositionEnum>(typeRef, SubscriptionPositionEnum::non);
    }
    // Equality fields: id, date, typeRef, visitorRef.
    bool operator==(const Tracking &o) const
    {
        return id == o.id && date == o.date && typeRef == o.typeRef && visitorRef == o.visitorRef;
    }
};
// "id", "date", "typeRef", "distance", "visitorRef", "latitudes", "longitudes", "description".
JsonMap trackingToJson(const Tracking &t);
std::optional<Tracking> trackingFromJson(const QJsonObject &json, QString *error = nullptr);
Tracking trackingWithId(const Tracking &t, qint64 id); // everything else kept

// A node of the tree of areas (`Place`; the local collection is "Places").
struct Place
{
    qint64 id = 0;
    QString name;
    bool isParent = false;
    qint64 parentID = 0;
    qint64 orderNumber = 0;
    qint64 childCount = 0;
    QString description;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, name, parentID, isParent, orderNumber, childCount.
    bool operator==(const Place &o) const
    {
        return id == o.id && name == o.name && parentID == o.parentID && isParent == o.isParent
            && orderNumber == o.orderNumber && childCount == o.childCount;
    }
};
using Places = Place;
// "id", "name", "isParent", "parentID", "orderNumber", "childCount", "description".
JsonMap placeToJson(const Place &p);
// "id", "name", "isParent" (a boolean), "parentID", "childCount" required; "orderNumber" 0,
// "description" "".
std::optional<Place> placeFromJson(const QJsonObject &json, QString *error = nullptr);
inline std::optional<Place> placesFromJson(const QJsonObject &json, QString *error = nullptr)
{
    return placeFromJson(json, error);
}
Place placeWithName(const Place &p, const QString &name); // NON
Place placeWithId(const Place &p, qint64 id); // everything else kept

// Display names of the distribution states, built once on first use.
QHash<DistributionState, QString> buildDistributionStateNames(const AppLocalizations &texts);
const QHash<DistributionState, QString> &distributionStateNameMap();
QString distributionStateNames(DistributionState state);

} // namespace kv
