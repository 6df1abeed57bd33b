// The coding and bank pickers the money forms open: a search answered from what is loaded or
// asked of the repository, pages of 20 that end on a short one, a page asked again that makes
// no call and adds nothing, and the banks of the development server matched in any letter
// case while the server gets no search text.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"

#include "features/finance/accounts/account_picker.h"
#include "features/selectors.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// A coding list of `total` rows named "row 1" … and two named "Rent" and "Salary", answered by
// page and counted.
struct FakeCodings
{
    int calls = 0;
    QList<Coding> rows;

    explicit FakeCodings(int total)
    {
        for (int i = 1; i <= total; ++i) {
            Coding c;
            c.id = i;
            c.name = i == 1 ? u"Rent"_s : i == 2 ? u"Salary"_s : u"row %1"_s.arg(i);
            rows.append(c);
        }
    }

    PickerCalls<Coding> calls_()
    {
        PickerCalls<Coding> out;
        out.list = [this](ListQueryArgs filter) -> QCoro::Task<ApiResult<QList<Coding>>> {
            ++calls;
            const int from = (filter.page - 1) * filter.take;
            co_return ApiResultData<QList<Coding>>(rows.mid(from, filter.take));
        };
        return out;
    }
};

void fetch(PickerNotifierCore &picker, int page)
{
    QCoro::waitFor(picker.fetchPage(page, 20));
    test::letTurnsPass(); // a local answer comes after a zero-length delay
}

} // namespace

class TestMoneyPickers : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init() { m_server.freshDatabase(); }

    // Pages of 20, 20 and 5: a next page after each full one, none after the short one; page 2
    // asked again makes no call and the list holds 45 rows.
    void pagesEndOnAShortOneAndAreNotFetchedTwice()
    {
        FakeCodings server(45);
        CodingPickerNotifier picker;
        picker.setRepository(server.calls_());
        fetch(picker, 1);
        QCOMPARE(picker.state().nextPageKey, std::optional<int>(2));
        fetch(picker, 2);
        QCOMPARE(picker.state().nextPageKey, std::optional<int>(3));
        fetch(picker, 3);
        QCOMPARE(picker.state().nextPageKey, std::nullopt);
        QCOMPARE(picker.state().items.size(), 45);
        QCOMPARE(server.calls, 3);
        fetch(picker, 2);
        QCOMPARE(server.calls, 3);
        QCOMPARE(picker.state().items.size(), 45);
    }

    // With the refetch flag clear: a two-letter text that matches nothing loaded gives an
    // empty list without a call, a three-letter one asks; a loaded match answers locally.
    // With the flag set page 1 asks, and the next search is answered locally again.
    void searchAnsweredLocallyOrAsked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refetch");
        QTest::addColumn<int>("calls"); // beyond the first page
        QTest::addColumn<int>("rows");
        QTest::newRow("two letters, nothing loaded matches") << u"zq"_s << false << 0 << 0;
        QTest::newRow("three letters, nothing loaded matches") << u"zqx"_s << false << 1 << 0;
        QTest::newRow("a loaded match, any case") << u"rEN"_s << false << 0 << 1;
        QTest::newRow("refetch set: asked though loaded") << u"ren"_s << true << 1 << 1;
    }
    void searchAnsweredLocallyOrAsked()
    {
        QFETCH(QString, text);
        QFETCH(bool, refetch);
        QFETCH(int, calls);
        QFETCH(int, rows);
        FakeCodings server(12);
        CodingPickerNotifier picker;
        picker.setRepository(server.calls_());
        fetch(picker, 1);
        picker.filter().contain = text;
        picker.filter().refreshFromServer = refetch;
        fetch(picker, 1);
        QCOMPARE(server.calls, 1 + calls);
        QCOMPARE(picker.state().items.size(), rows);
        QVERIFY(!picker.filter().refreshFromServer);
        // Whatever the first search did, the next one is answered from what is loaded.
        picker.filter().contain = u"sal"_s;
        fetch(picker, 1);
        QCOMPARE(server.calls, 1 + calls);
        QCOMPARE(picker.state().items.size(), 1);
    }

    // The cash-box accounts of the development server with a row of the form's own: the row
    // takes part in the search; removing or replacing an account not shown changes nothing and
    // still succeeds; adding appends.
    void accountListWithRowsOfItsOwn()
    {
        AccountListFilter filter;
        filter.refTable = {TransType::CashBox};
        AccountPickerNotifier accounts(&filter);
        Account desk = createAccount(-5, u"Cash desk"_s);
        accounts.extraRows = {desk};
        fetch(accounts, 1);
        const int onServer = int(accounts.state().items.size()) - 1;
        QVERIFY(onServer >= 2);
        QCOMPARE(accounts.state().items.last().id, -5);
        filter.contain = u"desk"_s;
        fetch(accounts, 1);
        QCOMPARE(accounts.state().items.size(), 1);
        QCOMPARE(accounts.state().items.first().name, u"Cash desk"_s);

        filter.contain.clear();
        filter.refreshFromServer = true;
        fetch(accounts, 1);
        const auto before = accounts.state().items;
        Account stranger = createAccount(424242, u"Nobody"_s);
        QVERIFY(apiResultHasNoError(accounts.removeAccount(stranger)));
        QVERIFY(apiResultHasNoError(accounts.replaceAccount(stranger)));
        QCOMPARE(accounts.state().items.size(), before.size());
        Account renamed = before.first();
        renamed.name = u"Renamed"_s;
        QCOMPARE(accounts.replaceAccount(renamed).data()->name, u"Renamed"_s);
        QCOMPARE(accounts.state().items.first().name, u"Renamed"_s);
        accounts.removeAccount(renamed);
        QCOMPARE(accounts.state().items.size(), before.size() - 1);
        accounts.addAccount(stranger);
        QCOMPARE(accounts.state().items.last().id, 424242);
    }

    // The development server's banks: "MEL" finds Melli and Mellat; the server is asked once
    // and never with the search text (it would filter by it).
    void banksMatchedInAnyCase()
    {
        ListQueryArgs filter;
        BankSelectorNotifier banks(&filter);
        filter.contain = u"MEL"_s;
        fetch(banks, 1);
        QStringList names;
        for (const Bank &b : banks.state().items)
            names.append(b.name);
        QCOMPARE(names, (QStringList {u"Melli"_s, u"Mellat"_s}));
        QCOMPARE(m_server.peer.requestCount(u"Banks"_s), 1);
        // Every bank was fetched: another search is answered from them.
        filter.contain = u"sep"_s;
        fetch(banks, 1);
        QCOMPARE(banks.state().items.size(), 1);
        QCOMPARE(m_server.peer.requestCount(u"Banks"_s), 1);
        filter.contain.clear();
        fetch(banks, 1);
        QCOMPARE(banks.state().items.size(),
                 test::serverRows(m_server.peer, u"accounting.banks"_s).size());
    }
};

QTEST_MAIN(TestMoneyPickers)
#include "test_money_pickers.moc"
