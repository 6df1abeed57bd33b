#pragma once

// The income and expense list ("Expense Tracker"): the documents newest first, as a report
// grid with sums under "Creditor" (income), "Debtor" (expense) and "Rec & Pay", or as cards
// under the day's income and expense figures. A row or card opens its document in the form
// or removes it. It stands on its own page (InOutReportPage, the route "reportInOut") and as
// the income and expense section of the document history:
//   auto *list = new InOutListView(context, true, header, parent);
// with the hosting page's context and its section header (none: nothing above the list);
// embedded, the cards show no command menu or heading and the grid no title.

#include "core/report_filter.h"
#include "features/feature_page.h"
#include "features/shared_providers.h"
#include "models/field_filters.h"
#include "models/inout.h"
#include "models/statistics.h"
#include "widgets/data_grid.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace kv {

class IconTextTile;
class PagedGridView;
class PagedListView;
template<typename T> class PagedListModel;
struct Coding;

// What the list sends, kept for the whole run: the search text, the dates, the party and the
// group stay set for the next visit.
extern const ChangeNotifierProvider<FilterHolder<InOutListFilter>> inOutListFilterProvider;

// The grid row of a document; its key is the id.
GridRowData inOutGridRow(const InOut &inOut);
// The columns, the currency only when more than one currency is loaded.
QList<GridColumn> inOutColumns(bool manyCurrencies);
// Edit with Update, delete with Delete, each on the document's own kind.
GridRowActions inOutRowActions(const InOut &inOut, const UserAccess &access);

struct InOutListState
{
    bool table = true;
    ReportFilter report {true, true, false, false, 5, false};
    StatisticsFilter statistics;
    std::optional<qint64> groupId;
    QString groupName;
    // The records behind the grid's rows, in their order.
    QList<InOut> loaded;
    // Bumped by each first page: a page of an earlier load is not kept.
    int generation = 0;
    InOutListState();
};

class InOutListView : public QWidget
{
    Q_OBJECT

public:
    InOutListView(const PageContext &context, bool embedded, QWidget *header = nullptr,
                  QWidget *parent = nullptr);

    InOutListState &state() { return *m_state; }
    InOutListFilter &filter() const;
    bool isEmbedded() const { return m_embedded; }
    bool showsTable() const;
    PagedGridView *grid() const { return m_grid; }
    PagedListView *cardList() const { return m_cards; }
    PagedListModel<InOut> *cardModel() const { return m_cardModel; }
    QLineEdit *searchField() const { return m_search; }
    IconTextTile *groupTile() const { return m_groupTile; }
    QLabel *statisticsLabel() const { return m_statistics; }
    QWidget *cardMenu() const { return m_menu; }
    QLabel *heading() const { return m_heading; }

    void setGroupPicker(std::function<QCoro::Task<std::optional<Coding>>(QWidget *)> pick)
    {
        m_pickGroup = std::move(pick);
    }
    void setDeleteConfirmation(std::function<QCoro::Task<bool>(QWidget *)> confirm)
    {
        m_confirmDelete = std::move(confirm);
    }

    // Between the grid and the cards; the run's mode is not changed.
    void toggleView();
    // Both views from page 1 again.
    void reload();
    // The search of the card menu: "contain" from page 1.
    void search(const QString &text);
    // The group tile: expense groups for both kinds; none clears it.
    QCoro::Task<void> pickGroup();
    void setGroup(std::optional<qint64> id, const QString &name);
    // The list filter takes the report filter's dates and party and the group, from page 1.
    void applyFilter();
    QCoro::Task<void> openFilterDialog();
    void editDocument(const InOut &inOut);
    QCoro::Task<void> removeDocument(const InOut &inOut);
    void loadStatistics();
    void followStatistics();

private:
    void buildCards(QWidget *header);
    std::optional<InOut> recordOf(const GridRowData &row) const;

    PageContext m_context;
    bool m_embedded;
    InOutListState *m_state = nullptr;
    std::function<QCoro::Task<std::optional<Coding>>(QWidget *)> m_pickGroup;
    std::function<QCoro::Task<bool>(QWidget *)> m_confirmDelete;
    QStackedWidget *m_views = nullptr;
    PagedGridView *m_grid = nullptr;
    QWidget *m_cardPane = nullptr;
    PagedListView *m_cards = nullptr;
    PagedListModel<InOut> *m_cardModel = nullptr;
    QWidget *m_menu = nullptr;
    QLabel *m_heading = nullptr;
    QLineEdit *m_search = nullptr;
    IconTextTile *m_groupTile = nullptr;
    QLabel *m_statistics = nullptr;
    QPointer<QObject> m_statisticsWatch; // its going ends the watch of an earlier filter
};

// The page of the route "reportInOut" and the report menu's "Expense Tracker".
class InOutReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit InOutReportPage(const PageContext &context, QWidget *parent = nullptr);
    InOutListView *list() const { return m_list; }
    void refresh() override;

private:
    InOutListView *m_list = nullptr;
};

} // namespace kv
