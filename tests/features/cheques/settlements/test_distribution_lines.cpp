// The distribution list's query and tabs, the rows of its grid and of the lines grid, the filter
// panel's distributor and range, who may write a distribution, and what Save sends.

#include "../../../support/feature_fixture.h"

#include "api/accounting_operations.h"
#include "features/cheques/settlements/distribution_lines.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// These cases need no server: they call the functions behind the list, the panel and the form
// directly and look at the filter, the JSON variables or the grid row that results. The language
// profile is shared by all cases, and the expected texts are Persian, so a case that switches
// profile has to switch back.
class TestDistributionLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::useProfile(u"fa"_s); }

    // A new filter's first page: Distribution alone, no status, no distributor, no dates.
    void firstQuery()
    {
        // The page filter goes through the same conversion that yields the query's variables, so
        // the checks below see JSON values and not only the filter's fields.
        const QJsonObject v = docListVariables(distributionPageFilter(DocListFilter(), 1, 20)).toObject();
        QCOMPARE(v.value(u"page"_s).toInt(), 1);
        QCOMPARE(v.value(u"take"_s).toInt(), 20);
        QCOMPARE(v.value(u"typerefs"_s).toArray(), QJsonArray {int(TransType::Distribution)});
        // Pins the number itself, since the kind is sent as an integer.
        QCOMPARE(int(TransType::Distribution), 53);
        QCOMPARE(v.value(u"statusRefs"_s).toArray(), QJsonArray());
        // An absent key reads as undefined, for which isNull() is false. These checks therefore
        // need creatorRef, from and to to be present with an explicit null.
        QVERIFY(v.value(u"creatorRef"_s).isNull());
        QVERIFY(v.value(u"from"_s).isNull());
        QVERIFY(v.value(u"to"_s).isNull());
        QCOMPARE(v.value(u"orderbyField"_s).toString(), u"date"_s);
        QCOMPARE(v.value(u"orderbyType"_s).toString(), u"DESC"_s);
        // Whatever a command left in the kinds, a page asks for distributions.
        DocListFilter other;
        // Starts from a filter set to sales to show that the kinds are replaced, not added to:
        // Sell is gone and Distribution stands alone.
        other.typerefs = {TransType::Sell};
        QCOMPARE(distributionPageFilter(other, 3, 20).typerefs, QList<TransType> {TransType::Distribution});
        QCOMPARE(distributionPageFilter(other, 3, 20).page, 3);
    }

    // All sends an empty status list, which means no narrowing by status; the other tabs send
    // exactly one status each, 1 to 4.
    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QList<qint64>>("states");
        using D = DistributionTab;
        QTest::newRow("All") << int(D::All) << QList<qint64>();
        QTest::newRow("InProgress") << int(D::InProgress) << QList<qint64> {1};
        QTest::newRow("Send") << int(D::Send) << QList<qint64> {2};
        QTest::newRow("Delivered") << int(D::Delivered) << QList<qint64> {3};
        QTest::newRow("archive") << int(D::Archive) << QList<qint64> {4};
    }
    // Each tab sends its statuses and drops the distributor; the tab is highlighted.
    void tabs()
    {
        QFETCH(int, tab);
        QFETCH(QList<qint64>, states);
        DistributionGridState grid;
        DocListFilter filter;
        // The filter starts with a distributor and the status of the archive, so choosing a tab
        // has to overwrite both. For InProgress the list must go from 4 to 1, and for All it must
        // become empty.
        filter.creatorRef = 110300004;
        filter.statusRefs = {4};
        grid.selectTab(filter, DistributionTab(tab));
        QCOMPARE(grid.tabIndex, tab);
        QCOMPARE(filter.statusRefs, states);
        // Dropping the distributor leaves a 0 in the optional and not an empty optional, unlike
        // the untouched filter in firstQuery, whose creatorRef goes out as null.
        QCOMPARE(filter.creatorRef, std::optional<qint64>(0));
        QCOMPARE(docListVariables(filter).toObject().value(u"creatorRef"_s).toInt(), 0);
    }

    // Delivered is a tab of the Persian edition only.
    void tabsOfEditions()
    {
        using D = DistributionTab;
        QCOMPARE(distributionTabs(u"fa"_s), (QList<D> {D::All, D::InProgress, D::Send, D::Delivered, D::Archive}));
        // The comparison is by position, so the remaining tabs must also keep their order when
        // Delivered is left out.
        QCOMPARE(distributionTabs(u"ku"_s), (QList<D> {D::All, D::InProgress, D::Send, D::Archive}));
    }

    void listRow()
    {
        Doc d = initDoc({.id = 41, .type = TransType::Distribution});
        d.statusRef = 3;
        d.subject = u"North route"_s;
        d.creditor = 1500;
        // Built before a distributor is set, so its cell must be empty instead of showing a number
        // or a placeholder. The row is a snapshot: the later changes to the document do not reach
        // it, and the status check further down still reads it.
        const GridRowData bare = buildDistributionGridRow(d);
        QCOMPARE(bare.value(u"distributor"_s).toString(), QString());
        QCOMPARE(bare.value(u"id"_s).toLongLong(), 41);
        QCOMPARE(bare.value(u"description"_s).toString(), u"North route"_s);
        QCOMPARE(bare.value(u"creditor"_s).toDouble(), 1500.0);
        d.creatorRef = 110300004;
        d.AccountCreator = createAccount(110300004, u"Cab Traders"_s);
        QCOMPARE(buildDistributionGridRow(d).value(u"distributor"_s).toString(), u"Cab Traders"_s);
        // The status shows in the profile's language, Delivered in every edition.
        QCOMPARE(bare.value(u"statusRef"_s).toString(), u"تحویل شده"_s);
        // The label is chosen while the row is built, so the row is built anew after the switch.
        // Under this profile status 3 gives the Kurdish text.
        test::useProfile(u"en"_s);
        QCOMPARE(buildDistributionGridRow(d).value(u"statusRef"_s).toString(), u"گەیندراوە"_s);
        // The following cases expect Persian labels, lineRow for one, so the profile is put back
        // here.
        test::useProfile(u"fa"_s);
        // A status without a label shows its number in the profile's digits instead of an empty
        // cell.
        d.statusRef = 9;
        QCOMPARE(buildDistributionGridRow(d).value(u"statusRef"_s).toString(), toLocalDigits(currentProfile(), u"9"_s));
        QCOMPARE(distributionListColumns().size(), 9);
    }

    // A line keyed by itself, its journal line and its row; statusRef 2 is "returned".
    void lineRow()
    {
        SettleItem item;
        item.id = 5;
        item.row = 2;
        item.statusRef = 2;
        item.debtor = 320;
        // The line's id 5, the journal line's id 7 and its idRef 88 all differ, so a cell filled
        // from the wrong one shows up. In the key "5-7-2" the last part is the row.
        item.trans = createTrans({.id = 7, .accountRef = 110300004});
        item.trans.idRef = 88;
        item.trans.account = createAccount(110300004, u"Cab Traders"_s);
        const GridRowData row = distributionLineGridRow(item);
        QCOMPARE(row.value(u"key"_s).toString(), u"5-7-2"_s);
        QCOMPARE(row.value(u"transid"_s).toLongLong(), 7);
        QCOMPARE(row.value(u"idref"_s).toLongLong(), 88);
        QCOMPARE(row.value(u"account"_s).toString(), u"Cab Traders"_s);
        QCOMPARE(row.value(u"debtor"_s).toDouble(), 320.0);
        QCOMPARE(row.value(u"status"_s).toString(), u"برگشتی"_s);
        const QList<GridColumn> columns = distributionLineColumns();
        QStringList fields;
        for (const GridColumn &c : columns)
            fields << c.field;
        // The first column has an empty field name and so is bound to no named cell. The order
        // counts as well as the set.
        QCOMPARE(fields, (QStringList {QString(), u"row"_s, u"id"_s, u"idref"_s, u"transid"_s, u"date"_s,
                                       u"type"_s, u"account"_s, u"debtor"_s, u"status"_s, u"description"_s}));
        // Only the two internal ids are hidden, and the row still carries their cells; idref stays
        // visible.
        for (const GridColumn &c : columns)
            QCOMPARE(c.hidden, c.field == u"id"_s || c.field == u"transid"_s);
    }

    // "all" sends no dates; a range ends on the last instant of its end day.
    void panelRange()
    {
        DocListFilter f;
        // The end is given as 09:30 on 17 December and must be moved to the end of that day, or
        // documents from later that day would fall outside. The start is kept as given.
        setDistributionFilterRange(f, DateTime(2026, 12, 1), DateTime(2026, 12, 17, 9, 30), DateRangeType::range);
        QCOMPARE(*f.dateRange.from, DateTime(2026, 12, 1));
        QCOMPARE(*f.dateRange.to, computeEndOfDay(QDate(2026, 12, 17)));
        QVERIFY(!docListVariables(f).toObject().value(u"to"_s).isNull());
        // Reuses the filter that still holds the range above, and passes dates along with "all".
        // Neither may reach the query.
        setDistributionFilterRange(f, DateTime(2026, 12, 1), DateTime(2026, 12, 17), DateRangeType::all);
        QVERIFY(docListVariables(f).toObject().value(u"from"_s).isNull());
        QVERIFY(docListVariables(f).toObject().value(u"to"_s).isNull());
    }

    // A chosen distributor sends its account; clearing sends 0 and empties the name.
    void panelDistributor()
    {
        DocListFilter f;
        QString name;
        Customer c;
        c.name = u"Cab Traders"_s;
        c.accountRef = 110300004;
        // It is the customer's accountRef that goes into creatorRef, and the name is handed back
        // through the pointer for display.
        setDistributionFilterDistributor(f, c, &name);
        QCOMPARE(name, u"Cab Traders"_s);
        QCOMPARE(docListVariables(f).toObject().value(u"creatorRef"_s).toInteger(), 110300004);
        setDistributionFilterDistributor(f, std::nullopt, &name);
        QCOMPARE(name, QString());
        QCOMPARE(docListVariables(f).toObject().value(u"creatorRef"_s).toInt(), 0);
        // Needed beside the check for 0, because toInt() also gives 0 for a null. A cleared
        // distributor must go out as a real 0.
        QVERIFY(!docListVariables(f).toObject().value(u"creatorRef"_s).isNull());
    }

    // Manager and admin pass with no acts granted at all, while the other roles get just what is
    // listed. The two distributor rows split the rights: Create alone opens only new
    // distributions, and Update with Delete opens stored ones but no new one.
    void rights_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QList<int>>("acts");
        QTest::addColumn<bool>("createNew");
        QTest::addColumn<bool>("updateStored");
        QTest::addColumn<bool>("remove");
        using A = Act;
        QTest::newRow("manager") << int(AppRoles::MANAGER) << QList<int>() << true << true << true;
        QTest::newRow("admin") << int(AppRoles::ADMIN) << QList<int>() << true << true << true;
        QTest::newRow("seller without rights") << int(AppRoles::SELLER) << QList<int>() << false << false << false;
        QTest::newRow("distributor creating") << int(AppRoles::DISTRIBUTOR) << QList<int> {int(A::Create)} << true
                                              << false << false;
        QTest::newRow("distributor updating") << int(AppRoles::DISTRIBUTOR)
                                              << QList<int> {int(A::Update), int(A::Delete)} << false << true << true;
    }
    // Save needs Create for a new distribution and Update for a stored one; Delete needs Delete.
    void rights()
    {
        QFETCH(int, role);
        QFETCH(QList<int>, acts);
        QFETCH(bool, createNew);
        QFETCH(bool, updateStored);
        QFETCH(bool, remove);
        // Turns the plain numbers of the row into grants, all of them on the kind Distribution.
        QList<std::pair<TransType, Act>> granted;
        for (int a : acts)
            granted.append({TransType::Distribution, Act(a)});
        const UserAccess access = test::accessOf(u"fa"_s, AppRoles(role), granted);
        // A settlement made with no fields set stands for a new one and the one with id 12 for a
        // stored one; this difference decides which right is asked for.
        QCOMPARE(maySaveDistribution(access, createSettle({})), createNew);
        QCOMPARE(maySaveDistribution(access, createSettle({.id = 12})), updateStored);
        QCOMPARE(mayDeleteDistribution(access), remove);
        // The row menu must agree with mayDeleteDistribution, so that Delete is not offered where
        // it would be refused. View stays for every role here, even the seller without rights.
        QCOMPARE(buildDistributionRowActions(access).testFlag(GridRowAction::Delete), remove);
        QVERIFY(buildDistributionRowActions(access).testFlag(GridRowAction::View));
    }

    // Save writes the distributor into creatorRef and the kind Distribution.
    void savedForm()
    {
        Settle s = createSettle({.id = 12, .accountFromRef = 0});
        // Starts with another creatorRef, so the 5 must give way to the account chosen in the
        // form. The distributor must not land in accountFromRef, which stays 0.
        s.creatorRef = 5;
        const Settle out = distributionToSave(s, createAccount(110300004, u"Cab Traders"_s));
        QCOMPARE(out.creatorRef, 110300004);
        QCOMPARE(out.type, TransType::Distribution);
        QCOMPARE(out.accountFromRef, 0);
    }
};

QTEST_MAIN(TestDistributionLines)
#include "test_distribution_lines.moc"
