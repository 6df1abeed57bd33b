// The product journeys: the sample manager opens the product form from the products pane (its
// Add, then a row's Edit), makes a
// product by keys, changes one price of a stored product with three units and finds the
// server holding everything else as before, switches between the quick form and the tabs, and
// saves with the server gone; opens the category list, makes a category and finds its editor's
// Delete asking first. The sample seller gets the product's details on the same route.

#include "../support/sample_products.h"
#include "core/language_profile.h"
#include "features/pending_page.h"
#include "features/products/category_picker.h"
#include "features/command_menu.h"
#include "features/products/product_form.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "features/routes.h"
#include "core/app_settings.h"
#include "desk_steps.h"
#include "journey.h"
#include "localdb/stores/product_catalog.h"
#include "product_steps.h"
#include "widgets/amount_field.h"
#include "widgets/amount_line_edit.h"
#include "widgets/category_editor.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/error_message_dialog.h"

#include <QAbstractButton>
#include <QListView>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString fa(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

QString savedBy(ProductEditPageAlt *page, QWidget *saveKeyTarget)
{
    const QString before = page->lastMessage();
    // By the keyboard: the button has the focus, Space presses it.
    saveKeyTarget->setFocus();
    QTest::keyClick(saveKeyTarget, Qt::Key_Space);
    (void)QTest::qWaitFor([&] { return !page->isBusy() && page->lastMessage() != before; }, 15000);
    return page->lastMessage();
}

// The products pane's table, selected by its rail button, its rows loaded.
ProductTableView *paneTable(test::Journey &j)
{
    const auto shown = [&j]() -> ProductTableView * {
        for (ProductsTab *tab : j.page()->findChildren<ProductsTab *>())
            if (tab->isVisible() && tab->table() && !tab->table()->screen()->isLoading()
                && tab->table()->grid()->model()->passingCount() > 0)
                return tab->table();
        return nullptr;
    };
    if (!shown())
        j.click(u"destination_products"_s);
    (void)QTest::qWaitFor([&] { return shown() != nullptr; }, 20000);
    return shown();
}

// Presses a command of the table's bar by its English name.
bool press(ProductTableView *table, const QString &name)
{
    const qsizetype at = table->commandNames().indexOf(name);
    if (at < 0 || at >= table->menu()->commands()->buttons().size())
        return false;
    QToolButton *b = table->menu()->commands()->buttons().at(at);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

// The table's row of a product, asking the rows again once when it is not there yet.
int rowOf(ProductTableView *table, qint64 id)
{
    const auto find = [table, id] {
        const GridModel *model = table->grid()->model();
        for (int r = 0; r < model->displayedCount(); ++r)
            if (qint64(gridCellNumber(model->displayedRow(r).value(u"id"_s))) == id)
                return r;
        return -1;
    };
    if (find() < 0 && press(table, u"Refresh"_s))
        (void)QTest::qWaitFor([&] { return !table->screen()->isLoading() && find() >= 0; },
                              20000);
    return find();
}

void closeErrorDialogs()
{
    // A dialog the failed save asked for.
    QCoreApplication::sendPostedEvents();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<ErrorMessageDialog *>(w); d && d->isVisible())
            d->reject();
    }
}

} // namespace

class TestProductJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managerEditsProducts()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        test::putSampleProduct(j.peer);

        // From the products pane's Add: a new product, in the quick form (on by default), by
        // keys.
        ProductTableView *table = paneTable(j);
        QVERIFY(table);
        QVERIFY(press(table, u"Add"_s));
        ProductEditPageAlt *page = test::shownProductForm(j);
        QVERIFY(page);
        QCOMPARE(page->form()->formLayout(), ProductFormLayout::Quick);
        QCOMPARE(page->title(), newProductTitle().str());
        auto *name = page->form()->fieldAs<QLineEdit>(u"name"_s);
        name->setFocus();
        typeText(name, u"چای دارچین"_s);
        auto *price = page->form()->fieldAs<AmountField>(u"SalePrice"_s);
        price->entry()->setFocus();
        QTest::keyClicks(price->entry(), u"4500"_s);
        QTest::keyClick(price->entry(), Qt::Key_Tab);
        const QString said = savedBy(page, page->form()->saveButton());
        QVERIFY2(said.startsWith(idText().str()), qPrintable(said));
        const qint64 id = toLatinNumberText(said.mid(idText().str().size())).toLongLong();
        const QJsonObject made = test::serverProduct(j.peer, id);
        QCOMPARE(made.value(u"name"_s).toString(), u"چای دارچین"_s);
        QCOMPARE(made.value(u"units"_s).toArray().at(0).toObject().value(u"salePrice"_s).toDouble(), 4500.0);
        QTRY_VERIFY(page->form() && page->form()->product().id == 0);

        // The title bar's toggle: the tabs, kept for the next form.
        page->layoutToggle()->click();
        QTRY_VERIFY(page->form() && page->form()->formLayout() == ProductFormLayout::Wide);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // A stored product with three units, a ratio of 12.5 and a price in dollars: one price
        // changed (the carton's, in the units grid), everything else kept on the server.
        // Opened by its row's Edit in the pane.
        const QJsonObject before = test::serverProduct(j.peer, test::sampleProductId);
        table = paneTable(j);
        QVERIFY(table);
        const int row = rowOf(table, test::sampleProductId);
        QVERIFY(row >= 0);
        QVERIFY(table->grid()->triggerRowAction(GridRowAction::Edit, row));
        page = test::shownProductForm(j);
        QVERIFY(page);
        QCOMPARE(page->form()->formLayout(), ProductFormLayout::Wide);
        QCOMPARE(page->title(), u"قهوه ترک"_s);
        DataGrid *grid = page->form()->unitsGrid();
        QVERIFY(grid);
        QCOMPARE(grid->model()->displayedCount(), 3);
        QVERIFY(grid->editCell(2, u"salePrice"_s));
        auto *cell = qobject_cast<QLineEdit *>(grid->cellEditor());
        QVERIFY(cell);
        cell->selectAll();
        QTest::keyClicks(cell, u"99000"_s);
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(savedBy(page, page->form()->saveButton()), idText().str() + fa(test::sampleProductId));
        const QJsonObject after = test::serverProduct(j.peer, test::sampleProductId);
        QCOMPARE(after.value(u"units"_s).toArray().at(2).toObject().value(u"salePrice"_s).toDouble(), 99000.0);
        QJsonObject expected = before;
        QJsonArray units = expected.value(u"units"_s).toArray();
        QJsonObject carton = units.at(2).toObject();
        carton.insert(u"salePrice"_s, 99000);
        units.replace(2, carton);
        expected.insert(u"units"_s, units);
        const QStringList changed
            = test::changedValues(test::withoutStamp(expected), test::withoutStamp(after));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u", "_s)));

        // The server gone in Both mode: the save fails in the profile's language, the typed
        // code stays; once the program has seen the server gone it says to check the
        // connection.
        auto *code = page->form()->fieldAs<QLineEdit>(u"code"_s);
        code->setFocus();
        code->selectAll();
        QTest::keyClicks(code, u"C401"_s);
        j.peer.stop();
        const QString first = savedBy(page, page->form()->saveButton());
        QVERIFY2(!first.startsWith(idText().str()), qPrintable(first));
        closeErrorDialogs();
        QCOMPARE(code->text(), u"C401"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 15000);
        QCOMPARE(savedBy(page, page->form()->saveButton()), u"ارتباط اینترنت را چک کنید!"_s);
        QVERIFY(qobject_cast<ErrorMessageDialog *>(QApplication::activeModalWidget()));
        closeErrorDialogs();
        QCOMPARE(code->text(), u"C401"_s);
        QVERIFY(j.bringServerBack());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
    }

    void managerKeepsCategories()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        pushRoute(*j.window()->router(), routes::CategoryList);
        CategoryListPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<CategoryListPage>()));
        QListView *tiles = page->list()->list();
        QTRY_VERIFY_WITH_TIMEOUT(tiles->model()->rowCount() >= 2, 15000);

        // New asks for a name; the server holds the category.
        QTest::mouseClick(page->list()->newButton(), Qt::LeftButton);
        CategoryEditor *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<CategoryEditor *>(QApplication::activeModalWidget())));
        typeText(editor->nameField(), u"دمنوش گیاهی"_s);
        QTest::keyClick(editor->nameField(), Qt::Key_Return);
        const auto held = [&j] {
            for (const QJsonValue &row : j.serverRows(u"productSubs"_s)) {
                if (row.toObject().value(u"name"_s).toString() == u"دمنوش گیاهی"_s)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(held(), 15000);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // A tile's Edit (F2 on the current tile) opens the editor; its Delete asks first.
        tiles->setFocus();
        tiles->setCurrentIndex(tiles->model()->index(0, 0));
        QTest::keyClick(tiles, Qt::Key_F2);
        QTRY_VERIFY((editor = qobject_cast<CategoryEditor *>(QApplication::activeModalWidget())));
        QVERIFY(editor->deleteButton());
        QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
        ChoiceDialog *ask = nullptr;
        QTRY_VERIFY((ask = qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget())));
        QTest::keyClick(ask, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activeModalWidget() == editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
    }

    // Without the right to edit products the route shows the product's details.
    void sellerGetsTheDetails()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
        Product stored;
        stored.id = test::sampleProductId;
        pushRoute(*j.window()->router(), routes::productForm, stored);
        QTRY_VERIFY(j.page() && !j.pageAs<HomePage>());
        QVERIFY(!j.pageAs<ProductEditPageAlt>());
        const QString screen = j.page()->property("kvScreen").toString();
        QVERIFY2(screen == u"ProductDetailPage"_s || j.page()->metaObject()->className()
                     == QByteArray("kv::ProductDetailPage"),
                 qPrintable(screen));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
    }

    // A sale at the desk takes its goods off the product's stock on the server, as the stock
    // ledger does; the products pane that reads the server in the Online work mode, and the
    // device's catalogue in the Both mode, show the stock after it.
    void aSaleLowersTheStockThePaneReads()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QCOMPARE(settingValues().workMode, int(WorkMode::Both));
        constexpr qint64 tea = 1; // barcode 00123
        const auto onServer = [&j](const QString &field) {
            for (const QJsonValue &v : test::serverRows(j.peer, u"products"_s))
                if (v.toObject().value(u"id"_s).toInteger() == tea)
                    return v.toObject().value(field).toDouble();
            return -1.0;
        };
        const double before = onServer(u"value"_s);
        // The program shows what is free to sell: the stock less what is reserved.
        const double reserved = onServer(u"reservedValue"_s);
        QVERIFY(before - reserved >= 1);

        InvoiceFormPage *desk = test::openSaleFor(j, u"Cab"_s);
        QVERIFY(desk);
        QTRY_VERIFY_WITH_TIMEOUT(ProductCatalog().findByBarcode(u"00123"_s).data(), 20000);
        QVERIFY(test::scanAndSave(j, desk, u"00123"_s));
        QVERIFY(!isLocalId(test::desk(j).order().id));
        QCOMPARE(onServer(u"value"_s), before - 1);
        // The stock ledger's last line for it ends at the same stock.
        double remain = -1;
        for (const QJsonValue &v : test::serverRows(j.peer, u"cardex"_s))
            if (v.toObject().value(u"productRef"_s).toInteger() == tea)
                remain = v.toObject().value(u"valueR"_s).toDouble();
        QCOMPARE(remain, before - 1);
        const auto inCatalogue = [] {
            const std::optional<Product> p = ProductCatalog().findInCachedList(tea);
            return p ? p->value : -1.0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(inCatalogue(), before - reserved - 1, 20000);

        settingValues().workMode = int(WorkMode::Online);
        auto backToBoth = qScopeGuard([] { settingValues().workMode = int(WorkMode::Both); });
        QTest::keyClick(j.window(), Qt::Key_Escape);
        ProductTableView *table = paneTable(j);
        QVERIFY(table);
        QVERIFY(press(table, u"Refresh"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!table->screen()->isLoading(), 20000);
        const int row = rowOf(table, tea);
        QVERIFY(row >= 0);
        QCOMPARE(gridCellNumber(table->grid()->model()->displayedRow(row).value(u"value"_s)),
                 before - reserved - 1);
    }
};

QTEST_MAIN(TestProductJourneys)
#include "test_product_journeys.moc"
