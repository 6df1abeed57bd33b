// The account reports with the program as main starts it, against the development server: the
// administrator opens the database log from the side menu and finds a document's line logged as
// inserted, changed and removed, narrows it to the changes with the action chips, switches to the
// cards and prints the roll; the account turnover opened for an account shows that account's
// lines (Cab Traders' payment into the cash box) and follows a second account chosen while it is
// open; the monthly statement shows the
// server's accounts. Pictured under both profiles.

#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/finance/accounts/trans_roll_print.h"
#include "features/history/history_filters.h"
#include "features/invoices/print/print_pdf.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/more/more_menu.h"
#include "features/reports/account_report_cards.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/daily_history.h"
#include "features/reports/db_log_report.h"
#include "features/reports/monthly_report.h"
#include "features/routes.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/search_field.h"

#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QImage>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The profile's edition code goes into the file name, so one picture name used under two profiles
// gives two files as long as their codes differ. The code is read at the call: switch the profile
// first, then ask for the path. The directory is made when it is not there yet.
QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

// The page under both profiles, right to left; the page is built again by each switch, and
// `grab` gives it once it has loaded again (null when it does not). The look check's faults of
// the `looked` kinds ("digits", "cut off"...) fail the journey.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<QWidget *()> &grab, const QStringList &looked = {})
{
    // Kept so that the language can be put back after the last picture. A QVERIFY that fails in
    // here returns from this function alone, leaving out that switch back, and the caller goes on
    // with the failure recorded.
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        // One of the two codes may be the language already in use. A false from switchLanguage is
        // therefore accepted when the current profile is the wanted one.
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        QWidget *shot = grab();
        QVERIFY(shot);
        // Delivers what the rebuilt page has posted to itself, such as layout requests, so that
        // the direction check and the picture see it laid out.
        QCoreApplication::sendPostedEvents();
        // Right to left is expected under "en" as well as under "fa"; the direction does not
        // follow the language here.
        QCOMPARE(shot->layoutDirection(), Qt::RightToLeft);
        // Saved before the look is checked, so the picture is there to be looked at when the check
        // below fails.
        QVERIFY(shot->grab().save(shotPath(name)));
        QStringList faults;
        if (!looked.isEmpty()) {
            // A fault is matched by how its text begins: with "digits" in the list, a fault whose
            // text starts with "digits" is kept, and one that starts with none of the listed kinds
            // is dropped. All the kept faults are gathered first, so one failure names them
            // together.
            for (const QString &fault : test::lookFaults(shot))
                if (std::any_of(looked.cbegin(), looked.cend(),
                                [&](const QString &kind) { return fault.startsWith(kind); }))
                    faults << fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    // The switch back builds the page again too, so `grab` is called once more to wait for it. The
    // callers' lambdas store the page they find in the caller's own pointer, which would otherwise
    // still point to the page from before the switch.
    switchLanguage(*j.window()->scope(), localeOf(before));
    QVERIFY(grab());
    QCoreApplication::sendPostedEvents();
}

// The PDF view of the viewer with its page painted: white paper and dark ink in its viewport
// (the view renders its pages on threads of its own).
bool pdfPainted(PrintViewerPage *viewer)
{
    // A missing viewer or view counts as not painted, so this can be polled while the viewer is
    // still being set up.
    auto *view = viewer ? viewer->findChild<QPdfView *>() : nullptr;
    if (!view)
        return false;
    const QImage shot = view->viewport()->grab().toImage();
    bool paper = false;
    bool ink = false;
    // Every second pixel of every second row is enough to find both. The outer loop stops once
    // paper and ink have been seen, after finishing the row it is in.
    for (int y = 0; y < shot.height() && !(paper && ink); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            // A grey of 255 is paper and one of 30 is ink, while 128 is neither, so a plain
            // mid-grey background satisfies neither test. Both bounds are exclusive: 250 is not
            // yet paper and 90 not yet ink.
            const int grey = qGray(shot.pixel(x, y));
            paper |= grey > 250;
            ink |= grey < 90;
        }
    // Both are needed: a white page whose text has not been drawn has paper without ink and is
    // still waited for.
    return paper && ink;
}

// Sends one GraphQL request to the development server and waits for the answer, returning its
// "data" object. A failed request or an answer that is not JSON gives an empty object, from which
// a caller reads an id of 0; that is why the callers that need an id check that it is above 0.
QJsonObject post(const test::PeerServer &peer, const QString &query)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(peer.address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("authorization", "Bearer " + test::PeerServer::token().toUtf8());
    QNetworkReply *reply
        = network.post(request, QJsonDocument(QJsonObject {{u"query"_s, query}}).toJson());
    // The wait runs a local event loop, so the program's own windows and timers go on working
    // while the request is under way. The reply is read before `network` goes out of scope, since
    // the manager owns it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(u"data"_s).toObject();
}

} // namespace

