// The product forms under the real widgets against the development server: a stored product
// with three units opened and saved untouched in every layout comes back as it was; bad input
// stops the save with its message, sends nothing and keeps what was typed; the switches keep
// the showFlag bits they do not edit; the 700/701 layouts; the "ID" after a save and the fresh
// form after a create; the refusal without the server; the scanner and the category picker.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/code_images.h"
#include "../../support/feature_fixture.h"
#include "../../support/sample_products.h"
#include "features/products/category_picker.h"
#include "features/products/product_compact_form.h"
#include "features/products/product_form.h"
#include "features/products/product_providers.h"
#include "features/shared_providers.h"
#include "models/market.h"
#include "widgets/amount_field.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/code_scanner_page.h"
#include "widgets/data_grid.h"
#include "widgets/error_message_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// One form page in a window of the width, the quick-form preference as given.
struct FormRun
{
    explicit FormRun(int width, bool quick)
        : fixture({}, width)
    {
        fixture.settings.writeBool(u"productminiform"_s, quick);
    }
    ProductEditPageAlt *open(std::optional<qint64> id)
    {
        page = fixture.show(new ProductEditPageAlt(fixture.context(), id));
        return QTest::qWaitFor([this] { return page->form() != nullptr; }, 10000) ? page : nullptr;
    }
    ProductForm *form() const { return page->form(); }
    Product edited() const { return fixture.scope->notifier(productEditProvider)->state(); }
    // Save, then the page's next message.
    QString save()
    {
        const QString before = page->lastMessage();
        page->form()->saveButton()->click();
        (void)QTest::qWaitFor([this, before] { return !page->isBusy() && page->lastMessage() != before; },
                        10000);
        return page->lastMessage();
    }

    test::FeatureFixture fixture;
    ProductEditPageAlt *page = nullptr;
};

QString fa(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

// Closes the dialogs a failure opened.
void closeDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
    }
    test::letTurnsPass(); // lets the closed dialogs go
}

// Key by key, in any script.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

} // namespace

