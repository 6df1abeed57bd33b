// The home page's switch between its dashboard and the invoice desk (the wide set-up, signed in
// as an administrator, the desk's products pane holding 10 000 products in the Both work mode),
// each way timed from the page
// key's change until the pane shown has been painted (one turn of the event loop when nothing
// else is due): "to_home_ms" and "to_desk_ms" the medians, "to_home_worst_ms" and
// "to_desk_worst_ms" the worst, over 40 round trips after one untimed. The floor: the same
// switch in a bare QStackedWidget between a scroll area of 21 push buttons of the tiles' size
// and a bare table, "floor_to_buttons_ms" and "floor_to_table_ms".
// Run with --benchmark_repetitions=3 --benchmark_report_aggregates_only=true.

#include "bench_setup.h"

#include "../tests/support/feature_fixture.h"
#include "features/home/home_menu.h"
#include "features/home/home_page.h"
#include "features/home_panes.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/invoice_desk.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/item_grid.h"
#include "features/more/more_routes.h"
#include "features/history/history_routes.h"
#include "features/navigation.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "models/user.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int roundTrips = 40;

// Whether a widget has been painted since the last reset.
class PaintSeen : public QObject
{
public:
    explicit PaintSeen(QWidget *watched) { watched->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// The time of one switch, in ms: `go` changes the pane, then the loop turns until `mark` of the
// pane shown has been painted.
double timedSwitch(const std::function<void()> &go, PaintSeen &mark)
{
    mark.seen = false;
    QElapsedTimer clock;
    clock.start();
    go();
    if (!waitFor([&] { return mark.seen; }, 10'000))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

void report(benchmark::State &state, const char *name, std::vector<double> times)
{
    state.counters[std::string(name) + "_ms"] = medianOf(times);
    state.counters[std::string(name) + "_worst_ms"] = *std::max_element(times.begin(), times.end());
}

void homeAndDesk(benchmark::State &state)
{
    storeSampleProducts(10'000);
    FeatureServices services;
    const UserAccess admin = test::accessOf(u"ku"_s, AppRoles::ADMIN);
    services.userAccess = [admin] { return admin; };
    services.invoiceProductsPane = &embeddedProductsPane;
    test::FeatureFixture fixture(services, 1280);
    fixture.scope->overrideWithValue(
        homePanesProvider, HomePanes {homePanesOf({historyPanes(), invoicePanes()}), &morePane});
    invoiceController(*fixture.scope).setRules({});
    auto *page = fixture.show(new HomePage(fixture.context()));
    ProviderContainer &scope = *fixture.scope;
    // The desk built and filled, and both panes painted once, before any timing.
    setCurrentPage(scope, u"entry"_s);
    InvoiceFormPage *desk = nullptr;
    if (!waitFor([&] { return (desk = qobject_cast<InvoiceFormPage *>(page->currentPane())); }, 10'000)) {
        state.SkipWithError("no desk");
        return;
    }
    // Its products pane comes a turn after it, then fills.
    const bool filled = waitFor(
        [&] {
            auto *pane = desk->findChild<ProductTableView *>();
            return pane && !pane->screen()->isLoading()
                && pane->grid()->model()->passingCount() == 10'000;
        },
        120'000);
    if (!filled) {
        state.SkipWithError("the desk's products pane did not fill");
        return;
    }
    setCurrentPage(scope, u"home"_s);
    auto *menu = page->findChild<HomeMenu *>();
    PaintSeen tile(menu->tiles().first());
    PaintSeen grid(desk->itemGrid()->grid()->view()->viewport());
    std::vector<double> toHome, toDesk;
    for (auto _ : state) {
        for (int n = 0; n <= roundTrips; ++n) {
            const double desked = timedSwitch([&] { setCurrentPage(scope, u"entry"_s); }, grid);
            const double homed = timedSwitch([&] { setCurrentPage(scope, u"home"_s); }, tile);
            if (desked < 0 || homed < 0) {
                state.SkipWithError("a pane was not painted");
                return;
            }
            if (n > 0) {
                toDesk.push_back(desked);
                toHome.push_back(homed);
            }
        }
    }
    report(state, "to_home", toHome);
    report(state, "to_desk", toDesk);
}

void bareFloor(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 760);
    auto *stack = new QStackedWidget(&window);
    stack->setGeometry(window.rect());
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *buttons = new QWidget;
    auto *grid = new QGridLayout(buttons);
    for (int i = 0; i < 21; ++i) {
        auto *b = new QPushButton(u"Tile %1"_s.arg(i));
        b->setFixedSize(140, 140);
        grid->addWidget(b, i / 7, i % 7);
    }
    scroll->setWidget(buttons);
    auto *table = new QTableView;
    stack->addWidget(scroll);
    stack->addWidget(table);
    window.show();
    waitFor([&] { return scroll->isVisible(); }, 5000);
    PaintSeen tile(grid->itemAt(0)->widget());
    PaintSeen view(table->viewport());
    std::vector<double> toButtons, toTable;
    for (auto _ : state) {
        for (int n = 0; n <= roundTrips; ++n) {
            const double tabled = timedSwitch([&] { stack->setCurrentWidget(table); }, view);
            const double buttoned = timedSwitch([&] { stack->setCurrentWidget(scroll); }, tile);
            if (n > 0) {
                toTable.push_back(tabled);
                toButtons.push_back(buttoned);
            }
        }
    }
    report(state, "floor_to_buttons", toButtons);
    report(state, "floor_to_table", toTable);
}

} // namespace

BENCHMARK(homeAndDesk)->Name("home/switch")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bareFloor)->Name("home/switch_floor")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, {});
}
