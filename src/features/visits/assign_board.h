#pragma once

// The assignment board ("assigning" on a wide window, for managers): which customers each
// visitor serves, which visitor group each product and each visitor belongs to. Records move
// between a list of the unassigned and the list of the chosen visitor or group, each move
// written to the record at once.

#include "features/feature_page.h"
#include "models/customer.h"
#include "models/enums.h"
#include "models/itemgroup.h"
#include "models/list_filters.h"
#include "models/product.h"
#include "models/visit.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"
#include "widgets/data_grid.h"
#include "widgets/grid_command.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <optional>

class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv {

class AssignmentBoardPage;
class LoadErrorPanel;

class AssignmentModeNotifier : public Notifier<TypeAssigning>
{
public:
    AssignmentModeNotifier()
        : Notifier<TypeAssigning>(TypeAssigning::ProductsGroup)
    {
    }
};
extern const NotifierProvider<AssignmentModeNotifier> assignmentModeProvider;
// The group or, with customers to visitors, the visitor the second list shows; id 0: none.
class AssignmentSelectionNotifier : public Notifier<Itemgroup>
{
public:
    AssignmentSelectionNotifier();
};
extern const NotifierProvider<AssignmentSelectionNotifier> assignmentSelectionProvider;

// The modes in the order of the "Type" choice, with their texts.
QList<std::pair<TypeAssigning, Tr>> assignmentModeNames();

// The customer query of a list: kind 3 for visitors, else 2; the first list asks for those
// without a visitor (or, for visitors, without a group), the second for those of the selection.
CustomerListFilter assignmentCustomerFilter(TypeAssigning mode, bool firstList, qint64 selection);

// What a Visit Date typed into a visitor's customer row writes: a visit that took place keeps
// when and by whom, only its next date moves; a plan (date equal to its next date) moves whole;
// without a future next date a new plan of the visitor for that day. The visit to write (id 0:
// to create).
Visit visitForNewVisitDate(const std::optional<Visit> &last, const DateTime &day, qint64 visitor,
                           qint64 customer, const DateTime &now);

// What every assignment grid shares: the grid, its command channel, a loading bar over it
// and the screen's own loading operation. `reloadAssignmentGrid` listens to the channel.
class AssignmentGridState : public QWidget
{
    Q_OBJECT

public:
    // Rows handed to the grid per timer tick, so that a long list never stalls the window.
    static constexpr int chunkRows = 200;

    explicit AssignmentGridState(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QProgressBar *loadingIndicator() const { return m_loading; }
    GridCommandNotifier &commands() { return m_commands; }
    // Posts `reload`.
    void reload() { m_commands.post(gridcmd::reload); }

Q_SIGNALS:
    // A reload ended: all its rows are in the grid, or its failure was shown.
    void loaded();

protected:
    // The rows to show; none when the load failed (the screen shows why). A load that is no
    // longer the latest (see loadGeneration) may return anything: it is dropped.
    virtual QCoro::Task<std::optional<QList<GridRowData>>> loadRows() = 0;
    // Forgets the records behind the rows.
    virtual void clearRecords() = 0;
    // Goes up with each reload.
    int loadGeneration() const { return m_generation; }

private:
    friend QCoro::Task<void> reloadAssignmentGrid(AssignmentGridState *screen);
    void appendChunk();

    QPointer<DataGrid> m_grid;
    QProgressBar *m_loading = nullptr;
    GridCommandNotifier m_commands;
    QTimer m_chunks;
    QList<GridRowData> m_pending;
    int m_generation = 0;
};

// The listener of an assignment grid's commands. On `reload`: the rows, selection and current
// cell go, the loading bar shows and the screen forgets its records; the screen's loading
// operation runs and its rows reach the grid a chunk per 1 ms tick, after which the bar hides.
// A newer reload drops an older one's rows, loaded or still being handed over.
QCoro::Task<void> reloadAssignmentGrid(AssignmentGridState *screen);

// One of the board's lists: customers (or visitors) or products, with a move button per row.
class AssigningList : public AssignmentGridState
{
    Q_OBJECT

public:
    AssigningList(AssignmentBoardPage *board, bool products, bool firstList,
                  QWidget *parent = nullptr);

    LoadErrorPanel *errorPanel() const { return m_error; }
    bool isFirstList() const { return m_first; }
    bool isProductList() const { return m_products; }
    const QList<Customer> &customers() const { return m_customers; }
    const QList<Product> &products() const { return m_productRows; }
    // How many requests it has made.
    int requests() const { return m_requests; }

    // A record that came from the other list.
    void appendCustomer(const Customer &customer);
    void appendProduct(const Product &product);
    void removeRecord(qint64 id);

Q_SIGNALS:
    void visitDateWritten(bool ok);

protected:
    QCoro::Task<std::optional<QList<GridRowData>>> loadRows() override;
    void clearRecords() override;

private:
    QCoro::Task<void> visitDateEdited(GridCellChange change);
    GridRowData customerRow(const Customer &c) const;
    GridRowData productRow(const Product &p) const;

    QPointer<AssignmentBoardPage> m_board;
    bool m_products;
    bool m_first;
    LoadErrorPanel *m_error = nullptr;
    QList<Customer> m_customers;
    QList<Product> m_productRows;
    QHash<qint64, Visit> m_lastVisits;
    int m_requests = 0;
    bool m_restoring = false;
};

class AssignmentBoardPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit AssignmentBoardPage(const PageContext &context, QWidget *parent = nullptr);

    AssigningList *firstList() const { return m_first; }
    AssigningList *secondList() const { return m_second; }
    QComboBox *modeChoice() const { return m_mode; }
    QPushButton *groupTile() const { return m_group; }
    QToolButton *groupClear() const { return m_clear; }
    QTabWidget *tabs() const { return m_tabs; }
    TypeAssigning mode() const;
    Itemgroup selection() const;

    void chooseMode(TypeAssigning mode);
    void choose(const Itemgroup &selection);
    QCoro::Task<void> pickSelection();
    // Moves the record of the row to the other list, written first.
    QCoro::Task<void> move(AssigningList *list, qint64 id);
    void refresh() override;

Q_SIGNALS:
    void moved(bool ok);

private:
    void makeLists();
    void showSelection();

    QComboBox *m_mode = nullptr;
    QPushButton *m_group = nullptr;
    QToolButton *m_clear = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_firstPanel = nullptr;
    QWidget *m_secondPanel = nullptr;
    QPointer<AssigningList> m_first;
    QPointer<AssigningList> m_second;
};

} // namespace kv
