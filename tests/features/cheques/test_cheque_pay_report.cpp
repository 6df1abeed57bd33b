// The paid-cheque report against the development server: its 15 columns with the customer id
// hidden, a refund's label, "collected" listing collected cheques only, a serial's search
// listing its one cheque, and the grid under both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/field_repositories.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_states.h"
#include "widgets/report_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using S = LastactCheqeType;

// Stores a cheque and blocks until the server has answered. A cheque starts as Payment3Pay, so
// another state takes a second step: the state choice is applied to the cheque and sent as an
// update. The id from the create must be in the cheque by then, or the update would not name the
// stored row.
void stored(const QString &serial, S state)
{
    ChequePay c = initChequePay();
    c.serial = serial;
    c.customerRef = 5;
    c.accountRef = 1;
    c.amount = 1000;
    c.id = QCoro::waitFor(ChequePayRepository().create(c)).data()->id;
    if (state != S::Payment3Pay)
        QCoro::waitFor(ChequePayRepository().update(applyChequeStateChoice(c, state)));
}

} // namespace

// The columns and row texts are checked on cheques made in memory, while the filter and the search
// run through the page against cheques stored on the server. The database is renewed before each
// case, so row counts start from the sample data.
class TestChequePayReport : public QObject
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

    void columnsAndLabels()
    {
        const QList<GridColumn> columns = chequePayColumns();
        QCOMPARE(columns.size(), 15);
        QStringList keys;
        for (const GridColumn &c : columns) {
            QCOMPARE(c.hidden, c.field == u"customerRef"_s);
            keys << c.field;
        }
        // The first column is left out of this comparison; the total of 15 above counts it.
        QCOMPARE(keys.mid(1), (QStringList {u"id"_s, u"customerRef"_s, u"customerName"_s,
                                            u"lastActRef"_s, u"amount"_s, u"exportDate"_s,
                                            u"expireyDate"_s, u"dateLastAct"_s,
                                            u"bankAccountName"_s, u"serial"_s, u"toPerson"_s,
                                            u"sayadNo"_s, u"systemState"_s, u"description"_s}));
        const GridRowData cells = chequePayGridRow(initChequePay(2));
        // Each column must find a cell under its field name, or it would stay blank in the grid.
        for (const GridColumn &c : columns)
            QVERIFY2(cells.contains(c.field), qPrintable(c.field));
        ChequePay c = initChequePay(2);
        c.lastActRef = S::Relapse15Pay;
        QCOMPARE(chequePayGridRow(c).value(u"lastActRef"_s).toString(), u"عودت چک"_s);
        c.accountname = u"Sepah account"_s;
        QCOMPARE(chequePayGridRow(c).value(u"bankAccountName"_s).toString(), u"Sepah account"_s);
    }

    void filteredAndSearched()
    {
        // Two collected cheques and one that is not, so the filter has something to keep and
        // something to drop.
        stored(u"P-1"_s, S::Recovered4Pay);
        stored(u"P-2"_s, S::Payment3Pay);
        stored(u"P-3"_s, S::Recovered4Pay);
        // Persian comes last, which leaves the run in the profile that initTestCase set.
        for (const QString &code : {u"en"_s, u"fa"_s}) {
            test::useProfile(code);
            test::FeatureFixture f;
            f.window->resize(1200, 700);
            auto *page = f.show(new ChequePayReportPage(f.context()));
            // At least three, because the sample data adds rows of its own.
            QTRY_VERIFY(page->frame()->loadedRows() >= 3);
            QVERIFY(f.window->grab().save(
                test::screenshotPath(u"cheque_pay_report_"_s + currentProfile().editionCode)));
            // Looked up by the state's number and not by its label, so it works in both languages.
            const int collected = page->stateFilter()->findData(int(S::Recovered4Pay));
            page->stateFilter()->setCurrentIndex(collected);
            // QComboBox emits activated only when a user picks an item, not on setCurrentIndex, so
            // the signal is sent by hand.
            Q_EMIT page->stateFilter()->activated(collected);
            // The sample data's collected cheque P-42 and the two made here.
            QTRY_COMPARE(page->frame()->loadedRows(), 3);
            // The count alone could be met by the wrong three cheques, so the state of each is
            // checked too.
            for (const ChequePay &c : page->state().loaded)
                QCOMPARE(c.lastActRef, S::Recovered4Pay);
            // The state filter is still on. P-3 is collected and so passes both; P-2 would not be
            // a usable serial here.
            page->searchField()->setText(u"P-3"_s);
            QTest::keyClick(page->searchField(), Qt::Key_Return);
            QTRY_COMPARE(page->frame()->loadedRows(), 1);
            QCOMPARE(page->state().loaded.first().serial, u"P-3"_s);
        }
    }
};

QTEST_MAIN(TestChequePayReport)
#include "test_cheque_pay_report.moc"
