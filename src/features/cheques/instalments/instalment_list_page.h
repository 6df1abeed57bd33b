#pragma once

// The two instalment lists: the plans (route "instalmentlist", also the home page's pane) and
// the plans with their instalments (route "instalmentitemslist"). Each shows its plans as
// cards or as a grid and switches with "View"; both read the shared instalment filter.

#include "features/cheques/instalments/instalment_list_state.h"
#include "features/feature_page.h"
#include "models/field_filters.h"
#include "widgets/paged_list.h"

#include <memory>

class QStackedWidget;

namespace kv {

class ButtonRow;
class CommandMenu;
class InstalmentCard;
class InstalmentFilterBar;
class PagedGridView;

enum class InstalmentListKind { Plans, Items };

struct InstalmentListPageState
{
    // The drawer's own record: its edits wait there until applied.
    InstalmentListFilter drawerFilter;
    // The plans whose rows the grid holds, in arrival order.
    QList<Instalment> gridPlans;
    InstalmentTab tab = InstalmentTab::All;
};

class InstalmentListPage : public FeaturePage
{
    Q_OBJECT

public:
    // `pane`: the home page's pane, without a title bar.
    InstalmentListPage(const PageContext &context, InstalmentListKind kind, bool pane = false,
                       QWidget *parent = nullptr);

    InstalmentListKind kind() const { return m_kind; }
    InstalmentListPageState &state() { return *m_state; }
    InstalmentListFilter &filter() const;
    bool showsGrid() const;
    void toggleView();
    // The drawer over the page; true when applied, and the list then starts again (unless
    // `reload` is false: the grid's frame reloads on its own).
    QCoro::Task<bool> openFilters(bool reload = true);
    // The plan page for a plan, or a new plan.
    void openPlan(std::optional<qint64> id);
    void selectTab(InstalmentTab tab);
    void refresh() override;
    // The outcome of the last action on a plan: the list follows a refresh, an edit or a
    // removal that succeeded.
    void onInstalmentResult(const ApiResult<Instalment> &result);

    // The card list.
    PagedListView *cards() const { return m_cards; }
    PagedListModel<Instalment> *cardModel() const { return m_cardModel; }
    // The items list's cards (InstalmentCard), in list order; the plan list paints its own.
    QList<InstalmentCard *> itemCards() const;
    InstalmentListPaging *paging() const { return m_paging.get(); }
    CommandMenu *cardMenu() const { return m_cardMenu; }
    // The grid, its command row and (wide) its filter bar.
    PagedGridView *grid() const { return m_grid; }
    ButtonRow *gridCommands() const { return m_gridCommands; }
    InstalmentFilterBar *filterBar() const { return m_bar; }

private:
    QWidget *buildCards();
    void buildGrid();
    void showCurrentView();
    void showGridCommands();
    void onCardCommand(int entry);
    void onGridCommand(int entry);
    void restartCards();
    // An InstalmentCard on each row of the items list that has none yet.
    void placeItemCards();

    InstalmentListKind m_kind;
    InstalmentListPageState *m_state = nullptr;
    std::unique_ptr<InstalmentListPaging> m_paging;
    bool m_table = true;
    QStackedWidget *m_views = nullptr;
    QWidget *m_cardPage = nullptr;
    PagedListView *m_cards = nullptr;
    PagedListModel<Instalment> *m_cardModel = nullptr;
    CommandMenu *m_cardMenu = nullptr;
    PagedGridView *m_grid = nullptr;
    ButtonRow *m_gridCommands = nullptr;
    InstalmentFilterBar *m_bar = nullptr;
};

// The card of a plan in the plan list: number and code with the start date, the customer with
// the area and floor, then the instalments paid (or "Completed") and the amount paid of the
// whole. The items list stands an InstalmentCard on each row; its rows take that card's height.
class InstalmentCardDelegate : public PagedItemDelegate
{
    Q_OBJECT
public:
    InstalmentCardDelegate(PagedListModel<Instalment> *model, InstalmentListKind kind,
                           QObject *parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The three lines of a card, each as its two ends.
    static QList<QPair<QString, QString>> cardLines(const Instalment &plan, InstalmentListKind kind);

protected:
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const override;

private:
    PagedListModel<Instalment> *m_model;
    InstalmentListKind m_kind;
};

} // namespace kv
