// The invoice desk (the wide page, signed in as an administrator) over a catalogue of 10 000
// and of 100 000 products in the Both work mode, products read from the local catalogue:
//   scan    a keyboard scan of a product's barcode (its characters and the scanner's Enter,
//           posted to the page as key events) until its line is shown in the item grid and
//           the footer's sum is that of the invoice with it; against the bare floor of the
//           same barcode looked up with ProductCatalog::findByBarcode and one row appended to
//           a plain QStandardItemModel shown in a bare QTableView. Both sides end with one
//           turn of the event loop, which paints what they changed. Timed in turns, a new
//           product each time; the invoice and the bare table start again every 200 lines.
//   typing  quantities and prices typed by hand into rows spread over an invoice of 1 000
//           lines for 30 s, each key posted and its effect awaited (the scanner holds a typed
//           key for its gap, then hands it on), Enter committing each cell, while the products
//           pane beside the invoice refreshes every 5 s and a few products change their stock
//           in the catalogue every second, as a purchase elsewhere changes them; "stall_median_ms"
//           and "stall_worst_ms" are the median and the worst over the keystrokes of the event
//           loop's longest stall during each (goal: under 16 ms), "enter_worst_ms" the worst
//           of the Enters alone, "first_key_ms" the first key typed on the desk just built and
//           "worst_after_first_ms" the worst of all the others; "floor_worst_ms" and
//           "floor_median_ms" the same keys typed into the cells of a bare QTableView of 1 000
//           rows over a QStandardItemModel, "pane_rows" the rows the pane holds;
//           "stall_worst_cpu_ms" and "floor_worst_cpu_ms" the worst of the interface thread's
//           own processor time within a stall, which the machine's other work does not add to.
//   open    the desk built and shown as the home page's tile builds it the first time, until its
//           products pane holds the whole catalogue: "stall_ms" the event loop's longest stall
//           (goal: under 50 ms), "stall_cpu_ms" the interface thread's own processor time in it,
//           "shown_ms" the time until the desk is painted, "filled_ms" until the pane is full;
//           with KV_STALL_TRACE set, every gap over 10 ms is printed.
// The desk is the wide one with its products pane, all three benchmarks.
// Run with --benchmark_repetitions=3 --benchmark_report_aggregates_only=true.

#include "bench_setup.h"

#include "../tests/support/feature_fixture.h"
#include "core/language_profile.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/barcode_entry.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/invoices/screens/invoice_footer.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/item_grid.h"
#include "features/navigation.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "models/user.h"

#include <QCoroTask>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int linesPerInvoice = 200;
constexpr int typedInvoiceLines = 1000;

// The desk as a signed-in administrator has it, a new sale with a customer open.
struct Desk
{
    std::unique_ptr<test::FeatureFixture> fixture;
    InvoiceFormPage *page = nullptr;

    Desk()
    {
        FeatureServices services;
        const UserAccess admin = test::accessOf(u"ku"_s, AppRoles::ADMIN);
        services.userAccess = [admin] { return admin; };
        services.invoiceProductsPane = &embeddedProductsPane;
        fixture = std::make_unique<test::FeatureFixture>(services, 1280);
        controller().setRules({});
        setCurrentPage(*fixture->scope, u"entry"_s);
        newSale();
        page = fixture->show(new InvoiceFormPage(fixture->context()));
        waitFor([this] { return page->isVisible(); }, 5000);
        // The pane holds the whole catalogue before the work starts. The page builds it on a
        // later turn than itself: it is looked for until it is there.
        waitFor(
            [this] {
                pane = page->findChild<ProductTableView *>();
                return pane && !pane->screen()->isLoading()
                    && pane->grid()->model()->passingCount()
                    == int(ProductCatalog().count());
            },
            120'000);
        QCoreApplication::processEvents();
    }

    ProductTableView *pane = nullptr;

    InvoiceController &controller() { return invoiceController(*fixture->scope); }
    DataGrid *grid() const { return page->itemGrid()->grid(); }

    void newSale()
    {
        Customer c;
        c.id = 7;
        c.name = u"Sara"_s;
        controller().setOrderAndRefresh(createOrder({.customer = c, .type = TransType::Sell}),
                                        true);
        QCoreApplication::processEvents();
    }

    // True once the grid shows `lines` lines and the footer the invoice's sum.
    bool shows(int lines)
    {
        return controller().order().items.size() == lines
            && grid()->model()->displayedCount() == lines
            && page->footer()->sumText() == deskAmountText(controller().order().sumPrice);
    }
};

void post(QWidget *to, int key, const QString &text)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

int keyOf(QChar ch)
{
    return ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch.toUpper().unicode();
}

// A scanner's burst: every character, then Enter.
void scan(QWidget *to, const QString &code)
{
    for (const QChar ch : code)
        post(to, keyOf(ch), QString(ch));
    post(to, Qt::Key_Return, u"\r"_s);
}

// The bare table: 22 columns of texts, shown.
struct BareTable
{
    QStandardItemModel model;
    QTableView view;

