#pragma once

// What every grid screen of whole catalogues (products, customers) does around its DataGrid:
// the column layout restored under its key and saved a while after each change, the rows
// loaded page by page whenever the command `reload` is posted (one load at a time), and a
// periodic refresh of values while the screen lives. The screen gives the page loader and
// the refresh; the timers are the controller's children, so they end with the screen.

#include "features/screen_states.h"
#include "models/api_result.h"
#include "platform/timing/periodic.h"
#include "widgets/grid_columns.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace kv {

class AppSettings;

// The layouts in the preferences ("state." keys) of the settings; none: nothing is kept.
GridStateStore settingsGridStore(std::shared_ptr<AppSettings> settings);

struct GridScreenOptions
{
    QString layoutKey; // the saved layout: "state." followed by it; empty: none kept
    GridStateStore store;
    int pageSize = 1000; // a page this long asks for the next one
    int refreshMs = 5000; // 0: no periodic refresh
    int layoutSaveMs = 5000;
};

class GridScreenController : public QObject
{
    Q_OBJECT

public:
    // One page of rows, numbered from 1.
    using PageLoader = std::function<QCoro::Task<ApiResult<QList<GridRowData>>>(int page)>;

    // Restores the saved layout on the grid now. Parent it to the screen.
    GridScreenController(DataGrid *grid, GridScreenOptions options, QObject *parent);
    ~GridScreenController() override;

    DataGrid *grid() const { return m_grid; }
    const GridScreenOptions &options() const { return m_options; }
    GridCommandNotifier &commands() { return m_commands; }

    void setPageLoader(PageLoader loader) { m_loader = std::move(loader); }
    // Called every refreshMs while the screen lives (after the first load has ended).
    void setRefresh(std::function<void()> refresh);

    // Posts `reload`: all rows again from page 1. Ignored while a load runs.
    void reload() { m_commands.post(gridcmd::reload); }
    bool isLoading() const { return m_loading; }
    // The failure of the last load, empty when it went well.
    const QString &lastError() const { return m_error; }
    // The pages asked for by the last load, for the screens' tests.
    const QList<int> &requestedPages() const { return m_requested; }
    const QTimer &refreshTimer() const { return m_refresh.timer(); }
    GridLayoutSaver *layoutSaver() const { return m_saver; }

Q_SIGNALS:
    void loadStarted();
    // The load ended with every page; `rows` in the grid.
    void loaded(int rows);
    // The load stopped at a failed page; the rows before it stay. Told once per load: the
    // screen offers a retry, which posts `reload`.
    void loadFailed(const QString &reason);

private:
    void onCommand();
    QCoro::Task<void> loadAll();
    static constexpr qsizetype appendSlice = 250;
    static constexpr qint64 msPerTurn = 5;

    QPointer<DataGrid> m_grid;
    GridScreenOptions m_options;
    GridCommandNotifier m_commands;
    PageLoader m_loader;
    std::function<void()> m_refreshCall;
    TimerTicker m_refresh;
    GridLayoutSaver *m_saver = nullptr;
    bool m_loading = false;
    QString m_error;
    QList<int> m_requested;
};

} // namespace kv
