// A stored settlement of 10 000 lines loaded into the settlement screen's lines panel, beside a
// bare table model given the same rows:
//   BM_SettlementPanel  the panel's reload: the header's lines as grid rows, into its grid
//   BM_BareTableModel   the floor: the rows, built the same way, reset into a plain
//                       QAbstractTableModel under a QTableView
// The ratio is printed beside the floor.
#include "bench_setup.h"

#include "features/cheques/settlements/settlement_commands.h"
#include "features/cheques/settlements/settlement_lines_panel.h"
#include "features/settlement_state.h"
#include "widgets/data_grid.h"

#include <QAbstractTableModel>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Lines alternate between the two types and sides: i = 0 gives id 1000, a Sell with debtor 20, and
// i = 1 gives id 1001, a CashRec with creditor 11. The 57 passed with each line is the
// settlement's own id.
Settle storedSettlement(int lines)
{
    Settle s = createSettle({.id = 57, .type = TransType::Settlement});
    s.items.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        Trans t = createTrans({.id = 1000 + i,
                               .type = i % 2 ? TransType::CashRec : TransType::Sell,
                               .idRef = 500 + i,
                               .date = DateTime::currentDateTime(),
                               .accountRef = 1103000041,
                               .creditor = i % 2 ? 10.0 + i : 0,
                               .debtor = i % 2 ? 0 : 20.0 + i,
                               .docRef = 700 + i});
        t.description = u"line %1"_s.arg(i);
        s.items.append(settleItemFromTrans(t, i + 1, 57, 9000 + i));
    }
    return s;
}

// The columns come from fields, which has no change signal and is therefore filled before a view
// gets the model. The rows change only through setRows.
class BareModel : public QAbstractTableModel
{
public:
    QStringList fields;
    QList<GridRowData> rows;
    void setRows(QList<GridRowData> next)
    {
        // The swap must stand between the two reset calls, so that an attached view drops its old
        // indexes and reads the new row count.
        beginResetModel();
        rows = std::move(next);
        endResetModel();
    }
    int rowCount(const QModelIndex & = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return int(fields.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Neither row nor column is checked, so the index must be a valid one of the current rows.
        return rows.at(index.row()).value(fields.at(index.column()));
    }
};

void BM_SettlementPanel(benchmark::State &state)
{
    bench::PageScope page;
    // Set before the panel exists and outside the timed loop, so building the lines is not
    // measured and reload finds them in the scope.
    page.scope.notifier(currentSettlementProvider)->set(storedSettlement(int(state.range(0))));
    auto *panel = new SettlementLinesPanel(page.context(), nullptr, false);
    // The layout gives the panel to the window, which deletes it. PageScope declares window after
    // scope, so the panel goes while its providers still live.
    page.add(panel);
    for (auto _ : state) {
        panel->reload();
        // Turns the event loop until loading ends, for at most 60 seconds, so work the panel
        // finishes after reload returns is timed too.
        bench::waitFor([panel] { return !panel->isLoading(); }, 60000);
        benchmark::DoNotOptimize(panel->grid()->model()->displayedCount());
    }
    bench::perRow(state, int(state.range(0)));
}
BENCHMARK(BM_SettlementPanel)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BareTableModel(benchmark::State &state)
{
    bench::PageScope page;
    const Settle settle = storedSettlement(int(state.range(0)));
    BareModel model;
    for (const GridColumn &c : settlementLineColumns())
        model.fields.append(c.field);
    auto *view = new QTableView;
    view->setModel(&model);
    page.add(view);
    for (auto _ : state) {
        // The rows are built inside the loop because the panel's reload also turns lines into
        // rows; only the grid and its handling differ.
        model.setRows(settleItemGridRows(settle));
        benchmark::DoNotOptimize(model.rowCount());
    }
    bench::perRow(state, int(state.range(0)));
    // The model is declared after page and so dies first. Deleting the view here keeps the window
    // from holding a view whose model is gone.
    delete view;
}
BENCHMARK(BM_BareTableModel)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept; otherwise the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter({{"BM_SettlementPanel", "BM_BareTableModel"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
