// The products pane as a shop uses it, the program as main starts it against the development
// server: the manager's table with its edits, bulk price and label sheet, the list's view
// modes across a restart, the search, the catalogue and a card's details; the seller's
// narrower table.

#include "../support/grid_row_click.h"
#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/command_menu.h"
#include "features/events/files/gallery_viewer.h"
#include "features/products/product_images.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/pending_page.h"
#include "features/products/barcode_labels_page.h"
#include "platform/code_reader.h"
#include "features/products/product_detail_page.h"
#include "features/products/product_form.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "desk_steps.h"
#include "features/invoices/screens/product_order_quantity.h"
#include "journey.h"
#include "product_steps.h"
#include "widgets/amount_field.h"
#include "widgets/grid_columns.h"
#include "widgets/icon_text_tile.h"
#include "widgets/item_list_sheet.h"
#include "widgets/paged_list.h"
#include "widgets/text_entry_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <functional>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QLabel>
#include <QDialog>
#include <QPushButton>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;
using test::clickRowAction;

namespace {

// A window can hold several tabs at once, so the visible one counts; null means another pane is in
// front. Callers ask again after each return to the home page or change of profile instead of
// keeping the pointer.
ProductsTab *shownTab(const test::Journey &j)
{
    for (ProductsTab *tab : j.page()->findChildren<ProductsTab *>())
        if (tab->isVisible())
            return tab;
    return nullptr;
}

// Presses the command of a command bar by its English name.
bool press(CommandMenu *menu, const QStringList &names, const QString &name)
{
    // The name's place in the list is also the button's place in the bar, so names and menu have
    // to come from the same view. A name the view does not offer gives -1 and the press fails, as
    // does a null menu or a bar with fewer buttons than names.
    const qsizetype at = names.indexOf(name);
    if (!menu || at < 0 || at >= menu->commands()->buttons().size())
        return false;
    QToolButton *b = menu->commands()->buttons().at(at);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

// The stored price by product id, whatever row the grid shows the product in; -1 when the server
// has no such product.
double serverPrice(const test::Journey &j, qint64 id)
{
    for (const QJsonValue &row : j.serverRows(u"products"_s))
        if (row[u"id"_s].toInteger() == id)
            return row[u"price"_s].toDouble();
    return -1;
}

// The products pane, selected by its rail button when another pane shows.
ProductsTab *openPane(const test::Journey &j)
{
    // The rail button is pressed only when no products tab is visible. The click's own result is
    // not looked at: the wait below decides, and after ten seconds without a tab the caller gets
    // null.
    if (!shownTab(j))
        j.click(u"destination_products"_s);
    return QTest::qWaitFor([&j] { return shownTab(j) != nullptr; }, 10000) ? shownTab(j) : nullptr;
}

// Takes null, so it can be polled while the pages are being built. A table without a single row in
// sight counts as not loaded, which keeps a wait from ending on a table that is still empty.
bool tableLoaded(ProductsTab *tab)
{
    return tab && tab->table() && !tab->table()->screen()->isLoading()
        && tab->table()->grid()->model()->passingCount() > 0;
}

// The window under the Persian and the Kurdish profile (locale "en"), right to left, each
// picture looked at; a switch builds the pages again, so `ready` waits for the picture's state
// on the rebuilt ones. The run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name, const std::function<bool()> &ready)
{
    // The code is kept by value, as currentProfile() answers differently after each switch below.
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        // The second half lets the round pass when the switch reports false but the wanted profile
        // is in force.
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        // A failed QVERIFY leaves only this helper, not the test function that called it. A caller
        // that must not go on after a failure has to ask QTest::currentTestFailed() itself.
        QVERIFY(QTest::qWaitFor(ready, 10000));
        // Layout and paint events still waiting after the rebuild are handled before the picture
        // is taken.
        QApplication::processEvents();
        QCOMPARE(j.window()->currentPage()->layoutDirection(), Qt::RightToLeft);
        // Saved first, so that a picture that fails the check can be looked at.
        QVERIFY(j.window()->grab().save(
            test::screenshotPath(name + u'_' + currentProfile().editionCode)));
        KV_VERIFY_LOOK(j.window());
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES(j.window(), name);
    }
    // Going back builds the pages once more, so page, tab and grid pointers taken before the call
    // must not be used after it. Each caller fetches its own again.
    switchLanguage(*j.window()->scope(), localeOf(before));
    QVERIFY(QTest::qWaitFor(ready, 10000));
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each one starts its own Journey, so neither
// builds on what the other left behind.
class TestProductListJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One long run in which later steps rest on earlier ones: the price typed into the first row
    // is the one the bulk change raises, and the view chosen last is the one looked for after the
    // restart. tab, table and list are taken anew whenever a page has been left or rebuilt.
    void managersDay()
    {
        test::Journey j;
        QString error;
        // Started without signing in, so that the pictures are on the server before the program
        // loads its products.
        QVERIFY2(j.begin(&error), qPrintable(error));
        // Every product has a picture on the server, the first product two.
        QImage picture(60, 40, QImage::Format_RGB32);
        // One plain picture serves every product; it is encoded once and sent under many names.
        picture.fill(QColor(0x44, 0x8A, 0xFF));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(picture.save(&buffer, "PNG"));
        QJsonObject galleries;
        // Product 7, for example, gets the gallery p7.png and more.png, and the picture's bytes
        // are stored as gallery/p7.png and avatar/product/p7.png. Of more.png only the name is
        // given, so later checks count two pictures but wait for the first alone to load.
        for (const QJsonValue &row : j.serverRows(u"products"_s)) {
            const QString id = QString::number(row[u"id"_s].toInteger());
            const QString file = u"p"_s + id + u".png"_s;
            galleries.insert(id, QJsonArray {file, u"more.png"_s});
            for (const QString &folder : {u"gallery/"_s, u"avatar/product/"_s})
                j.peer.control({{u"publicFile"_s,
                                 QJsonObject {{u"path"_s, folder + file},
                                              {u"base64"_s, QString::fromLatin1(png.toBase64())},
                                              {u"mimetype"_s, u"image/png"_s}}}});
        }
        // Sent once after the loop, with the galleries of all products in one object keyed by
        // product id.
        j.peer.control({{u"catalogue"_s, QJsonObject {{u"images"_s, galleries}}}});
        QVERIFY(j.signInThroughPage(u"manager"_s, u"manager-pass-26"_s));
        QVERIFY(j.waitForPreload());
        // The server's own count is the measure for the table, the label picker, the list and the
        // catalogue below. Two products are the least that will do, since rows 0 and 1 are both
        // edited or checked.
        const int products = int(j.serverRows(u"products"_s).size());
        QVERIFY(products >= 2);

        // The pane by its shortcut, then by its rail button.
        auto *home = j.pageAs<HomePage>();
        // The shortcut's digit follows the destination's place on the rail, so it is looked up
        // rather than fixed; -1 stays when the user has no products destination.
        int index = -1;
        for (int i = 0; i < home->state()->destinations().size(); ++i)
            if (home->state()->destinations()[i].key == u"products"_s)
                index = i;
        // Only the digits 1 to 9 are used, hence places 0 to 8: place 3 gives Ctrl+4.
        QVERIFY(index >= 0 && index < 9);
        // Window shortcuts answer only in the active window, so the key is sent once activation is
        // confirmed.
        j.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j.window()));
        QTest::keyClick(j.window(), Qt::Key(Qt::Key_1 + index), Qt::ControlModifier);
        QTRY_VERIFY(shownTab(j));
        // The pane is left first; otherwise the tab opened by the shortcut would still be visible
        // and the rail button would prove nothing.
        QVERIFY(j.click(u"destination_home"_s));
        QTRY_VERIFY(!shownTab(j));
        QVERIFY(j.click(u"destination_products"_s));
        QTRY_VERIFY(shownTab(j));
        ProductsTab *tab = shownTab(j);

