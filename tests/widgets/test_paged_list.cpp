/*
 * Drives the paged list model, its view and the scroll-top/refresh button with made-up numbered
 * records instead of a repository. Fetchers built here log what the model asks for and answer with
 * slices of 0..total-1, so a test can compare both the requests and the rows that came of them.
 * Most answers come without suspending, which lets a test page through the whole list in a plain
 * loop; the stale-reply test makes them late instead. After its records the model shows one status
 * row, which tells the end of the list from an error.
 */
#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/paged_list.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// A repository stand-in: `total` numbered records, an optional page that fails.
struct FakeSource
{
    explicit FakeSource(int total, int failingPage = 0)
        : total(total)
        , failingPage(failingPage)
    {
    }
    // Records are the numbers 0 to total - 1, so a record's value is also its expected position.
    int total;
    // Pages count from 1, so the default 0 makes none fail.
    int failingPage;
    bool async = false;
    QList<int> requested;

    // The closure keeps a pointer to this source, so the source must outlive the model that
    // fetches through it; the tests declare it first.
    PagedListModel<int>::PageFetcher fetcher()
    {
        return [this](int page, int size) -> QCoro::Task<ApiResult<QList<int>>> {
            // Logged before any wait or failure, so failed and superseded requests count too.
            requested.append(page);
            if (async) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(5);
                co_await timer;
            }
            if (page == failingPage)
                co_return ApiResultFailure<QList<int>>(u"down"_s);
            QList<int> rows;
            // With 45 records and size 20, page 3 runs from 40 up to min(45, 60) and gives 5 rows;
            // a page past the end gives an empty list, not a failure.
            for (int i = (page - 1) * size; i < qMin(total, page * size); ++i)
                rows.append(i);
            co_return ApiResultData<QList<int>>(rows);
        };
    }
};

using Kind = PagedListModelBase::RowKind;

// The model must have at least one row, or the index asked for would be -1.
Kind lastKind(const PagedListModelBase &model)
{
    return model.rowKind(model.rowCount() - 1);
}

} // namespace

class TestPagedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected row texts and tooltips below are Persian literals, so the language is set
    // before any test runs.
    void initTestCase()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void paging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("records");
        QTest::newRow("empty first page ends at once") << 0 << QList<int> {1} << 0;
        QTest::newRow("short page ends") << 7 << QList<int> {1} << 7;
        // A full page cannot show that it was the last: 20 records fill page 1, and only the empty
        // page 2 ends the list.
        QTest::newRow("full page asks again") << 20 << QList<int> {1, 2} << 20;
        QTest::newRow("three pages") << 45 << QList<int> {1, 2, 3} << 45;
    }
    void paging()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, pages);
        QFETCH(int, records);
        FakeSource source(total);
        PagedListModel<int> model(source.fetcher());
        model.setTextOf([](int v) { return QString::number(v); });
        model.refresh();
        // Each answer is in before fetchMore returns, so the loop needs no event loop and stops
        // once the end is known.
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(source.requested, pages);
        QCOMPARE(model.recordCount(), records);
        // The extra row is the status row, at index `records`.
        QCOMPARE(model.rowCount(), records + 1);
        QCOMPARE(lastKind(model), Kind::End);
        QCOMPARE(model.index(records).data().toString(), u"موارد بیشتر وجود ندارد!"_s);
        QVERIFY(!model.nextPageKey());
    }

    // A loader that pages by key is handed the last record loaded, none for the first page and
    // after a refresh; the list it gives is the one paging by number gives.
    void keysetPagesGoOnAfterTheLastRecord()
    {
        QList<std::optional<int>> afters;
        PagedListModel<int> model(
            [&](PagedListRequest<int> request) -> QCoro::Task<ApiResult<QList<int>>> {
                afters.append(request.last);
                QList<int> rows;
                // After 19 the page is 20 to 39; after 39 it is 40 to 44, five rows, which is
                // short and ends the list.
                for (int v = request.last ? *request.last + 1 : 0;
                     v < 45 && rows.size() < request.pageSize; ++v)
                    rows.append(v);
                co_return ApiResultData<QList<int>>(rows);
            });
        model.setPageSize(20);
        model.refresh();
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(afters, (QList<std::optional<int>> {std::nullopt, 19, 39}));
        QCOMPARE(model.recordCount(), 45);
        for (int i = 0; i < 45; ++i)
            QCOMPARE(model.record(i), i);
        model.refresh();
        QCOMPARE(afters.last(), std::nullopt);
        // The refresh replaces the 45 records with the first page alone.
        QCOMPARE(model.recordCount(), 20);
    }

    void errorKeepsRecordsAndRefreshRestarts()
    {
        FakeSource source(50, 2);
        PagedListModel<int> model(source.fetcher());
        model.refresh();
        // Asks for page 2, the failing one; the 20 records of page 1 stay and the error row
        // follows them at index 20.
        model.fetchMore({});
        QCOMPARE(model.recordCount(), 20);
        QCOMPARE(lastKind(model), Kind::Error);
        QCOMPARE(model.index(20).data().toString(), u"خطا در ارتباط!"_s);
        // No retry on scrolling: the user reloads with the refresh button.
        QVERIFY(!model.canFetchMore({}));

        source.failingPage = 0;
        model.refresh();
        QCOMPARE(source.requested, (QList<int> {1, 2, 1}));
        QCOMPARE(model.recordCount(), 20);
        QVERIFY(!model.error());
        // Paging starts over, so page 2 is due again although it failed before.
        QCOMPARE(model.nextPageKey(), std::optional<int>(2));
    }

    void failedFirstPageShowsErrorAlone()
    {
        FakeSource source(50, 1);
        PagedListModel<int> model(source.fetcher());
        model.refresh();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(lastKind(model), Kind::Error);
    }

    void staleReplyAfterRefreshIsIgnored()
    {
        FakeSource source(30);
        source.async = true;
        PagedListModel<int> model(source.fetcher());
        QSignalSpy loaded(&model, &PagedListModelBase::pageLoaded);
        // Neither request can finish before the second refresh, since both wait on 5 ms timers and
        // the event loop has not run yet.
        model.refresh();
        model.refresh(); // the first request's answer must not be appended
        // Returns at the first pageLoaded, when the other answer may still be on its way; hence
        // the further wait before counting again.
        QTRY_COMPARE(loaded.count(), 1);
        kv::test::letTurnsPass();
        QTest::qWait(20); // the first answer's turn, which must append nothing
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(model.recordCount(), 20);
    }

    void viewAsksForPagesWhileScrolling()
    {
        FakeSource source(200);
        PagedListModel<int> model(source.fetcher());
        model.setTextOf([](int v) { return QString::number(v); });
        PagedListView view;
        view.resize(300, 200);
        view.setModel(&model);
        view.show();
        model.refresh();
        QTRY_VERIFY(model.recordCount() >= 20);
        // The view may have loaded more than one page by now, so growth is measured from the
        // present count.
        const int before = model.recordCount();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QTRY_VERIFY(model.recordCount() > before);
        // Later pages are added after the first one and do not replace it.
        QCOMPARE(model.records().first(), 0);
    }

    void scrollTopButtonFollowsOffset()
    {
        FakeSource source(200);
        PagedListModel<int> model(source.fetcher());
        model.setTextOf([](int v) { return QString::number(v); });
        QWidget window;
        window.resize(400, 300);
        // The window owns the view and is declared after the model, so both go before the model
        // does.
        auto *view = new PagedListView(&window);
        view->resize(400, 300);
        view->setModel(&model);
        int refreshed = 0;
        ScrollTopRefreshButton button;
        button.setList(view);
        // Only counts the signal; the list itself is not reloaded by the click.
        connect(&button, &ScrollTopRefreshButton::refreshRequested, this, [&] { ++refreshed; });
        window.show();
        model.refresh();
        while (model.canFetchMore({}))
            model.fetchMore({});
        // The range grows once the view has laid out the rows; it must reach beyond the 151 set
        // below.
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 400);
        QVERIFY(!button.showsScrollTop());
        button.button()->click();
        QCOMPARE(refreshed, 1);
        QCOMPARE(button.button()->toolTip(), u"تازه کردن"_s);

        view->verticalScrollBar()->setValue(151); // more than half of 300
        QVERIFY(button.showsScrollTop());
        QCOMPARE(button.button()->toolTip(), u"پیمایش به اول"_s);
        button.button()->click();
        // Away from the top the same click scrolls back instead of refreshing, so the count stays
        // at 1.
        QTRY_COMPARE(view->verticalScrollBar()->value(), 0);
        QVERIFY(!button.showsScrollTop());
        QCOMPARE(refreshed, 1);
    }
};

QTEST_MAIN(TestPagedList)
#include "test_paged_list.moc"
