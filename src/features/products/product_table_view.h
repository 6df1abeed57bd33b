#pragma once

// The products as a table: on the home page a maintenance tool (cells edited in place once
// unlocked, bulk price and visitor changes, barcode labels), embedded beside an invoice a
// picker (read-only; Enter or a double click adds the product).

#include "api/product_tools.h"
#include "features/feature_pages.h"
#include "features/grid_screen.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

namespace kv {

class CommandMenu;

struct ProductTableOptions
{
    bool embedded = false;
    std::function<void()> onSwitchView;
    // Adds the product to the open invoice (embedded); empty: nothing to add to.
    std::function<void(const Product &)> addToInvoice;
    int refreshMs = 5000;
    int layoutSaveMs = 5000;
};

// The ids of the checked rows, in the order of the grid.
QList<qint64> checkedProductIds(const GridModel &model);
// What a bulk tool shows when the server answers that it did not apply the change.
QString bulkToolRefusedText();
// The request of a bulk tool from what the user typed; none (with the reason) when there is
// nothing to send: no checked row, or a first field that is not a number. A second field that
// is not a number rounds to 0.
struct BulkToolRequest
{
    std::optional<ProductBulkUpdate> request;
    QString message;
};
BulkToolRequest visitorAmountRequest(const QString &typed, const QList<qint64> &items);
BulkToolRequest priceChangeRequest(const QString &percent, const QString &round,
                                   const QList<qint64> &items);

// What the table keeps across a rebuild (a language switch builds the pane again): whether
// Edit has unlocked its rows.
struct ProductTableViewState
{
    bool locked = true;
};

class ProductTableView : public QWidget
{
    Q_OBJECT

public:
    ProductTableView(const PageContext &context, ProductTableOptions options,
                     QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    CommandMenu *menu() const { return m_menu; }
    GridScreenController *screen() const { return m_screen; }
    bool isLocked() const { return m_locked; }
    // The products of the loaded rows, in the order loaded (the catalogue's own records for the
    // rows it gave).
    QList<Product> loadedProducts() const;
    // The layout key: "productList" embedded, "productListBerif" on the home page.
    QString gridKey() const;
    // The command entries by their English names, for the tests and the journeys.
    QStringList commandNames() const { return m_commandNames; }
    void triggerCommand(const QString &englishName);
    // Saves the row now (what leaving it does); false when nothing was sent.
    QCoro::Task<bool> saveRow(int displayRow);
    // The bulk tools with their answers given (the dialogs ask for them otherwise).
    QCoro::Task<bool> sendBulkTool(BulkToolRequest tool);

    // Copies the products the catalogue changed since the list was loaded into the loaded
    // records, and their stock and price into the rows in sight (the others as they come
    // into sight), a share a turn; products it took since join the rows at their end; the
    // list is read again when the catalogue was emptied since.
    void refreshValues();

Q_SIGNALS:
    void rowSaved(qint64 id);
    void bulkToolDone(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Filters: a category from the picker, then the list again from its first page.
    QCoro::Task<void> filterByCategory();
    void buildMenu();
    // Each column to its cells, never below its own least width (the row column holds the
    // row's buttons).
    void fitColumns();
    void setLocked(bool locked);
    void openTools();
    void openVisitorTool();
    void openPriceTool();
    void onRowAction(GridRowAction action, const GridCellContext &cell);
    void addCurrentToInvoice();
    // A key that acts on the rows of what was typed, once their match (on a worker over a large
    // catalogue) has come; at once when none is on its way. In the order pressed.
    void whenSettled(std::function<void()> act);
    // A product added, removed or refreshed elsewhere reloads the rows; one updated gets its
    // stock; FOCUSE puts the focus in the search.
    void onProductResult(const ApiResult<Product> &result);
    // Stock and price of the changed products into their rows in sight.
    void patchRowsInSight();
    // A share of the products waiting to join the rows, the rest on the next turns: a fill
    // brings thousands between two refreshes.
    void joinSome();
    // The same for loaded products the catalogue changed: a fill that puts the whole catalogue
    // again brings tens of thousands.
    void updateSome();
    QCoro::Task<ApiResult<QList<GridRowData>>> fetchPage(int page);
    static constexpr int rowsPerTurn = 100;
    static constexpr qint64 msPerTurn = 5;

    PageContext m_context;
    ProductTableOptions m_options;
    CommandMenu *m_menu = nullptr;
    DataGrid *m_grid = nullptr;
    GridScreenController *m_screen = nullptr;
    // The loaded rows' ids in the order loaded. The records of rows the catalogue gave are its
    // own, read when one is used: a copy of each doubled the memory of a large catalogue. Only
    // the server's rows (the Online work mode) keep theirs.
    QList<qint64> m_loadedIds;
    std::vector<bool> m_rowKept; // by loaded row: whether its record is the next in m_products
    QList<Product> m_products;
    // id -> position in m_products, or inCatalogue.
    QHash<qint64, qsizetype> m_loadedAt;
    static constexpr qsizetype inCatalogue = -1;
    // A loaded row's product as the pane knows it; none for a row not loaded.
    std::optional<Product> loadedProduct(qint64 id) const;
    // The catalogue's change mark the patches have reached; none before the first load.
    std::optional<quint64> m_changeMark;
    // The loaded products changed since their rows were last patched: patched when seen.
    QSet<qint64> m_changed;
    // Products the catalogue took after the load, not yet among the rows.
    QList<qint64> m_joining;
    // Loaded products the catalogue changed, not yet copied into the loaded records (or, for
    // the catalogue's, marked for their rows in sight).
    QList<qint64> m_updating;
    QStringList m_commandNames;
    QList<std::function<void()>> m_commandActions;
    std::optional<int> m_editedRow;
    QTimer m_emptyRetry;
    int m_emptyRetries = 0;
    bool m_locked = true;
    ProductTableViewState *m_state = nullptr;
    bool m_enterMovesRight = true;
    QStringList m_searchWords; // of the search last given to the grid
    QList<std::function<void()>> m_whenSettled;
};

} // namespace kv
