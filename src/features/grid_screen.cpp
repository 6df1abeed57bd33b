/*
 * Runs a grid's saved column layout, paged loading and periodic refresh for a screen. A reload
 * command reaches onCommand, which starts loadAll; that coroutine empties the grid, asks the
 * loader for page after page and appends the rows in slices. The loading flag joins the parts:
 * while it is set, further reloads are ignored and refresh ticks do nothing. After each wait the
 * coroutine checks again that controller and grid still exist.
 */
#include "features/grid_screen.h"

#include "api/error_decoding.h"
#include "core/app_settings.h"

#include <QCoroTimer>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace kv {

GridStateStore settingsGridStore(std::shared_ptr<AppSettings> settings)
{
    GridStateStore store;
    // The shared pointer is captured by value, so the settings live as long as these functions do.
    // Without settings a read answers an empty object, not nullopt.
    store.read = [settings](const QString &key) -> std::optional<QJsonObject> {
        if (!settings)
            return QJsonObject();
        return settings->readJsonSetting(key);
    };
    store.write = [settings](const QString &key, const QJsonObject &value) {
        if (settings)
            settings->writeJsonSetting(key, value);
    };
    return store;
}

GridScreenController::GridScreenController(DataGrid *grid, GridScreenOptions options,
                                           QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_options(std::move(options))
{
    if (m_grid && !m_options.layoutKey.isEmpty() && m_options.store.read) {
        restoreGridColumnState(*m_grid, m_options.store, m_options.layoutKey);
        m_saver = new GridLayoutSaver(m_grid, m_options.store, m_options.layoutKey,
                                      m_options.layoutSaveMs);
        m_saver->setParent(this);
    }
    connect(&m_commands, &NotifierBase::changed, this, &GridScreenController::onCommand);
}

GridScreenController::~GridScreenController()
{
    // Nothing fires into a screen that is going.
    m_refresh.stop();
    if (m_saver)
        const_cast<QTimer &>(m_saver->timer()).stop();
}

void GridScreenController::setRefresh(std::function<void()> refresh)
{
    m_refreshCall = std::move(refresh);
    // The conditions inside the callback are tested at each tick, so a refresh that falls into a
    // load is skipped, not queued.
    if (m_refreshCall && m_options.refreshMs > 0)
        runPeriodicWithFirstRun(m_refresh, std::chrono::milliseconds(m_options.refreshMs),
                                [this](PeriodicTicker &) {
                                    if (m_refreshCall && !m_loading && m_grid)
                                        m_refreshCall();
                                });
    else
        m_refresh.stop();
}

void GridScreenController::onCommand()
{
    if (m_commands.state().command != gridcmd::reload || m_loading || !m_loader)
        return;
    loadAll();
}

QCoro::Task<void> GridScreenController::loadAll()
{
    QPointer<GridScreenController> self(this);
    m_loading = true;
    m_error.clear();
    m_requested.clear();
    if (m_grid)
        m_grid->model()->setRows({});
    Q_EMIT loadStarted();
    // A copy, so that a setPageLoader call during a wait cannot destroy the function whose task is
    // running, and one load takes all its pages from the same loader.
    const PageLoader loader = m_loader;
    for (int page = 1;; ++page) {
        m_requested.append(page);
        const ApiResult<QList<GridRowData>> result = co_await loader(page);
        if (!self || !m_grid)
            co_return;
        if (!apiResultHasNoError(result) || !result.data()) {
            m_loading = false;
            m_error = errorMessageOf(result);
            // An empty lastError() means success, so a failure without a text needs a placeholder.
            if (m_error.isEmpty())
                m_error = u"?"_s;
            Q_EMIT loadFailed(m_error);
            co_return;
        }
        const QList<GridRowData> &rows = *result.data();
        // In slices, with a turn whenever they have taken a few ms: a page's rows joining the
        // grid at once (their sums, the view's new rows) held the interface for tens of ms.
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        // A page of 1000 rows goes in as four slices of 250. Before each slice after the first,
        // the event loop gets a turn if 5 ms or more have passed.
        for (qsizetype at = 0; at < rows.size(); at += appendSlice) {
            if (at > 0 && sinceTurn.elapsed() >= msPerTurn) {
                QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await turn;
                if (!self || !m_grid)
                    co_return;
                sinceTurn.restart();
            }
            m_grid->model()->appendRows(rows.mid(at, appendSlice));
        }
        // A page shorter than pageSize is the last one. At 1000 per page, 2300 rows take three
        // requests, and exactly 2000 also take three, the third being empty.
        if (rows.size() < m_options.pageSize)
            break;
        // A loader that answers from memory answers at once: without a turn between its pages
        // a catalogue of 100 000 rows held the interface for a second.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || !m_grid)
            co_return;
    }
    // Cleared before the signal, so a slot that posts reload in answer to it is not ignored.
    m_loading = false;
    Q_EMIT loaded(m_grid->model()->passingCount());
}

} // namespace kv
