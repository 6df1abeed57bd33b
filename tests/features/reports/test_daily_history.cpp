// The daily history against the development server seeded with 95 days: the grid read to its
// end shows each day once, newest first, while the filter keeps the chosen range; the profit
// right decides the Profit column, box and title; the cards reload from page 1 when the
// filter dialog closes unapplied; a failing server shows its error with Retry.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "features/reports/daily_history.h"
#include "test_paths.h"
#include "widgets/async_value_view.h"
#include "widgets/report_page.h"
#include "widgets/sheet_exchange.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The sample data with the daily history of the 95 days up to today.
QString seedOf95Days(const QTemporaryDir &dir)
{
    // An empty path comes back when the base seed cannot be read or the new one cannot be written;
    // initTestCase checks for it before it starts the server.
    QFile base(test::peerDir() + u"/seed.json"_s);
    if (!base.open(QIODevice::ReadOnly))
        return {};
    QJsonObject seed = QJsonDocument::fromJson(base.readAll()).object();
    QJsonArray days;
    const QDate today = QDate::currentDate();
    // Day i lies i days before today and carries figures that tell it apart: i = 0 is today with
    // sales of 1000 and a profit of 10, i = 94 the oldest with 1094 and 104. The digit test below
    // looks for the 1000 of today's row.
    for (int i = 0; i < 95; ++i) {
        const QDate day = today.addDays(-i);
        days.append(QJsonObject {{u"day"_s, day.toString(Qt::ISODate) + u"T00:00:00.000"_s},
                                 {u"sell"_s, 1000 + i},
                                 {u"profit"_s, 10 + i},
                                 {u"recive"_s, 500},
                                 {u"income"_s, 0},
                                 {u"outgo"_s, 7}});
    }
    // The insert replaces a "reports" object already in the base seed as a whole, while the other
    // top-level sections stay as they were read.
    seed.insert(u"reports"_s, QJsonObject {{u"dailyHistory"_s, days}});
    const QString out = dir.filePath(u"seed-days.json"_s);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(seed).toJson());
    return out;
}

// Services whose user holds the given role and extra rights. The lambda keeps its own copies of
// both, so it can still be called after this function has returned.
FeatureServices as(AppRoles role, QList<std::pair<TransType, Act>> rights = {})
{
    FeatureServices services;
    services.userAccess = [role, rights] { return test::accessOf(u"fa"_s, role, rights); };
    return services;
}

// Scrolls the grid to its end until the report reads no further.
void readToTheEnd(PagedGridView *frame)
{
    // Showing the page has already started the first read, so this waits for its rows before
    // asking for more.
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isFetching() && frame->loadedRows() > 0, 10000);
    // The guard ends the loop if the last page is never reported. The 95 days fill four windows of
    // 30 days (days 0-29, 30-59, 60-89 and 90-94), so 20 turns leave ample room, and the check
    // after the loop fails if the end was still not reached.
    for (int guard = 0; guard < 20 && !frame->reachedLastPage(); ++guard) {
        frame->fetchNextPage();
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isFetching(), 10000);
    }
    QVERIFY(frame->reachedLastPage());
}

} // namespace

class TestDailyHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once in initTestCase and shared by the tests. It is declared after m_dir and so
    // destroyed before it, which keeps the folder with the seed file in place for as long as the
    // server object lives.
    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        test::useProfile(u"fa"_s);
        const QString seed = seedOf95Days(m_dir);
        QVERIFY(!seed.isEmpty());
        QVERIFY2(m_server.peer.start(0, seed), qPrintable(m_server.peer.errorText()));
        // The address is a function that asks the peer when it is called. Both it and the token
        // are set before the client is built.
        apiEnvironment().serverAddress = [this] { return m_server.peer.address(); };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        connectionState().serverReachable.setValue(true);
    }

    void windowsWalkBackWithoutOverlap()
    {
        const DateTime now = DateTime::currentDateTime();
        const DateRange first = dailyHistoryFirstWindow(DateRange(), now);
        QCOMPARE(first.to, std::optional(now));
        QCOMPARE(first.from, std::optional(now.addDays(-30)));
        const DateRange second = dailyHistoryWindowBefore(first);
        // The older window ends one microsecond before the newer one begins, so a row lying
        // exactly on the boundary cannot fall into both. Its start is still counted from the
        // boundary itself: 60 whole days before now, without the microsecond.
        QCOMPARE(second.to, std::optional(now.addDays(-30).addUSecs(-1)));
        QCOMPARE(second.from, std::optional(now.addDays(-60)));
        // A window of 30 days can hold 31 daily rows: with now exactly at midnight, a row lies on
        // each of its two edges. A take of 30 would then cut off the oldest day.
        QVERIFY(dailyHistoryWindowTake(first) > 30);
        // A chosen range is the first window as it is.
        const DateRange chosen(now.addDays(-3), now.addDays(-1));
        QCOMPARE(dailyHistoryFirstWindow(chosen, now).from, chosen.from);
    }

    void theGridShowsEachDayOnceNewestFirst()
    {
        test::FeatureFixture f(as(AppRoles::ADMIN));
        auto *page = f.show(new DailyHistoryReportPage(f.context()));
        const DateRange chosen = page->reportFilter().dateRange;
        readToTheEnd(page->frame());
        DataGrid *grid = page->frame()->grid();
        QStringList days;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            days << grid->model()->displayedRow(r).value(u"id"_s).toString();
        QCOMPARE(days.size(), 95);
        QCOMPARE(QSet<QString>(days.begin(), days.end()).size(), 95);
        // The ids begin with the ISO date, so sorting them as text in descending order gives the
        // days from newest to oldest.
        QStringList sorted = days;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QCOMPARE(days, sorted);
        QVERIFY(days.first().startsWith(QDate::currentDate().toString(Qt::ISODate)));
        // The grid walked its own window; the filter keeps what the user chose.
        QCOMPARE(page->reportFilter().dateRange, chosen);
        // The last window walked lies wholly before the chosen range, which shows that the older
        // days came from the grid's own paging and not from a widened filter.
        QVERIFY(page->gridWindow().to < chosen.from);
        QVERIFY(page->profitShown());
        QVERIFY(page->cardsTitle());
    }

    // The days and the figures of the grid and of the cards read in the profile's digits; the
    // sheet keeps the row's own text.
    void daysInTheProfilesDigits_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("sell");
        QTest::newRow("persian") << u"fa"_s << u"۱,۰۰۰"_s;
        // These are Arabic-Indic digits, which look much like the Persian ones above but are other
        // code points (U+0661 against U+06F1 for the one), so a row in the wrong script fails.
        QTest::newRow("kurdish") << u"en"_s << u"١,٠٠٠"_s;
    }
    void daysInTheProfilesDigits()
    {
        QFETCH(QString, profile);
        QFETCH(QString, sell);
        test::useProfile(profile);
        static const QRegularExpression latin(u"[0-9]"_s);
        test::FeatureFixture f(as(AppRoles::ADMIN));
        auto *page = f.show(new DailyHistoryReportPage(f.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isFetching() && frame->loadedRows() > 0, 10000);
        GridModel *model = frame->grid()->model();
        QStringList first;
        // The cells of the newest row are joined into one text, so the check covers the date and
        // the figures whatever the order of the columns.
        for (int c = 0; c < model->columnCount(); ++c)
            first << model->data(model->index(0, c), Qt::DisplayRole).toString();
        QVERIFY2(!first.join(u' ').contains(latin), qPrintable(first.join(u' ')));
        QVERIFY2(first.join(u' ').contains(sell), qPrintable(first.join(u' ')));
        const QString day = model->displayedRow(0).value(u"date"_s).toString();
        QVERIFY(day.contains(latin));
        QVERIFY(gridSheet(*frame->grid()).rows.first().contains(day));

        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(page->cardDays().size() == 20, 10000);
        // findChild gives the first card, and the sales looked for below are today's 1000, so this
        // also checks that the newest day leads the cards.
        QWidget *card = page->cardsList()->widget()->findChild<QWidget *>(u"dayCard"_s);
        QVERIFY(card);
        QStringList texts;
        for (QLabel *l : card->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(!texts.join(u' ').contains(latin), qPrintable(texts.join(u' ')));
        QVERIFY(texts.join(u' ').contains(sell));
        test::useProfile(u"fa"_s);
    }

    void noProfitWithoutTheRight()
    {
        test::FeatureFixture f(as(AppRoles::MANAGER));
        auto *page = f.show(new DailyHistoryReportPage(f.context()));
        QStringList fields;
        for (const GridColumn &c : page->frame()->options().columns)
            fields << c.field;
        QCOMPARE(fields,
                 (QStringList {u"date"_s, u"sell"_s, u"recive"_s, u"income"_s, u"outgo"_s}));
        QVERIFY(!page->profitShown());
        QCOMPARE(page->cardsTitle(), nullptr);
        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(page->cardDays().size() == 20, 10000);
        test::letTurnsPass();
        // A card shows sales, received, income and expense, no profit.
        QWidget *card = page->cardsList()->widget()->findChild<QWidget *>(u"dayCard"_s);
        QVERIFY(card);
        QCOMPARE(card->findChildren<QFrame *>(u"figureBox"_s).size(), 4);

        // The same role with read access to Flags gets a sixth column, so it is the right and not
        // the role that brings the profit back for a manager.
        test::FeatureFixture a(as(AppRoles::MANAGER, {{TransType::Flags, Act::Read}}));
        auto *withRight = a.show(new DailyHistoryReportPage(a.context()));
        QCOMPARE(withRight->frame()->options().columns.size(), 6);
    }

    void theCardsReloadWhenTheFilterDialogClosesUnapplied()
    {
        test::FeatureFixture f(as(AppRoles::ADMIN));
        auto *page = f.show(new DailyHistoryReportPage(f.context()));
        page->toggleView();
        QVERIFY(page->showsCards());
        QTRY_COMPARE_WITH_TIMEOUT(page->cardPagesLoaded(), 1, 10000);
        page->loadMoreCards();
        QTRY_COMPARE_WITH_TIMEOUT(page->cardPagesLoaded(), 2, 10000);
        // The seeded range holds the 30 days up to now: the second page ends the list.
        QCOMPARE(page->cardDays().size(), 30);
        QVERIFY(page->cardsComplete());
        // Counted before the dialog opens, so that the difference is the reload alone. Escape
        // applies nothing, yet one more request must go out, and the list falls from 30 days on
        // two pages back to 20 on one.
        const int asked = m_server.peer.requestCount(u"Infohistoris"_s);
        page->openFilters();
        QDialog *dialog = nullptr;
        // The assignment sits inside the macro so that it runs again at each poll, until a modal
        // dialog is up.
        QTRY_VERIFY((dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"Infohistoris"_s), asked + 1, 10000);
        QTRY_COMPARE(page->cardPagesLoaded(), 1);
        QCOMPARE(page->cardDays().size(), 20);
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            f.window->setLayoutDirection(Qt::RightToLeft);
            page->refresh();
            QTRY_COMPARE_WITH_TIMEOUT(page->cardDays().size(), 20, 10000);
            test::letTurnsPass();
            const QString dir = test::binaryDir() + u"/screenshots"_s;
            QDir().mkpath(dir);
            QVERIFY(f.window->grab().save(dir + u"/daily_history_cards_"_s
                                          + currentProfile().editionCode + u".png"_s));
        }
        test::useProfile(u"fa"_s);
    }

    void aFailingServerShowsItsErrorWithRetry()
    {
        test::FeatureFixture f(as(AppRoles::ADMIN));
        const QJsonObject fault {
            {u"kind"_s, u"status"_s}, {u"status"_s, 503}, {u"operation"_s, u"Infohistoris"_s}};
        // The fault is set before the page is built, because showing the page starts the read that
        // has to fail.
        m_server.peer.control({{u"fault"_s, fault}});
        auto *page = f.show(new DailyHistoryReportPage(f.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->errorPanel() && !frame->errorPanel()->errorText().isEmpty(),
                                 10000);
        QCOMPARE(frame->loadedRows(), 0);
        // A failed read must not pass for the end of the data, or zero rows would look like a
        // complete report.
        QVERIFY(!frame->reachedLastPage());
        // The grid's read has used up the first fault, so the cards need one of their own. Nothing
        // clears it before Retry is clicked and the retry has to succeed: one fault answers one
        // request.
        m_server.peer.control({{u"fault"_s, fault}});
        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!page->cardsError()->errorText().isEmpty(), 10000);
        QVERIFY(page->cardDays().isEmpty());
        QTest::mouseClick(page->cardsError()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->cardDays().size(), 20, 10000);
        QVERIFY(page->cardsError()->errorText().isEmpty());
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            // Each pass begins and ends on the cards: this toggle brings up the grid for the
            // picture, and the one at the end of the pass goes back.
            page->toggleView();
            f.window->setLayoutDirection(Qt::RightToLeft);
            frame->reload();
            QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() > 0 && !frame->isFetching(), 10000);
            const QString dir = test::binaryDir() + u"/screenshots"_s;
            QVERIFY(f.window->grab().save(dir + u"/daily_history_grid_"_s
                                          + currentProfile().editionCode + u".png"_s));
            page->toggleView();
        }
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestDailyHistory)
#include "test_daily_history.moc"
