/*
 * Keeps a grid of the settlement's lines and carries out the actions of its rows. Changes of the
 * party, of journal-line results and of saved documents end in a reload, which replaces the rows
 * or puts an error above them. The row actions go the other way: a grid row is matched to its item
 * in the current settlement's notifier, and that item is handed to a shared command. The waiting
 * is done in coroutines, so code that touches the panel after an await first checks that it still
 * exists.
 */
#include "features/cheques/settlements/settlement_lines_panel.h"

#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/finance/trans_document_actions.h"
#include "features/grid_screen.h"
#include "features/navigation.h"
#include "features/screen_states.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "platform/state/provider_container.h"
#include "widgets/data_grid.h"
#include "widgets/in_sight.h"
#include "widgets/error_message_dialog.h"
#include "widgets/grid_columns.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

SettlementLinesPanel::SettlementLinesPanel(const PageContext &context, ScreenState *screen,
                                           bool loadLinesOnOpen, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_screen(screen)
    , m_query(partyLinesQuery(*context.scope))
{
    setObjectName(u"settlementLinesPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_error = new QLabel;
    m_error->setObjectName(u"settlementLinesError"_s);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    m_grid = new DataGrid;
    m_grid->setObjectName(u"settlementLinesGrid"_s);
    m_grid->setColumns(settlementLineColumns());
    layout->addWidget(m_grid, 1);

    // The row column shows the place of the row, counting from 1.
    m_grid->view()->verticalHeader()->hide();
    const std::shared_ptr<AppSettings> settings = context.scope->read(appSettingsProvider);
    const GridStateStore store = settingsGridStore(settings);
    restoreGridColumnState(*m_grid, store, u"settleList"_s);
    // The saver uses the same key as the restore above, so the layout kept here is the one read at
    // the next opening. The panel becomes its parent and takes it along when it goes.
    m_saver = new GridLayoutSaver(m_grid, store, u"settleList"_s);
    m_saver->setParent(this);
    // The lines are read for their amounts.
    keepColumnsInSight(m_grid, {u"creditor"_s, u"debtor"_s});

    connect(m_grid, &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                // Edit takes the line out of the settlement here and edits nothing; Delete is the
                // action that removes the document too. The tasks are not awaited: a QCoro task
                // starts at once and runs on by itself.
                switch (action) {
                case GridRowAction::View:
                    openRow(cell.row);
                    break;
                case GridRowAction::Delete:
                    deleteRowDocument(cell.row);
                    break;
                case GridRowAction::Edit:
                    removeRowLine(cell.row);
                    break;
                default:
                    break;
                }
            });

    ProviderContainer &scope = *context.scope;
    SelectedAccountNotifier *party = scope.notifier(selectedPartyAccountProvider);
    connect(party, &NotifierBase::changed, this, &SettlementLinesPanel::reload);
    TransResultNotifier *lines = scope.notifier(transResultProvider);
    connect(lines, &NotifierBase::changed, this, [this, lines] {
        const ApiResult<Trans> &result = lines->state();
        if (result.sourceType() == SourceType::Settle && result.actionType != ActionType::REFRESH)
            reload();
    });
    const std::shared_ptr<DocFormProviders> holder = scope.read(docFormProvidersProvider);
    DocResultNotifier *documents = &holder->result();
    connect(documents, &NotifierBase::changed, this, [this, documents] {
        const ApiResult<Doc> &result = documents->state();
        const ActionType action = result.actionType;
        if (apiResultHasNoError(result)
            && (action == ActionType::ADD || action == ActionType::UPDATE
                || action == ActionType::DEL))
            reload();
    });
    // This load begins inside the constructor with the query made above; one set later through
    // setPartyLinesQuery serves the loads after it.
    if (loadLinesOnOpen)
        reload();
}

void SettlementLinesPanel::reload()
{
    if (m_loading)
        return;
    load();
}

// To be entered through reload, whose check of m_loading keeps a second load from running beside
// the first.
QCoro::Task<void> SettlementLinesPanel::load()
{
    QPointer<SettlementLinesPanel> self(this);
    m_loading = true;
    ++m_loads;
    // Disabled until the read ends, so the user starts no action from rows about to be replaced.
    // Success and failure both enable it again below.
    m_grid->setEnabled(false);
    QCoro::Task<ApiResult<QList<SettleItem>>> read
        = loadSettlementPanelLines(*m_context.scope, m_query);
    const ApiResult<QList<SettleItem>> lines = co_await read;
    if (!self)
        co_return;
    if (apiResultHasNoError(lines)) {
        m_error->hide();
        Settle shown;
        // A success without data counts as no lines and empties the grid.
        shown.items = lines.data().value_or(QList<SettleItem>());
        m_grid->model()->setRows(settleItemGridRows(shown));
        if (!isWideSettlement(m_context.window ? m_context.window->width() : width()))
            fitColumnsToWidth();
    } else {
        // The rows of the last load stay; the next reload asks again.
        m_error->setText(errorMessageOf(lines));
        m_error->show();
    }
    m_grid->setEnabled(true);
    // Cleared before the signal goes out, so a listener may ask for the next reload at once. The
    // signal follows a failed load too.
    m_loading = false;
    Q_EMIT reloaded();
}

void SettlementLinesPanel::openRow(const GridRowData &row)
{
    const std::optional<SettleItem> item
        = settleItemOfGridRow(*m_context.scope->notifier(currentSettlementProvider), row);
    if (item)
        openSettlementLineDocument(m_context, this, item->trans);
}

QCoro::Task<LineRemoval> SettlementLinesPanel::deleteRowDocument(GridRowData row)
{
    QPointer<SettlementLinesPanel> self(this);
    const std::optional<SettleItem> item
        = settleItemOfGridRow(*m_context.scope->notifier(currentSettlementProvider), row);
    if (!item || !m_screen)
        co_return LineRemoval {};
    QCoro::Task<LineRemoval> removal = kv::deleteLineDocument(this, *m_screen, *item);
    const LineRemoval outcome = co_await removal;
    // The outcome is returned even if the panel was closed meanwhile; only taking the row out
    // needs it alive.
    if (self && outcome.ok())
        removeGridRow(item->trans.id);
    co_return outcome;
}

QCoro::Task<void> SettlementLinesPanel::removeRowLine(GridRowData row)
{
    const std::optional<SettleItem> item
        = settleItemOfGridRow(*m_context.scope->notifier(currentSettlementProvider), row);
    if (!item)
        co_return;
    // The row stays until the next reload.
    QCoro::Task<void> remove = removeSettleItemOfRow(this, *m_context.scope, item->trans.id);
    co_await remove;
}

QCoro::Task<LineRemoval> SettlementLinesPanel::deleteAllLines()
{
    QPointer<SettlementLinesPanel> self(this);
    if (!m_screen)
        co_return LineRemoval {};
    // The kv:: is needed: the member of the same name hides the free function.
    QCoro::Task<LineRemoval> removal = kv::deleteAllLines(this, *m_screen);
    const LineRemoval outcome = co_await removal;
    // Reloads after a failure as well, since some lines may be gone before the removal stopped.
    if (self)
        reload();
    co_return outcome;
}

void SettlementLinesPanel::fitColumnsToWidth()
{
    // Each shown column keeps its share of the width; nothing is measured row by row.
    double total = 0;
    for (int c = 0; c < m_grid->model()->columnCount(); ++c)
        if (!m_grid->isHidden(c))
            total += m_grid->columnWidth(c);
    const int room = m_grid->view()->viewport()->width();
    // With all columns hidden, or a viewport without width, the step below would divide by zero or
    // shrink the columns to nothing.
    if (total <= 0 || room <= 0)
        return;
    // With widths 100, 200 and 100 in a viewport of 800, total is 400 and the columns become 200,
    // 400 and 200.
    for (int c = 0; c < m_grid->model()->columnCount(); ++c)
        if (!m_grid->isHidden(c))
            m_grid->resizeColumn(c, m_grid->columnWidth(c) * room / total);
}

void SettlementLinesPanel::removeGridRow(qint64 transId)
{
    GridModel *model = m_grid->model();
    for (int row = 0; row < model->displayedCount(); ++row)
        if (model->displayedRow(row).value(u"transid"_s).toLongLong() == transId) {
            // Row numbers shift after a removal, so the search ends at the first match.
            model->removeDisplayedRow(row);
            return;
        }
}

} // namespace kv
