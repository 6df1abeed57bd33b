/*
 * Tests the barcode label sheet at each stage, from its saved layout to the printed page. Free
 * functions read settings, check field input, choose labels and cut them into rows; others drive
 * the page itself through its form fields and its picker grid. The sheet is then written as a PDF,
 * loaded again and checked for page size, page count, text and codes that decode. The tests share
 * one development server, started once and given a fresh database before each run, while a test
 * that shows a page makes its own fixture. Page state follows the grid a little later, so tests
 * poll for it.
 */
#include "../../support/event_turns.h"
#include "../../support/app_messenger.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "features/products/barcode_labels.h"
#include "features/products/barcode_labels_page.h"
#include "features/routes.h"
#include "platform/code_reader.h"
#include "widgets/async_value_view.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"
#include "../../support/screen_look.h"

#include <QPainter>
#include <QRegularExpression>

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A product with just the fields the tests look at; the rest stays as createEmptyProduct() leaves
// it. Name and price follow the id, so id 2 costs 2000, and the barcode is the text later searched
// for in the PDF.
Product labelProduct(qint64 id, const QString &barcode)
{
    Product p = createEmptyProduct();
    p.id = id;
    p.name = u"کالا %1"_s.arg(id);
    p.barcode = barcode;
    p.price = 1000 * id;
    return p;
}

using test::AppMessenger;

