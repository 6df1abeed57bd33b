// Printing as a shop does it, the program as main starts it against the development server:
// the products pane's table printed through the preview, the paper changed, the printout
// saved and read back, the preview seen under both profiles, and the way back; a sale to a
// customer of a Persian name made at the desk, stored with F3 and printed with F7 on the A4
// template, then on A5 and as the 80 mm roll receipt, read back and rasterised.

#include "../support/screen_look.h"
#include "../support/shaped_text.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/app_state.h"
#include "features/command_menu.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/feature_page.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/print_pdf.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "journey.h"
#include "../support/preview_pages.h"
#include "models/invoice_print_settings.h"
#include "test_paths.h"
#include "widgets/button_row.h"
#include "widgets/choice_dialog.h"
#include "widgets/messages.h"

#include <QBuffer>
#include <QComboBox>
#include <QLayout>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

ProductsTab *shownTab(const test::Journey &j)
{
    for (ProductsTab *tab : j.page()->findChildren<ProductsTab *>())
        if (tab->isVisible())
            return tab;
    return nullptr;
}

bool press(CommandMenu *menu, const QStringList &names, const QString &name)
{
    const qsizetype at = names.indexOf(name);
    if (!menu || at < 0 || at >= menu->commands()->buttons().size())
        return false;
    QToolButton *b = menu->commands()->buttons().at(at);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

bool tableLoaded(ProductsTab *tab)
{
    return tab && tab->table() && !tab->table()->screen()->isLoading()
        && tab->table()->grid()->model()->passingCount() > 0;
}

// The preview as the user sees it, under each profile, into the screenshots folder.
void grabUnderBothProfiles(test::Journey &j, const QString &name)
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        test::Journey::settleRebuiltPages();
        QVERIFY(test::waitForPreviewPages(j.window()));
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(j.window()->grab().save(test::screenshotPath(name + u'_' + edition)));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    test::Journey::settleRebuiltPages();
}

CustomerGridScreen *shownCustomerGrid(const test::Journey &j)
{
    for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>())
        if (s->isVisible() && s->gridScreen() && s->gridScreen()->isVisible()
            && s->gridScreen()->grid()->model()->displayedCount() > 0)
            return s->gridScreen();
    return nullptr;
}

