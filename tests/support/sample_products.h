#pragma once

// A stored product with everything a careless save would lose: three units (the second of
// ratio 12.5), a barcode, a description, a price in a foreign currency (the dollar of the
// sample currencies), purchase prices and a showFlag bit the form does not edit. Put into the
// development server with putSampleProduct.

#include "peer_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace kv::test {

inline constexpr qint64 sampleProductId = 40;

inline QJsonObject sampleProductJson()
{
    const auto unit = [](int id, const QString &name, double ratio, double price) {
        return QJsonObject {{QStringLiteral("id"), id},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("ratio"), ratio},
                            {QStringLiteral("salePrice"), price},
                            {QStringLiteral("salePrice2"), price * 1.1},
                            {QStringLiteral("salePrice3"), price * 0.9}};
    };
    return {
        {QStringLiteral("id"), sampleProductId},
        {QStringLiteral("name"), QStringLiteral("قهوه ترک")},
        {QStringLiteral("code"), QStringLiteral("C400")},
        {QStringLiteral("barcode"), QStringLiteral("6260040")},
        {QStringLiteral("description"), QStringLiteral("دانه عربیکا، برشته متوسط")},
        {QStringLiteral("categoryId"), 11},
        {QStringLiteral("category"),
         QJsonObject {{QStringLiteral("id"), 11}, {QStringLiteral("name"), QStringLiteral("نوشیدنی گرم")}}},
        {QStringLiteral("price"), 12.5},
        {QStringLiteral("priceWholesale"), 10},
        {QStringLiteral("sellCurrencyRef"), 2},
        {QStringLiteral("buyCurrencyRef"), 2},
        {QStringLiteral("value"), 30},
        {QStringLiteral("firstValue"), 2.5},
        {QStringLiteral("reservedValue"), 0},
        {QStringLiteral("lastPurchasePrice"), 812.75},
        {QStringLiteral("firstPurchasePrice"), 750.5},
        {QStringLiteral("avgPurchasePrice"), 780},
        {QStringLiteral("discount"), 5},
        {QStringLiteral("visitorPercent"), 2},
        {QStringLiteral("orderPoint"), 3},
        {QStringLiteral("active"), true},
        {QStringLiteral("saleInApp"), true},
        {QStringLiteral("unitName"), QStringLiteral("عدد")},
        {QStringLiteral("unitRatio"), 1},
        {QStringLiteral("showFlag"), 8},
        {QStringLiteral("typeFlag"), 0},
        {QStringLiteral("date"), QStringLiteral("2024-01-01T08:00:00.000Z")},
        {QStringLiteral("updateDate"), QStringLiteral("2024-01-01T10:10:00.000Z")},
        {QStringLiteral("units"),
         QJsonArray {unit(4001, QStringLiteral("عدد"), 1, 1000),
                     unit(4002, QStringLiteral("بسته"), 12.5, 12500),
                     unit(4003, QStringLiteral("کارتن"), 100, 100000)}},
    };
}

inline void putSampleProduct(const PeerServer &peer)
{
    peer.control({{QStringLiteral("catalogue"),
                   QJsonObject {{QStringLiteral("put"), QJsonArray {sampleProductJson()}}}}});
}

// The server's row of a product; empty when it holds none.
inline QJsonObject serverProduct(const PeerServer &peer, qint64 id)
{
    for (const QJsonValue &row : serverRows(peer, QStringLiteral("products"))) {
        if (row.toObject().value(QStringLiteral("id")).toInteger() == id)
            return row.toObject();
    }
    return {};
}

// A row without what every write changes (its stamp), for comparing what a save kept.
inline QJsonObject withoutStamp(QJsonObject row)
{
    row.remove(QStringLiteral("updateDate"));
    return row;
}

// Where `after` does not hold what `before` held: every key of an object (recursively), every
// element of a list; texts that are times compare as times (the client writes them in its own
// precision). Keys `after` adds are not looked at.
inline QStringList changedValues(const QJsonValue &before, const QJsonValue &after,
                                 const QString &path = QStringLiteral("$"))
{
    if (before.isObject()) {
        QStringList out;
        const QJsonObject a = after.toObject();
        const QJsonObject b = before.toObject();
        for (auto it = b.begin(); it != b.end(); ++it)
            out << changedValues(it.value(), a.value(it.key()), path + u'.' + it.key());
        return out;
    }
    if (before.isArray()) {
        const QJsonArray b = before.toArray();
        const QJsonArray a = after.toArray();
        if (a.size() != b.size())
            return {path + QStringLiteral(" (count)")};
        QStringList out;
        for (qsizetype i = 0; i < b.size(); ++i)
            out << changedValues(b.at(i), a.at(i), path + QStringLiteral("[%1]").arg(i));
        return out;
    }
    if (before.isString() && after.isString()) {
        const QDateTime tb = QDateTime::fromString(before.toString(), Qt::ISODateWithMs);
        const QDateTime ta = QDateTime::fromString(after.toString(), Qt::ISODateWithMs);
        if (tb.isValid() && ta.isValid())
            return tb.toMSecsSinceEpoch() == ta.toMSecsSinceEpoch() ? QStringList() : QStringList {path};
    }
    return before == after ? QStringList() : QStringList {path};
}

} // namespace kv::test
