#pragma once

// The lines of the settlement being edited in a read-only grid: for a stored settlement its own
// lines, for an unsaved one the party's journal lines made its lines. It reloads when the
// party changes, when a journal-line result of the settlement screen arrives, and when a
// document of the screen's form is saved or removed; a reload asked while one runs is the
// same reload. From a row: open the line's document, delete it with the line, or take the
// line out alone.

#include "features/cheques/settlements/settlement_commands.h"
#include "features/feature_pages.h"

#include <QWidget>

class QLabel;

namespace kv {

class DataGrid;
class GridLayoutSaver;
class ScreenState;

class SettlementLinesPanel : public QWidget
{
    Q_OBJECT

public:
    SettlementLinesPanel(const PageContext &context, ScreenState *screen, bool loadLinesOnOpen,
                         QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QLabel *errorLabel() const { return m_error; }
    bool isLoading() const { return m_loading; }
    int loadsStarted() const { return m_loads; }

    // The party's journal lines of an unsaved settlement; the line repository unless a test
    // asks a server of its own.
    void setPartyLinesQuery(PartyLinesQuery query) { m_query = std::move(query); }

    // Loads the rows again, unless a load runs.
    void reload();
    // The row actions.
    void openRow(const GridRowData &row);
    QCoro::Task<LineRemoval> deleteRowDocument(GridRowData row);
    QCoro::Task<void> removeRowLine(GridRowData row);
    // Every line with its document (the screen's delete); reloads when it ends.
    QCoro::Task<LineRemoval> deleteAllLines();

Q_SIGNALS:
    void reloaded();

private:
    QCoro::Task<void> load();
    void removeGridRow(qint64 transId);
    void fitColumnsToWidth();

    PageContext m_context;
    ScreenState *m_screen = nullptr;
    PartyLinesQuery m_query;
    DataGrid *m_grid = nullptr;
    QLabel *m_error = nullptr;
    GridLayoutSaver *m_saver = nullptr;
    bool m_loading = false;
    int m_loads = 0;
};

} // namespace kv
