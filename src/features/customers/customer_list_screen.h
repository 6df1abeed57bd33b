#pragma once

// The customer list of the home page's accounts pane (and, in selection mode, of the bulk
// message and visitor assignment screens): a search field and commands over the shared
// customer list as cards, page by page.

#include "features/customers/customer_data.h"
#include "features/customers/customer_filter_panel.h"
#include "features/feature_pages.h"
#include "features/list_statistics.h"
#include "features/home_panes.h"
#include "models/enums.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kv {

class CustomerSelectorNotifier;
class CustomerGridScreen;
class LoadErrorPanel;
class ScrollTopRefreshButton;

// The view after `mode`: ITEM, TILE2, TILE1, TABLE, then ITEM again (TILE is never chosen).
ListViewMode nextCustomerListView(ListViewMode mode);

// The square buttons of a card's action row.
enum class CustomerCardAction { edit, choose, call, visitMark, turnover, products, newInvoice };
// In their order: edit (or the box in selection mode), call (or the visit mark in the visit
// list mode), turnover, products sold, and a new invoice outside selection mode.
QList<CustomerCardAction> customerCardActions(bool selectionMode, bool lastVisitMode);

// The cards of the shared customer list.
class CustomerCardModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { CustomerRole = Qt::UserRole, RemainRole, DayRole, ActionsRole, NearRole };

    CustomerCardModel(CustomerSelectorNotifier *list, bool selectionMode, bool administrator,
                      QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Customer customerAt(int row) const;

Q_SIGNALS:
    void choiceChanged(const kv::Customer &customer, bool chosen);

private:
    QPointer<CustomerSelectorNotifier> m_list;
    QList<Customer> m_rows;
    bool m_selection;
    bool m_administrator;
};

// A card: the name, the balance amount and its class chip; in selection mode the day chip.
class CustomerCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Where the card in `card` draws the button of the action; empty when it has none.
    static QRect actionRect(const QRect &card, Qt::LayoutDirection direction,
                            const QList<CustomerCardAction> &actions, CustomerCardAction action);

Q_SIGNALS:
    void actionTriggered(const QModelIndex &index, kv::CustomerCardAction action);
};

// Above the customers, for managers: the debtors' and creditors' totals; a tile asks again.
class CustomerStatisticsStrip : public StatisticsStrip
{
    Q_OBJECT

public:
    CustomerStatisticsStrip(const PageContext &context, QWidget *parent = nullptr)
        : StatisticsStrip(context, customerListStatisticsFilter(), QStringLiteral("customerStatistics"),
                          parent)
    {
    }
};

// Whether the list shows the cash boxes and bank accounts in place of the customers.
struct CustomerListAccountsSwitch
{
    bool showAccounts = false;
};

class CustomerListScreen : public QWidget
{
    Q_OBJECT

public:
    CustomerListScreen(const PageContext &context, bool selectionMode, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QPushButton *button(const QString &key) const;
    QLabel *endLabel() const { return m_end; }
    LoadErrorPanel *errorPanel() const { return m_error; }
    ListViewMode viewMode() const { return m_view; }
    CustomerFilterPanelState &filterPanel() { return m_panel; }
    CustomerSelectorNotifier *customers() const { return m_customers; }
    // The table view's grid; made when the table is first shown.
    CustomerGridScreen *gridScreen() const { return m_grid; }

    // Search typed: the list again from its first page (the loaded rows may answer).
    void searchChanged(const QString &text);
    // Search submitted: the same, asking the repository again.
    void searchSubmitted();
    void reload(bool askServer = true);
    // The refresh under the cards: the advanced options reset (outside selection mode), the
    // first page asked of the repository again.
    void reloadCustomerList();
    // The filter button under the cards: the filter dialog, then the first page.
    QCoro::Task<void> openFiltersFromFirstPage();
    ScrollTopRefreshButton *refreshButton() const { return m_refresh; }
    void switchView();
    QCoro::Task<void> openFilters();
    void addCustomer();
    void openAddChooser(bool withCustomer);
    void openCustomer(const Customer &customer);
    // "Accounts": the cash boxes and bank accounts in place of the customers, and back.
    void switchAccounts();
    bool showsAccounts() const { return m_showAccounts; }
    // The account list; made when first shown.
    QWidget *accountList() const { return m_accounts; }
    // Managers' debtor and creditor totals; null for the others.
    CustomerStatisticsStrip *statisticsStrip() const { return m_statistics; }
    // "sms": the message screen with the customers loaded so far.
    void openSms();
    // A card's button.
    void runCardAction(const Customer &customer, CustomerCardAction action);

private:
    void showState();
    void fetchNext();
    void showView();

    PageContext m_context;
    bool m_selection;
    ListViewMode m_view = ListViewMode::TABLE;
    CustomerFilterPanelState m_panel;
    QPointer<CustomerSelectorNotifier> m_customers;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    CustomerCardModel *m_model = nullptr;
    QLabel *m_end = nullptr;
    LoadErrorPanel *m_error = nullptr;
    QHash<QString, QPushButton *> m_buttons;
    QTimer *m_retry = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_cards = nullptr;
    CustomerGridScreen *m_grid = nullptr;
    int m_retries = 0;
    bool m_fetching = false;
    bool m_showAccounts = false;
    CustomerListAccountsSwitch *m_accountsSwitch = nullptr;
    QWidget *m_accounts = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    CustomerStatisticsStrip *m_statistics = nullptr;
    ScrollTopRefreshButton *m_refresh = nullptr;
};

HomePaneDeclarations customerPanes();

} // namespace kv
