// Printing as a shop does it, the program as main starts it against the development server:
// the products pane's table printed through the preview, the paper changed, the printout
// saved and read back, the preview seen under both profiles, and the way back.

#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/command_menu.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/button_row.h"

#include <QBuffer>
#include <QComboBox>
#include <QPdfDocument>
#include <QRegularExpression>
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
        QTest::qWait(1000); // the page is built again and its pages drawn
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(j.window()->grab().save(test::screenshotPath(name + u'_' + edition)));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QTest::qWait(500);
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
        QTest::qWait(800);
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
};

QTEST_MAIN(TestPrintJourneys)
#include "test_print_journeys.moc"
