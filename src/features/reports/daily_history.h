#pragma once

// The daily history report: one line per day with its sales, profit, receipts, income and
// expense, as a grid that reads the days window by window into the past, or as day cards in
// pages. The filter keeps the range the user chose; the grid walks its own copy.

#include "api/report_queries.h"
#include "core/report_filter.h"
#include "features/feature_page.h"
#include "widgets/data_grid.h"

#include <QCoroTask>
#include <memory>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kv {

class LoadErrorPanel;
class PagedGridView;
class ReportCommandMenu;
class ReportView;

// The grid's first window: the chosen range, or the last 30 days up to now without one.
DateRange dailyHistoryFirstWindow(const DateRange &chosen, const DateTime &now);
// The window before it: the 30 days that end just before its start.
DateRange dailyHistoryWindowBefore(const DateRange &window);
// A take that holds every day of the window.
int dailyHistoryWindowTake(const DateRange &window);
// A day as a grid row, keyed by its day.
GridRowData dailyHistoryGridRow(const DailyHistoryRow &row);
// The grid's columns; Profit only with the profit right.
QList<GridColumn> dailyHistoryColumns(bool profit);

class DailyHistoryReportPage : public FeaturePage
{
    Q_OBJECT

public:
    using Fetch = std::function<QCoro::Task<ApiResult<QList<DailyHistoryRow>>>(StatisticsQuery)>;

    explicit DailyHistoryReportPage(const PageContext &context, QWidget *parent = nullptr);

    bool showsCards() const;
    void toggleView();
    PagedGridView *frame() const { return m_frame; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    // The grid's window now.
    const DateRange &gridWindow() const { return m_state->window; }
    bool profitShown() const { return m_state->profit; }
    // The day cards loaded, newest first.
    const QList<DailyHistoryRow> &cardDays() const { return m_state->cards; }
    int cardPagesLoaded() const { return m_state->cardPage; }
    bool cardsComplete() const { return m_state->cardsDone; }
    LoadErrorPanel *cardsError() const { return m_cardsError; }
    ReportCommandMenu *cardsMenu() const { return m_menu; }
    QWidget *cardsTitle() const { return m_title; }
    QScrollArea *cardsList() const { return m_scroll; }
    // The server's query, for the page's tests.
    void setFetch(Fetch fetch) { m_state->fetch = std::move(fetch); }

    // The Filters command: the dialog, then the cards from page 1 whatever it answers.
    QCoro::Task<void> openFilters();
    void refresh() override;
    // The cards' next page, when there is one and none is loading.
    void loadMoreCards();

private:
    struct State
    {
        ReportFilter filter {true, false, false, false, std::nullopt, true};
        DateRange window;
        bool profit = false;
        Fetch fetch;
        QList<DailyHistoryRow> cards;
        int cardPage = 0;
        bool cardsDone = false;
        bool cardsLoading = false;
        int generation = 0;
    };
    void showCards();
    void reloadCards();
    QCoro::Task<void> fetchCards();
    QWidget *dayCard(const DailyHistoryRow &row);

    std::shared_ptr<State> m_state = std::make_shared<State>();
    QStackedWidget *m_views = nullptr;
    PagedGridView *m_frame = nullptr;
    QWidget *m_cards = nullptr;
    ReportCommandMenu *m_menu = nullptr;
    QWidget *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    LoadErrorPanel *m_cardsError = nullptr;
};

} // namespace kv
