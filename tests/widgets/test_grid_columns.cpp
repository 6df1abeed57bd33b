/*
 * Checks the columns of DataGrid from several sides: the width and drawing of row actions, presses
 * on them, number footers, and the way a layout is stored and restored. Layout tests run against
 * MemoryStore, whose two callbacks replace real preferences, so a test can plant a stored layout,
 * read back what was saved and count the writes. Restoring reads a JSON object with one member per
 * column field and applies order, width and visibility to the grid. Saving goes the other way,
 * through a timer that gathers several changes into one write. The remaining test looks up the
 * loaded record that belongs to a displayed row.
 */
#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/grid_columns.h"

#include <QHeaderView>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Only field and title are set, so such a column keeps the default width, which the layout tests
// expect to be 200.
GridColumn textColumn(const QString &field)
{
    GridColumn c;
    c.field = field;
    c.title = field.toUpper();
    return c;
}

// An in-memory preferences stand-in; `broken` keys hold text that is not JSON.
struct MemoryStore
{
    QHash<QString, QJsonObject> values;
    QSet<QString> broken;
    // Tells a restore that only reads (0 writes) from one that replaces an unreadable layout (1
    // write).
    int writes = 0;
    // Both callbacks capture this, so the MemoryStore must outlive every saver or grid helper that
    // holds the result.
    GridStateStore store()
    {
        return {[this](const QString &key) -> std::optional<QJsonObject> {
                    // nullopt stands for a value that cannot be read. A key that was never written
                    // gives an empty object instead, and restoring treats the two differently.
                    if (broken.contains(key))
                        return std::nullopt;
                    return values.value(key);
                },
                [this](const QString &key, const QJsonObject &value) {
                    // A write makes the key readable again, so the next read returns the new
                    // value.
                    broken.remove(key);
                    values.insert(key, value);
                    ++writes;
                }};
    }
};

// columnOrder() lists logical indexes in the order shown, so the result follows moved columns and
// not the order of setColumns.
QStringList fieldsInOrder(const DataGrid &grid)
{
    QStringList fields;
    for (int logical : grid.columnOrder())
        fields.append(grid.column(logical).field);
    return fields;
}

QJsonObject member(double width, std::optional<bool> show, int index)
{
    QJsonObject m {{u"width"_s, width}, {u"indx"_s, index}, {u"isFrozen"_s, true}};
    // Leaving show out is a case of its own, not the same as false: an absent show hides the
    // column.
    if (show)
        m.insert(u"show"_s, *show);
    return m;
}

} // namespace

class TestGridColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void rowActionsWidth_data()
    {
        QTest::addColumn<int>("callbacks");
        QTest::addColumn<double>("width");
        // The width starts at 120 and grows by 40 for each action: one gives 160, four give 120 +
        // 4 * 40 = 280.
        QTest::newRow("none") << 0 << 120.0;
        QTest::newRow("one") << 1 << 160.0;
        QTest::newRow("four") << 4 << 280.0;
    }
    void rowActionsWidth()
    {
        QFETCH(int, callbacks);
        QFETCH(double, width);
        GridRowActions actions;
        for (int i = 0; i < callbacks; ++i)
            actions |= allGridRowActions().at(i);
        const GridColumn c = buildRowActionsGridColumn(actions);
        QCOMPARE(c.width, width);
        // The minimum equals the width, so the column cannot be made too narrow for its buttons.
        QCOMPARE(c.minWidth, width);
        QVERIFY(c.field.isEmpty() && c.title.isEmpty());
        QVERIFY(c.rowCheckBox && !c.inFilterMenu && !c.editable);
        QCOMPARE(c.footer, GridFooterKind::Count);
    }

    // A row-actions column sized by rowActionsColumnWidth holds what it draws: its check box,
    // its buttons and a four-digit row number, with little to spare.
    void rowActionsFitTheirWidth_data()
    {
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<int>("buttons");
        QTest::newRow("two buttons") << false << 2;
        QTest::newRow("check box and four buttons") << true << 4;
        QTest::newRow("number only") << false << 0;
    }
    void rowActionsFitTheirWidth()
    {
        QFETCH(bool, checkBox);
        QFETCH(int, buttons);
        GridColumn c;
        c.title = u"ردیف"_s;
        c.rowCheckBox = checkBox;
        for (int i = 0; i < buttons; ++i)
            c.rowActions |= allGridRowActions().at(i);
        DataGrid grid;
        grid.setColumns({c});
        auto *delegate = qobject_cast<RowActionsDelegate *>(grid.view()->itemDelegateForColumn(0));
        // A column with neither check box nor buttons may go without the delegate; in that case
        // only the width limits are checked.
        QVERIFY(delegate || (!checkBox && buttons == 0));
        const QFontMetrics metrics = grid.fontMetrics();
        const int width = rowActionsColumnWidth(c, metrics);
        // Measured in the profile's own digits, because their glyphs can differ in width from
        // Latin ones.
        const int number = metrics.horizontalAdvance(toLocalDigits(currentProfile(), u"9999"_s));
        QVERIFY(width >= metrics.horizontalAdvance(c.title));
        if (delegate) {
            const auto layout = delegate->layoutFor(QRect(0, 0, width, 32), c);
            QCOMPARE(layout.buttons.size(), buttons);
            QVERIFY(layout.number.width() >= number);
        }
        // The upper limit keeps the column from wasting space. With the check box and four buttons
        // it is 4 + 24 + 128 + 8 + 28 = 192 pixels plus the number; with the number alone it is 40
        // plus the number.
        QVERIFY(width <= 4 + (checkBox ? 24 : 0) + 32 * buttons + number + 8 + 28);
    }

    // The row index handed to an action counts the rows on display, page by page.
    void rowActionsPressOnPage()
    {
        QList<GridCellContext> pressed;
        DataGrid grid;
        grid.setColumns({buildRowActionsGridColumn(GridRowAction::View), textColumn(u"id"_s)});
        connect(&grid, &DataGrid::rowActionTriggered, this,
                [&](GridRowAction action, const GridCellContext &c) {
                    QCOMPARE(action, GridRowAction::View);
                    pressed.append(c);
                });
        QList<GridRowData> rows;
        // The ids run from 0 to 4. With two rows a page, page 1 (counted from 0) shows ids 2 and
        // 3, so its second row has rowIndex 1 and id 3.
        for (int i = 0; i < 5; ++i)
            rows.append({{u"id"_s, i}});
        grid.model()->setRows(rows);
        grid.model()->setPageSize(2);
        // Set last, since page 1 exists only after the rows and the page size are known.
        grid.model()->setPage(1);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QModelIndex second = grid.model()->index(1, 0);
        auto *delegate = qobject_cast<RowActionsDelegate *>(grid.view()->itemDelegateForColumn(0));
        QVERIFY(delegate);
        // visualRect gives viewport coordinates, which is why the clicks below go to the viewport
        // and not to the grid.
        const QRect cell = grid.view()->visualRect(second);
        const auto layout = delegate->layoutFor(cell, grid.column(0));
        QCOMPARE(layout.buttons.size(), 1);
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                          layout.buttons.first().center());
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.first().rowIndex, 1);
        QCOMPARE(pressed.first().row.value(u"id"_s).toInt(), 3);
        QCOMPARE(grid.footerText(0), u"۲"_s); // rows on this page, in the profile's digits

        // The same layout also yields the spot of the check box, and a click there must check
        // exactly one row.
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, layout.checkBox.center());
        QCOMPARE(grid.model()->checkedRows().size(), 1);
    }

    void numberFooterSums_data()
    {
        QTest::addColumn<bool>("filterAll");
        QTest::addColumn<QString>("footer");
        // 1000 + 250 = 1250, with the title in front and the digits in the profile's form.
        QTest::newRow("sum of shown rows") << false << u"Amount : ۱,۲۵۰"_s;
        // With every row filtered out the footer still stands and shows zero, not an empty text.
        QTest::newRow("all filtered out") << true << u"Amount : ۰"_s;
    }
    void numberFooterSums()
    {
        QFETCH(bool, filterAll);
        QFETCH(QString, footer);
        DataGrid grid;
        grid.setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        grid.model()->setRows({{{u"amount"_s, 1000}}, {{u"amount"_s, 250}}});
        if (filterAll)
            grid.model()->setFilter([](const GridRowData &) { return false; });
        QCOMPARE(grid.footerText(0), footer);
        // A cell can be read only while rows are shown; it must use the same amount format as
        // formatAmount.
        if (!filterAll)
            QCOMPARE(grid.model()->cellText(0, 0), formatAmountText(1000));
    }

    void restoreLayout_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<bool>>("hidden"); // by field a, b, c, x
        QTest::addColumn<QList<double>>("widths");
        // Sorted by stored index the fields are b (0), c (1), a (2), x (3), although the grid
        // starts as a, x, b, c.
        QTest::newRow("indexes 2 0 1 sort to 0 1 2")
            << QJsonObject {{u"a"_s, member(50, false, 2)},
                            {u"b"_s, member(60, false, 0)},
                            {u"c"_s, member(70, false, 1)},
                            {u"x"_s, member(80, false, 3)}}
            << QStringList {u"b"_s, u"c"_s, u"a"_s, u"x"_s}
            << QList<bool> {false, false, false, false} << QList<double> {50, 60, 70, 80};
        // x stands second at the start and has no member, so it stays second. The others fill the
        // free places by index: b first, then c and a after x.
        QTest::newRow("a column without a member keeps its place")
            << QJsonObject {{u"a"_s, member(50, false, 2)},
                            {u"b"_s, member(60, false, 0)},
                            {u"c"_s, member(70, false, 1)}}
            << QStringList {u"b"_s, u"x"_s, u"c"_s, u"a"_s}
            << QList<bool> {false, false, false, false} << QList<double> {50, 60, 70, 200};
        // In the stored form show true means hidden. Widths 4 and 0 are raised to 10, and the
        // unknown field zz is ignored. The index is a rank, not a place: b has index 1 but stands
        // third, because x keeps the second place.
        QTest::newRow("show true or absent hides; width at least 10")
            << QJsonObject {{u"a"_s, member(4, true, 0)},
                            {u"b"_s, member(0, std::nullopt, 1)},
                            {u"zz"_s, member(90, false, 0)}}
            << QStringList {u"a"_s, u"x"_s, u"b"_s, u"c"_s}
            << QList<bool> {true, true, false, false} << QList<double> {10, 10, 200, 200};
        QTest::newRow("nothing stored")
            << QJsonObject {} << QStringList {u"a"_s, u"x"_s, u"b"_s, u"c"_s}
            << QList<bool> {false, false, false, false} << QList<double> {200, 200, 200, 200};
    }
    void restoreLayout()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(QStringList, order);
        QFETCH(QList<bool>, hidden);
        QFETCH(QList<double>, widths);
        DataGrid grid;
        grid.setColumns(
            {textColumn(u"a"_s), textColumn(u"x"_s), textColumn(u"b"_s), textColumn(u"c"_s)});
        MemoryStore memory;
        memory.values.insert(u"state.docList"_s, stored);
        restoreGridColumnState(grid, memory.store(), u"docList"_s);
        QCOMPARE(fieldsInOrder(grid), order);
        // The expected lists follow this field order, not the grid's, so each field is looked up
        // by name.
        const QStringList fields {u"a"_s, u"b"_s, u"c"_s, u"x"_s};
        for (int i = 0; i < fields.size(); ++i) {
            const int logical = grid.columnOf(fields.at(i));
            QCOMPARE(grid.isHidden(logical), hidden.at(i));
            QCOMPARE(grid.columnWidth(logical), widths.at(i));
        }
        // Restoring a readable layout, even an empty one, must not write anything back.
        QCOMPARE(memory.writes, 0);
    }

    void brokenLayoutIsReplacedAndSavedRoundTrips()
    {
        DataGrid grid;
        grid.setColumns({textColumn(u"a"_s), textColumn(u"b"_s)});
        // Hidden before the restore, so the replacement layout can be seen to come from the grid's
        // present state and not from defaults.
        grid.hideColumn(1, true);
        MemoryStore memory;
        memory.broken.insert(u"state.customerList"_s);
        restoreGridColumnState(grid, memory.store(), u"customerList"_s);
        // The unreadable value is overwritten during the restore itself, without waiting for a
        // saver's timer.
        QCOMPARE(memory.writes, 1);
        const QJsonObject saved = memory.values.value(u"state.customerList"_s);
        QCOMPARE(gridColumnSettingFromJson(saved.value(u"a"_s).toObject()),
                 (GridColumnSetting {200, false, 0, false}));
        // Column b is saved with width 200, hidden, at index 1, just as the grid stood.
        QCOMPARE(gridColumnSettingFromJson(saved.value(u"b"_s).toObject()),
                 (GridColumnSetting {200, true, 1, false}));

        // The saved layout restores onto a fresh grid.
        DataGrid fresh;
        fresh.setColumns({textColumn(u"a"_s), textColumn(u"b"_s)});
        restoreGridColumnState(fresh, memory.store(), u"customerList"_s);
        QVERIFY(fresh.isHidden(1));
        QVERIFY(!fresh.isHidden(0));
    }

    void savesAreThrottled()
    {
        DataGrid grid;
        grid.setColumns({textColumn(u"a"_s), textColumn(u"b"_s)});
        MemoryStore memory;
        // This saver watches the same grid but writes under its own key. It is there to show the
        // default interval of 5 seconds, so the counts below are taken from the second saver.
        GridLayoutSaver defaults(&grid, memory.store(), u"transList"_s);
        QCOMPARE(defaults.timer().interval(), 5000);
        GridLayoutSaver saver(&grid, memory.store(), u"settleList"_s, 30);
        // Three changes in a row fall within the 30 ms interval and must end in a single save.
        grid.hideColumn(0, true);
        grid.view()->horizontalHeader()->resizeSection(1, 120);
        grid.hideColumn(0, false);
        QVERIFY(saver.timer().isActive());
        QTRY_COMPARE(saver.saves(), 1);
        kv::test::letTurnsPass();
        QVERIFY(!saver.timer().isActive()); // no second save on its way
        QCOMPARE(saver.saves(), 1);
        // The save holds the state at the time of writing, including the width set between the two
        // visibility changes.
        QCOMPARE(memory.values.value(u"state.settleList"_s)
                     .value(u"b"_s)
                     .toObject()
                     .value(u"width"_s)
                     .toDouble(),
                 120.0);
        // After a save the saver must take up new changes again, so one more change leads to a
        // second save.
        grid.hideColumn(1, true);
        QTRY_COMPARE(saver.saves(), 2);
    }

    void findsRecordOfRow()
    {
        struct Rec
        {
            qint64 id;
            QString name;
        };
        // Two records share id 2, and the search must return the first of them, "two".
        const QList<Rec> loaded {{1, u"one"_s}, {2, u"two"_s}, {2, u"again"_s}};
        const auto idOf = [](const Rec &r) { return r.id; };
        const Rec *found = findGridRecordForRow(loaded, {{u"id"_s, qint64(2)}}, idOf);
        // The pointer is null when no record matches, so it is checked before use, as the search
        // for id 9 shows.
        QVERIFY(found);
        QCOMPARE(found->name, u"two"_s);
        QVERIFY(!findGridRecordForRow(loaded, {{u"id"_s, qint64(9)}}, idOf));
        // The row key is "id" unless another is named; here the id is taken from accountId.
        QCOMPARE(
            findGridRecordForRow(loaded, {{u"accountId"_s, qint64(1)}}, idOf, u"accountId"_s)->name,
            u"one"_s);
    }

private:
    // Only declared here, because the header with formatAmount is included below the class.
    static QString formatAmountText(double v);
};

#include "core/number_format.h"
QString TestGridColumns::formatAmountText(double v)
{
    return formatAmount(v);
}

// Supplies main() with an application object, which the grids need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGridColumns)
#include "test_grid_columns.moc"
