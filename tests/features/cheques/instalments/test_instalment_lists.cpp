// The instalment lists without their widgets: the filter record and its ranges, the card
// list's pages and its search among the plans loaded, the plan grid's pages, the state tabs,
// the grid rows (period names, one key per instalment, the area cut, what is still owed), and
// the local store's answers offline.

#include "../../../api/repository_fixture.h"
#include "../../../support/feature_fixture.h"

#include "api/field_repositories.h"
#include "api/list_variables.h"
#include "core/date_range.h"
#include "features/cheques/instalments/instalment_filter.h"
#include "features/cheques/instalments/instalment_grid.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "features/cheques/instalments/instalment_list_state.h"
#include "widgets/date_range_filter.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The plan's id doubles as its customerRef, so plans with different ids also belong to different
// customers; the customer count at the end of itemRows() relies on this. Plans that go into the
// local store are made with id 0.
Instalment plan(qint64 id, const QString &code, const QString &customer = {},
                const QString &area = {})
{
    Instalment p;
    p.id = id;
    p.code = code;
    p.customerRef = id;
    p.customerName = customer;
    p.info.area = area;
    return p;
}

// Ids and codes run on from firstId, so plans(5, 21) gives ids 21 to 25 with codes P21 to P25 and
// can follow plans(20) without repeating an id.
QList<Instalment> plans(int count, int firstId = 1)
{
    QList<Instalment> out;
    for (int i = 0; i < count; ++i)
        out.append(plan(firstId + i, u"P"_s + QString::number(firstId + i)));
    return out;
}

// A lister over fixed pages that notes every filter it was asked with.
struct PageLister
{
    // Index 0 holds page 1.
    QList<QList<Instalment>> pages;
    QList<InstalmentListFilter> asked;
    bool fail = false;

    InstalmentLister lister()
    {
        // The lambda holds a pointer to this object, so the PageLister must outlive whatever was
        // given its lister. In return pages and fail are read at each call, which lets a test
        // change the answers between two loads.
        return [this](InstalmentListFilter f) -> QCoro::Task<ApiResult<QList<Instalment>>> {
            // Noted before the failure check, so a call that fails is counted as asked too.
            asked.append(f);
            if (fail)
                co_return ApiResultFailure<QList<Instalment>>(u"down"_s);
            // QList::value() gives an empty list for an index outside the pages, so asking past
            // the last page succeeds with nothing instead of asserting.
            co_return ApiResultData<QList<Instalment>>(pages.value(f.page - 1));
        };
    }
};

} // namespace

