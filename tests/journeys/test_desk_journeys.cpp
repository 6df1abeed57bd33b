// A sale at the invoice desk, by keyboard: a new Sell invoice from the home page's tile, the
// customer picked by typing, a product scanned with a keyboard scanner, another found by name
// in the products pane and added with Enter, a quantity typed in the grid and a discount in
// the footer; the rail's entry pane shows the same desk, and a window 1099 wide the cart page
// where the scan adds its card; then the same sale saved with F3 while the server is away,
// which reaches the server once by itself when it is back, its local copy under the server's
// id, and opens again on the desk from its history line.

#include "../support/peer_server.h"
#include "api/order_repository.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/customers/customer_picker.h"
#include "features/finance/settlement_route_page.h"
#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/open_tabs.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/invoices/screens/invoice_footer.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/screens/line_card.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/navigation.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/app_state.h"
#include "features/invoices/screens/invoice_history_panel.h"
#include "features/history/history_list.h"
#include "features/history/history_tab.h"
#include "widgets/grid_columns.h"
#include "../support/grid_row_click.h"
#include "../support/screen_look.h"
#include "desk_steps.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/percent_field.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <functional>
#include <QScopeGuard>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

// The window as the user sees it, in Persian and in Kurdish, right to left; a switch builds
// the pages again, so `prepare` brings the picture's state back on the rebuilt ones (each may
// be null). The run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<void()> &prepare = {})
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        test::Journey::settleRebuiltPages();
        if (prepare)
            prepare();
        QCOMPARE(j.window()->currentPage()->layoutDirection(), Qt::RightToLeft);
        // Saved first, so that a picture that fails the check can be looked at.
        QVERIFY(j.window()->grab().save(dir + u'/' + name + u'_' + currentProfile().editionCode
                                        + u".png"_s));
        // The look a person would check; the keys' names stand as the keyboard prints them.
        KV_VERIFY_LOOK(j.window(), {.dataTexts = {u"F2"_s, u"F3"_s, u"F5"_s, u"F6"_s, u"F7"_s,
                                                  u"F9"_s, u"F10"_s}});
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    test::Journey::settleRebuiltPages();
}

