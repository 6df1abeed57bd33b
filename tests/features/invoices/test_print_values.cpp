// What an invoice printout writes: the item and column texts, the balance texts of journal
// lines, the receipt rows, and the block layout the template asks for.

#include "../../support/feature_fixture.h"
#include "api/server_settings.h"
#include "core/number_format.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/print_values.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Builds a journal line from its balances and amounts. On each side the remaining balance comes
// first and the line's own amount second, which is easy to swap as all four are doubles.
Trans line(double creditorRemain, double creditor, double debtorRemain, double debtor)
{
    Trans t;
    t.creditorRemain = creditorRemain;
    t.creditor = creditor;
    t.debtorRemain = debtorRemain;
    t.debtor = debtor;
    return t;
}

// Expected amounts go through the program's own formatter, without the currency symbol, so they
// follow the active profile's digits and separators.
QString plain(double value)
{
    return formatAmount(value, {.symbol = false});
}

} // namespace

class TestPrintValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::useProfile(u"en"_s); }

    void balances_data()
    {
        QTest::addColumn<Trans>("line");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("previous");
        QTest::newRow("nothing remains") << line(0, 0, 0, 0) << u"بێحیساب"_s << u"بێحیساب"_s;
        // The previous balance is what remains less the line's own amount: 100 - 30 = 70 on the
        // creditor side and, in the next row, 40 - 10 = 30 on the debtor side. The word after the
        // amount tells which side it is.
        QTest::newRow("creditor before") << line(100, 30, 0, 0) << plain(100) + u" داواکار"_s
                                         << plain(70) + u" داواکار"_s;
        QTest::newRow("debtor before") << line(0, 0, 40, 10) << plain(40) + u" قەرزدار"_s
                                       << plain(30) + u" قەرزدار"_s;
        // A line with no amount of its own changes nothing, so both texts show 50.
        QTest::newRow("debtor remains") << line(0, 0, 50, 0) << plain(50) + u" قەرزدار"_s
                                        << plain(50) + u" قەرزدار"_s;
    }
    // Kurdish words: the "en" key is the Kurdish profile.
    void balances()
    {
        // This local variable hides the helper function of the same name for the rest of the test.
        QFETCH(Trans, line);
        QFETCH(QString, current);
        QFETCH(QString, previous);
        QCOMPARE(formatTransBalance(line), current);
        QCOMPARE(formatPreviousBalance(line), previous);
    }

    // A row holds only the key and the expected text. The order behind it is put together in
    // infoValues() from the row's name, so a renamed row has to be renamed there as well or it
    // loses its setup.
    void infoValues_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("value");
        Order o;
        o.discount = 50;
        o.customer.tel = u"0661"_s;
        QTest::newRow("discount without percent") << int(InfoPrintNames::discountFactor) << plain(50);
        // The amount 50 comes first, and the percentage follows in brackets only when one is set
        // on the order.
        QTest::newRow("discount with percent")
            << int(InfoPrintNames::discountFactor) << plain(50) + u"   ("_s + formatNumber(10) + u"%)"_s;
        QTest::newRow("phone falls back to tel") << int(InfoPrintNames::phone) << u"0661"_s;
        QTest::newRow("mobile first") << int(InfoPrintNames::phone) << u"0750"_s;
        // Without a linked line the text is empty. A linked line whose balances are all zero, as
        // in the next row, prints the word for no balance.
        QTest::newRow("no linked line") << int(InfoPrintNames::previousAccountStatus) << QString();
        QTest::newRow("linked line") << int(InfoPrintNames::previousAccountStatus) << u"بێحیساب"_s;
        // A sale of 327 to a customer who owed 800: before it, and what it leaves.
        QTest::newRow("sale, before it")
            << int(InfoPrintNames::previousAccountStatus) << plain(800) + u" قەرزدار"_s;
        // The line's remaining 1127 already includes the sale of 327, so it is printed as it
        // stands; the balance before the sale is 1127 - 327 = 800.
        QTest::newRow("sale, after it")
            << int(InfoPrintNames::customerstatus) << plain(1127) + u" قەرزدار"_s;
        // 100 of it taken in cash on the invoice: booked after the sale's line.
        QTest::newRow("sale paid in part, after it")
            << int(InfoPrintNames::customerstatus) << plain(1027) + u" قەرزدار"_s;
        // The 100 received lowers only the balance after the sale, 1127 - 100 = 1027. The one
        // before it stays at 800.
        QTest::newRow("sale paid in part, before it")
            << int(InfoPrintNames::previousAccountStatus) << plain(800) + u" قەرزدار"_s;
        // A return of 327 from a customer owed 100 before it, 50 paid back on it.
        QTest::newRow("return paid back in part, after it")
            << int(InfoPrintNames::customerstatus) << plain(377) + u" داواکار"_s;
        QTest::newRow("no line, the account")
            << int(InfoPrintNames::customerstatus) << plain(90) + u" داواکار"_s;
        // The discounts of the items, 10 and 5, are added back to the sum: 1000 + 15 = 1015. The
        // order's own discount of 50 plays no part.
        QTest::newRow("items discount added") << int(InfoPrintNames::sumPriceWithsumDiscountItems)
                                              << plain(1015);
    }
    void infoValues()
    {
        QFETCH(int, key);
        QFETCH(QString, value);
        Order o;
        o.discount = 50;
        o.sumPrice = 1000;
        o.customer.tel = u"0661"_s;
        // The row's name selects the setup. The prefix "sale" covers four rows and "sale paid" two
        // of them, so those two get the payment on top of the same journal line.
        const QByteArray row = QTest::currentDataTag();
        if (row == "discount with percent")
            o.discountPercent = 10;
        if (row == "mobile first")
            o.customer.mobile = u"0750"_s;
        // A default line: it is present, but every balance in it is zero.
        if (row == "linked line")
            o.linkedTrans = Trans();
        if (row.startsWith("sale")) {
            Trans sale;
            sale.debtor = 327;
            // The balance after the sale, on the debtor side. Less the sale's 327 it gives the 800
            // owed before.
            sale.debtorRemain = 1127;
            o.linkedTrans = sale;
            o.customer.account.remain = 90; // stale: not what is printed beside the sale
            o.customer.account.creditor = 90;
        }
        if (row.startsWith("sale paid"))
            o.recAmount = 100;
        if (row.startsWith("return")) {
            o.type = TransType::RevertSell;
            Trans back;
            back.creditor = 327;
            // The balance left by the return is 427 on the creditor side. The 50 paid back reduces
            // it, so 427 - 50 = 377 is printed.
            back.creditorRemain = 427;
            o.linkedTrans = back;
            o.recAmount = 50;
        }
        if (row == "no line, the account") {
            // With no linked line the customer's account is the only source left, and its 90 is
            // printed on the creditor side.
            o.customer.account.remain = 90;
            o.customer.account.creditor = 90;
        }
        OrderItem a, b;
        a.productQuantity.discount = 10;
        b.productQuantity.discount = 5;
        o.items = {a, b};
        QCOMPARE(printInfoValue(InfoPrintNames(key), o), value);
    }

    void columnValues_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("priceTax");
        QTest::addColumn<QString>("value");
        // The price of 1005 with 10 percent tax is 1105.5. The half goes up to 1106 and is not cut
        // to 1105.
        QTest::newRow("tax price away from zero") << int(ColumnsPrintNames::taxPrice) << 10.0 << plain(1106);
        QTest::newRow("tax price, no tax") << int(ColumnsPrintNames::taxPrice) << 0.0 << plain(1005);
        QTest::newRow("name trimmed") << int(ColumnsPrintNames::name) << 0.0 << u"چا"_s;
        QTest::newRow("row") << int(ColumnsPrintNames::rowIndex) << 0.0 << u"3"_s;
        // The unit column prints the quantity together with the unit's name.
        QTest::newRow("unit") << int(ColumnsPrintNames::unit) << 0.0 << formatNumber(2.5) + u" kg"_s;
        QTest::newRow("percent") << int(ColumnsPrintNames::discountPercent) << 0.0 << plain(5) + u" %"_s;
    }
    void columnValues()
    {
        QFETCH(int, key);
        QFETCH(double, priceTax);
        QFETCH(QString, value);
        // The tax rate lives in settings shared by the whole program, so the old value is kept for
        // putting back.
        const double before = serverSettings().priceTax;
        serverSettings().priceTax = priceTax;
        OrderItem item;
        item.row = 3;
        item.product.name = u"  چا "_s;
        item.productQuantity.per = 1005;
        item.productQuantity.quantity = 2.5;
        item.productQuantity.unitName = u"kg"_s;
        item.productQuantity.discountPercent = 5;
        const QString printed = printColumnValue(ColumnsPrintNames(key), Order(), item);
        // Restored before the comparison, because QCOMPARE leaves the function when it fails and
        // the changed tax would then reach the rows that follow.
        serverSettings().priceTax = before;
        QCOMPARE(printed, value);
    }

    // The quantities are added before they are written: 2.5 and 1.5 make 4, three halves 1.5.
    void totalQuantity()
    {
        Order o;
        for (double q : {2.5, 1.5}) {
            OrderItem item;
            item.productQuantity.quantity = q;
            o.items.append(item);
        }
        // The count is of lines, not of goods: two items give 2 although their quantities add up
        // to 4.
        QCOMPARE(printLineCount(o), u"2"_s);
        QCOMPARE(printTotalQuantity(o), formatNumber(4));
        o.items.clear();
        for (int i = 0; i < 3; ++i) {
            OrderItem item;
            item.productQuantity.quantity = 0.5;
            o.items.append(item);
        }
        // Rounding each half before adding would give 0 or 3, so 1.5 shows that the sum is made
        // from the unrounded quantities.
        QCOMPARE(printTotalQuantity(o), formatNumber(1.5));
    }

    // A pay receipt names the supplier it paid, not the cash box it paid from; a receive
    // receipt the customer who paid in.
    void receiptParty_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("party");
        QTest::newRow("pay") << int(TransType::CashPayDoc) << u"Supplier"_s;
        QTest::newRow("receive") << int(TransType::CashRecDoc) << u"Buyer"_s;
    }
    void receiptParty()
    {
        QFETCH(int, kind);
        QFETCH(QString, party);
        Doc doc;
        doc.type = TransType(kind);
        // The money leaves the cash box in a payment and enters it in a receipt, so the box is the
        // "from" account in one and the "to" account in the other. The party to print is always
        // the opposite side.
        const bool pay = doc.type == TransType::CashPayDoc;
        doc.AccountFrom.name = pay ? u"Cash box"_s : u"Buyer"_s;
        doc.AccountTo.name = pay ? u"Supplier"_s : u"Cash box"_s;
        // Both journal lines start at zero and only the party's line then gets 70. If the balance
        // were taken from the cash box's line, the last row would not show that amount.
        doc.from = line(0, 0, 0, 0);
        doc.to = line(0, 0, 0, 0);
        (pay ? doc.to : doc.from).creditorRemain = 70;
        doc.AccountCreator.name = u"Visitor A"_s;
        const DocumentReceiptBody body = buildDocumentReceiptBody(doc);
        QCOMPARE(body.rows.size(), 6);
        QCOMPARE(body.rows[0].value, u"Visitor A"_s);
        QVERIFY(body.rows[0].boxed);
        QCOMPARE(body.rows[1].value, party);
        QCOMPARE(body.rows[5].value, plain(70) + u" داواکار"_s);
        QVERIFY(!body.rows[5].boxed);
        // No amounts are set on the document, and this row then prints "0" and not an empty text.
        QCOMPARE(body.rows[4].value, u"0"_s);
    }

    // The roll stands its detail items in one column, ordered by the footer template; the
    // pages put each position group in a column of its own.
    void detailColumns()
    {
        // A copy of the default settings, so changing the footer template below does not touch the
        // shared one.
        InvoicePrintSettings t = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
        const DetailInfoBlock page = detailInfoBlock(t, false);
        const DetailInfoBlock roll = detailInfoBlock(t, true);
        QCOMPARE(roll.columns.size(), 1);
        QVERIFY(page.columns.size() >= 2);
        // The number of rows does not depend on the paper; only the split into columns does.
        QCOMPARE(roll.rows, page.rows);
        qsizetype shownGrouped = 0;
        for (const auto &column : page.columns)
            shownGrouped += column.size();
        // The single column of the roll holds as many items as all the page's columns together, so
        // the regrouping neither drops nor repeats any.
        QCOMPARE(roll.columns.first().size(), shownGrouped);
        // "Template 1": the left items first on the roll.
        QCOMPARE(roll.columns.first().first().position, PositionType::left);
        t.footerTemplate = u"Template 2"_s;
        QCOMPARE(detailInfoBlock(t, true).columns.first().first().position, PositionType::right);
    }

    // Shown columns right to left, the name column 20 wide on the roll.
    void tableColumns()
    {
        const InvoicePrintSettings t = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
        const QList<PrintColumn> page = invoiceTableColumns(t, false);
        const QList<PrintColumn> roll = invoiceTableColumns(t, true);
        // The list is in drawing order from left to right. For a table read from the right, the
        // template's first column therefore comes last.
        QCOMPARE(page.last().key, t.printColumns.first().key);
        for (const PrintColumn &c : page)
            QVERIFY(c.show);
        for (const PrintColumn &c : roll)
            if (c.key == ColumnsPrintNames::name)
                QCOMPARE(c.width, 20.0);
        for (const PrintColumn &c : page)
            if (c.key == ColumnsPrintNames::name)
                QCOMPARE(c.width, 30.0);
    }

    // The layout does not simply follow the paper: of the two rolls only the 80 mm one has the
    // Roll layout, while the 57 mm one shares Base with A5.
    void formats_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("paper");
        QTest::newRow("A4") << int(PrintPageSize::a4) << int(InvoiceLayoutKind::A4) << int(PrintPageSize::a4);
        QTest::newRow("A5") << int(PrintPageSize::a5) << int(InvoiceLayoutKind::Base) << int(PrintPageSize::a5);
        QTest::newRow("80 mm") << int(PrintPageSize::roll8cm) << int(InvoiceLayoutKind::Roll)
                               << int(PrintPageSize::roll8cm);
        QTest::newRow("57 mm") << int(PrintPageSize::roll57) << int(InvoiceLayoutKind::Base)
                               << int(PrintPageSize::roll57);
    }
    void formats()
    {
        QFETCH(int, size);
        QFETCH(int, layout);
        QFETCH(int, paper);
        const PageFormat format = pageFormatOf(PrintPageSize(size));
        QCOMPARE(int(chooseInvoiceLayout(format)), layout);
        // The format made from a size must lead back to that same size, so the two conversions
        // have to be kept in step.
        QCOMPARE(int(pageSizeOfFormat(format)), paper);
        // The Roll layout has a fixed row height of 30; the others take theirs from the current
        // template.
        QCOMPARE(invoiceRowHeight(InvoiceLayoutKind(layout)),
                 layout == int(InvoiceLayoutKind::Roll) ? 30.0 : currentPrintTemplate().rowheight);
    }

    // Any other paper (a printer's Letter) prints on the template's format.
    void otherPaperIsTheTemplates()
    {
        setCurrentPrintTemplate(0);
        setPrintPageSize(currentPrintTemplate(), PrintPageSize::a4);
        // Letter is 8.5 by 11 inches, which at 72 points to the inch is 612 by 792.
        const PageFormat letter {612, 792, 36, 36, 36, 36};
        QCOMPARE(normaliseInvoiceFormat(letter), pageFormatOf(PrintPageSize::a4));
        setPrintPageSize(currentPrintTemplate(), PrintPageSize::a5);
        // Even the 57 mm roll, which has a format of its own, gives way to the template's paper.
        // The template is moved to A5 first, so the answer must follow it and cannot be a fixed
        // A4.
        QCOMPARE(normaliseInvoiceFormat(pageFormatOf(PrintPageSize::roll57)), pageFormatOf(PrintPageSize::a5));
    }

    // The word is left out for a PreSell order when the flag is true. Changing either the flag or
    // the order's type brings it back.
    void titles()
    {
        Order o;
        o.type = TransType::PreSell;
        QVERIFY(!invoiceTitle(o, true).contains(u"وەسڵ"_s));
        QVERIFY(invoiceTitle(o, false).contains(u"وەسڵ"_s));
        o.type = TransType::Sell;
        QVERIFY(invoiceTitle(o, true).contains(u"وەسڵ"_s));
    }

    // The page theme: the format as given, the template's side margins, 10 above and below.
    void pageTheme()
    {
        // A reference, so the margins set here stay in the shared template. Left and right get
        // different values so that swapping them would be noticed.
        InvoicePrintSettings &t = currentPrintTemplate();
        t.inviceMarginL = 12;
        t.inviceMarginR = 7;
        const PageFormat a4 = pageFormatOf(PrintPageSize::a4);
        const PrintPageTheme theme = buildInvoicePageTheme(a4, QFont(), QFont());
        // The format passes through unchanged; the margins are carried in the theme's own fields.
        QCOMPARE(theme.format, a4);
        QCOMPARE(theme.marginLeft, 12.0);
        QCOMPARE(theme.marginTop, 10.0);
        QCOMPARE(theme.marginRight, 7.0);
        QCOMPARE(theme.marginBottom, 10.0);
        QCOMPARE(theme.direction, Qt::RightToLeft);
        // This class has no init() that resets the template between tests, so the uneven margins
        // are not left behind.
        t.inviceMarginL = t.inviceMarginR = 9;
    }
};

} // namespace kv

// Supplies main and the application object, and runs each private slot as a test with its matching
// _data slot.
QTEST_MAIN(kv::TestPrintValues)
#include "test_print_values.moc"