class TestProductForm : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    int updates() const
    {
        return m_server.peer.stats().value(u"requests"_s).toObject().value(u"ProductUpdate"_s).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        Profile manager = guestProfile();
        manager.appRole = AppRoles::MANAGER;
        setCurrentUser(manager);
    }
    void init()
    {
        m_server.freshDatabase();
        test::putSampleProduct(m_server.peer);
        // Until the currencies load at sign-in, the table is the test's.
        setCurrencyTable({Currency {.id = 1, .name = u"تومان"_s}, Currency {.id = 2, .name = u"dollar"_s}});
    }
    void cleanup() { closeDialogs(); }

    // Opened and saved untouched, the product reaches the repository as it was loaded, and
    // the server holds it unchanged.
    void untouchedRoundTrip_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<ProductFormLayout>("layout");
        QTest::newRow("quick (mini) form") << 1280 << true << ProductFormLayout::Quick;
        QTest::newRow("quick form, narrow window") << 600 << true << ProductFormLayout::Quick;
        QTest::newRow("tabs, narrow") << 700 << false << ProductFormLayout::Narrow;
        QTest::newRow("tabs, wide") << 1280 << false << ProductFormLayout::Wide;
    }
    void untouchedRoundTrip()
    {
        QFETCH(int, width);
        QFETCH(bool, quick);
        QFETCH(ProductFormLayout, layout);
        const QJsonObject stored = test::serverProduct(m_server.peer, test::sampleProductId);
        FormRun run(width, quick);
        QVERIFY(run.open(test::sampleProductId));
        QCOMPARE(run.form()->formLayout(), layout);
        const Product loaded = run.edited();
        QCOMPARE(loaded.units.size(), 3);
        QCOMPARE(loaded.units.at(1).ratio, 12.5);
        const ProductForSave sent = run.form()->productToSave();
        QVERIFY2(sent.ok(), qPrintable(sent.stop));
        QCOMPARE(QString::fromUtf8(writeProductJson(sent.product).toJson()),
                 QString::fromUtf8(writeProductJson(loaded).toJson()));
        QCOMPARE(sent.product.sellCurrencyRef, 2);
        QCOMPARE(sent.product.lastPurchasePrice, 812.75);
        QCOMPARE(sent.product.firstValue, 2.5);
        QCOMPARE(run.save(), idText().str() + fa(test::sampleProductId));
        const QStringList changed = test::changedValues(
            test::withoutStamp(stored),
            test::withoutStamp(test::serverProduct(m_server.peer, test::sampleProductId)));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u", "_s)));
    }

    // The compact form, built whatever the build's switch, keeps what it does not show.
    void compactFormRoundTrip()
    {
        test::FeatureFixture fixture({}, 1280);
        auto *page = fixture.show(new ProductEditPage(fixture.context(), test::sampleProductId));
        QTRY_VERIFY_WITH_TIMEOUT(page->form(), 10000);
        QVERIFY(page->form()->galleryPane());
        const Product loaded = fixture.scope->notifier(productEditProvider)->state();
        QCOMPARE(QString::fromUtf8(writeProductJson(page->form()->productToSave()).toJson()),
                 QString::fromUtf8(writeProductJson(loaded).toJson()));
        // Active off sets both flags of the edited product at once.
        page->form()->activeSwitch()->click();
        QVERIFY(!fixture.scope->notifier(productEditProvider)->state().active);
        QVERIFY(!fixture.scope->notifier(productEditProvider)->state().saleInApp);
        page->form()->activeSwitch()->click();
        retype(page->form()->nameField(), u"قهوه ترک ویژه"_s);
        page->form()->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->lastMessage(), idText().str() + fa(test::sampleProductId),
                                  10000);
        QJsonObject expected = test::sampleProductJson();
        expected.insert(u"name"_s, u"قهوه ترک ویژه"_s);
        const QJsonObject held = test::serverProduct(m_server.peer, test::sampleProductId);
        const QStringList changed = test::changedValues(test::withoutStamp(expected),
                                                        test::withoutStamp(held));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u", "_s)));
    }

    // What stops a save: its message in the profile's language, nothing sent, every typed
    // value still on screen (numbers in the profile's digits). "field=text" pairs are typed in order.
    void badInputStops_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name, quick") << 1280 << true << QStringList {u"name="_s} << u"Name Required"_s;
        QTest::newRow("empty name, tabs")
            << 700 << false << QStringList {u"code=Z9"_s, u"name="_s} << u"Name Required"_s;
        QTest::newRow("ratio 0.5")
            << 700 << false << QStringList {u"unit2name=Box"_s, u"unit2ratio=0.5"_s}
            << u"ضریب واحد Box"_s;
        QTest::newRow("ratio not one number")
            << 700 << false << QStringList {u"unit2name=Box"_s, u"unit2ratio=1.5.2"_s}
            << u"ضریب واحد Box"_s;
        QTest::newRow("second unit named as the first")
            << 700 << false << QStringList {u"unit2name=عدد"_s} << u"نام واحد بزرگتر"_s;
        QTest::newRow("grid: two units of one name")
            << 1280 << false << QStringList {u"grid:2:name=بسته"_s} << u"نام واحد : بسته"_s;
        QTest::newRow("grid: ratio 0.5")
            << 1280 << false << QStringList {u"grid:1:ratio=0.5"_s} << u"ضریب واحد : بسته"_s;
    }
    void badInputStops()
    {
        QFETCH(int, width);
        QFETCH(bool, quick);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        const QJsonObject stored = test::serverProduct(m_server.peer, test::sampleProductId);
        FormRun run(width, quick);
        QVERIFY(run.open(test::sampleProductId));
        QHash<QString, QString> shown;
        for (const QString &pair : typed) {
            const QString field = pair.section(u'=', 0, 0);
            const QString text = pair.section(u'=', 1);
            if (field.startsWith(u"grid:"_s)) {
                DataGrid *grid = run.form()->unitsGrid();
                QVERIFY(grid);
                const int row = field.section(u':', 1, 1).toInt();
                QVERIFY(grid->editCell(row, field.section(u':', 2)));
                auto *editor = qobject_cast<QLineEdit *>(grid->cellEditor());
                QVERIFY(editor);
                editor->selectAll();
                typeText(editor, text);
                // A number cell shows what was typed in the profile's digits.
                if (field.endsWith(u"ratio"_s))
                    QCOMPARE(editor->text(), toLocalDigits(currentProfile(), text));
                QTest::keyClick(editor, Qt::Key_Return);
                continue;
            }
            if (run.form()->tabBar()) {
                // The unit fields stand in the stock tab.
                run.form()->selectTab(field.startsWith(u"unit"_s) ? 1 : 0);
            }
            auto *edit = run.form()->fieldAs<QLineEdit>(field);
            QVERIFY2(edit, qPrintable(field));
            retype(edit, text);
            // A ratio typed in Latin digits shows in the profile's; a name as typed.
            shown.insert(field, field.endsWith(u"ratio"_s) ? toLocalDigits(currentProfile(), text) : text);
        }
        const int updatesBefore = updates();
        QCOMPARE(run.save(), message);
        QCOMPARE(updates(), updatesBefore);
        QCOMPARE(test::serverProduct(m_server.peer, test::sampleProductId), stored);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(run.form()->fieldAs<QLineEdit>(it.key())->text(), it.value());
        if (message == u"Name Required"_s)
            QVERIFY(run.form()->nameError()->isVisibleTo(run.form()));
    }

    // The two switches set and clear their own bits; the others (8 here) stay.
    void showFlagSwitches_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QList<qint64>>("after"); // visitor off, price off, visitor on, price on
        QTest::newRow("from 0") << qint64(0) << QList<qint64> {2, 6, 4, 0};
        QTest::newRow("bit 8 kept") << qint64(8) << QList<qint64> {10, 14, 12, 8};
    }
    void showFlagSwitches()
    {
        QFETCH(qint64, start);
        QFETCH(QList<qint64>, after);
        QJsonObject row = test::sampleProductJson();
        row.insert(u"showFlag"_s, start);
        m_server.peer.control({{u"catalogue"_s, QJsonObject {{u"put"_s, QJsonArray {row}}}}});
        FormRun run(1280, false);
        QVERIFY(run.open(test::sampleProductId));
        auto *visitor = run.form()->fieldAs<QCheckBox>(u"showVisitor"_s);
        auto *price = run.form()->fieldAs<QCheckBox>(u"showPrice"_s);
        QVERIFY(visitor && price);
        QVERIFY(visitor->isChecked() && price->isChecked());
        QList<qint64> seen;
        for (QCheckBox *box : {visitor, price, visitor, price}) {
            box->click();
            seen << run.edited().showFlag;
        }
        QCOMPARE(seen, after);
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<ProductFormLayout>("layout");
        QTest::newRow("700") << 700 << ProductFormLayout::Narrow;
        QTest::newRow("701") << 701 << ProductFormLayout::Wide;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(ProductFormLayout, layout);
        FormRun run(width, false);
        QVERIFY(run.open(std::nullopt));
        QCOMPARE(run.form()->formLayout(), layout);
        QCOMPARE(bool(run.form()->tabBar()), layout == ProductFormLayout::Narrow);
        QCOMPARE(bool(run.form()->unitsGrid()), layout == ProductFormLayout::Wide);
        // A new product: its title, two units, the first named "Quantity".
        QCOMPARE(run.page->title(), newProductTitle().str());
        QCOMPARE(run.edited().units.size(), 2);
        QCOMPARE(run.edited().units.at(0).name, u"عدد"_s);
    }

    // The title bar's toggle switches quick and tabs and keeps the choice for the next form.
    void quickToggleIsKept()
    {
        FormRun run(1280, true);
        QVERIFY(run.open(test::sampleProductId));
        QCOMPARE(run.form()->formLayout(), ProductFormLayout::Quick);
        run.page->layoutToggle()->click();
        QTRY_VERIFY(run.form() && run.form()->formLayout() == ProductFormLayout::Wide);
        QCOMPARE(run.fixture.settings.readBool(u"productminiform"_s, true), false);
        auto *next = run.fixture.show(new ProductEditPageAlt(run.fixture.context(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(next->form(), 10000);
        QCOMPARE(next->form()->formLayout(), ProductFormLayout::Wide);
    }

    // A new product by keys: saved, "ID" and its id, then a fresh form; an update keeps the
    // product on screen; a delete asks, then says "Delete" and the id and leaves.
    void createUpdateDelete()
    {
        FormRun run(1280, true);
        QVERIFY(run.open(std::nullopt));
        auto *name = run.form()->fieldAs<QLineEdit>(u"name"_s);
        name->setFocus();
        typeText(name, u"چای دارچین"_s);
        auto *price = run.form()->fieldAs<AmountField>(u"SalePrice"_s);
        price->entry()->setFocus();
        QTest::keyClicks(price->entry(), u"4500"_s);
        QTest::keyClick(price->entry(), Qt::Key_Return);
        const QString said = run.save();
        QVERIFY2(said.startsWith(idText().str()), qPrintable(said));
        const qint64 id = toLatinNumberText(said.mid(idText().str().size())).toLongLong();
        const QJsonObject held = test::serverProduct(m_server.peer, id);
        QCOMPARE(held.value(u"name"_s).toString(), u"چای دارچین"_s);
        QCOMPARE(held.value(u"units"_s).toArray().at(0).toObject().value(u"salePrice"_s).toDouble(), 4500.0);
        // Ready for the next one.
        QTRY_VERIFY(run.form() && run.form()->product().id == 0);
        QVERIFY(run.form()->fieldAs<QLineEdit>(u"name"_s)->text().isEmpty());

        auto *page = run.fixture.show(new ProductEditPageAlt(run.fixture.context(), id));
        QTRY_VERIFY_WITH_TIMEOUT(page->form() && page->form()->product().id == id, 10000);
        QCOMPARE(page->title(), u"چای دارچین"_s);
        QPointer<ProductEditPageAlt> alive(page);
        page->deleteProduct();
        ChoiceDialog *ask = nullptr;
        QTRY_VERIFY((ask = qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget())));
        ask->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(test::serverProduct(m_server.peer, id).isEmpty(), 10000);
        QTRY_COMPARE(page->lastMessage(), deleteText().str() + fa(id));
    }

    // Without the server in Both mode the save is refused in the profile's language and the
    // typed values stay.
    void refusedWithoutServer()
    {
        FormRun run(1280, true);
        QVERIFY(run.open(test::sampleProductId));
        auto *code = run.form()->fieldAs<QLineEdit>(u"code"_s);
        retype(code, u"C401"_s);
        m_server.setRoad(WorkMode::Both, false);
        QCOMPARE(run.save(), test::RepositoryFixture::refusalFa());
        QTRY_VERIFY(qobject_cast<ErrorMessageDialog *>(QApplication::activeModalWidget()));
        QCOMPARE(code->text(), u"C401"_s);
        QCOMPARE(test::serverProduct(m_server.peer, test::sampleProductId).value(u"code"_s).toString(),
                 u"C400"_s);
        m_server.setRoad(WorkMode::Both, true);
    }

    // The scanner's code replaces the barcode or follows it after ";"; a closed scanner
    // leaves the field as it was.
    void scanIntoBarcode_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("barcode");
        QTest::newRow("replace") << false << false << u"4006381333931"_s;
        QTest::newRow("append") << true << false << u"6260040;4006381333931"_s;
        QTest::newRow("closed") << false << true << u"6260040"_s;
    }
    void scanIntoBarcode()
    {
        QFETCH(bool, append);
        QFETCH(bool, close);
        QFETCH(QString, barcode);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"code.png"_s);
        QVERIFY(test::ean13Image("4006381333931").save(file));
        FormRun run(1280, false);
        QVERIFY(run.open(test::sampleProductId));
        run.form()->findChild<QToolButton *>(append ? u"appendScan"_s : u"replaceScan"_s)->click();
        QrScanPage *scanner = nullptr;
        QTRY_VERIFY((scanner = QApplication::activeModalWidget()
                         ? QApplication::activeModalWidget()->findChild<QrScanPage *>()
                         : nullptr));
        if (close)
            scanner->closeButton()->click();
        else
            QVERIFY(scanner->scanImageFile(file));
        QTRY_COMPARE(run.form()->fieldAs<QLineEdit>(u"barcode"_s)->text(), barcode);
    }

    // The group chosen shows its categories; the category chosen fills "categoryname" and
    // is saved as the product's.
    void categoryPicker()
    {
        FormRun run(1280, true);
        QVERIFY(run.open(test::sampleProductId));
        run.form()->findChild<QToolButton *>(u"pickCategory"_s)->click();
        ProductCategoryPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<ProductCategoryPickerDialog *>(
                         QApplication::activeModalWidget())));
        QCOMPARE(picker->layoutDirection(), Qt::RightToLeft);
        QListView *groups = picker->groups()->list();
        QTRY_VERIFY_WITH_TIMEOUT(groups->model()->rowCount() >= 2, 10000);
        const auto rowOf = [](QListView *list, qint64 id) {
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                if (list->model()->index(r, 0).data(SelectorTileModel::IdRole).toLongLong() == id)
                    return r;
            }
            return -1;
        };
        QListView *categories = picker->categories()->list();
        // A group without categories, then one with two: the list follows the group chosen.
        picker->chooseGroup(rowOf(groups, 2));
        QTRY_COMPARE(categories->model()->rowCount(), 0);
        picker->chooseGroup(rowOf(groups, 1));
        QTRY_COMPARE(categories->model()->rowCount(), 2);
        QCOMPARE(run.fixture.scope->notifier(productFilterProvider)->value.groupId, 1);
        QTest::mouseClick(categories->viewport(), Qt::LeftButton, {},
                          categories->visualRect(categories->model()->index(rowOf(categories, 21), 0))
                              .center());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(run.form()->fieldAs<QLineEdit>(u"categoryname"_s)->text(), u"نوشیدنی سرد"_s);
        run.save();
        QCOMPARE(test::serverProduct(m_server.peer, test::sampleProductId).value(u"categoryId"_s).toInt(), 21);
    }

    // The scan window for the screen: 150 below 400 either way, else 300.
    void scanWindowSizes_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("side");
        QTest::newRow("390x800") << QSize(390, 800) << 150;
        QTest::newRow("800x600") << QSize(800, 600) << 300;
        QTest::newRow("500x380") << QSize(500, 380) << 150;
    }
    void scanWindowSizes()
    {
        QFETCH(QSize, screen);
        QFETCH(int, side);
        QrScanPage page;
        page.resize(screen);
        page.show();
        QCOMPARE(page.overlay()->scanWindow(), side);
        QCOMPARE(QrScanOverlay::scanWindowFor(screen), side);
    }
};

QTEST_MAIN(TestProductForm)
#include "test_product_form.moc"
