// The customer screens' rules without their widgets: what may be handed to the system, the
// cards' balance classes and visit marks, the opening-balance lines, the filter panel's
// criteria as the list query sends them, the bulk message run, the choosing and the visit
// check-in, the list views' order, and what the form saves of what was typed.

#include "../../support/feature_fixture.h"
#include "api/list_variables.h"
#include "core/language_profile.h"
#include "features/customers/customer_actions.h"
#include "features/customers/customer_filter_panel.h"
#include "features/customers/customer_form.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_rules.h"
#include "features/customers/customer_selection.h"
#include "platform/sms/sms_sender.h"

#include <QCoroTimer>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Calls the customer rules directly on hand-built customers, documents and filters, and compares
// what they return or change. Where a rule would reach the system, the network or a dialog, a
// recording lambda stands in, and the test reads what it noted. The URL opener and the SMS
// hand-over are set for the whole process, so they are put back after use. Rules that are
// coroutines are run to their end with QCoro::waitFor. customerNamed supplies the customers and
// leaves every field it does not take at its default.
Customer customerNamed(qint64 id, const QString &name, const QString &mobile = {},
                       const QString &tel = {})
{
    Customer c;
    c.id = id;
    c.name = name;
    c.mobile = mobile;
    c.tel = tel;
    return c;
}

} // namespace

