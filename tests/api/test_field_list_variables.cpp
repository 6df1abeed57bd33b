// The variables of the cheque, income and expense, instalment, visit, tracking, chat message
// and stock ledger lists: keys in the server's order, and how each range is sent.

#include "api/list_variables.h"
#include "models/field_filters.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Calls the variable builders directly, without a peer or a database, and checks the JSON they
// produce. keyOrder compares the keys of default filters, so a key has to be present even when its
// filter is unset; ranges fills in single fields and looks at the values. Order is read from the
// builder's own result, because toObject gives a QJsonObject, which sorts its keys. The helper
// here passes the parsed bounds on as they are and marks the range as chosen.
DateRange set(const char *from, const char *to)
{
    DateRange r(DateTime::fromIso(QString::fromLatin1(from)), DateTime::fromIso(QString::fromLatin1(to)));
    r.type = DateRangeType::range;
    return r;
}

} // namespace

class TestFieldListVariables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyOrder_data()
    {
        // The builders run while the table is filled, so a row holds two finished lists of keys
        // and keyOrder only compares them.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("chat messages")
            << chatListVariables(ChatListFilter()).keys()
            << QStringList {u"page"_s, u"take"_s, u"orderbyField"_s, u"orderbyType"_s,
                            u"contain"_s, u"chatId"_s, u"senderId"_s, u"type"_s, u"from"_s,
                            u"to"_s};
        // Here orderbyType comes before orderbyField, the reverse of the chat list, so the lists
        // cannot share one common beginning.
        QTest::newRow("income and expense")
            << inOutListVariables(InOutListFilter()).keys()
            << QStringList {u"page"_s, u"take"_s, u"orderbyType"_s, u"orderbyField"_s,
                            u"contain"_s, u"subref"_s, u"customerRef"_s, u"currencyRef"_s,
                            u"projectRef"_s, u"type"_s, u"ownerRef"_s, u"from"_s, u"to"_s};
        QTest::newRow("instalments")
            << instalmentListVariables(InstalmentListFilter()).keys()
            << QStringList {u"page"_s, u"take"_s, u"orderbyField"_s, u"orderbyType"_s,
                            u"customerRef"_s, u"contain"_s, u"statusRefs"_s, u"from"_s, u"to"_s,
                            u"fromItemExpire"_s, u"toItemExpire"_s, u"fromItemRecive"_s,
                            u"toItemRecive"_s};
        // The visit list has no orderbyField key at all.
        QTest::newRow("visits")
            << visitListVariables(VisitListFilter()).keys()
            << QStringList {u"page"_s, u"take"_s, u"orderbyType"_s, u"contain"_s, u"typeRef"_s,
                            u"state"_s, u"categoryId"_s, u"customerRef"_s, u"visitorRef"_s,
                            u"from"_s, u"to"_s};
        QTest::newRow("tracking")
            << trackingListVariables(TrackingListFilter()).keys()
            << QStringList {u"page"_s, u"take"_s, u"orderbyField"_s, u"orderbyType"_s,
                            u"accountRef"_s, u"contain"_s, u"from"_s, u"to"_s};
        QTest::newRow("stock ledger")
            << cardexListVariables(CardexFilter()).keys()
            << QStringList {u"page"_s, u"take"_s, u"orderbyField"_s, u"orderbyType"_s,
                            u"productRef"_s, u"contain"_s, u"from"_s, u"to"_s};
    }
    void keyOrder()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        QCOMPARE(keys, expected);
    }

    // The income and expense and visit lists consult the range's kind; the others send the
    // bounds as they are.
    void ranges()
    {
        InOutListFilter inout;
        // Bounds alone leave the type at something other than range, so the lower bound is not
        // sent although it is filled in.
        inout.dateRange = DateRange(DateTime::fromIso(u"2026-01-01T00:00:00"_s), {});
        QVERIFY(inOutListVariables(inout).toObject().value(u"from"_s).isNull());
        inout.dateRange = set("2026-01-01T00:00:00", "2026-01-31T00:00:00");
        // Compares the start only, which leaves open how the builder writes fractions of a second
        // or the zone.
        QVERIFY(inOutListVariables(inout).toObject().value(u"from"_s).toString().startsWith(
            u"2026-01-01T00:00:00"_s));

        InstalmentListFilter plans;
        // Built in the same way as the income range above, yet here the lower bound does go out.
        plans.itemExpire = DateRange(DateTime::fromIso(u"2026-02-01T00:00:00"_s), {});
        const QJsonObject sent = instalmentListVariables(plans).toObject();
        QVERIFY(sent.value(u"fromItemExpire"_s).toString().startsWith(u"2026-02-01T00:00:00"_s));
        // The missing upper bound is sent as null and not left out: isNull is false for a key that
        // does not exist. The productRef check below relies on this too.
        QVERIFY(sent.value(u"toItemExpire"_s).isNull());

        TrackingListFilter points; // today, by its preset
        QVERIFY(!trackingListVariables(points).toObject().value(u"from"_s).isNull());

        CardexFilter ledger;
        QVERIFY(cardexListVariables(ledger).toObject().value(u"productRef"_s).isNull());
        VisitListFilter visits;
        visits.state = CustomerStateType::DEBTOR;
        // The state travels as the number enumIndex gives, not as a name.
        QCOMPARE(visitListVariables(visits).toObject().value(u"state"_s).toInt(),
                 int(enumIndex(CustomerStateType::DEBTOR)));
    }
};

QTEST_GUILESS_MAIN(TestFieldListVariables)
#include "test_field_list_variables.moc"
