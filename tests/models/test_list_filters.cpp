/*
 * Exercises the helper functions that create, reset and serialise list filters, and the starting
 * values of a few small records. The reset tests first put odd values into a filter, then call the
 * helper and compare field by field, so that a field the helper misses shows up as a leftover. The
 * statistics test compares the request body as text and then key by key. No state is kept between
 * test functions: each builds its own filter, so they can run alone or in another order.
 */
#include "core/language_profile.h"
#include "models/list_filters.h"
#include "models/statistics.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestListFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void customerReset_data()
    {
        // The expected take depends on what the filter was before the reset: a last-visit list
        // falls back to 100, a plain one to 1000.
        QTest::addColumn<bool>("lastVisit");
        QTest::addColumn<qint64>("take");
        QTest::newRow("after a last-visit list") << true << qint64(100);
        QTest::newRow("after a plain list") << false << qint64(1000);
    }
    void customerReset()
    {
        QFETCH(bool, lastVisit);
        QFETCH(qint64, take);
        CustomerListFilter f;
        f.lastVisit = lastVisit;
        // 7 matches neither expected value, so a reset that leaves take alone fails in both rows.
        f.take = 7;
        f.deptorGreaterthan = 5000;
        f.intervalDays = 9;
        f.states = {CustomerStateType::DEBTOR};
        f.visitorRef = 3;
        f.catRef = 4;
        f.contain = u"علی"_s;
        resetCustomerListFilter(f);
        QCOMPARE(f.take, take);
        QVERIFY(!f.lastVisit);
        QCOMPARE(f.deptorGreaterthan, 0.0);
        QCOMPARE(f.intervalDays, 0);
        QVERIFY(f.states.isEmpty());
        QVERIFY(!f.visitorRef && !f.catRef);
        QCOMPARE(f.contain, u"علی"_s); // the search stays
        // Clearing the last visit always ends at 1000.
        f.lastVisit = true;
        // In the first row the reset has left take at 100, so the 1000 checked next has to come
        // from this call.
        clearLastVisit(f);
        QCOMPARE(f.take, 1000);
    }

    void customerDefaults()
    {
        CustomerListFilter f;
        // A take of 1000 and the range "all" count as no filter; a single state is enough to make
        // the filter non-empty, and init has to undo that.
        QVERIFY(f.isEmpty());
        QCOMPARE(f.take, 1000);
        QCOMPARE(f.dateRange.type, DateRangeType::all);
        f.states = {CustomerStateType::VISITED};
        QVERIFY(!f.isEmpty());
        initCustomerListFilter(f);
        QVERIFY(f.isEmpty());
    }

    void accountFilters()
    {
        AccountListFilter f;
        // The refID has to survive the reset, as it says whose accounts are listed, while paging
        // goes back to page 1 with 20 rows.
        f.refID = 12;
        f.page = 4;
        f.take = 99;
        f.currencyRef = 2;
        f.firstSupplyCustomer = 1;
        f.refTable = {TransType::Buy};
        f.chosen = {Account {}};
        resetAccountListFilter(f);
        QCOMPARE(f.refID, 12); // kept
        QCOMPARE(f.page, 1);
        QCOMPARE(f.take, 20);
        QCOMPARE(f.currencyRef, 0);
        QCOMPARE(f.firstSupplyCustomer, 0);
        QVERIFY(f.refTable.isEmpty() && f.chosen.isEmpty());

        // Works on the filter just reset, so refTable, refID 57 in place of 12, and
        // firstSupplyCustomer 1 in place of 0 are all set by this one call.
        applyAccountFilterType(f, 57);
        QCOMPARE(f.refTable, QList<TransType> {TransType::Customer});
        QCOMPARE(f.refID, 57);
        QCOMPARE(f.firstSupplyCustomer, 1);
        QCOMPARE(f.take, 20);
        QCOMPARE(f.page, 1);
    }

    void transKind()
    {
        TransListFilter f;
        f.page = 3;
        f.accountRef = 8;
        f.codingRef = 4;
        f.codingRefNot = 5;
        // Conditions left from the previous kind would narrow the new list, so switching kind must
        // drop the account and all three coding conditions and return to page 1.
        f.codingRefNots = {1, 2};
        setTransListFilterKind(f, TransType::CashRecDoc, 77);
        QCOMPARE(f.typerefs, QList<TransType> {TransType::CashRecDoc});
        QCOMPARE(f.idRef, 77);
        QCOMPARE(f.page, 1);
        QCOMPARE(f.take, 20);
        QCOMPARE(f.accountRef, 0);
        QVERIFY(!f.codingRef && !f.codingRefNot && f.codingRefNots.isEmpty());
        QCOMPARE(f.orderbyType, u"DESC"_s);
    }

    void productFilter()
    {
        ProductListFilter f = createProductListFilter();
        QVERIFY(f.isEmpty());
        QCOMPARE(f.take, 1000);
        // 2 is the starting value of saleinapp and does not make the filter count as filled.
        QCOMPARE(f.saleinapp, 2);
        // The input mixes two Persian digits with an ASCII 3. Normalising gives two spellings of
        // the same search: containNum with all digits Persian, contain with all digits ASCII.
        // Letters stay as they are.
        f.contain = u"کد ۱۲3"_s;
        normaliseProfileTextDigits(f, PersianProfile());
        QCOMPARE(f.containNum, u"کد ۱۲۳"_s);
        QCOMPARE(f.contain, u"کد 123"_s);
        QVERIFY(!f.isEmpty());
    }

    void statisticsFilterForm()
    {
        // The text comparison also fixes the order of the keys; types are written by name, in the
        // order given.
        StatisticsFilter f
            = initStatisticsFilter(DateRangeArgsType::non, {InfoType::Recive, InfoType::Pay});
        f.range.from = DateTime(2024, 3, 20, 10, 0, 0, 0, 0); // kind all: the bounds are not sent
        QCOMPARE(
            QString::fromUtf8(statisticsFilterToJson(f).toJson()),
            uR"({"range":{"from":null,"to":null},"customerRef":0,"visitorRef":0,"productRef":0,)"
            uR"("type":0,"types":["Recive","Pay"]})"_s);
        f = initStatisticsFilter(DateRangeArgsType::thisDay);
        f.customerRef = 5;
        // An unset type is written as null, unlike the 0 of the first case.
        f.type.reset();
        const QJsonObject o = statisticsFilterToJson(f).toObject();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The day runs from midnight to its last microsecond, so the upper bound carries six
        // decimals and the lower one three.
        QCOMPARE(o.value(u"range"_s)[u"from"_s].toString(), today + u"T00:00:00.000"_s);
        QCOMPARE(o.value(u"range"_s)[u"to"_s].toString(), today + u"T23:59:59.999999"_s);
        QCOMPARE(o.value(u"customerRef"_s).toInt(), 5);
        QVERIFY(o.value(u"type"_s).isNull());
        QCOMPARE(o.value(u"types"_s).toArray(), QJsonArray());
    }

    // The small records that the selectors and the SMS screen start from.
    void sharedRecords()
    {
        const Place place = initPlace();
        QCOMPARE(place.id, 0);
        QVERIFY(place.name.isEmpty());
        QVERIFY(place.isParent);
        QCOMPARE(place.parentID, 0);
        QCOMPARE(initPlace(4, u"Erbil"_s).name, u"Erbil"_s);

        Place source = initPlace(9, u"Centre"_s);
        source.isParent = false;
        source.parentID = 3;
        source.childCount = 2;
        source.description = u"north"_s;
        // The flag is set on the source only. The two still compare equal afterwards, so equality
        // ignores syncFlag, and the copy keeps its own NON.
        source.syncFlag = SyncFlag::Updated;
        Place target = initPlace();
        copyPlaceFilter(target, source);
        QCOMPARE(target, source);
        QCOMPARE(target.description, u"north"_s);
        QCOMPARE(target.syncFlag, SyncFlag::NON);

        ProductListFilter picker = createProductListFilter();
        // A new category lands inside the group the picker is showing: groupId 17 becomes parentId
        // 17.
        picker.groupId = 17;
        const CategoryItem item = newCategoryItemInFilteredGroup(picker);
        QCOMPARE(item.parentId, 17);
        QCOMPARE(item.id, 0);
        QCOMPARE(item.color, opaqueWhite);
        QVERIFY(!item.isCategoryItemContainer);
        QVERIFY(item.name.isEmpty() && item.thumb.isEmpty());

        const SmsSettings sms;
        QCOMPARE(sms.count, 100);
        QCOMPARE(sms.intervalDays, 30);
        QCOMPARE(sms.intervalSend, 3);
        QCOMPARE(sms.messageType, MessageType::customerState);
        QCOMPARE(sms.sent + sms.failed + sms.phone, 0);
        QVERIFY(sms.smsTemplate.isEmpty() && sms.customerStateTemplate.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestListFilters)
#include "test_list_filters.moc"