// Qt Test runs a slot once for each row of the matching _data slot, so the lists and counters
// local to a test start empty for every row.
class TestCustomerRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The labels and day texts expected below are Persian, so they
    // hold only under this profile.
    void initTestCase() { test::useProfile(u"fa"_s); }

    void mapLink()
    {
        // The whole number 0 keeps a decimal and is written "0.0"; in the encoded link below, the
        // comma between the two values becomes %2C.
        QCOMPARE(mapQueryValue(35.5, 0), u"35.5,0.0"_s);
        const QUrl link = buildMapSearchLink(35.5, 0);
        QCOMPARE(link.scheme(), u"https"_s);
        QCOMPARE(link.path(), u"/maps/search/"_s);
        QVERIFY(link.toString(QUrl::FullyEncoded).endsWith(u"api=1&query=35.5%2C0.0"_s));
        QVERIFY(isLaunchableAddress(link));
    }

    // A place from data opens its map only as a position on the globe.
    void mapPlaces_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<bool>("opens");
        QTest::newRow("35.5, 0") << 35.5 << 0.0 << true;
        QTest::newRow("south west") << -33.9 << -70.6 << true;
        // NaN compares false with every number, so a check that only refuses values beyond a limit
        // would let it through. This row keeps it refused.
        QTest::newRow("no latitude") << std::nan("") << 51.4 << false;
        QTest::newRow("infinite") << 35.5 << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("latitude 91") << 91.0 << 51.4 << false;
        QTest::newRow("longitude -181") << 35.5 << -181.0 << false;
    }
    void mapPlaces()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        // The fake always reports success, so the result of openMapAt depends only on whether the
        // position was accepted.
        setUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        const bool done = openMapAt(latitude, longitude);
        // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and the
        // opener would go on holding a reference to the dead local list.
        setUrlOpener({});
        QCOMPARE(done, opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.first(), buildMapSearchLink(latitude, longitude));
    }

    // Only https links and dialled numbers reach the system; whatever else a record holds
    // opens nothing.
    void launchRules_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dialled"); // empty: nothing opened
        // Spaces and brackets go and the leading plus stays: "+98 (912) 555" becomes "+98912555".
        QTest::newRow("spaces and brackets") << u"+98 (912) 555"_s << u"tel:+98912555"_s;
        QTest::newRow("Persian digits") << u"۰۷۵۰ ۱۲۳"_s << u"tel:0750123"_s;
        QTest::newRow("a second plus is dropped") << u"+1+2"_s << u"tel:+12"_s;
        QTest::newRow("no digit") << u"call me"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // The text holds no digit, so nothing is left to dial and the scheme inside it never gets
        // a chance to be opened.
        QTest::newRow("an address in the field") << u"file:///etc/passwd"_s << QString();
    }
    void launchRules()
    {
        QFETCH(QString, number);
        QFETCH(QString, dialled);
        QList<QUrl> opened;
        setUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        // The return value is the text of the failure, so an empty string means that the number
        // was handed over.
        const QString failure = callPhoneNumber(number);
        setUrlOpener({});
        if (dialled.isEmpty()) {
            QVERIFY(opened.isEmpty());
            QVERIFY(failure.startsWith(u"Could not launch "_s));
        } else {
            QCOMPARE(opened, QList<QUrl> {QUrl(dialled)});
            QVERIFY(failure.isEmpty());
        }
    }

    void addressesFromData_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https map") << u"https://www.google.com/maps/search/?api=1"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("http") << u"http://example.org/"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("tel with letters") << u"tel:123;ext=9"_s << false;
        // The scheme is the accepted one here; the user name before the host is what gets the
        // address refused.
        QTest::newRow("https with a user") << u"https://user@example.org/"_s << false;
    }
    void addressesFromData()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        int calls = 0;
        setUrlOpener([&calls](const QUrl &) {
            ++calls;
            return true;
        });
        QCOMPARE(launchExternalUrl(QUrl(address)), opens);
        setUrlOpener({});
        // Counting the calls as well as checking the result shows that a refused address never
        // reached the opener, not merely that false came back.
        QCOMPARE(calls, opens ? 1 : 0);
    }

    void balanceClasses_data()
    {
        QTest::addColumn<double>("remain");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::newRow("zero") << 0.0 << int(BalanceClass::untold) << u"بیحساب"_s << u"0"_s;
        // The sign only picks the class: -1500 makes a debtor, and the amount is shown without the
        // minus as 1,500.
        QTest::newRow("owes") << -1500.0 << int(BalanceClass::debtor) << u"بدهکار"_s << u"1,500"_s;
        QTest::newRow("is owed") << 1500.0 << int(BalanceClass::creditor) << u"بستانکار"_s
                                 << u"1,500"_s;
    }
    void balanceClasses()
    {
        QFETCH(double, remain);
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QCOMPARE(int(balanceClassOf(remain)), kind);
        QCOMPARE(balanceClassText(balanceClassOf(remain)).str(), label);
        // The table holds Latin digits, and the expected text is converted to the digits of the
        // current profile, so the rows do not depend on its script.
        QCOMPARE(balanceAmountText(remain), toLocalDigits(currentProfile(), amount));
    }

    void visitMark_data()
    {
        QTest::addColumn<double>("customerLatitude");
        QTest::addColumn<double>("metresNorth");
        QTest::addColumn<bool>("near");
        QTest::newRow("50 m") << 35.7 << 50.0 << true;
        QTest::newRow("150 m") << 35.7 << 150.0 << false;
        // Only 10 m apart and still not near: a customer latitude of 0 does not count as a
        // position to measure from.
        QTest::newRow("latitude 0") << 0.0 << 10.0 << false;
    }
    void visitMark()
    {
        QFETCH(double, customerLatitude);
        QFETCH(double, metresNorth);
        QFETCH(bool, near);
        Customer c = customerNamed(4, u"Cab"_s);
        c.latitudes = customerLatitude;
        c.longitudes = 51.4;
        Visit v;
        // One degree of latitude is about 111195 m, so 50 m becomes roughly 0.00045 degrees. The
        // longitudes are equal, which makes the whole distance run north.
        v.latitudes = customerLatitude + metresNorth / 111195.0;
        v.longitudes = 51.4;
        c.VisitLast = v;
        QCOMPARE(isNearLastVisit(c), near);
        // The same customer without a last visit has nothing to be compared with, so the answer
        // must be no in every row, including the 50 m one.
        c.VisitLast.reset();
        QVERIFY(!isNearLastVisit(c));
    }

    // A customer without a last visit is not ticked for a visitor.
    void ticks()
    {
        Customer c = customerNamed(9, u"Nine"_s);
        QVERIFY(!customerCardTicked(c, false, {}));
        Visit v;
        v.status = 1;
        c.VisitLast = v;
        QVERIFY(customerCardTicked(c, false, {}));
        // With the second argument true the visit of status 1 no longer counts. The tick then
        // depends on the map of chosen customers, where the next line puts this one under its id
        // 9.
        QVERIFY(!customerCardTicked(c, true, {}));
        QVERIFY(customerCardTicked(c, true, {{9, c}}));
    }

    void dayTexts()
    {
        const DateTime now(2026, 12, 17, 10, 0);
        Customer c = customerNamed(2, u"Two"_s);
        c.dateSendSms = DateTime(2026, 12, 16, 20, 0);
        // section(u' ', 1) drops everything up to the first space, so only the day count is
        // compared. From 20:00 on the 16th to 10:00 on the 17th is 14 hours, yet it counts as 1
        // day.
        QCOMPARE(customerDayText(c, true, false, now).section(u' ', 1), u"(1 روز )"_s);
        QVERIFY(customerDayText(c, false, false, now).isEmpty());
        // With the third argument true the text is taken from the last visit, and there is none
        // yet. The date of the last message does not fill in for it.
        QVERIFY(customerDayText(c, true, true, now).isEmpty());
        Visit v;
        v.date = DateTime(2026, 12, 15, 9, 0);
        c.VisitLast = v;
        QCOMPARE(customerDayText(c, true, true, now).section(u' ', 1), u"( 0 روز )"_s);
    }

    void accountOfACurrency()
    {
        // The account number ends in the customer and then the currency: 1103000000 + 25 × 10 + 4
        // = 1103000254.
        QCOMPARE(customerCurrencyAccount(25, 4), 1103000254);
        Doc doc;
        doc.id = 70;
        doc.refID = 25;
        // Both amounts are 0, and the line is still added. It takes idRef from the document's
        // refID, 25, and docRef from the document's own id, 70; mixing up the two would tie the
        // line to the wrong record.
        updateFirstBalanceLine(doc, 4, 0, 0, true);
        QCOMPARE(doc.items.size(), 1);
        const Trans &line = doc.items.first();
        QCOMPARE(line.accountRef, 1103000254);
        QCOMPARE(line.codingRef, 310105);
        QCOMPARE(line.idRef, 25);
        QCOMPARE(line.docRef, 70);
        QCOMPARE(line.type, TransType::CustomerAccountFirstBalance);
        // No amount yet, the creditor side chosen: "creditor" with an empty amount.
        QCOMPARE(firstBalanceSideOf(doc, 4), std::make_pair(BalanceSide::creditor, 0.0));
        // The line of the customer's own account (110399999 and below) is not a currency line.
        Doc other;
        // The currency is the 4 that is searched for, so the account alone rules the line out. A
        // lookup by currency only would find it and take it for an opening balance.
        other.items << createTrans({.accountRef = 110399999, .creditor = 9, .currencyRef = 4});
        QCOMPARE(firstBalanceLineIndex(other, 4), -1);
    }

    void sides_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("creditor");
        QTest::addColumn<double>("debtor");
        const int c = int(BalanceSide::creditor), d = int(BalanceSide::debtor),
                  n = int(BalanceSide::none);
        QTest::newRow("creditor to debtor moves the amount") << c << d << 0.0 << 150.0;
        QTest::newRow("debtor to creditor") << d << c << 150.0 << 0.0;
        // Choosing no side keeps the line in the document with both amounts at 0; the test still
        // expects one item.
        QTest::newRow("to none zeroes both") << c << n << 0.0 << 0.0;
    }
    void sides()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, creditor);
        QFETCH(double, debtor);
        Doc doc;
        doc.refID = 3;
        chooseFirstBalanceSide(doc, 1, BalanceSide(from), 150);
        // The amount is read back from the document before the side changes, which is how the 150
        // travels from one side to the other. The item count below shows that the existing line is
        // changed and no second one added.
        chooseFirstBalanceSide(doc, 1, BalanceSide(to), firstBalanceSideOf(doc, 1).second);
        QCOMPARE(doc.items.size(), 1);
        QCOMPARE(doc.items.first().creditor, creditor);
        QCOMPARE(doc.items.first().debtor, debtor);
    }

    // An amount that is not one number leaves the document as it was.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("debtor");
        QTest::newRow("250") << u"250"_s << true << 250.0;
        // The grouping comma is dropped and the decimal point kept, so "1,250.5" is read as
        // 1250.5.
        QTest::newRow("grouped") << u"1,250.5"_s << true << 1250.5;
        QTest::newRow("Persian digits") << u"۲۵۰"_s << true << 250.0;
        // An empty field is a valid 0 and overwrites the 100 set beforehand, unlike the refused
        // rows below, which still find 100.
        QTest::newRow("empty is 0") << QString() << true << 0.0;
        QTest::newRow("two numbers") << u"12 34"_s << false << 100.0;
        QTest::newRow("letters") << u"12abc"_s << false << 100.0;
        // The side already says who owes, so an amount with a sign is refused and not turned into
        // the other side.
        QTest::newRow("a sign") << u"-5"_s << false << 100.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, debtor);
        Doc doc;
        doc.refID = 3;
        chooseFirstBalanceSide(doc, 2, BalanceSide::debtor, 100);
        QCOMPARE(takeFirstBalanceAmount(doc, 2, typed), taken);
        // The amount lands on the side that was chosen before, debtor here, and the creditor
        // amount stays 0 even when the typed text is refused.
        QCOMPARE(doc.items.first().debtor, debtor);
        QCOMPARE(doc.items.first().creditor, 0.0);
    }

    // The panel's criteria as the list query sends them; applying keeps what the panel does
    // not own.
    void filterPanel()
    {
        CustomerFilterPanelState panel;
        // The end is moved from 08:00 to the last microsecond of its day, so that records from
        // later on 5 December still fall inside the range.
        panel.setRange(DateTime(2026, 12, 1, 9, 30), DateTime(2026, 12, 5, 8, 0),
                       DateRangeType::range);
        QCOMPARE(*panel.filter.dateRange.to, DateTime(2026, 12, 5, 23, 59, 59, 999, 999));
        QVERIFY(customerListVariables(panel.filter).toObject().value(u"to"_s).toString().startsWith(
            u"2026-12-05"_s));
        // The type wins over the dates: with "all", both ends are cleared although two dates are
        // passed.
        panel.setRange(DateTime(2026, 12, 1), DateTime(2026, 12, 5), DateRangeType::all);
        QVERIFY(!panel.filter.dateRange.from && !panel.filter.dateRange.to);

        QVERIFY(customerListVariables(CustomerListFilter()).toObject().value(u"placeRef"_s).isNull());
        panel.setPlace(Place {.id = 4, .name = u"North"_s, .description = {}});
        // A place that was never chosen is sent as null, but a cleared one is sent as 0. toInt(-1)
        // tells the two apart, since a null would give -1.
        panel.clearPlace();
        QCOMPARE(customerListVariables(panel.filter).toObject().value(u"placeRef"_s).toInt(-1), 0);

        panel.filter.states = {CustomerStateType::DEBTOR, CustomerStateType::CREDITOR};
        // The last-buy state stands alone: choosing it replaces the debtor and creditor states and
        // does not join them.
        panel.chooseLastBuy();
        QCOMPARE(panel.filter.states, QList<CustomerStateType> {CustomerStateType::LASTBUY});

        // The "NONE" entry has the id -1, which must end as no visitor at all and not be sent as a
        // reference to customer -1.
        panel.setVisitor(customerNamed(-1, u"NONE"_s));
        QVERIFY(!panel.filter.visitorRef);
        panel.setVisitor(customerNamed(7, u"Visitor"_s));
        QCOMPARE(panel.filter.visitorRef.value_or(0), 7);

        // The search text, the last-visit flag and the chosen customers belong to the list and not
        // to the panel. applyTo must write the group, states and visitor next to them without
        // resetting any of the three.
        CustomerListFilter shared;
        shared.contain = u"Cab"_s;
        shared.lastVisit = true;
        shared.selected.insert(3, customerNamed(3, u"Three"_s));
        panel.setGroup(11, u"North"_s);
        panel.applyTo(shared);
        QCOMPARE(shared.contain, u"Cab"_s);
        QVERIFY(shared.lastVisit);
        QCOMPARE(shared.selected.size(), 1);
        QCOMPARE(shared.categoryId, 11);
        QCOMPARE(shared.states, QList<CustomerStateType> {CustomerStateType::LASTBUY});
        QCOMPARE(shared.visitorRef.value_or(0), 7);
    }

    void views()
    {
        QList<ListViewMode> seen;
        // The four modes form a ring: starting from TABLE, the fourth step is back at TABLE.
        ListViewMode mode = ListViewMode::TABLE;
        for (int i = 0; i < 4; ++i)
            seen << (mode = nextCustomerListView(mode));
        QCOMPARE(seen, (QList<ListViewMode> {ListViewMode::ITEM, ListViewMode::TILE2,
                                             ListViewMode::TILE1, ListViewMode::TABLE}));
    }

    // What the form saves: the typed values of the fields the layout shows, the rest kept.
    void formValues()
    {
        Customer stored = customerNamed(5, u"Stored"_s, u"0750"_s);
        stored.email = u"kept@example.org"_s;
        stored.addressPrint = u"Printed"_s;
        stored.address.street = u"Old street"_s;
        stored.address.state = u"Old state"_s;
        stored.address.zip = u"11111"_s;
        stored.visitorPercent = 3;
        stored.type = Itemgroup {.id = 502, .name = u"Wholesale"_s};
        // Holds a typed value even for fields that the mini layout does not show, so the mini
        // checks prove that those values are ignored and not merely absent.
        const QHash<QString, QString> typed {
            {u"name"_s, u"  New name "_s},        {u"mobile"_s, u"0770"_s},
            {u"email"_s, u"typed@example.org"_s}, {u"street"_s, u"New street"_s},
            {u"state"_s, u"New state"_s},         {u"zip"_s, u"22222"_s},
            {u"addressPrint"_s, u"Typed"_s},      {u"visitorPercent"_s, u"abc"_s}};
        // Only the name and the mobile are taken from the text here. The spaces around "  New name
        // " are trimmed, and the false passed for the active state is applied.
        const Customer mini = customerFromForm(stored, typed, false, CustomerFormLayout::mini);
        QCOMPARE(mini.name, u"New name"_s);
        QCOMPARE(mini.mobile, u"0770"_s);
        QCOMPARE(mini.email, stored.email);
        QCOMPARE(mini.addressPrint, stored.addressPrint);
        QCOMPARE(mini.address.street, stored.address.street);
        QCOMPARE(mini.address.state, stored.address.state);
        QCOMPARE(mini.address.zip, stored.address.zip);
        QVERIFY(!mini.active);
        // The group is not among the typed values, so it has to come over from the stored
        // customer.
        QCOMPARE(mini.type->id, 502);
        const Customer full = customerFromForm(stored, typed, std::nullopt, CustomerFormLayout::tabbed);
        QCOMPARE(full.email, u"typed@example.org"_s);
        QCOMPARE(full.address.street.value_or(QString()), u"New street"_s);
        QCOMPARE(full.address.state.value_or(QString()), u"New state"_s);
        QCOMPARE(full.address.zip.value_or(QString()), u"22222"_s);
        QCOMPARE(full.visitorPercent, 3.0); // no number: the stored percent
        // The id 0 marks a customer that is not stored yet, which gives the title for a new one.
        QCOMPARE(customerFormTitle(createCustomer({.id = 0})), u"مشتری جدید"_s);
        // A name made only of spaces counts as empty and yields a message, while the two letters
        // "Al" are enough.
        QVERIFY(!customerNameMessage(u"  "_s).isEmpty());
        QVERIFY(customerNameMessage(u"Al"_s).isEmpty());
    }

    void choosing()
    {
        CustomerListFilter filter;
        const Customer c = customerNamed(4, u"Four"_s);
        // An administrator chooses without checking in, so the clock, the last-visit request and
        // the dialog can stay unset.
        CustomerChoiceSteps admin {.administrator = true};
        QVERIFY(QCoro::waitFor(toggleCustomerChoice(filter, c, true, admin)));
        // Choosing the same customer again still answers true, but the choice is kept by id, so it
        // holds one entry and not two.
        QVERIFY(QCoro::waitFor(toggleCustomerChoice(filter, c, true, admin)));
        QCOMPARE(filter.selected.size(), 1);
        QVERIFY(QCoro::waitFor(toggleCustomerChoice(filter, c, false, admin)));
        QVERIFY(filter.selected.isEmpty());
        // The loaded rows may include the added "NONE" entry with the id -1. It is not a customer
        // and must be left out, which leaves 4 and 6.
        chooseAllLoadedCustomers(filter, {customerNamed(-1, u"NONE"_s), c, customerNamed(6, u"Six"_s)});
        QCOMPARE(filter.selected.keys(), (QList<qint64> {4, 6}));
        clearChosenCustomers(filter);
        QVERIFY(filter.selected.isEmpty());
    }

    // A visitor in the visit list mode checks in first; a dialog cancelled changes nothing.
    void checkIn_data()
    {
        QTest::addColumn<int>("lastVisitDays"); // from today; 99: none
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("status");
        // A visit dated yesterday is shown again with status 1. Where the request fails or the
        // visit lies ahead, a new one with status 2 is shown instead.
        QTest::newRow("yesterday's reopened") << -1 << true << 1;
        QTest::newRow("none: a new one") << 99 << true << 2;
        QTest::newRow("tomorrow's: a new one") << 1 << true << 2;
        QTest::newRow("cancelled") << -1 << false << 1;
    }
    void checkIn()
    {
        QFETCH(int, lastVisitDays);
        QFETCH(bool, answer);
        QFETCH(int, status);
        CustomerListFilter filter;
        filter.lastVisit = true;
        const DateTime now(2026, 12, 17, 10, 0);
        std::optional<Visit> shown;
        CustomerChoiceSteps steps;
        steps.userCustomerId = 77;
        // A fixed clock lets the dates set during the check-in be compared exactly.
        steps.now = [now] { return now; };
        steps.lastVisit = [lastVisitDays, now](qint64) -> QCoro::Task<ApiResult<Visit>> {
            if (lastVisitDays == 99)
                co_return ApiResultFailure<Visit>(u"none"_s);
            Visit v;
            v.id = 5;
            v.date = now.addDays(lastVisitDays);
            co_return ApiResultData<Visit>(v);
        };
        steps.visitDialog = [&shown, answer](const Visit &v) -> QCoro::Task<std::optional<bool>> {
            shown = v;
            // A cancelled dialog answers nullopt, which is different from an answer of false.
            co_return answer ? std::optional(true) : std::nullopt;
        };
        const bool changed = QCoro::waitFor(
            toggleCustomerChoice(filter, customerNamed(4, u"Four"_s), true, steps));
        // The dialog must have been shown in the cancelled row too: there the visit is prepared as
        // usual, and only the choice is left undone.
        QVERIFY(shown);
        QCOMPARE(shown->status, status);
        // A reopened visit also takes the present time, although the one that was loaded carried
        // yesterday's date.
        QCOMPARE(shown->date, now);
        if (status == 2) {
            // A new visit proposes the next one a week on, 24 December here, and names the
            // signed-in user's customer, 77, as its visitor.
            QCOMPARE(*shown->dateNext, now.addDays(7));
            QCOMPARE(shown->visitorRef, 77);
        }
        QCOMPARE(changed, answer);
        QCOMPARE(filter.selected.contains(4), answer);
    }

    // The account-state message of the form goes to the mobile when the settings say so, and
    // to the tel otherwise, falling back to the mobile where there is no tel.
    void accountStateNumber_data()
    {
        QTest::addColumn<int>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("mobile chosen") << 1 << u"0750"_s << u"0661"_s << QStringList {u"0750"_s};
        QTest::newRow("tel chosen") << 0 << u"0750"_s << u"0661"_s << QStringList {u"0661"_s};
        QTest::newRow("tel chosen, only a mobile")
            << 0 << u"0750"_s << QString() << QStringList {u"0750"_s};
        // The fallback works in one direction only. With the mobile chosen and missing, the tel is
        // not used and nothing is handed over.
        QTest::newRow("mobile chosen, only a tel") << 1 << QString() << u"0661"_s << QStringList {};
    }
    void accountStateNumber()
    {
        QFETCH(int, phone);
        QFETCH(QString, mobile);
        QFETCH(QString, tel);
        QFETCH(QStringList, handed);
        QList<QStringList> numbers;
        setSmsHandOver([&numbers](const QString &, const QStringList &to) -> std::optional<QString> {
            numbers.append(to);
            // No text means no error, so a message that gets this far counts as sent.
            return std::nullopt;
        });
        // Resets the hand-over on every way out, also when a failing comparison returns early. The
        // lambda refers to the local list, which is gone by then.
        const auto restore = qScopeGuard([] { setSmsHandOver({}); });
        test::FeatureFixture f;
        f.scope->notifier(smsSettingsProvider)->value.phone = phone;
        f.scope->notifier(smsSettingsProvider)->value.customerStateTemplate = u"{0} owes {1}"_s;
        const Customer c = customerNamed(0, u"Cab"_s, mobile, tel);
        const ApiResult<bool> sent
            = QCoro::waitFor(sendCustomerStateSms(f.window.get(), f.scope.get(), c));
        // Without a usable number the call has to report an error, so that a message nobody
        // received is not taken for a sent one.
        QCOMPARE(apiResultHasNoError(sent), !handed.isEmpty());
        QCOMPARE(numbers, handed.isEmpty() ? QList<QStringList>() : QList<QStringList> {handed});
    }

    void smsRun_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QStringList>("numbers"); // the numbers of each message, joined by "|"
        // Five chosen: 1 has two numbers, 2 none, 3 throws, 4 and 5 one each.
        QTest::newRow("count 2") << int(MessageType::sms) << 2 << 1 << 1
                                 << QStringList {u"0750,0751"_s};
        // Customers 1, 4 and 5 are sent; 2 has no number and the sender throws for 3, which makes
        // 3 sent and 2 failed.
        QTest::newRow("plain text to all")
            << int(MessageType::sms) << 5 << 3 << 2
            << QStringList {u"0750,0751"_s, u"0754"_s, u"0755"_s};
        // Here "0750,0751" becomes two separate numbers, seen as "0750|0751"; the other types pass
        // the field on as a single entry.
        QTest::newRow("instalment splits the field")
            << int(MessageType::instalment) << 5 << 3 << 2
            << QStringList {u"0750|0751"_s, u"0754"_s, u"0755"_s};
        // The account-state text of 4 throws: counted as failed, and the run goes on.
        QTest::newRow("account state") << int(MessageType::customerState) << 5 << 2 << 3
                                       << QStringList {u"0750,0751"_s, u"0755"_s};
        // A count of 0 sends nothing, and the run still ends with true.
        QTest::newRow("nothing") << int(MessageType::sms) << 0 << 0 << 0 << QStringList {};
    }
    void smsRun()
    {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(int, sent);
        QFETCH(int, failed);
        QFETCH(QStringList, numbers);
        SmsSettings settings;
        settings.messageType = MessageType(type);
        settings.count = count;
        settings.phone = 1;
        // QMap goes through its keys in ascending order, which fixes who the first two are and the
        // order of the numbers expected.
        QMap<qint64, Customer> chosen {{1, customerNamed(1, u"A"_s, u"0750,0751"_s)},
                                       {2, customerNamed(2, u"B"_s)},
                                       {3, customerNamed(3, u"C"_s, u"0753"_s)},
                                       {4, customerNamed(4, u"D"_s, u"0754"_s)},
                                       {5, customerNamed(5, u"E"_s, u"0755"_s)}};
        QStringList went;
        int waits = 0;
        SmsRun run;
        run.text = u"hello"_s;
        run.instalmentText = [](const Customer &) { return std::optional(u"due"_s); };
        run.customerStateText = [](const Customer &c) -> QString {
            if (c.id == 4)
                throw std::runtime_error("no account");
            return u"owes"_s;
        };
        run.send = [&went](QString, QStringList to) -> QCoro::Task<ApiResult<bool>> {
            // Thrown inside the coroutine, so it reaches the run when the result is awaited. The
            // run must count customer 3 as failed and go on to 4.
            if (to == QStringList {u"0753"_s})
                throw std::runtime_error("the sender broke");
            went << to.join(u'|');
            co_return ApiResultData<bool>(true);
        };
        // Counts without sleeping, which keeps the test quick.
        run.wait = [&waits](int) -> QCoro::Task<void> {
            ++waits;
            co_return;
        };
        QVERIFY(QCoro::waitFor(sendSmsToChosenCustomers(settings, chosen, run)));
        QCOMPARE(settings.sent, sent);
        QCOMPARE(settings.failed, failed);
        QCOMPARE(went, numbers);
        // One wait for each customer handled, failed ones included: with 3 sent and 2 failed there
        // are 5.
        QCOMPARE(waits, sent + failed);
        // The mark of a running job must be cleared even after exceptions, or every later run
        // would be refused.
        QVERIFY(!smsRunGoing());
    }

    // A second run is refused while one goes.
    void oneRunAtATime()
    {
        SmsSettings first, second;
        first.messageType = second.messageType = MessageType::sms;
        first.phone = second.phone = 1;
        SmsRun run;
        run.text = u"x"_s;
        run.send = [](QString, QStringList) -> QCoro::Task<ApiResult<bool>> {
            // The pause keeps the first run suspended inside its send, so that it is still going
            // when the second one is tried.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_return ApiResultData<bool>(true);
        };
        const QMap<qint64, Customer> chosen {{1, customerNamed(1, u"A"_s, u"1"_s)}};
        // A QCoro task starts at once and runs up to its first suspension, so the run is already
        // marked as going before anything waits for it.
        auto going = sendSmsToChosenCustomers(first, chosen, run);
        QVERIFY(smsRunGoing());
        // The refused run answers false and leaves its own settings untouched, so second.sent is
        // still 0 at the end, while the first run finishes undisturbed with 1 sent.
        QVERIFY(!QCoro::waitFor(sendSmsToChosenCustomers(second, chosen, run)));
        QVERIFY(QCoro::waitFor(std::move(going)));
        QCOMPARE(first.sent, 1);
        QCOMPARE(second.sent, 0);
    }
};

QTEST_MAIN(TestCustomerRules)
#include "test_customer_rules.moc"
