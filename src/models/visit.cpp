/*
 * Converts visits, tracking points and places to and from JSON, makes changed copies of them and
 * names the distribution states. A reader collects its fields through one JsonIn and returns a
 * record only if finish accepts the whole object. Writing and reading are not mirror images: the
 * names of types, visitors and customers are only read, from nested objects, and a visit's
 * position is only written. The state names go from the builder through a kept table to a plain
 * lookup.
 */
#include "models/visit.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

JsonMap visitToJson(const Visit &v)
{
    JsonMap m;
    m.insert(u"id"_s, v.id);
    m.insert(u"date"_s, v.date.toIso());
    m.insert(u"dateNext"_s, isoOrNull(v.dateNext));
    m.insert(u"stayingTime"_s, v.stayingTime);
    m.insert(u"typeRef"_s, v.typeRef);
    m.insert(u"status"_s, v.status);
    m.insert(u"visitorRef"_s, v.visitorRef);
    m.insert(u"customerRef"_s, v.customerRef);
    m.insert(u"description"_s, v.description);
    m.insert(u"latitudes"_s, v.latitudes);
    m.insert(u"longitudes"_s, v.longitudes);
    // The position goes in as a text that itself holds JSON, not as a nested map, so whoever uses
    // it has to parse it a second time.
    m.insert(u"position"_s,
             v.position ? QString::fromUtf8(mapPositionToJson(*v.position).toJson()) : QString());
    return m;
}

// position stays empty in the result. A caller that replaces a stored visit with this one must
// carry the position over itself.
std::optional<Visit> visitFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Visit");
    Visit v;
    v.id = in.reqInt(u"id"_s);
    v.stayingTime = in.reqInt(u"stayingTime"_s);
    v.status = in.reqInt(u"status"_s);
    v.visitorRef = in.reqInt(u"visitorRef"_s);
    v.customerRef = in.reqInt(u"customerRef"_s);
    v.date = in.reqDate(u"date"_s);
    // Null or absent is no next date (the writer itself writes null).
    const QJsonValue next = in.raw(u"dateNext"_s);
    // A text that is no date, such as "soon", only leaves dateNext empty, but a value of another
    // type, such as the number 5, fails the whole visit.
    if (next.isString())
        v.dateNext = DateTime::fromIso(next.toString());
    else if (!next.isNull() && !next.isUndefined())
        in.fail(u"Visit: key \"dateNext\" is not a text"_s);
    v.typeRef = in.optInt(u"typeRef"_s);
    v.typeName = in.nestedName(u"Type"_s);
    v.visitorName = in.nestedName(u"Visitor"_s);
    v.customerName = in.nestedName(u"Customer"_s);
    v.description = in.strOr(u"description"_s);
    v.latitudes = in.reqNum(u"latitudes"_s);
    v.longitudes = in.reqNum(u"longitudes"_s);
    if (!in.finish(error))
        return std::nullopt;
    return v;
}

JsonMap trackingToJson(const Tracking &t)
{
    JsonMap m;
    m.insert(u"id"_s, t.id);
    m.insert(u"date"_s, t.date.toIso());
    m.insert(u"typeRef"_s, t.typeRef);
    m.insert(u"distance"_s, t.distance);
    m.insert(u"visitorRef"_s, t.visitorRef);
    m.insert(u"latitudes"_s, t.latitudes);
    m.insert(u"longitudes"_s, t.longitudes);
    m.insert(u"description"_s, t.description);
    return m;
}

std::optional<Tracking> trackingFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Tracking");
    Tracking t;
    t.id = in.reqInt(u"id"_s);
    // Kept as a plain number with no range check, unlike the indexes in accessFromJson;
    // Tracking::kind() supplies the fallback when the number is turned into a kind.
    t.typeRef = in.reqInt(u"typeRef"_s);
    t.distance = in.reqInt(u"distance"_s);
    t.visitorRef = in.reqInt(u"visitorRef"_s);
    t.date = in.reqDate(u"date"_s);
    if (const auto visitor = in.optObj(u"Visitor"_s)) {
        // The nested object has its own reader, whose failure does not reach the outer one by
        // itself. Without the hand-over below, a "Visitor" without a name would pass with an empty
        // visitorName. When "Visitor" is absent the name is simply left empty.
        JsonIn vi(*visitor, u"Tracking.Visitor");
        t.visitorName = vi.reqStr(u"name"_s);
        if (vi.failed())
            in.fail(vi.error());
    }
    t.latitudes = in.reqNum(u"latitudes"_s);
    t.longitudes = in.reqNum(u"longitudes"_s);
    t.description = in.strOr(u"description"_s);
    if (!in.finish(error))
        return std::nullopt;
    return t;
}

// The id is part of the equality, so a copy with a new id no longer equals its source; a search
// for the old record must use the old one.
Tracking trackingWithId(const Tracking &t, qint64 id)
{
    Tracking copy = t;
    copy.id = id;
    return copy;
}

JsonMap placeToJson(const Place &p)
{
    JsonMap m;
    m.insert(u"id"_s, p.id);
    m.insert(u"name"_s, p.name);
    m.insert(u"isParent"_s, p.isParent);
    m.insert(u"parentID"_s, p.parentID);
    m.insert(u"orderNumber"_s, p.orderNumber);
    m.insert(u"childCount"_s, p.childCount);
    m.insert(u"description"_s, p.description);
    return m;
}

// isParent and childCount are taken as sent: they are not compared with each other, nor is the
// count worked out from other places.
std::optional<Place> placeFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Place");
    Place p;
    p.id = in.reqInt(u"id"_s);
    p.name = in.reqStr(u"name"_s);
    p.isParent = in.reqBool(u"isParent"_s);
    p.parentID = in.reqInt(u"parentID"_s);
    p.childCount = in.reqInt(u"childCount"_s);
    p.orderNumber = in.intOr(u"orderNumber"_s, 0);
    p.description = in.strOr(u"description"_s);
    if (!in.finish(error))
        return std::nullopt;
    return p;
}

// Resets syncFlag, while placeWithId below keeps it, so the two are not interchangeable as ways to
// make a copy.
Place placeWithName(const Place &p, const QString &name)
{
    Place copy = p;
    copy.name = name;
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

Place placeWithId(const Place &p, qint64 id)
{
    Place copy = p;
    copy.id = id;
    return copy;
}

// Takes the texts as an argument, so a table can be built for a given language without touching
// the kept one. Each triple is in the order Kurdish, Persian, English; swapped entries would still
// compile and show the wrong language.
QHash<DistributionState, QString> buildDistributionStateNames(const AppLocalizations &texts)
{
    return {
        {DistributionState::NON, texts.pick({u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s})},
        {DistributionState::INPROGRESS,
         texts.pick({u"لە جێبەجێکردن دایە"_s, u"در حال بررسی"_s, u"InProgress"_s})},
        {DistributionState::SENT, texts.pick({u"ناردن"_s, u"ارسال"_s, u"Send"_s})},
        {DistributionState::DELIVERED,
         texts.pick({u"گەیندراوە"_s, u"تحویل شده"_s, u"Delivered"_s})},
        {DistributionState::ARCHIVE, texts.pick({u"ئەرشیف"_s, u"آرشیو"_s, u"archive"_s})},
    };
}

const QHash<DistributionState, QString> &distributionStateNameMap()
{
    return perLanguage<&buildDistributionStateNames>();
}

QString distributionStateNames(DistributionState state)
{
    // value() gives an empty text for a state without an entry and adds nothing to the table, so a
    // new DistributionState shows as blank until the builder names it.
    return distributionStateNameMap().value(state);
}

} // namespace kv
