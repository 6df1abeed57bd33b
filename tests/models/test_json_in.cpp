// A reader finds every key of each object of a list, whatever keys the objects before it had,
// and an object of the same record read inside another does not disturb the outer read.

#include "models/json_io.h"

#include <QTest>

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
} // namespace

class TestJsonIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyObjectOfAList()
    {
        const QList<QJsonObject> list {tenKeys(0), tenKeys(100), tenKeys(200, u"other"_s, 3),
                                       tenKeys(300, u"k33"_s, 9), tenKeys(400), tenKeys(500)};
        for (const QJsonObject &o : list) {
            JsonIn in(o, u"TestRecord");
            for (int i = 0; i < 10; ++i) {
                const QString key = u"k%1"_s.arg(i);
                QCOMPARE(in.has(key), o.contains(key));
                QCOMPARE(in.optInt(key), o.contains(key)
                                             ? std::optional<qint64>(o.value(key).toInteger())
                                             : std::nullopt);
            }
            QCOMPARE(in.optInt(u"other"_s).has_value(), o.contains(u"other"_s));
            QCOMPARE(in.optInt(u"k33"_s).has_value(), o.contains(u"k33"_s));
            QVERIFY(!in.failed());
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
