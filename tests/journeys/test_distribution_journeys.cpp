// Distributions with the program as main starts it: the admin, on a narrow window in the
// Persian edition, opens "distribution" from the home page, adds a distribution for Cab Traders
// marked "Send", saves it (the server holds it as a settlement of kind Distribution with the
// distributor's account in creatorRef) and a second one for Shirin Bakery in progress, finds
// each under its own status entry, the first with its distributor,
// opens it again from its row, and deletes it from the list, which stays open. On a wide window
// the same tile shows the list as the home page's pane.

#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/customers/customer_picker.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/reports/order_items_reports.h"
#include "features/reports/orders_report.h"
#include "features/reports/sales_report_cards.h"
#include "features/visits/distribution_list_page.h"
#include "features/visits/distribution_page.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/button_row.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/selector_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void grab(QWidget *w, const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + u'/' + name + u".png"_s));
}

template<typename D> D *openDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<D *>(top); dialog && dialog->isVisible())
            return dialog;
        for (D *dialog : top->findChildren<D *>())
            if (dialog->isVisible())
                return dialog;
    }
    return nullptr;
}

QJsonObject serverSettlement(const test::Journey &j, qint64 id)
{
    for (const QJsonValue &v : j.serverRows(u"accounting.settlements"_s))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

int rowOf(DataGrid *grid, qint64 id)
{
    for (int r = 0; r < grid->model()->displayedCount(); ++r)
        if (grid->model()->displayedRow(r).value(u"id"_s).toLongLong() == id)
            return r;
    return -1;
}

QString entryLabel(DistributionTab tab)
{
    return distributionTabLabel(tab);
}

bool tapStatusEntry(DistributionListPage *list, const QString &label)
{
    const QList<MenuEntry> &entries = list->statusRow()->entries();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].label == label) {
            QTest::mouseClick(list->statusRow()->buttons().at(i), Qt::LeftButton);
            return true;
        }
    return false;
}

// A sale of the scanned tea to Cab Traders, saved with F3 on the desk; its id, 0 when it
// did not come to that.
qint64 sellOnce(test::Journey &j)
{
    if (!j.click(u"destination_home"_s) || !test::pressNewInvoiceTile(j, TransType::Sell))
        return 0;
    InvoiceFormPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = test::shownDesk(j)) != nullptr; }, 10000))
        return 0;
    QPushButton *bar = page->header()->customerBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    if (!pickCustomer(j, u"Cab"_s)
        || !QTest::qWaitFor([&] { return test::desk(j).order().customer.id == 4; }, 5000))
        return 0;
    QWidget *grid = page->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, u"00123"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return test::desk(j).order().items.size() == 1; }, 10000))
        return 0;
    QTest::keyClick(grid, Qt::Key_F3);
    if (!QTest::qWaitFor(
            [&] { return test::desk(j).order().id > 0 && !test::desk(j).order().change; }, 10000))
        return 0;
    return test::desk(j).order().id;
}

// The page of the type on show: the router's, or one the home page holds.
template<typename P> P *shown(const test::Journey &j)
{
    if (P *page = j.pageAs<P>())
        return page;
    for (P *page : j.window()->findChildren<P *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// The orders report the distribution opened to pick from, shown as cards.
OrdersReportPage *invoicePicker()
{
    OrdersReportPage *picker = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == u"ordersPickerDialog"_s && top->isVisible())
                        picker = top->findChild<OrdersReportPage *>();
                return picker != nullptr;
            },
            10000))
        return nullptr;
    if (picker->showsGrid())
        picker->toggleView();
    return picker;
}

} // namespace

class TestDistributionJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::Journey::resetProcessState(); }

    void distributionAddedListedAndDeleted()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(900, 760));

        QVERIFY(test::tapHomeTile(j, Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s}));
        DistributionListPage *list = nullptr;
        QTRY_VERIFY((list = j.pageAs<DistributionListPage>()) != nullptr);

        // Add: a new distribution for Cab Traders, sent.
        QTest::mouseClick(list->statusRow()->buttons().first(), Qt::LeftButton);
        DistributionPage *editor = nullptr;
        QTRY_VERIFY((editor = j.pageAs<DistributionPage>()) != nullptr);
        QTRY_VERIFY(editor->header()->distributorTile());
        QTest::mouseClick(editor->header()->distributorTile(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_COMPARE(editor->header()->distributorTile()->options().value.value_or(QString()), u"Cab Traders"_s);
        editor->subjectField()->setFocus();
        typeText(editor->subjectField(), u"Journey route"_s);
        QComboBox *status = editor->header()->statusBox();
        status->setFocus();
        QTest::keyClick(status, Qt::Key_Down);
        QTest::keyClick(status, Qt::Key_Down);
        QTRY_COMPARE(status->currentData().toInt(), 2);
        QTRY_VERIFY(editor->header()->distributorTile()->isVisible());
        grab(j.window(), u"journey_distribution_editor_fa"_s);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->idField()->text().isEmpty(), 10000);
        const qint64 id = toLatinDigits(currentProfile(), editor->idField()->text()).toLongLong();
        QVERIFY(id > 0);
        const QJsonObject stored = serverSettlement(j, id);
        QCOMPARE(stored.value(u"refTable"_s).toInt(), 53);
        QCOMPARE(stored.value(u"creatorRef"_s).toInteger(), 110300004);
        QCOMPARE(stored.value(u"statusRef"_s).toInt(), 2);
        QCOMPARE(stored.value(u"subject"_s).toString(), u"Journey route"_s);

        // A second one, in progress.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE(j.pageAs<DistributionListPage>(), list);
        QTest::mouseClick(list->statusRow()->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY((editor = j.pageAs<DistributionPage>()) != nullptr);
        QTRY_VERIFY(editor->header()->distributorTile());
        QTest::mouseClick(editor->header()->distributorTile(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Shirin"_s));
        editor->header()->statusBox()->setFocus();
        QTest::keyClick(editor->header()->statusBox(), Qt::Key_Down);
        QTRY_COMPARE(editor->header()->statusBox()->currentData().toInt(), 1);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->idField()->text().isEmpty(), 10000);
        const qint64 second = toLatinDigits(currentProfile(), editor->idField()->text()).toLongLong();
        QCOMPARE(serverSettlement(j, second).value(u"statusRef"_s).toInt(), 1);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE(j.pageAs<DistributionListPage>(), list);
        DataGrid *grid = list->frame()->grid();
        QVERIFY(tapStatusEntry(list, entryLabel(DistributionTab::InProgress)));
        QTRY_VERIFY_WITH_TIMEOUT(!list->frame()->isFetching() && rowOf(grid, second) >= 0, 10000);
        QCOMPARE(rowOf(grid, id), -1);

        // The first under "Send", with its distributor.
        QVERIFY(tapStatusEntry(list, entryLabel(DistributionTab::Send)));
        QTRY_VERIFY_WITH_TIMEOUT(!list->frame()->isFetching() && rowOf(grid, id) >= 0, 10000);
        QCOMPARE(rowOf(grid, second), -1);
        for (const Doc &d : list->state().grid.loaded)
            QCOMPARE(d.statusRef, 2);
        QCOMPARE(grid->model()->displayedRow(rowOf(grid, id)).value(u"distributor"_s).toString(),
                 u"Cab Traders"_s);
        grab(j.window(), u"journey_distribution_list_fa"_s);

        // Its row opens it again, with its distributor.
        QVERIFY(grid->triggerRowAction(GridRowAction::View, rowOf(grid, id)));
        QTRY_VERIFY((editor = j.pageAs<DistributionPage>()) != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(editor->idField()->text(), toLocalDigits(currentProfile(), QString::number(id)), 10000);
        QTRY_COMPARE(editor->header()->distributorTile()->options().value.value_or(QString()), u"Cab Traders"_s);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE(j.pageAs<DistributionListPage>(), list);

        // Deleted after "Checking"; the list stays open and no longer lists it.
        QVERIFY(grid->triggerRowAction(GridRowAction::Delete, rowOf(grid, id)));
        ChoiceDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
        question->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(serverSettlement(j, id).isEmpty(), 10000);
        QTRY_VERIFY(!list->frame()->isFetching() && rowOf(grid, id) < 0);
        QCOMPARE(j.pageAs<DistributionListPage>(), list);

        // On a wide window the tile shows the list as the home page's pane.
        j.window()->router()->pop();
        QVERIFY(j.resizeWindow(1280, 800));
        QVERIFY(test::tapHomeTile(j, Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s}));
        QTRY_VERIFY(j.page()->findChild<DistributionListPage *>() != nullptr);
    }

    // Two sales of the desk handed to Cab Traders: picked in the orders report, their lines
    // in the order-lines report of the distribution, saved with the distributor in creatorRef
    // and both lines, and opened again with the distributor.
    void invoicesPickedSavedAndReopened()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.openCustomersPane());
        const qint64 first = sellOnce(j);
        const qint64 second = sellOnce(j);
        QVERIFY(first > 0 && second > 0 && first != second);

        QVERIFY(j.resizeWindow(900, 760));
        QVERIFY(test::tapHomeTile(j, Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s}));
        DistributionListPage *list = nullptr;
        QTRY_VERIFY((list = shown<DistributionListPage>(j)));
        QTest::mouseClick(list->statusRow()->buttons().first(), Qt::LeftButton);
        DistributionPage *editor = nullptr;
        QTRY_VERIFY((editor = shown<DistributionPage>(j)));
        QTRY_VERIFY(editor->header()->distributorTile());
        QTest::mouseClick(editor->header()->distributorTile(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_COMPARE(editor->header()->distributorTile()->options().value.value_or(QString()),
                     u"Cab Traders"_s);

        // Add sales invoices: both sales ticked among the cards, then the confirm button.
        QTest::mouseClick(editor->invoicesButton(), Qt::LeftButton);
        OrdersReportPage *picker = invoicePicker();
        QVERIFY(picker && picker->pickerMode());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int found = 0;
                for (OrderReportRowCard *c : picker->orderCards())
                    found += c->order().id == first || c->order().id == second;
                return found == 2;
            }(),
            15000);
        for (OrderReportRowCard *c : picker->orderCards())
            if (c->order().id == first || c->order().id == second)
                c->tick()->click();
        QTest::mouseClick(picker->cardPage()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(editor->linesGrid()->model()->rowCount(), 2, 15000);
        QSet<qint64> invoices;
        for (int r = 0; r < editor->linesGrid()->model()->rowCount(); ++r)
            invoices.insert(qint64(
                gridCellNumber(editor->linesGrid()->model()->displayedRow(r).value(u"idref"_s))));
        QCOMPARE(invoices, (QSet<qint64> {first, second}));

        // Its order-lines report lists the lines of these two invoices only.
        QTest::mouseClick(editor->orderItemsButton(), Qt::LeftButton);
        OrderItemsReportPage *lines = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((lines = shown<OrderItemsReportPage>(j)), 10000);
        if (!lines->showsGrid())
            lines->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!lines->frame()->isFetching()
                                     && lines->frame()->grid()->model()->rowCount() == 2,
                                 15000);
        QSet<qint64> listed;
        for (int r = 0; r < lines->frame()->grid()->model()->rowCount(); ++r)
            listed.insert(qint64(gridCellNumber(
                lines->frame()->grid()->model()->displayedRow(r).value(u"orderId"_s))));
        QCOMPARE(listed, (QSet<qint64> {first, second}));
        QTest::keyClick(lines, Qt::Key_Escape);
        QTRY_COMPARE((shown<DistributionPage>(j)), editor);
        // Closed, the report leaves the other reports all invoices.
        QTRY_VERIFY(
            j.window()->scope()->notifier(orderItemsFilterProvider)->value.factorIds.isEmpty());

        // Save creates it on the server with the distributor and both lines.
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->idField()->text().isEmpty(), 10000);
        const qint64 id = toLatinDigits(currentProfile(), editor->idField()->text()).toLongLong();
        const QJsonObject stored = serverSettlement(j, id);
        QCOMPARE(stored.value(u"refTable"_s).toInt(), 53);
        QCOMPARE(stored.value(u"creatorRef"_s).toInteger(), 110300004);
        QCOMPARE(stored.value(u"items"_s).toArray().size(), 2);
        // Pictured once the notices of the sales and the save have gone.
        QTRY_VERIFY_WITH_TIMEOUT(ToastHost::of(j.window())->toasts().isEmpty(), 20000);
        grab(j.window(), u"journey_distribution_invoices_fa"_s);

        // Opened again from the list: the distributor and the two lines are there.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE((shown<DistributionListPage>(j)), list);
        DataGrid *grid = list->frame()->grid();
        list->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!list->frame()->isFetching() && rowOf(grid, id) >= 0, 10000);
        QVERIFY(grid->triggerRowAction(GridRowAction::View, rowOf(grid, id)));
        QTRY_VERIFY((editor = shown<DistributionPage>(j)));
        QTRY_COMPARE_WITH_TIMEOUT(editor->idField()->text(),
                                  toLocalDigits(currentProfile(), QString::number(id)), 10000);
        QTRY_COMPARE(editor->header()->distributorTile()->options().value.value_or(QString()),
                     u"Cab Traders"_s);
        QTRY_COMPARE_WITH_TIMEOUT(editor->linesGrid()->model()->rowCount(), 2, 10000);
    }
};

QTEST_MAIN(TestDistributionJourneys)
#include "test_distribution_journeys.moc"
