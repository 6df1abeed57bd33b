// The texts of the server's change notices and what an event publishes.

#include "api/change_notices.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/trans_type.h"
#include "platform/log/logger.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Qt Test runs each private slot once per row of its matching _data slot. The expected strings are
// written in Persian, so every notice test depends on the language state that initTestCase sets
// before the first of them runs.
class TestChangeNotices : public QObject
{
    Q_OBJECT

    static Order order(TransType type)
    {
        // These fixed values reappear in the body that orderNotices expects: id 77, the date, both
        // names and the amount 1500. A change here has to be made there too.
        Order o = createOrder();
        o.id = 77;
        o.type = type;
        o.date = DateTime(2026, 3, 1, 10, 0, 0);
        o.customer.name = u"Shop A"_s;
        o.Visitor.name = u"Sara"_s;
        o.realsum = 1500;
        return o;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Profile and texts are set separately, and the expected strings need both: the profile
        // supplies the Persian digits, while the labels are Persian wording.
        QVERIFY(selectLanguageProfile(u"fa"_s));
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }

    void orderNotices_data()
    {
        QTest::addColumn<OrderChange>("change");
        QTest::addColumn<TransType>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("added") << OrderChange::Added << TransType::Sell
                               << u"اضافه : "_s + transTypeName(TransType::Sell);
        QTest::newRow("updated") << OrderChange::Updated << TransType::Sell
                                 << u"بروزرسانی : "_s + transTypeName(TransType::Sell);
        // For a kind without a name the title must end right after the prefix and its space, with
        // no placeholder in place of the name.
        QTest::newRow("removed, a kind without a name")
            << OrderChange::Removed << TransType::Settlement << u"حذف : "_s;
    }
    void orderNotices()
    {
        QFETCH(OrderChange, change);
        QFETCH(TransType, type);
        QFETCH(QString, title);
        const Order o = order(type);
        const ServerNotice notice = orderChangeNotice(change, o);
        QCOMPARE(notice.title, title);
        // Id, date and amount in the profile's digits; names as they are.
        const auto fa = [](const QString &t) { return toLocalDigits(currentProfile(), t); };
        // The digits are written out here because the full comparison below builds its expectation
        // with toLocalDigits. If that function returned its input unchanged, both sides there
        // could still agree, but this line would fail.
        QVERIFY(notice.body.startsWith(u"۷۷ - "_s));
        // Only the id, date and amount pass through fa. The labels and names are joined on outside
        // it, and the body ends with a space after the amount.
        QCOMPARE(notice.body,
                 fa(u"77 - "_s + formatDateTime(o.date)) + u" \r\n طرف حساب:Shop A \r\n ویزیتور:Sara"_s
                     u" \r\n قابل پرداخت:"_s
                     + fa(formatAmount(1500)) + u" "_s);
    }

    void docNoticeTakesTheFirstAmountAbove0_data()
    {
        QTest::addColumn<QList<double>>("from"); // creditor, debtor, creditorReserved, debtorReserved
        QTest::addColumn<double>("amount");
        // The order of the fields decides, not the size: creditor 5 is taken although debtor holds
        // 7.
        QTest::newRow("creditor") << QList<double> {5, 7, 0, 0} << 5.0;
        // Creditor is 0 and so is skipped; debtor 7 comes before the larger reserved creditor 9.
        QTest::newRow("debtor") << QList<double> {0, 7, 9, 0} << 7.0;
        QTest::newRow("reserved debtor") << QList<double> {0, 0, 0, 3} << 3.0;
        QTest::newRow("only zeros") << QList<double> {0, 0, 0, 0} << 0.0;
        // -4 and 0 are both passed over, so the reserved creditor 2 is the first amount above 0.
        QTest::newRow("negative is not above 0") << QList<double> {-4, 0, 2, 0} << 2.0;
    }
    void docNoticeTakesTheFirstAmountAbove0()
    {
        QFETCH(QList<double>, from);
        QFETCH(double, amount);
        Doc doc = initDoc();
        doc.id = 9;
        doc.type = TransType::CashRecDoc;
        doc.AccountFrom.name = u"Cash"_s;
        doc.AccountTo.name = u"Shop A"_s;
        doc.from.creditor = from[0];
        doc.from.debtor = from[1];
        doc.from.creditorReserved = from[2];
        doc.from.debtorReserved = from[3];
        // The amount is checked on its own first, so a wrong choice of field shows up apart from a
        // fault in the notice's wording.
        QCOMPARE(docLineAmount(doc.from), amount);
        const QString type = transTypeName(TransType::CashRecDoc);
        const ServerNotice notice = docAddedNotice(doc);
        QCOMPARE(notice.title, type);
        const auto fa = [](const QString &t) { return toLocalDigits(currentProfile(), t); };
        // Amounts are set only on doc.from, so the second party is expected to show 0.
        QCOMPARE(notice.body, u"#۹ : "_s + type + u"  \r\n بدهکار : Cash  ( "_s
                                  + fa(formatAmount(amount)) + u" ) \r\n بستانکار : Shop A ( "_s
                                  + fa(formatAmount(0)) + u" )"_s);
    }