// The fixture lives as long as the test object, so its server is shared by all the cases. Filters,
// listers and widgets are built anew inside each case.
class TestInstalmentLists : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip every case, so none runs without its server.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"en"_s);
    }
    // Qt Test calls this before each test function and again before each data row. That is why
    // offlineSearchTakesTextAsText() can add the same three codes for every row and still find
    // each of them once.
    void init() { m_server.freshDatabase(); }

    void newFilterSendsNothingToNarrow()
    {
        const QJsonObject v = instalmentListVariables(InstalmentListFilter()).toObject();
        QCOMPARE(v.value(u"page"_s).toInt(), 1);
        QCOMPARE(v.value(u"contain"_s).toString(), QString());
        // The fallback of -1 tells a key that is missing from one that is sent as 0; only the
        // latter passes.
        QCOMPARE(v.value(u"customerRef"_s).toInt(-1), 0);
        QCOMPARE(v.value(u"statusRefs"_s).toArray(), QJsonArray());
        // A missing key reads as undefined, for which isNull() is false, so each bound has to be
        // present and explicitly null.
        for (const QString &bound : {u"from"_s, u"to"_s, u"fromItemExpire"_s, u"toItemExpire"_s,
                                     u"fromItemRecive"_s, u"toItemRecive"_s})
            QVERIFY2(v.value(bound).isNull(), qPrintable(bound));
    }

    void codeLookupKeepsLetterCase()
    {
        const InstalmentsLocalService store;
        Instalment p = plan(0, u"AB12"_s);
        QVERIFY(store.add(p).data());
        QVERIFY(store.getByCode(u"AB12"_s).data());
        // Codes that differ only in case are different codes here, unlike the search among loaded
        // plans, where "a1" finds A12.
        QVERIFY(!store.getByCode(u"ab12"_s).data());
    }

    void pickedRange_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("all leaves both ends empty") << int(DateRangeType::all) << false;
        QTest::newRow("a day ends at its last instant") << int(DateRangeType::day) << true;
        QTest::newRow("a range ends at its last day's end") << int(DateRangeType::range) << true;
    }
    void pickedRange()
    {
        QFETCH(int, type);
        QFETCH(bool, bounded);
        DateRange range;
        // All rows pass the same two dates, so the type alone decides whether the bounds are kept.
        // The end is given as 14:00 to show that it gets moved to the end of 31 March.
        setInstalmentRange(range, DateTime(2026, 3, 1), DateTime(2026, 3, 31, 14, 0),
                           DateRangeType(type));
        QCOMPARE(range.from.has_value(), bounded);
        QCOMPARE(range.to.has_value(), bounded);
        // For the "all" row both optionals are empty and must not be dereferenced.
        if (bounded) {
            QCOMPARE(*range.from, DateTime(2026, 3, 1));
            QCOMPARE(*range.to, computeEndOfDay(QDate(2026, 3, 31)));
            // A plan started on the last day at 14:00 lies inside.
            QVERIFY(DateTime(2026, 3, 31, 14, 0) <= *range.to);
        }
    }

    void drawerAndBarEdits()
    {
        test::FeatureFixture f;
        InstalmentListFilter own;
        own.itemExpire = DateRange(DateTime(2026, 1, 1), DateTime(2026, 1, 31));
        std::optional<Customer> next = createCustomerRef(7, u"Shirin Bakery"_s);
        // The picker captures next by reference, so assigning or resetting next changes what the
        // following pick answers, for the drawer and later for the bar. It must therefore outlive
        // both.
        const InstalmentCustomerPicker picker = [&next](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            co_return next;
        };
        // The drawer edits own through the pointer, so every change can be read straight from the
        // record. With false as the third argument it has no due-date field.
        InstalmentFilterDrawer drawer(f.scope.get(), &own, false, picker);
        QVERIFY(!drawer.expireRangeField());
        // No state chosen sends an empty list; a box ticked and cleared again does too.
        drawer.stateBox(InstalmentState::LATE)->setChecked(true);
        // LATE is sent as 1, the same number that the Late tab puts in the filter in tabs().
        QCOMPARE(own.statusRefs, QList<qint64>({1}));
        drawer.stateBox(InstalmentState::LATE)->setChecked(false);
        QCOMPARE(instalmentListVariables(own).toObject().value(u"statusRefs"_s).toArray(), QJsonArray());

        // pickCustomer() is a coroutine; waitFor() runs the event loop until it finishes, so the
        // checks below see the result.
        QCoro::waitFor(drawer.pickCustomer());
        QCOMPARE(own.customerRef, 7);
        QVERIFY(drawer.customerChip()->pickButton()->text().contains(u"Shirin Bakery"_s));
        // isHidden() reads the button's own flag. isVisible() would be false for any button in a
        // window that has not been shown, and so would prove nothing here.
        QVERIFY(!drawer.customerChip()->clearButton()->isHidden());
        // A picker closed without a choice changes nothing.
        next.reset();
        QCoro::waitFor(drawer.pickCustomer());
        QCOMPARE(own.customerRef, 7);
        drawer.clearCustomer();
        QCOMPARE(own.customerRef, 0);
        QCOMPARE(instalmentListVariables(own).toObject().value(u"customerRef"_s).toInt(-1), 0);
        QVERIFY(!drawer.customerChip()->pickButton()->text().contains(u"Shirin"_s));
        QVERIFY(drawer.customerChip()->clearButton()->isHidden());
        // Without the due-date field the due-date range keeps what it held.
        QCOMPARE(own.itemExpire.from, std::optional<DateTime>(DateTime(2026, 1, 1)));

        // Until applied the shared record is untouched; applying hands the record over.
        own.statusRefs = {2};
        QCOMPARE(instalmentFilter(*f.scope).statusRefs, QList<qint64>());
        // The 2 was written into the record directly, past the state boxes, so apply() has to hand
        // over the record itself and not what the boxes show.
        drawer.apply();
        QCOMPARE(instalmentFilter(*f.scope).statusRefs, QList<qint64>({2}));

        // The bar edits the shared record and reloads its grid after each change.
        GridCommandNotifier command;
        next = createCustomerRef(9, u"Cab Traders"_s);
        InstalmentFilterBar bar(f.scope.get(), &command, picker);
        bar.codeField()->setText(u"A12"_s);
        // Return commits the text. The counter of 1 below shows that typing and Return together
        // cause a single reload.
        QTest::keyClick(bar.codeField(), Qt::Key_Return);
        QCOMPARE(instalmentFilter(*f.scope).contain, u"A12"_s);
        QCOMPARE(command.state().counter, 1);
        QCoro::waitFor(bar.pickCustomer());
        QCOMPARE(instalmentFilter(*f.scope).customerRef, 9);
        QCOMPARE(instalmentFilter(*f.scope).take, 20);
        QCOMPARE(command.state().counter, 2);
        // A range picked on the bar ends at the last instant of its end day, as in the drawer.
        Q_EMIT bar.dateRangeField()->changed(DateTime(2026, 3, 1), DateTime(2026, 3, 31, 14, 0),
                                              DateRangeType::range);
        QCOMPARE(instalmentFilter(*f.scope).dateRange.to,
                 std::optional<DateTime>(computeEndOfDay(QDate(2026, 3, 31))));
        QCOMPARE(command.state().counter, 3);
        Q_EMIT bar.dateRangeField()->changed(DateTime(2026, 3, 1), DateTime(2026, 3, 31),
                                              DateRangeType::all);
        // The type "all" drops both bounds even though two dates came with the signal.
        QVERIFY(!instalmentFilter(*f.scope).dateRange.from && !instalmentFilter(*f.scope).dateRange.to);
        bar.clearCustomer();
        QCOMPARE(instalmentFilter(*f.scope).customerRef, 0);
        QVERIFY(bar.customerChip()->clearButton()->isHidden());
        // One reload for the code, one for the customer picked, two for the ranges and one for
        // clearing the customer make 5.
        QCOMPARE(command.state().counter, 5);
    }

    void cardPages()
    {
        InstalmentListFilter filter;
        PageLister server;
        server.pages = {plans(20), plans(5, 21)};
        InstalmentListPaging paging(&filter, server.lister());
        QCoro::waitFor(paging.loadPage(1, 20));
        // A page as long as the take, 20 of 20, means there may be more, so the next key is 2.
        QCOMPARE(paging.nextPageKey(), std::optional<int>(2));
        QCOMPARE(server.asked.last().take, 20);
        QCoro::waitFor(paging.loadPage(2, 20));
        QCOMPARE(paging.records().size(), 25);
        // Five plans are fewer than the 20 asked for, so this was the last page.
        QCOMPARE(paging.nextPageKey(), std::nullopt);
        // Page 1 again replaces what was shown.
        QCoro::waitFor(paging.loadPage(1, 20));
        QCOMPARE(paging.records().size(), 20);
        // An empty page ends the list too.
        server.pages[1].clear();
        QCoro::waitFor(paging.loadPage(2, 20));
        QCOMPARE(paging.nextPageKey(), std::nullopt);
        // The empty page adds nothing and leaves the 20 plans of page 1 in place.
        QCOMPARE(paging.records().size(), 20);

        // A failure keeps the records and shows the error; the next load clears it.
        server.fail = true;
        QCoro::waitFor(paging.loadPage(2, 20));
        QVERIFY(paging.error());
        QCOMPARE(paging.records().size(), 20);
        server.fail = false;
        QCoro::waitFor(paging.loadPage(1, 20));
        QVERIFY(!paging.error());
    }

    // The column "asked" says whether the search had to go to the server. That happens only in the
    // last row: the text has three letters and no loaded plan matches. "cab" is as long but finds
    // A12 among the loaded plans, and "z" finds nothing but is too short.
    void searchAmongLoaded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("asked");
        QTest::newRow("one letter, none matching") << u"z"_s << QStringList() << false;
        QTest::newRow("two letters") << u"a1"_s << QStringList({u"A12"_s}) << false;
        QTest::newRow("a customer's word") << u"cab"_s << QStringList({u"A12"_s}) << false;
        // The words may match in different fields: "bakery" is in the customer's name and "b7" is
        // the code.
        QTest::newRow("every word must match") << u"bakery b7"_s << QStringList({u"B7"_s}) << false;
        QTest::newRow("the area") << u"North"_s << QStringList({u"B7"_s}) << false;
        QTest::newRow("three letters, none loaded match") << u"xyz"_s << QStringList() << true;
    }
    void searchAmongLoaded()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(bool, asked);
        InstalmentListFilter filter;
        PageLister server;
        server.pages = {{plan(1, u"A12"_s, u"Cab Traders"_s), plan(2, u"B7"_s, u"Shirin Bakery"_s, u"North"_s)}};
        InstalmentListPaging paging(&filter, server.lister());
        QCoro::waitFor(paging.loadPage(1, 20));
        // From here the server has nothing to give, so any plan shown after the search must come
        // from those already loaded.
        server.pages = {{}};
        filter.contain = text;
        QCoro::waitFor(paging.loadPage(1, 20));
        QStringList codes;
        for (const Instalment &p : paging.records())
            codes << p.code;
        QCOMPARE(codes, shown);
        // The first load is one query; the search adds a second only when the server is asked.
        QCOMPARE(paging.queries(), asked ? 2 : 1);
        if (asked)
            QCOMPARE(server.asked.last().contain, text);
        else
            QCOMPARE(paging.nextPageKey(), std::nullopt);
    }

    // The page asked for follows from the plans already loaded, 20 to a page: 0 gives page 1, 20
    // gives page 2 and 40 gives page 3.
    void planGridPages_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("take");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("last");
        // The filter's take of 100 is not used; 20 are asked for. Measured against 100, the 20
        // plans received would look like a short last page and the grid would stop too early.
        QTest::newRow("nothing loaded, a large take") << 0 << 100 << 20 << 1 << false;
        QTest::newRow("after 20 plans") << 20 << 20 << 19 << 2 << true;
        QTest::newRow("an empty page") << 40 << 20 << 0 << 3 << true;
    }
    void planGridPages()
    {
        QFETCH(int, loaded);
        QFETCH(int, take);
        QFETCH(int, received);
        QFETCH(int, page);
        QFETCH(bool, last);
        InstalmentListFilter filter;
        filter.take = take;
        QList<Instalment> had = plans(loaded);
        PageLister server;
        // Every page up to the expected one holds the same plans, numbered from 1000 to keep clear
        // of the loaded ids. The page number is therefore checked through the filter noted by the
        // lister, not through the rows.
        for (int i = 0; i < page; ++i)
            server.pages.append(plans(received, 1000));
        const ApiResult<InstalmentGridRows> rows
            = QCoro::waitFor(loadInstalmentPlanGridPage(server.lister(), &filter, &had));
        QCOMPARE(server.asked.last().page, page);
        QCOMPARE(server.asked.last().take, 20);
        QCOMPARE(rows.data()->rows.size(), received);
        QCOMPARE(rows.data()->last, last);
        // The loader appends what it received to the caller's list, which is what the next page
        // number is worked out from.
        QCOMPARE(had.size(), loaded + received);
    }

    void planGridFailureIsNoEmptyList()
    {
        InstalmentListFilter filter;
        QList<Instalment> had;
        PageLister server;
        server.fail = true;
        const ApiResult<InstalmentGridRows> rows
            = QCoro::waitFor(loadInstalmentPlanGridPage(server.lister(), &filter, &had));
        // The failure has to reach the caller as an error, since an empty successful page would
        // read as the end of the list.
        QVERIFY(!apiResultHasNoError(rows));
    }

    void tabs()
    {
        InstalmentListFilter f;
        f.contain = u"A1"_s;
        f.customerRef = 7;
        f.customerName = u"Cab Traders"_s;
        f.dateRange = DateRange(DateTime(2026, 1, 1), DateTime(2026, 1, 31));
        f.dateRange.type = DateRangeType::month;
        f.itemExpire = DateRange(DateTime(2026, 2, 1), DateTime(2026, 2, 28));
        selectInstalmentTab(f, InstalmentTab::Late);
        QCOMPARE(f.statusRefs, QList<qint64>({1}));
        QCOMPARE(f.customerRef, 0);
        QCOMPARE(f.customerName, QString());
        // Set away from 1 so that the next tab change can be seen to return to the first page.
        f.page = 3;
        selectInstalmentTab(f, InstalmentTab::All);
        QCOMPARE(f.statusRefs, QList<qint64>());
        QVERIFY(!f.dateRange.from && !f.dateRange.to);
        // Only the bounds of the date range are emptied; its type stays, as do the code text and
        // the due-date range.
        QCOMPARE(f.dateRange.type, DateRangeType::month);
        QCOMPARE(f.contain, u"A1"_s);
        QVERIFY(f.itemExpire.from);
        QCOMPARE(f.page, 1);
        QCOMPARE(instalmentTabs(u"fa"_s).size(), 4);
        QVERIFY(!instalmentTabs(u"ku"_s).contains(InstalmentTab::Settled));
    }

    void periodNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // "month", "day" and "hybrid" under the Kurdish profile.
        QTest::newRow("0") << 0 << u"مانگ"_s;
        QTest::newRow("1") << 1 << u"رۆژ"_s;
        QTest::newRow("2, a new plan's") << 2 << u"تێکەڵاو"_s;
        // A type number such as 7 has to give the same name as 2 rather than an empty one.
        QTest::newRow("7") << 7 << u"تێکەڵاو"_s;
    }
    void periodNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(instalmentPeriodTypeName(type), name);
    }

    void planRow_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << u"120"_s << u"120"_s;
        QTest::newRow("five letters") << u"12345"_s << u"12345"_s;
        // The area is cut to its first ten characters, so the final "12" is lost.
        QTest::newRow("twelve") << u"123456789012"_s << u"1234567890"_s;
    }
    void planRow()
    {
        QFETCH(QString, area);
        QFETCH(QString, shown);
        Instalment p = plan(57, u"A12"_s, u"Cab Traders"_s, area);
        p.totalAmount = 1000;
        p.preAmount = 200;
        p.discount = 50;
        p.receivedAmount = 500;
        const GridRowData row = buildInstalmentPlanGridRow(p);
        QCOMPARE(row.value(u"area"_s).toString(), shown);
        // 1000 less the discount of 50 and the 500 received leaves 450. The preAmount of 200 is
        // not taken off as well; that would give 250.
        QCOMPARE(row.value(u"remain"_s).toDouble(), 450.0);
        QCOMPARE(row.value(u"payed"_s).toDouble(), 500.0);
        QCOMPARE(row.value(u"rowKey"_s).toString(), u"57"_s);
    }

    void itemRows()
    {
        Instalment p = plan(57, u"A12"_s, u"Cab Traders"_s);
        // Makes items 571, 572 and 573 over 100, 200 and 300, due on the first of February, March
        // and April. Only the first is paid.
        for (int i = 1; i <= 3; ++i) {
            InstalmentItem it;
            it.id = 570 + i;
            it.amount = 100 * i;
            it.amountRecive = i == 1 ? 100 : 0;
            it.expireDate = DateTime(2026, 1 + i, 1);
            p.items.append(it);
        }
        const QList<GridRowData> rows = buildInstalmentItemGridRows(p);
        QCOMPARE(rows.size(), 3);
        QSet<QString> keys;
        for (int i = 0; i < 3; ++i) {
            const GridRowData &r = rows[i];
            // "id" stays the plan's id on every row; the instalment's own id is under "idItem".
            QCOMPARE(r.value(u"id"_s).toLongLong(), 57);
            QCOMPARE(r.value(u"code"_s).toString(), u"A12"_s);
            QCOMPARE(r.value(u"customerName"_s).toString(), u"Cab Traders"_s);
            QCOMPARE(r.value(u"idItem"_s).toLongLong(), 571 + i);
            QCOMPARE(r.value(u"amountItem"_s).toDouble(), 100.0 * (i + 1));
            // What is owed is counted per instalment: 100 - 100 = 0 for the first, and the full
            // 200 and 300 for the others.
            QCOMPARE(r.value(u"remainItem"_s).toDouble(), i == 0 ? 0.0 : 100.0 * (i + 1));
            keys.insert(r.value(u"rowKey"_s).toString());
        }
        QCOMPARE(keys.size(), 3);
        // The key joins plan id and item id. The plan id alone would give all three rows the same
        // key.
        QVERIFY(keys.contains(u"57-573"_s));
        // The same plan given twice counts its customer once, so 57, 57 and 58 make two.
        QCOMPARE(instalmentCustomers({p, p, plan(58, u"B7"_s, u"Shirin"_s)}).size(), 2);
    }

    void offlineSearchTakesTextAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // As an SQL LIKE wildcard a percent sign would match all three stored codes; taken as text
        // it finds only 50%.
        QTest::newRow("percent") << u"%"_s << QStringList({u"50%"_s});
        // Pasted into an SQL string unescaped, a quote would end the string early.
        QTest::newRow("quote") << u"'"_s << QStringList({u"O'Hara"_s});
        // An underscore is the LIKE wildcard for any one character, and no stored code contains a
        // real one, so nothing may be found.
        QTest::newRow("underscore") << u"_"_s << QStringList();
    }
    void offlineSearchTakesTextAsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const InstalmentRepository repo;
        for (const QString &code : {u"50%"_s, u"500"_s, u"O'Hara"_s})
            QVERIFY(repo.local().add(plan(0, code)).data());
        // The plans were put straight into the local store above, so the list below has them to
        // answer from once the road is offline.
        m_server.setRoad(WorkMode::Offline, true);
        InstalmentListFilter f;
        f.contain = text;
        const ApiResult<QList<Instalment>> listed = QCoro::waitFor(repo.list(f));
        QStringList codes;
        for (const Instalment &p : *listed.data())
            codes << p.code;
        QCOMPARE(codes, found);
        // Offline, page 2 skips the first take plans.
        f.contain.clear();
        f.take = 2;
        f.page = 2;
        // Of the three plans page 2 skips (2 - 1) * 2 = 2, which leaves one.
        QCOMPARE(QCoro::waitFor(repo.list(f)).data()->size(), 1);
        // The road belongs to the shared fixture and init() only renews the database, so it is set
        // back here for whatever runs next.
        m_server.setRoad(WorkMode::Both, true);
    }
};

// The drawer and the bar are widgets and need a QApplication, which this macro creates when Qt
// Widgets is in use. The moc file is included below because the Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(TestInstalmentLists)
#include "test_instalment_lists.moc"
