#pragma once

// The monthly statement of route "reportAccountMonthly": for every account the debit and
// credit of six months as the server sums them, as the report grid (pages of 100 of a fresh
// answer each time) or as cards. It needs the server: offline no query is sent, and both the
// grid and the cards say that it is available online only; a failed query shows its error
// with Retry, and only a real empty answer ends the grid.

#include "api/report_queries.h"
#include "features/feature_page.h"
#include "models/enums.h"
#include "widgets/data_grid.h"
#include "widgets/report_page.h"

#include <QCoroTask>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace kv {

class ReportCommandMenu;

// Element n (from 1) of the record's labels when it is there and not empty, else "month n".
QString monthLabel(const MonthlyAccountRow &row, int month);
// The grid's 15 columns; with a first record, the month titles follow its labels.
QList<GridColumn> monthlyReportColumns(const std::optional<MonthlyAccountRow> &first = {});
GridRowData monthlyAccountGridRow(const MonthlyAccountRow &row);
// The date part of the last creditor date ("" for none).
QString monthlyCreditorDate(const MonthlyAccountRow &row);
QString monthlyReportTitle();

// One grid page of a fresh answer: the rows from `loaded` on, up to `take` of them, and
// whether it reaches the answer's end.
struct MonthlySlice
{
    QList<MonthlyAccountRow> rows;
    bool last = false;
};
MonthlySlice monthlySlice(const QList<MonthlyAccountRow> &all, qsizetype loaded, int take);

class MonthlyAccountReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit MonthlyAccountReportPage(const PageContext &context, QWidget *parent = nullptr);

    ListViewMode mode() const { return m_mode; }
    bool showsGrid() const;
    PagedGridView *frame() const { return m_frame; }
    ReportCommandMenu *cardMenu() const { return m_menu; }
    QWidget *cardList() const { return m_list; }
    // The text the cards show in place of rows (loading, the error, the empty hint); empty
    // while they show rows.
    QString cardsText() const;
    const QList<MonthlyAccountRow> &cardRows() const { return m_cardRows; }

    // The card page's commands.
    QCoro::Task<bool> runFilters();
    void reloadCards();
    void toggleView();
    void refresh() override;

private:
    void showMode();
    QCoro::Task<void> loadCards(int generation);
    void showCards(const QString &text);

    ListViewMode m_mode = ListViewMode::TABLE;
    QStackedWidget *m_views = nullptr;
    PagedGridView *m_frame = nullptr;
    QWidget *m_cardPage = nullptr;
    ReportCommandMenu *m_menu = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    QLabel *m_cardsText = nullptr;
    QList<MonthlyAccountRow> m_cardRows;
    int m_cardGeneration = 0;
    bool m_cardsLoaded = false;
    std::shared_ptr<bool> m_titled = std::make_shared<bool>(false);
};

} // namespace kv
