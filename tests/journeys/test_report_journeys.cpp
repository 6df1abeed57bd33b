// The report pages with the program as main starts it: the administrator opens the statistics
// report from the home page's reports, sees the period's figures, narrows them to a customer,
// exports them to a workbook and reads it back, prints them on A4 standing and lying and reads
// the PDFs back, and, with the server stopped, sees why the figures did not come, with Retry,
// instead of the figures of before. In the home page's history he narrows the journal lines to
// receipts and payments, then to the cash payments, prints what is left, and a line's Delete
// asks before anything goes.

#include "../features/server_documents.h"
#include "../support/screen_look.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/history/history_filters.h"
#include "features/history/history_tab.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/visits/distribution_list_page.h"
#include "features/home/home_page.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/reports/statistics_report.h"
#include "journey.h"
#include "test_paths.h"
#include "models/enum_names.h"
#include "models/trans_type_filter.h"
#include "platform/xlsx/xlsx_reader.h"
#include "widgets/entity_picker_field.h"
#include "widgets/async_value_view.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/grid_columns.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/sheet_exchange.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QPdfDocument>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void answerFileDialog(const QString &path)
{
    QTimer::singleShot(0, [path] {
        QFileDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"sheetSaveDialog"_s && w->isVisible())
                    dialog = qobject_cast<QFileDialog *>(w);
            return dialog != nullptr;
        });
        if (dialog) {
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

// The first page's size in points and its text.
std::pair<QSizeF, QString> firstPdfPage(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.pageCount() == 0)
        return {};
    return {document.pagePointSize(0), document.getAllText(0).text()};
}

QStringList shownLabels(PagedGridView *frame)
{
    QStringList out;
    for (int r = 0; r < frame->grid()->model()->rowCount(); ++r)
        out.append(frame->grid()->model()->displayedRow(r).value(u"valueStr"_s).toString());
    return out;
}

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

QString historyShotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

// The history's page of lines on display.
TransListPage *shownLines(test::Journey &j)
{
    for (TransListPage *p : j.page()->findChildren<TransListPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

// Opens the menu of the button by a click and, once it shows, clicks its entry of that text.
bool chooseFromMenu(QToolButton *button, const QString &text)
{
    bool chosen = false;
    QTimer::singleShot(0, [&chosen, text] {
        QMenu *menu = nullptr;
        if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000))
            return;
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return QTest::qWaitFor([&chosen] { return chosen; }, 6000);
}

// The row's buttons as the grid draws them on its first column: where each is and what it does.
RowActionsDelegate::Layout rowButtons(DataGrid *grid, int row)
{
    QTableView *view = grid->view();
    auto *drawer = qobject_cast<RowActionsDelegate *>(view->itemDelegateForColumn(0));
    if (!drawer)
        return {};
    return drawer->layoutFor(view->visualRect(view->model()->index(row, 0)), grid->column(0),
                             grid->model()->displayedRow(row));
}

// The history's row of the first line of that kind, or -1.
int rowOfKind(TransListPage *page, TransType kind)
{
    DataGrid *grid = page->grid();
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const Trans *line = findGridRecordForRow(page->lines(), grid->model()->displayedRow(r),
                                                 [](const Trans &t) { return t.id; });
        if (line && line->type == kind)
            return r;
    }
    return -1;
}

// The history's row of the first line of that document, or -1.
int rowOfDocument(TransListPage *page, qint64 docRef)
{
    DataGrid *grid = page->grid();
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->displayedRow(r).value(u"docRef"_s).toLongLong() == docRef)
            return r;
    return -1;
}

bool serverHoldsDocument(const test::Journey &j, qint64 id)
{
    for (const QJsonValue &doc : j.serverRows(u"accounting.docs"_s))
        if (doc[u"id"_s].toInteger() == id)
            return true;
    return false;
}

} // namespace

class TestReportJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void historyNarrowsAndPrints()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_history"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownLines(j) && !shownLines(j)->lines().isEmpty(), 15000);
        const auto kindsShown = [](TransListPage *page) {
            QSet<TransType> kinds;
            for (const Trans &line : page->lines())
                kinds.insert(line.type);
            return kinds;
        };
        // Every kind of line to begin with.
        QVERIFY(shownLines(j)->state().filter().typerefs.isEmpty());

        // "Rec & Pay": the receipts and the payments, nothing else.
        QVERIFY(j.click(u"section_RECPAY"_s));
        TransListPage *recPay = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((recPay = shownLines(j)) && !recPay->lines().isEmpty()
                                     && recPay->state().filter().tab == TabTransList::RECPAY,
                                 15000);
        const QList<TransType> twelve = transTypesForFilter(TabTransList::RECPAY);
        QSet<TransType> kinds = kindsShown(recPay);
        for (TransType kind : kinds)
            QVERIFY2(twelve.contains(kind), qPrintable(enumName(kind)));
        QVERIFY(kinds.contains(TransType::CashRecDoc) && kinds.contains(TransType::CashPayDoc));

        // The type bar's "Cash pay", applied: the cash payments alone.
        HistoryTypeFilterBar *bar = recPay->typeBar();
        QVERIFY(bar && bar->isVisible());
        const QString cashPay = bar->offeredLabels().at(1);
        QVERIFY(chooseFromMenu(bar->findChild<QToolButton *>(u"typeList"_s), cashPay));
        QCOMPARE(bar->chosenLabels(), QStringList {cashPay});
        QTest::mouseClick(bar->findChild<QPushButton *>(u"applyFilters"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!recPay->lines().isEmpty()
                                     && kindsShown(recPay) == QSet<TransType> {TransType::CashPayDoc},
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(recPay->lastPageReached(), 15000);
        const QList<Trans> payments = recPay->lines();
        QCOMPARE(recPay->grid()->model()->rowCount(), payments.size());

        // Print: the lines as a table on A4 under the section's name.
        QVERIFY(j.click(u"printGrid"_s));
        PrintViewerPage *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->shownBytes().isEmpty(), 10000);
        const auto [paper, text] = firstPdfPage(preview->shownBytes());
        QVERIFY(qAbs(paper.width() - 595.2756) < 0.05);
        const QString docRef = toLocalDigits(currentProfile(), QString::number(payments.first().docRef));
        QVERIFY2(text.contains(docRef), qPrintable(text.left(300)));
        const QString section = Tr {u"وه رگرتن و پێدان"_s, u"دریافت و پرداخت"_s, u"Rec & Pay"_s};
        QVERIFY2(text.simplified().contains(section), qPrintable(text.left(300)));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());

        // A line's Delete asks first; answered no, the line stays.
        QTRY_VERIFY((recPay = shownLines(j)) != nullptr);
        QTableView *view = recPay->grid()->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 1));
        QTest::keyClick(view, Qt::Key_Delete);
        ChoiceDialog *asked = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((asked = openChoice()) != nullptr, 5000);
        const Tr checking {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s};
        const Tr sure {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                       u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                       u"are you sure you want to delete this?"_s};
        QCOMPARE(asked->title(), checking.str());
        QCOMPARE(asked->message(), sure.str());
        asked->button(ChoiceDialog::No)->click();
        QTRY_VERIFY(!openChoice());
        // A while in which nothing must be removed.
        test::letTurnsPass();
        QTest::qWait(300);
        QCOMPARE(recPay->lines().size(), payments.size());

        // The narrowed lines and their commands under both profiles, right to left.
        const QString before = currentProfile().localeCode;
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                    || currentProfile().localeCode == code);
            QTRY_VERIFY(j.click(u"section_RECPAY"_s));
            QTRY_VERIFY_WITH_TIMEOUT(shownLines(j) && !shownLines(j)->lines().isEmpty(), 15000);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(shownLines(j)->layoutDirection(), Qt::RightToLeft);
            QVERIFY(j.window()->grab().save(historyShotPath(u"journey_history_payments"_s)));
            // The server keeps two currencies: the grid has its base-currency amounts too, and
            // every amount column is in sight at 1 280 px.
            QVERIFY(shownLines(j)->grid()->columnOf(u"debtorBase"_s) > 0);
            KV_VERIFY_LOOK(shownLines(j)->grid());
        }
        switchLanguage(*j.window()->scope(), localeOf(before));
        QCoreApplication::sendPostedEvents();

        // The cards, chosen with the document lists' View (the distribution list's, which keeps
        // the choice for them) and taken by the pages built after: the history's "All" page,
        // built again with a new language, shows cards, whose Filters dialog narrows them with
        // its kinds panel.
        pushRoute(*j.window()->router(), routes::distributionList);
        DistributionListPage *distributions = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((distributions = j.pageAs<DistributionListPage>()) != nullptr, 10000);
        QVERIFY(distributions->frame()->menu()->press(Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}));
        QVERIFY(settingValues().transListView != int(ListViewMode::TABLE));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(u"en"_s))
                || currentProfile().localeCode == u"en"_s);
        QTRY_VERIFY(j.click(u"destination_history"_s));
        TransListPage *all = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((all = shownLines(j)) && !all->tableView()
                                     && !all->lines().isEmpty(),
                                 15000);
        const auto narrowInCards = [&](MainFilterType main, std::optional<SubFilterType> sub) {
            QVERIFY(j.click(u"cardFilters"_s));
            HistoryFilterView *dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = [] {
                                         for (QWidget *w : QApplication::topLevelWidgets())
                                             if (auto *v = w->findChild<HistoryFilterView *>();
                                                 v && v->isVisible())
                                                 return v;
                                         return static_cast<HistoryFilterView *>(nullptr);
                                     }()) != nullptr,
                                     5000);
            QTest::mouseClick(dialog->kindsPanel()->groupChip(main), Qt::LeftButton);
            if (sub)
                QTest::mouseClick(dialog->kindsPanel()->typeChip(*sub), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"filters"_s), Qt::LeftButton);
        };
        narrowInCards(MainFilterType::RECPAY, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!all->lines().isEmpty() && kindsShown(all).contains(TransType::CashRecDoc)
                                     && twelve.contains(*kindsShown(all).begin()),
                                 15000);
        for (TransType kind : kindsShown(all))
            QVERIFY2(twelve.contains(kind), qPrintable(enumName(kind)));
        narrowInCards(MainFilterType::RECPAY, SubFilterType::Pay);
        QTRY_VERIFY_WITH_TIMEOUT(!all->lines().isEmpty()
                                     && kindsShown(all) == QSet<TransType> {TransType::CashPayDoc},
                                 15000);
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                    || currentProfile().localeCode == code);
            QTRY_VERIFY(j.click(u"destination_history"_s));
            QTRY_VERIFY_WITH_TIMEOUT((all = shownLines(j)) && !all->lines().isEmpty(), 15000);
            QCOMPARE(kindsShown(all), QSet<TransType> {TransType::CashPayDoc});
            QCoreApplication::sendPostedEvents();
            QVERIFY(j.window()->grab().save(historyShotPath(u"journey_history_cards_payments"_s)));
        }
        settingValues().transListView = int(ListViewMode::TABLE);
        switchLanguage(*j.window()->scope(), localeOf(before));
    }

    // A line's Delete button, pressed: "Checking" with its message, and, confirmed, the document
    // is gone from the server. A seller, who may not delete sales, finds no Delete on a sale,
    // and the server refuses him a removal too.
    void aLineIsDeletedOnlyWithTheRight()
    {
        {
            test::Journey j;
            QString error;
            QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
            // A transfer between two customers, made on the server for the user to remove.
            const std::optional<Doc> doc = test::createServerTransfer(41, u"to remove"_s);
            QVERIFY(doc);
            const qint64 docRef = doc->id;
            QVERIFY(j.click(u"destination_history"_s));
            TransListPage *page = nullptr;
            int row = -1;
            QTRY_VERIFY_WITH_TIMEOUT(
                (page = shownLines(j)) && (row = rowOfDocument(page, docRef)) >= 0, 15000);
            QVERIFY(serverHoldsDocument(j, docRef));
            page->grid()->view()->scrollTo(page->grid()->model()->index(row, 0));
            const RowActionsDelegate::Layout buttons = rowButtons(page->grid(), row);
            const qsizetype at = buttons.actions.indexOf(GridRowAction::Delete);
            QVERIFY(at >= 0);
            QTest::mouseClick(page->grid()->view()->viewport(), Qt::LeftButton, {},
                              buttons.buttons.at(at).center());
            ChoiceDialog *asked = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((asked = openChoice()) != nullptr, 5000);
            QCOMPARE(asked->title(), (Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s}.str()));
            QCOMPARE(asked->message(),
                     (Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                          u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                          u"are you sure you want to delete this?"_s}
                          .str()));
            QVERIFY(serverHoldsDocument(j, docRef)); // nothing goes before the answer
            QTest::mouseClick(asked->button(ChoiceDialog::Yes), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!serverHoldsDocument(j, docRef), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(
                std::none_of(page->lines().cbegin(), page->lines().cend(),
                             [docRef](const Trans &l) { return l.docRef == docRef; }),
                15000);
        }
        {
            test::Journey j;
            QString error;
            QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
            QVERIFY(j.click(u"destination_history"_s));
            TransListPage *page = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((page = shownLines(j)) && !page->lines().isEmpty(), 15000);
            int row = -1;
            const auto kinds = [page] {
                QStringList out;
                for (const Trans &line : page->lines())
                    out.append(enumName(line.type));
                return out.join(u' ');
            };
            // The sales are further down: the list is scrolled on until one shows.
            QScrollBar *scroll = page->grid()->view()->verticalScrollBar();
            QTRY_VERIFY2_WITH_TIMEOUT(
                [&] {
                    row = rowOfKind(page, TransType::Sell);
                    if (row < 0)
                        scroll->setValue(scroll->maximum());
                    return row >= 0;
                }(),
                qPrintable(kinds()), 20000);
            const RowActionsDelegate::Layout buttons = rowButtons(page->grid(), row);
            QVERIFY(!buttons.actions.isEmpty());
            QVERIFY(!buttons.actions.contains(GridRowAction::Delete));
            // Nor does the Delete key ask anything.
            QTableView *view = page->grid()->view();
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, 1));
            QTest::keyClick(view, Qt::Key_Delete);
            // A while in which no question must open.
            test::letTurnsPass();
            QTest::qWait(300);
            QVERIFY(!openChoice());

            // Nor does the server take the removal of a document from him: a transfer, which
            // only the managers may delete, stays.
            const std::optional<Doc> doc = test::createServerTransfer(42, u"kept"_s);
            QVERIFY(doc);
            const ApiResult<Doc> refused = QCoro::waitFor(DocRemoteSource().remove(doc->id));
            QVERIFY(!apiResultHasNoError(refused));
            QVERIFY(serverHoldsDocument(j, doc->id));
        }
    }

    void statisticsReport()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());

        // The statistics report, through the router.
        j.window()->router()->pushNamed(u"reportStatistics"_s);
        QTRY_VERIFY(j.pageAs<StatisticsReportPage>());
        auto *page = j.pageAs<StatisticsReportPage>();
        PagedGridView *frame = page->frame();
        QTRY_COMPARE_WITH_TIMEOUT(frame->grid()->model()->rowCount(), 3, 15000);
        QCOMPARE(shownLabels(frame), (QStringList {u"2,500,000"_s, u"1,800,000"_s, u"400,000"_s}));

        // The bar's customer, searched in place: typed, chosen with the keys, Filters: the
        // figures of that customer, asked of the server.
        const int asked = j.peer.requestCount(u"Statistics"_s);
        EntityPickerField *customer = page->filterBar()->customerPicker();
        QVERIFY(customer && customer->isVisible());
        customer->bar()->setFocus();
        for (const QChar c : u"Cab"_s)
            QTest::sendKeyEvent(QTest::Click, customer->bar(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        // Asked again once the device's copy of the customers holds them.
        QTRY_VERIFY_WITH_TIMEOUT(customer->isPanelOpen()
                                     && customer->panelList()->model()->rowCount() == 1
                                     && customer->panelList()->model()->index(0, 0).data()
                                            .toString().startsWith(u"Cab Traders"_s),
                                 15000);
        QTest::keyClick(customer->bar(), Qt::Key_Down);
        QTest::keyClick(customer->panelList(), Qt::Key_Return);
        QTRY_VERIFY(!customer->isPanelOpen());
        QTRY_COMPARE(page->reportFilter().customerId, std::optional<qint64>(4));
        QTest::mouseClick(page->filterBar()->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(j.peer.requestCount(u"Statistics"_s), asked + 1);
        QTRY_COMPARE(shownLabels(frame), QStringList {u"300,000"_s});
        QVERIFY(j.window()->currentPage() == page); // the bar's Filters leaves the page open

        // Excel: the shown columns' titles, then the figure, as text.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"statistics.xlsx"_s);
        answerFileDialog(file);
        QVERIFY(frame->menu()->press(u"Excel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
        SheetRows rows;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto read = readXlsxFirstSheet(file);
                if (!std::holds_alternative<SheetRows>(read))
                    return false;
                rows = std::get<SheetRows>(read);
                return rows.size() == 2;
            }(),
            10000);
        QCOMPARE(rows.constFirst(), gridSheet(*frame->grid()).headers);
        QCOMPARE(rows.at(1), gridSheet(*frame->grid()).rows.constFirst());

        // Print, then its second action: the preview over the report, an A4 PDF standing, then
        // lying, with the report's title on its first page; Escape leads back to the report.
        const QString print = Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}.str();
        for (const bool portrait : {true, false}) {
            QVERIFY(frame->menu()->press(print, !portrait));
            PrintViewerPage *preview = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((preview = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!preview->shownBytes().isEmpty(), 10000);
            const auto [paper, text] = firstPdfPage(preview->shownBytes());
            QCOMPARE(paper.toSize(), portrait ? QSize(595, 842) : QSize(842, 595));
            QVERIFY2(text.contains(frame->title()), qPrintable(text.left(300)));
            QTest::keyClick(j.window(), Qt::Key_Escape);
            QTRY_VERIFY(!j.pageAs<PrintViewerPage>());
            QTRY_VERIFY(j.pageAs<StatisticsReportPage>() == page);
        }

        // The server stopped: Refresh says why, shows no figures of before, and offers Retry.
        QVERIFY(j.loseServer());
        QVERIFY(frame->menu()->press(Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}.str()));
        QTRY_VERIFY(!frame->errorPanel()->errorText().isEmpty());
        QCOMPARE(frame->errorPanel()->errorText(), connectionRefusalText().str());
        QCOMPARE(frame->grid()->model()->rowCount(), 0);
        QVERIFY(frame->errorPanel()->retryButton()->isVisible());
        // The card view shows no old figures either.
        page->toggleView();
        QVERIFY(page->cards()->findChildren<ReportSummaryTile *>().isEmpty());
        page->toggleView();

        // Back: Retry brings the figures again.
        QVERIFY(j.bringServerBack());
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value(), 20000);
        QTest::mouseClick(frame->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownLabels(frame), QStringList {u"300,000"_s}, 15000);
        QVERIFY(frame->errorPanel()->errorText().isEmpty());
    }
};

QTEST_MAIN(TestReportJourneys)
#include "test_report_journeys.moc"