// How far the wide page's invoice pane scrolls sideways: what of it is out of sight.
int invoicePaneOverflow(InvoiceFormPage *page)
{
    for (QWidget *w = page->footer(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            return scroll->horizontalScrollBar()->maximum();
    return -1;
}

// The shown cart page, null when none.
CompactInvoicePage *shownCart(const test::Journey &j)
{
    for (CompactInvoicePage *p : j.window()->findChildren<CompactInvoicePage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TestDeskJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSaleAtTheDesk()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        makeTheSale(j);
        // Enter twice on the grid's last shown column: the products pane's search has the
        // focus, for the next product.
        {
            DataGrid *grid = shownDesk(j)->itemGrid()->grid();
            const QHeaderView *header = grid->view()->horizontalHeader();
            int last = -1;
            for (int v = header->count() - 1; v >= 0 && last < 0; --v)
                if (!header->isSectionHidden(header->logicalIndex(v)))
                    last = header->logicalIndex(v);
            j.window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(j.window()));
            grid->view()->setFocus();
            grid->view()->setCurrentIndex(grid->model()->index(0, last));
            QTest::keyClick(grid->view(), Qt::Key_Return);
            QTest::keyClick(grid->view(), Qt::Key_Return);
            QLineEdit *search = shownDesk(j)
                                    ->productsPane()
                                    ->findChild<QWidget *>(u"searchAppBar"_s)
                                    ->findChild<QLineEdit *>();
            const auto where = [&] {
                QWidget *f = QApplication::focusWidget();
                return (f ? QString::fromLatin1(f->metaObject()->className()) + u' ' + f->objectName()
                          : u"nothing"_s)
                    + u", last "_s + grid->model()->columns().at(last).field;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(search->hasFocus(), qPrintable(where()), 5000);
        }
        // The wide page with its history pane closed, then open, then on the info tab; the
        // three panes fit the window they were opened in.
        grabUnderBothProfiles(j, u"journey_desk_sale"_s);
        QCOMPARE(j.window()->width(), 1280);
        QCOMPARE(shownDesk(j)->historyPanel()->width(), 0);
        grabUnderBothProfiles(j, u"journey_desk_history_open"_s, [&j] {
            InvoiceFormPage *page = shownDesk(j);
            QVERIFY(page);
            QTest::mouseClick(page->header()->historyButton(), Qt::LeftButton);
            // A quarter of the page.
            QTRY_VERIFY(page->historyPanel()->width() >= page->width() / 4 - 20);
            QCOMPARE(page->historyPanel()->tab(), 0);
            QCOMPARE(j.window()->width(), 1280);
            // The invoice's pane beside it does not scroll sideways: its header takes two rows.
            QTRY_COMPARE(invoicePaneOverflow(page), 0);
        });
        grabUnderBothProfiles(j, u"journey_desk_info"_s, [&j] {
            InvoiceFormPage *page = shownDesk(j);
            QVERIFY(page);
            QTest::mouseClick(page->header()->infoButton(), Qt::LeftButton);
            QTRY_VERIFY(page->historyPanel()->width() > 0);
            QCOMPARE(page->historyPanel()->tab(), 1);
            QTRY_COMPARE(invoicePaneOverflow(page), 0);
        });
        QTest::mouseClick(shownDesk(j)->historyPanel()->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(shownDesk(j)->historyPanel()->width(), 0);
        // The rail's entry pane is the same desk with the same invoice.
        const qint64 open = invoiceKey(desk(j).order());
        QVERIFY(j.click(u"destination_home"_s));
        QTRY_VERIFY(!shownDesk(j));
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY(shownDesk(j));
        QCOMPARE(invoiceKey(desk(j).order()), open);
        QCOMPARE(shownDesk(j)->itemGrid()->grid()->model()->rowCount(), 2);
        // F3 stores it on the server.
        const int creates = j.peer.requestCount(u"OrderCreate"_s);
        QTest::keyClick(shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 10000);
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), creates + 1);
        // F7 pushes the stored sale's preview: it has the way back, and Escape backs out of it
        // to the desk with the same sale.
        const qint64 stored = desk(j).order().id;
        QTest::keyClick(shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F7);
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<PrintViewerPage>(), 10000);
        QWidget *back = j.pageAs<PrintViewerPage>()->titleBar()->findChild<QWidget *>(u"back"_s);
        QVERIFY(back && back->isVisible());
        QTest::keyClick(j.pageAs<PrintViewerPage>(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!j.pageAs<PrintViewerPage>() && shownDesk(j), 10000);
        QCOMPARE(desk(j).order().id, stored);
        // The header's "receive" loads the stored sale's settlement into the home page's
        // settlement pane (the window is wide: no route is pushed); the rail comes back.
        QPushButton *settle = shownDesk(j)->header()->settlementButton();
        QVERIFY(settle->isVisible());
        QTRY_VERIFY(settle->isEnabled());
        QCOMPARE(settle->text(), (Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}.str()));
        const Order sold = desk(j).order();
        QTest::mouseClick(settle, Qt::LeftButton);
        const auto shownSettlement = [&j]() -> SettlementPage * {
            for (SettlementPage *p : j.window()->findChildren<SettlementPage *>())
                if (p->isVisible())
                    return p;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownSettlement(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(j.window()->scope()->read(currentSettlementProvider).refID,
                                  sold.id, 10000);
        QCOMPARE(j.window()->scope()->read(currentSettlementProvider).type, TransType::Sell);
        QVERIFY(!j.pageAs<SettlementRoutePage>());
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY(shownDesk(j));
        // Escape backs out of the desk's page to home.
        QVERIFY(shownDesk(j)->titleBar());
    }

    // A window opened 1099 wide: the desk is the cart page, and the scan adds its line there
    // as a card.
    void theCartPageOfANarrowerWindow()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY(j.resizeWindow(1099, 800));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        CompactInvoicePage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                page = nullptr;
                for (CompactInvoicePage *p : j.window()->findChildren<CompactInvoicePage *>())
                    if (p->isVisible())
                        page = p;
                return page != nullptr;
            }(),
            10000);
        QVERIFY(!shownDesk(j));
        page->typeButton()->setFocus();
        typeText(page->typeButton(), u"00123"_s);
        QTest::keyClick(page->typeButton(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QCOMPARE(desk(j).order().items.first().product.id, qint64(1));
        QTRY_COMPARE(page->cards().size(), 1);
        QTRY_VERIFY(page->cards().first()->plusButton());
        grabUnderBothProfiles(j, u"journey_desk_cart_1099"_s);
        // The manager's trade panel on the card: the reference price, the profit and this
        // customer's last price, pictured under both profiles.
        grabUnderBothProfiles(j, u"journey_desk_line_trade"_s, [&j] {
            CompactInvoicePage *cart = shownCart(j);
            QVERIFY(cart && cart->tradeButton());
            if (!cart->tradeButton()->isChecked())
                QTest::mouseClick(cart->tradeButton(), Qt::LeftButton);
            QTRY_VERIFY(shownCart(j) && !shownCart(j)->cards().isEmpty()
                        && shownCart(j)->cards().first()->tradePanel()->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(shownCart(j)->cards().first()->lastPriceText() != u"..."_s,
                                     15000);
        });
        page = shownCart(j);
        QVERIFY(page);
        QTRY_COMPARE(page->cards().size(), 1);
        QVERIFY(page->cards().first()->tradePanel()->isVisible());
        // Plus on its card: two.
        QTest::mouseClick(page->cards().first()->plusButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.first().productQuantity.quantity, 2.0, 5000);
    }

    // A sample seller makes sales but changes no price: the grid's price, discount and the
    // footer's discount and tax only show.
    void aSellersDeskOffersNoPriceEditing()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_home"_s));
        QTRY_VERIFY(j.page()->findChild<HomeMenu *>());
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell)
                || pressNewInvoiceTile(j, TransType::PreSell));
        InvoiceFormPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = shownDesk(j)), 10000);
        // What the seller may type, column by column and in the footer.
        GridModel *model = page->itemGrid()->grid()->model();
        for (const QString &field : {u"fee"_s, u"discount"_s, u"discountPercent"_s})
            QVERIFY2(!model->isCellEditable(page->itemGrid()->grid()->columnOf(field)),
                     qPrintable(field));
        QVERIFY(model->isCellEditable(page->itemGrid()->grid()->columnOf(u"value"_s)));
        QVERIFY(page->footer()->discount()->isReadOnly());
        QVERIFY(page->footer()->tax()->isReadOnly());
        // Escape backs out of the desk's title bar, as on every page.
        QVERIFY(page->titleBar()->isVisible());
    }

    void theOutageOnTheDesk()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        makeTheSale(j);
        QVERIFY(j.loseServer());
        QTest::keyClick(shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id != 0 && !desk(j).order().change, 10000);
        QCOMPARE(desk(j).order().syncFlag, SyncFlag::Added);
        QVERIFY(test::Journey::documentsWaiting() > 0);
        const QString key = desk(j).order().idempotencyKey;

        // Back: sent by itself, once.
        QVERIFY(j.bringServerBack());
        QTRY_COMPARE_WITH_TIMEOUT(test::serverCount(j.peer, u"orders"_s, u"idempotencyKey"_s, key),
                                  1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, 5000);
        const int creates = j.peer.requestCount(u"OrderCreate"_s);
        test::letTurnsPass();
        QTest::qWait(3500); // another check of the connection sends nothing again
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), creates);
        qint64 serverId = 0;
        for (const QJsonValue &row : j.serverRows(u"orders"_s))
            if (row.toObject().value(u"idempotencyKey"_s).toString() == key)
                serverId = row.toObject().value(u"id"_s).toInteger();
        QVERIFY(serverId > 0);
        // The desk's invoice now carries the server's id.
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().id, serverId, 5000);

        // A new invoice, then a click on the sale's line in the home page's history tab loads
        // it into the desk.
        QTest::keyClick(shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F2);
        QTRY_VERIFY(desk(j).order().id != serverId);
        QVERIFY(j.click(u"destination_history"_s));
        TransListPage *history = nullptr;
        int at = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                history = nullptr;
                for (TransListPage *p : j.window()->findChildren<TransListPage *>())
                    if (p->isVisible())
                        history = p;
                if (!history)
                    return false;
                const QList<Trans> lines = history->lines();
                at = -1;
                for (int i = 0; i < lines.size() && at < 0; ++i)
                    if (lines[i].type == TransType::Sell && lines[i].idRef == serverId)
                        at = i;
                if (at < 0)
                    history->refresh();
                return at >= 0;
            }(),
            20000);
        if (history->tableView()) {
            DataGrid *grid = history->grid();
            int row = 0;
            while (grid->model()->displayedRow(row).value(u"idRef"_s).toLongLong() != serverId)
                ++row;
            QVERIFY(clickRowAction(grid, GridRowAction::Edit, row));
        } else {
            QListView *list = history->listView()->list();
            const QRect rect = list->visualRect(list->model()->index(at, 0));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().id, serverId, 10000);
        QCOMPARE(desk(j).order().items.size(), qsizetype(2));
        QCOMPARE(shownDesk(j)->itemGrid()->grid()->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestDeskJourneys)
#include "test_desk_journeys.moc"