// One slot walks through all the reports in a single running program: the database log with its
// cards and roll, the account turnover, the monthly statement and the daily history. The stages
// share the server's data and the open window, so their order matters; each writes what it needs
// to the server before it opens or searches the page that shows it.
class TestAccountReportJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theAccountReports()
    {
        // Everything below happens in this one signed-in program. When signing in fails, `error`
        // carries the reason into the test's message.
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));

        // A line of the server inserted, changed and removed there.
        const int doc = post(j.peer,
                             u"mutation { DocCreate(newdocData: {subject: \"j\", Transactions: ["
                             "{accountRef: 1101001, codingRef: 1101, typeRef: 1, debtor: 5, "
                             "description: \"journeyline\"}]}) { id } }"_s)
                            .value(u"DocCreate"_s)
                            .toObject()
                            .value(u"id"_s)
                            .toInt();
        // A refused creation reads as 0 and stops the journey here, before an update or removal is
        // sent for a document that does not exist.
        QVERIFY(doc > 0);
        qint64 lineId = 0;
        // The creation's answer is asked only for the document's id, so its line is looked up by
        // docRef in the server's rows. The document has a single line, so there is one match.
        for (const QJsonValue &l : j.serverRows(u"accounting.lines"_s))
            if (l.toObject().value(u"docRef"_s).toInt() == doc)
                lineId = l.toObject().value(u"id"_s).toInteger();
        QVERIFY(lineId > 0);
        // The line's own id is sent along, so that this changes the line made above (debtor 5
        // becomes 9) and the log's entries can be gathered under one id.
        post(j.peer,
             u"mutation { DocUpdate(updatedocData: {id: %1, Transactions: [{id: %2, "
             "accountRef: 1101001, codingRef: 1101, typeRef: 1, debtor: 9, description: "
             "\"journeyline\"}]}) { id } }"_s.arg(doc)
                 .arg(lineId));
        // Comes last of the three, and after `lineId` was read: the line has to be looked up while
        // its document still exists. From here on only the log tells of it.
        post(j.peer, u"mutation { DocRemove(id: %1) { id } }"_s.arg(doc));

        // The side menu's Database Log: the grid of the log.
        QVERIFY(j.clickMore(MoreEntry::databaseLog));
        DatabaseLogReportPage *log = nullptr;
        // The page opens some time after the click; pageAs is asked again until it gives the log
        // page instead of null.
        QTRY_VERIFY_WITH_TIMEOUT((log = j.pageAs<DatabaseLogReportPage>()) != nullptr, 10000);
        QVERIFY(log->showsGrid());
        QTRY_VERIFY_WITH_TIMEOUT(log->frame()->loadedRows() >= 20, 15000);
        QCOMPARE(log->frame()->grid()->model()->columnCount(), 17);
        QStringList letters;
        for (const Trans &line : log->gridRecords())
            if (line.id == lineId)
                letters << line.action.value_or(QString());
        // The log runs from the newest entry to the oldest: the removal, then the change, then the
        // insertion. All three must be among the rows already loaded, as no further page is
        // fetched here.
        QCOMPARE(letters, (QStringList {u"D"_s, u"U"_s, u"I"_s}));
        grabUnderBothProfiles(j, u"journey_database_log_grid"_s,
                              [&]() -> QWidget * {
                                  log = j.pageAs<DatabaseLogReportPage>();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 // Waiting for the fetch to end as well as for the
                                                 // rows keeps a load still under way out of the
                                                 // picture. The null check comes first because the
                                                 // page may not be there yet after a switch.
                                                 return log && log->frame()->loadedRows() >= 20
                                                     && !log->frame()->isFetching();
                                             },
                                             15000)
                                      ? log
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s, u"amount column out of sight"_s});
        log = j.pageAs<DatabaseLogReportPage>();
        QVERIFY(log);

        // The cards; the chips U then I ask the changes and the insertions only.
        log->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(log->cards()->items().size() >= 20, 15000);
        QVERIFY(log->cardMenu()->press(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(log->actionFilter() && log->actionFilter()->isVisible(), 10000);
        QTest::mouseClick(log->actionFilter()->chip(u'U'), Qt::LeftButton);
        QTest::mouseClick(log->actionFilter()->chip(u'I'), Qt::LeftButton);
        // The chosen letters stand in one string, in the order the chips were pressed, and are
        // there before Apply is clicked. D is left out, which drops the removal from the three
        // entries. An unset filter would compare as an empty string and fail.
        QCOMPARE(log->filter().action.value_or(QString()), u"UI"_s);
        QTest::mouseClick(log->filterView()->applyButton(), Qt::LeftButton);
        // The search field below belongs to the page under the filter view, so the view has to be
        // gone before typing starts.
        QTRY_VERIFY(!log->filterView());
        SearchField *search = log->cardMenu()->searchField();
        QVERIFY(search);
        search->entry()->setFocus();
        QTest::keyClicks(search->entry(), u"journeyline"_s);
        QTest::keyClick(search->entry(), Qt::Key_Return);
        // Of the three entries of "journeyline" the filter leaves two, U and I. Being at the end
        // matters as much as the count: without it, two cards could be the first of more to come.
        QTRY_VERIFY_WITH_TIMEOUT(log->cards()->atEnd() && log->cards()->items().size() == 2, 15000);
        for (const Trans &line : log->cards()->items())
            QVERIFY(line.action == u"U"_s || line.action == u"I"_s);
        grabUnderBothProfiles(j, u"journey_database_log_cards"_s,
                              [&]() -> QWidget * {
                                  log = j.pageAs<DatabaseLogReportPage>();
                                  // toggleView swaps the two views, so it is called only when the
                                  // grid is showing; on a page that already shows its cards it
                                  // would bring the grid back.
                                  if (log && log->showsGrid())
                                      log->toggleView();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 // Still two cards after the page has been built
                                                 // again: the filter and the search text have to
                                                 // outlive the language switch.
                                                 return log && log->cards()->atEnd()
                                                     && log->cards()->items().size() == 2;
                                             },
                                             15000)
                                      ? log
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s});
        log = j.pageAs<DatabaseLogReportPage>();
        QVERIFY(log);
        QTRY_VERIFY_WITH_TIMEOUT(log->cards()->atEnd() && log->cards()->items().size() == 2, 15000);

        // Print: the roll of the two lines in the print viewer, read back.
        QVERIFY(log->cardMenu()->press(Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}));
        PrintViewerPage *viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((viewer = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->document()->pageCount() == 1, 10000);
        // Page sizes are in points of 1/72 inch, so the width of 226.77 comes to 80 mm (226.77 /
        // 72 * 25.4) and the height of 180 to 63.5 mm. The tolerance absorbs rounding in the PDF's
        // numbers.
        QVERIFY(qAbs(viewer->document()->pagePointSize(0).width() - 226.77) < 0.05);
        QVERIFY(qAbs(viewer->document()->pagePointSize(0).height() - 180) < 0.05);
        // The document knows its page count and size before the view has drawn anything; a picture
        // taken without this wait could show an empty viewer.
        QTRY_VERIFY_WITH_TIMEOUT(pdfPainted(viewer), 15000);
        QVERIFY(viewer->grab().save(shotPath(u"journey_turnover_roll_viewer"_s)));
        QVERIFY(pdfPageImage(viewer->shownBytes(), 0, 216)
                    .save(shotPath(u"journey_turnover_roll_pdf"_s)));
        // The same roll under both profiles.
        const QList<Trans> printed = log->printedLines();
        // `printed` is a list of its own, so the rolls below can be made from it whatever the
        // language switches do to the page `log` points to.
        QCOMPARE(printed.size(), qsizetype(2));
        const QString profileBefore = currentProfile().localeCode;
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                    || currentProfile().localeCode == code);
            // The roll is made afresh after each switch, straight from the lines and without the
            // viewer, so that each PDF is written under the profile then in use.
            const QByteArray roll = transLinesPdf(transLinesPrintJob(printed, QString()));
            QVERIFY(pdfPageImage(roll, 0, 216).save(shotPath(u"journey_turnover_roll_page"_s)));
        }
        switchLanguage(*j.window()->scope(), localeOf(profileBefore));
        // The switches may have replaced the viewer, so it is fetched again inside the condition,
        // and Escape goes to the one now on screen.
        QTRY_VERIFY_WITH_TIMEOUT((viewer = j.pageAs<PrintViewerPage>())
                                     && viewer->document()->pageCount() == 1,
                                 10000);
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<DatabaseLogReportPage>() != nullptr, 10000);

        // Cab Traders pays 75 into the main cash box; his turnover shows that line, and follows
        // another account chosen while it is open.
        const QJsonObject cash
            = post(j.peer,
                   u"mutation { CashCreate(newCashData: {amount: 75, type: true, "
                   "customerRef: 4, cashboxRef: 1, currencyRef: 1, date: \"2026-01-10T10:00:00\", "
                   "description: \"Cab pays\"}) { id } }"_s);
        QVERIFY(cash.value(u"CashCreate"_s).toObject().value(u"id"_s).toInt() > 0);
        // His opening balance and the payment.
        const qint64 first = 110300004;
        // Counts the lines of each account in the server's rows. The map is sorted by account
        // number, which makes the choice of the second account below repeatable.
        QMap<qint64, int> perAccount;
        for (const QJsonValue &l : j.serverRows(u"accounting.lines"_s))
            ++perAccount[l.toObject().value(u"accountRef"_s).toInteger()];
        QCOMPARE(perAccount.value(first), 2);
        perAccount.remove(first);
        // With the first account taken out, this is the lowest other number: from 101, 102 and 105
        // with 101 removed it gives 102. It comes from the lines themselves, so the account has at
        // least one line for the report to show.
        const qint64 second = perAccount.firstKey();
        ProviderContainer &scope = *j.window()->scope();
        // The account is set before the route is pushed, so the page opens on it. The second call
        // further down changes the same setting with the page already open and pushes no route.
        presetTurnoverForAccount(scope, first, u"Cab Traders"_s);
        pushRoute(*j.window()->router(), routes::reportTrans);
        AccountTurnoverReportPage *turnover = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((turnover = j.pageAs<AccountTurnoverReportPage>()) != nullptr,
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            turnover->frame()->loadedRows() > 0 && !turnover->frame()->isFetching(), 15000);
        QCOMPARE(turnover->frame()->grid()->model()->columnCount(), 14);
        QCOMPARE(turnover->gridRecords().size(), qsizetype(2));
        QCOMPARE(turnover->gridRecords().first().accountRef, first);
        // The payment into the cash box stands on the creditor side of the customer's account. Its
        // place among the two rows is left open, and 75 is exact as a double, so comparing with ==
        // is sound.
        QVERIFY(std::any_of(turnover->gridRecords().cbegin(), turnover->gridRecords().cend(),
                            [](const Trans &t) { return t.creditor == 75.0; }));
        presetTurnoverForAccount(scope, second, u"Second account"_s);
        // A finished fetch alone could still be the first account's, so the first record must also
        // belong to the second account. The row count is tested before first() is called, which
        // needs a list that is not empty.
        QTRY_VERIFY_WITH_TIMEOUT(!turnover->frame()->isFetching()
                                     && turnover->frame()->loadedRows() > 0
                                     && turnover->gridRecords().first().accountRef == second,
                                 15000);
        grabUnderBothProfiles(j, u"journey_account_turnover_grid"_s,
                              [&]() -> QWidget * {
                                  turnover = j.pageAs<AccountTurnoverReportPage>();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 return turnover
                                                     && turnover->frame()->loadedRows() > 0
                                                     && !turnover->frame()->isFetching();
                                             },
                                             15000)
                                      ? turnover
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s, u"amount column out of sight"_s});
        grabUnderBothProfiles(j, u"journey_account_turnover_cards"_s,
                              [&]() -> QWidget * {
                                  turnover = j.pageAs<AccountTurnoverReportPage>();
                                  if (turnover && turnover->showsGrid())
                                      turnover->toggleView();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 return turnover && !turnover->cards()->isLoading()
                                                     && !turnover->cards()->items().isEmpty();
                                             },
                                             15000)
                                      ? turnover
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s});
        turnover = j.pageAs<AccountTurnoverReportPage>();
        QVERIFY(turnover);
        QTRY_VERIFY_WITH_TIMEOUT(!turnover->cards()->items().isEmpty(), 15000);
        // The heading shows the name handed over with the account, and it must still do so after
        // the switches above. As it names the account for all the cards, each card leaves out its
        // own account label.
        QCOMPARE(turnover->accountHeading()->text(), u"Second account"_s);
        for (TransLineCard *card : turnover->cards()->cards())
            QVERIFY(!card->accountLabel());

        // The monthly statement.
        pushRoute(*j.window()->router(), routes::reportAccountMonthly);
        MonthlyAccountReportPage *monthly = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((monthly = j.pageAs<MonthlyAccountReportPage>()) != nullptr,
                                 10000);
        // No page is asked for here, unlike in the daily history below: the statement has to reach
        // its last page by itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            monthly->frame()->reachedLastPage() && monthly->frame()->loadedRows() > 0, 15000);
        grabUnderBothProfiles(j, u"journey_monthly_statement"_s,
                              [&]() -> QWidget * {
                                  monthly = j.pageAs<MonthlyAccountReportPage>();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 return monthly
                                                     && monthly->frame()->reachedLastPage()
                                                     && monthly->frame()->loadedRows() > 0;
                                             },
                                             15000)
                                      ? monthly
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s});

        // The daily history of the last 40 days, its grid and its cards.
        QJsonArray days;
        // Day 0 is today and day 39 the oldest, so the list runs from the newest back. Sales rise
        // from 120000 to 159000 and profit from 20000 to 23900, which tells the rows apart; income
        // is 5000 on days 0, 3, 6 and so on, and 0 on the others.
        for (int i = 0; i < 40; ++i)
            days.append(QJsonObject {
                {u"day"_s,
                 QDate::currentDate().addDays(-i).toString(Qt::ISODate) + u"T00:00:00.000"_s},
                {u"sell"_s, 120000 + 1000 * i},
                {u"profit"_s, 20000 + 100 * i},
                {u"recive"_s, 90000},
                {u"income"_s, i % 3 ? 0 : 5000},
                {u"outgo"_s, 1500}});
        // The server is given these days before the page opens, so that its first load already
        // brings them.
        j.peer.control({{u"reports"_s, QJsonObject {{u"dailyHistory"_s, days}}}});
        pushRoute(*j.window()->router(), routes::reportHistory);
        DailyHistoryReportPage *history = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((history = j.pageAs<DailyHistoryReportPage>()) != nullptr, 10000);
        QVERIFY(!history->showsCards());
        QTRY_VERIFY_WITH_TIMEOUT(
            history->frame()->loadedRows() > 0 && !history->frame()->isFetching(), 15000);
        // The grid loads page by page; each fetch must end before the next is asked for. Only
        // after the last page can the count be held against the forty days sent.
        while (!history->frame()->reachedLastPage()) {
            history->frame()->fetchNextPage();
            QTRY_VERIFY_WITH_TIMEOUT(!history->frame()->isFetching(), 15000);
        }
        QCOMPARE(history->frame()->loadedRows(), 40);
        grabUnderBothProfiles(j, u"journey_daily_history_grid"_s,
                              [&]() -> QWidget * {
                                  history = j.pageAs<DailyHistoryReportPage>();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 return history
                                                     && history->frame()->loadedRows() > 0
                                                     && !history->frame()->isFetching();
                                             },
                                             15000)
                                      ? history
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s, u"amount column out of sight"_s});
        grabUnderBothProfiles(j, u"journey_daily_history_cards"_s,
                              [&]() -> QWidget * {
                                  history = j.pageAs<DailyHistoryReportPage>();
                                  if (history && !history->showsCards())
                                      history->toggleView();
                                  return QTest::qWaitFor(
                                             [&] {
                                                 // Twenty of the forty days: the cards are pictured
                                                 // with part of the history loaded, not the whole as
                                                 // in the grid's count above.
                                                 return history && history->cardDays().size() == 20;
                                             },
                                             15000)
                                      ? history
                                      : nullptr;
                              },
                              {u"digits"_s, u"cut off"_s});
        history = j.pageAs<DailyHistoryReportPage>();
        QVERIFY(history);
        if (!history->showsCards())
            history->toggleView();
        QTRY_COMPARE_WITH_TIMEOUT(history->cardDays().size(), qsizetype(20), 15000);
        // The day arrives with a time, as in "2026-01-10T00:00:00.000", so only its beginning is
        // compared with today's date. The first card must be day 0, the newest.
        QVERIFY(
            history->cardDays().first().day.startsWith(QDate::currentDate().toString(Qt::ISODate)));
    }
};

// Supplies main with the application object and runs the class's private slots. The class has
// Q_OBJECT in a .cpp file, so its moc output has to be included after it, as the next line does.
QTEST_MAIN(TestAccountReportJourneys)
#include "test_account_report_journeys.moc"
