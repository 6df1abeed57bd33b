#pragma once

// Helpers of the model tests: JSON from literal text, and the compact text of a written form.

#include "models/json_io.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace kv::test {

// The object of a JSON text (UTF-8); fails the test when the text is not an object.
inline QJsonObject obj(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        qFatal("bad JSON in a test: %s (%s)", json.constData(), qPrintable(error.errorString()));
    return doc.object();
}

// The written form as compact text, in its own key order.
inline QByteArray text(const JsonMap &map)
{
    return map.toJson();
}

} // namespace kv::test