    BareTable()
    {
        model.setColumnCount(22);
        view.verticalHeader()->setVisible(false);
        view.setModel(&model);
        view.resize(1280, 760);
        view.show();
        QCoreApplication::processEvents();
    }

    bool add(const QString &barcode)
    {
        const ApiResult<Product> found = ProductCatalog().findByBarcode(barcode);
        if (!found.data())
            return false;
        const Product &p = *found.data();
        QList<QStandardItem *> row;
        row.reserve(22);
        row << new QStandardItem(QString::number(model.rowCount() + 1))
            << new QStandardItem(p.name) << new QStandardItem(p.code)
            << new QStandardItem(u"1"_s) << new QStandardItem(QString::number(p.price))
            << new QStandardItem(QString::number(p.price));
        while (row.size() < 22)
            row << new QStandardItem(QString());
        model.appendRow(row);
        view.scrollToBottom();
        return true;
    }
};

void scanInTurns(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeSampleProducts(count);
    Desk desk;
    BareTable bare;
    QWidget *target = desk.grid()->view();
    Turns turns;
    int next = 0;
    int lines = 0;
    for (auto _ : state) {
        if (lines == linesPerInvoice) {
            desk.newSale();
            bare.model.removeRows(0, bare.model.rowCount());
            QCoreApplication::processEvents();
            lines = 0;
        }
        // Products spread over the catalogue, a new one each time.
        const qint64 id = 1 + (qint64(next++) * 7919) % count;
        const QString code = sampleBarcode(id);
        turns.beginIteration();
        bool ok = true;
        // What one side left for the event loop is done before the other starts, untimed.
        const auto settle = [] {
            for (int n = 0; n < 3; ++n)
                QCoreApplication::processEvents();
        };
        const auto ours = [&] {
            settle();
            turns.ours.start();
            scan(target, code);
            ok = waitFor([&] { return desk.shows(lines + 1); }, 10'000) && ok;
            QCoreApplication::processEvents();
            turns.ours.stop();
        };
        const auto floor = [&] {
            settle();
            turns.floor.start();
            ok = bare.add(code) && ok;
            QCoreApplication::processEvents();
            turns.floor.stop();
        };
        if (turns.oursFirst) {
            ours();
            floor();
        } else {
            floor();
            ours();
        }
        turns.endIteration(state);
        ++lines;
        if (!ok) {
            state.SkipWithError("the scanned line was not shown");
            return;
        }
    }
    turns.report(state);
    state.counters["scans"] = desk.page->scanner()->scans();
}

// The worst of the interface thread's own processor time within a keystroke's stall, over the
// keys of the desk and of the bare table apart (reset by the caller).
double &worstCpuStall()
{
    static double seconds = 0;
    return seconds;
}

// The longest stall while one key is handled: posted, then the loop turned until `done`
// holds and, for a typed character, until the scanner has handed it on.
double keystroke(QWidget *to, int key, const QString &text, const std::function<bool()> &done,
                 bool *ok)
{
    StallWatch watch;
    watch.start();
    post(to, key, text);
    *ok = waitFor(done, 5000) && *ok;
    const double stall = watch.stop();
    worstCpuStall() = std::max(worstCpuStall(), watch.longestCpu());
    return stall;
}

// What the bench's own calls, made outside any event loop, handed to deleteLater (a cell
// editor closed by opening another): freed untimed, as a running loop would free it.
void freeWhatWasLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The bare floor of the typing: a QTableView of 1 000 rows of 22 text columns over a
// QStandardItemModel, the same keys typed into its cells.
struct BareGrid
{
    QStandardItemModel model {typedInvoiceLines, 22};
    QTableView view;

    BareGrid()
    {
        for (int r = 0; r < typedInvoiceLines; ++r)
            for (int c = 0; c < 22; ++c)
                model.setItem(r, c, new QStandardItem(QString::number(r + c)));
        view.verticalHeader()->setVisible(false);
        view.setModel(&model);
        view.resize(900, 760);
        view.show();
        QCoreApplication::processEvents();
    }

    QLineEdit *editCell(int row, int column)
    {
        const QModelIndex at = model.index(row, column);
        view.scrollTo(at);
        view.setCurrentIndex(at);
        view.edit(at);
        freeWhatWasLeft();
        return qobject_cast<QLineEdit *>(view.indexWidget(at));
    }
};

// The longest stalls of typing `typed` into a bare cell, then Enter.
void typeIntoBare(BareGrid &bare, int row, int column, const QString &typed,
                  std::vector<double> &stalls, bool *ok)
{
    QLineEdit *cell = bare.editCell(row, column);
    if (!cell) {
        *ok = false;
        return;
    }
    cell->selectAll();
    QString expected;
    for (const QChar ch : typed) {
        expected += ch;
        stalls.push_back(keystroke(
            cell, keyOf(ch), QString(ch), [&] { return cell->text() == expected; }, ok));
    }
    const QModelIndex at = bare.model.index(row, column);
    stalls.push_back(keystroke(
        cell, Qt::Key_Return, u"\r"_s, [&] { return at.data().toString() == typed; }, ok));
}

void typing(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeSampleProducts(count);
    Desk desk;
    BareGrid bare;
    for (int id = 1; id <= typedInvoiceLines; ++id)
        QCoro::waitFor(desk.controller().addProduct(*ProductCatalog().get(id).data(), false, true));
    if (!waitFor([&] { return desk.shows(typedInvoiceLines); }, 60'000)) {
        state.SkipWithError("the invoice of 1 000 lines was not shown");
        return;
    }
    // The lines went in without a turn of the event loop between them, as no user adds them:
    // what each left for the loop (the cell editor it closed, the scroll bars' layout) is done
    // here, untimed, as it is between a user's scans; else the first key would wait for a
    // thousand of each.
    for (int n = 0; n < 3; ++n)
        QCoreApplication::processEvents();
    // The cell editors those lines closed went to deleteLater outside any event loop, where
    // processEvents never frees them: freed here, as the application's loop frees them; left,
    // a thousand hidden editors were moved along with every scroll of the grid.
    freeWhatWasLeft();
    std::vector<double> stalls, enters, floor; // characters, Enter; the bare table's keys
    bool ok = true;
    int round = 0;
    QElapsedTimer typingFor;
    QElapsedTimer sinceChange;
    qint64 changedProducts = 0;
    double ourCpu = 0, floorCpu = 0;
    worstCpuStall() = 0;
    for (auto _ : state) {
        typingFor.start();
        sinceChange.start();
        // Rows spread over the grid, a quantity and a price typed into each, for 30 s.
        for (; typingFor.elapsed() < 30'000 && ok; ++round) {
            if (sinceChange.elapsed() >= 1000) {
                // A purchase elsewhere: a few products change their stock, some of them in
                // the pane's sight (more stock, so that no typed quantity meets a stock rule).
                const ProductCatalog catalog;
                for (int k = 0; k < 5; ++k) {
                    Product p = *catalog.get(1 + (changedProducts * 37) % 40).data();
                    p.value += 1;
                    catalog.put(p);
                    ++changedProducts;
                }
                sinceChange.restart();
            }
            const int row = int((qint64(round) * 397 + 13) % typedInvoiceLines);
            const QString quantity = QString::number(2 + round % 7);
            const QString price = QString::number(1200 + round * 5);
            for (const auto &entry :
                 {std::pair {u"value"_s, quantity}, std::pair {u"fee"_s, price}}) {
                const QString field = entry.first;
                const QString typed = entry.second;
                if (!desk.grid()->editCell(row, field)
                    || !waitFor([&] { return desk.grid()->cellEditor() != nullptr; }, 5000)) {
                    ok = false;
                    break;
                }
                freeWhatWasLeft();
                auto *cell = qobject_cast<QLineEdit *>(desk.grid()->cellEditor());
                if (!cell) {
                    ok = false;
                    break;
                }
                cell->selectAll();
                QString expected;
                for (const QChar ch : typed) {
                    expected += ch;
                    // The desk's cell shows what was typed in the profile's digits.
                    stalls.push_back(keystroke(
                        cell, keyOf(ch), QString(ch),
                        [&] { return toLatinNumberText(cell->text()) == expected; }, &ok));
                }
                const double before = desk.controller().order().sumPrice;
                const int line = row;
                enters.push_back(keystroke(
                    cell, Qt::Key_Return, u"\r"_s,
                    [&] {
                        const OrderItem &item = desk.controller().order().items.at(line);
                        const double value = field == u"value" ? item.productQuantity.quantity
                                                               : item.productQuantity.per;
                        return value == typed.toDouble()
                            && (desk.controller().order().sumPrice != before || value == 0)
                            && desk.page->footer()->sumText()
                            == deskAmountText(desk.controller().order().sumPrice);
                    },
                    &ok));
                ourCpu = std::max(ourCpu, worstCpuStall());
                worstCpuStall() = 0;
                typeIntoBare(bare, row, field == u"value" ? 3 : 4, typed, floor, &ok);
                floorCpu = std::max(floorCpu, worstCpuStall());
                worstCpuStall() = 0;
            }
        }
        if (!ok) {
            state.SkipWithError("a typed value did not reach its line");
            return;
        }
    }
    state.counters["enter_worst_ms"] = *std::max_element(enters.begin(), enters.end()) * 1e3;
    // The first key typed on a desk just built pays for what the first edit loads once.
    state.counters["first_key_ms"] = stalls.front() * 1e3;
    state.counters["worst_after_first_ms"]
        = std::max(*std::max_element(stalls.begin() + 1, stalls.end()),
                   *std::max_element(enters.begin(), enters.end()))
        * 1e3;
    stalls.insert(stalls.end(), enters.begin(), enters.end());
    state.counters["keystrokes"] = double(stalls.size());
    state.counters["stall_median_ms"] = medianOf(stalls) * 1e3;
    state.counters["stall_worst_ms"] = *std::max_element(stalls.begin(), stalls.end()) * 1e3;
    state.counters["floor_median_ms"] = medianOf(floor) * 1e3;
    state.counters["floor_worst_ms"] = *std::max_element(floor.begin(), floor.end()) * 1e3;
    state.counters["changed_products"] = double(changedProducts);
    state.counters["stall_worst_cpu_ms"] = ourCpu * 1e3;
    state.counters["floor_worst_cpu_ms"] = floorCpu * 1e3;
    state.counters["pane_rows"] = desk.pane ? desk.pane->grid()->model()->passingCount() : 0;
}

// The desk built from nothing on a turn of the event loop, as a tile's press builds it, and
// shown until its products pane holds the catalogue.
void openDesk(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeSampleProducts(count);
    std::vector<double> stalls, cpu, shown, filled;
    for (auto _ : state) {
        FeatureServices services;
        const UserAccess admin = test::accessOf(u"ku"_s, AppRoles::ADMIN);
        services.userAccess = [admin] { return admin; };
        services.invoiceProductsPane = &embeddedProductsPane;
        test::FeatureFixture fixture(services, 1280);
        invoiceController(*fixture.scope).setRules({});
        setCurrentPage(*fixture.scope, u"entry"_s);
        fixture.window->show();
        // What the repetition before left to free is freed first, untimed: the grid lets go
        // of its rows on a worker, whose frees would otherwise contend with this build's
        // allocations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
#ifdef M_MXFAST
        mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4));
#endif
        for (int n = 0; n < 3; ++n)
            QCoreApplication::processEvents();
        InvoiceFormPage *page = nullptr;
        bool visible = false;
        StallWatch watch;
        QElapsedTimer clock;
        watch.start();
        clock.start();
        qint64 shownAt = 0;
        QTimer::singleShot(0, fixture.window.get(), [&] {
            page = fixture.show(new InvoiceFormPage(fixture.context()));
        });
        // With KV_STALL_TRACE set, every gap over 10 ms, in ms from the press.
        QTimer tracer;
        qint64 lastTurn = 0;
        if (qEnvironmentVariableIsSet("KV_STALL_TRACE")) {
            tracer.setInterval(0);
            QObject::connect(&tracer, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                if (now - lastTurn > 10'000'000)
                    std::fprintf(stderr, "  gap %.1f ms from %.1f ms\n", double(now - lastTurn) / 1e6,
                                 double(lastTurn) / 1e6);
                lastTurn = now;
            });
            tracer.start();
        }
        const auto full = [&] {
            if (!visible && page && page->isVisible()) {
                visible = true;
                shownAt = clock.elapsed();
            }
            auto *pane = page ? page->findChild<ProductTableView *>() : nullptr;
            return visible && pane && !pane->screen()->isLoading()
                && pane->grid()->model()->passingCount() == count;
        };
        const bool ok = waitFor(full, 120'000);
        const qint64 all = clock.elapsed();
        stalls.push_back(watch.stop());
        cpu.push_back(watch.longestCpu());
        shown.push_back(double(shownAt) / 1e3);
        filled.push_back(double(all) / 1e3);
        if (!ok) {
            state.SkipWithError("the desk's products pane did not fill");
            return;
        }
    }
    state.counters["stall_ms"] = medianOf(stalls) * 1e3;
    state.counters["stall_worst_ms"] = *std::max_element(stalls.begin(), stalls.end()) * 1e3;
    state.counters["stall_cpu_ms"] = medianOf(cpu) * 1e3;
    state.counters["shown_ms"] = medianOf(shown) * 1e3;
    state.counters["filled_ms"] = medianOf(filled) * 1e3;
}

} // namespace

BENCHMARK(openDesk)
    ->Name("desk/open")
    ->Arg(100'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scanInTurns)
    ->Name("desk/scan")
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(typing)
    ->Name("desk/typing1000")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, {});
}