        // No view saved: the table, with the server's products.
        QTRY_VERIFY_WITH_TIMEOUT(tableLoaded(tab), 20000);
        QCOMPARE(tab->table()->grid()->model()->passingCount(), products);
        // The sums of stock in sight beside the rail of either profile.
        grabUnderBothProfiles(j, u"journey_product_table"_s, [&j] {
            // Looked up at each poll, because the tab seen before a switch belongs to pages that
            // have been replaced.
            ProductsTab *shown = shownTab(j);
            return tableLoaded(shown) && shown->table()->isVisible();
        });
        QTRY_VERIFY(tableLoaded(shownTab(j)));
        tab = shownTab(j);
        ProductTableView *table = tab->table();
        QCOMPARE(table->grid()->model()->passingCount(), products);

        // Edit, a new price, and leaving the row store it on the server.
        QVERIFY(press(table->menu(), table->commandNames(), u"Edit"_s));
        // The command is a toggle: this press unlocks the cells, and the second press further down
        // locks them again.
        QVERIFY(table->grid()->isCellEditing());
        GridModel *model = table->grid()->model();
        // The product is remembered by its id, since the server is asked by id and not by row.
        const qint64 first = qint64(gridCellNumber(model->displayedRow(0).value(u"id"_s)));
        QVERIFY(table->grid()->editCell(0, u"price"_s));
        QWidget *editor = table->grid()->cellEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, u"777"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(table->grid()->view(), Qt::Key_Escape);
        // Making row 1 current is what leaves row 0. The save then runs by itself, so the server
        // is polled for up to ten seconds.
        table->grid()->view()->setCurrentIndex(model->index(1, table->grid()->columnOf(u"name"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(serverPrice(j, first), 777.0, 10000);

        // Tools → "Price" on two checked rows raises both on the server.
        const qint64 second = qint64(gridCellNumber(model->displayedRow(1).value(u"id"_s)));
        // Read from the server after the single edit, so before1 is 777, the price just stored.
        const double before1 = serverPrice(j, first), before2 = serverPrice(j, second);
        model->setChecked(0, true);
        model->setChecked(1, true);
        QVERIFY(press(table->menu(), table->commandNames(), u"Tools"_s));
        QTRY_VERIFY(ItemListSheet::current());
        auto *priceTool = ItemListSheet::current()->findChild<IconTextTile *>(u"toolPrice"_s);
        QVERIFY(priceTool);
        QTest::mouseClick(priceTool, Qt::LeftButton, {}, priceTool->rect().center());
        TwoNumberDialog *dialog = nullptr;
        // The dialog is found and assigned inside the condition, so each try looks for it again;
        // isVisible is asked only once there is one.
        QTRY_VERIFY((dialog = j.window()->findChild<TwoNumberDialog *>()) && dialog->isVisible());
        // Only the second number is set, to zero. The first keeps what the dialog opened with,
        // which the checks below expect to raise prices by a tenth: 777 becomes 854.7.
        test::Journey::retype(dialog->secondField(), u"0"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(serverPrice(j, first) != before1, 10000);
        // QCOMPARE allows doubles a small relative difference, so the product of a price and 1.1
        // need not agree to the last bit.
        QCOMPARE(serverPrice(j, first), before1 * 1.1);
        QCOMPARE(serverPrice(j, second), before2 * 1.1);

        // Edit again locks the rows.
        QVERIFY(press(table->menu(), table->commandNames(), u"Edit"_s));
        QVERIFY(!table->grid()->isCellEditing());

        // Add opens the form of a new product, a row's Edit the form of that row's product;
        // each has its way back, and Escape takes it.
        QVERIFY(press(table->menu(), table->commandNames(), u"Add"_s));
        ProductEditPageAlt *form = test::shownProductForm(j);
        QVERIFY(form);
        // An id of 0 marks a product that has not been stored yet.
        QCOMPARE(form->form()->product().id, 0);
        QVERIFY(form->titleBar()->isVisible());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        tab = openPane(j);
        QTRY_VERIFY_WITH_TIMEOUT(tableLoaded(tab), 20000);
        table = tab->table();
        // Read from the grid before the click, so the form is measured against the row as it was
        // shown.
        const qint64 rowProduct
            = qint64(gridCellNumber(table->grid()->model()->displayedRow(0).value(u"id"_s)));
        QVERIFY(clickRowAction(table->grid(), GridRowAction::Edit, 0));
        form = test::shownProductForm(j);
        QVERIFY(form);
        QCOMPARE(form->form()->product().id, rowProduct);
        QVERIFY(form->titleBar()->isVisible());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        tab = openPane(j);
        QTRY_VERIFY_WITH_TIMEOUT(tableLoaded(tab), 20000);
        table = tab->table();

        // "Barcode": the sheet with the loaded products; its PDF reads back.
        QVERIFY(press(table->menu(), table->commandNames(), u"Barcode"_s));
        QTRY_VERIFY(j.pageAs<BarcodeLabelsPage>());
        auto *sheet = j.pageAs<BarcodeLabelsPage>();
        QVERIFY(sheet->titleBar()->isVisible());
        QTRY_VERIFY(sheet->picker());
        QCOMPARE(sheet->picker()->model()->passingCount(), products);
        sheet->picker()->model()->setChecked(0, true);
        // One checked product makes one label, once the page has taken in the change.
        QTRY_COMPARE(sheet->state().labels.size(), 1);
        // The toasts of the saves have gone.
        QTRY_VERIFY_WITH_TIMEOUT(!ToastHost::of(j.window()) || ToastHost::of(j.window())->toasts().isEmpty(), 10000);
        QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_label_sheet"_s)));
        KV_VERIFY_LOOK(j.window());
        // The rebuilt sheet must bring back both the label and the check mark in the picker, so
        // the wait also tests that the selection outlives a change of profile.
        grabUnderBothProfiles(j, u"journey_label_sheet"_s, [&j] {
            BarcodeLabelsPage *shown = j.pageAs<BarcodeLabelsPage>();
            return shown && shown->picker() && shown->state().labels.size() == 1
                && shown->picker()->model()->isChecked(0);
        });
        // Stops here when the helper failed, as its QVERIFY ended only the helper and the page may
        // not be in the state the next steps need.
        if (QTest::currentTestFailed())
            return;
        // The sheet taken earlier went with the rebuilt pages, so the pointer is filled again
        // before its state is read.
        QTRY_VERIFY((sheet = j.pageAs<BarcodeLabelsPage>()) && sheet->picker());
        {
            const QByteArray pdf = buildBarcodeLabelPdf(sheet->state().labels, sheet->state().settings);
            QBuffer buffer;
            buffer.setData(pdf);
            buffer.open(QIODevice::ReadOnly);
            // Declared after the buffer it reads from, so it is destroyed first and never outlives
            // its data.
            QPdfDocument document;
            document.load(&buffer);
            QCOMPARE(document.pageCount(), 1);
            // A point is 1/72 inch, so the page is 17.5 by 2.5 inches; half a point is left for
            // rounding.
            QVERIFY(qAbs(document.pagePointSize(0).width() - 1260) < 0.5);
            QVERIFY(qAbs(document.pagePointSize(0).height() - 180) < 0.5);
            QCOMPARE(document.metaData(QPdfDocument::MetaDataField::Title).toString(), u"Barcode"_s);
            const QString barcode = sheet->state().labels.first().barcode;
            // Text read out of a PDF can have spaces or line breaks between characters, so all
            // white space is dropped before the barcode is searched for.
            QVERIFY(document.getAllText(0).text().remove(QRegularExpression(u"\\s"_s)).contains(barcode));
            // The label's bars, rendered and read, give the product's barcode back.
            const QImage page = document.render(0, (document.pagePointSize(0) * 4).toSize());
            // The rendered page can have a transparent ground. Painted onto white it gives the
            // reader dark bars on a light field; at four pixels a point the image is 5040 by 720.
            QImage flat(page.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            // The painter is a temporary that ends with this statement, so the image is complete
            // and free to be read on the next line.
            QPainter(&flat).drawImage(0, 0, page);
            // When nothing can be read the comparison fails showing "none" beside the expected
            // barcode.
            QCOMPARE(decodeCodeImage(flat).value_or(u"none"_s), barcode);
        }
        QVERIFY(j.click(u"printLabels"_s));
        QTRY_VERIFY(j.pageAs<PrintViewerPage>());
        QTRY_VERIFY(j.pageAs<PrintViewerPage>()->document()->pageCount() == 1);
        // The viewer lies over the label sheet and the sheet over the home page, so it takes two
        // Escapes, each checked before the next.
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<BarcodeLabelsPage>());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        tab = openPane(j);
        QVERIFY(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tableLoaded(tab), 20000);
        table = tab->table();

        // View: the list as cards, then tiles; the choice survives a restart.
        QVERIFY(press(table->menu(), table->commandNames(), u"View"_s));
        QTRY_VERIFY(tab->listPage() && tab->listPage()->isVisible());
        ProductListPage *list = tab->listPage();
        // The first step away from the table is ITEM; the three tile modes follow in the loop
        // further down.
        QCOMPARE(list->mode(), ListViewMode::ITEM);
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->recordCount() == products, 15000);

        // A search narrows the list.
        // By its code, typed in Latin letters.
        const QString wanted = list->model()->record(0).code;
        // An empty code would search for nothing and leave the list whole. Taken from a listed
        // record, the code is sure to have a match.
        QVERIFY(!wanted.isEmpty());
        QLineEdit *search = list->menu()->searchBar()->field();
        search->setFocus();
        QTest::keyClicks(search, wanted);
        QTest::keyClick(search, Qt::Key_Return);
        // Both bounds matter: at least the record the code came from must stay, and at least one
        // other must go.
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->recordCount() >= 1
                                     && list->model()->recordCount() < products,
                                 15000);
        // The search is emptied and the full count awaited, since the steps below take record 0 of
        // the whole list.
        test::Journey::retype(search, QString());
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->recordCount() == products, 15000);
        // The cards with the products' pictures.
        auto *cards = qobject_cast<ProductItemDelegate *>(list->list()->itemDelegate());
        QVERIFY(cards);
        // The picture arrives after the card is drawn and its pixmap is null until then, so the
        // screenshot waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            !cards->images()->pixmap(productListImageAddress(list->model()->record(0))).isNull(),
            10000);
        QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_product_cards"_s)));
        KV_VERIFY_LOOK(j.window());

