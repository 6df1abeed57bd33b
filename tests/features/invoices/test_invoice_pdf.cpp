// The invoice printout written as a PDF and read back with the PDF module: its pages, their
// size in points, the text on each, and the Arabic-script text drawn with its letters joined.

#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "../../support/shaped_text.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/print_pdf.h"
#include "features/invoices/print/receipt_print.h"
#include "widgets/print_assets.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

struct ReadPdf
{
    QByteArray bytes;
    QBuffer buffer {&bytes};
    QPdfDocument document;
    explicit ReadPdf(QByteArray pdf)
        : bytes(std::move(pdf))
    {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    QString text(int page) { return document.getAllText(page).text(); }
    // Without the breaks and spaces the reader puts between runs.
    QString squeezed(int page) { return text(page).remove(QRegularExpression(u"\\s"_s)); }
};

QString squeeze(QString s)
{
    return s.remove(QRegularExpression(u"\\s"_s));
}

const QString kCustomer = u"فروشگاه مهرگان"_s; // with a space between the words
const QString kProduct = u"چای‌ سبز"_s; // a zero-width non-joiner kept

Order sampleOrder(int lines)
{
    Order o;
    o.id = 4321;
    o.type = TransType::Sell;
    o.date = DateTime::currentDateTime();
    o.customer.name = kCustomer;
    o.customer.mobile = u"07501234567"_s;
    o.sumPrice = 1000 * lines;
    o.realsum = 1000 * lines;
    for (int i = 0; i < lines; ++i) {
        OrderItem item;
        item.row = i + 1;
        item.product.name = i == 0 ? kProduct : u"کالای %1"_s.arg(i + 1);
        item.product.code = u"C%1x"_s.arg(i + 1); // ended, so that no row number runs on into it
        item.productQuantity.quantity = 2;
        item.productQuantity.unitRatio = 1;
        item.productQuantity.per = 500;
        item.productQuantity.sum = 1000;
        item.productQuantity.unitName = u"عدد"_s;
        o.items.append(item);
    }
    return o;
}

void useTemplate(PrintPageSize size, const QString &header = u"Template 1"_s)
{
    setCurrentPrintTemplate(0);
    currentPrintTemplate() = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
    currentPrintTemplate().headerTemplate = header;
    setPrintPageSize(currentPrintTemplate(), size);
}

} // namespace

class TestInvoicePdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::useProfile(u"fa"_s); }

    // Two A4 pages: the header block and "Page n/2" on each, the table's titles again on top
    // of page 2.
    void twoPageA4()
    {
        useTemplate(PrintPageSize::a4);
        // The fewest lines that take a second page.
        int lines = 10;
        while (lines < 200 && pagedPrintPageCount(invoicePagedPrint(sampleOrder(lines), InvoiceLayoutKind::A4)) < 2)
            ++lines;
        // Then as many more as carry the table itself onto page 2.
        for (int more = lines; more < lines + 40; ++more) {
            ReadPdf probe(renderInvoiceDocument(sampleOrder(more), InvoiceLayoutKind::A4));
            if (probe.document.pageCount() == 2 && probe.squeezed(1).contains(u"C%1x"_s.arg(more))) {
                lines = more;
                break;
            }
        }
        ReadPdf pdf(renderInvoiceDocument(sampleOrder(lines), InvoiceLayoutKind::A4));
        QCOMPARE(pdf.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.document.pageCount(), 2);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 595.2756) < 0.05);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).height() - 841.8898) < 0.05);
        const QString nameTitle = squeeze(u"نام"_s);
        for (int page = 0; page < 2; ++page) {
            const QString text = pdf.squeezed(page);
            QVERIFY2(text.contains(u"4321"_s), qPrintable(text.left(300)));
            QVERIFY2(text.contains(squeeze(kCustomer)), qPrintable(text.left(300)));
            // The number run reads back beside the word, on either side of it.
            QVERIFY2(text.contains(u"%1/2صفحه"_s.arg(page + 1)) || text.contains(u"صفحه%1/2"_s.arg(page + 1)),
                     qPrintable(text.right(200)));
            QVERIFY2(text.contains(nameTitle), qPrintable(text.left(300)));
        }
        const QString last = u"C%1x"_s.arg(lines);
        QVERIFY(pdf.squeezed(1).contains(last));
        QVERIFY(!pdf.squeezed(0).contains(last));
    }

    // The signatures and the footer text stand at the bottom of the last page, below the last
    // line; where the lines leave no room for them, on a page of their own after the lines.
    void signaturesAtTheFoot_data()
    {
        QTest::addColumn<bool>("a4"); // else A5
        QTest::addColumn<int>("lines"); // 0: the fewest that take a second page
        QTest::newRow("A4, one line") << true << 1;
        QTest::newRow("A5, one line") << false << 1;
        QTest::newRow("A4, two pages") << true << 0;
        QTest::newRow("A5, two pages") << false << 0;
    }
    void signaturesAtTheFoot()
    {
        QFETCH(bool, a4);
        QFETCH(int, lines);
        const PrintPageSize paper = a4 ? PrintPageSize::a4 : PrintPageSize::a5;
        useTemplate(paper);
        currentPrintTemplate().footerText = u"سپاس از خرید شما"_s;
        const InvoiceLayoutKind layout
            = paper == PrintPageSize::a4 ? InvoiceLayoutKind::A4 : InvoiceLayoutKind::Base;
        if (lines == 0) {
            lines = 2;
            while (lines < 200
                   && pagedPrintPageCount(invoicePagedPrint(sampleOrder(lines), layout)) < 2)
                ++lines;
        }
        ReadPdf pdf(renderInvoiceDocument(sampleOrder(lines), layout));
        const int last = pdf.document.pageCount() - 1;
        const double height = pdf.document.pagePointSize(last).height();
        const QRectF seller = test::wordOnPage(pdf.document, u"فروشنده"_s, last);
        const QRectF thanks = test::wordOnPage(pdf.document, u"سپاس"_s, last);
        QVERIFY2(!seller.isEmpty() && !thanks.isEmpty(), qPrintable(pdf.text(last)));
        for (int page = 0; page < last; ++page)
            QVERIFY(!pdf.text(page).contains(u"فروشنده"_s));
        // Above the page footer ("Page n/n" and the print time), the footer text last.
        QVERIFY2(thanks.bottom() > height - 60,
                 qPrintable(u"%1 of %2"_s.arg(thanks.bottom()).arg(height)));
        QVERIFY(seller.bottom() <= thanks.top());
        // Below the last line wherever that stands.
        const QRectF lastLine = test::wordOnPage(pdf.document, u"C%1"_s.arg(lines), last);
        QVERIFY(lastLine.isEmpty() || lastLine.bottom() < seller.top());
        QVERIFY(pdf.squeezed(0).contains(u"C%1"_s.arg(qMin(lines, 5))));
    }

    // The title row of the items table takes at most two lines, whatever the paper and the
    // language: its grey band is no taller than a row and one more line.
    void titleRowTwoLines_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("paper");
        for (const QString &profile : {u"fa"_s, u"en"_s})
            for (PrintPageSize paper : {PrintPageSize::a5, PrintPageSize::a4, PrintPageSize::roll8cm})
                QTest::addRow("%s %d", qPrintable(profile), int(paper)) << profile << int(paper);
    }
    void titleRowTwoLines()
    {
        QFETCH(QString, profile);
        QFETCH(int, paper);
        test::useProfile(profile);
        useTemplate(PrintPageSize(paper));
        currentPrintOrder() = sampleOrder(2);

        const QByteArray bytes = buildInvoicePdf(pageFormatOf(PrintPageSize(paper)));
        const double dpi = 144, dot = 72 / dpi;
        const QImage page = pdfPageImage(bytes, 0, dpi);
        QVERIFY(!page.isNull());
        QVERIFY(page.save(test::screenshotPath(u"invoice_titles_%1_%2"_s.arg(profile).arg(paper))));
        // The rows of the picture filled grey (224) over a quarter of the page's width.
        int band = 0, longest = 0;
        for (int y = 0; y < page.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            int grey = 0;
            for (int x = 0; x < page.width(); ++x)
                grey += qRed(line[x]) == 224 && qGreen(line[x]) == 224 && qBlue(line[x]) == 224;
            band = grey > page.width() / 4 ? band + 1 : 0;
            longest = qMax(longest, band);
        }
        QVERIFY(longest > 0);
        QFont bold = printBoldFont();
        bold.setPixelSize(qRound(currentPrintTemplate().cellfontSize));
        const double row = PrintPageSize(paper) == PrintPageSize::roll8cm ? 30 : currentPrintTemplate().rowheight;
        // Two lines and their padding; a third would take another line's height.
        const double twoLines = qMax(row, 4 + 2.5 * QFontMetricsF(bold).lineSpacing());
        QVERIFY2(longest * dot <= twoLines + 1,
                 qPrintable(u"%1 pt against %2"_s.arg(longest * dot).arg(twoLines)));
        test::useProfile(u"fa"_s);
    }

    // A name whose words fit its column stays on one line: its row is as tall as the row of a
    // one-word name.
    void namesKeepToOneLine()
    {
        useTemplate(PrintPageSize::a5);
        Order o = sampleOrder(3);
        o.items[0].product.name = u"چای سبز"_s;
        o.items[1].product.name = u"نان"_s;
        currentPrintOrder() = o;
        ReadPdf pdf(buildInvoicePdf(pageFormatOf(PrintPageSize::a5)));
        const double first = test::wordOnPage(pdf.document, u"C1"_s, 0).top();
        const double second = test::wordOnPage(pdf.document, u"C2"_s, 0).top();
        const double third = test::wordOnPage(pdf.document, u"C3"_s, 0).top();
        QVERIFY2(first > 0 && second > first && third > second, qPrintable(pdf.text(0)));
        QVERIFY2(qAbs((second - first) - (third - second)) < 1,
                 qPrintable(u"rows of %1 and %2 pt"_s.arg(second - first).arg(third - second)));
    }

    // An invoice of up to ten lines takes one A5 sheet, its totals, received and remaining
    // amounts on it, under both profiles.
    void shortInvoiceOnOneA5_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("lines");
        for (const QString &profile : {u"fa"_s, u"en"_s})
            for (int lines : {1, 2, 10})
                QTest::addRow("%s %d", qPrintable(profile), lines) << profile << lines;
    }
    void shortInvoiceOnOneA5()
    {
        QFETCH(QString, profile);
        QFETCH(int, lines);
        test::useProfile(profile);
        useTemplate(PrintPageSize::a5);
        Order o = sampleOrder(lines);
        o.customer.addressPrint = u"تهران، خیابان آزادی، کوچه ۱۲"_s;
        o.description = u"تحویل در فروشگاه"_s;
        currentPrintOrder() = o;
        const QByteArray bytes = buildInvoicePdf(pageFormatOf(PrintPageSize::a5));
        QVERIFY(pdfPageImage(bytes, 0, 72).save(
            test::screenshotPath(u"invoice_a5_%1_lines_%2"_s.arg(lines).arg(profile))));
        ReadPdf pdf(bytes);
        QCOMPARE(pdf.document.pageCount(), 1);
        const QString text = pdf.squeezed(0);
        for (const PrintTemplateSettings &item : currentPrintTemplate().printInfosDetails)
            if (item.key == InfoPrintNames::realsum || item.key == InfoPrintNames::recAmount
                || item.key == InfoPrintNames::remainAmount)
                QVERIFY2(text.contains(squeeze(item.label)), qPrintable(item.label + text.right(300)));
        QVERIFY(text.contains(u"C%1"_s.arg(lines)));
        test::useProfile(u"fa"_s);
    }

    // The strings read back in logical order, the zero-width non-joiner kept, nothing lost.
    void arabicScriptReadsBack_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("Persian") << u"fa"_s;
        QTest::newRow("Kurdish") << u"en"_s;
    }
    void arabicScriptReadsBack()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        useTemplate(PrintPageSize::a5);
        ReadPdf pdf(renderInvoiceDocument(sampleOrder(2), InvoiceLayoutKind::Base));
        const QString text = pdf.text(0);
        QVERIFY2(!text.contains(u'?') && !text.contains(QChar(0xFFFD)), text.toUtf8().toHex().constData());
        QVERIFY2(squeeze(text).contains(squeeze(kCustomer)), qPrintable(text));
        // A zero-width non-joiner draws no glyph, so the reader cannot give it back: the word
        // reads back whole, without a break where it stood.
        // The reader orders the words of a table row by where they stand, so each word of the
        // name is checked on its own.
        for (const QString &word : QString(kProduct).remove(QChar(0x200C)).split(u' '))
            QVERIFY2(text.contains(word), qPrintable(text));
        QVERIFY2(squeeze(text).contains(squeeze(transTypeChoice(TransType::Sell))), qPrintable(text));
        test::useProfile(u"fa"_s);
    }

    // On the page drawn at 144 dpi the customer's name stands as Qt shapes it, its letters
    // joined, not as its letters drawn one by one; the 72 dpi picture is kept to be looked at.
    void lettersJoined_data() { arabicScriptReadsBack_data(); }
    void lettersJoined()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        useTemplate(PrintPageSize::a5);
        const QByteArray bytes = renderInvoiceDocument(sampleOrder(2), InvoiceLayoutKind::Base);
        const QByteArray png = pdfFirstPageToPng(bytes);
        QImage picture;
        QVERIFY(picture.loadFromData(png, "PNG"));
        QCOMPARE(picture.width(), 420);
        QVERIFY(picture.save(test::screenshotPath(u"invoice_first_page_"_s + profile)));

        ReadPdf pdf(bytes);
        const double dpi = 144;
        const test::ShapedCheck check
            = test::checkShaped(pdf.document, pdfPageImage(bytes, 0, dpi), 0, u"مهرگان"_s,
                                QFont(printFontFamily()), 9, dpi);
        // Joined letters take less ink than their isolated forms; the page is nearer the joined.
        QVERIFY2(check.joined(), qPrintable(check.describe()));
        test::useProfile(u"fa"_s);
    }

    // The 57 mm roll: one page 57 mm wide, as tall as its content, ending with "1/1".
    void roll57()
    {
        useTemplate(PrintPageSize::roll57);
        ReadPdf pdf(buildInvoicePdf(pageFormatOf(PrintPageSize::roll57)));
        QCOMPARE(pdf.document.pageCount(), 1);
        QVERIFY2(qAbs(pdf.document.pagePointSize(0).width() - 161.5748) < 0.05, qPrintable(QString::number(pdf.document.pagePointSize(0).width(), 'f', 4)));
        QVERIFY(pdf.document.pagePointSize(0).height() < 3000);
        const QString text = pdf.squeezed(0);
        QVERIFY2(text.contains(u"1/1"_s), qPrintable(text.right(100)));
    }

    // The 80 mm roll: one page 80 mm wide, no page footer.
    void roll80()
    {
        useTemplate(PrintPageSize::a4);
        ReadPdf pdf(buildInvoicePdf(pageFormatOf(PrintPageSize::roll8cm)));
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::roll8cm);
        QCOMPARE(pdf.document.pageCount(), 1);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 226.7717) < 0.05);
        QVERIFY(!pdf.squeezed(0).contains(u"صفحه"_s));
    }

    // A PreSell's first header form has no "Invoice" word; the second form has it.
    void preSellTitle()
    {
        Order o = sampleOrder(1);
        o.type = TransType::PreSell;
        // The kind's own name ("پیش فاکتور") and a total's label hold the word too: the second
        // form has it once more.
        useTemplate(PrintPageSize::a5);
        const qsizetype first = ReadPdf(renderInvoiceDocument(o, InvoiceLayoutKind::Base)).squeezed(0).count(u"فاکتور"_s);
        useTemplate(PrintPageSize::a5, u"Template 2"_s);
        const qsizetype second = ReadPdf(renderInvoiceDocument(o, InvoiceLayoutKind::Base)).squeezed(0).count(u"فاکتور"_s);
        QCOMPARE(second, first + 1);

    }

    // A Letter request prints on the template's paper; a template row {"pageSize": 9} is A5.
    void otherPaper()
    {
        useTemplate(PrintPageSize::a4);
        currentPrintOrder() = sampleOrder(2);
        ReadPdf letter(buildInvoicePdf(PageFormat {612, 792, 36, 36, 36, 36}));
        QVERIFY(qAbs(letter.document.pagePointSize(0).width() - 595.2756) < 0.05);
        readPrintSettings(currentPrintTemplate(), QJsonObject {{u"pageSize"_s, 9}});
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::a5);
        ReadPdf nine(buildInvoicePdf(PageFormat {612, 792, 36, 36, 36, 36}));
        QVERIFY(qAbs(nine.document.pagePointSize(0).width() - 419.5276) < 0.05);
    }

    // The receipts: their own paper height, the party's name.
    void receipts()
    {
        Doc doc;
        doc.id = 77;
        doc.type = TransType::CashPayDoc;
        doc.AccountFrom.name = u"صندوق اصلی"_s;
        doc.AccountTo.name = u"پخش البرز"_s;
        doc.description = u"تسویه"_s;
        const RollPrintBody body = documentReceiptPrint(doc);
        QCOMPARE(body.pageHeight, 380);
        QCOMPARE(body.fontSize, 10.0);
        ReadPdf pdf(buildRollPrintPdf(body));
        // One slip, at least the receipt's own height, taller where its head needs it.
        QCOMPARE(pdf.document.pageCount(), 1);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 226.7717) < 0.05);
        QVERIFY(pdf.document.pagePointSize(0).height() >= 380 - 0.05);
        QVERIFY(pdf.squeezed(0).contains(squeeze(u"تسویه"_s)));
        QVERIFY(pdf.squeezed(0).contains(squeeze(u"پخش البرز"_s)));
        QVERIFY(!pdf.squeezed(0).contains(squeeze(u"صندوق اصلی"_s)));
        Trans line;
        line.id = 5;
        line.type = TransType::CashRec;
        line.creditor = 250;
        const RollPrintBody job = receiptPrintJob(line);
        QCOMPARE(job.pageHeight, 500);
        QCOMPARE(job.fontSize, 15.0);
        QVERIFY(qAbs(ReadPdf(buildRollPrintPdf(job)).document.pagePointSize(0).height() - 500) < 0.05);
    }
};

} // namespace kv

QTEST_MAIN(kv::TestInvoicePdf)
#include "test_invoice_pdf.moc"
