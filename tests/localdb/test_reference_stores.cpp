// The stores of lookup entries, currencies, exchange rates and setting rows.

#include "localdb/stores/reference_stores.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// The name and value follow from the id: entry(3, part) makes "e3" with value 30. A test can
// therefore build the record anew and look for an equal one in a list.
Itemgroup entry(qint64 id, ItemgroupPart part)
{
    Itemgroup g;
    g.id = id;
    g.name = u"e%1"_s.arg(id);
    g.part = part;
    g.value = id * 10;
    return g;
}

// Pass only a result that carries data, as the pointer from data() is used unchecked. The ids keep
// the order of the result, so callers can compare paging too.
template<typename R> QList<qint64> idsOf(const ApiResult<QList<R>> &result)
{
    QList<qint64> ids;
    for (const R &r : *result.data())
        ids << r.id;
    return ids;
}

} // namespace

class TestReferenceStores : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first: the database closes before the temporary
    // directory is deleted.
    std::unique_ptr<LocalDatabase> m_db;

private Q_SLOTS:
    void init()
    {
        // The old database is let go before its file is removed. The tests share one directory, so
        // a file left in it would carry rows over from the test before.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
    }
    void cleanup() { m_db.reset(); }

    void lookupListsHoldOnePart()
    {
        const ItemgroupsLocalService store(m_db.get());
        QList<Itemgroup> rows;
        // Ten ids are multiples of 3 and become types, the other twenty groups; entry -4 below
        // makes that 21 groups in 31 rows.
        for (qint64 id = 1; id <= 30; ++id)
            rows << entry(id, id % 3 == 0 ? ItemgroupPart::CustomersType : ItemgroupPart::CustomersGroup);
        rows << entry(-4, ItemgroupPart::CustomersGroup); // kept as it is: no removal here
        // This is id 1, which is read back further down; without an image here, the check there
        // would prove nothing.
        rows[0].image = Imagex {};
        QVERIFY(apiResultHasNoError(store.save(rows)));
        QCOMPARE(store.count(), 31);

        ListQueryArgs args(1000);
        args.type = enumIndex(ItemgroupPart::CustomersGroup);
        const auto groups = store.gets(args);
        QCOMPARE(groups.data()->size(), 21);
        QCOMPARE(groups.data()->first().id, -4);
        QVERIFY(!groups.data()->contains(entry(3, ItemgroupPart::CustomersType)));
        args.take = 5;
        args.page = 2;
        // The groups run in id order, so with five to a page the first holds -4, 1, 2, 4, 5 and
        // the second starts at 7.
        QCOMPARE(idsOf(store.gets(args)), (QList<qint64> {7, 8, 10, 11, 13}));
        args.type = 99;
        QVERIFY(!apiResultHasNoError(store.gets(args)));

        QVERIFY(!store.get(1).data()->image); // the store keeps no image
        const auto removed = store.delByID(404);
        QCOMPARE(removed.variant(), ApiResult<Itemgroup>::Variant::Failure);
        QCOMPARE(removed.data()->id, 404);
        QCOMPARE(removed.data()->part, ItemgroupPart::non);
    }

    void currenciesAndRatesComeWhole()
    {
        const CurrenciesLocalService currencies(m_db.get());
        const MarketsLocalService markets(m_db.get());
        QList<Currency> cs;
        QList<Market> ms;
        for (qint64 id = 1; id <= 25; ++id) {
            Currency c;
            c.id = id;
            c.name = u"c"_s;
            cs << c;
            Market m;
            m.id = id;
            // Differs from the 1.0 of a new rate, so the answer to a removal can be told from the
            // removed row.
            m.currencyRatioM = 2;
            ms << m;
        }
        QVERIFY(apiResultHasNoError(currencies.save(cs)));
        QVERIFY(apiResultHasNoError(markets.save(ms)));
        QCOMPARE(currencies.gets().data()->size(), 25);
        QCOMPARE(markets.gets().data()->size(), 25);

        // A removed rate answers a new rate, not the removed id.
        const auto removed = markets.delByID(7);
        QCOMPARE(removed.variant(), ApiResult<Market>::Variant::Data);
        QCOMPARE(removed.data()->id, 0);
        QCOMPARE(removed.data()->currencyRatioM, 1.0);
        QVERIFY(!markets.get(7).data());
        QCOMPARE(markets.delByID(7).variant(), ApiResult<Market>::Variant::Failure);
    }

    void settingRowsByName()
    {
        const LocalSettingStore store(m_db.get());
        QList<Setting> rows;
        for (int i = 1; i <= 25; ++i)
            rows << Setting {u"key_%1"_s.arg(i), QString::number(i), SyncFlag::NON};
        QVERIFY(apiResultHasNoError(store.save(rows)));
        QCOMPARE(store.get(u"key_7"_s).data()->value, u"7"_s);
        const auto otherCase = store.get(u"KEY_7"_s);
        QCOMPARE(otherCase.variant(), ApiResult<Setting>::Variant::Failure);
        QCOMPARE(otherCase.errorText(), u""_s);

        ListQueryArgs first(100);
        // The full list is the yardstick: page 2 of ten rows is entries 10 to 19. By name, key_10
        // would come before key_2.
        const QList<Setting> all = *store.gets(first).data();
        QCOMPARE(all.size(), 25);
        ListQueryArgs second(10);
        second.page = 2;
        QCOMPARE(*store.gets(second).data(), all.mid(10, 10)); // key order, not name order

        store.update(Setting {u"key_7"_s, u"seven"_s, SyncFlag::NON});
        QCOMPARE(store.get(u"key_7"_s).data()->value, u"seven"_s);
        QCOMPARE(store.count(), 25);
    }
};

QTEST_GUILESS_MAIN(TestReferenceStores)
#include "test_reference_stores.moc"