        // A card opens the product's details, whose first picture tile shows its gallery
        // full screen; Escape comes back each time.
        const QRect card = list->list()->visualRect(list->model()->index(0));
        // visualRect answers in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, card.center());
        QTRY_VERIFY(j.pageAs<ProductDetailPage>());
        QVERIFY(j.pageAs<ProductDetailPage>()->titleBar()->isVisible());
        // Goes through the current page on every call, so it stays right when a profile switch
        // replaces the page; with no details page in front the list is empty.
        const auto tiles = [&j] {
            ProductDetailPage *detail = j.pageAs<ProductDetailPage>();
            return detail ? detail->findChildren<QToolButton *>(u"productImage"_s)
                          : QList<QToolButton *>();
        };
        const auto tilesLoaded = [&tiles] {
            // The count is checked first, which keeps first() from being called on an empty list.
            return tiles().size() == 2 && tiles().first()->property("loaded").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(tilesLoaded(), 10000);
        grabUnderBothProfiles(j, u"journey_product_detail_pictures"_s, tilesLoaded);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(tilesLoaded(), 10000);
        QTest::mouseClick(tiles().first(), Qt::LeftButton);
        GalleryViewerPage *viewer = nullptr;
        QTRY_VERIFY((viewer = j.pageAs<GalleryViewerPage>()));
        // Two pages for the two names in the product's gallery, opened at the tile that was
        // clicked.
        QCOMPARE(viewer->pageCount(), 2);
        QCOMPARE(viewer->currentPage(), 0);
        QVERIFY(viewer->titleBar()->isVisible());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<ProductDetailPage>());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        tab = openPane(j);
        // The list page being there again shows that the tab still stands in the list view after
        // the way through details and gallery.
        QTRY_VERIFY(tab->listPage());
        list = tab->listPage();

