// The variables of the list queries: key order, nulls and the date encodings.

#include "api/list_variables.h"
#include "models/list_filters.h"
#include "models/trans_type.h"

#include <QTimeZone>

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Small stand-ins with the fields that the builders read.
struct CustomerFilter
{
    // These defaults appear in the JSON that customerKeysInOrder expects, such as take 1000, so
    // the two have to change together.
    int page = 1, take = 1000, categoryId = 0, type = 0, counting = 0;
    std::optional<qint64> placeRef, visitorRef, catRef, intervalDays, lastVisitVisitorRef;
    std::optional<double> deptorGreaterthan;
    QString contain;
    QList<CustomerStateType> states;
    QList<qint64> types;
    DateRange dateRange;
    std::optional<DateTime> updateDate, lastVisitDate;
    bool lastVisit = false;
};

// saleinapp starts at 2, not 0, and productKeysInOrder expects that 2 in its output.
struct ProductFilter
{
    int page = 1, take = 1000, categoryId = 0, groupId = 0, typeFlag = 0, saleinapp = 2,
        counting = 0;
    std::optional<qint64> visitorGroupRef;
    QString contain, containNum;
    std::optional<DateTime> updateDate;
};

struct OrderFilter
{
    int page = 1, take = 20;
    qint64 customerRef = 0, visitorRef = 0;
    QList<TransType> typeRefs;
    std::optional<qint64> statusId;
    bool items = false;
    DateRange dateRange;
};

// The three ranges are separate because the choice of sort field depends on which of them is set.
struct ChequeFilter
{
    int page = 1, take = 1000;
    qint64 customerRef = 0;
    QString contain = u"A-1045"_s;
    QList<LastactCheqeType> states;
    DateRange expireyDate, dateLastAct, exportDate;
};

// Page 2 and type 11 differ from the usual first-page defaults, so the output shows that the
// values come from the argument.
struct PlainArgs
{
    int page = 2, take = 20, type = 11, categoryId = 0;
    QString contain = u"x"_s;
};

// Gives the map as text in its own key order. Comparing this text also checks the order, which a
// QJsonObject can't show because it sorts its keys.
QString json(const JsonMap &map)
{
    return QString::fromUtf8(map.toJson());
}

// d1 has no microseconds and d2 has 999, so the pair covers both printed lengths: .250 with three
// digits and .999999 with six.
const DateTime d1(2024, 3, 20, 10, 30, 0, 250, 0);
const DateTime d2(2024, 3, 21, 23, 59, 59, 999, 999);

} // namespace