// The document read back from its bytes; the buffer lives as long as the document reads it.
struct ReadPdf
{
    // The order of these members matters: the buffer points at bytes and the document reads
    // through the buffer. Members are destroyed in reverse, so the document goes first and never
    // reads from a buffer already gone.
    QByteArray bytes;
    QBuffer buffer {&bytes};
    QPdfDocument document;
    explicit ReadPdf(QByteArray pdf)
        : bytes(std::move(pdf))
    {
        // The document can only read from an open device, so the buffer is opened before load().
        // Callers use the document straight after construction, without waiting for a signal.
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

// The text of a page without the breaks the reader puts between spaced-out letters.
QString pageText(QPdfDocument &document, int page)
{
    // Every whitespace character goes, spaces between words included, so the text searched for
    // must hold none itself. The barcodes looked up here are plain digits.
    return document.getAllText(page).text().remove(QRegularExpression(u"\\s"_s));
}

} // namespace

// For a slot with a matching _data slot, Qt Test runs the data slot first and then the test once
// for each row. QFETCH finds a column by its name and exact type, so a renamed or retyped column
// must change in both slots.
class TestBarcodeLabels : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails Qt Test runs none of the test functions, and the peer's own error
        // text says why the server did not start.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        // Form values are compared as Persian digits and messages as Persian text, so this profile
        // must be in force; screenshots() changes it and sets it back.
        test::useProfile(u"fa"_s);
    }
    // Runs before each test function and before each data row as well, so products grown for one
    // row of pickerPages() are not counted in the next.
    void init() { m_server.freshDatabase(); }

    // No saved layout: the form's fields and switches show the values the sheet starts with.
    void formWithoutSavedLayout()
    {
        test::FeatureFixture fixture;
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(fixture.context(), {}));
        // The field text is compared as displayed, in Persian digits. The item count starts at 0
        // because no label has been chosen yet.
        const QList<QPair<QString, QString>> shown {
            {u"columnCount"_s, u"۳"_s},  {u"widthItem"_s, u"۴۰۰"_s},   {u"heightItem"_s, u"۱۶۰"_s},
            {u"spacingItemV"_s, u"۲۰"_s}, {u"spacingItemH"_s, u"۲۰"_s}, {u"scale"_s, u"۴"_s},
            {u"fontSizeText"_s, u"۱۴"_s}, {u"itemCount"_s, u"۰"_s}};
        for (const auto &[field, text] : shown)
            QCOMPARE(page->field(field)->text(), text);
        QVERIFY(page->priceSwitch()->isChecked());
        QVERIFY(page->pageSwitch()->isChecked());
    }

    void savedLayoutRead_data()
    {
        // The columns hold the values expected after reading. A key that is absent or refused is
        // expected to leave the default, 3 columns and scale 4.
        QTest::addColumn<QJsonObject>("saved");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("price");
        QTest::newRow("no price key turns it on")
            << QJsonObject {{u"columnCount"_s, 2}} << 2 << 4 << true;
        QTest::newRow("price off kept") << QJsonObject {{u"showPrice"_s, false}} << 3 << 4 << false;
        QTest::newRow("stored 0 columns and scale ignored")
            << QJsonObject {{u"columnCount"_s, 0}, {u"scale"_s, 0}} << 3 << 4 << true;
        QTest::newRow("text in place of a number ignored")
            << QJsonObject {{u"scale"_s, u"x"_s}} << 3 << 4 << true;
    }
    void savedLayoutRead()
    {
        QFETCH(QJsonObject, saved);
        QFETCH(int, columns);
        QFETCH(int, scale);
        QFETCH(bool, price);
        BarcodeLabelSettings s;
        // Turned off first so that a true afterwards can only come from applyBarcodeConfJson(),
        // which turns the price on when the saved object has no showPrice key.
        s.showPrice = false;
        applyBarcodeConfJson(s, saved);
        QCOMPARE(s.columnCount, columns);
        QCOMPARE(s.scale, scale);
        QCOMPARE(s.showPrice, price);
    }

    // Opened without products on an empty catalogue: the picker waits while it asks again a
    // few times, 3 s apart, then shows the list's end and asks no more.
    void emptyCatalogueEnds()
    {
        m_server.setRoad(WorkMode::Offline, true);
        test::FeatureFixture fixture;
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(fixture.context(), {}));
        auto *view = page->findChild<AsyncValueViewBase *>();
        QVERIFY(view);
        // The first retry is due after 3 s, so 5 s leaves some slack. Progress must still show at
        // this point, since an empty answer is not final until the retries are used up.
        QTRY_COMPARE_WITH_TIMEOUT(page->state().emptyRetries, 1, 5000);
        QVERIFY(view->isShowingProgress());
        QLabel *end = nullptr;
        // The label exists only once the picker has given up, so it is looked up again on each
        // poll; the extra parentheses keep the assignment as one condition. Two more retries,
        // about 6 s, fit well within the 15 s.
        QTRY_VERIFY_WITH_TIMEOUT((end = page->findChild<QLabel *>(u"labelPickerEmpty"_s)), 15000);
        QCOMPARE(page->state().emptyRetries, 3);
        QCOMPARE(end->text(), noMoreItemsText());
        QVERIFY(!view->isShowingProgress());
        QVERIFY(!page->picker());
        test::letTurnsPass();
        QTest::qWait(3500); // longer than a retry interval, in which no retry may go
        // The empty answer is held as data, and the retry count still stands at 3 after the wait.
        QVERIFY(page->state().picker.hasData());
        QCOMPARE(page->state().emptyRetries, 3);
        // The server object is shared by the whole class, so the road is set back for the tests
        // that follow.
        m_server.setRoad(WorkMode::Online, true);
    }

    // Opened without products: the catalogue's, by pages of 1 000 while they come back full.
    void pickerPages_data()
    {
        // A full page means more may follow. With 999 products page 1 comes back short and ends
        // the loading; with 1000 it is full, so page 2 is asked for and comes back empty; 2500
        // gives 1000, 1000 and 500.
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("999") << 999 << QList<int> {1};
        QTest::newRow("1000") << 1000 << QList<int> {1, 2};
        QTest::newRow("2500") << 2500 << QList<int> {1, 2, 3};
    }
    void pickerPages()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, pages);
        m_server.setRoad(WorkMode::Online, true);
        // The catalogue is emptied before it grows, and the server's rows are counted before the
        // page opens, so a wrong total later points to the paging and not to the setup.
        m_server.peer.control({{u"catalogue"_s, QJsonObject {{u"reset"_s, true}}}});
        m_server.peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, count}}}});
        QCOMPARE(int(test::serverRows(m_server.peer, u"products"_s).size()), count);
        test::FeatureFixture fixture;
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(fixture.context(), {}));
        // The grid is expected only after the last page has arrived, which is why the requests and
        // the row count can be compared at once. The long limit covers three pages of products.
        QTRY_VERIFY_WITH_TIMEOUT(page->picker(), 30000);
        // Comparing the whole list also catches a page asked for twice or out of order.
        QCOMPARE(page->requestedPages(), pages);
        QCOMPARE(page->picker()->model()->passingCount(), count);
    }

    // Checking with count 3 adds three labels; unchecking takes them all; a new count leaves
    // exactly that many.
    void choosingLabels()
    {
        QList<Product> labels;
        BarcodeLabelSettings s;
        const Product a = labelProduct(1, u"6200000001"_s);
        checkLabelProduct(labels, s, a, 3);
        QCOMPARE(labels.size(), 3);
        QCOMPARE(s.itemCount, 3);
        // The list now holds 3 + 1 = 4 labels. Recounting the first product to 2 leaves 2 + 1 = 3,
        // and unchecking it leaves the other product's single label. The item count has to match
        // the list size after each step.
        checkLabelProduct(labels, s, labelProduct(2, u"6200000002"_s), 1);
        recountLabelProduct(labels, s, a, 2);
        QCOMPARE(labels.size(), 3);
        QCOMPARE(s.itemCount, 3);
        uncheckLabelProduct(labels, s, a);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(s.itemCount, 1);
    }

    void rows()
    {
        QList<Product> labels;
        for (int i = 1; i <= 7; ++i)
            labels.append(labelProduct(i, u"62%1"_s.arg(i)));
        BarcodeLabelSettings s;
        // The labels were appended directly and not through checkLabelProduct(), so the count,
        // which starts at 0, is set by hand.
        s.itemCount = 7;
        // Seven labels in the default 3 columns make rows of 3, 3 and 1; the last row stays short
        // and is not filled up.
        const QList<QList<Product>> rows = labelRows(labels, s);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.last().size(), 1);
        // A count above the list prints the list.
        s.itemCount = 50;
        QCOMPARE(labelRows(labels, s).size(), 3);
    }

    // What the form refuses leaves the settings as they were.
    // The message names the field by the form's label, in the profile's words.
    void badFieldInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // The last column is the start of the message, compared letter by letter, so these labels
        // must match the form's spelling and capitals, as in "width Item".
        QTest::newRow("columns 0") << u"columnCount"_s << u"0"_s << u"column count"_s;
        QTest::newRow("columns letters") << u"columnCount"_s << u"abc"_s << u"column count"_s;
        QTest::newRow("scale 0") << u"scale"_s << u"0"_s << u"scale"_s;
        QTest::newRow("scale letters") << u"scale"_s << u"x"_s << u"scale"_s;
        // The Persian word for three is letters, not a digit, so it is refused, while the Persian
        // digit in fieldInput_data() is accepted.
        QTest::newRow("count letters") << u"itemCount"_s << u"سه"_s << u"item count"_s;
        QTest::newRow("count fraction") << u"itemCount"_s << u"1.5"_s << u"item count"_s;
        QTest::newRow("width 0") << u"widthItem"_s << u"0"_s << u"width Item"_s;
    }
    void badFieldInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, label);
        const BarcodeLabelSettings before;
        // The last argument is the number of labels at hand, which limits the item count. A
        // refusal comes back as a message with no settings, so a caller has nothing to apply.
        const LabelFieldEdit edit = editLabelField(before, field, text, 5);
        QVERIFY(!edit.settings);
        QCOMPARE(edit.message, label + u": عدد مناسبی نیست"_s);
    }
    void fieldInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("count");
        // Each row also checks that the other field keeps its default. In the second row 9 is
        // asked for with 5 labels at hand, so the count becomes 5 instead of being refused.
        QTest::newRow("persian digits") << u"columnCount"_s << u"۲"_s << 2 << 0;
        QTest::newRow("count kept within the list") << u"itemCount"_s << u"9"_s << 3 << 5;
    }
    void fieldInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, columns);
        QFETCH(int, count);
        const LabelFieldEdit edit = editLabelField({}, field, text, 5);
        QVERIFY(edit.settings);
        QCOMPARE(edit.settings->columnCount, columns);
        QCOMPARE(edit.settings->itemCount, count);
    }

    // The page refuses a bad field in place: the field shows the value kept, nothing saved.
    void pageRefusesBadField()
    {
        test::FeatureFixture fixture;
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(fixture.context(), {}));
        QLineEdit *columns = page->field(u"columnCount"_s);
        columns->setFocus();
        // Selecting everything makes the typed digit replace the shown value; otherwise it would
        // be added to it.
        columns->selectAll();
        QTest::keyClicks(columns, u"0"_s);
        // Return is what commits the field. The refused 0 must change none of the three places
        // checked next: the state, the shown text and the saved layout.
        QTest::keyClick(columns, Qt::Key_Return);
        QCOMPARE(page->state().settings.columnCount, 3);
        QCOMPARE(columns->text(), u"۳"_s);
        QVERIFY(!fixture.settings.readJsonSetting(u"state.BarcodeConf"_s)->contains(u"columnCount"_s));
        // The same field then takes a good value, which shows that a refusal does not block it and
        // that an accepted edit is saved under state.BarcodeConf at once.
        columns->selectAll();
        QTest::keyClicks(columns, u"2"_s);
        QTest::keyClick(columns, Qt::Key_Return);
        QCOMPARE(page->state().settings.columnCount, 2);
        QCOMPARE(fixture.settings.readJsonSetting(u"state.BarcodeConf"_s)->value(u"columnCount"_s).toInt(), 2);
    }

    // A label count typed in the picker: on a checked row it makes that many labels, on a row
    // checked later too; letters, 0 or a fraction are refused with the profile's message and
    // the row and the labels keep what they held.
    void pickerCounts_data()
    {
        // Refused rows expect 1 label, because a row's count starts at 1 and the refused text must
        // not replace it.
        QTest::addColumn<bool>("checkFirst");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("labels");
        QTest::addColumn<bool>("refused");
        QTest::newRow("checked, then 3") << true << u"3"_s << 3 << false;
        QTest::newRow("3, then checked") << false << u"3"_s << 3 << false;
        QTest::newRow("persian digits") << true << u"۴"_s << 4 << false;
        QTest::newRow("letters on a checked row") << true << u"abc"_s << 1 << true;
        QTest::newRow("letters, then checked") << false << u"abc"_s << 1 << true;
        QTest::newRow("0") << true << u"0"_s << 1 << true;
        QTest::newRow("fraction") << true << u"1.5"_s << 1 << true;
    }
    void pickerCounts()
    {
        QFETCH(bool, checkFirst);
        QFETCH(QString, typed);
        QFETCH(int, labels);
        QFETCH(bool, refused);
        test::FeatureFixture fixture;
        // Set up before anything is typed, since the refusal message is read from it at the end.
        AppMessenger messages(fixture.window.get());
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(
            fixture.context(), {labelProduct(1, u"6200000001"_s), labelProduct(2, u"6200000002"_s)}));
        QTRY_VERIFY(page->picker());
        DataGrid *grid = page->picker();
        // Checked first, the row makes one label with its starting count, and the typed count must
        // then change the number of labels. Checked afterwards, the count already in the cell
        // decides how many are made.
        if (checkFirst)
            grid->model()->setChecked(0, true);
        QVERIFY(grid->editCell(0, u"count"_s));
        QLineEdit *editor = nullptr;
        // The editor may appear some turns after editCell(), so it is fetched again on each poll
        // until it is there.
        QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(grid->cellEditor())));
        editor->selectAll();
        editor->insert(typed); // as typed: the test's key clicks know no Persian digits
        QTest::keyClick(editor, Qt::Key_Return);
        if (!checkFirst)
            grid->model()->setChecked(0, true);
        // The labels follow the grid with a delay, so they are polled; the item count is compared
        // once they have settled.
        QTRY_COMPARE(page->state().labels.size(), labels);
        QCOMPARE(page->state().settings.itemCount, labels);
        if (refused) {
            QCOMPARE(messages.text(), u"item count: عدد مناسبی نیست"_s);
            QCOMPARE(gridCellNumber(grid->model()->displayedRow(0).value(u"count"_s)), 1.0);
        }
    }

    // The page built again (a language switch) shows the products chosen as chosen, with
    // their counts; unchecking one then takes its labels, checking adds no second set.
    void choiceSurvivesARebuild()
    {
        test::FeatureFixture fixture;
        const QList<Product> offered {labelProduct(1, u"6200000001"_s),
                                      labelProduct(2, u"6200000002"_s)};
        // Both pages are declared after the fixture and so are destroyed before it, while the
        // context they were given still exists.
        auto page = std::make_unique<BarcodeLabelsPage>(fixture.context(), offered);
        QTRY_VERIFY(page->picker());
        // The count is set before the check, so checking row 1 makes two labels in one step.
        page->picker()->model()->setCell(1, u"count"_s, 2.0, true);
        page->picker()->model()->setChecked(1, true);
        QTRY_COMPARE(page->state().labels.size(), 2);
        // The second page is built while the first still exists, as the order of these two lines
        // has it. It receives only the context and the offered products, and those carry no
        // choice, so check marks and counts must not depend on the first page.
        auto rebuilt = std::make_unique<BarcodeLabelsPage>(fixture.context(), offered);
        page.reset();
        QTRY_VERIFY(rebuilt->picker());
        GridModel *model = rebuilt->picker()->model();
        QVERIFY(!model->isChecked(0));
        QVERIFY(model->isChecked(1));
        QCOMPARE(gridCellNumber(model->displayedRow(1).value(u"count"_s)), 2.0);
        QCOMPARE(rebuilt->state().labels.size(), 2);
        // Unchecking must take both labels that the earlier page made. The row keeps its count of
        // 2, so checking it again gives 2 labels, not 4.
        model->setChecked(1, false);
        QTRY_COMPARE(rebuilt->state().labels.size(), 0);
        model->setChecked(1, true);
        QTRY_COMPARE(rebuilt->state().labels.size(), 2);
    }

    void pageSize_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("spacingH");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("spacingV");
        QTest::addColumn<QSizeF>("page");
        // Page width is columns x (item width + horizontal spacing) and height is one row's item
        // height + vertical spacing, in points: 3 x 420 = 1260 by 160 + 20 = 180, then 3 x 45 =
        // 135 by 60 + 5 = 65.
        QTest::newRow("3 x (400 + 20)") << 3 << 400.0 << 20.0 << 160.0 << 20.0 << QSizeF(1260, 180);
        QTest::newRow("3 x (40 + 5)") << 3 << 40.0 << 5.0 << 60.0 << 5.0 << QSizeF(135, 65);
    }
    // The written PDF read back: its page size, title and text.
    void pageSize()
    {
        QFETCH(int, columns);
        QFETCH(double, width);
        QFETCH(double, spacingH);
        QFETCH(double, height);
        QFETCH(double, spacingV);
        QFETCH(QSizeF, page);
        BarcodeLabelSettings s;
        s.columnCount = columns;
        s.widthItem = width;
        s.spacingItemH = spacingH;
        s.heightItem = height;
        s.spacingItemV = spacingV;
        // Two labels in 3 columns fill a single, partly empty row, so one page is expected, and
        // its width still counts all three columns.
        const QList<Product> labels {labelProduct(1, u"6200000001"_s), labelProduct(2, u"6200000002"_s)};
        s.itemCount = 2;
        ReadPdf pdf(buildBarcodeLabelPdf(labels, s));
        QCOMPARE(pdf.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.document.pageCount(), 1);
        const QSizeF size = pdf.document.pagePointSize(0);
        // Half a point of tolerance allows for rounding in the written page size; a failure prints
        // the size found.
        QVERIFY2(qAbs(size.width() - page.width()) < 0.5 && qAbs(size.height() - page.height()) < 0.5,
                 qPrintable(u"%1 x %2"_s.arg(size.width()).arg(size.height())));
        QCOMPARE(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString(), u"Barcode"_s);
        QVERIFY(pageText(pdf.document, 0).contains(u"6200000002"_s));
    }

    void pageCount_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("pages");
        // Seven labels in 3 columns are three rows. With onePageMulti on, each row gets its own
        // page, 3 in all; off, the three rows share one page.
        QTest::newRow("a page a row") << true << 3;
        QTest::newRow("one page") << false << 1;
    }
    void pageCount()
    {
        QFETCH(bool, multi);
        QFETCH(int, pages);
        QList<Product> labels;
        for (int i = 1; i <= 7; ++i)
            labels.append(labelProduct(i, u"620000000%1"_s.arg(i)));
        BarcodeLabelSettings s;
        s.onePageMulti = multi;
        s.itemCount = 7;
        ReadPdf pdf(buildBarcodeLabelPdf(labels, s));
        QCOMPARE(pdf.document.pageCount(), pages);
    }

    // Each label's code, rendered and read, gives its product's barcode back.
    void codesReadBack()
    {
        // Three shapes of barcode: ten digits, letters with a hyphen, and thirteen digits.
        const QList<Product> labels {labelProduct(1, u"6200000017"_s),
                                     labelProduct(2, u"ABC-12345"_s),
                                     labelProduct(3, u"9780201379624"_s)};
        BarcodeLabelSettings s;
        // With one column a row is one label and gets a page of its own, so page i belongs to
        // labels[i]. The page count check guards that pairing.
        s.columnCount = 1;
        s.itemCount = 3;
        ReadPdf pdf(buildBarcodeLabelPdf(labels, s));
        QCOMPARE(pdf.document.pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QSizeF points = pdf.document.pagePointSize(i);
            // Rendered at four pixels a point, so that the narrow bars are wide enough to be read.
            QImage image = pdf.document.render(i, (points * 4).toSize());
            QVERIFY(!image.isNull());
            // The rendered page can have a transparent background, so it is drawn over opaque
            // white to give the reader dark bars on a light ground.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            // The painter is a temporary that ends with this statement, so the drawing is finished
            // before the image is decoded.
            QPainter(&flat).drawImage(0, 0, image);
            // A code that cannot be read becomes "none", so the failed comparison shows it beside
            // the expected barcode.
            QCOMPARE(decodeCodeImage(flat).value_or(u"none"_s), labels[i].barcode);
        }
    }

    // The print hands the preview an a4 order print that draws the same sheet.
    void printRequest()
    {
        test::FeatureFixture fixture;
        // The router is replaced before the page is made, because the test needs the print
        // viewer's route to open and the sheet's own route to start from.
        fixture.router = std::make_unique<Router>(
            test::fixtureRoutes()
            + QList<RouteDef> {{u"printViewer"_s, u"/printViewer"_s}, {u"barcode"_s, u"/barcode"_s}});
        fixture.router->go(u"/barcode"_s);
        QList<Product> mine {labelProduct(1, u"6200000001"_s), labelProduct(2, u"6200000002"_s)};
        // A copy to compare with later: choosing in the picker must not alter the caller's list.
        const QList<Product> kept = mine;
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(fixture.context(), mine));
        QTRY_VERIFY(page->picker());
        QCOMPARE(page->picker()->model()->passingCount(), 2);
        QVERIFY(page->state().labels.isEmpty());
        page->picker()->model()->setChecked(1, true);
        QTRY_COMPARE(page->state().labels.size(), 1);
        QCOMPARE(page->state().settings.itemCount, 1);
        // What the sheet chose is its own.
        QCOMPARE(mine, kept);
        page->openLabelSheetPreview();
        const RouterState shown = fixture.router->current();
        QCOMPARE(shown.name, u"printViewer"_s);
        // The request travels as the route's extra value, so it is taken from the router's current
        // state and no viewer has to be shown.
        const PrintRequest request = shown.extra.value<PrintRequest>();
        QCOMPARE(request.pageSize, PrintPageSize::a4);
        QCOMPARE(request.kind, TransTypePrint::order);
        QVERIFY(request.paint);
        QByteArray bytes;
        {
            // The inner block ends the writer and then the buffer before the bytes are loaded, so
            // the PDF is complete when it is read.
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            QPdfWriter writer(&out);
            // At 72 dots an inch one device unit equals one point, the unit of the label sizes.
            writer.setResolution(72);
            request.paint(&writer);
        }
        ReadPdf pdf(bytes);
        QCOMPARE(pdf.document.pageCount(), 1);
        // The page is 3 x (400 + 20) = 1260 points wide although the request names a4, so the
        // paint function sets the page size on the writer itself.
        QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 1260) < 0.5);
        QVERIFY(pageText(pdf.document, 0).contains(u"6200000002"_s));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        // The profile key also ends the picture names, so the row called "kurdish" writes its
        // pictures with the ending "en".
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        // Profile and look are applied before the fixture and the page are made, so the widgets
        // are built with them.
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture fixture;
        QList<Product> offered {labelProduct(1, u"6200000001"_s), labelProduct(2, u"6200000002"_s)};
        BarcodeLabelsPage *page = fixture.show(new BarcodeLabelsPage(fixture.context(), offered));
        // The window must be on screen before it is grabbed, and one product is checked so that
        // the picture and the label page have a label to show.
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QTRY_VERIFY(page->picker());
        page->picker()->model()->setChecked(0, true);
        QTRY_COMPARE(page->state().labels.size(), 1);
        QVERIFY(fixture.window->grab().save(test::screenshotPath(u"barcode_labels_"_s + profile)));
        KV_VERIFY_LOOK(fixture.window.get());
        // A rendered label page.
        BarcodeLabelSettings s = page->state().settings;
        ReadPdf pdf(buildBarcodeLabelPdf(page->state().labels, s));
        QVERIFY(pdf.document.render(0, (pdf.document.pagePointSize(0) * 2).toSize())
                    .save(test::screenshotPath(u"barcode_label_page_"_s + profile)));
        // The profile outlives this test, so the one set in initTestCase() is put back.
        test::useProfile(u"fa"_s);
    }
};

} // namespace kv

QTEST_MAIN(kv::TestBarcodeLabels)
#include "test_barcode_labels.moc"