        // "Gallery": the catalogue of every product.
        QVERIFY(press(list->menu(), list->commandNames(), u"Gallery"_s));
        QTRY_VERIFY(j.pageAs<CatalogPage>());
        QCOMPARE(j.pageAs<CatalogPage>()->state().products.size(), products);
        QVERIFY(j.pageAs<CatalogPage>()->titleBar()->isVisible());
        const auto catalogShown = [&j] {
            CatalogPage *catalog = j.pageAs<CatalogPage>();
            // The pager's first view may not exist yet, so it is tested before its picture is
            // asked for.
            auto *first = catalog ? catalog->slider()->pager()->pageView(0) : nullptr;
            return first && first->hasPicture();
        };
        QTRY_VERIFY_WITH_TIMEOUT(catalogShown(), 10000);
        grabUnderBothProfiles(j, u"journey_product_catalog"_s, catalogShown);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(j.pageAs<CatalogPage>());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        tab = openPane(j);
        QTRY_VERIFY(tab->listPage());
        list = tab->listPage();

        // View goes on through the three tile sizes, each shot; the last survives a restart,
        // and View after it comes back to the table.
        for (ListViewMode next : {ListViewMode::TILE, ListViewMode::TILE2, ListViewMode::TILE1}) {
            QVERIFY(press(tab->listPage()->menu(), tab->listPage()->commandNames(), u"View"_s));
            // The list page is asked from the tab anew at each step, so nothing depends on the
            // same page object serving all modes.
            QTRY_VERIFY(tab->listPage() && tab->listPage()->mode() == next
                        && tab->listPage()->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(tab->listPage()->model()->recordCount() == products, 15000);
            QCoreApplication::sendPostedEvents();
            QVERIFY(j.window()->grab().save(
                test::screenshotPath(u"journey_product_"_s + enumName(next).toLower())));
            KV_VERIFY_LOOK(j.window());
        }
        QVERIFY2(j.restart(&error), qPrintable(error));
        QVERIFY(j.signInThroughPage({}, u"manager-pass-26"_s));
        QVERIFY(j.click(u"destination_products"_s));
        QTRY_VERIFY(shownTab(j));
        // Taken anew, as the tab from before the restart is no longer the one on screen.
        tab = shownTab(j);
        QCOMPARE(tab->mode(), ListViewMode::TILE1);
        QTRY_VERIFY(tab->listPage());
        QVERIFY(press(tab->listPage()->menu(), tab->listPage()->commandNames(), u"View"_s));
        // One press from TILE1 closes the round: TABLE, ITEM, TILE, TILE2, TILE1 and TABLE again.
        QTRY_VERIFY(tab->table() && tab->mode() == ListViewMode::TABLE);
    }

