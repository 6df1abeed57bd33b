// The buyer's instalments on the invoice printout: the three columns and their cell texts
// (amounts in full, without a currency symbol; the description always empty), the least cell
// height by paper, and the printout's PDF read back with and without the table.

#include "../../../support/feature_fixture.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/print_pdf.h"
#include "widgets/instalment_print_table.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Strips every whitespace character. Text read back from a PDF can hold spaces and line breaks at
// other places than the source string, so both the extracted text and the wanted text go through
// here before they are compared.
QString squeeze(QString s)
{
    return s.remove(QRegularExpression(u"\\s"_s));
}

// Loads the PDF from memory and joins the text of its pages in order. The buffer is declared
// before the document because the document reads from it and must be destroyed first. A PDF that
// fails to load has no pages and gives an empty string, which callers have to rule out before they
// check that a text is absent.
QString pdfText(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QString all;
    for (int page = 0; page < document.pageCount(); ++page)
        all += document.getAllText(page).text();
    return all;
}

// Gives amounts of 1,110,000, 2,220,000 and 3,330,000, due on the 21st of April, May and June
// 2026. They differ from one another and from the date and sum in saleWith, so a match in the
// printout points at the instalment rows.
QList<InstalmentItem> threeItems()
{
    QList<InstalmentItem> items;
    for (int i = 1; i <= 3; ++i) {
        InstalmentItem it;
        it.id = i;
        it.amount = 1'110'000 * i;
        it.expireDate = DateTime(2026, 3 + i, 21);
        it.description = u"note %1"_s.arg(i);
        items.append(it);
    }
    return items;
}

Order saleWith(const QList<InstalmentItem> &items)
{
    Order o;
    o.id = 812;
    o.type = TransType::Sell;
    o.date = DateTime(2026, 3, 21);
    o.customer.name = u"Cab Traders"_s;
    OrderItem line;
    line.row = 1;
    line.product.name = u"Stove"_s;
    line.productQuantity.quantity = 1;
    line.productQuantity.unitRatio = 1;
    line.productQuantity.per = 3'750'000;
    line.productQuantity.sum = 3'750'000;
    o.items = {line};
    o.instalmentItems = items;
    return o;
}

// Rendering takes no template argument, so the case is set up through the shared current template.
// Slot 0 is selected first because the later calls write to whichever template is current. The
// defaults go in before the size and the switch, since assigning them afterwards would wipe both;
// they also keep one case's settings out of the next.
void useTemplate(PrintPageSize size, bool instalments)
{
    setCurrentPrintTemplate(0);
    currentPrintTemplate() = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
    setPrintPageSize(currentPrintTemplate(), size);
    currentPrintTemplate().printInstalmentOnOff = instalments;
}

} // namespace

class TestInstalmentPrintTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::useProfile(u"fa"_s); }

    void cells()
    {
        QCOMPARE(instalmentPrintTitles(),
                 QStringList({u"مبلغ قسط"_s, u"تاریخ سررسید"_s, u"توضیح"_s}));
        InstalmentItem it;
        it.amount = 12'500'000;
        it.expireDate = DateTime(2026, 3, 21);
        it.description = u"kept out"_s;
        const QStringList cells = instalmentPrintCells(it);
        QCOMPARE(cells.size(), 3);
        // In full, never "12.5M", and without the currency symbol.
        QCOMPARE(cells[0], u"12,500,000"_s);
        // Compared through formatDate, so the cell has to follow the active profile's date form
        // and not one fixed here.
        QCOMPARE(cells[1], formatDate(it.expireDate));
        QCOMPARE(cells[2], QString());
        // With no instalments the result is an empty string, not a table with a header alone.
        QCOMPARE(instalmentPrintTable({}, 9, 20), QString());
    }

    void cellHeight_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("height");
        QTest::newRow("80 mm roll") << int(PrintPageSize::roll8cm) << 30.0;
        QTest::newRow("57 mm roll") << int(PrintPageSize::roll57) << 12.0;
        QTest::newRow("A4") << int(PrintPageSize::a4) << 12.0;
    }
    void cellHeight()
    {
        QFETCH(int, size);
        QFETCH(double, height);
        const PageFormat format = pageFormatOf(PrintPageSize(size));
        // The 12 passed in comes back for the 57 mm roll and A4, while the 80 mm roll gets 30
        // instead.
        QCOMPARE(instalmentPrintCellHeight(format, 12), height);
        // The rows laid out stand at least that high each: the header and three instalments.
        QTextDocument doc;
        // The document's default margin would count towards its height and could hide rows that
        // are too low. Without it, four rows must reach 120 at a height of 30, or 48 at 12.
        doc.setDocumentMargin(0);
        doc.setHtml(instalmentPrintTable(threeItems(), 9, height));
        QVERIFY2(doc.size().height() >= 4 * height, qPrintable(QString::number(doc.size().height())));
    }

    // The table needs both the setting and at least one instalment; the last two rows take away
    // one of these each.
    void printout_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("table");
        QTest::newRow("three instalments") << true << 3 << true;
        QTest::newRow("none") << true << 0 << false;
        QTest::newRow("the setting off") << false << 3 << false;
    }
    void printout()
    {
        QFETCH(bool, on);
        QFETCH(int, items);
        QFETCH(bool, table);
        useTemplate(PrintPageSize::a4, on);
        const QList<InstalmentItem> listed = threeItems().mid(0, items);
        const QString text = squeeze(pdfText(renderInvoiceDocument(saleWith(listed), InvoiceLayoutKind::A4)));
        // Without this check an empty extraction would satisfy the rows that expect no table.
        QVERIFY(!text.isEmpty());
        QCOMPARE(text.contains(squeeze(u"تاریخ سررسید"_s)), table);
        // Walks all three items even when the sale lists none, so the rows without a table also
        // look for the amounts and dates that must be missing.
        for (const InstalmentItem &it : threeItems()) {
            QCOMPARE(text.contains(squeeze(instalmentPrintCells(it).at(0))), table);
            QCOMPARE(text.contains(squeeze(formatDate(it.expireDate))), table);
        }
        QVERIFY(!text.contains(u"note"_s));
    }
};

QTEST_MAIN(TestInstalmentPrintTable)
#include "test_instalment_print_table.moc"