// The builders are called directly and no server is involved. Where key order matters the JSON
// text or keys() is compared; single values are read through toObject().
class TestListVariables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void customerKeysInOrder()
    {
        CustomerFilter f;
        f.visitorRef = 7;
        // The states travel as numbers under typeRef, here [2,5], while the plain ids of types
        // keep their own key.
        f.states = {CustomerStateType::DEBTOR, CustomerStateType::VISITED};
        f.types = {3, 4};
        // An unset placeRef is sent as null, but unset fields such as catRef or updateDate leave
        // no key at all. The flag lastVisit goes out as 0, not false.
        QCOMPARE(
            json(customerListVariables(f)),
            uR"({"page":1,"take":1000,"orderbyField":"date","orderbyType":"DESC","categoryId":0,"type":0,)"
            uR"("placeRef":null,"visitorRef":7,"contain":"","typeRef":[2,5],"types":[3,4],"from":null,"to":null,)"
            uR"("ver":2,"counting":0,"lastVisit":0})"_s);
    }

    void customerOptionalKeys()
    {
        CustomerFilter f;
        f.dateRange = DateRange(d1, d2); // kind all: the customer list still sends both bounds
        f.updateDate = DateTime(2024, 3, 20, 12, 0, 0, 0, 5);
        f.lastVisitDate = d1;
        f.lastVisit = true;
        f.catRef = 9;
        f.deptorGreaterthan = 1500.5;
        f.intervalDays = 30;
        f.lastVisitVisitorRef = 4;
        const JsonMap m = customerListVariables(f);
        // mid(11) skips the eleven keys from page to types, which customerKeysInOrder already
        // covers. The two dates come between "to" and "ver", the other optional keys after
        // lastVisit.
        QCOMPARE(m.keys().mid(11),
                 (QStringList {u"from"_s, u"to"_s, u"updateDate"_s, u"lastVisitDate"_s, u"ver"_s,
                               u"counting"_s, u"lastVisit"_s, u"catRef"_s, u"deptorGreaterthan"_s,
                               u"intervalDays"_s, u"lastVisitVisitorRef"_s}));
        const QJsonObject o = m.toObject();
        QCOMPARE(o.value(u"from"_s).toString(), u"2024-03-20T10:30:00.250"_s);
        QCOMPARE(o.value(u"to"_s).toString(), u"2024-03-21T23:59:59.999999"_s);
        // The update date goes in UTC with "Z", the last visit as held.
        const QString utc = QDateTime(QDate(2024, 3, 20), QTime(12, 0))
                                .toTimeZone(QTimeZone::utc())
                                .toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
        // The expected text is worked out from local time, so it holds in any time zone. The 5
        // microseconds are appended as 005 to the milliseconds, giving .000005Z.
        QCOMPARE(o.value(u"updateDate"_s).toString(), utc + u"005Z"_s);
        QCOMPARE(o.value(u"lastVisitDate"_s).toString(), u"2024-03-20T10:30:00.250"_s);
        QCOMPARE(o.value(u"lastVisit"_s).toInt(), 1);
    }

    void productKeysInOrder()
    {
        ProductFilter f;
        f.contain = u"tea"_s;
        // The last argument, false, turns the order to ASC. showFlag, ver and showNegative have no
        // field in the filter; the builder adds them itself.
        QCOMPARE(
            json(productListVariables(f, SortFieldName::name, false)),
            uR"({"page":1,"take":1000,"orderbyField":"name","orderbyType":"ASC","categoryId":0,"groupId":0,)"
            uR"("showFlag":0,"typeFlag":0,"visitorGroupRef":null,"contain":"tea","saleinapp":2,"containNum":"",)"
            uR"("ver":2,"counting":0,"showNegative":0})"_s);
        f.updateDate = d1;
        // The UTC time depends on the zone of the machine, so only the closing Z is checked.
        QVERIFY(productListVariables(f, SortFieldName::updateDate, true)
                    .toObject()
                    .value(u"updateDate"_s)
                    .toString()
                    .endsWith(u'Z'));
    }

    void orderRangeOfKindAllSendsNulls()
    {
        OrderFilter f;
        // The range holds two bounds but is of kind all, so the order list sends null for both,
        // unlike the customer list above.
        f.dateRange = DateRange(d1, d2);
        f.typeRefs = {TransType::Sell, TransType::RevertSell};
        QCOMPARE(
            json(orderListVariables(f)),
            uR"({"page":1,"take":20,"orderbyType":"DESC","categoryId":0,"customerRef":0,"visitorRef":0,)"
            uR"("typeRefs":[3,4],"userid":0,"items":false,"from":null,"to":null})"_s);
        // An unset status has no key in the JSON above. Once set, it comes at index 7, right after
        // typeRefs and before userid.
        f.statusId = 5;
        // A day range isn't of kind all, so its bounds are sent.
        f.dateRange = DateRange::thisDay();
        const JsonMap m = orderListVariables(f);
        QCOMPARE(m.keys().at(7), u"status"_s);
        QVERIFY(!m.toObject().value(u"from"_s).isNull());
    }

    void orderItemFilterStartsEmpty()
    {
        // As the invoice item dialog builds it for the earlier prices.
        OrderItemsReportFilter f(2, 7);
        // The constructor arguments 2 and 7 arrive as customerRef and productRef. Empty lists are
        // sent as [] and an unset status as 0, not null.
        QCOMPARE(
            json(orderItemListVariables(f)),
            uR"({"page":1,"take":20,"orderbyType":"DESC","categoryId":0,"customerRef":2,"visitorRef":0,)"
            uR"("productRef":7,"factorType":[],"factorIds":[],"status":0,"aggregation":0,"userid":0,)"
            uR"("from":null,"to":null})"_s);
        f.factorType = {TransType::Sell, TransType::Buy};
        f.factorIds = {10, 11};
        // Only the id 4 of the group is sent as status, not its title.
        f.status = initItemgroup(4, u"paid"_s);
        f.dateRange = DateRange(d1, d2, DateRangeArgsType::non);
        // The kind is set after construction; with kind range the builder sends the bounds.
        f.dateRange.type = DateRangeType::range;
        const QJsonObject o = orderItemListVariables(f).toObject();
        // The numbers keep the order of the list, Sell (3) before Buy (2), and aren't sorted.
        QCOMPARE(o.value(u"factorType"_s).toArray(), (QJsonArray {3, 2}));
        QCOMPARE(o.value(u"factorIds"_s).toArray(), (QJsonArray {10, 11}));
        QCOMPARE(o.value(u"status"_s).toInt(), 4);
        QCOMPARE(o.value(u"to"_s).toString(), u"2024-03-21T23:59:59.999999"_s);
    }

    void chequeSort_data()
    {
        QTest::addColumn<bool>("expirey");
        QTest::addColumn<bool>("lastAct");
        QTest::addColumn<bool>("exportSet");
        QTest::addColumn<QString>("field");
        // With no range set, the sort falls back to the expiry date.
        QTest::newRow("none") << false << false << false << u"ExpireyDate"_s;
        QTest::newRow("last act only") << false << true << false << u"DateLastAct"_s;
        // When both ranges are set, the expiry date wins over the last act.
        QTest::newRow("expiry and last act") << true << true << false << u"ExpireyDate"_s;
        QTest::newRow("export only") << false << false << true << u"ExportDate"_s;
    }
    void chequeSort()
    {
        QFETCH(bool, expirey);
        QFETCH(bool, lastAct);
        QFETCH(bool, exportSet);
        ChequeFilter f;
        // A range that isn't set here keeps its default value, which the builder treats as no
        // filter.
        if (expirey)
            f.expireyDate = DateRange::thisDay();
        if (lastAct)
            f.dateLastAct = DateRange::thisDay();
        if (exportSet)
            f.exportDate = DateRange::thisDay();
        f.states = {LastactCheqeType::Rec7Rec, LastactCheqeType::Relapse16Rec};
        const JsonMap m = chequeListVariables(f);
        QTEST(m.toObject().value(u"orderbyField"_s).toString(), "field");
        // All thirteen keys are sent in each row, whichever ranges are set; only the values and
        // the sort field change.
        QCOMPARE(m.keys(),
                 (QStringList {u"page"_s, u"take"_s, u"orderbyType"_s, u"orderbyField"_s,
                               u"customerRef"_s, u"contain"_s, u"lastActRef"_s,
                               u"expireyDateFrom"_s, u"expireyDateTo"_s, u"dateLastActFrom"_s,
                               u"dateLastActTo"_s, u"exportDateFrom"_s, u"exportDateTo"_s}));
        QCOMPARE(m.toObject().value(u"contain"_s).toString(), u"A-1045"_s);
        QCOMPARE(m.toObject().value(u"lastActRef"_s).toArray(), (QJsonArray {7, 16}));
        // The bound is null exactly when the row leaves the last act range unset.
        QCOMPARE(m.toObject().value(u"dateLastActFrom"_s).isNull(), !lastAct);
    }

    void plainArgs()
    {
        // PlainArgs has no showFlag and no sort order, so the 0 and the DESC come from the
        // builder.
        QCOMPARE(
            json(listQueryArgsVariables(PlainArgs {})),
            uR"({"page":2,"take":20,"type":11,"orderbyType":"DESC","contain":"x","categoryId":0,"showFlag":0})"_s);
    }

    void infoHistoryDefaultsToThirtyDays()
    {
        // The current time is passed in, which keeps the result fixed. Thirty days back from 20
        // March 2024 cross a leap-year February: 20 days lead to 29 February and 10 more to 19
        // February, at the same hour.
        const DateTime now(2024, 3, 20, 9, 0);
        const QJsonObject o = infoHistoryVariables(1, 10, DateRange(), now).toObject();
        QCOMPARE(o.value(u"from"_s).toString(), u"2024-02-19T09:00:00.000"_s);
        QCOMPARE(o.value(u"to"_s).toString(), u"2024-03-20T09:00:00.000"_s);
    }
};

QTEST_GUILESS_MAIN(TestListVariables)
#include "test_list_variables.moc"
