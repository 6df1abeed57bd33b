// A reader finds every key of each object of a list, whatever keys the objects before it had,
// and an object of the same record read inside another does not disturb the outer read. Values
// read from a parsed document, where they stand, read as Qt's own QJsonValue reads them.

#include "models/json_io.h"

#include <QJsonDocument>
#include <QTest>
#include <limits>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
// Ten keys "k0".."k9" (or with `renamed` in place of one), each holding its number plus `base`.
QJsonObject tenKeys(int base, const QString &renamed = {}, int at = -1)
{
    QJsonObject o;
    for (int i = 0; i < 10; ++i)
        o.insert(i == at ? renamed : u"k%1"_s.arg(i), base + i);
    return o;
}
// What each accessor gives for a value, as Qt's public QJsonValue reads it.
struct Expected
{
    bool failed = false;
    QString text;
};

Expected readAs(const QString &kind, const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    const bool none = v.isUndefined() || v.isNull();
    const auto fail = [] { return Expected {true, {}}; };
    if (kind == u"int") {
        if (none)
            return {false, u"none"_s};
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 i = v.toInteger(sentinel);
        if (!v.isDouble() || (i == sentinel && v.toDouble() != double(sentinel)))
            return fail();
        return {false, QString::number(i)};
    }
    if (kind == u"num") {
        if (none)
            return {false, u"none"_s};
        return v.isDouble() ? Expected {false, QString::number(v.toDouble(), 'g', 17)} : fail();
    }
    if (kind == u"str") {
        if (none)
            return {false, u"none"_s};
        return v.isString() ? Expected {false, v.toString()} : fail();
    }
    if (kind == u"bool") {
        if (none)
            return {false, u"none"_s};
        return v.isBool() ? Expected {false, v.toBool() ? u"true"_s : u"false"_s} : fail();
    }
    if (kind == u"obj") {
        if (none)
            return {false, u"none"_s};
        return v.isObject() ? Expected {false, QString::number(v.toObject().size())} : fail();
    }
    return {false, none ? u"none"_s : u"present"_s}; // "has"
}

Expected readWith(const QString &kind, JsonIn &in, const QString &key)
{
    const auto done = [&in](const std::optional<QString> &text) {
        return Expected {in.failed(), in.failed() ? QString() : text.value_or(u"none"_s)};
    };
    if (kind == u"int") {
        const auto i = in.optInt(key);
        return done(i ? std::optional(QString::number(*i)) : std::nullopt);
    }
    if (kind == u"num") {
        const auto d = in.optNum(key);
        return done(d ? std::optional(QString::number(*d, 'g', 17)) : std::nullopt);
    }
    if (kind == u"str")
        return done(in.optStr(key));
    if (kind == u"bool") {
        const auto b = in.optBool(key);
        return done(b ? std::optional(*b ? u"true"_s : u"false"_s) : std::nullopt);
    }
    if (kind == u"obj") {
        const auto o = in.optObj(key);
        return done(o ? std::optional(QString::number(o->size())) : std::nullopt);
    }
    return done(in.has(key) ? std::optional(u"present"_s) : std::nullopt);
}
} // namespace

class TestJsonIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyObjectOfAList()
    {
        const QList<QJsonObject> list {
            tenKeys(0),   tenKeys(100), tenKeys(200, u"other"_s, 3), tenKeys(300, u"k33"_s, 9),
            tenKeys(400), tenKeys(500)};
        for (const QJsonObject &o : list) {
            JsonIn in(o, u"TestRecord");
            for (int i = 0; i < 10; ++i) {
                const QString key = u"k%1"_s.arg(i);
                QCOMPARE(in.has(key), o.contains(key));
                QCOMPARE(in.optInt(key),
                         o.contains(key) ? std::optional<qint64>(o.value(key).toInteger())
                                         : std::nullopt);
            }
            QCOMPARE(in.optInt(u"other"_s).has_value(), o.contains(u"other"_s));
            QCOMPARE(in.optInt(u"k33"_s).has_value(), o.contains(u"k33"_s));
            QVERIFY(!in.failed());
        }
    }

    // Each row is a list of objects of one record, parsed from text: the second and later
    // objects of a shape are read by position, small ones by a search in place, and a key held
    // in another encoding than US-ASCII by Qt's own search.
    void valuesOfAParsedDocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray values
            = "\"i\":7,\"neg\":-5,\"big\":9007199254740993,\"whole\":3.0,\"half\":3.5,"
              "\"huge\":1e300,\"s\":\"abc\",\"fa\":\"نام کالا\",\"q\":\"a\\\"b\",\"e\":\"\","
              "\"t\":true,\"f\":false,\"n\":null,\"o\":{\"x\":1,\"y\":2},\"a\":[1,2]";
        QTest::newRow("one shape") << "[{" + values + "},{" + values + "},{" + values + "}]";
        QTest::newRow("shape changes")
            << "[{" + values + "},{" + values + ",\"extra\":1},{" + values + "}]";
        QTest::newRow("a key not in US-ASCII")
            << "[{" + values + ",\"کد\":\"x\"},{" + values + ",\"کد\":\"y\"}]";
        QTest::newRow("small objects")
            << QByteArray("[{\"i\":1,\"s\":\"ب\"},{\"i\":2.5,\"s\":null},"
                          "{\"i\":\"3\",\"s\":true},{\"کد\":1,\"i\":4}]");
        QTest::newRow("same size, other keys")
            << QByteArray("[{\"a1\":1,\"a2\":2,\"a3\":3,\"a4\":4,\"a5\":5},{\"a1\":1,\"a2\":2,"
                          "\"b3\":\"x\",\"a4\":4,\"a5\":5},"
                          "{\"a1\":1,\"a2\":2,\"a3\":3,\"a4\":4,\"a5\":5}]");
    }

    void valuesOfAParsedDocument()
    {
        QFETCH(QByteArray, text);
        QJsonParseError error {};
        const QJsonArray list = QJsonDocument::fromJson(text, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QStringList keys {u"absent"_s};
        for (const QJsonValue &v : list)
            keys += v.toObject().keys();
        keys.removeDuplicates();
        const QStringList kinds {u"int"_s, u"num"_s, u"str"_s, u"bool"_s, u"obj"_s, u"has"_s};
        // Twice over, so that the first object of the second pass is read by a learned shape.
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype at = 0; at < list.size(); ++at) {
                const QJsonObject o = list.at(at).toObject();
                for (const QString &kind : kinds) {
                    for (const QString &key : keys) {
                        // A reader of its own for each key: the first failure stays a reader's.
                        JsonIn in(o, u"ParsedRecord");
                        const Expected want = readAs(kind, o, key);
                        const Expected got = readWith(kind, in, key);
                        const QString where = u"object %1, %2 \"%3\""_s.arg(at).arg(kind, key);
                        QVERIFY2(got.failed == want.failed, qPrintable(where));
                        QVERIFY2(got.text == want.text,
                                 qPrintable(where + u": "_s + got.text + u" / "_s + want.text));
                    }
                }
            }
        }
    }

    // Keys are remembered by the address of their text; a key whose text changes at the same
    // address is still the key it now spells.
    void aKeyWhoseTextChangesInPlace()
    {
        const QJsonArray list
            = QJsonDocument::fromJson("[{\"k1\":1,\"k2\":2,\"k3\":3,\"k4\":4,\"k5\":5},"
                                      "{\"k1\":10,\"k2\":20,\"k3\":30,\"k4\":40,\"k5\":50}]")
                  .array();
        char16_t buffer[] = u"k1";
        const QString key = QString::fromRawData(reinterpret_cast<const QChar *>(buffer), 2);
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            for (char16_t digit = u'1'; digit <= u'5'; ++digit) {
                buffer[1] = digit;
                JsonIn in(o, u"RawKeyRecord");
                QCOMPARE(in.reqInt(key), o.value(key).toInteger());
            }
        }
    }

    // Readers of one record that ask for the same keys in another order, skip some, ask for
    // one twice or for one that no object has, still read each key's own value.
    void keysAskedInChangingOrders()
    {
        static const QString keys[] = {u"a"_s,        u"bb"_s,           u"ccc"_s,
                                       u"dddd"_s,     u"eeeeeeeee"_s,    u"ffffffffffffffff"_s,
                                       u"absent"_s};
        constexpr int absent = 6;
        QByteArray text = "[";
        for (int i = 0; i < 6; ++i) {
            text += i ? ",{" : "{";
            for (int k = 0; k < absent; ++k)
                text += (k ? ",\"" : "\"") + keys[k].toLatin1() + "\":" + QByteArray::number(i * 10 + k);
            text += '}';
        }
        text += ']';
        const QJsonArray list = QJsonDocument::fromJson(text).array();
        QCOMPARE(list.size(), 6);
        const QList<QList<int>> orders {{0, 1, 2, 3, 4, 5},    {0, 2, 3, 4, 5},
                                        {5, 4, 3, 2, 1, 0},    {0, 0, 1, 1, 5, 5},
                                        {3, 4, 5, 0, 1, 2},    {0, 1, absent, 2, 3, 4, 5},
                                        {0, 1, 2, 3, 4, 5}};
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                const QJsonObject o = list.at(i).toObject();
                for (const QList<int> &order : orders) {
                    JsonIn in(o, u"OrderedRecord");
                    for (const int k : order) {
                        const auto got = in.optInt(keys[k]);
                        const auto want = k == absent ? std::nullopt
                                                      : std::optional<qint64>(i * 10 + k);
                        QVERIFY2(got == want, qPrintable(u"object %1, key %2"_s.arg(i).arg(keys[k])));
                    }
                    QVERIFY(!in.failed());
                }
            }
        }
    }

    void nestedObjectOfTheSameRecord()
    {
        const QJsonObject outer = tenKeys(0);
        JsonIn in(outer, u"TestRecord");
        QCOMPARE(in.reqInt(u"k1"_s), 1);
        {
            JsonIn inner(tenKeys(50, u"nested"_s, 4), u"TestRecord");
            QCOMPARE(inner.reqInt(u"nested"_s), 54);
            QVERIFY(!inner.has(u"k4"_s));
        }
        for (int i = 0; i < 10; ++i)
            QCOMPARE(in.reqInt(u"k%1"_s.arg(i)), i);
        QVERIFY(!in.failed());
    }
};

QTEST_GUILESS_MAIN(TestJsonIn)
#include "test_json_in.moc"