    // The seller: no Edit, Tools or purchase prices; a card's details all the same.
    void sellersTable()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_products"_s));
        QTRY_VERIFY(shownTab(j));
        ProductsTab *tab = shownTab(j);
        QTRY_VERIFY_WITH_TIMEOUT(tableLoaded(tab), 20000);
        ProductTableView *table = tab->table();
        QVERIFY(!table->commandNames().contains(u"Edit"_s));
        QVERIFY(!table->commandNames().contains(u"Tools"_s));
        // columnOf gives -1 for a column the grid does not have, so the two prices are absent from
        // the seller's table and not just narrow or out of sight.
        QCOMPARE(table->grid()->columnOf(u"lastPurchasePrice"_s), -1);
        QCOMPARE(table->grid()->columnOf(u"curPrice"_s), -1);
        QVERIFY(press(table->menu(), table->commandNames(), u"View"_s));
        // On failure the message tells the mode the tab was in and whether the home page and the
        // tab were showing.
        QTRY_VERIFY2(tab->listPage() && tab->listPage()->isVisible(),
                     qPrintable(u"mode %1 home %2 tab shown %3"_s.arg(int(tab->mode())).arg(bool(j.pageAs<HomePage>())).arg(tab->isVisible())));
        ProductListPage *list = tab->listPage();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->recordCount() > 0, 15000);
        QVERIFY(!list->commandNames().contains(u"saleInApp"_s));
        // Null here means that the list has no statistics part at all for the seller.
        QVERIFY(!list->statistics());
        const QRect card = list->list()->visualRect(list->model()->index(0));
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, card.center());
        QTRY_VERIFY(j.pageAs<ProductDetailPage>());
        // No such label exists on the page; a hidden one would still be found and fail the check.
        QVERIFY(!j.page()->findChild<QLabel *>(u"purchasePrice"_s));
        QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_product_detail"_s)));
        KV_VERIFY_LOOK(j.window());

        // "ADD TO CART" on the wide window: the product is on the open invoice at once, and the
        // sheet's editor raises its line; "Order" shows the invoice.
        const qint64 productId = j.pageAs<ProductDetailPage>()->state().productId;
        // Adds up every line with this product, so the result is right even when the invoice holds
        // it on more than one line.
        const auto onInvoice = [&j, productId] {
            double n = 0;
            for (const OrderItem &line : test::desk(j).order().items)
                if (line.product.id == productId)
                    n += line.productQuantity.quantity;
            return n;
        };
        // The counts below are relative to this one, so the open invoice need not start without
        // the product: from 0 it goes to 1 with the button and to 2 with the plus.
        const double before = onInvoice();
        auto *cart = j.page()->findChild<IconTextTile *>(u"addToCart"_s);
        QVERIFY(cart);
        QTest::mouseClick(cart, Qt::LeftButton, {}, cart->rect().center());
        QDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = j.page()->findChild<QDialog *>(u"productOrderSheet"_s)));
        // The product is on the invoice while the sheet is still open, before anything in the
        // sheet has been pressed.
        QTRY_COMPARE(onInvoice(), before + 1);
        auto *editor = sheet->findChild<ProductOrderQuantity *>();
        QVERIFY(editor && !editor->rows().isEmpty());
        // The editor starts from the quantity on the invoice, not from an entry of its own.
        QTRY_COMPARE(editor->rows().first()->quantity()->value(), before + 1);
        QVERIFY(sheet->grab().save(test::screenshotPath(u"journey_product_order_sheet"_s)));
        QTest::mouseClick(editor->rows().first()->plusButton(), Qt::LeftButton);
        // The plus button changes the invoice directly; no confirmation comes between.
        QTRY_COMPARE(onInvoice(), before + 2);
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"orderSheetOrder"_s), Qt::LeftButton);
        // The sheet must be gone before Escape is sent, so that the key reaches the details page.
        QTRY_VERIFY(!j.page()->findChild<QDialog *>(u"productOrderSheet"_s));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        // Back on the home page the desk with the invoice is in front, although the way to the
        // details began in the products pane.
        QTRY_VERIFY(test::shownDesk(j));
    }
};

// Makes the program's main with a QApplication, which the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and its generated code needs
// the full definition.
QTEST_MAIN(TestProductListJourneys)
#include "test_product_list_journeys.moc"
