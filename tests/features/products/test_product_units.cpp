// A product's unit rules, typed into the units grid by keys under the real widgets: the checks
// that stop a save (and the narrow form's own), the prices that follow the base unit and a
// ratio, the empty third row, the rows a product opens with, and the delete button.

#include "features/products/product_units.h"
#include "../../support/event_turns.h"
#include "core/texts.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

ProductUnit unit(qint64 id, const QString &name, double ratio, double price = 0)
{
    return createProductUnit({.id = id, .name = name, .ratio = ratio, .salePrice = price});
}

Product productWith(QList<ProductUnit> units)
{
    Product p = createProductWith(5, u"Tea"_s);
    p.units = std::move(units);
    return p;
}

// The units grid on screen, the rules on it, over the edited product.
struct UnitsGrid
{
    explicit UnitsGrid(const Product &product)
        : edited(product)
    {
        grid.setColumns(productUnitGridColumns());
        grid.model()->setRows(initialUnitRows(product));
        followUnitRules(grid, edited);
        grid.resize(1000, 300);
        grid.show();
    }

    GridModel &model() { return *grid.model(); }
    double cell(int row, const QString &field)
    {
        return gridCellNumber(model().displayedRow(row).value(field));
    }
    // Types the text into the cell and presses Enter.
    bool type(int row, const QString &field, const QString &text)
    {
        if (!QTest::qWaitFor([&] { return model().displayedCount() > row; }, 2000))
            return false;
        grid.editCell(row, field);
        auto *editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        if (!editor)
            return false;
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        test::letTurnsPass(); // the rules that wait for the frame
        return true;
    }
    QList<ProductUnit> rows()
    {
        QList<ProductUnit> units;
        for (int r = 0; r < model().displayedCount(); ++r)
            units.append(gridRowToProductUnit(model().displayedRow(r), edited.state()));
        return units;
    }

    ProductEditNotifier edited;
    DataGrid grid;
};

} // namespace

class TestProductUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa)); }

    // Each case types units after the base unit "Piece" (the grid), or fills the narrow form's
    // second unit, and saves. "name|ratio"; an empty ratio leaves the default 1.
    void unitRules_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("units");
        // "Unit Ratio : Pack", "Unit Name : Box", "Unit Ratio Box", "Second Unit Name"
        QTest::newRow("grid: Box 12") << false << QStringList {u"Box|12"_s} << QString() << 2;
        QTest::newRow("grid: Box 12, Pack 12")
            << false << QStringList {u"Box|12"_s, u"Pack|12"_s} << u"ضریب واحد : Pack"_s << 0;
        QTest::newRow("grid: two Box rows")
            << false << QStringList {u"Box|12"_s, u"Box|6"_s} << u"نام واحد : Box"_s << 0;
        QTest::newRow("grid: ratio 0.5") << false << QStringList {u"Half|0.5"_s}
                                         << u"ضریب واحد : Half"_s << 0;
        QTest::newRow("grid: ratio left at 1") << false << QStringList {u"Box|"_s}
                                               << u"ضریب واحد : Box"_s << 0;
        QTest::newRow("grid: not one number") << false << QStringList {u"Box|1.5.2"_s}
                                              << u"ضریب واحد : Box"_s << 0;
        QTest::newRow("grid: spaces only skipped")
            << false << QStringList {u"   |12"_s} << QString() << 1;
        QTest::newRow("narrow: Box 1") << true << QStringList {u"Box|1"_s} << u"ضریب واحد Box"_s << 0;
        QTest::newRow("narrow: Box 12") << true << QStringList {u"Box|12"_s} << QString() << 2;
        QTest::newRow("narrow: Box 12.5") << true << QStringList {u"Box|12.5"_s} << QString() << 2;
        QTest::newRow("narrow: first name again")
            << true << QStringList {u"Piece|12"_s} << u"نام واحد بزرگتر"_s << 0;
        QTest::newRow("narrow: not one number") << true << QStringList {u"Box|1.5.2"_s}
                                                << u"ضریب واحد Box"_s << 0;
        QTest::newRow("narrow: no second unit") << true << QStringList {u"|"_s} << QString() << 1;
    }
    void unitRules()
    {
        QFETCH(bool, narrow);
        QFETCH(QStringList, typed);
        QFETCH(QString, stop);
        QFETCH(int, units);
        const Product product = productWith({unit(1, u"Piece"_s, 1, 100)});
        UnitsForSave saved;
        if (narrow) {
            const QStringList parts = typed.first().split(u'|');
            const QVariant ratio = gridCellFromText(GridColumnType::Number, parts.at(1));
            NarrowUnitFields fields;
            fields.unit1Name = u"Piece"_s;
            fields.unit2Name = parts.at(0);
            if (ratio.typeId() == QMetaType::Double)
                fields.unit2Ratio = ratio.toDouble();
            saved = narrowFormUnits(product, fields);
        } else {
            UnitsGrid grid(product);
            QVERIFY(QTest::qWaitForWindowExposed(&grid.grid));
            for (int i = 0; i < typed.size(); ++i) {
                const QStringList parts = typed.at(i).split(u'|');
                QVERIFY(grid.type(i + 1, u"name"_s, parts.at(0)));
                if (!parts.at(1).isEmpty())
                    QVERIFY(grid.type(i + 1, u"ratio"_s, parts.at(1)));
            }
            saved = unitsFromRows(grid.rows(), product);
        }
        QCOMPARE(saved.stop, stop);
        QCOMPARE(saved.units.size(), units);
        if (units == 2) {
            QCOMPARE(saved.units.at(0).name, u"Piece"_s);
            QCOMPARE(saved.units.at(0).id, 1);
            QCOMPARE(saved.units.at(1).name, u"Box"_s);
        }
        if (qstrcmp(QTest::currentDataTag(), "narrow: Box 12.5") == 0)
            QCOMPARE(saved.units.at(1).ratio, 12.5);
    }

    // The base price 1000 sets the ratio-12 row's three prices to 12 times the base's and
    // leaves the ratio-0 row; a new ratio of 6 gives 6 times; a price of another row is its own.
    void pricesFollowTheBaseUnit()
    {
        ProductUnit base = unit(1, u"Piece"_s, 1, 100);
        base.salePrice2 = 90;
        base.salePrice3 = 80;
        ProductUnit odd = unit(3, u"Odd"_s, 0, 5);
        UnitsGrid grid(productWith({base, unit(2, u"Box"_s, 12), odd}));
        QVERIFY(QTest::qWaitForWindowExposed(&grid.grid));
        QCOMPARE(grid.model().displayedCount(), 3);
        QVERIFY(grid.type(0, u"salePrice"_s, u"1000"_s));
        QCOMPARE(grid.cell(1, u"salePrice"_s), 12000.0);
        QCOMPARE(grid.cell(1, u"salePrice2"_s), 1080.0);
        QCOMPARE(grid.cell(1, u"salePrice3"_s), 960.0);
        QCOMPARE(grid.cell(2, u"salePrice"_s), 5.0);
        QVERIFY(grid.type(1, u"ratio"_s, u"6"_s));
        QCOMPARE(grid.cell(1, u"salePrice"_s), 6000.0);
        QCOMPARE(grid.cell(1, u"salePrice3"_s), 480.0);
        QVERIFY(grid.type(1, u"salePrice"_s, u"7000"_s));
        QCOMPARE(grid.cell(0, u"salePrice"_s), 1000.0);
        QCOMPARE(grid.cell(1, u"salePrice2"_s), 540.0);
        QCOMPARE(grid.model().displayedCount(), 3); // never a fourth row
    }

    void openingRows_data()
    {
        QTest::addColumn<QList<ProductUnit>>("units");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << QList<ProductUnit> {} << 2;
        QTest::newRow("one") << QList<ProductUnit> {unit(1, u"Piece"_s, 1)} << 2;
        QTest::newRow("two, second valid")
            << QList<ProductUnit> {unit(1, u"Piece"_s, 1), unit(2, u"Box"_s, 12)} << 3;
        QTest::newRow("two, second unnamed")
            << QList<ProductUnit> {unit(1, u"Piece"_s, 1), unit(0, QString(), 1)} << 2;
        QTest::newRow("three") << QList<ProductUnit> {unit(1, u"a"_s, 1), unit(2, u"b"_s, 6),
                                                      unit(3, u"c"_s, 12)}
                               << 3;
    }
    void openingRows()
    {
        QFETCH(QList<ProductUnit>, units);
        QFETCH(int, rows);
        QCOMPARE(initialUnitRows(productWith(units)).size(), rows);
    }

    // Deleting one of two new rows (both of id 0) takes that row alone; a stored unit leaves
    // the product by its id; the base row and an untouched empty row stay.
    void deleteTakesTheRowItself()
    {
        UnitsGrid grid(productWith({unit(1, u"Piece"_s, 1), unit(11, u"Crate"_s, 24)}));
        QVERIFY(QTest::qWaitForWindowExposed(&grid.grid));
        QCOMPARE(grid.model().displayedCount(), 3);
        QVERIFY(!grid.grid.triggerRowAction(GridRowAction::Delete, 0) || grid.model().displayedCount() == 3);
        QCOMPARE(grid.model().displayedCount(), 3);
        QVERIFY(grid.grid.triggerRowAction(GridRowAction::Delete, 2)); // empty, ratio 1
        QCOMPARE(grid.model().displayedCount(), 3);
        QVERIFY(grid.grid.triggerRowAction(GridRowAction::Delete, 1)); // Crate
        QCOMPARE(grid.model().displayedCount(), 2);
        QCOMPARE(grid.edited.state().units.size(), 1);

        QVERIFY(grid.type(1, u"name"_s, u"Box"_s));
        QVERIFY(grid.type(1, u"ratio"_s, u"12"_s));
        QVERIFY(grid.type(2, u"name"_s, u"Pack"_s));
        QVERIFY(grid.type(2, u"ratio"_s, u"6"_s));
        QCOMPARE(grid.model().displayedCount(), 3);
        grid.grid.triggerRowAction(GridRowAction::Delete, 1);
        QCOMPARE(grid.model().displayedCount(), 2);
        QCOMPARE(grid.model().displayedRow(1).value(u"name"_s).toString(), u"Pack"_s);
        QCOMPARE(grid.edited.state().units.size(), 1);
    }
};

QTEST_MAIN(TestProductUnits)
#include "test_product_units.moc"
