/*
 * Runs a router without any window, over small route tables built inside each test. It covers
 * chains of redirects, parameters taken from a location, and the stack of pages. A location that
 * cannot be resolved does not throw: the returned state carries an error text, empty on success.
 */
#include "platform/router/router.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redirectLimit_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("error");
        QTest::newRow("five redirects") << 5 << false;
        // Five redirects are still followed; the sixth is the first one refused.
        QTest::newRow("six redirects") << 6 << true;
    }
    void redirectLimit()
    {
        QFETCH(int, hops);
        QFETCH(bool, error);
        QList<RouteDef> routes;
        // Routes r0 to r6 all exist, so with six hops the error can come only from the limit and
        // not from an unknown target.
        for (int i = 0; i <= 6; ++i)
            routes.append({u"r%1"_s.arg(i), u"/r%1"_s.arg(i)});
        // /r0 -> /r1 -> ... -> /r<hops>, then stays.
        Router router(routes, [hops](const RouterState &s) -> std::optional<QString> {
            // Dropping the two characters "/r" leaves the number: "/r3" gives 3 and leads to "/r4"
            // while 3 < hops.
            const int n = s.matchedLocation.mid(2).toInt();
            if (n < hops)
                return u"/r%1"_s.arg(n + 1);
            return std::nullopt;
        });
        const RouterState state = router.resolve(u"/r0"_s);
        QCOMPARE(!state.error.isEmpty(), error);
        if (!error)
            QCOMPARE(state.name, u"r%1"_s.arg(hops));
    }

    void parameters()
    {
        Router router({{u"item"_s, u"/item/:id"_s}, {u"tab"_s, u"/t/:tab(a|b)"_s}});
        auto s = router.resolve(u"/item/42?mode=edit"_s);
        QCOMPARE(s.name, u"item"_s);
        QCOMPARE(s.pathParameters.value(u"id"_s), u"42"_s);
        QCOMPARE(s.queryParameters.value(u"mode"_s), u"edit"_s);
        QCOMPARE(router.resolve(u"/t/b"_s).name, u"tab"_s);
        // The pattern must fit the whole segment, so "ab" fails although it starts with an allowed
        // "a".
        QVERIFY(!router.resolve(u"/t/ab"_s).error.isEmpty());
        QVERIFY(!router.resolve(u"/item"_s).error.isEmpty());
        // The slash is escaped; left as it is, it would split the id into two segments.
        QCOMPARE(router.namedLocation(u"item"_s, {{u"id"_s, u"a/b"_s}}),
                 std::optional<QString>(u"/item/a%2Fb"_s));
    }

    void stack()
    {
        Router router({{u"a"_s, u"/a"_s}, {u"b"_s, u"/b"_s}});
        router.go(u"/a"_s);
        QVERIFY(!router.pop());
        router.push(u"/b"_s);
        const QString bKey = router.current().pageKey;
        router.push(u"/a"_s);
        // Only the page on top may be popped by its key.
        QVERIFY(!router.popIfCurrent(bKey));
        QCOMPARE(router.stack().size(), 3);
        QVERIFY(router.pop());
        // With /a popped, the earlier /b page is on top again under its old key, so this takes the
        // stack from 2 to 1.
        QVERIFY(router.popIfCurrent(bKey));
        QCOMPARE(router.stack().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "test_router.moc"
