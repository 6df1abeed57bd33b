// The history tab: its sections, the paging of journal lines with the codings it leaves out,
// the type filter's labels against the lines they select, the action letters of the database
// log, the reactions to row actions by their tag, and a failed load shown in the grid.

#include "../../support/event_turns.h"
#include "../../support/journal_lines.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../server_documents.h"
#include "features/history/history_filters.h"
#include "features/history/history_list.h"
#include "features/history/history_tab.h"
#include "../../support/sync_documents.h"
#include "api/order_repository.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/finance/inout/inout_list.h"
#include "features/invoices/print/receipt_print.h"
#include "features/reports/orders_report.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"

#include <QBuffer>
#include <QDialog>
#include <QPdfDocument>
#include "widgets/filter_dialog.h"
#include "widgets/menu_tile.h"
#include "features/navigation.h"
#include "features/screen_states.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/error_message_dialog.h"
#include "widgets/setting_tiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

// Checks the history screens at three levels: plain functions against expected values, filter and
// page-state objects built directly, and whole pages shown in a feature fixture against the
// development server. The server is started once for the whole run, while local storage and texts
// are set up anew before each test and each data row. Pages load asynchronously, so tests wait on
// a pageLoaded spy or poll with QTRY macros, and checks that nothing happens let event turns or a
// fixed time pass first. Filters are handed over by pointer and edited in place, so many checks
// read the caller's own filter after acting on a widget. The list mode in settingValues() is
// shared between tests, so it is set before a page is built and put back to TABLE afterwards. The
// two metatype declarations let document kinds travel through test data columns.
Q_DECLARE_METATYPE(QList<kv::TransType>)
Q_DECLARE_METATYPE(kv::TransType)

namespace {

using test::lineOf;

// The dialog of that kind open now, wherever it was parented.
template<typename D> D *openDialog()
{
    // A dialog with a parent is still a window of its own, so the top-level widgets are tried
    // first and then everything below each of them.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A closed dialog can live on until its deferred deletion runs, so only a visible one
        // counts as open.
        if (auto *dialog = qobject_cast<D *>(top); dialog && dialog->isVisible())
            return dialog;
        for (D *dialog : top->findChildren<D *>())
            if (dialog->isVisible())
                return dialog;
    }
    // Null when none is open, which lets callers poll inside QTRY_VERIFY until the dialog appears
    // and use the same call to prove that none did.
    return nullptr;
}

// Sorted so that comparisons do not depend on row order, with duplicates kept: a transfer has two
// journal lines of the same docRef, so two transfers a and b give {a, a, b, b}.
QList<qint64> docRefsOf(const QList<Trans> &lines)
{
    QList<qint64> refs;
    for (const Trans &line : lines)
        refs.append(line.docRef);
    std::sort(refs.begin(), refs.end());
    return refs;
}

