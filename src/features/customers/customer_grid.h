#pragma once

// The customers as a table, the table view of the customer list: every customer of the shared
// filter in pages of 1 000, cells edited in place once unlocked, an edited row saved when the
// user leaves it (or at a second Enter on the last column), the balance cells following the
// local copy every 5 seconds, and the column layout kept under "customerList".

#include "features/feature_pages.h"
#include "features/grid_screen.h"
#include "widgets/data_grid.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace kv {

class CommandMenu;

QList<GridColumn> customerGridColumns();
GridRowData customerToGridRow(const Customer &customer);

// The customer a row shows, read from the loaded customers, with the row's name, code,
// national code, mobile and description; none, with the message, when the name is blank or
// the row's customer is not among the loaded ones.
struct GridRowCustomer
{
    std::optional<Customer> customer;
    QString message;
};
GridRowCustomer customerFromGridRow(const GridRowData &row, const QList<Customer> &loaded);

struct CustomerGridOptions
{
    // "View": the next list view.
    std::function<void()> onSwitchView;
    // "Accounts": the list's cash boxes and bank accounts; not offered without it.
    std::function<void()> onShowAccounts;
    // "Filters": the panel in its dialog; true when applied.
    std::function<QCoro::Task<bool>()> openFilters;
    int refreshMs = 5000;
    int layoutSaveMs = 5000;
};

class CustomerGridScreen : public QWidget
{
    Q_OBJECT

public:
    CustomerGridScreen(const PageContext &context, CustomerGridOptions options,
                       QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridScreenController *screen() const { return m_screen; }
    CommandMenu *menu() const { return m_menu; }
    bool isLocked() const { return m_locked; }
    bool enterMovesRight() const { return m_enterMovesRight; }
    const QList<Customer> &loadedCustomers() const { return m_customers; }
    QStringList commandNames() const { return m_commandNames; }
    void triggerCommand(const QString &englishName);
    // Saves the row now (what leaving it does); false when nothing was sent.
    QCoro::Task<bool> saveRow(int displayRow);
    // Writes the balances of customers changed in the local copy into their rows.
    void refreshBalances();
    // A row edited and not yet saved; none when none is.
    std::optional<int> editedRow() const { return m_editedRow; }

Q_SIGNALS:
    void rowSaved(qint64 id);
    void rowRefused(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void setLocked(bool locked);
    void fitColumns();
    QCoro::Task<void> reloadAfterSaving();
    QCoro::Task<ApiResult<QList<GridRowData>>> fetchPage(int page);
    void onRowAction(GridRowAction action, const GridCellContext &cell);
    // The row's buttons: the account turnover report for the customer's account, and the
    // customer's page.
    void openCustomerTurnover(const GridRowData &row);
    void openProductsSoldForRow(const GridRowData &row);
    void openCustomerPageForRow(const GridRowData &row);
    void setBalanceCells(const Customer &customer);

    PageContext m_context;
    CustomerGridOptions m_options;
    CommandMenu *m_menu = nullptr;
    DataGrid *m_grid = nullptr;
    GridScreenController *m_screen = nullptr;
    QList<Customer> m_customers;
    QStringList m_commandNames;
    QList<std::function<void()>> m_commandActions;
    QHash<int, std::function<void()>> m_secondActions;
    std::optional<DateTime> m_watermark;
    std::optional<int> m_editedRow;
    // A reload asked for while the edited row could not be saved.
    bool m_reloadWaiting = false;
    std::optional<int> m_lastEnterColumn;
    bool m_locked = true;
    bool m_enterMovesRight = true;
};

} // namespace kv
