/*
 * Checks the way of a sheet in both directions: files are read into a table of headers and rows,
 * and tables or grids are written to a workbook that is read back and compared. Readers return a
 * variant holding either the data or an error, while the writer returns a text that is empty on
 * success. The tests of the dialog commands first queue an answer with answerFileDialog() and then
 * block in QCoro::waitFor(), whose event loop delivers it. The order matters, since nothing else
 * would close the dialog.
 */
#include "../support/test_paths.h"
#include "platform/xlsx/xlsx_reader.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"
#include "widgets/sheet_exchange.h"

#include <QFileDialog>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QString fixture(const QString &name)
{
    return QDir(test::peerDir()).absoluteFilePath(u"../fixtures/"_s + name);
}

// The columns a customer table must have. Those a file lacks are added after its own headers, and
// the flag decides whether a header in other letter case counts as present.
const SheetColumns customerColumns {{u"status"_s, u"idcustomer"_s}, Qt::CaseInsensitive};

// Answers the next file dialog of the given name with the path (or cancels it when empty).
void answerFileDialog(const QString &name, const QString &path)
{
    // The timer lets this function return, so that the caller can start the command that opens the
    // dialog. The lambda runs after the arguments may be gone, and therefore holds copies of them.
    QTimer::singleShot(0, [=] {
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Looks through the windows again on each try, because the dialog may not exist
                // yet. Visibility is checked too, so that a hidden dialog of the same name is not
                // answered by mistake.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == name && w->isVisible())
                        dialog = qobject_cast<QFileDialog *>(w);
                }
                return dialog != nullptr;
            }(),
            5000);
        if (!dialog)
            return;
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

// Gives an empty text when no message is showing, so callers can compare without a null check.
QString shownMessage(QWidget *window)
{
    SnackBar *bar = Messenger::of(window)->currentSnackBar();
    return bar ? bar->text() : QString();
}

} // namespace

class TestSheetExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("error"); // a part of the reason, empty when it loads

        // The files have neither column, so these two names end the headers of each file that
        // loads, and each row ends in two empty cells.
        const QString s = u"status"_s, id = u"idcustomer"_s;
        // The empty header C1 keeps its column, so "5" stays under it and the price under
        // "price"; the shared "007" and "0912…" keep their zeros; the numbers are their texts.
        QTest::newRow("xlsx shared and inline strings")
            << u"shared_inline.xlsx"_s
            << QStringList {u"code"_s, u"name"_s, QString(), u"price"_s, u"mobile"_s, s, id}
            << QList<QStringList> {{u"007"_s, u"Ali"_s, u"5"_s, u"1.5"_s, u"0912345678"_s, {}, {}},
                                   {u"12"_s, u"Sara"_s, {}, u"-250"_s, {}, {}, {}}}
            << QString();
        // A number cell stays its number, written out in full; a text stays its text.
        QTest::newRow("xlsx number forms")
            << u"number_forms.xlsx"_s
            << QStringList {u"code"_s, u"price"_s, u"remain"_s, s, id}
            << QList<QStringList> {{u"1"_s, u"1250"_s, u"0.00001"_s, {}, {}},
                                   {u"2"_s, u"12.5"_s, u"1,250"_s, {}, {}}}
            << QString();
        // Both line endings must give the same rows. The values stay text: "007" keeps its zeros
        // and "1.50" its last zero.
        const QList<QStringList> twoRows {{u"007"_s, u"Ali"_s, u"1.50"_s, {}, {}},
                                          {u"8"_s, u"Sara"_s, u"12"_s, {}, {}}};
        const QStringList csvHeaders {u"code"_s, u"name"_s, u"price"_s, s, id};
        QTest::newRow("csv CRLF") << u"crlf.csv"_s << csvHeaders << twoRows << QString();
        QTest::newRow("csv LF") << u"lf.csv"_s << csvHeaders << twoRows << QString();
        // Inside quotes a comma and a line break belong to the value, and a doubled quote stands
        // for one.
        QTest::newRow("csv quoted")
            << u"quoted.csv"_s << QStringList {u"code"_s, u"name"_s, u"description"_s, s, id}
            << QList<QStringList> {{u"007"_s,
                                    u"Hassan, Jr."_s,
                                    u"said \"hi\"\r\nthen left"_s,
                                    {},
                                    {}},
                                   {u"0912"_s, u"نام"_s, {}, {}, {}}}
            << QString();
        // A file with headers and no rows loads as an empty table; it is not an error.
        QTest::newRow("csv header only")
            << u"header_only.csv"_s << QStringList {u"code"_s, u"name"_s, s, id}
            << QList<QStringList> {} << QString();
        QTest::newRow("empty first sheet") << u"empty_first_sheet.xlsx"_s << QStringList {}
                                           << QList<QStringList> {} << u"first sheet is empty"_s;
        QTest::newRow("older xls") << u"old_format.xls"_s << QStringList {} << QList<QStringList> {}
                                   << u"older Excel format (.xls)"_s;
        QTest::newRow("entry past the bound")
            << u"oversized_entry.xlsx"_s << QStringList {} << QList<QStringList> {}
            << u"unpacks to more than 100 MB"_s;
        QTest::newRow("not a sheet") << u"not_a_sheet.xlsx"_s << QStringList {}
                                     << QList<QStringList> {} << u"not an xlsx workbook"_s;
    }
    void loadsFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, error);
        const auto read = readSheetTable(fixture(file), customerColumns);
        // The error column chooses the branch. Only a part of the message is compared, so the
        // words around it may change.
        if (!error.isEmpty()) {
            QVERIFY(std::holds_alternative<QString>(read));
            QVERIFY2(std::get<QString>(read).contains(error), qPrintable(std::get<QString>(read)));
            return;
        }
        // get_if gives null where std::get would throw, so the message argument can be built even
        // when the variant holds the table.
        QVERIFY2(
            std::holds_alternative<SheetTable>(read),
            qPrintable(std::get_if<QString>(&read) ? *std::get_if<QString>(&read) : QString()));
        const SheetTable &table = std::get<SheetTable>(read);
        QCOMPARE(table.headers, headers);
        QCOMPARE(table.rows, rows);
    }

    // The bound holds for what an entry really unpacks to, not only for what it declares.
    void boundsWhatIsUnpacked()
    {
        SheetReadLimits small;
        small.maxEntryBytes = 200;
        // The same workbook loads under the default limits in loadsFixtures(), so it is the 200
        // bytes per entry that must stop it.
        const auto read = readXlsxFirstSheet(fixture(u"shared_inline.xlsx"_s), small);
        QVERIFY(std::holds_alternative<SheetReadError>(read));
        SheetReadLimits tiny;
        // This limit is on the file as a whole, and it applies to a CSV as well, where nothing is
        // unpacked.
        tiny.maxFileBytes = 10;
        QVERIFY(
            std::holds_alternative<SheetReadError>(readSheetFile(fixture(u"crlf.csv"_s), tiny)));
    }

    void findsColumnsInAnyCase_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<int>("index");
        QTest::newRow("Code") << QStringList {u"name"_s, u"Code"_s} << 1;
        QTest::newRow("CODE") << QStringList {u"CODE"_s} << 0;
        // Letter case is ignored but spaces are not trimmed, so "code " is not found and the index
        // is -1.
        QTest::newRow("trailing space") << QStringList {u"code "_s} << -1;
        // When several headers match, the lowest index wins.
        QTest::newRow("first of two") << QStringList {u"code"_s, u"Code"_s} << 0;
    }
    void findsColumnsInAnyCase()
    {
        QFETCH(QStringList, headers);
        QFETCH(int, index);
        SheetTable table;
        table.headers = headers;
        QCOMPARE(findColumnIndex(table, u"code"_s), index);
    }

    // The customer family finds its extra columns in any case, the product family exactly.
    void appendsExtraColumnsByFamily()
    {
        // The first row becomes the headers. Matched exactly, "Status" does not count as "status",
        // so both extra columns are added and two headers become four.
        SheetTable table = sheetTableFromRows({{u"Status"_s, u"code"_s}, {u"x"_s}},
                                              {{u"status"_s, u"idproduct"_s}, Qt::CaseSensitive});
        QCOMPARE(table.headers,
                 (QStringList {u"Status"_s, u"code"_s, u"status"_s, u"idproduct"_s}));
        // The row held one cell and is filled up with empty ones, so it can be indexed by any
        // header position.
        QCOMPARE(table.rows.constFirst().size(), 4);
        // With case ignored, "Status" already serves as "status" and keeps its own spelling, so
        // only "idcustomer" is added.
        table = sheetTableFromRows({{u"Status"_s, u"code"_s}}, customerColumns);
        QCOMPARE(table.headers, (QStringList {u"Status"_s, u"code"_s, u"idcustomer"_s}));
    }

    // What is saved reads back equal: every value a text cell, the extra columns included, and
    // values past the headers kept.
    void savedTableReadsBack()
    {
        QTemporaryDir dir;
        const auto read = readSheetTable(fixture(u"shared_inline.xlsx"_s), customerColumns);
        SheetTable table = std::get<SheetTable>(read);
        // Index 5 is the added "status" column: the file itself has five, at 0 to 4.
        table.rows[0][5] = u"Add Success"_s;
        // The row had seven cells like the headers, so this value lands at index 7, under no
        // header.
        table.rows[1].append(u"beyond"_s);
        // The "nested" folder does not exist in the new temporary directory, so the write has to
        // create it.
        const QString path = dir.filePath(u"nested/saved"_s); // no extension: used unchanged
        QCOMPARE(writeRowsToWorkbook(path, table.headers, table.rows), QString());
        QVERIFY(QFile::exists(path));
        const auto back = readXlsxFirstSheet(path);
        QVERIFY(std::holds_alternative<SheetRows>(back));
        SheetRows expected {table.headers};
        // The reader drops trailing empty cells; the rest comes back as it went.
        for (QStringList row : table.rows) {
            // The first row loses its empty "idcustomer" cell and ends at "Add Success". The
            // second loses nothing, since "beyond" is its last cell and the empty cells before it
            // have to come back. Each row is a copy, so the table stays as it was.
            while (!row.isEmpty() && row.constLast().isEmpty())
                row.removeLast();
            expected.append(row);
        }
        QStringList header = expected[0];
        QCOMPARE(std::get<SheetRows>(back), expected);
        QCOMPARE(std::get<SheetRows>(back).constFirst(), header);
    }

    // A write that cannot finish leaves the file that was there whole.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.xlsx"_s);
        QCOMPARE(writeRowsToWorkbook(path, {u"a"_s}, {{u"1"_s}}), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        // Closed before the second write, because an open handle can keep a file from being
        // replaced on some systems.
        file.close();
        // A cell past the longest text a sheet cell holds fails the write after it began.
        const QString failure
            = writeRowsToWorkbook(path, {u"b"_s}, {{u"2"_s}, {QString(40000, u'x')}});
        QVERIFY(!failure.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares bytes and not cells, so even a rewrite with the same content but another layout
        // would show.
        QCOMPARE(file.readAll(), before);
    }

    // The export takes the visible columns in display order, the rows through the filter on
    // every page, and numbers the row-number column 1, 2, 3 ...
    void gridExportNumbersRows()
    {
        DataGrid grid;
        QList<GridColumn> columns(4);
        columns[0].title = u"#"_s; // no field: the row number
        columns[1].field = u"name"_s;
        columns[1].title = u"Name"_s;
        columns[2].field = u"secret"_s;
        columns[2].title = u"Hidden"_s;
        columns[2].hidden = true;
        columns[3].field = u"amount"_s;
        columns[3].title = u"Amount"_s;
        columns[3].type = GridColumnType::Number;
        grid.setColumns(columns);
        // The amounts run 0, 1.5, 3, 4.5, 6. The filter takes out n2 with its 3, so n3 becomes row
        // 3 and the numbering has no gap.
        QList<GridRowData> rows;
        for (int i = 0; i < 5; ++i)
            rows.append(
                {{u"name"_s, u"n%1"_s.arg(i)}, {u"secret"_s, u"s"_s}, {u"amount"_s, i * 1.5}});
        grid.model()->setRows(rows);
        grid.model()->setFilter(
            [](const GridRowData &row) { return row.value(u"name"_s) != u"n2"_s; });
        grid.model()->setPageSize(2);
        // Page 1 is the second page, holding n3 and n4. An export of the current page alone would
        // miss n0 and n1.
        grid.model()->setPage(1);
        const GridSheet sheet = gridSheet(grid);
        QCOMPARE(sheet.headers, (QStringList {u"#"_s, u"Name"_s, u"Amount"_s}));
        QCOMPARE(sheet.rows,
                 (QList<QStringList> {{u"1"_s, u"n0"_s, u"0"_s},
                                      {u"2"_s, u"n1"_s, u"1.5"_s},
                                      {u"3"_s, u"n3"_s, u"4.5"_s},
                                      {u"4"_s, u"n4"_s, u"6"_s}}));
        // Taking the sheet must leave the user on the page they were looking at.
        QCOMPARE(grid.model()->page(), 1);

        // Through the save dialog, to a file that reads back as the sheet.
        QWidget window;
        window.resize(600, 400);
        // Puts the grid into a window that is shown, so that the export runs from a visible place
        // as it would in use.
        grid.setParent(&window);
        window.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"grid.xlsx"_s);
        answerFileDialog(u"sheetSaveDialog"_s, path);
        const std::optional<QString> saved = QCoro::waitFor(exportGridToExcel(&grid));
        QCOMPARE(saved, path);
        const auto back = readXlsxFirstSheet(path);
        QVERIFY(std::holds_alternative<SheetRows>(back));
        SheetRows expected {sheet.headers};
        expected.append(sheet.rows);
        QCOMPARE(std::get<SheetRows>(back), expected);
        // The grid lives on the stack and was declared before the window, so the window is
        // destroyed first and would delete a grid that was still its child.
        grid.setParent(nullptr);
    }

    void savingNothingAsksNothing()
    {
        QWidget window;
        window.show();
        // No dialog answer is queued here: with no rows the call has to finish by itself,
        // returning no path.
        const std::optional<QString> saved
            = QCoro::waitFor(saveRowsToWorkbook(&window, {u"code"_s}, {}));
        QCOMPARE(saved, std::nullopt);
        QCOMPARE(shownMessage(&window), loadDataFirstText());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QFileDialog *>(w) || !w->isVisible());
    }

    // Through the open dialog: Cancel and a bad file change nothing; a good file replaces the
    // table and moves the key on.
    void loadCommand()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        SheetTable table;
        table.headers = {u"kept"_s};
        table.rows = {{u"1"_s}};
        table.loaded = true;
        // Starts at 3 so that an unwanted step shows as well as the wanted one, which ends at 4.
        table.gridKeyCounter = 3;
        const SheetTable before = table;
        // Covers the four fields set above, so a load that fails halfway and leaves one of them
        // changed is noticed.
        const auto same = [&] {
            return table.headers == before.headers && table.rows == before.rows && table.loaded
                && table.gridKeyCounter == before.gridKeyCounter;
        };

        answerFileDialog(u"sheetOpenDialog"_s, QString());
        QVERIFY(!QCoro::waitFor(loadSheetFile(&window, &table, customerColumns)));
        QVERIFY(same());

        answerFileDialog(u"sheetOpenDialog"_s, fixture(u"old_format.xls"_s));
        QVERIFY(!QCoro::waitFor(loadSheetFile(&window, &table, customerColumns)));
        QVERIFY(same());
        // The text built for an empty reason is the fixed beginning of the message; the reason,
        // which names the .xls format, follows it.
        QVERIFY(shownMessage(&window).startsWith(sheetLoadErrorText(QString())));
        QVERIFY(shownMessage(&window).contains(u".xls"_s));
        // Takes the old message away so that it does not remain on show during the next load.
        Messenger::of(&window)->hideCurrentSnackBar();

        answerFileDialog(u"sheetOpenDialog"_s, fixture(u"lf.csv"_s));
        QVERIFY(QCoro::waitFor(loadSheetFile(&window, &table, customerColumns)));
        QVERIFY(table.loaded);
        QCOMPARE(table.gridKeyCounter, 4);
        // The file's two rows take the place of the one kept row and are not added to it.
        QCOMPARE(table.rows.size(), 2);
        QCOMPARE(table.rows.constFirst().constFirst(), u"007"_s);
    }
};

QTEST_MAIN(TestSheetExchange)
#include "test_sheet_exchange.moc"