ChoiceDialog *shownChoice()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestPrintJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridPrintout()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_products"_s));
        QTRY_VERIFY(shownTab(j));
        ProductsTab *tab = shownTab(j);
        QTRY_VERIFY_WITH_TIMEOUT(tableLoaded(tab), 20000);
        ProductTableView *table = tab->table();
        const GridModel *model = table->grid()->model();
        const QString firstName = model->displayedRow(0).value(u"name"_s).toString();
        const int products = model->passingCount();

        // "Print": the preview of the table on A4, titled by the report's words.
        QVERIFY(press(table->menu(), table->commandNames(), u"Print"_s));
        QTRY_VERIFY(j.pageAs<PrintViewerPage>());
        auto *preview = j.pageAs<PrintViewerPage>();
        QCOMPARE(preview->paperChoice()->currentText(), u"A4"_s);
        QVERIFY(!preview->action(u"printSettings"_s)); // the grid's paper is its own
        QTRY_VERIFY(preview->document()->pageCount() >= 1);
        QVERIFY(qAbs(preview->document()->pagePointSize(0).width() - 595.2756) < 0.05);

        // Another paper leaves the printout on A4.
        preview->paperChoice()->setCurrentIndex(preview->paperChoice()->findText(u"8CM"_s));
        Q_EMIT preview->paperChoice()->activated(preview->paperChoice()->currentIndex());
        QVERIFY(qAbs(preview->document()->pagePointSize(0).width() - 595.2756) < 0.05);
        QVERIFY(test::waitForPreviewPages(j.window()));
        QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_grid_printout"_s)));
        KV_VERIFY_LOOK(j.window());

        // Saved into the documents folder and read back.
        QStringList opened;
        preview->state().openFile = [&opened](const QString &path) { opened.append(path); return true; };
        QVERIFY(j.click(u"printSave"_s));
        const QString saved = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + u"/document.pdf"_s;
        QTRY_COMPARE(opened, QStringList {saved});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QVERIFY(document.pageCount() >= 1);
        QCOMPARE(document.metaData(QPdfDocument::MetaDataField::Creator).toString(), u"KelvoranApp"_s);
        QString text;
        for (int page = 0; page < document.pageCount(); ++page)
            text += document.getAllText(page).text();
        // A name may wrap in its cell: each of its words reads back.
        const auto printed = [&text](const QString &name) {
            for (const QString &word : name.split(u' ', Qt::SkipEmptyParts))
                if (!text.contains(word))
                    return false;
            return true;
        };
        QVERIFY2(printed(firstName), qPrintable(text.left(400)));
        const QString lastName = model->displayedRow(products - 1).value(u"name"_s).toString();
        QVERIFY(printed(lastName));

        grabUnderBothProfiles(j, u"journey_print_preview"_s);
        preview = j.pageAs<PrintViewerPage>();
        QVERIFY(preview);
        QVERIFY(preview->document()->pageCount() >= 1);

        // Escape backs out to the table.
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());
        QTRY_VERIFY(shownTab(j));
    }

    // The accounts pane's customer grid: its Print's second button prints the grid on a
    // landscape A4 page, titled "Customers"; Escape leads back to the grid.
    void customerGridLandscape()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_account"_s));
        CustomerGridScreen *grid = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((grid = shownCustomerGrid(j)), 20000);
        ButtonRow *row = grid->menu()->commands();
        const int print = int(grid->commandNames().indexOf(u"Print"_s));
        QVERIFY(print >= 0);
        // The entry's small second button stands right after its own.
        QToolButton *main = row->buttons().at(print);
        const int at = row->layout()->indexOf(main);
        auto *second = qobject_cast<QToolButton *>(row->layout()->itemAt(at + 1)->widget());
        QVERIFY(second && second != row->buttons().value(print + 1));
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<PrintViewerPage>(), 10000);
        auto *preview = j.pageAs<PrintViewerPage>();
        QTRY_VERIFY(preview->document()->pageCount() >= 1);
        QVERIFY(qAbs(preview->document()->pagePointSize(0).width() - 841.8898) < 0.05);
        QVERIFY(qAbs(preview->document()->pagePointSize(0).height() - 595.2756) < 0.05);
        QVERIFY(preview->document()->getAllText(0).text().contains(u"مشتریان"_s));
        QVERIFY(test::waitForPreviewPages(j.window()));
        QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_customers_landscape"_s)));
        KV_VERIFY_LOOK(j.window());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());
        QTRY_VERIFY(shownCustomerGrid(j));
    }

    // The 80 mm template prints straight to its printer; this machine has none: the desk says
    // so and offers the preview, which shows the roll receipt; Escape leads back to the desk.
    void rollTemplateWithoutPrinter()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        j.peer.setSettingRow(u"invoicePrintTemplate_1"_s, u"{\\\"pageSize\\\": 0}"_s);
        QVERIFY(test::Journey::keyringAvailable());
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::roll8cm);
        test::makeTheSale(j);
        QTest::keyClick(test::shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(test::desk(j).order().id > 0 && !test::desk(j).order().change,
                                 10000);

        QTest::keyClick(test::shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F7);
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownChoice()), 10000);
        QVERIFY2(dialog->message().contains(u"چاپگری پیدا نشد"_s), qPrintable(dialog->message()));
        QVERIFY(!j.pageAs<PrintViewerPage>());
        QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<PrintViewerPage>(), 10000);
        auto *preview = j.pageAs<PrintViewerPage>();
        QTRY_VERIFY(preview->document()->pageCount() == 1);
        QCOMPARE(preview->paperChoice()->currentText(), u"8CM"_s);
        QVERIFY(qAbs(preview->document()->pagePointSize(0).width() - 226.77) < 0.05);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());
        QTRY_VERIFY(test::shownDesk(j));
    }

    void aSaleAndItsReceipt()
    {
        test::Journey j;
        QString error;
        // The shop's first template prints on A4 (its row on the server, read at sign-in).
        QVERIFY2(j.begin(&error), qPrintable(error));
        j.peer.setSettingRow(u"invoicePrintTemplate_1"_s, u"{\\\"pageSize\\\": 1}"_s);
        QVERIFY(test::Journey::keyringAvailable());
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::a4);
        test::makeTheSale(j);

        // The sale goes to a customer of a Persian name, picked on the customer bar.
        const QString customer = u"مریم رضایی"_s;
        QPushButton *bar = test::shownDesk(j)->header()->customerBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Space);
        // The invoice has a customer and lines: the change is for this invoice ("Edit").
        QTRY_VERIFY_WITH_TIMEOUT(shownChoice(), 5000);
        QTest::mouseClick(shownChoice()->button(ChoiceDialog::No), Qt::LeftButton);
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
        test::typeText(picker->searchField(), u"مریم"_s, 80);
        QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().customer.name, customer, 5000);

        QTest::keyClick(test::shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(test::desk(j).order().id > 0 && !test::desk(j).order().change,
                                 10000);
        const Order sale = test::desk(j).order();
        QCOMPARE(sale.items.size(), qsizetype(2));

        // F7: the preview of the stored invoice on its template's paper, A4.
        QTest::keyClick(test::shownDesk(j)->itemGrid()->grid()->view(), Qt::Key_F7);
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<PrintViewerPage>(), 10000);
        auto *preview = j.pageAs<PrintViewerPage>();
        QTRY_VERIFY(preview->document()->pageCount() >= 1);
        QVERIFY(preview->titleBar()->isVisible());
        QCOMPARE(preview->paperChoice()->currentText(), u"A4"_s);
        QVERIFY(qAbs(preview->document()->pagePointSize(0).width() - 595.2756) < 0.05);
        // The pages are drawn in the background; the save's notices go away first.
        QTRY_VERIFY_WITH_TIMEOUT(ToastHost::of(j.window())->toasts().isEmpty(), 15000);
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            switchLanguage(*j.window()->scope(), localeOf(code));
            test::Journey::settleRebuiltPages();
            QVERIFY(test::waitForPreviewPages(j.window()));
            const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
            QVERIFY(j.window()->grab().save(test::screenshotPath(u"journey_sale_a4_"_s + edition)));
            KV_VERIFY_LOOK(j.window());
        }
        switchLanguage(*j.window()->scope(), localeOf(u"fa"_s));
        test::Journey::settleRebuiltPages();
        QTRY_VERIFY(j.pageAs<PrintViewerPage>());
        preview = j.pageAs<PrintViewerPage>();
        // The settings page, and back to the preview built again on the same paper (the
        // preview looks at the template once it sees the settings closed: that comes first).
        QSignalSpy rebuilt(preview, &PrintViewerPage::rebuilt);
        QVERIFY(preview->action(u"printSettings"_s));
        QTest::mouseClick(preview->action(u"printSettings"_s), Qt::LeftButton);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());
        QVERIFY(j.pageAs<FeaturePage>() && j.pageAs<FeaturePage>()->titleBar()->isVisible());
        auto *back = j.pageAs<FeaturePage>()->titleBar()->findChild<QToolButton *>(u"back"_s);
        QVERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(j.pageAs<PrintViewerPage>());
        QCOMPARE(j.pageAs<PrintViewerPage>(), preview); // the same page, kept below the settings
        QTRY_VERIFY_WITH_TIMEOUT(rebuilt.count() >= 1, 10000);
        QTRY_VERIFY(preview->document()->pageCount() >= 1);
        QCOMPARE(preview->paperChoice()->currentText(), u"A4"_s);

        const auto choose = [&preview](const QString &paper) {
            QComboBox *box = preview->paperChoice();
            const int at = box->findText(paper);
            QVERIFY2(at >= 0, qPrintable(paper));
            box->setCurrentIndex(at);
            Q_EMIT box->activated(at);
        };
        // A5: the template keeps the paper chosen. The two lines print on one sheet, with the
        // amounts received and remaining; so do ten (the sale's lines five times over).
        choose(u"A5"_s);
        QTRY_COMPARE(currentPrintTemplate().pageSize, PrintPageSize::a5);
        QTRY_VERIFY(qAbs(preview->document()->pagePointSize(0).width() - 419.53) < 0.6);
        {
            QStringList opened;
            preview->state().openFile = [&opened](const QString &path) {
                opened.append(path);
                return true;
            };
            QVERIFY(j.click(u"printSave"_s));
            QTRY_COMPARE(opened.size(), 1);
            QFile file(opened.first());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument two;
            two.load(&buffer);
            QCOMPARE(two.pageCount(), 1);
            const QString text = two.getAllText(0).text().remove(QRegularExpression(u"\\s"_s));
            QVERIFY2(text.contains(u"دریافتی"_s) && text.contains(u"باقیمانده"_s), qPrintable(text));
            QImage page;
            QVERIFY(page.loadFromData(pdfFirstPageToPng(bytes), "PNG"));
            QVERIFY(page.save(test::screenshotPath(u"journey_sale_a5_two_lines_fa"_s)));

            const Order kept = currentPrintOrder();
            Order ten = kept;
            ten.items.clear();
            for (int i = 0; i < 10; ++i) {
                OrderItem line = sale.items.at(i % sale.items.size());
                line.row = i + 1;
                ten.items.append(line);
            }
            currentPrintOrder() = ten;
            QByteArray tenBytes = buildInvoicePdf(pageFormatOf(PrintPageSize::a5));
            currentPrintOrder() = kept;
            QBuffer tenBuffer(&tenBytes);
            tenBuffer.open(QIODevice::ReadOnly);
            QPdfDocument tenLines;
            tenLines.load(&tenBuffer);
            QCOMPARE(tenLines.pageCount(), 1);
            const QString tenText = tenLines.getAllText(0).text().remove(QRegularExpression(u"\\s"_s));
            QVERIFY2(tenText.contains(u"دریافتی"_s) && tenText.contains(u"باقیمانده"_s), qPrintable(tenText));
            QVERIFY(page.loadFromData(pdfFirstPageToPng(tenBytes), "PNG"));
            QVERIFY(page.save(test::screenshotPath(u"journey_sale_a5_ten_lines_fa"_s)));
        }

        // 8CM: the roll receipt, saved and read back under each profile.
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            switchLanguage(*j.window()->scope(), localeOf(code));
            test::Journey::settleRebuiltPages();
            preview = j.pageAs<PrintViewerPage>();
            QVERIFY(preview);
            choose(u"8CM"_s);
            QTRY_VERIFY(qAbs(preview->document()->pagePointSize(0).width() - 226.77) < 0.05);
            QStringList opened;
            preview->state().openFile = [&opened](const QString &path) {
                opened.append(path);
                return true;
            };
            QVERIFY(j.click(u"printSave"_s));
            const QString saved = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                + u"/document.pdf"_s;
            QTRY_COMPARE(opened, QStringList {saved});
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&buffer);
            QCOMPARE(document.pageCount(), 1);
            QVERIFY(qAbs(document.pagePointSize(0).width() - 226.77) < 0.05);
            const QString text = document.getAllText(0).text();
            for (const OrderItem &line : sale.items)
                for (const QString &word : line.product.name.split(u' ', Qt::SkipEmptyParts))
                    QVERIFY2(text.contains(word), qPrintable(text.left(400)));
            // The amount to pay: whole under the Persian edition, with its cents under the
            // Kurdish one, whose right-to-left line may read the two parts in either order.
            const QStringList parts = QString::number(sale.realsum, 'f', 2).split(u'.');
            const QString whole = QString::number(std::llround(sale.realsum));
            const bool paid = code == u"fa"_s
                ? text.contains(whole)
                : text.contains(parts.join(u'.')) || text.contains(parts.last() + u'.' + parts.first());
            QVERIFY2(paid, qPrintable(parts.join(u'.') + u" in "_s + text));
            QVERIFY(!text.contains(QChar(0xFFFD)));
            for (const QString &word : customer.split(u' '))
                QVERIFY2(text.contains(word), qPrintable(text.left(400)));
            // The first page rasterised: one pixel a point, kept to be looked at; drawn at 144
            // dpi, the customer's name stands with its letters joined.
            const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
            QImage first;
            QVERIFY(first.loadFromData(pdfFirstPageToPng(bytes), "PNG"));
            QCOMPARE(first.width(), 227);
            QVERIFY(first.save(test::screenshotPath(u"journey_receipt_first_page_"_s + edition)));
            const test::ShapedCheck shaped = test::checkShaped(
                document, pdfPageImage(bytes, 0, 144), 0, u"رضایی"_s, QFont(printFontFamily()),
                currentPrintTemplate().headerfontSize, 144);
            QVERIFY2(shaped.joined(), qPrintable(shaped.describe()));
            QVERIFY(test::waitForPreviewPages(j.window()));
            QVERIFY(j.window()->grab().save(
                test::screenshotPath(u"journey_sale_receipt_"_s + edition)));
            KV_VERIFY_LOOK(j.window());
        }
        switchLanguage(*j.window()->scope(), localeOf(u"fa"_s));
        test::Journey::settleRebuiltPages();

        // Escape backs out to the desk.
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());
        QTRY_VERIFY(test::shownDesk(j));
    }
};

QTEST_MAIN(TestPrintJourneys)
#include "test_print_journeys.moc"
