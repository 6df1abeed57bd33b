// The received-cheque report against the development server: its columns with the customer
// id hidden, the state filter reaching the server ("cashed" lists cashed cheques only), the
// search going out as "contain" (a serial lists its one cheque), empty date cells, and the
// grid under both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/field_repositories.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/cheques/cheque_states.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/searchable_dropdown.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using S = LastactCheqeType;

// Tests the report at two levels: the column list and the row cells are taken directly from their
// functions, then a live page over the development server is filtered, searched and turned into
// cards. The helper fills the server before a page opens: it creates every cheque as received and
// moves it to another state with a second write, the way a user would. The row counts in the tests
// depend on exactly which cheques it stored, and both tests end under the "fa" profile that
// initTestCase() set.
ChequeRec stored(const QString &serial, S state)
{
    ChequeRec c = initChequeRec();
    c.serial = serial;
    c.customerRef = 4;
    c.amount = 1000;
    qint64 id = QCoro::waitFor(ChequeRecRepository().create(c)).data()->id;
    if (state != S::Rec7Rec) {
        // The update has to name the row, and the id is known only from the answer to the create.
        c.id = id;
        c = applyChequeStateChoice(c, state);
        // Set after the state choice, so the reference holds whatever the choice did to that
        // field.
        c.cashboxRef = 1;
        QCoro::waitFor(ChequeRecRepository().update(c));
    }
    // Needed for a cheque that stays received, which skipped the branch above.
    c.id = id;
    return c;
}

} // namespace

class TestChequeRecReport : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init() { m_server.freshDatabase(); }

    void columnsAndCells()
    {
        const QList<GridColumn> columns = chequeRecColumns();
        // The row-actions column comes first and seventeen named ones follow; mid(1) below leaves
        // the first out of the comparison.
        QCOMPARE(columns.size(), 18);
        QStringList keys;
        for (const GridColumn &c : columns) {
            // Checks both directions at once: customerId must be hidden, and every other column
            // must not be.
            QCOMPARE(c.hidden, c.field == u"customerId"_s);
            keys << c.field;
        }
        QCOMPARE(keys.mid(1), (QStringList {u"id"_s, u"amount"_s, u"customerId"_s, u"customerName"_s,
                                            u"lastActRef"_s, u"exportDate"_s, u"expireyDate"_s,
                                            u"dateLastAct"_s, u"bankName"_s, u"accountNumber"_s,
                                            u"accountOwner"_s, u"bankAccountName"_s,
                                            u"cashboxName"_s, u"personName"_s, u"serial"_s,
                                            u"toPerson"_s, u"description"_s}));
        // Every column has its cell in a row, the row-actions column an empty one.
        const GridRowData cells = chequeRecGridRow(initChequeRec(3));
        for (const GridColumn &c : columns)
            QVERIFY2(cells.contains(c.field), qPrintable(c.field));
        ChequeRec c = initChequeRec(3);
        // 20 March 2024 is the first day of the Persian year 1403. The same date therefore reads
        // 1403/01/01 in local digits under "fa" and 2024-03-20 under "en".
        c.exportDate = DateTime(2024, 3, 20);
        const GridRowData row = chequeRecGridRow(c);
        QCOMPARE(row.value(u"dateLastAct"_s).toString(), QString());
        QCOMPARE(row.value(u"exportDate"_s).toString(), toLocalDigits(currentProfile(), u"1403/01/01"_s));
        test::useProfile(u"en"_s);
        // The row is built again because its cells are formatted text, made under the profile
        // current at that moment.
        QCOMPARE(chequeRecGridRow(c).value(u"exportDate"_s).toString(), u"2024-03-20"_s);
        QCOMPARE(chequeRecGridRow(c).value(u"lastActRef"_s).toString(), u"وەرگرتوە"_s);
        test::useProfile(u"fa"_s);
    }

    void filteredAndSearched()
    {
        // Stored once, ahead of the loop; the rounds only read, so the same counts hold under both
        // profiles. Two of the three are cashed, which is the number the state filter must leave.
        stored(u"A-1045"_s, S::Cashed8Rec);
        stored(u"B-2000"_s, S::Rec7Rec);
        stored(u"C-3000"_s, S::Cashed8Rec);
        for (const QString &code : {u"en"_s, u"fa"_s}) {
            test::useProfile(code);
            test::FeatureFixture f;
            f.window->resize(1200, 700);
            auto *page = f.show(new ChequeRecReportPage(f.context()));
            // Three cheques come from this test, so at least one more has to come with the fresh
            // database. Without it the unfiltered list would stay at three rows.
            QTRY_VERIFY(page->frame()->loadedRows() >= 4);
            // The bar's Type field offers the section's own kind, chosen; so does the paid one.
            auto *type = page->filterBar()->findChild<SearchableDropdown *>(u"reportType"_s);
            QVERIFY(type);
            QCOMPARE(type->items().size(), 1);
            QCOMPARE(type->value(), std::optional<QString>(type->items().first()));
            QCOMPARE(transTypeByLabel().value(type->items().first()),
                     std::optional<TransType>(TransType::ChequeRec));
            const QStringList paid = chequeKindChoices(TabTransList::CHEQUEPAY);
            QCOMPARE(paid.size(), 1);
            QCOMPARE(transTypeByLabel().value(paid.first()),
                     std::optional<TransType>(TransType::ChequePay));
            QVERIFY(f.window->grab().save(
                test::screenshotPath(u"cheque_rec_report_"_s + currentProfile().editionCode)));
            const int cashed = page->stateFilter()->findData(int(S::Cashed8Rec));
            page->stateFilter()->setCurrentIndex(cashed);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the test emits it.
            Q_EMIT page->stateFilter()->activated(cashed);
            QTRY_COMPARE(page->frame()->loadedRows(), 2);
            for (const ChequeRec &c : page->state().loaded)
                QCOMPARE(c.lastActRef, S::Cashed8Rec);
            // The state filter is still set. A-1045 is a cashed cheque and passes both, which
            // leaves one row of the two.
            page->searchField()->setText(u"A-1045"_s);
            QTest::keyClick(page->searchField(), Qt::Key_Return);
            QTRY_COMPARE(page->frame()->loadedRows(), 1);
            QCOMPARE(page->state().loaded.first().serial, u"A-1045"_s);

            // "View" turns the grid into cards, one for each cheque listed, and back.
            page->frame()->run(ReportMenuCommand::View);
            QVERIFY(page->showsCards());
            QTRY_COMPARE(page->cards()->findChildren<QFrame *>(u"chequeCard"_s).size(), 1);
            QVERIFY(f.window->grab().save(test::screenshotPath(
                u"cheque_rec_report_cards_"_s + currentProfile().editionCode)));
            // The same command works as a switch, so running it again returns to the grid.
            page->frame()->run(ReportMenuCommand::View);
            QVERIFY(!page->showsCards());
        }
    }
};

QTEST_MAIN(TestChequeRecReport)
#include "test_cheque_rec_report.moc"