// Builds a result as a row action would publish it. Without a third argument the line is a default
// Trans, not an absent one; a failed outcome has to pass nullopt itself together with the error
// text.
ApiResult<Trans> outcome(ActionType action, SourceType tag, std::optional<Trans> line = Trans {},
                         std::optional<QString> error = std::nullopt)
{
    return ApiResult<Trans>(std::move(line), std::nullopt, std::move(error), action, tag);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test but fills the rows for the slot of the same name without that ending.
class TestHistory : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class. Its peer counts requests, injects faults and can be asked
    // for the documents it holds, and setRoad decides whether the application reaches it.
    test::RepositoryFixture m_fixture;

private Q_SLOTS:
    // A failure here makes Qt Test skip every test function, so a server that does not start is
    // reported once with its own error text.
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        // Runs before every test function and again before every data row, so no row depends on
        // the local data of the one before.
        m_fixture.freshDatabase();
        test::useProfile(u"fa"_s);
        // The labels, toasts and messages expected further down are Persian literals, so the texts
        // have to be set to Persian before any of them is compared.
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }
    // Qt Test calls this after a failed test too, so the local database is closed before init asks
    // for a fresh one.
    void cleanup() { closeLocalDatabase(); }

    void sections()
    {
        // The profile decides which sections are offered: six for fa and four for ku, with INOUT
        // at the end for ku. The tab test further down meets the same four.
        QCOMPARE(historySections(u"fa"_s).size(), 6);
        const QList<HistorySection> kurdish = historySections(u"ku"_s);
        QCOMPARE(kurdish.size(), 4);
        QCOMPARE(kurdish.last().section, TabTransList::INOUT);
        ProviderContainer scope;
        // The tag tells pages apart when a result is published: the shared filter's page answers
        // to NON, the receipts and payments page to List2. The reactions test relies on this
        // split.
        QCOMPARE(historyPageTag(historyFilter(scope)), SourceType::NON);
        QCOMPARE(historyPageTag(recPayHistoryFilter()), SourceType::List2);
        QCOMPARE(recPayHistoryFilter().typerefs.size(), 12);
    }

    // The state pages through the development server: each page asks without the excluded
    // codings, newest first, after the lines loaded; no line of those codings comes back.
    void pagesLeaveOutTheCodings()
    {
        // The count is taken before the first load, so requests made by earlier tests do not
        // matter to the comparison at the end of the paging.
        const int before = m_fixture.peer.requestCount(u"transactions"_s);
        TransListFilter all;
        // Two lines a page keep the pages small enough that a second one surely exists in the
        // server's data.
        all.take = 2;
        // The state keeps the pointer and writes page number, order and excluded codings into this
        // very filter, which is why the checks below read them from it. The filter has to outlive
        // the state.
        HistoryPageState server(&all);
        QSignalSpy loaded(&server, &HistoryPageState::pageLoaded);
        server.loadNextPage();
        // Loading is reported as soon as the call returns, before the event loop has run; that is
        // what lets the state refuse the second call below.
        QVERIFY(server.lines().isLoading());
        // One page at a time.
        server.loadNextPage();
        QVERIFY(loaded.wait(10000));
        // The second call was made while the first was on its way and has been dropped: one
        // signal, and the page number is still 1.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(all.codingRefNots, (QList<qint64> {1102, 1101, 1104, 2101, 7202}));
        QCOMPARE(all.page, 1);
        QCOMPARE(all.orderbyType, u"DESC"_s);
        QVERIFY(server.lines().hasData());
        QCOMPARE(server.linesLoaded().size(), 2);
        // A page that came back full, two lines for a take of two, is not taken for the last one.
        QVERIFY(!server.lastPageReached());
        server.loadNextPage();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(all.page, 2);
        // The second page is added to the first instead of replacing it, so more than the two
        // lines of one page are held.
        QVERIFY(server.linesLoaded().size() > 2);
        for (const Trans &line : server.linesLoaded())
            QVERIFY(!excludedHistoryCodings().contains(line.codingRef));
        // Two pages cost two requests, which also proves that the refused call never reached the
        // server.
        QCOMPARE(m_fixture.peer.requestCount(u"transactions"_s), before + 2);

        // A reload starts again from the first page, with no line of before.
        server.reload();
        // The lines are gone at once, before the server has answered, so old rows cannot mix with
        // the new first page.
        QVERIFY(server.linesLoaded().isEmpty());
        QVERIFY(loaded.wait(10000));
        QCOMPARE(all.page, 1);
        QCOMPARE(server.linesLoaded().size(), 2);
    }

    // Every label the bar offers selects the lines of its documents.
    void kindLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<TransType>>("kinds");
        using T = TransType;
        // A receipt or payment label selects two kinds, the plain one and the one ending in Doc,
        // in that order. The comparison is between lists, so a changed order fails as well.
        QTest::newRow("Cash receipts") << u"دریافت نقد"_s << QList<T> {T::CashRec, T::CashRecDoc};
        QTest::newRow("Cash pay") << u"پرداخت نقد"_s << QList<T> {T::CashPay, T::CashPayDoc};
        QTest::newRow("Card receipts") << u"دریافت کارت"_s << QList<T> {T::CardRec, T::CardRecDoc};
        QTest::newRow("Card Pay") << u"پرداخت کارت"_s << QList<T> {T::CardPay, T::CardPayDoc};
        QTest::newRow("Receipt Receive") << u"دریافت فیش"_s << QList<T> {T::FishRec, T::FishRecDoc};
        QTest::newRow("Order") << u"پیش فاکتور فروش"_s << QList<T> {T::PreSell};
        QTest::newRow("Returned") << u"برگشت از فروش"_s << QList<T> {T::RevertSell};
        QTest::newRow("Expense") << u"هزینه"_s << QList<T> {T::Outgo};
        QTest::newRow("Transfer") << u"جابجایی"_s << QList<T> {T::Transfer};
        QTest::newRow("Cheque Pays") << u"پرداخت چک"_s << QList<T> {T::ChequePay};
    }
    void kindLabels()
    {
        QFETCH(QString, label);
        QFETCH(QList<TransType>, kinds);
        // The label goes in as a list because the bar can pass several chosen labels to the same
        // function.
        QCOMPARE(kindsOfHistoryLabels({label}), kinds);
    }

    void everyOfferedLabelSelects()
    {
        // The offered labels depend on the user's rights, so both fish kinds are granted here to
        // have their labels in the lists that are checked.
        const UserAccess fish = test::accessOf(u"fa"_s, AppRoles::ADMIN,
                                               {{TransType::FishRecDoc, Act::Create},
                                                {TransType::FishPayDoc, Act::Create}});
        for (TabTransList section : {TabTransList::ALL, TabTransList::RECPAY, TabTransList::FACTORS,
                                     TabTransList::INOUT}) {
            QStringList labels = historyKindLabels(section, fish);
            // The first label stands for everything. It is taken off the list so that the loop
            // below only asks about labels that narrow.
            QCOMPARE(labels.takeFirst(), u"همه"_s);
            for (const QString &label : std::as_const(labels))
                QVERIFY2(!kindsOfHistoryLabels({label}).isEmpty(), qPrintable(label));
        }
        // The counts include the leading label for everything. Access for fa with both fish rights
        // offers eight labels, access for ku without them six.
        QCOMPARE(historyKindLabels(TabTransList::RECPAY, fish).size(), 8);
        QCOMPARE(historyKindLabels(TabTransList::RECPAY, test::accessOf(u"ku"_s, AppRoles::ADMIN))
                     .size(),
                 6);
        // One label alone for the received cheques section, against fifteen for the section that
        // shows all kinds.
        QCOMPARE(historyKindLabels(TabTransList::CHEQUEREC, fish).size(), 1);
        QCOMPARE(historyKindLabels(TabTransList::ALL, fish).size(), 15);
    }

    void actionLetters_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("letters");
        QTest::newRow("U I U") << u"UIU"_s << u"I"_s;
        QTest::newRow("D I") << u"DI"_s << u"DI"_s;
        // Taking away the only letter leaves nothing to filter by, compared here as an empty
        // string.
        QTest::newRow("I twice") << u"II"_s << QString();
    }
    void actionLetters()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, letters);
        // Starts without a value, as a filter on which no letter was chosen. value_or below lets
        // an absent action and an empty one compare alike.
        std::optional<QString> action;
        for (QChar c : chosen)
            toggleActionLetter(action, c);
        QCOMPARE(action.value_or(QString()), letters);
    }

    void reactions()
    {
        // A delete tagged for the receipts page is that page's alone.
        const auto del
            = outcome(ActionType::DEL, SourceType::List2, lineOf(7, TransType::CashRecDoc, 1, 2));
        // The arguments are the published result, the tag of the page asking and whether that page
        // shows the table. A List2 result does not concern the page tagged NON.
        QVERIFY(!historyReaction(del, SourceType::NON, true).concerned);
        const HistoryReaction table = historyReaction(del, SourceType::List2, true);
        QVERIFY(table.reload);
        QCOMPARE(*table.toast, u"حذف"_s);
        // The card view adds the line's id in Persian digits, 7 here and not the iDRef 1 or the
        // docRef 2; the table view tells the bare word.
        QCOMPARE(*historyReaction(del, SourceType::List2, false).toast, u"حذف۷"_s);
        // An invoice's line tells the invoice's removal by the invoice's id, in either view.
        for (TransType kind : {TransType::Sell, TransType::PreSell, TransType::RevertBuy})
            for (bool tableView : {true, false}) {
                // The ids differ on purpose: the toast must carry the iDRef 41, neither the line's
                // id 7 nor its docRef 2.
                const auto invoice = outcome(ActionType::DEL, SourceType::NON, lineOf(7, kind, 41, 2));
                const HistoryReaction told = historyReaction(invoice, SourceType::NON, tableView);
                QVERIFY(told.reload);
                QCOMPARE(*told.toast, u"سفارش حذف شد:۴۱"_s);
            }
        // Refresh reloads the list view only.
        const auto refresh = outcome(ActionType::REFRESH, SourceType::NON);
        // The same REFRESH result is put to both views; the last argument alone decides whether it
        // reloads.
        QVERIFY(historyReaction(refresh, SourceType::NON, false).reload);
        QVERIFY(!historyReaction(refresh, SourceType::NON, true).reload);
        // An error is shown and nothing else happens.
        const auto failed = outcome(ActionType::DEL, SourceType::NON, std::nullopt, u"boom"_s);
        const HistoryReaction error = historyReaction(failed, SourceType::NON, true);
        QVERIFY(error.error);
        // The failed result is a DEL, which would otherwise reload and tell a toast. The error
        // takes precedence over both and also keeps any document from being opened.
        QVERIFY(!error.reload && !error.toast && !error.open);
        // A line whose iDRef is 0 opens the document of its docRef.
        const auto get = outcome(ActionType::GET, SourceType::NON, lineOf(3, TransType::CashRecDoc, 0, 55));
        const HistoryReaction opened = historyReaction(get, SourceType::NON, true);
        QCOMPARE(opened.open->id, 55);
        QCOMPARE(opened.open->route, documentRouteByType(TransType::CashRecDoc));
        // An iDRef other than 0 wins over the docRef: 9 is the document although 55 is there too.
        // Only an iDRef of 0, as in the line above, falls back to the docRef.
        QCOMPARE(historyDocumentOf(lineOf(3, TransType::Sell, 9, 55)).id, 9);
    }

    void rowCells()
    {
        Trans line = lineOf(12, TransType::Sell, 4, 5);
        line.creditor = 1500;
        line.currencyRef = 999;
        // Cells are texts keyed by column name, so the grid's row can be compared without a
        // widget. The amount 1500 comes out as plain digits, without decimals or separators.
        const QHash<QString, QString> row = historyRow(line);
        QCOMPARE(row.value(u"id"_s), u"12"_s);
        QCOMPARE(row.value(u"type"_s), transTypeName(TransType::Sell));
        QCOMPARE(row.value(u"creditor"_s), u"1500"_s);
        QCOMPARE(row.value(u"currencyRef"_s), QString()); // unknown currency
        QCOMPARE(historyRow(lineOf(1, TransType::NON, 0, 0)).value(u"type"_s),
                 transTypeName(TransType::NON));
    }

    // The grid pages through the server and shows a failed load in place, with a retry.
    void gridLoadsAndShowsErrors()
    {
        FeatureServices services;
        // Only Update is granted, for every kind. That is enough for the edit button used at the
        // end of this test.
        services.userAccess = [] {
            return UserAccess {u"fa"_s, AppRoles::ADMIN,
                               [](TransType, Act act) { return act == Act::Update; }};
        };
        test::FeatureFixture f(services, 1280);
        TransListFilter filter;
        filter.take = 2;
        auto *page = f.show(new TransListPage(f.context(), &filter, nullptr));
        // The spy may be attached after the page is shown, because the first load ends only once
        // the event loop runs, which is in the QTRY below.
        QSignalSpy loaded(page, &TransListPage::pageLoaded);
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(page->errorText().isEmpty());
        QCOMPARE(page->grid()->model()->rowCount(), int(page->lines().size()));

        // Arms the server to fail a request for journal lines. The fault is spent by one request:
        // the retry after it succeeds although nothing takes the fault back.
        const auto failNextLoad = [this] {
            m_fixture.peer.control({{u"fault"_s,
                                     QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"transactions"_s},
                                                  {u"message"_s, u"server down"_s}}}});
        };
        failNextLoad();
        page->refresh();
        QTRY_COMPARE(loaded.size(), 2);
        QVERIFY(!page->errorText().isEmpty());
        QVERIFY(page->retryButton()->isVisible());
        page->retryButton()->click();
        QTRY_COMPARE(loaded.size(), 3);
        QVERIFY(page->errorText().isEmpty());

        // A further page that fails keeps the lines in view; Retry loads that page, not the
        // first again.
        const int shown = page->grid()->model()->rowCount();
        // Needed for the next step: the fault waits for a request, and there has to be a further
        // page to ask for.
        QVERIFY(!page->lastPageReached());
        failNextLoad();
        page->loadNextPage();
        QTRY_COMPARE(loaded.size(), 4);
        QVERIFY(!page->errorText().isEmpty());
        // The row count is unchanged, so the error is shown beside the lines already loaded and
        // does not clear them.
        QCOMPARE(page->grid()->model()->rowCount(), shown);
        page->retryButton()->click();
        QTRY_COMPARE(loaded.size(), 5);
        QVERIFY(page->errorText().isEmpty());
        // The failed attempt is not counted as a loaded page: the retry asks for page 2 again,
        // neither 3 nor 1.
        QCOMPARE(page->state().filter().page, 2);
        QVERIFY(page->grid()->model()->rowCount() > shown);

        // A page built again for the same key (as a language switch does) shows the lines its
        // state holds, without asking the server again.
        const int asked = m_fixture.peer.requestCount(u"transactions"_s);
        auto *again = f.show(new TransListPage(f.context(), &filter, nullptr));
        // The addresses are compared: both pages were built with the same filter and work on one
        // state object, not on two equal ones.
        QCOMPARE(&again->state(), &page->state());
        // Gives a request that the second page might wrongly have started its chance to be sent
        // before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(again->grid()->model()->rowCount(), page->grid()->model()->rowCount());
        QCOMPARE(again->lines().size(), page->lines().size());
        QCOMPARE(m_fixture.peer.requestCount(u"transactions"_s), asked);
        // Only the second page goes. The first one keeps using the shared state in the checks that
        // follow.
        delete again;

        // A row's edit button opens the document behind its line.
        QVERIFY(!page->lines().isEmpty());
        std::optional<HistoryDocument> opened;
        connect(page, &TransListPage::documentRequested, page,
                [&opened](const HistoryDocument &d) { opened = d; });
        // The call answers whether the row offers the action, so a missing right would fail here
        // before the signal is looked at.
        QVERIFY(page->grid()->triggerRowAction(GridRowAction::Edit, 0));
        QVERIFY(opened);
        QCOMPARE(opened->id, historyDocumentOf(page->lines().first()).id);

        // "Offline" switches this page's own filter only.
        page->findChild<QToolButton *>(u"offline"_s)->click();
        // The page writes into the filter it was given at once. The history filter kept in the
        // scope is another object and stays as it was.
        QVERIFY(filter.localOnly);
        QVERIFY(!historyFilter(*f.scope).localOnly);
    }

    // Each label of the bar, against the development server, lists lines of its kinds only,
    // and the receipt labels find the lines of the receipt documents.
    void typeBarSelectsLines_data()
    {
        // The section travels as an int and is cast back in the test, since the declarations at
        // the top cover only TransType and its list.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<TransType>("found");
        QTest::newRow("Cash receipts") << int(TabTransList::RECPAY) << u"دریافت نقد"_s
                                       << TransType::CashRecDoc;
        QTest::newRow("Cash pay") << int(TabTransList::RECPAY) << u"پرداخت نقد"_s
                                  << TransType::CashPayDoc;
        QTest::newRow("Card receipts") << int(TabTransList::RECPAY) << u"دریافت کارت"_s
                                       << TransType::CardRecDoc;
        QTest::newRow("Sell") << int(TabTransList::ALL) << u"فروش"_s << TransType::Sell;
        QTest::newRow("Buy") << int(TabTransList::ALL) << u"خرید"_s << TransType::Buy;
    }
    void typeBarSelectsLines()
    {
        QFETCH(int, section);
        QFETCH(QString, label);
        QFETCH(TransType, found);
        test::FeatureFixture f({}, 1280);
        // The receipts section starts from its own filter with its kinds already set; the other
        // rows start without any restriction.
        TransListFilter filter = TabTransList(section) == TabTransList::RECPAY
            ? recPayHistoryFilter()
            : TransListFilter();
        // One large page, so that a single load is enough to meet a line of the kind looked for.
        filter.take = 100;
        HistoryTypeFilterBar bar(f.context(), &filter, TabTransList(section));
        QVERIFY(bar.offeredLabels().contains(label));
        QSignalSpy reload(&bar, &HistoryTypeFilterBar::reloadRequested);
        bar.chooseKindLabels({label});
        // The choice is written to the filter as soon as it is made. A copy is kept because the
        // loaded lines are compared with it, and the filter changes again at the end.
        const QList<TransType> kinds = filter.typerefs;
        bar.findChild<QPushButton *>(u"applyFilters"_s)->click();
        // Choosing a label asks for nothing yet; the reload is requested once, by the apply
        // button.
        QCOMPARE(reload.size(), 1);
        HistoryPageState state(&filter);
        QSignalSpy loaded(&state, &HistoryPageState::pageLoaded);
        state.loadNextPage();
        QVERIFY(loaded.wait(10000));
        QVERIFY(state.lines().hasData());
        QVERIFY(!state.linesLoaded().isEmpty());
        // Two conditions together: no line outside the chosen kinds, and at least one of the kind
        // named in the row. The first alone would pass for a label that selects only part of its
        // documents.
        bool seen = false;
        for (const Trans &line : state.linesLoaded()) {
            QVERIFY2(kinds.contains(line.type), qPrintable(enumName(line.type)));
            seen = seen || line.type == found;
        }
        QVERIFY(seen);
        // Choosing nothing lists the whole section again.
        bar.chooseKindLabels({});
        // An empty choice puts all kinds of the section back. It does not leave the list of kinds
        // empty or keep the last label.
        QCOMPARE(filter.typerefs, transTypesForFilter(TabTransList(section)));
    }

    void filterFields()
    {
        TransListFilter filter;
        const DateTime from(2025, 1, 1, 10, 0);
        const DateTime to(2025, 1, 3, 9, 30);
        setHistoryDateRange(filter, from, to, DateRangeType::range, true);
        // With the last argument true the end is widened to its whole day: 3 January 9:30 becomes
        // the final microsecond of 3 January, one less than the 86,400,000,000 microseconds of a
        // day.
        QCOMPARE(*filter.dateRange.to, DateTime(QDate(2025, 1, 3), 86'400'000'000LL - 1));
        setHistoryDateRange(filter, from, to, DateRangeType::range, false);
        QCOMPARE(*filter.dateRange.to, to);
        setHistoryDateRange(filter, from, to, DateRangeType::all, true);
        // The range type all clears both ends even though two dates were passed along with it.
        QVERIFY(!filter.dateRange.from && !filter.dateRange.to);

        Customer customer;
        customer.id = 12;
        customer.name = u"Ava"_s;
        setHistoryCustomer(filter, customer);
        QCOMPARE(filter.accountRef, 12);
        // No customer puts the id back to 0 and the name to an empty text, so no name stays behind
        // with a cleared account.
        setHistoryCustomer(filter, std::nullopt);
        QCOMPARE(filter.accountRef, 0);
        QCOMPARE(filter.accountName, QString());
        Profile user;
        user.id = 4;
        user.name = u"Sam"_s;
        setHistoryProfile(filter, user);
        QCOMPARE(*filter.ownerName, u"Sam"_s);
        setHistoryProfile(filter, std::nullopt);
        QCOMPARE(filter.ownerRef, 0);
        // The owner's name is optional and loses its value altogether, unlike the account name
        // above, which becomes an empty text.
        QVERIFY(!filter.ownerName);

        // Sell is no part of the receipts group. Such a pair does not give an empty list but 12
        // kinds, as many as the unnarrowed receipts filter holds; the invoice group with Rec gives
        // its 6 in the same way.
        QCOMPARE(transTypesForFilter(MainFilterType::RECPAY, SubFilterType::Sell).size(), 12);
        QCOMPARE(transTypesForFilter(MainFilterType::FACTORS, SubFilterType::Rec).size(), 6);
        QCOMPARE(transTypesForFilter(MainFilterType::INOUT, SubFilterType::Outgo),
                 QList<TransType> {TransType::Outgo});
    }

    // The dialog edits the filter of the page that opened it, "Offline" included, and answers
    // true through its "Filters" button.
    void filterDialog()
    {
        test::FeatureFixture f({}, 1280);
        TransListFilter recPay = recPayHistoryFilter();
        // Without a value until the dialog answers, which keeps a dialog still open apart from one
        // that was declined. It is declared before the host so that it outlives the callback tied
        // to the host.
        std::optional<bool> answer;
        QWidget host;
        host.show();
        QCoro::connect(openHistoryFilterDialog(&host, f.context(), &recPay), &host,
                       [&answer](bool confirmed) { answer = confirmed; });
        HistoryFilterView *view = nullptr;
        // The dialog opens in a later event turn, so the search over all windows is repeated until
        // the filter view turns up, and the pointer is kept from inside the condition.
        QTRY_VERIFY((view = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *v = w->findChild<HistoryFilterView *>())
                    return v;
            // The cast gives this return the same type as the one in the loop; a lambda with a
            // deduced return type needs them to agree.
            return static_cast<HistoryFilterView *>(nullptr);
        }()));
        view->chooseKinds(MainFilterType::INOUT, SubFilterType::Income);
        QCOMPARE(recPay.typerefs, QList<TransType> {TransType::Income});
        // The switch writes to the filter immediately, before the dialog is confirmed, as the
        // kinds chosen above did.
        view->findChild<SwitchSettingTile *>(u"offline"_s)->toggle()->click();
        QVERIFY(recPay.localOnly);
        QVERIFY(!historyFilter(*f.scope).localOnly);
        view->findChild<QPushButton *>(u"filters"_s)->click();
        QTRY_VERIFY(answer);
        QVERIFY(*answer);
    }

    // A change in the dialog updates the controls it concerns; the one in use keeps the
    // keyboard focus and the others stay the same widgets.
    void filterDialogKeepsFocus()
    {
        test::FeatureFixture f({}, 1280);
        TransListFilter filter;
        HistoryFilterView view(f.context(), &filter);
        view.resize(600, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A widget has keyboard focus only in the active window, so the view must be exposed and
        // activated before any focus check can hold.
        view.activateWindow();
        // These pointers are kept to compare identity later: a panel that was rebuilt would show
        // the same content under another address.
        TransTypeFilterPanel *kinds = view.kindsPanel();
        auto *customer = view.findChild<QWidget *>(u"customer"_s);
        QVERIFY(kinds && customer);
        QToolButton *recPay = kinds->groupChip(MainFilterType::RECPAY);
        recPay->setFocus();
        QTRY_VERIFY(recPay->hasFocus());
        // Space presses the focused button, so the choice is made by keyboard and the focus is
        // where a user would have left it.
        QTest::keyClick(recPay, Qt::Key_Space);
        QCOMPARE(view.mainKind(), MainFilterType::RECPAY);
        QCOMPARE(filter.typerefs, transTypesForFilter(MainFilterType::RECPAY, SubFilterType::ALL));
        test::letTurnsPass(); // the turns of what was once a later rebuild
        QCOMPARE(view.kindsPanel(), kinds);
        QCOMPARE(kinds->groupChip(MainFilterType::RECPAY), recPay);
        QVERIFY(recPay->hasFocus());
        QVERIFY(kinds->typeChip(SubFilterType::ALL)->isChecked());
        QVERIFY(kinds->typeChip(SubFilterType::Pay));
        QCOMPARE(view.findChild<QWidget *>(u"customer"_s), customer);

        // A cleared customer replaces its tile only, and the focus moves to the new one.
        Customer c;
        c.id = 7;
        c.name = u"Cab Traders"_s;
        // Set on the filter behind the view's back, so that there is a customer to clear.
        setHistoryCustomer(filter, c);
        customer->setFocus();
        QTRY_VERIFY(customer->hasFocus());
        // True asks for the customer to be cleared. waitFor runs the event loop until the
        // coroutine has ended, so the new tile is in place on the next line.
        QCoro::waitFor(view.pickHistoryFilterCustomer(true));
        auto *fresh = view.findChild<QWidget *>(u"customer"_s);
        // Only the address of the old tile is compared. It may already be destroyed and must not
        // be used from here on.
        QVERIFY(fresh && fresh != customer);
        QVERIFY(fresh->hasFocus());
        QCOMPARE(view.kindsPanel(), kinds);
    }

    void actionChips()
    {
        TransListFilter log;
        ActionTypeFilter chips(&log);
        for (QChar c : u"UIU"_s)
            chips.chip(c)->click();
        QCOMPARE(*log.action, u"I"_s);
        QVERIFY(chips.chip(u'I')->isChecked());
        QVERIFY(!chips.chip(u'U')->isChecked());
        log.action.reset();
        ActionTypeFilter again(&log);
        again.chip(u'D')->click();
        again.chip(u'I')->click();
        QCOMPARE(*log.action, u"DI"_s);
    }

    void documentCards_data()
    {
        // The list holds creditor, debtor, reserved creditor and reserved debtor, in this order;
        // the test below assigns them by position.
        QTest::addColumn<QList<double>>("amounts"); // creditor, debtor, reserved both
        QTest::addColumn<bool>("debtor");
        QTest::addColumn<double>("shown");
        // Reserved amounts count when both plain ones are zero: here only the reserved debtor 50
        // is left, so the card shows 50 on the debtor side.
        QTest::newRow("debtor reserved") << QList<double> {0, 0, 0, 50} << true << 50.0;
        QTest::newRow("creditor wins") << QList<double> {30, 20, 0, 0} << false << 30.0;
        QTest::newRow("all zero") << QList<double> {0, 0, 0, 0} << false << 0.0;
        // A plain amount goes before a reserved one of the other side: debtor 20 is shown although
        // 5 is reserved for the creditor.
        QTest::newRow("debtor") << QList<double> {0, 20, 5, 0} << true << 20.0;
    }
    void documentCards()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(bool, debtor);
        QFETCH(double, shown);
        Trans line = lineOf(31, TransType::Sell, 0, 2);
        line.creditor = amounts[0];
        line.debtor = amounts[1];
        line.creditorReserved = amounts[2];
        line.debtorReserved = amounts[3];
        const DocumentCardFacts facts = documentCardFacts(line);
        QCOMPARE(facts.debtor, debtor);
        QCOMPARE(facts.amount, shown);
        QCOMPARE(facts.number, u"#31"_s); // iDRef 0: the id
    }

    void cardRights()
    {
        // A seller with no rights listed. The role alone grants nothing here, so each later answer
        // comes from the right that was added.
        const UserAccess none = test::accessOf(u"fa"_s, AppRoles::SELLER);
        // A pre-invoice follows the rights as every kind does.
        QVERIFY(!documentCardMayEdit(lineOf(1, TransType::PreSell, 1, 1), none));
        // A pre-invoice is deleted with the delete right only, as every other kind.
        QVERIFY(!documentCardMayDelete(lineOf(1, TransType::PreSell, 1, 1), none));
        QVERIFY(documentCardMayDelete(
            lineOf(1, TransType::PreSell, 1, 1),
            test::accessOf(u"fa"_s, AppRoles::SELLER, {{TransType::PreSell, Act::Delete}})));
        QVERIFY(!documentCardMayDelete(lineOf(1, TransType::Sell, 1, 1), none));
        const UserAccess may = test::accessOf(u"fa"_s, AppRoles::SELLER,
                                              {{TransType::Sell, Act::Delete}});
        QVERIFY(documentCardMayDelete(lineOf(1, TransType::Sell, 1, 1), may));
        // The delete right does not bring the edit right with it: the same line and the same user
        // get yes to one and no to the other.
        QVERIFY(!documentCardMayEdit(lineOf(1, TransType::Sell, 1, 1), may));
    }

    // The default rights give a seller FULLOWNER on pre-invoices: his own orders he may change
    // and delete, another user's not.
    void ownerRightsOnOrders_data()
    {
        // The rows vary the owner of the line while the user asking is always 9, passed as the
        // last argument of the card checks.
        QTest::addColumn<qint64>("owner");
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<bool>("mayDelete");
        QTest::newRow("his own order") << qint64(9) << true << true;
        QTest::newRow("another user's") << qint64(4) << false << false;
        // Owner 0 means that nobody is recorded. An owner's right does not reach such a line.
        QTest::newRow("no owner") << qint64(0) << false << false;
    }
    void ownerRightsOnOrders()
    {
        QFETCH(qint64, owner);
        QFETCH(bool, mayEdit);
        QFETCH(bool, mayDelete);
        const UserAccess seller = test::accessOf(
            u"fa"_s, AppRoles::SELLER,
            {{TransType::PreSell, Act::UpdateOwner}, {TransType::PreSell, Act::DeleteOwner}});
        Trans line = lineOf(1, TransType::PreSell, 1, 1);
        line.ownerRef = owner;
        QCOMPARE(documentCardMayEdit(line, seller, 9), mayEdit);
        QCOMPARE(documentCardMayDelete(line, seller, 9), mayDelete);
        // The managers by their role, whoever owns it.
        QVERIFY(documentCardMayEdit(line, test::accessOf(u"fa"_s, AppRoles::MANAGER), 9));
        // Viewing takes no rights at all and depends on the kind of the line: a pre-invoice can be
        // viewed from its card, a CashRec line cannot.
        QVERIFY(documentCardMayView(line));
        QVERIFY(!documentCardMayView(lineOf(1, TransType::CashRec, 1, 1)));
    }

    void deletions()
    {
        // The journal kinds remove their journal document, whatever iDRef says.
        QCOMPARE(removedDocumentId(lineOf(1, TransType::Transfer, 7, 70)), 70);
        // A cheque payment is removed by its iDRef, 7, where the transfer with the same two
        // numbers went by its docRef, 70.
        QCOMPARE(removedDocumentId(lineOf(1, TransType::ChequePay, 7, 70)), 7);
        // A kind without a removal gives no id, and removeLineDocument below turns that into an
        // error result.
        QVERIFY(!removedDocumentId(lineOf(1, TransType::Wastages, 7, 70)));

        QList<ApiResult<Trans>> published;
        ProviderContainer scope;
        test::useLocalStores(scope);
        const std::unique_ptr<ScreenState> state = createScreenState(u"TransFilterListState"_s);
        state->mount(&scope);
        TransResultNotifier *results = scope.notifier(transResultProvider);
        // The connection is kept so that it can be cut at the end: the lambda writes to a local
        // list, while its context, the test object, lives on.
        const auto connection = connect(results, &NotifierBase::changed, this,
                                        [&published, results] { published << results->state(); });
        // No removal for the kind.
        auto outcome = QCoro::waitFor(
            removeLineDocument(*state, lineOf(1, TransType::Wastages, 7, 70), SourceType::List2));
        // The text is compared to the letter, spelling and surrounding spaces included, so a
        // correction in the application has to be made here too.
        QCOMPARE(*outcome.errorText(), u" not impelement "_s);
        // A journal document the server does not hold: its refusal goes out, tagged.
        outcome = QCoro::waitFor(
            removeLineDocument(*state, lineOf(2, TransType::Transfer, 0, 987654), SourceType::NON));
        QVERIFY(outcome.errorText());
        // Both refusals were published, the one that found no removal for the kind as well as the
        // one from the server, so a page learns of either.
        QCOMPARE(published.size(), 2);
        QCOMPARE(published.last().actionType, ActionType::DEL);
        QCOMPARE(published.last().sourceType(), SourceType::NON);

        // A removal the user declines sends nothing.
        FeatureServices mayDelete;
        mayDelete.userAccess = [] {
            return test::accessOf(u"fa"_s, AppRoles::ADMIN, {{TransType::Transfer, Act::Delete},
                                                             {TransType::Wastages, Act::Delete}});
        };
        test::FeatureFixture f(mayDelete, 1280);
        TransListFilter filter;
        auto *page = f.show(new TransListPage(f.context(), &filter, nullptr));
        int pagePublished = 0;
        connect(f.context().scope->notifier(transResultProvider), &NotifierBase::changed, this,
                [&pagePublished] { ++pagePublished; });
        // Replaces the question with a coroutine that answers at once, so no dialog has to be
        // clicked.
        page->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return false; });
        page->deleteLine(lineOf(3, TransType::Transfer, 0, 987654));
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be published
        QCOMPARE(pagePublished, 0);
        // Accepted, it goes out on the page's own scope, tagged with the page's source.
        page->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return true; });
        page->deleteLine(lineOf(3, TransType::Wastages, 0, 987654));
        // Wastages has no removal, so what goes out is an error result. That is enough to show
        // that the accepted question leads to exactly one publication.
        QTRY_COMPARE(pagePublished, 1);
        // The first scope still counts its two results: the page published on the scope of its own
        // fixture only.
        QCOMPARE(published.size(), 2);
        disconnect(connection);
    }

    // A row's Delete is drawn only where the user may delete the line's document; where it is,
    // nothing goes until "Checking" is answered yes.
    void deleteButtonFollowsTheRight()
    {
        // The text is written into the transfer and used as the filter's search text, so the list
        // shows this test's lines and none left by others.
        const QString mark = u"rights"_s;
        const std::optional<Doc> doc = test::createServerTransfer(33, mark);
        QVERIFY(doc);
        // The pass without the right comes first, because the second pass ends by removing the one
        // document both of them use.
        for (const bool right : {false, true}) {
            FeatureServices services;
            // Shared with the access function, which reads it on every call. The right can thus be
            // taken away while the page and its question are already open.
            auto granted = std::make_shared<bool>(right);
            // A role that holds only what the rights grant (a manager's role would hold all).
            services.userAccess = [granted] {
                return test::accessOf(u"fa"_s, AppRoles::SELLER,
                                      *granted ? QList<std::pair<TransType, Act>> {
                                                     {TransType::Transfer, Act::Update},
                                                     {TransType::Transfer, Act::Delete}}
                                               : QList<std::pair<TransType, Act>> {
                                                     {TransType::Transfer, Act::Update}});
            };
            test::FeatureFixture f(services, 1280);
            settingValues().transListView = int(ListViewMode::TABLE);
            TransListFilter filter;
            filter.typerefs = {TransType::Transfer};
            filter.contain = mark;
            auto *page = f.show(new TransListPage(f.context(), &filter, nullptr));
            QSignalSpy loaded(page, &TransListPage::pageLoaded);
            QTRY_COMPARE(loaded.size(), 1);
            DataGrid *grid = page->grid();
            QVERIFY(grid->model()->rowCount() > 0);
            const GridColumn &actions = grid->column(0);
            QVERIFY(actions.rowActionsOf);
            // The actions are worked out for each row from its own values, so the answer is asked
            // for the row displayed first and not for the column.
            const GridRowActions offered = actions.rowActionsOf(grid->model()->displayedRow(0));
            QCOMPARE(offered.testFlag(GridRowAction::Delete), right);
            QVERIFY(offered.testFlag(GridRowAction::Edit));
            // Without the right the call reports false and opens nothing. With it, this same call
            // is what opens the question handled after the branch.
            QCOMPARE(grid->triggerRowAction(GridRowAction::Delete, 0), right);
            if (!right) {
                test::letTurnsPass(); // the turns in which a question would open
                QVERIFY(!openDialog<ChoiceDialog>());
                // The removal itself asks the rule again: nothing is asked, nothing goes.
                page->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return true; });
                // Goes past the button, straight to the removal with a question that always says
                // yes; only the rule inside deleteLine can still stop it.
                page->deleteLine(page->lines().constFirst());
                test::letTurnsPass();
                QTest::qWait(200); // a while in which nothing may be removed
                QVERIFY(test::serverDocumentIds(m_fixture.peer).contains(doc->id));
                continue;
            }
            ChoiceDialog *question = nullptr;
            QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
            const QString message = Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                                        u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                                        u"are you sure you want to delete this?"_s};
            QVERIFY(question->findChildren<QLabel *>().size() > 0);
            // The message may stand in any label of the dialog, so all of them are searched and
            // their order is left open.
            bool saysIt = false;
            for (QLabel *l : question->findChildren<QLabel *>())
                saysIt = saysIt || l->text() == message;
            QVERIFY(saysIt);
            question->button(ChoiceDialog::No)->click();
            test::letTurnsPass();
            QTest::qWait(100); // a while in which nothing may be removed
            QVERIFY(test::serverDocumentIds(m_fixture.peer).contains(doc->id));
            // The right withdrawn while the question stands: Yes then removes nothing.
            QVERIFY(grid->triggerRowAction(GridRowAction::Delete, 0));
            QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
            *granted = false;
            question->button(ChoiceDialog::Yes)->click();
            test::letTurnsPass();
            // The document is still there after the wait, so the right is asked again after the
            // answer and not only when the question opens.
            QTest::qWait(300); // a while in which nothing may be removed
            QVERIFY(test::serverDocumentIds(m_fixture.peer).contains(doc->id));
            *granted = true;
            QVERIFY(grid->triggerRowAction(GridRowAction::Delete, 0));
            QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
            question->button(ChoiceDialog::Yes)->click();
            QTRY_VERIFY(!test::serverDocumentIds(m_fixture.peer).contains(doc->id));
        }
    }

    // The Delete key on a row of the grid or on a card, the question answered yes: the
    // document behind the line goes on the server, and only its lines leave the list. A
    // failure keeps the rows and shows its message.
    void deleteByKey_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::addColumn<int>("failure"); // 0 none, 1 server fault, 2 server unreachable
        // Every view is combined with every outcome, which makes six rows with names such as
        // "cards, server fault".
        for (const bool cards : {false, true})
            for (const int failure : {0, 1, 2})
                QTest::addRow("%s, %s", cards ? "cards" : "grid",
                              failure == 0   ? "removed"
                                  : failure == 1 ? "server fault"
                                                 : "unreachable")
                    << cards << failure;
    }
    void deleteByKey()
    {
        QFETCH(bool, cards);
        QFETCH(int, failure);
        // Lines of their own, whatever earlier rows left on the server.
        const QString mark = QString::fromLatin1(QTest::currentDataTag());
        // Both carry the row's name as their text and are made in this order, so the first gets
        // the lower id that the sorted comparison below expects.
        const std::optional<Doc> doomed = test::createServerTransfer(11, mark);
        const std::optional<Doc> kept = test::createServerTransfer(22, mark);
        QVERIFY(doomed && kept);
        FeatureServices services;
        services.userAccess = [] {
            return test::accessOf(u"fa"_s, AppRoles::ADMIN, {{TransType::Transfer, Act::Delete}});
        };
        test::FeatureFixture f(services, 1280);
        settingValues().transListView = int(cards ? ListViewMode::TILE : ListViewMode::TABLE);
        TransListFilter filter;
        filter.typerefs = {TransType::Transfer};
        filter.contain = mark;
        auto *page = f.show(new TransListPage(f.context(), &filter, nullptr));
        // Put back at once so that a failure further down cannot leave the cards on for later
        // tests. The page keeps the mode it was built in, as the next line shows.
        settingValues().transListView = int(ListViewMode::TABLE);
        QCOMPARE(page->tableView(), !cards);
        QSignalSpy loaded(page, &TransListPage::pageLoaded);
        QTRY_COMPARE(loaded.size(), 1);
        const QList<qint64> both = docRefsOf(page->lines());
        QCOMPARE(both, (QList<qint64> {doomed->id, doomed->id, kept->id, kept->id}));

        // Armed only after the list has loaded, and for the removal alone, so the lines are in
        // view when the deletion fails.
        if (failure == 1)
            m_fixture.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                              {u"operation"_s, u"DocRemove"_s},
                                                              {u"message"_s, u"server down"_s}}}});
        if (failure == 2)
            m_fixture.setRoad(WorkMode::Both, false);
        if (cards) {
            QListView *list = page->listView()->list();
            const auto at = std::find_if(page->lines().cbegin(), page->lines().cend(),
                                         [&](const Trans &l) { return l.docRef == doomed->id; });
            list->setFocus();
            // The cards follow the order of the page's lines, so the position found in the list is
            // also the model's row.
            list->setCurrentIndex(
                list->model()->index(int(std::distance(page->lines().cbegin(), at)), 0));
            QTest::keyClick(list, Qt::Key_Delete);
        } else {
            QTableView *view = page->grid()->view();
            // The row is looked up through the displayed rows, so the grid's own order does not
            // matter. The loop needs no end check because the comparison above proved that the
            // document is listed.
            int row = 0;
            while (page->grid()->model()->displayedRow(row).value(u"docRef"_s).toLongLong()
                   != doomed->id)
                ++row;
            view->setFocus();
            // Column 0 holds the row's action buttons, so the current cell is placed in the next
            // one. Focus comes first, as the key goes to the focused view.
            view->setCurrentIndex(view->model()->index(row, 1));
            QTest::keyClick(view, Qt::Key_Delete);
        }
        ChoiceDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
        question->button(ChoiceDialog::Yes)->click();

        if (failure == 0) {
            // The second pageLoaded is the reload after the removal; the lines may only be
            // compared once it has arrived.
            QTRY_COMPARE(loaded.size(), 2);
            QCOMPARE(docRefsOf(page->lines()), (QList<qint64> {kept->id, kept->id}));
            // Both models follow the lines, whichever of the two views is shown, so a switch of
            // the view finds the row gone as well.
            QCOMPARE(page->grid()->model()->rowCount(), 2);
            QCOMPARE(page->listView()->model()->rowCount(), 2);
            const QList<qint64> held = test::serverDocumentIds(m_fixture.peer);
            QVERIFY(!held.contains(doomed->id));
            QVERIFY(held.contains(kept->id));
        } else {
            ErrorMessageDialog *error = nullptr;
            QTRY_VERIFY((error = openDialog<ErrorMessageDialog>()));
            if (failure == 1)
                QVERIFY2(error->message().contains(u"server down"_s), qPrintable(error->message()));
            else
                QCOMPARE(error->message(), test::RepositoryFixture::refusalFa());
            error->okButton()->click();
            QCOMPARE(docRefsOf(page->lines()), both);
            // Still the first load only: a failed removal does not reload the list.
            QCOMPARE(loaded.size(), 1);
            QVERIFY(test::serverDocumentIds(m_fixture.peer).contains(doomed->id));
        }
        // The unreachable case has cut the server off, so the way to it is opened again for the
        // tests that follow.
        m_fixture.setRoad(WorkMode::Both, true);
    }

    // The view command switches between the grid and the cards and keeps the choice.
    void viewToggle()
    {
        test::FeatureFixture f({}, 1280);
        settingValues().transListView = int(ListViewMode::TILE1);
        auto *cards = f.show(new TransListPage(f.context(), &historyFilter(*f.scope), nullptr));
        QVERIFY(!cards->tableView());
        QSignalSpy loaded(cards, &TransListPage::pageLoaded);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(cards->listView()->model()->rowCount(), int(cards->lines().size()));
        cards->findChild<QToolButton *>(u"view"_s)->click();
        QVERIFY(cards->tableView());
        // The choice goes into the settings as well as the page, so a page built later opens in
        // the same view.
        QCOMPARE(settingValues().transListView, int(ListViewMode::TABLE));
        cards->toggleView();
        // The page was built in TILE1, yet switching back from the table stores TILE: the toggle
        // knows two states and does not return to the mode it started from.
        QCOMPARE(settingValues().transListView, int(ListViewMode::TILE));
        settingValues().transListView = int(ListViewMode::TABLE);
    }

    // The route "orders": the shared filter's lines under a title with the way back, no chips;
    // a line opened into the entry pane leaves the page.
    void ordersPage()
    {
        test::FeatureFixture f({}, 1280);
        f.router->pushNamed(u"about"_s); // stands for the pushed route page
        const qsizetype depth = f.router->stack().size();
        auto *page = f.show(new OrdersPage(f.context()));
        QVERIFY(page->titleBar() && page->titleBar()->isVisible());
        // The same object by address, so a filter changed on the history tab is the one this page
        // lists by.
        QCOMPARE(&page->list()->state().filter(), &historyFilter(*f.scope));
        QVERIFY(!page->findChild<QWidget *>(u"sectionBar"_s));
        QSignalSpy loaded(page->list(), &TransListPage::pageLoaded);
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(!page->list()->lines().isEmpty());
        // The signal is emitted directly to stand for a line being opened. A document with a route
        // of its own must leave the stack as it is.
        Q_EMIT page->list()->documentRequested(HistoryDocument {u"doc"_s, 5});
        test::letTurnsPass();
        QTest::qWait(20); // a while in which no page may open
        QCOMPARE(f.router->stack().size(), depth);
        Q_EMIT page->list()->documentRequested(HistoryDocument {std::nullopt, 7});
        // Without a route the document belongs in the entry pane, so exactly one page, this one,
        // is taken off the stack.
        QTRY_COMPARE(f.router->stack().size(), depth - 1);
    }

    // Under the section chips the cards still narrow: their own Filters opens the dialog, whose
    // kinds panel makes the receipts and payments and then the payments alone, and a confirmed
    // dialog loads the cards again from page 1.
    void cardsFilterUnderTheSectionChips()
    {
        test::FeatureFixture f({}, 1280);
        settingValues().transListView = int(ListViewMode::TILE);
        TransListFilter &filter = historyFilter(*f.scope);
        auto *chips = new QWidget;
        auto *cards = f.show(new TransListPage(f.context(), &filter, chips));
        QVERIFY(!cards->tableView());
        QVERIFY(!cards->findChild<QToolButton *>(u"filters"_s));
        QSignalSpy loaded(cards, &TransListPage::pageLoaded);
        QTRY_VERIFY(loaded.size() >= 1);
        // Only a visible view counts, so the same search first waits for the dialog to open and
        // later for it to be gone.
        const auto dialogView = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *v = w->findChild<HistoryFilterView *>(); v && v->isVisible())
                    return v;
            return static_cast<HistoryFilterView *>(nullptr);
        };
        struct Step
        {
            MainFilterType main;
            // Without a value the step presses the group's chip alone, which has to select all
            // kinds of the group.
            std::optional<SubFilterType> sub;
            QList<TransType> kinds;
        };
        const QList<Step> steps = {
            {MainFilterType::RECPAY, std::nullopt, transTypesForFilter(TabTransList::RECPAY)},
            {MainFilterType::RECPAY, SubFilterType::Pay,
             transTypesForFilter(MainFilterType::RECPAY, SubFilterType::Pay)},
        };
        for (const Step &step : steps) {
            QPushButton *open = cards->findChild<QPushButton *>(u"cardFilters"_s);
            QVERIFY(open && open->isVisible());
            // Set to a later page on purpose: the check at the end of the step can then only pass
            // if confirming starts again from page 1.
            filter.page = 3;
            const qsizetype before = loaded.size();
            QTest::mouseClick(open, Qt::LeftButton);
            HistoryFilterView *view = nullptr;
            QTRY_VERIFY((view = dialogView()) != nullptr);
            QTest::mouseClick(view->kindsPanel()->groupChip(step.main), Qt::LeftButton);
            if (step.sub)
                QTest::mouseClick(view->kindsPanel()->typeChip(*step.sub), Qt::LeftButton);
            QCOMPARE(filter.typerefs, step.kinds);
            QTest::mouseClick(view->findChild<QPushButton *>(u"filters"_s), Qt::LeftButton);
            QTRY_VERIFY(!dialogView());
            QTRY_VERIFY(loaded.size() > before);
            // The first argument of pageLoaded is the page number. The signal read is the first
            // one after the dialog was opened, found by the count taken before.
            QCOMPARE(loaded.at(before).at(0).toInt(), 1);
        }
        // Payments alone, as the last step left them, are 6 of the 12 kinds of the group.
        QCOMPARE(filter.typerefs.size(), 6);
        settingValues().transListView = int(ListViewMode::TABLE);
    }

    void tabSwitchesSections()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"ku"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        auto *tab = f.show(new HistoryTab(f.context()));
        QCOMPARE(tab->sections().size(), 4);
        // Each section's page has its own row of chips with the same object names, so a chip must
        // be searched within one page and not in the whole tab.
        auto *chip = tab->page(TabTransList::ALL)->findChild<QToolButton *>(u"section_INOUT"_s);
        QVERIFY(chip);
        chip->click();
        QCOMPARE(tab->section(), TabTransList::INOUT);
        QVERIFY(tab->page(TabTransList::INOUT)->isVisible());
        // Every page's bar shows the same chip chosen.
        QVERIFY(tab->page(TabTransList::RECPAY)
                    ->findChild<QToolButton *>(u"section_INOUT"_s)
                    ->isChecked());
        QVERIFY(tab->linesPage(TabTransList::RECPAY));
        // The receipts page carries the List2 tag inside the tab too, so it takes the results
        // meant for it although it is not the page in front.
        QCOMPARE(tab->linesPage(TabTransList::RECPAY)->state().tag(), SourceType::List2);
        // The cheque pages stand at 3 and 4 though no chip leads to them; "invoices" holds the
        // orders report without its own title and command menu.
        // Both in their embedded form: the chips as their header, no title of their own.
        for (const TabTransList s : {TabTransList::CHEQUEREC, TabTransList::CHEQUEPAY}) {
            auto *cheques = tab->page(s)->findChild<ChequeReportPage *>();
            QVERIFY(cheques && cheques->isEmbedded());
            QVERIFY(cheques->hostHeader()
                    && cheques->hostHeader()->findChild<QToolButton *>(u"section_INOUT"_s));
            QVERIFY(cheques->isAncestorOf(cheques->hostHeader()));
            // isHidden is true only for a widget that was hidden itself. The cheque page is not in
            // front here, so a test with isVisible would pass for a title bar that was never
            // hidden.
            QVERIFY(cheques->titleBar() && cheques->titleBar()->isHidden());
        }
        auto *inOut = tab->page(TabTransList::INOUT)->findChild<InOutListView *>();
        QVERIFY(inOut && inOut->isEmbedded());
        QVERIFY(inOut->findChild<QToolButton *>(u"section_INOUT"_s));
        tab->page(TabTransList::ALL)->findChild<QToolButton *>(u"section_FACTORS"_s)->click();
        auto *orders = tab->page(TabTransList::FACTORS)->findChild<OrdersReportPage *>();
        QVERIFY(orders && orders->isVisible());
        // The chip just clicked has brought this page to the front, so isVisible is meaningful for
        // the parts that must be missing and for those that must be there.
        QVERIFY(orders->titleBar() && !orders->titleBar()->isVisible());
        QVERIFY(!orders->frame()->menu()->isVisible());
        QVERIFY(orders->filterBar()->isVisible());
        QVERIFY(orders->showsGrid() ? orders->statusTile()->isVisible()
                                    : orders->cardStatusTile()->isVisible());
    }

    // Details opens the invoice behind a sale line, a dialog on a wide window; Print of a
    // cash receipt line gives the roll receipt.
    void detailsAndPrintOfALine()
    {
        // A real sale on the server, because opening the details has to fetch the order; the line
        // made below points to it through its iDRef.
        const ApiResult<Order> sale = QCoro::waitFor(OrderRepository().create(test::sampleInvoice(51)));
        QVERIFY(sale.data());
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        TransListFilter filter;
        auto *page = f.show(new TransListPage(f.context(), &filter, nullptr));
        Trans line = lineOf(1, TransType::Sell, sale.data()->id, 0);
        page->viewLine(line);
        QDialog *detail = nullptr;
        // The order is fetched before the dialog can open, hence the longer limit than QTRY_VERIFY
        // gives by default.
        QTRY_VERIFY_WITH_TIMEOUT((detail = f.window->findChild<QDialog *>(u"orderDetailDialog"_s)),
                                 10000);
        QVERIFY(detail->width() <= 700);
        detail->close();
        // Narrower than 600 the order opens as its own page on top.
        {
            test::FeatureFixture narrow(services, 560);
            // The route for the order page is added to the fixture's routes, and the router is
            // replaced before the page is shown, so that the page works with the new one.
            QList<RouteDef> routes = test::fixtureRoutes();
            routes.append({u"orderDetail"_s, u"/orderDetail"_s});
            narrow.router = std::make_unique<Router>(routes);
            narrow.router->go(u"/"_s);
            TransListFilter other;
            auto *small = narrow.show(new TransListPage(narrow.context(), &other, nullptr));
            // Makes sure that the window really came out below the limit; otherwise the dialog
            // would be the right answer and the next checks would mislead.
            QVERIFY(narrow.window->width() < 600);
            small->viewLine(line);
            QTRY_COMPARE_WITH_TIMEOUT(narrow.router->current().name, u"orderDetail"_s, 10000);
            QVERIFY(!narrow.window->findChild<QDialog *>(u"orderDetailDialog"_s));
        }

        // The iDRef is 0, so the document is found by its docRef, 900.
        Trans cash = lineOf(2, TransType::CashRec, 0, 900); // the seeded document
        cash.creditor = 250;
        const TransactionSources sources = repositorySources(*f.scope);
        const TransactionPrint print = QCoro::waitFor(transactionPrint(cash, sources));
        QCOMPARE(print.kind, TransactionPrint::Kind::Receipt);
        QPdfDocument pdf;
        QBuffer buffer;
        buffer.setData(buildRollPrintPdf(*print.receipt));
        buffer.open(QIODevice::ReadOnly);
        pdf.load(&buffer);
        QTRY_COMPARE(pdf.status(), QPdfDocument::Status::Ready);
        // The page is measured in points and rounded, since the height read back from the document
        // is a floating-point number.
        QCOMPARE(qRound(pdf.pagePointSize(0).height()), 500);
        page->printLine(cash);
        QDialog *receipt = nullptr;
        // The dialog is modal, so it is looked for as the active modal widget. The object name is
        // checked as well, so that another modal dialog, such as an error message, does not pass
        // for it.
        QTRY_VERIFY_WITH_TIMEOUT((receipt = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                                     && receipt->objectName() == u"receiptPrintDialog"_s,
                                 10000);
        receipt->close();
    }
};

// Supplies main with the application object that widgets need. The generated moc file is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