    void eventsThatPublishNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("logged");
        // Index 1 is OrderAdded and its record is present, so the exception has to be enough to
        // suppress the notice.
        QTest::newRow("an exception") << 1 << true << QJsonObject {{u"OrderAdded"_s, QJsonObject {}}} << false;
        QTest::newRow("no data") << 2 << false << QJsonObject {} << false;
        // Index 0 is DocAdded, so a record under OrderAdded must not be picked up for it.
        QTest::newRow("another operation's record")
            << 0 << false << QJsonObject {{u"OrderAdded"_s, QJsonObject {{u"id"_s, 1}}}} << false;
        // The id is text where a number belongs. This is the only row that must leave a log entry
        // as well as publish nothing.
        QTest::newRow("a record that does not read")
            << 3 << false << QJsonObject {{u"OrderRemoved"_s, QJsonObject {{u"id"_s, u"x"_s}}}}
            << true;
    }
    void eventsThatPublishNothing()
    {
        QFETCH(int, index);
        QFETCH(bool, failed);
        QFETCH(QJsonObject, data);
        QFETCH(bool, logged);
        GraphQLResponse event;
        if (failed)
            event.exception = OperationException {{GraphQLError {u"boom"_s, {}}}, std::nullopt};
        event.data = data;
        // The log is shared by the whole process and may already hold entries, so the test looks
        // for growth instead of a fixed count.
        const qsizetype before = AppLogger::instance().history().size();
        QVERIFY(!noticeOfEvent(index, event));
        QCOMPARE(AppLogger::instance().history().size() > before, logged);
    }

    void equalNoticesAreEachTold()
    {
        // A notifier that skipped values equal to its current one would signal once here, and a
        // second identical notice would go unseen.
        QSignalSpy told(&serverNotices(), &NotifierBase::changed);
        const ServerNotice notice = orderChangeNotice(OrderChange::Added, order(TransType::Sell));
        serverNotices().setState(notice);
        serverNotices().setState(notice);
        QCOMPARE(told.count(), 2);
    }

    void operationTextsNameTheirField_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // These indexes are the same ones noticeOfEvent receives above, so reordering the
        // operations affects both tests.
        QTest::newRow("doc") << 0 << u"DocAdded"_s;
        QTest::newRow("added") << 1 << u"OrderAdded"_s;
        QTest::newRow("updated") << 2 << u"OrderUpdated"_s;
        QTest::newRow("removed") << 3 << u"OrderRemoved"_s;
    }
    void operationTextsNameTheirField()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QCOMPARE(orderChangeOperationName(index), name);
        // The name must appear twice, as the operation's name and as its field, for example
        // "subscription OrderAdded {" followed by "OrderAdded { id date". The rest of the
        // selection is left open.
        QVERIFY(orderChangeOperationText(index).startsWith(u"subscription "_s + name + u" {\n  "_s
                                                           + name + u" { id date "_s));
    }
};

QTEST_MAIN(TestChangeNotices)
#include "test_change_notices.moc"
